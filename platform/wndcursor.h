// platform/wndcursor: the mouse cursor as one number, the cursor type. Types 0 to 27 name the
// standard cursors (26 changes nothing); a cursor handle is passed as the type that
// WNDcursorTypeOfHandle gives it, so a handle is never taken for a standard type, whatever its
// value. The cursor lock freezes the cursor while a window edge is dragged; a can-set-cursor
// procedure may veto every change. A layer window has a cursor type of its own and, with 0,
// takes its nearest layer ancestor's. UI thread.
#pragma once
#include <cstdint>

#include "os/message.h"
#include "os/objects.h"

inline constexpr uint32_t WNDcursorArrow = 1, WNDcursorText = 2, WNDcursorWait = 3, WNDcursorSizeNWSE = 8,
                          WNDcursorNone = 26, WNDcursorLast = 27;
// Types of cursor handles: from this number up.
inline constexpr uint32_t WNDcursorHandleFirst = 0x10000;

uint32_t WNDsetCursorType(uint32_t type);  // answers the previous type
uint32_t WNDgetCursorType();
// The cursor of a hit code over a window (1 client: the window's own type or an ancestor's; 17
// grow box: 8; else 0): answers the previous type, 0 when nothing was done.
uint32_t WNDsetCursorForType(os::Win win, int16_t hit);
void WNDsetWindowCursor(os::Win win, uint32_t type);
uint32_t WNDgetWindowCursor(os::Win win);
// The type that stands for a cursor handle (0 for a handle that is no cursor or icon).
uint32_t WNDcursorTypeOfHandle(os::Handle cursor);
// Selectors 0x50000 to 0x5FFFF: the system cursor size (high word the width with bit 15 set,
// low word the height). Selector 0x60000 (WNDosEmbedSite): the display's embedding site over the
// window's client area, in which another toolkit shows its own window (false without one). Any
// other selector, or no out value: false, out untouched.
inline constexpr uint32_t WNDosEmbedSite = 0x60000;
bool WNDgetOS(os::Win win, uint32_t selector, uint32_t* out);

// The procedure that may veto a change of cursor type (it answers 0 to keep the cursor); null:
// every change is made. The core start-up installs BASEcanSetCursor; answers the previous one.
using WNDcursorVeto = uint8_t (*)();
WNDcursorVeto WNDsetCanSetCursorProc(WNDcursorVeto proc);

void WNDsetCursorLock(bool on);
bool WNDcursorLocked();
// The shape the display was last given (os::cursorShape) for a type.
intptr_t WNDcursorShapeOfType(uint32_t type);
