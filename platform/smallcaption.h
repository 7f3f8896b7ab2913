// platform/smallcaption: the frame of windows with a caption lower than the standard one and a
// close box at its left end instead of the system menu: where the client area lies, what a point
// hits, how the caption is painted, and the small system menu whose commands become system
// commands. A window procedure routes its non-client messages here (SCFnonClientMessage); the
// window object's kind says whether there is a close box and whether the window may be sized.
// And the decimal scaling that number formats share. UI thread only.
#pragma once
#include <cstdint>

#include "os/window.h"

namespace os {
class Dc;
}

// The menu commands of the small system menu and their texts (481 close, 482 move, 483 size).
inline constexpr int SCFcloseText = 481, SCFmoveText = 482, SCFsizeText = 483, SCFfaceText = 480;

// The client rectangle of a window rectangle (right and bottom exclusive): without a sizing
// frame inset by the border at the left, right and bottom and by caption height + border at
// the top; with one the caption height is added at the top of the system frame's inset.
os::Rect SCFclientRect(const os::Rect& window, bool thickFrame, int32_t captionHeight, int32_t border,
                       int32_t frame);
// The hit-test code of a screen point: the system menu box (the first caption-height pixels of
// the caption with a close box), the caption, and for a window without a sizing frame its
// border, client and nowhere; -1 for a sizable window outside the caption (the system answers).
int SCFhitTest(const os::Rect& window, os::Point screen, bool thickFrame, bool closeBox, int32_t captionHeight,
               int32_t border, int32_t frame);
// The value with its decimal point moved: value x 10^(a - b); 0, and a equal to b, unchanged.
double SCFscaleDecimals(double value, int a, int b);

// The window's rectangle, relative to the window or on the screen, inset by the sizing frame for
// a sizable window.
os::Rect SCFwindowRect(os::Win win, bool thickFrame, bool screen);
// Paints the caption band (active or not) with its close box and title on the window's context.
void SCFpaintCaption(os::Win win, os::Dc& dc, bool active, bool thickFrame);
// The hit code of a screen point from the window's own measures; false when the system answers.
bool SCFhitTest(os::Win win, int32_t x, int32_t y, bool thickFrame, int& code);
// The small system menu at the window's client origin: move, size (when it may be sized) and
// close; the chosen one comes back to the window as a menu command.
void SCFshowMenu(os::Win win);
// Whether a command of the small menu was chosen (cleared when the menu opens and closes).
bool SCFmenuChosen();
// Answers a non-client message of a small-caption window, or passes it to the default window
// procedure.
intptr_t SCFnonClientMessage(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);
