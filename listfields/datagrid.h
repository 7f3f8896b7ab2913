// listfields/datagrid: the data grid flddatagrid, a string grid over a list of the method language
// whose cells are shown and edited by the data type of their list column. Row 1 is a header row
// (the column names, or header texts set by the notation) and column 1 a header column; grid row
// n shows list line n - fixed rows, grid column n the list column n - column offset (or the list
// column a column record names while column definitions are on).
//
// Column records carry the column attributes: alignment, editor kind, the name of a choice list,
// editable, colours, the list column and the enabled flag. Editor kinds 2 and 4 show and take the
// chosen line of the column's choice list (its number, or the number - 1 for kind 4).
//
// The cell text editor is the string grid's; values that it cannot edit as text (item references,
// objects, lists, pictures, binary values) are shown read-only. The grid's events give their
// column and row in list terms (less the fixed counts).
//
// Invariants:
// - Nothing reaches the list before event 52 accepted it; a value that does not fit the column
//   (an unknown choice, a text that is no boolean) leaves the cell as it is.
// - UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "listfields/stringgrid.h"

class flddatagrid : public fldstrgrid {
public:
    explicit flddatagrid(const FLDCREATE* record = nullptr);

    // ---- the field base's and the grids' operations
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    void refreshData(bool redraw) override;
    void becomeHot() override;
    void getCellText(int32_t row, int32_t column, fldval& out) override;
    int32_t listColumnCount() override;
    int32_t listRowCount() override;
    bool binaryAsText() override { return binaryText; }
    bool cellClickable(int32_t row, int32_t column) override;
    uint32_t cellBackColour(int32_t row, int32_t column) override;
    void updateEditorState() override;

    // ---- the data grid's own operations (grid rows and columns 1-based)
    // The list column a grid column shows (0: none).
    int listColumnOf(int32_t column);
    // The editor kind of a grid column (0 by data type, 2 and 4 choice lists).
    int32_t columnKind(int32_t column);
    // The data type of the list column a grid column shows (sequence as integer, object reference
    // as object); 0 when it shows none.
    int columnType(int32_t column);
    // The list cell of a grid cell, or null.
    fldval* cellValueAt(int32_t row, int32_t column);
    // A value written into the list cell of a grid cell.
    void putCellValue(int32_t row, int32_t column, fldval& value);
    // The choice list of a column (column definitions on: the list its record names), into out;
    // false when there is none.
    bool columnChoices(int32_t column, lsthandle& out);
    // The current cell's value taken from the editor's text; with store it is written to the list.
    // False when the text gives no value for the column.
    bool storeEditorValue(bool store);
    // The header texts joined by commas, and set from such a text (empty: none).
    std::string headerTextsJoined() const;
    void setHeaderTexts(const std::string& joined);
    // The header of a grid column: its header text line, else the list column's name.
    std::string headerText(int32_t column);
    // The design column's record (created when missing).
    gridsize& designRecord() { return columnRecord(designColumn); }
    gridsize& columnRecord(int32_t index);

    // ---- members
    std::vector<std::string> headerTexts;
    bool autoRowHeights = false;
    int16_t columnOffset = 0;
    bool listsByDropList = true;
    bool columnDefinitions = false;
    int16_t designColumn = 0;
    bool editorReadOnly = false;
    bool showEmptyText = false;
    bool emptyValueCurrent = false;
    bool emptyValueShown = false;
    bool binaryText = false;

private:
    intptr_t cellEntered();
    intptr_t commit();
    intptr_t mayLeave(int code, GRIDcellTarget* target);
    // The editor's state for the current cell: read-only and empty-value flags.
    void chooseEditor();
};

// The data grid a field is, or null.
flddatagrid* GRIDasDataGrid(fldbasic* field);
// The data grid's own notation; false for properties that are the string grid's.
bool GRIDdataGridAttribute(flddatagrid& grid, int id, int op, fldval* value, fldval& result, notationparams* params);
