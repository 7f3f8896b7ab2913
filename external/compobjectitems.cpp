// New and open objects of a component library's object classes: see complibitems.h.
//
// An object of an external class is an object instance without class whose component object (its
// link) names the library, the object's id and its row; the library layer runs its methods
// through that link. An object that its construction took away again is none.
#include "external/complibitems.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/thread.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "library/instance.h"
#include "library/objects.h"
#include "library/services.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "values/fldval.h"

bool EXTCOMPnewObject(extcomplib& lib, int32_t row, bool asReference, notationparams& params, fldval& result)
{
    const auto& services = LIBserviceTable();
    auto* task = services.currentTask ? static_cast<appinst*>(services.currentTask()) : nullptr;
    auto* object = new objinst(nullptr, nullptr, &lib, EXTCOMPgetItemLong(lib, row), row, task);
    EXTOBJlink* link = object->topLink();
    if (!link || !link->libraryTaken) {
        delete object;
        return false;
    }
    // The object goes by its class's name with a "*" in front.
    str255 className;
    EXTCOMPgetItemText(lib, row, className, true, false);
    className.convertCharset(STRtagInternal);
    const std::string text = "*" + std::string(reinterpret_cast<const char*>(className.chars()),
                                               size_t(className.length()));
    str255 name;
    name.set(text.data(), int(std::min<size_t>(text.size(), 255)), STRtagInternal);
    object->setName(&name, false);
    const int n = params.count();
    std::vector<fldvalbuf> given(size_t(n > 0 ? n : 0));
    std::vector<fldval> values(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        params.get(i + 1, given[size_t(i)]);
        values[size_t(i)].assign(given[size_t(i)]);
    }
    fldvalbuf ignored;
    INSTwatcher watch(object);
    object->construct(object->variables, n > 0 ? values.data() : nullptr, n > 0 ? n : INSTnoParameters, &ignored,
                      false);
    if (!watch.alive() || !OBJfromLevel(object))
        return false;
    if (asReference)
        result.setObjRef(new objref(object, true), true);  // the object stays with its task
    else
        result.setObject(object, true);
    return true;
}

void EXTCOMPopenObjects(extcomplib& lib, int32_t row, notationparams& params, fldval& result)
{
    fldvalbuf flag;
    const bool ownTask = params.count() >= 1 && params.get(1, flag) && flag.getLong() != 0;
    qlist* list = OBJREFnewList();
    if (!list)
        return;
    const int32_t objectId = EXTCOMPgetItemLong(lib, row);
    {
        qlockGuard lock;
        appinst* cursor = nullptr;
        while (INSTnextOfKind(cursor, INSTkindObject, false)) {
            objinst* o = OBJfromLevel(cursor);
            EXTOBJlink* link = o ? o->topLink() : nullptr;
            if (link && link->library == &lib && link->number == objectId && link->row == row)
                if (OBJREFaddRow(*list, *o, ownTask) != 0)
                    break;
        }
    }
    result.setList(list, true, false);
}

namespace {

// The library a component object names, while the store still has it (found by address alone).
extcomplib* storedLibrary(void* library)
{
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (lib == library)
            return lib;
    return nullptr;
}

}  // namespace

bool EXTCOMPtakeObjectUse(void* library)
{
    extcomplib* lib = storedLibrary(library);
    return lib && EXTCOMPloadLibrary(*lib);
}

void EXTCOMPreleaseObjectUse(void* library)
{
    if (extcomplib* lib = storedLibrary(library))
        EXTCOMPfreeLibrary(*lib, false);
}
