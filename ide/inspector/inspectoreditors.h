// ide/inspector/inspectoreditors: what the value editors of the property inspector decide without drawing:
// which editor a value kind takes and whether it has a drop button, stepping a value forward on a
// double click, the choices of a constant list, checking a calculation before it is committed,
// the icon and cursor parts of a value, and the geometry of the expanded editor window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "ide/inspector/inspectorinfo.h"

class fldval;
class PRPgrid;
struct RECREF;

// Keys as the cell sees them: a character, or a virtual key (vchar) with its modifiers.
enum : int {
    PRPvUp = 17,
    PRPvDown = 18,
    PRPvLeft = 19,
    PRPvRight = 20,
    PRPvPageUp = 21,
    PRPvPageDown = 22,
    PRPvHome = 25,
    PRPvEnd = 26,
    PRPvReturn = 28,
    PRPvEnter = 29,
    PRPvBackspace = 30,
    PRPvChangeKey = 31,  // a key of the entry's own that changes its text
    PRPvEscape = 32,
    PRPvDelete = 34,
};
struct PRPkey {
    char ch = 0;     // a character key, 0 for a virtual key
    int vchar = 0;
    bool alt = false, ctrl = false;
};

// The value field a line's editor shows.
enum : int { PRPeditorEntry = 1, PRPeditorSwatch = 2, PRPeditorIcon = 3 };
struct PRPplacement {
    int editor = PRPeditorEntry;
    bool dropButton = false;
    bool readOnly = false;
};
// listName: the property is a list-name property of a derived design object; designMode and
// ownKind (what the object answers as the value's kind) decide calculations.
PRPplacement PRPplaceCellEditor(int id, const PRPinfo& info, bool assignable, bool listName, bool designMode,
                                int ownKind);

// A choice of a list: its text and its datum.
struct PRPchoice {
    std::string text;
    int32_t datum = 0;
};
// Lines for catalogue texts first to last: the name (for the first text only the part after its
// first "~") and the constant's value; texts without a name give no line.
std::vector<PRPchoice> PRPfillConstantList(int firstText, int lastText);
// The font name properties (674, 675) and their choices: the installed fonts, sorted.
bool PRPisFontNameProperty(int id);
std::vector<PRPchoice> PRPinstalledFonts();

// The value after the current one (a double click): false when the value does not change.
bool PRPnextValue(int id, const PRPinfo& info, fldval& current, fldval& next);
// Steps the value of a grid's current line and commits it; false when nothing was committed.
bool PRPcycleValue(PRPgrid& grid);

// Tokenizes text as a calculation of the kind: true without error; else the error and its span.
// Error 823 when the tokens would exceed 32000 bytes.
bool PRPcheckCalculation(const std::string& text, const RECREF& context, int kind, int& error, int32_t& errorStart,
                         int32_t& errorEnd);
inline constexpr int PRPerrCalculationTooLong = 823;

// A typed icon number keeps the size bits; a chosen size replaces them; a chosen cursor kind
// becomes the top byte with number 0, except kind 127, which keeps a value with a number.
int32_t PRPcommitIconNumber(int32_t old, int32_t typed);
int32_t PRPcommitIconKind(int valueKind, int32_t old, int32_t chosen);

// The expanded editor's window rectangle over an entry field (screen coordinates, right and
// bottom inclusive): w the entry's kept width, lineHeight the font's, lines the wrapped lines of
// the text (1 when it fits; at most 10 are shown).
struct PRPrect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
PRPrect PRPexpandedLayout(const PRPrect& entry, int32_t width, int32_t lineHeight, int lines);

// Commits an entry's text to a line's property (report flag on): a calculation is checked first,
// and a text that does not tokenize is not committed (its error and span come back).
bool PRPcommitCell(PRPgrid& grid, int line, const std::string& text, bool calculation, int calcKind, int& error,
                   int32_t& errorStart, int32_t& errorEnd);

