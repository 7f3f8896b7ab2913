// platform/packbits: packing and unpacking. Both directions bound every read
// by the source length and every write by the output size they set first, so
// packed data from files or the clipboard can never reach past a buffer.
#include "platform/packbits.h"

namespace {

constexpr uint8_t endByte = 0x80;
constexpr int32_t maxGroup = 128;

}  // namespace

bool PICpackBits(const uint8_t* source, int32_t length, handle& out)
{
    if (length < 0 || (length > 0 && !source) || !out.setSize(length + 100)) {
        out.setLength(0);
        return false;
    }
    uint8_t* o = out.data();
    int32_t at = 0, written = 0;
    while (at < length) {
        if (at + 1 < length && source[at] == source[at + 1]) {
            int32_t run = 2;
            while (at + run < length && run < maxGroup && source[at + run] == source[at])
                run++;
            if (written + 2 > length)
                break;
            o[written++] = uint8_t(1 - run);
            o[written++] = source[at];
            at += run;
            continue;
        }
        // A literal stretch ends before two equal bytes, the first of them joining it.
        int32_t n = 1;
        while (at + n < length && n < maxGroup) {
            if (at + n + 1 < length && source[at + n] == source[at + n + 1]) {
                n++;
                break;
            }
            n++;
        }
        if (written + 1 + n > length)
            break;
        o[written++] = uint8_t(n - 1);
        for (int32_t k = 0; k < n; k++)
            o[written++] = source[at + k];
        at += n;
    }
    if (at < length || written + 1 > length) {
        out.setLength(0);
        return false;
    }
    o[written++] = endByte;
    out.setLength(written);
    return true;
}

bool PICunpackBits(const uint8_t* source, int32_t sourceLength, int32_t expected, handle& out)
{
    auto fail = [&out] {
        out.setSize(0);
        return false;
    };
    if (expected < 0 || sourceLength < 0 || (sourceLength > 0 && !source) || !out.setSize(expected + 100))
        return fail();
    uint8_t* o = out.data();
    int32_t in = 0, written = 0;
    while (written < expected && in < sourceLength) {
        uint8_t k = source[in++];
        if (k == endByte)
            break;
        if (k < endByte) {
            int32_t n = k + 1;
            if (in + n > sourceLength || written + n > expected)
                return fail();
            for (int32_t i = 0; i < n; i++)
                o[written++] = source[in + i];
            in += n;
        } else {
            int32_t n = 1 - int8_t(k);
            if (in >= sourceLength || written + n > expected)
                return fail();
            uint8_t b = source[in++];
            for (int32_t i = 0; i < n; i++)
                o[written++] = b;
        }
    }
    if (written != expected)
        return fail();
    out.setLength(expected);
    return true;
}
