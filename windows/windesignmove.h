// windows/windesignmove: changing the geometry of a design window's selection. Every change is one
// operation record applied field by field (design command 6): snapped to the grid, kept at the
// field's minimum size, recorded for undo and moved. The keyboard (arrows move or size by a pixel
// or a grid step), clicks that select, and the arrange commands (align, same size, centre,
// distribute, group, inheritance, delete) all end here.
//
// Groups move as one block: every member gets the block's deltas once.
#pragma once

#include <cstdint>

#include "core/keys.h"
#include "os/window.h"
#include "platform/gdi.h"

class fldbasic;
class fldwindow;

// The operation's flag bits.
enum : uint8_t {
    FLDMODopSize = 0x01,       // size (else move)
    FLDMODopDrawn = 0x02,      // the rectangle was drawn by the user
    FLDMODopWholeRect = 0x04,  // undo keeps the field's whole new rectangle
    FLDMODopSquare = 0x08,     // keep the field square
    FLDMODopCreating = 0x10,
    FLDMODopNoUndo = 0x20,
    FLDMODopUndoStart = 0x40,  // the first field of a new undo step
};

struct FLDMODoperation {
    fldwindow* window = nullptr;
    os::Win targetWindow = 0;
    fldbasic* targetContainer = nullptr;
    int32_t deltas[4] = {};  // left, top, right, bottom
    int16_t handle = 0;
    void* componentItem = nullptr;
    uint8_t flags = FLDMODopUndoStart;
    qrect bounds;
};

// The design commands of this file (message 1037).
enum : int { FLDMODnewUndoStep = 68 };
// The arrange commands.
enum : int {
    FLDMODcmdGroup = 1,
    FLDMODcmdInherit = 2,
    FLDMODcmdDelete = 3,
    FLDMODcmdInspector = 5,
    FLDMODcmdAlignLeft = 501,
    FLDMODcmdAlignTop = 502,
    FLDMODcmdAlignRight = 503,
    FLDMODcmdAlignBottom = 504,
    FLDMODcmdSameWidth = 505,
    FLDMODcmdSameHeight = 506,
    FLDMODcmdCentreH = 508,
    FLDMODcmdCentreV = 509,
    FLDMODcmdDistributeH = 510,
    FLDMODcmdDistributeV = 511,
    FLDMODcmdToFront = 601,
    FLDMODcmdToBack = 602,
    FLDMODcmdOneBack = 603,
    FLDMODcmdOneForward = 604,
};
// The design message that moves a field of the window's class to another number (the window
// answers 1 when it did; its fields are then made again).
enum : int { FLDMODmoveOrder = 67 };
struct FLDMODorderMove {
    int32_t from = 0, to = 0;
};

// Applies an operation to one field (design command 6); nothing for a field that is not editable.
void FLDMODapplyOperationTo(fldbasic* field, FLDMODoperation& operation);
// Draws the outline the field would take under the operation (drawn again, it is erased) and adds
// it to the operation's bounds; the field does not change (design command 7).
void FLDMODdrawOperationOutline(fldbasic* field, FLDMODoperation& operation);
// Corrects the operation's deltas for the field to the window's grid.
void FLDMODsnapOperation(fldbasic* field, FLDMODoperation& operation);
// The deltas put onto a rectangle (inclusive edges): a sized field keeps its minimum size and,
// with the square bit, becomes square; the result is normalised.
void FLDMODapplyDeltas(fldbasic* field, qrect& rect, const FLDMODoperation& operation);
// Every selected field applies the operation, each group as one block; then the window hears
// of the change (design command 21 with code 6).
void FLDMODapplyToSelection(fldwindow* window, FLDMODoperation& operation);
// A key pressed (or released) in a design window: true when it was used.
bool FLDMODdesignKey(fldwindow* window, uint32_t message, const qkey& key);
// A left click on a field of a design window (or its background): the selection follows it.
bool FLDMODdesignClick(fldbasic* field, const qkey& key);
// A right click there: the selection follows it as the context menu wants it; false when the
// field took the click itself (no menu then).
bool FLDMODdesignRightClick(fldbasic* field, const qkey& key);
// A left double click there: the clicked class field (or, on the background, the window) hears
// of it, which opens its methods.
bool FLDMODdesignDoubleClick(fldbasic* field);
// The end of a click on a container's background: without movement the window is inspected;
// after a drag over the rectangle (screen coordinates, inclusive) every selectable class field of
// the container whose window meets it is selected (for a field on a tab pane, the pane's fields).
void FLDMODbackgroundClick(fldwindow* window, fldbasic* container, const qrect& rect, bool moved);
// The arrange commands: true when the command is one of them.
bool FLDMODcommand(fldwindow* window, int command, bool shift);
// The order number of a field: its record number for a field of the class's own, else its number.
int32_t FLDMODorderNumber(const fldbasic* field);
// Moves a field to an order number (clamped to the window's range); the fields between shift one
// place toward the old one. True when done. The window may make its fields again: a caller keeps
// idents, not fields.
bool FLDMODmoveToNumber(fldwindow* window, fldbasic* field, int32_t number);
// Gives the selected fields the numbers from first on, in the order of their places (by rows: top
// to bottom, then left to right; else by columns). True when done.
bool FLDMODrenumber(fldwindow* window, int32_t first, bool byRows);
// Records an undo step of kind 4 (the whole rectangle) for the field.
void FLDMODrecordRect(fldbasic* field, const qrect& rect);

// Tab and paged panes keep the fields of each tab in a page window of their own. The design
// messages a pane answers: its placing value (its number, the current tab in the high half) and
// the page window of a tab.
enum : uintptr_t { FLDMODpanePlacing = 14, FLDMODpanePage = 15 };
// The window a field dropped into the container goes in: a pane's page of its current tab, else
// the container's own window.
os::Win FLDMODdropWindowOf(fldbasic* container);
// The tab of a pane whose page window is the window (0: none, or the container is no pane).
int FLDMODtabOfPage(fldbasic* container, os::Win page);
