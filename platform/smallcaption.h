// platform/smallcaption: the frame of windows with a caption lower than the standard one and a
// close box at its left end: where the client area lies and what a point hits. This platform
// draws every window in the new look, where palettes take the system's own small caption, so
// only the measures are kept; and the decimal scaling that number formats share.
#pragma once
#include <cstdint>

#include "os/window.h"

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
