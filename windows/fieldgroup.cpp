// The groups of fields of a window, report or remote form class as the notation walks them: a
// field found by name, by number or ident, and the count. Group 151 holds a window's fields
// (every field of a report), group 152 a window's background objects; the walk from the first
// field to the next.
#include "windows/fieldgroup.h"

#include "library/classref.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

constexpr int backgroundGroup = 152;

// Whether field n belongs to the group asked for.
bool inGroup(wrfmt& f, int group, int n)
{
    if (n <= 0)
        return false;
    if (f.isReport())
        return group != backgroundGroup;
    return (n > WRsecondBase) == (group == backgroundGroup);
}

// Selects the field of a name in a group (case ignored); the class format's own search covers
// the first list, background objects are the second.
bool findByName(wrfmt& f, int group, const strxxx& name)
{
    if (group != backgroundGroup || f.isReport())
        return f.selectFieldByName(name) && inGroup(f, group, f.currentField());
    for (int32_t i = 1; i <= f.secondListCount(); ++i) {
        f.setCurrentField(WRsecondBase + i);
        str255 own;
        f.currentFieldName(own);
        if (own.length() == name.length() && own.compare(name, true) == 0)
            return true;
    }
    f.setCurrentField(0);
    return false;
}

// The field's item, below a copy of the path that reached the group (so that it is written back
// as that path), or below a class item of its own when the path is not at hand.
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

}  // namespace

int WINfieldGroup(notationitem*, const CLASSREF& cls, int kind, int m1, int m2, int m3, notationparams& params,
                  fldval& result)
{
    if (m3 != 0)
        return 0;
    int error = 0;
    wrfmt f(cls.library, cls.number, kind == WRclassReport, &error);
    if (error)
        return 0;
    switch (m2) {
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        bool found = name.length() > 0 && findByName(f, m1, name);
        answerField(result, params, cls, kind, m1, found ? f.currentField() : 0);
        return 1;
    }
    case NOTidMember: {
        fldvalbuf v;
        params.get(1, v);
        bool ok = false;
        int32_t k = v.getLongConv(ok);
        // Below the ident range a background object is counted within its own group.
        if (m1 == backgroundGroup && !f.isReport() && k >= 1 && k < WRfirstIdent)
            k += WRsecondBase;
        bool found = ok && (k > WRsecondBase ? f.fieldExists(k) && (f.setCurrentField(k), true)
                                             : f.selectFieldByNumberOrIdent(k));
        answerField(result, params, cls, kind, m1, found && inGroup(f, m1, f.currentField()) ? f.currentField() : 0);
        return 1;
    }
    case NOTidCount:
        result.setLong(f.isReport() ? f.fieldCount() : m1 == backgroundGroup ? f.secondListCount() : f.firstListCount());
        return 1;
    case NOTidFirst:
    case NOTidNext: {
        // The walk over the group's members ($first, $next, and the group methods such as
        // $makelist): the fields in their order, after the one given for $next.
        const int32_t base = m1 == backgroundGroup && !f.isReport() ? WRsecondBase : 0;
        const int32_t count =
            f.isReport() ? f.fieldCount() : m1 == backgroundGroup ? f.secondListCount() : f.firstListCount();
        int32_t at = 0;
        if (m2 == NOTidNext) {
            fldvalbuf v;
            params.getItem(1, v);
            notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
            auto* member = it && NOTisItem(it) ? dynamic_cast<memberitem*>(it) : nullptr;
            const int16_t n = member ? NOTrevalidateItem(member) : 0;
            at = n > base ? n - base : count;
        }
        const int32_t next = at + 1 <= count ? base + at + 1 : 0;
        answerField(result, params, cls, kind, m1, next > 0 && f.fieldExists(next) ? next : 0);
        return 1;
    }
    default: return 0;
    }
}
