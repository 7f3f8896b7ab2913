// listfields/grid: the grid base fldgrid, a field of cells in rows and columns over a list (rows
// are the list's lines, columns its columns, header rows and columns included). It keeps the
// sizes of rows and columns that differ from the defaults, one current cell (its only selection),
// scrolls by whole rows and columns, shows scroll tips while a thumb is dragged, lets the user drag
// row and column borders, and leaves what a cell shows to its subclasses (the string grid).
//
// A grid is three windows: the client window (the field's outer window, clientWindow), in it the
// top pane (the fixed rows over the scrolled columns), the left pane (the fixed columns beside the
// scrolled rows) and the cell window (fieldWindow, the scrolled cells, with the scroll bars). What
// neither pane nor the cell window covers is the corner.
//
// Geometry is a plane in which cell (0, 0) starts at (0, 0); rows and columns are 0-based there and
// 1-based everywhere else. Rectangles are inclusive.
//
// Invariants:
// - Both size chains are kept in ascending order of index, one record per index at most; a record
//   lives until the grid goes.
// - The current row and column are 1-based and never 0.
// - UI thread only; the class-wide state (scroll-to-current, change depth, resizing, the tip
//   drag) assumes one grid operation at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "fields/field.h"
#include "listfields/gridnums.h"
#include "rows/lsthandle.h"
#include "values/fldval.h"

// The size and look of one row or column that differs from the defaults.
struct gridsize {
    int32_t index = 0;  // 0-based
    int16_t size = 0;
    int32_t alignment = 0;
    int32_t editorKind = 0;
    std::string text;
    bool editable = true;
    uint32_t backColour = GRIDdefaultColour;
    uint32_t textColour = GRIDdefaultColour;
    int32_t listColumn = 0;
    std::string component;  // at most 15 characters
    uint32_t headerBackColour = GRIDdefaultColour;
    uint32_t headerTextColour = GRIDdefaultColour;
    bool enabled = true;
};
using gridsizes = std::vector<gridsize>;

// The record of a row or column index; null when it has none.
gridsize* GRIDspecFind(gridsizes& chain, int32_t index);
// The record of an index, made with the size when it has none (kept in order).
gridsize& GRIDspecInsert(gridsizes& chain, int32_t index, int32_t size);
// The sum of the sizes of the records below an index; count grows by their number.
int32_t GRIDspecSumBefore(const gridsizes& chain, int32_t index, int32_t& count);
// A position in the plane: the sum of sized rows or columns and so many others of one size, kept
// within GRIDmostPixels.
int32_t GRIDplaneSpan(int32_t sized, int32_t others, int32_t size);

// The record of message 1055: the bar (276 or 277), the tip's text, the 1-based position.
struct GRIDtipRecord {
    uint32_t bar = 0;
    std::string text;
    int32_t position = 0;
};

// The record of message 1041 code 3: a point of the cell window, and the value that takes the row
// there (left alone when no row is there).
struct GRIDhitRecord {
    qpoint point;
    fldval* value = nullptr;
};

class fldgrid : public fldbasic {
public:
    explicit fldgrid(const FLDCREATE* record = nullptr);
    ~fldgrid() override;

    // ---- the field base's operations
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    bool scroll(os::Win win, uint32_t message, int code, int32_t position, bool report) override;
    bool eraseBackground(os::Win, os::Dc*) override { return true; }
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    void becomeHot() override;
    const FVALREF* getDataRef() override { return dataRef.isNull() ? nullptr : &dataRef; }

