// tooltip: the one tooltip of the program — its state, the request a field (or a toolbar, for the
// control under the mouse) answers, and where the tip goes: next to the point on the side the
// request names, wrapped when the text is wider than half the frame's client area, and kept
// inside the frame's client area less the docking areas.
//
// Coordinates are the frame window's client coordinates. The text is measured in the menu font
// (MENUmeasureText); lines are TOOLTIPstate::lineHeight high.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi.h"

class toolwindow;

// Sides of a tooltip request.
enum : int { TOOLTIPbelow = 0, TOOLTIPright = 1, TOOLTIPleft = 2, TOOLTIPabove = 3 };
// States.
enum : uint8_t { TOOLTIPidle = 0, TOOLTIPshown = 1, TOOLTIPclosing = 2 };
// The gap between a toolbar control and its tip.
inline constexpr int32_t TOOLTIPgap = 4;

struct TOOLTIPrequest {
    std::string text;
    int32_t textNumber = 0;
    qpoint point;
    int side = TOOLTIPbelow;
    qrect rect;  // the field's or control's rectangle
    bool hasTooltip = false;
};

struct TOOLTIPstate {
    uint8_t state = TOOLTIPidle;
    bool delayPending = false;
    bool wanted = false;
    TOOLTIPrequest request;
    qrect lastRect;  // the rectangle of the tip hidden last, when it was kept
    qrect window;    // the shown tip's rectangle
    int lines = 1;
    bool onToolbars = true;
    bool onFields = true;
    int32_t lineHeight = 13;
};
TOOLTIPstate& TOOLTIP();

// The request of a toolbar for the control under a point (the toolbar's own coordinates): the
// control's tooltip text and rectangle, and the placement by the toolbar's field: below for the
// top area, floating toolbars and window toolbars, above for the bottom area, right of the
// control for the left area, left of it for the right area. False when there is none.
bool TOOLTIPforToolbar(toolwindow& toolbar, qpoint p, TOOLTIPrequest& out);
// Prepares the tip for a request a field answered (isToolbar: the field is a toolbar); answers
// whether one is wanted.
bool TOOLTIPprepare(const TOOLTIPrequest& request, bool isToolbar);
// The rectangle of a tip w x h for the request, kept inside the free area.
qrect TOOLTIPplace(const TOOLTIPrequest& request, int32_t w, int32_t h, const qrect& free);
// Shows the prepared tip (frame client and free area given); false when there is no text.
bool TOOLTIPshow(const qrect& frameClient, const qrect& free);
void TOOLTIPhide(bool keepRect);
// Key and button presses and window moves hide the tip (keeping its rectangle): answers 0 for
// those messages, non-zero for others.
int TOOLTIPcancelOn(uint32_t message);
void TOOLTIPreset();
