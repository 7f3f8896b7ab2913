// listfields/table: the table field. It shows a list as rows that each repeat the same child
// fields: fields placed in its title strip, header strip, left strip, corner and the columns of
// its body. The body's fields are laid out for one row; the table stands them on the current
// line (the edit row) and moves the list's current line to each line it shows, so that fields
// bound to list columns show that line's values and store into it.
//
// The table is one outer window (the field's window) with five components: title strip (2048),
// header strip (4096), left strip (8192), corner (16384) and body (32768). The header strip and
// the body hold one cell window per column, the left strip one row window. A child's place is a
// part code (1 title, 2 header, 4 body) and a column (0: the corner or the left strip), stored in
// the high half of column 29 of its record as column * 256 + part.
//
// Its properties live in the property row of its record (column 3): sizes, separator lines,
// borders, colours and a flag word, with the column list in its column 1 (one row per column:
// flags, right edge, line code, line colour). The table keeps them in a tblprops.
//
// Invariants:
// - columns holds column count + 1 records: the last is the final column, edge 30000, that runs
//   from the last defined edge to the right end.
// - Column edges ascend, at least 8 pixels apart where the table sets them.
// - A method run by an event may delete the table: it asks FLDisSame before it goes on.
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "listfields/tabledragline.h"
#include "listfields/listbox.h"
#include "values/fldval.h"
#include "platform/wnd.h"

class crb;
struct FLDdragRecord;
class qlist;
class wrfmt;
struct CLASSREF;

// A drag resting this near the top or bottom of the body scrolls the rows, one line each so many
// ticks.
inline constexpr int32_t TBLdragScrollMargin = 8;
inline constexpr uint32_t TBLdragScrollTicks = 6;
// Part codes of a table's places.
enum : int { TBLpartTitle = 1, TBLpartHeader = 2, TBLpartBody = 4, TBLpartConverted = 16 };
// Columns of the property row.
enum : int {
    TBLcolColumns = 1,
    TBLcolTitleHeight = 2,
    TBLcolHeaderHeight = 3,
    TBLcolLeftWidth = 4,
    TBLcolRowHeight = 5,
    TBLcolSixthSize = 6,
    TBLcolTitleLine = 7,
    TBLcolHeaderLine = 8,
    TBLcolLeftLine = 9,
    TBLcolLeftLineColour = 10,
    TBLcolRowLine = 11,
    TBLcolTitleBorder = 12,
    TBLcolHeaderBorder = 13,
    TBLcolLeftBorder = 14,
    TBLcolBodyBorder = 15,
    TBLcolUnused16 = 16,
    TBLcolTitleColour = 17,
    TBLcolHeaderColour = 18,
    TBLcolLeftColour = 19,
    TBLcolUnused20 = 20,
    TBLcolFlags = 21,
    TBLpropColumns = 21,
};
// Columns of a row of the column list.
enum : int { TBLlistFlags = 1, TBLlistEdge = 2, TBLlistLine = 3, TBLlistColour = 4 };
// Bits of the flag word.
enum : uint32_t {
    TBLflagTitle = 1u << 0,
    TBLflagHeader = 1u << 1,
    TBLflagRowsSizable = 1u << 2,
    TBLflagLeft = 1u << 3,
    TBLflagAppend = 1u << 5,
    TBLflagEditRows = 1u << 6,
    TBLflagFixedEdges = 1u << 7,
    TBLflagHeaderModeNot0 = 1u << 8,
    TBLflagTitleFixed = 1u << 9,
    TBLflagHeaderMode1 = 1u << 10,
    TBLflagLeftSelects = 1u << 11,
};
// Column flags: the column has a header cell, a body cell.
enum : uint8_t { TBLcolumnHeader = 2, TBLcolumnBody = 4 };
// The colours of a selected line: with the focus, and without it.
inline constexpr uint32_t TBLselectionColour = 0x8000000Du, TBLfaceColour = 0x80000033u;
// The colour that stands for none of the part's own.
inline constexpr uint32_t TBLnoColour = 0x80000031u;
// The line code of no line; the edge of the final column; the least gap between edges; the
// widest a column's edge may be set; the most columns.
inline constexpr int32_t TBLnoLine = 15, TBLfinalEdge = 30000, TBLedgeGap = 8, TBLmostEdge = 10000,
                         TBLmostColumns = 200;
