// The class cache: one process-wide cache of loaded class records, keyed by library and class
// number, with a second index by the first 8 bytes of the class name.
//
// An entry counts its users (get minus release), remembers up to two editor windows attached to
// it and the cached answers of getSuperclass and getTaskClass. An entry is evictable when
// nothing holds it: no user, its record not flagged as changed, no editor attached, and its
// record not the one the library's icon data holds. When the cache is full (capacity, 100 unless
// the program preferences say otherwise, never below 30) adding an entry evicts the evictable
// entry loaded first (the load stamp is set once, when the entry is added); when none is
// evictable the cache grows past its capacity, so classes in use, changed or attached are never
// evicted.
//
// Keys never carry an address: the library is named by its registry id (core/registry.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/strings.h"

class crb;
class libfile;
class tqappfile;

struct LIBclassRef {
    libfile* library = nullptr;
    int32_t number = 0;
    bool valid = false;
};

struct LIBcacheEntry {
    tqappfile* library = nullptr;
    int32_t number = 0;
    crb* record = nullptr;  // owned
    void* editors[2] = {nullptr, nullptr};
    uint32_t loadStamp = 0;
    uint16_t useCount = 0;
    bool evictable = false;
    bool changed = false;  // the whole record is flagged as changed
    std::string name;      // internal character set; empty for cache-only classes
    LIBclassRef taskClass;
    LIBclassRef superclass;
    bool qualified = false;  // the stored superclass name carried a library name
};

class LIBcache {
public:
    static LIBcache& get();

    LIBcacheEntry* find(const tqappfile* library, int32_t number);
    // A new entry (the record is taken over); evicts the oldest evictable entry when full.
    LIBcacheEntry* add(tqappfile* library, int32_t number, const strxxx* name, crb* record);
    // A class of the library by its exact name, passing the visibility test.
    bool findByName(const tqappfile* library, const strxxx& name, bool showHidden, bool showAll, int32_t& number,
                    int& kind);
    void rename(LIBcacheEntry& entry, const strxxx& name);
    // Removes the entry; with clearReferences every cached superclass and task class that is
    // this class is forgotten.
    void drop(tqappfile* library, int32_t number, bool clearReferences);
    void clearReferencesTo(const libfile* library, int32_t number);
    // Evicts every entry of the library; other entries forget references into it.
    void dropLibrary(tqappfile* library);
    // The evictable rule, applied after a release or a write-back.
    void updateEvictable(LIBcacheEntry& entry);
    bool isChanged(const LIBcacheEntry& entry) const;
    void clearChanged(LIBcacheEntry& entry);

    // Every entry, in key order (callers must not add or remove while they walk a copy).
    template <class Visit>
    void forEach(Visit visit)
    {
        for (auto& [key, entry] : entries_)
            visit(*entry);
    }

    int capacity() const { return capacity_; }
    // A value below 30 becomes 30.
    void setCapacity(int value);
    size_t size() const { return entries_.size(); }
    uint32_t added() const { return added_; }
    uint32_t evicted() const { return evicted_; }

private:
    static uint64_t keyOf(const tqappfile* library, int32_t number);
    static std::string nameKey(const std::string& name);
    void evict(std::map<uint64_t, LIBcacheEntry*>::iterator at);
    void unlinkName(LIBcacheEntry& entry);

    std::map<uint64_t, LIBcacheEntry*> entries_;
    std::multimap<std::string, LIBcacheEntry*> names_;
    uint32_t loadCounter_ = 0;
    uint32_t added_ = 0;
    uint32_t evicted_ = 0;
    int capacity_ = 100;
};

// Global operations.
void APPclassCacheRemove(tqappfile* library, int32_t number);
void APPclassCacheDrop(tqappfile* library, int32_t number, bool clearReferences);
