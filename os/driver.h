// os/driver: the seam between the window system and a display that shows
// it, for the os/ sources only. Without a driver the display is headless:
// windows live in their surfaces and nothing else sees them. A driver shows
// the top-level windows elsewhere and feeds back what happens there.
// The window system keeps no driver state of its own: it records what was
// drawn (the damage of each top-level window) and every message wait calls
// sync and pump, so the driver compares the windows with what it shows and
// catches up, from the thread that owns them.
// Lock order: a driver may take the window system's mutex while holding its
// own, never the other way round; sync and pump are called with neither held.
#pragma once
#include <memory>

#include "os/message.h"
#include "os/region.h"

namespace os::detail {

struct ThreadQ;

class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;
    virtual const char* name() const = 0;
    // A descriptor the message wait watches: readable when events wait (-1: none).
    virtual int fd() = 0;
    // Reads the waiting events and turns them into input and window changes.
    // Any thread; may call window procedures.
    virtual void pump() = 0;
    // Shows the calling thread's top-level windows as they are now: places,
    // titles, visibility, stacking, focus, cursor and the damaged pixels.
    virtual void sync(ThreadQ* q) = 0;
    virtual void beep() = 0;
    // The device cursor moved by the program.
    virtual void warpPointer(Point screen) = 0;
    // Shows a top-level window inside a window of another program on the same display (its
    // number there); where that window is on the screen in screen. False when it cannot.
    virtual bool embed(Win topLevel, uint32_t foreign, Rect& screen)
    {
        (void)topLevel, (void)foreign, (void)screen;
        return false;
    }
    // An embedding site: a window of the display over a window's client area, in which another
    // toolkit shows a window of its own; it follows the window's place, size and visibility and
    // goes with it. 0 when the display has none (headless).
    virtual uint32_t embedSite(Win win)
    {
        (void)win;
        return 0;
    }
};

// The driver in use (null: headless). Holding the answer keeps it alive.
std::shared_ptr<DisplayDriver> displayDriver();
// True when a driver is in use; cheap enough for every wait.
bool displayHasDriver();
// Installs a driver (null: back to headless) and answers the one it replaces.
std::shared_ptr<DisplayDriver> displaySetDriver(std::shared_ptr<DisplayDriver> d);
// The work area the driver reports (empty: the whole screen).
void displaySetWorkArea(const Rect& area);
// The caret as drawn on the screen (screen coordinates; empty when hidden).
Region caretScreenArea();

}  // namespace os::detail
