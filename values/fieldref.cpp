// Field references of values: a value that names a variable or a column (type 34), and the
// reference objects that reference columns hold (type 32, storage 8).
//
// A type-34 value holds its reference in one of two forms. The inline form is the reference's
// kind and number, one byte each, and carries no context: the reader supplies it. It serves the
// plain references whose kind and number say everything. Every other reference is packed as an
// item: the byte 2 (a calculation of exactly one reference) followed by the reference's tokens,
// the same bytes a calculation stores for it, so a notation path, a long kind or a kind whose
// stored form depends on its context comes back as it went in. Reading the packed form takes
// exactly one reference from the tokens; bytes that do not form one give no reference.
#include <cstring>
#include <vector>

#include "values/fldval.h"
#include "values/valueref.h"

namespace {

// Kinds whose inline form would lose what the reference means: a parameter above 99 is stored
// by its name, a task variable by the path to its task.
bool fitsInline(const FVALREF& ref)
{
    return ref.kind > 0 && ref.kind < 128 && ref.kind != REFkindParameter && ref.kind != REFkindTaskVar &&
           ref.number >= 0 && ref.number < 256 && !ref.context.movedToParent;
}

}  // namespace

void fldval::setFieldRefInline(int kind, int number)
{
    freeData();
    clearCacheFlags();
    type_ = fftFieldRef;
    subtype_ = 0;
    std::memset(&in_, 0, sizeof in_);
    if (kind == 0) {
        storage_ = fvsNone;
        return;
    }
    storage_ = fvsInline;
    in_.bytes[0] = static_cast<unsigned char>(kind);
    in_.bytes[1] = static_cast<unsigned char>(number);
}

bool fldval::getFieldRefInline(int& kind, int& number) const
{
    kind = number = 0;
    if (type_ != fftFieldRef || storage_ != fvsInline)
        return false;
    kind = in_.bytes[0];
    number = in_.bytes[1];
    return true;
}

bool fldval::packFieldRef(const FVALREF& ref)
{
    // A plain reference takes at most 7 bytes; only a notation path needs the second try.
    for (std::int32_t capacity : {256, 65536}) {
        std::vector<unsigned char> item(static_cast<std::size_t>(capacity) + 1);
        item[0] = 2;
        std::int32_t n = 0;
        if (ref.writeTokens(capacity, item.data() + 1, n)) {
            setData(fftFieldRef, item.data(), n + 1, 0);
            return true;
        }
    }
    return false;
}

bool fldval::setFieldRef(const FVALREF& ref)
{
    if (!ref.itemValid() && (ref.kind == 0 || fitsInline(ref))) {
        setFieldRefInline(ref.kind, ref.number);
        return true;
    }
    return packFieldRef(ref);
}

bool fldval::fieldRefOf(FVALREF& ref, const RECREF& context, bool cloneItem)
{
    if (FVALREF* held = getRefObject()) {
        ref.copy(*held);
        return true;
    }
    if (type_ == fftItemRef) {
        notationitem* item = getItemRef(false, true);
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
    if (type_ != fftFieldRef || storage_ <= fvsNull) {
        ref.reset(context);
        return false;
    }
    if (storage_ == fvsInline) {
        ref.reset(context);
        ref.kind = in_.bytes[0];
        ref.number = in_.bytes[1];
        return ref.kind != 0;
    }
    unsigned char* data;
    std::int32_t length;
    getRaw(data, length);
    return ref.readItem(context, data, length);
}

bool fldval::getFieldRef(FVALREF& ref, const RECREF& context) { return fieldRefOf(ref, context, true); }

bool fldval::getRefItem(int& itemKind, const unsigned char*& data, std::int32_t& length)
{
    itemKind = 16;
    data = nullptr;
    length = 0;
    bool unpacked = type_ == fftItemRef || (type_ == fftFieldRef && storage_ == fvsInline);
    if (unpacked && !isEmpty()) {
        FVALREF ref;
        if (!fieldRefOf(ref, RECREF{}, false) || !packFieldRef(ref))
            return false;
    }
    if (type_ != fftFieldRef || storage_ <= fvsInline)
        return true;
    unsigned char* raw;
    std::int32_t n;
    getRaw(raw, n);
    if (n > 0) {
        itemKind = raw[0];
        data = raw + 1;
        length = n - 1;
    }
    return true;
}

void fldval::setRefItem(int itemKind, const void* data, std::int32_t length)
{
    if (length <= 0) {
        setEmpty(fftFieldRef, 0);
        return;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length) + 1);
    bytes[0] = static_cast<unsigned char>(itemKind);
    if (data)
        std::memcpy(bytes.data() + 1, data, static_cast<std::size_t>(length));
    setData(fftFieldRef, bytes.data(), length + 1, 0);
}

void fldval::setRefObject(FVALREF* ref, bool owns) { setHeld(fftReference, 0, fvsRef, ref, owns); }

FVALREF* fldval::getRefObject() const { return storage_ == fvsRef ? static_cast<FVALREF*>(heldPtr()) : nullptr; }
