// dmindex: an index of a file class, a B+ tree of 512-byte index blocks over the key images of
// its records (rows/keydesc.h).
//
// Index block (bytes 510/511 = 0x82), big-endian: 0 the index number (a block with another number
// is not used), 4 the entry count n, 6 n entries in ascending key order, each the key image then
// a 4-byte address; the rest zero. An entry whose address has index 511 points to a child block,
// and its key is the highest key of that child's subtree; any other address is a record's. After
// deletions an inner block may hold record entries too (a block left with one entry is replaced
// by that entry in its parent), so a descent ends at whatever block holds the record entry it is
// after. The root block never moves and is never freed while the index has entries; the last
// entries along the rightmost path may hold keys below the highest key beneath them (a key above
// every key goes into the last leaf without touching the inner keys): a key above every entry of
// a block descends into its last child.
//
// Every key ends with the record's sequence number (its last 4 bytes), so keys are unique;
// searches by value and the uniqueness check compare the parts before it.
//
// Index descriptor (column 4 of the index row, 23 bytes, big-endian): 0 column (16-bit signed),
// 2 unique, 3 disabled (not maintained), 4 incomplete (a key could not be added), 5 damaged,
// 6 descending (the direction its users walk it in; the entries themselves stay ascending),
// 8 root address (in the file's address mode), 12 block count, 16 key length, 17 entry size
// (key length + 4), 18 entries per block (16-bit), 20 entries kept in a new block at a split
// (0: half). Column 5 of the row holds the stored key descriptor.
//
// Everything read from a block is checked (number, trailer, entry count, child addresses, depth):
// a broken tree marks the index damaged and gives 1262 (22 for a search after it has retried),
// never a crash or an endless walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "datafile/blockaddr.h"
#include "datafile/blockcache.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "rows/keydesc.h"

class crb;
class dmbuffer;
class dmfileclass;
class fldval;
class dmtrans;

inline constexpr int DMindexDescriptorSize = 23;
inline constexpr int DMindexMaxKey = 251;  // the key length and entry size are single bytes
inline constexpr int DMindexMaxPath = 25;
inline constexpr int32_t DMindexCleared = -999999999;
inline constexpr uint16_t DMchildIndex = 511;
inline constexpr size_t DMindexOrderedMost = 8192;
inline constexpr int DMindexCheckedBlocks = 64;

struct DMpathLevel {
    dmblockaddr block;
    int16_t position = 0;
};

class dmindex {
public:
    dmindex(dmfileclass& fileClass, int32_t number, const dmblockaddr& row);
    ~dmindex();
    dmindex(const dmindex&) = delete;
    dmindex& operator=(const dmindex&) = delete;

    dmindex* next = nullptr;  // the file class's chain
    dmindex* prev = nullptr;
    dmfileclass& fileClass;
    int32_t number;
    uint8_t descriptorChanged = 0;
    uint8_t definitionChanged = 0;
    int16_t column = 0;
    uint8_t unique = 0;
    uint8_t disabled = 0;
    uint8_t incomplete = 0;
    uint8_t damaged = 0;
    uint8_t descending = 0;  // walked last to first by default; its keys stay ascending
    // An internal index of the tables whose row describes another key than it is made with (the
    // row was damaged): it keeps its own key, and a repair writes that into the row.
    uint8_t rowMisshapen = 0;
    dmblockaddr row;
    dmblockaddr root;
    uint8_t keyLength = 0;
    uint8_t entrySize = 0;
    uint16_t perBlock = 0;
    uint16_t splitCount = 0;
    int32_t blockCount = 0;
    int32_t blockPending = 0;
    uint8_t firstPartShort = 0;
    uint8_t firstPartShortKnown = 0;
    DMkeyDesc key;
    int16_t depth = 0;
    DMpathLevel path[DMindexMaxPath];
    // The path ends where a key with these value parts goes, and no key with them is there (a
    // seek found none), at this cache generation: an insert of such a key needs no descent.
    uint8_t pathInsertable = 0;
    uint32_t pathGeneration = 0;
    unsigned char pathKey[DMindexMaxKey + 1] = {};
    // Blocks whose entries were found in ascending order, each at a cache generation: a walk
    // checks the order of a block once, not at every step. One place per block, by its number;
    // the table grows with the tree (up to DMindexOrderedMost places), so that changes spread over
    // many leaves do not check each leaf's order again at every visit.
    struct orderedBlock {
        dmblockaddr block;
        uint32_t generation = 0;
    };
    std::vector<orderedBlock> ordered = std::vector<orderedBlock>(64);
    // Blocks read and checked whole, one place per block by its number (so that the upper levels,
    // which every descent passes, stay while leaves come and go), found again without the cache's
    // lookup and the checks while they stand (DMcheckedAgain).
    DMcheckedBlock checked[DMindexCheckedBlocks];
    // The stamp its checks mark cached blocks with (DMmarkChecked).
    uint32_t checkStamp = DMnewCheckStamp();
    // Its shape is set anew (the checks of its blocks with it).
    void forgetChecked()
    {
        for (DMcheckedBlock& k : checked)
            k.p = nullptr;
        checkStamp = DMnewCheckStamp();
    }

