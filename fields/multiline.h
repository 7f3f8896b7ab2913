// fields/multiline: the multi-line entry field fldedmul. It keeps a table of lines over the entry
// field's text, wraps words to its width (or, with the horizontal scroll bar, breaks only at
// carriage returns), scrolls by lines and moves the caret by lines. Without a window it is a text
// layout engine: made with a width, given a text, asked for its lines.
//
// fldedmulwnd, the multi-line field of window classes, adds the find keys, the status line and
// the notation method 44 with its sub-commands.
//
// Invariants: the line table covers the text in order without gaps; a line includes its ending
// (a carriage return with a following line feed, or the space it wrapped at); a text that ends in
// a carriage return has an empty last line; there is always at least one line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/entry.h"

struct EDline {
    int32_t start = 0;
    int32_t length = 0;
};

// Line flag bits.
enum : uint8_t {
    EDMnoWrap = 0x01,
    EDMwindowless = 0x10,
};

class fldedmul : public flded {
public:
    explicit fldedmul(const FLDCREATE* record);
    // A windowless field that lays text out in the given width.
    explicit fldedmul(int32_t wrapWidth);

    void createWindow(FLDCREATE& record) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    void redraw(bool reset) override;

    bool positionFromPoint(qpoint point, int32_t& out) override;
    void caretRect(qrect& out) override;
    void deleteChars(int32_t from, int32_t to) override;
    void insertChars(int32_t at, const char* data, int32_t count) override;
    void scrollToPosition(int32_t newAnchor, int32_t newCaret, bool caretFirst) override;
    void fontChanged() override;
    void resetScrollRange() override;
    bool moveByKey(uint8_t vchar, bool shift, bool ctrl, bool alt) override;
    void undo() override;

    // ---- the multi-line operations
    // The length of the line that starts at the text's position (the breaking rule).
    virtual int32_t lineLength(const std::string& text, int32_t from);
    virtual void layout(bool resetScroll);
    // The width of a run of a line as drawn (rich text measures without its marks).
    virtual int32_t runWidth(const char* data, int32_t count);

    // Lays the text out again when the table no longer covers it.
    void ensureLayout();
    // Replaces the whole text and lays it out.
    void setTextFrom(const std::string& text);
    int32_t lineCount() const { return int32_t(lines.size()); }
    // The line that holds a position.
    int32_t lineOf(int32_t position) const;
    // Where the caret stands at a line's end: before its carriage return, line feed or wrap space.
    int32_t lineEnd(int32_t line) const;
    int32_t lineHeight() const;
    int32_t visibleLines() const;

    std::vector<EDline> lines;
    int32_t wrapWidth = 0;
    int32_t fixedLineLength = 0;
    int32_t rememberedX = 0;
    int32_t firstVisible = 0;
    int32_t runStart = 0;  // where the run being drawn starts in the text (its marks before it count)
    uint8_t lineFlags = 0;
    int32_t storedLimit = 32000;
};

// The window-class variant: find keys, status line, method 44.
class fldedmulwnd : public fldedmul {
public:
    explicit fldedmulwnd(const FLDCREATE* record) : fldedmul(record) {}
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void replaceRange(const char* data, int32_t count, int32_t from, int32_t to) override;
    void setSelection(int32_t newAnchor, int32_t newCaret) override;
    void refreshData(bool reset) override;

    bool singleParagraph = false;
    bool findKeys = false;
    bool statusLine = false;
    bool modified = false;
    fldedmulwnd* linked = nullptr;
    uint32_t linkedSerial = 0;
    std::vector<std::string> status;  // the status line field's two lines, as last shown
};

// The status line: "Lines: $($:$) Chars: $($:$)" with the line count, the anchor's and the
// caret's lines (from 1), the text length, the anchor and the caret (from 0); and "INS" or "OVR".
std::string FLDEDMULstatusLine(const fldedmul& field);
const char* FLDEDMULmodeText(const fldedmul& field);

// The shared find state of the multi-line fields.
struct FLDEDfindState {
    std::string search;  // at most 255 characters
    bool ignoreCase = false;
    bool wrap = false;
};
FLDEDfindState& FLDEDfind();
// The next occurrence from a position (backwards: before it); -1 when none. With wrap the search
// goes on from the other end and stops when it comes back to where it began.
int32_t FLDEDfindIn(const std::string& text, int32_t from, const std::string& search, bool backwards,
                    bool ignoreCase, bool wrap);
// Finds in a field from its selection and selects the match; false (a beep) when none.
bool FLDEDfindNext(fldedmul& field, bool backwards);

// Notation method 44 of a window-class multi-line field: sub-command and parameters (as values);
// false when the sub-command is not known.
bool FLDEDMULmethod(fldedmulwnd& field, int sub, fldval* params, int count, fldval& result);
