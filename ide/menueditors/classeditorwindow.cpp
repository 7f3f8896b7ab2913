// The shared window of the menu and toolbar class editors: see classeditorwindow.h.
#include "ide/menueditors/classeditorwindow.h"

#include <algorithm>
#include <vector>

#include "core/config.h"
#include "fields/contextmenu.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/inspector/inspectorgrid.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "platform/xwnd.h"
#include "windows/winfields.h"

// The list lives in a function-local static, made on first use, so it exists before the first
// editor's constructor adds itself. It holds each editor from construction to destruction, even
// one whose window has already closed; code outside the class gets the filtered copy from
// openEditors.
std::vector<classEditorWindow*>& classEditorWindow::open()
{
    static std::vector<classEditorWindow*> editors;
    return editors;
}

// Returns a copy of the pointers, so a caller's loop stays valid when an editor is made or
// destroyed meanwhile and the shared list changes.
std::vector<classEditorWindow*> classEditorWindow::openEditors()
{
    std::vector<classEditorWindow*> shown;
    // An editor that has no window object yet counts as open; only one whose window object is
    // marked closed is dropped.
    for (classEditorWindow* w : open())
        if (!w->windowObject || !w->windowObject->closed)
            shown.push_back(w);
    return shown;
}

classEditorWindow::classEditorWindow(const CLASSREF& edited, int32_t editorNumber, int32_t contextMenu)
    : classeditor(editorNumber, 0, edited), contextMenu_(contextMenu)
{
    open().push_back(this);
}

classEditorWindow::~classEditorWindow()
{
    auto& editors = open();
    editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
    // close detaches too; this call covers an editor deleted without passing through close.
    PRPdetach(this);
}

intptr_t classEditorWindow::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmCommand && win == FLDgetHwnd(this)) {
        // A queued command (qsendmsgevent) carries its number first among its values.
        command(wp == 0 && lp ? int(reinterpret_cast<const intptr_t*>(lp)[0]) : int(wp));
        return 1;
    }
    // lp is read below as the request, so a message without one goes on to the base class.
    if (message == FLDmContextMenu && lp) {
        qmenuref ref;
        MENUloadBuiltin(ref, contextMenu_, contextMenu_);
        buildContextMenu(ref);
        // Opened by the mouse, the menu comes where the button went down; from the keyboard, at
        // the window's top left corner.
        qpoint at = FLDglobals().lastMouse;
        // An x of -1 marks the keyboard; the window's corner is then mapped to the screen, because
        // the menu is tracked at a screen point.
        if (reinterpret_cast<const FLDcontextRequest*>(lp)->point.x == -1) {
            at = qpoint{0, 0};
            WNDmapWindowPoint(win, 0, &at);
        }
        const int32_t chosen = MENUtrackCommand(ref, at.x, at.y, 0);  // a screen point
        MENUrelease(ref);
        if (chosen)
            command(int(chosen));
        return 1;
    }
    return classeditor::eventProc(win, message, wp, lp, flag);
}

void classEditorWindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    switch (event.code) {
    case FLDevWindowActivate:
        // The inspector follows the editor that becomes active.
        if (PRPcurrent() && PRPgetInspected() != this)
            inspect();
        break;
    // Both return before the base handler is reached, while activation breaks out of the switch
    // and goes on to it.
    case FLDevClose:
    case FLDevCancel:
        close();
        result = &EVTemptyEvent;
        return;
    default: break;
    }
    classeditor::handleChildEvent(child, event, result);
}

int classEditorWindow::refuse(const CLASSREF& edited, int notEditable)
{
    if (!CLASSREF::exists(edited) || CLASSREF::isReadOnly(edited))
        return FMTclassError(notEditable, edited.library, edited.number);
    return 0;
}

bool classEditorWindow::show(classEditorWindow* e, uint32_t dialogTemplate)
{
    xwnd* o = WNDopenDialog(e, dialogTemplate);
    if (!o)
        return false;
    e->build();
    // build may have called restorePlace, which sets placed_, so this test has to come after
    // build.
    if (!e->placed_)
        WNDcenterOnWorkArea(o);
    WNDplaceClearOfInspector(o);
    XWNDshow(o, 1);
    return true;
}

void classEditorWindow::restorePlace(int settingsGroup)
{
    if (!windowObject)
        return;
    CFGrect saved;
    CFGgetRect(settingsGroup, saved);
    // An empty or inverted rectangle counts as no saved place: placed_ stays false and show
    // centres the window.
    if (saved.right > saved.left && saved.bottom > saved.top) {
        const qrect r{int16_t(saved.left), int16_t(saved.top), int16_t(saved.right), int16_t(saved.bottom)};
        XWNDsetRect(windowObject, &r);
        placed_ = true;
    }
}

void classEditorWindow::bringToFront(classEditorWindow* e)
{
    if (e->windowObject)
        XWNDbringToFront(e->windowObject, 1, 0);
}

void classEditorWindow::close()
{
    PRPdetach(this);
    if (windowObject && XWNDisObject(windowObject))
        FLDcloseWindow(this, false, 3);
}
