// listfields/dropdownlist: the lists inside drop-downs (fields/dropdown.h). The headed one serves
// drop lists, the plain one combo boxes; both show their controller's list through the owner's
// lines, fill the drop-down's window and hold the mouse while it is open.
//
// The mouse: a press on the list leaves the focus and the activation with the owner's window (the
// owner losing either closes the drop-down); the release of the click that opened the drop-down
// chooses nothing; with hot tracking the line under a move becomes current; a release over the
// list chooses the current line, a press outside the drop-down cancels it. The list's own line events reach no methods:
// the drop-down's owner reports what was chosen. Keys: Return (and keypad Enter for the plain
// list) choose the current line; the others move as in any list. Either end closes the drop-down
// and tells the owner (message 1032).
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "listfields/headedlist.h"
#include "listfields/listbase.h"

class fldpopuplines;
class fldwindow;

// What both popup lists keep: their controller, the first release and the hover point.
struct LSTpopupState {
    fldpopuplines* controller = nullptr;
    fldbasic* ownerField = nullptr;
    bool firstUp = true;
    bool hotTrack = true;
};

class fldpopuphlist : public fldhlist {
public:
    fldpopuphlist(const FLDCREATE* record, fldpopuplines* controller);
    std::string getLineText(int32_t n) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    LSTpopupState popup;
};

class fldpopuplistfield : public fldlist {
public:
    fldpopuplistfield(const FLDCREATE* record, fldpopuplines* controller);
    std::string getLineText(int32_t n) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    LSTpopupState popup;
};

// Makes the popup list of a drop-down in its window (FLDservices::makeDropDownList).
bool LSTmakeDropDownList(fldpopuplines& controller, fldwindow* window, bool headed);
