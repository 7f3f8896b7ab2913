// The class kinds of the class browser. See cbrkinds.h.
#include "ide/classbrowser/cbrkinds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "core/errors.h"
#include "core/texts.h"
#include "ide/idenums.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "values/fldval.h"

namespace {

// Answers what the class browser needs to know about a class kind, with one constant table as the
// source for bits and icons. Kinds missing from that table yield 0, and the masks, filter test and
// subclass test build on that. A second table, ordering the kinds by their loaded names, is built
// on first use by CBRorderedKind or CBRkindSortKey and then kept. The remaining functions read a
// class's flags or its library's settings, and treat the settings pseudo-class separately because
// it has no flags of its own.
struct kindRow {
    int kind;
    int32_t icon;
    int32_t subclassIcon;  // 0: none
    int bit;
};
// Bits match the kind numbers up to 13, then close the gap to the high kinds: 32, 33 and 34 use
// bits 14, 15 and 16. Bit 0 stays free for the flagged filter.
constexpr kindRow kindRows[] = {
    {1, 1702, 0, 1},     {2, 1704, 1668, 2},  {3, 1707, 1670, 3},  {4, 1708, 0, 4},    {5, 1703, 1717, 5},
    {6, 1706, 0, 6},     {7, 1709, 0, 7},     {8, 1705, 1667, 8},  {9, 1700, 0, 9},    {10, 1701, 0, 10},
    {11, 1712, 0, 11},   {12, 1716, 0, 12},   {13, 1710, 0, 13},   {32, 1718, 0, 14},  {33, 1719, 1669, 15},
    {34, 614, 0, 16},
};

const kindRow* rowOf(int kind)
{
    for (const kindRow& r : kindRows)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

// position is indexed by the kind itself, so it has one slot more than there are kinds and slot 0
// stays unused. A 0 entry means that the kind has no name.
struct kindTable {
    bool built = false;
    std::array<int, CBRkindCount> ordered{};
    std::array<int32_t, CBRkindCount + 1> position{};  // by kind 1..34
};

kindTable& table()
{
    static kindTable t;
    return t;
}

// The version-control setting of a library: the slot that names its repository.
constexpr int slotVersionControl = 40;

}  // namespace

int CBRkindBit(int kind)
{
    const kindRow* r = rowOf(kind);
    return r ? r->bit : 0;
}

// Kind 32 has bit 14 and gives 0x4000. An unknown kind must give 0 and not 1u << 0, which would be
// the flagged filter's bit.
uint32_t CBRkindMask(int kind)
{
    const int bit = CBRkindBit(kind);
    return bit ? 1u << bit : 0u;
}

int32_t CBRkindIcon(int kind, bool subclass)
{
    const kindRow* r = rowOf(kind);
    if (!r)
        return 0;
    return subclass && r->subclassIcon ? r->subclassIcon : r->icon;
}

std::string CBRkindNameText(int kind)
{
    int text = 0;
    if (kind >= 1 && kind <= 13)
        text = CBRtxtKindNameBase + kind;
    else if (kind >= 32 && kind <= 34)
        text = CBRtxtKindNameHigh + kind;
    if (!text)
        return {};
    str255 loaded;
    RESloadStringConv(text, loaded, STRtagInternal);
    std::string s(reinterpret_cast<const char*>(loaded.chars()), size_t(loaded.length()));
    // Without a "$" find returns npos and substr keeps the whole text. The cast to unsigned char
    // below is needed because tolower is undefined for negative char values.
    s = s.substr(0, s.find('$'));
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void CBRkindName(int kind, strxxx& out)
{
    const std::string s = CBRkindNameText(kind);
    out.set(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()), STRtagInternal);
}

void CBRbuildKindTable()
{
    kindTable& t = table();
    if (t.built)
        return;
    std::vector<std::pair<std::string, int>> rows;
    for (int kind = 1; kind <= CBRkindCount; ++kind)
        if (std::string name = CBRkindNameText(kind); !name.empty())
            rows.emplace_back(name, kind);
    if (rows.size() > size_t(CBRkindCount))
        ERRreportNoLocation(true, CBRerrNoMemory);
    // The sort is stable and the rows were added by rising kind, so kinds with equal names keep
    // their numeric order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < rows.size(); ++i) {
        t.ordered[i] = rows[i].second;
        // The position goes in the high half so that comparing keys compares names first. Kind 8
        // as the third name gives 3 << 16 | 8, which is 196616.
        t.position[size_t(rows[i].second)] = rows[i].second | int32_t((i + 1) << 16);
    }
    t.built = true;
}

