// fields/inplaceedit: the in-place editor, a multi-line entry field laid over one item of its owner
// field (a headed list's cell, an icon array's label) while the user types its new text.
//
// Only one is open at a time, program-wide. The owner is told through its own event procedure
// (message 1025): with the commit code and an FLDinplaceCommit record when the text is to be taken
// (a refusal keeps the editor open with its text), then with the end code when the editor closes.
// Return or keypad Enter commits, Escape cancels, and the focus leaving the editor commits.
//
// A closed editor is hidden and kept by its owner until the owner's next edit or its own end, so
// that closing never deletes the field whose key or mouse handler is running.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "fields/multiline.h"

class qappevent;

// The owner's questions: message 1025 with a code and a record (codes are the owner's own).
inline constexpr uint32_t FLDmInPlaceOwner = 1025;

// What the owner is given when the editor commits.
struct FLDinplaceCommit {
    int32_t ownValue = 0;
    int32_t callbackValue = 0;
    std::string text;  // at most 255 characters
    int32_t one = 1;
};

class fldedinplace : public fldedmul {
public:
    // Made as a hidden child of the owner; it becomes the current editor.
    fldedinplace(const FLDCREATE* record, fldbasic* owner, int32_t commitCode, int32_t endCode, int32_t ownValue,
                 int32_t callbackValue);
    ~fldedinplace() override;

    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    // The editor's shape: at most maxLines lines; the rectangle of its first line, whose width it
    // never passes; the least width of its text and the spare width beside the text on one line
    // (centred: it narrows from both sides).
    void setShape(int32_t maxLines, const qrect& rect, int32_t minTextWidth, int32_t spareWidth, bool centred);
    // Follows the text: as many lines as it takes (up to the most), on one line as wide as the text.
    void fitToText();
    // Shows the editor with the text, all of it selected, and gives it the focus.
    void open(const std::string& text);
    // The owner, null once it is gone.
    fldbasic* owner() const;

    int32_t commitCode = 0, endCode = 0, ownValue = 0, callbackValue = 0;
    int32_t maxLines = 1, minTextWidth = 0, spareWidth = 0;
    qrect shape{};
    bool centred = false;
    // Set once the editor closed: it waits, hidden, for its owner to delete it.
    bool closed = false;

private:
    fldbasic* ownerField = nullptr;
    uint32_t ownerSerial = 0;
};

// The editor an owner keeps: the last one it opened, hidden once closed.
struct FLDinplaceSlot {
    fldedinplace* editor = nullptr;
    uint32_t serial = 0;
    // A new editor over the rectangle, a hidden child of the owner in its text style, in place of
    // the kept one (deleted: it no longer runs).
    fldedinplace* replace(fldbasic* owner, const qrect& rect, int32_t commitCode, int32_t endCode, int32_t ownValue,
                          int32_t callbackValue);
};

// Before an edit opens by a method: with focusFirst the field takes the focus first; false when it
// did not survive that.
bool FLDEDMULfocusFirst(fldbasic* field, bool focusFirst);

// The open in-place editor, null when none is.
fldedinplace* FLDEDMULcurrentInPlaceEditor();
// Ends an editor: with commit its text goes to the owner first, and a refusal leaves the editor
// open and answers false. Then the owner hears the end code, takes the focus back, and the editor
// closes. True when the editor is closed (or was not open).
bool FLDEDMULfinishInPlaceEdit(fldedinplace* editor, bool commit);
// Ends the open editor, if any, committing its text: false when its owner refused it (whatever
// must end a pending edit before it goes on stops then).
bool FLDEDMULfinishCurrentInPlaceEdit();
// Whether an in-place editor is open (the frame's menu key and a click on its frame end it first).
bool FLDEDMULisEditing();
// A click on the top window's frame: an open edit finishes with its text, and the click stops
// there when the owner refuses it (true); with no edit open the focus field ends its tracking.
bool FLDEDMULframeClick(qappevent& event);
