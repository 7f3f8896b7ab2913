// Field references between values and value references (fieldref.h).
//
// The inline form serves the plain references whose kind and number say everything. Every other
// reference is packed as an item so that a notation path, a long kind or a kind whose stored form
// depends on its context comes back as it went in. Reading the packed form takes exactly one
// reference from the tokens; bytes that do not form one give no reference.
#include "calc/fieldref.h"

#include <new>
#include <vector>

#include "calc/services.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "rows/crb.h"
#include "rows/packedrow.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Kinds whose inline form would lose what the reference means: a parameter above 99 is stored
// by its name, a task variable by the path to its task.
bool fitsInline(const FVALREF& ref)
{
    return ref.kind > 0 && ref.kind < 128 && ref.kind != REFkindParameter && ref.kind != REFkindTaskVar &&
           ref.number >= 0 && ref.number < 256 && !ref.context.movedToParent;
}

// The packed item form of a reference; false (value unchanged) when its tokens cannot be written.
bool packRef(fldval& value, const FVALREF& ref)
{
    // A plain reference takes at most 7 bytes; only a notation path needs the second try.
    for (std::int32_t capacity : {256, 65536}) {
        std::vector<unsigned char> item(static_cast<std::size_t>(capacity) + 1);
        item[0] = 2;
        std::int32_t n = 0;
        if (ref.writeTokens(capacity, item.data() + 1, n)) {
            value.setData(fftFieldRef, item.data(), n + 1, 0);
            return true;
        }
    }
    return false;
}

// FVALgetFieldRef; an item is bound shared instead of cloned unless cloneItem is set.
bool fieldRefOf(fldval& value, FVALREF& ref, const RECREF& context, bool cloneItem)
{
    if (FVALREF* held = value.getRefObject()) {
        ref.copy(*held);
        return true;
    }
    if (value.type() == fftItemRef) {
        notationitem* item = value.getItemRef(false, true);
        ref.reset(context);
        if (item)
            ref.setItem(context, item, false, false);
        if (!ref.itemValid()) {
            ref.reset(context);
            return false;
        }
        if (cloneItem)
            ref.ownItem();
        return true;
    }
    if (value.type() != fftFieldRef || value.storage() <= fvsNull) {
        ref.reset(context);
        return false;
    }
    int kind, number;
    if (value.getFieldRefInline(kind, number)) {
        ref.reset(context);
        ref.kind = kind;
        ref.number = static_cast<std::int16_t>(number);
        return ref.kind != 0;
    }
    unsigned char* data;
    std::int32_t length;
    value.getRaw(data, length);
    return ref.readItem(context, data, length);
}

}  // namespace

bool FVALsetFieldRef(fldval& value, const FVALREF& ref)
{
    if (!ref.itemValid() && (ref.kind == 0 || fitsInline(ref))) {
        value.setFieldRefInline(ref.kind, ref.number);
        return true;
    }
    return packRef(value, ref);
}

bool FVALgetFieldRef(fldval& value, FVALREF& ref, const RECREF& context)
{
    return fieldRefOf(value, ref, context, true);
}

bool FVALpackFieldRef(fldval& value)
{
    FVALREF ref;
    return fieldRefOf(value, ref, RECREF{}, false) && packRef(value, ref);
}

// ---- record buffer columns ------------------------------------------------------------------------

bool CRBgetFieldRef(crb& buffer, int c, void* context, FVALREF& out)
{
    fldval* v = buffer.getFieldVal(c, false, context);
    if (!v) {
        out.reset(REFcontextOf(context));
        return false;
    }
    return FVALgetFieldRef(*v, out, REFcontextOf(context));
}

bool CRBsetFieldRef(crb& buffer, int c, void* context, const FVALREF& ref)
{
    fldval* v = buffer.getFieldVal(c, false, context);
    if (!v || !FVALsetFieldRef(*v, ref))
        return false;
    buffer.markChanged(c);
    return true;
}

bool CRBgetColumnRef(crb& buffer, void* context, int c, FVALREF& out, bool& fromItem)
{
    fromItem = false;
    if (c < 1 || c > buffer.colCount())
        return false;
    fldval* v = buffer.getFieldVal(c, false, context);
    if (FVALREF* held = v->getRefObject()) {
        out.copy(*held);
        return true;
    }
    if (buffer.column(c)->type != fftItemRef)
        return false;
    fromItem = true;
    if (v->type() == fftItemRef)
        FVALgetFieldRef(*v, out, REFcontextOf(context));
    else
        out.reset(REFcontextOf(context));
    return true;
}

void CRBsetColumnRef(crb& buffer, int c, const FVALREF& ref)
{
    fldval* v = buffer.getFieldVal(c, true);
    if (!v)
        return;
    FVALREF* held = v->getRefObject();
    if (held && v->owns()) {
        held->copy(ref);
        return;
    }
    held = new (std::nothrow) FVALREF(ref);
    if (!held)
        ERRoutOfMemory("DMCRB", __LINE__);
    v->setRefObject(held, true);
}

bool CRBreadFieldRef(crb& buffer, int c, void* context, FVALREF& out)
{
    const RECREF& ctx = REFcontextOf(context);
    if (c < 1 || (c > buffer.colCount() && !buffer.growColumns(c))) {
        out.reset(ctx);
        return false;
    }
    if (fldval* v = buffer.loadedValue(c))
        return FVALgetFieldRef(*v, out, ctx);
    int code;
    const unsigned char* data;
    std::int32_t length;
    buffer.locateEntry(c, code, data, length);
    if (code == PRcodeFieldRef && data && length == 2) {
        out.reset(ctx);
        out.kind = data[0];
        out.number = data[1];
        return out.kind != 0;
    }
    return out.readItem(ctx, code == PRcodeFieldRef ? data : nullptr, length);
}

// ---- following reference columns ----------------------------------------------------------------

namespace {

// The reference a reference column's value holds; false when it names nothing.
bool referenceHeld(fldval& value, void* context, FVALREF& out)
{
    if (FVALREF* held = value.getRefObject())
        out.copy(*held);
    else if (value.type() != fftItemRef || !FVALgetFieldRef(value, out, REFcontextOf(context)))
        return false;
    return !out.isNull();
}

}  // namespace

bool CRBreadReferenced(fldval& reference, void* context, fldval& out)
{
    FVALREF ref;
    const auto& read = CALCdataOps().read;
    if (!read || !referenceHeld(reference, context, ref))
        return false;
    read(nullptr, ref, out);
    return true;
}

bool CRBwriteReferenced(fldval& reference, void* context, fldval& value)
{
    FVALREF ref;
    const auto& assign = CALCdataOps().assign;
    if (!assign || !referenceHeld(reference, context, ref))
        return false;
    assign(nullptr, ref, value, 0);
    return true;
}

bool CRBreferencedType(fldval& reference, void* context, fftdesc& out)
{
    FVALREF ref;
    const auto& typeOf = CALCresolverOps().getRefType;
    std::int32_t type = 0, length = 0;
    int subtype = 0;
    if (!typeOf || !referenceHeld(reference, context, ref) || !typeOf(ref, type, subtype, length))
        return false;
    out = fftdesc{};
    out.type = type;
    out.subtype = std::int16_t(subtype);
    out.length = length;
    return true;
}
