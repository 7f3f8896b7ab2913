// The words of the method language's commands: the texts of their names and templates, the
// descriptors of their line layouts and the tables of names a line is matched against.
#include "exec/compilerparts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "calc/paramlists.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "exec/callvars.h"
#include "exec/classnames.h"
#include "exec/commands.h"
#include "exec/compiler.h"
#include "exec/datacommands.h"
#include "exec/errnums.h"
#include "exec/instcommands.h"
#include "exec/lineedit.h"
#include "exec/linetext.h"
#include "exec/methodblock.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "library/classrecords.h"
#include "library/errnums.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/item.h"
#include "notation/names.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace comp {

// ---- texts ----------------------------------------------------------------------------------

std::string loadText(int n)
{
    if (n <= 0)
        return std::string();
    str255 s;
    RESloadString(n, s);
    s.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// A name or label text up to its "~".
std::string head(int n)
{
    std::string s;
    if (n > 0)
        SEQtextHead(n, s);
    return s;
}

std::string upper(std::string s)
{
    if (!s.empty())
        CHRSETupperText(s.data(), int32_t(s.size()), STRtagInternal);
    return s;
}

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && uint8_t(s[a]) <= 32)
        ++a;
    while (b > a && uint8_t(s[b - 1]) <= 32)
        --b;
    return s.substr(a, b - a);
}

// The words of a text: a word ends at a space or after a ";".
std::vector<std::string> wordsOf(const std::string& s)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i >= s.size())
            break;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && (j == i || s[j - 1] != ';'))
            ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The end of the word that starts at (or after the spaces at) p; p itself at the end.
size_t wordEnd(const std::string& s, size_t p)
{
    while (p < s.size() && s[p] == ' ')
        ++p;
    if (p >= s.size())
        return p;
    size_t j = p + 1;
    while (j < s.size() && s[j] != ' ' && s[j - 1] != ';')
        ++j;
    return j;
}

size_t skipSpaces(const std::string& s, size_t p)
{
    while (p < s.size() && s[p] == ' ')
        ++p;
    return p;
}


// ---- command descriptors -----------------------------------------------------------------------

int32_t declaredKind(int command)
{
    switch (command) {
    case MCMDlocalVariable:
    case MCMDparameter: return REFkindLocal;
    case MCMDinstanceVariable: return REFkindInstanceVar;
    case MCMDclassVariable: return REFkindClassVar;
    default: return 0;
    }
}

descriptor describe(int command)
{
    descriptor d;
    d.command = command;
    SEQlayout l;
    SEQcommandLayout(command, 0, l);
    d.nameText = l.nameText;
    d.refs = l.refLabelB ? 2 : l.refLabelA ? 1 : 0;
    d.declares = declaredKind(command);
    if (d.declares)
        d.refs = 1;
    d.namedValues = l.namedValues > 0;
    for (int k = 0; k < 4; ++k) {
        d.optionTexts[k] = l.optionLabels[k];
        d.optionTexts[6 + k] = l.optionLabels[4 + k];
        d.optionTexts[10 + k] = l.radioLabels[k];
    }
    d.optionTexts[4] = l.altOptionLabels[0];
    d.optionTexts[5] = l.altOptionLabels[1];
    d.hasCalc = l.paramLabel != 0;
    d.calcKind = l.paramKind;
    d.reverse = l.reverseOrder;
    d.lead1 = l.refLead1;
    d.lead2 = l.refLead2;
    d.frame1 = l.refFrame1;
    d.frame2 = l.refFrame2;
    d.paramFrame = l.paramFrame;
    d.appendCalc = l.plainParam;
    d.refKind = l.numberAKind;
    d.low = l.numberALow;
    d.high = l.numberAHigh;
    return d;
}

bool hasOptions(const descriptor& d)
{
    for (int t : d.optionTexts)
        if (t > 0)
            return true;
    return false;
}

// Replaces the first "$" of the template; false when there is none.
bool fillPlace(std::string& t, const std::string& with)
{
    size_t p = t.find('$');
    if (p == std::string::npos)
        return false;
    t.replace(p, 1, with);
    return true;
}

