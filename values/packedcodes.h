// The entry codes of packed rows (rows/packedrow.h) and of the column codes 1 to 23
// (columncode.h): the code a value of a type is stored under, the type a code reads
// back as, the fixed size of a code's data, and the byte forms of that fixed data.
// They are stored formats: every number here is fixed. The tables and the number forms are inline:
// the packer, the unpacker and the key images call them for every cell.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/byteorder.h"
#include "values/fldval.h"

struct datestamptype;

// Entry codes.
enum : int {
    PRcodeChar = 1,
    PRcodeNatChar = 2,
    PRcodeNumber = 3,
    PRcodeInteger = 4,
    PRcodeHundredths = 5,
    PRcodeSequence = 6,
    PRcodeByte = 7,
    PRcodeDate = 8,
    PRcodeTime = 9,
    PRcodeDateTime = 10,
    PRcodeBool = 11,
    PRcodeBinary = 12,
    PRcodePicture = 13,
    PRcodeList = 14,
    PRcodeRowDef = 15,
    PRcodeCrb = 16,
    PRcodeShort = 17,
    PRcodeItemRef = 18,
    PRcodeFieldRef = 19,
    PRcodeConstant = 20,
    PRcodeRow = 21,
    PRcodeObject = 22,
    PRcodeObjRef = 23,
};

// The code of a value of (type, subtype) in a column of (columnType, columnSubtype).
inline int DMpackedCode(std::int32_t type, int subtype)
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
inline int DMpackedCodeIn(std::int32_t type, int subtype, std::int32_t columnType, int columnSubtype)
{
    (void)subtype;
    int s = FVALbaseType(type) == FVALbaseType(columnType) ? columnSubtype : 0;
    return DMpackedCode(type, s);
}
// The value type a code reads back as.
inline std::int32_t DMpackedType(int code)
{
    switch (code) {
    case PRcodeChar:
    case PRcodeNatChar: return fftChar;
    case PRcodeNumber:
    case PRcodeHundredths: return fftNumber;
    case PRcodeInteger:
    case PRcodeSequence:
    case PRcodeByte:
    case PRcodeShort: return fftInteger;
    case PRcodeDate:
    case PRcodeTime:
    case PRcodeDateTime: return fftDate;
    case PRcodeBool: return fftBool;
    case PRcodePicture: return fftPicture;
    case PRcodeList:
    case PRcodeRow: return fftList;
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
// The fixed size of a code's data, 0 for variable-length codes.
inline int DMpackedSize(int code)
{
    switch (code) {
    case PRcodeNumber:
    case PRcodeDateTime:
    case PRcodeObjRef: return 8;
    case PRcodeInteger:
    case PRcodeHundredths:
    case PRcodeSequence:
    case PRcodeDate: return 4;
    case PRcodeTime:
    case PRcodeShort:
    case PRcodeFieldRef:
    case PRcodeConstant: return 2;
    case PRcodeByte:
    case PRcodeBool: return 1;
    default: return 0;
    }
}
// The fixed data of the date codes, DMpackedSize(code) bytes. Code 8: year (2 bytes), month,
// day; a date when the month is not 0. Code 9: hour + 1, minute; a time when the first byte is
// not 0. Code 10: year + 1 (2 bytes), month, day, hour + 1, minute, second + 1, hundredths + 1,
// written from the first part the stamp has; each part whose first byte (or year) is not 0 is
// there. The put writes every byte of the code.
void DMputPackedDate(const datestamptype& d, int code, unsigned char* out);
void DMgetPackedDate(int code, const unsigned char* p, datestamptype& d);
// The 4 bytes of code 5: round(x * 100) clamped to -2147483647..2147483647 (NaN: 0), big-endian.
inline void DMputPackedHundredths(double x, unsigned char* out)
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
// The 8-byte double of code 3, little-endian.
inline void DMputPackedDouble(double x, unsigned char* p)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(bits >> (8 * i));
}
inline double DMgetPackedDouble(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double x;
    std::memcpy(&x, &bits, 8);
    return x;
}
