// listfields/listbase: the list field, the base of every field that shows the lines of a list.
//
// A fldlist shows a qlist (its own or one it borrows) one line per row, keeps its own current
// line, a scroll position whose value is the first line in view, and the selection (in the list's
// row flags, so that the list's owner sees it). Mouse and keys move the current line and the
// selection and report it to the methods: event 5 (a line made current) and event 6 (a double
// click, or Return). Typing searches the lines (type-ahead): the typed text is cut at "*" into
// terms, and a line matches when it starts with the first term and holds the others; "+" and "-"
// search again forward and backward from the current line.
//
// Invariants:
// - Line numbers count from 1; 0 means none. The current line never exceeds the line count.
// - Only the window does the painting: a change invalidates the lines it touches and the paint
//   message draws them, so the picture always follows the stored state.
// - A method run by an event may delete the field: after sending one the field asks FLDisSame
//   before it touches itself again.
// - The type-ahead text is one for the whole program and belongs to one field (by serial).
// - UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fields/container.h"
#include "rows/lsthandle.h"

// Option flags A.
enum : uint8_t {
    LSTaSorted = 0x01,
    LSTaCompareOption = 0x02,
    LSTaUnique = 0x04,
    LSTaMultiple = 0x08,
    LSTaStyledLines = 0x30,
    LSTaReturnIsListKey = 0x40,
};
// Option flags B.
enum : uint8_t {
    LSTbRedrawOnSelect = 0x01,
    LSTbReloadScrolls = 0x10,
    LSTbReturnClearsTyping = 0x20,
    LSTbAcceptsDrops = 0x40,
    LSTbDropsBetween = 0x80,
};
// Option flags C.
enum : uint8_t {
    LSTcScrollIntoView = 0x01,
    LSTcStyledText = 0x02,
    LSTcPaintsAll = 0x04,
    LSTcFocusRedrawsAll = 0x08,
    LSTcSeparators = 0x10,
    LSTcCurrentCounts = 0x20,
    LSTcPaintInDesign = 0x40,
    LSTcOffscreen = 0x80,
};
// Option flags D.
enum : uint8_t { LSTdRightClickKeeps = 0x01 };
// Mode flags.
enum : uint8_t {
    LSTmOwns = 0x01,
    LSTmSync = 0x02,
    LSTmInvalidate = 0x04,
    LSTmFixedList = 0x08,
    LSTmSuspended = 0x10,
    LSTmHighlight = 0x20,
};
// Drawing flags.
enum : uint8_t { LSTdrawTabStops = 0x01, LSTdrawScrolling = 0x08 };

// Messages of list fields.
enum : uint32_t {
    LSTmRefreshAll = 1058,
    LSTmRefreshFromData = 1059,
    LSTmChangeBegins = 1060,
    LSTmChangeEnds = 1061,
    LSTmLineAtPoint = 1041,
};
// Properties of list fields (names: texts 26000 + id).
enum : int {
    LSTpropAcceptsDrops = 278,
    LSTpropDropsBetween = 619,
    LSTpropSelStart = 501,
    LSTpropSelEnd = 502,
    LSTpropFirstVisible = 503,
    LSTpropLastVisible = 504,
};
// The edit command kind of message 1039 and its select-all command.
inline constexpr uintptr_t LSTeditKind = 2;
inline constexpr intptr_t LSTcommandSelectAll = 6;
// Field events a list sends and takes.
enum : int32_t { LSTevQueuedClickWithLine = 112 };
// The deselecting key character of a queued click.
inline constexpr uint32_t LSTdeselectKey = 255;
// The text the type-ahead keeps, its terms and their lengths.
// How far in from a list's edges (those without a scroll bar) a resting drag scrolls it.
inline constexpr int32_t LSTdragZoneMargin = 8;
// The drop options of a field that takes drops from fields of any kind.
inline constexpr uint32_t LSTdropsFromAnyKind = 0x4000;
inline constexpr size_t LSTtypeAheadMost = 255, LSTtermMost = 80, LSTtermsMost = 4;

// Told when the type-ahead text changes.
class LSTtypeAheadSink {
public:
    virtual ~LSTtypeAheadSink() = default;
    virtual void typeAheadChanged(const std::string& text) = 0;
};

// A line as the last paint drew it (the look of the field, kept for those who check it).
struct LSTdrawnLine {
    int32_t line = 0;
    bool highlighted = false;
    bool focus = false;
    std::string text;
    std::vector<std::string> cells;  // a headed list's cells as drawn
};

class wrfmt;

