// windows/windesigntrack: the rubber band and the handle drag of design windows.
#include "windows/windesigntrack.h"

#include <algorithm>

#include "core/ticks.h"
#include "fields/container.h"
#include "fields/drag.h"
#include "fields/fieldevent.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "os/clock.h"
#include "os/input.h"
#include "os/scrollbar.h"
#include "core/texts.h"
#include "platform/xwnd.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "windows/subwin.h"
#include "windows/windesignhandles.h"
#include "windows/windesignmove.h"
#include "windows/windesignsel.h"

namespace {

void editMenuChanged() { EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0); }

// Accepts the two points in either order: a drag from (50, 40) back to (10, 60) gives left 10, top
// 40, right 50, bottom 60. Right and bottom are the points themselves, not one past them.
qrect normalised(os::Point a, os::Point b)
{
    return qrect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The band is drawn in the window's client coordinates, and drawn again to be erased.
void drawBand(FLDMODtracking& t)
{
    os::Win win = t.window ? FLDgetHwnd(t.window) : 0;
    // Until the first mouse move no band is on the screen, and drawing one then would leave it
    // behind instead of erasing it.
    if (!win || !t.drawnShown)
        return;
    const os::Point a = os::winScreenToClient(win, os::Point{t.drawn.left, t.drawn.top});
    const os::Point b = os::winScreenToClient(win, os::Point{t.drawn.right, t.drawn.bottom});
    // The stored corners are inclusive while the drawn rectangle ends one past its edges, so a
    // band that has not left its start is still one pixel wide and high.
    const qrect r{a.x, a.y, b.x + 1, b.y + 1};
    if (os::Dc* dc = WNDstartDraw(win)) {
        GDIdrawFocusRect(dc, &r);
        WNDendDraw(win, dc);
    }
}

// Keeps the pointer within the window's client area until finish lifts the clip. The clip is in
// screen coordinates, so both corners are converted. Without a window or a client rectangle the
// clip stays as it was.
void confineTo(os::Win win)
{
    os::Rect client;
    if (!win || !os::winClientRect(win, client))
        return;
    const os::Point a = os::winClientToScreen(win, os::Point{client.left, client.top});
    const os::Point b = os::winClientToScreen(win, os::Point{client.right, client.bottom});
    const os::Rect clip{a.x, a.y, b.x, b.y};
    os::cursorSetClip(&clip);
}

// The window that shows the drop highlight, kept with its serial so a window that went is never drawn on.
struct highlightHolder {
    fldwindow* window = nullptr;
    uint32_t serial = 0;
};
highlightHolder& highlighted()
{
    // One holder serves all design windows, so at most one window is recorded as highlighted at a
    // time.
    static highlightHolder h;
    return h;
}

// Inverts the frame along the inside of the window's client area; a second call puts it back.
void invertHighlight(fldwindow* w)
{
    os::Win win = FLDgetHwnd(w);
    os::Rect c;
    if (!win || !os::winClientRect(win, c))
        return;
    const int32_t b = FLDMODhighlightWidth;
    // A client area this small has no room for two opposite strips, and where they overlapped the
    // second inversion would undo the first.
    if (c.right - c.left <= 2 * b || c.bottom - c.top <= 2 * b)
        return;
    // Top and bottom run the full width and take the corners. The sides start and end one strip
    // width further in, because a corner inverted twice would show as a gap in the frame.
    const qrect strips[4] = {{c.left, c.top, c.right, c.top + b},
                             {c.left, c.bottom - b, c.right, c.bottom},
                             {c.left, c.top + b, c.left + b, c.bottom - b},
                             {c.right - b, c.top + b, c.right, c.bottom - b}};
    if (os::Dc* dc = WNDstartDraw(win)) {
        for (const qrect& r : strips)
            GDIinvertRect(dc, &r);
        WNDendDraw(win, dc);
    }
}

// Ends whichever kind of tracking is running and resets the state to its defaults, so callers copy
// what they still need out of t beforehand.
void finish(FLDMODtracking& t)
{
    FLDMODclearHighlight();
    os::cursorSetClip(nullptr);
    // Capture is released only while the tracked window still holds it; if another window has
    // taken it since, that window keeps it.
    if (t.captured && os::captureGet() == t.captured)
        os::captureRelease();
    t = FLDMODtracking{};
}

void endBand(FLDMODtracking& t, os::Point at)
{
    drawBand(t);
    fldwindow* w = FLDisSame(t.window, t.windowSerial) ? t.window : nullptr;
    // A container that went during the drag is replaced by the window itself, so the click still
    // has somewhere to land.
    fldbasic* container = FLDisSame(t.container, t.containerSerial) ? t.container : w;
    // Press and release on the same point count as a plain click, told apart from a band by this
    // flag.
    const bool moved = at.x != t.start.x || at.y != t.start.y;
    const qrect band = normalised(t.start, at);
    // Tracking ends before the click is handled, so code reached from there finds no drag running,
    // the capture released and the pointer free.
    finish(t);
    if (w) {
        FLDMODbackgroundClick(w, container, band, moved);
        editMenuChanged();
    }
}

// The outlines of the selection under the handle drag's deltas, drawn (or drawn again to erase).
void drawOutlines(FLDMODtracking& t)
{
    fldwindow* w = FLDisSame(t.window, t.windowSerial) ? t.window : nullptr;
    if (!w || !t.drawnShown)
        return;
    // The same operation record as the final resize, but without the undo flag and sent as an
    // outline command, so the fields only show where the deltas would put them.
    FLDMODoperation op;
    op.window = w;
    op.handle = int16_t(t.handle);
    op.flags = uint8_t(FLDMODopSize | (t.square ? FLDMODopSquare : 0));
    std::copy(t.deltas, t.deltas + 4, op.deltas);
    for (fldbasic* f = nullptr; FLDnextInTree(w, f, true, false);)
        if (FLDMODisSelected(f))
            FLDMODsend(f, FLDMODdrawOutline, reinterpret_cast<intptr_t>(&op));
}

void endHandleDrag(FLDMODtracking& t)
{
    drawOutlines(t);
    fldwindow* w = FLDisSame(t.window, t.windowSerial) ? t.window : nullptr;
    int32_t deltas[4];
    std::copy(t.deltas, t.deltas + 4, deltas);
    const int handle = t.handle;
    const bool square = t.square;
    finish(t);
    // A handle released where it was pressed changes nothing and must not leave an empty undo
    // step.
    if (!w || std::all_of(deltas, deltas + 4, [](int32_t d) { return d == 0; }))
        return;
    FLDMODoperation op;
    op.window = w;
    op.handle = int16_t(handle);
    op.flags = uint8_t(FLDMODopUndoStart | FLDMODopSize | (square ? FLDMODopSquare : 0));
    std::copy(deltas, deltas + 4, op.deltas);
    // The undo step is opened before the fields change, so that the resize belongs to a step of
    // its own.
    FLDMODsend(w, FLDMODnewUndoStep, 0);
    FLDMODapplyToSelection(w, op);
    FLDMODrefreshSelection(w, false);
    editMenuChanged();
}

// Sixty ticks to the second: 500 ms gives 30. The value wraps at 32 bits, which unsigned
// subtraction of two ticks tolerates.
uint32_t ticksNow() { return uint32_t(os::clockMs() * 60 / 1000); }

void endFieldDrag(FLDMODtracking& t, os::Point at)
{
    fldwindow* w = FLDisSame(t.window, t.windowSerial) ? t.window : nullptr;
    const os::Point start = t.start;
    const uint32_t tick = t.startTick;
    finish(t);
    // Control is read at the release, so the user can still choose between move and copy during
    // the drag. A handle drag, in contrast, fixes its square mode at the press.
    if (w)
        FLDMODdrop(w, start, at, tick, os::keyState(os::vk::control) < 0);
}

// The selected fields' window rectangles united (screen, inclusive).
bool selectionBounds(fldwindow* w, qrect& out)
{
    FLDMODrectSum sum;
    for (fldbasic* at = nullptr; FLDnextInTree(w, at, true, false);)
        if (FLDMODisSelected(at))
            FLDMODsend(at, FLDMODaddRect, reinterpret_cast<intptr_t>(&sum));
    // The sum ends one past its edges, so a right of 50 becomes 49. With nothing selected the
    // rectangle means nothing and the answer is false.
    out = qrect{sum.rect.left, sum.rect.top, sum.rect.right - 1, sum.rect.bottom - 1};
    return sum.any;
}

// True for a selected field and for anything below one, since the climb starts at the field itself
// and goes up through its parents.
bool isInsideSelection(fldbasic* f)
{
    for (fldbasic* at = f; at; at = at->parent)
        if (FLDMODisSelected(at))
            return true;
    return false;
}

// The record number of a container field of the class's own (0: the window).
int32_t containerNumber(fldwindow* w, fldbasic* container)
{
    // Only a container defined at level 0 has a number to give here; for an inherited one the
    // answer is 0, which places the fields in the window.
    if (!container || container == w || !container->isClassField() || container->classLevel() != 0)
        return 0;
    // A pane's copy goes on the tab shown (the high half, as the class keeps it).
    const auto line = uint32_t(container->classWord & 0xFFFF);
    const int tab = FLDMODtabOfPage(container, FLDMODdropWindowOf(container));
    return int32_t(tab > 0 ? uint32_t(tab) << 16 | line : line);
}

// The design window under a screen point that takes the source's selection as it is: one in design
// mode, not read-only, of the source's kind.
fldwindow* dropTarget(fldwindow* source, os::Point at)
{
    fldbasic* under = FLDfromHwnd(os::winFromPoint(at));
    fldwindow* target = under ? FLDMODwindowOf(under) : nullptr;
    if (!target || !target->inDesign() || (target->designBits & FLDdReadOnly) || target->kind != source->kind)
        return nullptr;
    return target;
}

bool moveSelection(fldwindow* w, fldbasic* container, int32_t dx, int32_t dy)
{
    FLDMODoperation op;
    op.window = w;
    op.targetContainer = container;
    op.targetWindow = FLDgetHwnd(container);
    // Left and right get the same delta, as do top and bottom, so the fields move without changing
    // size.
    op.deltas[0] = op.deltas[2] = dx;
    op.deltas[1] = op.deltas[3] = dy;
    FLDMODsend(w, FLDMODnewUndoStep, 0);
    FLDMODapplyToSelection(w, op);
    FLDMODrefreshSelection(w, false);
    editMenuChanged();
    return true;
}

}  // namespace

