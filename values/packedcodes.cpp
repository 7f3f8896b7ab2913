// The entry codes of packed rows and key images: which code a value type is stored under, which
// type a code reads back as, the fixed size of its data, and the fixed data forms of dates,
// hundredths and doubles (see packedcodes.h).
#include "values/packedcodes.h"

#include <cmath>
#include <cstring>

#include "core/byteorder.h"
#include "core/datestamp.h"
#include "values/fldval.h"

// ---- code tables ------------------------------------------------------------------------------

int DMpackedCode(std::int32_t type, int subtype)
{
    switch (type) {
    case fftChar: return subtype == 1 ? PRcodeNatChar : PRcodeChar;
    case fftNumber:
        if (!(subtype & 0x20))
            return PRcodeNumber;
        return (subtype & 31) == 2 ? PRcodeHundredths : PRcodeInteger;
    case fftInteger: return (subtype & 0x20) ? PRcodeByte : PRcodeInteger;
    case fftSequence: return PRcodeSequence;
    case fftDate: return PRcodeDateTime;
    case fftBool: return PRcodeBool;
    case fftPicture: return PRcodePicture;
    case fftList: return subtype == 1 ? PRcodeRow : PRcodeList;
    case fftRowDef: return PRcodeRowDef;
    case fftCrb: return PRcodeCrb;
    case fftItemRef: return PRcodeItemRef;
    case fftFieldRef: return PRcodeFieldRef;
    case fftConstant: return PRcodeConstant;
    case fftObject: return PRcodeObject;
    case fftObjRef: return PRcodeObjRef;
    default: return PRcodeBinary;
    }
}

int DMpackedCodeIn(std::int32_t type, int subtype, std::int32_t columnType, int columnSubtype)
{
    (void)subtype;
    int s = FVALbaseType(type) == FVALbaseType(columnType) ? columnSubtype : 0;
    return DMpackedCode(type, s);
}

std::int32_t DMpackedType(int code)
{
    switch (code) {
    case PRcodeChar: case PRcodeNatChar: return fftChar;
    case PRcodeNumber: case PRcodeHundredths: return fftNumber;
    case PRcodeInteger: case PRcodeSequence: case PRcodeByte: case PRcodeShort: return fftInteger;
    case PRcodeDate: case PRcodeTime: case PRcodeDateTime: return fftDate;
    case PRcodeBool: return fftBool;
    case PRcodePicture: return fftPicture;
    case PRcodeList: case PRcodeRow: return fftList;
    case PRcodeRowDef: return fftRowDef;
    case PRcodeCrb: return fftCrb;
    case PRcodeItemRef: return fftItemRef;
    case PRcodeFieldRef: return fftFieldRef;
    case PRcodeConstant: return fftConstant;
    case PRcodeObject: return fftObject;
    case PRcodeObjRef: return fftObjRef;
    default: return fftBinary;
    }
}

int DMpackedSize(int code)
{
    switch (code) {
    case PRcodeNumber: case PRcodeDateTime: case PRcodeObjRef: return 8;
    case PRcodeInteger: case PRcodeHundredths: case PRcodeSequence: case PRcodeDate: return 4;
    case PRcodeTime: case PRcodeShort: case PRcodeFieldRef: case PRcodeConstant: return 2;
    case PRcodeByte: case PRcodeBool: return 1;
    default: return 0;
    }
}

// ---- fixed data ------------------------------------------------------------------------------------

void DMputPackedDate(const datestamptype& d, int code, unsigned char* out)
{
    std::memset(out, 0, static_cast<std::size_t>(DMpackedSize(code)));
    if (code == PRcodeDate) {
        BYTEputShortBE(static_cast<std::uint16_t>(d.year), out);
        out[2] = d.month;
        out[3] = d.day;
        return;
    }
    if (code == PRcodeTime) {
        out[0] = static_cast<unsigned char>(d.hour + 1);
        out[1] = d.minute;
        return;
    }
    // From the first component present, that one and all finer ones.
    int from = d.hasDate ? 0 : d.hasTime ? 1 : d.hasSeconds ? 2 : d.hasHundredths ? 3 : 4;
    if (from <= 0) {
        BYTEputShortBE(static_cast<std::uint16_t>(d.year + 1), out);
        out[2] = d.month;
        out[3] = d.day;
    }
    if (from <= 1) {
        out[4] = static_cast<unsigned char>(d.hour + 1);
        out[5] = d.minute;
    }
    if (from <= 2)
        out[6] = static_cast<unsigned char>(d.second + 1);
    if (from <= 3)
        out[7] = static_cast<unsigned char>(d.hundredths + 1);
}

void DMgetPackedDate(int code, const unsigned char* p, datestamptype& d)
{
    std::memset(&d, 0, sizeof d);
    if (code == PRcodeDate) {
        if (p[2] != 0) {
            d.year = static_cast<std::int16_t>(BYTEgetShortBE(p));
            d.month = p[2];
            d.day = p[3];
            d.hasDate = 1;
        }
        return;
    }
    if (code == PRcodeTime) {
        if (p[0] != 0) {
            d.hour = static_cast<std::uint8_t>(p[0] - 1);
            d.minute = p[1];
            d.hasTime = 1;
        }
        return;
    }
    std::uint16_t year = BYTEgetShortBE(p);
    if (year != 0) {
        d.year = static_cast<std::int16_t>(year - 1);
        d.month = p[2];
        d.day = p[3];
        d.hasDate = 1;
    }
    if (p[4] != 0) {
        d.hour = static_cast<std::uint8_t>(p[4] - 1);
        d.minute = p[5];
        d.hasTime = 1;
    }
    if (p[6] != 0) {
        d.second = static_cast<std::uint8_t>(p[6] - 1);
        d.hasSeconds = 1;
    }
    if (p[7] != 0) {
        d.hundredths = static_cast<std::uint8_t>(p[7] - 1);
        d.hasHundredths = 1;
    }
}

void DMputPackedHundredths(double x, unsigned char* out)
{
    double r = std::round(x * 100.0);
    std::int32_t h;
    if (!(r < 2147483647.0))
        h = r != r ? 0 : 2147483647;
    else if (r < -2147483647.0)
        h = -2147483647;
    else
        h = static_cast<std::int32_t>(r);
    BYTEputLongBE(static_cast<std::uint32_t>(h), out);
}

void DMputPackedDouble(double x, unsigned char* p)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(bits >> (8 * i));
}

double DMgetPackedDouble(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double x;
    std::memcpy(&x, &bits, 8);
    return x;
}
