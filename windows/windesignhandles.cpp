// windows/windesignhandles: the sizing handles, corner squares, name labels and grid of design
// windows.
#include "windows/windesignhandles.h"

#include <algorithm>

#include "core/errors.h"
#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "fields/container.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "fields/smallfields.h"
#include "fields/tree.h"
#include "os/message.h"
#include "os/scrollbar.h"
#include "platform/gdicolours.h"
#include "platform/gditext.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "windows/windesignsel.h"
#include "windows/windesigntrack.h"

namespace {

// Keeps one program-wide set of sizing handles and paints the other design marks: corner squares,
// labels, dotted frames and the grid. FLDMODplaceHandles puts the handle windows around a frame
// and records owner, frame and look in the shared state, which painting, cursor choice and mouse
// handling read back. A press on a handle passes its index to the drag tracker. The searches at
// the end find the sibling that follows a number, for linking and stacking fields in order.
constexpr int32_t gridDrawMinimum = 8;
constexpr int32_t labelPadX = 2;
// Between the text a check box or radio button draws and its name label.
constexpr int32_t labelAfterText = 4;

// Turns inclusive edges into the exclusive right and bottom that fills take: 0 to 4 becomes 0 to 5
// and covers five pixels.
os::Rect exclusive(const qrect& r) { return os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}; }

// The state keeps a bare pointer to a window that may have been destroyed since, so the serial
// taken at placing must still match. Check this before sending anything through s.window.
bool ownerAlive(const FLDMODhandleState& s)
{
    return s.window && FLDisSame(s.window, s.windowSerial);
}

fldhandle* firstExisting(FLDMODhandleState& s)
{
    for (fldhandle* h : s.slots)
        if (h)
            return h;
    return nullptr;
}

bool sameRect(const qrect& a, const qrect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void paintHandle(fldhandle& h, os::Win win)
{
    WNDpaintStruct ps;
    WNDbeginPaint(win, &ps);
    if (ps.dc) {
        const FLDMODhandleState& s = FLDMODhandles();
        qrect r;
        WNDgetClientRect(win, &r);
        if (s.inheritedLook) {
            GDIfillColour(*ps.dc, exclusive(r), FLDMODhighlightDefault);
        } else if (s.fixed) {
            GDIfillColour(*ps.dc, exclusive(r), 0x00000000);
            GDIfillColour(*ps.dc, os::Rect{r.left + 1, r.top + 1, r.right, r.bottom}, 0x00FFFFFF);
        } else {
            GDIfillColour(*ps.dc, exclusive(r), 0x00000000);
        }
    }
    WNDendPaint(win, &ps);
    (void)h;
}

}  // namespace

// ---- handle windows

fldhandle::fldhandle(int i) : index(i) {}

// Clears the slot if it still points here, so a handle window destroyed with its parent leaves no
// dangling pointer. Dropping the owner and the shown flag makes the next FLDMODplaceHandles
// rebuild instead of returning early.
fldhandle::~fldhandle()
{
    FLDMODhandleState& s = FLDMODhandles();
    if (index >= 0 && index < FLDMODhandleCount && s.slots[index] == this) {
        s.slots[index] = nullptr;
        s.shown = false;
        s.window = nullptr;
        s.windowSerial = 0;
    }
}

intptr_t fldhandle::eventProc(os::Win w, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t)
{
    switch (message) {
    case FLDmPaint: paintHandle(*this, w); return 1;
    case FLDmEraseBackground: return 1;
    case os::msg::setCursor:
        WNDsetCursorType(uint32_t(FLDMODhandleCursor(index, FLDMODhandles().fixed, FLDMODhandles().lineMode)));
        return 1;
    case FLDmDragDrop: return wp == FLDdragMayDrop ? 0 : (wp == 15 || wp == 16) ? 1 : 0;
    case FLDmLeftDown:
    case FLDmMouseMove:
    case FLDmLeftUp: {
        // The position comes as two 16-bit halves relative to this window. The int16_t casts keep
        // the sign, so 0xFFFF reads as -1 when the pointer is left of or above the handle.
        const os::Point screen =
            os::winClientToScreen(w, os::Point{int16_t(lp & 0xFFFF), int16_t((uintptr_t(lp) >> 16) & 0xFFFF)});
        if (message != FLDmLeftDown)
            return FLDMODtrackMouse(message, screen) ? 0 : os::winDefProc(w, message, wp, lp);
        // Only the front design window's handles size its selection.
        if (FLDMODhandlesInFront())
            FLDMODstartHandleDrag(index, screen);
        return 0;
    }
    case os::msg::destroy:
        // The object serving the window frees itself here, and its destructor empties the slot. No
        // member may be touched after the delete.
        win = 0;
        delete this;
        return 0;
    default: return os::winDefProc(w, message, wp, lp);
    }
}

