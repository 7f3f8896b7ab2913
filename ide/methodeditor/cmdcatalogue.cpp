// The command catalogues: each command goes into the first group whose rule its name meets; a
// rule is a word the name begins with, or a word (or a word's beginning) anywhere in it.
#include "ide/methodeditor/cmdcatalogue.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "exec/compiler.h"
#include "exec/linetext.h"

namespace {

// Sorts the text commands into groups by the words of their names and writes the groups out as one
// flat list of numbers. CATcommandCatalogue takes each command's shown name to CATgroupOf, which
// tries the rules from the top and stops at the first one met. The rules' words are split once and
// kept in a static, so one index serves both a rule and its words. The enumerators, added to
// CATgroupBase, are the groups' entries; their order is the order of the groups in the list, and
// groupOther has to stay last.
enum : int16_t {
    groupFlow = 1,
    groupVariables,
    groupDebugging,
    groupSql,
    groupCommunication,
    groupLists,
    groupMessages,
    groupMenus,
    groupImportExport,
    groupPrinting,
    groupDataFiles,
    groupWindows,
    groupClipboard,
    groupLibraries,
    groupOther
};

// Words are compared with the name in upper case, so a lower-case letter in a text would keep its
// rule from being met. Order decides between rules: "Clear class variables" meets its own rule
// before CLASS can claim it for groupLibraries.
struct rule {
    int16_t group;
    bool first;        // the name's first words are the text; else one of its words begins so
    const char* text;  // upper case
};

// In the order they are tried: a more particular rule before a general one.
constexpr rule rules[] = {
    {groupFlow, true, "IF"},
    {groupFlow, true, "ELSE"},
    {groupFlow, true, "END IF"},
    {groupFlow, true, "END WHILE"},
    {groupFlow, true, "END FOR"},
    {groupFlow, true, "END SWITCH"},
    {groupFlow, true, "REPEAT"},
    {groupFlow, true, "UNTIL"},
    {groupFlow, true, "WHILE"},
    {groupFlow, true, "FOR"},
    {groupFlow, true, "SWITCH"},
    {groupFlow, true, "CASE"},
    {groupFlow, true, "DEFAULT"},
    {groupFlow, true, "BREAK TO"},
    {groupFlow, true, "JUMP TO"},
    {groupFlow, true, "BEGIN REVERSIBLE"},
    {groupFlow, true, "END REVERSIBLE"},
    {groupFlow, true, "DO"},
    {groupFlow, true, "QUIT"},
    {groupFlow, true, "ON"},
    {groupFlow, true, "PASS CALL"},
    {groupFlow, true, "SET RETURN VALUE"},
    {groupFlow, true, ";"},
    {groupVariables, true, "CALCULATE"},
    {groupVariables, true, "LOCAL VARIABLE"},
    {groupVariables, true, "PARAMETER"},
    {groupVariables, true, "INSTANCE VARIABLE"},
    {groupVariables, true, "CLASS VARIABLE"},
    {groupVariables, true, "CLEAR CLASS VARIABLES"},
    {groupVariables, true, "TEST CALCULATION"},
    {groupVariables, false, "TEXT BLOCK"},
    {groupDebugging, false, "TRACE"},
    {groupDebugging, false, "BREAKPOINT"},
    {groupDebugging, false, "WATCH"},
    {groupDebugging, true, "SET BREAK"},
    {groupDebugging, false, "ERROR"},
    {groupSql, false, "SQL"},
    {groupCommunication, false, "DDE"},
    {groupCommunication, false, "PORT"},
    {groupLists, false, "LIST"},
    {groupMessages, false, "MESSAGE"},
    {groupMessages, true, "SOUND BELL"},
    {groupMenus, false, "MENU"},
    {groupImportExport, false, "IMPORT"},
    {groupImportExport, false, "EXPORT"},
    {groupPrinting, false, "REPORT"},
    {groupPrinting, false, "PRINT"},
    {groupPrinting, false, "PAGE"},
    {groupPrinting, false, "MARGIN"},
    {groupPrinting, false, "DESTINATION"},
    {groupPrinting, false, "COLUMN"},
    {groupPrinting, true, "SEND TO"},
    {groupPrinting, false, "PREVIEW"},
    {groupClipboard, false, "CLIPBOARD"},
    {groupClipboard, true, "CLEAR DATA"},
    {groupDataFiles, true, "FIND"},
    {groupDataFiles, true, "NEXT"},
    {groupDataFiles, true, "PREVIOUS"},
    {groupDataFiles, true, "PREPARE"},
    {groupDataFiles, true, "PROMPTED FIND"},
    {groupDataFiles, true, "SINGLE FILE FIND"},
    {groupDataFiles, true, "DELETE"},
    {groupDataFiles, true, "CANCEL PREPARE"},
    {groupDataFiles, false, "FILE"},
    {groupDataFiles, false, "SLOT"},
    {groupDataFiles, false, "DATA"},
    {groupDataFiles, false, "RECORD"},
    {groupDataFiles, false, "SEARCH"},
    {groupDataFiles, false, "FLUSH"},
    {groupWindows, false, "WINDOW"},
    {groupWindows, false, "FIELD"},
    {groupWindows, true, "QUEUE"},
    {groupWindows, true, "REFRESH"},
    {groupWindows, true, "REDRAW"},
    {groupWindows, true, "CLEAR RANGE"},
    {groupLibraries, false, "LIBRARY"},
    {groupLibraries, false, "CLASS"},
    {groupLibraries, false, "TASK"},
    {groupLibraries, false, "METHOD"},
};

// The catalogue counts from 1 to this number, so a group placed after groupOther would be left out
// of the list.
constexpr int16_t groupCount = groupOther;

// Splits at white space; runs of blanks give no empty words, and an empty text gives no words at
// all.
std::vector<std::string> wordsOf(const std::string& upper)
{
    std::vector<std::string> out;
    std::istringstream in(upper);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Each rule's words, split once: the catalogue meets every rule with every command name.
std::vector<std::vector<std::string>> splitRules()
{
    std::vector<std::vector<std::string>> out;
    for (const rule& r : rules)
        out.push_back(wordsOf(r.text));
    return out;
}

const std::vector<std::string>& wordsOfRule(size_t index)
{
    // Built on the first call, in the order of the rules, which is what lets the index be shared.
    // The index is not checked here.
    static const std::vector<std::vector<std::string>> split = splitRules();
    return split[index];
}

bool meets(size_t index, const std::vector<std::string>& name)
{
    const rule& r = rules[index];
    const std::vector<std::string>& want = wordsOfRule(index);
    if (r.first) {
        // std::equal reads as many words from the name as the rule has, so a shorter name, such as
        // "End" against END IF, must be turned away first.
        if (want.size() > name.size())
            return false;
        return std::equal(want.begin(), want.end(), name.begin());
    }
    // One word of the rule: any word of the name beginning with it; more words: those words in a row.
    for (size_t at = 0; at + want.size() <= name.size(); ++at) {
        bool all = true;
        // Only the rule's last word may be a mere beginning; those before it must match whole.
        // FILE is met by "FILES", but PORT is not met by "REPORT", which does not begin with it.
        for (size_t k = 0; all && k < want.size(); ++k)
            all = k + 1 == want.size() ? name[at + k].compare(0, want[k].size(), want[k]) == 0 : name[at + k] == want[k];
        if (all)
            return true;
    }
    return false;
}

// The name a command shows: its name text up to the first value mark.
std::string shownName(int command)
{
    SEQlayout layout;
    SEQcommandLayout(command, 0, layout);
    std::string name;
    // The layout may give another text number for the name; without one the command's own number
    // is used.
    if (layout.nameText > 0)
        SEQcommandName(layout.nameText, name, true);
    else
        SEQcommandName(command, name);
    // The blank before the mark goes too: in "Find on $1" it is found at 7 and "Find on" is left.
    const size_t mark = name.find(" $");
    if (mark != std::string::npos)
        name.erase(mark);
    return name;
}

std::string upper(const std::string& s)
{
    std::string u = s;
    // Only a to z change; other bytes, accented letters among them, stay as they are whatever the
    // locale.
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return u;
}

}  // namespace

int16_t CATgroupOf(const std::string& commandName)
{
    // "End import" fails END IF at its second word and goes on to IMPORT, which gives 1500 + 9 =
    // 1509. An empty name has no words, meets no rule and ends in groupOther.
    const std::vector<std::string> name = wordsOf(upper(commandName));
    for (size_t i = 0; i < std::size(rules); ++i)
        if (meets(i, name))
            return int16_t(CATgroupBase + rules[i].group);
    return int16_t(CATgroupBase + groupOther);
}

void CATcommandCatalogue(int, std::vector<int16_t>& entries)
{
    entries.clear();
    std::map<int16_t, std::vector<std::pair<std::string, int16_t>>> groups;
    for (int c = 1; c < 2000; ++c) {
        if (!INSTFMT2isTextCommand(c))
            continue;
        const std::string name = shownName(c);
        if (name.empty())
            continue;
        // The upper-case name leads the pair, so sorting ignores the case of a to z; commands of
        // equal name follow by number.
        groups[CATgroupOf(name)].emplace_back(upper(name), int16_t(c));
    }
    for (int16_t g = 1; g <= groupCount; ++g) {
        auto found = groups.find(int16_t(CATgroupBase + g));
        if (found == groups.end())
            continue;
        std::stable_sort(found->second.begin(), found->second.end());
        // A group is its entry, -1, its commands and -2: commands 12 and 30 under lists give 1506,
        // -1, 12, 30, -2. A group without commands writes nothing.
        entries.push_back(found->first);
        entries.push_back(-1);
        for (const auto& [name, command] : found->second)
            entries.push_back(command);
        entries.push_back(-2);
    }
    entries.push_back(0);
}
