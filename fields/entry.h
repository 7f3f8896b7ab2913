// fields/entry: the single-line entry field flded, the base of every text entry. It keeps its own
// text (the field base's text handle, one byte a character in the OS set) and edits it itself:
// caret and selection, insert and overwrite typing, word movement, a one-step undo, the clipboard,
// dropped text, sideways scrolling and a password display character. Its data side (the value of
// its data name shown and written back, validation, its notation properties) is entryvalue.cpp.
//
// Invariants:
// - 0 <= anchor, caret <= length at every return; a selection covers min(anchor, caret) up to,
//   not including, max(anchor, caret).
// - Every change of the text goes through replaceRange, which keeps the length within the
//   maximum length (1 to 100000000).
// - A password field never hands its clear text out: not to the clipboard, not as a drag value,
//   not as the drawn text of a list row; only the password character is shown.
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"
#include "fields/field.h"

class fldval;

// Option bits: byte 1 in the low byte, byte 4 in the high byte.
enum : uint32_t {
    EDoHScroll = 0x01,
    EDoLimitWidth = 0x02,
    EDoDoubleClickEvent = 0x04,
    EDoUpperCase = 0x08,
    EDoTrimSpaces = 0x10,
    EDoOverwrite = 0x40,
    EDoKeepControls = 0x80,
    EDoAcceptsDrops = 0x0100,
    EDoNumeric = 0x0200,
    EDoExponent = 0x0400,
    EDoMinus = 0x0800,
    EDoDecimals = 0x1000,
    EDoDate = 0x2000,
    EDoDisabledBySetting = 0x4000,
    EDoCalculated = 0x8000,
    EDoZeroEmpty = 0x010000,
    EDoAllowMinus = 0x020000,
    EDoMustExist = 0x040000,
    EDoUnique = 0x080000,
    EDoNullAsText = 0x100000,
    EDoRightToLeft = 0x200000,
    EDoShowDropPosition = 0x400000,
    EDoSymbolFont = 0x800000,
    EDoNoEditMenu = 0x01000000,
};

// The bounds of the maximum length, and the text a null value shows with the null-as-text option.
inline constexpr int32_t EDmaxLength = 100000000;
inline constexpr int EDtextNull = 25015;
// Ticks of typing pause after which a new undo step starts.
inline constexpr uint32_t EDundoPause = 30;
// The control code Ctrl+A makes when the display sends it as one.
inline constexpr uint32_t EDctrlA = 1;
// Write-back refusals.
inline constexpr int EDerrMustExist = 8202;
inline constexpr int EDerrNotUnique = 8207;
inline constexpr int EDerrCopyFailed = 4065;
// The character the symbol password font shows for "*".
inline constexpr uint8_t EDsymbolBullet = 183;

// The entry's edit menu: a right click that the field's context menu leaves to its containers
// opens it instead, unless the field is in design, disabled or has the no-edit-menu option. Its
// lines are the edit commands 1 undo, 2 cut, 3 copy, 4 paste, 5 clear and 6 select all (texts
// 19900 to 19905), each enabled when the command can run now.
inline constexpr int EDeditMenuLines = 6;
inline constexpr int EDtextEditMenu = 19900;
// The command states an entry answers to message 1038 with this first parameter.
inline constexpr uintptr_t EDcommandStatesAsked = 2;
struct EDcommandStates {
    bool enabled[EDeditMenuLines + 1] = {};  // by command number; [0] unused
};

class flded : public fldbasic {
public:
    explicit flded(const FLDCREATE* record = nullptr);
    ~flded() override;

    // ---- the field base's operations
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    bool eraseBackground(os::Win, os::Dc*) override { return true; }
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool paintForRow(os::Win win, int32_t row, bool highlight) override;
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void becomeHot() override;
    void loseHot() override;
    void refreshData(bool reset) override;
    // Disabled while the window is not entering data; in the find variant enabled only when its
    // data is an indexed column of a file, which the find can look a value up in.
    void updateState() override;
    // Whether the field's data is an indexed column of a file.
    bool servesFind() const;
    void redraw(bool reset) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;

