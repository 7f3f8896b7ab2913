// platform/wndcomponents: the components a layer window places around its client area (bars
// along the edges, the two rulers, the corner box where they meet and the main pane that takes
// the rest), the floating of plain children when their parent changes size, the size grip, the
// minimum and maximum tracking size, and the dragging of the edges between components.
//
// A window has at most one component of each kind, and the kinds it has are bits of its flags.
// Component kinds and their default thickness in pixels:
//   top: 32 (the menu bar height + 2), 64 (30), 2048 (20), 4096 the horizontal ruler (20);
//   bottom: 128 (20), 256 (30); left: 512 (30), 8192 the vertical ruler (20); right: 1024 (30);
//   0x4000 the corner box (20); 0x8000 the main pane (50).
// A plain child (kind 16) floats by the low four bits of its flags: 1 or 2 its right edge follows
// the parent's width change (2 also holds up the parent's minimum width), 3 it moves
// horizontally; 4, 8 and 0xC likewise for the bottom edge and the height.
// UI thread only.
#pragma once
#include <cstdint>

#include "os/message.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/wnd.h"

// Component kinds.
enum : uint32_t {
    WNDcompMenuBar = 32,
    WNDcompTop = 64,
    WNDcompBottom = 128,
    WNDcompStatus = 256,
    WNDcompLeft = 512,
    WNDcompRight = 1024,
    WNDcompTopBar = 2048,
    WNDcompHorzRuler = 4096,
    WNDcompVertRuler = 8192,
    WNDcompCornerBox = 0x4000,
    WNDcompMainPane = 0x8000,
    WNDcompPlain = 16,
};

// The system's size limits record, of which the layer fills the minimum and maximum tracking
// size.
struct WNDminMaxInfo {
    qpoint reserved, maxSize, maxPosition, minTrackSize, maxTrackSize;
};

// Null when the window has a component of the kind already, or the kind is none of the table.
// A thickness below 1 is the kind's default.
os::Win WNDaddWindowComponent(os::Win win, uint32_t kind, uint32_t style, uint32_t flags, WNDprocClass* proc,
                              int32_t thickness, const WNDborderStruct* border);
// A right left of the left (or a bottom above the top) takes the default thickness on that side.
os::Win WNDaddWindowComponent(os::Win win, uint32_t kind, uint32_t style, uint32_t flags, WNDprocClass* proc,
                              const qrect* r, const WNDborderStruct* border);
void WNDremoveWindowComponents(os::Win win, uint32_t kinds);
// The next child after `after` (null: from the first) whose kind has a bit in kinds.
os::Win WNDnextWindowComponent(os::Win win, os::Win after, uint32_t kinds);
uint8_t WNDchangeComponentId(os::Win win, uint32_t kind);
void WNDlayoutComponents(os::Win win);
// The window that places bars around a client window, which is its main pane: a window whose
// fields are laid out from its top left keeps them clear of its menu bar, docking areas and
// status bar this way. The host takes the client's place in its parent the first time it is
// asked for; a client that has one already answers it.
os::Win WNDcomponentHost(os::Win client);
// The host of a client window, or the client itself while it has none.
os::Win WNDcomponentHostOf(os::Win client);

uint32_t WNDgetFloat(os::Win win);
void WNDsetFloat(os::Win win, uint32_t bits);
// After the window's size changed by dx, dy: lays its components out and floats its children.
void WNDfloatChildren(os::Win win, int32_t dx, int32_t dy);

void WNDgetMinMaxInfo(os::Win win, WNDminMaxInfo* info);
// The size grip rectangle in client coordinates; true when the grip lies in the client area.
uint8_t WNDgetGrowBoxRect(os::Win win, qrect* r);
// Whose edge the cursor is on when an edge drag starts: the window may be replaced by a
// neighbouring component (leading then reversed). True when a window remains that may be
// resized by dragging (flag 0x80000).
uint8_t WNDfindResizeEdge(os::Win& win, uint8_t horizontal, uint8_t& leading);

// The size of the size-box glyph the grip is drawn from.
inline constexpr int32_t WNDsizeBoxWidth = 16, WNDsizeBoxHeight = 16;

// The generic window procedure's share: the hit test, the grip drawn after a paint (client 1)
// or a non-client paint (client 0), and the edge check of mouse messages (true: taken).
intptr_t WND_componentHitTest(os::Win win, intptr_t lp);
void WND_paintSizeGrip(os::Win win, bool client);
bool WND_edgeMouse(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);
// The layer's tracking sizes into the system's record of the size limits message.
void WND_fillMinMax(os::Win win, os::MinMax* mm);
// A caller moving or sizing a component keeps what its kind holds fixed.
void WND_componentFixedSides(os::Win win, int32_t& x, int32_t& y, int32_t& width, int32_t& height);
