// Items made for the layers below: see itemmakers.h.
#include "notation/itemmakers.h"

#include "notation/item.h"
#include "notation/params.h"
#include "notation/variableitem.h"
#include "values/fldval.h"

classvalueitem::classvalueitem(const CLASSREF& cls, uint32_t* serialOut) : valueitem(fldvalbuf(), serialOut), ref_(cls)
{
    str255 name;
    if (CLASSREF::exists(cls))
        CLASSREF::fullName(cls, name);
    value().setChar(name, 0);
}

classvalueitem* NOTnewClassValueItem(const CLASSREF& cls) { return new classvalueitem(cls); }

notationitem* classvalueitem::duplicate(uint32_t* serialOut)
{
    auto* d = new classvalueitem(ref_, serialOut);
    giveFlagsTo(*d);
    return d;
}

bool classvalueitem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<classvalueitem*>(other);
    return o && o->ref_.library == ref_.library && o->ref_.number == ref_.number;
}

bool classvalueitem::getObjectRef(void** instance, CLASSREF* cls, bool)
{
    if (instance)
        *instance = nullptr;
    if (cls)
        *cls = ref_;
    return false;
}

void NOTnewVariableItem(notationitem*& out, const RECREF& ctx, int32_t kind, int16_t number)
{
    out = kind != 0 ? NOTnewVariableItem(ctx, kind, number, nullptr, 0) : nullptr;
}

bool NOTcontinueAfterRef(notationitem*&, const RECREF&, int, const uint8_t*, int32_t, int32_t) { return false; }

int NOTaskMadeItem(notationitem* own, int m2, int m3, notationparams& params, fldval& result)
{
    if (!own)
        return 0;
    notationitem* oldItem = params.item;
    params.item = own;
    int answered = own->callMethod(m2, m3, 0, params, result);
    params.item = oldItem;
    if (result.type() == fftItemRef && result.getItemRef(false, true) == own)
        result.setItemRef(own, true);
    else
        delete own;
    return answered;
}