FLDMODhandleState& FLDMODhandles()
{
    static FLDMODhandleState state;
    return state;
}

// The square lies on the frame's own inclusive edges: for 10,20 to 110,60, handle 5 is 106,56 to
// 110,60. Use out only on a true result, as an unused line handle leaves it untouched and an index
// out of range fills it yet returns false.
bool FLDMODhandleSquare(int i, const qrect& f, bool lineMode, qrect& out)
{
    constexpr int32_t side = FLDMODsquare - 1, half = FLDMODsquare / 2;
    // Reversed frame edges tell a line's direction. From 10,50 to 90,20 the width is positive and
    // the height negative, so the line rises and uses handle 2 at 90,20 and handle 3 at 10,50.
    if (lineMode) {
        const int32_t x0 = std::min(f.left, f.right), x1 = std::max(f.left, f.right);
        const int32_t y0 = std::min(f.top, f.bottom), y1 = std::max(f.top, f.bottom);
        const bool rises = ((f.right - f.left) < 0) != ((f.bottom - f.top) < 0);
        qpoint p;
        if (rises && i == 2)
            p = {x1, y0};
        else if (rises && i == 3)
            p = {x0, y1};
        else if (!rises && i == 0)
            p = {x0, y0};
        else if (!rises && i == 5)
            p = {x1, y1};
        else
            return false;
        out = qrect{p.x - half, p.y - half, p.x - half + side, p.y - half + side};
        return true;
    }
    int32_t left = 0, top = 0;
    switch (i) {
    case 0:
    case 3:
    case 6: left = f.left; break;
    case 2:
    case 5:
    case 7: left = f.right - side; break;
    default: left = f.left + (f.right - f.left) / 2 - half; break;
    }
    switch (i) {
    case 0:
    case 1:
    case 2: top = f.top; break;
    case 3:
    case 4:
    case 5: top = f.bottom - side; break;
    default: top = f.top + (f.bottom - f.top) / 2 - half; break;
    }
    out = qrect{left, top, left + side, top + side};
    return i >= 0 && i < FLDMODhandleCount;
}

// The fixed look wins over line mode, so a selection that cannot be sized shows the arrow even on
// a line. The default case serves the top left and bottom right corners, which share a diagonal.
int FLDMODhandleCursor(int i, bool fixed, bool lineMode)
{
    if (fixed)
        return FLDMODcursorArrow;
    if (lineMode)
        return FLDMODcursorLine;
    switch (i) {
    case 1:
    case 4: return FLDMODcursorNS;
    case 2:
    case 3: return FLDMODcursorNESW;
    case 6:
    case 7: return FLDMODcursorWE;
    default: return FLDMODcursorNWSE;
    }
}

