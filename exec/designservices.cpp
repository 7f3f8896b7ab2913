// What the design environment's value windows ask of a variable: see designservices.h.
#include "exec/designservices.h"

#include "calc/services.h"
#include "calc/valueref.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/threadctx.h"
#include "notation/item.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Hash variables that hold run-time state the design windows must not change (and 86 to 93).
constexpr int readOnlyHashes[] = {
    61,           62,
    DMhashDate,   81,
    DMhashTime,   DMhashLineCount,
    DMhashColumn, DMhashLibValue,
    DMhashPi,     DMhashListName,
    DMhashTicks,  DMhashSortField,
    DMhashNull,   DMhashNullText,
};

bool isReadOnlyHash(int n)
{
    for (int h : readOnlyHashes)
        if (h == n)
            return true;
    return n >= 86 && n <= 93;
}

constexpr int32_t fieldReferenceType = 32;

// The type of the full look-up, which follows indirect references.
void fullLookup(const FVALREF& ref, fftdesc& out)
{
    fftdesc type;
    if (DMgetFieldRefName(DMcurrentTrans(), ref, type, nullptr))
        out = type;
}

}  // namespace

bool VVWisReadOnly(const FVALREF& ref)
{
    if (ref.isColumn() && isReadOnlyHash(ref.getNumber()))
        return true;
    return ref.getKind() == REFkindConstant;
}

bool VVWisValueItem(const notationitem* item)
{
    if (!item)
        return false;
    const int32_t kind = item->kind();
    return kind == NOTkindValue || kind == NOTkindVariable || kind == 27 || kind == 28;
}

void VVWgetRefType(FVALREF& ref, fftdesc& out)
{
    out = fftdesc{};
    int32_t type = 0;
    int subtype = 0;
    int32_t length = 0;
    const auto& resolverType = CALCserviceTable().resolver.getRefType;
    if (ref.getKind() == REFkindConstant) {
        // A constant is an integer whatever the resolver says.
        out.type = fftInteger;
        return;
    }
    if (resolverType && resolverType(ref, type, subtype, length)) {
        out.type = type;
        out.subtype = int16_t(subtype);
        out.length = length;
    }
    const notationitem* examined = nullptr;
    fldval value;  // holds the item reference examined below
    if (ref.itemValid()) {
        // An item that resolves to a plain variable or column is dropped for it; one that does
        // not is the item examined.
        RECREF ctx;
        int32_t k = 0;
        int16_t n = 0;
        int32_t x = 0;
        ref.getTarget(ctx, k, n, x);
        if (k == 0)
            examined = ref.getItem();
    } else if (out.type == fieldReferenceType) {
        fullLookup(ref, out);
        return;
    } else if (out.type == fftItemRef) {
        DMgetFieldVal(ref, 0, 0, value);
        if (value.type() == fftItemRef)
            examined = value.getItemRef(false, false);
    } else {
        return;
    }
    if (VVWisValueItem(examined))
        fullLookup(ref, out);
}
