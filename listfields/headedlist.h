// listfields/headedlist: the headed list box, a list box whose lines are divided into columns under
// a header of column titles.
//
// Each line becomes one text whose columns are separated by tab characters; the columns are drawn
// side by side at the column edges, each clipped to its column. Edge 0 is the left of column 1 and
// edge i + 1 = edge i + the width of column i + 1, so a hidden column (width 0) takes no room but
// its tab still counts. The header strip above the lines shows one heading per visible column:
// a click on a heading reports the column (event 68, class fields), and a divider (within 3
// pixels of an edge) can be dragged to resize the column left of it (event 86 when it ends).
//
// Line texts may hold escape sequences of the styled text drawing: byte 27, a code and its
// parameters. Code 7 is a column jump: the text after it goes to the column it names.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fields/inplaceedit.h"
#include "fields/services.h"
#include "listfields/listbox.h"
#include "listfields/services.h"

// A column: its title, its width (0 while hidden), its flags and the width it gets back.
enum : uint8_t {
    HLcolPressed = 0x01,
    HLcolLastClicked = 0x02,
    HLcolVisible = 0x04,
    HLcolMayHide = 0x08,
    HLcolSavedMayHide = 0x10,
};
struct hlcolumn {
    hlcolumn(const std::string& title, int32_t width, bool pressed);
    // At most 80 characters; an empty title cannot be hidden by the user.
    void setTitle(const std::string& text);
    const std::string& getTitle() const { return title; }
    void setVisible(bool on);
    bool visible() const { return flags & HLcolVisible; }

    std::string title;
    int16_t width = 0;
    uint8_t flags = HLcolVisible;
    int16_t savedWidth = 0;
};

// Properties and methods of headed lists (names: texts 26000 + id).
enum : int {
    HLpropCellText = 265,
    HLpropColumnLines = 266,
    HLpropUserResizes = 267,
    HLpropBoldHeader = 268,
    HLpropClickable = 269,
    HLpropEditLength = 276,
    HLpropHeaderColour = 287,
    HLpropTitles = 366,
    HLpropColumnCount = 623,
    HLpropWidths = 657,
    HLpropDefaultWidth = 741,
    HLpropHeaderTextColour = 818,
    HLpropHeaderHidden = 993,
    HLpropSeparators = 1084,
    HLpropNameColumn = 1086,
    HLpropVisibility = 1101,
    HLpropHideable = 1102,
    HLpropDesignColumnCount = 758,
    HLpropHeadingStyle = 952,
    HLpropAlignMode = 914,
    HLpropColumnAlign = 598,
    HLpropSetColumnAlign = 599,
    HLpropNoCellTips = 1103,
    HLpropSortIndicator = 1104,
};
inline constexpr int32_t HLmostColumns = 255, HLtitleMost = 80, HLwidthMost = 30000, HLdividerSlop = 3, HLresizeMinimum = 4;
// The sort indicator's box (pixels) and the narrowest heading that shows one; its icons.
inline constexpr int32_t HLsortBox = 20, HLsortMinimumWidth = 31;
inline constexpr uint32_t HLiconAscending = 1854, HLiconDescending = 1853;
// The cursor over a divider that can be dragged.
inline constexpr uint32_t HLresizeCursor = 16;
inline constexpr int32_t HLdefaultWidth = 50, HLstoredDefaultWidth = 100, HLheaderPadding = 6;
// The escape byte and the column jump code of styled texts.
inline constexpr char HLescape = 27;
inline constexpr int HLcolumnJump = 7;
// Alignment codes of the column tables (15: the field's own justification) and their constants;
// the alignment modes and theirs.
inline constexpr uint8_t HLalignLeft = 0, HLalignRight = 1, HLalignCentre = 2, HLalignOwn = 15;
inline constexpr int HLfirstAlignConstant = 170, HLlastAlignConstant = 172;
inline constexpr int HLfirstModeConstant = 1070, HLlastModeConstant = 1074;

// The field's own questions about cell editing (message 1025, FLDmInPlaceOwner): may a cell be
// edited (1), the text of a cell (2), store the edited text (3: the editor's commit), the editor
// closed (4: its end), an editor is about to open over a rectangle (6).
enum : uintptr_t { HLaskMayEdit = 1, HLaskCellText = 2, HLaskStore = 3, HLaskEditEnded = 4, HLaskEditorOpening = 6 };
struct HLcellRecord {
    int32_t line = 0, column = 0;
    std::string text;  // code 2's answer
    bool strip = true;
    qrect rect{};      // code 6: the cell, in the list's window
};
inline constexpr int HLmethodEditText = 279;
// The title of the header's column menu.
inline constexpr int HLtextColumnMenu = 25040;

