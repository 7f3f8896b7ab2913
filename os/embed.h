// os/embed: a top-level window shown inside a window of another program on the display.
#pragma once
#include <cstdint>

#include "os/message.h"

namespace os {

// Shows the window inside the other program's window (the number the display knows it by),
// filling it and following its size and place, as the desktop's embedding protocol has it; the
// window is asked to close when that window goes. False on the headless display or when there
// is no such window.
bool displayEmbed(Win topLevel, uint32_t foreignWindow);

}  // namespace os
