// Field event classification: the (kind, detail) pair that containers and subwindows use in place
// of raw event codes, and its inverse that re-aims a field event from a detail value.
#include "core/command.h"
#include "core/errnums.h"
#include "fields/container.h"
#include "fields/fieldevent.h"
#include "fields/tree.h"
#include "platform/xwnd.h"

namespace {

// The group field of a record: the flagged ancestor of its field, else the outermost field below
// the top of the tree.
fldbasic* groupField(fldbasic* f)
{
    if (!f)
        return nullptr;
    for (fldbasic* at = f; at; at = at->parent)
        if (at->isClassField())
            return at;
    // Stops one level below the root: with root > A > B, both A and B give A, and the root, which
    // has no parent, gives itself.
    fldbasic* at = f;
    while (at->parent && at->parent->parent)
        at = at->parent;
    return at;
}

// A field's number as its container knows it.
int32_t numberInContainer(fldbasic* f) { return f ? f->number : 0; }

}  // namespace

// Returns false for an event that has no classification. The key, field number and container are
// filled in before that is decided, so they are set even then, with kind and detail left at 0.
bool fldevent::describe(fldbasic* reporting, int32_t& kindOut, int32_t& detailOut, int32_t& fieldNumber, qkey& keyOut,
                        fldbasic*& container)
{
    keyOut = key;
    fieldNumber = numberInContainer(reporting);
    container = reporting ? FLDgetContainer(reporting, false, false) : nullptr;
    // Two fields are at work: fieldNumber and container describe the reporting field, while G
    // comes from the event's own field and supplies the numbers put into details.
    fldbasic* G = groupField(field());
    kindOut = 0;
    detailOut = 0;
    auto set = [&](int32_t k, int32_t d) {
        kindOut = k;
        detailOut = d;
        return true;
    };
    switch (code) {
    case FLDevActivated: return set(detail != 1 ? 12 : 11, 1);
    case FLDevFocused: return set(detail != 1 ? 2 : 1, 1);
    case FLDevClick: return set(4, 1);
    case FLDevDoubleClick: return set(5, 1);
    case FLDevWindowActivate: return set(10, 9);
    case FLDevMouseEnter:
    case FLDevMouseLeave:
    case FLDevMouseDown:
    // The detail is 16 plus the distance from FLDevMouseEnter, so these four codes have to stay
    // consecutive to fill 16 to 19, which applyClassification turns into 8 to 11.
    case FLDevMouseUp: return set(13, 16 + (code - FLDevMouseEnter));
    case FLDevDragStart: return set(13, 26);
    case FLDevDrop: return set(13, 27);
    case FLDevRightDown: return set(13, 30);
    case FLDevRightUp: return set(13, 31);
    case FLDevRightMouse: return set(13, 32);
    case FLDevHScroll: return set(13, 20);
    case FLDevVScroll: return set(13, 21);
    case FLDevKey: return set(13, 15);
    case FLDevMaximised: return set(15, 29);
    case FLDevMinimised: return set(14, 29);
    case FLDevRestored: return set(16, 29);
    case FLDevWindowMoved: return set(13, 28);
    case FLDevWindowResized: return set(13, 29);
    case FLDevQueuedDde: fieldNumber = 0; return set(8, 1);
    case FLDevDisabled: return set(13, 23);
    case FLDevEnabled: return set(13, 22);
    case FLDevHidden: return set(13, 25);
    case FLDevShown: return set(13, 24);
    case EVcomponent: return set(17, 35);
    case FLDevForward:
    case FLDevForwardVariant: {
        RADIOclearClickFlags(reporting, G);
        switch (forwardedCode) {
        case FLDevWindowActivate: {
            xwnd* o = G ? G->getWindowObject() : nullptr;
            if (o && o->id == 60)
                return false;
            return set(3, 9);
        }
        case FLDevMouseDown:
        case FLDevMouseDownVariant:
            // A press is told by group number: group 7 gives 2007 when enabled and 3007 when
            // disabled. Nothing is told without a group, for a group marked noClassification, or
            // when the reporting field is in the same radio group. A group without a parent gives
            // 33.
            if (!G)
                return false;
            if (!G->parent)
                return set(3, 33);
            if (G->noClassification)
                return false;
            if (reporting && RADIOsameGroup(reporting, G))
                return false;
            return set(3, G->number + (FLDisDisabled(G) ? 3000 : 2000));
        case FLDevClose: return set(3, 10);
        case FLDevOk: return set(3, 6);
        case FLDevCancel: return set(3, 7);
        case FLDevTab:
        case FLDevTabVariant: return set(3, 4);
        case FLDevShiftTab:
        case FLDevShiftTabVariant: return set(3, 5);
        case FLDevNextField: return set(3, 11);
        case FLDevPrevField: return set(3, 12);
        case FLDevQueued: return set(3, 14);
        case FLDevQueuedDde: return set(3, 8);
        case FLDevCommand:
            if (detail == FLDcmdNeverReported)
                return false;
            // Commands are shifted above the other ranges: command 5 becomes 11005, and
            // applyClassification subtracts the 11000 again.
            return set(3, detail + 11000);
        case FLDevFocusOnly:
        case FLDevFocusOnlyVariant: return set(3, 1000 + (G ? G->number : 0));
        // One more than the detail: 5000 gives 5001, which applyClassification takes back to 5000.
        // Its range for this is 5001 to 5100.
        case FLDevClickCommand: return set(3, detail + 1);
        default: return set(3, 99);
        }
    }
    default:
        if (forwarded)
            return false;
        switch (code) {
        case FLDevClose: return set(3, 10);
        case FLDevOk: return set(3, 6);
        case FLDevCancel: return set(3, 7);
        case FLDevQueued: return set(3, 14);
        case FLDevCommand:
            if (detail == FLDcmdNeverReported)
                return false;
            return set(3, detail + 11000);
        case FLDevClickCommand: return set(3, detail + 1);
        default: return false;
        }
    }
}

