// Strings: `strxxx`, the short text of fixed capacity (at most 255 characters)
// that lives inline in its owner and never allocates, with its character-set
// tag; `qbinbuf`, a 256-byte data buffer; and the decimal and hexadecimal text
// helpers built on them.
//
// Layout (shared with code built outside the program, so it must not change):
// byte 0 capacity, byte 1 tag, byte 2 length, then capacity + 1 character
// bytes. The text is not terminated; only `cstring` writes a NUL, into the
// spare last byte. A string of capacity N occupies N + 4 bytes.
//
// Tags: 1 internal set (libraries, data files, values), 2 OS set (text to and
// from the platform), 3 neutral (characters equal in both sets; never
// converted, it takes the tag of what it is combined with). When an operation
// adds text B to a string A of another tag (rule R): an empty A takes B's tag;
// a neutral A is relabelled with B's tag; otherwise B is converted to A's tag
// through the character maps (charmap.h), and nothing is added when that fails.
//
// Positions are 1-based. Text that does not fit is cut, never reported: an
// operation that had to drop text answers false.
#pragma once

#include <cstdint>
#include <functional>

class handle;

inline constexpr int STRtagInternal = 1;
inline constexpr int STRtagOs = 2;
inline constexpr int STRtagNeutral = 3;

class strxxx {
public:
    strxxx(const strxxx&) = delete;  // declare strings as str255, str80 or strcap<N>
    strxxx& operator=(const strxxx& other)
    {
        assign(other);
        return *this;
    }

    int capacity() const { return cap_; }
    int tag() const { return tag_; }
    int length() const { return len_; }
    bool isEmpty() const { return len_ == 0; }
    unsigned char* chars() { return reinterpret_cast<unsigned char*>(this) + 3; }
    const unsigned char* chars() const { return reinterpret_cast<const unsigned char*>(this) + 3; }
    // Relabels the text without converting it.
    void setTag(int tag) { tag_ = static_cast<std::uint8_t>(tag); }
    // For callers that wrote chars() themselves; clipped to 0..capacity.
    void setLength(int n) { len_ = static_cast<std::uint8_t>(n < 0 ? 0 : (n > cap_ ? cap_ : n)); }

    // Replace text and tag; a negative or too long length counts as the capacity.
    void set(const void* chars, int length, int tag);
    void set(const char* text, int tag);  // bytes before the first NUL
    void set(char ch, int tag);           // one character, NUL included
    // n bytes from an OS call made for this capacity, tag 2.
    void setFromOs(const void* bytes, int n);

    bool concat(const strxxx& other);
    bool concat(const void* chars, int length, int tag);
    // A neutral character is appended unchanged; nothing when the string is full.
    bool concat(char ch, int tag);
    // Inserts before position (length + 1 appends); nothing when the position
    // is outside 1..length + 1. The existing text is never lost: what does not
    // fit is dropped from the end of the inserted text.
    bool insert(const strxxx& other, int position);
    bool insert(char ch, int position, int tag);
    // Removes n characters from position; nothing when position is outside 1..length.
    void deleet(int position, int n);
    // Becomes n characters of source from position, with source's tag.
    void mid(const strxxx& source, int position, int n);

    // 1-based position of the first occurrence, 0 when absent, when either
    // text is empty or when other cannot be converted to this string's tag.
    int pos(const strxxx& other) const;
    int pos(const void* chars, int length, int tag) const;
    int pos(const char* text, int tag) const;
    int pos(char ch, int tag) const;

    // -1, 0 or 1. Equal tags compare bytes; other tags go through the
    // character-set comparison, as does every comparison with ignoreCase.
    int compare(const strxxx& other) const;
    int compare(const strxxx& other, bool ignoreCase) const;
    int compare(const char* text, int tag) const;
    int compare(const char* text, int tag, bool ignoreCase) const;
    // Compares only the first n characters of each.
    int comparePrefix(const strxxx& other, int n, bool ignoreCase) const;

    // Converts in place; false (nothing changed) when the tags cannot be converted.
    bool convertCharset(int tag);
    // Upper- (true) or lower-cases with the case tables of the tag; false for a tag not 1..3.
    bool convcase(bool upper);
    bool upper() { return convcase(true); }
    // Converts to the tag (an empty string just takes it), terminates, and
    // returns the characters. A failed conversion keeps the old tag.
    char* cstring(int tag);
    // As cstring, returning the length byte followed by the text.
    unsigned char* pstring(int tag);

    // Replaces the first "$" with other's text (an empty other deletes the
    // marker). Nothing changes when there is no marker or the result would
    // exceed the capacity. True when the marker was replaced.
    bool insertstr(const strxxx& other);
    // Turns every "$" into NUL so that inserted values containing "$" cannot
    // be taken for later markers; fill them in order with insertstrNul.
    void markersToNul();
    bool insertstrNul(const strxxx& other);

    void trim(bool leading, bool trailing);  // spaces (byte 32) only
    // Each TAB and the byte after it become spaces, and so does a following byte 1.
    void blankTabs();
    // Puts other's text at a column, or appends a position escape (byte 27,
    // 5 right-aligned / 3 left, column * 8 as 8 upper-case hex digits + "#" or
    // as 4 bytes low first) followed by other's text.
    void placeAt(const strxxx& other, int column, bool alignRight, bool asEscape, bool escapeAsText);
    // Turns "//" into CR LF (except after a URL scheme) and replaces the
    // locale's "<___nq>" marker; returns the number of lines.
    int breakLines();

