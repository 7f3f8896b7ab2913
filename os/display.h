// os/display: the display the windows live on. Every top-level window keeps
// its pixels in memory (its surface); the screen is composed from them on
// demand, and any window or screen area can be saved as PNG. That is the
// whole of the headless display, which every process starts with. The X11
// driver (os/x11display.h) also shows each top-level window as an X window
// and feeds back the mouse and keys of a person at that display.
// The display also holds what belongs to it as a whole: its size, the system
// metrics and colours the default window drawing uses, and the mouse cursor
// shape. Metric and colour numbers follow the numbering callers pass.
#pragma once
#include <cstdint>
#include <string>

#include "os/color.h"
#include "os/message.h"
#include "os/region.h"
#include "os/surface.h"

namespace os {

// System metrics (numbers as callers pass them).
namespace sm {
inline constexpr int cxScreen = 0, cyScreen = 1, cxVScroll = 2, cyHScroll = 3, cyCaption = 4, cxBorder = 5,
                     cyBorder = 6, cxDlgFrame = 7, cyDlgFrame = 8, cyVThumb = 9, cxHThumb = 10, cxIcon = 11,
                     cyIcon = 12, cxCursor = 13, cyCursor = 14, cyMenu = 15, cxFullScreen = 16, cyFullScreen = 17,
                     mousePresent = 19, cyVScroll = 20, cxHScroll = 21, swapButton = 23, cxMin = 28, cyMin = 29,
                     cxSize = 30, cySize = 31, cxFrame = 32, cyFrame = 33, cxMinTrack = 34, cyMinTrack = 35,
                     cxDoubleClk = 36, cyDoubleClk = 37, cxEdge = 45, cyEdge = 46, cxMinimized = 57, cyMinimized = 58,
                     cxSmIcon = 49, cySmIcon = 50, cySmCaption = 51, cxSmSize = 52, cySmSize = 53, cxMaxTrack = 59,
                     cyMaxTrack = 60, cxMaximized = 61, cyMaximized = 62, cMouseButtons = 43, cxDrag = 68, cyDrag = 69;
}

// System colour indexes.
namespace sys {
inline constexpr int scrollBar = 0, background = 1, activeCaption = 2, inactiveCaption = 3, menu = 4, window = 5,
                     windowFrame = 6, menuText = 7, windowText = 8, captionText = 9, activeBorder = 10,
                     inactiveBorder = 11, appWorkspace = 12, highlight = 13, highlightText = 14, btnFace = 15,
                     btnShadow = 16, grayText = 17, btnText = 18, inactiveCaptionText = 19, btnHighlight = 20,
                     darkShadow3d = 21, light3d = 22, infoText = 23, infoBk = 24, hotLight = 26,
                     gradientActiveCaption = 27, gradientInactiveCaption = 28, menuHilight = 29, menuBar = 30,
                     count = 31;
}

// Chooses the display at start. Server mode is always headless. Otherwise
// ZARVO_DISPLAY=headless keeps the headless display and ZARVO_DISPLAY=x11
// asks for X11; without it, X11 is used when DISPLAY is set. When X11 was
// asked for and cannot be opened, one line on stderr says why and the display
// stays headless: the process goes on either way. Answers the driver's name.
std::string displayStart(bool serverMode);
std::string displayDriverName();  // "headless" or "x11"
// Back to the headless display (windows keep their pixels). Call it while no
// other thread waits for messages.
void displayStop();

// Display size; changing it sends the display-change message to top-level windows.
void displaySetSize(int32_t width, int32_t height);
Rect displayRect();
// The part of the screen windows are maximised into: the whole screen, less
// what the desktop keeps for its panels under X11.
Rect displayWorkArea();
// The warning sound; the display counts them (and X11 rings its bell).
void displayBeep();
uint32_t displayBeepCount();

int32_t sysMetric(int index);          // 0 for an unknown index
Color sysColor(int index);             // black for an unknown index
void sysSetColor(int index, Color c);  // sends the colour-change message to top-level windows
int32_t doubleClickTime();             // ms
void setDoubleClickTime(int32_t ms);

// The mouse cursor shape: a number the layers above choose (cursor types) or
// the handle of a cursor or icon; the headless display only records it, X11
// shows the standard shapes below from the desktop's cursor theme and a
// handle's own pixels (other numbers as the arrow).
intptr_t cursorShape();
void cursorSetShape(intptr_t shape);
// Standard shapes the default window handling sets, and the shapes of dragging and of sizing
// rows and columns that the layers above show.
namespace cur {
inline constexpr intptr_t arrow = 32512, ibeam = 32513, wait = 32514, cross = 32515, sizeNWSE = 32642, sizeNESW = 32643,
                          sizeWE = 32644, sizeNS = 32645, sizeAll = 32646, appStarting = 32650, help = 32651;
inline constexpr intptr_t pointer = 32700, rowResize = 32701, columnResize = 32702, noDrop = 32703, dragMove = 32704,
                          dragCopy = 32705;
}

// The pixels of a top-level window (whole window, frame included); null for
// other windows. Child windows draw into their top-level window's surface.
SurfaceRef displayWindowSurface(Win topLevel);
// The screen composed from the visible top-level windows, back to front, on
// the desktop colour, with the caret drawn.
SurfaceRef displayCompose();
// Saves a window (frame included) or a screen area (win 0; empty area: the
// whole screen) as a PNG file. 0 on success, else a PngError number.
int displaySavePng(Win win, const Rect& area, const std::string& path);

}  // namespace os
