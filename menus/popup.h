// menus/popup: menus on the screen. A menu opens as a popup window of the program's own (on the
// headless display and on X11 alike) and is tracked in a loop of its own until a line is chosen
// or the menu is left; a menu too tall for the screen opens as a scrolling list instead. The
// frame's menu bar is drawn and pressed through the window system's menu bar hooks.
//
// While a popup is tracked a second one is refused. Mouse and key input go to the tracker
// whatever window they were meant for: moves and the left button choose among the open levels,
// Up and Down move the highlight, Right and Left open and close cascades (and step to the next
// or previous bar menu at the first level), Enter or Space chooses, Escape leaves a level.
#pragma once

#include <cstdint>

#include "menus/menu.h"
#include "os/dc.h"
#include "os/message.h"
#include "os/region.h"

// The estimated height of a menu (21 per line, 17 less per separator, plus 1).
int32_t MENUestimatedHeight(const qmenu& m);
// Whether a menu at this screen height opens as the scrolling list.
bool MENUopensAsList(const qmenu& m, int32_t screenHeight);

// Shows a menu at a point (client coordinates of win; win 0 or 1: the screen) and answers the
// command object of the chosen line, or null. exclusion (screen coordinates) is where a click
// counts as "clicked again" (clickedAgain is then set).
qevent* MENUtrackPopup(qmenuref ref, bool offsetByWindowHeight, int32_t x, int32_t y, os::Win win,
                       const os::Rect* exclusion = nullptr, bool forField = false, bool* clickedAgain = nullptr);
// Shows a menu with one of its corners at a screen point (kept on the screen) and answers the
// command object of the chosen line, or null.
qevent* MENUtrackPopupAt(qmenuref ref, const MENUplace& place);
// A menu made for one choice: shown at the point as MENUtrackPopup does, then cleared, released
// and collected. The chosen line's command, 0 when none was chosen.
int32_t MENUtrackCommand(qmenuref& ref, int32_t x, int32_t y, os::Win win);
int32_t MENUtrackCommandAt(qmenuref& ref, const MENUplace& place);
// A menu made for one choice, shown as MENUtrackPopup shows it, then cleared and released; its
// chosen line runs after the events waiting. Answers whether a line was chosen.
bool MENUtrackAndQueue(qmenuref& ref, int32_t x, int32_t y, os::Win win);
// A chosen line's command runs after the events waiting (dropped when there is no queue);
// answers whether there was one.
bool MENUqueueChosen(qevent* chosen);
// The menu of a title of a window's own menu bar, below the title (client coordinates of win):
// as a bar's menu, Left and Right at its first level end it with step -1 or 1 (Right on a line
// with a submenu opens that instead). Opened from the keys, its first line is highlighted.
// Answers the command object of the chosen line, or null.
qevent* MENUtrackTitle(qmenuref ref, os::Win win, const os::Rect& title, int& step, bool fromKeys);
// Below a rectangle of a window (client coordinates), or above it when it does not fit below.
qevent* MENUpopupAtRect(qmenuref ref, os::Win win, const os::Rect& rect);
// The popup of a field's button: below the field's rectangle (client coordinates of win; win 0
// or 1: the screen) when it fits there, else from its top edge, in the arrow cursor, a list
// window placed for a field. A click in the exclusion rectangle (the same coordinates) that
// closes it unchosen sets clickedAgain, so
// that the field can close its popup instead of opening it again. The chosen line's command
// object, or null.
qevent* MENUpopupForField(qmenuref ref, os::Win win, const os::Rect& field, const os::Rect& exclusion,
                          bool* clickedAgain = nullptr);
bool MENUpopupShown();
// Closes the popup being tracked with nothing chosen (nothing when none is).
void MENUcancelPopup();
// The popup windows open now, from the first level (for tests and pictures).
int MENUpopupLevels();
os::Win MENUpopupWindow(int level);
int MENUpopupHot(int level);  // the highlighted line, 0 when none

// The menu bars of the frame and of windows, as the window system asks for them: the height, the
// painting, and a press on a title, which opens its menu and runs the command of the chosen line.
int32_t MENUbarHeight(os::Win win, int32_t width);
void MENUpaintBar(os::Win win, os::Dc& dc, const os::Rect& bar);
void MENUpressBar(os::Win win, os::Point screen, uint32_t msgId);
// The frame asks whether it gets a bar: the menu layer draws one.
bool MENUframeHasBar();
// Draws the bar again in every window that shows it.
void MENUredrawBars();
// The rectangle of a bar title in screen coordinates of the window's bar (false when none).
bool MENUbarTitleRect(os::Win win, int index, os::Rect& out);

// A window object's system menu as a popup at a screen point: the system command of the chosen
// line, 0 when none.
struct WOBmenuLine;
uint32_t MENUtrackSystemMenu(os::Win window, const std::vector<WOBmenuLine>& lines, os::Point screen);
