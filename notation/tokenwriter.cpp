// Writing stored notation: see tokenwriter.h.
#include "notation/tokenwriter.h"

#include <cstring>
#include <vector>

#include "core/byteorder.h"
#include "values/fldval.h"

// Lays out stored tokens byte by byte. NOTputToken is the one place that knows the layout;
// NOTputIdToken picks the shortest big-endian form of a number and passes it on, and
// NOTappendToken calls NOTputToken twice, first without a buffer to learn the size, then into a
// copy of the value's bytes. Nothing is kept between calls: the position travels in used, which
// moves only when a token was accepted.
bool NOTputToken(int32_t capacity, uint8_t* buffer, int32_t& used, int kind, const void* data, int32_t length,
                 bool implicit, bool byValue)
{
    if (length < 0 || length > NOTmaxTokenData || kind < 0 || kind > 255)
        return false;
    uint8_t head[5];
    int n = 0;
    // Kind 3 with 3 data bytes gives the head 0x1B (3 | 3 << 3); kind 29 with 300 bytes gives
    // 0x32, 29, 0x01, 0x2C.
    int code = length <= 4 ? length : length <= 255 ? 5 : 6;
    head[n++] = uint8_t((kind < 8 ? kind : 2) | code << 3 | (implicit ? 0x40 : 0) | (byValue ? 0x80 : 0));
    if (kind >= 8)
        head[n++] = uint8_t(kind);
    if (code == 5)
        head[n++] = uint8_t(length);
    else if (code == 6) {
        BYTEputShortBE(uint16_t(length), head + n);
        n += 2;
    }
    int64_t size = int64_t(n) + length;
    // Added in 64 bits, so a large used cannot wrap round and pass the test.
    if (used < 0 || int64_t(used) + size > capacity)
        return false;
    if (buffer) {
        std::memcpy(buffer + used, head, size_t(n));
        if (length && data)
            std::memcpy(buffer + used + n, data, size_t(length));
    }
    used += int32_t(size);
    return true;
}

bool NOTputIdToken(int32_t capacity, uint8_t* buffer, int32_t& used, int kind, uint32_t value, bool implicit,
                   bool byValue)
{
    uint8_t bytes[4];
    int32_t length;
    if (value <= 255) {
        bytes[0] = uint8_t(value);
        length = 1;
    } else if (value <= 65535) {
        BYTEputShortBE(uint16_t(value), bytes);
        length = 2;
    } else {
        BYTEputLongBE(value, bytes);
        length = 4;
    }
    return NOTputToken(capacity, buffer, used, kind, bytes, length, implicit, byValue);
}

int NOTappendToken(int kind, bool implicit, bool byValue, const void* data, int32_t length, fldval& out)
{
    if (length < 0 || length > NOTmaxTokenData)
        return NOTerrTokenTooLong;
    int32_t size = 0;
    if (!NOTputToken(NOTmaxTokenData + 8, nullptr, size, kind, data, length, implicit, byValue))
        return NOTerrTokenTooLong;
    fldvalbuf held;
    held.assign(out);
    const unsigned char* before = nullptr;
    int32_t used = 0;
    int encoding = 0;
    if (held.type() == fftChar)
        held.getCharPtr(before, used, encoding);
    // Empty when out was not a character value: before is still null and used 0.
    std::vector<uint8_t> bytes(before, before + used);
    bytes.resize(size_t(used) + size_t(size));
    int32_t at = used;
    NOTputToken(int32_t(bytes.size()), bytes.data(), at, kind, data, length, implicit, byValue);
    out.setCharData(STRtagInternal, bytes.data(), int32_t(bytes.size()), 0);
    return 0;
}
