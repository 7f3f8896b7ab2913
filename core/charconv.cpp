// Small conversions of the internal character set, over the tables of unicode.cpp.
#include "core/charconv.h"

#include <cstring>

#include "core/unicode.h"

std::int32_t CHRcopyIfDifferent(void* target, std::int32_t length, const void* source)
{
    if (length > 0 && target != source && target && source)
        std::memmove(target, source, static_cast<std::size_t>(length));
    return length;
}

void CHRtoPascal(const void* source, std::int32_t length, unsigned char* target)
{
    if (!target)
        return;
    std::int32_t n = length < 0 ? 0 : (length > 255 ? 255 : length);
    target[0] = static_cast<unsigned char>(n);
    if (n && source)
        std::memmove(target + 1, source, static_cast<std::size_t>(n));
}

std::int32_t CHRbytesToUtf8(const unsigned char* bytes, std::int32_t length, unsigned char* out)
{
    return length > 0 ? CHRunicode::charToUtf8(bytes, length, out) : 0;
}

std::int32_t CHRutf8ToInternal(const unsigned char* utf8, std::int32_t length, unsigned char* out, std::int32_t max)
{
    return length > 0 ? CHRunicode::utf8ToChar(utf8, length, out, max) : 0;
}

std::int32_t CHRfromUTF8(bool force, const unsigned char* in, std::int32_t length, unsigned char* out, std::int32_t max)
{
    if (force || CHRunicode::encodingMode())
        return CHRutf8ToInternal(in, length, out, max);
    std::int32_t n = max > 0 && max < length ? max : length;
    return CHRcopyIfDifferent(out, n < 0 ? 0 : n, in);
}

std::int32_t CHRtoUTF8(bool force, const unsigned char* in, std::int32_t length, unsigned char* out)
{
    if (!(force || CHRunicode::encodingMode()))
        return CHRcopyIfDifferent(out, length < 0 ? 0 : length, in);
    std::int32_t written = 0;
    for (std::int32_t i = 0; i < length; i++)
        written += CHRunicode::utf8EncodeChar(CHRunicode::toUnicode(in[i]), out + written, false);
    return written;
}
