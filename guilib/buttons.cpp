// guilib/buttons: see buttons.h.
//
// The platform has no visual-styles library, so the classic look is drawn every time.
#include "guilib/buttons.h"

#include "guilib/colours.h"
#include "guilib/gdi.h"

namespace klpw {

namespace {

constexpr std::uint32_t faceCode = 0x8000000F, frameCode = 0x80000031, threeDFace = 0x80000033,
                        threeDLight = 0x80000035, threeDShadow = 0x80000034, threeDDarkShadow = 0x80000015,
                        threeDHighlight = 0x80000036, buttonText = 0x80000012;

bool isFaceCode(std::uint32_t c) { return c == faceCode || c == frameCode || c == threeDFace; }

void line(os::Dc& dc, os::Handle pen, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    os::Handle old = dc.selectObject(pen);
    dc.moveTo(x0, y0);
    dc.lineTo(x1, y1);
    // The system's line leaves out its end pixel.
    os::PenInfo info;
    if (os::penInfo(pen, info))
        dc.setPixel(x1, y1, info.color);
    dc.selectObject(old);
}

// A ring of one-pixel lines: top and left with one pen, bottom and right with another.
void ring(os::Dc& dc, const qrect& r, os::Handle topLeft, os::Handle bottomRight)
{
    line(dc, topLeft, r.left, r.bottom, r.left, r.top);
    line(dc, topLeft, r.left, r.top, r.right, r.top);
    line(dc, bottomRight, r.right, r.top, r.right, r.bottom);
    line(dc, bottomRight, r.left, r.bottom, r.right, r.bottom);
}

// The small arrow: lines of 5, 3 and 1 pixels, each centred on the one before.
void arrow(os::Dc& dc, const qrect& face, std::uint32_t flags, os::Handle brush)
{
    std::int32_t x = face.left, y = face.top;
    std::int32_t w = face.right - face.left + 1, h = face.bottom - face.top + 1;
    auto bar = [&](std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
        dc.fillRect(os::Rect{left, top, left + width, top + height}, brush);
    };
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
    if (isFaceCode(faceColour)) {
        face = back = GDIgetRealColor(threeDFace);
    } else {
        face = GDIgetRealColor(faceColour);
        back = GDIgetRealColor(backColour);
    }
    if (frameColour == frameCode) {
        light = GDIgetRealColor(threeDLight);
        dark = GDIgetRealColor(threeDShadow);
        frameColour = threeDDarkShadow;
    } else {
        std::uint32_t f = face & 0xFFFFFF;
        light = ((f & 0x7F7F7F) << 1) | 0x010101;
        dark = (f >> 1) & 0x7F7F7F;
    }
    frame = GDIgetRealColor(frameColour);
    faceBrush = GDIcreateBrush(pattern);
    darkBrush = os::createSolidBrush(dark);
    frameBrush = os::createSolidBrush(frame);
    if (!(flags & (eGDIbuttonHot | eGDIbuttonNoStyles))) {
        pens[0] = os::createPen(os::PenSolid, 1, light);
        pens[1] = os::createPen(os::PenSolid, 1, frame);
        pens[2] = os::createPen(os::PenSolid, 1, dark);
    } else {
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
        face = qrect{inside.left + 1, inside.top + 1, inside.right + 1, inside.bottom + 1};
    } else {
        bool lighter = (flags & (eGDIbuttonHot | eGDIbuttonNoStyles)) != 0;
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

}  // namespace klpw