// The expanded editor of a long entry text (window id 32007, over the entry field): it starts
// with the entry's text and selection, wraps the text and grows downwards to up to 10 lines, and
// closes when its text is committed (Return, or leaving it) or abandoned (Escape, which gives the
// entry's text back). A calculation that does not tokenize, or a refused value, keeps it open.
inline constexpr int PRPexpandedWindowId = 32007;
inline constexpr int PRPexpandedTemplate = 65;
inline constexpr int32_t PRPselectAll = 100000000;
// Field events that reach the expanded editor.
enum : int { PRPeventClose = 7, PRPeventLeave = 23, PRPeventPopupClick = 31, PRPeventBroadcast = 42 };
inline constexpr int PRPkindPopupWindow = 60;
class PRPexpandedWindow {
public:
    PRPexpandedWindow(PRPgrid& grid, int line, const std::string& entryText, bool calculation, int calcKind);
    std::string text;
    bool open = true;
    bool commitOnLeave = true;
    int error = 0;
    int32_t errorStart = 0, errorEnd = 0;
    int32_t selStart = 0, selEnd = PRPselectAll;
    // The entry's rectangle (screen) and the width kept when the editor opened; the window's.
    PRPrect entry;
    int32_t width = 0;
    int lines = 1;
    PRPrect rect;
    // Escape: the text the entry had comes back and the window closes.
    void escape();
    // Lays the window out over the entry for the text's wrapped lines.
    void layout(int32_t lineHeight, const std::function<int32_t(const std::string&)>& measure);
    const std::string& entryText() const { return entry_; }
    int line() const { return line_; }

private:
    friend bool PRPexpandedCheck(PRPexpandedWindow& w);
    friend bool PRPexpandedCommit(PRPexpandedWindow& w);
    friend void PRPexpandedKey(PRPexpandedWindow& w, const PRPkey& key, int32_t lineHeight,
                               const std::function<int32_t(const std::string&)>& measure);
    friend bool PRPexpandedFieldEvent(PRPexpandedWindow& w, int code, bool fromPopupWindow);
    friend void PRPexpandedSetCalculation(PRPexpandedWindow& w, const RECREF& context, int kind);
    PRPgrid& grid_;
    int line_;
    std::string entry_;
    bool calculation_ = false;
    int kind_ = 0;
    // Where the calculation's names are looked up: the first inspected object's context when
    // the editor opened.
    RECREF context_;
};
// The text is a calculation of that kind, checked in that context before it is committed.
void PRPexpandedSetCalculation(PRPexpandedWindow& w, const RECREF& context, int kind);
// Checks a calculation (no check without one); false selects the error's span.
bool PRPexpandedCheck(PRPexpandedWindow& w);
// Return or Enter: true when committed (the window closed).
bool PRPexpandedCommit(PRPexpandedWindow& w);
// A key: Return and Enter commit, Escape abandons, any other goes into the text (a character
// replaces the selection) and the window is laid out again.
void PRPexpandedKey(PRPexpandedWindow& w, const PRPkey& key, int32_t lineHeight,
                    const std::function<int32_t(const std::string&)>& measure);
// A field event reaching the window (code, and whether the event's window is of kind 60): false
// when it is cancelled and the window stays open.
bool PRPexpandedFieldEvent(PRPexpandedWindow& w, int code, bool fromPopupWindow);
// A field event reaching the window itself: leaving (23), a broadcast (42) and a close (7, unless
// from a window of kind 60) act as on its field; any other passes it by (true, nothing changed).
bool PRPexpandedWindowEvent(PRPexpandedWindow& w, int code, bool fromPopupWindow);
// The number of lines text wraps to in a width (by words, a word wider than the width on a line
// of its own), measured by measure; at least 1.
int PRPwrappedLines(const std::string& text, int32_t width, const std::function<int32_t(const std::string&)>& measure);
