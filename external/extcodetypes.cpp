// External data types: see extcodetypes.h.
#include "external/extcodetypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/datestamp.h"
#include "core/errors.h"
#include "core/strings.h"
#include "external/extcodeapi.h"
#include "external/extnums.h"
#include "values/fldval.h"

namespace {

constexpr int32_t maxText = 100000000;

void textOf(fldval& value, const unsigned char*& data, int32_t& length)
{
    data = nullptr;
    length = 0;
    value.getCharData(STRtagOs, data, length);
    if (!data)
        length = 0;
}

void rawOf(fldval& value, unsigned char*& data, int32_t& length)
{
    data = nullptr;
    length = 0;
    value.getRaw(data, length);
    if (!data)
        length = 0;
}

// Type 4, 11 and 17: a length, 32-bit when there is room, else 16-bit and at most 32767.
void putLength(int32_t length, int32_t longest, void* out)
{
    if (longest >= 4)
        EXTCODEput32(out, length);
    else
        EXTCODEput16(out, int16_t(std::min<int32_t>(length, 32767)));
}

void dateToWords(fldval& value, int type, void* out)
{
    datestamptype d{};
    bool ok = false;
    value.getDate(d, FVALdefaultSubtype, ok);
    if (!ok)
        d = datestamptype{};
    auto* w = static_cast<uint8_t*>(out);
    const int16_t words[7] = {int16_t(d.hasDate ? d.year : 0), int16_t(d.hasDate ? d.month : 0),
                              int16_t(d.hasDate ? d.day : 0),  int16_t(d.hasTime ? d.hour : 0),
                              int16_t(d.hasTime ? d.minute : 0), int16_t(d.hasSeconds ? d.second : 0),
                              int16_t(d.hasHundredths ? d.hundredths : 0)};
    if (type == EXTCODEtypeDate)
        for (int i = 0; i < 3; ++i)
            EXTCODEput16(w + 2 * i, words[i]);
    else if (type == EXTCODEtypeTime)
        for (int i = 0; i < 2; ++i)
            EXTCODEput16(w + 2 * i, words[3 + i]);
    else
        for (int i = 0; i < 7; ++i)
            EXTCODEput16(w + 2 * i, words[i]);
}

void wordsToDate(fldval& value, int type, const uint8_t* w)
{
    datestamptype d{};
    if (type == EXTCODEtypeTime) {
        d.hour = uint8_t(EXTCODEget16(w));
        d.minute = uint8_t(EXTCODEget16(w + 2));
        d.hasTime = 1;
    } else {
        const int16_t month = EXTCODEget16(w + 2);
        if (month > 0) {
            d.year = EXTCODEget16(w);
            d.month = uint8_t(month);
            d.day = uint8_t(EXTCODEget16(w + 4));
            d.hasDate = 1;
        }
        if (type == EXTCODEtypeDateTime) {
            d.hour = uint8_t(EXTCODEget16(w + 6));
            d.minute = uint8_t(EXTCODEget16(w + 8));
            d.second = uint8_t(EXTCODEget16(w + 10));
            d.hundredths = uint8_t(EXTCODEget16(w + 12));
            d.hasTime = d.hasSeconds = d.hasHundredths = 1;
        }
    }
    if (!d.hasDate && !d.hasTime) {
        value.setEmpty(fftDate, FVALdefaultSubtype);
        return;
    }
    value.setDate(d, FVALdefaultSubtype);
}

void textToCounted(const unsigned char* data, int32_t length, int type, int32_t longest, void* out)
{
    auto* o = static_cast<uint8_t*>(out);
    if (type == EXTCODEtypeCounted) {
        const int32_t n = std::min({length, longest, int32_t(255)});
        o[0] = uint8_t(n);
        std::memcpy(o + 1, data, size_t(n));
    } else if (type == EXTCODEtypeCounted16) {
        const int32_t n = std::min({length, longest, int32_t(32767)});
        EXTCODEput16(o, int16_t(n));
        std::memcpy(o + 2, data, size_t(n));
    } else {
        const int32_t n = std::min(length, longest);
        std::memcpy(o, data, size_t(n));
        o[n] = 0;
    }
}

}  // namespace

void* EXTCODEnewBlock(const void* bytes, int32_t count, void* reuse)
{
    count = std::max<int32_t>(count, 0);
    void* block = std::realloc(reuse, size_t(count) + 5);
    if (!block)
        ERRreportNoLocation(true, EXTerrNoMemory);
    EXTCODEput32(block, count);
    if (count)
        std::memcpy(static_cast<uint8_t*>(block) + 4, bytes, size_t(count));
    static_cast<uint8_t*>(block)[4 + count] = 0;
    return block;
}

int32_t EXTCODEblockLength(const void* block)
{
    if (!block)
        return 0;
    return std::clamp<int32_t>(EXTCODEget32(block), 0, maxText);
}

const uint8_t* EXTCODEblockData(const void* block) { return static_cast<const uint8_t*>(block) + 4; }

