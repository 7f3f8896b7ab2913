// The type-ahead popup's list filled for the text before the caret: the root names after "$",
// the names a path's item holds (a group's members, its own properties and methods), or the
// fixed lists of a few items. See notationcandidates.h.
#include <cctype>
#include <memory>
#include <string>

#include "calc/rowcontext.h"
#include "core/strings.h"
#include "ide/notationbrowser/catalog.h"
#include "ide/notationbrowser/notationcandidates.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/item.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/pathparser.h"
#include "values/fldval.h"

namespace {

// Ids of the notation used here.
constexpr int idName = 1, idDescription = 2, idFirst = 42, idNext = 47, idSkipped = 257, idAlwaysLast = 106;
// A group that answers more members than this is cut off (the popup shows a few lines anyway).
constexpr int maxMembers = 2000;

std::string internalOf(const strxxx& s)
{
    str255 t;
    t = s;
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string propertyText(notationitem* item, int id, const RECREF& ctx)
{
    fldvalbuf value;
    item->invoke(id, 0, 0, ctx, 127, 255, nullptr, NOTnoParams, value, false);
    str255 s;
    value.getChar(s);
    return internalOf(s);
}

void addLine(nhpopuplist& list, const std::string& word, const std::string& name, const std::string& description)
{
    if (!NHmatches(word, name))
        return;
    if (const int line = list.NHaddName(name))
        list.NHsetDescription(line, description);
}

const uint16_t* fixedIdList(const notationitem* item)
{
    if (item->kind() != NOTkindPlain)
        return nullptr;
    switch (item->id()) {
    case 86:
    case 89: return NHtaskIds;
    case 782: return NHids782;
    case 784: return NHids784;
    default: return nullptr;
    }
}

bool holdsChild(uint16_t* children, int id)
{
    for (int k = 1; k <= NOTchildCount(children); ++k)
        if (NOTchildAt(children, k) == id)
            return true;
    return false;
}

// A group's members, by name with their descriptions, first to last.
void addMembers(notationitem* group, const RECREF& ctx, const std::string& word, nhpopuplist& list)
{
    fldvalbuf member;
    group->invoke(idFirst, 0, 0, ctx, 127, 255, nullptr, NOTnoParams, member, false);
    for (int n = 0; n < maxMembers; ++n) {
        std::unique_ptr<notationitem> it(member.getItemRef(true, true));
        if (!it || it->isEmptyPlain())
            return;
        addLine(list, word, propertyText(it.get(), idName, ctx), propertyText(it.get(), idDescription, ctx));
        fldval* one[1] = {&member};
        fldvalbuf next;
        group->invoke(idNext, 0, 0, ctx, 127, 255, one, -1, next, false);
        member.take(next);
    }
}

// The path's last part: what follows its last separator.
std::string lastPart(const std::string& path)
{
    size_t at = path.size();
    while (at > 0 && !NHisSeparator(static_cast<unsigned char>(path[at - 1])))
        --at;
    return path.substr(at);
}

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(a[k])) != std::toupper(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

// The item's own properties and methods, by the ids its kind lists.
void NHaddBuiltInMethods(notationitem* item, const std::string& word, nhpopuplist& list)
{
    uint16_t* children = item->children();
    for (int k = 1; k <= NOTchildCount(children); ++k) {
        const int id = NOTchildAt(children, k);
        if (id > 0 && id != idSkipped)
            addLine(list, word, NHitemName(id), NHitemDescription(id));
    }
    addLine(list, word, NHitemName(idAlwaysLast), NHitemDescription(idAlwaysLast));
}

// Names without a path: what the catalog's variables tab lists for the context's class (its
// variables in scope and the columns of file classes), each described by its group.
void addContextNames(const RECREF& ctx, const std::string& word, nhpopuplist& list)
{
    void* owner = nullptr;
    int32_t cls = 0;
    ctx.getClass(owner, cls);
    if (!owner)
        owner = ctx.owner;
    if (!owner || !libfile::isRegistered(owner))
        return;
    CATcontext context;
    context.library = dynamic_cast<tqappfile*>(static_cast<libfile*>(owner));
    context.classNumber = cls;
    if (!context.library)
        return;
    for (const CATgroupLine& group : CATfillGroups(CATtabVariables, context))
        for (const CATline& line : CATfillNames(CATtabVariables, group, context).lines)
            addLine(list, word, line.name, group.name);
}

// The heads of paths that can name the class being edited, with the class kind each stands for
// (0: a class of any kind); the longer heads are asked only with something after them.
constexpr int idCurrentInstance = 77, idCurrentTask = 79, idCurrentWindow = 66;
constexpr int idActiveTask = 80, idDefaultTask = 83, idTopWindow = 76;
constexpr int kindAny = 0, kindTask = 6, kindWindow = 2;

// The path's head if it is the name of the id (case ignored) followed by a separator or the end.
bool headIs(const std::string& path, int id, size_t& length)
{
    const std::string name = NHitemName(id);
    if (name.empty() || path.size() < name.size())
        return false;
    for (size_t k = 0; k < name.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(path[k])) != std::toupper(static_cast<unsigned char>(name[k])))
            return false;
    if (path.size() > name.size() && !NHisSeparator(static_cast<unsigned char>(path[name.size()])))
        return false;
    length = name.size();
    return true;
}

}  // namespace

