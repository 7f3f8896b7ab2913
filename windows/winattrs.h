// The notation attributes of an open window instance (the instance items of its wininst): the
// title calculation (400, applied at once), the window's place relative to the work area (401,
// 402: a move keeps the size) and the size of its client area (403, 404: refused for a minimised
// window, which reads its outer size), whether it is visible (446) or minimised (427, 1151), and
// the first field to enter (430). Other ids are left to the instance.
#pragma once

class fldval;
class notationitem;
class notationparams;


// True when the id is one of the window instance's and was answered.
bool WINSTattribute(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result);
// The window's current state as a class record (attribute 154): a copy of its class whose main
// record holds the window's title, place, size, first field and menus and whose fields are the
// live fields written back; the packed record, or an error.
#include <cstdint>
#include <string>
class fldwininst;
class wrfmt;
struct xwnd;
int WINSTclassData(fldwininst& window, std::string& out);
// Writes the window's current state into a class's main record.
void WINSTstoreStateInClass(fldwininst& window, wrfmt& format);
// A frame's place as a class keeps it: left, right, top, bottom of its client area, from the
// work area's corner.
void WINSTframeClassRect(xwnd* frame, int32_t out[4]);
// The line styles a bar of a window offers: a one-column list of the names of the plain, the
// single-line and the two two-line styles, each only when its constant has a name.
void WINSTbarStyleList(fldval& out);
// A bar's line style given to a window attribute: a constant of the line styles (or of the older
// range), or its number from 0; false for anything else.
bool WINSTlineStyleParam(notationparams& params, int16_t& style);
// Moves the window's docking area to a side (1 top, 2 bottom, 3 left, 4 right; made when the
// window has none) or hides it (0); false for another value or a window in design mode.
inline constexpr int32_t WINdockSides = 4;
bool WINSTsetDockingSide(fldwininst& window, int32_t side);
// The constants of the bars' line styles.
inline constexpr int WINconstFirstLineStyle = 1401, WINconstLastLineStyle = 1420;
// The windows group of the root ($windows): a member by name, the first and the next open window
// instance, and closing one.
bool WINSTwindowsGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
// The root's current window ($cwind, 66: the window of the running method's instance, else the
// front window instance) and top window (76: the front one), as instance items; null: none.
struct RECREF;
notationitem* WINSTrootChild(int id, const RECREF& ctx);
