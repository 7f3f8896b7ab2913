// platform/gdibutton: hand-drawn button faces in the 3-D colours (the look of the newer desktops).
#include "platform/gdibutton.h"

#include <algorithm>

#include "os/objects.h"
#include "platform/gdicolours.h"
#include "platform/wndtheme.h"

namespace {

// Paints button faces, drop buttons, popups and chevrons from solid fills and one-pixel edges. The
// push, heading and drop buttons first offer the work to the theme and, when it declines, pick
// shades with colourSet and build the bevel by hand. Callers pass inclusive rectangles, which
// boxOf turns into exclusive boxes for the helpers. Several functions write the content area or
// the glyph's box back into the caller's rectangle, so a caller that still needs the outer one
// must keep a copy.
constexpr uint32_t named(int n) { return 0x80000000u | uint32_t(n); }

// Dropping the top byte leaves three 8-bit channels, which colourSet can shift and combine as
// plain numbers.
os::Color real(uint32_t c) { return GDIgetRealColor(c) & 0xFFFFFF; }

struct Colours {
    os::Color face, shadow, light, dark, innerShadow;
};

// The face GDIface3d takes its edges from the named 3-D colours; any other face derives them from
// the text colour.
Colours colourSet(uint32_t face, uint32_t text, uint32_t flags)
{
    Colours c;
    os::Color highlight, shadow;
    os::Color faceColour;
    if (face == GDIface3d) {
        highlight = real(named(53));
        shadow = real(named(52));
        faceColour = real(0x80000015);  // the 3-D dark shadow
    } else {
        os::Color t = real(text);
        // Halves all three channels at once; the mask clears the bit that each shift pushes into
        // the channel below, so 0x80 becomes 0x40.
        shadow = (t >> 1) & 0x7F7F7F;
        // Clearing each channel's top bit before doubling keeps it from spilling into the next
        // channel: 0x40 becomes 0x81.
        highlight = ((t & 0x7F7F7F) << 1) | 0x010101;
        faceColour = real(face);
    }
    bool bright = flags & 0x6000;
    // For GDIface3d, faceColour holds the dark shadow meant for the outer edge, so the face itself
    // is looked up here. For other faces the two are the same, and the dark edge merges with the
    // face unless a bright flag is set.
    c.face = face == GDIface3d ? real(named(51)) : faceColour;
    c.shadow = shadow;
    c.light = bright ? real(text) : highlight;
    c.dark = bright ? ((flags & GDIbuttonHot) ? highlight : shadow) : faceColour;
    c.innerShadow = bright ? real(text) : shadow;
    return c;
}

void fill(os::Dc* dc, int32_t l, int32_t t, int32_t r, int32_t b, os::Color c)
{
    // Insets can leave a small box empty or inverted; such a box is skipped here, so the helpers
    // need no size checks of their own.
    if (r <= l || b <= t)
        return;
    os::Handle brush = os::createSolidBrush(c);
    dc->fillRect(os::Rect{l, t, r, b}, brush);
    os::deleteObject(brush);
}

// Exclusive rectangles from here on.
struct Box {
    // r and b lie one past the last pixel, so r - l is the width.
    int32_t l, t, r, b;
    void inset(int32_t n) { l += n, t += n, r -= n, b -= n; }
};

void frame(os::Dc* dc, const Box& x, os::Color c)
{
    fill(dc, x.l, x.t, x.r, x.t + 1, c);
    fill(dc, x.l, x.b - 1, x.r, x.b, c);
    fill(dc, x.l, x.t, x.l + 1, x.b, c);
    fill(dc, x.r - 1, x.t, x.r, x.b, c);
}

void topLeft(os::Dc* dc, const Box& x, os::Color c)
{
    fill(dc, x.l, x.t, x.r, x.t + 1, c);
    fill(dc, x.l, x.t, x.l + 1, x.b, c);
}

// Shares the top-right and bottom-left corner pixels with topLeft, so whichever of the two is
// called later colours them.
void bottomRight(os::Dc* dc, const Box& x, os::Color c)
{
    fill(dc, x.l, x.b - 1, x.r, x.b, c);
    fill(dc, x.r - 1, x.t, x.r, x.b, c);
}

Box boxOf(const qrect* r) { return Box{r->left, r->top, r->right + 1, r->bottom + 1}; }

bool optionClick()
{
    GDIoptionClickProc proc = nullptr;
    uint8_t on = 0;
    GDIgetOptionClick(proc, on);
    return on;
}

void arrow(os::Dc* dc, const Box& x, uint32_t flags, os::Color c)
{
    int32_t w = x.r - x.l, h = x.b - x.t;
    switch (flags & GDIbuttonArrowMask) {
    case 0:  // down: rows of 5, 3, 1
        for (int k = 0; k < 3; ++k)
            fill(dc, x.l + (w - 5) / 2 + k, x.t + (h - 3) / 2 + k, x.l + (w - 5) / 2 + 5 - k, x.t + (h - 3) / 2 + k + 1, c);
        break;
    case GDIbuttonArrowUp:
        // Starts with the widest row and climbs: 5, 3, then 1 pixel.
        for (int k = 0; k < 3; ++k)
            fill(dc, x.l + (w - 4) / 2 + k - 1, x.t + (h - 5) / 2 + 2 - k, x.l + (w - 4) / 2 + 4 - k,
                 x.t + (h - 5) / 2 + 3 - k, c);
        break;
    case GDIbuttonArrowLeft:
        // Columns of 1, 3 and 5 pixels, from the tip rightwards.
        for (int k = 0; k < 3; ++k)
            fill(dc, x.l + (w - 4) / 2 + k, x.t + (h - 5) / 2 + 2 - k, x.l + (w - 4) / 2 + k + 1,
                 x.t + (h - 5) / 2 + 3 + k, c);
        break;
    default:  // right: columns of 5, 3, 1
        for (int k = 0; k < 3; ++k)
            fill(dc, x.l + (w - 5) / 2 + k, x.t + (h - 5) / 2 + k, x.l + (w - 5) / 2 + k + 1,
                 x.t + (h - 5) / 2 + 5 - k, c);
        break;
    }
}

}  // namespace

