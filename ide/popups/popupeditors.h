// ide/popups/popupeditors: what the small popup editors of property values share — the edit record a
// launch copies, the launcher, the factory each property opens, where a popup is placed, how the
// chosen value is handed back and when a popup ends. The property inspector and the colour, line
// and pattern push buttons of running windows open them.
//
// A launch copies the caller's record into the one current edit record, which every popup reads
// (property, value, library, callback) and the next launch overwrites. With a callback target the
// value goes to the callback (null when the edit is cancelled); without one it is assigned to the
// objects the inspector shows.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gdi.h"

class fldval;
class fldbasic;
class tqappfile;
class PRPgrid;

// The property a push button or toolbar control edits for itself.
inline constexpr int16_t POPownValue = 500;

struct qpropedit {
    int16_t propertyId = 0;
    int16_t row = 0;
    fldval* value = nullptr;
    int16_t x = 0, y = 0;  // the popup's top-left corner on the screen
    void* target = nullptr;
    // The value chosen, or null when the edit was cancelled.
    std::function<void(void* target, fldval* value)> callback;
    // Set when the callback is a push button's value setter: the popup closes before the call.
    bool closesFirst = false;
    PRPgrid* inspector = nullptr;
    tqappfile* library = nullptr;
};

// Makes and shows one popup from the record's x and y; answers what it made (0: nothing).
using POPfactory = intptr_t (*)(qpropedit& record);

qpropedit& POPcurrentEdit();
// Set when a popup was opened by a button-down: the release of that click selects nothing.
bool& POPbuttonUpGuard();

// Runs the factory for the record (which becomes the current edit); 0 without a factory.
intptr_t POPopenEditor(qpropedit& record, POPfactory factory, bool openedByButtonDown);
// The popup's value handed back: to the callback target, or assigned to the inspected objects.
// False when the inspector refused it (the popup then stays).
bool POPdeliverValue(fldval* value);
// A click outside the popup: it closes; a callback target is told with no value.
void POPcancel();

// The factory a property opens (null: none is built for it); the colour factories.
POPfactory POPfactoryOf(int propertyId);
intptr_t POPcolourFactory(qpropedit& record);
intptr_t POPcompactColourFactory(qpropedit& record);

// A popup's rectangle kept on the work area: moved left by what passes the right edge; moved up
// to meet the bottom edge unless its top would then pass the top edge.
qrect POPkeepOnWorkArea(const qrect& popup, const qrect& area);

// A popup made as a window of its own (a text popup): kept until the next popup or delivery ends
// it. The open one (null: none).
void POPkeepPopupWindow(fldbasic* window);
fldbasic* POPopenPopupWindow();

// A popup window opened from its dialog template and kept as the open popup window (null when the
// template does not open); and the window placed at the edit's corner, kept on the work area and
// brought to the front.
class fldDialogWindow;
struct xwnd;
xwnd* POPopenPopupDialog(fldDialogWindow* window, uint32_t templateNumber);
void POPshowAtEdit(xwnd* opened, const qpropedit& record);

// The open colour popup's window field (null: none), and closing it.
fldbasic* POPopenColourPopup();
void POPcloseColourPopup();
// A toolbar's palette button of kind 11 (colour), 12 (line) or 13 (pattern): its palette at a
// screen point with the value; chosen hears the value picked (not a cancel). False when none
// opened.
inline constexpr int POPtoolbarColour = 11, POPtoolbarLine = 12, POPtoolbarPattern = 13;
bool POPopenToolbarPalette(int kind, qpoint at, int32_t value, tqappfile* library, std::function<void(int32_t)> chosen);

// The push buttons' picker (modes 12 colour, 13 line, 14 pattern): a popup opened at the screen
// point with the button's value; the button gets the chosen value. False when no popup opened.
bool POPopenButtonPicker(fldbasic* button, int32_t mode, int32_t x, int32_t y, int32_t value, bool byButtonDown);
