// os/embed: embedding sites, windows of the display in which another toolkit shows a window of
// its own over a window's client area (see embed.cpp).
#pragma once

#include <cstdint>

#include "os/message.h"

namespace os {

// The display's embedding site over the window's client area (an X window on X11); 0 without a
// display that has them. Asked again, the same site; it goes with the window.
uint32_t winEmbedSite(Win win);

}  // namespace os