void fldevent::applyClassification(int32_t d, fldbasic* win)
{
    FLDglobalState& g = FLDglobals();
    // Activation, focus and forward events keep their code. Others are wrapped as FLDevForward
    // with the old code saved in forwardedCode, which some branches below compare to see whether
    // the event already is what the detail asks for.
    if (code != FLDevActivated && code != FLDevFocused && code != FLDevForward && code != FLDevForwardVariant &&
        code != FLDevForwardVariant2) {
        forwardedCode = code;
        code = FLDevForward;
    }
    auto windowField = [&]() -> fldbasic* {
        if (win)
            return win;
        if (g.focus && g.focus->parent)
            return g.focus->parent;
        xwnd* top = XWNDtopWindow();
        return top && FLDisField(top->rootField) ? top->rootField : nullptr;
    };
    if (d == 3) {
        if (forwardedCode != 10) {
            forwardedCode = 10;
            point = g.lastMouse;
            key = qkey{};
        }
    } else if (d == 8 || d == 14 || d == 99) {
        // unchanged
    } else if (d >= 4 && d <= 7) {
        // Indexed by the distance from the first detail of the range: 4 gives 26 and 7 gives 25.
        // The tables below work the same way and need one entry for each detail of their range.
        static const int32_t codes[] = {26, 27, 24, 25};
        forwardedCode = codes[d - 4];
    } else if (d == 9 || d == 13) {
        if (forwardedCode != 7) {
            forwardedCode = 7;
            setField(nullptr, 0);
            point = g.lastMouse;
        }
    } else if (d >= 10 && d <= 12) {
        static const int32_t codes[] = {23, 28, 29};
        forwardedCode = codes[d - 10];
    } else if (d >= 15 && d <= 19) {
        static const int32_t codes[] = {21, 8, 9, 10, 11};
        forwardedCode = codes[d - 15];
    } else if (d >= 20 && d <= 25) {
        static const int32_t codes[] = {19, 20, 39, 38, 41, 40};
        forwardedCode = codes[d - 20];
    } else if (d >= 26 && d <= 32) {
        static const int32_t codes[] = {13, 18, 35, 36, 14, 15, 17};
        forwardedCode = codes[d - 26];
    } else if (d >= 11000) {
        forwardedCode = FLDevCommand;
        detail = d - 11000;
        key = qkey{};
    } else if (d >= 5001 && d <= 5100) {
        // Tested before the field numbers, since 5001 to 5100 would otherwise pass as a press on a
        // field.
        forwardedCode = FLDevClickCommand;
        detail = d - 1;
    } else if (d >= 2000) {
        // 2007, 3007 and 4007 all name field 7; the enabled or disabled state that describe put
        // into the thousands is dropped.
        int32_t n = d < 3000 ? d - 2000 : d < 4000 ? d - 3000 : d - 4000;
        fldbasic* f = FLDfindField(windowField(), n, false, -1);
        // An event that is already a press on this field keeps its point and key. A number that
        // finds no field clears the event's field and still makes a press.
        if (!(f && f == field() && forwardedCode == FLDevMouseDown)) {
            setField(f, f ? FLDgetHwnd(f) : 0);
            forwardedCode = FLDevMouseDown;
            point = g.lastMouse;
            key = qkey{};
        }
    } else if (d >= 1000) {
        fldbasic* f = FLDfindField(windowField(), d - 1000, false, -1);
        if (f && f->kind == FLDkindSubwindow)
            f = f->getNextFocusable(true, true, 0);
        setField(f, f ? FLDgetHwnd(f) : 0);
        forwardedCode = FLDevFocusOnly;
    } else {
        // Reached by details below 1000 that have no branch, such as 0 or 100.
        forwardedCode = 0;
    }
}
