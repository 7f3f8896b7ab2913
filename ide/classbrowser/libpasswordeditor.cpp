// A library's settings window: see libpasswordeditor.h.
#include "ide/classbrowser/libpasswordeditor.h"

#include "core/errors.h"
#include "core/texts.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/dialogbuttons.h"
#include "ide/idenums.h"
#include "ide/classbrowser/libentrygrid.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "platform/xwnd.h"

namespace {

// Opens, fills and closes the one dialog that edits a library's password grid. LIBPWDedit opens
// the window, marks it with LIBPWDwindowId and then calls build to add the grid and the buttons;
// LIBPWDopenEditor finds the window again by that id, so no pointer to it is kept here. OK and
// Cancel reach confirm or cancel through either event handler, and confirm alone hands the grid's
// entries to the library. The window and its grid each hold the library pointer, and
// LIBPWDlibraryClosed clears both before it closes the window.
const FLDCREATE* editorRecord()
{
    static FLDCREATE record = [] {
        FLDCREATE r;
        r.kind = LIBPWDwindowId;
        return r;
    }();
    return &record;
}

void closeWindow(fldwindow& w)
{
    if (w.windowObject)
        XWNDclose(w.windowObject, 1, 0);
}

}  // namespace

libpasswordeditor::libpasswordeditor(tqappfile* lib) : fldDialogWindow(editorRecord()), library(lib) {}

LIBentryGrid* libpasswordeditor::grid() const
{
    return dynamic_cast<LIBentryGrid*>(WNDfieldByNumber(const_cast<libpasswordeditor*>(this), LIBPWDgridField));
}

void libpasswordeditor::build()
{
    qrect place{LIBPWDgridLeft, LIBPWDgridTop, LIBPWDgridRight, LIBPWDgridBottom};
    std::string caption;
    IDEtakeStandIn(this, LIBPWDgridField, place, caption);
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    // grid() finds the grid by this number; under another one confirm would find no grid and close
    // without storing.
    rec.number = LIBPWDgridField;
    rec.rect = place;
    auto* g = new LIBentryGrid(&rec, library);
    g->setDefaults();
    g->createWindow(rec);
    IDEmakeOkAndCancel(this);
    str255 title;
    RESloadString(LIBPWDtextTitle, title);
    title.insertstr(library->internalName);
    if (windowObject)
        XWNDsetTitle(windowObject, title);
}

void libpasswordeditor::confirm()
{
    LIBentryGrid* g = grid();
    // What is typed in the cell being edited counts as if the user had left the cell.
    if (g && !g->commitEntry())
        return;
    // Set once the cell is accepted, before storing: a store error is reported, yet the window
    // still closes with ok true.
    ok = true;
    if (g && APPlibIsOpen(library))
        if (int error = g->storeEntries())
            ERRreportNoLocation(false, error);
    closeWindow(*this);
}

void libpasswordeditor::cancel() { closeWindow(*this); }

bool libpasswordeditor::sendEventToOwner(fldevent& event, qevent*& result)
{
    // These two events are answered here and not passed to the base dialog, since confirm or
    // cancel may already have closed the window.
    if (event.code == FLDevOk || event.code == FLDevCancel) {
        event.code == FLDevOk ? confirm() : cancel();
        result = &EVTemptyEvent;
        return true;
    }
    return fldDialogWindow::sendEventToOwner(event, result);
}

void libpasswordeditor::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (event.code == FLDevOk || event.code == FLDevCancel) {
        event.code == FLDevOk ? confirm() : cancel();
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

libpasswordeditor* LIBPWDopenEditor()
{
    xwnd* o = XWNDfindById(LIBPWDwindowId);
    return o ? dynamic_cast<libpasswordeditor*>(o->rootField) : nullptr;
}

int LIBPWDedit(tqappfile* library, bool silent)
{
    if (!library || !APPlibIsOpen(library))
        return 1;
    libpasswordeditor* open = LIBPWDopenEditor();
    if (open && open->library == library) {
        XWNDbringToFront(open->windowObject, 1, 0);
        return 0;
    }
    if (library->passwordIndex != 0) {
        if (!silent)
            MSGokTextIcon(LIBPWDtextRefused, MSGiconWarning);
        return 1;
    }
    // One settings window at a time: the other library's closes without storing.
    if (open)
        open->cancel();
    auto* w = new libpasswordeditor(library);
    xwnd* o = WNDopenDialog(w, LIBPWDtemplate);
    if (!o)
        return 1;
    // LIBPWDopenEditor searches for this id; without it a second call would open another window.
    o->id = LIBPWDwindowId;
    // Runs after the dialog is open because the title needs windowObject, and before showing so
    // that the window appears complete.
    w->build();
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return 0;
}

void LIBPWDlibraryClosed(libfile& library)
{
    if (libpasswordeditor* open = LIBPWDopenEditor(); open && static_cast<libfile*>(open->library) == &library) {
        // Both pointers go first, so nothing that runs during closing can reach the library
        // through them.
        open->library = nullptr;
        if (LIBentryGrid* g = open->grid())
            g->library = nullptr;
        open->cancel();
    }
}
