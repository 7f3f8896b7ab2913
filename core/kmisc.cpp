// Small mapping functions: see kmisc.h.
#include "core/kmisc.h"

#include "core/clipboard.h"
#include "core/errnums.h"
#include "core/errors.h"

namespace {

// Answers small questions for lists and menus without keeping any state: plain arithmetic and
// switches turn codes into positions, and calls to the error and clipboard layers do the rest.
constexpr const char* moduleTag = "KMISCFMT";
constexpr int32_t pictureValueType = 27;

}  // namespace

int KMISCerror(int status, int* out)
{
    const int error = -status;
    if (out) {
        *out = error;
        return error;
    }
    if (error == ERRnoMemory)
        ERRoutOfMemory(moduleTag, __LINE__);
    ERRreport(moduleTag, __LINE__, true, error);
    return error;
}

int KMISCjustifyIndex(int code)
{
    switch (code) {
    case 0: return 1;
    case 2: return 2;
    case 3: return 3;
    default: return 0;
    }
}

int32_t KMISCsizeUnits(int32_t size, int32_t width)
{
    // A width above 510 (or none) leaves no whole units: guarded rather than divided by zero.
    const int32_t per = width > 0 ? (510 / width) * 8 : 0;
    // Multiplies in 64 bits so that a large size cannot overflow. Size 100 at width 10 has per =
    // 51 * 8 = 408, and 1300 / 408 + 1 gives 4.
    return per ? int32_t(int64_t(size) * 13 / per + 1) : 0;
}

int KMISCtypeIndex(int code)
{
    // Tested first, since the low three bits of 254 are 6 and would give 4 below.
    if (code == 254)
        return 1;
    if (code >= 1000 && code <= 1030)
        return 5 + (code - 1000);
    switch (code & 7) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 6: return 4;
    default: break;
    }
    const int n = code / 8;
    return n ? 5 + n : 5;
}

int KMISCsubtypeIndex(int code)
{
    if (code == 254)
        return 0;
    const int low = code & 31;
    // Bit 32 outranks the table below: 34 gives 4, while 33 gives 3.
    if (code & 32)
        return low == 2 ? 4 : 3;
    if (low <= 6)
        return low + 6;
    switch (low) {
    case 8: return 13;
    case 10: return 14;
    case 12: return 15;
    case 14: return 16;
    default: return 5;
    }
}

bool KMISCkindIsListed(int kind) { return kind == 0 || kind == 1 || (kind >= 4 && kind <= 9); }

bool CLIPcanPaste(int32_t valueType)
{
    return CLIPhasData(valueType == pictureValueType ? CLIPtypePicture : CLIPtypeText);
}
