// os/defproc: the default handling of messages (winDefProc): the non-client
// area (frame, caption, caption buttons and scroll bars: size, hit test,
// painting), erasing with the class background, cursor shapes, activation,
// text, closing, and the modal loops that move and size windows and track
// caption buttons.
#include <algorithm>
#include <cstring>

#include "os/caret.h"
#include "os/display.h"
#include "os/font.h"
#include "os/input.h"
#include "os/menubar.h"
#include "os/scrollbar.h"
#include "os/services.h"
#include "os/timer.h"
#include "os/update.h"
#include "os/window.h"
#include "os/wmstate.h"

namespace os {
namespace detail {

// Works purely on numbers, in coordinates whose origin is the window's top left corner. The
// rectangle "in" starts as the whole window and each part takes its strip from it in turn: border,
// caption, menu, edge, scroll bars; what is left is the client area. Hit test, painting,
// ncCalcSize and winRectForClient build on this one calculation, so a change of order or size here
// moves them together.
NcLayout ncLayout(uint32_t style, uint32_t exStyle, int32_t width, int32_t height, bool iconic, int32_t menuH)
{
    NcLayout L;
    Rect in{0, 0, width, height};
    int32_t b = 0;
    if (style & ws::thickFrame)
        b = sysMetric(sm::cxFrame);
    else if ((style & ws::dlgFrame) || (exStyle & wsx::dlgModalFrame))
        b = sysMetric(sm::cxDlgFrame);
    else if (style & ws::border)
        b = sysMetric(sm::cxBorder);
    L.border = b;
    in = Rect{in.left + b, in.top + b, in.right - b, in.bottom - b};
    // The whole mask is compared because, as in Win32, the caption style consists of several bits,
    // and a window with a plain border or dialog frame has one of them set without having a
    // caption.
    if ((style & ws::caption) == ws::caption) {
        int32_t ch = (exStyle & wsx::toolWindow) ? sysMetric(sm::cySmCaption) : sysMetric(sm::cyCaption);
        // The caption rectangle is one pixel lower than the strip it takes: the last row stays
        // outside it and drawCaption fills that row with the button face colour.
        L.caption = Rect{in.left, in.top, in.right, in.top + ch - 1};
        in.top += ch;
        // With a strip of 19 the caption is 18 high and the buttons are 15 square, with 2 pixels
        // above them and 1 below.
        int32_t bs = ch - 4, x = L.caption.right - 2, top = L.caption.top + 2;
        // Places boxes from right to left; x is the left side of the box placed last. With a
        // caption ending at 200 and boxes of 15, the close box takes 183 to 198, and after the gap
        // of 2 the next ones take 166 to 181 and 151 to 166.
        auto take = [&](Rect& r) {
            x -= bs;
            r = Rect{x, top, x + bs, top + bs};
        };
        if (style & ws::sysMenu) {
            take(L.closeBox);
            x -= 2;
            // One of the two styles is enough to give both boxes their place; the help box gets a
            // place just when the window has neither.
            if (style & (ws::maximizeBox | ws::minimizeBox)) {
                take(L.maxBox);
                take(L.minBox);
            } else if (exStyle & wsx::contextHelp) {
                take(L.helpBox);
            }
            if (!(exStyle & wsx::toolWindow))
                L.sysBox = Rect{L.caption.left + 2, top, L.caption.left + 2 + bs, top + bs};
        }
    }
    // A minimized window keeps its border and caption parts, but its client area is an empty
    // rectangle, and menu, edge and scroll bars are not laid out.
    if (iconic) {
        L.client = Rect{in.left, in.top, in.left, in.top};
        return L;
    }
    if (menuH > 0) {
        // The menu is cut off at the bottom of the room, and the next part starts at the cut
        // bottom, not at the full menu height.
        L.menu = Rect{in.left, in.top, in.right, std::min(in.bottom, in.top + menuH)};
        in.top = L.menu.bottom;
    }
    int32_t edge = (exStyle & wsx::clientEdge) ? sysMetric(sm::cxEdge) : (exStyle & wsx::staticEdge) ? 1 : 0;
    L.edge = edge;
    L.edgeRect = in;
    in = Rect{in.left + edge, in.top + edge, in.right - edge, in.bottom - edge};
    int32_t vw = sysMetric(sm::cxVScroll), hh = sysMetric(sm::cyHScroll);
    // A bar that would not fit is left out even though the style asks for it. Both tests use the
    // room before either bar has taken its share.
    bool v = (style & ws::vScroll) && in.width() >= vw, h = (style & ws::hScroll) && in.height() >= hh;
    // The horizontal bar takes its height first, so the vertical one ends above it; then it gives
    // up the bar's width, which becomes the corner. In a room of 100 by 80 with bars of 16 the
    // horizontal bar is 0,64 to 84,80, the vertical one 84,0 to 100,64, the corner 84,64 to 100,80
    // and the client 84 by 64.
    if (h) {
        L.hBar = Rect{in.left, in.bottom - hh, in.right, in.bottom};
        in.bottom -= hh;
    }
    if (v) {
        bool left = exStyle & wsx::leftScrollBar;
        L.vBar =
            left ? Rect{in.left, in.top, in.left + vw, in.bottom} : Rect{in.right - vw, in.top, in.right, in.bottom};
        if (left)
            in.left += vw;
        else
            in.right -= vw;
        if (h) {
            L.corner = Rect{L.vBar.left, L.hBar.top, L.vBar.right, L.hBar.bottom};
            if (left)
                L.hBar.left += vw;
            else
                L.hBar.right -= vw;
        }
    }
    // In a window smaller than its frame the sides have crossed by now; pulling them together
    // gives an empty client area instead of one with a negative width or height.
    if (in.right < in.left)
        in.right = in.left;
    if (in.bottom < in.top)
        in.bottom = in.top;
    L.client = in;
    return L;
}

namespace {
Services& services()
{
    // Allocated once, on first use, and never deleted, so the table can still be reached while
    // static objects are being destroyed at exit.
    static auto* s = new Services;
    return *s;
}
}  // namespace

int32_t menuBarHeight(Win win, int32_t width)
{
    // The flag is copied under the lock and the lock let go before the service is called, so the
    // service does not run with the window state locked. Without a menu bar or a height service
    // the answer is 0, and a negative height counts as 0.
    bool has;
    {
        Lock l(st().mu);
        WinRec* r = rec(win);
        has = r && r->menuBar;
    }
    const auto& height = services().menuBarHeight;
    return has && height ? std::max<int32_t>(0, height(win, width)) : 0;
}

// The layout of the window as it stands now, or false for an unknown window. The record is copied
// under the lock and the calculation runs after it, since menuBarHeight takes the lock itself and
// may call a service.
bool ncLayoutOf(Win win, NcLayout& out)
{
    uint32_t style, ex;
    int32_t w, h;
    Rect client;
    {
        Lock l(st().mu);
        WinRec* r = rec(win);
        if (!r)
            return false;
        style = r->style;
        ex = r->exStyle;
        w = r->rect.width();
        h = r->rect.height();
        client = r->client;
    }
    out = ncLayout(style, ex, w, h, style & ws::minimize, menuBarHeight(win, w));
    // A window procedure may take more of the window than the default does (a border of its
    // own around the scroll bars): the bars then stand against the client area the window has.
    if (client.empty() || client == out.client || (style & ws::minimize))
        return true;
    // Each bar keeps its computed thickness and is moved to touch the real client area from
    // outside: for a client of 10,10 to 90,70 a vertical bar 16 wide on the right goes to 90,10 to
    // 106,70. The corner is built last because it takes its sides from the two moved bars.
    const bool left = ex & wsx::leftScrollBar;
    if (!out.vBar.empty())
        out.vBar = left ? Rect{client.left - out.vBar.width(), client.top, client.left, client.bottom}
                        : Rect{client.right, client.top, client.right + out.vBar.width(), client.bottom};
    if (!out.hBar.empty())
        out.hBar = Rect{client.left, client.bottom, client.right, client.bottom + out.hBar.height()};
    if (!out.corner.empty())
        out.corner = Rect{out.vBar.left, out.hBar.top, out.vBar.right, out.hBar.bottom};
    out.client = client;
    return true;
}

// Runs a message loop of its own until the left button goes up. True means a release, with its
// point in endPt; false means the capture was lost, Escape was pressed, or the loop got a quit or
// an error, and endPt is then not written. The hook "other", when given, sees each message first,
// and by answering true keeps it from the rest of the loop.
bool trackMouseEx(Win win, const std::function<void(Point)>& fn, const std::function<bool(const Msg&)>& other,
                  Point& endPt)
{
    captureSet(win);
    bool ok = true;
    Msg m;
    for (;;) {
        // Tested on each turn, because the callbacks and the messages dispatched below can hand
        // the capture to another window.
        if (captureGet() != win) {
            ok = false;
            break;
        }
        // A button already up (its release taken by someone else) ends the tracking.
        if (!(keyState(vk::lButton) & 0x8000) && !msgPeek(m, 0, msg::mouseFirst, msg::mouseLast, peek::keep)) {
            // No mouse message is waiting here, so there is no release to take the point from and
            // the present cursor position stands in. While one is queued the loop goes on reading,
            // and a queued release then ends it with its own point.
            endPt = cursorPos();
            break;
        }
        int got = msgGet(m);
        if (got <= 0) {
            if (got == 0)
                msgPostQuit(int32_t(m.wp));  // leave the quit for the outer loop
            ok = false;
            break;
        }
        if (other && other(m))
            continue;
        if (m.id == msg::mouseMove || m.id == msg::ncMouseMove) {
            fn(m.pt);
            continue;
        }
        // The release is used up here and not dispatched, so the window procedure does not get a
        // button up for a press that was tracked.
        if (m.id == msg::lButtonUp || m.id == msg::ncLButtonUp) {
            endPt = m.pt;
            break;
        }
        if (m.id == msg::keyDown && m.wp == uintptr_t(vk::escape)) {
            ok = false;
            break;
        }
        // Other keys are dropped for as long as the tracking lasts. Escape lies in the same range
        // and must be tested before this line. Whatever passes it, such as paints and timers, is
        // dispatched, so the windows keep working meanwhile.
        if (m.id >= msg::keyFirst && m.id <= msg::keyLast)
            continue;
        msgDispatch(m);
    }
    // When the loop ended because another window took the capture, releasing it here would take it
    // away from that window.
    if (captureGet() == win)
        captureRelease();
    return ok;
}

void fillSolid(Dc& dc, const Rect& r, Color c)
{
    if (r.empty())
        return;
    Handle b = createSolidBrush(c);
    dc.fillRect(r, b);
    deleteObject(b);
}

// A frame one pixel wide, a on the top and left, b on the bottom and right. The b sides are drawn
// last and so own the top right and bottom left pixels; swapping the colours turns a raised look
// into a sunken one.
void bevel(Dc& dc, const Rect& r, Color a, Color b)
{
    fillSolid(dc, Rect{r.left, r.top, r.right, r.top + 1}, a);
    fillSolid(dc, Rect{r.left, r.top, r.left + 1, r.bottom}, a);
    fillSolid(dc, Rect{r.left, r.bottom - 1, r.right, r.bottom}, b);
    fillSolid(dc, Rect{r.right - 1, r.top, r.right, r.bottom}, b);
}

}  // namespace detail

using namespace detail;

const Services& serviceTable() { return services(); }

void setServices(Services s)
{
    Lock l(st().mu);
    services() = std::move(s);
}

namespace {

bool inRect(const Rect& r, Point p) { return r.contains(p.x, p.y); }

// Takes a screen point and compares it in window coordinates. The order of the tests matters: the
// boxes lie inside the caption, so they must be asked before it, and the frame comes last, for
// points that no other part has claimed.
int hitTest(Win win, Point screen)
{
    Rect wr;
    NcLayout L;
    uint32_t style;
    if (!winRect(win, wr) || !ncLayoutOf(win, L))
        return hit::nowhere;
    style = winStyle(win);
    if (!inRect(wr, screen))
        return hit::nowhere;
    Point p{screen.x - wr.left, screen.y - wr.top};
    // The whole of a minimized window counts as caption, so it can be dragged by any point.
    if (style & ws::minimize)
        return hit::caption;
    if (inRect(L.client, p))
        return hit::client;
    if (inRect(L.vBar, p))
        return hit::vScroll;
    if (inRect(L.hBar, p))
        return hit::hScroll;
    // With a sizing frame the square between the scroll bars works as a size grip for the bottom
    // right corner.
    if (inRect(L.corner, p))
        return (style & ws::thickFrame) ? hit::bottomRight : hit::nowhere;
    if (inRect(L.closeBox, p))
        return hit::close;
    if (inRect(L.maxBox, p))
        return hit::maxButton;
    if (inRect(L.minBox, p))
        return hit::minButton;
    if (inRect(L.helpBox, p))
        return hit::help;
    if (inRect(L.sysBox, p))
        return hit::sysMenu;
    if (inRect(L.caption, p))
        return hit::caption;
    if (inRect(L.menu, p))
        return hit::menu;
    int32_t w = wr.width(), h = wr.height();
    if ((style & ws::thickFrame) && !(style & ws::maximize)) {
        // A corner reaches along both sides for the height of a caption, which makes it easier to
        // hit than the thin frame alone. With a frame of 4 and a caption of 19, the point 2,10 is
        // the top left corner and 2,100 the left side. Corners must be tested before the sides,
        // which would otherwise claim these points.
        int32_t b = std::max<int32_t>(L.border, 1), corner = sysMetric(sm::cyCaption);
        bool left = p.x < b, right = p.x >= w - b, top = p.y < b, bottom = p.y >= h - b;
        bool nearLeft = p.x < corner, nearRight = p.x >= w - corner, nearTop = p.y < corner,
             nearBottom = p.y >= h - corner;
        if ((top && nearLeft) || (left && nearTop))
            return hit::topLeft;
        if ((top && nearRight) || (right && nearTop))
            return hit::topRight;
        if ((bottom && nearLeft) || (left && nearBottom))
            return hit::bottomLeft;
        if ((bottom && nearRight) || (right && nearBottom))
            return hit::bottomRight;
        if (left)
            return hit::left;
        if (right)
            return hit::right;
        if (top)
            return hit::top;
        if (bottom)
            return hit::bottom;
    }
    // Reached for a fixed or maximized frame, for the edge, and for the row under the caption;
    // ncButtonDown does nothing for this code.
    return hit::border;
}

// ---- Drawing ----

void drawButtonFace(Dc& dc, const Rect& r, bool pressed)
{
    fillSolid(dc, r, sysColor(sys::btnFace));
    if (pressed) {
        bevel(dc, r, sysColor(sys::btnShadow), sysColor(sys::btnHighlight));
    } else {
        bevel(dc, r, sysColor(sys::btnHighlight), sysColor(sys::darkShadow3d));
        bevel(dc, inset(r, 1), sysColor(sys::light3d), sysColor(sys::btnShadow));
    }
}

void glyphLine(Dc& dc, Point a, Point b, Color c)
{
    Handle pen = createPen(PenSolid, 1, c);
    Handle old = dc.selectObject(pen);
    dc.moveTo(a.x, a.y);
    dc.lineTo(b.x, b.y);
    // The old pen goes back before the new one is deleted, so the device context is never left
    // holding a deleted pen.
    dc.selectObject(old);
    deleteObject(pen);
}

// The kind is one of the hit codes or captionRestore; any other value gives a blank button face. A
// box of 15 leaves 7 by 7 for the glyph, and one too small for a glyph still gets its face.
void drawCaptionGlyphs(Dc& dc, const Rect& r, int kind, bool pressed)
{
    if (r.empty())
        return;
    drawButtonFace(dc, r, pressed);
    Color g = sysColor(sys::btnText);
    Rect in = inset(r, 4);
    if (in.empty())
        return;
    switch (kind) {
    case hit::close:
        glyphLine(dc, Point{in.left, in.top}, Point{in.right, in.bottom}, g);
        glyphLine(dc, Point{in.right - 1, in.top}, Point{in.left - 1, in.bottom}, g);
        break;
    case hit::minButton: fillSolid(dc, Rect{in.left, in.bottom - 2, in.right - 2, in.bottom}, g); break;
    case hit::maxButton:
        dc.frameRect(in, stockObject(StockBlackBrush));
        fillSolid(dc, Rect{in.left, in.top, in.right, in.top + 2}, g);
        break;
    case hit::help:
        fillSolid(dc, Rect{(in.left + in.right) / 2 - 1, in.bottom - 2, (in.left + in.right) / 2 + 1, in.bottom}, g);
        fillSolid(dc, Rect{in.left + 1, in.top, in.right - 1, in.top + 2}, g);
        break;
    case captionRestore: {
        // Two windows, the front one below and to the left of the one behind.
        int32_t step = std::max<int32_t>(2, in.width() / 3);
        Rect back{in.left + step, in.top, in.right, in.bottom - step};
        Rect front{in.left, in.top + step, in.right - step, in.bottom};
        dc.frameRect(back, stockObject(StockBlackBrush));
        fillSolid(dc, Rect{back.left, back.top, back.right, back.top + 2}, g);
        // The front window is filled before it is framed, to cover the lines of the back one that
        // run beneath it. In a glyph area of 7 the step is 2 and each window is 5 wide.
        fillSolid(dc, front, sysColor(sys::btnFace));
        dc.frameRect(front, stockObject(StockBlackBrush));
        fillSolid(dc, Rect{front.left, front.top, front.right, front.top + 2}, g);
        break;
    }
    }
}

void drawFrame(Dc& dc, const NcLayout& L, int32_t w, int32_t h, uint32_t style, bool active)
{
    Rect all{0, 0, w, h};
    if (L.border > 0) {
        if (L.border == 1) {
            dc.frameRect(all, stockObject(StockBlackBrush));
        } else {
            Color face = sysColor(active ? sys::activeBorder : sys::inactiveBorder);
            // The frame is drawn as nested rings of one pixel, which leaves the inside of the
            // window untouched. The two bevels come after it because they go over the outermost
            // two rings.
            for (int32_t i = 0; i < L.border; i++) {
                Rect ring = inset(all, i);
                Handle b = createSolidBrush(face);
                dc.frameRect(ring, b);
                deleteObject(b);
            }
            bevel(dc, all, sysColor(sys::light3d), sysColor(sys::darkShadow3d));
            bevel(dc, inset(all, 1), sysColor(sys::btnHighlight), sysColor(sys::btnShadow));
        }
    }
    (void)style;
}

// The title, clipped to the room the buttons leave.
void drawCaptionText(Win win, Dc& dc, const Rect& room, bool active)
{
    if (room.empty())
        return;
    std::u32string text = textFrom1252(winText(win));
    if (text.empty())
        return;
    // The clip, text colour and background mode set here are undone at the end; without that the
    // caption buttons, drawn after the text, would be clipped to the room of the title.
    int save = dc.saveState();
    dc.intersectClip(room);
    dc.setBkMode(BkTransparent);
    dc.setTextColor(sysColor(active ? sys::captionText : sys::inactiveCaptionText));
    Size ext = dc.textExtent(text);
    // Centred by height: a text 13 high in a room of 18 starts 2 below its top. A taller text
    // starts above the room and is clipped on both sides.
    dc.textOut(room.left, room.top + (room.height() - ext.cy) / 2, text);
    dc.restoreState(save);
}

void drawCaption(Win win, Dc& dc, const NcLayout& L, bool active)
{
    if (L.caption.empty())
        return;
    fillSolid(dc, L.caption, sysColor(active ? sys::activeCaption : sys::inactiveCaption));
    fillSolid(dc, Rect{L.caption.left, L.caption.bottom, L.caption.right, L.caption.bottom + 1},
              sysColor(sys::btnFace));
    // The title starts 3 pixels after the system box, or after the caption's left side without
    // one, and ends 2 pixels before the leftmost box present. If the boxes leave no room, the
    // right side is raised to the left one and drawCaptionText returns on the empty rectangle.
    int32_t left = L.sysBox.empty() ? L.caption.left + 3 : L.sysBox.right + 3;
    int32_t right = L.caption.right;
    for (const Rect* b : {&L.closeBox, &L.maxBox, &L.minBox, &L.helpBox})
        if (!b->empty())
            right = std::min(right, b->left - 2);
    if (!L.sysBox.empty())
        drawButtonFace(dc, L.sysBox, false);
    drawCaptionText(win, dc, Rect{left, L.caption.top, std::max(left, right), L.caption.bottom}, active);
    drawCaptionGlyphs(dc, L.closeBox, hit::close, false);
    drawCaptionGlyphs(dc, L.maxBox, hit::maxButton, false);
    drawCaptionGlyphs(dc, L.minBox, hit::minButton, false);
    drawCaptionGlyphs(dc, L.helpBox, hit::help, false);
}

void ncPaint(Win win)
{
    NcLayout L;
    if (!ncLayoutOf(win, L))
        return;
    Rect wr;
    winRect(win, wr);
    uint32_t style = winStyle(win);
    // The active flag is the one kept by ncActivate, not a question to the activation state, so
    // winFlash can show the other colours without activating anything.
    bool active;
    {
        Lock l(st().mu);
        WinRec* r = rec(win);
        if (!r)
            return;
        active = r->ncActive;
    }
    Dc* dc = winGetWindowDc(win);
    if (!dc)
        return;
    // The device context covers the whole window; taking the client area out of the clip keeps the
    // frame drawing off the window's own content.
    dc->excludeClip(L.client);
    drawFrame(*dc, L, wr.width(), wr.height(), style, active);
    drawCaption(win, *dc, L, active);
    if (L.edge > 0) {
        bevel(*dc, L.edgeRect, sysColor(sys::btnShadow), sysColor(sys::btnHighlight));
        if (L.edge > 1)
            bevel(*dc, inset(L.edgeRect, 1), sysColor(sys::darkShadow3d), sysColor(sys::light3d));
    }
    scrollPaintBars(win, *dc, L);
    if (!L.menu.empty()) {
        if (const auto& paint = serviceTable().paintMenuBar)
            paint(win, *dc, L.menu);
    }
    fillSolid(*dc, L.corner, sysColor(sys::btnFace));
    winReleaseDc(win, dc);
}

// The class background is either a system colour number plus one (6 gives system colour 5) or a
// colour in the low 24 bits marked by the bit above them. With no background or another value
// nothing is drawn, and winDefProc then answers 0, not erased.
bool eraseBackground(Win win, Dc* dc)
{
    intptr_t bg = classGetLong(win, cl::background);
    if (!dc || bg == 0)
        return false;
    Color c;
    if (bg >= 1 && bg <= sys::count)
        c = sysColor(int(bg - 1));
    else if (bg & 0x1000000)
        c = Color(bg & 0xFFFFFF);
    else
        return false;
    Rect cr;
    winClientRect(win, cr);
    fillSolid(*dc, cr, c);
    return true;
}

intptr_t setCursorDefault(Win win, uintptr_t wp, intptr_t lp)
{
    Win parent = winParent(win);
    // The parent is asked first, and a parent that uses this default asks its own parent in turn,
    // so the outermost window can settle the cursor before the inner ones.
    if (parent && msgSend(parent, msg::setCursor, wp, lp))
        return 1;
    // On its way up the message still names the window under the cursor in wp. A parent that is
    // merely being asked stops here, or it would set its own cursor over the child.
    if (Win(wp) != win)
        return 0;
    // The hit code is the low word of lp, read as signed so that a negative code keeps its value.
    int hitCode = int16_t(loWord(uintptr_t(lp)));
    switch (hitCode) {
    case hit::client: {
        intptr_t c = classGetLong(win, cl::cursor);
        if (c)
            cursorSetShape(c);
        return c != 0;
    }
    case hit::left:
    case hit::right: cursorSetShape(cur::sizeWE); return 1;
    case hit::top:
    case hit::bottom: cursorSetShape(cur::sizeNS); return 1;
    case hit::topLeft:
    case hit::bottomRight: cursorSetShape(cur::sizeNWSE); return 1;
    case hit::topRight:
    case hit::bottomLeft: cursorSetShape(cur::sizeNESW); return 1;
    default: cursorSetShape(cur::arrow); return 0;
    }
}

// ---- Modal loops ----

bool trackMouse(Win win, const std::function<void(Point)>& fn, Point& endPt)
{
    return trackMouseEx(win, fn, nullptr, endPt);
}

// Each mouse move is applied as the whole distance from the press to the rectangle at the start,
// not to the last one. A window held back by a limit or by its own procedure therefore falls in
// with the cursor again when the mouse comes back.
void sizeMoveLoop(Win win, uint32_t cmd, int hitCode, Point from)
{
    if (!(keyState(vk::lButton) & 0x8000))
        return;  // as of the message that started it
    Rect start;
    // The rectangle is in the parent's coordinates, and it is what a cancelled loop restores. All
    // returns come before enterSizeMove is sent, so that message is always followed by
    // exitSizeMove.
    if (!winRectInParent(win, start))
        return;
    msgSend(win, msg::enterSizeMove, 0, 0);
    bool moving = (cmd & 0xFFF0) == sc::move;
    int edge = moving ? 0 : hitCode - 9;  // 1 left .. 8 bottom right
    Point endPt;
    bool ok = trackMouse(
        win,
        [&](Point p) {
            int32_t dx = p.x - from.x, dy = p.y - from.y;
            Rect r = start;
            if (moving) {
                r = Rect{start.left + dx, start.top + dy, start.right + dx, start.bottom + dy};
                // The window gets a pointer to the proposed rectangle and may change it; the
                // position is set from what the call leaves there.
                msgSend(win, msg::moving, 0, reinterpret_cast<intptr_t>(&r));
                winSetPos(win, 0, r.left, r.top, 0, 0, swp::noSize | swp::noZOrder | swp::noActivate);
                return;
            }
            // The edge codes add up: left 1, right 2, top 3 and bottom 6, so 4 is top with left
            // and 8 is bottom with right.
            bool left = edge == 1 || edge == 4 || edge == 7, right = edge == 2 || edge == 5 || edge == 8;
            bool top = edge == 3 || edge == 4 || edge == 5, bottom = edge == 6 || edge == 7 || edge == 8;
            if (left)
                r.left += dx;
            if (right)
                r.right += dx;
            if (top)
                r.top += dy;
            if (bottom)
                r.bottom += dy;
            MinMax mm;
            mm.minTrack = Point{sysMetric(sm::cxMinTrack), sysMetric(sm::cyMinTrack)};
            mm.maxTrack = Point{sysMetric(sm::cxMaxTrack), sysMetric(sm::cyMaxTrack)};
            // The window may put its own limits in place of the system ones, so this must come
            // before the clamping.
            msgSend(win, msg::getMinMaxInfo, 0, reinterpret_cast<intptr_t>(&mm));
            // The upper limit is raised to the lower one if the window gave them crossed, because
            // std::clamp is undefined when its low bound exceeds its high one.
            int32_t w = std::clamp(r.width(), mm.minTrack.x, std::max(mm.minTrack.x, mm.maxTrack.x));
            int32_t h = std::clamp(r.height(), mm.minTrack.y, std::max(mm.minTrack.y, mm.maxTrack.y));
            // The dragged side gives way to the limit and the opposite side stays. With a window
            // from 100 to 300 and a minimum width of 100, pulling the left side by 190 gives a
            // width of 10, which becomes 100, so left ends at 200.
            if (left)
                r.left = r.right - w;
            else
                r.right = r.left + w;
            if (top)
                r.top = r.bottom - h;
            else
                r.bottom = r.top + h;
            msgSend(win, msg::sizing, uintptr_t(edge), reinterpret_cast<intptr_t>(&r));
            winSetPos(win, 0, r.left, r.top, r.width(), r.height(), swp::noZOrder | swp::noActivate);
        },
        endPt);
    if (!ok)
        winSetPos(win, 0, start.left, start.top, start.width(), start.height(), swp::noZOrder | swp::noActivate);
    msgSend(win, msg::exitSizeMove, 0, 0);
}

// A press on a caption button counts when the button is released over it.
void trackCaptionButton(Win win, int hitCode)
{
    Point endPt;
    if (!trackMouse(
            win, [](Point) {}, endPt))
        return;
    // The part under the release point is found anew; a release anywhere but on the same button
    // cancels the press.
    if (hitTest(win, endPt) != hitCode)
        return;
    uint32_t cmd = 0;
    switch (hitCode) {
    case hit::close: cmd = sc::close; break;
    case hit::minButton: cmd = sc::minimize; break;
    case hit::maxButton: cmd = winIsZoomed(win) ? sc::restore : sc::maximize; break;
    case hit::help: cmd = sc::contextHelp; break;
    }
    // Sent as a message instead of being carried out here, so the window's procedure can handle or
    // refuse the command before winDefProc acts on it.
    if (cmd)
        msgSend(win, msg::sysCommand, cmd, longFromPoint(endPt));
}

intptr_t ncButtonDown(Win win, int hitCode, Point pt)
{
    switch (hitCode) {
    case hit::caption:
        if (winParent(win))
            winBringToTop(win);
        // Nonzero low four bits tell sysCommand that the long parameter holds the press point. The
        // size commands below carry the edge code 1 to 8 there, which serves the same purpose.
        msgSend(win, msg::sysCommand, sc::move | 2, longFromPoint(pt));
        return 0;
    case hit::left:
    case hit::right:
    case hit::top:
    case hit::topLeft:
    case hit::topRight:
    case hit::bottom:
    case hit::bottomLeft:
    case hit::bottomRight: msgSend(win, msg::sysCommand, sc::size | uint32_t(hitCode - 9), longFromPoint(pt)); return 0;
    case hit::close:
    case hit::minButton:
    case hit::maxButton:
    case hit::help: trackCaptionButton(win, hitCode); return 0;
    case hit::hScroll:
    case hit::vScroll: scrollTrack(win, hitCode == hit::vScroll ? 1 : 0, pt); return 0;
    case hit::menu: {
        if (const auto& press = serviceTable().pressMenuBar)
            press(win, pt, msg::ncLButtonDown);
        return 0;
    }
    default: return 0;
    }
}

intptr_t sysCommand(Win win, uintptr_t wp, intptr_t lp)
{
    // The low four bits are not part of the command: they carry the edge, and are cut off before
    // the comparison.
    uint32_t cmd = uint32_t(wp) & 0xFFF0;
    switch (cmd) {
    case sc::move:
    case sc::size: {
        // Adding 9 undoes the subtraction made in ncButtonDown, so sizeMoveLoop gets the hit code
        // back: edge 1 becomes the left side again.
        int h = (cmd == sc::move) ? hit::caption : int(wp & 0xF) + 9;
        // A press on the frame starts it at the press; the command's long parameter holds that point.
        sizeMoveLoop(win, uint32_t(wp), h, (wp & 0xF) ? pointFromLong(lp) : cursorPos());
        return 0;
    }
    case sc::minimize: winShow(win, show::minimize); return 0;
    case sc::maximize: winShow(win, show::maximize); return 0;
    case sc::restore: winShow(win, show::restore); return 0;
    case sc::close: msgSend(win, msg::close, 0, 0); return 0;
    default: return 0;
    }
}

// Turns one position change into the size and move messages, each left out when its flag says
// nothing changed. The record is copied first and the lock let go, since the receivers run
// arbitrary window code.
void posChanged(Win win, const WinPos* pos)
{
    if (!pos)
        return;
    Rect wr, cr;
    uint32_t style;
    {
        Lock l(st().mu);
        WinRec* r = rec(win);
        if (!r)
            return;
        wr = r->rect;
        cr = r->client;
        style = r->style;
    }
    if (!(pos->flags & swp::noSize)) {
        uintptr_t type = (style & ws::minimize) ? 1 : (style & ws::maximize) ? 2 : 0;
        msgSend(win, msg::size, type, makeLong(cr.width(), cr.height()));
    }
    // The client rectangle is relative to the window, so the sum is the client origin in the
    // parent's coordinates: a window at 100,50 with its client at 4,23 reports 104,73.
    if (!(pos->flags & swp::noMove))
        msgSend(win, msg::move, 0, makeLong(wr.left + cr.left, wr.top + cr.top));
}

intptr_t getText(Win win, uintptr_t max, char* buf)
{
    if (!buf || max == 0)
        return 0;
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return 0;
    // max counts the closing zero. For the text "hello" and a max of 4, "hel" and the zero are
    // written and 3 is returned.
    size_t n = std::min<size_t>(r->text.size(), max - 1);
    std::memcpy(buf, r->text.data(), n);
    buf[n] = '\0';
    return intptr_t(n);
}

// ---- the steps of winDefProc ----

// The window text given at creation.
intptr_t ncCreate(Win win, const CreateRecord* cr)
{
    if (cr && cr->text) {
        Lock l(st().mu);
        if (WinRec* r = rec(win))
            r->text = cr->text;
    }
    return 1;
}

// The client area within the window rectangle (wp set: the first rectangle
// of the record at lp).
intptr_t ncCalcSize(Win win, uintptr_t wp, intptr_t lp)
{
    // The rectangle comes in as the window and goes out as the client area, in the same
    // coordinates. With a border of 4 and a caption of 19, 100,50 to 400,250 becomes 104,73 to
    // 396,246.
    Rect* r = wp ? &reinterpret_cast<NcCalc*>(lp)->rect[0] : reinterpret_cast<Rect*>(lp);
    if (!r)
        return 0;
    uint32_t style = winStyle(win), ex = winExStyle(win);
    NcLayout L = ncLayout(style, ex, r->width(), r->height(), style & ws::minimize, menuBarHeight(win, r->width()));
    *r = Rect{r->left + L.client.left, r->top + L.client.top, r->left + L.client.right, r->top + L.client.bottom};
    return 0;
}

intptr_t ncActivate(Win win, bool active)
{
    {
        Lock l(st().mu);
        if (WinRec* r = rec(win))
            r->ncActive = active;
    }
    // Redrawn after the lock is let go and the flag stored, because ncPaint takes the lock again
    // to read the flag.
    redrawFrameOnly(win);
    return 1;
}

// A double click on the caption maximises or restores; on the buttons and
// scroll bars it counts as a second press.
intptr_t ncDoubleClick(Win win, int hitCode, intptr_t lp)
{
    switch (hitCode) {
    case hit::caption:
        if (winStyle(win) & ws::maximizeBox)
            msgSend(win, msg::sysCommand, winIsZoomed(win) ? sc::restore : sc::maximize, lp);
        return 0;
    case hit::hScroll:
    case hit::vScroll:
    case hit::close:
    case hit::minButton:
    case hit::maxButton:
    case hit::help: return ncButtonDown(win, hitCode, pointFromLong(lp));
    default: return 0;
    }
}

// A paint that draws nothing still validates the update region.
intptr_t paintNothing(Win win)
{
    PaintInfo pi;
    paintBegin(win, pi);
    paintEnd(win, pi);
    return 0;
}

// The parent decides first; without an answer from it the window activates.
intptr_t mouseActivate(Win win, uintptr_t wp, intptr_t lp)
{
    if (Win parent = winParent(win)) {
        intptr_t r = msgSend(parent, msg::mouseActivate, wp, lp);
        if (r)
            return r;
    }
    return ma::activate;
}

intptr_t setText(Win win, const char* text)
{
    {
        Lock l(st().mu);
        WinRec* r = rec(win);
        if (!r)
            return 0;
        // A null text counts as empty.
        r->text = text ? text : "";
    }
    // The frame shows the text in the caption alone, so a window without one is not redrawn; a
    // control that displays its text has to repaint itself.
    if ((winStyle(win) & ws::caption) == ws::caption)
        redrawFrameOnly(win);
    return 1;
}

intptr_t textLength(Win win)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    return r ? intptr_t(r->text.size()) : 0;
}

void setRedraw(Win win, bool on)
{
    // Switches the visible bit directly, without hiding or showing the window. Nothing is
    // repainted when it comes back on, so the caller has to invalidate what changed in between.
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return;
    if (on)
        r->style |= ws::visible;
    else
        r->style &= ~ws::visible;
}

// The big (wp set) or small icon: answers the old one, and sets lp when set.
intptr_t swapIcon(Win win, bool set, uintptr_t wp, intptr_t lp)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return 0;
    // The record just holds the value: the icon replaced is not destroyed here but handed back to
    // the caller.
    intptr_t& slot = r->icons[wp ? 1 : 0];
    intptr_t old = slot;
    if (set)
        slot = lp;
    return old;
}

}  // namespace

