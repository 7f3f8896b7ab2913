// guilib/charconv: the bridges between the library's 32-bit characters and every other form a
// text takes at its edges: UTF-16 (the system's wide calls), UTF-8 (the wire and files), the
// program's native 8-bit set, and "encoded characters" (UTF-8 or the native set, by a
// library-wide mode and a per-call flag).
//
// Each conversion is an object: the constructor converts, the object holds the result until it
// is destroyed, dataPtr() and len() hand it out. Results up to 1024 units stay in the object's
// inline buffer; larger ones take one heap block (for most classes sized once from the worst case),
// freed by the destructor. Objects cannot be copied: a copy would
// share the heap block or point into the other object's inline buffer.
//
// Nothing here reports an error: malformed input is converted by the rules of each class (a
// UTF-16 conversion stops at a broken surrogate; UTF-8 is decoded leniently) and never read
// beyond its count. A heap block that cannot be had leaves an empty result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guilib/chartypes.h"

namespace klpw {

inline constexpr std::int32_t CHRinlineUnits = 1024;

// The result holder of every conversion class: pointer, length, owns-heap flag, inline buffer.
template <class T>
class CHRconvResult {
public:
    CHRconvResult() = default;
    CHRconvResult(const CHRconvResult&) = delete;
    CHRconvResult& operator=(const CHRconvResult&) = delete;
    ~CHRconvResult();

    T* dataPtr() const { return ptr_; }
    std::int32_t len() const { return len_; }
    // Whether the result lies in a heap block (a test and tuning aid).
    bool onHeap() const { return heap_; }

protected:
    // Room for n units: the inline buffer when n fits (or inline is asked for), else a heap block.
    T* room(std::int32_t n, bool inlineOk);
    // Moves the units so far into a heap block of n units; false when it cannot be had.
    bool moveToHeap(std::int32_t n);
    void clear();