notationitem* NHresolveMember(notationitem* named, const RECREF& ctx, const std::string& name)
{
    notationitem* group = named && named->kind() == NOTkindName ? named->parent() : nullptr;
    if (!group || name.empty() || !holdsChild(group->children(), idFirst))
        return nullptr;
    fldvalbuf member;
    group->invoke(idFirst, 0, 0, ctx, 127, 255, nullptr, NOTnoParams, member, false);
    for (int n = 0; n < maxMembers; ++n) {
        std::unique_ptr<notationitem> it(member.getItemRef(true, true));
        if (!it || it->isEmptyPlain())
            return nullptr;
        if (sameName(propertyText(it.get(), idName, ctx), name))
            return it.release();
        fldval* one[1] = {&member};
        fldvalbuf next;
        group->invoke(idNext, 0, 0, ctx, 127, 255, one, -1, next, false);
        member.take(next);
    }
    return nullptr;
}

bool NHrewriteHead(std::string& path, size_t headLength, int kind, const CLASSREF& edited)
{
    if (!CLASSREF::exists(edited))
        return false;
    const int classKind = edited.library->getClassKind(edited.number);
    // A head of another kind of class names something else (the running task, the top window).
    if (kind != kindAny && kind != classKind)
        return false;
    const int group = NHgroupOfClassKind(classKind);
    if (!group)
        return false;
    str255 name;
    edited.library->getClassName(edited.number, name);
    path = NHitemName(group) + "." + internalOf(name) + path.substr(headLength);
    return true;
}

bool NHapplyHeadRules(std::string& path, const CLASSREF& edited)
{
    if (path.size() < 2 || path[0] != '$')
        return false;
    size_t length = 0;
    const auto longer = [&](int id) { return headIs(path, id, length) && path.size() > length; };
    if (headIs(path, idCurrentInstance, length))
        return NHrewriteHead(path, length, kindAny, edited);
    if (longer(idCurrentTask) || longer(idActiveTask) || longer(idDefaultTask))
        return NHrewriteHead(path, length, kindTask, edited);
    if (headIs(path, idCurrentWindow, length) || longer(idTopWindow))
        return NHrewriteHead(path, length, kindWindow, edited);
    return false;
}

int NHbuildList(nhpopuplist& list, const std::string& text, const RECREF& ctx, int mode, const CLASSREF* edited)
{
    list.clear();
    std::string path, word;
    if (!NHsplitPath(text, path, word, mode, true))
        return 0;
    if (path.empty()) {
        // Nothing typed offers nothing; a word without "$" is a variable's or a column's name.
        if (!word.empty() && word[0] == '$')
            NHaddRootNames(word, list);
        else if (!word.empty())
            addContextNames(ctx, word, list);
    } else if (path[0] == '$') {
        if (path.size() > 2 && path.compare(path.size() - 2, 2, "()") == 0)
            path.resize(path.size() - 2);
        if (edited)
            NHapplyHeadRules(path, *edited);
        notationitem* found = nullptr;
        int32_t stop = int32_t(path.size()), errorStart = 0, errorEnd = 0;
        NOTevaluateText(nullptr, found, ctx, STRtagInternal, reinterpret_cast<const uint8_t*>(path.data()), 0, stop,
                        nullptr, errorStart, errorEnd, false);
        std::unique_ptr<notationitem> evaluated(found);
        // A member named in the path is its group's member of that name (the path's chain is
        // kept while the member is asked).
        std::unique_ptr<notationitem> member(NHresolveMember(evaluated.get(), ctx, lastPart(path)));
        if (notationitem* item = member ? member.get() : evaluated.get()) {
            if (const uint16_t* fixed = fixedIdList(item)) {
                NHaddIdList(fixed, word, list);
            } else {
                if (holdsChild(item->children(), idFirst))
                    addMembers(item, ctx, word, list);
                NHaddBuiltInMethods(item, word, list);
            }
        }
    }
    list.dropSoleExactMatch(word);
    return list.count();
}
