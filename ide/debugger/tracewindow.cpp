// The trace log window: see tracewindow.h.
#include "ide/debugger/tracewindow.h"

#include <cstdlib>
#include <string>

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
#include "ide/idenums.h"
#include "listfields/listbase.h"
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
    if (f)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(text.size()), true);
}

// A row's two texts with the separator between them only when both are there.
std::string shownRow(std::string text)
{
    const std::string separator = " | ";
    if (text.compare(0, separator.size(), separator) == 0)
        text.erase(0, separator.size());
    else if (text.size() >= separator.size() &&
             text.compare(text.size() - separator.size(), separator.size(), separator) == 0)
        text.erase(text.size() - separator.size());
    return text;
}

class traceLogWindow : public fldDialogWindow {
public:
    traceLogWindow() : fldDialogWindow(windowRecord()) {}

    void build()
    {
        qrect client{};
        WNDgetClientRect(FLDgetHwnd(this), &client);
        list = WNDmakeInPlaceOf<fldlist>(this, DBGtraceFieldList, qrect{0, 30, client.right, client.bottom}, FLDstyleVisible | FLDstyleVScroll);
        WNDsetFloat(list->fieldWindow, floatStretch);
        showMaximum();
        reload();
    }

    void showMaximum() { setText(WNDfieldByNumber(this, DBGtraceFieldMaximum), std::to_string(DBGtraceMaximum())); }

    // The rows as they stand, the last one current.
    void reload()
    {
        if (!list)
            return;
        list->clearLines();
        const int32_t count = DBGtraceRowCount();
        for (int32_t row = 1; row <= count; ++row)
            list->insertLine(row, shownRow(DBGtraceRowText(row)));
        if (count > 0)
            list->setCurrentLine(count, true);
        list->invalidateRect(nullptr);
    }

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
        const int32_t number = child ? child->number : 0;
        if (event.code == FLDevClick && number == DBGtraceFieldClear) {
            DBGtraceFlush();
            reload();
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevClick && number == DBGtraceFieldPrint) {
            qlist rows;
            if (DBGtraceCopyList(rows) == 0)
                PRIprintListTexts(rows, DBGtextTracePrint, false, false, false);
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
            if (DBGtraceRowPosition(list->getCurrentLine(), at))
                DBGshowPosition(at, nullptr, true, qkey::fromModifiers().isShift());
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevClose || event.code == FLDevCancel) {
            if (windowObject)
                XWNDclose(windowObject, 1, 0);
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    fldlist* list = nullptr;
};

traceLogWindow* openWindow()
{
    xwnd* o = XWNDfindById(DBGtraceWindowId);
    return o && !o->closed ? dynamic_cast<traceLogWindow*>(o->rootField) : nullptr;
}

}  // namespace

void DBGshowTraceLog(int32_t maximum)
{
    if (maximum > 0)
        DBGsetTraceMaximum(maximum);
    if (traceLogWindow* open = openWindow()) {
        open->showMaximum();
        open->reload();
        XWNDbringToFront(open->windowObject, 1, 0);
        return;
    }
    auto* w = new traceLogWindow();
    xwnd* o = WNDopenDialog(w, uint32_t(DBGtraceWindowId));
    if (!o)
        return;
    o->id = DBGtraceWindowId;
    w->build();
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
}

bool DBGtraceWindowOpen() { return openWindow() != nullptr; }

void DBGreloadTraceWindow()
{
    DBGtraceReloadDone();
    if (traceLogWindow* open = openWindow())
        open->reload();
}

int32_t DBGtraceWindowRows()
{
    traceLogWindow* open = openWindow();
    return open && open->list ? open->list->getLineCount() : 0;
}