// Takes the capture but sets no cursor clip, unlike the band and the handle drag, because the
// fields may be dropped on another design window. Nothing is tracked when the window has no
// selection.
void FLDMODstartFieldDrag(fldwindow* w, os::Point screen)
{
    os::Win win = w ? FLDgetHwnd(w) : 0;
    if (!win || !FLDMODfirstSelected(w))
        return;
    FLDMODtracking& t = FLDMODtrack();
    // There is one tracking state, so a drag still running is ended first; otherwise its clip and
    // highlight would outlive it.
    if (t.kind != FLDMODtrackNone)
        finish(t);
    t.kind = FLDMODtrackFields;
    t.window = w;
    t.windowSerial = FLDserialOf(w);
    t.start = screen;
    t.startTick = ticksNow();
    t.captured = win;
    os::captureSet(win);
}

// Finds the innermost visible container under the point, or the window when none matches. Selected
// containers and those inside the selection are passed over, since a field cannot be moved into
// itself.
fldbasic* FLDMODdropContainer(fldwindow* w, os::Point screen)
{
    if (!w)
        return nullptr;
    fldbasic* found = w;
    for (fldbasic* at = nullptr; FLDnextInTree(w, at, true, false);) {
        os::Win win = FLDgetHwnd(at);
        os::Rect r;
        if (!win || !at->isClassField() || at->classLevel() != 0 || !dynamic_cast<fldcontainer*>(at) ||
            isInsideSelection(at) || !os::winIsVisible(win) || !os::winRect(win, r))
            continue;
        if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom)
            found = at;  // a later one in tree order lies inside the earlier
    }
    return found;
}

