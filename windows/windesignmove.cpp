// windows/windesignmove: moving, sizing and arranging the selected fields of a design window.
#include "windows/windesignmove.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "core/command.h"
#include "core/queue.h"
#include "fields/attributes.h"
#include "fields/container.h"
#include "fields/fieldevent.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "os/input.h"
#include "notation/services.h"
#include "platform/wnd.h"
#include "platform/gdicolours.h"
#include "platform/wndpaint.h"
#include "windows/windesign.h"
#include "windows/windesigngrid.h"
#include "windows/windesignhandles.h"
#include "windows/windesignsel.h"
#include "windows/windesigntrack.h"
#include "windows/winnums.h"

namespace {

// Moves, sizes, groups and orders the selected fields of a design window. Keys and arrange
// commands describe a change as an FLDMODoperation, whose four deltas belong to the left, top,
// right and bottom edges, and send it to the fields; FLDMODapplyOperationTo carries one out on a
// single field. Visit levels keep a field from being handled twice when groups take part. Order
// commands work on numbers instead and find their fields again after a move, which can replace the
// field objects. The last functions translate between the tabs of a pane and its page windows.
constexpr uint8_t vcharF8 = 8;
// A report design window moves by two pixels vertically without snapping.
constexpr int32_t reportVerticalStep = 2;
// The design command that is the F8 key, and the application command of the property inspector.
constexpr int designF8 = 34;
constexpr int32_t showInspector = 66;

// The order commands (601 to 604), below.
bool orderCommand(fldwindow* w, int command);

// The next arrow key starts a new undo step (after the start and after any key release).
bool newUndoStep = true;

// Visits the tree depth first, parents before children, without root itself. The links are read
// after fn returns, so fn must not unlink or delete the field it is given; code that changes the
// tree collects the fields first.
void eachBelow(fldbasic* root, const std::function<void(fldbasic*)>& fn)
{
    for (fldbasic* c = root ? root->firstChild : nullptr; c; c = c->nextSibling) {
        fn(c);
        eachBelow(c, fn);
    }
}

// A snapshot in tree order, so that commands can relink or restack fields while going through it.
// The pointers are borrowed.
std::vector<fldbasic*> selectedFields(fldwindow* w)
{
    std::vector<fldbasic*> out;
    eachBelow(w, [&](fldbasic* c) {
        if (FLDMODisSelected(c))
            out.push_back(c);
    });
    return out;
}

qrect screenRect(fldbasic* f)
{
    qrect r;
    if (os::Win win = FLDgetHwnd(f))
        WNDgetWindowRect(win, &r);
    return r;
}

void editMenuChanged() { EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0); }

// A block of the arrangement: a field, or the members of a group as one.
struct block {
    std::vector<fldbasic*> members;
    qrect rect;  // screen, inclusive edges
};

// Turns the selection into blocks, with the done flags of a visit level guarding against taking a
// field twice. A group comes in whole, including editable members that are not selected. A field
// that is not editable starts no block. The level opened here must be closed before returning.
std::vector<block> blocksOf(fldwindow* w)
{
    std::vector<block> out;
    FLDMODopenVisitLevel(w);
    for (fldbasic* f : selectedFields(w)) {
        if (FLDMODisDone(f) || !FLDMODisEditable(f))
            continue;
        block b;
        if (f->groupId) {
            eachBelow(w, [&](fldbasic* c) {
                if (c->groupId == f->groupId && FLDMODisEditable(c))
                    b.members.push_back(c);
            });
            FLDMODgroupBounds(w, f->groupId, b.rect, true);
        } else {
            b.members.push_back(f);
            b.rect = screenRect(f);
            FLDMODflagDone(w, f);
        }
        out.push_back(b);
    }
    FLDMODcloseVisitLevel(w);
    return out;
}

void moveBlock(fldwindow* w, const block& b, int32_t dx, int32_t dy)
{
    FLDMODoperation op;
    op.window = w;
    op.flags = FLDMODopUndoStart | FLDMODopWholeRect;
    op.deltas[0] = op.deltas[2] = dx;
    op.deltas[1] = op.deltas[3] = dy;
    for (fldbasic* f : b.members)
        FLDMODsend(f, FLDMODapply, reinterpret_cast<intptr_t>(&op));
}

