// ide/documentation/docnodes: the walk over the notation tree and the node pages. See docnodes.h.
//
// A node's page lies one folder below its parent's: the notation path without "$", its parts as
// folders, in lower case. The page is written in two passes: the body first (head, trail,
// description, properties and methods), and once the children are walked, the section that
// links to their pages and the page end.
#include "ide/documentation/docnodes.h"

#include <algorithm>
#include <memory>

#include "calc/constants.h"
#include "calc/rowcontext.h"
#include "core/strings.h"
#include "core/textutils.h"
#include "ide/documentation/docitems.h"
#include "ide/documentation/docreference.h"
#include "ide/idenums.h"
#include "ide/inspector/inspectorcell.h"
#include "ide/inspector/inspectoreditors.h"
#include "ide/namegroups.h"
#include "library/classformat.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/memberitems.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "values/fldval.h"

namespace {

const RECREF& noContext()
{
    static const RECREF none;
    return none;
}

std::string textOf(const strxxx& s)
{
    str255 t;
    t = s;
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string valueText(fldval& v)
{
    str255 s;
    v.getChar(s);
    return textOf(s);
}

// The name of a member item (a library, a class): its $name.
std::string memberName(notationitem* item)
{
    fldvalbuf name;
    item->invoke(1, 0, 0, noContext(), 127, 255, nullptr, NOTnoParams, name, false);
    return valueText(name);
}

// The members of a class's $fields group that get pages of their own: the fields of windows and
// reports, the lines of menus and the controls of toolbars (the lines of other classes are their
// method text).
bool isDocumentedField(const notationitem* member)
{
    const int32_t k = member->kind();
    return k == NOTkindWindowField || k == NOTkindReportField || k == NOTkindMenuLine || k == NOTkindToolbarControl;
}

std::vector<notationitem*> DOCgroupMembers(notationitem* group);

// The group of id made below a copy of the item, in the item's own context (the library of a
// class, not the library that runs the documentation); null when it has none.
notationitem* childGroup(notationitem* item, int id)
{
    RECREF ctx;
    item->getContextRecord(ctx, false);
    notationitem* base = item->clone();
    notationitem* group = base ? base->createChild(ctx, int16_t(id), false) : nullptr;
    if (!group)
        delete base;
    return group;
}

bool hasDocumentedFields(notationitem* item)
{
    notationitem* group = childGroup(item, DOCidFields);
    if (!group)
        return false;
    bool any = false;
    for (notationitem* m : DOCgroupMembers(group)) {
        any = any || isDocumentedField(m);
        delete m;
    }
    delete group;
    return any;
}

// The groups the walk enters below a node: the libraries below the root, the classes below a
// library, the fields of a class that has them. Other children are listed as the node's members.
int walkedGroup(notationitem* item)
{
    if (item->kind() == NOTkindRoot || item->id() == DOCidRoot)
        return DOCidLibraries;
    if (item->kind() == NOTkindLibrary)
        return DOCidClasses;
    if (item->kind() == NOTkindClass && hasDocumentedFields(item))
        return DOCidFields;
    return 0;
}

// The member items of a group, first to last; the caller deletes them. The group is asked in the
// context of the library it lies in, which sees every class of its own.
std::vector<notationitem*> DOCgroupMembers(notationitem* group)
{
    std::vector<notationitem*> out;
    RECREF ctx;
    group->getContextRecord(ctx, false);
    fldvalbuf member;
    group->invoke(42, 0, 0, ctx, 127, 255, nullptr, NOTnoParams, member, false);
    for (int guard = 0; guard < 10000; ++guard) {
        notationitem* it = member.getItemRef(true, true);
        if (!it || it->isEmptyPlain()) {
            delete it;
            break;
        }
        out.push_back(it);
        fldval* one[1] = {&member};
        fldvalbuf next;
        group->invoke(47, 0, 0, ctx, 127, 255, one, -1, next, false);
        member.take(next);
    }
    return out;
}

// The methods a class holds (its $methods group), by name with their descriptions, in the order
// the class keeps them.
void classMethodEntries(notationitem* item, docentrylist& out)
{
    if (item->kind() != NOTkindClass)
        return;
    notationitem* group = childGroup(item, DOCidMethods);
    if (!group)
        return;
    for (notationitem* m : DOCgroupMembers(group)) {
        fldvalbuf desc;
        m->invoke(NOTidDesc, 0, 0, noContext(), 127, 255, nullptr, NOTnoParams, desc, false);
        const std::string name = memberName(m);
        if (!name.empty())
            DOCaddEntry(0, out, name, valueText(desc), false);
        delete m;
    }
    delete group;
}

// The documented constants a property takes, by name without regard to case, as a one-column
// sublist (the row links each to its group's page). Left out: 441, whose range spans the values of
// every kind of field (only the field's own value would tell), and the font and colour
// numbers (5, 600, 631), whose ranges are not choices.
std::vector<std::vector<std::string>> propertyValues(int id)
{
    std::vector<std::vector<std::string>> out;
    if (id == 441 || id == 5 || id == 600 || id == 631)
        return out;
    // Only names with a page are written; without any the row gets no list at all.
    const docconstmap& documented = DOCstate().constants;
    for (const PRPchoice& c : PRPfillRangeList(id))
        if (!c.text.empty() && documented.count(c.text))
            out.push_back({c.text});
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return DOClower(a[0]) < DOClower(b[0]);
    });
    return out;
}

