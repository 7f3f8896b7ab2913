// Unicode: the Unicode meaning of the internal character set and conversions
// between internal text and UTF-8, UTF-16 and UTF-32.
//
// Each internal code (0..255) stands for one fixed code point; a code point
// the set lacks becomes 0xC0, the inverted question mark.
//
// The conversion objects live on the caller's stack. Results up to 1024
// elements stay in an inline buffer; larger ones take one heap block from the
// system allocator (sized for the worst case), freed with the object. Read the
// result through dataPtr() and len().
//
// Text from outside (files, sockets, clipboard, web clients) may be malformed:
// an invalid UTF-8 sequence, an unpaired surrogate or a code point beyond
// U+10FFFF never ends the process. It is replaced by U+FFFD (0xC0 in the
// internal set) and error() then answers the first condition met: 25246 code
// point beyond U+10FFFF, 25247 input ending inside a sequence, 25248 a
// malformed sequence or unpaired surrogate. Callers that must reject such
// input check error(); 0 means the input was sound.
#pragma once

#include <cstdint>
#include <string>

#include "core/memory.h"

// Encoding numbers.
inline constexpr int CHRencDetect = 1500;
inline constexpr int CHRencUtf8 = 1501;
inline constexpr int CHRencUtf16BE = 1502;
inline constexpr int CHRencUtf16LE = 1503;
inline constexpr int CHRencUtf32BE = 1505;
inline constexpr int CHRencUtf32LE = 1506;
inline constexpr int CHRencOsBytes = 1508;

class CHRunicode {
public:
    // Code point of an internal code, and the internal code of a code point.
    static char32_t toUnicode(unsigned char code);
    static unsigned char fromUnicode(char32_t codePoint);

    // Writes 1 to 4 bytes (4-byte forms up to U+1FFFFF). Beyond that writes
    // "!BAD"; with reportBad set that is first reported as fatal error 25249,
    // for callers whose code points come from the program itself.
    static int utf8EncodeChar(char32_t codePoint, unsigned char* out, bool reportBad);
    // Reads the character whose lead byte is at position and leaves position
    // on its last byte. A sequence cut off by the end of the input gives 0.
    // With raw the code point is the result, else its internal code.
    static char32_t getUtf8EncodedChar(const unsigned char* bytes, std::int32_t n, std::int32_t& position, bool raw);
    // Decodes UTF-8 into internal codes until the input ends or max codes were
    // written (0: no limit); answers the count written. *error (when given)
    // gets the first malformation found, else 0.
    static std::int32_t utf8ToChar(const unsigned char* bytes, std::int32_t n, unsigned char* out, std::int32_t max,
                                   int* error = nullptr);
    // The first character of UTF-8 text that the internal set has no code for (a malformed
    // sequence counts as U+FFFD), and its byte offset; 0 when the set holds every character.
    // Text from outside is refused with it rather than stored with the stand-in code.
    static char32_t firstUnheld(const unsigned char* bytes, std::int32_t n, std::int32_t* offset = nullptr);
    // The byte offset of the first malformed sequence (overlong forms and surrogates included),
    // -1 when the bytes are UTF-8 throughout.
    static std::int32_t firstMalformed(const unsigned char* bytes, std::int32_t n);
    // A character for a message: "U+4E2D (中)" in UTF-8 (the character left out when it is a
    // control character or no character at all).
    static std::string describe(char32_t codePoint);
    // Encodes each byte as the code point of its own value.
    static std::int32_t charToUtf8(const unsigned char* codes, std::int32_t n, unsigned char* out);
    // Makes the OS form of text UTF-8 for every conversion (off by default).
    static void setEncodingMode(bool on);
    static bool encodingMode();
};

// Result buffer shared by the conversion objects: a data pointer, a length,
// an owns-heap flag and the inline buffer.
template <class T, int N>
class CHRconvBuffer {
public:
    CHRconvBuffer() = default;
    CHRconvBuffer(const CHRconvBuffer&) = delete;
    CHRconvBuffer& operator=(const CHRconvBuffer&) = delete;
    ~CHRconvBuffer()
    {
        if (ownsHeap_)
            MEMfree(data_);
    }

