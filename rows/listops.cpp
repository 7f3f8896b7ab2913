// The operations values use for the lists, record definitions and record
// buffers they hold (storage kinds 9, 10 and 11, and the column references of
// kind 4). The start-up registers them with values (app/startup.cpp).
#include <cstring>

#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/services.h"

namespace {

// ---- lists ----------------------------------------------------------------------------------------

void listRelease(void* object)
{
    auto* l = static_cast<qlist*>(object);
    if (qlist::isValid(l) && !l->heldByItem())
        delete l;
}

void* listCopy(void* object, int& error)
{
    auto* l = new qlist(LSTstandard);
    error = l->copyFrom(*static_cast<qlist*>(object));
    if (error != 0) {
        delete l;
        return nullptr;
    }
    return l;
}

void* listFromStored(const unsigned char* data, std::int32_t length, int& error)
{
    qlist* l = qlist::qlistFromData(data, length, false, nullptr, error);
    if (error != 0) {
        delete l;
        if (error == 1)
            error = 0;
        return nullptr;
    }
    return l;
}

bool listMoveInstance(qlist* into, qlist* from)
{
    void* a = into->getOwner();
    void* b = from->getOwner();
    if (!a || !b || a == b)
        return false;
    into->copyFrom(*from);
    into->setOwner(a);
    const LSTinstanceServices& is = LSTinstanceServicesGet();
    if (is.refresh && (!is.isValid || is.isValid(b)))
        is.refresh(b);
    return true;
}

FVALlistOps makeListOps()
{
    FVALlistOps o;
    o.release = listRelease;
    o.copy = listCopy;
    o.storedSize = [](void* object) { return static_cast<qlist*>(object)->packedSize(false); };
    o.writeStored = [](void* object, unsigned char* out) { static_cast<qlist*>(object)->packInto(out, false); };
    o.fromStored = listFromStored;
    o.makeEmpty = []() -> void* { return new qlist(LSTstandard); };
    o.isEmpty = [](void*) { return false; };
    o.fromStoredMode = [](const unsigned char* data, std::int32_t length, int, int& error) {
        return static_cast<qlist*>(listFromStored(data, length, error));
    };
    o.define = [](qlist* list, bool asRow) { list->setIsRow(asRow); };
    o.setCurrentRow = [](qlist* list, std::int32_t row) { list->setCurRow(row); };
    o.rowCount = [](qlist* list) { return list->isRow() ? 1 : list->rowCount(); };
    o.columnCount = [](qlist* list) -> std::int32_t { return list->colCnt(); };
    o.isRow = [](qlist* list) { return list->isRow(); };
    o.moveInstance = listMoveInstance;
    return o;
}

// ---- record definitions ---------------------------------------------------------------------------

void* definitionFromStored(const unsigned char* data, std::int32_t length, int& error)
{
    recdef* d = RECDEFread(data, length, error);
    if (error != 0) {
        RECDEFdelete(d);
        if (error == 1)
            error = 0;
        return nullptr;
    }
    return d;
}

FVALholderOps makeDefinitionOps()
{
    FVALholderOps o;
    o.release = [](void* object) { RECDEFdelete(static_cast<recdef*>(object)); };
    o.copy = [](void* object, int& error) -> void* { return RECDEFinitFrom(*static_cast<recdef*>(object), error); };
    o.storedSize = [](void* object) { return RECDEFstoredSize(*static_cast<recdef*>(object)); };
    o.writeStored = [](void* object, unsigned char* out) { RECDEFwrite(*static_cast<recdef*>(object), out); };
    o.fromStored = definitionFromStored;
    o.makeEmpty = []() -> void* {
        int error = 0;
        return RECDEFinit(error);
    };
    o.isEmpty = [](void* object) { return RECDEFcolumnCount(static_cast<recdef*>(object)) == 0; };
    return o;
}

// ---- record buffers -------------------------------------------------------------------------------

std::int32_t bufferStoredSize(void* object)
{
    auto* b = static_cast<crb*>(object);
    b->packRow(true, false);
    return b->packedLength();
}

void bufferWriteStored(void* object, unsigned char* out)
{
    auto* b = static_cast<crb*>(object);
    if (b->packedLength() > 0)
        std::memcpy(out, b->rowBytes(), static_cast<std::size_t>(b->packedLength()));
}

void bufferColumnBytes(crb* buffer, int column, const unsigned char*& data, std::int32_t& length)
{
    data = nullptr;
    length = 0;
    // A value may outlive the buffer it refers to: ask the registry first.
    if (crb::isValid(buffer))
        buffer->columnBytes(column, data, length);
}

FVALcrbOps makeBufferOps()
{
    FVALcrbOps o;
    o.release = [](void* object) {
        if (crb::isValid(object))
            delete static_cast<crb*>(object);
    };
    o.copy = [](void* object, int& error) -> void* { return crb::crbCopy(*static_cast<crb*>(object), error); };
    o.storedSize = bufferStoredSize;
    o.writeStored = bufferWriteStored;
    o.fromStored = [](const unsigned char* data, std::int32_t length, int& error) -> void* {
        error = 0;
        auto* b = new crb(error);
        b->setRowBytes(data, length);
        return b;
    };
    o.makeEmpty = []() -> void* {
        int error = 0;
        return new crb(error);
    };
    o.isEmpty = [](void* object) { return static_cast<crb*>(object)->packedLength() == 0; };
    o.columnBytes = bufferColumnBytes;
    o.packedImage = [](crb* buffer) { return buffer->rowBytes(); };
    return o;
}

}  // namespace

const FVALlistOps& LSTvalueListOps()
{
    static const FVALlistOps ops = makeListOps();
    return ops;
}

const FVALholderOps& LSTvalueDefinitionOps()
{
    static const FVALholderOps ops = makeDefinitionOps();
    return ops;
}

const FVALcrbOps& LSTvalueBufferOps()
{
    static const FVALcrbOps ops = makeBufferOps();
    return ops;
}
