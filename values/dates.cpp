// Dates and times: calendar arithmetic, the date format language, formatting,
// parsing and date numbers.
#include "values/dates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/charmap.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "values/services.h"
#include "values/settings.h"

namespace {

// Month lengths as characters less "$": 31, 28, 31, 30, ...
constexpr char monthChars[] = "C@CBCBCCBCBC";

constexpr int bitHundredths = 0, bitSeconds = 1, bitMinutes = 2, bitHours = 3, bitDay = 4, bitMonth = 5, bitYear = 6;

// Component bits of each code.
constexpr unsigned char codeBits[21] = {
    0,    0x40, 0x40, 0x40,  // years
    0x20, 0x20, 0x20,        // months
    0x10, 0x10,              // days
    0x70, 0x70,              // weekdays
    0x08, 0x08, 0x04, 0x02, 0x01,
    0,                       // AM/PM
    0x70, 0x70, 0x70, 0x70,  // weekday words, day of year, weeks
};

bool isLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Division rounding down: the same as C's for years from 1 on, and a calendar without gaps before
// them (truncation would leave days that no stamp has, and stamps of days past their month).
std::int32_t floorDiv(std::int32_t a, std::int32_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

std::int32_t dayNumberOf(int year, int month, int day)
{
    std::int32_t y = year, m = month + 1;
    if (month <= 2) {
        y = year - 1;
        m = month + 13;
    }
    return (m * 306) / 10 - floorDiv((floorDiv(y, 100) + 1) * 3, 4) + floorDiv(y * 1461, 4) - 694388 + day;
}

// ---- texts: the twenty code texts and the ordinal suffixes --------------------------------

struct dateTexts {
    std::array<str15, 21> codes;
    str255 ordinals;
};

const dateTexts& texts()
{
    static dateTexts t;
    static std::once_flag once;
    std::call_once(once, [] {
        for (int code = 1; code <= 20; ++code) {
            str255 text;
            RESloadStringConv(16008 + code, text, STRtagInternal);
            if (int tilde = text.pos('~', STRtagInternal); tilde > 0)
                text.deleet(1, tilde);
            int cut = text.length();
            for (int i = 0; i < text.length(); ++i)
                if (text.chars()[i] == ' ' || text.chars()[i] == '=') {
                    cut = i;
                    break;
                }
            t.codes[code].set(text.chars(), std::min(cut, 15), STRtagInternal);
        }
        RESloadStringConv(720, t.ordinals, STRtagInternal);
    });
    return t;
}

// ---- formatting helpers --------------------------------------------------------------------

void appendNumber(strxxx& out, std::int32_t n, int digits)
{
    char buf[16];
    int len = std::snprintf(buf, sizeof buf, "%0*d", digits, static_cast<int>(n));
    out.concat(buf, len, STRtagNeutral);
}

void appendText(strxxx& out, const char* text) { out.concat(text, static_cast<int>(std::strlen(text)), STRtagNeutral); }

void appendWord(strxxx& out, int item)
{
    str80 word;
    LOCgetItem(item, word, STRtagInternal, false);
    out.concat(word);
}

// The suffix of day n from the ordinal text: "$" followed by the number (and
// no further digit), up to the next "$"; otherwise the text before the first "$".
void appendOrdinal(strxxx& out, int n)
{
    const strxxx& t = texts().ordinals;
    const unsigned char* p = t.chars();
    int len = t.length();
    char num[8];
    int nl = std::snprintf(num, sizeof num, "%d", n);
    int first = len;
    for (int i = 0; i < len; ++i) {
        if (p[i] != '$')
            continue;
        first = std::min(first, i);
        if (i + nl < len && std::memcmp(p + i + 1, num, static_cast<std::size_t>(nl)) == 0 &&
            !(i + 1 + nl < len && p[i + 1 + nl] >= '0' && p[i + 1 + nl] <= '9')) {
            int s = i + 1 + nl, e = s;
            while (e < len && p[e] != '$')
                ++e;
            out.concat(p + s, e - s, t.tag());
            return;
        }
    }
    out.concat(p, first, t.tag());
}

// The format text without its closing mask and end byte, and without a
// trailing century base and the blanks before it.
int visibleLength(const strxxx& format)
{
    int n = format.length();
    if (DATEisCompiled(format))
        n -= 2;
    const unsigned char* p = format.chars();
    if (n >= 4 && std::all_of(p + n - 4, p + n, [](unsigned char c) { return c >= '0' && c <= '9'; })) {
        n -= 4;
        while (n > 0 && p[n - 1] == ' ')
            --n;
    }
    return n;
}

// The century base year written at the end of a format, or 0.
int formatCenturyBase(const strxxx& format)
{
    int n = format.length() - (DATEisCompiled(format) ? 2 : 0);
    const unsigned char* p = format.chars();
    if (n < 4 || !std::all_of(p + n - 4, p + n, [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return (p[n - 4] - '0') * 1000 + (p[n - 3] - '0') * 100 + (p[n - 2] - '0') * 10 + (p[n - 1] - '0');
}

bool hasCode(const strxxx& format, int code)
{
    int n = visibleLength(format);
    return std::memchr(format.chars(), code, static_cast<std::size_t>(n)) != nullptr;
}

}  // namespace

// ---- calendar ---------------------------------------------------------------------------------

int DATEmonthLength(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeap(year))
        return 29;
    return monthChars[month - 1] - '$';
}

std::int32_t DATEdayNumber(const datestamptype& stamp)
{
    if (!stamp.hasDate || stamp.month == 0)
        return -10000000;
    return dayNumberOf(stamp.year, stamp.month, stamp.day);
}

void DATEfromDayNumber(std::int32_t n, datestamptype& stamp)
{
    if (n < -9999999) {
        std::memset(&stamp, 0, sizeof stamp);
        return;
    }
    if (n >= 10000000) {
        stamp.year = 9999;
        stamp.month = 12;
        stamp.day = 31;
        return;
    }
    std::int32_t y = floorDiv(4 * n + 2776000, 1461);
    while (y > -32767 && dayNumberOf(y - 1, 12, 31) >= n)
        --y;
    while (dayNumberOf(y, 12, 31) < n) {
        if (++y > 9999) {
            stamp.year = 9999;
            stamp.month = 12;
            stamp.day = 31;
            return;
        }
    }
    int month = 12 - (dayNumberOf(y, 12, 31) - n) / 31;
    month = std::clamp(month, 1, 12);
    while (month > 1 && dayNumberOf(y, month, 1) > n)
        --month;
    stamp.year = static_cast<std::int16_t>(y);
    stamp.month = static_cast<std::uint8_t>(month);
    stamp.day = static_cast<std::uint8_t>(n - dayNumberOf(y, month, 1) + 1);
}

int DATEdayOfWeek(std::int32_t dayNumber)
{
    std::int64_t n = static_cast<std::int64_t>(dayNumber) + 420;
    if (n >= 10000000)
        return 1;
    return static_cast<int>(((n % 7) + 7) % 7) + 1;
}

int DATEdayOfYear(const datestamptype& stamp)
{
    int d = stamp.day;
    for (int m = 1; m < stamp.month && m <= 12; ++m)
        d += DATEmonthLength(stamp.year, m);
    return d;
}

bool DATEsetDayOfYear(datestamptype& stamp, int n)
{
    if (n < 1 || n > (isLeap(stamp.year) ? 366 : 365))
        return false;
    int month = 1;
    while (n > DATEmonthLength(stamp.year, month)) {
        n -= DATEmonthLength(stamp.year, month);
        ++month;
    }
    stamp.month = static_cast<std::uint8_t>(month);
    stamp.day = static_cast<std::uint8_t>(n);
    return true;
}

// Weeks run from Sunday to Saturday; week 1 holds the 1st of January. The day of the week of the
// 1st is taken from its day number, so that a leap year's extra day counts from its 29 February
// on, not from its first day, and a year that begins on a Monday starts week 2 on its first Sunday.
int DATEweekOfYear(const datestamptype& stamp)
{
    datestamptype first = stamp;
    first.month = 1;
    first.day = 1;
    first.hasDate = 1;
    const int sinceSunday = DATEdayOfWeek(DATEdayNumber(first)) % 7;  // 0 Sunday ... 6 Saturday
    return (DATEdayOfYear(stamp) + sinceSunday - 1) / 7 + 1;
}

int DATEweekOfMonth(const datestamptype& stamp)
{
    datestamptype first = stamp;
    first.day = 1;
    return DATEweekOfYear(stamp) - DATEweekOfYear(first) + 1;
}

// ---- formats ------------------------------------------------------------------------------------

bool DATEisCompiled(const strxxx& format) { return format.length() >= 2 && format.chars()[format.length() - 1] == 1; }

int DATEformatMask(const strxxx& format) { return DATEisCompiled(format) ? format.chars()[format.length() - 2] : 0; }

void DATEcompileFormat(strxxx& format, bool expand)
{
    const dateTexts& t = texts();
    if (expand) {
        if (!DATEisCompiled(format))
            return;
        str255 text(format);
        text.setLength(text.length() - 2);
        for (int i = text.length() - 1; i >= 0; --i) {
            unsigned char c = text.chars()[i];
            if (c >= 1 && c <= 20) {
                text.deleet(i + 1, 1);
                text.insert(t.codes[c], i + 1);
            }
        }
        format = text;
        return;
    }
    format.convertCharset(STRtagInternal);
    if (DATEisCompiled(format))
        return;
    str255 text(format);
    unsigned mask = 0;
    for (int code = 1; code <= 20; ++code) {
        const strxxx& ct = t.codes[code];
        if (ct.isEmpty())
            continue;
        while (int p = text.pos(ct)) {
            text.deleet(p, ct.length());
            text.insert(static_cast<char>(code), p, STRtagInternal);
            mask |= codeBits[code];
        }
    }
    text.setLength(std::min(text.length(), 70));
    unsigned char tail[2] = {static_cast<unsigned char>(mask), 1};
    text.concat(tail, 2, text.tag());
    format = text;
}

void DATEdefaultFormat(int subtype, strxxx& out)
{
    if (subtype != 255 && subtype >= 8) {
        const FVALlibrary& lib = FVALlibraryServices();
        str255 text;
        if (lib.dateFormat && lib.dateFormat(subtype / 8, text) && !text.isEmpty()) {
            DATEcompileFormat(text, false);
            out = text;
            return;
        }
        FVALdefaultDateFormat(2, out);
        return;
    }
    int kind = subtype == 255 ? 4 : subtype & 7;
    int n = kind <= 2 ? 0 : kind == 6 ? 1 : kind == 7 ? 3 : 2;
    FVALdefaultDateFormat(n, out);
}

void DATEclearAbsentParts(datestamptype& s, const strxxx& format)
{
    int mask = DATEformatMask(format);
    auto has = [mask](int bit) { return (mask >> bit) & 1; };
    if (!has(bitHundredths)) {
        s.hundredths = 0;
        s.hasHundredths = 0;
    }
    if (!has(bitSeconds)) {
        s.second = 0;
        s.hasSeconds = 0;
    }
    if (!has(bitMinutes))
        s.minute = 0;
    if (!has(bitHours)) {
        s.hour = 0;
        if (!has(bitMinutes))
            s.hasTime = 0;
    }
    if (!has(bitDay)) {
        s.day = s.hasDate ? 1 : 0;
        if (!has(bitMonth) && !has(bitYear))
            s.hasDate = 0;
    }
    if (!has(bitMonth))
        s.month = s.hasDate ? 1 : 0;
    if (!has(bitYear))
        s.year = 0;
}

bool DATEfindMonthName(int firstWord, strxxx& word, int& month)
{
    str255 w(word);
    w.convertCharset(STRtagInternal);
    w.upper();
    for (int i = 0; i < 12; ++i) {
        str80 item;
        LOCgetItem(firstWord + i, item, STRtagInternal, false);
        item.upper();
        if (!item.isEmpty() && item.length() == w.length() &&
            std::memcmp(item.chars(), w.chars(), static_cast<std::size_t>(w.length())) == 0) {
            month = i + 1;
            word.set("", word.tag());
            return true;
        }
    }
    return false;
}

// ---- formatting ---------------------------------------------------------------------------------

void DATEformat(const datestamptype& s, const strxxx& format, strxxx& out)
{
    str80 compiled(format);
    if (!DATEisCompiled(compiled))
        DATEcompileFormat(compiled, false);
    int n = visibleLength(compiled);
    const unsigned char* p = compiled.chars();
    bool monthNumberShown = std::memchr(p, DATEcodeMonth, static_cast<std::size_t>(n)) != nullptr;
    bool fullDate = s.year != 0 && s.month != 0 && s.day != 0;
    int hour = s.hasTime ? s.hour : 0;
    int minute = s.hasTime ? s.minute : 0;
    bool printed = false;
    out.set("", STRtagInternal);
    for (int i = 0; i < n; ++i) {
        int c = p[i];
        if (c < 1 || c > 20) {
            out.concat(static_cast<char>(c), STRtagInternal);
            continue;
        }
        bool dateCode = c <= 10 || c == DATEcodeWeekdayShort;
        if (dateCode && !s.hasDate) {
            appendText(out, c == DATEcodeMonthShort || c == DATEcodeMonthName ? "000" : "00");
            continue;
        }
        std::int32_t dn = dayNumberOf(s.year, s.month, s.day);
        switch (c) {
        case DATEcodeYear2: appendNumber(out, s.year % 100, 2); break;
        case DATEcodeYear: appendNumber(out, s.year, 1); break;
        case DATEcodeCentury: appendNumber(out, s.year / 100, 2); break;
        case DATEcodeMonth: appendNumber(out, s.month, 2); break;
        case DATEcodeMonthShort: appendWord(out, 26 + std::clamp<int>(s.month, 1, 12)); break;
        case DATEcodeMonthName: appendWord(out, 38 + std::clamp<int>(s.month, 1, 12)); break;
        case DATEcodeDay: appendNumber(out, s.day, monthNumberShown ? 2 : 1); break;
        case DATEcodeDayOrdinal:
            appendNumber(out, s.day, 1);
            appendOrdinal(out, s.day);
            break;
        case DATEcodeWeekday: appendNumber(out, DATEdayOfWeek(dn), 1); break;
        case DATEcodeWeekdayName: appendWord(out, 19 + DATEdayOfWeek(dn)); break;
        case DATEcodeWeekdayShort: appendWord(out, 12 + DATEdayOfWeek(dn)); break;
        case DATEcodeHour: appendNumber(out, hour, 2); break;
        case DATEcodeHour12: appendNumber(out, hour % 12 == 0 ? 12 : hour % 12, 1); break;
        case DATEcodeMinute: appendNumber(out, minute, 2); break;
        case DATEcodeSecond: appendNumber(out, s.hasSeconds ? s.second : 0, 2); break;
        case DATEcodeHundredths: appendNumber(out, s.hasHundredths ? s.hundredths : 0, 2); break;
        case DATEcodeAmPm: appendWord(out, hour < 12 ? 51 : 52); break;
        case DATEcodeDayOfYear:
            if (fullDate)
                appendNumber(out, DATEdayOfYear(s), 3);
            else
                appendText(out, "000");
            break;
        case DATEcodeWeekOfYear:
            appendText(out, "wy-");
            if (fullDate)
                appendNumber(out, DATEweekOfYear(s), 2);
            else
                appendText(out, "??");
            break;
        case DATEcodeWeekOfMonth:
            appendText(out, "wm-");
            if (fullDate)
                appendNumber(out, DATEweekOfMonth(s), 1);
            else
                appendText(out, "?");
            break;
        }
        if (c == DATEcodeWeekOfYear || c == DATEcodeWeekOfMonth)
            printed = true;
        else if (c <= 10 || (c >= 17 && c <= 18))
            printed = printed || s.hasDate;
        else if (c == DATEcodeSecond)
            printed = printed || s.hasSeconds;
        else if (c == DATEcodeHundredths)
            printed = printed || s.hasHundredths;
        else
            printed = printed || s.hasTime;
    }
    if (!printed)
        out.set("", STRtagInternal);
}

// ---- parsing ------------------------------------------------------------------------------------

namespace {

struct parsedNumber {
    int value;
    bool joined;
    bool used;
};

// What the scan of a date text found.
struct dateScan {
    parsedNumber numbers[10];
    int count = 0;
    int monthWord = 0;  // 1 to 12 when a month word was read
    int ampm = 0;       // 1 AM, 2 PM
    int dayOfYear = 0;
};

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool matchesWord(const strxxx& word, int item)
{
    str80 w;
    LOCgetItem(item, w, STRtagInternal, false);
    w.upper();
    return !w.isEmpty() && w.length() == word.length() &&
           std::memcmp(w.chars(), word.chars(), static_cast<std::size_t>(w.length())) == 0;
}

void endWord(str80& word, dateScan& scan)
{
    if (word.isEmpty())
        return;
    int month;
    if (!scan.monthWord && (DATEfindMonthName(27, word, month) || DATEfindMonthName(39, word, month))) {
        scan.monthWord = month;
    } else if (!scan.ampm) {
        if (matchesWord(word, 51))
            scan.ampm = 1;
        else if (matchesWord(word, 52))
            scan.ampm = 2;
    }
    word.set("", STRtagInternal);
}

void scanText(const strxxx& text, bool code18, bool code19, bool code20, dateScan& scan)
{
    const unsigned char* t = text.chars();
    int len = text.length();
    auto at = [&](int i) -> unsigned char { return i < len ? CHRSETupperChar(t[i], STRtagInternal) : ' '; };
    str80 word(STRtagInternal);
    int number = 0, digits = 0;
    auto endNumber = [&](bool joined) {
        if (digits > 0 && scan.count < 10)
            scan.numbers[scan.count++] = {number, joined, false};
        number = digits = 0;
    };
    for (int i = 0; i <= len; ++i) {
        unsigned char c = at(i);
        if (isDigit(c)) {
            endWord(word, scan);
            if (code18 && digits == 0 && (i == 0 || !isDigit(at(i - 1))) && i + 2 < len && isDigit(at(i + 1)) &&
                isDigit(at(i + 2)) && !isDigit(at(i + 3))) {
                scan.dayOfYear = (c - '0') * 100 + (at(i + 1) - '0') * 10 + (at(i + 2) - '0');
                i += 2;
                continue;
            }
            number = number * 10 + (c - '0');
            if (++digits == 2)
                endNumber(i + 1 < len && isDigit(at(i + 1)) && i + 1 != len - 1);
            continue;
        }
        endNumber(false);
        if (c == 'W' && code19 && at(i + 1) == 'Y' && at(i + 2) == '-') {
            endWord(word, scan);
            i += 4;
            continue;
        }
        if (c == 'W' && code20 && at(i + 1) == 'M' && at(i + 2) == '-') {
            endWord(word, scan);
            i += 3;
            continue;
        }
        if (i < len && CHRSETinCharClass(c)) {
            if (word.length() < 80)
                word.concat(static_cast<char>(c), STRtagInternal);
            continue;
        }
        endWord(word, scan);
    }
}

// The first unused number from lo to hi, or -1.
int takeNumber(dateScan& scan, int lo, int hi, int& index)
{
    for (int i = 0; i < scan.count; ++i) {
        parsedNumber& n = scan.numbers[i];
        if (!n.used && n.value >= lo && n.value <= hi) {
            n.used = true;
            index = i;
            return n.value;
        }
    }
    index = -1;
    return -1;
}

int centuryBaseFor(int subtype, const strxxx& format)
{
    int kind = subtype == 255 ? 4 : subtype & 7;
    if (kind == DATEkind1900)
        return 1900;
    if (kind == DATEkind1980)
        return 1980;
    if (kind == DATEkind2000)
        return 2000;
    if (int base = formatCenturyBase(format))
        return base;
    int year = 0;
    const FVALlibrary& lib = FVALlibraryServices();
    if (lib.centuryBase && lib.centuryBase(year) && year > 0)
        return year;
    return 1980;
}

// What the codes of a format ask of a text.
struct formatNeeds {
    bool month = false, day = false;  // a month or a day code
    bool dayOfYear = false, weekOfYear = false, weekOfMonth = false;
    int centuryBase = 0;
};

// The parts read from a text: -1 for a part whose code found no number.
struct dateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
    bool hasDate = false, hasTime = false, hasSeconds = false, hasHundredths = false;
    bool monthAsNumber = false, yearRead = false;
    bool dayZero = false;  // the text gave 0 as the day
    bool anyAbsent = false;
};

// The clock, read once and only when a part is taken from today.
class clockReading {
public:
    const datestamptype& now()
    {
        if (!read_) {
            DATEnow(now_);
            read_ = true;
        }
        return now_;
    }

private:
    datestamptype now_{};
    bool read_ = false;
};

// The first unused number from lo to hi into part; false, the part -1 and the text short of a
// part, when there is none.
bool readPart(dateScan& scan, int lo, int hi, int& part, bool& anyAbsent)
{
    int index;
    part = takeNumber(scan, lo, hi, index);
    if (part < 0) {
        anyAbsent = true;
        return false;
    }
    return true;
}

// A year: two digits on the century base, or four from two numbers the text joins.
void readYear(dateScan& scan, const formatNeeds& f, int textLength, dateParts& p)
{
    int index;
    int need = 1 + (f.day ? 1 : 0) + (f.month && !scan.monthWord ? 1 : 0);
    int v = scan.count >= need ? takeNumber(scan, 0, 99, index) : -1;
    if (v < 0) {
        p.year = -1;
        p.anyAbsent = true;
        return;
    }
    bool noJoin = (textLength == 6 && f.month && f.day) || (textLength == 4 && (f.month || f.day));
    if (scan.numbers[index].joined && index + 1 < scan.count && !noJoin) {
        v = v * 100 + scan.numbers[index + 1].value;
        scan.numbers[index + 1].used = true;
    } else {
        int century = f.centuryBase / 100 * 100;
        v += v < f.centuryBase % 100 ? century + 100 : century;
    }
    p.year = v;
    p.yearRead = p.hasDate = true;
}

// Gives one code of the format its number.
void readCode(int code, const formatNeeds& f, int textLength, dateScan& scan, dateParts& p)
{
    switch (code) {
    case DATEcodeYear2:
    case DATEcodeYear: readYear(scan, f, textLength, p); break;
    case DATEcodeMonth:
    case DATEcodeMonthShort:
    case DATEcodeMonthName:
        if (scan.monthWord) {
            p.month = scan.monthWord;
            p.hasDate = true;
        } else if (readPart(scan, 1, 12, p.month, p.anyAbsent)) {
            p.monthAsNumber = p.hasDate = true;
        }
        break;
    case DATEcodeDay:
    case DATEcodeDayOrdinal:
        // A typed 0 is taken as the day (and refused later): skipped, the day would take the
        // next number, the first two digits of a four-digit year ("0 Mar 2020" as the 20th).
        if (readPart(scan, 0, 31, p.day, p.anyAbsent)) {
            p.hasDate = true;
            p.dayZero = p.day == 0;
        }
        break;
    case DATEcodeHour:
    case DATEcodeHour12:
        if (readPart(scan, 0, 23, p.hour, p.anyAbsent))
            p.hasTime = true;
        break;
    case DATEcodeMinute:
        if (readPart(scan, 0, 59, p.minute, p.anyAbsent))
            p.hasTime = true;
        break;
    case DATEcodeSecond:
        if (readPart(scan, 0, 59, p.second, p.anyAbsent))
            p.hasSeconds = true;
        break;
    case DATEcodeHundredths:
        if (readPart(scan, 0, 99, p.hundredths, p.anyAbsent))
            p.hasHundredths = p.hasSeconds = true;
        break;
    default: break;
    }
}

bool isYearCode(int code) { return code == DATEcodeYear2 || code == DATEcodeYear; }
bool isMonthCode(int code) { return code >= DATEcodeMonth && code <= DATEcodeMonthName; }
bool isDayCode(int code) { return code == DATEcodeDay || code == DATEcodeDayOrdinal; }

// Whether the text opens with a four-digit year and more numbers follow: a text in year, month,
// day order. Read in the order of a day-first or month-first format, its first two digits would
// become the day and the rest a two-digit year (2026-08-03 as the 20th of August 1926).
bool opensWithYear(const strxxx& format, const formatNeeds& f, int textLength, const dateScan& scan)
{
    bool noJoin = (textLength == 6 && f.month && f.day) || (textLength == 4 && (f.month || f.day));
    return !noJoin && scan.count >= 3 && scan.numbers[0].joined &&
           (hasCode(format, DATEcodeYear2) || hasCode(format, DATEcodeYear));
}

// The numbers of the text, taken in the order of the format's codes; a text that opens with a
// four-digit year gives its year, month and day first, in that order.
void readParts(const strxxx& format, const formatNeeds& f, int textLength, dateScan& scan, dateParts& p)
{
    const bool yearFirst = opensWithYear(format, f, textLength, scan);
    if (yearFirst) {
        readCode(DATEcodeYear, f, textLength, scan, p);
        if (f.month)
            readCode(DATEcodeMonth, f, textLength, scan, p);
        if (f.day)
            readCode(DATEcodeDay, f, textLength, scan, p);
    }
    int n = visibleLength(format);
    for (int i = 0; i < n; ++i) {
        int code = format.chars()[i];
        if (yearFirst && (isYearCode(code) || isMonthCode(code) || isDayCode(code)))
            continue;
        readCode(code, f, textLength, scan, p);
    }
}

// With a day-of-year or week code, what the text lacks comes from today: a day of the year gives
// month and day, and every part still 0 is today's. False for a day beyond the year.
bool fillFromToday(const formatNeeds& f, int dayOfYear, clockReading& clock, dateParts& p)
{
    if (f.dayOfYear && dayOfYear > 0 && (p.day <= 0 || p.month <= 0)) {
        datestamptype s{};
        s.year = static_cast<std::int16_t>(p.year > 0 ? p.year : clock.now().year);
        if (!DATEsetDayOfYear(s, dayOfYear))
            return false;
        p.year = s.year;
        p.month = s.month;
        p.day = s.day;
        p.hasDate = true;
    }
    if (f.dayOfYear || f.weekOfYear || f.weekOfMonth) {
        const datestamptype& c = clock.now();
        if (p.year == 0)
            p.year = c.year;
        if (p.month == 0)
            p.month = c.month;
        if (p.day == 0)
            p.day = c.day;
        if (p.hour == 0)
            p.hour = c.hour;
        if (p.minute == 0)
            p.minute = c.minute;
        if (p.second == 0)
            p.second = c.second;
        if (p.hundredths == 0)
            p.hundredths = c.hundredths;
    }
    return true;
}

// A date: day and month default to 1; a day its code found no number for is the number read as
// the year's last two digits or as the month; year and month still absent are today's. False
// for a day the month does not have, or a day typed as 0.
bool completeDate(clockReading& clock, dateParts& p)
{
    if (p.dayZero)
        return false;
    if (p.day == 0)
        p.day = 1;
    if (p.month == 0)
        p.month = 1;
    if (p.day < 0) {
        if (p.month < 0 && p.yearRead) {
            p.day = p.year % 100;
            p.year = -1;
        } else if (p.monthAsNumber) {
            p.day = p.month;
            p.month = -1;
        }
    }
    if (p.year < 0)
        p.year = clock.now().year;
    if (p.month < 0)
        p.month = clock.now().month;
    return p.day >= 1 && p.day <= DATEmonthLength(p.year, p.month);
}

// A time: absent parts are 0, and the hour follows the AM or PM word.
void completeTime(int ampm, dateParts& p)
{
    p.hour = std::max(p.hour, 0);
    p.minute = std::max(p.minute, 0);
    p.second = std::max(p.second, 0);
    p.hundredths = std::max(p.hundredths, 0);
    if (ampm == 1 && p.hour >= 12)
        p.hour -= 12;
    else if (ampm == 2 && p.hour <= 11)
        p.hour += 12;
}

void writeStamp(const dateParts& p, datestamptype& out)
{
    auto part = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v); };
    out.year = static_cast<std::int16_t>(p.hasDate ? p.year : std::max(p.year, 0));
    out.month = part(p.month);
    out.day = part(p.day);
    out.hour = part(p.hour);
    out.minute = part(p.minute);
    out.second = part(p.second);
    out.hundredths = part(p.hundredths);
    out.hasDate = p.hasDate;
    out.hasTime = p.hasTime;
    out.hasSeconds = p.hasSeconds;
    out.hasHundredths = p.hasHundredths;
}

}  // namespace

