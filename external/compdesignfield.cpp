// The component of a component field of a class in its stored form: see compdesignfield.h.
#include "external/compdesignfield.h"

#include <memory>

#include "external/compdescribe.h"
#include "external/compnames.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "fields/tree.h"
#include "notation/memberitems.h"
#include "values/fldval.h"

namespace {

// Hung on the field's item: the names of its library and component, found again at each use.
// It holds no use of the library: an item can outlive the component store (a calculation's held
// path is let go as the program ends).
class designcomponent : public memberattachment {
public:
    designcomponent(const strxxx& library, const strxxx& component) : library(library), component(component) {}
    str80 library, component;
};

struct found {
    extcomplib* lib = nullptr;
    extcompentry* entry = nullptr;
};

found findComponent(const strxxx& library, const strxxx& component)
{
    found f;
    int32_t id = 0;
    f.lib = library.isEmpty() ? nullptr : EXTCOMPfindLibrary(library, true, false, false);
    f.entry = f.lib && EXTCOMPfindComponentByName(*f.lib, component, id) ? EXTCOMPgetComponent(*f.lib, id, false, true)
                                                                         : nullptr;
    return f;
}

}  // namespace

memberattachment* EXTCOMPnewDesignInstance(const strxxx& library, const strxxx& component)
{
    found f = findComponent(library, component);
    if (!f.entry)
        return nullptr;
    // The tables of a library not used yet are read from the library itself, which is loaded for
    // that and let go again (the tables stay).
    if (!(f.lib->flags & ECOflagActive)) {
        if (!EXTCOMPloadLibrary(*f.lib))
            return nullptr;
        EXTCOMPreadTables(*f.lib, true);
        EXTCOMPregisterConstants(EXTCOMPstore(), f.lib);
        EXTCOMPregisterEventParams(EXTCOMPstore(), f.lib);
        FLDbroadcast(EXTnotifyComponents, EXTnotifyComponentsCode, 0);
        EXTCOMPfreeLibrary(*f.lib, false);
    }
    return findComponent(library, component).entry ? new designcomponent(library, component) : nullptr;
}

int32_t EXTCOMPdesignPropertyNumber(memberattachment* attached, const fldval* name, int id)
{
    auto* design = dynamic_cast<designcomponent*>(attached);
    found f = design ? findComponent(design->library, design->component) : found{};
    if (!f.entry || !f.lib->items)
        return 0;
    int32_t row = -id;
    if (name) {
        fldvalbuf copy;
        copy.assign(*name);
        str255 text;
        copy.getChar(text);
        row = -EXTCOMPfindNotationName(*EXTCOMPnameTables(*f.lib, f.entry), text, true);
    }
    const extcompentry& e = *f.entry;
    const int32_t first = e.first[EXTmemberProperties], last = e.last[EXTmemberProperties];
    if (!first || row < first || row > last)
        return 0;
    return EXTCOMPgetItemLong(*f.lib, row);
}
