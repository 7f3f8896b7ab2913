// tooldock: the frame's four docking areas and the floating holder, the toolbar field that each of
// them is (and that a window's toolbar field is too), and where toolbars go in them.
//
// A toolbar field keeps its toolbars in rows: horizontal fields (top, bottom, a window's field)
// stack rows top to bottom, vertical ones (left, right) left to right. The shown list is in
// reading order: by row, then along the row. A toolbar belongs to the row of its top-left corner.
// Coordinates are the field's own (inclusive rectangles); an area's rectangle is in the frame's
// client coordinates.
//
// The docking manager reserves each visible area's side of the frame's client area (the screen
// margins of the drawing layer), so that the frame's other windows keep clear of it. An area is
// hidden until a toolbar docks in it and hides itself when its last toolbar leaves.
//
// Floating toolbars keep their frame rectangle in the toolbar window; the shapes a floating
// toolbar can take (one row, two rows, ..., one column) are computed from its controls.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "menus/toolwindow.h"

class fldbasic;

// Position codes.
enum : int {
    TOOLposTop = 0,
    TOOLposBottom = 1,
    TOOLposLeft = 2,
    TOOLposRight = 3,
    TOOLposFloating = 4,
};

// Field kinds of toolbar fields.
inline constexpr int TOOLFLDkindArea = 1054, TOOLFLDkindWindow = 1071, TOOLFLDkindEditor = 1083;
// Area flags.
inline constexpr uint8_t TOOLareaAccepts = 0x02, TOOLareaAutoShow = 0x04, TOOLareaSavedVisible = 0x08;
// Edge flags.
inline constexpr uint8_t TOOLedgeTop = 1, TOOLedgeBottom = 2, TOOLedgeLeft = 4, TOOLedgeRight = 8, TOOLedgeDouble = 0x10;
// Display options: configuration group 37, value 1100 (three nibbles: other fields, the floating
// holder, window fields; bit 1 show labels, 2 large icons, 3 labels to the right).
inline constexpr int TOOLcfgGroup = 37, TOOLcfgOptions = 1100;
inline constexpr int32_t TOOLcfgDefaultOptions = 3003;

class toolbarfld {
public:
    toolbarfld(int position, uint8_t edgeFlags, int kind);
    ~toolbarfld();
    toolbarfld(const toolbarfld&) = delete;
    toolbarfld& operator=(const toolbarfld&) = delete;

    bool horizontal() const { return position != TOOLposLeft && position != TOOLposRight; }
    bool isArea() const { return kind == TOOLFLDkindArea && position != TOOLposFloating; }
    bool isHolder() const { return position == TOOLposFloating; }
    int32_t TOOLFLDrowSize() const;
    int32_t TOOLFLDedgeSize() const;
    int32_t TOOLFLDthickness() const;
    int32_t TOOLFLDlength() const;
    int TOOLFLDrowOf(int32_t x, int32_t y) const;
    int32_t TOOLFLDrowStart(int row) const { return row * TOOLFLDrowSize(); }
    toolwindow* TOOLFLDfirstInRow(int row) const;
    bool TOOLFLDfindPlace(toolwindow& toolbar, bool usePreferred, qpoint& out);
    void TOOLFLDinsertRow(int row);
    void TOOLFLDdeleteRow(int row);
    void TOOLFLDrelayout(int32_t oldThickness);
    // Docks a toolbar at a rectangle (field coordinates); answers the rectangle it finally got.
    qrect TOOLFLDdropAt(toolwindow& toolbar, const qrect& r);
    // Takes a toolbar out (rect and point given when it is being moved elsewhere).
    void TOOLFLDremove(toolwindow& toolbar, const qrect* r, const qpoint* p, bool keepRows);
    // Puts a toolbar window into the field: the floating holder floats it (its frame's top-left at
    // the point); another field docks it after another toolbar (to its right with the flag, else at
    // its left edge), at a point, or at the first free place. False when the field refuses it (a
    // vertical field and a toolbar that cannot be shown vertically).
    bool TOOLFLDdock(toolwindow& toolbar, const qpoint* point, toolwindow* after, bool flag);
    // A toolbar window made for this field from its source, held by holder, and placed as
    // TOOLFLDdock places it; null (holder emptied) when there is nothing to show or the field
    // refuses it.
    toolwindow* TOOLFLDcreateToolbar(const TOOLWINrecord& source, std::unique_ptr<toolwindow>& holder,
                                     const qpoint* point, toolwindow* after, bool flag);
    void TOOLFLDsetOptions(bool showLabels, bool largeIcons, bool labelsRight, bool redraw);
    void TOOLFLDsetEdgeStyle(int16_t style);
    // Mode visibility of every toolbar; lays out again when one changed.
    bool TOOLFLDupdateModes(uint16_t modes, bool& allHidden);
    toolobject* TOOLFLDfindControlById(int32_t id);
    // The check state of a check or radio button of that command id (a radio button checked
    // becomes its group's selection) and the enabled state of any control, each drawn as it is
    // then; false when no such control is shown.
    bool TOOLFLDsetControlChecked(int32_t id, bool checked);
    bool TOOLFLDsetControlEnabled(int32_t id, bool enabled);
    // Moves a toolbar between the shown and the hidden list.
    void showToolbar(toolwindow& toolbar, bool show);
    bool holds(const toolwindow& toolbar) const;