// Distributes the blocks along one axis: the gap between them is equal, or none with Shift.
void distribute(fldwindow* w, std::vector<block>& blocks, bool horizontal, bool shift)
{
    if (blocks.size() < 2)
        return;
    auto start = [&](const block& b) { return horizontal ? b.rect.left : b.rect.top; };
    auto end = [&](const block& b) { return horizontal ? b.rect.right : b.rect.bottom; };
    std::stable_sort(blocks.begin(), blocks.end(), [&](const block& a, const block& b) { return start(a) < start(b); });
    int32_t first = start(blocks.front()), last = end(blocks.front()), extents = 0;
    for (const block& b : blocks) {
        first = std::min(first, start(b));
        last = std::max(last, end(b));
        extents += end(b) - start(b) + 1;
    }
    // The free space is shared out in whole pixels. Blocks at 0 to 9, 20 to 29 and 50 to 59 span
    // 60 and fill 30, so the gap is 15 and they start at 0, 25 and 50. Overlapping blocks can give
    // a negative gap, which becomes 0 and sets them end to end.
    int32_t gap = (last - first + 1 - extents) / int32_t(blocks.size() - 1);
    if (gap < 0 || shift)
        gap = 0;
    int32_t at = first;
    for (const block& b : blocks) {
        const int32_t d = at - start(b);
        moveBlock(w, b, horizontal ? d : 0, horizontal ? 0 : d);
        at += end(b) - start(b) + 1 + gap;
    }
}

// Works in two passes, since the largest size must be known before a field is changed. Fields
// measuring 40 and 55 get deltas of 15 and 0.
void sameSize(fldwindow* w, bool width)
{
    std::vector<fldbasic*> fields;
    int32_t largest = 0;
    for (fldbasic* f : selectedFields(w))
        if (FLDMODisEditable(f)) {
            const qrect r = screenRect(f);
            largest = std::max(largest, width ? r.right - r.left : r.bottom - r.top);
            fields.push_back(f);
        }
    for (fldbasic* f : fields) {
        const qrect r = screenRect(f);
        FLDMODoperation op;
        op.window = w;
        op.flags = FLDMODopUndoStart | FLDMODopSize | FLDMODopWholeRect;
        // Handle 7 or 4 with just the matching delta moves the right or the bottom edge; the
        // deltas of the other edges are not set.
        op.handle = width ? 7 : 4;
        op.deltas[width ? 2 : 3] = largest - (width ? r.right - r.left : r.bottom - r.top);
        FLDMODsend(f, FLDMODapply, reinterpret_cast<intptr_t>(&op));
    }
}

// The first selected field is the reference for aligning, and its rectangle is read before
// anything moves. Returns true even with nothing selected, because the command was recognised.
bool arrange(fldwindow* w, int command, bool shift)
{
    fldbasic* first = FLDMODfirstSelected(w);
    if (!first)
        return true;
    if (command == FLDMODcmdSameWidth || command == FLDMODcmdSameHeight) {
        sameSize(w, command == FLDMODcmdSameWidth);
    } else {
        FLDMODsend(w, FLDMODnewUndoStep, 0);
        const qrect ref = screenRect(first);
        std::vector<block> blocks = blocksOf(w);
        if (command == FLDMODcmdDistributeH || command == FLDMODcmdDistributeV) {
            distribute(w, blocks, command == FLDMODcmdDistributeH, shift);
        } else {
            for (const block& b : blocks) {
                const qrect& r = b.rect;
                int32_t dx = 0, dy = 0;
                switch (command) {
                case FLDMODcmdAlignLeft: dx = ref.left - r.left; break;
                case FLDMODcmdAlignTop: dy = ref.top - r.top; break;
                case FLDMODcmdAlignRight: dx = ref.right - r.right; break;
                case FLDMODcmdAlignBottom: dy = ref.bottom - r.bottom; break;
                case FLDMODcmdCentreH:
                    // Brings the middles together. A reference of 100 to 199 has its middle at 150
                    // and a block of 10 to 29 at 20, so dx is 130 and the block lands on 140 to
                    // 159.
                    dx = (ref.left + (ref.right - ref.left + 1) / 2) - (r.left + (r.right - r.left + 1) / 2);
                    break;
                default: dy = (ref.top + (ref.bottom - ref.top + 1) / 2) - (r.top + (r.bottom - r.top + 1) / 2); break;
                }
                moveBlock(w, b, dx, dy);
            }
        }
    }
    FLDMODsend(w, FLDMODselectionChanged, FLDMODapply);
    FLDMODrefreshSelection(w, false);
    return true;
}

// The class field that stands for a clicked field (the field itself, or the nearest ancestor
// with the class-field bit); null for the window's own background.
fldbasic* clickedClassField(fldbasic* f, fldwindow* w)
{
    for (fldbasic* at = f; at && at != w; at = at->parent)
        if (at->isClassField())
            return at;
    return nullptr;
}