class fldlist : public fldcontainer {
public:
    explicit fldlist(const FLDCREATE* record);
    ~fldlist() override;

    // ---- field base operations
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    bool scroll(os::Win win, uint32_t message, int code, int32_t position, bool report) override;
    bool eraseBackground(os::Win win, os::Dc* dc) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void becomeHot() override;
    void loseHot() override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    // ---- the operations a list class overrides
    virtual void setList(qlist* list, bool owns);
    virtual std::string getLineText(int32_t n);
    virtual std::string getSearchText(int32_t n) { return getLineText(n); }
    virtual void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted);
    virtual void setScrollRange(bool redraw);
    virtual void currentLineChanged(int32_t, int32_t) {}
    virtual void fillLineBackground(os::Dc* dc, const qrect& r, bool highlighted);
    // Whether the highlight covers the whole line rectangle r; a list that lights only part of
    // a line narrows r to that part and answers false.
    virtual bool highlightLimit(qrect&) { return true; }
    virtual bool isOutsideHotArea(int32_t, qpoint) { return false; }
    virtual int32_t leftMargin() { return 0; }
    // The strip above the lines that the field keeps for itself (a header).
    virtual int32_t topMargin() { return 0; }
    virtual bool isLineSelected(int32_t n);
    virtual void selectLine(int32_t n, bool on);
    virtual void setListCurrentLine(int32_t n);
    virtual int32_t listCurrentLine();
    virtual int32_t listLineCount();
    virtual void syncFromList() {}
    // Finds the next line whose search text matches the terms; a match becomes current (a match
    // that already is ends the search). found gets the line; false when none matched.
    virtual bool searchLines(const std::vector<std::string>& terms, bool backward, bool continuing, int32_t& found);

    // ---- lines
    qlist* getList();
    int32_t getLineCount();
    int32_t getCurrentLine();
    // Inserts a line (at position, or, sorted with position 0, in order); the new line's number,
    // 0 when a unique sorted list already has the text.
    int32_t insertLine(int32_t position, const std::string& text);
    void deleteLine(int32_t n);
    void clearLines();
    // Makes n current; with only and multiple selection n becomes the only selected line.
    void setCurrentLine(int32_t n, bool only);
    void setCurrentLineCore(int32_t n, bool scroll, bool upward);
    void setLineSelected(int32_t n, bool on);
    // Sets a line's selection when it differs, and draws the line again (invalidate: by
    // invalidating it; otherwise at once).
    void setLineSelectedRedraw(int32_t n, bool on, bool invalidate);
    bool isSelectedOrCurrent(int32_t n);
    void selectAll(bool on);
    // Every line's selection set to on, for a list of several chosen lines (one the field may not
    // change is only drawn again); false for a single-choice list.
    bool selectAllLines(bool on);
    // The selected lines, in order.
    std::vector<int32_t> selectedLines();
    void reload();
    void resync();
    // Writes the drop options into the format's current field record: column 12 bit 30 drops
    // between lines, column 13 bit 14 accepts drops.
    void storeDropFlags(wrfmt& format);

    // ---- geometry
    int32_t lineAtPoint(qpoint p);
    // Where a drop between lines at a point goes in: the line whose top boundary is nearer the
    // point, from 1 to the line count + 1 (below the last line).
    int32_t insertionLineAtPoint(qpoint p);
    qrect lineRect(int32_t n);
    void visibleLineRange(int32_t& first, int32_t& last);
    int32_t firstVisibleLine();
    // The lines that fit the client height whole (at least 1).
    int32_t pageLines();
    void scrollToLine(int32_t n, bool toTop);
    void measureLineHeight();
    // A separator line under every line (one pixel more to each line) on or off: the lines are
    // measured, ranged and drawn again.
    void setSeparatorLines(bool on);
    // Invalidates the lines first to last that are in view (only the current and selected lines
    // with onlyChosen).
    void drawLines(int32_t first, int32_t last, bool onlyChosen);
    // Paints line n at once (when it is in view).
    void paintLine(int32_t n);

    // ---- type-ahead
    void setTypeAheadSink(LSTtypeAheadSink* sink) { typeAheadSink = sink; }
    // The program's one type-ahead text made this field's (at most 255 characters), the sink told.
    void setTypeAheadText(const std::string& text);
    // The type-ahead text, whichever field it belongs to.
    static const std::string& getTypeAheadText();
    // Mode flags: redraw by invalidation, drawing suspended, the list not to be changed.
    void setModeFlags(bool invalidate, bool suspend, bool fixedList);
    // Scrolling that follows the mouse and the current line on again when it was off; with
    // scrollNow the current line is then scrolled into view.
    void enableScrolling(bool scrollNow);

    uint8_t optionsA = 0, optionsB = 0, optionsC = 0, optionsD = 0;
    uint8_t modeFlags = 0, drawingFlags = 0;
    int32_t textIndent = 2;
    int32_t extraSpacing = 0;
    int32_t dropLine = 0;
    int32_t dropTarget = 0;  // the line a drag onto lines is over, shown chosen meanwhile (0: none)
    int32_t lineHeight = 16;
    LSTtypeAheadSink* typeAheadSink = nullptr;
    lsthandle list;
    // The current line and its copies: the keyboard anchor and a third.
    int32_t lineCopy = 0, keyAnchor = 0, current = 0;
    int32_t mouseDownLine = 0, toggleLine = 0, pendingLine = 0, rangeAnchor = 0, dragLine = 0;
    qpoint downPoint;
    qpoint lastMovePoint;
    // Each line as it was last painted.
    std::map<int32_t, LSTdrawnLine> drawn;

    // The horizontal scroll offset in pixels (columned lists scroll by their horizontal unit).
    int32_t scrollOffset();
    // The line shown while a column divider is dragged, over the whole height of the client at x
    // (content coordinates), and the strip of it to paint again.
    void drawResizeLine(os::Dc* dc, int32_t x);
    void invalidateResizeLine(int32_t x);
    // The dragged divider's line at lineX follows the pointer at x, kept between minX and maxX;
    // the strips of its old and new place are painted again.
    void moveResizeLine(int32_t& lineX, int32_t x, int32_t minX, int32_t maxX);
    // A selection band (content coordinates, the window's top left at origin) drawn as a focus
    // rectangle in the field's colours; drawn twice it is gone.
    void drawBand(os::Dc* dc, const qrect& band, qpoint origin);