bool FLDMODdrop(fldwindow* source, os::Point start, os::Point at, uint32_t startTick, bool copy)
{
    if (!source)
        return false;
    const int32_t dx = at.x - start.x, dy = at.y - start.y;
    // Counts as a click only when the pointer stayed within the slop both ways and the release
    // came quickly. A slow press on one spot goes on as a drop with small or zero deltas.
    if (std::abs(dx) < FLDMODclickSlop && std::abs(dy) < FLDMODclickSlop && ticksNow() - startTick < FLDMODclickTicks)
        return false;
    fldwindow* target = dropTarget(source, at);
    if (!target)
        return false;
    fldbasic* container = FLDMODdropContainer(target, at);
    if (target == source && !copy) {
        // One selected field that may not be edited refuses the whole move, so the selection is
        // not split.
        for (fldbasic* f = nullptr; FLDnextInTree(source, f, true, false);)
            if (FLDMODisSelected(f) && !FLDMODisEditable(f))
                return false;
        return moveSelection(source, container, dx, dy);
    }
    // A copy: the source copies its selection, the target pastes it where the pointer took it.
    qrect bounds;
    if (!selectionBounds(source, bounds))
        return false;
    os::Win into = FLDMODdropWindowOf(container);
    // The selection's corner moves by the pointer's travel, which keeps the pointer at the same
    // place on the fields. With the left edge at 100 and a drag from 120 to 320, the copy starts
    // at screen 300, then converted to the receiving window's client coordinates.
    const os::Point corner = os::winScreenToClient(into, os::Point{bounds.left + dx, bounds.top + dy});
    FLDMODcopyRequest request;
    request.placement = qpoint{corner.x, corner.y};
    request.container = containerNumber(target, container);
    if (!FLDMODsend(source, FLDMODcopySelection, reinterpret_cast<intptr_t>(&request)))
        return false;
    // Must follow the copy: when source and target are the same window, this clears the very
    // selection that was copied.
    FLDMODselectAll(target, target, false, false);
    const bool pasted = FLDMODsend(target, FLDMODpasteCopy, reinterpret_cast<intptr_t>(&request)) != 0;
    FLDMODsend(target, FLDMODnewUndoStep, 0);
    if (xwnd* o = target->getWindowObject())
        XWNDbringToFront(o, 1, 0);
    editMenuChanged();
    return pasted;
}

