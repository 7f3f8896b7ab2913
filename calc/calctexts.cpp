// Numbered texts and locale characters as calculations read them: see calctexts.h.
#include "calc/calctexts.h"

#include <atomic>
#include <cstring>

#include "core/locale.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "core/texts.h"

namespace {

std::function<int(int, strxxx&)> textSource;
std::atomic<uint32_t> sourceGeneration{0};
bool fixedLocale = false;
CALClocaleChars fixedChars;

}  // namespace

void CALCsetTextSource(std::function<int(int id, strxxx& out)> source)
{
    textSource = std::move(source);
    // Counted on every call, even when the same source or null is set, so a stamp taken before the
    // call no longer matches.
    sourceGeneration.fetch_add(1);
}

// The cast comes before the shift so the source count keeps its place in the upper half: count 2
// and module generation 5 give 8589934597.
uint64_t CALCtextStamp() { return uint64_t(sourceGeneration.load()) << 32 | REStextModuleGeneration(); }

void CALCloadText(int id, strxxx& out)
{
    if (textSource)
        textSource(id, out);
    else
        RESloadString(id, out);
    // A failed conversion only relabels the text.
    if (out.tag() != STRtagInternal && !out.convertCharset(STRtagInternal))
        out.setTag(STRtagInternal);
}

void CALCsetLocaleChars(const CALClocaleChars* chars)
{
    // The characters are copied, so the caller's struct may go away afterwards.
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
    // A 20-byte prefix is cut to 15; the last byte stays zero from the reset above, which keeps
    // the prefix terminated.
    if (n > int(sizeof out.prefix) - 1)
        n = int(sizeof out.prefix) - 1;
    std::memcpy(out.prefix, LOCchars.prefix.data(), size_t(n));
    out.prefixLength = n;
}
