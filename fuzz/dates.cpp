// Date formats and date texts from libraries, methods and data: a format compiled and expanded,
// texts parsed through it, and stamps of any bytes (as damaged rows give them) formatted, turned
// into numbers and back.
//
// Input: a subtype byte, the format's length (one byte), the format, the text's length (one byte),
// the text, 12 bytes of a stamp, 8 bytes of a number.
#include <cstring>

#include "core/strings.h"
#include "fuzz/harness.h"
#include "values/dates.h"

namespace {

// A stamp with every part it has in range. The year is held at 9999 only for numbers: a text read
// with a century base near 9999 may name the next century.
void checkStamp(const datestamptype& s, bool fromNumber)
{
    if (s.hasDate) {
        FUZZcheck(s.month >= 1 && s.month <= 12);
        FUZZcheck(s.day >= 1 && s.day <= DATEmonthLength(s.year, s.month));
        FUZZcheck(!fromNumber || s.year <= 9999);
    }
    if (s.hasTime)
        FUZZcheck(s.hour < 24 && s.minute < 60);
    if (s.hasSeconds)
        FUZZcheck(s.second < 60);
    if (s.hasHundredths)
        FUZZcheck(s.hundredths < 100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int subtype = in.byte();
    const std::string_view formatText = in.take(in.byte());
    const std::string_view text = in.take(in.byte());
    datestamptype stamp;
    std::memset(&stamp, 0, sizeof stamp);
    const std::string_view raw = in.take(sizeof stamp);
    std::memcpy(&stamp, raw.data(), raw.size());
    const double number = in.number();

    str80 format;
    format.set(formatText.data(), static_cast<int>(formatText.size()), STRtagInternal);
    const bool givenCompiled = DATEisCompiled(format);  // taken as it is
    DATEcompileFormat(format, false);
    FUZZcheck(givenCompiled || format.length() <= 72);
    str80 expanded = format;
    DATEcompileFormat(expanded, true);
    str80 fallback;
    DATEdefaultFormat(subtype, fallback);

    str255 parsedText;
    parsedText.set(text.data(), static_cast<int>(text.size()), subtype & 1 ? STRtagOs : STRtagInternal);
    for (const str80* f : {&format, &fallback}) {
        datestamptype parsed;
        if (DATEparse(parsedText, subtype, *f, parsed))
            checkStamp(parsed, false);
        str255 shown;
        DATEformat(stamp, *f, shown);
        DATEtoNumber(stamp, *f);
        datestamptype back;
        DATEfromNumber(number, *f, back);
        checkStamp(back, true);
        datestamptype cleared = stamp;
        DATEclearAbsentParts(cleared, *f);
    }
    DATEdayNumber(stamp);
    DATEdayOfYear(stamp);
    DATEweekOfYear(stamp);
    DATEweekOfMonth(stamp);
    datestamptype day = stamp;
    DATEsetDayOfYear(day, stamp.hour + stamp.minute * 2);
    DATEfromDayNumber(static_cast<std::int32_t>(stamp.year * 400 + stamp.day), day);
    return 0;
}
