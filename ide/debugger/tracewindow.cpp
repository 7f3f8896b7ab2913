// The trace log window: see tracewindow.h.
#include "ide/debugger/tracewindow.h"

#include <cstdlib>
#include <string>

#include "core/config.h"
#include "core/keys.h"
#include "core/queue.h"
#include "core/ticks.h"
#include "core/strings.h"
#include "fields/buttons.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugoptions.h"
#include "ide/idenums.h"
#include "listfields/listbase.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "print/textprint.h"
#include "rows/qlist.h"
#include "server/tracelog.h"
#include "windows/dialogfields.h"
#include "windows/standins.h"

namespace {

// The list grows with the window.
constexpr uint32_t floatStretch = 2;

// The record is a function static, so the pointer stays valid for as long as a window built from
// it may read it; each window shares the same record.
const FLDCREATE* windowRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = DBGtraceWindowId;
        return c;
    }();
    return &r;
}

void setText(fldbasic* f, const std::string& text)
{
    // A null field is passed over, so callers may hand in the result of a field lookup without
    // testing it.
    if (f)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(text.size()), true);
}

// A row's two texts with the separator between them only when both are there.
std::string shownRow(std::string text)
{
    // The text " | started" becomes "started" and "started | " becomes "started", while "a | b"
    // stays as it is. A row holding nothing but the separator is emptied by the first test.
    const std::string separator = " | ";
    if (text.compare(0, separator.size(), separator) == 0)
        text.erase(0, separator.size());
    else if (text.size() >= separator.size() &&
             text.compare(text.size() - separator.size(), separator.size(), separator) == 0)
        text.erase(text.size() - separator.size());
    return text;
}

}  // namespace

// The window's list: its context menu is the window's.
class DBGtraceList : public fldlist {
public:
    using fldlist::fldlist;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
};

// The window holds no rows of its own: the list is filled from the trace log on each reload, so a
// change to the log shows only after reload has run.
class DBGtraceLogWindow : public fldDialogWindow {
public:
    DBGtraceLogWindow() : fldDialogWindow(windowRecord()) {}

    void build()
    {
        qrect client{};
        WNDgetClientRect(FLDgetHwnd(this), &client);
        // The top 30 units stay free for the buttons and the maximum's entry; the list takes the
        // rest of the client area as it is now, so the window must have its final size before
        // build runs.
        list = WNDmakeInPlaceOf<DBGtraceList>(this, DBGtraceFieldList, qrect{0, 30, client.right, client.bottom}, FLDstyleVisible | FLDstyleVScroll);
        WNDsetFloat(list->fieldWindow, floatStretch);
        showMaximum();
        // Must follow the assignment of list, since reload does nothing while list is null.
        reload();
    }

    void print()
    {
        // Prints from a copy of the log's rows; when the copy reports an error nothing is printed.
        qlist rows;
        if (DBGtraceCopyList(rows) == 0)
            PRIprintListTexts(rows, DBGtextTracePrint, false, false, false);
    }

    // The place, the maximum and the diagnostics switch, for the next window and the next run.
    void storeSettings()
    {
        // Without a window object there is no place to store, but the maximum and the switch are
        // still written.
        if (windowObject) {
            qrect r;
            XWNDgetWindowRect(windowObject, r);
            CFGsetRect(DBGcfgTraceGroup, CFGrect{r.left, r.top, r.right, r.bottom});
        }
        CFGsetValue(DBGcfgTraceGroup, DBGcfgTraceMaximum, DBGtraceMaximum());
        CFGsetValue(DBGcfgTraceGroup, DBGcfgShowDiagnostics, DBGshowsDiagnostics() ? 1 : 0);
    }

