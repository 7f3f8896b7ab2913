// ide/classbrowser/libpasswordeditor: a library's settings window (window 31), in which a user at the master
// level keeps the library's nine passwords in the library entry grid (libentrygrid.h).
//
// The passwords reach the library only through OK: Cancel and closing leave them as they were.
// At most one such window is open, for one library; it closes with its library.
#pragma once

#include "windows/dialogfields.h"

class libfile;
class tqappfile;
class LIBentryGrid;

class libpasswordeditor : public fldDialogWindow {
public:
    explicit libpasswordeditor(tqappfile* library);
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    // The template's field 1 replaced by the password grid, and real OK and Cancel buttons.
    void build();
    // OK: what is typed in the current cell is taken, the passwords are written to the library
    // and the window closes. A refused entry keeps the window open.
    void confirm();
    void cancel();
    LIBentryGrid* grid() const;

    tqappfile* library = nullptr;
    bool ok = false;
};

// Brings the library's settings window to the front, or opens it: 0, or 1 when the library is
// not open or its user is not at the master level (unless silent, text 301 says so first).
int LIBPWDedit(tqappfile* library, bool silent);
// The settings window that is open, or null.
libpasswordeditor* LIBPWDopenEditor();
// A library closes: its settings window closes with it, unstored.
void LIBPWDlibraryClosed(libfile& library);
