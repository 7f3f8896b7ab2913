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

#include "core/byteorder.h"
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

constexpr int PRclassOf(unsigned char tag) { return tag >> 5; }
constexpr int PRcodeOf(unsigned char tag) { return tag & 31; }
constexpr unsigned char PRtag(int cls, int code) { return static_cast<unsigned char>(cls * 32 + code); }

// Whether the entry's four bytes address data kept outside the row: class 5 of a real code (a
// tag of code 0 is never written, so its bytes name nothing of ours).
inline bool PRholdsAddress(unsigned char tag) { return PRclassOf(tag) == PRclassExternal && PRcodeOf(tag) != 0; }

// The length prefix of the class-4 entry whose tag is at p: prefix size
// (counting the tag: 2, 4 or 6) and data length. available bounds the read;
// false when the prefix itself does not fit.
inline bool DMreadLength(const unsigned char* p, std::int32_t available, int& prefixSize, std::int32_t& dataLength)
{
    if (available < 2)
        return false;
    unsigned char b = p[1];
    if (b < 254) {
        prefixSize = 2;
        dataLength = b;
        return true;
    }
    if (b == 254) {
        if (available < 4)
            return false;
        prefixSize = 4;
        dataLength = BYTEgetShortBE(p + 2);
        return true;
    }
    if (available < 6)
        return false;
    prefixSize = 6;
    std::uint32_t n = BYTEgetLongBE(p + 2);
    if (n > 0x7fffffffu)
        return false;
    dataLength = static_cast<std::int32_t>(n);
    return true;
}
// The prefix size (with the tag) for a data length.
int DMprefixSize(std::int32_t dataLength);
// Writes a class-4 entry's tag and length prefix at p; the prefix size (with the tag).
int PRputVarHead(unsigned char* p, int code, std::int32_t length);

// The largest head of an entry: its tag with fixed data (and room to clear) or a length prefix.
inline constexpr int PRentryHeadMax = 16;
// One entry as bytes: the head (tag, then fixed data or a length prefix) and the data after it.
struct PRentryBytes {
    unsigned char head[PRentryHeadMax];
    int headLength = 0;
    const unsigned char* data = nullptr;
    std::int32_t dataLength = 0;
};

// The empty row: 0x00 0xE0.
inline constexpr unsigned char PRemptyRow[2] = {0x00, PRend};

// A run tag: the count byte after it says how many columns hold the value of its class.
inline bool PRisRun(unsigned char tag) { return PRcodeOf(tag) == 0 && PRclassOf(tag) <= PRclassNull; }