void drawCaptionButton(Dc& dc, const Rect& r, int kind, bool pressed) { drawCaptionGlyphs(dc, r, kind, pressed); }

bool winSetMenuBar(Win win, bool on)
{
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        // Child windows are refused: a menu bar belongs to top-level windows.
        if (!r || r->parent)
            return false;
        if (r->menuBar == on)
            return true;
        r->menuBar = on;
    }
    // Position, size, order and activation are all left as they are; the call serves to have the
    // frame worked out again, now with or without the menu's height.
    winSetPos(win, 0, 0, 0, 0, 0, swp::frameChanged | swp::noMove | swp::noSize | swp::noZOrder | swp::noActivate);
    return true;
}

bool winFlash(Win win, bool invert)
{
    bool was;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return false;
        was = r->ncActive;
    }
    // Inverting shows the opposite of the present caption state. Otherwise the caption returns to
    // the truth, active when the window's root is the active window. The result is the state
    // before the call.
    bool want = invert ? !was : winRoot(win) == activeGet();
    msgSend(win, msg::ncActivate, want ? 1 : 0, 0);
    return was;
}

bool winHasMenuBar(Win win)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    return r && r->menuBar;
}

// The reverse of ncCalcSize: lays out a large trial window and adds its margins around the client.
// With a border of 4 and a caption of 19, a client of 0,0 to 200,100 gives -4,-23 to 204,104. The
// trial size is large so that no scroll bar is dropped and no part cut off for lack of room, which
// would falsify the margins.
Rect winRectForClient(const Rect& client, uint32_t style, uint32_t exStyle, int32_t menuHeight)
{
    const int32_t probe = 10000;
    NcLayout L = ncLayout(style, exStyle, probe, probe, false, menuHeight);
    return Rect{client.left - L.client.left, client.top - L.client.top, client.right + (probe - L.client.right),
                client.bottom + (probe - L.client.bottom)};
}