    // ---- the grid's own operations
    virtual void beginCellPaint(os::Dc* dc) { (void)dc; }
    virtual void paintHeaderCell(os::Win pane, os::Dc* dc, const qrect& r, int32_t row, int32_t column);
    // skip: the editor stands over the cell's inside, so only the cell's lines are drawn.
    virtual void paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip);
    virtual void placeEditor(const qrect& cell, int32_t row, int32_t column, const qrect* clip);
    virtual void endCellPaint(os::Dc* dc) { (void)dc; }
    virtual void paintCorner(os::Win win, WNDpaintStruct& ps);
    virtual void paintPane(os::Win pane, WNDpaintStruct& ps);
    virtual void paintCells(os::Win win, WNDpaintStruct& ps);
    virtual bool setCurrentCell(int32_t row, int32_t column, bool redraw, bool force);
    virtual void hideEditor() {}
    virtual bool extendLastRowHeader() { return true; }
    virtual void refreshFromList();
    virtual int32_t rowHeightFor(int32_t row, bool skipCurrent);
    virtual void getCellText(int32_t row, int32_t column, fldval& out);
    virtual int32_t listColumnCount();
    virtual int32_t listRowCount();
    virtual bool isTransposed() { return false; }
    virtual bool binaryAsText() { return false; }
    // Whether a cell may become current by a click (a disabled column record keeps it out).
    virtual bool cellClickable(int32_t row, int32_t column);
    // After a border drag, the new sizes are kept (the string grid's size list).
    virtual void sizesDragged() {}

    // The row's shown state (the editable and enabled flags of its record) and its text colour,
    // as the report design fields set them; a row without a record is shown.
    void setRowState(int32_t row, bool shown, uint32_t colour);
    bool rowEnabled(int32_t row);

    // ---- sizes and geometry (indices 0-based)
    void setRowHeight(int32_t index, int32_t height, bool relayout);
    void setColumnWidth(int32_t index, int32_t width, bool relayout);
    int32_t rowHeight(int32_t index) const;
    int32_t columnWidth(int32_t index) const;
    int32_t rowTop(int32_t n) const;
    int32_t columnLeft(int32_t n) const;
    void cellRect(qrect& out, int32_t row, int32_t column, const qrect& client);
    int32_t rowsInView(int32_t start, bool forward, bool assumeUniform);
    int32_t columnsInView(int32_t start, bool forward);
    void updateScrollRanges();
    void layoutPanes();
    void redrawAll(bool erase);
    // The client rectangle of the cell window (empty before it exists).
    qrect cellClient() const;
    // The scroll position of a bar: the drag's start while its thumb is dragged.
    int32_t scrollPos(bool vertical) const;

    // ---- cells (1-based)
    bool invalidateCell(int32_t row, int32_t column, bool now);
    bool invalidateRowCells(int32_t row, bool now);
    void invalidateRow(int32_t row, bool now);
    void repaintCell(int32_t row, int32_t column);
    // The cell under a point of the cell window; false when none.
    bool cellAt(qpoint point, int32_t& column, int32_t& row);
    // The header cell under a point of a pane: the row (left pane) or column (top pane), 0: none.
    int32_t headerCellAt(os::Win pane, qpoint point);
    bool hitResizeBorder(os::Win pane, qpoint point, int32_t& row, int32_t& column, bool setCursor);
    void dragResize(os::Win pane, qpoint point, int32_t row, int32_t column);
    void scrollCellIntoView();
    // The current cell's rectangle in the cell window.
    void currentCellRect(qrect& out);

    // ---- the list
    void syncFromList(bool keep);
    bool appendRow(const qkey* key, bool sendEvent);
    uint32_t backgroundColour() const;
    uint32_t lineColour() const;
    // Whether the field belongs to a running window and is not in design mode.
    bool isLive() const { return isClassField() && !inDesign(); }
    bool windowExists() const { return fieldWindow != 0 && clientWindow != 0; }

    // ---- the data model
    int32_t fixedColumns = 0;
    int32_t fixedRows = 0;
    int32_t defaultRowHeight = 16;
    int32_t defaultColumnWidth = 40;
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    gridsizes columnItems;
    gridsizes rowItems;
    os::Win topPane = 0;
    os::Win leftPane = 0;
    bool uniformRows = true;
    bool uniformColumns = false;
    bool userSizesColumns = true;
    bool userSizesRows = false;
    bool columnColours = false;
    lsthandle list;
    int32_t currentColumn = 1;
    int32_t currentRow = 1;
    qrect currentRect;
    bool ownsList = true;
    FVALREF dataRef;
    RECREF context;  // where the data name is read
    bool appendRows = false;
    bool horzTips = false;  // the scroll-tip settings of the two bars
    bool vertTips = false;
    bool created = false;
    int32_t textHeight = 0;
    uint32_t gridLineColour = GRIDdefaultColour;
    uint32_t gridBackColour = GRIDdefaultColour;
    fldval cellValue;
    int32_t formatVersion = 1;
    uint8_t lineLimit = 5;
    int16_t dropLines = 5;

    // ---- class-wide state
    static bool scrollToCurrent;
    static int cellChangeDepth;
    static bool placeEditorAfterPaint;
    static bool resizing;
    static fldval scrollTipValue;

protected:
    // Sends the grid an owner question (message 1025).
    intptr_t ask(int code, void* record = nullptr);
    // The list made an empty list of the grid's own.
    void newOwnList();
    // The panes' visibility and places, and the cell window's, in the client window.
    void placeWindows();
    bool paneShown(bool top) const;
    // The pixel extent of a pane or the cell window's first scrolled row or column.
    int32_t scrolledTop() const;
    int32_t scrolledLeft() const;
    // The row or column border under a point of a pane (-1: none), 0-based.
    int32_t borderAt(bool leftPane, int32_t coordinate);
    // The bar's scroll with tips (see gridscroll.cpp).
    bool scrollBar(os::Win win, bool vertical, int code, int32_t position, bool report);
    void showScrollTip(bool vertical, int32_t position);
    // Message 1055: the tip's text into the record; 0 when the bar shows no tips or a method
    // refused the tip.
    intptr_t tipText(GRIDtipRecord* record);
    // Message 32 over a pane where borders may be dragged: the sizing cursor on a border.
    bool setsSizingCursor(os::Win win);
    void scrollCellsTo(bool vertical, int32_t from, int32_t to);
};

// The grid a field is, or null.
fldgrid* GRIDof(fldbasic* field);
// The scroll tip of the thumb drag: shown, its text, on the vertical bar. The tooltip window that
// shows it belongs to the menu layer, which reads it here.
struct GRIDtipState {
    bool shown = false;
    std::string text;
    bool vertical = false;
};
GRIDtipState& GRIDtips();