// A field moved into another container: its rectangle (in its parent window) is mapped into the
// target's window; it joins the target in number order and its window is stacked after the field
// that follows it there.
void moveIntoContainer(fldbasic* f, os::Win win, fldbasic* target, os::Win targetWindow, qrect& r)
{
    // Onto a pane, the field goes on the page shown (the pane's own window would show it on
    // every tab, and the class would keep it on none).
    if (targetWindow == FLDgetHwnd(target))
        targetWindow = FLDMODdropWindowOf(target);
    if (targetWindow == os::winParent(win))
        return;
    // r is rewritten in the target's coordinates, which the caller needs for moving the window
    // afterwards.
    os::Point corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    os::winMapPoints(os::winParent(win), targetWindow, corners, 2);
    r = qrect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    // Unlinked before the search, because the target can be the present parent when a field
    // changes pages; the follower's prevSibling could then be f itself. Without a follower the
    // field goes last.
    FLDunlink(f);
    fldbasic* before = FLDMODnextFieldByNumber(target, f->number);
    FLDlink(f, target, before ? before->prevSibling : target->lastChild);
    os::winSetParent(win, targetWindow);
    if (os::Win next = FLDMODnextByNumber(target, f->number, targetWindow))
        os::winSetPos(win, next, 0, 0, 0, 0, os::swp::noSize | os::swp::noMove | os::swp::noActivate);
}

}  // namespace

// ---- applying

void FLDMODsnapOperation(fldbasic* f, FLDMODoperation& op)
{
    if (!op.window)
        return;
    DSGdrag drag;
    drag.window = op.window;
    std::copy(op.deltas, op.deltas + 4, drag.deltas);
    drag.handle = op.handle;
    drag.flags = (op.flags & FLDMODopSize) ? DSGresize : 0;
    // The snapped deltas replace those in op, so pass a copy when the operation goes on to other
    // fields.
    if (DSGsnapDrag(f, FLDgetHwnd(op.window), drag))
        std::copy(drag.deltas, drag.deltas + 4, op.deltas);
}

void FLDMODapplyDeltas(fldbasic* f, qrect& r, const FLDMODoperation& op)
{
    if (op.flags & FLDMODopSize) {
        // r has inclusive edges while the box given to the resize has exclusive ones, so 10 to 29
        // goes in as 10 to 30 and comes back less one.
        qrect box{r.left, r.top, r.right + 1, r.bottom + 1};
        DSGapplyResize(f, FLDgetHwnd(f), box, op.deltas, op.flags & FLDMODopSquare);
        r = qrect{box.left, box.top, box.right - 1, box.bottom - 1};
    } else {
        r.left += op.deltas[0], r.top += op.deltas[1], r.right += op.deltas[2], r.bottom += op.deltas[3];
    }
    // A delta can carry an edge past the opposite one, while callers work out sizes as right less
    // left plus one.
    DSGnormaliseRect(r);
}

void FLDMODdrawOperationOutline(fldbasic* f, FLDMODoperation& op)
{
    os::Win win = FLDgetHwnd(f);
    os::Win parent = win ? os::winParent(win) : 0;
    if (!f || !FLDMODisEditable(f) || !parent)
        return;
    // Snapping depends on the field, so it works on a copy and op keeps the plain deltas for the
    // next one.
    FLDMODoperation own = op;
    FLDMODsnapOperation(f, own);
    qrect r;
    FLDgetRectInParent(f, r);
    FLDMODapplyDeltas(f, r, own);
    const qrect frame{r.left, r.top, r.right + 1, r.bottom + 1};
    if (os::Dc* dc = WNDstartDraw(parent)) {
        GDIdrawFocusRect(dc, &frame);
        WNDendDraw(parent, dc);
    }
    const os::Point a = os::winClientToScreen(parent, os::Point{r.left, r.top});
    const os::Point b = os::winClientToScreen(parent, os::Point{r.right, r.bottom});
    // Over successive calls the bounds grow into the union of the outlines, in screen coordinates.
    // An inverted or all-zero rectangle counts as not started. Bounds of 100,50 to 149,69 joined
    // with 120,60 to 199,79 give 100,50 to 199,79.
    const bool empty = op.bounds.right < op.bounds.left || (op.bounds.left == 0 && op.bounds.right == 0 &&
                                                           op.bounds.top == 0 && op.bounds.bottom == 0);
    op.bounds = empty ? qrect{a.x, a.y, b.x, b.y}
                      : qrect{std::min(op.bounds.left, a.x), std::min(op.bounds.top, a.y), std::max(op.bounds.right, b.x),
                              std::max(op.bounds.bottom, b.y)};
}

