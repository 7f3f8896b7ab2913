// Name lists of constants, classes and list definitions: see typenames.h.
#include "notation/typenames.h"

#include "calc/constants.h"
#include "calc/valueref.h"
#include "library/errnums.h"
#include "notation/item.h"
#include "notation/services.h"
#include "notation/vargroups.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Fills text lists of constants or classes to choose from. The builders start with newTextList,
// which hands the list to out at once and leaves a plain pointer to add rows through, so out holds
// a list on every return. Class names arrive through callbacks of the service table, and a service
// that is not installed only means fewer rows. NOTtableClassNameList asks
// NOTvariableLibraryAndKind for the library when the caller gives none.
qlist* newTextList(fldval& out)
{
    auto* list = new qlist(LSTtext);
    out.setList(list, true, false);
    return list;
}

void addRow(qlist* list, const strxxx& text, int32_t value) { list->insertRow(0, &text, value); }

// Class kinds a list or row can be defined from: schema, query and table classes.
bool isTableKind(int kind) { return kind == LIBkindSchema || kind == LIBkindQuery || kind == LIBkindTable; }

}  // namespace

bool NOTconstantNameList(fldval& out, int first, int last)
{
    qlist* list = newTextList(out);
    for (int id = first; id <= last; ++id) {
        str255 name;
        // Ids without a named constant get no row, so a row's position says nothing about the id;
        // that is why the id is stored as the row's value.
        if (CALCgetConstName(id, name) > 0 && name.length() > 0)
            addRow(list, name, id);
    }
    return true;
}

bool NOTclassNameList(fldval& out, void* library, int kind)
{
    qlist* list = newTextList(out);
    const NOTservices& s = NOTserviceTable();
    if (library && s.libraryClasses)
        s.libraryClasses(library, kind, true, [&](const strxxx& name, int) { addRow(list, name, 0); });
    return true;
}

void NOTvariableLibraryAndKind(notationitem* item, int32_t& kind, void*& library)
{
    kind = 0;
    library = nullptr;
    for (notationitem* it = item; it; it = it->parent()) {
        if (auto* def = dynamic_cast<variabledefitem*>(it)) {
            kind = def->variableKind();
            library = def->context().owner;
            return;
        }
        if (it->kind() != NOTkindVariable)
            continue;
        RECREF ctx;
        int32_t refKind = 0;
        int16_t number = 0;
        // A variable item that yields no reference does not end the search; its ancestors are
        // tried next.
        if (it->getVariableRef(false, false, false, ctx, refKind, number)) {
            kind = refKind;
            library = ctx.owner;
            return;
        }
    }
}

bool NOTtableClassNameList(notationitem* item, fldval& out, void* library)
{
    qlist* list = newTextList(out);
    str15 none;
    addRow(list, none, 0);
    if (!library) {
        int32_t kind = 0;
        NOTvariableLibraryAndKind(item, kind, library);
        // A library found by the walk counts only for class, task, instance and local variables.
        // For another kind the list stays at its single empty row.
        if (kind != REFkindClassVar && kind != REFkindTaskVar && kind != REFkindInstanceVar && kind != REFkindLocal)
            library = nullptr;
    }
    const NOTservices& s = NOTserviceTable();
    if (!library || !s.libraryClasses || !s.openLibraries)
        return true;
    std::vector<void*> libraries;
    s.openLibraries(libraries);
    // The variable's own library first, by plain names; then the others, by full names.
    for (int pass = 0; pass < 2; ++pass) {
        // Both passes walk the same list: pass 0 takes only the variable's library, pass 1 the
        // others. A library that is not among the open ones adds nothing in pass 0.
        for (void* lib : libraries) {
            bool own = lib == library;
            if (own != (pass == 0))
                continue;
            // Every class of the variable's own library; of the others, those they do not hide.
            s.libraryClasses(lib, 0, !own, [&](const strxxx& name, int kind) {
                if (!isTableKind(kind))
                    return;
                if (own || !s.classFullName) {
                    addRow(list, name, 0);
                    return;
                }
                str255 full;
                s.classFullName(lib, name, full);
                addRow(list, full, 0);
            });
        }
    }
    return true;
}
