// guilib/buttons: the colour set of system-drawn buttons and the drop-down (arrow) button.
#pragma once

#include <cstdint>

#include "guilib/regions.h"
#include "os/dc.h"
#include "os/objects.h"

namespace klpw {

// Button state flags.
enum eGDIbuttonFlags : std::uint32_t {
    eGDIbuttonPressed = 1,
    eGDIbuttonNoArrow = 4,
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

}  // namespace klpw
