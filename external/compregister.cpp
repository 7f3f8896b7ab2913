// Registering the constants and event parameter names of component libraries as columns of the
// catalog definitions (kinds 123 and 119), so that calculations and the catalog know them.
// Constants are numbered from 1768 and event parameters from 100; a registration of every library
// starts the counters again, so the numbers of one run follow the chain's order.
#include <string>

#include "calc/valueref.h"
#include "core/texts.h"
#include "external/compdescribe.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "rows/recdef.h"
#include "calc/vartable.h"

namespace {

// Holds one catalog definition for the length of a registration. def is null when the lookup
// failed, which callers test before use. The destructor deletes the definition only when the
// lookup passed ownership; copying is barred because two holders would delete it twice.
struct catalogDef {
    recdef* def = nullptr;
    bool owned = false;
    bool ignoreCase = false;
    explicit catalogDef(int32_t kind)
    {
        RECREF ctx;
        if (!DMcreate()->findRefTarget(ctx, kind, def, owned, ignoreCase))
            def = nullptr;
    }
    ~catalogDef()
    {
        if (def && owned)
            RECDEFdelete(def);
    }
    catalogDef(const catalogDef&) = delete;
    catalogDef& operator=(const catalogDef&) = delete;
};

// Whether a library (or, for null, any library of the store) has constants or events to register:
// the catalog definitions are looked up only then.
bool hasRows(extcompstore& store, extcomplib* lib, bool events)
{
    // With a lib given the loop runs once; with null it follows the chain to the first library
    // that has something. A first row of 0 means that there are no rows of that kind, as item rows
    // count from 1.
    for (extcomplib* l = lib ? lib : store.first; l; l = lib ? nullptr : l->next) {
        if (!events && l->constFirst)
            return true;
        for (extcompentry* e = l->firstEntry; events && e; e = e->next)
            if (e->first[EXTmemberEvents])
                return true;
    }
    return false;
}

// Positions count from 1. For "Click:Mouse" the colon is at 6, so before gets 5 characters and
// after gets the 5 from position 7. Without a colon the whole text goes to before, and after
// becomes empty with the tag of the text.
void splitAtColon(const strxxx& text, strxxx& before, strxxx& after)
{
    int colon = text.pos(':', STRtagNeutral);
    before.mid(text, 1, colon ? colon - 1 : text.length());
    if (colon)
        after.mid(text, colon + 1, text.length() - colon);
    else
        after.set("", text.tag());
}

void addColumn(recdef& def, int32_t number, int32_t type, const strxxx& name, const strxxx& description)
{
    fftdesc t;
    t.type = type;
    RECDEFsetColumnType(def, number, t);
    RECDEFsetColumnName(def, number, name);
    RECDEFsetColumnDesc(def, number, description);
}

// Turns each constant row into a catalog column. With the prefix "k", the text "12~Red:Colour red"
// loses its first 3 characters, splits into "Red" and "Colour red", and is registered as "kRed".
// The library must have been described already, since constFirst and constLast bound the rows,
// both included.
void registerLibraryConstants(extcompstore& store, extcomplib& lib, recdef& def)
{
    if (!lib.constFirst)
        return;
    for (int32_t row = lib.constFirst; row <= lib.constLast; ++row) {
        str255 text, name, description, rest;
        EXTCOMPgetItemText(lib, row, text, false, true);
        if (int tilde = text.pos('~', STRtagNeutral))
            text.deleet(1, tilde);
        splitAtColon(text, rest, description);
        name = lib.prefix;
        name.concat(rest);
        int32_t number = store.nextConstant++;
        addColumn(def, number, EXTtypeConstantColumn, name, description);
        // The column number is written back to the item row, which ties the constant to its
        // catalog column.
        EXTCOMPsetItemNumber(lib, row, number);
    }
}

// Walks the parameters of each event of each component. Unlike constants, parameters share columns
// by name: a second event with a parameter of the same name gets the number already in the catalog
// and leaves the counter alone.
void registerLibraryEventParams(extcompstore& store, extcomplib& lib, catalogDef& catalog)
{
    for (extcompentry* e = lib.firstEntry; e; e = e->next) {
        if (!e->first[EXTmemberEvents])
            continue;
        for (int32_t row = e->first[EXTmemberEvents]; row <= e->last[EXTmemberEvents]; ++row) {
            int count = EXTCOMPparamCount(lib, row, false);
            for (int n = 1; n <= count; ++n) {
                str255 text, name, description;
                EXTCOMPreadDescriptorEntry(lib, row, n, &text, nullptr);
                text.setTag(STRtagOs);  // the block keeps the component's own characters
                splitAtColon(text, name, description);
                int number = 0;
                if (!RECDEFfindColumn(*catalog.def, name, number, catalog.ignoreCase) || number <= 0) {
                    number = store.nextEventParam++;
                    addColumn(*catalog.def, number, EXTtypeEventParamColumn, name, description);
                }
                // The number goes into the parameter's entry of the event's descriptor block,
                // which has 16 bits for it.
                EXTCOMPsetParamNumber(lib, row, n, number);
            }
        }
    }
}

}  // namespace

// A single library continues from the current counter, so its numbers follow those given before.
// Only a counter still below the first column number is raised, as on a store that has registered
// nothing yet.
void EXTCOMPregisterConstants(extcompstore& store, extcomplib* lib)
{
    if (!lib || store.nextConstant < EXTfirstConstantColumn)
        store.nextConstant = EXTfirstConstantColumn;
    if (!hasRows(store, lib, false))
        return;
    catalogDef catalog(REFkindConstant);
    if (!catalog.def)
        return;
    if (lib) {
        registerLibraryConstants(store, *lib, *catalog.def);
        return;
    }
    for (extcomplib* l = store.first; l; l = l->next)
        registerLibraryConstants(store, *l, *catalog.def);
}

void EXTCOMPregisterEventParams(extcompstore& store, extcomplib* lib)
{
    if (!lib || store.nextEventParam < EXTfirstEventParamColumn)
        store.nextEventParam = EXTfirstEventParamColumn;
    if (!hasRows(store, lib, true))
        return;
    catalogDef catalog(REFkindParameter);
    if (!catalog.def)
        return;
    if (lib) {
        registerLibraryEventParams(store, *lib, catalog);
        return;
    }
    for (extcomplib* l = store.first; l; l = l->next)
        registerLibraryEventParams(store, *l, catalog);
}