// The scroll unit without sizable rows and the default thickness of the strips.
inline constexpr int32_t TBLunit = 8, TBLdefaultStrip = 20;
// How near an edge or a row's bottom a press drags it, and the cursors shown there.
inline constexpr int32_t TBLnearBoundary = 2;
inline constexpr uint32_t TBLcolumnCursor = 16, TBLrowCursor = 15;
// The width of a column without contents, and how far apart new columns' edges are placed.
inline constexpr int32_t TBLemptyColumnWidth = 50, TBLnewColumnStep = 30;
// Row messages to the body's fields.
enum : uint32_t { TBLmRowLeaving = 1058, TBLmRowLoaded = 1059, TBLmPaintBegins = 1060, TBLmPaintEnds = 1061 };
// Events of the rows.
enum : int32_t { TBLevLineAppended = 56, TBLevLineChanging = 57 };

// One row of the column list.
struct tblcolrow {
    int32_t flags = 6;
    int32_t edge = 0;
    int32_t line = 0;
    uint32_t colour = 0;
};

// The property row of a table, read from and written to the record's column 3.
struct tblprops {
    std::array<int32_t, 22> cells{};  // by column, 2 to 21 used
    std::vector<tblcolrow> columns;

    int32_t& at(int column) { return cells[size_t(column)]; }
    int32_t get(int column) const { return cells[size_t(column)]; }
    uint32_t flags() const { return uint32_t(get(TBLcolFlags)); }
    bool flag(uint32_t bit) const { return (flags() & bit) != 0; }
    void setFlag(uint32_t bit, bool on);
    // 0 to 3: bit 10 as bit 1, not bit 8 as bit 0.
    int headerMode() const;
    // The thickness of a separator line code: 0 for no line, 1 for the patterned ones.
    static int32_t lineWidth(int32_t code);
    // A new table's properties: every strip hidden, rows 20 high, no lines, default colours.
    static tblprops defaults();
    // The row (null: the defaults) and its column list.
    static tblprops read(crb* row);
    void write(crb& row) const;
};

class fldtable;
class qfollower;

// A field's own value of an attribute, kept while a line's value stands in for it.
struct tblsaved {
    int32_t field = 0;
    int32_t id = 0;
    std::unique_ptr<fldval> value;
};

// The values stored for one line put on the table's fields (the edit row's line, or a line's
// while it is painted): the line, whether anything was applied, and the fields' own values kept
// meanwhile.
struct tblrowstate {
    fldtable* table = nullptr;
    int32_t line = 0;
    bool applied = false;
    std::vector<tblsaved> saved;
    // Another line; whether anything was applied is forgotten.
    void setLine(int32_t n)
    {
        line = n;
        applied = false;
    }
    // Puts the line's values into the fields, keeping their own; answers whether any was applied.
    bool apply();
    // The fields' own values back, when something was applied.
    void restore();
};

// The procedure object of a part window of a table.
class tblpart : public WNDprocClass {
public:
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t extra) override;
    uint32_t tag = 0x5154424Cu;  // "QTBL"
    os::Win window = 0;
    fldtable* table = nullptr;
    uint32_t colour = TBLnoColour;
    uint16_t flags = 0;  // bit 0: background objects are in this window
};

struct tblcolumn {
    int32_t number = 1;
    int32_t lineCode = 0;
    uint32_t lineColour = 0;
    uint8_t flags = 0;
    int32_t edge = 0;
    tblpart header, body;
};

// A column edge (column) or the bottom of a row (line) being dragged in a part window: where the
// press was and, for an edge, how far it may go.
struct tblresize {
    int32_t column = 0, line = 0, from = 0, low = 0, high = 0;
    os::Win win = 0;
};

class fldtable : public fldboundlist {
public:
    explicit fldtable(const FLDCREATE* record);
    ~fldtable() override;

    // ---- field base and list base operations
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    // In edit rows, a drag over another line moves the edit row there, so that the fields of
    // that line take the drop; a drag out of the table's own fields that ends anywhere but on
    // one of them puts the edit row back on the line it started from.
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool eraseBackground(os::Win win, os::Dc* dc) override;
    void refreshData(bool reset) override;
    fldbasic* getNextFocusable(bool descend, bool forward, int option) override;
    std::string getLineText(int32_t n) override;
    void setScrollRange(bool redraw) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    bool scroll(os::Win win, uint32_t message, int code, int32_t position, bool report) override;
    void currentLineChanged(int32_t now, int32_t old) override;
    // A table without a data name keeps the list it was given.
    void syncFromList() override;

