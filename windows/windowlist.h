// The windows the Window menu offers: every visible window object with a title, in the shell's
// order (front first), each named by one title rule, and bringing one of them to the front when
// its line (application command 8500 plus its place minus one) is chosen.
//
// Title rule: the class browser's own title in its text 15023; the window's own title; for a
// design window without one, its class in the design text of its kind; for a window instance's
// window without one, the name of its instance. A window that has none of these is never offered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct xwnd;

// The Window menu's lines: at most nine windows, commands 8500 to 8508; command 8509 is the line
// that opens the list of all windows.
inline constexpr int WINMENUmaxLines = 9;
inline constexpr int32_t WINMENUfirstCommand = 8500;
inline constexpr int32_t WINMENUlistCommand = 8509;
inline constexpr int32_t WINMENUlastCommand = 8520;
// The window id of the window list, which lists itself nowhere.
inline constexpr int32_t WINLISTwindowId = 6004;
// The top field kind of the class browser's window.
inline constexpr int WINkindClassBrowser = 1500;

// The title the Window menu shows for a window object (empty: not offered).
void WINMENUtitle(xwnd* object, std::string& title);
// The windows offered, in order.
std::vector<xwnd*> WINMENUwindows();
// Brings the (command - 8499)-th offered window to the front: 0 when it acted, 1 after a beep
// (no such window, or a command that names none). fromList: chosen in the window list.
int WINMENUselect(int32_t command, bool fromList);
