// The notation of object instances: see objectitem.h.
#include "notation/objectitem.h"

#include "library/errnums.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "notation/classitem.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "notation/services.h"
#include "values/fldval.h"

namespace {

// The class item parameter n names, when it is a class item of the kind whose class exists.
APPFMTclassItem* classItemParameter(notationparams& params, int n, int kind, fldvalbuf& holder)
{
    params.getItem(n, holder);
    notationitem* it = holder.type() == fftItemRef ? holder.getItemRef(false, true) : nullptr;
    if (!it || !NOTisItem(it) || it->kind() != NOTkindClass)
        return nullptr;
    auto* c = static_cast<APPFMTclassItem*>(it);
    return c->classKind() == kind && c->exists() ? c : nullptr;
}

}  // namespace

// The first id picks the attribute and the second says what is asked of it, so a third id is never
// answered here. A return of 0 leaves result untouched, while 1 means result was set, even when
// the answer is false, empty or null.
int NOTobjectAttribute(objinst& object, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0)
        return 0;
    switch (m1) {
    case OBJpropClass: {
        // Only an object that runs a private class answers; others are the base's.
        if (!object.privateClass || (m2 != 9 && m2 != 10))
            return 0;
        // Query 10 is answered true without reading a parameter or changing the object; 9 does the
        // move, and result then tells whether it succeeded.
        if (m2 == 10) {
            NOTsetBool(result, true);
            return 1;
        }
        fldvalbuf holder;
        APPFMTclassItem* c = classItemParameter(params, 1, LIBkindObject, holder);
        NOTsetBool(result, c && object.takePrivateCopyOf(c->ref()));
        return 1;
    }
    case OBJpropPrivateCopy:
        if (m2 != 0)
            return 0;
        NOTsetBool(result, object.privateClass);
        return 1;
    case OBJpropMakeSchema: {
        if (m2 != 0 || !OBJhasComponentObject(object))
            return 0;
        fldvalbuf holder;
        APPFMTclassItem* c = classItemParameter(params, 1, LIBkindSchema, holder);
        str255 table;
        NOTparamText(params, 2, table);
        const NOTservices& s = NOTserviceTable();
        // The tests run left to right and stop at the first failure, so makeSchema is called only
        // with an existing schema class, a non-empty table name and a zero answer from
        // FMTcheckChange.
        bool ok = c && !(c->ref().library->getClassFlags(c->ref().number) & 1) && table.length() && s.makeSchema &&
                  FMTcheckChange(c->ref()) == 0 && s.makeSchema(&object, c->ref(), table);
        NOTsetBool(result, ok);
        return 1;
    }
    case OBJpropValue: {
        if (m2 != 0)
            return 0;
        int error = 0;
        // The class must still exist before objfmt is built on it. A class that is gone, or one
        // that fails to open, gives empty text and still counts as answered.
        if (!CLASSREF::exists(object.cls)) {
            result.setEmptyChar(0);
            return 1;
        }
        objfmt f(object.cls.library, object.cls.number, error);
        if (error)
            result.setEmptyChar(0);
        else
            f.getValue(result);
        return 1;
    }
    case OBJpropFirstReference:
        if (m2 != 0)
            return 0;
        // Without a first reference the result is a null that keeps the object reference type.
        if (object.hasFirstReference)
            result.setObjRef(new objref(&object, true), true);
        else
            result.setNull(fftObjRef, 0);
        return 1;
    default: return 0;
    }
}
