// The class cache and the library's operations on it: see classcache.h.
#include "library/classcache.h"

#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/registry.h"
#include "datafile/threadctx.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/services.h"
#include "rows/crb.h"

namespace {

constexpr const char* moduleTag = "APPFILE";

// The name in the internal character set, as bytes.
std::string internalBytes(const strxxx& name)
{
    str255 copy;
    copy.set(name.chars(), name.length(), name.tag());
    if (copy.tag() != STRtagInternal)
        copy.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

bool designTask()
{
    const LIBservices& s = LIBserviceTable();
    return s.isDesignTask && s.isDesignTask();
}

}  // namespace

LIBcache& LIBcache::get()
{
    static LIBcache* cache = new LIBcache;
    return *cache;
}

uint64_t LIBcache::keyOf(const tqappfile* library, int32_t number)
{
    return uint64_t(REGidOf(library)) << 32 | uint32_t(number);
}

std::string LIBcache::nameKey(const std::string& name)
{
    std::string key = name.substr(0, 8);
    key.resize(8, '\0');
    return key;
}

LIBcacheEntry* LIBcache::find(const tqappfile* library, int32_t number)
{
    auto it = entries_.find(keyOf(library, number));
    return it == entries_.end() ? nullptr : it->second;
}

bool LIBcache::isChanged(const LIBcacheEntry& entry) const
{
    return entry.changed || (entry.record && entry.record->isChangedDeep());
}

void LIBcache::clearChanged(LIBcacheEntry& entry)
{
    entry.changed = false;
    if (entry.record)
        entry.record->clearChangedDeep();
}

void LIBcache::updateEvictable(LIBcacheEntry& entry)
{
    const LIBservices& s = LIBserviceTable();
    entry.evictable = entry.useCount == 0 && !isChanged(entry) && !entry.editors[0] && !entry.editors[1] &&
                      !(s.iconRecord && entry.record && s.iconRecord(*entry.library, entry.record));
}

void LIBcache::unlinkName(LIBcacheEntry& entry)
{
    if (entry.name.empty())
        return;
    auto range = names_.equal_range(nameKey(entry.name));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == &entry) {
            names_.erase(it);
            return;
        }
}

void LIBcache::evict(std::map<uint64_t, LIBcacheEntry*>::iterator at)
{
    LIBcacheEntry* e = at->second;
    if (const auto& told = LIBserviceTable().classRecordChanged; told && e->library)
        told(*e->library, e->number);
    unlinkName(*e);
    entries_.erase(at);
    delete e->record;
    delete e;
    ++evicted_;
}

LIBcacheEntry* LIBcache::add(tqappfile* library, int32_t number, const strxxx* name, crb* record)
{
    ++loadCounter_;
    ++added_;
    if (int(entries_.size()) >= capacity_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second->evictable &&
                (oldest == entries_.end() || it->second->loadStamp < oldest->second->loadStamp))
                oldest = it;
        if (oldest != entries_.end())
            evict(oldest);
    }
    auto existing = entries_.find(keyOf(library, number));
    if (existing != entries_.end())
        evict(existing);
    auto* e = new (std::nothrow) LIBcacheEntry;
    if (!e)
        ERRoutOfMemory(moduleTag, __LINE__);
    e->library = library;
    e->number = number;
    e->record = record;
    e->loadStamp = loadCounter_;
    if (name && name->length())
        e->name = internalBytes(*name);
    entries_[keyOf(library, number)] = e;
    if (!e->name.empty())
        names_.emplace(nameKey(e->name), e);
    return e;
}

bool LIBcache::findByName(const tqappfile* library, const strxxx& name, bool showHidden, bool showAll, int32_t& number,
                          int& kind)
{
    std::string wanted = internalBytes(name);
    if (wanted.empty())
        return false;
    auto range = names_.equal_range(nameKey(wanted));
    for (auto it = range.first; it != range.second; ++it) {
        LIBcacheEntry& e = *it->second;
        if (e.library != library || e.name != wanted || !e.record)
            continue;
        if (!showAll) {
            int32_t flags = e.record->getLong(LIBslotFlags);
            bool passes = (flags & LIBflagAlwaysVisible) || !(flags & LIBflagHidden) || (showHidden && designTask());
            if (!passes)
                return false;
        }
        number = e.number;
        kind = e.record->getLong(LIBslotKind);
        return true;
    }
    return false;
}

