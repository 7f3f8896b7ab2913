// Event parameters as values: see eventvalues.h.
#include "values/eventvalues.h"

#include "values/fldval.h"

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