    // The names other layers cite for some of the overloads above.
    void setCString(const char* text, int tag) { set(text, tag); }
    void setChar(char ch, int tag) { set(ch, tag); }
    bool concatChars(const void* chars, int length, int tag) { return concat(chars, length, tag); }
    bool concatChar(char ch, int tag) { return concat(ch, tag); }
    bool insertChar(char ch, int position, int tag) { return insert(ch, position, tag); }
    int posChars(const void* chars, int length, int tag) const { return pos(chars, length, tag); }
    int posChar(char ch, int tag) const { return pos(ch, tag); }
    int compareFlags(const strxxx& other, bool ignoreCase) const { return compare(other, ignoreCase); }

protected:
    // The five ways to make a string, each under its own name so that the constructors below
    // are one line each. The capacity comes first; the derived class provides the storage right
    // after the three header bytes. Empty with a tag:
    void strxxxEmpty(int capacity, int tag)
    {
        cap_ = static_cast<std::uint8_t>(capacity);
        tag_ = static_cast<std::uint8_t>(tag);
        len_ = 0;
    }
    // A copy of other's tag and text, cut to the capacity.
    void strxxxCopy(int capacity, const strxxx& other)
    {
        strxxxEmpty(capacity, 1);
        set(other.chars(), other.length(), other.tag());
    }
    // The bytes before the first NUL, at most capacity of them.
    void strxxxFromC(int capacity, const char* text, int tag)
    {
        strxxxEmpty(capacity, 1);
        set(text, tag);
    }
    // One character; empty for NUL.
    void strxxxFromChar(int capacity, char ch, int tag)
    {
        strxxxEmpty(capacity, 1);
        set(&ch, ch ? 1 : 0, tag);
    }
    // The first length bytes; a negative length, or one above the capacity, counts as the capacity.
    void strxxxFromChars(int capacity, int length, const void* chars, int tag)
    {
        strxxxEmpty(capacity, 1);
        set(chars, length, tag);
    }
    strxxx(int capacity, int tag = 1) { strxxxEmpty(capacity, tag); }
    strxxx(int capacity, const strxxx& other) { strxxxCopy(capacity, other); }
    strxxx(int capacity, const char* text, int tag) { strxxxFromC(capacity, text, tag); }
    strxxx(int capacity, char ch, int tag) { strxxxFromChar(capacity, ch, tag); }
    strxxx(int capacity, int length, const void* chars, int tag) { strxxxFromChars(capacity, length, chars, tag); }
    ~strxxx() = default;
    void assign(const strxxx& other);

private:
    bool replaceMarker(unsigned char marker, const strxxx& other);

    std::uint8_t cap_;
    std::uint8_t tag_;
    std::uint8_t len_;
};

// A string of capacity N (1..255); the storage follows the three header bytes.
template <int N>
class strcap final : public strxxx {
    static_assert(N >= 1 && N <= 255, "capacity is 1 to 255");

public:
    strcap() : strxxx(N) {}
    explicit strcap(int tag) : strxxx(N, tag) {}
    strcap(const strcap& other) : strxxx(N, other) {}
    strcap(const strxxx& other) : strxxx(N, other) {}
    explicit strcap(const char* text, int tag = 1) : strxxx(N, text, tag) {}
    strcap(char ch, int tag) : strxxx(N, ch, tag) {}
    strcap(int length, const void* chars, int tag) : strxxx(N, length, chars, tag) {}
    strcap& operator=(const strcap& other)
    {
        assign(other);
        return *this;
    }
    strcap& operator=(const strxxx& other)
    {
        assign(other);
        return *this;
    }

private:
    unsigned char store_[N + 1];
};

using str255 = strcap<255>;
using str80 = strcap<80>;
using str15 = strcap<15>;

// A string converted in place to the OS set and terminated, for platform
// calls; valid while the string is unchanged.
struct osText {
    explicit osText(strxxx& s) : text(s.cstring(STRtagOs)), length(s.length()) {}
    const char* text;
    std::int32_t length;
};

// Up to 256 bytes of data with a 16-bit length; no tag.
struct qbinbuf {
    std::int16_t length = 0;
    unsigned char data[256];

    // Stores min(length, 256) bytes (none for null data); true when nothing was clipped.
    bool set(const void* bytes, int length);
    bool setFromHandle(const handle& h);
    bool differs(const qbinbuf& other) const;
    void trim(bool leading, bool trailing);
    // 0-based index of the first byte equal to b, or -1.
    int find(unsigned char b) const;
};

// Signed 32-bit value as decimal text, tag 3 (capacity at least 11).
void stri(std::int32_t value, strxxx& out);
// Decimal text to a signed 32-bit value: spaces, control characters, "+" and
// the locale's thousands separator are skipped; one "-" anywhere negates.
// False (value 0) on any other character or overflow.
bool vali(const strxxx& s, std::int32_t& value);
// Value of one hexadecimal digit of either case, or -1 for any other byte.
int HEXdigit(unsigned char c);
// Appends the n lowest hexadecimal digits of value, upper case, and terminates.
void HEXappendDigits(char* text, std::uint16_t value, int n);
// Turns pairs of hexadecimal digits into bytes until the terminating NUL
// (a byte that is no digit counts as 0); answers the number of bytes written.
int HEXdecode(unsigned char* out, const char* text);