int CBRorderedKind(int index)
{
    CBRbuildKindTable();
    return index >= 0 && index < CBRkindCount ? table().ordered[size_t(index)] : 0;
}

// A kind without a table entry returns its own number, which is below 65536 for small kinds and so
// sorts before the named ones.
int32_t CBRkindSortKey(int kind)
{
    CBRbuildKindTable();
    if (kind >= 1 && kind <= CBRkindCount && CBRkindBit(kind))
        if (int32_t entry = table().position[size_t(kind)])
            return entry;
    return kind;
}

// The settings record is tested first, so its pseudo number is not used to read class flags. A
// flagged class ignores its kind: under CBRfilterEverything, which lacks bit 0, it is filtered out
// while the option flag is on.
bool CBRpassesFilter(uint32_t mask, int kind, const CLASSREF& cls)
{
    if (cls.number == CBRsettingsClass)
        kind = LIBkindSystemTable;
    else if (APPlibOptionFlag() && cls.library && (cls.library->getClassFlags(cls.number) & CBRclassFlagFlagged))
        return (mask & CBRfilterFlagged) != 0;
    return (mask & CBRkindMask(kind)) != 0;
}

int CBRiconState(tqappfile* library, int32_t number)
{
    if (!library || number == CBRsettingsClass)
        return 0;
    const int32_t flags = library->getClassFlags(number);
    // Locked wins when a class is both locked and checked out.
    if (flags & CBRclassFlagLocked)
        return 1;
    return (flags & CBRclassFlagCheckedOut) ? 2 : 0;
}

bool CBRisDeployLibrary(tqappfile* library)
{
    if (!APPlibOptionFlag() || !library || !library->isOpen())
        return false;
    str255 path;
    library->getFileName(path);
    path.convertCharset(STRtagInternal);
    std::string name(reinterpret_cast<const char*>(path.chars()), size_t(path.length()));
    if (size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    // The added dot lets a mark that begins with a dot match at the start of the file name as well
    // as inside it. A path ending in /Sales.lbs is searched as .SALES.LBS, so folder names play no
    // part.
    name = "." + name;
    str255 mark;
    RESloadStringConv(CBRtxtDeployMark, mark, STRtagInternal);
    std::string want(reinterpret_cast<const char*>(mark.chars()), size_t(mark.length()));
    // An empty mark would be found in every name, so it has to be ruled out before the search.
    if (want.empty())
        return false;
    for (std::string* s : {&name, &want})
        for (char& c : *s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    return name.find(want) != std::string::npos;
}

bool CBRheldByVersionControl(tqappfile* library, int32_t number)
{
    if (!library || number == CBRsettingsClass)
        return false;
    fldvalbuf setting;
    library->readLibraryColumn(slotVersionControl, setting);
    str255 text;
    setting.getChar(text);
    return text.length() > 0 && !(library->getClassFlags(number) & CBRclassFlagCheckedOut);
}

// The default case relies on the kind table, so an unknown kind takes no subclasses. Kinds 7 and
// 34 are refused here although CBRisBasicKind does not count them as basic.
bool CBRtakesSubclasses(int kind)
{
    switch (kind) {
    case 1: case 4: case 7: case 9: case 12: case 13: case 34: return false;
    default: return CBRkindBit(kind) != 0;
    }
}

bool CBRisBasicKind(int kind) { return kind == 1 || kind == 4 || kind == 9 || kind == 12 || kind == 13; }
