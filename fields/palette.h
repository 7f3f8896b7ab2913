// fields/palette: palette fields, grids of equal cells from which the user picks one with the
// mouse or the arrow keys (colours, fill patterns, line styles), and the popup palette fields
// that show one value and open a palette beside them on a press.
//
// A cell is one 32-bit value: the column in the low 16 bits, the row in the high 16 bits, both
// from 1. Neighbouring cells share their edge line: cell (c, r) spans x (w - 1)(c - 1) to that
// plus w - 1. A palette reports the picked cell to its owner with notification 32.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/valueref.h"
#include "fields/field.h"

inline constexpr uint32_t PALcell(int column, int row) { return uint32_t(column & 0xFFFF) | uint32_t(row) << 16; }
inline constexpr int PALcolumn(uint32_t cell) { return int(cell & 0xFFFF); }
inline constexpr int PALrow(uint32_t cell) { return int(cell >> 16); }

// Palette flags.
enum : uint8_t {
    PALcloseOnRelease = 0x01,
    PALnotify = 0x02,
    PALframeCells = 0x04,
    PALdragSource = 0x08,
    PALdropTarget = 0x10,
    PALdragging = 0x20,
    PALbyUser = 0x40,
    PALshowSelection = 0x80,
};
// Notifications.
enum : int { PALnotePicked = 32, PALnoteSelect = 33, PALnoteDropped = 34, PALnoteRedraw = 4 };
// The cursors of a drag between palettes: while a cell is dragged, and after it.
inline constexpr uint32_t PALcursorDragging = 11, PALcursorArrow = 1;

class fldpalette;
// What the owner of a colour palette hears (notification 34) when a cell of another palette was
// dropped on it.
struct qpaldrop {
    fldpalette* source = nullptr;
    fldpalette* target = nullptr;
    uint32_t sourceCell = 0;
    uint32_t targetCell = 0;
};

// The colours of a colour palette's cells: the map's entries, at most this many.
inline constexpr int PALmapEntries = 272;
inline constexpr int PALtextLineNone = 4035, PALtextLineSeven = 4036;

class fldpalette : public fldbasic {
public:
    explicit fldpalette(const FLDCREATE* record);

    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;

    virtual void drawCell(uint32_t, os::Dc*) {}
    virtual void drawSelection(bool, uint32_t, os::Dc*) {}
    virtual void select(uint32_t cell);
    virtual void notifyOwner(uint32_t cell);
    virtual void drawDropHighlight(uint32_t, bool, os::Dc*) {}
    virtual void drop(fldpalette*, uint32_t, uint32_t) {}
    virtual bool wantsCapture() { return true; }

    void setGrid(int16_t columns, int16_t rows, int16_t cellWidth, int16_t cellHeight);
    void setOwner(fldbasic* owner, bool notify);
    // A press starts dragging a cell (source); cells dragged from palettes are taken (target).
    void setDragDrop(bool source, bool target);
    // Draws one cell, or a palette's drop highlight on a cell, at once.
    void redrawCell(uint32_t cell);
    static void redrawDropHighlight(fldpalette* palette, uint32_t cell, bool on);
    // During a drag: the drop highlight follows the pointer (a point of this palette's client
    // area) over palettes that take drops; at the release the cell is dropped on the one there.
    void dragOver(qpoint point);
    void dropAt(qpoint point);
    // The palette that takes drops under a point of this palette's client area, and the point in
    // its own client area; null when there is none.
    fldpalette* dropTargetAt(qpoint point, qpoint& inTarget) const;
    qrect cellRect(uint32_t cell) const;
    // The cell under a client point; the current cell when none.
    uint32_t hitTest(qpoint point) const;

    int16_t columns = 0, rows = 0, cellWidth = 0, cellHeight = 0;
    fldbasic* owner = nullptr;
    uint32_t ownerSerial = 0;
    uint32_t dropCell = 0, draggedCell = 0;
    uint32_t savedCell = PALcell(1, 1), currentCell = PALcell(1, 1);
    uint8_t flags = PALshowSelection | PALframeCells;
};

class fldcolorpalette : public fldpalette {
public:
    explicit fldcolorpalette(const FLDCREATE* record);
    void setDefaults() override;
    void drawCell(uint32_t cell, os::Dc* dc) override;
    void drawSelection(bool on, uint32_t cell, os::Dc* dc) override;
    void drawDropHighlight(uint32_t cell, bool on, os::Dc* dc) override;
    void drop(fldpalette* source, uint32_t target, uint32_t sourceCell) override;
    // The colour of a cell: the default colour for cell 0, the map's entry (bounded by the map's
    // size and by 272), or entry n - 1 of the system colour table; -1 for none.
    int64_t colorOfCell(uint32_t cell) const;
    void setColorMap(const std::vector<uint16_t>& map);

    std::vector<uint16_t> colourMap;  // word 0 unused; word n + 1 the colour index of cell n + 1
    bool mapInUse = false;
    bool thickSelection = false;
};