    // Records are kept in it.
    bool maintained() const { return !disabled; }
    // Searches by value and the uniqueness check compare this many parts (all but the sequence
    // number, or the sequence number itself when it is the only part).
    int valueParts() const { return key.count > 1 ? key.count - 1 : key.count; }
    // A unique index on a column (not the sequence or connection indexes): its keys are checked.
    bool checksUniqueness() const { return unique && !disabled && column > 0; }
    // The fields agree with each other and with the key descriptor, so that blocks can be read.
    // (No division: this runs for every row a walk steps to.)
    bool usable() const
    {
        return keyLength > 0 && keyLength <= DMindexMaxKey && entrySize == keyLength + 4 && key.length == keyLength &&
               perBlock >= 2 && perBlock * entrySize <= 504 && key.count > 0;
    }
};

// One index on a record buffer: the key image of the buffer's current row for it.
struct DMindexEntry {
    dmindex* index = nullptr;
    DMindexEntry* next = nullptr;
    uint8_t valid = 0;  // the key is that of the current row
    // The key is that of the record just deleted: a step with no current record goes on from
    // where it stood, so a walk that deletes as it goes neither restarts nor skips.
    uint8_t gone = 0;
    unsigned char key[DMindexMaxKey + 1] = {};
};

// ---- index objects (the file class's chain) ----
// Makes an index object, appended to the file class's chain; reads its definition from its row
// when the index table is open (a failed read unmakes it again: false, the error on the
// transaction). No memory: 1109 on the transaction, false.
bool DMaddIndexObject(dmfileclass& fileClass, dmtrans& t, dmindex*& out, int32_t number, const dmblockaddr& row);
void DMremoveIndexObject(dmfileclass& fileClass, dmindex* index);
dmindex* DMfindIndexObject(const dmfileclass& fileClass, int32_t number);

// Whether the key's first part holds less than its column's whole value: it starts past the
// value's first byte, or is shorter than an uncut part of the column (its fixed size or declared
// length, with the null byte). Worked out from a record buffer open on the file class and kept;
// with none open it counts as false and is worked out again at the next need.
bool DMindexFirstPartShort(dmindex& index);

// Compares the row's value of the key's first column with a value of that column over the whole
// of both, in the form the key gives them (from the part's start, upper-cased for a case-
// insensitive part, ranked for national text), where the key keeps only their beginnings: -1, 0
// or 1, the row's value first.
int DMindexCompareWhole(const dmindex& index, crb& row, fldval& value);

// ---- the descriptor ----
void DMindexDecodeDescriptor(dmindex& index, const unsigned char* bytes, int32_t length);
// A count that moves whenever an index object is given its column (from its row or its key), so
// that what was found by an index's column is looked for again.
inline uint32_t DMindexColumnsCount()
{
    extern uint32_t DMindexColumnsCounter;
    return DMindexColumnsCounter;
}
inline void DMindexColumnsChanged()
{
    extern uint32_t DMindexColumnsCounter;
    ++DMindexColumnsCounter;
}
void DMindexEncodeDescriptor(const dmindex& index, unsigned char out[DMindexDescriptorSize]);
// Reads the definition from the index row (changes not written are given up); false with the
// read's error on the transaction (forced), the object unchanged.
bool DMindexReadDescriptor(dmindex& index, dmtrans& t);
// Writes column 4 (and column 5 when the definition changed) into the index row.
bool DMindexWriteDescriptor(dmindex& index, dmtrans& t);
// Marks the descriptor (and the definition) to be written, and the file class's structure changed.
void DMindexSetChanged(dmindex& index, dmtrans& t, bool definition);
// Sets the damaged (or incomplete) flag, written with the directory inside a transaction.
void DMindexMarkDamaged(dmindex& index, dmtrans& t);
void DMindexMarkIncomplete(dmindex& index, dmtrans& t);

