// methodcachetable: the keyed index of the method cache.
//
// The table maps (library, class, method id, line) to the cache's entry for that method. It is a
// sorted key array (rows/keyarr.h): entries are fixed-size byte strings, the key then the value,
// all big-endian, kept in ascending byte order in one block, so a lookup is a binary search and
// insertion and removal move the entries behind the place. At most one entry per key is kept by the cache; the table itself only refuses an exact
// duplicate (same key and value). Every search builds its entry in the table's own buffer and
// allocates nothing.
//
// Walking from the last entry to the first (previous, from -1) may remove the entry it reached:
// removal moves only the entries behind it.
//
// The addresses in the table are pointer-wide: library objects and cache entries live in memory
// only; the table is never written anywhere.
#pragma once

#include <cstdint>

#include "core/threadrec.h"
#include "rows/keyarr.h"

class methodcachetable : public RECDEFkeyArray {
public:
    static constexpr int keySize = 8 + 4 + 2 + 2;
    static constexpr int entrySize = keySize + 8;

    methodcachetable();

    // Builds the entry buffer from the key and the value.
    void setKey(const THRVclassRef& cls, int16_t id, int16_t line, uintptr_t value);
    // True with the value and position when the key is there; else false, value 0 and the position
    // the key would take (the count when it would stand last).
    bool lookup(const THRVclassRef& cls, int16_t id, int16_t line, uintptr_t& value, int& index);
    // Puts the entry in its place; nothing when the same key and value are there already.
    void insert(const THRVclassRef& cls, int16_t id, int16_t line, uintptr_t value);
    // Removes the entry at the position (the value is not looked at).
    void remove(int index, uintptr_t entry);
    // The key array's plain byte comparison: the order of the entries carries no meaning here.
    int compare(const unsigned char* entry, bool whole) const override;
    // One step back: an index below 0 starts after the last entry. False when the walk is over.
    bool previous(int& index, uintptr_t& value);

private:
    uint8_t buffer_[entrySize] = {};
};