    // ---- building (tablemake.cpp)
    // The outer window's components and the columns from the properties; then lays them out.
    void buildParts();
    // The columns from the column list (count + 1 records, the final one edge 30000).
    void buildColumns();
    // Places the part windows: the cells of each column from the previous edge to its own.
    void layoutParts(bool move);
    // The window of a place: part 1 title, 2 header cell (column 0: corner), 4 body cell (column
    // 0: the left strip's row window); 0 for any other.
    os::Win partWindow(int part, int column);
    // The procedure object of a place (null for none), and the place of one (part 0: none of
    // the table's).
    tblpart* procObjectOfPart(int part, int column);
    // Whether a procedure object is that of a column's cell in the header strip or the body.
    bool isColumnCell(const tblpart* p) const;
    void partOfProcObject(const tblpart* p, int& part, int& column);
    // The part and column of a part window's procedure object (part 0: none of the table's).
    void partOfWindow(os::Win win, int& part, int& column);
    void partOfField(fldbasic* field, int& part, int& column);
    // Puts a field that is a child of the table into its place (its window keeps its position
    // relative to the part window).
    void placeChild(fldbasic* child, int part, int column);
    int32_t columnCount() const { return int32_t(columns.size()) - 1; }
    tblcolumn* column(int32_t n) { return n >= 1 && n <= int32_t(columns.size()) ? columns[size_t(n - 1)].get() : nullptr; }
    // Changes the number of columns to n: a removed column (remove >= 1) merges into the one
    // before it, new columns start at edge (0: right of the final column's contents).
    void setColumnCount(int32_t n, int32_t remove, int32_t edge);
    // The children of column from's header and body cells moved into column into's, keeping
    // where they stand on screen.
    void mergeColumnWindows(int32_t from, int32_t into);
    // The right end of column n's contents, from the previous edge (50 pixels when it holds
    // none).
    int32_t fitColumnWindow(int32_t n);
    // Sets a column's right edge within 8 pixels of its neighbours; moves the rest with it.
    void setColumnEdge(int32_t n, int32_t edge);
    // Column n's line at its right edge (code and colour): the cells beside the edge narrow or
    // widen with the line, and the edge is drawn again.
    void applyColumnLine(int32_t n, int32_t lineCode, uint32_t colour);
    // The band of column n's right edge (as wide as a line there may be) drawn again in the
    // header strip and the body.
    void invalidateColumn(int32_t n);
    void moveColumnEdge(int32_t n, int32_t delta);
    // The row height from a drag (at least 8).
    void setDraggedRowHeight(int32_t height);
    // What a live table shows after a property of its property row changed: a flag (267, 474 to
    // 478, 932, 1116, 1127), a size (280, 515 to 517), a separator line (281, 282, 487 to 489), a
    // colour (287 to 289), a border (283 title, 284 header and corner, 285 left strip, 286 body).
    void applyFlagProperty(int id, bool on);
    void applySizeProperty(int id, int32_t value);
    void applyLineProperty(int id, int32_t line);
    void applyColourProperty(int id, uint32_t colour);
    // The child fields' windows are disabled while the table is dragged as a whole (drag modes 3
    // and 4), so that presses on them reach the table; enabled again (unless disabled of their
    // own) otherwise.
    void updateChildStyles();
    void applyBorderProperty(int id, int32_t kind);
    // The shared scroll bar and scroll position properties, of the body (the rows scroll there),
    // and the border of the outer window; the parts are laid out again after a change.
    bool bodyAttribute(int id, int op, fldval* value, fldval& result);

