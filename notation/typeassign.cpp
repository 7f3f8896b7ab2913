// Type properties with classes: see typeassign.h.
#include "notation/typeassign.h"

#include "library/classref.h"
#include "library/errnums.h"
#include "notation/names.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Splits an assignment to a type property in two: a property other than the subtype, or a type
// that takes no class, goes to NOTsetFieldTypePart, while the subtype of a list, type-36 value or
// object is matched by name against a class whose kind definesFrom accepts for that type.
constexpr int fftClassList = 36;

bool isSubtypeProperty(int property) { return property == 5 || property == 600 || property == 631; }

bool definesFrom(int typeCode, int classKind)
{
    if (typeCode == fftObject)
        return classKind == LIBkindObject;
    return classKind == LIBkindSchema || classKind == LIBkindQuery || classKind == LIBkindTable;
}

}  // namespace

bool NOTsetTypeFromConstant(int property, fldval& value, fftdesc& type, strxxx& className, tqappfile* library)
{
    bool classed = type.type == fftList || type.type == fftClassList || type.type == fftObject;
    if (!isSubtypeProperty(property) || !classed)
        return NOTsetFieldTypePart(property, value, type);
    className.set("", STRtagInternal);
    // A list accepts a number without storing it in the descriptor; an object refuses it.
    if (value.type() == fftInteger || value.type() == fftNumber)
        return type.type != fftObject;
    str255 name;
    value.getChar(name);
    if (name.length() == 0) {
        if (type.type == fftObject)
            type.subtype = 0;
        return true;
    }
    CLASSREF found;
    int kind = 0;
    if (!CLASSREF::findByName(found, name, library, false, &kind) || !definesFrom(type.type, kind))
        return false;
    // Set only once the kind has been accepted, so a refusal leaves the name empty.
    className.set(name.chars(), name.length(), name.tag());
    if (type.type == fftObject)
        type.subtype = 0;
    return true;
}
