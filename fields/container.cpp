// Containers and window fields: see container.h.
#include "fields/container.h"

#include "core/command.h"
#include "core/queue.h"
#include "core/ticks.h"
#include "fields/fieldevent.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "platform/xwnd.h"

// ---- containers

fldcontainer::fldcontainer(const FLDCREATE* record) : fldbasic(record) {}

fldbasic* fldcontainer::getSpecialButton(int which)
{
    // The default and cancel buttons belong to one container, while the focus button is a single
    // one shared by the whole program.
    fldbasic* b = which == FLDbuttonDefault  ? defaultButton
                  : which == FLDbuttonCancel ? cancelButton
                  : which == FLDbuttonFocus  ? FLDglobals().focusButton
                                             : nullptr;
    if (b)
        return b;
    // A container without such a button asks outwards, so the nearest enclosing one that has it
    // wins; null means none was found up to the top.
    return parent ? parent->getSpecialButton(which) : nullptr;
}

namespace {

bool qualifies(fldbasic* f) { return f && f->kind == FLDkindPushButton && !f->takesKeysItself(); }

}  // namespace

void fldcontainer::setSpecialButton(fldbasic* f, int which)
{
    fldcontainer* c = this;
    FLDglobalState& g = FLDglobals();
    // A field that cannot be the button hands the role on to the container's default button.
    while (f && !qualifies(f)) {
        // Passing an edit field for any role turns the call into giving the focus role to this
        // container's default button.
        fldbasic* replacement = c->defaultButton;
        which = FLDbuttonFocus;
        // If the default button itself does not qualify, the second pass would pick it again
        // without end; null stops the loop and leaves no focus button to set.
        if (replacement == f)
            replacement = nullptr;
        f = replacement;
    }
    switch (which) {
    case FLDbuttonDefault:
        if (c->defaultButton == f && f && g.focusButton)
            return;
        // When the old default button also holds the focus role, it gives that up first. This lets
        // the test below find the role free and hand it to the new default button; a different
        // button holding the role keeps it.
        if (c->defaultButton && c->defaultButton == g.focusButton)
            c->setSpecialButton(nullptr, FLDbuttonFocus);
        c->defaultButton = f;
        if (f && !g.focusButton)
            c->setSpecialButton(f, FLDbuttonFocus);
        return;
    case FLDbuttonCancel: c->cancelButton = f; return;
    case FLDbuttonFocus:
        if (g.focusButton == f && f)
            return;
        if (g.focusButton && FLDisField(g.focusButton))
            g.focusButton->showDefault(false);
        // Under the lock the holder does not change: its default look is taken off above and put
        // back below, so the call has no lasting effect.
        if (!g.focusButtonLock)
            g.focusButton = f;
        if (g.focusButton)
            g.focusButton->showDefault(true);
        return;
    default: return;
    }
}

int fldcontainer::specialButtonRole(const fldbasic* f) const
{
    if (!f)
        return 0;
    // The order decides when a button has several roles: one that is both default and focus button
    // is reported as default.
    if (defaultButton == f)
        return FLDbuttonDefault;
    if (cancelButton == f)
        return FLDbuttonCancel;
    if (FLDglobals().focusButton == f)
        return FLDbuttonFocus;
    return 0;
}

void FLDpassButtonRoles(fldbasic* from, fldbasic* to)
{
    auto* c = dynamic_cast<fldcontainer*>(from ? from->getButtonContainer() : nullptr);
    if (!c)
        return;
    // The roles are moved by plain assignment: no showDefault call is made and the new field is
    // not tested for being a push button. A null target simply takes the roles away.
    if (c->defaultButton == from)
        c->defaultButton = to;
    if (c->cancelButton == from)
        c->cancelButton = to;
    if (FLDglobals().focusButton == from)
        FLDglobals().focusButton = to;
}

// ---- window fields

fldwindow::fldwindow(const FLDCREATE* record) : fldcontainer(record)
{
    if (record) {
        windowObject = record->windowObject;
        ownerWindow = record->ownerWindow;
    }
}

fldwindow::~fldwindow()
{
    undo.clear();
    if (!detached() && windowObject && XWNDisObject(windowObject)) {
        // The window object forgets the field; its layer window goes with the field.
        xwnd* o = windowObject;
        windowObject = nullptr;
        // Each back pointer is cleared just when it still points here, because another window
        // field may have taken over the object through FLDsetWindowObject.
        if (o->focusField == this)
            o->focusField = nullptr;
        if (o->rootField == this)
            o->rootField = nullptr;
        if (o->owner == this)
            o->owner = nullptr;
    }
}

