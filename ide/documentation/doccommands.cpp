// ide/documentation/doccommands: the command reference: an index page, one page per group of the method
// editor's command catalogue and one page per command, with its property table, its syntax as
// a template of the method text, its options and its description.
//
// The catalogue is a sequence of groups: a title entry, -1, the group's commands, -2; ended by 0.
// A title is named by its entry's text; a trailing "..." is dropped. A sequence that breaks this
// form ends the reference with a message; the index still gets its sections.
#include <cctype>
#include <memory>

#include "core/strings.h"
#include "exec/compiler.h"
#include "exec/linetext.h"
#include "exec/services.h"
#include "ide/documentation/docgen.h"
#include "ide/documentation/docreference.h"
#include "ide/documentation/docwriter.h"
#include "ide/idenums.h"

namespace {

constexpr int externalBase = DOCexternalCommandBase;
constexpr int externalCommand = 510;

struct commandInfo {
    int number = 0;
    std::string name, text, help;
    int32_t code = 0;
    bool external = false;
};

std::vector<int16_t> commandList()
{
    std::vector<int16_t> entries;
    if (const auto& own = DOCcommandSourceTable().commandList)
        own(entries);
    else if (const auto& catalogue = EXECserviceTable().external.catalogue)
        catalogue(0, entries);
    if (entries.empty() || entries.back() != 0)
        entries.push_back(0);
    return entries;
}

bool describe(int number, commandInfo& out)
{
    out = commandInfo{};
    out.number = number;
    if (number >= externalBase) {
        out.external = true;
        const auto& ext = DOCcommandSourceTable().externalCommand;
        const auto& registry = EXECserviceTable().external.commandName;
        str255 name;
        if (ext) {
            if (!ext(number, out.text, out.code))
                return false;
        } else if (registry && registry(number, name)) {
            name.convertCharset(STRtagInternal);
            out.text.assign(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        } else
            return false;
        out.name = DOCtrim(out.text);
        return !out.name.empty();
    }
    std::string t = DOCtext(number + 2000);
    size_t tilde = t.find('~');
    out.text = t.substr(0, tilde);
    out.help = tilde == std::string::npos ? std::string() : DOCtrim(t.substr(tilde + 1));
    // The name stops where the first value of the line goes.
    out.name = DOCtrim(out.text.substr(0, out.text.find('$')));
    return !out.name.empty();
}

std::string titleOf(int number)
{
    if (number <= 0 || number >= externalBase)
        return {};
    std::string t = DOCtext(number + 2000);
    t = t.substr(0, t.find('~'));
    t = DOCtrim(t.substr(0, t.find('$')));
    if (t.size() > 3 && t.compare(t.size() - 3, 3, "...") == 0)
        t.erase(t.size() - 3);
    return t;
}

bool DOCisHiddenExternalCommand(const std::string& name, int32_t code)
{
    return (code >= 9300 && code <= 9313) || name.compare(0, 2, "CM") == 0;
}

// Flagged, f, r, the platform text and whether the platform letters apply.
struct platforms {
    bool flagged = false, f = false, r = false, applies = false;
    std::string text;
};

platforms DOCcommandPlatforms(const commandInfo& c)
{
    platforms p;
    const auto& client = DOCcommandSourceTable().clientCommand;
    p.flagged = client && client(c.number);
    std::string letters;
    if (c.external) {
        int32_t k = c.code;
        if (DOClower(c.name).compare(0, 3, "db2") == 0)
            letters = "w";
        else if (k == 915 || k == 250825050 || k == 250825051)
            letters = "wu";
        else if (k == 916 || k == 922)
            letters = "c";
        else if (k >= 902 && k <= 928)
            letters = "wuc";
        letters += "f";
    }
    p.f = letters.find('f') != std::string::npos;
    p.r = letters.find('r') != std::string::npos;
    DOCplatformText(letters, p.text, p.applies);
    return p;
}

void DOCwriteCommandClientCell(docpage& f, const commandInfo& c, bool applies)
{
    std::string up = DOCupper(c.name);
    bool no = !applies || c.number == 473 || c.number == 299 ||
              (c.external && up.size() >= 4 &&
               (up.compare(0, 4, "DB2 ") == 0 || up.compare(0, 4, "MSM ") == 0 || up.compare(0, 4, "NSF ") == 0));
    DOCwriteClientCell(true, f, no ? 0 : 1, false);
}

// A parameter label as the syntax shows it: an italic lower-case word, spaces as "-".
std::string DOCmarkParameterText(std::string label)
{
    label = DOCtrim(label.substr(0, label.find('~')));
    if (!label.empty() && label.back() == ':')
        label.pop_back();
    std::string out = "\x03";
    for (char c : DOClower(label))
        out += c == ' ' ? '-' : c;
    return out + "\x01";
}

// The syntax line: the command's template, each placeholder as a marked word.
std::string DOCcommandSyntaxLine(const commandInfo& c)
{
    if (c.external)
        return c.name;
    std::string templ;
    INSTFMT2buildTemplate(c.number, false, templ);
    if (templ.empty())
        return c.name;
    SEQlayout l;
    SEQcommandLayout(c.number, 0, l);
    int label = SEQcommandLabel(c.number);
    std::string param = DOCmarkParameterText(label ? DOCtext(label) : DOCtext(2610));
    std::string out;
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] != '%' || i + 1 >= templ.size()) {
            out += templ[i];
            continue;
        }
        switch (templ[++i]) {
        case 'B': out += "(" + DOCmarkParameterText(DOCtext(DOCtextOptionWord)) + ")"; break;
        case 'F': out += DOCmarkParameterText(DOCtext(l.refLabelA ? l.refLabelA : 2610)); break;
        case 'G': out += DOCmarkParameterText(DOCtext(l.refLabelB ? l.refLabelB : 2612)); break;
        case 'K': break;
        case 'E': out += l.plainParam ? param : "{" + param + "}"; break;
        default: out += param;
        }
    }
    return DOCtrim(out);
}

