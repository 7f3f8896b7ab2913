// Display formats: how entry fields, list columns and the formatting
// functions show a value through a short picture text.
//
// A format text (at most 80 characters, OS character set) is split into
// sections by ";": numbers use up to four (positive, negative, zero, NULL),
// booleans three (YES, NO, NULL), texts two (non-empty, empty). An empty
// section counts as absent; a format without a non-empty section is empty and
// never applied. Dates use the date format language (dates.h).
//
// Number sections: "#", "0", "?" digit placeholders; "," thousands separator
// (or, directly before the point or the end of the digits, divide by 1000);
// "." the decimal point; "%" percent; "E+"/"E-" an exponent; "$ ( ) + -"
// literals. Text sections: "@" and "&" character placeholders, "<" fill from
// the left, "U"/"L" case, "X" cut what does not fit. Boolean sections: "1",
// "Y", "y", "T", "t", "O" placeholders. In every kind: quoted text, "\"
// before a literal character, "P" followed by a fill character, and "[name]"
// a colour named by one of the colour constants.
//
// When a format cannot be applied (empty, in error, output too long, a value
// that does not convert) the value's plain text is shown instead.
#pragma once

#include <cstdint>
#include <vector>

class strxxx;
class handle;
class fldval;

// Format kinds.
enum : int { FMTkindNumber = 0, FMTkindDate = 1, FMTkindBool = 2, FMTkindChar = 3 };

int FMTkindFromType(std::int32_t type);  // -1 when the type has no kind
std::int32_t FMTtypeFromKind(int kind);  // 20 for any other kind

// Where formatted text goes: a string (tag 2) or a byte buffer of a capacity.
// Writing beyond the capacity sets overflow, and the result is not applied.
struct FMToutput {
    explicit FMToutput(strxxx& text);
    FMToutput(unsigned char* buffer, std::int32_t capacity);
    void put(unsigned char ch);
    void put(const unsigned char* chars, std::int32_t n);
    void insert(std::int32_t at, unsigned char ch, std::int32_t count);
    void finish();  // sets the string's length

    strxxx* str = nullptr;
    unsigned char* buffer = nullptr;
    std::int32_t capacity = 0;
    std::int32_t length = 0;
    bool overflow = false;
};

// One element of a section's pattern.
struct FMTelement {
    enum Kind : std::uint8_t { literal, placeholder, fill, comma, scaleComma, point, exponent } kind;
    unsigned char ch;
};

struct FMTsection {
    bool present = false;             // the section had any text
    std::vector<FMTelement> pattern;  // at most 160 places (a literal takes two)
    int places = 0;
    bool overflow = false;
    int error = 0;  // first message number met in it
    unsigned char errorChar = 0;
    unsigned char fill = 0;
    std::int32_t colour = 0;
    int placeholders = 0;
};

struct FMTnumberSection : FMTsection {
    int scaling = 0;
    bool percent = false;
    int intDigits = 0, fracDigits = 0, expDigits = 0;
    int thousands = 0;
    bool point = false, exponent = false, expSign = false;
};

struct FMTcharSection : FMTsection {
    bool upper = false, lower = false, leftFill = false, cut = false;
};

using FMTboolSection = FMTsection;

// What the three format kinds share: the first error met.
class FMTformat {
public:
    // False, with the error's text in out, when the format text had an error.
    bool getError(strxxx& out) const;
    int error() const { return error_; }
    bool isEmpty() const { return empty_; }

protected:
    void noteError(int number, unsigned char ch);
    int error_ = 0;
    unsigned char errorChar_ = 0;
    bool empty_ = true;
};

class FMTnumberFormat : public FMTformat {
public:
    explicit FMTnumberFormat(const strxxx& format);
    // False when not applied (no section, overflow, too large a number).
    bool format(double value, bool isNull, FMToutput& out, std::int32_t& colour) const;
    bool format(std::int32_t value, bool isNull, FMToutput& out, std::int32_t& colour) const;

private:
    bool layout(const FMTnumberSection& s, bool negative, bool signInSection,
                const std::vector<unsigned char>& intDigits, const std::vector<unsigned char>& frac, bool expNegative,
                const std::vector<unsigned char>& expDigits, FMToutput& out) const;
    const FMTnumberSection* choose(bool isNull, bool negative, bool zero, bool& signInSection) const;
    FMTnumberSection sections_[4];
};

class FMTcharFormat : public FMTformat {
public:
    explicit FMTcharFormat(const strxxx& format);
    bool format(const unsigned char* text, std::int32_t length, bool isEmpty, FMToutput& out,
                std::int32_t& colour) const;

private:
    FMTcharSection sections_[2];
};

class FMTboolFormat : public FMTformat {
public:
    explicit FMTboolFormat(const strxxx& format);
    bool format(int value, FMToutput& out, std::int32_t& colour) const;

private:
    FMTboolSection sections_[3];
};

// Formats a value for display; applied tells whether the format was used.
void FMTformatValue(fldval& value, strxxx& out, const strxxx& format, int kind, bool& applied, std::int32_t& colour,
                    bool emptyIfZero);
// The same into a handle block; a text value with a text format is formatted
// from all its bytes.
void FMTformatValueToHandle(fldval& value, handle& out, const strxxx& format, int kind, bool& applied,
                            std::int32_t& colour, bool emptyIfZero);