    int position;
    int kind;
    uint8_t edgeFlags;
    int16_t edgeStyle = 6;
    std::vector<toolwindow*> shown;   // in reading order
    std::vector<toolwindow*> hidden;
    int16_t rows = 1;
    int16_t overflowCount = 0;
    TOOLoptions options;
    uint8_t areaFlags = TOOLareaAccepts | TOOLareaAutoShow;
    qrect rect;  // the field's rectangle (an area's in the frame's client coordinates)
    bool visible = false;
    bool hasWindow = false;  // an area of the frame or a window's field (not the floating holder)
    // The window's toolbar field this is the area of (null: an area of the frame or the holder):
    // its built-in controls' commands go to that window.
    fldbasic* windowField = nullptr;

private:
    struct entry {
        toolwindow* toolbar = nullptr;
        qrect r;
        int32_t start = 0, end = 0;
        int row = 0, index = 0;
        bool moved = false;
    };
    bool tryRow(toolwindow& toolbar, int row, int32_t& place);
    void resolveRow(std::vector<entry>& entries, size_t k);
    void setEntryRect(entry& e, const qrect& r);
    void moveAlong(entry& e, int32_t delta);
    void reindex(std::vector<entry>& entries);
    void resizeOwn(int32_t delta);
    void shiftFrom(toolwindow* from, int32_t delta);
};

struct tooldock {
    // The built-in toolbars installed by id (toolinstall.h). First, so that they go after the
    // fields that point at them.
    std::vector<std::unique_ptr<toolwindow>> installed;
    toolbarfld* areas[4] = {};
    std::unique_ptr<toolbarfld> owned[4];
    std::unique_ptr<toolbarfld> holder;
    std::vector<int> shownList;
};

// The manager (null before TOOLDOCKcreate and after TOOLDOCKdestroy).
tooldock* TOOLDOCK();
void TOOLDOCKcreate();
void TOOLDOCKdestroy();
// An area's rectangle in the frame's client coordinates; answers its thickness.
int32_t TOOLDOCKareaRect(int index, qrect& out);
void TOOLDOCKplaceArea(int index);
void TOOLDOCKshowArea(int index);
void TOOLDOCKhideArea(int index);
void TOOLDOCKresizeArea(int index, int32_t delta);
// The area a toolbar dropped at a point of the frame's client area docks in, else the holder.
toolbarfld* TOOLDOCKareaAtPoint(qpoint p);
toolbarfld* TOOLDOCKfield(int position);
// Clears the manager's slot that names the field: a docking area going away leaves none behind.
void TOOLDOCKforget(const toolbarfld* field);
void TOOLDOCKframeResized();
// The frame's answers: whether any toolbar is docked or floating, and a new client size.
bool TOOLDOCKhasToolbars();
void TOOLDOCKframeLayout(int width, int height);
bool TOOLDOCKupdateModes(uint16_t modes);
// The application's mode changed: the toolbars of other modes hide, those of this one show.
void TOOLDOCKfollowMode();
void TOOLDOCKhideAll(bool hide);

// ---- floating toolbars
// The frame rectangle of a floating toolbar from its toolbar rectangle, and back.
qrect TOOLFLOATtoolbarToFrame(const qrect& r, int32_t captionHeight);
qrect TOOLFLOATframeToToolbar(const qrect& r, int32_t captionHeight);
// The shapes a floating toolbar can take (each enlarged by 4), one row first... one column last.
std::vector<qrect> TOOLFLOATcomputeShapes(toolwindow& toolbar, const TOOLoptions& o);
// Floats a toolbar with its top-left at a point (null: where it was), kept clear of the areas.
void TOOLFLOATdock(toolwindow& toolbar, const qpoint* point);
// Docked to floating and back (the double-click on a toolbar).
void TOOLFLOATtoggle(toolwindow& toolbar);
// The close box of a floating toolbar's frame: a toolbar of a class is asked to close; a built-in
// toolbar leaves the holder, and for the four built-in toolbars the configuration value that
// records it as shown (group 6, 1000 to 1003) is cleared and saved.
void TOOLFLOATclose(toolwindow& toolbar);
inline constexpr int TOOLcfgShownGroup = 6, TOOLcfgShownFirst = 1000;
inline constexpr int TOOLbuiltinToolbars[4] = {19100, 19115, 19130, 19145};
