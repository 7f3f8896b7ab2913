// fields/texteditor: the floating text editor, a small popup window over a text object of a design
// window in which its text is typed in place. It holds one editing field: a rich-text field for
// styled text, a single-line entry field for plain text. The edit ends with the text given back
// to the object's text property (through the object's class item, so the class keeps it) when the
// editor stops being the active window (a click elsewhere), when it is closed, or, for plain text,
// on Return; Escape ends it without a change. An object that refuses the text
// keeps the editor open with the text it had, after a beep.
//
// Size: as many lines as the text has (one for plain text; 1 to 10 for styled text, which then
// scrolls), each the editing font's line height, plus 6; at least 300 pixels wide; a frame of 5
// pixels round it; moved left and up to stay on the screen.
//
// Invariants: one editor is open at a time (opening another commits the first); it never touches an
// edited object that is gone (held by serial number). UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "fields/container.h"

// The field kind of the editor window, its window id, and its window object's kind (a popup's).
inline constexpr int32_t TEDkindEditor = 65, TEDwindowId = 66, TEDwindowKind = 32007;
// The editing field's number in the editor.
inline constexpr int32_t TEDeditingField = 2;
// The narrowest editing area, the frame round it, the lines a styled text shows at most, and the
// margin a line height gets.
inline constexpr int32_t TEDminWidth = 300, TEDframe = 5, TEDmostLines = 10, TEDlineMargin = 6;
// The command the editor sends itself to commit after the focus has left it.
inline constexpr intptr_t TEDcommandCommit = 100;
// The notification a design window takes to show its class again (first: the library, second the
// class number).
inline constexpr int TEDnoteClassChanged = 11;
// The text property the edit ends in.
inline constexpr int TEDtextProperty = 444;

class fldtexteditor : public fldwindow {
public:
    // Builds the editor over the area (screen coordinates, inclusive) on the object's text.
    fldtexteditor(bool styled, fldbasic* edited, const qrect& area, const std::string& text);
    ~fldtexteditor() override;

    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    void activate(bool on) override;
    void childFocus(fldbasic* child, bool on) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    // Gives the text to the edited object and closes; false (and the editor stays) when the object
    // refuses it. Nothing once the edit has ended.
    bool commit();
    // Commits once the event that ends the edit is done.
    void commitLater();
    // Ends the edit without a change.
    void cancel();
    // Sizes the window to the text's lines (after every key).
    void fitToText();
    // The editing area's screen rectangle the window spans now.
    qrect windowRect() const;

    fldbasic* edited = nullptr;
    uint32_t editedSerial = 0;
    fldbasic* editing = nullptr;
    qrect area{};
    std::string original;
    bool styled = false;
    bool closed = false;
};

// Opens the editor over the area on the object's text (the text property as the object's class
// item gives it); the open one, if any, ends first. Null when no window could be made.
fldtexteditor* TEDopen(bool styled, fldbasic* edited, const qrect& area);
// The same over the object's own window.
fldtexteditor* TEDopenOver(bool styled, fldbasic* edited);
// The editor open now (null: none).
fldtexteditor* TEDcurrent();
// The text property of a field as its class item gives it (empty when it has none).
std::string TEDobjectText(fldbasic* edited);
