// platform/msgbox: the program's one modal message box. A message with a caption, in one of three
// kinds (0 OK, 1 Yes and No with Yes the default, 2 Yes and No with No the default), with an
// optional Cancel button; the buttons carry the locale's words and grow to fit the longest.
//
// Where it goes: while a window paints, nowhere (a trace line, and the trace log is told to
// reopen); in server mode with an event log, to the log with the answer nobody gave; on the X11
// display, to a window of the program's own that waits for a key or a click; on the headless
// display, where nobody can answer, to stderr. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/strings.h"
#include "os/message.h"
#include "os/window.h"

enum : int { WNDboxOk = 0, WNDboxYesNo = 1, WNDboxNoYes = 2 };
enum : int { WNDidOk = 1, WNDidCancel = 2, WNDidYes = 6, WNDidNo = 7 };

// Shows the message (the text, else the text of the number) and answers true exactly when the
// user chose Yes; WNDmessageBoxCancelled tells whether the box ended with Cancel. linesBroken: as
// for WNDmessageText.
bool WNDmessageBox(int kind, const strxxx& caption, int textNumber, const strxxx& text, uint8_t icon, uint16_t beep,
                   uint8_t withCancel, bool linesBroken = false);
bool WNDmessageBoxCancelled();
void WNDsetMessageBoxCancelled(bool cancelled);
// The box where nobody can answer it (a server without a screen): the message goes to the event
// log with the answer taken for it (Yes for a yes-or-no box without Cancel; with Cancel the box
// counts as cancelled), and that answer is returned.
bool WNDmessageBoxToEventLog(int kind, bool withCancel, const strxxx& message);
// From the moment a box is going to be shown until WNDmessageBox returns.
bool WNDmessageBoxShowing();

// The pictures in the program's icon file of the box's icons: MSGiconStop, MSGiconQuestion,
// MSGiconWarning, 64 information, and 1 for the kind's own (information in an OK box, else
// the question); any other number but 0 shows the warning.
inline constexpr uint32_t WNDiconStop = 1990, WNDiconQuestion = 1991, WNDiconWarning = 1992, WNDiconInformation = 1993;
uint32_t WNDboxIconId(int icon, int kind);

// The box window itself, with the icon left of its text (0: none): shown and waited for; the
// answer is the chosen button's id (WNDid...), 0 when a box is up already. A quit request closes
// it as Cancel would.
int WNDshowMessageBox(int kind, int icon, bool withCancel, const std::string& text, const std::string& caption);
// The box window while one is up, and its buttons in client coordinates (tests).
os::Win WNDmessageBoxWindow();
struct WNDboxButton {
    int id = 0;
    os::Rect rect;  // client coordinates, right and bottom exclusive
    std::string label;
};
std::vector<WNDboxButton> WNDmessageBoxButtons();

// The buttons' fitting: widest is the widest label (first "&" removed). Buttons narrower than
// widest + 10 grow, keeping the row's centre; when one would start left of 1, the dialog widens
// on both sides (dialogLeft moves left, dialogWidth grows) and every button moves right.
void WNDfitMessageBoxButtons(std::vector<WNDboxButton>& buttons, int32_t widest, int32_t& dialogLeft,
                             int32_t& dialogWidth);
// The loop of a modal window of the program's own, until done is set: key messages (whatever
// window they were sent to) go to onKey and the mouse messages of the window and its children
// (a dialog's fields) to onMouse; other
// windows get no mouse input (a press beeps); the rest is dispatched. A top-level window's owner
// is disabled for the loop's length, so that its activation goes to the window. A quit request
// is posted again for the loop above and ends this one: false then.
bool WNDmodalLoop(os::Win win, const bool& done, const std::function<void(const os::Msg&)>& onKey,
                  const std::function<void(const os::Msg&)>& onMouse);
// The message shown: every CR not followed by LF gets one, and "//" breaks a line unless the
// text's lines are broken already (linesBroken: the message commands break only the text's own
// "//", not one inside a value they put in).
void WNDmessageText(int textNumber, const strxxx& text, strxxx& out, bool linesBroken = false);
