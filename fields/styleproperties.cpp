// The notation ids a style's items offer the property inspector, and the choices its further
// properties offer: see styletable.h.
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "calc/constants.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/styletable.h"
#include "library/systables.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

// A variant's list starts with the fixed ids and, for a bound style, goes on with the ids of its
// property list in stored order. A row outside the table gives the fixed ids alone.
std::vector<int16_t> fldstyletable::propertyIds(int32_t row, bool ofStyleItem) const
{
    // A style item's own properties, and the attributes a variant sets through its own columns.
    static constexpr int16_t styleIds[] = {1,    2,    25,   890,  891,  892,  893,  885,
                                           1023, 1024, 1025, 1026, 1027, 1028, 1030, 1168};
    static constexpr int16_t variantIds[] = {1, 894, 466, 467, 468, 721, 464, 416, 417, 1019, 720, 494, 1138};
    if (ofStyleItem)
        return std::vector<int16_t>(std::begin(styleIds), std::end(styleIds));
    std::vector<int16_t> ids(std::begin(variantIds), std::end(variantIds));
    if (row >= 1 && row <= styleCount() && getStyleLong(row, STYLEcolBoundKind) != 0)
        for (const qstyleproperty& p : readPropertyList(row))
            ids.push_back(p.id);
    return ids;
}

namespace {

// The property ids whose choices are catalogue constants, and the texts of the kinds of 433.
constexpr int choiceKindsFirst = 31116, choiceKindsLast = 31121, choiceKindsExtra = 31127, choiceKindsBase = 31000;
constexpr int16_t idChoiceKinds = 433, idLineKinds = 470, idBorderKinds = 986, idAlignKinds = 538;

// The list must already have its two columns, the name first and the value second; propertyChoices
// defines them before calling this.
void addChoice(qlist& list, const std::string& name, int32_t value)
{
    int32_t row = 0;
    if (list.addRow(&row) != 0)
        ERRoutOfMemory("Fldstyle", __LINE__);
    fldvalbuf text, number;
    text.setCharData(STRtagInternal, name.data(), int32_t(name.size()), 0);
    number.setLong(value);
    list.putColVal(row, 1, text);
    list.putColVal(row, 2, number);
}

// An empty string means that no name was found for the constant; propertyChoices leaves such an
// entry out.
std::string constantName(int id)
{
    str255 name;
    if (CALCgetConstName(id, name) <= 0)
        return {};
    name.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

}  // namespace

// Gathers the choices first and clears the list only once they are known, so a false return for a
// bad row or an id without choices leaves the caller's list as it was.
bool fldstyletable::propertyChoices(int32_t row, int16_t id, qlist& list)
{
    if (row < 1 || row > styleCount())
        return false;
    // Stays 0 when the style does not list the property. The type matters just for the font
    // branch; the ids compared before it offer their choices whether or not the style lists them.
    int16_t type = 0;
    for (const qstyleproperty& p : readPropertyList(row))
        if (p.id == id)
            type = p.type;
    std::vector<std::pair<std::string, int32_t>> choices;
    if (id == idChoiceKinds) {
        // The step jumps the gap after 31121: the loop visits 31116 to 31121 and then 31127, and
        // stops at 31128. With 31000 taken off, the values offered are 116 to 121 and 127.
        for (int n = choiceKindsFirst; n <= choiceKindsExtra; n = n == choiceKindsLast ? choiceKindsExtra : n + 1) {
            str255 t;
            RESloadStringConv(n, t, STRtagInternal);
            std::string text(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
            // The part after the first "~" and before the first ":" names the kind.
            if (size_t tilde = text.find('~'); tilde != std::string::npos)
                text.erase(0, tilde + 1);
            // The cut at the tilde has been made by now, so a colon ahead of it does not count:
            // "a:b~c:d" first becomes "c:d" and then "c".
            if (size_t colon = text.find(':'); colon != std::string::npos)
                text.erase(colon);
            if (!text.empty())
                choices.emplace_back(text, n - choiceKindsBase);
        }
    } else if (id == idLineKinds || id == idBorderKinds || id == idAlignKinds) {
        std::vector<int> ids;
        if (id == idLineKinds)
            for (int c = 180; c <= 199; ++c)
                ids.push_back(c);
        else if (id == idBorderKinds)
            for (int c = 1088; c <= 1096; ++c)
                ids.push_back(c);
        else
            ids = {730, 731, 734, 735, 736, 737, 738};
        for (int c : ids)
            if (std::string name = constantName(c); !name.empty())
                choices.emplace_back(name, c);
    } else if (type == STYLEfontValueType && library) {
        // A font is kept by name: the names of the window font table's entries, numbered from 1.
        for (int entry = 0; entry < LIBfontUsed; ++entry) {
            str255 name;
            FONTgetTableEntryName(LIBtables(*library).fonts, false, entry, name);
            // Blank entries are left out but keep their number: if entry 0 is blank, the first
            // choice offered can be entry 1 with the value 2.
            if (!name.isEmpty()) {
                name.convertCharset(STRtagInternal);
                choices.emplace_back(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())),
                                     entry + 1);
            }
        }
    } else {
        return false;
    }
    list.clearDefinition();
    const fftdesc text{fftChar, 0, 255}, integer{fftInteger, 0, 0};
    // Column 0 asks for a new column at the end.
    int nameColumn = 0, valueColumn = 0;
    if (list.defineColumn(nameColumn, nullptr, &text, nullptr, nullptr, false) != 0 ||
        list.defineColumn(valueColumn, nullptr, &integer, nullptr, nullptr, false) != 0)
        ERRoutOfMemory("Fldstyle", __LINE__);
    for (const auto& [name, value] : choices)
        addChoice(list, name, value);
    return true;
}