void optionEntries(const commandInfo& c, docentrylist& options, docentrylist& values)
{
    if (c.external)
        return;
    SEQlayout l;
    SEQcommandLayout(c.number, 0, l);
    if (!l.valid)
        return;
    auto add = [&](int32_t text) {
        if (text <= 0)
            return;
        std::string n = INSTFMT2dropAccelerators(DOCtrim(DOCtext(text).substr(0, DOCtext(text).find('~'))));
        for (const docentry& e : options)
            if (e.name == n)
                return;
        if (!n.empty())
            DOCaddEntry(0, options, n, "", false);
    };
    for (int32_t t : l.optionLabels)
        add(t);
    for (int32_t t : l.altOptionLabels)
        add(t);
    for (int32_t t : l.radioLabels)
        add(t);
    if (l.namedValues > 0)
        for (int t = 20461; t < 20461 + 200; ++t) {
            std::string s = DOCtext(t);
            if (s.empty())
                break;
            size_t tilde = s.find('~');
            DOCaddEntry(0, values, DOCtrim(tilde == std::string::npos ? s : s.substr(tilde + 1)), "", false);
        }
}

// One table of a command's options or values under its heading; nothing when it has none.
void DOCwriteOptionTable(docpage& f, int heading, docentrylist& entries, const docextra* extra)
{
    if (entries.empty())
        return;
    DOCstartTable(f, heading, 0, "2", true, 0);
    DOCwriteEntryRows(f, entries, extra, 2, &DOCstate().constants, false);
    DOCendTable(f, true);
}

// The syntax section of a command's page: its line as the method editor shows it, its
// parameters marked, then the tables of its options and of its named values.
void DOCwriteCommandSyntax(docpage& f, const commandInfo& c, const docextra* extra)
{
    DOCwriteHeading2(f, DOCtextSyntax);
    DOCparaStart(f);
    std::string line = DOCcommandSyntaxLine(c);
    DOCwriteEscaped(f, line.data(), line.size(), &DOCstate().constants, 2, true);
    DOCparaEnd(f);
    docentrylist options, values;
    optionEntries(c, options, values);
    DOCwriteOptionTable(f, DOCtextOptionsA, options, extra);
    DOCwriteOptionTable(f, DOCtextOptionsC, values, extra);
}

void writeCommandTable(docpage& f, const commandInfo& c, const std::string& title, const std::string& safeGroup,
                       const platforms& p)
{
    if (!DOCstate().bookMode)
        DOCparaStart(f);
    DOCwrite(f, "\r\n<table align=\"bleedright\" border=1 colspec=\"400L 150L 150L 150L 150L\">\r\n");
    DOCwriteHeaderRow(false, f,
                      {DOCtextColumnCommandGroup, DOCtextColumnSetsFlag, DOCtextColumnReversible,
                       DOCtextColumnClientMethods, DOCtextColumnPlatforms, DOCtextColumnWebClient});
    DOCwrite(f, "<tr>");
    DOCwriteGroupCell(true, f, title, safeGroup);
    DOCwriteBooleanCell(true, f, p.f);
    DOCwriteBooleanCell(true, f, p.r);
    DOCwriteBooleanCell(true, f, p.flagged, p.flagged ? DOCtext(DOCtextCommandIndex) : std::string(),
                        DOCtext(DOCtextClientCommands));
    DOCwriteCell(true, f, p.text, false);
    DOCwriteCommandClientCell(f, c, p.applies);
    DOCwrite(f, "</tr>\r\n");
    DOCendTable(f, true);
}

