// ide/inspector/inspectordraw: how a line of the property grid looks. A line is the property's name left of
// the split position and its value right of it: a text, or a small swatch (colour, pattern, line
// style) or an icon or cursor kind with its number. This module decides what a row shows (its
// value text, whether it is grey, its name's colour) and draws it into a device context; the same
// swatches serve report design. It also keeps the split position's mouse handling and says which
// lines a size change redraws.
//
// Nothing here changes a value: reading goes through PRPgetValue, so a hidden value, a method and
// a run-time property of a design object are never read to be shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/inspector/inspectorgrid.h"
#include "os/region.h"

namespace os {
class Dc;
}
struct qfnt;

// Colour constants of the grid's lines, background and grey text.
inline constexpr uint32_t PRPcolourGridLine = 0x80000034u;
inline constexpr uint32_t PRPcolourEdge = 0x80000016u;
inline constexpr uint32_t PRPcolourWindow = 0x80000033u;
inline constexpr uint32_t PRPcolourGreyText = 0x80000011u;
inline constexpr uint32_t PRPcolourBlack = 0x000000u;
// Name colours: settings of group 0 with their defaults.
inline constexpr int PRPsettingsColours = 0;
enum : int {
    PRPsetColourInherited = 1010,
    PRPsetColourCurrent = 1011,
    PRPsetColourCurrentFixed = 1012,
    PRPsetColourRuntimeOnly = 1014,
};
// The swatch box and the text after it.
inline constexpr int PRPswatchWidth = 34;
inline constexpr int PRPswatchTextGap = 5;

// The height of a line in the grid's font: the font's line height and 2.
int32_t PRPlineHeight(const qfnt& font);
// The rectangle of a 1-based line in a grid of the given width (right and bottom exclusive).
os::Rect PRPlineRect(int line, int32_t width, int32_t lineHeight, int32_t top = 0);

// What a row's value column shows.
struct PRPshownValue {
    bool nothing = false;  // differing values of several objects, and the like: an empty column
    int swatch = 0;        // 0 a text; else the value kind drawn as a swatch (6, 7, 8, 10, 15)
    int32_t number = 0;    // the swatch's value
    std::string text;      // the text (after the swatch for kinds 6, 7, 8; the constant name for 10, 15)
    bool grey = false;     // not assignable
};
// Fills the row state as a line does (run-time properties of a design object and hidden values
// are not read, a method is described only) and says what the value column shows.
PRPshownValue PRProwValue(PRPgrid& grid, const PRProw& row, bool current, PRProwState& state);
// The colour of a line's name: run-time-only rows, then a current line that cannot be assigned,
// inherited values, the current line, else black.
uint32_t PRPnameColour(const PRProwState& state, bool current, bool designMode);
// The decorated name of a row as the line shows it.
std::string PRProwName(const PRPgrid& grid, const PRProw& row);

// Draws a line that is not current (the cell editor draws the current one): the background, the
// grid lines, the name and the value. A line beyond the last is only filled.
void PRPdrawLine(os::Dc& dc, PRPgrid& grid, int line, const os::Rect& r, const qfnt& font);
void PRPdrawRowName(os::Dc& dc, const PRPgrid& grid, const PRProw& row, const PRProwState& state, bool current,
                    const os::Rect& r, const qfnt& font);
void PRPdrawRowValue(os::Dc& dc, PRPgrid& grid, const PRProw& row, bool current, const os::Rect& r, const qfnt& font);
// The swatch and text of kinds 6, 7, 8, 10 and 15 in a rectangle; false for other kinds.
bool PRPdrawValueSwatch(int kind, os::Dc& dc, const qfnt& font, const os::Rect& r, int32_t value);
// The swatch alone of a colour, pattern or line (kinds 6, 7, 8) filling a box; false for others.
bool PRPdrawSwatchBox(int kind, os::Dc& dc, const os::Rect& box, int32_t value);
void PRPdrawColourSwatch(os::Dc& dc, const os::Rect& box, int32_t colour);
void PRPdrawPatternSwatch(os::Dc& dc, const os::Rect& box, int32_t pattern);
void PRPdrawLineSwatch(os::Dc& dc, const os::Rect& box, int32_t line);
void PRPdrawIconValue(os::Dc& dc, const qfnt& font, const os::Rect& r, int kind, int32_t value);
// The catalogue name of a system colour (0x8000001E to 0x8000002D: constants 430 to 446, others
// 740 to 773), the part after a "~" when it holds one.
void PRPsystemColourName(strxxx& out, int32_t colour);

// Draws the current line as the cell editor shows it: framed, the name in the current line's
// colour, the value as the current line reads it, and the drop button (pressed while it holds
// the mouse) in the rightmost 16 pixels.
class PRPcell;
void PRPcellPaint(os::Dc& dc, PRPcell& cell, const os::Rect& r, const qfnt& font);
inline constexpr int32_t PRPdropButtonWidth = 16;
// The drop button's rectangle on a line.
os::Rect PRPdropButtonRect(const os::Rect& line);
// Where the cell's fields lie over a line (client coordinates): the active field over the value
// column (from the split position + 1, 18 pixels narrower with the drop button), the drop button
// (empty without one), and inside the icon field its number entry (the rightmost 40 pixels) and
// the drop area of its sizes or cursor kinds (57 to 41 pixels from its right edge).
struct PRPcellLayout {
    os::Rect field;
    os::Rect button;
    os::Rect iconNumber;
    os::Rect iconDrop;
};
PRPcellLayout PRPlayoutCell(const PRPcell& cell, const os::Rect& line);
// The swatch field: a grid line along its bottom, then the current value's swatch and text one
// pixel in (the text grey when the value cannot be assigned); differing values show nothing.
void PRPswatchPaint(os::Dc& dc, PRPcell& cell, const os::Rect& field, const qfnt& font);
// The icon field: the size or cursor constant's name, the drop area, and the number entry with
// the number as typed (empty for differing values; grey when the value cannot be assigned).
void PRPiconPaint(os::Dc& dc, PRPcell& cell, const os::Rect& field, const qfnt& font);

// A drag starts only from the name column (left of the split position less 5) of the current line.
bool PRPdragMayStart(const PRPgrid& grid, int line, int32_t x);
// The text a line gives when asked for it: the property's name as the line shows it.
std::string PRPlineTextAt(const PRPgrid& grid, int line);

// ---- the split position
enum : int { PRPcursorArrow = 0, PRPcursorSizeWE = 1 };
enum : int { PRPmouseMove = 1, PRPmousePress = 2, PRPmouseRelease = 3, PRPmouseDouble = 4 };
struct PRPsplitDrag {
    bool capturing = false;
    int32_t x = 0;               // where the split line is drawn while dragging
    int32_t lastX = -1, lastY = -1;
    os::Rect confine;            // the cursor's confinement while dragging
};
// A mouse message over the grid (client coordinates, the grid's client width and height): the
// cursor to show; false when the message is the list's own (not near the split, not dragging).
// A release ends the drag and sets the split; redrawFrom then is the left edge of the redraw.
bool PRPgridMouse(PRPgrid& grid, PRPsplitDrag& drag, int message, int32_t x, int32_t y, int32_t width, int32_t height,
                  int& cursor, int32_t& redrawFrom);
// The lines (1-based, among first..last visible) whose property redraws on a size change.
std::vector<int> PRPlinesToRedrawOnSize(const PRPgrid& grid, int first, int last);
