// os/x11display: the X11 display driver. Once open, every visible top-level
// window shows as an X window (without the desktop's decorations: windows
// draw their own frames), its pixels sent after painting, only where they
// changed; the mouse and keys of a person at that display arrive as device
// input (os/input.h), keys with the characters of the keyboard's own layout
// in the OS character set; moves, resizes, close and minimise requests and
// focus changes made on the desktop reach the windows as the same messages
// our own frame would give. displayStart (os/display.h) picks the driver;
// the functions below open it by name and let tests look at what the X
// server shows.
#pragma once
#include <cstdint>
#include <string>

#include "os/message.h"
#include "os/surface.h"

namespace os {

// Connects to an X server (name as DISPLAY gives it; null: $DISPLAY) and
// makes it the display of the process. False, with the reason in why, when
// it cannot: the display stays as it was.
bool x11Open(const char* name, std::string& why);

// The X window that shows a top-level window; 0 when none (headless, hidden
// so far, or not a top-level window).
uint32_t x11WindowOf(Win topLevel);

// Waits until the X server has handled everything sent to it so far; false
// without an X11 display.
bool x11RoundTrip();

// What the X server shows of a top-level window's X window (a screenshot of
// it); null when it has none.
SurfaceRef x11WindowPicture(Win topLevel);

}  // namespace os
