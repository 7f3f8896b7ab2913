// guilib/wndsmall: small window operations: child windows made the old way, a window's component
// by id, the cursor's position and confinement, timers with procedures, the window of a device
// context, and the test that decides which component's border a sizing drag moves.
#pragma once

#include <cstdint>

#include "guilib/borders.h"
#include "guilib/wndcreate.h"
#include "guilib/wndproc.h"
#include "os/dc.h"

namespace klpw {

// An ordinary child (component id 16); unused has no effect.
GUIwindow WNDcreateWindow(GUIwindow parent, std::uint32_t unused, std::uint32_t style, std::uint32_t flags,
                          WNDprocClass* proc, const qrect* r, const WNDborderStruct* border);
// The window's first child with that component id (0 when none).
GUIwindow WNDgetWindowComponent(GUIwindow win, std::uint32_t id);

// Screen coordinates.
void WNDgetCursorPos(qpoint* p);
void WNDsetCursorPos(const qpoint* p);
// Holds the cursor inside the inclusive rectangle; null lets it go.
void WNDclipCursor(const qrect* r);

// A timer procedure gets the window, the timer message, the timer id and the time.
using WNDtimerProc = void (*)(GUIwindow win, std::uint32_t message, std::uintptr_t id, std::uint32_t time);
// Answers the timer's id (0 when it could not start). With a procedure the procedure gets the
// ticks, otherwise the window does.
std::uintptr_t WNDsetTimer(GUIwindow win, std::uintptr_t id, std::uint32_t ms, WNDtimerProc proc);
bool WNDkillTimer(GUIwindow win, std::uintptr_t id);
// The procedure a running timer calls, null when none; the window layer's part.
WNDtimerProc WND_timerProcOf(GUIwindow win, std::uintptr_t id);

// Procedures made for the system are the procedures themselves here; disposing of one does nothing.
// A can-set-cursor procedure answers whether the window's cursor may be set now.
using WNDcanSetCursorProc = bool (*)(GUIwindow win);
WNDtimerProc WNDmakeTimerProc(WNDtimerProc proc, void* data);
void WNDdisposeTimerProc(WNDtimerProc proc);
WNDenumProc WNDmakeEnumWindowsProc(WNDenumProc proc, void* data);
void WNDdisposeEnumWindowsProc(WNDenumProc proc);
WNDcanSetCursorProc WNDmakeCanSetCursorProc(WNDcanSetCursorProc proc, void* data);
void WNDdisposeCanSetCursorProc(WNDcanSetCursorProc proc);

// The window a device context of the window layer belongs to; 0 for other contexts.
GUIwindow WNDwindowFromDC(os::Dc* dc);
// Borders are drawn by the layer itself here: false.
bool WNDisBorderExternal(GUIwindow win, std::int16_t kind);

// Whether the border a sizing drag has met may move: slot holds the window whose component id
// selects the case (and may be handed to the neighbour that lies there, or emptied); set tells
// the direction (set: along the width, against the left and right strips), toggle the side
// (changed as the neighbour's side is taken). True when the slot ends on a window that may be
// resized by dragging its border.
bool WND_componentNeighbour(GUIwindow& slot, bool set, std::uint8_t& toggle);

// A mouse move or left button-down at the screen point, when it lies on the sizing border of the
// window (or of the neighbour component the border belongs to): a move sets the edge's cursor and
// is taken; a button-down after such a move drags the edge until the button is released, within
// the window's tracking sizes, the object told (message 28680) at each step. False when the
// point is not on a border that may move, and for a button-down without the move before it.
bool WNDtrackSizingBorder(GUIwindow win, std::uint32_t message, std::int32_t x, std::int32_t y);
// The border-hover flag (the mouse has moved over a sizing border); the routing clears it.
bool WND_borderHover();
// Set while a sizing border is being dragged: the window system keeps the sizing cursor then,
// so the cursor message goes by the procedure objects.
bool WND_sizingDrag();
void WND_clearBorderHover();
inline constexpr std::uint32_t WNDmsgSized = 28680;
inline constexpr std::uintptr_t WNDcursorSizeHeight = 15, WNDcursorSizeWidth = 16;

}  // namespace klpw
