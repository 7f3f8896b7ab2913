// Dates and times: the calendar under `datestamptype`, the date format
// language, and the conversions of stamps to text, text to stamps and stamps
// to plain numbers and back (date arithmetic). Years run up to 9999.
//
// Day numbers count Gregorian days with 1901-01-01 as day 1.
//
// A date format is a text holding any of twenty codes, whose texts are the
// numbered texts 16009 to 16028 (loaded once). Compiled, every code becomes
// one byte (1 to 20), the text is cut to 70 bytes and followed by the mask of
// the components the codes show and a final byte 1; a compiled format is at
// most 72 bytes. Four digits at the end of the text (before those two bytes)
// give the century base for two-digit years; they are not shown.
// Mask bits: 0 hundredths, 1 seconds, 2 minutes, 3 hours, 4 day, 5 month, 6 year.
#pragma once

#include <cstdint>

#include "core/datestamp.h"

class strxxx;

// Code numbers of the format language.
enum : int {
    DATEcodeYear2 = 1,  // year, last two digits
    DATEcodeYear = 2,   // year, all digits
    DATEcodeCentury = 3,
    DATEcodeMonth = 4,       // month number, two digits
    DATEcodeMonthShort = 5,  // three-letter month word
    DATEcodeMonthName = 6,
    DATEcodeDay = 7,
    DATEcodeDayOrdinal = 8,  // day and its ordinal suffix
    DATEcodeWeekday = 9,     // 1 to 7, Monday = 1
    DATEcodeWeekdayName = 10,
    DATEcodeHour = 11,    // 0 to 23
    DATEcodeHour12 = 12,  // 1 to 12
    DATEcodeMinute = 13,
    DATEcodeSecond = 14,
    DATEcodeHundredths = 15,
    DATEcodeAmPm = 16,
    DATEcodeWeekdayShort = 17,
    DATEcodeDayOfYear = 18,
    DATEcodeWeekOfYear = 19,
    DATEcodeWeekOfMonth = 20,
};

// Date kinds: the low three bits of a date subtype. The three short-date kinds read a two-digit
// year on their own century; the others on the format's or the library's.
enum : int {
    DATEkind1900 = 0,      // two-digit years 1900 to 1999
    DATEkind1980 = 1,      // 1980 to 2079
    DATEkind2000 = 2,      // 2000 to 2099
    DATEkindDateTime = 4,  // a date with its time
    DATEkindTime = 6,
};

// ---- calendar ----------------------------------------------------------------------
int DATEmonthLength(int year, int month);
// -10000000 for a stamp without has-date or without a month.
std::int32_t DATEdayNumber(const datestamptype& stamp);
// Sets year, month and day (the caller sets has-date). Below -9999999 the
// whole stamp is cleared; beyond 9999 the date is held at 9999-12-31.
void DATEfromDayNumber(std::int32_t n, datestamptype& stamp);
int DATEdayOfWeek(std::int32_t dayNumber);  // 1 = Monday ... 7 = Sunday
int DATEdayOfYear(const datestamptype& stamp);
// Month and day from a day of the stamp's year; false for n below 1 or beyond the year.
bool DATEsetDayOfYear(datestamptype& stamp, int n);
int DATEweekOfYear(const datestamptype& stamp);
int DATEweekOfMonth(const datestamptype& stamp);

// ---- formats ---------------------------------------------------------------------------
// Compiles the text in place (a compiled text is left alone), or with expand
// turns a compiled format back into its text.
void DATEcompileFormat(strxxx& format, bool expand);
bool DATEisCompiled(const strxxx& format);
// The component mask of a compiled format (0 when it is not compiled).
int DATEformatMask(const strxxx& format);
// The compiled default format for a date subtype (255 counts as kind 4;
// 8 and up name a format of the running method's library).
void DATEdefaultFormat(int subtype, strxxx& out);
// Zeroes the parts of the stamp that the format does not show.
void DATEclearAbsentParts(datestamptype& stamp, const strxxx& format);
// Compares word (upper-cased) with the twelve locale words from firstWord;
// month gets 1 to 12 and word is emptied when found.
bool DATEfindMonthName(int firstWord, strxxx& word, int& month);

// ---- conversions -------------------------------------------------------------------------
// Stamp to text (internal character set) through a compiled format.
void DATEformat(const datestamptype& stamp, const strxxx& format, strxxx& out);
// Text to stamp, tolerant of order and separators; false (zero stamp) when invalid.
bool DATEparse(const strxxx& text, int subtype, const strxxx& format, datestamptype& out);
// A stamp as a number in the units of the format's finest component, and back.
double DATEtoNumber(const datestamptype& stamp, const strxxx& format);
void DATEfromNumber(double number, const strxxx& format, datestamptype& out);
