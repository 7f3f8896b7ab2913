// print/repinst: the report instance.
#include "print/repinst.h"

#include "library/services.h"
#include "notation/item.h"
#include "print/repinstnotation.h"
#include "print/repitems.h"
#include "print/reportprinter.h"

repinst::repinst(repprintobj* p, const CLASSREF* cls, const strxxx* name)
    : appinst(cls, name, REPinstanceKind, nullptr), printer(p)
{
    // Every item of the instance is a copy of its root item.
    rootItem = REPnewInstanceItem(*this, nullptr, 0);
}

repinst::~repinst()
{
    // The member is cleared before the item is deleted, so nothing that runs during the deletion
    // can reach the dying root through the instance.
    auto* root = static_cast<notationitem*>(rootItem);
    rootItem = nullptr;
    if (root && NOTisItem(root))
        delete root;
}

void repinst::close(bool runDestruct) { repinstClose(*this, runDestruct); }

void* repinst::lineItem(int n) { return repinstLineItem(*this, n); }

bool repinst::fieldMethod(int id, const FVALREF& ref, int32_t a, int32_t b, fldval& result)
{
    return repinstFieldMethod(*this, id, ref, a, b, result);
}

void repinstClose(repinst& i, bool runDestruct)
{
    if (i.flags & INSTclosing)
        return;
    // Set before the printer is told, so a close that re-enters through instanceClosing returns at
    // the check above.
    i.flags |= INSTclosing;
    if (!runDestruct)
        i.flags |= INSTdestructed;
    // The printer ends the run; deleting the printer deletes this instance.
    if (i.printer && REPisActivePrinter(i.printer)) {
        i.printer->instanceClosing();
        // The instance may already be gone here, so nothing after the call touches it.
        return;
    }
    // Without an active printer the instance deletes itself: it must be on the heap, and callers
    // must not use it after closing.
    delete &i;
}

repinst* REPfindInstance(const strxxx& name)
{
    return static_cast<repinst*>(INSTfindByName(REPinstanceKind, name));
}

bool REPnameInUse(const strxxx& name)
{
    const auto& s = LIBserviceTable();
    const auto* task = static_cast<const appinst*>(s.currentTask ? s.currentTask() : nullptr);
    // An empty name never counts as in use, so any number of unnamed runs can coexist.
    return !name.isEmpty() && !INSTnameIsFree(name, REPinstanceKind, task, nullptr);
}

bool REPnextInstance(repinst*& cursor, bool oldestFirst)
{
    // The call takes a base pointer by reference, which a repinst pointer cannot bind to, hence
    // the local.
    appinst* c = cursor;
    const bool found = INSTnextOfKind(c, REPinstanceKind, !oldestFirst);
    cursor = found ? static_cast<repinst*>(c) : nullptr;
    return found;
}

bool REPnextInstanceOfLibrary(repinst*& cursor, const tqappfile* library, bool oldestFirst)
{
    // When the walk ends, REPnextInstance has already set the cursor to null.
    while (REPnextInstance(cursor, oldestFirst))
        if (cursor->cls.library == library)
            return true;
    return false;
}

bool REPnextInstanceOfClass(repinst*& cursor, const CLASSREF& cls)
{
    appinst* c = cursor;
    // Instances of the class with another kind are stepped over in c; the cursor moves only on a
    // match.
    while (INSTnextInstance(c, cls, false))
        if (c->kind == REPinstanceKind) {
            cursor = static_cast<repinst*>(c);
            return true;
        }
    cursor = nullptr;
    return false;
}