void LIBcache::rename(LIBcacheEntry& entry, const strxxx& name)
{
    unlinkName(entry);
    entry.name = internalBytes(name);
    if (!entry.name.empty())
        names_.emplace(nameKey(entry.name), &entry);
}

void LIBcache::clearReferencesTo(const libfile* library, int32_t number)
{
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        LIBcacheEntry& e = *it->second;
        if (e.taskClass.library == library && e.taskClass.number == number)
            e.taskClass.valid = false;
        if (e.superclass.library == library && e.superclass.number == number)
            e.superclass.valid = false;
    }
}

void LIBcache::drop(tqappfile* library, int32_t number, bool clearReferences)
{
    auto it = entries_.find(keyOf(library, number));
    if (it != entries_.end())
        evict(it);
    if (clearReferences)
        clearReferencesTo(library, number);
}

void LIBcache::dropLibrary(tqappfile* library)
{
    std::vector<uint64_t> gone;
    for (auto& [key, e] : entries_) {
        if (e->library == library) {
            gone.push_back(key);
            continue;
        }
        if (e->taskClass.library == library)
            e->taskClass.valid = false;
        if (e->superclass.library == library)
            e->superclass.valid = false;
    }
    for (uint64_t key : gone) {
        auto it = entries_.find(key);
        if (it != entries_.end())
            evict(it);
    }
}

void LIBcache::setCapacity(int value) { capacity_ = value < 30 ? 30 : value > 65535 ? 65535 : value; }

void APPclassCacheRemove(tqappfile* library, int32_t number) { LIBcache::get().drop(library, number, false); }

void APPclassCacheDrop(tqappfile* library, int32_t number, bool clearReferences)
{
    LIBcache::get().drop(library, number, clearReferences);
}

// ---- the library's cache operations ----

int tqappfile::getClassRecord(int32_t number, crb*& record, bool convert)
{
    record = nullptr;
    LIBcache& cache = LIBcache::get();
    LIBcacheEntry* e = cache.find(this, number);
    if (!e) {
        if (!dataFile)
            return isCacheOnlyNumber(number) ? 1 : LIBerrNotOpen;
        if (int error = loadClassRecord(number, convert))
            return error;
        e = cache.find(this, number);
        if (!e)
            return 1;
    }
    e->evictable = false;
    ++e->useCount;
    record = e->record;
    return 0;
}

void tqappfile::releaseClassRecord(int32_t number)
{
    LIBcache& cache = LIBcache::get();
    if (LIBcacheEntry* e = cache.find(this, number)) {
        if (e->useCount > 0)
            --e->useCount;
        if (e->useCount == 0)
            cache.updateEvictable(*e);
    }
}

void tqappfile::dropClass(int32_t number) { LIBcache::get().drop(this, number, false); }

int tqappfile::writeBackClass(int32_t number, const datestamptype* stamp)
{
    LIBcache& cache = LIBcache::get();
    LIBcacheEntry* e = cache.find(this, number);
    if (!e || !e->record)
        return 0;
    e->evictable = false;
    int error = storeClassRecord(number, *e->record, stamp);
    e = cache.find(this, number);
    if (!e)
        return error;
    if (!error)
        cache.clearChanged(*e);
    if (e->useCount == 0)
        cache.updateEvictable(*e);
    return error;
}

int tqappfile::replaceClassRecord(int32_t number, crb& source)
{
    LIBcacheEntry* e = LIBcache::get().find(this, number);
    if (!e || !e->record)
        return 1;
    e->record->copyFrom(source, true);
    e->changed = true;
    e->evictable = false;
    return 0;
}

LIBcacheEntry* tqappfile::attachEditor(int32_t number, int which, void* window, int& error)
{
    error = 0;
    crb* record = nullptr;
    if ((error = getClassRecord(number, record, true)) != 0)
        return nullptr;
    LIBcacheEntry* e = LIBcache::get().find(this, number);
    releaseClassRecord(number);
    if (!e)
        return nullptr;
    e->editors[which ? 1 : 0] = window;
    e->evictable = false;
    return e;
}

void tqappfile::detachWindowEverywhere(void* window)
{
    std::vector<std::pair<tqappfile*, std::pair<int32_t, int>>> found;
    LIBcache::get().forEach([&](LIBcacheEntry& e) {
        for (int which = 0; which < 2; ++which)
            if (e.editors[which] == window)
                found.push_back({e.library, {e.number, which}});
    });
    for (auto& [library, at] : found)
        if (libfile::isRegistered(library))
            library->detachEditor(at.first, at.second, window);
}

