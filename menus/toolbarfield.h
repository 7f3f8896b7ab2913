// toolbarfield: the docking area of a window (field 31997, kind 1071) that shows toolbars inside
// the window rather than at the frame's edges. It is one row per toolbar line deep and spans the
// window along its side; its toolbars have no grip and never float. When the toolbars are longer
// than the window is wide, the controls that do not fit are hidden and offered in an overflow menu
// behind an 18-pixel button at the right end.
//
// The field's text lists its toolbars, separated by ",": a toolbar class of the window's library
// by its name, one of another library as "LIBRARY.CLASS", a built-in toolbar by its number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/field.h"
#include "menus/tooldock.h"

class toolinst;
class tqappfile;

inline constexpr int32_t TOOLFLDnumber = 31997;
inline constexpr int32_t TOOLoverflowWidth = 18;

// One line of the overflow menu: a control's line, a separator, or a submenu (a menu button's,
// list's or container's lines, or the members of a group titled by the part before "~").
struct TOOLoverflowLine {
    std::string text;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    std::vector<std::string> submenu;
    int submenuChecked = 0;  // the submenu's checked line, from 1 (0: none)
    toolobject* control = nullptr;
};

class fldtoolbar : public fldbasic {
public:
    fldtoolbar(const FLDCREATE* record, int side);
    ~fldtoolbar() override;

    // Opens the toolbars the text names (classes of the window's library or "LIB.Class", and
    // built-in toolbars by number), each once; owner is the window instance.
    void install(const std::string& text, void* owner, tqappfile* library);
    // Asks every toolbar of the area to close.
    void closeToolbars();
    // The area takes the window's width (or height) and lays its toolbars out again, then fits.
    void layout(int32_t windowWidth, int32_t windowHeight);
    // Hides the controls that do not fit and shows those that fit again; the overflow button is
    // there while any is hidden.
    void TOOLFLDfit();
    // The lines the overflow menu offers for the controls hidden for room.
    std::vector<TOOLoverflowLine> overflowLines();
    // Shows the overflow menu below the overflow button and passes the chosen line to its
    // control; false when nothing was chosen.
    bool TOOLFLDoverflowMenu();
    // The chosen command of a menu built from the lines (commands as TOOLFLDoverflowMenu gives
    // them) passed to its control; false for a command of no line.
    static bool chooseOverflowCommand(const std::vector<TOOLoverflowLine>& lines, int32_t command);
    // Paints the overflow button at the field's right end (hot while the pointer is over it).
    void TOOLFLDpaintOverflowButton(os::Dc& dc, bool pressed);
    bool hasOverflowButton() const { return area.overflowCount > 0; }
    // The button's place in the field's coordinates (inclusive), empty without one.
    qrect overflowButtonRect() const;
    // The text of the toolbars shown, in their order.
    std::string listText() const;

    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    // A command of a built-in control, queued (message 1031): handed to the window.
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // Draws the line style of the area's edge that faces the window (none: nothing).
    void drawEdgeLine(os::Dc& dc, int32_t width, int32_t height);

    toolbarfld area;
    bool overflowHot = false, overflowPressed = false;
    tqappfile* library = nullptr;
    std::vector<std::string> names;  // as the text gives them, one per toolbar shown
    std::vector<std::unique_ptr<toolwindow>> builtins;
};

// The name a toolbar is written as in a window's text: its class name in the window's library,
// else the library's name, ".", the class name.
std::string TOOLFLDtoolbarName(toolinst& toolbar, tqappfile* windowLibrary);
// The number of toolbars of the shown list that lie before a point.
int TOOLFLDinsertIndex(const toolbarfld& field, qpoint p);
// The list after the toolbar at from (from 0) was dragged to an insertion index.
std::string TOOLFLDreorderedText(const std::vector<std::string>& names, int from, int index);

// The window layer's members (menus/provides.cpp).
fldbasic* TOOLnewDockingArea(fldbasic* window, int side, const std::string& toolbars, void* instance);
int TOOLdockingSide(fldbasic* area);
// The line style along the area's edge that faces the window (0: none), and setting it: the area
// grows across by the line.
int16_t TOOLdockingLine(fldbasic* area);
void TOOLsetDockingLine(fldbasic* area, int16_t style);
std::string TOOLdockingList(fldbasic* area);
void TOOLcloseDocked(fldbasic* area);
// The field layer's members (menus/provides.cpp): a built-in toolbar in a window's own toolbar
// field, and a value shown on one of its controls.
fldbasic* TOOLnewBuiltinToolbar(fldbasic* window, int32_t toolbar, bool below);
bool TOOLsetWindowControl(fldbasic* toolbarField, int32_t command, int32_t value);
