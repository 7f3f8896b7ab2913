// Numbers, whole numbers and yes/no typed into fields or read from imported text: the text read
// as a number (with the point and the thousands separator of the locale or of a comma locale),
// converted in place to each type for a subtype of any value, shown as text again and read back.
// A number read from a text is never NaN (digits beyond the range of a double give an infinity,
// which shows as "?") and has a sane count of places, and a number shown as text reads back as
// the same number to the places shown (when its exponent is one a text may have).
//
// Input: a flags byte (bit 0: the comma locale), a subtype byte, then the text.
#include <cmath>
#include <string>

#include "core/locale.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "fuzz/harness.h"
#include "values/fldval.h"

namespace {

void checkNumber(double value, int places, const std::string& text)
{
    FUZZcheck(!std::isnan(value));
    FUZZcheck(places == NUMfloating || (places >= 0 && places <= static_cast<int>(text.size())));
}

// Every conversion of the text in place, each from a fresh copy, and the result shown as text.
void convertEach(const std::string& text, int subtype)
{
    for (std::int32_t type : {fftNumber, fftInteger, fftBool, fftDate, fftChar, fftSequence}) {
        for (int sub : {subtype, 255, 0}) {
            fldvalbuf v;
            v.setCharData(1, text.data(), static_cast<std::int32_t>(text.size()), 0);
            v.conv(type, sub);
            if (v.type() == fftNumber) {
                int places;
                bool ok;
                const double d = v.getNum(places, ok);
                FUZZcheck(!std::isnan(d));
            }
            fldvalbuf shown;
            shown.assign(v);
            shown.convToChar(0, false);
            bool ok;
            (void)v.getLongConv(ok);
            (void)v.getBool(ok);
        }
    }
}

// A number read from the text, shown to the places read (or floating), reads back as the same
// number. A text takes exponents up to 100 only: numbers beyond show as texts that do not read.
void checkRoundTrip(const std::string& text)
{
    double value;
    int places;
    if (!NUMparse(text, value, places))
        return;
    checkNumber(value, places, text);
    if (value != 0 && (std::fabs(value) >= 1e99 || std::fabs(value) < 1e-99))
        return;
    const int shownPlaces = places > 15 && places != NUMfloating ? 15 : places;
    const std::string shown = NUMformat(value, shownPlaces, 15);
    double again;
    int againPlaces;
    FUZZcheck(NUMparse(shown, again, againPlaces));
    if (std::fabs(value) < 1e15 && shownPlaces != NUMfloating) {
        const double unit = std::pow(10.0, -shownPlaces);
        FUZZcheck(std::fabs(again - value) <= unit / 2 + std::fabs(value) * 1e-15);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int flags = in.byte();
    const int subtype = in.byte();
    const std::string text(in.rest());
    const LOCcharacters saved = LOCchars;
    if (flags & 1) {
        LOCchars.decimal = ',';
        LOCchars.thousands = '.';
    }

    checkRoundTrip(text);
    convertEach(text, subtype);
    LOCchars = saved;
    return 0;
}
