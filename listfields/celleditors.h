// listfields/celleditors: the fields a grid edits its current cell with, moved over the cell. Each
// knows its grid, hands the navigation keys to it (fldstrgrid::navigate), commits the current cell
// before the focus leaves the grid, and keeps out of the tab order (the grid takes the focus).
//
// fldgridedit, over the multi-line entry field, is the string grid's editor: one line, scrolled
// sideways. flddgridedit is the data grid's: a double click on a list value (which it cannot
// edit) opens that list a level deeper. fldgriddlist, over the drop list, lets a grid choose a
// cell's value from a list (the data grid's booleans and choice lists); Tab on its dropped list
// takes the highlighted line first. flddgridcombo, over the combo box, is the data grid's editor
// of combo columns: a typed text or a chosen line, Tab on its dropped list taking the line.
// flddgridpict, over the picture field, shows the data grid's picture cells and its icon columns
// (the icon whose id is the value); the edit commands change the picture it holds, which the grid
// takes into the cell when it commits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/combo.h"
#include "fields/droplist.h"
#include "fields/multiline.h"
#include "fields/picture.h"

class fldstrgrid;
class libfile;

class fldgridedit : public fldedmul {
public:
    fldgridedit(const FLDCREATE* record, fldstrgrid* grid);

    void createWindow(FLDCREATE& record) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void becomeHot() override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void caretRect(qrect& out) override;
    bool positionFromPoint(qpoint point, int32_t& out) override;

    // The grid, null once it is gone.
    fldstrgrid* owner() const;
    // Where the grid paints a cell's text below the cell's top, less the editor's own inset: the
    // editor's text stands there too, so that a cell's text does not jump when it is edited.
    int32_t gridTextDrop() const;

    fldstrgrid* grid = nullptr;
    uint32_t gridSerial = 0;
    bool multiLine = false;  // Return and Up/Down act inside the editor
    bool holdsCell = false;  // loaded with a cell's text
};

class flddgridedit : public fldgridedit {
public:
    flddgridedit(const FLDCREATE* record, fldstrgrid* grid);

    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
};

class fldgriddlist : public flddlist {
public:
    fldgriddlist(const FLDCREATE* record, fldstrgrid* grid);

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    fldstrgrid* owner() const;
    // The lines offered, a list of the drop list's own, with one of them current (0: none).
    void setLines(const std::vector<std::string>& lines, int32_t current);

    fldstrgrid* grid = nullptr;
    uint32_t gridSerial = 0;
    int32_t highlighted = 0;  // the line the open drop-down highlights (0: the current line)
};

class flddgridcombo : public fldcombo {
public:
    flddgridcombo(const FLDCREATE* record, fldstrgrid* grid);

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    fldstrgrid* owner() const;

    fldstrgrid* grid = nullptr;
    uint32_t gridSerial = 0;
};

class flddgridpict : public fldpicture {
public:
    flddgridpict(const FLDCREATE* record, fldstrgrid* grid);

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    fldstrgrid* owner() const;
    // The picture shown (the icon id cleared); an empty value shows none.
    void showPicture(fldval& value);
    // The icon of an id shown in place of a picture (0: none), placed by the column's alignment.
    void showIcon(uint32_t id, int alignment);

    fldstrgrid* grid = nullptr;
    uint32_t gridSerial = 0;
    uint32_t iconId = 0;
    int iconAlignment = 0;  // the column's: 0 left, 1 right, 2 centred
};

// Draws the icon of an id into a rectangle at the size its id implies, across by a column's
// alignment (0 left, 1 right, 2 centred) and centred down. An id no icon file holds draws nothing.
void GRIDdrawIcon(os::Dc* dc, const qrect& r, uint32_t id, int alignment, libfile* library);

// The commit of the current cell when the focus leaves the grid for another field (event 4 whose
// field is neither the grid nor its editor): false when it was refused, and the focus stays.
bool GRIDcommitOnLeaving(fldstrgrid& grid, fldevent& event, fldbasic* editor);
// The navigation keys an editor hands to its grid: Tab without Ctrl, Up and Down, without Alt.
bool GRIDisNavigationKey(const qkey& key);
