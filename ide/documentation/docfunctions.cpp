// ide/documentation/docfunctions: the function reference: an index page, one page per group of the catalog's
// function table and one page per function, and the pieces the command reference shares with it
// (index and group pages, table cells, platform texts).
#include <cctype>
#include <memory>

#include "ide/documentation/docgen.h"
#include "ide/documentation/docreference.h"
#include "ide/documentation/docwriter.h"
#include "ide/idenums.h"
#include "ide/namegroups.h"

namespace {

// Cuts at "<e>" (which becomes ".") and turns each "<i>" into an italic word: the mark 3, the
// letters, digits and "-" that follow, then the mark 1.
void DOCmarkItalics(std::string& text)
{
    // The cut comes first, so marks after "<e>" are dropped with their text. "Takes <i>string-1
    // here<e>more" becomes "Takes ", mark 3, "string-1", mark 1, " here.".
    size_t e = text.find("<e>");
    if (e != std::string::npos)
        text = text.substr(0, e) + ".";
    for (int k = 0; k < 100; ++k) {
        size_t at = text.find("<i>");
        if (at == std::string::npos)
            break;
        text.replace(at, 3, "\x03");
        // Starts behind the mark 3 just put in. A "<i>" with no word after it gets the two marks
        // side by side.
        size_t end = at + 1;
        while (end < text.size() && (std::isalnum(uint8_t(text[end])) || text[end] == '-'))
            ++end;
        text.insert(end, "\x01");
    }
}

std::string afterTilde(const std::string& t)
{
    size_t tilde = t.find('~');
    return tilde == std::string::npos ? t : t.substr(tilde + 1);
}

// The syntax text, id and client flag of line n of a group's listing.
bool DOCgetFunctionEntry(const CATline& line, const qnamegroup& group, std::string& syntax)
{
    // The sign of the id picks the source: from 0 up it is an offset into the function texts,
    // below 0 its low 16 bits are the number of an external function. The result is the client
    // flag.
    const CATsources& src = CATsourceTable();
    int32_t id = line.data;
    syntax.clear();
    if (id >= 0) {
        syntax = afterTilde(CATtext(IDEfunctionTextFirst + id));
        size_t close = syntax.find(')');
        // Lowercases up to and including the first ")" and leaves the description as written:
        // "LEN(String) Returns the Length" becomes "len(string) Returns the Length". Without a ")"
        // the whole text is lowercased.
        std::string head = DOClower(syntax.substr(0, close == std::string::npos ? syntax.size() : close + 1));
        syntax = head + (close == std::string::npos ? std::string() : syntax.substr(close + 1));
        // With no clientFunction source set, the function counts as not usable by client methods.
        return src.clientFunction && src.clientFunction(id);
    }
    uint16_t uid = uint16_t(id);
    // Numbers from CATidComponent up skip this lookup and leave with an empty syntax and a false
    // flag.
    if (uid < CATidComponent) {
        std::string name;
        bool client = CATexternalFunctionText(uid, name, true);
        syntax = CATfindFunctionDescription(afterTilde(name) + "(");
        return client;
    }
    (void)group;
    return false;
}

void writeFunctionTable(docpage& f, const std::string& group, const std::string& safeGroup, bool flag,
                        const std::string& name, int32_t id)
{
    if (!DOCstate().bookMode)
        DOCparaStart(f);
    DOCwrite(f, "\r\n<table align=\"bleedright\" border=1 colspec=\"400L 150L 150L\">\r\n");
    DOCwriteHeaderRow(false, f,
                      {DOCtextColumnGroup, DOCtextColumnClientMethods, DOCtextColumnPlatforms, DOCtextColumnWebClient});
    DOCwrite(f, "<tr>");
    DOCwriteGroupCell(true, f, group, safeGroup);
    DOCwriteBooleanCell(true, f, flag, flag ? DOCtext(DOCtextFunctionIndex) : std::string(),
                        DOCtext(DOCtextClientFunctions));
    // DOCplatformText must run before the client cell is written, because it sets applies, which
    // can rule the web client out.
    std::string platforms;
    bool applies = false;
    DOCplatformText(DOCfunctionPlatforms(name), platforms, applies);
    DOCwriteCell(true, f, platforms, false);
    DOCwriteFunctionClientCell(f, id, name, applies);
    DOCwrite(f, "</tr>\r\n");
    DOCendTable(f, true);
}

// The syntax and description sections; answers whether the description was not empty.
bool writeSyntax(docpage& f, const std::string& syntax)
{
    // Without a "(" followed by a ")" the whole text is taken as the description and there is no
    // syntax section. Either way the last paragraph stays open, so that writeFunctionPage can add
    // further description to it and then close it.
    size_t o = syntax.find('('), c = syntax.find(')');
    if (o == std::string::npos || c == std::string::npos || c < o) {
        DOCwriteHeading2(f, DOCtextDescription);
        DOCparaStart(f);
        DOCwriteText(f, syntax);
        return !syntax.empty();
    }
    DOCwriteHeading2(f, DOCtextSyntax);
    DOCparaStart(f);
    DOCboldStart(f);
    DOCwriteText(f, syntax.substr(0, o));
    DOCboldEnd(f);
    DOCwrite(f, "(<i>");
    DOCwriteText(f, syntax.substr(o + 1, c - o - 1));
    DOCwrite(f, "</i>)");
    DOCparaEnd(f);
    DOCwriteHeading2(f, DOCtextDescription);
    DOCparaStart(f);
    // The description is what follows the first ")". For "len(string) returns the length" the page
    // shows a bold "len", an italic "string" and the description "Returns the length".
    std::string d = DOCtrim(syntax.substr(c + 1));
    if (!d.empty())
        d[0] = char(std::toupper(uint8_t(d[0])));
    // The marks have to be in the text before DOCwriteText gets it, otherwise the raw "<i>" would
    // go out.
    DOCmarkItalics(d);
    DOCwriteText(f, d, &DOCstate().constants, 2, true);
    return !d.empty();
}

// One function's page; false when it could not be written.
bool writeFunctionPage(const std::string& group, const std::string& groupFolder, const std::string& safeGroup,
                       const CATline& line, const qnamegroup& g, docentrylist& groupList, docentrylist& flagged)
{
    // The name serves for the file and the lookups, the title for display. In group "FileOps" the
    // entry "$copyfile(" gives the name "$copyfile" and the title "FileOps.$copyfile()".
    std::string name = line.name, title = line.name;
    if (!name.empty() && name.back() == '(') {
        name.pop_back();
        title = name + "()";
    }
    if (!title.empty() && title[0] == '$')
        title = group + "." + title;
    std::string syntax;
    bool flag = DOCgetFunctionEntry(line, g, syntax);
    docpage f;
    std::string fileName, pagePath;
    // A page that cannot be opened returns before any list entry is added, so no index links to
    // it.
    if (!DOCopenReferencePage(f, groupFolder, name, title, fileName, pagePath))
        return false;
    writeFunctionTable(f, group, safeGroup, flag, name, line.data);
    bool own = writeSyntax(f, syntax);
    std::unique_ptr<docextra> extra = DOCgetExtraInfo(pagePath, false);
    if (!DOCwriteDescription(f, extra.get(), title, &DOCstate().constants, 2, own))
        DOCinsertPageFile(f, 2);
    DOCparaEnd(f);
    DOCwriteExample(f, group, name, nullptr, 2);
    // The group's folder is its page name less the last four characters: "strings.htm" and
    // "len.htm" give "strings/len.htm".
    std::string target = safeGroup.substr(0, safeGroup.size() - 4) + "/" + fileName;
    DOCaddEntry(1, groupList, title, target, true);
    // The flagged list goes on the index page, not the group page, so its link must also pass
    // through the groups folder.
    if (flag)
        DOCaddEntry(1, flagged, title, DOCtext(DOCtextGroupsFolder) + "/" + target, true);
    DOCwritePageEnd(f);
    // DOCtidyPage gets just the path, so the page has to be closed and fully written by then.
    f.close();
    DOCtidyPage(pagePath);
    return true;
}

}  // namespace