void FLDMODhighlight(fldwindow* w)
{
    highlightHolder& h = highlighted();
    // Inverting the same window a second time would take its frame away, so repeated mouse moves
    // over it end here.
    if (w && h.window == w && FLDisSame(h.window, h.serial))
        return;
    FLDMODclearHighlight();
    if (!w)
        return;
    invertHighlight(w);
    h = highlightHolder{w, FLDserialOf(w)};
}

void FLDMODclearHighlight()
{
    highlightHolder& h = highlighted();
    // The frame is inverted back only while the window lives; the holder is emptied either way.
    if (h.window && FLDisSame(h.window, h.serial))
        invertHighlight(h.window);
    h = highlightHolder{};
}

// A window that is no longer the highlighted one has no effect, so a late leave cannot remove the
// frame of the window entered since.
void FLDMODunhighlight(fldwindow* w)
{
    if (w && highlighted().window == w)
        FLDMODclearHighlight();
}

// Null cancels tracking in whatever window it runs. A window that is only the highlighted target
// loses its frame, while the drag that started elsewhere goes on.
void FLDMODcancelTracking(fldwindow* w)
{
    FLDMODunhighlight(w);
    FLDMODtracking& t = FLDMODtrack();
    if (t.kind != FLDMODtrackNone && (!w || t.window == w))
        finish(t);
}

