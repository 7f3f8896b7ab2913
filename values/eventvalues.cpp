// Event parameters as values: see eventvalues.h.
#include "values/eventvalues.h"

#include "values/fldval.h"

// Wraps integers and texts in new values and copies values between event parameters, each copy
// being an assign, which may only share the source's storage, followed by makeOwnCopy, which makes
// it independent; a returned pointer is the caller's, to be given to FVALdelete.
fldval* FVALnewEventCode(int32_t code)
{
    auto* v = new fldval;
    v->setLong(code);
    return v;
}

fldval* FVALnewEventText(const strxxx& text)
{
    auto* v = new fldval;
    v->setChar(text, 0);
    v->makeOwnCopy();
    return v;
}

fldval* FVALnewCopy(const fldval& value)
{
    auto* v = new fldval;
    v->assign(value);
    v->makeOwnCopy();
    return v;
}

void FVALdelete(fldval* value) { delete value; }

void FVALreadEventValue(fldval& from, fldval& out, int32_t type, int subtype)
{
    if (&from != &out) {
        out.assign(from);
        out.makeOwnCopy();
    }
    // When out is from itself, this converts the parameter in place.
    if (type != 127)
        out.conv(type, subtype);
}

void FVALassignEventValue(fldval& target, fldval& from, bool asReference)
{
    if (asReference || &target == &from)
        return;
    target.assign(from);
    target.makeOwnCopy();
}

void FVALeventValueType(const fldval& value, int32_t& type, int& subtype)
{
    type = value.type();
    subtype = value.subtype();
}

void FVALeventValueText(fldval& value, strxxx& out) { value.getChar(out); }

void FVALemptyEventText(fldval& out) { out.setEmptyChar(0); }