void tqappfile::detachEditor(int32_t number, int which, void* window)
{
    LIBcache& cache = LIBcache::get();
    LIBcacheEntry* e = cache.find(this, number);
    which = which ? 1 : 0;
    if (!e || e->editors[which] != window)
        return;
    e->editors[which] = nullptr;
    if (e->useCount || e->editors[0] || e->editors[1])
        return;
    crb* record = e->record;
    int error = record ? storeClassRecord(number, *record, nullptr) : 0;
    LIBcacheEntry* again = cache.find(this, number);
    if (again == e && e->record == record) {
        if (!error)
            cache.clearChanged(*e);
        cache.updateEvictable(*e);
    }
}

void* tqappfile::getEditor(int32_t number, int which)
{
    LIBcacheEntry* e = LIBcache::get().find(this, number);
    return e ? e->editors[which ? 1 : 0] : nullptr;
}

void tqappfile::setClassChanged(int32_t number, bool on)
{
    LIBcache& cache = LIBcache::get();
    LIBcacheEntry* e = cache.find(this, number);
    if (!e)
        return;
    if (on) {
        e->changed = true;
        e->evictable = false;
        if (const auto& told = LIBserviceTable().classRecordChanged)
            told(*this, number);
    } else {
        cache.clearChanged(*e);
    }
}

bool tqappfile::isClassChanged(int32_t number)
{
    LIBcache& cache = LIBcache::get();
    LIBcacheEntry* e = cache.find(this, number);
    return e && cache.isChanged(*e);
}

void tqappfile::saveChangedClasses()
{
    LIBcache& cache = LIBcache::get();
    const LIBservices& s = LIBserviceTable();
    std::vector<int32_t> numbers;
    cache.forEach([&](LIBcacheEntry& e) {
        if (e.library == this && cache.isChanged(e))
            numbers.push_back(e.number);
    });
    for (int32_t number : numbers) {
        LIBcacheEntry* e = cache.find(this, number);
        if (!e)
            continue;
        for (int which : {1, 0})
            if (e->editors[which] && s.editorCommit)
                s.editorCommit(e->editors[which], *this, number);
        writeBackClass(number, nullptr);
    }
}

bool tqappfile::hasChangedClasses()
{
    LIBcache& cache = LIBcache::get();
    bool any = false;
    cache.forEach([&](LIBcacheEntry& e) { any = any || (e.library == this && cache.isChanged(e)); });
    return any;
}

void tqappfile::dropLibraryClasses() { LIBcache::get().dropLibrary(this); }

int tqappfile::addCacheClass(crb* record, LIBcacheEntry*& entry, libfile* superLibrary, int32_t superclass,
                             libfile* taskLibrary, int32_t taskClass)
{
    LIBcache& cache = LIBcache::get();
    const LIBservices& s = LIBserviceTable();
    int32_t number = LIBfirstCacheOnly;
    for (; number > 0; ++number) {
        LIBcacheEntry* e = cache.find(this, number);
        if (e && e->useCount <= 1 && s.cacheClassGoing) {
            s.cacheClassGoing(*this, number);
            e = cache.find(this, number);
        }
        if (!e)
            break;
    }
    if (number <= 0)
        return 1;
    entry = cache.add(this, number, nullptr, record);
    entry->useCount = 1;
    if (superLibrary) {
        entry->superclass = LIBclassRef{superLibrary, superclass, true};
    }
    if (taskLibrary) {
        entry->taskClass = LIBclassRef{taskLibrary, taskClass, true};
    }
    return 0;
}

int tqappfile::beginWork()
{
    if (!dataFile) {
        str255 name = internalName;
        runtimeError(8, name);
        return 1;
    }
    if (!workGuard_) {
        auto* guard = new DMexclusiveGuard;
        if (guard->take(dataFile) != 0) {
            delete guard;
            return 1;
        }
        workGuard_ = guard;
    }
    ++workDepth_;
    return 0;
}

void tqappfile::endWork(bool)
{
    if (!dataFile || workDepth_ == 0)
        return;
    if (--workDepth_ == 0) {
        delete static_cast<DMexclusiveGuard*>(workGuard_);
        workGuard_ = nullptr;
    }
}
