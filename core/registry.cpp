// The live-object registry: see registry.h. Two hash maps under one mutex: by address and by id.
#include "core/registry.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Entry {
    uint32_t tag;
    uint32_t serial;
    uint32_t id;
};

struct Registry {
    std::mutex m;
    std::unordered_map<const void*, Entry> byAddress;
    std::unordered_map<uint32_t, const void*> byId;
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
        if (id != 0 && !r.byId.count(id))
            return id;
    }
}

}  // namespace

void REGenter(const void* object, uint32_t tag, uint32_t serial)
{
    if (!object)
        return;
    Registry& r = reg();
    std::lock_guard<std::mutex> g(r.m);
    auto it = r.byAddress.find(object);
    if (it != r.byAddress.end()) {
        it->second.tag = tag;
        it->second.serial = serial;
        return;
    }
    uint32_t id = freshId(r);
    r.byAddress.emplace(object, Entry{tag, serial, id});
    r.byId.emplace(id, object);
}

void REGleave(const void* object)
{
    Registry& r = reg();
    std::lock_guard<std::mutex> g(r.m);
    auto it = r.byAddress.find(object);
    if (it == r.byAddress.end())
        return;
    r.byId.erase(it->second.id);
    r.byAddress.erase(it);
}

bool REGlookup(const void* object, uint32_t& tag, uint32_t& serial)
{
    Registry& r = reg();
    std::lock_guard<std::mutex> g(r.m);
    auto it = r.byAddress.find(object);
    if (it == r.byAddress.end())
        return false;
    tag = it->second.tag;
    serial = it->second.serial;
    return true;
}

bool REGisLive(const void* object, uint32_t tag, uint32_t serial)
{
    uint32_t t, s;
    return object && REGlookup(object, t, s) && t == tag && (serial == 0 || s == serial);
}

uint32_t REGidOf(const void* object)
{
    Registry& r = reg();
    std::lock_guard<std::mutex> g(r.m);
    auto it = r.byAddress.find(object);
    return it == r.byAddress.end() ? 0 : it->second.id;
}

void* REGfromId(uint32_t id, uint32_t tag)
{
    Registry& r = reg();
    std::lock_guard<std::mutex> g(r.m);
    auto it = r.byId.find(id);
    if (it == r.byId.end())
        return nullptr;
    if (tag != 0 && r.byAddress.at(it->second).tag != tag)
        return nullptr;
    return const_cast<void*>(it->second);
}

size_t REGcount()
{
    Registry& r = reg();
    std::lock_guard<std::mutex> g(r.m);
    return r.byAddress.size();
}