    // ---- rows (tablerows.cpp)
    int32_t verticalUnit() const { return props.flag(TBLflagRowsSizable) ? std::max(props.get(TBLcolRowHeight), 1) : TBLunit; }
    bool editRows() const { return props.flag(TBLflagEditRows); }
    int32_t firstVisible();
    // The first and last lines a part window shows (the last may lie past the list's end).
    void visibleRows(os::Win win, int32_t& first, int32_t& last);
    void positionRowFields(os::Win win, int32_t line, bool force);
    void loadCurrentRow();
    void moveToLine(int32_t line);
    bool setCurrentLineWithEvent(int32_t line, bool forced);
    bool appendLineWithEvent();
    // The line under a point of the body or left strip (0: none), and the body field under it.
    int32_t lineAtPoint(qpoint p);
    fldbasic* childAtPointInRow(os::Win win, qpoint p, int32_t& line, qpoint& inField);
    // Draws the lines in view into the body or the left strip (all: the current line too).
    void paintRows(os::Win win, os::Dc& dc, const qrect& clip, bool all);
    void paintRowCells(os::Win win, os::Dc& dc, int32_t top, const qrect& clip, int32_t line, bool selected);
    // The separator of a strip (a row's, along the bottom of r, in the body), and the lines at the
    // right edges of the columns with a cell of the part (2 header, 4 body) in a window (tablelines.cpp).
    void paintSeparator(os::Win win, os::Dc& dc, const qrect& r);
    void paintColumnLines(os::Win win, os::Dc& dc, const qrect& r, uint8_t partFlag);
    // The column whose edge lies within 2 pixels of a point of the header strip or body (for a
    // column with a cell in that window), and the line whose bottom does in the body or left
    // strip; 0 for none.
    int32_t columnBoundaryAtPoint(os::Win win, qpoint p);
    int32_t rowBoundaryAtPoint(os::Win win, qpoint p);
    // A point on a column edge (where edges may be dragged) or the bottom of a row (sizable rows,
    // header mode 1 or 3): with execute the drag starts, else the resize cursor is set. False
    // elsewhere.
    bool resizeHitTest(os::Win win, qpoint p, bool execute);
    // The drag of a column edge or of a row's bottom from a press at p; the release moves it
    // there (finishResize), each edge at least 8 pixels from the one before and each row at least
    // 8 high.
    void dragColumnEdge(int32_t column, os::Win win, qpoint p);
    void dragRowHeight(int32_t line, os::Win win, qpoint p);
    void finishResize(qpoint p);
    tblresize resize;
    bool resizeCursorSet = false;
    // The line the drag shows, and where it stands for a pointer at p (of the drag's window).
    tbldragline dragLine;
    void trackDragLine(qpoint p);
    // The pointer over a field painted in a row other than the edit row: event 9 to the field it
    // leaves, 8 to the one it enters (to fields that take mouse events), each with its line.
    void trackRowField(os::Win win, qpoint p);
    // Event 8 (the pointer enters) or 9 (leaves) to a field painted in a row, with its line, when
    // the field takes mouse events.
    void sendRowHotEvent(fldbasic* field, int32_t code, int32_t line);
    // The line of the body or left strip under a drag's pointer (0: none, or the pointer is
    // elsewhere); when it is not the edit row's, the edit row moves there (forced), the drag
    // leaving its target and its image hidden meanwhile.
    void dragOverRows(FLDdragRecord& record);
    int32_t dragStartLine = 0;  // the edit row's line when a drag left from its fields (0: none)
    // A drag resting within the body's edge strip (a screen point) scrolls the rows a line that
    // way, at most every few ticks; false when it is not there or the rows have no room.
    bool dragScrollRows(qpoint screen);
    uint32_t lastDragScroll = 0;
    // The body fields in tab order of a line's row.
    std::vector<fldbasic*> bodyFields();
    // Focus to the next (or previous) body field across rows, with the events of the move;
    // null when the focus leaves the table.
    fldbasic* nextFocusableInRows(fldbasic* from, bool forward);
    // The field after (before) from among the rows' fields that take the focus, moving the edit
    // row to the next (previous) line that has one when from is the last (first) of its line;
    // from itself when the line may not change, null when the focus leaves the rows.
    fldbasic* focusAcrossRows(fldbasic* from, bool forward);
    // The fields of the rows that take the focus on the line the edit row stands on, in order.
    std::vector<fldbasic*> focusableBodyFields();

    // ---- line-specific attributes (tablerowattrs.cpp)
    // The list of the values stored per line, following the shown list's rows (made with make).
    qfollower* rowAttributeList(bool make);
    // A value of an attribute of a field (a child of the table) for one line: integers, numbers,
    // booleans and constants are stored as numbers, binary values as bytes; other values are
    // refused (false), and so is a line outside the list.
    bool setRowAttribute(fldbasic* field, int32_t line, int id, fldval& value);
    // The entry of (field, id) in a line's row of the list set to a number or bytes (in place
    // when the row has one, else appended).
    static void storeRowAttribute(qfollower& list, int32_t line, int32_t field, int id, int32_t number,
                                  const std::string& bytes);
    // The value stored for the field on the line; false when there is none.
    bool getRowAttribute(fldbasic* field, int32_t line, int id, fldval& result);
    // The values of a field (null: of every field) on a line (0: on every line).
    void clearRowAttributes(fldbasic* field, int32_t line);
    // Puts a line's stored values on the fields they belong to, keeping the fields' own values
    // in saved; false when nothing was applied (no list, a line outside it). Restoring puts the
    // saved values back, in reverse order.
    bool applyRowAttributes(int32_t line, std::vector<tblsaved>& saved);
    void restoreRowAttributes(std::vector<tblsaved>& saved);
    // The values stored per line dropped (the list they followed went, or every value cleared).
    void forgetRowAttributeList();
    // Takes the edit row's values off (release clear) or puts them on again; nests.
    void lockRowAttributes(bool release);
    // The stored values as a list value (entries in their big-endian form), and taken from one:
    // refused, the old values kept, when an entry claims more bytes than its row holds.
    void rowAttributesToList(fldval& result);
    bool rowAttributesFromList(fldval& value);

