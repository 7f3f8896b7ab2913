// guilib/strings32: see strings32.h.
#include "guilib/strings32.h"

using std::int32_t;
using std::uint32_t;

namespace {

// The position ZVstrtok goes on from; one per thread, so that two threads cannot split each
// other's texts.
thread_local uint32_t* tokenPosition = nullptr;

// The scan stops at the set's own terminator, so 0 is in no set, and a null set holds nothing.
bool inSet(uint32_t c, const uint32_t* set)
{
    for (; set && *set; ++set)
        if (*set == c)
            return true;
    return false;
}

// The 99 for a non-digit is above the highest base ZVstrtoul parses, 36, so its one test d < base
// ends the number at foreign characters and at digits too large for the base alike.
int digitOf(uint32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'A' && c <= 'Z')
        return int(c - 'A') + 10;
    if (c >= 'a' && c <= 'z')
        return int(c - 'a') + 10;
    return 99;
}

}  // namespace

extern "C" {

// A null text counts as empty; the functions below lean on this for their own null handling.
int32_t ZVstrlen(const uint32_t* s)
{
    int32_t n = 0;
    if (s)
        while (s[n])
            ++n;
    return n;
}

uint32_t* ZVstrcpy(uint32_t* target, const uint32_t* source)
{
    if (target && source) {
        int32_t i = 0;
        // The test comes after the copy, so the terminator is copied too and an empty source still
        // writes one element.
        do
            target[i] = source[i];
        while (source[i++]);
    }
    return target;
}

uint32_t* ZVstrncpy(uint32_t* target, const uint32_t* source, int32_t n)
{
    if (!target)
        return target;
    int32_t length = ZVstrlen(source);
    // Exactly n elements are written. With n = 4, "ab" gives a, b, 0, 0; with n = 2 it gives a, b
    // and no terminator. A null source clears all n.
    for (int32_t i = 0; i < n; ++i)
        target[i] = i < length ? source[i] : 0;
    return target;
}

uint32_t* ZVstrcat(uint32_t* target, const uint32_t* source)
{
    if (target && source)
        ZVstrcpy(target + ZVstrlen(target), source);
    return target;
}

uint32_t* ZVstrncat(uint32_t* target, const uint32_t* source, int32_t n)
{
    if (!target || !source)
        return target;
    uint32_t* end = target + ZVstrlen(target);
    int32_t length = ZVstrlen(source);
    // The count is held between 0 and the source's length, so a negative n appends nothing. The
    // target needs room for its old text, count characters and the 0 written below.
    int32_t count = n < length ? (n > 0 ? n : 0) : length;
    for (int32_t i = 0; i < count; ++i)
        end[i] = source[i];
    end[count] = 0;
    return target;
}

bool ZVstrequal(const uint32_t* a, const uint32_t* b)
{
    if (!a && !b)
        return true;
    // Null has length 0 and so equals an empty text; the loop then makes no pass and neither
    // pointer is read.
    int32_t n = ZVstrlen(a);
    if (n != ZVstrlen(b))
        return false;
    for (int32_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

const uint32_t* ZVstrstr(const uint32_t* haystack, const uint32_t* needle)
{
    if (!haystack)
        return nullptr;
    int32_t n = ZVstrlen(needle);
    if (n == 0)
        return haystack;
    // rest is what remains of the haystack; stopping below n keeps haystack[i] inside the text.
    // Looking for "cd" in "abcd" tries rest 4 and 3 and matches at 2.
    for (int32_t rest = ZVstrlen(haystack); rest >= n; --rest, ++haystack) {
        int32_t i = 0;
        while (i < n && haystack[i] == needle[i])
            ++i;
        if (i == n)
            return haystack;
    }
    return nullptr;
}

const uint32_t* ZVstrchr(const uint32_t* s, uint32_t c)
{
    if (!s || c == 0)
        return nullptr;
    for (; *s; ++s)
        if (*s == c)
            return s;
    return nullptr;
}

const uint32_t* ZVstrrchr(const uint32_t* s, uint32_t c)
{
    const uint32_t* found = nullptr;
    for (; s && *s; ++s)
        if (*s == c)
            found = s;
    return found;
}

int32_t ZVstrcspn(const uint32_t* s, const uint32_t* set)
{
    int32_t n = 0;
    while (s && s[n] && !inSet(s[n], set))
        ++n;
    return n;
}

int32_t ZVstrspn(const uint32_t* s, const uint32_t* set)
{
    int32_t n = 0;
    while (s && s[n] && inSet(s[n], set))
        ++n;
    return n;
}

const uint32_t* ZVstrpbrk(const uint32_t* s, const uint32_t* set)
{
    for (; s && *s; ++s)
        if (inSet(*s, set))
            return s;
    return nullptr;
}

int ZVstrncmp(const uint32_t* a, const uint32_t* b, int32_t n)
{
    static const uint32_t empty[1] = {0};
    a = a ? a : empty;
    b = b ? b : empty;
    for (int32_t i = 0; i < n; ++i) {
        // Where one text is the start of the other, its terminator is compared with a character
        // and, being smaller, sorts the shorter text first.
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (!a[i])
            return 0;
    }
    return 0;
}

int ZVstrcmp(const uint32_t* a, const uint32_t* b) { return ZVstrncmp(a, b, 0x7FFFFFFF); }

// Runs of delimiters are skipped, so no token is empty: "a,,b" gives "a", then "b", then null. The
// text must be writable and stay in place until the last call, since tokenPosition points into it.
uint32_t* ZVstrtok(uint32_t* s, const uint32_t* delimiters)
{
    if (s)
        tokenPosition = s;
    if (!tokenPosition)
        return nullptr;
    uint32_t* p = tokenPosition;
    while (*p && inSet(*p, delimiters))
        ++p;
    if (!*p) {
        tokenPosition = nullptr;
        return nullptr;
    }
    uint32_t* token = p;
    while (*p && !inSet(*p, delimiters))
        ++p;
    if (*p) {
        *p = 0;
        tokenPosition = p + 1;
    } else {
        tokenPosition = nullptr;
    }
    return token;
}

uint32_t* ZVlongToString(uint32_t* out, int32_t value)
{
    // The longest magnitude, 2147483648, has ten digits; out needs 12 elements for sign, digits
    // and terminator.
    uint32_t digits[12];
    int n = 0;
    // Through 64 bits, so that the most negative value has a magnitude.
    long long v = value < 0 ? -static_cast<long long>(value) : value;
    // Testing after the first digit lets 0 come out as "0". Digits arrive lowest first and are
    // reversed below.
    do {
        digits[n++] = uint32_t('0' + v % 10);
        v /= 10;
    } while (v);
    int k = 0;
    if (value < 0)
        out[k++] = '-';
    while (n)
        out[k++] = digits[--n];
    out[k] = 0;
    return out;
}

int32_t ZVstrtoul(const uint32_t* s, const uint32_t** end, int base)
{
    if (!s) {
        if (end)
            *end = s;
        return 0;
    }
    while (*s == ' ' || *s == '\t')
        ++s;
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    if (base == 0) {
        // The prefix is skipped for base 0 only; with base 16 given, "0x1F" stops at the x and
        // yields 0.
        if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
            base = 16, s += 2;
        else if (s[0] == '0')
            base = 8, ++s;
        else
            base = 10;
    }
    // Unsigned arithmetic wraps modulo 2^32, so "4294967295" comes back as -1.
    uint32_t value = 0;
    if (base >= 2 && base <= 36)
        for (int d; *s && (d = digitOf(*s)) < base; ++s)
            value = value * uint32_t(base) + uint32_t(d);
    // With no digit read, end still lies after the blanks and the sign.
    if (end)
        *end = s;
    return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // extern "C"
