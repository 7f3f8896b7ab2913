// tooltip: the one tooltip of the program — its state, the request a field (or a toolbar, for the
// control under the mouse) answers, and where the tip goes: next to the point on the side the
// request names, wrapped when the text is wider than half the frame's client area, and kept
// inside the frame's client area less the docking areas.
//
// Coordinates are the frame window's client coordinates. The text is measured in the menu font
// (MENUmeasureText); lines are TOOLTIPstate::lineHeight high.
//
// The tip is a borderless window of its own (tooltipwindow.cpp), on any display: the headless one
// keeps it as window state, X11 shows it. The mouse resting over a control starts the delay
// (timer 2, carried by the tip's window while it is still hidden); when it fires the tip shows,
// and a watch (timer 101 on the shown tip) hides it once the cursor has left the control. Moving on
// to the next control within half a second of a tip closing shows the next tip at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/window.h"
#include "platform/gdi.h"

class fldbasic;
class toolwindow;

// Sides of a tooltip request.
enum : int { TOOLTIPbelow = 0, TOOLTIPright = 1, TOOLTIPleft = 2, TOOLTIPabove = 3 };
// States.
enum : uint8_t { TOOLTIPidle = 0, TOOLTIPshown = 1, TOOLTIPclosing = 2 };
// The gap between a toolbar control and its tip.
inline constexpr int32_t TOOLTIPgap = 4;
// How far below and right of the mouse a field's tip hangs.
inline constexpr int32_t TOOLTIPfieldOffset = 12;
// The delay timer, the watch of the shown tip, and their periods; a tip that closed at most
// TOOLTIPrecentMs ago lets the next one show at once.
inline constexpr uintptr_t TOOLTIPdelayTimer = 2, TOOLTIPwatchTimer = 101;
inline constexpr uint32_t TOOLTIPdelayMs = 500, TOOLTIPwatchMs = 500, TOOLTIPrecentMs = 500;

struct TOOLTIPrequest {
    std::string text;
    int32_t textNumber = 0;
    qpoint point;
    int side = TOOLTIPbelow;
    qrect rect;  // the field's or control's rectangle
    bool hasTooltip = false;
};

struct TOOLTIPstate {
    uint8_t state = TOOLTIPidle;
    bool delayPending = false;
    bool wanted = false;
    TOOLTIPrequest request;
    qrect lastRect;  // the rectangle of the tip hidden last, when it was kept
    qrect window;    // the shown tip's rectangle
    int lines = 1;
    bool onToolbars = true;
    bool onFields = true;
    int32_t lineHeight = 13;
    os::Win delayWindow = 0;  // the window the delay was started for
    os::Win topAtDelay = 0;   // the top-level window then
    os::Win tipWindow = 0;    // the tip's own window (hidden while only the delay runs)
    bool hiddenOnce = false;  // hideTime is set
    uint64_t hideTime = 0;    // os::clockMs() of the last hide
};
TOOLTIPstate& TOOLTIP();

// The request of a toolbar for the control under a point (the toolbar's own coordinates): the
// control's tooltip text and rectangle, and the placement by the toolbar's field: below for the
// top area, floating toolbars and window toolbars, above for the bottom area, right of the
// control for the left area, left of it for the right area. False when there is none.
bool TOOLTIPforToolbar(toolwindow& toolbar, qpoint p, TOOLTIPrequest& out);
// Prepares the tip for a request a field answered (isToolbar: the field is a toolbar); answers
// whether one is wanted.
bool TOOLTIPprepare(const TOOLTIPrequest& request, bool isToolbar);
// The rectangle of a tip w x h for the request, kept inside the free area.
qrect TOOLTIPplace(const TOOLTIPrequest& request, int32_t w, int32_t h, const qrect& free);
// Shows the prepared tip (frame client and free area given); false when there is no text.
bool TOOLTIPshow(const qrect& frameClient, const qrect& free);
void TOOLTIPhide(bool keepRect);
// Key and button presses and window moves hide the tip (keeping its rectangle): answers 0 for
// those messages, non-zero for others.
int TOOLTIPcancelOn(uint32_t message);
void TOOLTIPreset();
// Start-up: the toolbar and docking manager is made and the tip is reset, with tips on toolbars
// and on fields as the program's preferences say.
void TOOLTIPstartUp();

// ---- the tip window and its timers (tooltipwindow.cpp)
// Starts the delay for a window (cancelling a pending one): after TOOLTIPdelayMs the prepared tip
// shows, when the same top-level window is still on top.
void TOOLTIPstartDelay(os::Win window);
void TOOLTIPcancelDelay();
// Shows the prepared tip at once in the frame window (its client area and free area from the
// drawing layer, or the toolbar hooks' frame client when a test set one).
bool TOOLTIPshowNow();
// The mouse is over a field or toolbar control at a point (frame client coordinates) of window;
// the request is what the field answers there (null: nothing). A shown tip is kept while the
// point stays inside its control; a tip just hidden with its rectangle kept starts no new one
// there; otherwise the tip is prepared and shown at once when one closed TOOLTIPrecentMs ago or
// less, else after the delay.
void TOOLTIPtrack(qpoint mouse, const TOOLTIPrequest* request, bool isToolbar, os::Win window);
// The same for a toolbar: the control under a point (the toolbar's coordinates; origin: the
// toolbar's top left in the window's client area) answers the request.
void TOOLTIPtrackToolbar(toolwindow& toolbar, qpoint local, qpoint origin, os::Win window);
// The mouse moved to a point of a field's window: the field answers the tip request (message 1035,
// code 1) with its tip, which hangs 12 pixels below and right of the mouse and stays while the
// mouse is in the area the field gave; a field in design mode, or one that gives none, has no tip.
void TOOLTIPfieldMove(fldbasic* field, os::Win window, int32_t x, int32_t y);
// A tip shown at once at a screen point, to the left of it or above it (a grid's scroll tip while
// its thumb is dragged); an empty text hides it.
void TOOLTIPshowAt(const std::string& text, int32_t x, int32_t y, bool left);
// The mouse is over no control (a point of window's client area).
void TOOLTIPtrackOff(qpoint point, os::Win window);
// The window bar's tip (the platform's frame): see SHELLframe::barTip.
void TOOLTIPbarMove(os::Win frame, os::Point point, const std::string* title, const os::Rect& area, os::Point anchor,
                    int side);
// The frame window's input (the platform's frame and window objects): TOOLTIPcancelOn.
void TOOLTIPframeInput(uint32_t message);
// The frame's timer 2: the tip shows now.
void TOOLTIPframeTimer();
// Whether a window is the tip's own.
bool TOOLTIPisTipWindow(os::Win window);
// The tip's window is made (or moved) for the shown tip, or closed (TOOLTIPshow, TOOLTIPhide).
void TOOLTIPwindowShow();
void TOOLTIPwindowClose();
// The request's text (its text number's when it has none), and a text wrapped into lines.
std::string TOOLTIPtext();
std::vector<std::string> TOOLTIPwrap(const std::string& text, int32_t width);
