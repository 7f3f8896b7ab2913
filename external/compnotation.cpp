// The names of a component's members in the notation: a "$" name under a component field's item
// that is no name of the system's is looked up among the component's properties, then its
// methods (under a component library's item: its library methods), and stands for the member's
// notation id from then on.
#include "external/complibitems.h"
#include "external/compfield.h"
#include "external/compnames.h"
#include "external/compstore.h"
#include "notation/item.h"
#include "values/fldval.h"
#include "windows/winfields.h"

int EXTFLDmemberId(notationitem* item, const fldval& name)
{
    if (item && item->kind() == EXTkindCompLibrary)
        return EXTCOMPlibraryMemberId(static_cast<complibitem*>(item)->library(), name);
    if (item && item->kind() == EXTkindObjLibrary)
        return EXTCOMPlibraryMemberId(static_cast<objlibitem*>(item)->library(), name);
    if (!item || item->kind() != WINkindFieldItem)
        return 0;
    extcomphost* field = EXTFLDhostOf(static_cast<fielditem*>(item)->field());
    extcompinst* instance = field ? field->instance : nullptr;
    if (!instance || !instance->lib || !instance->entry || !instance->lib->items)
        return 0;
    fldvalbuf copy;
    copy.assign(name);
    str255 text;
    copy.getChar(text);
    extcompnames* names = EXTCOMPnameTables(*instance->lib, instance->entry);
    if (int32_t id = EXTCOMPfindNotationName(*names, text, true))
        return id;
    return EXTCOMPfindMethodName(*names, text, true);
}