protected:
    bool multiple() const { return optionsA & LSTaMultiple; }
    // Sends a line event (5 or 6) to the methods; false when the field did not survive it.
    bool sendLineEvent(int32_t code, int32_t line);
    void deselectAllBut(int32_t keep);
    void selectRange(int32_t from, int32_t to, bool deselectOthers);
    bool listKey(os::Win win, const qkey& key);
    bool moveKey(uint8_t vchar, bool shift);
    void leftDown(os::Win win, const qkey& key, qpoint point);
    void leftMove(os::Win win, qpoint point);
    void leftUp(os::Win win);
    // A click on a line applied as the mouse would (a queued click with a line).
    void applyClick(int32_t n, const qkey& key);
    // A context click (the right button, or the keyboard's at (-1, -1)): an unselected line under
    // it becomes the only selected and current line, a click off the lines deselects them.
    void contextClick(os::Win win, qpoint point);
    void focusChanged();
    // Selects the field's font and the text colour of a line (highlighted or not) into the
    // context; y gets the top of the text centred in the line. endLineText puts the old font back.
    os::Handle beginLineText(os::Dc* dc, const qrect& r, bool highlighted, int32_t& y, os::Handle& old);
    static void endLineText(os::Dc* dc, os::Handle font, os::Handle old);
};

// The list field a field is, or null.
fldlist* LSTasList(fldbasic* field);

// ---- type-ahead, shared with the other fields that search their lines
// The typed text, cut at "*" into at most 4 terms of at most 80 characters each.
std::vector<std::string> FLDtypeAheadTerms(const std::string& text);
// Whether a line's text (trimmed, upper-cased) starts with the first term and holds the others.
bool FLDmatchTerms(const std::string& text, const std::vector<std::string>& terms);
// How many lines a type-ahead search walks between two turns of the message loop.
inline constexpr int32_t LSTsearchLinesPerTurn = 500;
// A typed character for a list field's search: appended (upper-cased) and searched, "+" and "-"
// search again forward and backward. A failed character is taken off again and beeps. true
// when a line was found.
bool FLDtypeAhead(fldlist* field, uint32_t character);
// Empties the type-ahead text (all) or takes its last character off, and tells the sink.
void FLDclearTypeAhead(bool all, LSTtypeAheadSink* sink);
// The serial of the field the type-ahead text belongs to.
uint32_t FLDtypeAheadOwner();
// Empties the type-ahead text when it belongs to the field.
void FLDclearTypeAheadOf(fldbasic* field);

// The properties 501 to 504 of every list-bound field; false for other ids.
bool FLDlistLineAttribute(fldlist* list, int id, int op, fldval* value, fldval& result);