class fldhlist : public fldboundlist {
public:
    explicit fldhlist(const FLDCREATE* record);
    // Steps over the escape sequence at position (its escape byte): past its code and parameters,
    // appended to out when given. Answers the column of a column jump, -1 for any other sequence.
    static int32_t stepEscape(const std::string& text, size_t& position, bool styled, std::string* out);

    void createWindow(FLDCREATE& record) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool scroll(os::Win win, uint32_t message, int code, int32_t position, bool report) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    bool callMethod(int id, fldval* params, int count, fldval& result) override;
    std::string getLineText(int32_t n) override;
    std::string getSearchText(int32_t n) override;
    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override;
    void setScrollRange(bool redraw) override;
    int32_t topMargin() override { return headerHidden ? 0 : headerHeight; }
    bool isOutsideHotArea(int32_t n, qpoint p) override;
    // With a name column the highlight ends at that column's right edge.
    bool highlightLimit(qrect& r) override;
    // The name column's text rectangle within a line's rectangle: from the column's edge, as wide as
    // the line's value in list column (name column) and 4 pixels, at most the column.
    qrect nameTextRect(int32_t n, const qrect& line);

    // ---- cells edited in place
    // Opens the in-place editor over a cell (the edited cell until it closes).
    void startCellEdit(int32_t line, int32_t column);
    // Drops an edit armed by a click and waiting for the double-click time to pass.
    void cancelPendingEdit();
    // Method 279: the editor on a cell of the current line; false when it cannot open.
    bool editCellOfCurrentLine(int32_t column, bool focusFirst);
    // The field's answer to its own question (message 1025).
    intptr_t answerOwner(uintptr_t code, intptr_t record);
    int32_t pendingEditLine = 0, pendingEditColumn = 0;
    uint32_t pendingClickTime = 0;  // ticks of the button-up that armed the edit; 0 none
    int32_t editedLine = 0, editedColumn = 0;
    FLDinplaceSlot cellEditor;
    qpoint editDownPoint{};

    // ---- the rubber band: with a name column, a press beside a line's name in a multiple-
    // selection list draws it, and the lines whose names it spans are selected (headmarquee.cpp)
    void startMarquee(os::Win win, qpoint point);
    void trackMarquee(os::Win win, qpoint point);
    void endMarquee(os::Win win);
    // A point of the list window in content coordinates (every line, the columns unscrolled).
    qpoint toContent(qpoint p);
    // The line at a content y, held within 1 .. the line count.
    int32_t lineAtContentY(int32_t y);
    bool isLineInMarquee(const qrect& r, int32_t line);
    void drawMarquee(os::Dc* dc);
    // The mouse while the rubber band may start or runs: true when it took the message.
    bool marqueeMouse(os::Win win, uint32_t message, const qkey& key, qpoint point);
    bool marqueeActive = false, marqueeFresh = false;
    qpoint marqueeAnchor{};
    qrect marqueeRect{};

    // ---- columns
    // Replaces every column from a column text: parts ending in "+", each a title with an optional
    // ",n" (n times the width of "W"; without it the default width). Text after the last "+" is
    // never used.
    void setColumnWidths(const std::string& text);
    int32_t addColumn(const std::string& title, int32_t width);
    void clearColumns();
    void syncColumnWidths();
    void relayoutColumns();
    int32_t columnCount() const { return int32_t(columns.size()); }
    // The 0-based last visible column, -1 when none.
    int32_t lastVisibleColumn() const;
    int32_t horizontalUnits() const;
    // The text of a cell (line and column from 1); strip removes the styled escape sequences.
    std::string getCellText(int32_t line, int32_t column, bool strip);
    // The text a class field's own method named like the cell text property gives a cell (line,
    // column and the strip flag as its parameters); false when the field's line has no such method.
    bool cellTextOfMethod(const HLcellRecord& cell, std::string& text);
    // The 1-based divider within 3 pixels of x (content coordinates), -1 when none.
    int32_t edgeAt(int32_t x) const;
    void setColumnCount(int32_t count);
    std::string titlesText() const;
    void setTitles(const std::string& text);
    std::string widthsText() const;
    void setWidths(const std::string& text);
    std::string visibilityText() const;
    // false when a part is neither "1" nor "0" (what came before it is kept).
    bool setVisibility(const std::string& text);
    std::string hideableText() const;
    // false, with every column's mark kept, when a part names no column with a title.
    bool setHideable(const std::string& text);
    // The header's column menu: one line per titled column (id the 1-based column, enabled when
    // the user may hide it, checked while visible); false when no column may be hidden.
    bool columnMenu(std::string& title, std::vector<LSTmenuLine>& lines) const;
    // A line of the column menu chosen: the column (from 1) hidden or shown again.
    void toggleColumn(int32_t column);