namespace {

// The design window whose selection a field layer's drag carries, while it and its source live.
fldwindow* draggedFrom(FLDdragRecord& r)
{
    fldbasic* source = FLDisSame(r.source, r.sourceSerial) ? r.source : nullptr;
    fldwindow* from = source ? FLDMODwindowOf(source) : nullptr;
    if (!from || !from->inDesign() || source->kind == SUBWINkindMenuBar || source->kind == FLDkindToolbar)
        return nullptr;
    return from;
}

bool mayDropOn(fldwindow* w, FLDdragRecord* r)
{
    // Comes first because it also rejects a null record, which the next step dereferences.
    if (!FLDMODplainDropAllowed(w, r))
        return false;
    fldwindow* from = draggedFrom(*r);
    if (!from)
        return false;
    // Only what a drop copies or moves: fields of a design of another kind would not go over.
    if (from->kind != w->kind)
        return false;
    // A drop back on the source may be a move, so the selected fields must all be editable, the
    // same condition FLDMODdrop sets.
    if (from == w)
        for (fldbasic* f = nullptr; FLDnextInTree(w, f, true, false);)
            if (FLDMODisSelected(f) && !FLDMODisEditable(f))
                return false;
    return true;
}

}  // namespace

bool FLDMODplainDropAllowed(fldwindow* w, FLDdragRecord* r)
{
    return w && r && FLDisDragRecord(r) && w->inDesign() && !(w->designBits & FLDdReadOnly);
}

// Returns whether the code was handled; the result of the handling goes into answer. An unknown
// code leaves answer untouched.
bool FLDMODdragProtocol(fldwindow* w, os::Win, int code, FLDdragRecord* r, intptr_t& answer)
{
    if (!w)
        return false;
    switch (code) {
    case FLDdragMayDrop: answer = mayDropOn(w, r); return true;
    case FLDdragEnter:
    case FLDdragLeave:
        if (r && FLDisDragRecord(r)) {
            if (code == FLDdragEnter)
                FLDMODhighlight(w);
            else
                FLDMODunhighlight(w);
            r->state = uint8_t(code == FLDdragEnter ? r->state | FLDdragFeedback : r->state & ~FLDdragFeedback);
        }
        answer = 1;
        return true;
    case FLDdragDropDone: {
        // The drop is checked again here rather than relying on the earlier may-drop answer. A
        // null record fails that check, so the zero points and tick below are then not used.
        fldwindow* from = mayDropOn(w, r) ? draggedFrom(*r) : nullptr;
        const os::Point start{r ? r->start.x : 0, r ? r->start.y : 0}, at{r ? r->dropPoint.x : 0, r ? r->dropPoint.y : 0};
        // The drag's start on the drop's own clock of ticks.
        const uint32_t startTick = r ? ticksNow() - TIMEsince(r->startTime) : 0;
        // FLDMODdrop takes the time difference from ticksNow, so a drag that began 30 ticks ago is
        // passed as now minus 30.
        answer = from && FLDMODdrop(from, start, at, startTick, os::keyState(os::vk::control) < 0);
        return true;
    }
    default: return false;
    }
}

std::string FLDMODpositionText(fldwindow* w, os::Point screen)
{
    os::Win win = w ? FLDgetHwnd(w) : 0;
    if (!win)
        return {};
    const os::Point p = os::winScreenToClient(win, screen);
    // The scroll position counts units, not pixels: client x 30 with position 5 and a unit of 8
    // gives 70.
    const int32_t x = p.x + os::scrollGetPos(win, os::bar::horz) * w->hUnit;
    const int32_t y = p.y + os::scrollGetPos(win, os::bar::vert) * w->vUnit;
    str255 loaded;
    RESloadString(FLDMODtextPosition, loaded);
    std::string text(loaded.cstring(STRtagInternal), size_t(loaded.length()));
    for (int32_t n : {x, y}) {
        // Searching from the front again is enough, since the number put in holds no dollar sign:
        // the first one takes x, the next takes y. A text with fewer placeholders drops the rest.
        const size_t at = text.find('$');
        if (at == std::string::npos)
            break;
        text.replace(at, 1, std::to_string(n));
    }
    return text;
}

FLDMODtracking& FLDMODtrack()
{
    static FLDMODtracking state;
    return state;
}

