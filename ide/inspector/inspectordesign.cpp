// ide/inspector/inspectordesign: what the rest of the program asks of the property inspector through the
// lower layers' service tables: a design window's selection shown in the inspector (alone, or
// collected between the two calls of a multiple selection), letting go of a design window that
// closes, a changed property redrawn, and command 68's letting go of what it shows.
//
// A design field is inspected through an item of the field itself, so that the inspector reads
// and assigns its properties through the field's own attributes, as the design window does; the
// inspected object is the field's design window, which is what it gives when it closes.
#include "ide/inspector/inspectordesign.h"

#include "fields/field.h"
#include "fields/tree.h"
#include "ide/inspector/inspectorgrid.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "platform/xwnd.h"
#include "windows/windesign.h"
#include "windows/winfields.h"

namespace {

// What the design item's service call shows in the inspector.
char designInspection;

// A multiple selection is being collected.
bool& collecting()
{
    static bool on = false;
    return on;
}

}  // namespace

void PRPinspectDesign(void* object, bool alone)
{
    if (!object || !FLDisField(object))
        return;
    auto* field = static_cast<fldbasic*>(object);
    fldwindesign* window = WINSTdesignOf(FLDgetTopParent(field));
    if (!window)
        return;
    RECREF context;
    if (CLASSREF::exists(window->cls))
        context.setClass(window->cls.library, window->cls.number);
    // One of several selected fields joins the others; one alone replaces what was shown.
    const bool replace = alone || !collecting();
    PRPinspect(context, window, 0, new fielditem(field, nullptr, 0), field, replace, true, false);
}

void PRPinspectMultiple(bool begin)
{
    collecting() = begin;
    if (begin)
        PRPbeginSelection(true);
    else
        PRPendSelection();
}

void PRPdetachDesign(void* window) { PRPdetach(window); }

bool PRPisInspecting() { return PRPgetInspected() != nullptr; }

void PRPdetachInspected() { PRPdetach(PRPgetInspected()); }

bool PRPisOpen() { return PRPcurrent() != nullptr; }

std::vector<int16_t> PRPpropertyList(notationitem* item)
{
    int objectClass = 0;
    return PRPpropertyListOfItem(item, objectClass, false);
}

void PRPinspectItems(std::vector<std::pair<RECREF, notationitem*>>& items, bool single)
{
    if (single && items.size() == 1) {
        PRPinspect(items[0].first, &designInspection, 0, items[0].second, nullptr, true, false, false);
        return;
    }
    PRPbeginSelection(true);
    for (auto& [context, item] : items)
        PRPinspect(context, &designInspection, 0, item, nullptr, false, false, false);
    PRPendSelection();
    if (items.empty())
        PRPdetach(&designInspection);
}

void PRPredrawShownProperty(int classKind)
{
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        fldwindesign* w = o->closed ? nullptr : WINSTdesignOf(o->rootField);
        if (w && CLASSREF::exists(w->cls) && w->cls.library->getClassKind(w->cls.number) == classKind)
            FLDinvalidateTree(w, true, true, true);
    }
}
