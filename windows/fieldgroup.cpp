// The groups of fields of a window, report or remote form class as the notation walks them: a
// field found by name, by number or ident, and the count. Group 151 holds a window's fields
// (every field of a report), group 152 a window's background objects.
#include "windows/fieldgroup.h"

#include "library/classref.h"
#include "notation/answers.h"
#include "notation/errnums.h"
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

void answerField(fldval& result, notationparams& params, const CLASSREF& cls, int kind, int n, bool byNumber)
{
    notationitem* item = n > 0 ? NOTnewClassMemberItem(NOTcallContext(params), cls, NOTmemberItemKind(kind), n, 0,
                                                       nullptr, byNumber, nullptr)
                               : nullptr;
    if (item)
        result.setItemRef(item, true);
    else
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
        bool found = name.length() > 0 && f.selectFieldByName(name) && inGroup(f, m1, f.currentField());
        answerField(result, params, cls, kind, found ? f.currentField() : 0, false);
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
        answerField(result, params, cls, kind, found && inGroup(f, m1, f.currentField()) ? f.currentField() : 0,
                    true);
        return 1;
    }
    case NOTidCount:
        result.setLong(f.isReport() ? f.fieldCount() : m1 == backgroundGroup ? f.secondListCount() : f.firstListCount());
        return 1;
    default: return 0;
    }
}
