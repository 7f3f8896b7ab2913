// The type-ahead candidates: path splitting, the sorted popup list and the root names.
#include "ide/notationbrowser/notationcandidates.h"

#include <algorithm>
#include <cctype>

#include "core/charmap.h"
#include "core/strings.h"
#include "core/texts.h"
#include "ide/idenums.h"
#include "notation/item.h"

// Each of these lists ends with 0, which NHaddIdList uses as its stop, so 0 cannot serve as an id.
// The order does not reach the popup, which sorts by name.
const uint16_t NHrootIds[] = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  13,  14,  15,   12,   31,   16,  17,  18,  19,
    28,  20,  21,  22,  23,  24,  25,  26,  27,  42,  47,  40,  41,  44,   45,   46,   49,  50,  51,  53,
    52,  830, 54,  690, 57,  114, 100, 101, 102, 180, 181, 103, 105, 321,  320,  117,  108, 109, 110, 111,
    112, 115, 116, 125, 113, 118, 119, 120, 74,  123, 126, 917, 918, 919,  954,  955,  1041, 1098, 1091, 0,
};
const uint16_t NHtaskIds[] = {
    25,  401, 402, 403, 404, 887, 1015, 327, 597, 584, 880, 692, 693, 694, 695, 956, 1091, 441, 440,
    446, 514, 506, 470, 438, 881, 882,  508, 548, 549, 509, 262, 759, 760, 723, 722, 507,  473, 0,
};
const uint16_t NHids784[] = {197, 198, 199, 200, 401, 402, 403, 404, 0};
const uint16_t NHids782[] = {1,   25,  441, 558, 559, 560, 561, 562, 563, 780, 789, 1065, 1066,
                             417, 464, 416, 494, 720, 469, 520, 521, 522, 568, 1091, 0};
const uint16_t NHcomponentIds[] = {125, 0};

