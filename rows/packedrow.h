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
// header holds the byte constants and the length prefixes. The entry codes and
// their fixed data forms are shared with key images (values/packedcodes.h).
#pragma once

#include <cstdint>

#include "values/packedcodes.h"

enum : unsigned char {
    PRclassInitial = 0,
    PRclassEmpty = 1,
    PRclassNull = 2,
    PRclassFixed = 3,
    PRclassVar = 4,
    PRclassExternal = 5,
    PRclassOne = 6,
    PRclassEnd = 7,
    PRend = 0xE0,  // end of row
    PRrunInitial = 0x00,
    PRrunEmpty = 0x20,
    PRrunNull = 0x40,
};

inline int PRclassOf(unsigned char tag) { return tag >> 5; }
inline int PRcodeOf(unsigned char tag) { return tag & 31; }
inline unsigned char PRtag(int cls, int code) { return static_cast<unsigned char>(cls * 32 + code); }

// Whether the entry's four bytes address data kept outside the row: class 5 of a real code (a
// tag of code 0 is never written, so its bytes name nothing of ours).
inline bool PRholdsAddress(unsigned char tag) { return PRclassOf(tag) == PRclassExternal && PRcodeOf(tag) != 0; }

// The length prefix of the class-4 entry whose tag is at p: prefix size
// (counting the tag: 2, 4 or 6) and data length. available bounds the read;
// false when the prefix itself does not fit.
bool DMreadLength(const unsigned char* p, std::int32_t available, int& prefixSize, std::int32_t& dataLength);
// The prefix size (with the tag) for a data length.
int DMprefixSize(std::int32_t dataLength);

// The empty row: 0x00 0xE0.
inline constexpr unsigned char PRemptyRow[2] = {0x00, PRend};
