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
//
// The value layer keeps both forms and the reference objects as bytes and pointers. Making a
// form from a reference, reading a reference back and writing a reference's tokens belong to
// value references (calc/fieldref.h); values reach them through their services (services.h).
#include <cstring>
#include <vector>

#include "values/fldval.h"
#include "values/services.h"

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

bool fldval::getRefItem(int& itemKind, const unsigned char*& data, std::int32_t& length)
{
    itemKind = 16;
    data = nullptr;
    length = 0;
    bool unpacked = type_ == fftItemRef || (type_ == fftFieldRef && storage_ == fvsInline);
    if (unpacked && !isEmpty()) {
        const auto& pack = FVALserviceTable().refs.packFieldRef;
        if (!pack || !pack(*this))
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
