// toolscreen: toolbars of the frame as windows on the display — each visible docking area is a
// child window of the frame over its strip of the client area, each floating toolbar a small frame
// window of its own (caption with the title and a close box, a size grip when it may be resized).
// Both draw their toolbars, route the mouse to the controls, show the controls' tooltips, and move
// toolbars: a drag on a docked toolbar's grip or a floating frame's caption takes the toolbar to the
// docking area under the pointer, or lets it float there; a double-click on either toggles between
// docked and floating; a drag on the size grip steps a floating toolbar through its shapes.
//
// The docking state (tooldock.h) stays the truth: a change there asks for the windows to follow
// (TOOLSCREENchanged), which they do on the next turn of the message loop. Without a frame window
// (tests, server mode) nothing is made.
#pragma once

#include <cstdint>

#include "menus/menu.h"
#include "os/dc.h"
#include "os/window.h"
#include "platform/gdi.h"

class toolwindow;
class toolbarfld;

// Window classes of the areas and the floating frames.
inline constexpr const char* TOOLSCREENareaClass = "ZvDockArea";
inline constexpr const char* TOOLSCREENfloatClass = "ZvToolbarFrame";
// The grip of a docked toolbar: the first pixels along it.
inline constexpr int32_t TOOLgripLength = 9;
// The size grip of a floating frame: a square at its bottom-right corner.
inline constexpr int32_t TOOLsizeGrip = 6;
// The sides of a control's icon, small and large.
inline constexpr int32_t TOOLsmallIcon = 16, TOOLlargeIcon = 32;
// The bar under a colour or line button's icon that shows its value.
inline constexpr int32_t TOOLswatchHeight = 4;
// The margin of a floating toolbar's shape around its controls.
inline constexpr int32_t TOOLshapeMargin = 3;
// A press moves nothing until the pointer went this far.
inline constexpr int32_t TOOLdragThreshold = 3;

// The docking state changed: the windows follow on the next turn of the message loop.
void TOOLSCREENchanged();
// Makes, moves, shows and closes the windows for the docking state now.
void TOOLSCREENsync();
// Closes every window (the docking manager goes).
void TOOLSCREENclose();
// The pointer moved or the button came up (a screen point) while a toolbar is moved or a floating
// one resized: the outline follows, or the toolbar goes where the pointer is. False when no move or
// resize is in progress (the message is the toolbar's then).
bool TOOLMOVEtrack(uint32_t message, os::Point screen);
// The docking area whose window is the given one, and the floating toolbar whose frame it is;
// null for any other window.
toolbarfld* TOOLDOCKareaOfWindow(os::Win window);
toolwindow* TOOLDOCKfloatingOfWindow(os::Win window);
// A floating toolbar's frame was pressed: the toolbar goes to the end of the floating holder's
// list and its frame above the other floating frames (which keep the holder's order).
void TOOLDOCKraiseFloating(os::Win window);
// Paints an area (0 to 3) again, or every floating toolbar (the floating position); all five
// (after the icons were loaded again, say).
void TOOLDOCKredraw(int index);
void TOOLDOCKredrawAll();
// The one line of a docking area's context menu (its text and command): the toolbar options.
inline constexpr int32_t TOOLareaOptionsLine = 22997, TOOLareaOptionsCommand = 1000, TOOLareaMenuId = 9301;
// The window of an area (0 to 3) or of a floating toolbar; 0 when there is none.
os::Win TOOLSCREENareaWindow(int position);
os::Win TOOLSCREENfloatWindow(const toolwindow& toolbar);

// A point of a toolbar (its own coordinates) in the frame's client area: docked, the area's
// place; floating, its frame window's place on the screen; in a window's toolbar field, the
// point in the field's coordinates.
qpoint TOOLSCREENframePoint(const toolwindow& toolbar, qpoint local);
// The same point on the screen, where popups open; false when the toolbar has no window.
bool TOOLSCREENscreenPoint(const toolwindow& toolbar, qpoint local, os::Point& out);
// Where the popup of a control (its rectangle in the toolbar's coordinates) opens, at the side
// facing the frame's other windows: below its bottom-left corner in the top area, floating and in
// a window; above its top-left corner in the bottom area; at its top-right corner in the left
// area; right-aligned at its top-left corner in the right area. False without a window.
bool TOOLSCREENpopupPlace(const toolwindow& toolbar, const qrect& control, MENUplace& out);

// Draws a toolbar with its top-left at (x, y) of a device context: the grip when it is docked
// with one, each visible control's face and label.
void TOOLpaintToolbar(os::Dc& dc, toolwindow& toolbar, int32_t x, int32_t y);

// The shape of a floating toolbar for a point relative to its top-left (near: within 6 pixels of a
// shape's corner), as a toolbar rectangle from (0, 0); answers whether it is the one-column shape.
bool TOOLFLOATchooseShape(toolwindow& toolbar, qpoint p, qrect& out, bool near);
// Gives a floating toolbar a shape (a toolbar rectangle from (0, 0)), laid out vertically or not.
void TOOLFLOATapply(toolwindow& toolbar, const qrect& shape, bool vertical);
// A floating toolbar laid out again (its controls or the display options changed): it takes the
// shape nearest to the size its frame has now, one row when it never floated.
void TOOLFLOATfloatingSize(toolwindow& toolbar);
// Where a move of a toolbar pressed at a point of the frame's client area would end at another:
// the field (an area or the floating holder; null: nowhere), the point it goes to (the floating
// frame's top-left in the frame's client area, or the toolbar's top-left in the area), and the
// outline it would take there, in the frame's client area.
struct TOOLMOVEplace {
    toolbarfld* target = nullptr;
    qpoint at;
    qrect outline;
};
TOOLMOVEplace TOOLMOVEtarget(toolwindow& toolbar, qpoint press, qpoint release);
// Ends a move of a toolbar whose grip or caption was pressed at a point of the frame's client area
// and released at another: the toolbar floats or docks where the pointer is.
void TOOLMOVEdrop(toolwindow& toolbar, qpoint press, qpoint release);