bool writeCommandPage(const commandInfo& c, const std::string& title, const std::string& groupFolder,
                      const std::string& safeGroup, docentrylist& groupList, docentrylist& flagged)
{
    platforms p = DOCcommandPlatforms(c);
    docpage f;
    std::string fileName, pagePath;
    if (!DOCopenReferencePage(f, groupFolder, c.name, c.name, fileName, pagePath))
        return false;
    writeCommandTable(f, c, title, safeGroup, p);
    std::unique_ptr<docextra> extra = DOCgetExtraInfo(pagePath, false);
    DOCwriteCommandSyntax(f, c, extra.get());
    DOCwriteHeading2(f, DOCtextDescription, c.external ? DOCtextExternalNote : 0);
    DOCparaStart(f);
    DOCwriteText(f, c.help, &DOCstate().constants, 2);
    if (!DOCwriteDescription(f, extra.get(), c.name, &DOCstate().constants, 2, false))
        DOCinsertPageFile(f, 2);
    DOCparaEnd(f);
    DOCwriteExample(f, title, c.name, &c.text, 2);
    std::string target = safeGroup.substr(0, safeGroup.size() - 4) + "/" + fileName;
    DOCaddEntry(1, groupList, c.name, target, true);
    if (p.flagged)
        DOCaddEntry(1, flagged, c.name, DOCtext(DOCtextGroupsFolder) + "/" + target, true);
    DOCwritePageEnd(f);
    f.close();
    DOCtidyPage(pagePath);
    return true;
}

// Walks the catalogue: each group to its page and the index; each command through write.
struct catalogueWalk {
    int state = 1;
    bool skip = false;
    std::string title;
    // A group begins (false stops the walk), a command of it (false stops), a group ends.
    virtual bool begin(const std::string& title) = 0;
    virtual bool command(int number) = 0;
    virtual void end() = 0;
    virtual ~catalogueWalk() = default;

    void run(const std::vector<int16_t>& entries)
    {
        for (int16_t e : entries) {
            if (e == 0)
                return;
            if (state == 1) {
                title = titleOf(e);
                if (title.empty()) {
                    DOCshowMessage(DOCtext(DOCtextBadGroupTitle));
                    return;
                }
                skip = title == titleOf(DOCtextHiddenCommandGroup - 2000);
                if (!skip && !begin(title))
                    return;
                state = 2;
            } else if (state == 2) {
                if (e != -1) {
                    DOCshowMessage(DOCtext(DOCtextBadGroupStart));
                    return;
                }
                state = 3;
            } else if (e == -2) {
                if (!skip)
                    end();
                state = 1;
            } else if (!skip && !command(e))
                return;
        }
    }
};

struct pageWalk : catalogueWalk {
    std::string groupsFolder, groupFolder, safeGroup, groupPage;
    docentrylist index, flagged, groupList;
    bool ok = true;

    bool begin(const std::string& t) override
    {
        groupList.clear();
        ok = DOCmakeGroupFolder(groupsFolder, t, groupFolder, safeGroup) &&
             DOCwriteGroupPage(groupFolder, t, groupPage, safeGroup, DOCtextCommandIndex, DOCtextCommandIndexTitle,
                               index);
        return ok;
    }
    bool command(int number) override
    {
        commandInfo c;
        if (!describe(number, c) || (c.external && DOCisHiddenExternalCommand(c.name, c.code)))
            return true;
        ok = DOCprogress(DOCtextWritingCommand, c.name) &&
             writeCommandPage(c, title, groupFolder, safeGroup, groupList, flagged);
        return ok;
    }
    void end() override { DOCappendEntrySection(groupPage, groupList, nullptr, DOCtextGroupCommands, true); }
};

struct listWalk : catalogueWalk {
    std::vector<std::vector<std::string>> rows;
    bool begin(const std::string&) override { return true; }
    bool command(int number) override
    {
        commandInfo c;
        if (describe(number, c))
            rows.push_back({title, c.name});
        return true;
    }
    void end() override {}
};

}  // namespace

DOCcommandSources& DOCcommandSourceTable()
{
    static DOCcommandSources table;
    return table;
}

bool DOCwriteCommandPages(const std::string& folder)
{
    std::string indexPath;
    pageWalk walk;
    if (!DOCwriteIndexPage(DOCtextCommandIndex, DOCtextCommandIndexTitle, folder, indexPath) ||
        !DOCmakeGroupsFolder(folder, walk.groupsFolder))
        return false;
    walk.run(commandList());
    DOCappendEntrySection(indexPath, walk.index, nullptr, DOCtextCommandGroups, false);
    DOCappendEntrySection(indexPath, walk.flagged, nullptr, DOCtextClientCommands, true);
    return walk.ok;
}

bool DOCcommandGroupTitle(int command, std::string& title)
{
    struct titleWalk : catalogueWalk {
        int wanted = 0;
        std::string found;
        bool begin(const std::string&) override { return true; }
        bool command(int number) override
        {
            if (number != wanted)
                return true;
            found = title;
            return false;
        }
        void end() override {}
    } walk;
    walk.wanted = command;
    walk.run(commandList());
    title = walk.found;
    return !title.empty();
}

void DOCcommandList(fldval& out)
{
    listWalk walk;
    walk.run(commandList());
    DOCtextList(out, {DOCtextListColumnGroup, DOCtextListColumnCommand}, walk.rows);
}
