// The live-object registry: see registry.h. Two open-addressing tables under one mutex: by address
// and by id. Objects enter and leave on every notation step and list row, so the tables hold their
// entries in place (no allocation per object) and a look-up touches one or two cache lines.
#include "core/registry.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Slot {
    const void* object = nullptr;  // null: free
    uint32_t tag = 0;
    uint32_t serial = 0;
    uint32_t id = 0;
};

struct IdSlot {
    uint32_t id = 0;  // 0: free
    const void* object = nullptr;
};

size_t hashOf(const void* p)
{
    uint64_t v = uint64_t(reinterpret_cast<uintptr_t>(p)) >> 3;
    return size_t((v * 0x9E3779B97F4A7C15ull) >> 20);
}

size_t hashOf(uint32_t id) { return size_t((uint64_t(id) * 0x9E3779B97F4A7C15ull) >> 20); }

const void* keyOf(const Slot& s) { return s.object; }
uint32_t keyOf(const IdSlot& s) { return s.id; }
bool isFree(const Slot& s) { return !s.object; }
bool isFree(const IdSlot& s) { return s.id == 0; }

// Linear probing over a power-of-two table kept at most half full; a removal shifts the entries
// after it back, so no marks of removed entries pile up.
template <class S, class K>
class table {
public:
    size_t size() const { return count_; }

    S* find(K key)
    {
        if (slots_.empty())
            return nullptr;
        for (size_t i = hashOf(key) & mask();; i = (i + 1) & mask()) {
            S& s = slots_[i];
            if (isFree(s))
                return nullptr;
            if (keyOf(s) == key)
                return &s;
        }
    }

    // The key must not be in the table.
    void insert(const S& entry)
    {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        place(entry);
        ++count_;
    }

    void erase(S* s)
    {
        size_t i = size_t(s - slots_.data());
        for (size_t j = (i + 1) & mask();; j = (j + 1) & mask()) {
            S& n = slots_[j];
            if (isFree(n))
                break;
            // n may move into the hole at i unless its home lies cyclically in (i, j].
            size_t home = hashOf(keyOf(n)) & mask();
            bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) {
                slots_[i] = n;
                i = j;
            }
        }
        slots_[i] = S{};
        --count_;
    }

private:
    std::vector<S> slots_;
    size_t count_ = 0;

    size_t mask() const { return slots_.size() - 1; }

    void place(const S& entry)
    {
        size_t i = hashOf(keyOf(entry)) & mask();
        while (!isFree(slots_[i]))
            i = (i + 1) & mask();
        slots_[i] = entry;
    }

    void grow()
    {
        std::vector<S> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, S{});
        for (const S& s : old)
            if (!isFree(s))
                place(s);
    }
};

// A lock held for a few dozen instructions: taking it is one exchange when it is free (the common
// case: notation steps enter, leave and ask on one thread); a waiter spins a little, then yields.
class spinLock {
public:
    void lock()
    {
        for (int spins = 0; held_.exchange(true, std::memory_order_acquire); ++spins)
            while (held_.load(std::memory_order_relaxed))
                if (++spins > 64)
                    std::this_thread::yield();
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};

struct Registry {
    spinLock m;
    table<Slot, const void*> byAddress;
    table<IdSlot, uint32_t> byId;
    uint32_t nextId = 1;
};

// Never destroyed: objects with static storage may leave after other statics are gone.
Registry& reg()
{
    static Registry* r = new Registry;
    return *r;
}

uint32_t freshId(Registry& r)
{
    for (;;) {
        uint32_t id = r.nextId++;
        if (id != 0 && !r.byId.find(id))
            return id;
    }
}

}  // namespace

void REGenter(const void* object, uint32_t tag, uint32_t serial)
{
    if (!object)
        return;
    Registry& r = reg();
    std::lock_guard<spinLock> g(r.m);
    if (Slot* s = r.byAddress.find(object)) {
        s->tag = tag;
        s->serial = serial;
        return;
    }
    uint32_t id = freshId(r);
    r.byAddress.insert(Slot{object, tag, serial, id});
    r.byId.insert(IdSlot{id, object});
}

void REGleave(const void* object)
{
    if (!object)
        return;
    Registry& r = reg();
    std::lock_guard<spinLock> g(r.m);
    Slot* s = r.byAddress.find(object);
    if (!s)
        return;
    if (IdSlot* i = r.byId.find(s->id))
        r.byId.erase(i);
    r.byAddress.erase(s);
}

bool REGlookup(const void* object, uint32_t& tag, uint32_t& serial)
{
    if (!object)
        return false;
    Registry& r = reg();
    std::lock_guard<spinLock> g(r.m);
    const Slot* s = r.byAddress.find(object);
    if (!s)
        return false;
    tag = s->tag;
    serial = s->serial;
    return true;
}

bool REGisLive(const void* object, uint32_t tag, uint32_t serial)
{
    uint32_t t, s;
    return object && REGlookup(object, t, s) && t == tag && (serial == 0 || s == serial);
}

uint32_t REGidOf(const void* object)
{
    if (!object)
        return 0;
    Registry& r = reg();
    std::lock_guard<spinLock> g(r.m);
    const Slot* s = r.byAddress.find(object);
    return s ? s->id : 0;
}

void* REGfromId(uint32_t id, uint32_t tag)
{
    if (id == 0)
        return nullptr;
    Registry& r = reg();
    std::lock_guard<spinLock> g(r.m);
    const IdSlot* i = r.byId.find(id);
    if (!i)
        return nullptr;
    if (tag != 0) {
        const Slot* s = r.byAddress.find(i->object);
        if (!s || s->tag != tag)
            return nullptr;
    }
    return const_cast<void*>(i->object);
}

size_t REGcount()
{
    Registry& r = reg();
    std::lock_guard<spinLock> g(r.m);
    return r.byAddress.size();
}