// A class's own description ($desc), as its developer wrote it.
std::string classDescription(notationitem* item)
{
    if (item->kind() != NOTkindClass)
        return {};
    fldvalbuf desc;
    item->invoke(NOTidDesc, 0, 0, noContext(), 127, 255, nullptr, NOTnoParams, desc, false);
    return valueText(desc);
}

// The methods the class itself holds, before the notation's members.
void writeClassMethodSection(docpage& f, docentrylist& entries, const docextra* extra, int depth)
{
    if (entries.empty())
        return;
    DOCstartTable(f, DOCtextClassMethods, DOCtextClassMethods, "2", true, 0);
    DOCwriteEntryRows(f, entries, extra, depth, &DOCstate().constants, true);
    DOCendTable(f, true);
}

// One attribute's entry into the properties or the methods list, by its kind.
void describeInto(notationitem* item, int id, int depth, bool wantMethods, docentrylist& list)
{
    if (DOCisMethodAttribute(id) != wantMethods)
        return;
    std::string shared;
    const int kind = DOCmemberKind(item, id);
    if (kind == 1)
        DOCsharedMemberPath(depth, id, false, shared);
    DOCdescribeAttribute(shared.empty() ? 0 : kind, list, item, id, depth, false, shared);
}

// The page body of one node; the page stays open for the child section.
bool DOCwriteNodePage(docpage& f, int depth, const std::string& path, const std::string& name, notationitem* item,
                      const std::string& pageFile, const docentrylist& trail, docplaceholder& placeholder)
{
    docrunstate& s = DOCstate();
    std::unique_ptr<docextra> extra = DOCgetExtraInfo(pageFile, true);
    std::string title = DOCitemTypeText(item, name);
    if (s.bookMode && extra)
        for (const auto& row : *extra)
            if (STRsameNoCase(row.first, "$$booktitle"))
                title = row.second;
    if (!DOCopenPage(f, pageFile, title, path, item->kind() == NOTkindRoot, ""))
        return false;
    if (s.sharedMode) {
        // A shared page stands apart from the tree: no trail, no child section to jump to.
    } else if (s.objectPageMode) {
        // An object's page hangs below the root page: its trail is the one link up to it.
        DOCparaStart(f);
        DOCwriteText(f, DOCtext(DOCtextTrailLead));
        DOCwriteLink(f, "../" + (trail.empty() ? std::string() : trail.front().name), DOCnotationName(DOCidRoot));
        DOCparaEnd(f);
    } else if (depth > 0)
        DOCwriteNodeTrail(f, depth, path, trail, &placeholder);
    else if (!s.bookMode) {
        DOCparaStart(f);
        placeholder.start = f.position();
        DOCwriteJumpLink(f, DOCtextChildren);
        placeholder.length = f.position() - placeholder.start;
        DOCparaEnd(f);
    }
    DOCwriteClassLink(f, depth, item, trail);
    const std::vector<int> ids = DOCmemberIdsOfItem(item);
    docentrylist own;
    classMethodEntries(item, own);
    const int properties = DOCcountProperties(ids), methods = DOCcountMethods(ids);
    std::vector<docevent> events;
    DOCcollectEvents(item, events);
    if (!s.bookMode && !s.sharedMode && (properties || methods || !events.empty() || !own.empty())) {
        DOCparaStart(f);
        if (!own.empty())
            DOCwriteJumpLink(f, DOCtextClassMethods);
        if (properties)
            DOCwriteJumpLink(f, DOCtextProperties);
        if (methods)
            DOCwriteJumpLink(f, DOCtextMethods);
        if (!events.empty())
            DOCwriteJumpLink(f, DOCtextEvents);
        DOCparaEnd(f);
    }
    DOCwriteItemDescription(f, item, name, extra.get(), depth);
    if (item->kind() == NOTkindRoot) {
        const std::string pagesFolder = pageFile.substr(0, pageFile.rfind('/'));
        if (!DOCwriteObjectPages(f, depth, pagesFolder, pageFile.substr(pageFile.rfind('/') + 1)))
            return false;
        DOCwriteSharedPages(pagesFolder);
    }
    writeClassMethodSection(f, own, extra.get(), depth);
    if (properties)
        DOCwritePropertySection(f, item, ids, extra.get(), depth, isDocumentedField(item));
    if (methods)
        DOCwriteMethodSection(f, item, ids, extra.get(), depth, false);
    if (!events.empty())
        DOCwriteEventSection(f, events, extra.get(), depth);
    return true;
}