void FLDMODplaceHandles(fldwindow* w, os::Win parent, const qrect& frame, bool lineMode)
{
    FLDMODhandleState& s = FLDMODhandles();
    const bool fixed = FLDMODcountFixed(w) > 0;
    const bool inheritedLook = fixed && FLDMODcountWithOrigin(w) == FLDMODcountSelected(w);
    fldhandle* first = firstExisting(s);
    // The same window, parent, frame and mode already on show need no work. The owner must also
    // pass the serial check, since a new window could sit at the old address.
    if (s.shown && s.fixed == fixed && s.lineMode == lineMode && ownerAlive(s) && s.window == w &&
        sameRect(s.frame, frame) && first && first->win && os::winParent(first->win) == parent)
        return;
    // Hiding first invalidates the old places and clears the shown flag, without which
    // FLDMODshowHandles at the end would return at once. The owner stays recorded, so the previous
    // window can still be told.
    FLDMODhideHandles();
    if (ownerAlive(s) && s.window != w)
        FLDMODsend(s.window, FLDMODreselectSingle, 0);
    s.fixed = fixed;
    s.inheritedLook = inheritedLook;
    s.lineMode = lineMode;
    for (int i = 0; i < FLDMODhandleCount; ++i) {
        qrect square;
        const bool used = FLDMODhandleSquare(i, frame, lineMode, square);
        fldhandle*& h = s.slots[i];
        if (!used) {
            if (h)
                h->hidden = true;
            continue;
        }
        if (!h || !h->win) {
            delete h;
            h = new fldhandle(i);
            h->win = WNDcreateWindow(parent, os::ws::child | os::ws::clipSiblings | os::ws::clipChildren, 0, h, &square,
                                     nullptr);
            if (!h->win)
                ERRoutOfMemory("WNDMOD", 1);
        } else if (os::winParent(h->win) != parent) {
            WNDsetParent(h->win, parent);
        }
        h->hidden = false;
        WNDmoveWindow(h->win, square.left, square.top, FLDMODsquare, FLDMODsquare, 0);
    }
    // Recorded after the loop because the delete above runs the destructor, which clears the owner
    // fields.
    s.window = w;
    s.windowSerial = FLDserialOf(w);
    s.frame = frame;
    FLDMODshowHandles();
}

void FLDMODshowHandles()
{
    FLDMODhandleState& s = FLDMODhandles();
    if (s.shown)
        return;
    for (fldhandle* h : s.slots)
        if (h && h->win && !h->hidden) {
            WNDbringWindowToTop(h->win);
            WNDshowWindow(h->win, os::show::show);
            WNDinvalidateRect(h->win, nullptr);
        }
    s.shown = true;
}

void FLDMODhideHandles()
{
    FLDMODhandleState& s = FLDMODhandles();
    for (fldhandle* h : s.slots) {
        if (!h || !h->win || !WNDisWindowVisible(h->win))
            continue;
        qrect r;
        // The rectangle is read in screen coordinates and then mapped to the parent, so that what
        // lay under the handle is painted again.
        WNDgetWindowRect(h->win, &r);
        os::Win parent = os::winParent(h->win);
        WNDshowWindow(h->win, os::show::hide);
        if (parent) {
            WNDmapWindowRect(0, parent, &r);
            WNDinvalidateRect(parent, &r);
        }
    }
    s.shown = false;
}

void FLDMODdestroyHandles()
{
    FLDMODhandleState& s = FLDMODhandles();
    for (fldhandle*& h : s.slots)
        if (h) {
            // Destroying the window makes eventProc delete the object, so deleting it here too
            // would free it twice. A handle without a window gets no such message and is deleted
            // directly.
            fldhandle* going = h;
            if (going->win)
                WNDdestroyWindow(going->win);
            else
                delete going;
            h = nullptr;
        }
    s = FLDMODhandleState{};
}

void FLDMODraiseHandles(fldbasic* field)
{
    os::Win below = field ? FLDgetHwnd(field) : 0;
    for (fldhandle* h : FLDMODhandles().slots)
        if (h && h->win && WNDisWindowVisible(h->win) && below)
            WNDbringWindowToTop(h->win);
}

// A window served by an object of another class fails the cast and gives false before the tag is
// read.
bool FLDMODisHandleWindow(os::Win win)
{
    auto* h = win ? dynamic_cast<fldhandle*>(WNDgetProcInst(win)) : nullptr;
    return h && h->tag[0] == 'B' && h->tag[1] == 'N' && h->tag[2] == 'K' && h->tag[3] == 'Q';
}

bool FLDMODhandlesInFront()
{
    const FLDMODhandleState& s = FLDMODhandles();
    if (!ownerAlive(s))
        return false;
    return FLDglobals().activeWindow == s.window;
}

// ---- corner squares, labels, frames

void FLDMODcornerSquares(const qrect& c, qrect out[4])
{
    // The side is 4 because both edges count: a client of 0 to 99 has its right squares at 95 to
    // 99.
    constexpr int32_t side = FLDMODsquare - 1;
    out[0] = qrect{c.left, c.top, c.left + side, c.top + side};
    out[1] = qrect{c.right - side, c.top, c.right, c.top + side};
    out[2] = qrect{c.left, c.bottom - side, c.left + side, c.bottom};
    out[3] = qrect{c.right - side, c.bottom - side, c.right, c.bottom};
}

