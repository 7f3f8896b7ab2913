// Field methods called by name: see fieldmethods.h.
//
// A field's methods belong to its line of the window's class (or of the superclass that defined
// the field); the instance finds the defining level and line itself from the field's number on the
// window, so an inherited field runs its superclass's method, and an override in the window's own
// class wins.
#include "windows/fieldmethods.h"

#include "fields/field.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/params.h"
#include "values/fldval.h"
#include "windows/subwindow.h"
#include "windows/subwinfield.h"
#include "windows/winfields.h"
#include "windows/winst.h"

bool WINSTnamedMethod(notationitem* owner, const fldval& name, int m1, int, int, notationparams& params,
                      fldval& result)
{
    fldbasic* field = NOTgetItemField(owner);
    appinst* instance = SUBWINlineOwnerOf(field);
    if (!instance || !instance->readyForUse())
        return false;
    // The instance maps the field's line to the defining level and its class line.
    return INSTrunNamedMethod(*instance, owner, name, SUBWINinstanceLineOf(*instance, field), m1, params, result);
}
