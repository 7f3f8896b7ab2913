// The handles of an open window and of its fields as notation properties ($clientwindow, $fieldwindow,
// $windowobject: each read as a number, followed as a geometry item), the methods that show,
// minimise and maximise it ($show, $minimise, $maximise), and the move of a top-level window that
// a geometry item asks for.
#pragma once

#include <cstdint>

class fldval;
class fldbasic;
class fldwininst;
class notationparams;
struct qrect;
struct xwnd;

inline constexpr int WINpropClientWindow = 584;
inline constexpr int WINpropFieldWindow = 597;
inline constexpr int WINpropWindowObject = 906;
inline constexpr int WINmethodShow = 821;
inline constexpr int WINmethodMinimise = 822;
inline constexpr int WINmethodMaximise = 823;

// The three handle properties and the three methods of a window instance; false when m1 is none
// of them or the request is not one they answer.
bool WINSTgeometryAttribute(fldwininst& w, int m1, int m2, int m3, notationparams& params, fldval& result);
// The two handle properties of any field of an open window ($clientwindow: the window it draws
// in, $fieldwindow: its own window), as for a window instance.
bool WINfieldHandleAttribute(fldbasic& f, int m1, int m2, int m3, notationparams& params, fldval& result);
// Moves a top-level window object (exclusive edges, in its parent) with repainting; the window of
// an instance still being constructed moves with the window events off.
void WINSTmoveTopWindow(xwnd* object, const qrect& rect);