void GDIdrawSystemPushButton(os::Dc* dc, qrect* r, uint32_t face, uint16_t, uint32_t text, uint32_t, uint32_t,
                             uint32_t flags)
{
    if (!dc || !r || optionClick())
        return;
    // Worked out first but stored only at the end, because the theme and the box still need the
    // outer rectangle. An r of 0, 0, 99, 24 yields 3, 3, 96, 21, or 4, 4, 97, 22 when pressed, so
    // the label moves with the button.
    qrect content{r->left + 3, r->top + 3, r->right - 3, r->bottom - 3};
    if (flags & GDIbuttonPressed)
        content.left += 1, content.top += 1, content.right += 1, content.bottom += 1;
    // One state wins, in the order disabled, pressed, hot, default, whereas GDIdrawComboButton
    // combines its state bits.
    uint32_t theme = (flags & GDIbuttonDisabled) ? 8 : (flags & GDIbuttonPressed) ? 2 : (flags & GDIbuttonHot) ? 4
                     : (flags & GDIbuttonDefault) ? 0x10 : 0;
    if (!(flags & GDIbuttonNoTheme) && WNDdrawThemeControl(0, dc, WNDthemePushButton, theme, r)) {
        *r = content;
        return;
    }
    // Passing 0 for the flags keeps the bright shades out, so without a theme a hot button looks
    // like a resting one.
    Colours c = colourSet(face, text, 0);
    Box x = boxOf(r);
    bool pressed = flags & GDIbuttonPressed;
    if (flags & GDIbuttonFlat && pressed) {
        topLeft(dc, x, c.dark);
        bottomRight(dc, x, c.light);
        x.inset(1);
        fill(dc, x.l, x.t, x.r, x.b, c.face);
        // The edge must follow the fill, which covers the whole inset box.
        topLeft(dc, x, c.innerShadow);
    } else if (pressed) {
        frame(dc, x, c.face);
        x.inset(1);
        frame(dc, x, c.shadow);
        x.inset(1);
        fill(dc, x.l, x.t, x.r, x.b, c.face);
    } else {
        // A default button gives up its outermost ring to the face colour, and the bevel moves in
        // by one pixel.
        if (flags & GDIbuttonDefault) {
            frame(dc, x, c.face);
            x.inset(1);
        }
        fill(dc, x.l, x.t, x.r, x.b, c.face);
        topLeft(dc, x, c.light);
        bottomRight(dc, x, c.dark);
        Box inner = x;
        inner.inset(1);
        bottomRight(dc, inner, c.innerShadow);
    }
    *r = content;
}

