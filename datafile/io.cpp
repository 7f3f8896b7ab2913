// File operations with the fault hook: see io.h.
#include "datafile/io.h"

#include <utility>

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
    if (segment > 0)
        DMcacheTierForget(&file, position, length);
    if (int e = fault(DMioOp::write, segment, position, length))
        return e == DMioSkip ? 0 : e;
    return file.writeAt(buffer, position, length);
}

int DMioSync(qfile& file, int segment)
{
    if (int e = fault(DMioOp::sync, segment, 0, 0))
        return e == DMioSkip ? 0 : e;
    file.flush();
    return 0;
}

int DMioLockTestFault(int segment)
{
    int e = fault(DMioOp::lockTest, segment, 0, 1);
    return e == DMioSkip ? 0 : e;
}
