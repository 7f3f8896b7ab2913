// The check log window: see checklogwindow.h.
#include "ide/datatools/checklogwindow.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/datatools/checklog.h"
#include "ide/datatools/datamaint.h"
#include "listfields/headedlist.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"
#include "windows/working.h"

namespace {

// Numbers of the texts this window shows. Text 12520 may hold a '$', which DXMrepairFromLog
// replaces with text 12532 before it asks.
constexpr int txtNothingPending = 12506, txtSomeLeft = 12507, txtAllRepaired = 12508, txtAskRepair = 12520,
              txtRepairWhat = 12532, txtRepairing = 12548, txtTitles = 5181, txtFinding = 5182, txtWidths = 12549;
// The list grows with the window.
constexpr uint32_t floatStretch = 2;


// Clips by bytes, since a str255 holds 255 at most: of a 300-byte question the first 255 bytes
// remain.
str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size() > 255 ? 255 : s.size()), STRtagInternal);
    return t;
}

// The record is filled on the first call and is static, so the pointer given to the base class
// stays valid after this returns.
const FLDCREATE* windowRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = DXMlogWindowId;
        return c;
    }();
    return &r;
}

// The window keeps no copy of the log: show() reads the rows again on each call. The functions
// outside the class find the window through openWindow() and reach the list through it.
class checkLogWindow : public fldDialogWindow {
public:
    checkLogWindow() : fldDialogWindow(windowRecord()) {}

    // Called once the dialog has been opened, as the list is made a child of this window. Until
    // then list is null, which show() tests for.
    void build()
    {
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.number = DXMlogFieldList;
        rec.rect = WNDretireStandIn(this, DXMlogFieldList, qrect{4, 4, 300, 200});
        rec.style |= FLDstyleVisible | FLDstyleVScroll;
        list = new fldhlist(&rec);
        list->setDefaults();
        list->setColumnCount(2);
        list->setTitles(REStext(txtTitles) + "," + REStext(txtFinding));
        list->setWidths(REStext(txtWidths));
        list->createWindow(rec);
        WNDsetFloat(list->fieldWindow, floatStretch);
        show();
        FLDsetFocusField(list);
    }

    // The log's lines, the current one kept where it was.
    void show()
    {
        if (!list)
            return;
        // Read before the lines are cleared, as the position is put back after the refill.
        const int32_t current = list->getCurrentLine();
        list->clearLines();
        const std::vector<std::pair<std::string, std::string>> rows = DXMprintRows();
        // A heading (a data file's name) has no state: it shows whole in the findings' column.
        for (const auto& [state, finding] : rows)
            list->insertLine(list->getLineCount() + 1, finding.empty() ? "\t" + state : state + "\t" + finding);
        if (current > 0 && current <= list->getLineCount())
            list->setCurrentLine(current, true);
        list->invalidateRect(nullptr);
    }

    void close()
    {
        if (windowObject)
            XWNDclose(windowObject, 1, 0);
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        // An event without a child gets 0, which lies outside the button range 10 to 13, so it
        // goes on to the tests below.
        const int32_t number = child ? child->number : 0;
        if (event.code == FLDevClick && number >= DXMlogFieldRepair && number <= DXMlogFieldClose) {
            switch (number) {
            case DXMlogFieldRepair: DXMrepairFromLog(); break;
            case DXMlogFieldClear: DXMclearLog(); break;
            case DXMlogFieldPrint: DXMprintLog(); break;
            default: close(); break;
            }
            // An event dealt with here gets the empty event as its result and does not reach the
            // base class.
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevClose || event.code == FLDevCancel) {
            close();
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    fldhlist* list = nullptr;
};

// Looks the window up by its number on each call instead of keeping a pointer, so there is none to
// go stale. A closed window, or one whose root field is of another class, counts as not open.
checkLogWindow* openWindow()
{
    xwnd* o = XWNDfindById(DXMlogWindowId);
    return o && !o->closed ? dynamic_cast<checkLogWindow*>(o->rootField) : nullptr;
}

}  // namespace

void DXMopenLogWindow(bool)
{
    if (checkLogWindow* open = openWindow()) {
        XWNDbringToFront(open->windowObject, 1, 0);
        return;
    }
    auto* w = new checkLogWindow;
    xwnd* o = WNDopenDialog(w, uint32_t(DXMlogWindowId));
    if (!o)
        return;
    // openWindow() searches by this number, so later calls find this window instead of opening a
    // second one.
    o->id = DXMlogWindowId;
    w->build();
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
}

void DXMcloseLogWindow()
{
    if (checkLogWindow* open = openWindow())
        open->close();
}

bool DXMlogWindowOpen() { return openWindow() != nullptr; }

void DXMlogWindowChanged()
{
    if (checkLogWindow* open = openWindow())
        open->show();
}

void DXMrefreshLogWindow()
{
    if (checkLogWindow* open = openWindow()) {
        // Must come before show(), which then reads the rewritten row. The list's line number
        // serves as the log's line number because show() inserts one line for each row, in order.
        if (open->list && open->list->getCurrentLine() > 0)
            DXMrefreshLine(open->list->getCurrentLine());
        open->show();
    }
}

// Calls DXMrepairPending twice: first to ask whether there is work, then to do it. Its flag
// changes meaning between the two, hence the two variables.
void DXMrepairFromLog()
{
    bool pending = false;
    // The result can be ignored: without repair the function reads the pending state and returns
    // 0.
    DXMrepairPending(false, pending);
    if (!pending) {
        MSGokText(txtNothingPending, false);
        return;
    }
    std::string question = REStext(txtAskRepair);
    if (const size_t at = question.find('$'); at != std::string::npos)
        question.replace(at, 1, REStext(txtRepairWhat));
    if (!MSGnoYes(internal(question), false))
        return;
    // The working message is closed below only if this call opened it, and before a result message
    // is shown.
    const bool working = PRGopenTextNumber(txtRepairing);
    bool nonePending = false;
    const int error = DXMrepairPending(true, nonePending);
    if (working)
        PRGclose();
    // An error from 1 to 99 shows no message here; the list is still refreshed.
    if (error >= 100)
        ERRreportNoLocation(false, error);
    else if (error == 0)
        MSGokText(nonePending ? txtAllRepaired : txtSomeLeft, false);
    // Runs after a failure too, since data files before the failing one may already have been
    // repaired.
    DXMlogWindowChanged();
}
