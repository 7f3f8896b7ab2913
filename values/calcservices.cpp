// Registration of the services calculations ask of the layers above them: see calcservices.h.
#include "values/calcservices.h"

#include <cstring>

#include "core/locale.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "core/texts.h"

namespace {

CALCnotation absentNotation;
CALCnotation* notation = nullptr;
CALCresolver resolver;
CALCexternal external;
std::function<int(int, strxxx&)> textSource;
bool fixedLocale = false;
CALClocaleChars fixedChars;

}  // namespace

void CALCsetNotation(CALCnotation* n) { notation = n; }
CALCnotation& CALCnotationOps() { return notation ? *notation : absentNotation; }

void CALCsetResolver(CALCresolver r) { resolver = std::move(r); }
const CALCresolver& CALCresolverOps() { return resolver; }

void CALCsetExternal(CALCexternal e) { external = std::move(e); }
const CALCexternal& CALCexternalOps() { return external; }

void CALCsetTextSource(std::function<int(int id, strxxx& out)> source) { textSource = std::move(source); }

void CALCloadText(int id, strxxx& out)
{
    if (textSource)
        textSource(id, out);
    else
        RESloadString(id, out);
    if (out.tag() != STRtagInternal && !out.convertCharset(STRtagInternal))
        out.setTag(STRtagInternal);
}

void CALCsetLocaleChars(const CALClocaleChars* chars)
{
    fixedLocale = chars != nullptr;
    if (chars)
        fixedChars = *chars;
}

// The separators come from the number locale and the loaded locale; the notation prefix is the
// text of the locale characters (712) from its fifth character on.
void CALCgetLocaleChars(CALClocaleChars& out)
{
    if (fixedLocale) {
        out = fixedChars;
        return;
    }
    out = CALClocaleChars{};
    out.decimal = NUMdecimalChar();
    out.thousands = NUMthousandsSeparator();
    const LOCprogramSettings& s = LOCsettings();
    if (s.loaded) {
        out.parameter = s.parameterSeparator;
        out.nameSeparator = s.classSeparator;
    }
    str255 t;
    CALCloadText(712, t);
    if (t.length() >= 5) {
        int n = t.length() - 4;
        if (n > int(sizeof out.prefix) - 1)
            n = int(sizeof out.prefix) - 1;
        std::memcpy(out.prefix, t.chars() + 4, size_t(n));
        out.prefixLength = n;
    }
}
