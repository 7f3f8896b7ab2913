// The groups of fields of a window, report or remote form class as the notation walks them: a
// field found by name, by number or ident, and the count. Group 151 holds a window's fields
// (every field of a report), group 152 a window's background objects; the walk from the first
// field to the next.
#include "windows/fieldgroup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/classref.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "values/fldval.h"
#include "windows/services.h"
#include "windows/subwin.h"
#include "windows/subwinfield.h"
#include "windows/windesign.h"
#include "windows/windesignedit.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

constexpr int fieldsGroup = 151, backgroundGroup = 152;
// The class itself as a group's container, for the group ids.
constexpr int classContainerKind = 255;
// The constants of the field kinds, and those of a table's parts.
constexpr int firstKindConst = 87, lastKindConst = 129;
constexpr int firstTablePartConst = 360, lastTablePartConst = 364;
// The group methods' common handling: ids of adding, removing and the report line methods.
constexpr int addGroupId = 2309, removeMemberId = 1907, reportLinesId = 514;
constexpr int reportInsertLines = 55, reportRemoveLines = 56;
// How many parameters from the kind on name a component (its library and name) before the place.
constexpr int componentNamedParams = 6;

// The container of field n (the low half of its container value).
int32_t containerOf(wrfmt& f, int32_t n)
{
    const int32_t was = f.currentField();
    WRFMTsetCurrentField(f, n);
    const int32_t container = WRFMTgetFieldContainer(f);
    WRFMTsetCurrentField(f, was);
    return container;
}

// Whether field n belongs to the group of a container (0: the class) and list.
bool inGroup(wrfmt& f, int32_t container, bool second, int32_t n)
{
    if (n <= 0 || !f.fieldExists(n))
        return false;
    if (!f.isReport() && (n > WRsecondBase) != second)
        return false;
    return containerOf(f, n) == container;
}

// A field a group reaches: the class that defines it (a superclass for an inherited field), its
// number there, how many levels up that class is, and its container, ident and name there.
struct chainField {
    CLASSREF cls;
    int32_t n = 0;
    int depth = 0;
    int32_t container = 0;
    int32_t ident = 0;
    str255 name;
};

chainField describe(wrfmt& level, int depth, int32_t n)
{
    chainField c;
    c.cls = CLASSREF{level.library(), level.classNumber()};
    c.n = n;
    c.depth = depth;
    WRFMTsetCurrentField(level, n);
    c.container = WRFMTgetFieldContainer(level);
    c.ident = WRFMTcurrentFieldIdent(level);
    WRFMTcurrentFieldName(level, c.name);
    return c;
}

// Whether the group of a container (0: the class) and list holds the fields the class inherits:
// a window class's own fields see those of its superclasses, as its open window shows them.
bool flattened(wrfmt& f, int32_t container, bool second)
{
    return container == 0 && !second && !f.isReport() && SUBWINsuperclassFormat(f) != nullptr;
}

// Every field the group of a container and list reaches, in the order its window builds them:
// for the class's own group with a superclass, the inherited fields at the class's inherit
// position, fields inside containers included; else the class's own fields of the list.
std::vector<chainField> reached(wrfmt& f, int32_t container, bool second)
{
    std::vector<chainField> out;
    if (flattened(f, container, second)) {
        SUBWINbuildLevels(
            f, [](wrfmt& level, int) { return SUBWINsuperclassFormat(level); },
            [&](wrfmt& level, int depth, int n, int32_t) { out.push_back(describe(level, depth, n)); });
        return out;
    }
    const int32_t was = f.currentField();
    const bool secondList = second && !f.isReport();
    const int32_t base = secondList ? WRsecondBase : 0;
    const int32_t count = f.isReport() ? WRFMTfieldCount(f) : secondList ? WRFMTsecondListCount(f) : f.firstListCount();
    for (int32_t n = base + 1; n <= base + count; ++n)
        if (f.fieldExists(n) && (container == 0 || containerOf(f, n) == container))
            out.push_back(describe(f, 0, n));
    WRFMTsetCurrentField(f, was);
    return out;
}

// The group's members in their order: the fields of the container itself.
std::vector<chainField> members(wrfmt& f, int32_t container, bool second)
{
    std::vector<chainField> all = reached(f, container, second);
    std::erase_if(all, [&](const chainField& c) { return c.container != container; });
    return all;
}

