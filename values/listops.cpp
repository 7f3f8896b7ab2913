// The operations values use for the lists, record definitions and record
// buffers they hold (storage kinds 9, 10 and 11, and the column references of
// kind 4). Registered at start-up with LSTinstallValueOps.
#include <cstring>

#include "values/holders.h"
#include "values/qlist.h"
#include "values/recdef.h"

namespace {

// Adapts lists, record definitions and record buffers to the operations interface through which
// values handle them. Each adapter has no state of its own: it casts the untyped pointer to its
// own type and forwards the call, so a pointer must reach the adapter of its storage kind. The
// adapters also translate results, turning the readers' error 1 into null with error 0, the agreed
// answer for bytes that form no object. One static instance of each is registered by
// LSTinstallValueOps.
struct listOps final : FVALlistOps {
    void release(void* object) override
    {
        auto* l = static_cast<qlist*>(object);
        // Validity comes first because heldByItem may be asked only of a live list. A list held by
        // a notation item is left for that item.
        if (qlist::isValid(l) && !l->heldByItem())
            delete l;
    }
    void* copy(void* object, int& error) override
    {
        auto* l = new qlist(LSTstandard);
        error = l->copyFrom(*static_cast<qlist*>(object));
        if (error != 0) {
            delete l;
            return nullptr;
        }
        return l;
    }
    std::int32_t storedSize(void* object) override { return static_cast<qlist*>(object)->packedSize(false); }
    void writeStored(void* object, unsigned char* out) override { static_cast<qlist*>(object)->packInto(out, false); }
    void* fromStored(const unsigned char* data, std::int32_t length, int& error) override
    {
        qlist* l = qlist::qlistFromData(data, length, false, nullptr, error);
        if (error != 0) {
            delete l;
            // Error 1 is reported as "not a list" rather than as a failure; other errors reach the
            // caller unchanged.
            if (error == 1)
                error = 0;
            return nullptr;
        }
        return l;
    }
    void* makeEmpty() override { return new qlist(LSTstandard); }
    bool isEmpty(void*) override { return false; }
    qlist* fromStoredMode(const unsigned char* data, std::int32_t length, int, int& error) override
    {
        return static_cast<qlist*>(fromStored(data, length, error));
    }
    void define(qlist* list, bool asRow) override { list->setIsRow(asRow); }
    void setCurrentRow(qlist* list, std::int32_t row) override { list->setCurRow(row); }
    // A list defined as a row counts as one row, whatever its own rowCount says.
    std::int32_t rowCount(qlist* list) override { return list->isRow() ? 1 : list->rowCount(); }
    std::int32_t columnCount(qlist* list) override { return list->colCnt(); }
    bool isRow(qlist* list) override { return list->isRow(); }
    bool moveInstance(qlist* into, qlist* from) override
    {
        void* a = into->getOwner();
        void* b = from->getOwner();
        // Moving needs two different owners; refusing here, before anything is written, keeps both
        // lists unchanged.
        if (!a || !b || a == b)
            return false;
        into->copyFrom(*from);
        // The owner was read before copying and is set again now, so into stays with its own
        // instance whatever the copy did to it.
        into->setOwner(a);
        const LSTinstanceServices& is = LSTinstanceServicesGet();
        // Both services are optional: without refresh nothing is told, and without isValid the
        // owner of from is taken as valid.
        if (is.refresh && (!is.isValid || is.isValid(b)))
            is.refresh(b);
        return true;
    }
};

// Creation and destruction both go through the RECDEF functions, so a definition made here must
// not be freed with delete.
struct rowDefOps final : FVALholderOps {
    void release(void* object) override { RECDEFdelete(static_cast<recdef*>(object)); }
    void* copy(void* object, int& error) override { return RECDEFinitFrom(*static_cast<recdef*>(object), error); }
    std::int32_t storedSize(void* object) override { return RECDEFstoredSize(*static_cast<recdef*>(object)); }
    void writeStored(void* object, unsigned char* out) override { RECDEFwrite(*static_cast<recdef*>(object), out); }
    void* fromStored(const unsigned char* data, std::int32_t length, int& error) override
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
    void* makeEmpty() override
    {
        int error = 0;
        return RECDEFinit(error);
    }
    bool isEmpty(void* object) override { return RECDEFcolumnCount(static_cast<recdef*>(object)) == 0; }
};

struct crbOps final : FVALcrbOps {
    void release(void* object) override
    {
        if (crb::isValid(object))
            delete static_cast<crb*>(object);
    }
    void* copy(void* object, int& error) override { return crb::crbCopy(*static_cast<crb*>(object), error); }
    std::int32_t storedSize(void* object) override
    {
        auto* b = static_cast<crb*>(object);
        // Packs the current row first so that the length matches the buffer's present contents.
        b->packRow(true, false);
        return b->packedLength();
    }
    void writeStored(void* object, unsigned char* out) override
    {
        // Copies the image as last packed and does not pack again. Call storedSize first, both to
        // bring the image up to date and to size out.
        auto* b = static_cast<crb*>(object);
        if (b->packedLength() > 0)
            std::memcpy(out, b->rowBytes(), static_cast<std::size_t>(b->packedLength()));
    }
    void* fromStored(const unsigned char* data, std::int32_t length, int& error) override
    {
        error = 0;
        auto* b = new crb(error);
        b->setRowBytes(data, length);
        return b;
    }
    void* makeEmpty() override
    {
        int error = 0;
        return new crb(error);
    }
    bool isEmpty(void* object) override { return static_cast<crb*>(object)->packedLength() == 0; }
    void columnBytes(crb* buffer, int column, const unsigned char*& data, std::int32_t& length) override
    {
        // Set before the check so that a buffer no longer registered yields null and length 0
        // instead of leftover values.
        data = nullptr;
        length = 0;
        // A value may outlive the buffer it refers to: ask the registry first.
        if (crb::isValid(buffer))
            buffer->columnBytes(column, data, length);
    }
    // The pointer belongs to the buffer, so the caller must not free it.
    const unsigned char* packedImage(crb* buffer) override { return buffer->rowBytes(); }
};

// Static objects, because registration stores only their addresses and values may use them for as
// long as the program runs.
listOps theListOps;
rowDefOps theRowDefOps;
crbOps theCrbOps;

}  // namespace

void LSTinstallValueOps()
{
    FVALsetListOps(&theListOps);
    FVALsetRowDefOps(&theRowDefOps);
    FVALsetCrbOps(&theCrbOps);
}