// ---- searches ----
enum : int {
    DMsearchFirst = 0,
    DMsearchLast = 1,
    DMsearchNext = 2,
    DMsearchPrevious = 3,
    DMsearchAtLeast = 4,
    DMsearchAbove = 5,
};
// Finds a record through an index and reads it into the buffer (with positionOnly the buffer
// takes only its address and sequence number and is left not loaded). key (cut to the key length)
// or, without it, the buffer's columns give the key of 4 and 5. 0 a record, 21 (4 and 5) a record
// whose key equals the given one in the value parts, 22 none, else an error.
int DMindexSearch(int op, dmtrans& t, dmbuffer& buffer, DMindexEntry& entry, const unsigned char* key, int32_t length,
                  bool positionOnly);

// A position found without a record buffer: the entry's key and record address.
struct DMindexHit {
    unsigned char key[DMindexMaxKey + 1];
    dmblockaddr address;
};
// The first entry whose first `parts` parts are not less than (above: greater than) the key's;
// 0 with the hit, 22 none, or an error.
int DMindexSeek(dmindex& index, dmtrans& t, const unsigned char* key, int parts, bool above, DMindexHit& hit);
int DMindexFirst(dmindex& index, dmtrans& t, bool last, DMindexHit& hit);
// The entry after (before) the hit, which is updated; 0, 22 at the end, or an error.
int DMindexStep(dmindex& index, dmtrans& t, bool next, DMindexHit& hit);

// A forward walk that reads a leaf block once: the record entries after the one the path stands
// on, copied into out, when the path stands on the entry of key and address (else none). Answers
// the block position of the first one copied; leaf is the block. DMindexPathAt puts the path on
// an entry of that block, as a step there would (false when the path has left the block).
int16_t DMindexLeafRest(dmindex& index, dmtrans& t, const unsigned char* key, const dmblockaddr& address,
                        std::vector<unsigned char>& out, dmblockaddr& leaf);
bool DMindexPathAt(dmindex& index, const dmblockaddr& leaf, int16_t position);
// Puts the path on the entry of key and address, finding it again when another walk of the index
// moved the path since: false when the index holds no such entry.
bool DMindexPlacePath(dmindex& index, dmtrans& t, const unsigned char* key, const dmblockaddr& address);
// The same walk past the end of its leaf: when the path stands on the entry of key and address
// and that is its block's last, the path steps on to the next record entry and the record entries
// of that block from there (the first one included) are copied into out. Answers the block
// position of the first one copied; -1 when there is none or the step must be taken the usual
// way (the index ends, or the block holds entries of children too), the path then left as it was.
int16_t DMindexNextLeaf(dmindex& index, dmtrans& t, const unsigned char* key, const dmblockaddr& address,
                        std::vector<unsigned char>& out, dmblockaddr& leaf);
// The address an entry of a block points at.
inline dmblockaddr DMindexEntryAddress(const dmindex& index, const unsigned char* entry)
{
    // In line: a walk takes the address of every entry it passes.
    return DMdecodeAddress(index.fileClass.dataFile.mode1, entry + index.keyLength);
}
// Reads the record of an entry copied from a leaf (DMindexLeafRest) into the buffer, which then
// stands on that entry as a step to it would leave it: 0, the error, or 1 when the index was made
// again meanwhile (nothing is read; the walk steps the usual way).
int DMindexReadEntry(dmtrans& t, dmbuffer& buffer, dmindex& index, const unsigned char* entry);

// ---- changes ----
// 0, 1262 (the tree is broken), or the transaction's error (the index is then incomplete).
int DMindexInsert(dmindex& index, dmtrans& t, const unsigned char* key, const dmblockaddr& address);
// 0, 23 when the key with that address is not there, 1262, or an error.
int DMindexDelete(dmindex& index, dmtrans& t, const unsigned char* key, const dmblockaddr& address);
int DMindexReplaceAddress(dmindex& index, dmtrans& t, const unsigned char* key, const dmblockaddr& from,
                          const dmblockaddr& to);
// Frees every block of the tree; the root, flags and block count are reset. Drop also deletes the
// index row and detaches (destroys) the object.
int DMindexClear(dmindex& index, dmtrans& t);
int DMindexDrop(dmindex& index, dmtrans& t);
