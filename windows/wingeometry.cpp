// The handle properties of an open window and its show methods: see wingeometry.h.
//
// A handle read as a value is a number ($windowobject gives the window object's serial, never an
// address); a name after it is asked of a geometry item over that window, so that
// $cinst.$windowobject.$top reads and assigns the window's place. Only the window object's item
// may move the window: the two system windows it holds are placed by the window itself. The
// client window is the one the window draws its fields in: its own client window when it has one,
// else its field window.
#include "windows/wingeometry.h"

#include "fields/field.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "notation/wndrectitem.h"
#include "platform/gdi.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/winst.h"

namespace {

constexpr int codeGet = 0, codeCanAssign = 10, codeItemRef = 13;

// The geometry item a handle property stands for; null when the window is not there. frame is the
// window object of a window instance ($windowobject), null for other fields.
notationitem* geometryItem(fldbasic& f, xwnd* frame, int m1, const RECREF& ctx)
{
    switch (m1) {
    case WINpropClientWindow:
        return FLDgetHwnd(&f) ? NOTnewWndRectItem(ctx, FLDgetHwnd(&f), nullptr, int16_t(m1)) : nullptr;
    case WINpropFieldWindow:
        return f.fieldWindow ? NOTnewWndRectItem(ctx, f.fieldWindow, nullptr, int16_t(m1)) : nullptr;
    default: return frame ? NOTnewWndRectItem(ctx, 0, frame, int16_t(m1)) : nullptr;
    }
}

int32_t handleNumber(fldbasic& f, xwnd* frame, int m1)
{
    switch (m1) {
    case WINpropClientWindow: return int32_t(FLDgetHwnd(&f));
    case WINpropFieldWindow: return int32_t(f.fieldWindow);
    default: return frame ? int32_t(frame->serial) : 0;
    }
}

bool handleAttribute(fldbasic& f, xwnd* frame, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const RECREF& ctx = NOTcallContext(params);
    if (m2 != codeGet && m2 != codeItemRef && NOTfollowsReference(m2)) {
        fldval reference;
        if (notationitem* item = geometryItem(f, frame, m1, ctx))
            reference.setItemRef(item, true);
        else
            NOTsetEmptyRef(reference);
        NOTcallReferred(reference, m2, m3, params, result);
        return true;
    }
    if (m3 != 0)
        return false;
    switch (m2) {
    case codeGet: result.setLong(handleNumber(f, frame, m1)); return true;
    case codeCanAssign: NOTsetBool(result, false); return true;
    case codeItemRef:
        if (notationitem* item = geometryItem(f, frame, m1, ctx))
            result.setItemRef(item, true);
        else
            NOTsetEmptyRef(result);
        return true;
    default: return false;
    }
}

bool showMethod(fldwininst& w, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m2 != 0 || m3 != 0 || w.inDesign())
        return false;
    wininst* instance = w.windowInstance();
    if (!instance)
        return false;
    const int command = m1 == WINmethodShow       ? WINSTcommandShow
                        : m1 == WINmethodMinimise ? WINSTcommandMinimise
                                                  : WINSTcommandMaximise;
    str255 name;
    instance->getName(name);
    CLASSREF cls = w.cls;
    fldwininst* shown = nullptr;
    const int error = WINSTopen(&NOTcallContext(params), command, cls, name, WINSTposition{}, nullptr,
                                INSTnoParameters, shown);
    // 1 is a maximise the window cannot honour: it is shown all the same.
    NOTsetBool(result, error == 0 || error == 1);
    return true;
}

}  // namespace

bool WINSTgeometryAttribute(fldwininst& w, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    switch (m1) {
    case WINpropClientWindow:
    case WINpropFieldWindow:
    case WINpropWindowObject: return handleAttribute(w, w.frame(), m1, m2, m3, params, result);
    case WINmethodShow:
    case WINmethodMinimise:
    case WINmethodMaximise: return showMethod(w, m1, m2, m3, params, result);
    default: return false;
    }
}

bool WINfieldHandleAttribute(fldbasic& f, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    return (m1 == WINpropClientWindow || m1 == WINpropFieldWindow) &&
           handleAttribute(f, nullptr, m1, m2, m3, params, result);
}

void WINSTmoveTopWindow(xwnd* object, const qrect& rect)
{
    fldwininst* w = object && object->id == FLDkindWindow ? WINSTof(object->rootField) : nullptr;
    // Moving a window whose construct methods run is still part of placing it: no window events.
    bool& events = FLDglobals().windowEvents;
    const bool kept = events;
    if (w && w->constructing)
        events = false;
    XWNDsetRectEx(object, &rect, 1);
    events = kept;
}
