// os/scrollbar: the scroll bars a window shows in its non-client area when
// its style has the horizontal or vertical scroll bar bit. Each bar keeps a
// range (minimum, maximum), a page and a position; the position stays within
// [minimum, maximum - max(page - 1, 0)]. Whether a bar shows is the style's
// business alone: setting a range never shows or hides one. A bar whose range
// leaves nothing to scroll is drawn disabled and does not track. Pressing a
// bar (default handling of the non-client button message) tracks the mouse
// and sends the window its scroll message (horizontal 0x114, vertical 0x115)
// with a scroll code in the low word and, for the thumb codes, the position
// in the high word; arrows and the channel repeat while held, and every
// press ends with the end-scroll code.
#pragma once
#include <cstdint>

#include "os/message.h"

namespace os {

namespace bar {
inline constexpr int horz = 0, vert = 1;
}
// Scroll codes.
namespace sb {
inline constexpr uint32_t lineUp = 0, lineDown = 1, pageUp = 2, pageDown = 3, thumbPosition = 4, thumbTrack = 5,
                          top = 6, bottom = 7, endScroll = 8;
}
// Mask bits of ScrollInfo.
namespace sif {
inline constexpr uint32_t range = 0x1, page = 0x2, pos = 0x4, disableNoScroll = 0x8, trackPos = 0x10, all = 0x17;
}

struct ScrollInfo {
    uint32_t mask = sif::all;
    int32_t min = 0, max = 0;
    int32_t page = 0;
    int32_t pos = 0;
    int32_t trackPos = 0;  // read only: the thumb's place while it is dragged
};

// Sets the parts named by the mask; answers the (clamped) position.
int32_t scrollSetInfo(Win win, int which, const ScrollInfo& info, bool redraw);
bool scrollGetInfo(Win win, int which, ScrollInfo& out);
int32_t scrollSetPos(Win win, int which, int32_t pos, bool redraw);  // the previous position
int32_t scrollGetPos(Win win, int which);
bool scrollSetRange(Win win, int which, int32_t min, int32_t max, bool redraw);
// Shows or hides a bar (the style bit) and recomputes the client area.
bool scrollShow(Win win, int which, bool show);
// Step lengths of a press: the first repeat comes after delayMs, then every repeatMs.
inline constexpr uint32_t kScrollDelayMs = 400, kScrollRepeatMs = 50;

}  // namespace os
