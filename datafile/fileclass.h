// dmfileclass: the object an open data file keeps for each file class in use.
//
// A file class is a kind of record stored in a data file: a number, a name, a record definition,
// its records in data blocks on 32 free-space chains, and counters. Its descriptor (222 bytes,
// big-endian) is a column of its row in the file class table:
//   0 records, 4 last sequence number, 8 data blocks, 12 data bytes, 20 longest record,
//   27 data damage flag, 26 a second damage flag, 32 unique lock flag (record locks through the
//   lock table), 34 lock block address, 38 structure number, 42 the 32 chain heads, 174 the 12
//   connected file class numbers (0 none, -1 not resolved yet).
// The other bytes are carried unchanged. The object holds the descriptor in memory; the file
// class layer reads it from and writes it to the row (classlayer.h).
#pragma once

#include <cstdint>
#include <map>

#include "core/strings.h"
#include "datafile/blockaddr.h"

class dmbuffer;
class dmdatafile;

inline constexpr int DMdescriptorSize = 222;
inline constexpr int DMchainCount = 32;
inline constexpr int DMmaxConnections = 12;

class dmfileclass {
public:
    dmfileclass(dmdatafile& file, int32_t number, const strxxx& name, const dmblockaddr& row);
    ~dmfileclass();
    dmfileclass(const dmfileclass&) = delete;
    dmfileclass& operator=(const dmfileclass&) = delete;

    dmfileclass* next = nullptr;  // the data file's list
    dmfileclass* prev = nullptr;
    dmdatafile& dataFile;
    uint32_t generation = 0;      // the data file's cache generation when the descriptor was read
    void* indexes = nullptr;      // the index objects (the index layer's)
    dmbuffer* buffers = nullptr;  // record buffers open on the class
    int32_t number;
    str255 name;
    uint8_t system = 0;
    dmblockaddr row;
    uint8_t descriptorChanged = 0;
    uint8_t structureChanged = 0;
    uint8_t connectionsResolved = 0;

    // The descriptor.
    uint32_t recordCount = 0;
    uint32_t dataBytes = 0;
    uint32_t longest = 0;
    uint32_t dataBlocks = 0;
    int32_t dataBlocksPending = 0;  // data blocks allocated (+) and freed (-) since the last write
    uint32_t lastSequence = 0;
    dmblockaddr lockBlock;
    uint8_t uniqueLocks = 0;
    uint8_t secondDamage = 0;
    uint8_t dataDamaged = 0;
    int connectionCount = 0;
    int32_t connections[DMmaxConnections] = {};
    dmfileclass* connected[DMmaxConnections] = {};
    uint32_t structureNumber = 0;
    dmblockaddr chains[DMchainCount];
    uint8_t deleting = 0;
    unsigned char kept[DMdescriptorSize] = {};  // the stored descriptor as last read

    // Record lock bytes this process holds an OS lock on, with the number of records on each.
    std::map<uint32_t, int> lockBytes;
};

// Reads a stored descriptor (a shorter one is taken as filled up with zeros).
void DMreadDescriptor(dmfileclass& c, const unsigned char* bytes, int32_t length);
// The descriptor as stored; the data block count takes its pending change (never below 0).
void DMstoreDescriptor(const dmfileclass& c, unsigned char out[DMdescriptorSize]);
// A class without a data file, or of a read-only data file, cannot be changed.
bool DMisReadOnly(const dmfileclass& c);
