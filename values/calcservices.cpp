// Registration of the services calculations ask of the layers above them: see calcservices.h.
#include "values/calcservices.h"

#include <cstring>

#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"

namespace {

// Holds the process-wide hooks through which calculations reach the layers above, and hands them
// out through accessors. Each setter replaces its whole hook, and the resolver and external
// accessors return references to these same variables, so a later registration shows through a
// reference taken earlier. Texts and locale characters have a built-in source, which a registered
// override replaces.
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
    // A text that cannot be converted is relabelled instead, so out leaves with the internal tag
    // whichever source filled it.
    if (out.tag() != STRtagInternal && !out.convertCharset(STRtagInternal))
        out.setTag(STRtagInternal);
}

void CALCsetLocaleChars(const CALClocaleChars* chars)
{
    fixedLocale = chars != nullptr;
    if (chars)
        fixedChars = *chars;
}

void CALCgetLocaleChars(CALClocaleChars& out)
{
    if (fixedLocale) {
        out = fixedChars;
        return;
    }
    out = CALClocaleChars{};
    out.decimal = char(LOCchars.decimal);
    out.thousands = char(LOCchars.thousands);
    out.parameter = char(LOCchars.parameter);
    out.nameSeparator = char(LOCchars.nameSeparator);
    int n = int(LOCchars.prefix.size());
    // Keeps one byte of the 16 free: a 20-byte prefix is cut to 15, and the reset above leaves a
    // zero after it.
    if (n > int(sizeof out.prefix) - 1)
        n = int(sizeof out.prefix) - 1;
    std::memcpy(out.prefix, LOCchars.prefix.data(), size_t(n));
    out.prefixLength = n;
}