// The first field the group reaches that matches, the class's own before those of nearer
// superclasses before those further up; null when none.
template <class Match>
const chainField* nearest(const std::vector<chainField>& all, Match match)
{
    const chainField* best = nullptr;
    for (const chainField& c : all)
        if (match(c) && (!best || c.depth < best->depth))
            best = &c;
    return best;
}

// The field of a name the group reaches (case ignored).
const chainField* findByName(const std::vector<chainField>& all, const strxxx& name)
{
    return nearest(all, [&](const chainField& c) {
        return c.name.length() == name.length() && c.name.compare(name, true) == 0;
    });
}

// The field's item, below a copy of the path that reached the group (so that it is written back
// as that path), or below a class item of its own when the path is not at hand. An inherited
// field's item is one of the class that defines it, whose definition it reads.
void answerField(fldval& result, notationparams& params, const CLASSREF& cls, int kind, int group, int n)
{
    notationitem* path = params.item;
    while (path && !(path->id() == group && path->kind() == 0))
        path = path->parent();
    notationitem* parent = n > 0 && path ? path->clone() : nullptr;
    notationitem* item =
        n > 0 ? NOTnewFieldItem(NOTcallContext(params), cls.library, cls.number, kind, int16_t(n), parent, 0) : nullptr;
    if (item) {
        result.setItemRef(item, true);
        return;
    }
    if (parent)
        delete parent;  // with the copy of the path above it
    result.setEmpty(fftItemRef, 0);
}

void answerField(fldval& result, notationparams& params, int kind, int group, const chainField* c)
{
    answerField(result, params, c ? c->cls : CLASSREF{}, kind, group, c ? c->n : 0);
}

// The field of this class that parameter n names (a field item of the class, still valid); 0
// when it names none.
int32_t fieldParam(notationparams& params, int n, const CLASSREF& cls)
{
    fldvalbuf v;
    params.getItem(n, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    auto* member = it && NOTisItem(it) ? dynamic_cast<classfielditem*>(it) : nullptr;
    if (!member || member->ref().library != cls.library || member->ref().number != cls.number ||
        (member->kind() != NOTkindWindowField && member->kind() != NOTkindReportField))
        return 0;
    return NOTrevalidateItem(member);
}

// The place among the fields of a group of the field that parameter n names (a field item of the
// class or of the superclass that defines it, still valid); -1 when it names none of them.
int memberParam(notationparams& params, int n, const std::vector<chainField>& all)
{
    fldvalbuf v;
    params.getItem(n, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    auto* member = it && NOTisItem(it) ? dynamic_cast<classfielditem*>(it) : nullptr;
    if (!member || (member->kind() != NOTkindWindowField && member->kind() != NOTkindReportField))
        return -1;
    const int32_t field = NOTrevalidateItem(member);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].cls.library == member->ref().library && all[i].cls.number == member->ref().number &&
            all[i].n == field)
            return int(i);
    return -1;
}

int32_t wholeParam(notationparams& params, int n, bool& ok)
{
    if (n > params.count())
        return 0;
    fldvalbuf v;
    params.get(n, v);
    bool converted = false;
    const int32_t value = v.getLongConv(converted);
    ok = ok && converted;
    return value;
}

// The design window of the class writes its design back before the class changes, and builds its
// fields again after.
void tellDesign(const CLASSREF& cls, int notification)
{
    if (fldwindesign* w = WINSTfindDesignWindow(cls))
        w->broadcast(notification, reinterpret_cast<intptr_t>(cls.library), intptr_t(cls.number));
}

// A request the group does not serve goes to the notation's common handling, which the caller
// runs when the answer is false.
bool general(wrfmt&, int, int, int, int, int, notationparams&, fldval&) { return false; }

}  // namespace

int WRFMTgroupId(int kind, int code, bool flag, bool flag2)
{
    if (code < NOTidAdd || code > NOTidInsertAfter)
        return 0;
    const int at = code - NOTidAdd;
    static const int table[] = {2018, 2022, 2020};
    static const int boxes[] = {1920, 2013, 2014};
    static const int panes[] = {2019, 2023, 2021};
    switch (kind) {
    case WRkindTable: return flag ? table[at] : 1952;
    case WRkindScrollBox:
    case WRkindGroupBox:
    case classContainerKind: return flag2 ? 2029 : flag ? boxes[at] : 1910;
    case WRkindTabPane:
    case WRkindPagePane: return flag2 ? 2028 : flag ? panes[at] : 1953;
    default: return 0;
    }
}