void FLDMODdrawHandles(fldbasic* f, os::Dc* dc)
{
    if (!f || !dc || !FLDgetHwnd(f))
        return;
    qrect client;
    WNDgetClientRect(FLDgetHwnd(f), &client);
    // The field gets the address of the rectangle and can change it before the corners are worked
    // out. FLDMODrepaintHandles asks the same, so the area invalidated matches the area drawn.
    FLDMODsend(f, FLDMODsquaresRect, reinterpret_cast<intptr_t>(&client));
    qrect squares[4];
    FLDMODcornerSquares(client, squares);
    const bool editable = FLDMODisEditable(f);
    for (const qrect& q : squares) {
        GDIfillColour(*dc, exclusive(q), FLDMODsquareColour);
        if (!editable)
            GDIfillColour(*dc, os::Rect{q.left + 1, q.top + 1, q.right, q.bottom}, 0x00FFFFFF);
    }
}

// Draws nothing itself: it invalidates the four corners, and the next paint adds or removes the
// squares.
void FLDMODrepaintHandles(fldbasic* f)
{
    if (!f || !f->hasWindow())
        return;
    os::Win win = FLDgetHwnd(f);
    if (!win)
        return;
    qrect client;
    WNDgetClientRect(win, &client);
    FLDMODsend(f, FLDMODsquaresRect, reinterpret_cast<intptr_t>(&client));
    os::Win target = win;
    // A field can name another window to carry its squares, and the corners are then mapped into
    // that one; zero keeps its own.
    if (os::Win named = os::Win(FLDMODsend(f, FLDMODsquaresWindow, intptr_t(win))))
        target = named;
    qrect squares[4];
    FLDMODcornerSquares(client, squares);
    for (qrect& q : squares) {
        if (target != win)
            WNDmapWindowRect(win, target, &q);
        WNDinvalidateRect(target, &q);
    }
}

std::string FLDMODlabelText(fldbasic* f)
{
    // The label shows the field's order number; a field from a superclass shows none.
    if (!f || FLDMODhasOrigin(f))
        return {};
    return std::to_string(f->number);
}

// With r at 10,5 and text 20 wide and 12 high, boxed text starts at 12,6 and its box runs from
// 10,5 to 33,19.
void FLDMODdrawFieldLabel(fldbasic* f, os::Dc* dc, const qrect& r, const FLDtextSpec* spec, bool boxed)
{
    if (!f || !dc || (f->designBits & FLDdNoLabel))
        return;
    const std::string text = FLDMODlabelText(f);
    if (text.empty())
        return;
    qfnt font = FLDfontOf(f);
    const int32_t width = GDItextWidth(text.data(), uint16_t(text.size()), &font);
    (void)spec;
    const int32_t height = GDIfontHeight(&font);
    const uint32_t colour = spec ? spec->colour : (boxed ? FLDMODlabelTextColour : f->textSpec.colour);
    os::Handle made = GDIcreateFont(&font, font.style);
    os::Handle old = dc->selectObject(made);
    dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(dc, boxed ? FLDMODlabelTextColour : colour);
    int32_t x = r.left + labelPadX, y = r.top;
    if (boxed) {
        y = r.top + 1;
        const qrect box{x - 2, y - 1, x + width + 1, y + height + 1};
        GDIfillColour(*dc, exclusive(box), FLDMODlabelBoxColour);
        GDIframeRect(dc, &box);
    }
    GDIdrawText(dc, x, y, text.data(), uint16_t(text.size()), 0);
    // A font must not be deleted while it is selected, so the previous one goes back first.
    dc->selectObject(old);
    GDIdeleteObject(made);
}

void FLDMODdrawDataName(fldbasic* f, os::Dc* dc, const qrect& r, const FLDtextSpec*, bool)
{
    if (!f || !dc)
        return;
    std::string name = f->parent ? FLDgetName(f->parent, f) : std::string();
    if (name.empty())
        return;
    qfnt font = FLDfontOf(f);
    os::Handle made = GDIcreateFont(&font, font.style);
    os::Handle old = dc->selectObject(made);
    dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(dc, f->textSpec.colour);
    GDIdrawText(dc, r.left + labelPadX, r.top, name.data(), uint16_t(name.size()), 0);
    dc->selectObject(old);
    GDIdeleteObject(made);
}

