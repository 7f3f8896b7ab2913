// windows/messageboxes: the program's family of message boxes: an OK box, a Yes/No box with Yes
// the default button and a No/Yes box with No the default button, each with or without an icon, a
// beep and a Cancel button, the message a text number or a text (a non-empty text wins). The
// caption is the product name, unless a method's message command gives its own.
//
// Every member answers true only when the user chose Yes; an OK box always answers false. After a
// box with Cancel, MSGlastCancelled tells Cancel from No.
//
// Where a box goes: while boxes are suppressed (unattended work) the message goes to the trace
// log under text 1075 and the box answers its default button (true only for Yes/No); with a
// scripted answerer (tests) the answerer chooses; otherwise the platform's box (msgbox.h) shows
// it: a window on a display, the event log in server mode, stderr on the headless display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/strings.h"

class fldval;

enum : int { MSGkindOk = 0, MSGkindYesNo = 1, MSGkindNoYes = 2 };
// The trace log's heading of a suppressed box, and the caption's texts.
inline constexpr int MSGsuppressedText = 1075;
inline constexpr int MSGproductNameText = 1;
inline constexpr int MSGbrandedNameText = 22551;

bool MSGshowBox(int kind, int textNumber, const strxxx* text, bool beep, bool icon, bool withCancel);
// The message commands of methods: caption and message as the values' texts.
bool MSGshowValues(int kind, fldval& caption, fldval& message, bool beep, bool icon, bool withCancel);
// The same with texts already made.
bool MSGshowTexts(int kind, const strxxx& caption, const strxxx& message, bool beep, bool icon, bool withCancel);
bool MSGlastCancelled();
// The box of the method language's message commands: as MSGshowTexts, but the message's lines are
// broken already (a "//" left in it stands as it is), and an OK box answers true unless its
// Cancel was pressed.
bool MSGshowCommandBox(int kind, const strxxx& caption, const strxxx& message, bool beep, bool icon, bool withCancel);

// The product name as a box's caption (text 22551 with the branding option, else text 1).
void MSGcaption(strxxx& out);

// The family (message, beep). MSGokTextIcon and MSGnoYesIcon are the core's (core/errors.h).
bool MSGokText(int textNumber, bool beep);
bool MSGyesNoText(int textNumber, bool beep);
bool MSGnoYesText(int textNumber, bool beep);
bool MSGyesNoTextIcon(int textNumber, bool beep);
bool MSGnoYesTextIcon(int textNumber, bool beep);
bool MSGyesNoCancelTextIcon(int textNumber, bool beep);
bool MSGnoYesCancelTextIcon(int textNumber, bool beep);
bool MSGok(const strxxx& text, bool beep);
bool MSGyesNo(const strxxx& text, bool beep);
bool MSGnoYes(const strxxx& text, bool beep);
bool MSGokIcon(const strxxx& text, bool beep);
bool MSGyesNoIcon(const strxxx& text, bool beep);
bool MSGyesNoCancelIcon(const strxxx& text, bool beep);
bool MSGnoYesCancelIcon(const strxxx& text, bool beep);
// The data manager's questions (a file to convert, a busy list to stop waiting for): No/Yes with
// the icon, no beep.
bool MSGdataQuestion(const strxxx& text);

// The kernel's OK box with the icon for an error report, where someone can answer it. In server
// mode, on the headless display and while boxes are suppressed the reporter writes the message
// with its number (core/errors.h). Texts that are not an error report's are not shown.
void MSGshowMessage(const strxxx& text);

// Unattended work: while set, boxes are not shown.
void MSGsetSuppressed(bool suppressed);
bool MSGsuppressed();

// A box as the answerer sees it, and its answer: 1 OK, 2 Cancel, 6 Yes, 7 No.
struct MSGbox {
    int kind = 0;
    std::string caption, message;  // OS character set
    bool beep = false, icon = false, withCancel = false;
};
using MSGanswerer = std::function<int(const MSGbox& box)>;
// Scripted answers (tests): every box goes to the answerer while one is set.
void MSGsetAnswerer(MSGanswerer answerer);
