// The file class name case check; see namecase.h.
#include "ide/classbrowser/namecase.h"

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "ide/search/findresults.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "values/fldval.h"

namespace {

// Turns case-sensitive file class names on or off for a library, with a check before turning them
// off. settings.flag6 holds the state in memory and setNamesByCase writes it to the library record
// as well, so the two change together. LIBcheckFileClassNameCase acts as a toggle: from off it
// switches on at once, from on it switches off unless listClashes finds names that are equal once
// upper-cased. LIBswitchFileClassNameCase calls it only when the state differs from the one
// wanted.
constexpr int slotNamesAnyCase = 6;
constexpr int kindFileClass = 1;

struct nameEntry {
    std::string name;
    std::string upper;
    bool listed = false;
};

std::string upperOf(const std::string& s)
{
    std::string out = s;
    // Folds the letters a to z alone; other characters are compared as they stand.
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

std::string textOfName(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// The names are taken in the library's class order; each clash lists the earlier name once and
// then every later one, under one heading.
bool listClashes(tqappfile& library)
{
    std::vector<nameEntry> seen;
    bool found = false, started = false;
    auto addLine = [](const std::string& text) { FARaddResultText(&text, nullptr, 0); };
    int kind = 0;
    for (int32_t number = 0; library.nextClassByNumber(number, kind);) {
        if (kind != kindFileClass)
            continue;
        str255 name;
        library.getClassName(number, name);
        nameEntry entry{textOfName(name), upperOf(textOfName(name)), false};
        bool clashed = false;
        for (nameEntry& earlier : seen) {
            if (earlier.upper != entry.upper)
                continue;
            found = clashed = true;
            if (!started) {
                FARensureResults();
                addLine(FARtext(IDEtextNameCaseHeading));
                started = true;
            }
            // With Abc, ABC and abc in that order, the second name lists the heading, Abc and ABC;
            // the third adds just abc, as both earlier ones are marked.
            if (!earlier.listed) {
                addLine(earlier.name);
                earlier.listed = true;
            }
        }
        if (clashed) {
            addLine(entry.name);
            entry.listed = true;
        }
        seen.push_back(std::move(entry));
    }
    return found;
}

void setNamesByCase(tqappfile& library, bool on)
{
    library.settings.flag6 = on;
    fldvalbuf v;
    // The column holds the opposite of the flag: 0 when case counts, 1 when it does not.
    v.setLong(on ? 0 : 1);
    library.writeLibraryColumn(slotNamesAnyCase, v, true);
}

}  // namespace

int LIBcheckFileClassNameCase(tqappfile* library, bool quiet)
{
    if (!library)
        return 0;
    if (!library->settings.flag6) {
        setNamesByCase(*library, true);
        return 0;
    }
    if (listClashes(*library)) {
        // Quiet, the caller gets 1 and no message box, though the results list is filled already.
        if (quiet)
            return 1;
        MSGokTextIcon(IDEtextNameCaseClash, MSGiconWarning);
        return 0;
    }
    setNamesByCase(*library, false);
    return 0;
}

bool LIBswitchFileClassNameCase(tqappfile* library, bool on)
{
    if (!library)
        return false;
    if (library->settings.flag6 == on)
        return true;
    // The check answers 0 once it has shown a clash; the setting is what tells.
    LIBcheckFileClassNameCase(library, false);
    return library->settings.flag6 == on;
}