    // The list's context menu: clear, print, store the settings, and the two switches ticked.
    void contextMenu(qpoint at)
    {
        // The menu is built anew each time, so its ticks show the switches as they are at this
        // moment.
        qmenuref ref;
        MENUcreateFresh(ref, DBGtraceMenu);
        MENUbuildFromTexts(ref, DBGtraceMenu + 1, false);
        MENUcheckCommand(ref, DBGtraceMenuTraceAlways, DBGoptions().traceAlways);
        MENUcheckCommand(ref, DBGtraceMenuDiagnostics, DBGshowsDiagnostics());
        const int32_t command = MENUtrackCommand(ref, at.x, at.y, FLDgetHwnd(list));
        // The menu is released before the command runs, so a command that opens something else or
        // takes long does not hold it. A number that DBGtraceMenuCommand does not know does
        // nothing.
        MENUrelease(ref);
        DBGtraceMenuCommand(*this, command);
    }

    // Shows the log's own maximum, not what was typed, which is why takeMaximum can use it to undo
    // a refused entry.
    void showMaximum() { setText(WNDfieldByNumber(this, DBGtraceFieldMaximum), std::to_string(DBGtraceMaximum())); }

    // The rows as they stand, the last one current.
    void reload()
    {
        if (!list)
            return;
        // Lines are numbered from 1 like the log's rows, so a line number of the list can be
        // passed straight to DBGtraceRowPosition on a double click.
        list->clearLines();
        const int32_t count = DBGtraceRowCount();
        for (int32_t row = 1; row <= count; ++row)
            list->insertLine(row, shownRow(DBGtraceRowText(row)));
        if (count > 0)
            list->setCurrentLine(count, true);
        list->invalidateRect(nullptr);
    }

    // The whole entry must be a number from 1 to the limit: "500" is taken, while "500x", "0" and
    // an empty entry beep. A number too large for a long comes back from strtol as the largest
    // long, which on platforms where that exceeds the limit is refused too. Either way the entry
    // is then rewritten, so "+500" ends up as "500".
    void takeMaximum()
    {
        str255 t;
        FLDgetText(WNDfieldByNumber(this, DBGtraceFieldMaximum), t);
        const std::string text(t.cstring(STRtagInternal), size_t(t.length()));
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != 0 || value < 1 || value > DBGtraceMaximumLimit)
            SYSbeep();
        else
            DBGsetTraceMaximum(int32_t(value));
        showMaximum();
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        // An event without a child gets number 0, which matches none of the fields tested below,
        // so only close and cancel can still apply to it.
        const int32_t number = child ? child->number : 0;
        if (event.code == FLDevClick && number == DBGtraceFieldClear) {
            DBGclearTraceLog(*this);
            // Each case handled here answers with the shared empty event and returns, so the base
            // class does not see the event as well.
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevClick && number == DBGtraceFieldPrint) {
            print();
            result = &EVTemptyEvent;
            return;
        }
        if (number == DBGtraceFieldMaximum && (event.code == FLDevEditDone || event.code == FLDevOk)) {
            takeMaximum();
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevDoubleClick && number == DBGtraceFieldList && list) {
            DBGposition at;
            // A row that refers to no method line gives no position; the double click is then used
            // up without effect. The state of the shift key is passed on to the call that shows
            // the line.
            if (DBGtraceRowPosition(list->getCurrentLine(), at))
                DBGshowPosition(at, nullptr, true, qkey::fromModifiers().isShift());
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevClose || event.code == FLDevCancel) {
            // Nothing after the close touches a member of the window, as the close may be the end
            // of it.
            if (windowObject)
                XWNDclose(windowObject, 1, 0);
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    fldlist* list = nullptr;
};

// The log is emptied before the reload; the other way round the list would be filled with the old
// rows again.
void DBGclearTraceLog(DBGtraceLogWindow& window)
{
    DBGtraceFlush();
    window.reload();
}

// Toggling the diagnostics changes only the value in memory; it reaches the settings when the
// store command is chosen.
void DBGtraceMenuCommand(DBGtraceLogWindow& window, int32_t command)
{
    switch (command) {
    case DBGtraceMenuClear: DBGclearTraceLog(window); break;
    case DBGtraceMenuPrint: window.print(); break;
    case DBGtraceMenuStore: window.storeSettings(); break;
    case DBGtraceMenuTraceAlways: DBGoptionCommand(nullptr, DBGoptTraceAlways); break;
    case DBGtraceMenuDiagnostics: DBGsetShowDiagnostics(!DBGshowsDiagnostics()); break;
    default: break;
    }
}


namespace {

// The window is looked up by its id on each call instead of being remembered, so no pointer can
// outlive it. A window already marked closed counts as none, and so does one whose root field is
// of another class.
DBGtraceLogWindow* openWindow()
{
    xwnd* o = XWNDfindById(DBGtraceWindowId);
    return o && !o->closed ? dynamic_cast<DBGtraceLogWindow*>(o->rootField) : nullptr;
}

}  // namespace

intptr_t DBGtraceList::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // lp carries the address of the click's point. The message counts as handled even when this
    // list is not the open window's; without a point it goes on to the base list.
    if (message == FLDmContextMenu && lp) {
        if (DBGtraceLogWindow* w = openWindow(); w && w->list == this)
            w->contextMenu(*reinterpret_cast<const qpoint*>(lp));
        return 1;
    }
    return fldlist::eventProc(win, message, wp, lp, flag);
}