// Carries out an operation on one field in a fixed order: snap, record the old place, change the
// container, move the window. The record needs the old parent window, and the move needs the
// rectangle already mapped to the new one.
void FLDMODapplyOperationTo(fldbasic* f, FLDMODoperation& op)
{
    os::Win win = FLDgetHwnd(f);
    if (!f || !FLDMODisEditable(f) || !win)
        return;
    // The grid corrects the deltas for this field only.
    FLDMODoperation own = op;
    FLDMODsnapOperation(f, own);
    qrect before;
    FLDgetRectInParent(f, before);
    qrect r = before;
    FLDMODapplyDeltas(f, r, own);
    FLDmarkChanged(f, true);
    // Inclusive edges are stored as sizes, so 10 to 29 is a width of 20. The parent window is
    // taken here because moveIntoContainer may change it.
    if ((op.flags & FLDMODopUndoStart) && !(op.flags & FLDMODopNoUndo) && op.window) {
        FLDdesignChange change;
        change.fieldNumber = f->number;
        change.window = os::winParent(win);
        if (op.flags & FLDMODopWholeRect) {
            change.kind = 4;
            change.left = before.left, change.top = before.top;
            change.width = before.right - before.left + 1, change.height = before.bottom - before.top + 1;
        } else {
            change.kind = (op.flags & FLDMODopSize) ? 3 : 2;
            change.left = before.left, change.top = before.top;
            change.width = before.right - before.left + 1, change.height = before.bottom - before.top + 1;
        }
        op.window->recordDesignChange(change);
    }
    // The corner squares of a field that is one of several are invalidated at the old place and
    // again at the new one.
    const bool several = FLDMODisSelected(f) && (f->designBits & FLDdOneOfSeveral);
    if (several)
        FLDMODrepaintHandles(f);
    if (op.targetWindow && op.targetContainer && op.targetContainer != f && op.targetWindow != os::winParent(win))
        moveIntoContainer(f, win, op.targetContainer, op.targetWindow, r);
    WNDmoveWindow(win, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 1);
    if (several)
        FLDMODrepaintHandles(f);
}

// Serves ungrouped fields one by one and a group as a whole through FLDMODsendToGroup; fields
// flagged done are passed over. op is handed on unsnapped, because FLDMODapplyOperationTo corrects
// a copy for its own field.
void FLDMODapplyToSelection(fldwindow* w, FLDMODoperation& op)
{
    if (!w)
        return;
    FLDMODopenVisitLevel(w);
    for (fldbasic* f : selectedFields(w)) {
        if (FLDMODisDone(f))
            continue;
        if (f->groupId) {
            FLDMODsendToGroup(w, f->groupId, &op);
        } else {
            FLDMODflagDone(w, f);
            FLDMODsend(f, FLDMODapply, reinterpret_cast<intptr_t>(&op));
        }
    }
    FLDMODcloseVisitLevel(w);
    FLDMODsend(w, FLDMODselectionChanged, FLDMODapply);
}

// Makes the same kind of record as the whole-rectangle case of FLDMODapplyOperationTo, from a
// rectangle with inclusive edges. Nothing is moved here.
void FLDMODrecordRect(fldbasic* f, const qrect& r)
{
    fldwindow* w = FLDMODwindowOf(f);
    if (!w)
        return;
    FLDdesignChange change;
    change.kind = 4;
    change.fieldNumber = f->number;
    change.left = r.left, change.top = r.top;
    change.width = r.right - r.left + 1, change.height = r.bottom - r.top + 1;
    w->recordDesignChange(change);
}

// ---- keys and clicks

bool FLDMODdesignKey(fldwindow* w, uint32_t message, const qkey& key)
{
    if (!w)
        return false;
    // A release ends a run of repeated arrows, so the next arrow opens a new undo step. The
    // release itself is reported as not used.
    if (message == FLDmKeyUp) {
        newUndoStep = true;
        return false;
    }
    // A single selected field is asked first and may use the key itself; with several selected the
    // window decides alone.
    if (FLDMODcountSelected(w) == 1)
        if (fldbasic* one = FLDMODfirstSelected(w); one && FLDMODsend(one, FLDMODkey, reinterpret_cast<intptr_t>(&key)))
            return true;
    if (!key.isVirtual())
        return false;
    const uint8_t v = key.getVChar();
    if (v == VCHdelete || v == VCHbackspace) {
        FLDMODsend(w, FLDMODdeleteSelection, 0);
        return true;
    }
    if (v == vcharF8) {
        FLDMODsend(w, designF8, key.isShift() ? 1 : 0);
        return true;
    }
    if (v != VCHup && v != VCHdown && v != VCHleft && v != VCHright)
        return false;
    const bool sizing = key.isCtrl(), vertical = v == VCHup || v == VCHdown;
    const int32_t sign = (v == VCHup || v == VCHleft) ? -1 : 1;
    const uint8_t savedBits = w->gridBits;
    // Shift turns snapping on for this key alone. The bits are put back after the operation has
    // been applied, so a return added in between would leave snapping on.
    if (key.isShift())
        w->gridBits |= FLDgridSnapSize | FLDgridSnapMove;
    const bool snapping = w->gridBits & (sizing ? FLDgridSnapSize : FLDgridSnapMove);
    int32_t step = snapping ? (vertical ? w->gridY : w->gridX) : 1;
    if (!snapping && vertical && w->kind == WINdesignReportKind)
        step = reportVerticalStep;
    FLDMODoperation op;
    op.window = w;
    op.flags = uint8_t(FLDMODopUndoStart | (sizing ? FLDMODopSize : 0));
    // With Ctrl the right or bottom edge moves alone, so Ctrl+Up at a step of 1 gives deltas 0, 0,
    // 0, -1. Without it opposite edges move together: Shift+Right on a gridX of 8 gives 8, 0, 8,
    // 0.
    if (sizing) {
        op.handle = vertical ? 4 : 7;
        op.deltas[vertical ? 3 : 2] = sign * step;
    } else {
        op.deltas[vertical ? 1 : 0] = op.deltas[vertical ? 3 : 2] = sign * step;
    }
    // The first press opens an undo step and asks for a record of the old place. Repeats while the
    // key is held drop FLDMODopUndoStart, and FLDMODapplyOperationTo then records nothing.
    if (newUndoStep)
        FLDMODsend(w, FLDMODnewUndoStep, 0);
    else
        op.flags = uint8_t(op.flags & ~FLDMODopUndoStart);
    newUndoStep = false;
    FLDMODapplyToSelection(w, op);
    w->gridBits = savedBits;
    FLDMODrefreshSelection(w, false);
    editMenuChanged();
    if (os::Win win = FLDgetHwnd(w))
        WNDinvalidateRect(win, nullptr);
    return true;
}

