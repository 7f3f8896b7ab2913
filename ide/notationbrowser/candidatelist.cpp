// The type-ahead popup's list filled for the text before the caret: the root names after "$",
// the names a path's item holds (a group's members, its own properties and methods), or the
// fixed lists of a few items. See notationcandidates.h.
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

// The item's own properties and methods, by the ids its kind lists.
void addChildIds(notationitem* item, const std::string& word, nhpopuplist& list)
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

}  // namespace

int NHbuildList(nhpopuplist& list, const std::string& text, const RECREF& ctx, int mode)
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
        notationitem* found = nullptr;
        int32_t stop = int32_t(path.size()), errorStart = 0, errorEnd = 0;
        NOTevaluateText(nullptr, found, ctx, STRtagInternal, reinterpret_cast<const uint8_t*>(path.data()), 0, stop,
                        nullptr, errorStart, errorEnd, false);
        std::unique_ptr<notationitem> item(found);
        if (item) {
            if (const uint16_t* fixed = fixedIdList(item.get())) {
                NHaddIdList(fixed, word, list);
            } else {
                if (holdsChild(item->children(), idFirst))
                    addMembers(item.get(), ctx, word, list);
                addChildIds(item.get(), word, list);
            }
        }
    }
    list.dropSoleExactMatch(word);
    return list.count();
}
