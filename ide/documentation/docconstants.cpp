// ide/documentation/docconstants: the pages of the constant groups, one per group of the catalog's constant
// table, linked from the root page, and the groups and constants that get none.
#include <memory>

#include "calc/constants.h"
#include "core/strings.h"
#include "ide/documentation/docnodes.h"
#include "ide/idenums.h"
#include "ide/namegroups.h"

namespace {

// The group part of a constant text: before "~" and "!"; empty when it has no "~".
std::string groupPart(int text)
{
    std::string group;
    return CATgroupNameOf(DOCtext(text), group) ? group : std::string();
}

bool equalsText(const std::string& name, int text)
{
    std::string t = DOCtext(text);
    return !t.empty() && t == name;
}

std::string constantDescription(int32_t id)
{
    str255 d;
    CALCgetConstDescription(int(id), d);
    d.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(d.chars()), size_t(d.length()));
}

std::string folderName(int id)
{
    std::string n = DOCnotationName(id);
    return n.empty() ? n : n.substr(1);
}

}  // namespace

bool DOCisHiddenConstantGroup(const std::string& name)
{
    static const int hidden[] = {16008, 16852, 16853, 16855, 16856, 16857, 16858, 16859,
                                 16860, 16861, 16862, 16864, 16865, 16866, 16867};
    for (int id : {473, 732}) {
        std::string g = groupPart(31000 + id);
        if (!g.empty() && g == name)
            return true;
    }
    for (int t : hidden)
        if (equalsText(name, t))
            return true;
    std::string word = DOCtext(DOCtextHiddenGroupWord);
    return !word.empty() && DOClower(name).find(word) != std::string::npos;
}

bool DOCisHiddenConstant(const std::string& name)
{
    std::string t = DOCtext(31173);
    size_t tilde = t.find('~');
    if (tilde != std::string::npos)
        t.erase(0, tilde + 1);
    t = t.substr(0, t.find(':'));
    return !t.empty() && t == name;
}

bool DOCisPlainConstantGroup(const std::string& name)
{
    for (int id : {170, 14, 430, 366, 615, 290, 160, 790}) {
        std::string g = groupPart(31000 + id);
        if (!g.empty() && g == name)
            return true;
    }
    for (int t : {16854, 16863, 16868, 16869, 16870, 16871})
        if (equalsText(name, t))
            return true;
    return false;
}

bool DOCwriteConstantPages(int depth, const std::string& pagesFolder, const std::string& notationPath,
                           const docentrylist& trail, docentrylist& rootEntries)
{
    const qnamegrouptable* constants = CATconstantTable();
    if (!constants || !constants->head)
        return true;
    std::string groupFolder = DOCtext(DOCtextConstantsFolder);
    std::string rootFolder = pagesFolder + "/" + folderName(DOCidRoot);
    std::string folder = rootFolder + "/" + groupFolder;
    for (const std::string& f : {rootFolder, folder})
        if (!DOCfolderExists(f) && !DOCcreateFolder(f, DOCtextCannotMakeFolder))
            return false;
    // The pages lie two folders below the pages folder: the root's and the group folder.
    int pageDepth = depth + 1;
    int n = 0;
    for (qnamegroup* g = constants->head; g; g = g->next) {
        ++n;
        if (DOCisHiddenConstantGroup(g->name))
            continue;
        std::string file = g->name;
        DOCsafeFileName(file);
        file = DOClower(file) + ".htm";
        std::string page = folder + "/" + file;
        docpage f;
        if (!DOCopenPage(f, page, g->name, DOCreplace(DOCtext(DOCtextConstantGroupHeading), g->name), false, ""))
            continue;
        DOCwriteNodeTrail(f, pageDepth, notationPath, trail, nullptr);
        std::unique_ptr<docextra> extra = DOCgetExtraInfo(page, true);
        DOCparaStart(f);
        DOCwriteDescription(f, extra.get(), g->name, &DOCstate().constants, pageDepth, true);
        DOCparaEnd(f);
        CATlines lines;
        CATlistGroupEntries(*constants, lines, n, false);
        docentrylist entries;
        int kind = DOCisPlainConstantGroup(g->name) ? 1 : 0;
        for (const CATline& l : lines.lines)
            if (!DOCisHiddenConstant(l.name))
                DOCaddEntry(kind, entries, l.name, constantDescription(l.data), false);
        DOCstartTable(f, 0, 0, "2", true, 0);
        DOCwriteEntryRows(f, entries, nullptr, pageDepth, &DOCstate().constants, true);
        DOCendTable(f, true);
        DOCwritePageEnd(f);
        f.close();
        DOCtidyPage(page);
        DOCaddEntry(1, rootEntries, g->name, folderName(DOCidRoot) + "/" + groupFolder + "/" + file, true);
    }
    return true;
}