bool FLDMODdesignClick(fldbasic* f, const qkey& key)
{
    fldwindow* w = FLDMODwindowOf(f);
    if (!w || !w->inDesign())
        return false;
    fldbasic* target = clickedClassField(f, w);
    // A click on the background and a Ctrl click on a field that selects like background are
    // treated alike: both can start a rubber band, and Shift keeps what is selected.
    if (!target || (key.isCtrl() && FLDMODsend(target, FLDMODselectsLikeBackground, 0))) {
        if (!key.isShift())
            FLDMODselectAll(w, w, false, false);
        FLDMODupdateWindow(w);
        // The press starts a rubber band over the clicked container; its release selects. A click
        // handled after its button came up again starts nothing (no release would end it).
        if (WNDmouseLeftButtonDown())
            FLDMODrubberBand(w, target ? target : w, os::cursorPos());
    } else if (FLDMODsend(target, FLDMODleftClick, 0)) {
        return true;
    } else if (key.isShift()) {
        FLDMODselectField(w, target, 0, !FLDMODisSelected(target));
    } else if (FLDMODisSelected(target)) {
        // A selected field keeps the selection, so that it can be dragged together, but fields
        // outside its parent window are dropped.
        os::Win win = FLDgetHwnd(target);
        FLDMODdeselectOutside(w, win ? os::winParent(win) : 0);
        FLDMODupdateWindow(w);
    } else {
        FLDMODselectAll(w, w, false, false);
        FLDMODselectField(w, target, 0, true);
    }
    // The press on a selected field may start dragging the selection; its release drops it.
    if (FLDMODisSelected(target) && WNDmouseLeftButtonDown())
        FLDMODstartFieldDrag(w, os::cursorPos());
    editMenuChanged();
    return true;
}

bool FLDMODdesignRightClick(fldbasic* f, const qkey& key)
{
    fldwindow* w = FLDMODwindowOf(f);
    if (!w || !w->inDesign())
        return false;
    fldbasic* target = clickedClassField(f, w);
    if (target && FLDMODsend(target, FLDMODrightClick, 0))
        return false;
    // The menu is for what was clicked: an unselected field (or any with Ctrl) becomes the
    // selection, Shift keeps the others; a selected field keeps the selection it belongs to.
    if (target && ((!FLDMODisSelected(target) && !FLDMODsend(target, FLDMODselectsLikeBackground, 0)) || key.isCtrl())) {
        if (!key.isShift())
            FLDMODselectAll(w, w, false, false);
        FLDMODselectField(w, target, 0, true);
        FLDMODupdateWindow(w);
    }
    editMenuChanged();
    return true;
}

bool FLDMODdesignDoubleClick(fldbasic* f)
{
    fldwindow* w = FLDMODwindowOf(f);
    if (!w || !w->inDesign())
        return false;
    fldbasic* target = clickedClassField(f, w);
    // A click that meets no class field goes to the window, with the window itself as the
    // argument.
    return FLDMODsend(target ? target : w, FLDMODdoubleClick, target ? 0 : reinterpret_cast<intptr_t>(w)) != 0;
}

