// File operations with the fault hook: see io.h.
#include "datafile/io.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/file.h"
#include "datafile/blockcache.h"

namespace {

DMioHook& hook()
{
    static DMioHook h;
    return h;
}

int fault(DMioOp op, int segment, int32_t position, int32_t length)
{
    const DMioHook& h = hook();
    return h ? h(DMioEvent{op, segment, position, length}) : 0;
}

// The segment files synced and not written since. Segments are written only through DMioWrite, so
// a sync of one of them has nothing to make durable and is left out: the release of the update
// lock syncs the segments again, after a commit that has just synced what it wrote. A file is
// known so only from its sync on; it is forgotten when written and when the cache drops it (it
// closes), so that another file at its address starts unknown.
struct syncedFiles {
    std::mutex lock;  // a test's file server works on its own files in another thread
    std::vector<const qfile*> files;
};

syncedFiles& synced()
{
    static syncedFiles s;
    return s;
}

bool isSynced(const qfile& file)
{
    syncedFiles& s = synced();
    std::lock_guard<std::mutex> hold(s.lock);
    return std::find(s.files.begin(), s.files.end(), &file) != s.files.end();
}

void setSynced(const qfile* file, bool now)
{
    syncedFiles& s = synced();
    std::lock_guard<std::mutex> hold(s.lock);
    auto it = std::find(s.files.begin(), s.files.end(), file);
    if (now && it == s.files.end())
        s.files.push_back(file);
    else if (!now && it != s.files.end())
        s.files.erase(it);
}

}  // namespace

void DMsetIoHook(DMioHook h) { hook() = std::move(h); }

int DMioRead(qfile& file, void* buffer, int32_t position, int32_t length, int segment)
{
    if (int e = fault(DMioOp::read, segment, position, length))
        return e == DMioSkip ? 0 : e;
    return file.readAt(buffer, position, length);
}

int DMioWrite(qfile& file, const void* buffer, int32_t position, int32_t length, int segment)
{
    // Copies of the blocks kept by the cache's second tier are no longer the file's bytes.
    if (segment > 0) {
        DMcacheTierForget(&file, position, length);
        setSynced(&file, false);
    }
    if (int e = fault(DMioOp::write, segment, position, length))
        return e == DMioSkip ? 0 : e;
    return file.writeAt(buffer, position, length);
}

int DMioWriteBehind(qfile& file, const void* buffer, int32_t position, int32_t length, int segment)
{
    setSynced(&file, false);
    if (int e = fault(DMioOp::write, segment, position, length))
        return e == DMioSkip ? 0 : e;
    return file.writeAt(buffer, position, length);
}

int DMioWriteMapped(unsigned char* to, const void* buffer, int32_t position, int32_t length)
{
    if (int e = fault(DMioOp::write, 0, position, length))
        return e == DMioSkip ? 0 : e;
    std::memcpy(to, buffer, static_cast<size_t>(length));
    return 0;
}

int DMioSync(qfile& file, int segment)
{
    if (segment > 0 && isSynced(file))
        return 0;
    if (int e = fault(DMioOp::sync, segment, 0, 0))
        return e == DMioSkip ? 0 : e;
    // A sync that failed leaves the writes undurable: the commit must not be reported done. The
    // data is what a commit needs durable (a file that grew has its size synced with it); the
    // times are not.
    if (int e = file.flushData())
        return e;
    if (segment > 0)
        setSynced(&file, true);
    return 0;
}

void DMioForget(const qfile* file) { setSynced(file, false); }

int DMioLockTestFault(int segment)
{
    int e = fault(DMioOp::lockTest, segment, 0, 1);
    return e == DMioSkip ? 0 : e;
}