    T* ptr_ = nullptr;
    std::int32_t len_ = 0;
    bool heap_ = false;
    T inline_[CHRinlineUnits];
};

// Characters to UTF-16 units. Code points above U+10FFFF become the unit 0x0001; surrogate code
// points pass as single units.
class CHRconvToOs : public CHRconvResult<std::uint16_t> {
public:
    CHRconvToOs(const qchar* text, std::int32_t count);
    // A zero-terminated text: converted with its terminator, reported without it.
    explicit CHRconvToOs(const qchar* text);
    // Converts without limit into out (room for 2 x count units); answers the units written.
    static std::int32_t convToOs(const qchar* text, std::int32_t count, std::uint16_t* out);

private:
    void doConvToOs(const qchar* text, std::int32_t count, std::int32_t capacity);
    bool outputChar(std::uint16_t unit, std::int32_t& capacity);
    // Moves the units so far into a heap block 1024 units larger; false when there is none.
    bool expandBuffer(std::int32_t& capacity);
};

// UTF-16 units to characters. The conversion stops at a lone low surrogate, a high surrogate in
// the last place, or a high surrogate not followed by a low one: what came before is the result.
class CHRconvFromOs : public CHRconvResult<qchar> {
public:
    CHRconvFromOs(const std::uint16_t* units, std::int32_t count);
    explicit CHRconvFromOs(const std::uint16_t* units);
    // At most limit characters into out; answers the number stored.
    static std::int32_t convFromOs(const std::uint16_t* units, std::int32_t count, qchar* out, std::int32_t limit);
    // At most limit characters from out[1] on, their number in out[0] (out holds limit + 1).
    static std::int32_t pascalStringFromOs(const std::uint16_t* units, std::int32_t count, qchar* out,
                                           std::int32_t limit);

private:
    // The conversion loop: at most limit characters into out; answers the number stored.
    static std::int32_t doConvFromOs(const std::uint16_t* units, std::int32_t count, qchar* out, std::int32_t limit);
    // Stores one character; false at the limit.
    static bool outputChar(qchar c, qchar* out, std::int32_t& stored, std::int32_t limit);
};

// Characters to zero-terminated UTF-16 for the wide calls; len() leaves the terminator out.
class CHRconvToUniChar : public CHRconvResult<std::uint16_t> {
public:
    CHRconvToUniChar(const qchar* text, std::int32_t count);
};

// Characters to UTF-8.
class CHRconvToBytes : public CHRconvResult<unsigned char> {
public:
    CHRconvToBytes(const qchar* text, std::int32_t count);
    // A zero-terminated text: the result is zero-terminated, len() leaves the terminator out.
    explicit CHRconvToBytes(const qchar* text);

private:
    void convert(const qchar* text, std::int32_t count);
};

// UTF-8 to characters.
class CHRconvFromBytes : public CHRconvResult<qchar> {
public:
    CHRconvFromBytes(const unsigned char* bytes, std::int32_t count);
    explicit CHRconvFromBytes(const char* text);
};

// UTF-8 to UTF-16 units stored in the byte order asked for (little-endian unless bigEndian),
// U+FEFF first with bom; code points above U+10FFFF are dropped.
class CHRconvToUtf16 : public CHRconvResult<std::uint16_t> {
public:
    CHRconvToUtf16(const unsigned char* utf8, std::int32_t count, int bigEndian, int bom);
};

// UTF-16 units (each byte-swapped first with swap) to UTF-8. A surrogate that has no partner is
// encoded as its own code point, so no unit is lost and none beyond the count is read.
class CHRconvFromUtf16 : public CHRconvResult<unsigned char> {
public:
    CHRconvFromUtf16(const std::uint16_t* units, std::int32_t count, int swap);
    static std::uint16_t swap(std::uint16_t unit) { return std::uint16_t(unit << 8 | unit >> 8); }
};

// Characters to UTF-8 (utf8 set or the encoding mode on) or to native bytes.
class CHRconvToEncodedCharacters : public CHRconvResult<unsigned char> {
public:
    CHRconvToEncodedCharacters(int utf8, const qchar* text, std::int32_t count, unsigned char unused = 0);
};

// UTF-8 (utf8 set or the encoding mode on) or native bytes to characters.
class CHRconvFromEncodedCharacters : public CHRconvResult<qchar> {
public:
    CHRconvFromEncodedCharacters(int utf8, const unsigned char* bytes, std::int32_t count, unsigned char unused);
    // A zero-terminated byte text; len() leaves the terminator out.
    CHRconvFromEncodedCharacters(int utf8, const char* text);
};

// Characters to the native 8-bit set (0xC0 for a code point the set lacks) and back.
class CHRconvToZarvo : public CHRconvResult<unsigned char> {
public:
    CHRconvToZarvo(const qchar* text, std::int32_t count);
};
class CHRconvFromZarvo : public CHRconvResult<qchar> {
public:
    CHRconvFromZarvo(const unsigned char* bytes, std::int32_t count);
};

class CHRunicode {
public:
    static bool isBigEndian() { return false; }
    // 1 to 4 bytes; "!BAD" above 0x1FFFFF. The last argument has no effect in this library.
    static int utf8EncodeChar(qchar c, unsigned char* out, unsigned char unused = 0);
    static std::int32_t charToUtf8(const qchar* text, std::int32_t count, unsigned char* out);
    // Decodes the sequence at position (lenient rules), leaves position on its last byte.
    static qchar getUtf8EncodedChar(const unsigned char* bytes, std::int32_t length, std::int32_t& position,
                                    unsigned char unused = 0);
    // Until the bytes end, or limit characters are stored when limit is non-zero.
    static std::int32_t utf8ToChar(const unsigned char* bytes, std::int32_t length, qchar* out, std::int32_t limit);
    static std::int32_t convertZarvoToUnicode(const unsigned char* bytes, std::int32_t length, qchar* out,
                                              std::int32_t limit);
    static std::int32_t encodedCharactersToChar(int utf8, const unsigned char* bytes, std::int32_t length, qchar* out,
                                                std::int32_t limit);
    static std::int32_t charToEncodedCharacters(int utf8, const qchar* text, std::int32_t count, unsigned char* out);
    static void setEncodingMode(bool on);
    static bool encodingMode();
};

// Frees a result block the library allocated; all four do the same.
void CHRfreeByteArray(void* block);
void CHRfreeCharArray(void* block);
void CHRfreeOscharArray(void* block);
void CHRfreeUcharArray(void* block);

// -1, 0 or 1 by the first differing character of n, taken as unsigned numbers (0 for n <= 0).
int charCompare(const qchar* a, const qchar* b, std::int32_t n);

// The text written for a character UTF-8 cannot hold.
extern const char CHRbadText[5];

}  // namespace klpw
