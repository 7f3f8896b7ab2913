// Base64: a validation pass that counts the alphabet characters and finds the
// pad, then one decoding pass that writes exactly the counted bytes; the 4
// bytes of room behind them stay zero.
#include "core/base64.h"

#include <limits>
#include <new>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool isWhite(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Counts alphabet characters up to the first accepted pad; returns the error.
int validate(const unsigned char* text, int32_t length, int64_t& count, int& remainder)
{
    count = 0;
    remainder = 0;
    for (int32_t i = 0; i < length; ++i) {
        unsigned char c = text[i];
        if (sextet(c) >= 0) {
            ++count;
        } else if (c == '=') {
            remainder = static_cast<int>(count % 4);
            if (remainder < 2)
                return B64badPad;
            return 0;  // the decoder stops here too
        } else if (!isWhite(c)) {
            return B64badChar;
        }
    }
    return 0;
}

}  // namespace

std::unique_ptr<char[]> B64encode(const unsigned char* bytes, int32_t& length)
{
    if (!bytes || length < 0)
        length = 0;
    const int64_t groups = length / 3, rest = length % 3;
    const int64_t chars = 4 * (groups + (rest > 0));
    if (chars > std::numeric_limits<int32_t>::max())
        return nullptr;
    std::unique_ptr<char[]> out(new (std::nothrow) char[(rest ? rest + 1 : 0) + 4 * groups + 4]);
    if (!out)
        return nullptr;
    char* o = out.get();
    for (int32_t i = 0; i < length; i += 3) {
        int n = length - i < 3 ? length - i : 3;
        uint32_t v = bytes[i] << 16;
        if (n > 1)
            v |= bytes[i + 1] << 8;
        if (n > 2)
            v |= bytes[i + 2];
        *o++ = kAlphabet[v >> 18 & 63];
        *o++ = kAlphabet[v >> 12 & 63];
        *o++ = n > 1 ? kAlphabet[v >> 6 & 63] : '=';
        *o++ = n > 2 ? kAlphabet[v & 63] : '=';
    }
    *o = 0;
    length = static_cast<int32_t>(chars);
    return out;
}

std::unique_ptr<unsigned char[]> B64decode(const char* text, int32_t& length, int* error)
{
    if (error)
        *error = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    int64_t count = 0;
    int remainder = 0;
    int err = in && length > 0 ? validate(in, length, count, remainder) : 0;
    if (error)
        *error = err;
    if (!in || length <= 0 || err) {
        length = 0;
        return nullptr;
    }
    const int32_t inLength = length;
    length = static_cast<int32_t>(3 * (count / 4) + (remainder ? remainder - 1 : 0));
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[int64_t{length} + 4]());
    if (!out)
        return nullptr;
    uint32_t acc = 0;
    int bits = 0;
    int64_t o = 0;
    // Bytes of a trailing partial group are not counted, so they are not
    // written either: the room behind the bytes stays zero.
    for (int32_t i = 0; i < inLength && in[i] != '=' && o < length; ++i) {
        int v = sextet(in[i]);
        if (v < 0)
            continue;  // white space
        acc = (acc << 6 | v) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[o++] = static_cast<unsigned char>(acc >> bits);
        }
    }
    return out;
}