bool DATEparse(const strxxx& source, int subtype, const strxxx& fmt, datestamptype& out)
{
    std::memset(&out, 0, sizeof out);
    str255 text(source);
    if (!text.convertCharset(STRtagInternal))
        return false;
    str80 format(fmt);
    if (!DATEisCompiled(format))
        DATEcompileFormat(format, false);
    formatNeeds f;
    f.month = hasCode(format, 4) || hasCode(format, 5) || hasCode(format, 6);
    f.day = hasCode(format, 7) || hasCode(format, 8);
    f.dayOfYear = hasCode(format, 18);
    f.weekOfYear = hasCode(format, 19);
    f.weekOfMonth = hasCode(format, 20);
    f.centuryBase = centuryBaseFor(subtype, format);
    if (text.isEmpty())
        return true;

    dateScan scan;
    scanText(text, f.dayOfYear, f.weekOfYear, f.weekOfMonth, scan);
    dateParts p;
    readParts(format, f, text.length(), scan, p);
    clockReading clock;
    if (!fillFromToday(f, scan.dayOfYear, clock, p))
        return false;
    // When a code found no number, a number left over means the text does not fit the format.
    if (p.anyAbsent)
        for (int i = 0; i < scan.count; ++i)
            if (!scan.numbers[i].used)
                return false;
    if (p.hasDate && !completeDate(clock, p))
        return false;
    if (p.hasTime || p.hasSeconds)
        completeTime(scan.ampm, p);
    writeStamp(p, out);
    return true;
}

