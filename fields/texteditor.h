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
// Its toolbar (along the top, or below the text) holds bold, italic and underline and the three
// justifications; a click on one acts on this editor's text (the command comes to the editor, not
// to the window in front): styled text gets the style on its selection (without one, on what is
// typed next), plain text on all of it. A selection that cuts a bracketed calculation in half
// takes the whole calculation; a text with an unpaired bracket takes no command. The chosen style
// and justification go back with the text.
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
// The text property the edit ends in, and those the toolbar's choices go to.
inline constexpr int TEDtextProperty = 444, TEDstyleProperty = 467, TEDjustificationProperty = 468;
// The built-in toolbar of the editor and its commands (the controls' command numbers).
inline constexpr int32_t TEDtoolbar = 14270;
enum : int32_t { TEDcmdBold = 1, TEDcmdItalic = 2, TEDcmdUnderline = 3, TEDcmdLeft = 6, TEDcmdCentre = 7, TEDcmdRight = 8 };
// Justifications as fields store them.
enum : uint32_t { TEDjustLeft = 0, TEDjustRight = 1, TEDjustCentre = 2 };

// Widens [from, to) of a text (style marks skipped) to whole "[" ... "]" groups; false when the
// text has a bracket without its partner.
bool TEDwidenToCalculations(const std::string& text, int32_t& from, int32_t& to);

class fldtexteditor : public fldwindow {
public:
    // Builds the editor over the area (screen coordinates, inclusive) on the object's text.
    fldtexteditor(bool styled, fldbasic* edited, const qrect& area, const std::string& text, bool toolbarBelow = false);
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
    // A toolbar command on the text; false when it was not taken (an unknown command, or the
    // selection's brackets do not pair).
    bool command(int32_t code);
    // The toolbar's controls show the style and justification in force.
    void showState();

    fldbasic* edited = nullptr;
    uint32_t editedSerial = 0;
    fldbasic* editing = nullptr;
    qrect area{};
    std::string original;
    bool styled = false;
    bool closed = false;
    fldbasic* toolbar = nullptr;  // the editor's toolbar field (null: none could be made)
    bool toolbarBelow = false;
    bool justificationChanged = false;
};

// Opens the editor over the area on the object's text (the text property as the object's class
// item gives it); the open one, if any, ends first. Null when no window could be made.
fldtexteditor* TEDopen(bool styled, fldbasic* edited, const qrect& area, bool toolbarBelow = false);
// The same over the object's own window.
fldtexteditor* TEDopenOver(bool styled, fldbasic* edited);
// The editor open now (null: none).
fldtexteditor* TEDcurrent();
// The text property of a field as its class item gives it (empty when it has none).
std::string TEDobjectText(fldbasic* edited);
