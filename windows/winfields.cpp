// The fields of an open window in the notation; see winfields.h.
#include "windows/winfields.h"

#include <string>
#include <vector>

#include "fields/attributes.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "values/fldval.h"
#include "windows/winst.h"

namespace {

constexpr int fieldsGroup = 151;

uint16_t* fieldChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {FLDpropName, FLDpropNumber, FLDpropTop, FLDpropLeft, FLDpropHeight, FLDpropWidth,
                                  FLDpropTextColour, FLDpropPattern, FLDpropType, FLDpropVisible, FLDpropBackColour,
                                  FLDpropHasFocus, FLDpropEnabled, FLDpropActive, FLDpropFontSize, FLDpropFontStyle,
                                  FLDpropJustification, EDpropHScroll, EDpropDataName, EDpropCalculated,
                                  EDpropUnique, EDpropMustExist, EDpropUpperCase, EDpropAllowMinus,
                                  EDpropZeroEmpty, EDpropNullAsText, EDpropContents, EDpropSelStart, EDpropSelEnd,
                                  EDpropFirstChar, EDpropLastChar, EDpropAutoTab, EDpropPassword,
                                  EDpropRightToLeft, EDpropNoEditMenu});
}

// The field's item below a copy of the path that reached the group, or a null reference.
void answerField(fldval& result, notationparams& params, fldbasic* field)
{
    if (!field) {
        result.setEmpty(fftItemRef, 0);
        return;
    }
    notationitem* path = params.item;
    while (path && !(path->id() == fieldsGroup && path->kind() == 0))
        path = path->parent();
    result.setItemRef(new winfielditem(field, path ? path->clone() : nullptr, 0), true);
}

}  // namespace

winfielditem::winfielditem(fldbasic* f, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(WINkindFieldItem, parent, id, fieldChildren(), serialOut), field_(f), serial_(FLDserialOf(f))
{
}

fldbasic* winfielditem::field() const { return FLDisSame(field_, serial_) ? field_ : nullptr; }

notationitem* winfielditem::duplicate(uint32_t* serialOut)
{
    auto* d = new winfielditem(field(), nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool winfielditem::isSameItem(const RECREF&, notationitem* other)
{
    return other && other->kind() == WINkindFieldItem && static_cast<winfielditem*>(other)->field() == field() &&
           field();
}

int winfielditem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    fldbasic* f = field();
    if (f && m3 == 0) {
        fldval value;
        bool given = m2 == FLDopAssign && params.get(1, value);
        if (FLDattribute(f, m1, m2, given ? &value : nullptr, result) ||
            FLDtextAttribute(f, m1, m2, given ? &value : nullptr, result))
            return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

bool WINSTfieldsGroup(fldwininst& w, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0)
        return false;
    switch (m2) {
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        std::string text(name.cstring(STRtagInternal), size_t(name.length()));
        answerField(result, params,
                    text.empty() ? nullptr
                                 : static_cast<fldbasic*>(SUBWINfindFieldByName(SUBWINfieldLayer(), &w, text, nullptr, 0)));
        return true;
    }
    case NOTidMember: {
        fldval v;
        params.get(1, v);
        bool ok = false;
        int32_t k = v.getLongConv(ok);
        answerField(result, params,
                    ok && k > 0 ? static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), &w, k, nullptr, 0)) : nullptr);
        return true;
    }
    case NOTidCount: {
        int32_t count = 0;
        for (fldbasic* f = w.firstChild; f; f = f->nextSibling)
            count += f->isClassField() ? 1 : 0;
        result.setLong(count);
        return true;
    }
    default: return false;
    }
}
