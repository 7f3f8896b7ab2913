// os/caret: the one text caret of the process. A window creates it (which
// destroys any other), places it in its client coordinates and shows it.
// Hiding counts: each caretHide needs a caretShow to undo it, and a new
// caret starts hidden once. The headless display draws a shown caret
// (inverted) only into composed screen pictures, never into window pixels.
#pragma once
#include <cstdint>

#include "os/message.h"
#include "os/region.h"

namespace os {

bool caretCreate(Win win, int32_t width, int32_t height);
bool caretDestroy();
bool caretShow(Win win);  // win: 0 or the owner
bool caretHide(Win win);
bool caretSetPos(Point client);
bool caretGetPos(Point& out);
Win caretOwner();
bool caretIsShown();  // created, not hidden, owner visible
Rect caretRect();     // client coordinates of the owner; empty without caret

}  // namespace os