    const T* dataPtr() const { return data_; }
    std::int32_t len() const { return len_; }
    int error() const { return error_; }

protected:
    // Room for count elements, inline when it fits (or when forced to the heap).
    T* reserve(std::int32_t count, bool heap = false)
    {
        if (count > N || heap) {
            data_ = static_cast<T*>(MEMallocZeroed(sizeof(T) * static_cast<std::size_t>(count > 0 ? count : 1)));
            ownsHeap_ = true;
        }
        return data_;
    }
    void noteError(int e)
    {
        if (!error_)
            error_ = e;
    }

    T* data_ = inline_;
    std::int32_t len_ = 0;
    bool ownsHeap_ = false;
    T inline_[N];
    int error_ = 0;
};

// Internal text (given in any tag) to UTF-8 when utf8 is set or the encoding
// mode is on; otherwise the internal bytes themselves.
class CHRconvToOs : public CHRconvBuffer<unsigned char, 1024> {
public:
    CHRconvToOs(bool utf8, const void* text, std::int32_t n, int tag);
};

// UTF-8 (when utf8 is set or the encoding mode is on) or plain bytes to
// internal text, then converted to tag.
class CHRconvFromOs : public CHRconvBuffer<unsigned char, 1024> {
public:
    CHRconvFromOs(bool utf8, const void* bytes, std::int32_t n, int tag);
};

// UTF-8 to UTF-16 units, each stored in the byte order asked for.
class CHRconvToUtf16 : public CHRconvBuffer<std::uint16_t, 1024> {
public:
    CHRconvToUtf16(const void* utf8, std::int32_t n, bool bigEndian, bool bom);
};

// UTF-16 units (read in the byte order given) to UTF-8.
class CHRconvFromUtf16 : public CHRconvBuffer<unsigned char, 1024> {
public:
    CHRconvFromUtf16(const void* units, std::int32_t count, bool bigEndian);
};

// Internal text to 32-bit code points in the byte order asked for.
class CHRconvToUtf32 : public CHRconvBuffer<std::uint32_t, 1024> {
public:
    CHRconvToUtf32(const void* text, std::int32_t n, bool bigEndian, bool bom);
};

// 32-bit code points (read in the byte order given) to internal text.
class CHRconvFromUtf32 : public CHRconvBuffer<unsigned char, 1024> {
public:
    CHRconvFromUtf32(const void* words, std::int32_t count, bool bigEndian);
};

// Text in the OS code page to native UTF-16, terminated (the terminator is
// not counted in len()).
class CHRconvToUniChar : public CHRconvBuffer<std::uint16_t, 1024> {
public:
    CHRconvToUniChar(const void* text, std::int32_t n);
};

// Internal text to the bytes of an encoding; other numbers (1508 among them)
// give the bytes unchanged. 1504 counts as 1503 and 1507 as 1506.
class CHRconvToUnicodeEncoding : public CHRconvBuffer<unsigned char, 1> {
public:
    CHRconvToUnicodeEncoding(int encoding, const void* text, std::int32_t n, bool bom);
};

// Bytes of an encoding to internal text (tag 1); 1500 detects the encoding
// from a byte-order mark, 1508 gives the bytes as OS text (tag 2), other
// numbers give the bytes unchanged and not as character text.
class CHRconvFromUnicodeEncoding : public CHRconvBuffer<unsigned char, 1> {
public:
    CHRconvFromUnicodeEncoding(int encoding, const void* bytes, std::int32_t n);
    bool isChar() const { return isChar_; }
    int getCset() const { return cset_; }
    // The encoding read: the one given, or the one detected.
    int encoding() const { return encoding_; }

private:
    bool isChar_ = false;
    int cset_ = 0;
    int encoding_ = 0;
};

// Bytes need no conversion in this build: these only hold the caller's bytes.
class CHRconvToBytes {
public:
    CHRconvToBytes(const void* bytes, std::int32_t n) : data_(static_cast<const unsigned char*>(bytes)), len_(n) {}
    const unsigned char* dataPtr() const { return data_; }
    std::int32_t len() const { return len_; }

private:
    const unsigned char* data_;
    std::int32_t len_;
};
using CHRconvFromBytes = CHRconvToBytes;
