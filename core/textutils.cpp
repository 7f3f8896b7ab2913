// Small text utilities: see textutils.h.
#include "core/textutils.h"

#include <cctype>

#include <cstdio>

#include "core/charmap.h"
#include "core/strings.h"

// "File 0012" answers 12 and leaves "File". The tag may change to the OS set even when no number
// is found.
int32_t STRtakeTrailingNumber(strxxx& s)
{
    if (!CHRSETisCharset(s.tag()))
        s.setTag(STRtagOs);  // no set to convert from: the bytes are taken as OS text
    const unsigned char* c = s.chars();
    int end = s.length();
    int first = end;
    // Stopping at 1 keeps the first character even when it is a digit: "123" answers 23 and leaves
    // "1".
    while (first > 1 && c[first - 1] >= '0' && c[first - 1] <= '9')
        --first;
    if (first == end)
        return 0;
    int64_t value = 0;
    // Further digits are ignored once the value reaches 100000000000, so a long run cannot
    // overflow 64 bits; the return then limits it to INT32_MAX.
    for (int i = first; i < end; ++i)
        value = value < 100000000000LL ? value * 10 + (c[i] - '0') : value;
    while (first > 1 && c[first - 1] == ' ')
        --first;
    s.setLength(first);
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

bool CHRSETisAlpha(unsigned char ch, int tag)
{
    if (!CHRSETisCharset(tag))
        return false;
    // The ranges and codes below are OS bytes, so an internal character must be mapped first.
    if (tag == STRtagInternal)
        ch = CHRSETmapToOs().mapChar(ch);
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return true;
    // The accented and special letters outside ASCII. From 0xC0 up all are letters except 0xD7 and
    // 0xF7, the multiplication and division signs.
    switch (ch) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA: return true;
    default: return ch >= 0xC0 && ch != 0xD7 && ch != 0xF7;
    }
}

// Positions count from 1 and 0 means not found. "&Open", a TAB and "Ctrl+O" become "Open".
void MENUcleanItemText(strxxx& s)
{
    int amp = s.pos('&', STRtagNeutral);
    if (amp)
        s.deleet(amp, 1);
    // Searched after the deletion, which may have moved the TAB one place to the left.
    int tab = s.pos('\t', STRtagNeutral);
    if (tab)
        s.setLength(tab - 1);
}

// A comma wins even when a slash comes earlier: "a/b,c" gives 4.
int STRfindListSeparator(const strxxx& s)
{
    int comma = s.pos(',', STRtagNeutral);
    return comma ? comma : s.pos('/', STRtagNeutral);
}

bool STRisListSeparator(int position, const strxxx& s)
{
    // Positions outside the text, 0 included, answer false, so a failed search result can be
    // passed in directly.
    if (position < 1 || position > s.length())
        return false;
    unsigned char c = s.chars()[position - 1];
    return c == ',' || c == '/';
}

void SYSstampTextAt(strxxx& s, std::time_t when)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t;
    localtime_r(&when, &t);
    char buf[64];
    // The day is padded to three places, which also supplies the space after the month: "Jul  4"
    // but "Jun 30". The closing blank parts the stamp from the old text.
    int n = std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d ", days[t.tm_wday % 7],
                          months[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    str80 stamp;
    stamp.set(buf, n, STRtagNeutral);
    s.insert(stamp, 1);
}

void SYSstampText(strxxx& s) { SYSstampTextAt(s, std::time(nullptr)); }

bool STRsameNoCase(std::string_view a, std::string_view b)
{
    // Equal lengths are settled first, so one index serves both texts below.
    if (a.size() != b.size())
        return false;
    // toupper is undefined for negative values, so bytes from 0x80 up go through unsigned char.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