// ---- date numbers -------------------------------------------------------------------------------

namespace {

// Finest and coarsest component bit of a mask (no bits: day and year).
void maskRange(int mask, int& finest, int& coarsest)
{
    if ((mask & 0x7f) == 0) {
        finest = bitDay;
        coarsest = bitYear;
        return;
    }
    finest = 0;
    while (!((mask >> finest) & 1))
        ++finest;
    coarsest = 6;
    while (!((mask >> coarsest) & 1))
        --coarsest;
}

constexpr int timeUnit[4] = {100, 60, 60, 24};  // hundredths, seconds, minutes, hours

// Divides a whole number x by unit, rounding down: r from 0 to unit - 1, exact for every finite x
// (for numbers beyond what a stamp can show, q is x / unit as near as a double holds it).
void divideDown(double x, int unit, double& q, double& r)
{
    r = std::fmod(x, unit);
    if (r < 0)
        r += unit;
    q = std::floor((x - r) / unit);
}

}  // namespace

double DATEtoNumber(const datestamptype& s, const strxxx& format)
{
    int finest, coarsest;
    maskRange(DATEformatMask(format), finest, coarsest);
    double date = 0;
    if (coarsest >= bitDay && s.hasDate && s.month != 0) {
        if (finest <= bitDay)
            date = dayNumberOf(s.year, s.month, s.day);
        else if (finest == bitYear)
            date = s.year;
        else
            date = s.year * 12.0 + s.month - 1;
    }
    if (finest > bitHours)
        return date;
    const int values[4] = {s.hundredths, s.second, s.minute, s.hour};
    int top = std::min(coarsest, bitHours);
    double time = 0, perDay = 1;
    for (int part = bitHours; part >= finest; --part) {
        perDay *= timeUnit[part];
        if (part <= top)
            time = time * timeUnit[part] + values[part];
    }
    return date == 0 ? time : date * perDay + time;
}

