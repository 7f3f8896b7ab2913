// guilib/buttons: system-drawn buttons: the colour set, push buttons, list heading buttons, the
// drop-down box frame and the drop-down (arrow) button. Each offers the job to the visual styles
// first (guilib/themes) and otherwise draws the classic 3-D look. Rectangles are inclusive; the
// push button, heading and drop-down box leave their content area in the rectangle argument.
#pragma once

#include <cstdint>

#include "guilib/regions.h"
#include "os/dc.h"
#include "os/objects.h"

namespace klpw {

// Button state flags.
enum eGDIbuttonFlags : std::uint32_t {
    eGDIbuttonPressed = 1,
    eGDIbuttonDefault = 2,
    eGDIbuttonNoArrow = 4,
    eGDIbuttonFlatPressed = 8,  // with pressed: the flat variant of the pressed look
    eGDIbuttonDisabled = 0x10,
    eGDIbuttonArrowMask = 0x300,  // 0 down, 0x100 up, 0x200 left, 0x300 right
    eGDIbuttonArrowUp = 0x100,
    eGDIbuttonArrowLeft = 0x200,
    eGDIbuttonArrowRight = 0x300,
    eGDIbuttonSmallArrow = 0x1000,
    eGDIbuttonHot = 0x2000,
    eGDIbuttonNoStyles = 0x4000,
};

// The pens and brushes of one button drawing; made from (frame colour, pattern, face colour, back
// colour, state flags), it sets the context's text and background colours to face and back and
// puts them back, and deletes what it made, when it ends.
class GDIbuttonColours {
public:
    GDIbuttonColours(os::Dc& dc, std::uint32_t frame, std::uint16_t pattern, std::uint32_t face, std::uint32_t back,
                     std::uint32_t flags);
    ~GDIbuttonColours();
    GDIbuttonColours(const GDIbuttonColours&) = delete;
    GDIbuttonColours& operator=(const GDIbuttonColours&) = delete;

    std::uint32_t face = 0, back = 0, light = 0, dark = 0, frame = 0;
    os::Handle faceBrush = 0, darkBrush = 0, frameBrush = 0;
    os::Handle pens[3] = {};

private:
    os::Dc& dc_;
    os::Color oldText_ = 0, oldBack_ = 0;
};

// A drop-down or arrow button in the inclusive rectangle (flags above).
void GDIdrawComboButton(os::Dc* dc, const qrect* r, std::uint32_t flags);

// A push button; the rectangle becomes its content area (3 pixels in, 1 right and down more when
// pressed). unused has no effect. Nothing is drawn in option-click mode.
void GDIdrawSystemPushButton(os::Dc* dc, qrect* r, std::uint32_t frame, std::uint16_t pattern, std::uint32_t face,
                             std::uint32_t back, std::uint32_t unused, std::uint32_t flags);
// Both: a push button of pattern 0 whose back colour is its face colour.
void GDIdrawSystem3dPushButton(os::Dc* dc, qrect* r, std::uint32_t frame, std::uint32_t face, std::uint32_t flags);
void GDIdraw3dPushButton(os::Dc* dc, qrect* r, std::uint32_t frame, std::uint32_t face, std::uint32_t flags);
// A list heading button; in the classic look the rectangle moves 2 pixels in (and 1 right and down
// when pressed).
void GDIdrawHeadingButton(os::Dc* dc, qrect* r, std::uint32_t frame, std::uint32_t face, std::uint32_t flags);
// A drop-down box frame of two rings (lit at the top and left; the other way round when pressed)
// with its button in the last 16 columns; the rectangle keeps the rest (drawn in option-click mode
// too).
void GDIdrawSystemPopup(os::Dc* dc, qrect* r, std::uint32_t unused, std::uint32_t flags);
// Kinds 1 to 3 take 5 pixels off every edge, kinds 4 and 5 take 2; other kinds change nothing.
void GDIinsetButtonRect(qrect* r, std::int16_t kind);
void GDIinflateButtonRect(qrect* r, std::int16_t kind);

}  // namespace klpw