// The link from a parent page to a child's: "./" + the child's folder and file + the anchor.
std::string DOCchildLink(const std::string& childFile)
{
    size_t last = childFile.rfind('/');
    if (last == std::string::npos || last == 0)
        return {};
    size_t before = childFile.rfind('/', last - 1);
    std::string link = "./" + childFile.substr(before == std::string::npos ? 0 : before + 1);
    DOCappendListAnchor(link);
    return link;
}

}  // namespace

bool DOCisDocumentedChild(int group, notationitem* member)
{
    if (group == DOCidFields)
        return isDocumentedField(member);
    if (group == DOCidLibraries)
        return memberName(member) == DOCsampleLibrary;
    return true;
}

std::vector<int> DOCmemberIdsOfItem(notationitem* item)
{
    std::vector<int> ids;
    if (const auto* named = item->kind() == DOCkindNamedItem ? dynamic_cast<docnameditem*>(item) : nullptr) {
        for (const uint16_t* id = named->memberIds(); id && *id; ++id)
            if (!DOCnotationName(*id).empty())
                ids.push_back(*id);
        return ids;
    }
    uint16_t* list = item->children();
    const int skip = walkedGroup(item);
    for (int k = 1; k <= NOTchildCount(list); ++k)
        if (const int id = NOTchildAt(list, k); id != skip && !DOCnotationName(id).empty())
            ids.push_back(id);
    return ids;
}

bool DOCisMethodAttribute(int id)
{
    // A name that takes parameters is called, not read.
    return NOTmethodClassOfId(id) != 0 || NOTparameterCountOfId(id) != 0;
}

int DOCcountProperties(const std::vector<int>& ids)
{
    return int(std::count_if(ids.begin(), ids.end(), [](int id) { return !DOCisMethodAttribute(id); }));
}

int DOCcountMethods(const std::vector<int>& ids)
{
    return int(std::count_if(ids.begin(), ids.end(), [](int id) { return DOCisMethodAttribute(id); }));
}

std::string DOCattributeName(int id)
{
    std::string name = DOCnotationName(id);
    // A name written with a space after its first character ("$ name") is shown joined.
    if (name.size() >= 3 && name[1] == ' ')
        name.erase(1, 1);
    return name;
}

std::string DOCattributeText(int id)
{
    str255 d;
    NOTgetItemDescription(id, d);
    return textOf(d);
}

void DOCdescribeAttribute(int memberKind, docentrylist& list, const notationitem*, int id, int, bool onlyDescribed,
                          const std::string& sharedPath)
{
    const std::string name = DOCattributeName(id);
    const std::string text = DOCattributeText(id);
    if (name.empty() || (onlyDescribed && text.empty()))
        return;
    std::vector<std::vector<std::string>> values;
    if (!DOCisMethodAttribute(id))
        values = propertyValues(id);
    DOCaddEntry(memberKind, list, name, text, false, values.empty() ? nullptr : &values, "", sharedPath);
}

