// The segments window: see segmentwindow.h.
#include "ide/datatools/segmentwindow.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/datatools/segmentsmodel.h"
#include "ide/idenums.h"
#include "listfields/listbase.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"
#include "windows/standins.h"
#include "windows/working.h"

namespace {

// Shows the segment sizes of one data file and lets the user ask for larger ones. Events from the
// fields arrive in one handler, which passes a typed size to the model through takeSize. The list
// and the size entry are then refilled from the model, with the selected line number and the last
// shown text tying the two together. Requested sizes reach the file only through OK, while adding
// and removing a segment act on it at once.
std::string textOf(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(t.cstring(STRtagInternal), size_t(t.length()));
}

void setText(fldbasic* f, const std::string& text)
{
    if (f) {
        FLDsetText(f, STRtagInternal, text.data(), int32_t(text.size()), true);
        f->invalidateRect(nullptr);
    }
}

const FLDCREATE* windowRecord()
{
    // Static, because the window is given a pointer to the record and not a record of its own.
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = DXMsegmentWindowId;
        return c;
    }();
    return &r;
}

class segmentWindow : public fldDialogWindow {
public:
    explicit segmentWindow(DMfileRef* file) : fldDialogWindow(windowRecord()), file(file), segments(file) {}

    // Has to run once the dialog is open, since it replaces fields found in the window. Until then
    // list is null, and fill uses it unchecked.
    void build()
    {
        WNDreplaceStandIn<flded>(this, DXMsegmentFieldSize);
        list = WNDmakeInPlaceOf<fldlist>(this, DXMsegmentFieldList, qrect{4, 4, 200, 120}, FLDstyleVisible | FLDstyleVScroll);
        fill(1);
        FLDsetFocusField(list);
    }

    fldbasic* field(int32_t number) { return WNDfieldByNumber(this, number); }

    // The lines, a segment selected, its size shown, the buttons enabled as the engine allows.
    void fill(int select)
    {
        list->clearLines();
        for (const str255& line : segments.lines())
            list->insertLine(list->getLineCount() + 1, textOf(line));
        if (select > list->getLineCount())
            select = list->getLineCount();
        if (select > 0)
            list->setCurrentLine(select, true);
        // Set before showSize, which reads it to choose the size.
        selected = select;
        showSize();
        if (fldbasic* add = field(DXMsegmentFieldAdd))
            FLDsetDisabled(add, !DMdbCanAddSegment(file));
        // The button goes off at one segment, so the first cannot be removed from here.
        if (fldbasic* remove = field(DXMsegmentFieldRemove))
            FLDsetDisabled(remove, segments.count() < 2);
        list->invalidateRect(nullptr);
    }

    void showSize()
    {
        // Remembered so that takeSize can tell a typed size from the one put there by the window.
        shownSize = selected > 0 ? std::to_string(segments.requested(selected)) : std::string();
        setText(field(DXMsegmentFieldSize), shownSize);
    }

    // The size typed for the selected segment: false (with the message shown and the size put
    // back) when it is not a whole number from the segment's size up to the largest.
    bool takeSize()
    {
        str255 t;
        FLDgetText(field(DXMsegmentFieldSize), t);
        std::string typed = textOf(t);
        while (!typed.empty() && typed.back() == ' ')
            typed.pop_back();
        // An untouched entry passes without a check or a refill, as does any text while no segment
        // is selected.
        if (!selected || typed == shownSize)
            return true;
        char* end = nullptr;
        const long long size = typed.empty() ? -1 : std::strtoll(typed.c_str(), &end, 10);
        str255 message;
        // An empty text leaves end null and "12x" stops at the x; both become -1, which the model
        // refuses as below any current size.
        const bool whole = end && *end == 0;
        if (segments.request(selected, whole ? size : -1, message) != 0) {
            MSGok(message, true);
            showSize();
            return false;
        }
        const int keep = selected;
        // The list lines carry the requested sizes too, so they are rebuilt along with the entry.
        fill(keep);
        return true;
    }

    void close()
    {
        if (windowObject)
            XWNDclose(windowObject, 1, 0);
    }

    void ok()
    {
        // A refused size keeps the window open and grows nothing.
        if (!takeSize())
            return;
        std::vector<str255> messages;
        const bool working = PRGopenTextNumber(DXMtextGrowing);
        segments.grow(messages);
        // Closed only if it did open, and before the messages, which grow collects so that no box
        // interrupts the work.
        if (working)
            PRGclose();
        for (const str255& m : messages)
            MSGok(m, false);
        // The window closes even when some segments fell short.
        close();
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        // An event without a child gets 0, which matches none of the field numbers tested below.
        const int32_t number = child ? child->number : 0;
        if (event.code == FLDevForward && !event.followUp && number == DXMsegmentFieldSize) {
            if (!takeSize()) {
                // Setting the empty event and returning keeps the base class from handling the
                // move out of the entry; an accepted size falls through to it.
                result = &EVTemptyEvent;
                return;
            }
        }
        if (event.code == FLDevClick) {
            if (child == list) {
                if (takeSize()) {
                    selected = list->getCurrentLine();
                    showSize();
                }
            } else if (number == DXMsegmentFieldAdd) {
                if (int e = segments.addSegment(); e >= 100)
                    ERRreportNoLocation(false, e);
                // Selects the last segment, which is the new one after a success.
                fill(segments.count());
            } else if (number == DXMsegmentFieldRemove) {
                if (segments.removeLast() != 0)
                    MSGokText(DXMerrLastSegment, true);
                fill(segments.count());
            } else if (number == WNDitemDefaultButton) {
                ok();
            } else if (number == WNDitemCancelButton) {
                close();
            } else {
                fldDialogWindow::handleChildEvent(child, event, result);
                return;
            }
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevOk) {
            ok();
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

    // Borrowed: the window never closes or deletes it, and it also tells which file an open window
    // belongs to.
    DMfileRef* file;
    DXMsegments segments;
    fldlist* list = nullptr;
    int32_t selected = 0;
    std::string shownSize;
};

segmentWindow* openWindow()
{
    xwnd* o = XWNDfindById(DXMsegmentWindowId);
    // A window already marked closed does not count, and the cast gives null for a root field of
    // another type.
    return o && !o->closed ? dynamic_cast<segmentWindow*>(o->rootField) : nullptr;
}

}  // namespace

void DXMopenSegmentWindow(DMfileRef* file)
{
    if (!file || !DMisOpenFile(file))
        return;
    if (segmentWindow* open = openWindow()) {
        if (open->file == file) {
            XWNDbringToFront(open->windowObject, 1, 0);
            return;
        }
        // Sizes requested there but not yet confirmed with OK are dropped.
        open->close();
    }
    auto* w = new segmentWindow(file);
    xwnd* o = WNDopenDialog(w, uint32_t(DXMsegmentWindowId));
    if (!o)
        return;
    // The id is what openWindow searches by, so a second call finds this window.
    o->id = DXMsegmentWindowId;
    // Filled before it is shown, so the list and sizes are there from the start.
    w->build();
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
}