void fldwindow::createWindow(FLDCREATE& record)
{
    // Both are set before the base class makes the window, so getOwnerWindow and getWindowObject
    // already answer correctly if they are called during creation.
    windowObject = record.windowObject;
    ownerWindow = record.ownerWindow;
    fldbasic::createWindow(record);
    if (!detached() && windowObject && XWNDisObject(windowObject)) {
        windowObject->owner = this;
        windowObject->rootField = this;
        windowObject->focusField = nullptr;
        windowObject->id = kind;
    }
}

void fldwindow::setDefaultStyle()
{
    fldbasic::setDefaultStyle();
    if (!detached())
        windowFlags |= FLDwNoFocus | FLDwInactive;
}

os::Win fldwindow::getOwnerWindow()
{
    if (detached())
        return fldbasic::getOwnerWindow();
    return ownerWindow;
}

xwnd* fldwindow::getWindowObject()
{
    if (detached()) {
        if (parent)
            return parent->getWindowObject();
        // A detached field without a parent field looks for one through the platform's parent
        // window. The test against this keeps the call from recursing into itself.
        fldbasic* up = FLDfromHwnd(WNDgetParent(fieldWindow));
        return up && up != this ? up->getWindowObject() : nullptr;
    }
    return windowObject && XWNDisObject(windowObject) ? windowObject : nullptr;
}

bool fldwindow::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (!FLDisField(this))
        return false;
    // A window field without a parent is the end of the chain: it handles the event itself and
    // reports it as delivered, even when result stays null.
    if (!parent) {
        handleChildEvent(this, event, result);
        return true;
    }
    return fldbasic::sendEventToOwner(event, result);
}

void fldwindow::handleChildEvent(fldbasic*, fldevent& event, qevent*& result)
{
    // A modal window refuses the window commands of its fields.
    bool windowCommand = event.code == FLDevWindowActivate || event.code == FLDevQueued || event.code == FLDevCommand;
    // An event that already has a result is left alone; otherwise the beep is paired with an empty
    // event as the result.
    if (!result && (windowFieldFlags & FLDwinModal) && windowCommand) {
        SYSbeep();
        EVTassignOwned(result, &EVTemptyEvent);
    }
}

bool fldwindow::canDoCommand(int command)
{
    if (detached())
        return fldbasic::canDoCommand(command);
    // Both flags must be set to refuse. setDefaultStyle sets both on a window that is not
    // detached, so such a window refuses commands until one of them is cleared.
    return !((windowFlags & FLDwNoFocus) && (windowFlags & FLDwInactive));
}

