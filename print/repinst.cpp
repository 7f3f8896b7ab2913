// print/repinst: the report instance.
#include "print/repinst.h"

#include "library/services.h"
#include "print/reportprinter.h"

repinst::repinst(repprintobj* p, const CLASSREF* cls, const strxxx* name)
    : appinst(cls, name, REPinstanceKind, nullptr), printer(p)
{
}

repinst::~repinst() = default;

void repinst::close(bool runDestruct)
{
    if (flags & INSTclosing)
        return;
    flags |= INSTclosing;
    if (!runDestruct)
        flags |= INSTdestructed;
    // The printer ends the run; deleting the printer deletes this instance.
    if (printer && REPisActivePrinter(printer)) {
        printer->instanceClosing();
        return;
    }
    delete this;
}

repinst* REPfindInstance(const strxxx& name)
{
    return static_cast<repinst*>(INSTfindByName(REPinstanceKind, name));
}

bool REPnameInUse(const strxxx& name)
{
    const auto& s = LIBserviceTable();
    const auto* task = static_cast<const appinst*>(s.currentTask ? s.currentTask() : nullptr);
    return !name.isEmpty() && !INSTnameIsFree(name, REPinstanceKind, task, nullptr);
}

bool REPnextInstance(repinst*& cursor, bool oldestFirst)
{
    appinst* c = cursor;
    const bool found = INSTnextOfKind(c, REPinstanceKind, !oldestFirst);
    cursor = found ? static_cast<repinst*>(c) : nullptr;
    return found;
}