namespace {
// The second flag tells a switch that is off from one that has not been read yet.
bool showDiagnostics = false, diagnosticsLoaded = false;
}  // namespace

void DBGloadTraceSettings()
{
    int32_t on = 0;
    showDiagnostics = CFGget(DBGcfgTraceGroup, DBGcfgShowDiagnostics, on, 0) != 0;
    diagnosticsLoaded = true;
}

// A program run without the debugger started reads the setting the first time it is asked.
bool DBGshowsDiagnostics()
{
    if (!diagnosticsLoaded)
        DBGloadTraceSettings();
    return showDiagnostics;
}

// Marking the setting as loaded keeps a later DBGshowsDiagnostics from reading the stored value
// over this one.
void DBGsetShowDiagnostics(bool on)
{
    showDiagnostics = on;
    diagnosticsLoaded = true;
}

void DBGshowTraceLog(int32_t maximum)
{
    // Set before either path below, so both a reused and a new window show the new maximum. Zero
    // or less leaves the log's maximum alone.
    if (maximum > 0)
        DBGsetTraceMaximum(maximum);
    // An open window is refreshed and raised instead of a second one being made, which the lookup
    // by id relies on.
    if (DBGtraceLogWindow* open = openWindow()) {
        open->showMaximum();
        open->reload();
        XWNDbringToFront(open->windowObject, 1, 0);
        return;
    }
    auto* w = new DBGtraceLogWindow();
    xwnd* o = WNDopenDialog(w, uint32_t(DBGtraceWindowId));
    if (!o)
        return;
    o->id = DBGtraceWindowId;
    CFGrect stored;
    CFGgetRect(DBGcfgTraceGroup, stored);
    // An empty or reversed rectangle, as when no place was stored, is ignored and the window stays
    // where the dialog opened.
    if (stored.right > stored.left && stored.bottom > stored.top) {
        const qrect r{stored.left, stored.top, stored.right, stored.bottom};
        XWNDsetRect(o, &r);
    }
    // Comes after the stored place is set, because build sizes the list from the client area, and
    // before the window is shown, so that it appears already filled.
    w->build();
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
}

bool DBGtraceWindowOpen() { return openWindow() != nullptr; }

DBGtraceLogWindow* DBGtraceWindow() { return openWindow(); }

void DBGreloadTraceWindow()
{
    // Called even when no window is open, so the log is told that the reload is done in either
    // case.
    DBGtraceReloadDone();
    if (DBGtraceLogWindow* open = openWindow())
        open->reload();
}

// A window whose list has not been built yet also counts 0 rows.
int32_t DBGtraceWindowRows()
{
    DBGtraceLogWindow* open = openWindow();
    return open && open->list ? open->list->getLineCount() : 0;
}
