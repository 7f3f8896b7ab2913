// dams/compsupport/ecotext: the component support library's text operations that work without
// the host: short strings in the host's layout (capacity, character-set tag, length, characters),
// integer and number texts with the host's separators, the case tables, and text in the
// Unicode encodings of files a component writes.
//
// A component library never links the program, and a test binary may link both, so everything
// here is in namespace eco.
#pragma once

#include <cstdint>
#include <string>

namespace eco {

// The character-set tag every string built here carries: OS bytes.
inline constexpr uint8_t tagOs = 2;

// A short string in the host's layout; str255, str80 and str15 give it room.
class strxxx {
public:
    strxxx(const strxxx&) = delete;
    strxxx& operator=(const strxxx& other)
    {
        assign(other);
        return *this;
    }
    int capacity() const { return capacity_; }
    int length() const { return length_; }
    uint8_t tag() const { return tag_; }
    char* chars() { return reinterpret_cast<char*>(this) + 3; }
    const char* chars() const { return reinterpret_cast<const char*>(this) + 3; }
    std::string text() const { return std::string(chars(), size_t(length_)); }
    void setLength(int n) { length_ = uint8_t(n < 0 ? 0 : n > capacity_ ? capacity_ : n); }

    void assign(const strxxx& other);
    void assign(const char* text);
    void assign(const std::string& text);
    void concat(const strxxx& other);
    void concat(char ch);
    // Removes count characters from a 1-based position (the count cut at the end).
    void deleet(int position, int count);
    // Inserts at a 1-based position, cut to the capacity.
    void insert(const strxxx& other, int position);
    void insert(char ch, int position);
    void mid(const strxxx& source, int start, int count);
    // Byte compare over the shorter length, then the shorter is smaller; 0 when equal.
    int compare(const strxxx& other) const;
    // A zero byte after the characters; the characters.
    const char* cstring();
    // 1-based position of the first occurrence; 0 when absent or either string is empty.
    int pos(const strxxx& other) const;
    int pos(char ch) const;
    // Upper-cases (true) or lower-cases in place through the case tables.
    void convcase(bool toUpper);

protected:
    explicit strxxx(uint8_t capacity) : capacity_(capacity) {}
    uint8_t capacity_;
    uint8_t tag_ = tagOs;
    uint8_t length_ = 0;
};

template <int N>
class strcap : public strxxx {
public:
    strcap() : strxxx(uint8_t(N)) { buffer_[0] = 0; }
    explicit strcap(char ch) : strcap()
    {
        if (ch)
            concat(ch);
    }
    explicit strcap(const char* text) : strcap() { assign(text); }
    explicit strcap(const std::string& text) : strcap() { assign(text); }
    strcap(const strxxx& other) : strcap() { assign(other); }
    strcap(const strcap& other) : strcap() { assign(other); }
    strcap& operator=(const strxxx& other)
    {
        assign(other);
        return *this;
    }
    strcap& operator=(const strcap& other)
    {
        assign(other);
        return *this;
    }

private:
    char buffer_[N + 1];
};
using str255 = strcap<255>;
using str80 = strcap<80>;
using str15 = strcap<15>;
static_assert(sizeof(str255) == 3 + 256, "the host's short string layout");

// The decimal and thousand separators of the number texts (ECOsetupCallbacks reads the host's).
void setSeparators(char decimal, char thousand);
char decimalSeparator();
char thousandSeparator();

void stri(int32_t value, strxxx& out);
bool vali(const strxxx& text, int32_t& value);
void REALtoText(double value, int places, int significant, strxxx& out);
bool TEXTtoReal(const strxxx& text, double& value, int& places);
void REALscale(double& value, int from, int to);

// The case tables, built on first use and freed when the library disconnects.
const uint8_t* upperTable();
const uint8_t* lowerTable();
void freeCaseTables();

// The host's internal character set and back (code points of its 256 characters).
uint32_t internalToUnicode(uint8_t byte);
uint8_t unicodeToInternal(uint32_t codePoint);

// Text (of a character-set kind: 1 the host's internal set, else OS bytes taken as Latin-1) in
// the encoding 1501 UTF-8, 1502 UTF-16 big-endian, 1503/1504 UTF-16 little-endian, 1505 UTF-32
// big-endian, 1506/1507 UTF-32 little-endian (any other: the bytes as they are), with the byte
// order signature when asked.
std::string CHRconvToUnicodeEncoding(const std::string& bytes, int kind, int encoding, bool signature);

}  // namespace eco
