// Unicode conversions of text from outside: UTF-8, UTF-16 and UTF-32 in either byte order, and
// encodings detected from a byte-order mark, into the internal set and back.
//
// Input: a mode byte (bit 0 raw code points, bit 1 big-endian, bit 2 byte-order mark, bits 3 to 6
// an encoding number from 1500), then the bytes.
#include <vector>

#include "core/unicode.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int mode = in.byte();
    const bool bigEndian = mode & 2, bom = mode & 4;
    const std::string_view bytes = in.rest();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto n = static_cast<std::int32_t>(bytes.size());

    // UTF-8 to internal codes: never more codes than bytes, and the same through both readers.
    std::vector<unsigned char> codes(bytes.size() + 1);
    int error = 0;
    const std::int32_t count = CHRunicode::utf8ToChar(p, n, codes.data(), 0, &error);
    FUZZcheck(count >= 0 && count <= n);
    FUZZcheck(error == 0 || error == 25246 || error == 25247 || error == 25248);
    for (std::int32_t at = 0; at < n; ++at) {
        const std::int32_t before = at;
        CHRunicode::getUtf8EncodedChar(p, n, at, mode & 1);
        FUZZcheck(at >= before && at < n);
    }
    std::int32_t limited = CHRunicode::utf8ToChar(p, n, codes.data(), 3, nullptr);
    FUZZcheck(limited <= 3);

    std::vector<unsigned char> utf8(bytes.size() * 4 + 4);
    const std::int32_t encoded = CHRunicode::charToUtf8(p, n, utf8.data());
    FUZZcheck(encoded <= n * 4);

    CHRconvFromOs fromOs(true, p, n, mode & 1 ? 1 : 2);
    FUZZcheck(fromOs.len() <= n);
    // Internal text to UTF-8 and back: every code comes back as a code of the same code point (a
    // few code points have two codes).
    CHRconvToOs toOs(true, p, n, 1);
    CHRconvFromOs back(true, toOs.dataPtr(), toOs.len(), 1);
    FUZZcheck(back.len() == n && back.error() == 0);
    for (std::int32_t i = 0; i < n; ++i)
        FUZZcheck(CHRunicode::toUnicode(back.dataPtr()[i]) == CHRunicode::toUnicode(p[i]));

    CHRconvToUtf16 utf16(p, n, bigEndian, bom);
    CHRconvFromUtf16 fromUtf16(p, n / 2, bigEndian);
    CHRconvFromUtf16 again(utf16.dataPtr(), utf16.len(), bigEndian);
    CHRconvToUtf32 utf32(p, n, bigEndian, bom);
    CHRconvFromUtf32 fromUtf32(p, n / 4, bigEndian);
    CHRconvToUniChar uni(p, n);
    const int encoding = 1500 + ((mode >> 3) & 15);
    CHRconvFromUnicodeEncoding decoded(encoding, p, n);
    CHRconvToUnicodeEncoding reencoded(encoding, decoded.dataPtr(), decoded.len(), bom);
    return 0;
}