void referencePart(const descriptor& d, std::string& t)
{
    if (d.refs == 2) {
        std::string pair = loadText(2640);
        fillPlace(pair, "%F");
        fillPlace(pair, "%G");
        t += ' ' + pair;
        return;
    }
    if (d.refs == 0) {
        // The named value follows the name after a space, as the line's text shows it.
        if (d.namedValues)
            t += " %D";
        return;
    }
    std::string placeholder = "%F";
    if (d.lead1 || d.lead2) {
        t += ' ' + loadText(d.lead1 ? 2649 : 2641);
    } else if (d.frame1 || d.frame2) {
        std::string frame = loadText(d.frame1 ? 3371 : 3372);
        if (fillPlace(frame, "%F"))
            placeholder = frame;
    }
    if (!fillPlace(t, placeholder))
        t += ' ' + placeholder;
}

void calculationPart(const descriptor& d, std::string& t)
{
    if (!d.hasCalc)
        return;
    if (d.command == MCMDenterData)
        t += ' ' + loadText(25168);
    else if (d.paramFrame && !fillPlace(t, loadText(3373)))
        t += ' ' + loadText(3373);
    std::string placeholder = isOneOf(d.command, {MCMDappendText, MCMDaddSqlLine, MCMDaddSqlText}) ? "%Z" : "%C";
    if (fillPlace(t, placeholder))
        return;
    t += d.appendCalc ? ' ' + placeholder : std::string(" %E");
}

void buildFrom(const descriptor& d, const std::string& name, bool nameOnly, std::string& out)
{
    out = name;
    if (nameOnly || name.empty())
        return;
    for (int k = 0; k < 3; ++k) {
        int part = d.reverse ? 3 - k : k + 1;
        if (part == 1)
            referencePart(d, out);
        else if (part == 2 && hasOptions(d))
            out += " %B";
        else if (part == 3)
            calculationPart(d, out);
    }
    out += " %K";
}

// ---- the name tables -------------------------------------------------------------------------

std::unique_ptr<nameTables>& tablesHolder()
{
    static std::unique_ptr<nameTables> tables;
    return tables;
}

std::vector<std::string> nameWordList(const std::string& name)
{
    std::vector<std::string> out;
    for (const std::string& w : wordsOf(name)) {
        if (w[0] == '$')
            break;
        out.push_back(upper(w));
    }
    return out;
}

constexpr int lateCommands[] = {
    MCMDendReportPrint, MCMDfetchRows, MCMDcalculateByReference, MCMDredrawNamed, MCMDdefineListFromFields,
    MCMDprintReport,    MCMDonEvents};

// The commands of catalogue 0 when there is one, otherwise every command with a name; those
// whose names hold more words first, so that a longer name is tried before its prefix.
std::vector<int> candidateOrder(const nameTables& t)
{
    std::vector<int> listed;
    std::vector<int16_t> entries;
    if (const auto& catalogue = EXECserviceTable().external.catalogue)
        catalogue(0, entries);
    for (int16_t c : entries)
        if (c > 0 && c < maxCommand && INSTFMT2isTextCommand(c) && !t.entries[size_t(c)].name.empty())
            listed.push_back(c);
    if (listed.empty()) {
        for (int c = 1; c < maxCommand; ++c)
            if (INSTFMT2isTextCommand(c) && !t.entries[size_t(c)].name.empty())
                listed.push_back(c);
    }
    // The catalogue chooses the commands, not the order in which names are tried: its groups
    // would put a name before a longer one that begins with it.
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    std::stable_sort(listed.begin(), listed.end(), [&](int a, int b) {
        return t.entries[size_t(a)].words.size() > t.entries[size_t(b)].words.size();
    });
    std::vector<int> out;
    for (int c : listed)
        if (std::find(std::begin(lateCommands), std::end(lateCommands), c) == std::end(lateCommands))
            out.push_back(c);
    out.insert(out.end(), std::begin(lateCommands), std::end(lateCommands));
    return out;
}

const nameTables& tables()
{
    auto& held = tablesHolder();
    if (held)
        return *held;
    held = std::make_unique<nameTables>();
    for (int c = 1; c < maxCommand; ++c) {
        if (!INSTFMT2isTextCommand(c))
            continue;
        nameEntry& e = held->entries[size_t(c)];
        e.name = head(describe(c).nameText);
        e.words = nameWordList(e.name);
        if (!e.name.empty())
            e.letter = CHRSETupperChar(uint8_t(e.name[0]), STRtagInternal);
    }
    held->order = candidateOrder(*held);
    return *held;
}

}  // namespace comp