bool WRFMTcontainerValueFromParams(wrfmt& f, int32_t container, int& at, notationparams& params, int32_t& out)
{
    out = 0;
    if (container == 0)
        return true;
    if (!f.fieldExists(container))
        return false;
    const int32_t was = f.currentField();
    WRFMTsetCurrentField(f, container);
    const int kind = f.fieldKind();
    WRFMTsetCurrentField(f, was);
    bool ok = true;
    switch (kind) {
    case WRkindScrollBox:
    case WRkindGroupBox: out = container; return true;
    case WRkindTabPane:
    case WRkindPagePane: {
        const int32_t pane = wholeParam(params, at++, ok);
        if (!ok || pane < 1)
            return false;
        out = int32_t((uint32_t(pane) << 16) | uint32_t(container));
        return true;
    }
    case WRkindTable: {
        fldvalbuf v;
        params.get(at++, v);
        const int32_t part = v.getConstValue(firstTablePartConst, lastTablePartConst, ok);
        const int32_t column = wholeParam(params, at++, ok);
        if (!ok || column < 0)
            return false;
        out = int32_t((uint32_t(column) << 24) + (uint32_t(part) << 16) + uint32_t(container));
        return true;
    }
    default: return false;
    }
}

bool WRFMTfieldListAttribute(wrfmt& f, int32_t container, bool second, notationitem*, int property, int code,
                             int third, notationparams& params, fldval& result)
{
    const CLASSREF cls{f.library(), f.classNumber()};
    const int kind = f.isReport() ? WRclassReport : WRclassWindow;
    const int group = second ? backgroundGroup : fieldsGroup;
    if (third == NOTidAvailable && code >= NOTidAdd && code <= NOTidInsertAfter) {
        result.setLong(1);
        return true;
    }
    if (third != 0)
        return false;
    switch (code) {
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        const std::vector<chainField> all = reached(f, container, second);
        answerField(result, params, kind, group, name.length() > 0 ? findByName(all, name) : nullptr);
        return true;
    }
    case NOTidMember: {
        bool ok = true;
        const int32_t k = wholeParam(params, 1, ok);
        const std::vector<chainField> all = reached(f, container, second);
        const chainField* found = nullptr;
        if (!ok || k < 1)
            found = nullptr;
        else if (k > WRsecondBase)
            found = nearest(all, [&](const chainField& c) { return c.n == k; });
        else if (k >= WRfirstIdent)
            found = nearest(all, [&](const chainField& c) { return c.ident == k; });
        else if (flattened(f, container, second))
            // A number is a place in the order the class's window builds its fields.
            found = size_t(k) <= all.size() ? &all[size_t(k) - 1] : nullptr;
        else if (!f.isReport()) {
            // A number is a field's own; a background object's is counted within its own list.
            const int32_t n = second ? k + WRsecondBase : k;
            found = nearest(all, [&](const chainField& c) { return c.n == n; });
        }
        answerField(result, params, kind, group, found);
        return true;
    }
    case NOTidCount: result.setLong(int32_t(members(f, container, second).size())); return true;
    case NOTidFirst:
    case NOTidNext: {
        // The walk over the group's members ($first, $next, and the group methods such as
        // $makelist): the fields in their order, after the one given for $next.
        const std::vector<chainField> all = members(f, container, second);
        const chainField* next = all.empty() ? nullptr : &all.front();
        if (code == NOTidNext) {
            const int at = memberParam(params, 1, all);
            next = at >= 0 && size_t(at) + 1 < all.size() ? &all[size_t(at) + 1] : nullptr;
        }
        answerField(result, params, kind, group, next);
        return true;
    }
    case NOTidAdd:
    case NOTidInsertBefore:
    case NOTidInsertAfter: {
        const int memberId = WRFMTgroupId(container ? [&] {
            WRFMTsetCurrentField(f, container);
            return f.fieldKind();
        }() : classContainerKind, code, false, second && f.isRemoteForm());
        int at = code == NOTidAdd ? 1 : 2;
        int32_t anchor = 0;
        if (code != NOTidAdd) {
            anchor = fieldParam(params, 1, cls);
            if (!inGroup(f, container, second, anchor))
                return general(f, addGroupId, memberId, property, code, third, params, result);
            if (code == NOTidInsertAfter)
                ++anchor;
        }
        int32_t containerValue = 0;
        if (!WRFMTcontainerValueFromParams(f, container, at, params, containerValue))
            return general(f, addGroupId, memberId, property, code, third, params, result);
        fldvalbuf kindValue;
        params.get(at++, kindValue);
        bool ok = true;
        int fieldKind = kindValue.getConstValue(firstKindConst, lastKindConst, ok);
        if (!ok || FMTcheckChange(cls) != 0)
            return general(f, addGroupId, memberId, property, code, third, params, result);
        std::string componentLibrary, componentName;
        if (fieldKind == WRkindComponent && params.count() - at + 2 > componentNamedParams) {
            str255 text;
            NOTparamText(params, at++, text);
            componentLibrary.assign(text.cstring(STRtagInternal), size_t(text.length()));
            NOTparamText(params, at++, text);
            componentName.assign(text.cstring(STRtagInternal), size_t(text.length()));
        }
        if (fieldKind == WRkindComponent && second)
            fieldKind = WRkindSecondComponent;
        const int32_t top = wholeParam(params, at, ok), left = wholeParam(params, at + 1, ok);
        const int32_t height = wholeParam(params, at + 2, ok), width = wholeParam(params, at + 3, ok);
        if (!ok || (second && !f.isReport() && fieldKind < WRkindFirstSecond) ||
            (!second && !f.isReport() && fieldKind >= WRkindFirstSecond))
            return general(f, addGroupId, memberId, property, code, third, params, result);
        tellDesign(cls, WINdesignNoteWriteBack);
        // addField inserts before the current field, or appends.
        const bool append = code == NOTidAdd || !f.fieldExists(anchor);
        WRFMTsetCurrentField(f, append ? 0 : anchor);
        if (WRFMTaddField(f, fieldKind, append, top, left, height, width, containerValue) != 0)
            return general(f, addGroupId, memberId, property, code, third, params, result);
        const int32_t made = f.currentField();
        WINSTkindDefaults(fieldKind, f);
        if (!componentName.empty()) {
            f.setFieldColumnBytes(WRfldComponentLibrary, componentLibrary);
            f.setFieldColumnBytes(WRfldComponentName, componentName);
            if (WINserviceTable().prepareComponentField)
                WINserviceTable().prepareComponentField(f);
        }
        if (made < WRsecondBase)
            f.nameNewLine(made);
        int32_t current = made;
        if (f.isReport())
            WRFMTsortReportFields(f, &current, false);
        tellDesign(cls, WINdesignNoteClassChanged);
        answerField(result, params, cls, kind, group, current);
        return true;
    }
    case NOTidRemove: {
        const int32_t n = params.count() >= 1 ? fieldParam(params, 1, cls) : 0;
        if (!inGroup(f, container, second, n) || FMTcheckChange(cls) != 0)
            return general(f, addGroupId, removeMemberId, property, code, third, params, result);
        tellDesign(cls, WINdesignNoteWriteBack);
        WRFMTsetCurrentField(f, n);
        WRFMTdeleteField(f);
        tellDesign(cls, WINdesignNoteClassChanged);
        result.setLong(1);
        return true;
    }
    case reportInsertLines:
    case reportRemoveLines: {
        if (!f.isReport())
            return general(f, reportLinesId, code, property, code, third, params, result);
        bool ok = true;
        const int32_t n = wholeParam(params, 1, ok), m = wholeParam(params, 2, ok);
        if (!ok || FMTcheckChange(cls) != 0)
            return false;
        tellDesign(cls, WINdesignNoteWriteBack);
        if (code == reportInsertLines)
            for (int32_t i = 0; i < m; ++i)
                WRFMTinsertReportLine(f, n);
        else
            WRFMTremoveReportLines(f, n, m);
        tellDesign(cls, WINdesignNoteClassChanged);
        result.setLong(1);
        return true;
    }
    default: return false;
    }
}

bool WRFMTreachedThroughSubclass(notationitem* item, const CLASSREF& cls)
{
    notationitem* group = item ? item->parent() : nullptr;
    while (group && !(group->id() == fieldsGroup && group->kind() == 0))
        group = group->parent();
    auto* owner = group ? dynamic_cast<APPFMTclassItem*>(group->parent()) : nullptr;
    return owner && (owner->ref().library != cls.library || owner->ref().number != cls.number);
}

int WINfieldGroup(notationitem* classItem, const CLASSREF& cls, int kind, int m1, int m2, int m3,
                  notationparams& params, fldval& result)
{
    int error = 0;
    wrfmt f(cls.library, cls.number, kind == WRclassReport, &error);
    if (error)
        return 0;
    return WRFMTfieldListAttribute(f, 0, m1 == backgroundGroup, classItem, m1, m2, m3, params, result) ? 1 : 0;
}