// Many steps answer a message by sending the window a further one, which passes through its own
// procedure again. A click on the close box goes from ncLButtonDown to sysCommand, then to close
// and lastly to winDestroy, and the window can step in at each message. Calling the inner
// functions directly would take that chance away.
intptr_t winDefProc(Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    switch (id) {
    case msg::ncCreate: return ncCreate(win, reinterpret_cast<const CreateRecord*>(lp));
    case msg::ncCalcSize: return ncCalcSize(win, wp, lp);
    case msg::ncHitTest: return hitTest(win, pointFromLong(lp));
    case msg::ncPaint: ncPaint(win); return 0;
    case msg::ncActivate: return ncActivate(win, wp != 0);
    case msg::ncLButtonDown: return ncButtonDown(win, int(intptr_t(wp)), pointFromLong(lp));
    case msg::ncLButtonDblClk: return ncDoubleClick(win, int(intptr_t(wp)), lp);
    case msg::paint: return paintNothing(win);
    case msg::eraseBkgnd: return eraseBackground(win, reinterpret_cast<Dc*>(wp)) ? 1 : 0;
    case msg::setCursor: return setCursorDefault(win, wp, lp);
    case msg::mouseActivate: return mouseActivate(win, wp, lp);
    case msg::activate:
        // A minimized window is activated without getting the keyboard focus.
        if (loWord(wp) != wa::inactive && !winIsIconic(win))
            focusSet(win);
        return 0;
    case msg::windowPosChanged: posChanged(win, reinterpret_cast<const WinPos*>(lp)); return 0;
    case msg::close: winDestroy(win); return 0;
    case msg::queryEndSession: return 1;
    case msg::setText: return setText(win, reinterpret_cast<const char*>(lp));
    case msg::getText: return getText(win, wp, reinterpret_cast<char*>(lp));
    case msg::getTextLength: return textLength(win);
    case msg::setRedraw: setRedraw(win, wp != 0); return 0;
    case msg::setIcon:
    case msg::getIcon: return swapIcon(win, id == msg::setIcon, wp, lp);
    case msg::sysCommand: return sysCommand(win, wp, lp);
    case msg::sysKeyDown:
        // Bit 29 is set while Alt is held, as in Win32. The command goes to the root, so Alt+F4
        // pressed in a child control closes the window around it.
        if (wp == uintptr_t(vk::f4) && (lp & (1 << 29)))
            msgSend(winRoot(win), msg::sysCommand, sc::close, 0);
        return 0;
    case msg::rButtonUp: {
        // The button message has client coordinates, while contextMenu carries a screen point,
        // which stays valid as the message climbs to the parents.
        Point p = winClientToScreen(win, pointFromLong(lp));
        msgSend(win, msg::contextMenu, win, longFromPoint(p));
        return 0;
    }
    case msg::contextMenu:
    case msg::mouseWheel: {
        // Passed up unchanged from parent to parent until a window handles it; at the top the
        // answer is 0.
        Win parent = winParent(win);
        return parent ? msgSend(parent, id, wp, lp) : 0;
    }
    case msg::cancelMode:
        if (captureGet() == win)
            captureRelease();
        return 0;
    default: return 0;
    }
}

}  // namespace os