// Answers platform letters for DOCplatformText, which takes the empty string as no restriction.
// Case does not matter.
std::string DOCfunctionPlatforms(const std::string& name)
{
    std::string n = DOClower(name);
    if (n == "oemchar" || n == "oemcode")
        return "w";
    if (n == "$getunixpermissions")
        return "u";
    if (n == "ansichar" || n == "ansicode" || n == "zarvochar" || n == "zarvocode")
        return "wu";
    return "";
}

// The texts follow the order of the table, not of the letters: "uw" gives the w text, a comma and
// the u text. Letters that are not in the table count as none and give the text for all platforms.
void DOCplatformText(const std::string& letters, std::string& text, bool& applies)
{
    static const std::pair<char, int> order[] = {{'w', DOCtextPlatformW},
                                                 {'m', DOCtextPlatformM},
                                                 {'u', DOCtextPlatformU},
                                                 {'c', DOCtextPlatformC},
                                                 {'x', DOCtextPlatformX}};
    text.clear();
    bool any = false;
    for (const auto& [letter, number] : order)
        if (letters.find(letter) != std::string::npos) {
            text += (any ? "," : "") + DOCtext(number);
            any = true;
        }
    if (!any)
        text = DOCtext(DOCtextPlatformAll);
    // "u" or "c" alone makes applies false; "wu" keeps it true because of the w.
    applies = !any || letters.find_first_of("wmx") != std::string::npos;
}

