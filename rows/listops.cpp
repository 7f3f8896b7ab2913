// The operations values use for the lists, record definitions and record buffers they hold: see
// listops.h.
#include "rows/listops.h"

#include <cstring>

#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/services.h"

// ---- lists ----------------------------------------------------------------------------------------

void LSTheldRelease(void* object)
{
    auto* l = static_cast<qlist*>(object);
    // The registry is asked first because heldByItem reads the object itself, which must still
    // exist for that.
    if (qlist::isValid(l) && !l->heldByItem())
        delete l;
}

void* LSTheldCopy(void* object, int& error)
{
    auto* l = new qlist(LSTstandard);
    // A failed copy is deleted here and its code stays in error, so the caller gets either a
    // complete list or null, never a half-filled one.
    error = l->copyFrom(*static_cast<qlist*>(object));
    if (error != 0) {
        delete l;
        return nullptr;
    }
    return l;
}

// The size and the write pass the same false to the packing calls. They must stay in step, since
// the write is given no length and relies on the block having been sized by this answer.
std::int32_t LSTheldStoredSize(void* object) { return static_cast<qlist*>(object)->packedSize(false); }

void LSTheldWriteStored(void* object, unsigned char* out) { static_cast<qlist*>(object)->packInto(out, false); }

void* LSTheldFromStored(const unsigned char* data, std::int32_t length, int& error)
{
    qlist* l = qlist::qlistFromData(data, length, false, nullptr, error);
    if (error != 0) {
        delete l;
        // Code 1 is cleared while other codes go through, so a null result with error 0 is
        // possible and callers have to test the pointer as well.
        if (error == 1)
            error = 0;
        return nullptr;
    }
    return l;
}

void* LSTheldMakeEmpty() { return new qlist(LSTstandard); }

// A list counts as a value even with no rows, unlike a definition without columns or a buffer
// without packed bytes.
bool LSTheldIsEmpty(void*) { return false; }

qlist* LSTheldFromStoredMode(const unsigned char* data, std::int32_t length, int, int& error)
{
    // The mode is ignored: each mode reads the bytes alike.
    return static_cast<qlist*>(LSTheldFromStored(data, length, error));
}

void LSTheldDefine(qlist* list, bool asRow) { list->setIsRow(asRow); }

void LSTheldSetCurrentRow(qlist* list, std::int32_t row) { list->setCurRow(row); }

std::int32_t LSTheldRowCount(qlist* list) { return list->isRow() ? 1 : list->rowCount(); }

std::int32_t LSTheldColumnCount(qlist* list) { return list->colCnt(); }

bool LSTheldIsRow(qlist* list) { return list->isRow(); }

bool LSTheldMoveInstance(qlist* into, qlist* from)
{
    void* a = into->getOwner();
    void* b = from->getOwner();
    // Two different owners are needed; otherwise false is returned before either list is touched.
    if (!a || !b || a == b)
        return false;
    into->copyFrom(*from);
    // The owner read before the copy is put back, so the contents change but the list still
    // belongs to its own instance.
    into->setOwner(a);
    const LSTinstanceServices& is = LSTinstanceServicesGet();
    // It is the source's owner that is refreshed, and where a validity test is supplied it must
    // pass first.
    if (is.refresh && (!is.isValid || is.isValid(b)))
        is.refresh(b);
    return true;
}

// ---- record definitions ---------------------------------------------------------------------------

void RECDEFheldRelease(void* object) { RECDEFdelete(static_cast<recdef*>(object)); }

void* RECDEFheldCopy(void* object, int& error) { return RECDEFinitFrom(*static_cast<recdef*>(object), error); }

std::int32_t RECDEFheldStoredSize(void* object) { return RECDEFstoredSize(*static_cast<recdef*>(object)); }

void RECDEFheldWriteStored(void* object, unsigned char* out) { RECDEFwrite(*static_cast<recdef*>(object), out); }

void* RECDEFheldFromStored(const unsigned char* data, std::int32_t length, int& error)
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

void* RECDEFheldMakeEmpty()
{
    int error = 0;
    return RECDEFinit(error);
}

bool RECDEFheldIsEmpty(void* object) { return RECDEFcolumnCount(static_cast<recdef*>(object)) == 0; }

// ---- record buffers -------------------------------------------------------------------------------

void CRBheldRelease(void* object)
{
    if (crb::isValid(object))
        delete static_cast<crb*>(object);
}

void* CRBheldCopy(void* object, int& error) { return crb::crbCopy(*static_cast<crb*>(object), error); }

std::int32_t CRBheldStoredSize(void* object)
{
    auto* b = static_cast<crb*>(object);
    // Packing has to come before the length is read. CRBheldWriteStored does not pack again, so
    // this call must precede it, with no change to the buffer in between.
    b->packRow(true, false);
    return b->packedLength();
}

void CRBheldWriteStored(void* object, unsigned char* out)
{
    auto* b = static_cast<crb*>(object);
    // With nothing packed the copy is skipped, so rowBytes is not asked for an image.
    if (b->packedLength() > 0)
        std::memcpy(out, b->rowBytes(), static_cast<std::size_t>(b->packedLength()));
}

void* CRBheldFromStored(const unsigned char* data, std::int32_t length, int& error)
{
    error = 0;
    auto* b = new crb(error);
    b->setRowBytes(data, length);
    return b;
}

void* CRBheldMakeEmpty()
{
    int error = 0;
    return new crb(error);
}

// Judged by the packed length as it stands; nothing is packed here first.
bool CRBheldIsEmpty(void* object) { return static_cast<crb*>(object)->packedLength() == 0; }

void CRBheldColumnBytes(crb* buffer, int column, const unsigned char*& data, std::int32_t& length)
{
    // Cleared first, so a buffer that is gone gives null and length 0.
    data = nullptr;
    length = 0;
    // A value may outlive the buffer it refers to: ask the registry first.
    if (crb::isValid(buffer))
        buffer->columnBytes(column, data, length);
}

// The registry is not asked here, so the buffer must still exist, and the image's length has to be
// obtained separately.
const unsigned char* CRBheldPackedImage(crb* buffer) { return buffer->rowBytes(); }
