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
// The cell text editor is the string grid's; booleans and choice-list columns are edited by a drop
// list and combo columns by a combo box over the cell instead (datagrideditors.cpp). Pictures and
// icon columns (editor kind 3) have the picture editor over the cell: the edit commands cut, paste
// and clear its picture, which the cell takes when it is committed; an icon column shows the icon
// whose id is the value. Item references and objects are shown read-only. The grid's events give their column and row in list terms (less the fixed counts).
//
// With automatic row heights each visible data row is as high as its wrapped text needs, up to
// the line limit (datagridrows.cpp). A list value in a cell can be opened in place as a level, at
// most four deep, and left through the corner cell; a one-line list can be shown down the grid as
// a single record, rows and columns exchanged (datagridlevels.cpp).
//
// Invariants:
// - Nothing reaches the list before event 52 accepted it; a value that does not fit the column
//   (an unknown choice, a text that is no boolean) leaves the cell as it is.
// - UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fields/multiline.h"
#include "listfields/stringgrid.h"

class flddgridcombo;
class flddgridpict;
class fldgriddlist;
class qlist;

// A list level: its list (level 0 the grid's own; deeper ones belong to the cell they were opened
// from), its caption and the line to return to (-1 when the list was empty).
struct gridlevel {
    qlist* list = nullptr;
    std::string caption;
    int32_t returnLine = -1;
};

class flddatagrid : public fldstrgrid {
public:
    explicit flddatagrid(const FLDCREATE* record = nullptr);
    ~flddatagrid() override;

    // ---- the field base's and the grids' operations
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    void createWindow(FLDCREATE& record) override;
    void refreshData(bool redraw) override;
    bool addFirstRow() override;
    void getCellText(int32_t row, int32_t column, fldval& out) override;
    int32_t listColumnCount() override;
    int32_t listRowCount() override;
    bool binaryAsText() override { return binaryText; }
    bool isTransposed() override { return singleRecord; }
    int32_t rowHeightFor(int32_t row, bool skipCurrent) override;
    void paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool openCurrentCell() override { return openLevel(); }
    void sizesDragged() override;
    bool cellClickable(int32_t row, int32_t column) override;
    bool keysSkipDisabledCells() override { return columnDefinitions; }
    uint32_t cellBackColour(int32_t row, int32_t column) override;
    void updateEditorState() override;
    void placeEditor(const qrect& cell, int32_t row, int32_t column, const qrect* clip) override;
    void hideEditor() override;
    fldgridedit* newCellEditor(const FLDCREATE& record) override;

    // ---- the data grid's own operations (grid rows and columns 1-based)
    // The list column a grid column shows (0: none).
    int listColumnOf(int32_t column);
    // The editor kind of a grid column (0 by data type, 2 and 4 choice lists).
    int32_t columnKind(int32_t column);
    // The data type of the list column a grid column shows (sequence as integer, object reference
    // as object); 0 when it shows none. cellType is the type of a cell's list column (in
    // single-record mode the one its row shows).
    int columnType(int32_t column);
    int cellType(int32_t row, int32_t column);
    // The list line and column of a grid cell; false when it shows none.
    bool listCellOf(int32_t row, int32_t column, int32_t& line, int& listColumn);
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
    std::string getHeaderTexts() const;
    void setHeaderTexts(const std::string& joined);
    // The header of a grid column: its header text line, else the list column's name.
    std::string headerText(int32_t column);
    // The design column's record (created when missing).
    gridsize& designRecord() { return columnRecord(designColumn); }
    gridsize& columnRecord(int32_t index);
    uint32_t cellTextColour(int32_t row, int32_t column);

