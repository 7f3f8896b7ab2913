// DMkeyList: a sorted set of 32-bit keys kept in a chain of blocks of a data file, which every
// process that uses the file sees at once (the record locks of a lock-table file class).
//
// In the file: each block of the chain holds 504 bytes of a sequence of big-endian words at
// offsets 0 to 503 (126 words), the next block's address at 506-509 and, in blocks the list
// added, 250 at 510 and 511. Word 0 is the number of keys n, words 1 to n the keys in ascending
// order (compared as signed numbers); the sequence runs on from block to block.
//
// A one-byte lock of the segment file (the first block's lock byte) guards the list: it is read
// and written only while held, straight from and to the file, so the file holds the only copy
// that counts. Outside an insert or a remove the list is unloaded and unlocked, unless the
// caller keeps it locked until its own save. The chain only grows.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "datafile/blockaddr.h"

class dmdatafile;
class dmtrans;

class DMkeyList {
public:
    // firstPlace: low 16 bits the first block's segment, high 16 bits its lock byte.
    DMkeyList(dmdatafile& file, uint32_t firstPlace, uint32_t firstBlock);
    ~DMkeyList();
    DMkeyList(const DMkeyList&) = delete;
    DMkeyList& operator=(const DMkeyList&) = delete;

    // The key of a record place: first word's high 16 bits (the slot) << 23, the second word
    // (the block) << 4, first word's low 4 bits (the segment).
    static uint32_t keyOf(uint32_t first, uint32_t second);

    void create(dmtrans& t);
    // True when the key was added; false when present, when the list is locked elsewhere, or on
    // an error (recorded on the transaction).
    bool insert(dmtrans& t, uint32_t first, uint32_t second, bool keepLocked);
    void remove(dmtrans& t, uint32_t first, uint32_t second, bool keepLocked);
    int load(dmtrans& t);
    int save(dmtrans& t);
    bool reserve(int32_t bytes);
    // True when present; position (1-based) is the key's, or where it would go.
    bool find(uint32_t key, int32_t& position, int32_t& count) const;

    uint32_t count() const;
    uint32_t keyAt(int32_t position) const;
    bool isLoaded() const { return loaded != 0; }

    dmdatafile* file;
    uint32_t firstPlace;
    uint32_t firstBlock;
    uint8_t loaded = 0;
    uint8_t changed = 0;
    handle buffer;

private:
    int segment() const { return static_cast<int>(firstPlace & 0xFFFF); }
    uint32_t lockOffset() const { return firstBlock * 512 + (firstPlace >> 16); }
    void unlock();
    int growChain(dmtrans& t, dmblockaddr& added);
};