// The colour palette of window classes: sixteen rows of sixteen cells of the system's colours. A
// cell picked with the mouse or the arrow keys puts its colour into the field's variable and the
// field hears evClick; when the variable is shown again its colour's cell is the current one.
class fldcolorpalettecls : public fldcolorpalette {
public:
    explicit fldcolorpalettecls(const FLDCREATE* record);
    void createWindow(FLDCREATE& record) override;
    void setDefaultStyle() override;
    void refreshData(bool redraw) override;
    void notifyOwner(uint32_t cell) override;
    // The cell that shows a colour; 0 when none does.
    uint32_t cellOfColour(int64_t colour) const;

    FVALREF dataRef;
    bool showing = false;  // the variable's colour is being shown: nothing is written back
};
inline constexpr int16_t PALclassGrid = 16, PALclassCell = 10;

class fldpatternpalette : public fldpalette {
public:
    explicit fldpatternpalette(const FLDCREATE* record);
    void setDefaults() override;
    void drawCell(uint32_t cell, os::Dc* dc) override;
    void drawSelection(bool on, uint32_t cell, os::Dc* dc) override;
    // What a cell shows: the pattern number, or -1 for the no-pattern cell (15), drawn as a cross.
    int cellPattern(uint32_t cell) const;
    uint32_t ink = 0, paper = 0xffffff;
};

class fldlinepalette : public fldpalette {
public:
    explicit fldlinepalette(const FLDCREATE* record);
    void setDefaults() override;
    void drawCell(uint32_t cell, os::Dc* dc) override;
    void drawSelection(bool on, uint32_t cell, os::Dc* dc) override;
    // The text a cell shows instead of a line (7 and 15), 0 for a line.
    int cellText(uint32_t cell) const;
    uint32_t lineColour = 0;
};

// The pattern and line palettes of window classes: four rows of four cells over a number variable
// whose value is the cell's place, 0 to 15 (the fill pattern, or the line style; 15 is none). A
// cell picked with the mouse or the arrow keys puts its number into the variable and the field
// hears evClick; when the variable is shown again its cell is the current one.
template <class Palette>
class fldindexpalettecls : public Palette {
public:
    explicit fldindexpalettecls(const FLDCREATE* record);
    void createWindow(FLDCREATE& record) override;
    void setDefaultStyle() override;
    void refreshData(bool redraw) override;
    void notifyOwner(uint32_t cell) override;
    // The cell of a value (0 to 15); 0 for a value no cell has.
    uint32_t cellOfValue(int64_t value) const;
    // The value of a cell: its place from 0.
    int32_t valueOfCell(uint32_t cell) const;

    FVALREF dataRef;
    bool showing = false;  // the variable's value is being shown: nothing is written back
};
using fldpatternpalettecls = fldindexpalettecls<fldpatternpalette>;
using fldlinepalettecls = fldindexpalettecls<fldlinepalette>;
inline constexpr int16_t PALindexGrid = 4, PALindexCell = 32;

// The system colour table's entry (0 to 255), -1 beyond it.
int64_t PALsystemColour(int index);

// Samples of a value in a box, as the popup palettes show theirs: a colour, or a fill pattern (0
// to 14; 15, no pattern, is a cross on white).
void PALdrawColourSample(os::Dc* dc, const qrect& r, uint32_t colour);
void PALdrawPatternSample(os::Dc* dc, const qrect& r, int pattern);

// ---- popup palettes
// A popup palette field shows one value; a press opens a popup window beside it holding the
// palette of its kind (made by createPalette), whose released cell comes back as notification 32.
// The base class makes no palette and draws nothing; the colour, pattern and line kinds below do.
class fldpopuppalette : public fldbasic {
public:
    explicit fldpopuppalette(const FLDCREATE* record);
    ~fldpopuppalette() override;

    void setDefaults() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;

    // The palette of the field's kind in the popup window (none in the base class).
    virtual fldpalette* createPalette() { return nullptr; }
    // A fresh popup window (a window field with its window object), not yet placed or shown.
    virtual void createPopupWindow();
    // Places the popup window beside the field: left = field right - 1, top = field top, the
    // palette's size plus 5.
    virtual void positionPopup(fldpalette* palette);

    // Opening: the popup window, its palette, placed, shown without activation, the mouse captured
    // by the palette. The palette, or null when the field makes none.
    fldpalette* open();
    void close();
    // The popup window's screen rectangle for a palette of the size.
    static qrect popupRect(const qrect& fieldOnScreen, int32_t paletteWidth, int32_t paletteHeight);

    class fldwindow* popup = nullptr;
    fldpalette* palette = nullptr;
    uint32_t paletteSerial = 0;
    int16_t shownIndex = 0;
    uint32_t chosenCell = PALcell(1, 1);

protected:
    // The common steps of createPalette: the record in the popup window, the palette made and
    // owned by this field, closing the popup on release, its grid set.
    template <class Palette>
    fldpalette* madeInPopup(int16_t grid, int16_t cell);
};

class fldpopupcolorpalette : public fldpopuppalette {
public:
    using fldpopuppalette::fldpopuppalette;
    fldpalette* createPalette() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
};

class fldpopuppatternpalette : public fldpopuppalette {
public:
    using fldpopuppalette::fldpopuppalette;
    fldpalette* createPalette() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
};

class fldpopuplinepalette : public fldpopuppalette {
public:
    using fldpopuppalette::fldpopuppalette;
    fldpalette* createPalette() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
};
