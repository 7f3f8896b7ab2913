/*
 * Parses a date, a time or both from text in one left-to-right pass over a shared position. The
 * helpers number and mark advance that position, and a text is accepted only if it ends exactly at
 * n. Each flag is set as its part is read, so after false the record may be partly filled.
 */
#include "dams/sqlite/stamptext.h"

namespace sqlitedam {

namespace {

// month must be 1 to 12, since it indexes the table; readStamp checks that first.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

bool readStamp(const char* t, int n, DAMdateStamp& out)
{
    out = DAMdateStamp{};
    int at = 0;
    auto number = [&](int digits, int low, int high, int& v) {
        v = 0;
        for (int k = 0; k < digits; ++k, ++at) {
            if (at >= n || t[at] < '0' || t[at] > '9')
                return false;
            v = v * 10 + (t[at] - '0');
        }
        return v >= low && v <= high;
    };
    auto mark = [&](char ch) { return at < n && t[at] == ch ? (++at, true) : false; };
    int a = 0, b = 0, c = 0;
    // The length test comes first so that t[4] exists; shorter texts such as "07:05" go straight
    // to the time.
    if (n >= 10 && t[4] == '-') {
        if (!number(4, 1, 9999, a) || !mark('-') || !number(2, 1, 12, b) || !mark('-') || !number(2, 1, 31, c))
            return false;
        // Another program may have written "2024-02-30": that is no date, not the 30th.
        if (c > daysInMonth(a, b))
            return false;
        out.year = int16_t(a);
        out.month = uint8_t(b);
        out.day = uint8_t(c);
        out.hasDate = 1;
        if (!mark(' ') && !mark('T'))
            return at == n;
    }
    if (!number(2, 0, 23, a) || !mark(':') || !number(2, 0, 59, b))
        return false;
    out.hour = uint8_t(a);
    out.minute = uint8_t(b);
    out.hasTime = 1;
    if (mark(':')) {
        if (!number(2, 0, 59, c))
            return false;
        out.second = uint8_t(c);
        out.hasSeconds = 1;
        if (mark('.')) {
            int digits = 0, hundredths = 0;
            // Digits past the second are passed over, not rounded: ".5" gives 50 and ".129" gives
            // 12.
            for (; at < n && t[at] >= '0' && t[at] <= '9'; ++at, ++digits)
                if (digits < 2)
                    hundredths = hundredths * 10 + (t[at] - '0');
            if (digits == 0)
                return false;
            out.hundredths = uint8_t(digits == 1 ? hundredths * 10 : hundredths);
            out.hasHundredths = 1;
        }
    }
    return at == n;
}

}  // namespace sqlitedam
