// The entry codes of packed rows (rows/packedrow.h) and of the column codes 1 to 23
// (columncode.h): the code a value of a type is stored under, the type a code reads
// back as, the fixed size of a code's data, and the byte forms of that fixed data.
// They are stored formats: every number here is fixed.
#pragma once

#include <cstdint>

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
int DMpackedCode(std::int32_t type, int subtype);
int DMpackedCodeIn(std::int32_t type, int subtype, std::int32_t columnType, int columnSubtype);
// The value type a code reads back as.
std::int32_t DMpackedType(int code);
// The fixed size of a code's data, 0 for variable-length codes.
int DMpackedSize(int code);
// The fixed data of the date codes, DMpackedSize(code) bytes. Code 8: year (2 bytes), month,
// day; a date when the month is not 0. Code 9: hour + 1, minute; a time when the first byte is
// not 0. Code 10: year + 1 (2 bytes), month, day, hour + 1, minute, second + 1, hundredths + 1,
// written from the first part the stamp has; each part whose first byte (or year) is not 0 is
// there. The put writes every byte of the code.
void DMputPackedDate(const datestamptype& d, int code, unsigned char* out);
void DMgetPackedDate(int code, const unsigned char* p, datestamptype& d);
// The 4 bytes of code 5: round(x * 100) clamped to -2147483647..2147483647 (NaN: 0), big-endian.
void DMputPackedHundredths(double x, unsigned char* out);
// The 8-byte double of code 3, little-endian.
void DMputPackedDouble(double x, unsigned char* out);
double DMgetPackedDouble(const unsigned char* p);