qrect FLDMODlabelPlace(fldbasic* f, const qrect& client)
{
    qrect r = client;
    if (auto* check = dynamic_cast<fldcheck*>(f); check && check->style == PUSHstyleNone) {
        // A plain check box or radio button draws its text after its box: the name goes after it.
        check->measureText();
        r.left = client.left + CHECKboxSize + CHECKlabelGap + (check->lineCount ? check->textWidth : 0) +
                 labelAfterText;
    } else if (auto* box = dynamic_cast<fldgbox*>(f)) {
        // A group box's caption runs along its top: the name goes inside, below the caption.
        const qrect caption = box->captionRect(client);
        // An empty caption has its bottom above its top and leaves the label where it was; a
        // caption ending at 14 starts the label at 15.
        if (caption.bottom >= caption.top)
            r.top = caption.bottom + 1;
    }
    return r;
}

// Draws one of two labels: the order number with FLDdShowsName set, otherwise the field's name.
// FLDdNoLabel suppresses both. Background objects and fields anywhere inside a subwindow get none.
void FLDMODdrawLabels(fldbasic* f, os::Dc* dc, const qrect* given)
{
    if (!f || !dc || f->number >= FLDMODfirstBackgroundNumber)
        return;
    for (fldbasic* p = f->parent; p; p = p->parent)
        if (p->kind == FLDkindSubwindow)
            return;
    qrect r;
    if (given)
        r = *given;
    else if (FLDgetHwnd(f)) {
        WNDgetClientRect(FLDgetHwnd(f), &r);
        r = FLDMODlabelPlace(f, r);
    }
    if (fldwindow* w = FLDMODwindowOf(f); w && FLDgetHwnd(w)) {
        // Scroll positions count units, so a position of 3 with an hUnit of 8 moves the label 24
        // pixels right.
        const int32_t dx = os::scrollGetPos(FLDgetHwnd(w), os::bar::horz) * w->hUnit;
        const int32_t dy = os::scrollGetPos(FLDgetHwnd(w), os::bar::vert) * w->vUnit;
        r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
    }
    if (f->designBits & FLDdShowsName)
        FLDMODdrawFieldLabel(f, dc, r, nullptr, f->designBits & FLDdLabelBoxed);
    else if (!(f->designBits & FLDdNoLabel))
        FLDMODdrawDataName(f, dc, r, nullptr, true);
}

void FLDMODdrawDottedFrame(os::Dc* dc, const qrect& r, bool inheritedLook)
{
    if (!dc)
        return;
    const uint32_t colour = inheritedLook ? FLDMODhighlightDefault : FLDMODsquareColour;
    // Every second pixel of the one-pixel frame, on white.
    for (int32_t x = r.left; x <= r.right; ++x)
        for (int32_t y : {r.top, r.bottom}) {
            // Parity is taken from the coordinates, not from the distance to the corner, so 0,0 is
            // coloured and 1,0 white wherever the frame begins.
            GDIsetPixel(dc, x, y, ((x + y) & 1) ? 0x00FFFFFF : colour);
        }
    for (int32_t y = r.top + 1; y < r.bottom; ++y)
        for (int32_t x : {r.left, r.right})
            GDIsetPixel(dc, x, y, ((x + y) & 1) ? 0x00FFFFFF : colour);
}

void FLDMODpaintMarks(fldbasic* f, os::Dc* dc)
{
    if (!f || !dc || !f->isClassField())
        return;
    // Labels go first so that the squares lie on top where both fall in a corner.
    FLDMODdrawLabels(f, dc, nullptr);
    if (FLDMODisSelected(f))
        FLDMODdrawHandles(f, dc);
}

// ---- the grid

