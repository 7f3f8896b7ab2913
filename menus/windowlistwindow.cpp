// The window list: every titled window in one list, for when the Window menu shows only the
// first nine; see windowmenu.h.
#include <string>
#include <vector>

#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "listfields/listbase.h"
#include "menus/windowmenu.h"
#include "os/display.h"
#include "platform/wnd.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/windowlist.h"

namespace {

// Shows the open windows in a list dialog and brings the chosen one forward. WINLISTopen builds
// the dialog, swaps in its list, notes the opening size, fills the list and shows it. Line n
// stands for the n-th window of WINMENUwindows, and a click turns that number into a window menu
// command. The dialog is refilled when activated and closes itself when it loses activation.
constexpr int32_t listField = 1;

class winlistwindow : public fldDialogWindow {
public:
    winlistwindow() : fldDialogWindow(record()) {}
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    void activate(bool on) override;

    // Stays zero until WINLISTopen has measured the window, and eventProc sets no limit before
    // then.
    qpoint smallest{0, 0};

private:
    static const FLDCREATE* record()
    {
        // Static, so the pointer given to the base constructor stays valid; the record is built
        // once and shared.
        static FLDCREATE r = [] {
            FLDCREATE c;
            c.kind = WINLISTwindowId;
            return c;
        }();
        return &r;
    }
};

fldlist* theList(fldbasic* w) { return LSTasList(WNDfieldByNumber(w, listField)); }

// The template's list item is a stand-in: a list of the window's own takes its place and number.
void makeList(winlistwindow& w)
{
    const qrect place = WNDretireStandIn(&w, listField, qrect{4, 4, 175, 145});
    FLDCREATE rec;
    // The defaults from the parent come first, because the lines after it overwrite some of them.
    rec.initFromParent(&w, nullptr);
    rec.number = listField;
    rec.rect = place;
    rec.style |= FLDstyleVScroll;
    auto* list = new fldlist(&rec);
    list->setDefaults();
    list->createWindow(rec);
}

void fill(winlistwindow& w)
{
    fldlist* list = theList(&w);
    if (!list)
        return;
    // Filling happens again at each activation, so the old lines have to go first.
    list->clearLines();
    std::string title;
    for (xwnd* o : WINMENUwindows()) {
        WINMENUtitle(o, title);
        list->insertLine(list->getLineCount() + 1, title);
    }
    if (list->getLineCount())
        list->setCurrentLine(1, true);
}

void closeList(winlistwindow& w)
{
    // Reached from clicks, events and deactivation, so the window object is checked before it is
    // closed.
    if (w.windowObject && XWNDisObject(w.windowObject))
        XWNDclose(w.windowObject, 0, 0);
}

}  // namespace

intptr_t winlistwindow::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // It cannot be made smaller than it opened.
    if (message == os::msg::getMinMaxInfo && lp && smallest.x > 0) {
        auto* info = reinterpret_cast<WNDminMaxInfo*>(lp);
        const intptr_t r = fldDialogWindow::eventProc(win, message, wp, lp, flag);
        // Set after the base class has handled the message, so that this minimum is the one that
        // stands.
        info->minTrackSize = smallest;
        return r;
    }
    return fldDialogWindow::eventProc(win, message, wp, lp, flag);
}

void winlistwindow::activate(bool on)
{
    fldDialogWindow::activate(on);
    if (on)
        fill(*this);
    else
        closeList(*this);
}

void winlistwindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    fldlist* list = theList(this);
    if (list && child == list && (event.code == FLDevClick || event.code == FLDevDoubleClick)) {
        result = &EVTemptyEvent;
        const int32_t n = list->getCurrentLine();
        // A click on no line only beeps and leaves the list open.
        if (n < 1) {
            os::displayBeep();
            return;
        }
        // The n-th window of the list, also beyond the ninth the menu shows.
        closeList(*this);
        WINMENUselect(WINMENUfirstCommand - 1 + n, true);
        return;
    }
    if (event.code == FLDevWindowActivate || event.code == FLDevClose) {
        result = &EVTemptyEvent;
        closeList(*this);
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

xwnd* WINLISTopen()
{
    auto* w = new winlistwindow;
    xwnd* o = WNDopenDialog(w, uint32_t(WINLISTwindowId));
    if (!o)
        return nullptr;
    o->id = WINLISTwindowId;
    makeList(*w);
    WNDcenterOnWorkArea(o);
    // Measured once the dialog is complete and before it is shown.
    const qrect r = XWNDwindowRectOf(o->window, false, true);
    w->smallest = qpoint{r.right - r.left, r.bottom - r.top};
    fill(*w);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return o;
}

bool WINMENUopenList() { return WINLISTopen() != nullptr; }
