// The file list window (window 5010), which lets the user choose the main file: one line for each
// file class of the open libraries, named by its library and class. Confirming a line makes that
// file class the main file of the main context and sets its flag.
//
// The model is headless: application command 52 (and data-entry command 5010) makes or refreshes
// it and asks the window layer to show it (EXECfields.showFileList), which brings a shown one to
// the front; the window layer reports the line the user confirms.
#pragma once

#include <vector>

#include "core/strings.h"

inline constexpr int FILELISTwindowId = 5010;
inline constexpr int FILELISTerrNoLine = 8139;  // the line names no file class (any more)

struct FILELISTline {
    str255 library;  // the library's internal name
    str255 name;     // the file class
};

class FILELISTwindow {
public:
    // The lines again, from the libraries open to the main context's task, in library order
    // and then class name order.
    void refresh();
    const std::vector<FILELISTline>& lines() const { return lines_; }
    // Confirms line n (from 1): 0 with the main file set and the flag; 8139 when the line is out
    // of range or its file class is gone (its library closed), and the flag is cleared.
    int confirm(int line);

private:
    std::vector<FILELISTline> lines_;
};

// Application command 52: the window's model, made on first use and refreshed, shown through the
// window layer (none there: the model stays, unseen). On the main context only: 25171 elsewhere.
int FILELISTcommand();
// The model while the window is there; null once it has closed.
FILELISTwindow* FILELISTcurrent();
void FILELISTclose();