void FLDMODgridDots(fldwindow* w, const qrect& area, std::vector<qpoint>& out)
{
    out.clear();
    if (!w || !(w->designFlags & FLDdesignShowGrid))
        return;
    // A step is at least 1, since doubling zero would loop forever. Small steps are doubled until
    // dots are 8 pixels apart or more: a grid of 3 is drawn at 12, one dot for four grid steps.
    int32_t sx = std::max<int32_t>(1, w->gridX), sy = std::max<int32_t>(1, w->gridY);
    while (sx < gridDrawMinimum)
        sx *= 2;
    while (sy < gridDrawMinimum)
        sy *= 2;
    os::Win win = FLDgetHwnd(w);
    const int32_t ox = win ? (os::scrollGetPos(win, os::bar::horz) * w->hUnit) % sx : 0;
    const int32_t oy = win ? (os::scrollGetPos(win, os::bar::vert) * w->vUnit) % sy : 0;
    auto firstAtOrBefore = [](int32_t edge, int32_t step, int32_t origin) {
        // Gives the last dot at or before an edge. With step 8 and origin 3, edge 7 gives 5, since
        // 5 + 3 is a multiple of 8. The second remainder is for negative edges: -3 with origin 0
        // gives -8.
        int32_t v = edge - ((edge + origin) % step + step) % step;
        return v;
    };
    for (int32_t y = firstAtOrBefore(area.top, sy, oy); y <= area.bottom; y += sy)
        for (int32_t x = firstAtOrBefore(area.left, sx, ox); x <= area.right; x += sx)
            out.push_back(qpoint{x, y});
}

void FLDMODdrawGrid(fldwindow* w, os::Dc* dc, const qrect& area)
{
    if (!dc)
        return;
    std::vector<qpoint> dots;
    FLDMODgridDots(w, area, dots);
    for (const qpoint& p : dots)
        GDIsetPixel(dc, p.x, p.y, 0x00000000);
}

namespace {

// Fields that select like background are invalidated as well, because they have windows of their
// own.
void redrawGrid(fldwindow* w)
{
    if (os::Win win = FLDgetHwnd(w))
        WNDinvalidateRect(win, nullptr);
    fldbasic* at = nullptr;
    while (FLDnextInTree(w, at, true, false))
        if (FLDMODsend(at, FLDMODselectsLikeBackground, 0) && FLDgetHwnd(at))
            WNDinvalidateRect(FLDgetHwnd(at), nullptr);
}

// Serves both axes through the member pointer. A step outside 2 to 200 is refused without a
// change; the present step counts as success but causes no repaint.
bool setStep(fldwindow* w, int32_t step, int32_t fldwindow::*member)
{
    if (!w || step < FLDMODgridStepMin || step > FLDMODgridStepMax)
        return false;
    if (w->*member != step) {
        w->*member = step;
        redrawGrid(w);
    }
    return true;
}

}  // namespace

bool FLDMODsetGridX(fldwindow* w, int32_t step) { return setStep(w, step, &fldwindow::gridX); }
bool FLDMODsetGridY(fldwindow* w, int32_t step) { return setStep(w, step, &fldwindow::gridY); }

void FLDMODsetShowGrid(fldwindow* w, bool flag)
{
    if (!w || bool(w->designFlags & FLDdesignShowGrid) == flag)
        return;
    w->designFlags = uint8_t(flag ? w->designFlags | FLDdesignShowGrid : w->designFlags & ~FLDdesignShowGrid);
    redrawGrid(w);
}

// ---- number order

fldbasic* FLDMODnextFieldByNumber(fldbasic* container, int32_t number)
{
    // The first match in sibling order is returned, which relies on the children being linked in
    // number order.
    for (fldbasic* c = container ? container->firstChild : nullptr; c; c = c->nextSibling) {
        if (FLDMODhasOrigin(c))
            continue;
        const bool field = c->number < FLDMODfirstBackgroundNumber;
        // After a field number come fields with a higher one: 3 among 1, 2 and 5 gives 5. After a
        // background number come higher background numbers and any field, whatever its number.
        if (number < FLDMODfirstBackgroundNumber ? (field && c->number > number)
                                                 : (field || c->number > number))
            return c;
    }
    return nullptr;
}

os::Win FLDMODnextByNumber(fldbasic* container, int32_t number, os::Win parentWindow)
{
    for (fldbasic* c = container ? container->firstChild : nullptr; c; c = c->nextSibling) {
        if (FLDMODhasOrigin(c))
            continue;
        os::Win win = FLDgetHwnd(c);
        // Children without a window or in another parent, such as another page of a pane, are
        // passed over, because windows are stacked within one parent.
        if (parentWindow && (!win || os::winParent(win) != parentWindow))
            continue;
        const bool field = c->number < FLDMODfirstBackgroundNumber;
        if (number < FLDMODfirstBackgroundNumber ? (field && c->number > number)
                                                 : (field || c->number > number))
            return win;
    }
    return 0;
}
