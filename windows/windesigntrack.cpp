// windows/windesigntrack: the rubber band and the handle drag of design windows.
#include "windows/windesigntrack.h"

#include <algorithm>

#include "fields/container.h"
#include "fields/fieldevent.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "os/input.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "windows/windesignhandles.h"
#include "windows/windesignmove.h"
#include "windows/windesignsel.h"

namespace {

void editMenuChanged() { EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0); }

qrect normalised(os::Point a, os::Point b)
{
    return qrect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The band is drawn in the window's client coordinates, and drawn again to be erased.
void drawBand(FLDMODtracking& t)
{
    os::Win win = t.window ? FLDgetHwnd(t.window) : 0;
    if (!win || !t.drawnShown)
        return;
    const os::Point a = os::winScreenToClient(win, os::Point{t.drawn.left, t.drawn.top});
    const os::Point b = os::winScreenToClient(win, os::Point{t.drawn.right, t.drawn.bottom});
    const qrect r{a.x, a.y, b.x + 1, b.y + 1};
    if (os::Dc* dc = WNDstartDraw(win)) {
        GDIdrawFocusRect(dc, &r);
        WNDendDraw(win, dc);
    }
}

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

void finish(FLDMODtracking& t)
{
    os::cursorSetClip(nullptr);
    if (t.captured && os::captureGet() == t.captured)
        os::captureRelease();
    t = FLDMODtracking{};
}

void endBand(FLDMODtracking& t, os::Point at)
{
    drawBand(t);
    fldwindow* w = FLDisSame(t.window, t.windowSerial) ? t.window : nullptr;
    fldbasic* container = FLDisSame(t.container, t.containerSerial) ? t.container : w;
    const bool moved = at.x != t.start.x || at.y != t.start.y;
    const qrect band = normalised(t.start, at);
    finish(t);
    if (w) {
        FLDMODbackgroundClick(w, container, band, moved);
        editMenuChanged();
    }
}

void endHandleDrag(FLDMODtracking& t)
{
    fldwindow* w = FLDisSame(t.window, t.windowSerial) ? t.window : nullptr;
    int32_t deltas[4];
    std::copy(t.deltas, t.deltas + 4, deltas);
    const int handle = t.handle;
    finish(t);
    if (!w || std::all_of(deltas, deltas + 4, [](int32_t d) { return d == 0; }))
        return;
    FLDMODoperation op;
    op.window = w;
    op.handle = int16_t(handle);
    op.flags = uint8_t(FLDMODopUndoStart | FLDMODopSize | (os::keyState(os::vk::control) < 0 ? FLDMODopSquare : 0));
    std::copy(deltas, deltas + 4, op.deltas);
    FLDMODsend(w, FLDMODnewUndoStep, 0);
    FLDMODapplyToSelection(w, op);
    FLDMODrefreshSelection(w, false);
    editMenuChanged();
}

}  // namespace

FLDMODtracking& FLDMODtrack()
{
    static FLDMODtracking state;
    return state;
}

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
    t.captured = h.slots[handle]->win;
    os::captureSet(t.captured);
    if (os::Win parent = os::winParent(t.captured))
        confineTo(parent);
    return true;
}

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
        drawBand(t);
        t.drawn = normalised(t.start, screen);
        t.drawnShown = true;
        drawBand(t);
        return true;
    }
    FLDMODhandleDeltas(t.handle, screen.x - t.start.x, screen.y - t.start.y, t.deltas);
    if (message == FLDmLeftUp)
        endHandleDrag(t);
    return true;
}