// What a tag alone tells of its entry, for the walk to a column: the bytes after the tag when
// they follow from the tag (PRentrySize's answer), or one of the marks below.
enum : signed char { PRstepVar = -1, PRstepRun = -2, PRstepEnd = -3 };
struct PRtagSteps {
    signed char step[256];
};
constexpr PRtagSteps PRmakeTagSteps()
{
    constexpr signed char fixedSizes[32] = {0, 0, 0, 8, 4, 4, 4, 1, 4, 2, 8, 1, 0, 0, 0, 0,
                                            0, 2, 0, 2, 2, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    PRtagSteps t{};
    for (int tag = 0; tag < 256; ++tag) {
        const int code = tag & 31;
        signed char& s = t.step[tag];
        switch (tag >> 5) {
        case PRclassFixed: s = fixedSizes[code]; break;
        case PRclassVar: s = PRstepVar; break;
        case PRclassExternal: s = 4; break;
        case PRclassEnd: s = tag == PRend ? PRstepEnd : 5; break;
        case PRclassOne: s = 0; break;
        default: s = code == 0 ? PRstepRun : 0; break;
        }
    }
    return t;
}
inline constexpr PRtagSteps PRtagStep = PRmakeTagSteps();

// The bytes after the tag of the entry at p (available bytes from p on): a run's count byte,
// fixed data, a length prefix and its data, an address. -1 when a length prefix, or the data it
// announces, does not fit.
inline std::int32_t PRentrySize(const unsigned char* p, std::int32_t available)
{
    const unsigned char tag = *p;
    switch (tag >> 5) {
    case PRclassFixed: return PRtagStep.step[tag];
    case PRclassVar: {
        // Also for code 0, which is never written: the prefix is there to be read, and a
        // reader that took the length without the step would run past the row.
        int prefix;
        std::int32_t n;
        if (!DMreadLength(p, available, prefix, n))
            return -1;
        // Summed wide: a 32-bit length near its limit must not wrap.
        const std::int64_t size = prefix - 1 + static_cast<std::int64_t>(n);
        return size < available ? static_cast<std::int32_t>(size) : -1;
    }
    case PRclassExternal: return 4;  // also for code 0: the walk and the editors agree on the entry's end
    case PRclassEnd: return tag == PRend ? 0 : 5;
    case PRclassOne: return 0;
    default:
        // Classes 0 to 2: code 0 is a run with its count byte; others have no data.
        return (tag & 31) == 0 ? 1 : 0;
    }
}

// Walks a row image of length bytes from the entry at pos, which stands for columns from col on,
// to the entry that holds column c (c >= col): 1 with pos and col at it and size its data bytes
// (PRentrySize), 0 when the end tag comes first (pos at it: c holds its initial value), -1 when
// the row is damaged before it.
inline int PRfindEntry(const unsigned char* image, std::int32_t length, std::int32_t& pos, int& col, int c,
                       std::int32_t& size)
{
    for (;;) {
        if (pos >= length)
            return -1;
        const unsigned char tag = image[pos];
        // Most entries are sized by their tag alone (numbers, runs, addresses); a length in one
        // byte, the most common entry of all (texts), is read here. The check below also holds
        // them inside the row, as PRentrySize would.
        std::int32_t s = PRtagStep.step[tag];
        // An entry of one column sized by its tag, the most common of all, passed at once.
        if (s >= 0 && c > col) {
            if (pos + 1 + static_cast<std::int64_t>(s) >= length)
                return -1;
            ++col;
            pos += 1 + s;
            continue;
        }
        if (s == PRstepEnd)
            return 0;
        if (s == PRstepVar)
            s = pos + 1 < length && image[pos + 1] < 254 ? 1 + static_cast<std::int32_t>(image[pos + 1])
                                                         : PRentrySize(image + pos, length - pos);
        const bool run = s == PRstepRun;
        if (run)
            s = 1;
        if (s < 0 || pos + 1 + static_cast<std::int64_t>(s) >= length)
            return -1;
        const int columns = run ? image[pos + 1] : 1;
        if (c < col + columns) {
            size = s;
            return 1;
        }
        col += columns;
        pos += 1 + s;
    }
}

// The entry of column c (from 1) of a row image whose entries before it each hold one column, as
// PRfindEntry finds it, in a walk that reads the tags alone: true with pos at it. False when a run,
// a length of more than one byte or the end comes first, or the row ends before it: PRfindEntry
// then tells why.
inline bool PRfindPlainEntry(const unsigned char* image, std::int32_t length, int c, std::int32_t& pos)
{
    pos = 1 + static_cast<std::int32_t>(image[0]);
    for (int col = 1; col < c; ++col) {
        if (pos >= length)
            return false;
        std::int32_t s = PRtagStep.step[image[pos]];
        if (s < 0) {
            if (s != PRstepVar || pos + 1 >= length || image[pos + 1] >= 254)
                return false;
            s = 1 + static_cast<std::int32_t>(image[pos + 1]);
        }
        pos += 1 + s;
    }
    return pos < length;
}

// Whether a row image from a file is whole: the header fits, every entry fits, and the end tag
// closes it, followed by nothing but the zero bytes (at most 3) that pad a stored piece to its
// least size of 4 data bytes.
// The length of such a whole row up to its end tag (the padding left out), or -1 when it is not whole.
inline std::int32_t PRwholeRowLength(const unsigned char* image, std::int32_t length)
{
    if (!image || length < 2)
        return -1;
    std::int32_t pos = 1 + static_cast<std::int32_t>(image[0]);
    while (pos < length) {
        // An entry sized by its tag alone, the most common of all, is passed at once (the end
        // tag is not one: its step is PRstepEnd).
        if (const std::int32_t s = PRtagStep.step[image[pos]]; s >= 0) {
            pos += 1 + s;
            continue;
        }
        if (image[pos] == PRend) {
            if (length - pos - 1 > 3)
                return -1;
            for (std::int32_t i = pos + 1; i < length; ++i)
                if (image[i] != 0)
                    return -1;
            return pos + 1;
        }
        // Sized by the tag alone where it can be, as in PRfindEntry; a length in one byte that
        // runs past the row takes pos past its end, which ends the walk as damaged.
        std::int32_t s = PRtagStep.step[image[pos]];
        if (s == PRstepVar)
            s = pos + 1 < length && image[pos + 1] < 254 ? 1 + static_cast<std::int32_t>(image[pos + 1])
                                                         : PRentrySize(image + pos, length - pos);
        else if (s == PRstepRun)
            s = 1;
        if (s < 0)
            return -1;
        pos += 1 + s;
    }
    return -1;
}

inline bool PRrowIsWhole(const unsigned char* image, std::int32_t length)
{
    return PRwholeRowLength(image, length) >= 0;
}
