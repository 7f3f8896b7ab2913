// ide/popups/popuptext: the popup window that edits a property as a text of several lines (the lines of
// a drop list, the captions and tooltips of tabs): its text box holds the property's value, OK or
// leaving the box commits it, and a refused value keeps the window open.
#pragma once

#include <cstdint>

#include "fields/multiline.h"
#include "ide/popups/popupeditors.h"
#include "windows/dialogfields.h"

inline constexpr uint32_t POPtextTemplate = 665;

class wndtextpopup;

class fldtextbox : public fldedmul {
public:
    fldtextbox(const FLDCREATE* record, wndtextpopup* window) : fldedmul(record), window(window) {}
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    wndtextpopup* window;
};

class wndtextpopup : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Assigns the box's text; false (the window stays) when it was refused.
    bool commit();

    fldtextbox* box = nullptr;
};

intptr_t POPtextFactory(qpropedit& record);