    std::vector<std::unique_ptr<hlcolumn>> columns;
    std::vector<int16_t> edges{0};
    // Per column: the style bits its heading adds to the header font (0 to 7).
    std::vector<uint8_t> headingStyles;
    // The alignment tables, one code per column: A for the lines and the headings as the mode says,
    // B for the lines in modes 2 and above. Mode 0: both use A; 1: lines A, headings the field's
    // own; 2: headings A, lines B; others: lines B, headings the field's own.
    std::vector<uint8_t> alignA = std::vector<uint8_t>(HLmostColumns, HLalignOwn);
    std::vector<uint8_t> alignB = std::vector<uint8_t>(HLmostColumns, HLalignOwn);
    int16_t alignMode = 0;
    // The alignment a column's lines (or its heading) use: left, right or centred.
    uint8_t alignmentOf(int32_t column, bool heading) const;
    // The field's own justification as an alignment code.
    uint8_t ownAlignment() const;
    int16_t nameColumn = 0;
    int16_t defaultWidth = HLdefaultWidth;
    int16_t editLength = 255;
    bool userResizes = true, clickable = true, boldHeader = false, headerHidden = false, noCellTips = false;
    bool textFromLineText = false, columnsRegardless = false, alwaysColumns = false, tipsForced = false;
    uint32_t headerColour = 0x80000033u, headerTextColour = 0x80000031u;
    int16_t sortColumn = -1;
    bool sortDescending = false;
    int32_t headerHeight = 0;
    // A header press or divider drag: the 0-based column, -1 none.
    int16_t pressedColumn = -1;
    bool resizing = false, pointerInside = false;
    qrect pressedRect{};
    int32_t resizeStartX = 0, resizeX = 0, resizeMinX = 0, resizeMaxX = 0;
    bool resizeLinesShown = false;
    // The 0-based heading under the pointer while hot tracking, -1 none.
    int16_t hotColumn = -1;
    // Hot tracking applies: visual styles on, not in design mode, and the field tracks.
    bool hotTrackingApplies() const;
    // The column edges in design units, as the field record held them.
    std::vector<int32_t> designEdges;

protected:
    void measureHeader();
    void paintHeadings(os::Dc* dc, const qrect& client);
    // One heading in its rectangle: the button (pressed, last clicked or hot), the title in the
    // heading's own style and alignment, and the sort indicator; column -1 (or none of the
    // columns) is the empty heading of a header without visible columns.
    void paintHeading(os::Dc* dc, qrect r, int32_t column);
    // The sort indicator in its box: the icon of the icon files, else a drawn triangle.
    void drawSortIndicator(os::Dc* dc, const qrect& box);
    // Hot tracking in the header: the heading under a move without capture becomes hot.
    void trackHot(os::Win win, qpoint point);
    void dropHot();
    // Whether a point of the header window lies on a divider (within 3 pixels of an edge).
    bool isOnEdge(qpoint point);
    // A divider drag: a button down on a divider starts it (the nearest column with a width left of
    // it, with Shift right of it), a move drags the line between its limits. In hover mode (or a
    // move without a drag) only the cursor follows: the resize one over a divider that can be
    // dragged, elsewhere the window's own again. Answers whether it acted (hovering: the resize
    // cursor is set).
    bool trackResize(os::Win win, uint32_t message, const qkey& key, qpoint point, bool hoverOnly);
    // A heading press: a button down presses the heading under the point (right of the columns the
    // last visible one), a move presses or releases it as the pointer enters or leaves it. False
    // when nothing is pressed.
    bool trackPress(os::Win win, uint32_t message, const qkey& key, qpoint point);
    bool cursorSet = false;
    bool headerMouse(os::Win win, uint32_t message, const qkey& key, qpoint point);
    // A right click on the header: the column menu at the point, its choice applied.
    void openColumnMenu(os::Win win, qpoint point);
    void endResize();
    void endPress(qpoint point);
    int32_t columnAt(int32_t x) const;
    // A cell tooltip for a point of the list: the cell's whole text when it does not fit.
    bool cellTip(FLDtipRequest& request);
    // Clicks on the lines that arm and open a cell edit; true when the message was used up.
    bool cellMouse(os::Win win, uint32_t message, const qkey& key, qpoint point);
    void openPendingEdit(os::Win win);
    void scrollCellIntoView(os::Win win, int32_t line, int32_t column);
    // The 1-based visible column whose span holds x (content), else the last visible one.
    int32_t columnUnder(int32_t x) const;
    bool sendCellEvent(int32_t code, int32_t line, int32_t column, const std::string* text);
};

fldhlist* LSTasHeadedList(fldbasic* field);

// The headed list of a window class's current field record (kind 30), in its container.
fldhlist* LSTmakeHeadedList(wrfmt& format, FLDCREATE& record, fldbasic* container);
void LSTstoreHeadedList(fldhlist& list, wrfmt& format);