// Ends a press on the background. Without movement it asks the window to inspect; with movement
// the band in rect, in screen coordinates, selects the fields it meets.
void FLDMODbackgroundClick(fldwindow* w, fldbasic* container, const qrect& rect, bool moved)
{
    if (!w)
        return;
    if (!moved) {
        FLDMODsend(w, FLDMODinspect, 1);
        return;
    }
    fldbasic* holder = container ? container : w;
    // From inside a tab pane the search moves up to the nearest pane, whose direct children are
    // then the candidates.
    for (fldbasic* at = holder; at && at != w; at = at->parent)
        if (at->kind == FLDkindTabPane) {
            holder = at;
            break;
        }
    for (fldbasic* c = holder->firstChild; c; c = c->nextSibling) {
        if (!c->isClassField() || !(c->designBits & FLDdSelectable) || !FLDisShown(c, true))
            continue;
        const qrect r = screenRect(c);
        // Inclusive rectangles overlap when neither ends before the other starts, so one shared
        // pixel is enough: a field of 10 to 20 is taken by a band of 20 to 40.
        if (r.left <= rect.right && rect.left <= r.right && r.top <= rect.bottom && rect.top <= r.bottom)
            FLDMODsetSelection(c, true, true, c->updateFlags & FLDuInherited, true);
    }
    FLDMODupdateWindow(w);
}

// ---- the arrange commands

bool FLDMODcommand(fldwindow* w, int command, bool shift)
{
    if (!w)
        return false;
    // True means that the command is known, even if it changed nothing; false leaves it to the
    // caller. Shift matters for the distribute commands alone.
    switch (command) {
    case FLDMODcmdGroup: {
        std::vector<fldbasic*> fields = selectedFields(w);
        // Zero means no group. It stays zero when the selection is already one group, so the same
        // command groups and ungroups.
        int32_t id = 0;
        if (FLDMODisNotOneGroup(w)) {
            // A new id past every id the window's fields carry; a class design window takes it from
            // the class's counter, which the class keeps.
            int32_t largest = 0;
            eachBelow(w, [&](fldbasic* c) { largest = std::max(largest, c->groupId); });
            fldwindesign* design = WINSTdesignOf(w);
            id = design ? WINSTnewGroupId(*design, largest) : 0;
            if (!id)
                id = largest + 1;
        }
        for (fldbasic* f : fields)
            FLDMODsend(f, FLDMODsetGroup, id);
        return true;
    }
    case FLDMODcmdInherit: {
        std::vector<fldbasic*> fields = selectedFields(w);
        // One editable field is enough to set the whole selection to inherited; with none, the
        // command turns inheritance off.
        const bool anyEditable = std::any_of(fields.begin(), fields.end(), FLDMODisEditable);
        for (fldbasic* f : fields)
            FLDMODsend(f, FLDMODsetInherited, anyEditable ? 1 : 0);
        return true;
    }
    case FLDMODcmdDelete: FLDMODsend(w, FLDMODdeleteSelection, 0); return true;
    case FLDMODcmdInspector:
        if (qeventqueue* q = EVTmainQueue())
            q->insertAfterPending(new qcmdevent(showInspector));
        return true;
    case FLDMODcmdAlignLeft:
    case FLDMODcmdAlignTop:
    case FLDMODcmdAlignRight:
    case FLDMODcmdAlignBottom:
    case FLDMODcmdSameWidth:
    case FLDMODcmdSameHeight:
    case FLDMODcmdCentreH:
    case FLDMODcmdCentreV:
    case FLDMODcmdDistributeH:
    case FLDMODcmdDistributeV: return arrange(w, command, shift);
    case FLDMODcmdToFront:
    case FLDMODcmdToBack:
    case FLDMODcmdOneBack:
    case FLDMODcmdOneForward: return orderCommand(w, command);
    default: return false;
    }
}

// ---- field order