intptr_t fldwindow::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmDesign && wp == 68) {
        clearDesignChanges();
        return 1;
    }
    if (!detached() && message == os::msg::ncActivate) {
        fldbasic* at = nullptr;
        // The frame's activation is passed down the field tree with wp and lp unchanged, each
        // field getting its own window handle; the base class does not see the message.
        while (FLDnextInTree(this, at, true, true))
            at->eventProc(FLDgetHwnd(at), FLDmFrameActivated, wp, lp, 0);
        return 1;
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

xwnd* FLDsetWindowObject(fldwindow* w, xwnd* o, os::Win owner)
{
    if (!w || w->detached())
        return nullptr;
    if (!owner && o && XWNDisObject(o))
        owner = o->window;
    // The new owner is compared with the stored one, so this must run before ownerWindow is
    // overwritten below.
    if (w->hasWindow() && owner != w->ownerWindow && w->fieldWindow)
        WNDsetParent(w->fieldWindow, owner);
    xwnd* old = w->windowObject;
    w->ownerWindow = owner;
    w->windowObject = o;
    // Setting the same object again changes at most the owner window; the object's focus field is
    // kept and nothing is resized.
    if (o && o != old && XWNDisObject(o)) {
        o->owner = w;
        o->rootField = w;
        o->focusField = nullptr;
        o->id = w->kind;
        w->fitToWindowObject(o);
    }
    // The replaced object is handed back just when a different one took its place; passing a null
    // object returns null even if the field had one.
    return o && o != old ? old : nullptr;
}

void fldwindow::fitToWindowObject(xwnd* o)
{
    if (!o || !fieldWindow)
        return;
    qrect client;
    XWNDgetClientRect(o, client);
    WNDsetWindowPos(fieldWindow, 0, 0, 0, client.right - client.left, client.bottom - client.top,
                    os::swp::noZOrder | os::swp::noMove);
}

bool fldwindow::showForMode(int mode)
{
    xwnd* o = windowObject;
    // With nothing to switch, the mode is ignored and the present visibility is returned; a
    // missing or dead object counts as not visible.
    if (!fieldWindow || !o || !XWNDisObject(o) || o->closed || detached())
        return o && XWNDisObject(o) && XWNDisVisible(o);
    // One shared bit is enough: a modeWord of 6 shows the window in mode 2 (6 & 2 = 2) and hides
    // it in mode 1 (6 & 1 = 0).
    const bool show = (modeWord & mode) != 0;
    if (bool(XWNDisVisible(o)) != show)
        XWNDshow(o, show ? 1 : 0);
    return show;
}

bool FLDcloseWindow(fldwindow* w, bool freeNow, int option)
{
    if (!w || !w->windowObject || !XWNDisObject(w->windowObject))
        return false;
    if (w->closeDeferred) {
        // A field event is being delivered to the window: it closes, with the same option, once
        // delivery is over (the deferred-close command finishes it).
        if (!w->closePending) {
            // The first request queues the command; later ones during the same delivery find
            // closePending set and just replace the option.
            auto* command = new qcmdevent(FLDcmdDeferredClose);
            command->data = w->windowObject;
            EVTmainQueue()->insertAfterPending(command);
        }
        w->closePending = uint8_t(FLDclosePendingBase + option);
        return false;
    }
    const FLDservices& s = FLDserviceTable();
    // This service is optional, and its veto is asked for when the window is really about to
    // close, not when the close is being put off.
    if (s.instanceCanClose && !s.instanceCanClose(w))
        return false;
    return XWNDclose(w->windowObject, freeNow ? 1 : 0, option) != 0;
}

// ---- design changes

void fldwindow::recordDesignChange(const FLDdesignChange& change)
{
    lastChangeKind = int16_t(change.kind);
    // A change of this kind starts a new history. Setting the notice flag here makes the test
    // below send one edit menu event and clear the flag again.
    if (change.kind == 5) {
        undo.clear();
        windowFieldFlags |= FLDwinChangeNotice;
    }
    undo.push_back(change);
    if (windowFieldFlags & FLDwinChangeNotice) {
        windowFieldFlags &= uint8_t(~FLDwinChangeNotice);
        EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0);
    }
}

void fldwindow::undoDesignChange()
{
    for (FLDdesignChange& row : undo) {
        // A field deleted since the change was recorded is skipped, and the other rows are still
        // undone.
        fldbasic* f = FLDfindField(this, row.fieldNumber, false, -1);
        if (!f)
            continue;
        os::Win fw = FLDgetHwnd(f);
        if (row.kind >= 2 && row.kind <= 4 && fw) {
            qrect now;
            FLDgetRectInParent(f, now);
            int32_t width = now.right - now.left + 1, height = now.bottom - now.top + 1;
            // Kind 2 restores the position alone and keeps the present size; kinds 3 and 4 restore
            // both.
            bool sized = row.kind != 2;
            // The present place was read above, before this call overwrites it. With 10 stored as
            // left and the field now at 40, the field goes to 10 and the row keeps 40 for the next
            // undo.
            WNDmoveWindow(fw, row.left, row.top, sized ? row.width : width, sized ? row.height : height, 1);
            // The row takes the place before the undo, so that undoing again redoes.
            row.left = now.left;
            row.top = now.top;
            if (sized) {
                row.width = width;
                row.height = height;
            }
        }
    }
    // The flag flips with each undo: if it was clear, it is now set, and the next recorded change
    // sends the edit menu event again; undoing once more clears it.
    windowFieldFlags ^= FLDwinChangeNotice;
    EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0);
}

void fldwindow::clearDesignChanges()
{
    undo.clear();
    lastChangeKind = 0;
    // The event goes out just when a notice was still outstanding, so clearing an already settled
    // history stays silent.
    if (windowFieldFlags & FLDwinChangeNotice) {
        windowFieldFlags &= uint8_t(~FLDwinChangeNotice);
        EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0);
    }
}

// This goes by the last kind and not by the rows, and undoing does not reset that kind, so the
// answer stays true after an undo until clearDesignChanges runs.
bool fldwindow::hasDesignChanges() const { return lastChangeKind != 0; }
int fldwindow::lastDesignChange() const { return !undo.empty() ? lastChangeKind : 0; }