void DATEfromNumber(double number, const strxxx& format, datestamptype& s)
{
    std::memset(&s, 0, sizeof s);
    if (!std::isfinite(number))
        return;
    int finest, coarsest;
    maskRange(DATEformatMask(format), finest, coarsest);
    double rest = std::floor(number);
    if (finest <= bitHours) {
        std::uint8_t* parts[4] = {&s.hundredths, &s.second, &s.minute, &s.hour};
        for (int part = finest; part <= bitHours; ++part) {
            double q, r;
            divideDown(rest, timeUnit[part], q, r);
            *parts[part] = static_cast<std::uint8_t>(r);
            rest = q;
        }
        s.hasTime = 1;
        if (finest <= bitSeconds)
            s.hasSeconds = 1;
        if (finest <= bitHundredths)
            s.hasHundredths = 1;
    }
    if (coarsest < bitDay)
        return;
    s.hasDate = 1;
    if (finest <= bitDay) {
        DATEfromDayNumber(static_cast<std::int32_t>(std::clamp(rest, -1e8, 1e8)), s);
        if (rest < -9999999)
            s.hasDate = 0;
    } else if (finest == bitMonth) {
        double y, m;
        divideDown(rest, 12, y, m);
        s.month = static_cast<std::uint8_t>(m + 1);
        s.year = static_cast<std::int16_t>(std::clamp(y, -32768.0, 9999.0));
        s.day = 1;
    } else {
        s.year = static_cast<std::int16_t>(std::clamp(rest, -32768.0, 9999.0));
        s.month = 1;
        s.day = 1;
    }
    if (s.year >= 10000)
        s.year = 9999;
}
