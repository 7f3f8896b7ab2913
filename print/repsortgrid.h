// print/repsortgrid: the fields of the sort fields dialog. The grid shows the dialog's working list
// through the dialog (its own list only carries the editor's text), hands every committed cell to
// the dialog and tells it when the current row changes; the drop list of a criterion pane takes
// its lines from a list text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/droplist.h"
#include "listfields/stringgrid.h"

class repsortdialog;

class repsortgrid : public fldstrgrid {
public:
    repsortgrid(const FLDCREATE* record, repsortdialog* dialog);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void getCellText(std::int32_t row, std::int32_t column, fldval& out) override;
    uint32_t cellBackColour(std::int32_t row, std::int32_t column) override;
    // A right press on a sort field's row offers the row's context menu.
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    // The context menu of a row (1 to 9) at a screen point: the command chosen is carried out.
    void contextMenu(int row, qpoint screen);
    // Redraws every cell from the dialog's list.
    void refreshCells();

    repsortdialog* dialog = nullptr;
};

class repsortdroplist : public flddlist {
public:
    using flddlist::flddlist;
    void setLines(const std::vector<std::string>& lines, std::int32_t current);
};

// The lines of a list text ("|" between lines).
std::vector<std::string> REPlistTextLines(int number);
