// What the window system asks of the layers above it: the menu bar in a window's non-client area,
// below the caption. The window system only reserves the strip and reports it to hit testing
// (hit::menu); the menu layer answers how high the bar is, paints it and takes presses on it
// (menus/provides.cpp). Members run on the window's thread with no window-system lock held.
//
// The layers above fill the table at start-up (app/startup.cpp calls the providers in layer
// order; tests register fakes); afterwards it is only read. An empty member means no menu layer:
// no window has a bar.
#pragma once

#include <cstdint>
#include <functional>

#include "os/dc.h"
#include "os/message.h"
#include "os/region.h"

namespace os {

struct Services {
    // From menus/ (the frame's and windows' menu bars)
    // The bar's height for a window of a width; 0: no bar.
    std::function<int32_t(Win win, int32_t width)> menuBarHeight;
    // Paints the bar (its rectangle in window coordinates).
    std::function<void(Win win, Dc& dc, const Rect& bar)> paintMenuBar;
    // A non-client button message on the bar at a screen point.
    std::function<void(Win win, Point screen, uint32_t msgId)> pressMenuBar;
};
const Services& serviceTable();
void setServices(Services services);

}  // namespace os
