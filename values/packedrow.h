// The packed row: the byte form of one row's column values. It is the record
// format of the native data files, the form of every list row and the form
// of a record-buffer value inside another row, so it is byte-exact.
//
//   byte 0      H, the number of header bytes that follow (0 to 255)
//   1..H        hidden values, 4 bytes each, big-endian (hidden column -n at 4n-3..4n);
//               list rows keep their row flags and image length here instead
//   H+1 ...     one entry per column from column 1, then the end tag 0xE0
//
// An entry's tag is class x 32 + code. Classes: 0 the column's initial value,
// 1 empty, 2 NULL, 3 fixed-size data, 4 a length prefix and data, 5 a 4-byte
// address of data kept outside the row, 6 the integer 1, 7 (0xE0) the end.
// Tags 0x00, 0x20 and 0x40 are runs: a count byte follows and that many
// columns hold their initial, empty or NULL value. Columns after the last
// entry hold their initial value. Tags above 0xE0 are never written; a reader
// skips six bytes for them. Multi-byte numbers are big-endian except the
// double of code 3, which keeps its in-memory (little-endian) order.
//
// The operations that edit a row belong to the record buffer (crb.h); this
// header holds the code tables and the byte constants.
#pragma once

#include <cstdint>

struct datestamptype;

enum : unsigned char {
    PRclassInitial = 0,
    PRclassEmpty = 1,
    PRclassNull = 2,
    PRclassFixed = 3,
    PRclassVar = 4,
    PRclassExternal = 5,
    PRclassOne = 6,
    PRclassEnd = 7,
    PRend = 0xE0,          // end of row
    PRrunInitial = 0x00,
    PRrunEmpty = 0x20,
    PRrunNull = 0x40,
};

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

inline int PRclassOf(unsigned char tag) { return tag >> 5; }
inline int PRcodeOf(unsigned char tag) { return tag & 31; }
inline unsigned char PRtag(int cls, int code) { return static_cast<unsigned char>(cls * 32 + code); }

// The code of a value of (type, subtype) in a column of (columnType, columnSubtype).
int DMpackedCode(std::int32_t type, int subtype);
int DMpackedCodeIn(std::int32_t type, int subtype, std::int32_t columnType, int columnSubtype);
// The value type a code reads back as.
std::int32_t DMpackedType(int code);
// The fixed size of a code's data, 0 for variable-length codes.
int DMpackedSize(int code);
// The length prefix of the class-4 entry whose tag is at p: prefix size
// (counting the tag: 2, 4 or 6) and data length. available bounds the read;
// false when the prefix itself does not fit.
bool DMreadLength(const unsigned char* p, std::int32_t available, int& prefixSize, std::int32_t& dataLength);
// The prefix size (with the tag) for a data length.
int DMprefixSize(std::int32_t dataLength);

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

// The empty row: 0x00 0xE0.
inline constexpr unsigned char PRemptyRow[2] = {0x00, PRend};
