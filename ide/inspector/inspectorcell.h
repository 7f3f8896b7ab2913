// ide/inspector/inspectorcell: the cell editor over the property grid's current line. It holds one of three
// value fields (an entry for typed values, a swatch for colours, patterns and lines, an icon field
// for icon ids and cursors), a drop button with its pop-up list of choices, and the expanded
// editor of a long text. Typing, a choice, a double click or a typed icon number all end in
// PRPassignValue, so every inspected object takes the same value or none does.
//
// Invariants: the entry's text is replaced from the value only when the grid's refresh flag is
// set or the inspector is not the top window, so a repaint never overwrites typing; the changed
// flag is set by typing and cleared by a commit; at most one pop-up list is open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ide/inspector/inspectordraw.h"
#include "ide/inspector/inspectoreditors.h"
#include "ide/inspector/inspectorgrid.h"

// What a pop-up routine of a property receives.
struct PRPpopupRequest {
    int16_t id = 0;
    int16_t owner = 0;
    fldval* value = nullptr;
    int16_t left = 0, bottom = 0;  // the value cell, screen coordinates
    int32_t zero = 0;
    PRPgrid* grid = nullptr;
    int32_t entryOwner = 0;
};

// The pop-up list of choices under the value column.
inline constexpr int PRPpopupShownLines = 10;
struct PRPpopupList {
    bool open = false;
    int current = 0;  // 1-based
    int shown = 0;    // lines shown at once
    bool scrollBar = false;
    int32_t height = 0;
};

// Design environment notifications of list-name, data-name and event properties.
inline constexpr const char* PRPeventListName = "$eb_proppopuplistname";
inline constexpr const char* PRPeventDataName = "$eb_proppopupdataname";
inline constexpr const char* PRPeventEvents = "$eb_proppopupevents";

// The three value fields of the cell; the placement's editor says which one shows.
// The entry field of typed values: its text, the selection, grey while the value cannot be assigned.
struct PRPcellEntry {
    std::string text;
    int32_t selStart = 0, selEnd = 0;
    bool grey = false;
};
// The swatch field of colours, patterns and lines: the value kind it draws (6, 7 or 8).
struct PRPcellSwatch {
    int kind = 0;
};
// The icon field's number entry: the typed number, and whether it was typed since the value showed.
struct PRPcellIconEntry {
    std::string text;
    bool changed = false;
};
// The icon field of icon ids and cursors: the size or cursor kind with a drop area, and the number.
struct PRPcellIcon {
    PRPcellIconEntry number;
};

class PRPcell {
public:
    explicit PRPcell(PRPgrid& grid);
    ~PRPcell();
    PRPcell(const PRPcell&) = delete;
    PRPcell& operator=(const PRPcell&) = delete;

    PRPgrid& grid;
    int line = 0;  // the line it edits (1-based; 0 none)
    int valueKind = 0;
    PRPplacement placement;
    PRPcellEntry entry;
    PRPcellSwatch swatch;
    PRPcellIcon icon;
    bool changed = false;  // the entry's text was typed and not yet committed
    // The value is a calculation of calcKind: its text is checked before it is committed.
    bool calculation = false;
    int calcKind = 0;
    // The choices of the drop button and how the current value is found among them.
    std::vector<PRPchoice> choices;
    bool byText = false;
    PRPpopupList popup;
    bool typeAhead = false;  // the pop-up list offers notation names for the entry, not values
    bool mouseHeld = false;  // the drop button holds the mouse
    bool forwarding = false;  // a key is on its way to the open pop-up list
    // The width of the entry in pixels and the width of its text (the window measures them).
    int32_t entryWidth = 0;
    int32_t textWidth = 0;
    // The last error of a calculation check, with its span.
    int error = 0;
    int32_t errorStart = 0, errorEnd = 0;
    // The expanded editor, while it is open.
    std::unique_ptr<PRPexpandedWindow> expanded;
    // A request for a property's own pop-up, as it was last built.
    PRPpopupRequest lastRequest;
    // The design environment notification last sent for a list-name, data-name or events property.
    std::string lastEvent;
};

