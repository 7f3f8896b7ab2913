// fields/container: containers and window fields.
//
// A container keeps the special buttons of the fields in it: the default button (answered by the
// return keys) and the cancel button (the cancel key); the one focus button (the push button that
// shows the default ring) is process-wide. A window field is the container at the top of every
// window's tree: it ties the tree to its window object, its owner window and its window instance,
// keeps the window's mode word and records the design changes made to the window so that they can
// be undone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fields/field.h"

class fldcontainer : public fldbasic {
public:
    explicit fldcontainer(const FLDCREATE* record = nullptr);
    fldbasic* getSpecialButton(int which) override;
    fldbasic* getButtonContainer() override { return this; }
    // The role a field has among the container's special buttons (FLDbuttonDefault, Cancel or
    // Focus; 0 none).
    int specialButtonRole(const fldbasic* field) const;
    // Gives a role (FLDbuttonDefault, Cancel or Focus) to a field, or takes it with none. A field
    // that cannot hold it (not a push button, or one that takes the keys itself) passes the focus
    // role on to the default button.
    void setSpecialButton(fldbasic* field, int which);

    fldbasic* defaultButton = nullptr;
    fldbasic* cancelButton = nullptr;
};

// Special button kinds.
enum : int { FLDbuttonDefault = 1, FLDbuttonCancel = 2, FLDbuttonFocus = 3 };

// Every special-button role of one field passes to another (adopting, replacing).
void FLDpassButtonRoles(fldbasic* from, fldbasic* to);

// The grid bits of a design window: snapping when sizing and when moving, a second grid look.
enum : uint8_t { FLDgridSnapSize = 0x02, FLDgridSnapMove = 0x04, FLDgridLines = 0x08 };
// The design flag byte: the grid shows; the window closes to run its class (no write-back after
// that); the zoom box as edited; the property inspector stays out of selection changes.
enum : uint8_t { FLDdesignShowGrid = 0x01, FLDdesignClosingToRun = 0x02, FLDdesignZoomBox = 0x04,
                 FLDdesignNoInspect = 0x10 };

// Window flags of a window field.
enum : uint8_t { FLDwinChangeNotice = 0x01, FLDwinDetached = 0x10, FLDwinModal = 0x20 };
// Window properties that switch events to methods on (besides the library's preferences).
enum : uint8_t { FLDwinKeyEvents = 0x01, FLDwinMouseEvents = 0x02, FLDwinRightMouseEvents = 0x04 };

// One recorded design change: kind 1 a property, 2 and 3 moved, 4 moved and sized, 5 another.
struct FLDdesignChange {
    int kind = 0;
    int32_t fieldNumber = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    os::Win window = 0;
    int32_t value = 0;
};

class fldwindow : public fldcontainer {
public:
    explicit fldwindow(const FLDCREATE* record = nullptr);
    ~fldwindow() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaultStyle() override;
    os::Win getOwnerWindow() override;
    xwnd* getWindowObject() override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    bool canDoCommand(int command) override;

    xwnd* windowObject = nullptr;
    os::Win ownerWindow = 0;
    uint16_t modeWord = 5;
    std::vector<FLDdesignChange> undo;
    int16_t lastChangeKind = 0;
    uint8_t windowFieldFlags = 0;
    void* library = nullptr;
    int32_t classNumber = 0;
    // The window instance whose methods serve the window's fields (an instance of the library
    // layer), held with its serial.
    void* instance = nullptr;
    uint32_t instanceSerial = 0;
    uint8_t eventProperties = 0;
    // Set while a field event is delivered to the window: a close then becomes a deferred close.
    uint8_t closeDeferred = 0;
    // A close that came while closing was deferred: 0 none, else FLDclosePendingBase + its option.
    uint8_t closePending = 0;
    // Design mode: the primary (first selected) field, the grid steps, the snap bits
    // (FLDgridSnap*) and the design flag byte (FLDdesign*).
    fldbasic* primaryField = nullptr;
    uint32_t primarySerial = 0;
    int32_t gridX = 8, gridY = 8;
    uint8_t gridBits = 0;
    uint8_t designFlags = 0;

    bool detached() const { return windowFieldFlags & FLDwinDetached; }

    // Sizes the field's window to the client area of its window object.
    void fitToWindowObject(xwnd* object);
    // Shows or hides the window object as the program's run mode asks: shown while the mode word
    // has a bit of the mode. Nothing for a detached or closed window or one without its own
    // window. True when the window is shown afterwards.
    bool showForMode(int mode);
    // Design undo: a change is recorded (kind 5 starts the list again), undone (the moves and
    // sizes go back, and the rows take the places undone, so that undoing again redoes), or
    // dropped; the Edit menu hears of each.
    void recordDesignChange(const FLDdesignChange& change);
    void undoDesignChange();
    void clearDesignChanges();
    bool hasDesignChanges() const;
    // The kind of the last change while one is recorded, else 0.
    int lastDesignChange() const;
};

xwnd* FLDsetWindowObject(fldwindow* window, xwnd* object, os::Win owner);
// Closes the window; while a field event is delivered to it, the close is deferred (application
// command 8003 finishes it) and the answer is false.
bool FLDcloseWindow(fldwindow* window, bool freeNow, int option);
