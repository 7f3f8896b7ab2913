// File class objects and their descriptor: see fileclass.h.
#include "datafile/fileclass.h"

#include <cstring>

#include "core/byteorder.h"
#include "datafile/datafile.h"
#include "datafile/index.h"

// Turns the descriptor bytes of a file class into fields and back, and owns the chain of index
// objects. DMreadDescriptor keeps the raw bytes in kept, and DMstoreDescriptor starts from that
// copy, so bytes without a field survive a read and a store. Both take the address encoding from
// the data file's mode1, which must therefore be the same for both.
dmfileclass::dmfileclass(dmdatafile& file, int32_t number_, const strxxx& name_, const dmblockaddr& row_)
    : dataFile(file), number(number_), name(name_), row(row_)
{
    generation = file.generation;
}

dmfileclass::~dmfileclass()
{
    // The head moves on before each delete, so the list never points at a freed index.
    while (dmindex* ix = indexes) {
        indexes = ix->next;
        delete ix;
    }
}

void DMreadDescriptor(dmfileclass& c, const unsigned char* bytes, int32_t length)
{
    unsigned char* d = c.kept;
    std::memset(d, 0, DMdescriptorSize);
    // Input beyond 222 bytes is ignored; null or empty input reads as all zeros.
    if (bytes && length > 0)
        std::memcpy(d, bytes, static_cast<size_t>(length < DMdescriptorSize ? length : DMdescriptorSize));
    bool mode1 = c.dataFile.mode1;
    c.recordCount = BYTEgetLongBE(d);
    c.lastSequence = BYTEgetLongBE(d + 4);
    c.dataBlocks = BYTEgetLongBE(d + 8);
    c.dataBlocksPending = 0;
    c.dataBytes = BYTEgetLongBE(d + 12);
    c.longest = BYTEgetLongBE(d + 20);
    c.secondDamage = d[26];
    c.dataDamaged = d[27];
    c.uniqueLocks = d[32];
    c.lockBlock = DMdecodeAddress(mode1, d + 34);
    c.structureNumber = BYTEgetLongBE(d + 38);
    for (int i = 0; i < DMchainCount; ++i)
        c.chains[i] = DMdecodeAddress(mode1, d + 42 + 4 * i);
    // Ends as the highest used slot plus one, so gaps count: 5, 0, 7 gives 3. An unresolved -1
    // counts as used.
    c.connectionCount = 0;
    for (int k = 0; k < DMmaxConnections; ++k) {
        c.connections[k] = static_cast<int32_t>(BYTEgetLongBE(d + 174 + 4 * k));
        if (c.connections[k] != 0)
            c.connectionCount = k + 1;
    }
    c.descriptorChanged = 0;
}

void DMstoreDescriptor(const dmfileclass& c, unsigned char out[DMdescriptorSize])
{
    std::memcpy(out, c.kept, DMdescriptorSize);
    bool mode1 = c.dataFile.mode1;
    // The sum is signed and 64 bits wide, so a negative result shows instead of wrapping: 3 blocks
    // with -5 pending give -2, stored as 0.
    int64_t blocks = int64_t{c.dataBlocks} + c.dataBlocksPending;
    BYTEputLongBE(c.recordCount, out);
    BYTEputLongBE(c.lastSequence, out + 4);
    BYTEputLongBE(static_cast<uint32_t>(blocks < 0 ? 0 : blocks), out + 8);
    BYTEputLongBE(c.dataBytes, out + 12);
    BYTEputLongBE(c.longest, out + 20);
    out[26] = c.secondDamage;
    out[27] = c.dataDamaged;
    out[32] = c.uniqueLocks;
    DMencodeAddress(mode1, c.lockBlock, out + 34);
    BYTEputLongBE(c.structureNumber, out + 38);
    for (int i = 0; i < DMchainCount; ++i)
        DMencodeAddress(mode1, c.chains[i], out + 42 + 4 * i);
    for (int k = 0; k < DMmaxConnections; ++k)
        BYTEputLongBE(static_cast<uint32_t>(c.connections[k]), out + 174 + 4 * k);
}

bool DMisReadOnly(const dmfileclass& c) { return c.dataFile.readOnly; }
