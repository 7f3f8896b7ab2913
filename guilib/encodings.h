// guilib/encodings: blocks of bytes in a numbered encoding to the library's characters and back.
//
// Encoding numbers: 1500 detect from the byte-order mark (decoding only), 1501 UTF-8, 1502/1503
// UTF-16 big/little-endian (1504 counts as 1503), 1505/1506 UTF-32 big/little-endian (1507
// counts as 1506), 1508 the OS code page, 1509 binary, 1510 to 1519 the ten built-in Windows
// code pages (874, 1250 to 1258); any other number is binary. Characters decoded from a Unicode
// encoding or a built-in page carry character-set tag 1, those from the OS code page tag 2.
//
// Characters a target cannot hold become "." (0x2E) in a built-in page and 0xBF in the OS code
// page; bytes a built-in page leaves undefined decode to U+00BF. Nothing here reports an error.
#pragma once

#include <cstdint>

#include "guilib/charconv.h"

namespace klpw {

inline constexpr int CHRencDetect = 1500;
inline constexpr int CHRencUtf8 = 1501;
inline constexpr int CHRencUtf16BE = 1502;
inline constexpr int CHRencUtf16LE = 1503;
inline constexpr int CHRencUtf16LEAlias = 1504;
inline constexpr int CHRencUtf32BE = 1505;
inline constexpr int CHRencUtf32LE = 1506;
inline constexpr int CHRencUtf32LEAlias = 1507;
inline constexpr int CHRencOsCodePage = 1508;
inline constexpr int CHRencBinary = 1509;
inline constexpr int CHRencPageFirst = 1510;  // code page 874
inline constexpr int CHRencPageLast = 1519;   // code page 1258

inline constexpr int CHRcsetUnicode = 1;
inline constexpr int CHRcsetOs = 2;

// 1504 to 1503 and 1507 to 1506; every other number unchanged.
int CHRencodingClamp(int encoding);

class CHRconvFromUnicodeEncoding {
public:
    CHRconvFromUnicodeEncoding(int encoding, const unsigned char* bytes, std::int32_t count);
    ~CHRconvFromUnicodeEncoding();
    CHRconvFromUnicodeEncoding(const CHRconvFromUnicodeEncoding&) = delete;
    CHRconvFromUnicodeEncoding& operator=(const CHRconvFromUnicodeEncoding&) = delete;

    const unsigned char* dataPtr() const { return data_; }
    const qchar* charDataPtr() const { return reinterpret_cast<const qchar*>(data_); }
    std::int32_t len() const { return len_; }
    std::int32_t charLen() const { return len_ / 4; }
    bool isChar() const { return isChar_; }
    int getCset() const { return cset_; }

private:
    void decode(int encoding, const unsigned char* bytes, std::int32_t count);
    void decodeUtf16(bool bigEndian, const unsigned char* bytes, std::int32_t count);
    void decodeUtf32(bool bigEndian, const unsigned char* bytes, std::int32_t count);
    void setChar(int cset, const qchar* text, std::int32_t count);
    void setChar(int codePage, const unsigned char* bytes, std::int32_t count);
    void setBinary(const unsigned char* bytes, std::int32_t count);

    unsigned char* data_ = nullptr;
    std::int32_t len_ = 0;
    bool isChar_ = false;
    int cset_ = CHRcsetUnicode;
};

class CHRconvToUnicodeEncoding {
public:
    // text holds byteCount / 4 characters (a remainder is ignored, except by the binary copy).
    CHRconvToUnicodeEncoding(int encoding, const unsigned char* text, std::int32_t byteCount, int bom);
    ~CHRconvToUnicodeEncoding();
    CHRconvToUnicodeEncoding(const CHRconvToUnicodeEncoding&) = delete;
    CHRconvToUnicodeEncoding& operator=(const CHRconvToUnicodeEncoding&) = delete;

    const unsigned char* dataPtr() const { return data_; }
    std::int32_t len() const { return len_; }

private:
    void encodeUtf16(bool bigEndian, const qchar* text, std::int32_t n, int bom);
    void encodeUtf32(bool bigEndian, const qchar* text, std::int32_t n, int bom);
    void encodeOsCodePage(const qchar* text, std::int32_t n);
    void setData(const unsigned char* bytes, std::int32_t count, const unsigned char* prefix, std::int32_t prefixCount);
    void setData(int codePage, const qchar* text, std::int32_t count);

    unsigned char* data_ = nullptr;
    std::int32_t len_ = 0;
};

class CHRconvFromAnsiCodePage : public CHRconvResult<qchar> {
public:
    CHRconvFromAnsiCodePage(int codePage, const unsigned char* bytes, std::int32_t count);
    bool codePageOk() const { return ok_; }
    // The page's 256 code points, or null for a number that is no built-in page.
    static const std::uint16_t* getCodePage(int codePage);

private:
    bool ok_ = false;
};

class CHRconvToAnsiCodePage : public CHRconvResult<unsigned char> {
public:
    CHRconvToAnsiCodePage(int codePage, const qchar* text, std::int32_t count);
    bool codePageOk() const { return ok_; }
    // The page's reverse table: a 32-bit size (the largest code point + 1), then that many bytes,
    // 0x2E where no byte gives the code point. Built on first use; null for no built-in page.
    static const unsigned char* getCodePage(int codePage);

private:
    static const unsigned char* reverseCodePage(int codePage);
    bool ok_ = false;
};

}  // namespace klpw
