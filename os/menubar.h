// os/menubar: room for a menu bar in a window's non-client area, below the caption. The window
// system reserves the strip and reports it to hit testing (hit::menu); the menu layer answers for
// it through the services (os/services.h).
#pragma once
#include <cstdint>
#include <functional>

#include "os/dc.h"
#include "os/message.h"
#include "os/region.h"

namespace os {

// A caption button drawn as the window system draws its own (face and glyph) into a rectangle:
// kind is hit::close, hit::minButton, hit::maxButton, hit::help, or captionRestore for the
// restore glyph of a maximised window; a bar that carries a maximised child's buttons uses it.
inline constexpr int captionRestore = 100;
void drawCaptionButton(Dc& dc, const Rect& r, int kind, bool pressed);
// Gives a window a menu bar (or takes it away) and recomputes its client area.
bool winSetMenuBar(Win win, bool on);
bool winHasMenuBar(Win win);

}  // namespace os