namespace {

std::string upper(std::string s)
{
    // std::toupper is only defined for values of unsigned char, hence the cast for characters
    // above 127.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) { return a.size() == b.size() && upper(a) == upper(b); }

// Text 25998: names that hold it are never candidates. Loaded once.
const std::string& excludedText()
{
    static const std::string text = [] {
        str255 t;
        RESloadStringConv(NHtextExcludedName, t, STRtagInternal);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    }();
    return text;
}

std::string plainText(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

}  // namespace

std::string NHitemName(int id)
{
    str255 t;
    NOTgetItemName(id, t);
    return plainText(t);
}

std::string NHitemDescription(int id)
{
    str255 t;
    NOTgetItemDescription(id, t);
    return plainText(t);
}

bool NHisSeparator(unsigned char ch)
{
    // A name is made of name characters; "$" and "#" begin names of the notation and of hash
    // variables, so they do not end the name before them.
    if (ch == ' ' || ch == ':')
        return true;
    return !CHRSETinCharClass(ch) && ch != '$' && ch != '#' && ch != 0;
}

// Gives the position just after the last "[" still open: 6 for "a[b]c[d". Brackets are not
// counted, so any "]" closes everything before it, and "[a[b]" gives -1.
int NHopenBracket(const std::string& text)
{
    int open = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[')
            open = int(i) + 1;
        else if (text[i] == ']')
            open = -1;
    }
    return open;
}

// Splits off the word being typed at the end. In mode 0, "x[$a.$b" gives the word "$b" with the
// path "x[$a."; with keepPath the path is just "$a", the item whose members are wanted.
bool NHsplitPath(const std::string& text, std::string& path, std::string& word, int mode, bool keepPath)
{
    path.clear();
    word.clear();
    int start = 0;
    // Mode 0 looks only inside an open square bracket and fails without one; other modes use the
    // whole text.
    if (mode == 0) {
        start = NHopenBracket(text);
        if (start < 0)
            return false;
    }
    int at = int(text.size()) - 1;
    while (at >= start && !NHisSeparator(static_cast<unsigned char>(text[size_t(at)])))
        --at;
    if (at < start) {
        int from = start;
        if (from < int(text.size()) && NHisSeparator(static_cast<unsigned char>(text[size_t(from)])))
            ++from;
        word = text.substr(size_t(from));
        if (!keepPath)
            path = text.substr(0, size_t(start));
        return true;
    }
    word = text.substr(size_t(at) + 1);
    // After a separator other than a dot the word starts a path of its own: "a b" gives the word
    // "b", and with keepPath an empty path.
    if (text[size_t(at)] != '.') {
        if (!keepPath)
            path = text.substr(0, size_t(at) + 1);
        return true;
    }
    if (!keepPath) {
        path = text.substr(0, size_t(at) + 1);
        return true;
    }
    // Walks back over names, dots and parentheses to the start of the dotted path. For "a
    // $b.$c(n).d" in another mode than 0 it stops at the space and the path is "$b.$c(n)".
    int from = at - 1;
    while (from >= start) {
        char c = text[size_t(from)];
        if (NHisSeparator(static_cast<unsigned char>(c)) && c != '.' && c != '(' && c != ')')
            break;
        --from;
    }
    path = text.substr(size_t(from) + 1, size_t(at - from - 1));
    return true;
}

bool NHmatches(const std::string& word, const std::string& candidate)
{
    // An empty word matches everything. The size test comes first, so a candidate shorter than the
    // word is refused.
    return word.empty() || (candidate.size() >= word.size() && upper(candidate.substr(0, word.size())) == upper(word));
}

void NHsplitNameDescription(const std::string& text, std::string& name, std::string& description)
{
    // The search starts at the second character, so a leading colon stays in the name: ":a:b"
    // splits into ":a" and "b". Later colons stay in the description.
    size_t colon = text.size() > 1 ? text.find(':', 1) : std::string::npos;
    name = text.substr(0, colon);
    description = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    size_t brace = name.find('{');
    // A brace ends the name as well: "abc{d}:e" gives "abc" and "e".
    if (brace != std::string::npos)
        name.erase(brace);
}

int NHgroupOfClassKind(int classKind)
{
    static const int groups[][2] = {{2, 109},  {3, 110},  {4, 112},  {5, 111},  {6, 115},  {7, 116},
                                    {8, 118},  {9, 119},  {10, 120}, {11, 125}, {12, 126}, {13, 473},
                                    {22, 21},  {23, 22},  {27, 29},  {32, 954}, {33, 955}};
    for (const auto& g : groups)
        if (g[0] == classKind)
            return g[1];
    // A kind that is not in the table has no group.
    return 0;
}

// Returns the line, counted from 1, or 0 for a name that is refused. An insertion moves the lines
// behind it down, so line numbers from earlier calls may no longer fit.
int nhpopuplist::NHaddName(const std::string& name)
{
    const std::string& excluded = excludedText();
    if (name.empty() || (!excluded.empty() && name.find(excluded) != std::string::npos))
        return 0;
    std::string key = upper(name);
    // The binary search relies on the lines being sorted by their upper-case names, which
    // inserting at this very place preserves.
    auto at = std::lower_bound(lines_.begin(), lines_.end(), key,
                               [](const nhpopupline& l, const std::string& k) { return upper(l.name) < k; });
    // Names that differ only in case count as the same, and the first spelling stays.
    if (at != lines_.end() && upper(at->name) == key)
        return 0;
    at = lines_.insert(at, nhpopupline{name, {}});
    return int(at - lines_.begin()) + 1;
}

void nhpopuplist::NHsetDescription(int line, const std::string& description)
{
    if (line >= 1 && line <= count())
        lines_[size_t(line - 1)].description = description;
}

int nhpopuplist::findPrefix(const std::string& word) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (NHmatches(word, lines_[i].name))
            return int(i) + 1;
    return 0;
}

void nhpopuplist::dropSoleExactMatch(const std::string& word)
{
    // A single candidate equal to the typed word, apart from case, would add nothing to it.
    if (lines_.size() == 1 && sameIgnoringCase(lines_[0].name, word))
        lines_.clear();
}

void NHaddIdList(const uint16_t* ids, const std::string& word, nhpopuplist& list)
{
    for (const uint16_t* id = ids; *id; ++id) {
        std::string name = NHitemName(*id);
        if (!NHmatches(word, name))
            continue;
        // The description is set at once, while the line number still fits. A name already in the
        // list returns 0 and keeps its first description.
        if (int line = list.NHaddName(name))
            list.NHsetDescription(line, NHitemDescription(*id));
    }
}

// The root item goes in before the list, so it wins over a later item of the same name.
void NHaddRootNames(const std::string& word, nhpopuplist& list)
{
    std::string root = NHitemName(NHidRoot);
    if (NHmatches(word, root))
        if (int line = list.NHaddName(root))
            list.NHsetDescription(line, NHitemDescription(NHidRoot));
    NHaddIdList(NHrootIds, word, list);
}
