// The window of the variables no method uses (window 220): its names, which of them are
// selected, and OK deleting the selected ones through the definitions pane; see varpanes.h.
#include <algorithm>

#include "core/config.h"
#include "core/queue.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/varpanes.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"
#include "windows/prompt.h"

namespace {

constexpr int32_t selectAllButton = 1, selectNoneButton = 2;
constexpr int askedOption = 1100;

// The record is built on the first call and then lives until the program ends, so the pointer
// stays valid for every window made from it.
const FLDCREATE* orphanRecord()
{
    static FLDCREATE record = [] {
        FLDCREATE r;
        r.kind = VARorphanWindowId;
        return r;
    }();
    return &record;
}

}  // namespace

// A stored option answers 1 before any window opens. The tick is stored whichever button closed
// the message, while the caller still gets the button's own answer.
int VARaskWithTick(const std::string& text, int option)
{
    int32_t set = 0;
    CFGget(VARsettingsGroup, option, set, 0);
    if (set)
        return 1;
    MISCmessageRequest request(MEDstr(text), MISCcheckLabelText);
    MISCrunModalWindow(request, nullptr);
    if (request.checked)
        CFGsetValue(VARsettingsGroup, option, 1);
    return request.result;
}

orphanvarwindow::orphanvarwindow(vardefgrid* owner) : fldDialogWindow(orphanRecord()), pane(owner)
{
    paneSerial = owner ? owner->serialNumber : 0;
}

// The pane can be destroyed while this window stays open, so the bare pointer is compared with the
// serial number taken at construction. Code that needs the pane asks here rather than reading the
// member.
vardefgrid* orphanvarwindow::owner() const { return FLDisSame(pane, paneSerial) ? pane : nullptr; }

void OVWfill(orphanvarwindow& w)
{
    // Both lists are emptied before the checks, so a window whose pane is gone or has no rows
    // shows nothing instead of old names.
    w.names.clear();
    w.selected.clear();
    vardefgrid* pane = w.owner();
    if (!pane || !pane->medit || pane->rows.empty())
        return;
    // The usage test reads the class: every editor of it hands over what it holds first.
    const CLASSREF cls = pane->medit->cls;
    MEDforEachEditor([&](methodeditor& e) {
        if (MEDsameClass(e.cls, cls))
            e.broadcast(MEDnoteSave, 0, 0);
        return true;
    });
    std::string kept;
    const int count = int(pane->rows.size());
    MEDprogressBegin(*pane->medit, kept, 0, count);
    w.names = VARorphanNames(*pane);
    MEDprogressEnd(*pane->medit, kept, 0, count);
    // Entry i of selected belongs to entry i of names, so both must keep the same length. A refill
    // therefore drops any earlier selection.
    w.selected.assign(w.names.size(), false);
}

void OVWselectAll(orphanvarwindow& w, bool on) { std::fill(w.selected.begin(), w.selected.end(), on); }

// True also covers the case of nothing to delete, so OK then simply closes the window. False means
// the question was not answered with 1.
bool OVWdeleteSelected(orphanvarwindow& w)
{
    vardefgrid* pane = w.owner();
    if (!pane || std::none_of(w.selected.begin(), w.selected.end(), [](bool b) { return b; }))
        return true;
    if (VARaskWithTick(MEDtext(VARtxtDeleteOrphans), askedOption) != 1)
        return false;
    // Deleting reloads the pane, which refills an open window: work from a copy, and keep the
    // window from refilling meanwhile.
    const std::vector<std::string> names = w.names;
    const std::vector<bool> selected = w.selected;
    w.busy = true;
    // Each name is looked up again because a deletion shifts the rows below it. With A, B and C
    // listed and A and C selected, a refill after A would leave B and C with nothing selected, and
    // C would survive. Row 0 means the name is no longer there and is skipped.
    for (size_t i = 0; i < names.size(); ++i)
        if (selected[i])
            if (const int32_t row = VARfindRowByName(*pane, names[i], false))
                VARdeleteVariable(*pane, row, false);
    w.busy = false;
    OVWfill(w);
    return true;
}

void orphanvarwindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // The event counts as handled even when the deletion was declined; only the closing depends on
    // the answer.
    if (event.code == FLDevOk) {
        if (OVWdeleteSelected(*this) && windowObject)
            XWNDclose(windowObject, 1, 0);
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevCancel || event.code == FLDevClose) {
        if (windowObject)
            XWNDclose(windowObject, 1, 0);
        result = &EVTemptyEvent;
        return;
    }
    if (child && event.code == FLDevClick && (child->number == selectAllButton || child->number == selectNoneButton)) {
        OVWselectAll(*this, child->number == selectAllButton);
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

orphanvarwindow* VARopenOrphanWindow(vardefgrid& pane, bool open)
{
    if (xwnd* o = XWNDfindById(VARorphanWindowId))
        if (auto* w = dynamic_cast<orphanvarwindow*>(o->rootField)) {
            // A deletion is running and still needs the window as it is; OVWdeleteSelected refills
            // it itself at the end.
            if (w->busy)
                return w;
            OVWfill(*w);
            XWNDbringToFront(o, 1, 0);
            return w;
        }
    if (!open)
        return nullptr;
    auto* w = new orphanvarwindow(&pane);
    xwnd* o = WNDopenDialog(w, uint32_t(VARorphanWindowId));
    if (!o)
        return nullptr;
    // The search at the top of this function finds the window by this id on the next call.
    o->id = VARorphanWindowId;
    OVWfill(*w);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return w;
}
