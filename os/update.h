// os/update: update regions, paint messages and device contexts of windows.
// Each window keeps an update region (client coordinates) and two flags:
// its background still wants erasing, its non-client area wants painting.
// A visible window with something to update gets a paint message when its
// thread's queue is otherwise empty (parents before children, and siblings
// from the back to the front, so a transparent window paints over what lies
// beneath it). paintBegin hands out a context clipped to the update region
// and clears it, after sending the non-client paint and erase messages that
// are due. Invalidating a window also invalidates its children when the
// window has no clip-children style (or when asked to), since its painting
// would cover them. Hidden windows collect nothing.
// A window's context draws into its top-level window's pixels at the window's
// place, limited to its visible region: its own rectangle within every
// ancestor's client area, less the siblings in front of it (for windows with
// the clip-siblings style) and its children (clip-children style); windows
// with the transparent extended style never cut into others.
#pragma once
#include <cstdint>

#include "os/dc.h"
#include "os/message.h"
#include "os/region.h"

namespace os {

// Flags of winRedraw.
namespace redraw {
inline constexpr uint32_t invalidate = 0x1, internalPaint = 0x2, erase = 0x4, validate = 0x8, noInternalPaint = 0x10,
                          noErase = 0x20, noChildren = 0x40, allChildren = 0x80, updateNow = 0x100, eraseNow = 0x200,
                          frame = 0x400, noFrame = 0x800;
}

// Flags of winScroll.
namespace scroll {
inline constexpr uint32_t children = 0x1, invalidate = 0x2, erase = 0x4;
}

struct PaintInfo {
    Dc* dc = nullptr;
    bool erase = false;  // true when the erase message was not answered (the background is still to do)
    Rect rect;           // bounding box of the painted area, client coordinates
};

// Rectangles and regions are in client coordinates; null means the whole client area.
bool winInvalidateRect(Win win, const Rect* r, bool erase);
bool winInvalidateRgn(Win win, const Region* rgn, bool erase);
bool winValidateRect(Win win, const Rect* r);
bool winValidateRgn(Win win, const Region* rgn);
bool winRedraw(Win win, const Rect* r, const Region* rgn, uint32_t flags);
// Sends the paint message now when the window has something to update.
bool winUpdate(Win win);
// The update region's box / the region itself; with erase the pending erase is done now.
bool winUpdateRect(Win win, Rect* out, bool erase);
int winUpdateRgn(Win win, Region& out, bool erase);  // RegionKind

Dc* paintBegin(Win win, PaintInfo& info);
bool paintEnd(Win win, PaintInfo& info);

// Contexts of the client area and of the whole window; give them back with
// winReleaseDc (a window's contexts go away with the window). Window 0 gives
// a context on a picture of the whole screen, taken now: it reads what the
// screen shows, and what is drawn on it shows nowhere.
Dc* winGetDc(Win win);
Dc* winGetWindowDc(Win win);
bool winReleaseDc(Win win, Dc* dc);
// The window a context of winGetDc, winGetWindowDc or paintBegin belongs to; 0 for any other.
Win winFromDc(const Dc* dc);
// The visible region of a window (client or whole), in its client or window coordinates.
Region winVisibleRegion(Win win, bool clientArea);

// Scrolls a window's client area (or r within it) by dx, dy: moves the pixels,
// moves the update region, optionally moves the children, and reports (and with
// scroll::invalidate marks) the uncovered area. Answers a RegionKind.
int winScroll(Win win, int32_t dx, int32_t dy, const Rect* r, const Rect* clip, Region* updateOut, Rect* updateRectOut,
              uint32_t flags);

// Asks the windows to redraw themselves (the display's job on its own)
// by invalidating every visible window with erase and frame.
void winRedrawAll();

}  // namespace os