void GDIdraw3dPushButton(os::Dc* dc, qrect* r, uint32_t face, uint32_t text, uint32_t flags)
{
    GDIdrawSystemPushButton(dc, r, face, 0, text, text, 0, flags);
}

void GDIdrawSystem3dPushButton(os::Dc* dc, qrect* r, uint32_t face, uint32_t text, uint32_t flags)
{
    GDIdrawSystemPushButton(dc, r, face, 0, text, text, 0, flags);
}

void GDIdrawHeadingButton(os::Dc* dc, qrect* r, uint32_t face, uint32_t text, uint32_t flags)
{
    if (!dc || !r || optionClick())
        return;
    uint32_t theme = (flags & GDIbuttonPressed) ? 2 : (flags & GDIbuttonHot) ? 4 : 0;
    // A themed heading leaves r as it came; only the hand-drawn path below shrinks it.
    if (WNDdrawThemeControl(0, dc, WNDthemeHeader, theme, r))
        return;
    Colours c = colourSet(face, text, flags);
    Box x = boxOf(r);
    fill(dc, x.l, x.t, x.r, x.b, c.face);
    if (flags & GDIbuttonPressed) {
        frame(dc, x, c.shadow);
    } else {
        topLeft(dc, x, c.light);
        bottomRight(dc, x, c.dark);
        Box inner = x;
        inner.inset(1);
        bottomRight(dc, inner, c.innerShadow);
    }
    r->left += 2, r->top += 2, r->right -= 2, r->bottom -= 2;
    // An r of 0, 0, 79, 19 ends as 2, 2, 77, 17 at rest and 3, 3, 78, 18 when pressed.
    if (flags & GDIbuttonPressed)
        r->left += 1, r->top += 1, r->right += 1, r->bottom += 1;
}

void GDIdrawComboButton(os::Dc* dc, const qrect* r, uint32_t flags)
{
    if (!dc || !r || optionClick())
        return;
    // Indexed by the arrow bits shifted down by 8, with down at 0. The mask must stay within bits
    // 8 and 9, or the index would run past the four entries.
    uint32_t direction[4] = {0x1000000, 0, 0x2000000, 0x3000000};
    uint32_t theme = ((flags & GDIbuttonPressed) ? 2 : 0) | ((flags & GDIbuttonHot) ? 4 : 0) |
                     ((flags & GDIbuttonDisabled) ? 8 : 0) | direction[(flags & GDIbuttonArrowMask) >> 8];
    if (WNDdrawThemeControl(0, dc, WNDthemeDropButton, theme, r))
        return;
    Colours c = colourSet(GDIface3d, GDIface3d, flags);
    Box x = boxOf(r);
    if (flags & GDIbuttonPressed) {
        frame(dc, x, c.shadow);
        x.inset(1);
        fill(dc, x.l, x.t, x.r, x.b, c.face);
        // The face is already filled, so this shift moves only the arrow, one pixel right and
        // down.
        x.l += 1, x.t += 1, x.r += 1, x.b += 1;
    } else {
        topLeft(dc, x, (flags & 0x6000) ? real(named(54)) : real(named(51)));
        bottomRight(dc, x, c.dark);
        // The inner edges use a copy because the arrow is centred on x afterwards.
        Box inner = x;
        inner.inset(1);
        topLeft(dc, inner, c.light);
        bottomRight(dc, inner, c.innerShadow);
        inner.inset(1);
        fill(dc, inner.l, inner.t, inner.r, inner.b, c.face);
    }
    if (!(flags & GDIbuttonNoArrow))
        arrow(dc, x, flags, (flags & GDIbuttonDisabled) ? real(named(52)) : real(0x80000012));
}