    // ---- the entry field's own operations
    virtual void invalidateRange(int32_t from, int32_t to);
    virtual bool positionFromPoint(qpoint point, int32_t& out);
    virtual int32_t textWidth();
    virtual int32_t textOrigin(bool overwrite, int32_t width);
    virtual void caretRect(qrect& out);
    virtual void deleteChars(int32_t from, int32_t to);  // from..to inclusive
    virtual void insertChars(int32_t at, const char* data, int32_t count);
    virtual void typeChar(uint32_t ch);  // also 8 backspace and 5 delete
    virtual void replaceRange(const char* data, int32_t count, int32_t from, int32_t to);
    virtual void setSelection(int32_t newAnchor, int32_t newCaret);
    virtual void scrollToPosition(int32_t newAnchor, int32_t newCaret, bool caretFirst);
    virtual void undo();
    virtual void saveUndo();
    // Erases the client area before the text is drawn: a disabled field in the usual window
    // colour shows the face colour instead, as the plain look greys what cannot be typed into.
    void eraseForPaint(os::Win win, os::Dc* dc);
    virtual void drawTextRun(os::Dc* dc, const qrect& r, const char* data, int32_t count, int32_t selStart,
                             int32_t selEnd);
    virtual int32_t positionFromX(const char* data, int32_t count, int32_t x);
    virtual void fontChanged();
    virtual void nullShown(bool) {}
    virtual bool convertInput(fldval& value, int32_t type, int subtype);
    virtual void resetScrollRange();
    // The "*" password shown as character 183 of the "Symbol" font, at least 12 points (with
    // visual styles on); off restores the field's font and "*".
    void useSymbolFont(bool on);
    // After the password character changed: the symbol font follows the visual styles.
    void passwordChanged();
    // Moves the caret for a movement key; false when the key is not one.
    virtual bool moveByKey(uint8_t vchar, bool shift, bool ctrl, bool alt);

    // ---- members
    uint32_t options = EDoTrimSpaces;
    int32_t autoTab = 0;
    uint8_t passwordChar = 0;
    int32_t textTop = 0;
    const FVALREF* getDataRef() override { return dataRef.isNull() ? nullptr : &dataRef; }
    FVALREF dataRef;
    std::string calculation;  // tokens of the attached calculation (kind 1), empty: none
    RECREF calcContext;
    int32_t inset = 0;
    int32_t maxLength = EDmaxLength;
    int32_t hScroll = 0;
    int32_t anchor = 0;
    int32_t caret = 0;
    bool tableClick = false;
    bool hasUndo = false;
    std::string undoText;
    int32_t undoScroll = 0, undoAnchor = 0, undoCaret = 0;
    int32_t dataType = 20, dataSubtype = 0;  // the data's type when the value was last shown
    uint8_t justification = 0;               // 0 left, 1 right, 2 centre
    bool capturing = false;
    FLDtextSpec savedSpec;  // the field's font while the symbol password font is in use

    // ---- helpers
    std::string str() const;
    int32_t length() const { return text.length(); }
    // Replaces the whole text (no limits applied: the value is never cut), keeping the selection
    // within it.
    void putText(const std::string& s);
    void setMaxLength(int32_t n);
    bool canEditNow() const;
    bool has(uint32_t option) const { return options & option; }
    // What the field draws and measures: the text, or as many password characters.
    std::string displayed() const;
    int32_t selStart() const { return anchor < caret ? anchor : caret; }
    int32_t selEnd() const { return anchor < caret ? caret : anchor; }
    void updateCaret();
    // The edit commands (1 undo, 2 cut, 3 copy, 4 paste, 5 clear, 6 select all).
    void editCommand(int command);
    // Which edit commands can run now.
    void commandStates(EDcommandStates& out) const;
    // Shows the edit menu at a point of the field's window (-1, -1: at its top left corner) and
    // runs the chosen line; false when no menu could show.
    bool openEditMenu(qpoint point);
    // Writes the text back into the data name: 0, 1 when refused, or an error number.
    int writeBack(bool searchArgument);
    // Whether a numeric field takes the character.
    bool numericAccepts(unsigned char ch) const;
    // The value shown for the data: read, looked up or calculated; false when there is none.
    bool valueToShow(fldval& out, bool reset);

private:
    uint32_t lastKeyTick_ = 0;
    bool noAdvance_ = false;
    bool wordDrag_ = false;
};

// The entry field a field is, or null.
flded* FLDasEntry(fldbasic* field);

// Words: a word is a run of characters outside the word-break set (the system's and the tab).
bool EDisWordBreak(unsigned char ch);
int32_t EDwordStartBefore(const std::string& text, int32_t position);
int32_t EDwordEndAfter(const std::string& text, int32_t position);

// Outside text made fit for a field: without keeping control characters every character other
// than tab, carriage return and 32 to 255 becomes a space; keeping them (rich text), an escape
// byte becomes a space, so text from outside never carries style or object marks.
std::string EDcleanPastedText(const std::string& text, bool keepControls);

// The entry field's notation properties (their names are texts 26000 + id).
enum : int {
    EDpropHScroll = 409,
    EDpropDataName = 443,
    EDpropCalculation = 444,
    EDpropCalculationText = 436,  // the same, under the name class fields give it
    EDpropCalculated = 448,
    EDpropUnique = 451,
    EDpropMustExist = 452,
    EDpropUpperCase = 453,
    EDpropAllowMinus = 454,
    EDpropZeroEmpty = 455,
    EDpropNullAsText = 471,
    EDpropContents = 500,
    EDpropSelStart = 501,
    EDpropSelEnd = 502,
    EDpropFirstChar = 503,
    EDpropLastChar = 504,
    EDpropAutoTab = 519,
    EDpropPassword = 727,
    EDpropRightToLeft = 1016,
    EDpropNoEditMenu = 1117,
};

// The entry field's notation properties; false for a property it does not serve.
bool FLDentryAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
