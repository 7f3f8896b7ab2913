// os/drop: files dropped on a window from another program. The display
// driver keeps what was dropped under a number and posts msg::dropFiles to
// the window that takes files at the drop point (wp: that number, lp: 0);
// the window reads the names and the point, then finishes the drop, which
// forgets it. Any thread may use these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "os/message.h"
#include "os/region.h"

namespace os {

// Keeps a drop: the point in the target's client coordinates and the file names in the OS
// character set. Answers its number (never 0).
uint32_t dropAdd(Point at, std::vector<std::string> files);
// False when the number names no drop (never kept or finished).
bool dropGet(uint32_t drop, Point& at, std::vector<std::string>& files);
void dropFinish(uint32_t drop);
// The window that takes files dropped at a screen point: the window there with the
// accept-files style, or its nearest parent that has it; 0 when none does.
Win dropTarget(Point screen);

// Text dropped from other programs goes to windows that said they take it (none at first): a
// drop holding one text (OS character set, CR LF line ends) instead of file names.
void dropTakeText(Win win, bool on);
Win dropTextTarget(Point screen);
uint32_t dropAddText(Point at, std::string text);
bool dropIsText(uint32_t drop);

}  // namespace os