void GDIdrawSystemPopup(os::Dc* dc, qrect* r, uint32_t, uint32_t flags)
{
    if (!dc || !r || optionClick())
        return;
    bool pressed = flags & GDIbuttonPressed;
    Box x = boxOf(r);
    // Pressing swaps light and dark on both rings, which turns the raised edge into a sunken one.
    topLeft(dc, x, real(pressed ? named(52) : named(54)));
    bottomRight(dc, x, real(pressed ? named(54) : 0x80000015));
    x.inset(1);
    topLeft(dc, x, real(pressed ? 0x80000015 : 0x80000016));
    bottomRight(dc, x, real(pressed ? 0x80000016 : named(52)));
    r->left += 2, r->top += 2, r->right -= 2, r->bottom -= 2;
    // Splits off a 16-pixel strip for the drop button: an r of 0, 0, 99, 19 ends as 2, 2, 81, 17
    // and the button gets 82, 2, 97, 17.
    r->right -= 16;
    qrect button{r->right + 1, r->top, r->right + 16, r->bottom};
    GDIdrawComboButton(dc, &button, flags);
}

void GDIinsetButtonRect(qrect* r, int16_t type)
{
    int32_t n = (type >= 1 && type <= 3) ? 5 : (type == 4 || type == 5) ? 2 : 0;
    r->left += n, r->top += n, r->right -= n, r->bottom -= n;
}

void GDIinflateButtonRect(qrect* r, int16_t type)
{
    // Must use the same margins as GDIinsetButtonRect, so that one call undoes the other for the
    // same type.
    int32_t n = (type >= 1 && type <= 3) ? 5 : (type == 4 || type == 5) ? 2 : 0;
    r->left -= n, r->top -= n, r->right += n, r->bottom += n;
}

void GDIdrawChevron(os::Dc* dc, qrect* r, uint32_t flags)
{
    if (!dc || !r || optionClick())
        return;
    int32_t w = r->right - r->left, h = r->bottom - r->top;
    // Centres a 7 x 13 box and reports it through r: 0, 0, 20, 20 becomes 6, 3, 12, 15.
    int32_t x = r->left + (w - 7) / 2, y = r->top + (h - 13) / 2;
    *r = qrect{x, y, x + 6, y + 12};
    auto glyph = [&](int32_t gx, int32_t gy, os::Color c) {
        // Two passes one pixel apart make the strokes two pixels thick. Each of the two marks
        // steps right over three rows and back left over the next three.
        for (int pass = 0; pass < 2; ++pass) {
            for (int32_t base : {gx + pass, gx + 4 + pass}) {
                for (int k = 0; k <= 2; ++k)
                    fill(dc, base + k, gy + k, base + k + 1, gy + k + 1, c);
                for (int k = 1; k <= 3; ++k)
                    fill(dc, base + 2 - k, gy + 2 + k, base + 3 - k, gy + 3 + k, c);
            }
        }
    };
    if (flags & GDIbuttonDisabled) {
        // The white copy goes down first, one pixel right and below, so the grey one covers it
        // except along its edge and looks engraved.
        glyph(x + 1, y + 1, os::rgb(255, 255, 255));
        glyph(x, y, os::rgb(96, 96, 96));
    } else {
        glyph(x, y, os::rgb(0, 0, 0));
    }
}
