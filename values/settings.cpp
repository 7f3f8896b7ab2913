// The digits setting and the default date formats.
#include "values/settings.h"

#include <array>

#include "core/strings.h"
#include "core/texts.h"
#include "core/winlocale.h"
#include "values/dates.h"

namespace {

// Keeps the digit count and four default date formats, each as the text that was set and as a
// compiled copy made on demand. Functions that read or replace a format load the start texts
// first, so a later load cannot overwrite a replacement. An empty compiled copy means the text
// must be compiled again.
struct dateDefaults {
    bool loaded = false;
    std::array<str80, 4> text;      // as set
    std::array<str80, 4> compiled;  // empty until first use
};

std::int16_t digits = 12;
dateDefaults defaults;

void loadTexts()
{
    if (defaults.loaded)
        return;
    bool monthFirst = LOCwindowsDateOrder();
    RESloadStringConv(707, defaults.text[0], STRtagInternal);
    if (defaults.text[0].isEmpty())
        defaults.text[0].set(monthFirst ? "m D y" : "D m y", STRtagInternal);
    RESloadStringConv(708, defaults.text[1], STRtagInternal);
    RESloadStringConv(monthFirst ? 681 : 680, defaults.text[2], STRtagInternal);
    RESloadStringConv(15102, defaults.text[3], STRtagInternal);
    for (str80& c : defaults.compiled)
        c.set("", STRtagInternal);
    defaults.loaded = true;
}

}  // namespace

std::int16_t FVALdigitsSetting() { return digits; }

void FVALsetDigitsSetting(std::int16_t d) { digits = d; }

void FVALdefaultDateFormat(int n, strxxx& out)
{
    loadTexts();
    if (n < 0 || n > 3)
        n = 2;
    if (defaults.compiled[n].isEmpty()) {
        // Compiling works in place, so it runs on a copy and the text stays readable as it was
        // set.
        defaults.compiled[n] = defaults.text[n];
        DATEcompileFormat(defaults.compiled[n], false);
    }
    out = defaults.compiled[n];
}

void FVALdefaultDateFormatText(int n, strxxx& out)
{
    loadTexts();
    out = defaults.text[n < 0 || n > 3 ? 2 : n];
}

void FVALsetDefaultDateFormat(int n, const strxxx& text)
{
    loadTexts();
    if (n < 0 || n > 3)
        return;
    defaults.text[n] = text;
    defaults.compiled[n].set("", STRtagInternal);
}

void FVALresetSettings()
{
    digits = 12;
    // Clearing the flag is enough: the next loadTexts refills the texts and blanks the compiled
    // copies.
    defaults.loaded = false;
}
