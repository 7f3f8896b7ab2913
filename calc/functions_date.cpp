// Built-in functions on dates and times: conversion with a display format, the parts of a date
// (integers that carry their own display text), moving by months, and the time-zone questions
// answered by the web-service hook task. See functions.h.
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/calctexts.h"
#include "calc/errnums.h"
#include "calc/functions.h"
#include "calc/services.h"
#include "core/datestamp.h"
#include "core/locale.h"
#include "core/strings.h"
#include "values/dates.h"

namespace {

// 20, 35: the value as a date (or time) with the format given, or the default of subtype 1 (6).
int asDate(CALCcall& c)
{
    fldvalbuf& first = c.result();
    str80 format;
    int subtype;
    if (c.has(1)) {
        std::string& f = CALCscratch(0);
        CALCtextOf(c.arg(1), f);
        format.set(f.data(), int(f.size()), STRtagInternal);
        DATEcompileFormat(format, false);
        subtype = FVALdefaultSubtype;
    } else {
        subtype = c.id() == 20 ? 1 : 6;
        DATEdefaultFormat(subtype, format);
    }
    first.setDateFormat(format);
    first.convToDate(subtype);
    datestamptype stamp{};
    bool ok = true;
    first.getDate(stamp, subtype == FVALdefaultSubtype ? 4 : subtype, ok);
    DATEclearAbsentParts(stamp, format);
    first.setDate(stamp, subtype);
    first.setDateFormat(format);
    return 0;
}

// The date part of a value; false when it has none.
bool dateOf(fldval& v, datestamptype& stamp)
{
    bool ok = true;
    std::memset(&stamp, 0, sizeof stamp);
    if (v.isNull())
        return false;
    v.getDate(stamp, v.type() == fftDate ? v.subtype() : 1, ok);
    return stamp.hasDate && stamp.month >= 1 && stamp.month <= 12;
}

void setWithText(fldvalbuf& v, int32_t number, const std::string& text)
{
    v.setLong(number);
    str255 t;
    t.set(text.data(), int(text.size()), STRtagInternal);
    v.setCachedText(t);
}

// The suffix of day d in text 720: what follows "$" and the day's digits up to the next "$", or
// the text before the first "$" when that does not occur.
std::string daySuffix(int day)
{
    str255 t;
    CALCloadText(720, t);
    std::string text(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    std::string key = "$" + std::to_string(day);
    size_t at = text.find(key);
    if (at == std::string::npos)
        return text.substr(0, text.find('$'));
    size_t from = at + key.size();
    size_t to = text.find('$', from);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string localeWord(int item)
{
    str255 t;
    LOCgetItem(item, t, STRtagInternal, false);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string digits(int value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// 27, 28, 29, 36, 73: a part of the date that carries its display text.
int datePart(CALCcall& c)
{
    fldvalbuf& first = c.result();
    datestamptype s;
    if (!dateOf(first, s)) {
        setWithText(first, 0, std::string());
        return 0;
    }
    switch (c.id()) {
    case 27: setWithText(first, s.day, std::to_string(s.day) + daySuffix(s.day)); break;
    case 28: setWithText(first, s.month, localeWord(s.month + 38)); break;
    case 29: setWithText(first, s.year % 100, digits(s.year % 100, 2)); break;
    case 73: setWithText(first, s.year, digits(s.year, 4)); break;
    default: {
        int64_t n = int64_t(DATEdayNumber(s)) + 420;
        int weekday = n > 9999999 ? 1 : int(1 + ((n % 7) + 7) % 7);
        setWithText(first, weekday, localeWord(weekday + 19));
        break;
    }
    }
    return 0;
}

// 34: the date moved by n months, the day cut to the new month's length.
int addMonths(CALCcall& c)
{
    fldvalbuf& first = c.result();
    datestamptype s;
    int subtype = first.type() == fftDate ? first.subtype() : 1;
    if (!dateOf(first, s))
        return 0;
    int64_t n = c.has(1) ? CALCintegerOf(c.arg(1)) : 0;
    int64_t t = n + s.month + 12 * int64_t(s.year) - 1;
    if (t <= 0) {
        s.year = 0;
        s.month = 1;
        s.day = 1;
    } else if (t >= 120000) {
        s.year = 9999;
        s.month = 12;
        s.day = 31;
    } else {
        s.year = int16_t(t / 12);
        s.month = uint8_t(t % 12 + 1);
        int length = DATEmonthLength(s.year, s.month);
        if (s.day > length)
            s.day = uint8_t(length);
    }
    // The moved date keeps the display format the value had (date('...', 'Y-M-D') stays Y-M-D).
    str80 format;
    bool ownFormat = first.dateFormatValid();
    if (ownFormat)
        first.getDateFormat(format, subtype);
    first.setDate(s, subtype);
    if (ownFormat)
        first.setDateFormat(format);
    return 0;
}

// 190, 191, 196 to 198: the value handed to the web-service hook task.
int hookCall(CALCcall& c)
{
    const REFservices& server = REFserviceTable();
    int kind = c.id() == 190 ? 12 : c.id() == 191 ? 13 : c.id() - 181;
    fldvalbuf& first = c.result();
    if (c.id() <= 191) {
        datestamptype s;
        if (!dateOf(first, s)) {
            datestamptype now;
            DATEnow(now);
            bool ok = true;
            first.getDate(s, 4, ok);
            s.year = now.year;
            s.month = now.month;
            s.day = now.day;
            s.hasDate = 1;
            first.setDate(s, first.type() == fftDate ? first.subtype() : 4);
        }
    }
    if (!server.hookCall)
        return CALCerrNoHookTask;
    return server.hookCall(kind, first);
}

}  // namespace

void CALCaddDateFunctions(CALCfunction* t)
{
    t[20] = asDate;
    t[35] = asDate;
    t[34] = addMonths;
    for (int id : {27, 28, 29, 36, 73})
        t[id] = datePart;
    for (int id : {190, 191, 196, 197, 198})
        t[id] = hookCall;
}