// A new current line: a changed text of the old one is committed first, then the editor is
// placed for the new line and its entry refreshed.
void PRPsetCurrentRowEditor(PRPcell& cell, bool topWindow);
// Places the editor for the cell's line: the value field, the drop button, read-only.
void PRPplaceCell(PRPcell& cell);
// Brings the entry up to date when the current line is drawn (see the invariants above).
void PRPcellRefresh(PRPcell& cell, bool topWindow);
// The expanded editor closed: the entry lets go of it and takes the keys again with its text
// selected; the grid no longer ignores its next click.
void PRPexpandedClosed(PRPcell& cell);
// A key for the entry field: true when it was handled there (false: the grid takes it). Characters
// replace the selection, Backspace and Delete remove it (or the character before or after the
// caret), Left, Right, Home and End move the caret.
bool PRPentryKey(PRPcell& cell, const PRPkey& key);
// What reaches the entry field besides a click: a key, leaving it, a broadcast notification.
enum : int { PRPentryGotKey = 1, PRPentryLeaving = 2, PRPentryNotified = 3 };
struct PRPentryEvent {
    int kind = PRPentryGotKey;
    PRPkey key;
    int notification = 0;  // 8 and 44 (a text put in place), 42 (commit)
};
// The entry field's event procedure: a key goes to PRPentryKey; leaving with a changed text
// commits it (false keeps the focus: a failed check or commit); notifications 8, 44 and 42 commit
// the text of a writable entry, changed or not, and 42 is handled no further (true).
bool PRPentryEventProc(PRPcell& cell, const PRPentryEvent& event);
// A key of the cell: the open pop-up list first, then the active field, then the grid.
bool PRPcellKey(PRPcell& cell, const PRPkey& key, bool topWindow);
// The grid's list keys: Up and Down the previous and next line, Page Up and Page Down a page of
// pageLines, Home and End the first and last line. False for any other key.
bool PRPgridKey(PRPcell& cell, const PRPkey& key, bool topWindow, int pageLines = 10);
// A key while a pop-up list is open goes to the list first; a re-entry guard keeps the list's own
// handling from coming back here. False when no list took it.
bool PRPforwardKey(PRPcell& cell, const PRPkey& key);
// Commits the entry's text to the line's property; false on a failed check or a refusal.
bool PRPcommitCellText(PRPcell& cell);
// A changed text is committed before the line changes.
bool PRPcommitPending(PRPcell& cell);
// A click in the entry: the expanded editor opens when the text is wider than the field less 19.
bool PRPentryMouse(PRPcell& cell);
// A double click in the entry or the swatch steps the value forward.
bool PRPcellDoubleClick(PRPcell& cell);

// The mouse over the current line (client coordinates; the line's rectangle). What became of it:
// the grid takes it (line selection), the cell took it, or the property's own pop-up routine is
// to be called (the drop button of a property whose choices the cell does not list).
enum : int { PRPmouseToGrid = 0, PRPmouseTaken = 1, PRPmouseOwnPopup = 2 };
// A press in the drop button goes to the drop button; other presses and double clicks to the
// active field's own handling.
int PRPcellMouse(PRPcell& cell, int message, int32_t x, int32_t y, const os::Rect& line);
// The swatch field: a double click steps the value (its drop button opens the list).
int PRPswatchMouse(PRPcell& cell, int message);
// The icon field: a press in the drop area opens the list of sizes or cursor kinds; a press in
// the number entry takes the keys for the number.
int PRPiconMouse(PRPcell& cell, int message, int32_t x, int32_t y, const os::Rect& line);

// The drop button (by a key or a press): fills the choices and opens the list; false when nothing
// opens (the value cannot be assigned, the property has no list).
bool PRPopenDropList(PRPcell& cell, bool byKey);
// Whether the current line's property has a drop list (Alt+Down opens it).
bool PRPhasDropList(const PRPcell& cell);
// Keys and a release in the open list: Return commits, Escape closes.
bool PRPpopupListKey(PRPcell& cell, const PRPkey& key);
bool PRPpopupListMouse(PRPcell& cell, int lineUnderMouse);
void PRPpopupListClosed(PRPcell& cell);
// The chosen line becomes the value (see the rules in the source).
bool PRPcommitListChoice(PRPcell& cell);
// The icon field: a typed number, and a chosen size or cursor kind.
bool PRPcommitIconNumberText(PRPcell& cell);
bool PRPcommitIconKindChoice(PRPcell& cell, int32_t chosen);
// The list of icon sizes or cursor kinds of the icon field's drop area, the current one selected.
bool PRPopenIconKinds(PRPcell& cell);
// The height of a pop-up list of n choices in a font of the line height: at most 10 lines (the
// line height raised to an even number), plus 3.
PRPpopupList PRPpopupListShow(int choices, int32_t lineHeight, int current);
// The list of values the first inspected object gives for a row's property (notation operation
// 29): text and datum per line. False when it gives none; objectAnswer when it answers an object.
bool PRPobjectValueList(PRPgrid& grid, const PRProw& row, std::vector<PRPchoice>& out, bool& objectAnswer);
// A chosen datum as the value: the constant of the property's range that has it (the same number,
// typed as the constant a method would assign), else the number.
void PRPsetChoiceValue(fldval& value, int id, int32_t datum);
// The choices of a constant range (or of a component's), by their integer value.
std::vector<PRPchoice> PRPfillRangeList(int id);
// Whether a property is a list-name property of a derived design object (it takes its value
// from the design environment's pop-up).
bool PRPisListNameProperty(const PRPgrid& grid, int id);
