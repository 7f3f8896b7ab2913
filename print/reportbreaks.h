// print/reportbreaks: when a report's sort field counts as changed. Each of a sort field's two
// requests (subtotals, new page) groups values before comparing them: text by its leading
// characters, numbers by intervals from a start, dates by slot of the day, day, week, month,
// quarter, ... or by fiscal period. Two values in one group are "the same".
#pragma once

#include <cstdint>

#include "core/datestamp.h"

class fldval;

// A break criterion: for text the number of leading characters (0 means 70); for dates a
// grouping code 1 to 20 (0 a plain comparison); for numbers the interval (0 plain) with start.
struct REPcriterion {
    bool enabled = false;
    double amount = 0;
    double start = 0;
};

// Date grouping codes.
inline constexpr int REPgroupSecond = 1;
inline constexpr int REPgroupHalfDay = 6;
inline constexpr int REPgroupDay = 7;
inline constexpr int REPgroupWeek = 8;
inline constexpr int REPgroupFortnight = 9;
inline constexpr int REPgroupLibraryWeek = 10;
inline constexpr int REPgroupLibraryFortnight = 11;
inline constexpr int REPgroupMonth = 12;
inline constexpr int REPgroupCentury = 16;
inline constexpr int REPgroupFiscalMonth = 17;
inline constexpr int REPgroupFiscalYear = 20;

// What date grouping needs of the run and the report's library.
struct REPbreakContext {
    // Weeks and fortnights of codes 8 and 9 count from the first day tested in the run.
    std::int32_t weekReference = 0;
    bool captureReference = true;
    bool hasLibrary = false;
    int firstDayOfWeek = 0;  // 0 Sunday ... 6 Saturday
    // A fiscal year runs from the day after this one; day 0 of month 1 makes it the calendar year.
    int fiscalMonth = 1;
    int fiscalDay = 0;
};

// floor((x - start) / amount), or the ceiling with roundUp; false when the amount is 0.
bool REPgroupIndex(double x, double amount, double start, bool roundUp, std::int64_t& group);
std::int32_t REPsecondsOfDay(const datestamptype& date);
std::int32_t REPmonthNumber(const datestamptype& date);
// 1, 3, 6, 12 or 1200 months for codes 12 to 20; 0 outside.
int REPmonthGroupSize(int code);
// The fiscal period of a date with periods of size months, the year starting on day of month.
std::int64_t REPfiscalIndex(const datestamptype& date, int size, int month, int day);
// Whether two dates fall in one group of the code (1 to 20).
bool REPdateGroupEqual(int code, const datestamptype& a, const datestamptype& b, REPbreakContext& context);
// Whether the two values are the same under the criterion.
bool REPbreakTest(const REPcriterion& criterion, std::int32_t type, bool descending, bool ignoreCase, fldval& a,
                  fldval& b, REPbreakContext& context);