    // ---- the drop-list editor (datagrideditors.cpp)
    // Whether a cell is edited by choosing a line: a boolean, or a column with a choice list.
    bool choosesFromList(int32_t row, int32_t column);
    // The drop list loaded with the current cell's lines and value.
    void loadDropEditor();
    // What the current editor holds: the text typed, or the chosen line's text.
    std::string editorText();
    // The combo loaded with the current cell's text and its column's choices.
    void loadComboEditor();
    // The texts of a column's choice list, line by line.
    std::vector<std::string> choiceTexts(int32_t column);
    // The picture editor loaded with the current cell's picture, or its icon in an icon column.
    void loadPictureEditor();
    // The editor over the current cell: the text editor, the drop list, the combo or the picture.
    fldbasic* currentEditor();

    // ---- automatic row heights (datagridrows.cpp)
    // The lines a cell's text needs at its column's width (the editor's text for the current cell).
    int32_t textLines(int32_t column, int32_t row);
    // The visible data rows made as high as their content needs.
    void fitRowHeights();
    // The editor wraps its text while rows grow with it, else scrolls one line sideways.
    void setEditorWraps();
    // After a key: the current row grows or shrinks to the editor's text.
    void fitCurrentRowToEditor();

    // ---- list levels and single-record mode (datagridlevels.cpp)
    // Shows a list as the current level's.
    void showLevel(qlist* shown);
    // Opens the current cell's list a level deeper; false when it is no list or at level 4.
    bool openLevel();
    // Back one level; false at level 0.
    bool leaveLevel();
    // Shows the one-line list down the grid for good; false when the list has other than one line.
    bool enterSingleRecord(bool automaticHeights);
    // After a level was shown or left (nothing here; grids derived from this one act on it).
    virtual void listLevelChanged() {}

    // ---- the design column (datagridlevels.cpp)
    // The 0-based column under a point of the top pane or the cells (0 in the left pane), -1 for
    // none.
    int32_t designColumnAt(os::Win win, qpoint point);
    // In design mode, a press on the grid makes the column under the pointer the design column;
    // false when it already was or the pointer is over none.
    bool chooseDesignColumnAtPointer();
    // In design mode with column definitions the design column is framed, from the top of the
    // pane to the bottom of the window.
    void paintDesignColumnFrame(os::Win win, os::Dc* dc);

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
    std::array<gridlevel, DGRIDmostLevel + 1> levels;
    int16_t level = 0;
    FVALREF topDataRef;  // the grid's own data name while a level is shown
    int32_t topColumnWidth = GRIDdataColumnWidth, topRowHeight = 0;
    bool topOwnsList = false;
    bool singleRecord = false;
    bool rebuilding = false;
    fldgriddlist* dropEditor = nullptr;  // a child field of the grid, freed with it
    bool usesDropList = false;           // the drop list is the current cell's editor
    flddgridcombo* comboEditor = nullptr;  // likewise, for combo columns
    bool usesCombo = false;
    flddgridpict* pictureEditor = nullptr;  // likewise, for pictures and icon columns
    bool usesPicture = false;
    int16_t nameColumnWidth = 0;

private:
    void makeDropEditor();
    // A key for the drop list while it is the editor; false when it is not its key.
    bool dropEditorKey(uint32_t message, const qkey& key, bool flag, bool& taken);
    fldedmul& measurer();
    int32_t measuredLineHeight();
    std::string cellTextForLines(int32_t row, int32_t column);
    bool paintWrapped(os::Dc* dc, const qrect& r, int32_t row, int32_t column);
    bool paintPicture(os::Dc* dc, const qrect& r, int32_t row, int32_t column);
    bool cornerClicked(qpoint point);
    std::unique_ptr<fldedmul> measuring;  // never shown: counts the lines of cell texts

    intptr_t cellEntered();
    void takeEditorText() override;
    intptr_t commit();
    intptr_t mayLeave(int code, GRIDcellTarget* target);
    // The editor's state for the current cell: read-only and empty-value flags.
    void chooseEditor();
};

// The data grid a field is, or null.
flddatagrid* GRIDasDataGrid(fldbasic* field);
// The data grid's own notation; false for properties that are the string grid's.
bool GRIDdataGridAttribute(flddatagrid& grid, int id, int op, fldval* value, fldval& result, notationparams* params);
