// guilib/borders: see borders.h.
#include "guilib/borders.h"

#include "guilib/themes.h"

#include <algorithm>
#include <utility>

#include "guilib/gdi.h"
#include "guilib/shapes.h"
#include "guilib/themes.h"
#include "guilib/wndpaint.h"
#include "guilib/wndproc.h"
#include "os/display.h"
#include "os/message.h"
#include "os/raster.h"
#include "os/update.h"
#include "os/window.h"

namespace klpw {

namespace {

// These values aren't used as raw colours: fill passes each one through GDIgetRealColor before it
// makes a brush, so painters can mix them freely with plain RGB such as white and black.
constexpr std::uint32_t light = 0x80000016, darkShadow = 0x80000015, shadow = 0x80000034, highlight = 0x80000036,
                        face = 0x80000033, white = 0xFFFFFF, black = 0;
constexpr std::uint16_t patternSolid = 1;
constexpr std::uint32_t hScrollStyle = 0x00100000, vScrollStyle = 0x00200000;
// Without a size-box bitmap of the system the box is as large as a scroll bar is wide.
constexpr std::int32_t growBoxPlainSize = 16, growBoxBitmapOffset = 3;

// The rectangle is inclusive on all four sides, as elsewhere in these painters, while the fillRect
// call takes an exclusive right and bottom, hence the added 1. {5, 5, 5, 5} therefore paints one
// pixel.
void fill(os::Dc* dc, const qrect& r, std::uint32_t colour)
{
    // An inclusive rectangle is empty when right is below left, not when they are equal. Callers
    // rely on this to pass zero-width bars, such as a shadow of width 0, without testing for them
    // first.
    if (r.right < r.left || r.bottom < r.top)
        return;
    os::Handle b = os::createSolidBrush(GDIgetRealColor(colour));
    dc->fillRect(os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, b);
    os::deleteObject(b);
}

// One ring of lines on an inclusive rectangle: top and left in one colour, bottom and right in
// the other (which takes the two corners it shares with them).
void ring(os::Dc* dc, const qrect& r, std::uint32_t topLeft, std::uint32_t bottomRight)
{
    // For r = {0, 0, 9, 9} the top line covers x 0 to 8 and the left line y 0 to 8. The bottom and
    // right lines run the full 0 to 9, so pixels (9, 0) and (0, 9) get the second colour.
    fill(dc, qrect{r.left, r.top, r.right - 1, r.top}, topLeft);
    fill(dc, qrect{r.left, r.top, r.left, r.bottom - 1}, topLeft);
    fill(dc, qrect{r.left, r.bottom, r.right, r.bottom}, bottomRight);
    fill(dc, qrect{r.right, r.top, r.right, r.bottom}, bottomRight);
}

// A negative n would widen the rectangle. Nothing stops the sides from crossing on a tiny
// rectangle; fill then draws nothing for the crossed lines.
qrect inset(const qrect& r, std::int32_t n) { return qrect{r.left + n, r.top + n, r.right - n, r.bottom - n}; }

// Sends a message straight to the window's object and hands back its answer. Without an object the
// answer is 0, so callers must treat 0 as "not handled" and preset any structure whose address
// they pass in lp.
std::intptr_t ask(WNDprocClass* proc, GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp)
{
    return proc ? proc->proc(win, m, wp, lp, 0) : 0;
}

// The window's colour as its object tells it: the background colour when the answered pattern is
// the solid one, else the foreground colour.
std::uint32_t windowColour(GUIwindow win, std::uintptr_t which, WNDcoloursRecord preset)
{
    // The object writes its answer into the by-value copy in preset. If there is no object, or it
    // leaves the structure alone, the caller's preset decides the colour.
    ask(WNDgetProcInst(win), win, eWNDmsgColours, which, reinterpret_cast<std::intptr_t>(&preset));
    return preset.pattern == patternSolid ? preset.background : preset.foreground;
}

// A frame drawn with the border's pen inside the rectangle, as thick as the pen.
void penFrame(GUIwindow win, os::Dc* dc, const qrect& r, const qpen& pen)
{
    os::Handle p = GDIcreatePen(&pen);
    // Only pens in this range of kinds need a background colour, so the window is asked for it,
    // and the context's background colour changed, for them alone. The same flag guards the
    // restore at the end.
    bool patterned = pen.kind >= 20 && pen.kind <= eGDIpenPatternLast;
    std::uint32_t before = 0;
    if (patterned)
        before = GDIsetBkColor(dc, windowColour(win, 1, WNDcoloursRecord{white, black, patternSolid, 0}));
    os::Handle old = dc->selectObject(p);
    // The null brush keeps GDIframeRect from filling the interior, which would wipe out whatever
    // lies inside the border.
    os::Handle oldBrush = dc->selectObject(os::stockObject(os::StockNullBrush));
    qrect frame = r;
    GDIframeRect(dc, &frame);
    dc->selectObject(oldBrush);
    dc->selectObject(old);
    // The pen is deleted only after the old one is selected back, since GDI objects must not be
    // deleted while a context still holds them.
    GDIdeleteObject(p);
    if (patterned)
        GDIsetBkColor(dc, before);
}

// Two rings, two pixels thick in all: the outer one is always shadow over highlight and the inner
// one takes the caller's colours. This matches the default margin of 2 in WNDdrawBorderStyle.
void sunken(os::Dc* dc, const qrect& r, std::uint32_t inner1, std::uint32_t inner2)
{
    ring(dc, r, shadow, highlight);
    ring(dc, inset(r, 1), inner1, inner2);
}

// The inner ring repeats the outer one with its colours exchanged, which gives a groove, or a
// ridge when swapped.
void doubleEdge(GUIwindow win, os::Dc* dc, const qrect& r, bool swapped)
{
    std::uint32_t a = swapped ? highlight : shadow, b = swapped ? shadow : highlight;
    ring(dc, r, a, b);
    ring(dc, inset(r, 1), b, a);
    // ring gives the top right and bottom left pixels to the second colour. Both are painted over
    // with the window's own colour, so this has to come after the rings.
    std::uint32_t corner = windowColour(win, 0, WNDcoloursRecord{white, white, 0, 0});
    fill(dc, qrect{r.right, r.top, r.right, r.top}, corner);
    fill(dc, qrect{r.left, r.bottom, r.left, r.bottom}, corner);
}

// The framed box is drawn smaller than r by width1 on the right and width2 at the bottom, and the
// shadow fills what is left. The margins in WNDdrawBorderStyle use the same widths, so a change
// here needs one there.
void shadowBorder(GUIwindow win, os::Dc* dc, const qrect& r, const WNDborderStruct& b)
{
    // This kind notifies the object before any pixel of the border is drawn; its answer is
    // ignored.
    if (b.kind == eWNDborderShadowTold)
        ask(WNDgetProcInst(win), win, eWNDmsgShadowPaint, 0, 0);
    if (b.pen.width)
        penFrame(win, dc, qrect{r.left, r.top, r.right - b.width1, r.bottom - b.width2}, b.pen);
    // With r = {0, 0, 99, 99} and both widths 3, the right bar covers x 97 to 99 and y 3 to 99,
    // and the bottom bar x 3 to 96 and y 97 to 99. The two meet without overlapping.
    fill(dc, qrect{r.right - b.width1 + 1, r.top + b.width2, r.right, r.bottom}, b.colour);
    fill(dc, qrect{r.left + b.width1, r.bottom - b.width2 + 1, r.right - b.width1, r.bottom}, b.colour);
    WNDcoloursRecord colours{white, black, patternSolid, 0};
    ask(WNDgetProcInst(win), win, eWNDmsgColours, 0, reinterpret_cast<std::intptr_t>(&colours));
    // The two free corners in the window's background: its kind's painter, else its colours.
    const qrect corners[2] = {qrect{r.right - b.width1 + 1, r.top, r.right, r.top + b.width2 - 1},
                              qrect{r.left, r.bottom - b.width2 + 1, r.left + b.width1 - 1, r.bottom}};
    std::uint32_t c = colours.pattern == patternSolid ? colours.background : colours.foreground;
    // In the same example the corners are x 97 to 99, y 0 to 2 and x 0 to 2, y 97 to 99. The
    // shadow leaves them free, so they must be filled or old pixels would stay there.
    for (const qrect& corner : corners) {
        if (corner.right < corner.left || corner.bottom < corner.top)
            continue;
        if (colours.backgroundKind) {
            // The text colour is saved around the background painter so that a change it makes
            // does not leak into later drawing on this context.
            std::uint32_t oldText = GDIgetTextColor(dc);
            WNDdrawThemeBackground(win, dc, &corner, colours.backgroundKind);
            GDIsetTextColor(dc, oldText);
        } else {
            fill(dc, corner, c);
        }
    }
}

// While visual styles draw controls, the border kinds of edit fields, lists and group boxes take
// the margins of their part's content rectangle; false without them (the plain measures hold).
bool themedMargins(std::int16_t kind, std::int32_t& left, std::int32_t& top, std::int32_t& right,
                   std::int32_t& bottom)
{
    // The margins are found by measuring a sample rectangle 100 units wide and high rather than
    // the real one, as the measure has to work both for shrinking and for growing.
    constexpr std::int32_t probe = 100, groupThin = 1, groupMargin = 3;
    if (kind != eWNDborderEdit && kind != eWNDborderEdit2 && kind != eWNDborderList && kind != eWNDborderGroup)
        return false;
    if (!(WNDgetThemeState(0, 0) & 2))
        return false;
    int type = kind == eWNDborderEdit || kind == eWNDborderEdit2 ? eWNDthemeEdit : eWNDthemeListItem;
    qrect in{0, 0, probe, probe}, content;
    // The four outputs are untouched on every false return, so the caller's default of 2 stays in
    // force.
    if (!WNDgetThemeContentRect(type, 0, &in, &content))
        return false;
    // A content rectangle of {2, 2, 98, 98} gives a margin of 2 on each side.
    left = content.left, top = content.top, right = probe - content.right, bottom = probe - content.bottom;
    // For group boxes a top or bottom margin of exactly 1 is raised to 3, the height of the strips
    // themedBorder fills there. Left and right keep the style's value.
    if (kind == eWNDborderGroup) {
        if (top == groupThin)
            top = groupMargin;
        if (bottom == groupThin)
            bottom = groupMargin;
    }
    return true;
}

// A border part drawn by the visual style, its content left out of the drawing; false without one.
bool themedBorder(GUIwindow win, os::Dc* dc, const qrect& r, std::int16_t kind)
{
    constexpr std::uint32_t msgGroupBackground = 28686;
    if (!(WNDgetThemeState(0, 0) & 2))
        return false;
    int type = 0;
    switch (kind) {
    case eWNDborderEdit:
    case eWNDborderEdit2: type = eWNDthemeEdit; break;
    case eWNDborderList: type = eWNDthemeListItem; break;
    case eWNDborderGroup: type = eWNDthemeGroupBox; break;
    default: return false;
    }
    if (kind == eWNDborderGroup) {
        // The object gets a copy of the rectangle and may paint the group's background itself. If
        // it answers 0, strips three pixels high along the top and bottom edges are filled with
        // the face colour.
        qrect q = r;
        WNDprocClass* proc = WNDgetProcInst(win);
        if (!proc || !ask(proc, win, msgGroupBackground, reinterpret_cast<std::uintptr_t>(dc),
                          reinterpret_cast<std::intptr_t>(&q))) {
            fill(dc, qrect{r.left, r.top, r.right, r.top + 2}, face);
            fill(dc, qrect{r.left, r.bottom - 2, r.right, r.bottom}, face);
        }
    }
    qrect content;
    // The clip state is saved before the content is excluded and restored right after drawing.
    // Without the restore, later painting of the content through this context would be clipped
    // away.
    int saved = dc->saveState();
    if (WNDgetThemeContentRect(type, 0, &r, &content))
        dc->excludeClip(GDIexclusive(content));
    bool drawn = WNDdrawThemeControl(0, dc, type, 0, &r);
    dc->restoreState(saved);
    // When the style draws nothing this is false, and WNDpaintBorder goes on to the plain drawing
    // of the same kind.
    return drawn;
}

// The grow box in screen coordinates; inClient tells where it lies.
bool growBoxScreenRect(GUIwindow win, qrect& box, bool& inClient)
{
    // On success box is inclusive and in screen coordinates. box and inClient may already have
    // been written when the answer is false, so callers must test the result before using either.
    WNDwindowRecord* rec = WND_recordOf(win);
    if (!rec || !(rec->flags & eWNDreceives) || !(rec->flags & eWNDwantsGrowBox) || !rec->procClass)
        return false;
    os::Rect wr;
    os::winRect(win, wr);
    box = qrect{wr.left, wr.top, wr.right - 1, wr.bottom - 1};
    // The box sits inside the border, so the border is taken off the window rectangle first.
    if (rec->border.kind)
        WNDdrawBorderStyle(win, &box, &rec->border, false, rec->procClass);
    const WNDlayerState& l = WNDlayer();
    std::int32_t w = l.growBox ? l.growBoxWidth : growBoxPlainSize;
    std::int32_t h = l.growBox ? l.growBoxHeight : growBoxPlainSize;
    // With the plain size of 16 and a right edge of 100, left becomes 87. The offset trims the box
    // by the part of the bitmap that drawGrowBox skips when copying.
    box.left = box.right - w + growBoxBitmapOffset;
    box.top = box.bottom - h + growBoxBitmapOffset;
    std::uint32_t style = os::winStyle(win);
    // With both scroll bars present the box lies in the corner between them, outside the client
    // area, and the object is not asked. Otherwise the object must agree by answering 1, and it
    // receives the box by address, so it can move it.
    if ((style & hScrollStyle) && (style & vScrollStyle)) {
        inClient = false;
        return true;
    }
    inClient = true;
    return ask(rec->procClass, win, eWNDmsgGrowBox, 1, reinterpret_cast<std::intptr_t>(&box)) == 1;
}

// Tests the parent of the host window, not the host window itself. Without a host window or a
// parent the answer is false, and the grow box stays available.
bool hostMaximised()
{
    GUIwindow outer = WNDlayer().hostWindow;
    GUIwindow sysParent = outer ? os::winParent(outer) : 0;
    return sysParent && os::winIsZoomed(sysParent);
}

// The box: the size-box bitmap on the 3-D face, or, without one, three grip lines.
// The window context the non-client painting draws into, while it runs.
struct NonClientPaint {
    const os::Dc* dc = nullptr;
    GUIwindow win = 0;
};
NonClientPaint nonClient;

void drawGrowBox(os::Dc* dc, const qrect& box)
{
    if (WNDdrawThemeControl(0, dc, eWNDthemeSizeBox, 0, &box))
        return;
    fill(dc, box, face);
    const WNDlayerState& l = WNDlayer();
    if (l.growBox) {
        auto mem = os::Dc::memory(dc);
        os::Handle old = mem->selectObject(l.growBox);
        dc->bitBlt(box.left, box.top, l.growBoxWidth, l.growBoxHeight, mem.get(), growBoxBitmapOffset,
                   growBoxBitmapOffset, os::kSrcCopy);
        // The size-box bitmap belongs to the shared layer state, so it is only deselected here,
        // never deleted.
        mem->selectObject(old);
        return;
    }
    // For a plain box, right minus left is 13, so i takes the values 3, 7 and 11: three diagonals,
    // each drawn pixel by pixel in highlight with a shadow one pixel to the right.
    for (std::int32_t i = 3; i < box.right - box.left; i += 4) {
        for (std::int32_t j = 0; j < 2; ++j) {
            std::uint32_t c = j == 0 ? highlight : shadow;
            for (std::int32_t k = 0; k <= i && box.left + i - k + j <= box.right; ++k)
                fill(dc, qrect{box.left + i - k + j, box.bottom - i + k, box.left + i - k + j, box.bottom - i + k}, c);
        }
    }
}

}  // namespace

// Despite its name this only measures: it moves the sides of r inwards by the border's thickness,
// or outwards when grow is set, and draws nothing. proc is needed only for the kind measured by
// the object.
void WNDdrawBorderStyle(GUIwindow win, qrect* r, const WNDborderStruct* border, bool grow, WNDprocClass* proc)
{
    if (!r || !border)
        return;
    // Two is the thickness of the two-ring borders, which have no case of their own and fall to
    // the default label.
    std::int32_t left = 2, top = 2, right = 2, bottom = 2;
    auto all = [&](std::int32_t n) { left = top = right = bottom = n; };
    const WNDborderStruct& b = *border;
    switch (b.kind) {
    case eWNDborderNone:
    case eWNDborderNone2: all(0); break;
    case eWNDborderLine: all(b.pen.width); break;
    case eWNDborderBand:
    case eWNDborderBandSwapped: all(b.width1 + b.width2 + b.width3); break;
    case eWNDborderShadow:
    case eWNDborderShadow2:
    case eWNDborderShadowTold:
        // A pen of width 1 with both shadow widths 3 gives margins of 1 on the left and top and 4
        // on the right and bottom.
        all(b.pen.width);
        right += b.width1;
        bottom += b.width2;
        break;
    case eWNDborderEtched:
    case eWNDborderEtchedSwapped: all(1); break;
    case eWNDborderByObject:
        // The object changes r itself and learns the direction from wp, so the common arithmetic
        // below must be skipped.
        ask(proc, win, eWNDmsgBorderMeasure, grow ? 1 : 0, reinterpret_cast<std::intptr_t>(r));
        return;
    default:
        themedMargins(b.kind, left, top, right, bottom);  // else 2
        break;
    }
    std::int32_t s = grow ? -1 : 1;
    r->left += s * left;
    r->top += s * top;
    r->right -= s * right;
    r->bottom -= s * bottom;
}

void WNDinsetBorderRect(GUIwindow win, qrect* r, const WNDborderStruct* border)
{
    WNDdrawBorderStyle(win, r, border, false, WNDgetProcInst(win));
}

void WNDinflateBorderRect(GUIwindow win, qrect* r, const WNDborderStruct* border)
{
    WNDdrawBorderStyle(win, r, border, true, WNDgetProcInst(win));
}

// The visual style is tried first, and the plain rings are drawn only when it declines. Each kind
// must draw exactly as thick as WNDdrawBorderStyle measures it, or the content would overlap the
// border or leave a gap.
void WNDpaintBorder(GUIwindow win, os::Dc* dc, const qrect* rp, const WNDborderStruct* border)
{
    if (!dc || !rp || !border || GDIisOptionClick())
        return;
    const qrect r = *rp;
    const WNDborderStruct& b = *border;
    if (themedBorder(win, dc, r, b.kind))
        return;
    switch (b.kind) {
    case eWNDborderLine: penFrame(win, dc, r, b.pen); break;
    case eWNDborderSunken:
    case eWNDborderEdit2:
    case eWNDborderList: sunken(dc, r, darkShadow, light); break;
    case eWNDborderRaised:
    case eWNDborderRaised2:
        ring(dc, r, highlight, darkShadow);
        ring(dc, inset(r, 1), light, shadow);
        break;
    case eWNDborderBand:
    case eWNDborderBandSwapped: {
        std::uint32_t up = b.kind == eWNDborderBand ? highlight : shadow;
        std::uint32_t down = b.kind == eWNDborderBand ? shadow : highlight;
        qrect q = r;
        // Each loop leaves q at the next free ring. Widths 1, 2 and 1 draw one ring, two face
        // rings and one reversed ring, four pixels in all, which is the sum used as the margin.
        for (std::int32_t i = 0; i < b.width1; ++i, q = inset(q, 1))
            ring(dc, q, up, down);
        if (b.width2) {
            qrect band = q;
            for (std::int32_t i = 0; i < b.width2; ++i, band = inset(band, 1))
                ring(dc, band, face, face);
            q = inset(q, b.width2);
        }
        for (std::int32_t i = 0; i < b.width3; ++i, q = inset(q, 1))
            ring(dc, q, down, up);
        break;
    }
    case eWNDborderDouble:
    case eWNDborderGroup: doubleEdge(win, dc, r, false); break;
    case eWNDborderDoubleSwapped: doubleEdge(win, dc, r, true); break;
    case eWNDborderShadow:
    case eWNDborderShadow2:
    case eWNDborderShadowTold: shadowBorder(win, dc, r, b); break;
    case eWNDborderEtched: ring(dc, r, shadow, highlight); break;
    case eWNDborderEtchedSwapped: ring(dc, r, highlight, shadow); break;
    case eWNDborderFace: sunken(dc, r, face, face), ring(dc, r, face, face); break;
    case eWNDborderEdit: sunken(dc, r, face, face); break;
    case eWNDborderByObject: {
        // The object is given a copy, so whatever it does to the rectangle cannot reach the
        // caller's.
        qrect q = r;
        ask(WNDgetProcInst(win), win, eWNDmsgBorderPaint, reinterpret_cast<std::uintptr_t>(dc),
            reinterpret_cast<std::intptr_t>(&q));
        break;
    }
    default: break;
    }
}

// A window without a record yields a default border, so the structure is filled in either way.
void WNDgetBorderSpec(GUIwindow win, WNDborderStruct* border)
{
    if (!border)
        return;
    WNDwindowRecord* rec = WND_recordOf(win);
    *border = rec ? rec->border : WNDborderStruct{};
}

void WNDsetBorderSpec(GUIwindow win, const WNDborderStruct* border, bool repaint)
{
    WNDwindowRecord* rec = WND_recordOf(win);
    if (!rec || !border)
        return;
    WNDborderStruct proposed = *border;
    // The object sees the proposal before it is stored, may alter it in place, and must answer 1
    // to accept it. A window whose record has no object answers 0 through ask, so its border stays
    // as it was.
    if (ask(rec->procClass, win, eWNDmsgBorderChanging, 0, reinterpret_cast<std::intptr_t>(&proposed)) != 1)
        return;
    rec->border = proposed;
    constexpr std::uint32_t frameOnly =
        os::swp::noSize | os::swp::noMove | os::swp::noZOrder | os::swp::noActivate | os::swp::frameChanged;
    auto recompute = [&] {
        // A component's parent is laid out again when the frame change has placed it.
        if (rec->componentId != WNDordinaryChild && WND_recordOf(os::winParent(win))) {
            // Both fields are set before the frame change starts, so they are already in place for
            // whatever it triggers.
            rec->layoutPending = true;
            rec->layoutParent = os::winParent(win);
        }
        os::winSetPos(win, 0, 0, 0, 0, 0, frameOnly);
    };
    if (repaint) {
        recompute();
        os::winRedraw(win, nullptr, nullptr,
                      os::redraw::invalidate | os::redraw::erase | os::redraw::frame | os::redraw::allChildren);
    } else {
        // Only what was already waiting is painted again: the frame change itself draws nothing.
        os::Region waiting;
        // The waiting region has to be read before the frame change, which may add to it.
        os::winUpdateRgn(win, waiting, false);
        bool visible = os::winIsVisible(win);
        if (visible)
            os::msgSend(win, 11, 0, 0);
        // While this is set WNDpaintNonClient returns at once, so the frame change cannot paint
        // the new border. It must be cleared again afterwards or the border would never be drawn.
        rec->nonClientHeld = true;
        recompute();
        rec->nonClientHeld = false;
        if (visible)
            os::msgSend(win, 11, 1, 0);
        // Everything pending is dropped, including what the frame change added, and then only the
        // region saved earlier is marked again.
        os::winValidateRect(win, nullptr);
        if (!waiting.empty())
            os::winInvalidateRgn(win, &waiting, true);
    }
    // Sent last, when the border is stored and the frame recomputed, with the address of the
    // stored border rather than of the proposal.
    ask(rec->procClass, win, eWNDmsgBorderChanged, 0, reinterpret_cast<std::intptr_t>(&rec->border));
}

namespace {

// The border, the corner between the bars and a grow box there, into dc at the inclusive
// rectangle whole, which stands for the window's rectangle wr.
void paintNonClientInto(GUIwindow win, WNDwindowRecord* rec, os::Dc* dc, const qrect& whole, const os::Rect& wr)
{
    if (rec->border.kind)
        WNDpaintBorder(win, dc, &whole, &rec->border);
    std::uint32_t style = os::winStyle(win);
    if ((style & hScrollStyle) && (style & vScrollStyle)) {
        qrect in = whole;
        if (rec->border.kind)
            WNDdrawBorderStyle(win, &in, &rec->border, false, rec->procClass);
        std::int32_t sw = os::sysMetric(os::sm::cyHScroll), sh = os::sysMetric(os::sm::cxHScroll);
        qrect corner = rec->flags & eWNDleftScrollBar ? qrect{in.left, in.bottom - sh, in.left + sw, in.bottom}
                                                       : qrect{in.right - sw, in.bottom - sh, in.right, in.bottom};
        // The corner starts as the plain face colour. The object is asked for its own colours only
        // when the window wants no grow box, since otherwise the box is drawn there on the face
        // colour.
        WNDcoloursRecord colours{face, face, 0, 0};
        if (!(rec->flags & eWNDwantsGrowBox))
            ask(rec->procClass, win, eWNDmsgColours, 0, reinterpret_cast<std::intptr_t>(&colours));
        os::Handle brush = GDIcreateBrush(colours.pattern);
        std::uint32_t oldText = GDIsetTextColor(dc, colours.foreground);
        std::uint32_t oldBack = GDIsetBkColor(dc, colours.background);
        GDIfillRect(dc, &corner, brush);
        GDIsetTextColor(dc, oldText);
        GDIsetBkColor(dc, oldBack);
        GDIdeleteObject(brush);
    }
    qrect box;
    bool inClient = false;
    if (growBoxScreenRect(win, box, inClient) && !inClient && !hostMaximised()) {
        // growBoxScreenRect answers in screen coordinates, so the box is shifted by the distance
        // between whole and wr. For a window at x 300 drawn into its own window context, dx is 0 -
        // 300 = -300.
        std::int32_t dx = whole.left - wr.left, dy = whole.top - wr.top;
        box.left += dx, box.right += dx, box.top += dy, box.bottom += dy;
        drawGrowBox(dc, box);
    }
}

}  // namespace

void WNDpaintNonClient(GUIwindow win)
{
    WNDwindowRecord* rec = WND_recordOf(win);
    if (!rec || rec->nonClientHeld || GDIisOptionClick())
        return;
    os::Rect wr;
    os::winRect(win, wr);
    os::Dc* dc = os::winGetWindowDc(win);
    if (!dc)
        return;
    // The previous value is kept and put back, so a paint of another window nested inside this one
    // does not lose the outer record. While it stands, WND_isNonClientDc recognises this context
    // for this window.
    NonClientPaint was = std::exchange(nonClient, NonClientPaint{dc, win});
    paintNonClientInto(win, rec, dc, qrect{0, 0, wr.width() - 1, wr.height() - 1}, wr);
    nonClient = was;
    os::winReleaseDc(win, dc);
}

bool WND_isNonClientDc(const os::Dc* dc, GUIwindow win)
{
    return dc && nonClient.dc == dc && nonClient.win == win;
}

// Draws the same parts into a context supplied by the record instead of the window's own. It does
// not set nonClient, so WND_isNonClientDc does not report the record's context on its account.
void WNDpaintNonClient(GUIwindow win, const WNDchildPaintRecord* record)
{
    WNDwindowRecord* rec = WND_recordOf(win);
    if (!record)
        return WNDpaintNonClient(win);
    if (!rec || rec->nonClientHeld || GDIisOptionClick() || !record->dc)
        return;
    os::Rect wr;
    os::winRect(win, wr);
    os::Point c0 = os::winClientToScreen(win, os::Point{0, 0});
    // The outer rectangle in the parent's context: the child's rectangle widened by its frame.
    qrect whole{record->childRect.left - (c0.x - wr.left), record->childRect.top - (c0.y - wr.top), 0, 0};
    whole.right = whole.left + wr.width() - 1;
    whole.bottom = whole.top + wr.height() - 1;
    paintNonClientInto(win, rec, record->dc, whole, wr);
}

// Answers only for a box inside the client area, in client coordinates; one between the scroll
// bars gives false. r may be null when just the answer is wanted.
bool WNDgetGrowBoxRect(GUIwindow win, qrect* r)
{
    qrect box;
    bool inClient = false;
    if (!growBoxScreenRect(win, box, inClient) || !inClient)
        return false;
    if (r) {
        os::Point tl = os::winScreenToClient(win, os::Point{box.left, box.top});
        *r = qrect{tl.x, tl.y, tl.x + box.right - box.left, tl.y + box.bottom - box.top};
    }
    return true;
}

// Covers both places the box can lie, so inClient is ignored. The edges count as inside because
// the box is inclusive, and a maximised host has no active box.
bool WND_inGrowBox(GUIwindow win, qpoint screen)
{
    qrect box;
    bool inClient = false;
    return !hostMaximised() && growBoxScreenRect(win, box, inClient) && screen.x >= box.left &&
           screen.x <= box.right && screen.y >= box.top && screen.y <= box.bottom;
}

// The box comes in client coordinates, so dc must have its origin at the client area's corner. A
// box between the scroll bars is left to paintNonClientInto.
void WND_drawClientGrowBox(GUIwindow win, os::Dc* dc)
{
    qrect box;
    if (dc && !hostMaximised() && WNDgetGrowBoxRect(win, &box))
        drawGrowBox(dc, box);
}

}  // namespace klpw
