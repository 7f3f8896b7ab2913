// guilib/wndcreate: creating the library's child windows and components, laying components out
// along their parent's edges, and placing windows.
//
// A component is a child on one of its parent's edges, named by its component id; a parent has
// at most one child of each id, and its layer flags (bits 5-15) record the ids taken. Id 16 is an
// ordinary child, which takes no part in the layout. Rectangles are inclusive.
#pragma once

#include <cstdint>

#include "guilib/wndproc.h"
#include "os/dc.h"
#include "os/window.h"

namespace klpw {

struct WNDborderStruct;

// Component ids.
enum eWNDcomponent : std::uint32_t {
    eWNDcompTop32 = 32,
    eWNDcompTop = 64,
    eWNDcompBottom128 = 128,
    eWNDcompBottom = 256,
    eWNDcompLeft = 512,
    eWNDcompRight = 1024,
    eWNDcompTop2048 = 2048,
    eWNDcompHScrolled = 4096,
    eWNDcompVScrolled = 8192,
    eWNDcompCorner = 0x4000,
    eWNDcompClient = 0x8000,
};
inline constexpr std::uint32_t WNDcomponentBits = 0xFFE0;
inline constexpr GUIwindow WNDhostWindowValue = 1;

GUIwindow WNDcreateChildWindow(GUIwindow parent, std::uint32_t style, std::uint32_t flags, WNDprocClass* proc,
                               const qrect* r, const WNDborderStruct* border);
// An ordinary child (component id 16).
GUIwindow WNDcreateWindow(GUIwindow parent, std::uint32_t style, std::uint32_t flags, WNDprocClass* proc,
                          const qrect* r, const WNDborderStruct* border);
bool WNDdestroyWindow(GUIwindow win);
// Null when the id is taken or no component id; a size of 0 or less takes the id's default.
GUIwindow WNDaddWindowComponent(GUIwindow parent, std::uint32_t id, std::uint32_t style, std::uint32_t flags,
                                WNDprocClass* proc, std::int32_t size, const WNDborderStruct* border);
GUIwindow WNDaddWindowComponent(GUIwindow parent, std::uint32_t id, std::uint32_t style, std::uint32_t flags,
                                WNDprocClass* proc, const qrect* r, const WNDborderStruct* border);
void WNDremoveWindowComponents(GUIwindow parent, std::uint32_t ids);
GUIwindow WNDnextWindowComponent(GUIwindow parent, GUIwindow after, std::uint32_t ids);
void WNDlayoutComponents(GUIwindow win);
// Lays the window out, then moves and sizes its ordinary children by their floating edges (bits
// 0-1: 1 or 2 the right edge, 3 both; bits 2-3: 4 or 8 the bottom edge, 12 both) by dx and dy.
void WNDfloatChildren(GUIwindow win, std::int32_t dx, std::int32_t dy);
// The parent's child of that component id (0 when none).
GUIwindow childWithIdOf(GUIwindow parent, std::uint32_t id);
// The default size of a component id (0 for none).
std::int32_t WNDcomponentDefaultSize(std::uint32_t id);

// Moves a child to another component id (16 makes it ordinary); false when the id is taken, or
// for 0x4000 while neither scrolled strip exists.
bool WNDchangeComponentId(GUIwindow win, std::uint32_t id);

// The system's size-limits record; only the tracking sizes are written.
using WNDminMaxInfo = os::MinMax;
inline constexpr std::int32_t WNDmaxTrackSize = 15000;
// The smallest and largest size the window can be dragged to, from its frame, scroll bars,
// visible children and its parent.
void WNDgetMinMaxInfo(GUIwindow win, WNDminMaxInfo* info);

bool WNDshowWindow(GUIwindow win, int command);
bool WNDmoveWindow(GUIwindow win, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   bool repaint);
// Places the window as the system does, a component kept in its strip; a size change lays the
// parent (for a strip whose thickness changed) and the window out again once it is placed.
bool WNDsetWindowPos(GUIwindow win, GUIwindow after, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height, std::uint32_t flags);
bool WNDsetWindowPosEx(os::WinPos* pos);
// The layout work a placement left for the window's position-changed message.
void WND_runPendingLayout(GUIwindow win);
std::uint32_t WNDgetFloat(GUIwindow win);
void WNDsetFloat(GUIwindow win, std::uint32_t bits);
void WNDsetTopLevelParent(GUIwindow win, GUIwindow parent);
// The parent when it is one of the layer's windows.
GUIwindow WNDgetParent(GUIwindow win);
GUIwindow WNDgetWindow(GUIwindow win, int relation);
// Re-parents a window, carrying its component id and its transparency count along; answers the
// old parent.
GUIwindow WNDsetParent(GUIwindow win, GUIwindow parent);
// Calls back for every descendant until the callback answers false.
using WNDenumProc = bool (*)(GUIwindow win, std::intptr_t value);
bool WNDenumChildWindows(GUIwindow win, WNDenumProc callback, std::intptr_t value);
// The window origin of a device context.
void WNDgetWindowOrg(os::Dc* dc, std::int32_t* x, std::int32_t* y);
// Value 1 stands for the host window.
void WNDmapWindowPoint(GUIwindow from, GUIwindow to, qpoint* p);
void WNDmapWindowRect(GUIwindow from, GUIwindow to, qrect* r);
// Null stands for the desktop.
void WNDgetWindowRect(GUIwindow win, qrect* r);
void WNDgetClientRect(GUIwindow win, qrect* r);
bool WNDisWindowVisible(GUIwindow win);
bool WNDbringWindowToTop(GUIwindow win);
// Waits by the tick count, handling no messages; nothing for 0, a negative time or one that
// would overflow the tick count.
void WNDdelay(std::int32_t ms);
// Codes 0x50000 to 0x5FFFF: the system cursor size (width with bit 15 set, high word; height).
bool WNDgetOS(GUIwindow win, std::uint32_t code, std::uint32_t* out);

}  // namespace klpw