void DOCwritePropertySection(docpage& f, notationitem* item, const std::vector<int>& ids, const docextra* extra,
                             int depth, bool fieldNode)
{
    DOCstartTable(f, DOCtextProperties, DOCtextProperties, "2", true, fieldNode ? DOCtextFieldPropertiesNote : 0);
    docentrylist list;
    for (int id : ids)
        describeInto(item, id, depth, false, list);
    DOCwriteEntryRows(f, list, extra, depth, &DOCstate().constants, true);
    DOCendTable(f, !DOCstate().sharedMode);
}

void DOCwriteMethodSection(docpage& f, notationitem* item, const std::vector<int>& ids, const docextra* extra,
                           int depth, bool nested)
{
    DOCstartTable(f, DOCtextMethods, DOCtextMethods, "2", true, 0);
    docentrylist list;
    for (int id : ids)
        describeInto(item, id, depth, true, list);
    DOCwriteEntryRows(f, list, extra, depth + (nested ? 1 : 0), &DOCstate().constants, true);
    // A shared page's sections have no heading, so no paragraph was opened for them.
    DOCendTable(f, !DOCstate().sharedMode);
}

void DOCcollectEvents(notationitem* item, std::vector<docevent>& events)
{
    events.clear();
    const auto* named = item->kind() == DOCkindNamedItem ? dynamic_cast<docnameditem*>(item) : nullptr;
    if (!named)
        return;
    for (const uint16_t* code = named->secondList(); code && *code; ++code) {
        str255 name, description;
        CALCgetConstName(DOCeventConstantBase + *code, name);
        if (!name.length())
            continue;
        CALCgetConstDescription(DOCeventConstantBase + *code, description);
        events.push_back({textOf(name), int32_t(*code), textOf(description)});
    }
}

void DOCwriteEventSection(docpage& f, const std::vector<docevent>& events, const docextra* extra, int depth)
{
    DOCstartTable(f, DOCtextEvents, DOCtextEvents, "2", true, 0);
    docentrylist list;
    for (const docevent& e : events) {
        std::string shared;
        const int kind = DOCisStandardEvent(e.code);
        if (kind == 1)
            DOCsharedMemberPath(depth, 0, true, shared);
        DOCaddEntry(shared.empty() ? 0 : 1, list, e.name, e.text, false, nullptr, "", shared);
    }
    DOCwriteEntryRows(f, list, extra, depth, &DOCstate().constants, true);
    DOCendTable(f, !DOCstate().sharedMode);
}

std::string DOCitemTypeText(notationitem* item, const std::string& name)
{
    // A member of a class (a field, a line, a control) is named with its class's kind.
    const auto* member = dynamic_cast<const classfielditem*>(item);
    if (!member)
        return name;
    str255 kind;
    APPFMTkindName(member->classKind(), false, false, kind);
    if (!kind.length())
        return name;
    return name + " (" + textOf(kind) + " " + DOClower(DOCtext(DOCtextClassMemberWord)) + ")";
}

void DOCwriteClassLink(docpage& f, int depth, notationitem* item, const docentrylist& trail)
{
    // A member's page lies two below its class's ($fields between them); the trail holds the
    // class page's file name.
    if (DOCstate().bookMode || !isDocumentedField(item) || depth < 2 || int(trail.size()) < depth - 1)
        return;
    const std::string& classPage = trail[size_t(depth) - 2].name;
    if (classPage.empty())
        return;
    DOCparaStart(f);
    DOCwriteLink(f, "../../" + classPage, DOCtext(DOCtextClassLink));
    DOCparaEnd(f);
}

void DOCwriteItemDescription(docpage& f, notationitem* item, const std::string& name, const docextra* extra, int depth)
{
    if (const std::string desc = classDescription(item); !desc.empty()) {
        DOCparaStart(f);
        DOCwriteText(f, desc);
        DOCparaEnd(f);
    }
    DOCparaStart(f);
    if (item->id() > 0)
        DOCwriteText(f, DOCattributeText(item->id()));
    DOCwriteDescription(f, extra, name, &DOCstate().constants, depth, true);
    DOCparaEnd(f);
}

