// dmkeptplaces: where a join's inner step keeps the bytes of each record its fetches read, by the
// record's place.
//
// The inner step meets the same few records again and again (every outer row that joins to one),
// so the look-up runs once a fetched row. An open-addressed table of (place, offset) pairs with
// linear probing: a look-up is a multiply, a mask and, mostly, one compare. Place 0 is no record
// and marks an empty slot, so it is never stored. The table holds at most half its slots, so a
// probe always ends at an empty one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class dmkeptplaces {
  public:
    // The offset kept for a place, 0 when none is.
    uint32_t find(uint32_t place) const
    {
        if (!place || slots.empty())
            return 0;
        for (size_t i = slotOf(place);; i = (i + 1) & mask) {
            const slot& s = slots[i];
            if (s.place == place)
                return s.at;
            if (!s.place)
                return 0;
        }
    }

    // Keeps (or replaces) the offset of a place; place 0 is refused.
    void put(uint32_t place, uint32_t at)
    {
        if (!place)
            return;
        if ((held + 1) * 2 > slots.size())
            grow();
        for (size_t i = slotOf(place);; i = (i + 1) & mask) {
            slot& s = slots[i];
            if (s.place == place) {
                s.at = at;
                return;
            }
            if (!s.place) {
                s = {place, at};
                ++held;
                return;
            }
        }
    }

    void clear()
    {
        slots.clear();
        mask = 0;
        held = 0;
    }

    size_t size() const { return held; }

  private:
    struct slot {
        uint32_t place = 0;
        uint32_t at = 0;
    };

    // Places of one block differ in their low bits only: the multiply spreads them.
    size_t slotOf(uint32_t place) const { return size_t((uint64_t(place) * 0x9E3779B97F4A7C15u) >> 40) & mask; }

    void grow()
    {
        std::vector<slot> old;
        old.swap(slots);
        slots.assign(old.empty() ? 64 : old.size() * 2, slot{});
        mask = slots.size() - 1;
        held = 0;
        for (const slot& s : old)
            if (s.place)
                put(s.place, s.at);
    }

    std::vector<slot> slots;
    size_t mask = 0;
    size_t held = 0;
};
