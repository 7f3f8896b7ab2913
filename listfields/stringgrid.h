// listfields/stringgrid: the string grid fldstrgrid, a grid of text cells kept in a list (row n is
// list line n, column n list column n, header row and column included). One cell at a time is
// edited in place by its cell editor, moved over the current cell. The grid asks the methods
// before a cell is left (event 81) and before a text is stored (event 52), tells them when a cell
// was entered (event 53), and may append rows when the user moves past the last cell (event 56).
// The editor's text reaches the list only when event 52 accepts it.
//
// The grid holds the keyboard focus; its editor is its own child field, kept out of the tab order,
// which the grid hands the editing keys to. A subclass may have no editor (message 1025 code 1000
// answered 0) and answer the editor questions of message 1025 itself.
//
// Invariants:
// - The editor holds the text of the current cell, or of a cell it was loaded with and the user
//   typed in; nothing is stored into the list before event 52 accepted it.
// - The size list, when there is one, is rebuilt after every change of sizes, counts or fixed
//   counts, so a stored field always carries the current layout.
// - UI thread only.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "listfields/grid.h"

class fldgridedit;

// The target of a current-cell change asked about (message 1025 codes 1009 and 1010).
struct GRIDcellTarget {
    int32_t row = 0;
    int32_t column = 0;
};

// The size list's columns: kind (1 row, 2 column), index, size, then the column's look.
enum : int {
    GRIDsizeKind = 1,
    GRIDsizeIndex = 2,
    GRIDsizeSize = 3,
    GRIDsizeAlignment = 4,
    GRIDsizeEditorKind = 5,
    GRIDsizeText = 6,
    GRIDsizeEditable = 7,
    GRIDsizeBackColour = 8,
    GRIDsizeTextColour = 9,
    GRIDsizeListColumn = 10,
    GRIDsizeComponent = 11,
    GRIDsizeHeaderBack = 12,
    GRIDsizeHeaderText = 13,
    GRIDsizeEnabled = 14,
    GRIDsizeColumns = 14,
};
inline constexpr int32_t GRIDsizeOfRow = 1, GRIDsizeOfColumn = 2;

class fldstrgrid : public fldgrid {
public:
    explicit fldstrgrid(const FLDCREATE* record = nullptr);
    ~fldstrgrid() override;

    // ---- the field base's operations
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void becomeHot() override;
    void loseHot() override;
    void updateState() override;
    void refreshData(bool redraw) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;

    // ---- the grid's operations
    void beginCellPaint(os::Dc* dc) override;
    void paintHeaderCell(os::Win pane, os::Dc* dc, const qrect& r, int32_t row, int32_t column) override;
    void paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip) override;
    void placeEditor(const qrect& cell, int32_t row, int32_t column, const qrect* clip) override;
    void endCellPaint(os::Dc* dc) override;
    void paintCorner(os::Win win, WNDpaintStruct& ps) override;
    bool setCurrentCell(int32_t row, int32_t column, bool redraw, bool force) override;
    void hideEditor() override;
    void sizesDragged() override { storeSizes(); }

    // ---- the string grid's own operations
    virtual void updateEditorState();
    virtual uint32_t cellBackColour(int32_t row, int32_t column);
    virtual uint32_t cellLineColour(int32_t row, int32_t column);
    virtual void commitEditor() {}
    // The text editor made for the grid from its creation record (the data grid has its own).
    virtual fldgridedit* newCellEditor(const FLDCREATE& record);
    // A double click on the disabled editor: the grid may open the current cell (a data grid's list
    // level); false when it does not.
    virtual bool openCurrentCell() { return false; }
    // The cell value the editor's text gives (a data grid converts by its column's type).
    virtual void takeEditorText();
    // A cell became current: its event tells the grid's method the cell (column and row as the
    // method counts them) and, when the editor holds the cell, its text; then the editor is made
    // hot while the grid is. 1, also when the method closed the grid.
    intptr_t announceCellEntered(int32_t column, int32_t row);

    // An empty grid that appends rows (or one with fewer lines than fixed rows) gets a row, its
    // method told: a string grid with a fixed row inserts the header line first, without an event.
    // True when the row was added and the grid is still there.
    virtual bool addFirstRow();
    // What becoming hot does to the cells: the first row added when it is due, and the first data
    // cell made current when it was added or the editor holds no cell yet. False when the grid
    // went while its method was told.
    bool enterFirstCell();
    // The grid took the focus without becoming hot (server mode shows no window, so no field is
    // ever hot): its cells are entered as becoming hot would.
    void takeFocusUnseen();

    // The key movement of Tab, Shift+Tab, Up, Down and Escape (which reloads the cell's text).
    void navigate(const qkey& key);
    // One movement of a navigation key from a cell, adding a row past the last cell only when
    // mayAppend; false when the grid went while its method was told of the new row.
    bool moveTarget(const qkey& key, int32_t& row, int32_t& column, bool mayAppend);
    // Whether keys pass over the cells that may not become current (a data grid with column
    // definitions).
    virtual bool keysSkipDisabledCells() { return false; }
    // The editor's text stored in the current cell without moving (event 52 may refuse it), and the
    // editor loaded again with what was stored.
    void storeInPlace();
    // A cell's text (-1: the current row or column) put into the list; with redraw the editor takes
    // it when it is the current cell.
    void setCellText(const std::string& text, int32_t row, int32_t column, bool redraw);
    // The size list rebuilt from the size records, and the records set from it.
    void storeSizes();
    void loadSizes(int32_t columns, int32_t rows);
    // The editor loaded with the current cell's stored text, all of it selected.
    void loadEditor();
    // The creation record of a hidden, borderless cell editor of a kind, as big as a default cell.
    FLDCREATE cellEditorRecord(int32_t kind);
    // A cell editor made from that record (its defaults set already): its window created, in the
    // grid's text and colours; an entry editor of one line scrolls sideways instead of wrapping.
    void setUpCellEditor(fldbasic* cellEditor, FLDCREATE& record, bool scrollsSideways);
    // Whether a column (1 to 255) takes input.
    bool columnEditable(int32_t column) const { return column < 1 || column > 255 || !readOnlyColumns[size_t(column)]; }
    // The current row and column clamped to the counts and past the fixed ones.
    void clampCurrent();

    // ---- members
    fldgridedit* editor = nullptr;
    bool highlightCurrentRow = false;
    lsthandle sizeList;  // owned; no list: none
    std::bitset<256> readOnlyColumns;
    int32_t pendingColumn = 0, pendingRow = 0;
    int32_t storedColumnCount = 0;
    bool headerColoursStored = false;
    bool entryOption = false;
    bool keyboardMove = false;

private:
    // A key for the editor, which takes it as if hot (see stringgrid.cpp).
    bool editorKey(uint32_t message, const qkey& key, bool flag);
    intptr_t answerOwner(int code, void* record);
    intptr_t cellChanged();
    intptr_t commitCell();
    intptr_t mayMove(int code, GRIDcellTarget* target);
    // The painting objects of beginCellPaint.
    os::Handle font_ = 0, oldFont_ = 0;
};

// The string grid a field is, or null.
fldstrgrid* GRIDasStringGrid(fldbasic* field);
// The notation of string grids; false when the property is not theirs.
bool GRIDstringGridAttribute(fldstrgrid& grid, int id, int op, fldval* value, fldval& result, notationparams* params);