    // ---- the notation of the property row and the columns (tableattrs.cpp)
    // A property kept in a property row, for a live table or (table null) a record being designed.
    static bool tableAttribute(fldtable* table, tblprops& props, int id, int op, fldval* value, fldval& result);
    // The column group and one column's properties, for a live table or (table null) a record's
    // property row; method ids of the notation's groups. The members of a stored table field's
    // group name the class and field given.
    static bool columnsMethod(fldtable* table, tblprops& props, int method, notationparams& params, fldval& result,
                              const CLASSREF* cls = nullptr, int16_t field = 0);
    static bool columnAttribute(fldtable* table, tblprops& props, int32_t n, int id, int op, fldval* value,
                                fldval& result);

    // ---- what the table keeps
    int32_t tableNumber = 0;
    int32_t leftRowLine = 0, bodyRowLine = 0, pendingLine = 0, acceptedLine = 0;
    int32_t horizontalExtent = 0;
    tblprops props;
    uint32_t lineColour = 0;
    bool design = false;
    bool painting = false;
    bool baseAssigning = false;  // the field base assigns a property the table follows
    fldbasic* hotRowField = nullptr;
    uint32_t hotRowSerial = 0;
    int32_t hotRowLine = 0;
    os::Win titleWin = 0, headerWin = 0, leftWin = 0, cornerWin = 0, bodyWin = 0;
    tblpart titlePart, cornerPart, leftRowPart;
    std::vector<std::unique_ptr<tblcolumn>> columns;
    std::unique_ptr<qfollower> rowAttrs;
    uint32_t rowAttrsRoot = 0;
    int32_t rowAttrLock = 0;
    tblrowstate editRow;  // the line the edit row's fields stand for (-1: none yet)
    // The format the table was made from, until its window exists (tablemake.cpp).
    wrfmt* pendingFormat = nullptr;
    int32_t pendingLine_ = 0;
    RECREF pendingContext;

private:
    bool clickInRow(os::Win win, uint32_t message, const qkey& key, qpoint point);
};

// The table a field is, or null.
fldtable* TBLasTable(fldbasic* field);
// The field focus moves to after a child of a table (none: the start), through its rows; stop is
// set when the search ends at that child. Null for a field that is no table.
fldbasic* TBLnextFieldInRows(fldbasic* table, fldbasic* after, bool forward, bool& stop);
// A row message to every child field of the table's body.
void FLDbroadcastRowMessage(fldtable& table, uint32_t message, uintptr_t wp);
// The nearest table at or above a field.
fldtable* FLDfindTable(fldbasic* field, bool includeSelf);
// A reference to the row of a line of the list a table shows by name (an item reference to that
// line of the list); false when the table shows no named list or the line is none of its lines.
bool TBLrowReference(fldtable& table, int32_t line, fldval& out);
// The row a field in a table stands for: the line its table stands on (false outside a table).
bool FLDrowReference(fldbasic* field, fldval& out);

// A table made from the current field record of a format, in its container.
fldbasic* TBLmakeField(wrfmt& format, FLDCREATE& record, fldbasic* container);
// Writes a live table into the format's current field record; false when the field is none.
bool TBLstoreField(fldbasic* field, wrfmt& format);

// The table's notation (tableattrs.cpp): properties of the property row, the column group and the
// columns, through the window layer's list field call.
bool TBLnotation(fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result);
// The properties of a field inside a table (its cells on a line, its column and part, clearing
// its values on lines); false for a field of no table or another id.
bool FLDtableChildAttribute(fldbasic& field, int m1, int m2, notationparams& params, fldval& result);

// Converts a table record of an older library in place (tableconvert.cpp): the old layout block
// of column 11 into the property row and column list, the flag word from columns 12 and 13, and
// the place of each child record.
void FLDconvertTable(int line, wrfmt& format, const std::function<uint32_t(uint32_t)>& mapColour = {});
void FLDconvertTableChild(const tblprops& props, crb& child, int32_t tableNumber);

// A property kept in the property row of the current field record of a format (a table record).
bool TBLrecordAttribute(wrfmt& format, int property, int code, fldval* value, fldval& result);
// Whether an id is one of the properties kept in the property row.
bool TBLtableAttributeId(int id);