namespace {

// The live field of the class's own that carries an ident (fields are made again after a move).
fldbasic* byIdent(fldwindow* w, int16_t ident)
{
    fldbasic* found = nullptr;
    // The walk cannot stop early, so the test on found keeps the first match. Null means that no
    // field of level 0 carries the ident now.
    eachBelow(w, [&](fldbasic* c) {
        if (!found && c->ident == ident && c->isClassField() && c->classLevel() == 0)
            found = c;
    });
    return found;
}

// The fields of the selection, each kept by ident (or as itself when it has none).
struct keptField {
    fldbasic* field;
    uint32_t serial;
    // 0 for a field whose classLevel is not 0, since byIdent looks at level 0 alone; the serial
    // then identifies it.
    int16_t ident;
};

std::vector<keptField> keptSelection(fldwindow* w)
{
    std::vector<keptField> out;
    for (fldbasic* f : selectedFields(w))
        if (f->isClassField() && f->number < FLDMODfirstBackgroundNumber)
            out.push_back({f, FLDserialOf(f), f->classLevel() == 0 ? f->ident : int16_t(0)});
    return out;
}

// Use this to reach a kept field after any move, because the stored pointer may belong to a field
// that has been made again. Null means it is gone.
fldbasic* refind(fldwindow* w, const keptField& k)
{
    if (k.ident)
        return byIdent(w, k.ident);
    return FLDisSame(k.field, k.serial) ? k.field : nullptr;
}

// The highest order number of the window: the last of its siblings' numbers.
int32_t highestNumber(fldbasic* f)
{
    int32_t top = 0;
    for (fldbasic* c = f && f->parent ? f->parent->firstChild : nullptr; c; c = c->nextSibling)
        if (c->number < FLDMODfirstBackgroundNumber)
            top = std::max(top, FLDMODorderNumber(c));
    return top;
}

// A field without a class behind it moves among its siblings by its live number.
bool moveLive(fldbasic* f, int32_t n)
{
    fldbasic* parent = f->parent;
    if (!parent)
        return false;
    n = std::clamp<int32_t>(n, 1, highestNumber(f));
    const int32_t old = f->number;
    if (n == old)
        return true;
    // The fields between the old and the new number close the gap. Moving 2 to 4 among 1 to 5
    // turns 3 into 2 and 4 into 3; moving 4 to 2 turns 2 into 3 and 3 into 4. Background objects
    // keep their numbers.
    for (fldbasic* c = parent->firstChild; c; c = c->nextSibling) {
        if (c == f || c->number >= FLDMODfirstBackgroundNumber)
            continue;
        if (old < n && c->number > old && c->number <= n)
            --c->number;
        else if (n < old && c->number >= n && c->number < old)
            ++c->number;
    }
    f->number = n;
    // The numbers must be final before the search for the follower, and unlinking first keeps f
    // from being taken as its own neighbour.
    FLDunlink(f);
    fldbasic* before = FLDMODnextFieldByNumber(parent, n);
    FLDlink(f, parent, before ? before->prevSibling : parent->lastChild);
    // Its window is stacked where its number puts it.
    if (os::Win win = FLDgetHwnd(f))
        if (os::Win next = FLDMODnextByNumber(parent, n, os::winParent(win)))
            os::winSetPos(win, next, 0, 0, 0, 0, os::swp::noSize | os::swp::noMove | os::swp::noActivate);
    return true;
}

}  // namespace

// For a class field of level 0 the low 16 bits of classWord hold the number, so 0x20005 gives 5.
// When they are zero, and for other fields, the live number serves.
int32_t FLDMODorderNumber(const fldbasic* f)
{
    if (!f)
        return 0;
    return f->isClassField() && f->classLevel() == 0 && (f->classWord & 0xFFFF) ? int32_t(f->classWord & 0xFFFF)
                                                                                  : f->number;
}

bool FLDMODmoveToNumber(fldwindow* w, fldbasic* f, int32_t n)
{
    if (!w || !f || !FLDMODisEditable(f))
        return false;
    // std::clamp needs an upper bound no lower than the lower one, hence the floor of 1.
    n = std::clamp<int32_t>(n, 1, std::max<int32_t>(highestNumber(f), 1));
    FLDMODorderMove move{FLDMODorderNumber(f), n};
    // A window with a class behind it moves the record and makes its fields again.
    const bool done = FLDMODsend(w, FLDMODmoveOrder, reinterpret_cast<intptr_t>(&move)) != 0 || moveLive(f, n);
    // The field may have been replaced by the move, so f is not used from here on.
    if (done)
        if (const auto& s = NOTserviceTable().propertyChanged)
            s(WRpropOrder, false);
    return done;
}

namespace {

// The number a field goes to for an order command: a neighbouring group counts as one step.
int32_t orderTarget(fldwindow* w, fldbasic* f, int command)
{
    const int32_t now = FLDMODorderNumber(f);
    switch (command) {
    case FLDMODcmdToFront: return 1;
    case FLDMODcmdToBack: return highestNumber(f);
    default: break;
    }
    // The target may fall outside the range, such as 0 for the first field; FLDMODmoveToNumber
    // clamps it.
    const int32_t step = command == FLDMODcmdOneBack ? -1 : 1;
    int32_t target = now + step;
    fldbasic* neighbour = nullptr;
    for (fldbasic* c = f->parent ? f->parent->firstChild : nullptr; c; c = c->nextSibling)
        if (FLDMODorderNumber(c) == target)
            neighbour = c;
    // Going forward from 3 past a group at 4 and 5 makes the target 5. The walk repeats until no
    // member follows directly, since sibling order may run against the step. Members of the
    // field's own group are passed one at a time.
    if (neighbour && neighbour->groupId && neighbour->groupId != f->groupId) {
        const int32_t group = neighbour->groupId;
        for (bool more = true; more;) {
            more = false;
            for (fldbasic* c = f->parent->firstChild; c; c = c->nextSibling)
                if (c->groupId == group && FLDMODorderNumber(c) == target + step) {
                    target += step;
                    more = true;
                }
        }
    }
    (void)w;
    return target;
}

bool orderCommand(fldwindow* w, int command)
{
    std::vector<keptField> fields = keptSelection(w);
    // Moves toward the first number go from the last selected field, so that their order stays.
    if (command == FLDMODcmdToFront || command == FLDMODcmdOneForward)
        std::reverse(fields.begin(), fields.end());
    // With 2 and 3 selected among ungrouped fields, one step forward takes 3 to 4 and then 2 to 3;
    // the other way round the two would swap and swap back. Fields are found again here, since an
    // earlier move may have remade them.
    for (const keptField& k : fields)
        if (fldbasic* f = refind(w, k); f && FLDMODisEditable(f))
            FLDMODmoveToNumber(w, f, orderTarget(w, f, command));
    FLDMODrefreshSelection(w, false);
    return true;
}

}  // namespace

