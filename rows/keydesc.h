// DMkeyDesc: the key descriptor. It says which columns, in which form, make a key image, and
// how two key images compare. Indexes of data files order their entries by it, and lists sort
// and search with it.
//
// A key image is the parts laid one after the other at their offsets. A part with a null byte
// starts with it (0 for a NULL value, 1 otherwise), then the value bytes in the form of the
// part's packed column code (values/packedcodes.h), cut to the part or padded with zeros. Text
// parts of case-insensitive parts are upper-cased; national text (code 2) is mapped through the
// ranks of the sort order table, so that its image bytes already stand in national order.
//
// Stored form (the key descriptor column of an index row), 2 + 8 x parts bytes, at most 74:
//   0 zero (anything else reads as an empty descriptor), 1 part count (more than 9 reads as 9),
//   then per part: column (16-bit big-endian), code, 0, length in the key, start offset within
//   the value, case-insensitive flag, no-null-byte flag. The descending flag is not stored.
//
// Comparison, part by part, the first part that differs deciding: plain-bytes parts (every code
// but 2 to 5) as unsigned bytes; the others compare the null byte first, then national text
// by its rank bytes, numbers (code 3) by value unless one is an infinity or NaN, and integers
// (codes 4 and 5) as signed big-endian numbers. A descending part inverts its answer.
#pragma once

#include <cstdint>

#include "core/byteorder.h"
#include "values/packedcodes.h"

class crb;
class fldval;
class recdef;
class LOCnationalTable;

inline constexpr int DMkeyMaxParts = 9;
inline constexpr int DMkeyPartLimit = 512;
inline constexpr int DMkeyBuiltMaximum = 512;  // a descriptor built part by part
inline constexpr int DMkeyListMaximum = 5120;  // one built from the columns of a list or file
inline constexpr int DMkeyStoredMaximum = 2 + 8 * DMkeyMaxParts;
// The longest key a stored descriptor describes: an index key, whose length and entry size (the
// key and a 4-byte address) are single bytes.
inline constexpr int DMkeyStoredLengthMax = 251;

struct DMkeyPart {
    const fldval* source = nullptr;  // the value to take instead of the column, or none
    int16_t column = 0;              // 1 to 400; negative: a hidden column (-1 the sequence number)
    int32_t kind = 0;                // the packed column code of the part's bytes
    int16_t length = 0;              // bytes in the key, the null byte included
    int16_t start = 0;               // bytes of the value left out at its start
    uint8_t caseInsensitive = 0;
    uint8_t descending = 0;
    uint8_t noNull = 0;
    uint8_t plainBytes = 0;
    int16_t offset = 0;  // of the part in the key image
    // A calculation that gives the part's value (list sorts), and the function that frees it
    // when the part owns it.
    void* calculation = nullptr;
    void (*freeCalculation)(void*) = nullptr;
};

struct DMkeyDesc {
    int16_t length = 0;
    int16_t maximum = DMkeyBuiltMaximum;
    int16_t count = 0;
    const LOCnationalTable* order = nullptr;  // for national text; none: the program's
    DMkeyPart parts[DMkeyMaxParts];

    DMkeyDesc() = default;
    explicit DMkeyDesc(int16_t maximumLength) : maximum(maximumLength) {}
    ~DMkeyDesc();
    DMkeyDesc(const DMkeyDesc&) = delete;
    DMkeyDesc& operator=(const DMkeyDesc&) = delete;

    // Frees the parts (their calculations) and the work buffers; the descriptor is empty after.
    void free();
    // Makes this descriptor a copy of another (calculations are not copied).
    void copyFrom(const DMkeyDesc& other);

    // Adds a part. size is the most bytes a value of the column holds (0: no limit); for
    // variable-length codes characters (when above 0) asks for that many. False (nothing added)
    // when 9 parts exist or the key has no room left.
    bool addPart(int column, int kind, int32_t size, int characters, int start, bool caseInsensitive, bool descending,
                 bool noNull);
    // A part for column c of a record buffer, its code and size from the column's type.
    bool addColumn(crb& row, int c, int characters, int start, bool caseInsensitive, bool descending, bool noNull);
    // The descriptor of one column of a list or file (maximum 5120): the column, unbounded.
    bool fromColumn(crb& row, int c);
    // A list's sort columns: each with its descending and case flags.
    bool fromSortColumns(crb& row, int n, const int* columns, const bool* descending, const bool* caseInsensitive);
    // Fits the key of an index being made again: every part but the last gets a null byte (for a
    // connection index no part has one); the parts but the last end by offset 75, the last by 79.
    void fit(bool connection);

    // The stored form: its size, writing it (size bytes), reading it (false: the bytes are not a
    // descriptor; it is then empty).
    int32_t storedSize() const { return 2 + 8 * count; }
    void writeStored(unsigned char* out) const;
    bool readStored(const unsigned char* bytes, int32_t length);

    // The key image of a row (length bytes); row may be null when every part has a source.
    void makeKey(crb* row, unsigned char* out, void* context = nullptr) const;
    // Compares two key images over their first `upTo` parts (all by default): -1, 0 or 1.
    int compare(const unsigned char* a, const unsigned char* b, int upTo = DMkeyMaxParts) const;
    int comparePart(int k, const unsigned char* a, const unsigned char* b) const
    {
        // A whole number after its null byte, the part of most keys a join seeks by, is compared
        // here; every other part the long way.
        const DMkeyPart& p = parts[k];
        if ((p.kind == PRcodeInteger || p.kind == PRcodeHundredths) && !p.plainBytes && !p.noNull && !p.descending &&
            p.length >= 5) {
            const unsigned char* x = a + p.offset;
            const unsigned char* y = b + p.offset;
            if (x[0] != y[0])
                return x[0] < y[0] ? -1 : 1;
            const auto u = static_cast<int32_t>(BYTEgetLongBE(x + 1)), v = static_cast<int32_t>(BYTEgetLongBE(y + 1));
            return u < v ? -1 : (u > v ? 1 : 0);
        }
        return comparePartFully(k, a, b);
    }
    int comparePartFully(int k, const unsigned char* a, const unsigned char* b) const;
    // A part's image against raw value bytes of another length (list searches): over the shorter
    // length; when that is equal, the shorter text value first.
    int comparePartBytes(int k, const unsigned char* part, int32_t partLength, const unsigned char* value,
                         int32_t valueLength) const;
    // The bytes of the key before part k (the offset of part k; the whole key for k >= count).
    int prefixLength(int k) const { return k >= count ? length : parts[k].offset; }

    // Steps part k of a key image to the next (or previous) value; false when there is none.
    bool stepPart(int k, unsigned char* key, bool next) const;
    // Bound keys: fills part k after its first `from` value bytes with the byte; or sets its null
    // byte alone (0 NULL, 1 the lowest non-NULL value, the value bytes cleared).
    void fillPart(int k, unsigned char* key, int from, unsigned char fill) const;
    void setNullByte(int k, unsigned char* key, unsigned char value) const;

    // Two work buffers of the key's length, made on first use.
    unsigned char* work(int i);

    // Whether every part compares as plain bytes (the comparison is then one memcmp).
    bool allPlain() const { return plain_ != 0; }

private:
    void place();
    unsigned char* work_[2] = {nullptr, nullptr};
    uint8_t plain_ = 1;
};

// The key descriptor of index i of a record definition: its parts with a column above 0, then
// the sequence number without a null byte, the parts ending by offset 75 and the last by 79.
// The index option byte is answered (0 when the index has no parts).
int RECDEFbuildKeyDesc(recdef& def, int i, DMkeyDesc& out);
