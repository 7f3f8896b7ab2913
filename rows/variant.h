// Variant values: the small self-describing values that remote task requests carry as method
// parameters and return values, their conversions, their conversion to and from fldval, and
// their binary form (kind byte, a zero byte, then the data, integers big-endian).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/datestamp.h"

class fldval;
class qvariantarray;

// Kinds of a variant value; the numbers are its binary form's first byte.
enum : std::int32_t {
    VARnone = 0,
    VARcharacter = 1,  // text in the operating system's character set
    VARbinary = 2,
    VARpicture = 3,
    VARboolean = 4,
    VARnumber = 5,
    VARlist = 6,
    VARrow = 7,
    VARinteger = 8,
    VARdate = 9,
};

// Nesting of lists in lists that readBinary accepts: deeper input is refused, so a hostile
// block cannot exhaust the stack.
constexpr int VARmaxDepth = 32;
// Rows a list of no columns, or columns a list of no rows, may claim in the binary form (they
// take no bytes of it).
constexpr std::uint32_t VARmaxEmptyExtent = 1000000;

class qvariant {
public:
    qvariant() = default;
    ~qvariant() { clear(); }
    qvariant(const qvariant& other) { copyFrom(other); }
    qvariant& operator=(const qvariant& other);
    qvariant(qvariant&& other) noexcept;
    qvariant& operator=(qvariant&& other) noexcept;

    std::int32_t kind() const { return kind_; }

    // ---- setters: each releases the old content first ------------------------------------
    void setText(const void* bytes, std::int32_t length) { setBytes(bytes, length, VARcharacter); }
    void setBytes(const void* bytes, std::int32_t length, std::int32_t kind);  // kinds 1 to 3, copied
    void setBoolean(bool b);
    void setNumber(double x);
    void setInteger(std::int32_t n);
    void setArray(qvariantarray* array, bool isRow);  // takes the array
    void setDate(const datestamptype& stamp);

    // ---- getters: convert (without changing the value) and answer 0 or null on failure ---------
    std::int32_t getInteger() const;
    bool getBoolean() const;
    double getNumber() const;
    qvariantarray* getArray() const;        // kinds 6 and 7
    const datestamptype* getDate() const;   // kind 9
    // Bytes of kinds 1 to 3 (null for others) and their length.
    const unsigned char* bytes() const { return kind_ >= VARcharacter && kind_ <= VARpicture ? data_.get() : nullptr; }
    std::int32_t length() const { return kind_ >= VARcharacter && kind_ <= VARpicture ? length_ : 0; }
    // Copies at most maximum of the stored bytes; the number copied.
    std::int32_t copyBytes(void* destination, std::int32_t maximum) const;

    void clear();
    // Converts in place to kind 1, 4, 5 or 8; true when already of that kind or converted. A
    // failed conversion leaves the value as it was.
    bool convert(std::int32_t kind);

    // ---- binary form --------------------------------------------------------------------
    std::int64_t binarySize() const;
    unsigned char* writeBinary(unsigned char* buffer) const;  // the end of what was written
    // Reads one value from [buffer, end). Returns the end of what was read, or null (the value
    // none) when the block is short, nests too deep or claims more items than it can hold.
    const unsigned char* readBinary(const unsigned char* buffer, const unsigned char* end, int depth = 0);
    void copyFrom(const qvariant& other);  // through the binary form

    // Decodes Base64 and reads the binary form: false (value none) on bad Base64 or a bad block.
    bool fromBase64(const char* text, std::int32_t length);
    // The binary form in Base64 (terminated), its length in outLength; null when out of memory.
    std::unique_ptr<char[]> toBase64(std::int32_t& outLength) const;

    // ---- fldval -------------------------------------------------------------------------
    void toValue(fldval& value) const;
    void fromValue(fldval& value);

private:
    bool scalarInteger(std::int32_t& n) const;
    bool scalarNumber(double& x) const;

    std::int32_t kind_ = VARnone;
    std::int32_t length_ = 0;
    std::unique_ptr<unsigned char[]> data_;  // kinds 1 to 3; kind 9 holds its 12-byte stamp here
    qvariantarray* array_ = nullptr;         // kinds 6 and 7, owned
    bool boolean_ = false;
    double number_ = 0;
    std::int32_t integer_ = 0;
};

// Rows x columns items, row after row; (row, column) are 1-based.
class qvariantarray {
public:
    qvariantarray(std::int32_t columns, std::int32_t rows);
    std::int32_t columns() const { return columns_; }
    std::int32_t rows() const { return rows_; }
    // Null outside the array.
    qvariant* item(std::int32_t row, std::int32_t column);
    const qvariant* item(std::int32_t row, std::int32_t column) const;

private:
    std::int32_t columns_;
    std::int32_t rows_;
    std::vector<qvariant> items_;
};

// Parsing as the variant conversions do (see variant.cpp); false, with 0, when the text fails.
bool REPparseInteger(const void* text, std::int32_t length, std::int32_t& value);
bool REPparseNumber(const void* text, std::int32_t length, double& value);
// Decimal text of n (out holds at least 12 bytes) and "%g" of x (at least 32); the length.
int REPformatInteger(std::int32_t n, char* out);
int REPformatNumber(double x, char* out);