// Gives the selected fields the numbers a, a + 1 and so on by their place on screen. The checks
// come before the first move, so a refusal changes no number, though component hosts have left the
// selection by then.
bool FLDMODrenumber(fldwindow* w, int32_t a, bool byRows)
{
    if (!w)
        return false;
    FLDMODdeselectByKind(w, FLDkindComponentHost, false);
    std::vector<keptField> fields = keptSelection(w);
    if (a < 1 || fields.empty())
        return false;
    for (const keptField& k : fields)
        if (!FLDMODisEditable(k.field))
            return false;
    const int32_t n = int32_t(fields.size());
    // Three fields starting at 4 need numbers up to 6, which must not pass the highest among the
    // siblings.
    if (a + n - 1 > highestNumber(fields.front().field))
        return false;
    // The places decide the order: by rows top to bottom then left to right, else by columns.
    std::stable_sort(fields.begin(), fields.end(), [&](const keptField& x, const keptField& y) {
        const qrect rx = screenRect(x.field), ry = screenRect(y.field);
        return byRows ? std::pair(rx.top, rx.left) < std::pair(ry.top, ry.left)
                      : std::pair(rx.left, rx.top) < std::pair(ry.left, ry.top);
    });
    bool inside = true;
    for (const keptField& k : fields) {
        const int32_t now = FLDMODorderNumber(k.field);
        inside = inside && now >= a && now <= a + n - 1;
    }
    // The fields already share the numbers a to a + n - 1. Placing the last one first means that a
    // later move shifts lower numbers alone: with a at 1, C, B, A becomes B, A, C and then A, B,
    // C.
    if (inside) {
        for (int32_t i = n - 1; i >= 0; --i)
            if (fldbasic* f = refind(w, fields[size_t(i)]))
                FLDMODmoveToNumber(w, f, a + i);
    } else {
        for (int32_t i = 0; i < n; ++i)
            if (fldbasic* f = refind(w, fields[size_t(i)]))
                FLDMODmoveToNumber(w, f, a + i);
    }
    FLDMODrefreshSelection(w, false);
    return true;
}

// ---- pages of panes

namespace {

bool isPane(const fldbasic* container)
{
    return container && (container->kind == FLDkindTabPane || container->kind == WINkindPagedPane);
}

// The page window of a tab of a pane (the container's own window when it is no pane).
os::Win pageWindow(fldbasic* container, int tab)
{
    // The pane is asked for the page by a design message. Without an answer, or for a container
    // that is no pane, its own window is the result.
    os::Win own = FLDgetHwnd(container);
    if (!own || !isPane(container))
        return own;
    auto page = os::Win(container->eventProc(own, FLDmDesign, FLDMODpanePage, tab, 0));
    return page ? page : own;
}

}  // namespace

os::Win FLDMODdropWindowOf(fldbasic* container)
{
    os::Win own = container ? FLDgetHwnd(container) : 0;
    if (!own || pageWindow(container, 1) == own)
        return own;
    const auto placing = uint32_t(container->eventProc(own, FLDmDesign, FLDMODpanePlacing, 0, 0));
    // The tab sits in the high 16 bits of the answer: 0x30000 gives tab 3, and 0 is raised to the
    // first tab.
    return pageWindow(container, std::max(int(placing >> 16), 1));
}

// The reverse of pageWindow. 0 stands for the container's own window, for no window and for a page
// that is not found.
int FLDMODtabOfPage(fldbasic* container, os::Win page)
{
    os::Win own = container ? FLDgetHwnd(container) : 0;
    if (!own || !page || page == own)
        return 0;
    // The pane gives its last page for any tab past its count: the walk ends where pages repeat.
    constexpr int mostTabs = 255;
    os::Win before = 0;
    for (int tab = 1; tab <= mostTabs; ++tab) {
        os::Win at = pageWindow(container, tab);
        // With three pages, tab 4 gives the third page again, and the repeat ends the search.
        if (at == own || at == before)
            return 0;
        if (at == page)
            return tab;
        before = at;
    }
    return 0;
}