void EXTCODEvalueToData(fldval& value, int type, int32_t longest, void* out)
{
    if (!out)
        return;
    const unsigned char* text = nullptr;
    unsigned char* raw = nullptr;
    int32_t length = 0;
    switch (type) {
    case EXTCODEtypeDouble: {
        double d = value.getNum();
        std::memcpy(out, &d, 8);
        return;
    }
    case EXTCODEtypeCounted:
    case EXTCODEtypeZeroEnded:
    case EXTCODEtypeCounted16:
    case EXTCODEtypeZeroEnded2:
        if (longest <= 0)
            return;
        textOf(value, text, length);
        textToCounted(text, length, type == EXTCODEtypeZeroEnded2 ? EXTCODEtypeZeroEnded : type, longest, out);
        return;
    case EXTCODEtypeTextLength:
    case EXTCODEtypeTextLength2:
        textOf(value, text, length);
        putLength(length, longest, out);
        return;
    case EXTCODEtypeDate:
    case EXTCODEtypeTime:
    case EXTCODEtypeDateTime: dateToWords(value, type, out); return;
    case EXTCODEtypeTextBlock:
    case EXTCODEtypeTextBlock2: {
        textOf(value, text, length);
        if (longest > 0)
            length = std::min(length, longest);
        auto** handle = static_cast<void**>(out);
        *handle = EXTCODEnewBlock(text, length, *handle);
        return;
    }
    case EXTCODEtypeBinaryBlock:
    case EXTCODEtypePictureBlock: {
        rawOf(value, raw, length);
        auto** handle = static_cast<void**>(out);
        *handle = EXTCODEnewBlock(raw, length, *handle);
        return;
    }
    case EXTCODEtypeBinaryLength:
        rawOf(value, raw, length);
        putLength(length, longest, out);
        return;
    case EXTCODEtypeBitmap:
    case EXTCODEtypeMetafile: *static_cast<void**>(out) = nullptr; return;
    case EXTCODEtypeInteger:
        if (longest == 2)
            EXTCODEput16(out, int16_t(value.getLong()));
        else {
            double d = value.getLong();
            std::memcpy(out, &d, 8);
        }
        return;
    default: return;
    }
}

void EXTCODEdataToValue(fldval& value, int type, const void* in)
{
    if (!in) {
        value.setEmptyChar(0);
        return;
    }
    const auto* b = static_cast<const uint8_t*>(in);
    switch (type) {
    case EXTCODEtypeDouble: {
        double d;
        std::memcpy(&d, b, 8);
        value.setNum(d, FVALfloating);
        return;
    }
    case EXTCODEtypeCounted: value.setCharData(STRtagOs, b + 1, b[0], 0); return;
    case EXTCODEtypeCounted16: value.setCharData(STRtagOs, b + 2, std::max<int16_t>(EXTCODEget16(b), 0), 0); return;
    case EXTCODEtypeZeroEnded:
    case EXTCODEtypeZeroEnded2: {
        const void* end = std::memchr(b, 0, size_t(maxText));
        value.setCharData(STRtagOs, b, end ? int32_t(static_cast<const uint8_t*>(end) - b) : maxText, 0);
        return;
    }
    case EXTCODEtypeDate:
    case EXTCODEtypeTime:
    case EXTCODEtypeDateTime: wordsToDate(value, type, b); return;
    case EXTCODEtypeTextBlock:
    case EXTCODEtypeTextBlock2:
    case EXTCODEtypeBinaryBlock:
    case EXTCODEtypePictureBlock: {
        const void* block = *static_cast<void* const*>(in);
        const int32_t n = block ? EXTCODEget32(block) : 0;
        if (n <= 0 || n > maxText) {
            value.setEmptyChar(0);
            return;
        }
        if (type == EXTCODEtypeBinaryBlock || type == EXTCODEtypePictureBlock)
            value.setData(type == EXTCODEtypeBinaryBlock ? fftBinary : fftPicture, EXTCODEblockData(block), n, 0);
        else
            value.setCharData(STRtagOs, EXTCODEblockData(block), n, 0);
        return;
    }
    default: value.setEmptyChar(0); return;
    }
}

void EXTCODEfieldType(int32_t& type, int32_t& subtype)
{
    const int32_t t = type, s = subtype;
    subtype = 0;
    switch (t) {
    case fftChar: type = s == 1 ? 5 : 0; return;
    case fftBool: type = 2; return;
    case fftDate: {
        const int d = s & 7;
        type = d == 0 ? 3 : d == 1 ? 7 : d == 2 ? 11 : d == 6 ? 6 : 17;
        return;
    }
    case fftSequence: type = 4; return;
    case fftNumber:
        type = (s & 0x20) ? 10 : 1;
        subtype = s & 0x1f;
        return;
    case fftInteger:
        type = (s & 0x20) ? 12 : 10;
        subtype = s & 0x1f;
        return;
    case fftPicture: type = 14; return;
    case fftBinary: type = 15; return;
    case fftList: type = 16; return;
    case fftReference: type = 18; return;
    case 36:
    case fftObject: return;
    default: subtype = s; return;
    }
}
