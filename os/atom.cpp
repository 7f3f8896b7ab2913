// os/atom: named atoms.
#include "os/atom.h"

#include <cctype>
#include <mutex>
#include <vector>

namespace os {

namespace {

// Keeps the atoms in a vector of counted slots, an atom's number being kFirst plus its slot index.
// Adding and finding scan for a name, while naming and deleting go straight to the slot through
// entryOf. Each public function holds the table's mutex while it touches the slots. Slots are
// freed and reused but never removed, so the numbers of live atoms do not shift.
struct Entry {
    std::string name;
    uint32_t count = 0;  // 0: free slot
};

struct Table {
    std::mutex mu;
    std::vector<Entry> slots;
};

Table& table()
{
    // Never deleted, so atoms still work while static objects are being destroyed at exit.
    static auto* t = new Table;
    return *t;
}

constexpr uint16_t kFirst = 0xC000;
// 0x4000 slots (16384), which makes 0xFFFF the highest atom.
constexpr size_t kMaxSlots = 0x10000 - kFirst;

bool same(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

// Call with the mutex held, and drop the pointer before releasing it: adding an atom can
// reallocate the vector.
Entry* entryOf(Table& t, uint16_t atom)
{
    if (atom < kFirst || size_t(atom - kFirst) >= t.slots.size())
        return nullptr;
    Entry& e = t.slots[atom - kFirst];
    return e.count ? &e : nullptr;
}

}  // namespace

uint16_t atomAdd(const std::string& name)
{
    if (name.empty() || name.size() > 255)
        return 0;
    Table& t = table();
    std::lock_guard<std::mutex> g(t.mu);
    // The vector's size means that no free slot has been seen. The scan goes on past a free slot
    // because the name may still be live further along.
    size_t freeAt = t.slots.size();
    for (size_t i = 0; i < t.slots.size(); i++) {
        if (t.slots[i].count && same(t.slots[i].name, name)) {
            t.slots[i].count++;
            return uint16_t(kFirst + i);
        }
        if (!t.slots[i].count && freeAt == t.slots.size())
            freeAt = i;
    }
    if (freeAt == t.slots.size()) {
        if (t.slots.size() >= kMaxSlots)
            return 0;
        t.slots.emplace_back();
    }
    t.slots[freeAt] = Entry{name, 1};
    return uint16_t(kFirst + freeAt);
}

uint16_t atomFind(const std::string& name)
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.mu);
    for (size_t i = 0; i < t.slots.size(); i++)
        if (t.slots[i].count && same(t.slots[i].name, name))
            return uint16_t(kFirst + i);
    return 0;
}

std::string atomName(uint16_t atom)
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.mu);
    Entry* e = entryOf(t, atom);
    return e ? e->name : std::string();
}

bool atomDelete(uint16_t atom)
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.mu);
    Entry* e = entryOf(t, atom);
    if (!e)
        return false;
    if (--e->count == 0)
        e->name.clear();
    return true;
}

}  // namespace os