std::string DOCnodePagePath(const std::string& pagesFolder, const std::string& notationPath)
{
    // Only the separator makes folders: a "/" inside a name ("DDE/Publisher") stays in its part.
    std::string p;
    for (char c : notationPath)
        if (c != '$')
            p += c == '.' ? '/' : c == '/' || c == '\\' ? '_' : c;
    if (!p.empty() && p[0] == '/')
        p.erase(0, 1);
    if (p.empty())
        return {};
    p += ".htm";
    std::string folder = pagesFolder;
    for (size_t at = 0;;) {
        size_t slash = p.find('/', at);
        std::string part = p.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        DOCsafeFileName(part);
        part = part.empty() ? std::string("_") : DOClower(part);
        if (slash == std::string::npos)
            return folder + "/" + part;
        folder += "/" + part;
        if (!DOCfolderExists(folder) && !DOCcreateFolder(folder, DOCtextCannotMakeFolder))
            return {};
        at = slash + 1;
    }
}

void DOCwriteNodeTrail(docpage& f, int depth, const std::string& notationPath, const docentrylist& trail,
                       docplaceholder* placeholder)
{
    if (DOCstate().bookMode)
        return;
    DOCparaStart(f);
    DOCwriteText(f, DOCtext(DOCtextTrailLead));
    std::string rest = notationPath;
    for (int k = 1; k <= depth; ++k) {
        size_t sep = rest.find('.');
        std::string segment = rest.substr(0, sep);
        std::string target;
        for (int i = 0; i < depth - k + 1; ++i)
            target += "../";
        target += k <= int(trail.size()) ? trail[size_t(k) - 1].name : std::string();
        DOCwriteLink(f, target, segment);
        if (sep == std::string::npos)
            break;
        DOCwrite(f, ".");
        rest.erase(0, sep + 1);
    }
    if (placeholder) {
        placeholder->start = f.position();
        DOCwrite(f, "<br>&nbsp;<br>");
        DOCwriteJumpLink(f, DOCtextChildren);
        placeholder->length = f.position() - placeholder->start;
    }
    DOCparaEnd(f);
}

bool DOCwalkNode(int depth, const std::string& path, notationitem* item, bool isGroup, const std::string& folder,
                 docentrylist& trail, docentrylist* parentEntries, std::string& pageName)
{
    std::string name = isGroup || item->kind() == NOTkindRoot ? DOCnotationName(item->id()) : memberName(item);
    std::string nodePath = path.empty() ? name : path + "." + name;
    std::string pageFile = DOCnodePagePath(folder, nodePath);
    if (pageFile.empty() || !DOCprogress(DOCtextWritingPage, DOClower(pageFile)))
        return false;
    docpage f;
    docplaceholder placeholder;
    if (!DOCwriteNodePage(f, depth, nodePath, name, item, pageFile, trail, placeholder))
        return false;
    f.close();
    pageName = pageFile.substr(pageFile.rfind('/') + 1);
    if (parentEntries)
        DOCaddEntry(1, *parentEntries, name, DOCchildLink(pageFile), true);
    docentrylist children;
    docentrylist down = trail;
    DOCsetEntryText(down, pageName, depth + 1);
    bool ok = true;
    std::string childPage;
    if (isGroup) {
        std::vector<notationitem*> members = DOCgroupMembers(item);
        for (notationitem* m : members) {
            if (ok && DOCisDocumentedChild(item->id(), m))
                ok = DOCwalkNode(depth + 1, nodePath, m, false, folder, down, &children, childPage);
            delete m;
        }
    } else if (int group = walkedGroup(item)) {
        if (notationitem* groupItem = childGroup(item, group)) {
            ok = DOCwalkNode(depth + 1, nodePath, groupItem, true, folder, down, &children, childPage);
            delete groupItem;
        }
    }
    if (ok && item->kind() == NOTkindRoot)
        ok = DOCwriteConstantPages(depth + 1, folder, nodePath, down, children);
    if (ok)
        DOCappendEntrySection(pageFile, children, &placeholder, DOCtextChildren, true);
    return ok;
}

bool DOCwalkRoot(const std::string& pagesFolder)
{
    notationitem* root = NOTserviceTable().newRoot ? NOTserviceTable().newRoot() : NOTnewItem();
    if (!root)
        return false;
    docentrylist trail;
    std::string page;
    bool ok = DOCwalkNode(0, "", root, false, pagesFolder, trail, nullptr, page);
    delete root;
    return ok;
}
