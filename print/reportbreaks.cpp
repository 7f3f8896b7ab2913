// print/reportbreaks: grouping of sort values for the break tests of a report.
#include "print/reportbreaks.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/strings.h"
#include "print/prinums.h"
#include "values/dates.h"
#include "values/fldval.h"

namespace {

// Seconds per slot, indexed by code - 1, so the entries must stay in step with the codes
// REPgroupSecond to REPgroupHalfDay. Code 3 gives 900: 10:14:59 (second 36899) is in slot 40 and
// 10:15:00 (second 36900) in slot 41.
constexpr int slotSeconds[] = {1, 60, 900, 1800, 3600, 43200};
constexpr int defaultTextLength = 70;

// Rounds down for negative numerators too: -1 / 7 truncates to 0 and the step down makes it -1.
// Without that, the days just before a week reference would share group 0 with the week that
// starts on it.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The text of a value for comparing its leading characters: NULL reads as the NULL text.
std::string comparedText(fldval& v)
{
    str255 t;
    if (v.isNull())
        ERRgetText(REPtextNull, nullptr, t);
    else
        v.getChar(t);
    return std::string(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
}

bool sameLeadingText(fldval& a, fldval& b, double amount, bool ignoreCase)
{
    // The length is truncated before the test, so 0.5 also falls back to the default. With a
    // length of 3, "Smith" and "Smiley" are the same and "Smythe" differs.
    int n = int(amount);
    if (n <= 0)
        n = defaultTextLength;
    std::string x = comparedText(a).substr(0, std::size_t(n));
    std::string y = comparedText(b).substr(0, std::size_t(n));
    if (ignoreCase) {
        std::transform(x.begin(), x.end(), x.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        std::transform(y.begin(), y.end(), y.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    }
    return x == y;
}

bool isNumberType(std::int32_t type) { return type == fftSequence || type == fftNumber || type == fftInteger; }

// The day number of a day on which weeks begin, for the library's first day of the week (0 based
// from Sunday): weeks are counted from it whatever day the day numbers start on.
std::int32_t weekStartDay(int firstDayOfWeek)
{
    // Any setting outside 1 to 6, 0 included, means Sunday. The loop tries days 0 to 5; when none
    // of them fits, day 6 is the one weekday left.
    const int wanted = firstDayOfWeek >= 1 && firstDayOfWeek <= 6 ? firstDayOfWeek : 7;  // 1 Monday ... 7 Sunday
    std::int32_t d = 0;
    while (d < 6 && DATEdayOfWeek(d) != wanted)
        ++d;
    return d;
}

}  // namespace

// With an interval of 10 from 0, 25 is in group 2 rounding down and 3 rounding up. 20 is in group
// 2 either way, so rounding up puts it with 11 to 19 instead of 21 to 29. A zero amount leaves
// group untouched.
bool REPgroupIndex(double x, double amount, double start, bool roundUp, std::int64_t& group)
{
    if (amount == 0)
        return false;
    const double q = (x - start) / amount;
    group = std::int64_t(roundUp ? std::ceil(q) : std::floor(q));
    return true;
}

std::int32_t REPsecondsOfDay(const datestamptype& d)
{
    std::int32_t s = 0;
    if (d.hasTime)
        s = d.hour * 3600 + d.minute * 60;
    if (d.hasSeconds)
        s += d.second;
    return s;
}

std::int32_t REPmonthNumber(const datestamptype& d) { return std::int32_t(d.year) * 12 + d.month; }

int REPmonthGroupSize(int code)
{
    switch (code) {
    case 12: case 17: return 1;
    case 13: case 18: return 3;
    case 14: case 19: return 6;
    case 15: case 20: return 12;
    case 16: return 1200;
    default: return 0;
    }
}

// With a start of month 4, day 5 and size 12, 5 April 2024 gives c = 24299, period 2024; 6 April
// passes the start day, so c becomes 24300, period 2025. With size 1 the remainder is always 0, so
// every month is split at the start day.
std::int64_t REPfiscalIndex(const datestamptype& d, int size, int month, int day)
{
    std::int64_t c = std::int64_t(d.year) * 12 + d.month - month + 11;
    // A date of the first month of a period belongs to the period before until the start day.
    if ((c + 1) % size == 0 && d.day > day)
        ++c;
    return floorDiv(c, size);
}

bool REPdateGroupEqual(int code, const datestamptype& a, const datestamptype& b, REPbreakContext& context)
{
    if (code >= REPgroupSecond && code <= REPgroupHalfDay) {
        // Days are compared when both values have one, so plain times group by time alone. If
        // either value lacks a time, the slot test is skipped and they count as the same.
        if (a.hasDate && b.hasDate && DATEdayNumber(a) != DATEdayNumber(b))
            return false;
        if (a.hasTime && b.hasTime) {
            const int slot = slotSeconds[code - 1];
            return REPsecondsOfDay(a) / slot == REPsecondsOfDay(b) / slot;
        }
        return true;
    }
    const std::int32_t da = DATEdayNumber(a), db = DATEdayNumber(b);
    switch (code) {
    case REPgroupDay: return da == db;
    case REPgroupWeek:
    case REPgroupFortnight: {
        // The first date tested anchors the weeks, so the tests of a run must share one context; a
        // fresh one would move the week boundaries.
        if (context.captureReference) {
            context.weekReference = da;
            context.captureReference = false;
        }
        const int span = code == REPgroupWeek ? 7 : 14;
        return floorDiv(da - context.weekReference, span) == floorDiv(db - context.weekReference, span);
    }
    case REPgroupLibraryWeek:
    case REPgroupLibraryFortnight: {
        if (!context.hasLibrary)
            return true;
        const int span = code == REPgroupLibraryWeek ? 7 : 14;
        const std::int32_t w = weekStartDay(context.firstDayOfWeek);
        return floorDiv(da - w, span) == floorDiv(db - w, span);
    }
    default: break;
    }
    const int size = REPmonthGroupSize(code);
    if (size == 0)
        return true;
    // Months count from 1, so 1 is taken off before dividing: December 2023 gives 24287 / 12 =
    // 2023 and January 2024 gives 24288 / 12 = 2024. Without it December would join the next year.
    if (code < REPgroupFiscalMonth)
        return floorDiv(REPmonthNumber(a) - 1, size) == floorDiv(REPmonthNumber(b) - 1, size);
    if (!context.hasLibrary)
        return true;
    return REPfiscalIndex(a, size, context.fiscalMonth, context.fiscalDay) ==
           REPfiscalIndex(b, size, context.fiscalMonth, context.fiscalDay);
}

// True means no break, which is also the answer for a disabled criterion and for grouped dates or
// numbers that can't be read. Case matters to text alone and direction to number intervals alone;
// dates with code 0 and numbers with interval 0 fall through to the plain comparison at the end.
bool REPbreakTest(const REPcriterion& c, std::int32_t type, bool descending, bool ignoreCase, fldval& a, fldval& b,
                  REPbreakContext& context)
{
    if (!c.enabled)
        return true;
    if (type == fftDate) {
        const int code = int(c.amount);
        if (code != 0) {
            datestamptype x{}, y{};
            bool okA = false, okB = false;
            a.getDate(x, 255, okA);
            b.getDate(y, 255, okB);
            if (!okA || !okB)
                return true;
            return REPdateGroupEqual(code, x, y, context);
        }
    } else if (!isNumberType(type)) {
        return sameLeadingText(a, b, c.amount, ignoreCase);
    } else if (c.amount != 0) {
        int places = 0;
        bool okA = false, okB = false;
        const double x = a.getNum(places, okA), y = b.getNum(places, okB);
        if (!okA || !okB)
            return true;
        std::int64_t gx = 0, gy = 0;
        REPgroupIndex(x, c.amount, c.start, descending, gx);
        REPgroupIndex(y, c.amount, c.start, descending, gy);
        return gx == gy;
    }
    return a.compare(b) == 0;
}
