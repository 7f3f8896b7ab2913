// os/menubar: room for a menu bar in a window's non-client area, below the
// caption. The window system only reserves the strip and reports it to hit
// testing (hit::menu); the code that owns menus registers these hooks to say
// how high the bar is, to paint it and to take presses on it. Hooks run on
// the window's thread with no window-system lock held.
#pragma once
#include <cstdint>
#include <functional>

#include "os/dc.h"
#include "os/message.h"
#include "os/region.h"

namespace os {

struct MenuBarHooks {
    std::function<int32_t(Win win, int32_t width)> height;             // 0: no bar
    std::function<void(Win win, Dc& dc, const Rect& bar)> paint;       // bar in window coordinates
    std::function<void(Win win, Point screen, uint32_t msgId)> press;  // a non-client button message on the bar
};

void menuBarSetHooks(MenuBarHooks hooks);
// A caption button drawn as the window system draws its own (face and glyph) into a rectangle:
// kind is hit::close, hit::minButton, hit::maxButton, hit::help, or captionRestore for the
// restore glyph of a maximised window; a bar that carries a maximised child's buttons uses it.
inline constexpr int captionRestore = 100;
void drawCaptionButton(Dc& dc, const Rect& r, int kind, bool pressed);
// Gives a window a menu bar (or takes it away) and recomputes its client area.
bool winSetMenuBar(Win win, bool on);
bool winHasMenuBar(Win win);

}  // namespace os
