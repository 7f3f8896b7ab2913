// os/embed: windows shared with other programs through the desktop's embedding protocol, both
// ways: a top-level window of ours shown inside a window of another program, and embedding sites,
// windows of the display in which another toolkit shows a window of its own over a window's
// client area (see embed.cpp).
#pragma once

#include <cstdint>

#include "os/message.h"

namespace os {

// Shows the window inside the other program's window (the number the display knows it by),
// filling it and following its size and place, as the desktop's embedding protocol has it; the
// window is asked to close when that window goes. False on the headless display or when there
// is no such window.
bool displayEmbed(Win topLevel, uint32_t foreignWindow);

// The display's embedding site over the window's client area (an X window on X11); 0 without a
// display that has them. Asked again, the same site; it goes with the window.
uint32_t winEmbedSite(Win win);

}  // namespace os