void DOCwriteFunctionClientCell(docpage& f, int32_t id, const std::string& name, bool applies)
{
    std::string n = DOClower(name);
    // Kind 0 is no support, 1 full and 2 partial. The first matching test wins, so a function that
    // does not apply stays at 0 whatever its number or name.
    int kind = 1;
    bool extra = false;
    if (!applies || id == 81 || id == 90)  // functions 81 and 90 never run in the web client
        kind = 0;
    else if (id == 182 || id == 183 || (id >= 185 && id <= 188))  // 182 to 188 (not 184): in part
        kind = 2;
    else if (n == "ansichar" || n == "ansicode" || n == "oemchar" || n == "oemcode" || n == "zarvochar" ||
             n == "zarvocode")
        kind = 0;
    else if (n == "fontlist" || n == "isfontinstalled" || n == "textsize")
        extra = true;
    DOCwriteClientCell(true, f, kind, extra);
}

bool DOCwriteFunctionPages(const std::string& folder)
{
    std::string indexPath, groupsFolder;
    // The index page is made first but gets its links at the end, once the groups have filled both
    // lists.
    if (!DOCwriteIndexPage(DOCtextFunctionIndex, DOCtextFunctionIndexTitle, folder, indexPath) ||
        !DOCmakeGroupsFolder(folder, groupsFolder))
        return false;
    docentrylist index, flagged;
    const qnamegrouptable* functions = CATfunctionTable();
    bool ok = true;
    // Groups count from 1. A missing function table leaves an index with empty lists and still
    // counts as success.
    for (int n = 1; ok && functions && n <= functions->groupCount(); ++n) {
        const qnamegroup& g = *functions->group(n);
        std::string groupFolder, safeGroup, groupPage;
        if (!DOCmakeGroupFolder(groupsFolder, g.name, groupFolder, safeGroup) ||
            !DOCwriteGroupPage(groupFolder, g.name, groupPage, safeGroup, DOCtextFunctionIndex,
                               DOCtextFunctionIndexTitle, index)) {
            ok = false;
            break;
        }
        CATlines lines;
        CATlistGroupEntries(*functions, lines, n, false);
        docentrylist groupList;
        // A stop from DOCprogress or a failed page ends the run, but the sections below are still
        // appended, so the pages already written stay linked.
        for (const CATline& line : lines.lines)
            if (!DOCprogress(DOCtextWritingFunction, line.name) ||
                !writeFunctionPage(g.name, groupFolder, safeGroup, line, g, groupList, flagged)) {
                ok = false;
                break;
            }
        DOCappendEntrySection(groupPage, groupList, nullptr, DOCtextGroupFunctions, true);
    }
    DOCappendEntrySection(indexPath, index, nullptr, DOCtextFunctionGroups, false);
    DOCappendEntrySection(indexPath, flagged, nullptr, DOCtextClientFunctions, true);
    return ok;
}

void DOCfunctionList(fldval& out)
{
    // The tables are built before CATfunctionTable is read; DOCwriteFunctionPages does not do this
    // itself and needs them ready.
    CATbuildGroupTables();
    std::vector<std::vector<std::string>> rows;
    const qnamegrouptable* functions = CATfunctionTable();
    for (int n = 1; functions && n <= functions->groupCount(); ++n) {
        const qnamegroup& g = *functions->group(n);
        CATlines lines;
        CATlistGroupEntries(*functions, lines, n, false);
        for (const CATline& line : lines.lines) {
            // An empty name has no last character, so back() below must not see it.
            if (line.name.empty())
                continue;
            std::string name = line.name, syntax;
            if (name.back() == '(')
                name.pop_back();
            DOCgetFunctionEntry(line, g, syntax);
            // The list holds plain text, so markup such as "<i>" has to go. Unlike a page title,
            // the name here gets neither "()" nor the group in front.
            DOCstripMarkup(syntax);
            rows.push_back({g.name, name, syntax});
        }
    }
    DOCtextList(out, {DOCtextListColumnGroup, DOCtextListColumnFunction, DOCtextListColumnSyntax}, rows);
}
