// platform/help: the frame's help services and its full-screen mode.
//
// There is no help engine on this system: the calls that would open one on a help file answer
// failure and leave the opened bit clear, so nothing needs closing at the end of the run.
//
// Context-help mode: the frame holds the mouse capture and shows the help cursor; the next click
// on a field asks the design environment to show that field's help, a click elsewhere (or the
// capture taken away) just ends the mode. A click on the menu bar, or on a window's menu bar
// field, ends the mode and goes on to the bar so that the user can pick a command for help.
//
// Full screen: the frame is maximised and, when it was maximised already, moved so that its
// client area starts at the screen's top-left corner; switching off puts it back as it was.
// UI thread only.
#pragma once
#include <cstdint>

#include "core/strings.h"
#include "os/window.h"

class fldbasic;

// The help flags.
inline constexpr uint8_t WNDhelpOpened = 1;    // the help engine was opened
inline constexpr uint8_t WNDhelpCapture = 2;   // context-help mode holds the capture
inline constexpr uint8_t WNDhelpPassedOn = 4;  // the click that ended the mode went on to a window
uint8_t WNDhelpFlags();

// The help engine calls: false, help flags unchanged (WNDhelpQuit clears the opened bit).
bool WNDhelpContext(const strxxx& file, int32_t context);
bool WNDhelpPopup(const strxxx& file, int32_t context);
bool WNDhelpIndex(const strxxx& file);
void WNDhelpQuit(const strxxx& file);
void WNDhelpQuitIfUsed();
// The program's help file name: text 24000, or with full text 24001 put in its "$" and the
// result made a path in the program's folder.
void WNDhelpFileName(strxxx& out, bool full);

// ---- context-help mode ----
void WNDstartContextHelp(fldbasic* field);
bool WNDinContextHelp();
fldbasic* WNDcontextHelpField();
// The mouse messages of the frame while the mode holds the capture (frame client coordinates,
// screen coordinates for the non-client ones).
void WNDcontextHelpMouse(uint32_t message, uintptr_t wp, intptr_t lp);
void WNDendContextHelp();
// The capture went elsewhere.
void WNDendContextHelpCapture();

// ---- full screen ----
void WNDsetFullScreen(bool on);
bool WNDisFullScreen();
// The frame is about to move while full screen: keeps its client area at the screen's top-left
// corner when it was maximised before.
void WNDkeepFullScreenPlace(os::WinPos& pos);
