// guilib/wndpaint: painting the library's windows, invalidation and redrawing, and scrolling.
//
// A transparent window is painted with its parent: invalidating it invalidates the same area of
// the parent, and transparent children under an invalidated area are invalidated with it.
#pragma once

#include <cstdint>

#include "guilib/regions.h"
#include "guilib/wndproc.h"
#include "os/dc.h"

namespace klpw {

struct WNDpaintStruct {
    os::Dc* dc = nullptr;
    bool erase = false;
    qrect rect;  // exclusive: right and bottom one past
    bool restore = false, incUpdate = false;
};

// Flags of WNDredrawWindow.
enum eWNDredraw : std::uint32_t {
    eWNDredrawFrameAlso = 0x01,
    eWNDredrawErase = 0x04,
    eWNDredrawAllChildren = 0x08,
    eWNDredrawLater = 0x10,      // invalidate without updating now
    eWNDredrawFrameNow = 0x20,   // the frame, now, without invalidating
};

// Painting a child into its parent's device context: the child's client area is drawn through
// the parent's context, moved to the child's origin and clipped to what is to be painted.
struct WNDchildPaintRecord {
    std::uintptr_t words[2] = {};  // the caller's
    os::Dc* dc = nullptr;
    GUIwindow child = 0;
    os::Point savedOrigin;
    os::Region clip;  // what to paint, in the child's coordinates
    qrect childRect, clipRect;  // in the parent's drawing coordinates
    os::Region savedClip;  // the context's own clip, given back at the end
    bool hadClip = false;
};

// Null when nothing of the child meets the clip (a record given in is then left as it was).
WNDchildPaintRecord* WNDchildPaintBegin(WNDchildPaintRecord* record, std::uintptr_t word, os::Dc* dc,
                                        GUIwindow child, const qrect* childRect, const qrect* clip);
void WNDchildPaintEnd(WNDchildPaintRecord* record);

WNDprocClass* WNDbeginPaint(GUIwindow win, WNDpaintStruct* ps);
void WNDendPaint(GUIwindow win, WNDpaintStruct* ps);
os::Dc* WNDstartDraw(GUIwindow win);
void WNDendDraw(GUIwindow win, os::Dc* dc);

void WNDupdateWindow(GUIwindow win);
void WNDupdateWindowCO(GUIwindow win, std::uint32_t ids);
void WNDredrawWindow(GUIwindow win, const qrect* r, const qrgn* rgn, std::uint32_t flags);
void WNDredrawWindowCO(GUIwindow win, const qrect* r, const qrgn* rgn, std::uint32_t flags, std::int32_t unused);
void WNDgetUpdateRgn(GUIwindow win, qrgn* rgn);
void WNDinvalidateRect(GUIwindow win, const qrect* r);
void WNDinvalidateRgn(GUIwindow win, const qrgn* rgn);
void WNDinvalidateFrame(GUIwindow win);
// Off: drawing of a visible window is suspended (remembered in its record); on: it goes on.
void WNDsetRedraw(GUIwindow win, bool on);
bool WNDpaintInProgress();

// Bars: 0 horizontal, 1 vertical. The 4096 and 8192 components have no bars of their own.
void WNDsetScrollRange(GUIwindow win, int bar, std::int32_t min, std::int32_t max, std::int32_t page, bool redraw);
void WNDsetScrollPos(GUIwindow win, int bar, std::int32_t pos, bool redraw);
void WNDgetScrollRange(GUIwindow win, int bar, std::int32_t& min, std::int32_t& max, std::int32_t& page);
void WNDgetScrollPos(GUIwindow win, int bar, std::int32_t& pos);
// Scrolls the client area and the children, then updates; the 0x8000 component takes its
// parent's 4096 strip along by dx and its 8192 strip by dy.
void WNDscrollWindow(GUIwindow win, std::int32_t dx, std::int32_t dy);

}  // namespace klpw
