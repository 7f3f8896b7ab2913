// guilib/buttons: see buttons.h.
//
// The visual styles are asked first; without them (as on this platform) the classic look is drawn.
#include "guilib/buttons.h"

#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/themes.h"

namespace klpw {

namespace {

// The drawing functions take inclusive rectangles and paint with the pens and brushes of a
// GDIbuttonColours object, which turns the colour codes below into real colours, lends the context
// its face and back colours and gives everything back when it goes out of scope. Push buttons and
// headings ask the visual styles first and fall back to rings, fills and edges built from one line
// helper. Afterwards the caller's rectangle is moved in to the content area, with a shift of one
// pixel for a pressed button. Option-click mode holds back the painting of push buttons, headings
// and arrow buttons, but not the rectangle arithmetic.
constexpr std::uint32_t faceCode = 0x8000000F, frameCode = 0x80000031, threeDFace = 0x80000033,
                        threeDLight = 0x80000035, threeDShadow = 0x80000034, threeDDarkShadow = 0x80000015,
                        threeDHighlight = 0x80000036, buttonText = 0x80000012;

// Used both to place the arrow button and to shorten the caller's rectangle, so the two stay
// adjacent without overlap.
constexpr std::int32_t popupButtonWidth = 16;

// Compares codes, not resolved colours: a plain colour that happens to equal the system's face
// colour does not match and keeps its own back colour.
bool isFaceCode(std::uint32_t c) { return c == faceCode || c == frameCode || c == threeDFace; }

// Draws from one point to another with both ends included. When the two points are equal the
// system's line draws nothing and the pixel set afterwards is the whole result.
void line(os::Dc& dc, os::Handle pen, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    os::Handle old = dc.selectObject(pen);
    dc.moveTo(x0, y0);
    dc.lineTo(x1, y1);
    // The system's line leaves out its end pixel.
    os::PenInfo info;
    if (os::penInfo(pen, info))
        dc.setPixel(x1, y1, info.color);
    // The earlier pen goes back before returning, because callers delete their pens afterwards and
    // a pen must not be deleted while it is selected.
    dc.selectObject(old);
}

// A ring of one-pixel lines: top and left with one pen, bottom and right with another.
void ring(os::Dc& dc, const qrect& r, os::Handle topLeft, os::Handle bottomRight)
{
    // The order settles the shared corners: the second pen is drawn last and takes the top right
    // and bottom left pixels. For {0, 0, 9, 4} these are (9, 0) and (0, 4).
    line(dc, topLeft, r.left, r.bottom, r.left, r.top);
    line(dc, topLeft, r.left, r.top, r.right, r.top);
    line(dc, bottomRight, r.right, r.top, r.right, r.bottom);
    line(dc, bottomRight, r.left, r.bottom, r.right, r.bottom);
}

// The top and left edges inside r with one pen.
void topLeft(os::Dc& dc, const qrect& r, os::Handle pen)
{
    line(dc, pen, r.left, r.bottom, r.left, r.top);
    line(dc, pen, r.left, r.top, r.right, r.top);
}

// The counterpart of topLeft. Both include the top right and bottom left corners, so whichever is
// drawn later owns those pixels.
void bottomRight(os::Dc& dc, const qrect& r, os::Handle pen)
{
    line(dc, pen, r.right, r.top, r.right, r.bottom);
    line(dc, pen, r.left, r.bottom, r.right, r.bottom);
}

// A negative n grows the rectangle, which GDIinflateButtonRect relies on. Nothing stops the sides
// from crossing: {0, 0, 3, 3} moved in by 2 gives {2, 2, 1, 1}, an empty rectangle.
qrect inset(const qrect& r, std::int32_t n) { return qrect{r.left + n, r.top + n, r.right - n, r.bottom - n}; }

void fillInside(os::Dc& dc, const qrect& r, os::Handle brush)
{
    // Sides are inclusive, so equal sides still mean one pixel; only crossed sides are empty and
    // skipped.
    if (r.right >= r.left && r.bottom >= r.top)
        dc.fillRect(GDIexclusive(r), brush);
}

// Pens of the colour set by role: the light edge, the frame colour and the dark edge.
enum { penLight = 0, penFrame = 1, penDark = 2 };

// The flat 3-D look of a push button (system version 4 and later).
void flatPushButton(os::Dc& dc, qrect r, const GDIbuttonColours& set, std::uint32_t flags)
{
    // The flat flag counts only together with the pressed flag; alone it changes nothing here.
    bool pressed = flags & eGDIbuttonPressed, flatPressed = pressed && (flags & eGDIbuttonFlatPressed);
    if (flatPressed) {
        // Sunk without a frame: the edges the other way round.
        ring(dc, r, set.pens[penFrame], set.pens[penLight]);
        qrect in = inset(r, 1);
        fillInside(dc, in, set.faceBrush);
        // Drawn after the fill, which covers the same pixels. For r = {0, 0, 9, 9} the dark edge
        // runs along column 1 and row 1 up to pixel 7, so column 8 and row 8 keep the face colour.
        topLeft(dc, qrect{in.left, in.top, in.right - 1, in.bottom - 1}, set.pens[penDark]);
        return;
    }
    // The frame takes the outermost pixel and the rest moves in by one, so a default button keeps
    // its outer size and loses a pixel of face on each side.
    if (flags & (eGDIbuttonPressed | eGDIbuttonDefault)) {
        dc.frameRect(GDIexclusive(r), set.frameBrush);
        r = inset(r, 1);
    }
    if (pressed) {
        dc.frameRect(GDIexclusive(r), set.darkBrush);
        fillInside(dc, inset(r, 1), set.faceBrush);
        return;
    }
    ring(dc, r, set.pens[penLight], set.pens[penFrame]);
    // The fill stops two pixels short at the right and bottom, leaving room for the dark edge.
    // With r = {0, 0, 9, 9} the ring is at 0 and 9, the face covers 1 to 7 and the dark edge lies
    // on column and row 8.
    fillInside(dc, qrect{r.left + 1, r.top + 1, r.right - 2, r.bottom - 2}, set.faceBrush);
    bottomRight(dc, qrect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, set.pens[penDark]);
}

// The older look: a frame without its corner pixels and raised or sunk rings inside.
void oldPushButton(os::Dc& dc, qrect r, const GDIbuttonColours& set, std::uint32_t flags)
{
    // These rectangles exclude their right and bottom sides. For f = {0, 0, 9, 9} the top bar
    // covers columns 1 to 8 of row 0, so the four corner pixels keep what was behind the button.
    auto frameWithoutCorners = [&](const qrect& f) {
        dc.fillRect(os::Rect{f.left + 1, f.top, f.right, f.top + 1}, set.frameBrush);
        dc.fillRect(os::Rect{f.left + 1, f.bottom, f.right, f.bottom + 1}, set.frameBrush);
        dc.fillRect(os::Rect{f.left, f.top + 1, f.left + 1, f.bottom}, set.frameBrush);
        dc.fillRect(os::Rect{f.right, f.top + 1, f.right + 1, f.bottom}, set.frameBrush);
    };
    frameWithoutCorners(r);
    fillInside(dc, inset(r, 1), set.faceBrush);
    if (flags & eGDIbuttonDefault) {
        // A default button gets a second frame inside the first, this one with its corners, and
        // the bevel below moves in by one more pixel.
        r = inset(r, 1);
        dc.frameRect(GDIexclusive(r), set.frameBrush);
    }
    qrect in = inset(r, 1);
    // A pressed button gets just one dark edge at the top and left; the raised look needs two
    // nested rings for a bevel two pixels thick.
    if (flags & eGDIbuttonPressed) {
        topLeft(dc, in, set.pens[penDark]);
        return;
    }
    ring(dc, in, set.pens[penLight], set.pens[penDark]);
    ring(dc, inset(in, 1), set.pens[penLight], set.pens[penDark]);
}

// The visual styles' state of a push button for the button flags.
std::uint32_t pushButtonThemeState(std::uint32_t flags)
{
    // The first match wins, since a theme state is a single value: disabled hides everything else,
    // and flags 0x2003 (hot, default and pressed) give the pressed state.
    if (flags & eGDIbuttonDisabled)
        return eWNDthemeDisabled;
    if (flags & eGDIbuttonPressed)
        return eWNDthemePressed;
    if (flags & eGDIbuttonHot)
        return eWNDthemeHot;
    if (flags & eGDIbuttonDefault)
        return eWNDthemeDefault;
    return 0;
}

// The small arrow: lines of 5, 3 and 1 pixels, each centred on the one before.
void arrow(os::Dc& dc, const qrect& face, std::uint32_t flags, os::Handle brush)
{
    std::int32_t x = face.left, y = face.top;
    // Inclusive sides, hence the + 1. For a down arrow in the face {3, 3, 12, 12}, w and h are 10,
    // so x0 = 3 + 2 = 5 and y0 = 3 + 3 = 6: the bars cover columns 5 to 9, 6 to 8 and 7 on rows 6,
    // 7 and 8.
    std::int32_t w = face.right - face.left + 1, h = face.bottom - face.top + 1;
    auto bar = [&](std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
        dc.fillRect(os::Rect{left, top, left + width, top + height}, brush);
    };
    // The direction is a two-bit value, not two separate flags: 0x300 means right, not up and left
    // together, and 0 reaches the default case, which draws down.
    switch (flags & eGDIbuttonArrowMask) {
    case eGDIbuttonArrowUp: {
        std::int32_t x0 = x + (w - 4) / 2, y0 = y + (h - 5) / 2;
        bar(x0 + 2, y0, 1, 1);
        bar(x0 + 1, y0 + 1, 3, 1);
        bar(x0, y0 + 2, 5, 1);
        break;
    }
    case eGDIbuttonArrowLeft: {
        std::int32_t x0 = x + (w - 4) / 2, y0 = y + (h - 5) / 2;
        bar(x0, y0 + 2, 1, 1);
        bar(x0 + 1, y0 + 1, 1, 3);
        bar(x0 + 2, y0, 1, 5);
        break;
    }
    case eGDIbuttonArrowRight: {
        std::int32_t x0 = x + (w - 5) / 2, y0 = y + (h - 5) / 2;
        bar(x0, y0, 1, 5);
        bar(x0 + 1, y0 + 1, 1, 3);
        bar(x0 + 2, y0 + 2, 1, 1);
        break;
    }
    default: {
        std::int32_t x0 = x + (w - 5) / 2, y0 = y + (h - 3) / 2;
        bar(x0, y0, 5, 1);
        bar(x0 + 1, y0 + 1, 3, 1);
        bar(x0 + 2, y0 + 2, 1, 1);
        break;
    }
    }
}

}  // namespace

GDIbuttonColours::GDIbuttonColours(os::Dc& dc, std::uint32_t frameColour, std::uint16_t pattern,
                                   std::uint32_t faceColour, std::uint32_t backColour, std::uint32_t flags)
    : dc_(dc)
{
    // For a face code the caller's back colour is ignored and both colours become the same, so a
    // pattern brush shows no second colour.
    if (isFaceCode(faceColour)) {
        face = back = GDIgetRealColor(threeDFace);
    } else {
        face = GDIgetRealColor(faceColour);
        back = GDIgetRealColor(backColour);
    }
    // Tested on the code, before it is resolved below. The system's own light and shadow colours
    // go with this code; any other frame colour has its edges worked out from the face.
    if (frameColour == frameCode) {
        light = GDIgetRealColor(threeDLight);
        dark = GDIgetRealColor(threeDShadow);
        frameColour = threeDDarkShadow;
    } else {
        // The masks keep bits from moving into the neighbouring channel. A face of 0x304050 gives
        // light 0x6181A1 and dark 0x182028.
        std::uint32_t f = face & 0xFFFFFF;
        light = ((f & 0x7F7F7F) << 1) | 0x010101;
        dark = (f >> 1) & 0x7F7F7F;
    }
    frame = GDIgetRealColor(frameColour);
    // The brush is made from the pattern number alone; the face and back colours reach the context
    // only through the two calls at the end.
    faceBrush = GDIcreateBrush(pattern);
    darkBrush = os::createSolidBrush(dark);
    frameBrush = os::createSolidBrush(frame);
    if (!(flags & (eGDIbuttonHot | eGDIbuttonNoStyles))) {
        pens[0] = os::createPen(os::PenSolid, 1, light);
        pens[1] = os::createPen(os::PenSolid, 1, frame);
        pens[2] = os::createPen(os::PenSolid, 1, dark);
    } else {
        // For a hot or unstyled button the light and dark edges take the face colour and vanish
        // into it, leaving only the edge drawn with the middle pen. When both flags are set, hot
        // decides and that edge is light.
        pens[0] = os::createPen(os::PenSolid, 1, face);
        pens[1] = os::createPen(os::PenSolid, 1, flags & eGDIbuttonHot ? light : dark);
        pens[2] = os::createPen(os::PenSolid, 1, face);
    }
    oldText_ = dc.setTextColor(face);
    oldBack_ = dc.setBkColor(back);
}

GDIbuttonColours::~GDIbuttonColours()
{
    dc_.setTextColor(oldText_);
    dc_.setBkColor(oldBack_);
    for (os::Handle h : {faceBrush, darkBrush, frameBrush, pens[0], pens[1], pens[2]})
        if (h)
            os::deleteObject(h);
}

void GDIdrawComboButton(os::Dc* dc, const qrect* r, std::uint32_t flags)
{
    if (!dc || !r || GDIisOptionClick())
        return;
    GDIbuttonColours set(*dc, frameCode, 0, frameCode, frameCode, flags);
    qrect face = *r;
    if (flags & eGDIbuttonPressed) {
        dc->frameRect(GDIexclusive(*r), set.darkBrush);
        qrect inside{r->left + 1, r->top + 1, r->right - 1, r->bottom - 1};
        dc->fillRect(GDIexclusive(inside), set.faceBrush);
        // Used only to place the arrow. For a button of 0 to 15 both ways the face is 2 to 15
        // instead of 2 to 13, which moves a down arrow from (5, 6) to (6, 7), one pixel right and
        // down.
        face = qrect{inside.left + 1, inside.top + 1, inside.right + 1, inside.bottom + 1};
    } else {
        bool lighter = (flags & (eGDIbuttonHot | eGDIbuttonNoStyles)) != 0;
        // The outer top and left edge has no pen in the colour set, so one is made for this ring
        // and deleted straight after it.
        os::Handle outerTopLeft =
            os::createPen(os::PenSolid, 1, GDIgetRealColor(lighter ? threeDHighlight : threeDFace));
        ring(*dc, *r, outerTopLeft, set.pens[1]);
        os::deleteObject(outerTopLeft);
        qrect inner{r->left + 1, r->top + 1, r->right - 1, r->bottom - 1};
        ring(*dc, inner, set.pens[0], set.pens[2]);
        face = qrect{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
        dc->fillRect(GDIexclusive(face), set.faceBrush);
    }
    if (!(flags & eGDIbuttonNoArrow)) {
        os::Handle brush =
            os::createSolidBrush(GDIgetRealColor(flags & eGDIbuttonDisabled ? threeDShadow : buttonText));
        arrow(*dc, face, flags, brush);
        os::deleteObject(brush);
    }
}

void GDIdrawSystemPushButton(os::Dc* dc, qrect* r, std::uint32_t frame, std::uint16_t pattern, std::uint32_t face,
                             std::uint32_t back, std::uint32_t, std::uint32_t flags)
{
    if (!dc || !r)
        return;
    if (!GDIisOptionClick()) {
        GDIbuttonColours set(*dc, frame, pattern, face, back, flags);
        // The no-styles flag is tested first, so the styles are not even asked then. A button they
        // do draw still has its rectangle moved in below.
        bool themed = !(flags & eGDIbuttonNoStyles) &&
                      WNDdrawThemeControl(0, dc, eWNDthemePushButton, pushButtonThemeState(flags), r);
        if (!themed) {
            if (GDIisVersion4())
                flatPushButton(*dc, *r, set, flags);
            else
                oldPushButton(*dc, *r, set, flags);
        }
    }
    *r = inset(*r, 3);
    // Done even when nothing was painted, so the caller lays out its content the same way in
    // option-click mode. {0, 0, 59, 19} becomes {3, 3, 56, 16}, or {4, 4, 57, 17} when pressed.
    if (flags & eGDIbuttonPressed) {
        ++r->left, ++r->right;
        ++r->top, ++r->bottom;
    }
}

void GDIdrawSystem3dPushButton(os::Dc* dc, qrect* r, std::uint32_t frame, std::uint32_t face, std::uint32_t flags)
{
    GDIdrawSystemPushButton(dc, r, frame, 0, face, face, 0, flags);
}

void GDIdraw3dPushButton(os::Dc* dc, qrect* r, std::uint32_t frame, std::uint32_t face, std::uint32_t flags)
{
    GDIdrawSystemPushButton(dc, r, frame, 0, face, face, 0, flags);
}

void GDIdrawHeadingButton(os::Dc* dc, qrect* r, std::uint32_t frame, std::uint32_t face, std::uint32_t flags)
{
    if (!dc || !r)
        return;
    bool pressed = flags & eGDIbuttonPressed;
    if (!GDIisOptionClick()) {
        GDIbuttonColours set(*dc, frame, 0, face, face, flags);
        std::uint32_t state = pressed ? eWNDthemePressed : flags & eGDIbuttonHot ? eWNDthemeHot : 0;
        // Unlike for a push button, success returns at once: neither the inset nor the pressed
        // shift below is applied to the rectangle.
        if (!(flags & eGDIbuttonNoStyles) && WNDdrawThemeControl(0, dc, eWNDthemeHeader, state, r))
            return;
        fillInside(*dc, *r, set.faceBrush);
        if (pressed) {
            dc->frameRect(GDIexclusive(*r), set.darkBrush);
            fillInside(*dc, inset(*r, 1), set.faceBrush);
        } else {
            ring(*dc, *r, set.pens[penLight], set.pens[penFrame]);
            bottomRight(*dc, qrect{r->left + 1, r->top + 1, r->right - 1, r->bottom - 1}, set.pens[penDark]);
        }
    }
    *r = inset(*r, 2);
    if (pressed) {
        ++r->left, ++r->right;
        ++r->top, ++r->bottom;
    }
}

void GDIdrawSystemPopup(os::Dc* dc, qrect* r, std::uint32_t, std::uint32_t flags)
{
    if (!dc || !r)
        return;
    GDIbuttonColours set(*dc, frameCode, 0, threeDFace, threeDFace, 0);
    bool pressed = flags & eGDIbuttonPressed;
    // Outer ring top-left, bottom-right, then the inner ring's.
    const std::uint32_t raised[4] = {threeDHighlight, threeDDarkShadow, 0x80000016, threeDShadow};
    const std::uint32_t sunk[4] = {threeDShadow, threeDHighlight, threeDDarkShadow, 0x80000016};
    const std::uint32_t* colours = pressed ? sunk : raised;
    os::Handle pens[4];
    for (int i = 0; i < 4; ++i)
        pens[i] = os::createPen(os::PenSolid, 1, GDIgetRealColor(colours[i]));
    ring(*dc, *r, pens[0], pens[1]);
    ring(*dc, inset(*r, 1), pens[2], pens[3]);
    for (os::Handle p : pens)
        os::deleteObject(p);
    *r = inset(*r, 2);
    // The button takes the last 16 columns; the caller keeps the columns before them.
    qrect button{r->right - popupButtonWidth + 1, r->top, r->right, r->bottom};
    // It tests option-click mode itself, so then only the rings appear, but the columns are taken
    // off all the same. A box of {0, 0, 99, 19} has its button in columns 82 to 97 and leaves {2,
    // 2, 81, 17}.
    GDIdrawComboButton(dc, &button, flags);
    r->right -= popupButtonWidth;
}

void GDIinsetButtonRect(qrect* r, std::int16_t kind)
{
    if (!r)
        return;
    if (kind >= 1 && kind <= 3)
        *r = inset(*r, 5);
    else if (kind == 4 || kind == 5)
        *r = inset(*r, 2);
}

void GDIinflateButtonRect(qrect* r, std::int16_t kind)
{
    if (!r)
        return;
    // Kinds and widths must match those of GDIinsetButtonRect, so that one call undoes the other.
    if (kind >= 1 && kind <= 3)
        *r = inset(*r, -5);
    else if (kind == 4 || kind == 5)
        *r = inset(*r, -2);
}

}  // namespace klpw