// Yields the change of left, top, right and bottom in that order. Handles 0 to 2 run along the top
// edge, 3 to 5 along the bottom, 6 is the left side and 7 the right. Handle 5 moved by (4, 3)
// gives 0, 0, 4, 3; handle 6 gives 4, 0, 0, 0.
void FLDMODhandleDeltas(int handle, int32_t dx, int32_t dy, int32_t out[4])
{
    out[0] = (handle == 0 || handle == 3 || handle == 6) ? dx : 0;
    out[2] = (handle == 2 || handle == 5 || handle == 7) ? dx : 0;
    out[1] = (handle == 0 || handle == 1 || handle == 2) ? dy : 0;
    out[3] = (handle == 3 || handle == 4 || handle == 5) ? dy : 0;
}

void FLDMODrubberBand(fldwindow* w, fldbasic* container, os::Point screen)
{
    os::Win win = w ? FLDgetHwnd(w) : 0;
    if (!win)
        return;
    FLDMODtracking& t = FLDMODtrack();
    if (t.kind != FLDMODtrackNone)
        finish(t);
    t.kind = FLDMODtrackBand;
    t.window = w;
    t.windowSerial = FLDserialOf(w);
    t.container = container ? container : w;
    t.containerSerial = FLDserialOf(t.container);
    t.start = screen;
    t.captured = win;
    os::captureSet(win);
    // The window keeps the capture, but the pointer is confined to the container if it has a
    // window of its own.
    os::Win inside = container && container != w && FLDgetHwnd(container) ? FLDgetHwnd(container) : win;
    confineTo(inside);
}

bool FLDMODstartHandleDrag(int handle, os::Point screen)
{
    FLDMODhandleState& h = FLDMODhandles();
    if (handle < 0 || handle >= FLDMODhandleCount || !h.slots[handle] || h.fixed || !h.window ||
        !FLDisSame(h.window, h.windowSerial))
        return false;
    FLDMODtracking& t = FLDMODtrack();
    if (t.kind != FLDMODtrackNone)
        finish(t);
    t.kind = FLDMODtrackHandle;
    t.window = h.window;
    t.windowSerial = h.windowSerial;
    t.handle = handle;
    t.start = screen;
    // The handle's own window takes the capture, not the design window, and its parent bounds the
    // pointer.
    t.captured = h.slots[handle]->win;
    t.square = os::keyState(os::vk::control) < 0;
    os::captureSet(t.captured);
    if (os::Win parent = os::winParent(t.captured))
        confineTo(parent);
    return true;
}

// False means the message was not used: no drag is running, or it is neither a move nor a left
// release.
bool FLDMODtrackMouse(uint32_t message, os::Point screen)
{
    FLDMODtracking& t = FLDMODtrack();
    if (t.kind == FLDMODtrackNone || (message != FLDmMouseMove && message != FLDmLeftUp))
        return false;
    if (t.kind == FLDMODtrackBand) {
        if (message == FLDmLeftUp) {
            endBand(t, screen);
            return true;
        }
        // The order matters: the old band is erased with the old corners before they are replaced,
        // then the new one is drawn.
        drawBand(t);
        t.drawn = normalised(t.start, screen);
        t.drawnShown = true;
        drawBand(t);
        return true;
    }
    if (t.kind == FLDMODtrackFields) {
        if (message == FLDmLeftUp) {
            endFieldDrag(t, screen);
            return true;
        }
        // Another window that would take the fields shows it; within the source window it is a move.
        fldwindow* source = FLDisSame(t.window, t.windowSerial) ? t.window : nullptr;
        fldwindow* target = source ? dropTarget(source, screen) : nullptr;
        if (target && target != source)
            FLDMODhighlight(target);
        else
            FLDMODclearHighlight();
        return true;
    }
    int32_t deltas[4];
    FLDMODhandleDeltas(t.handle, screen.x - t.start.x, screen.y - t.start.y, deltas);
    if (message == FLDmLeftUp) {
        std::copy(deltas, deltas + 4, t.deltas);
        endHandleDrag(t);
        return true;
    }
    // The old outlines go and the new ones are drawn when the deltas changed.
    if (!std::equal(deltas, deltas + 4, t.deltas) || !t.drawnShown) {
        drawOutlines(t);
        std::copy(deltas, deltas + 4, t.deltas);
        t.drawnShown = true;
        drawOutlines(t);
    }
    return true;
}
