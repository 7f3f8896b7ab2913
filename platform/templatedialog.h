// platform/templatedialog: modal dialogs whose templates live in the text module. A dialog object
// (tqdialog) gives the dialog its title and its placement and handles the messages of the dialog
// window in its dialogProc; WNDrunDialogTemplate creates the window from the template, runs it
// modally and answers the result the object ended it with. UI thread only.
#pragma once

#include <cstdint>

#include "core/strings.h"
#include "core/textmodule.h"
#include "os/message.h"
#include "os/window.h"

// The message the dialog object gets once, after the dialog window was created and before it
// is shown.
inline constexpr uint32_t WNDinitDialog = 0x0110;
// The result of a dialog closed without an answer (its close box, Escape, a quit request).
inline constexpr int WNDdialogCancelled = 2;
// The longest title a dialog object keeps.
inline constexpr int WNDdialogTitleMax = 64;

class tqdialog {
public:
    virtual ~tqdialog() = default;
    // The dialog window's messages. The base handles WNDinitDialog only (cursor, title width,
    // placement) and answers 0 for every message; 0 for a key or a close lets the runner treat
    // Escape and the close box as cancelling.
    virtual intptr_t dialogProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);

    // Records the module and takes the title from its string titleId (at most 64 characters);
    // 0 or a string that is missing leaves the title empty.
    void setTitle(REStextModule* titleModule, int titleId);
    // Ends the modal run with this result.
    void end(int result);

    REStextModule* module = nullptr;
    // The placement relative to the frame window's client area: 0 keeps the template's value;
    // a negative y counts from the bottom of the client area.
    int32_t x = 0, y = 0, width = 0, height = 0;
    str80 title;

    bool ended() const { return ended_; }
    int result() const { return result_; }

private:
    friend int WNDrunDialogTemplate(os::Win, REStextModule*, uint32_t, int, tqdialog&);
    bool ended_ = false;
    int result_ = 0;
};

// Runs the dialog of template templateNumber owned by owner and answers the result the dialog
// object ended it with; -1 when the template is missing or cannot be read. The template comes
// from the text module in use (the title from titleModule, see setTitle).
int WNDrunDialogTemplate(os::Win owner, REStextModule* titleModule, uint32_t templateNumber, int titleId,
                         tqdialog& dialog);
// The dialog window while a template dialog runs (the innermost one), else 0.
os::Win WNDtemplateDialogWindow();

// Where the base dialogProc puts a dialog of size (w, h) at (x, y) relative to the frame
// client area whose top-left corner lies at (frameLeft, frameTop) on a screen of screenWidth by
// screenHeight, frameClientHeight high: a negative y counts from the bottom of the client area;
// a coordinate that would leave the screen (left or top edge negative, right or bottom edge past
// it) is taken as a screen coordinate unchanged. Answers the screen top-left corner.
os::Point WNDplaceDialog(int32_t x, int32_t y, int32_t w, int32_t h, int32_t frameLeft, int32_t frameTop,
                         int32_t frameClientHeight, int32_t screenWidth, int32_t screenHeight);
