// windows/windesignhandles: what the developer sees of a design window's selection. Eight sizing
// handles around the selection (small platform child windows of their own, above the fields, so
// that they take the mouse), corner squares inside each selected field, name labels, a dotted
// frame for fields without a face of their own, and the grid.
//
// One set of handles serves the program: only one design window shows them at a time, and the
// window that owned them before is told (design command 11) when another takes them.
//
// Squares are 5 by 5 pixels, both edges included. Handle indices: 0 top left, 1 top centre,
// 2 top right, 3 bottom left, 4 bottom centre, 5 bottom right, 6 middle left, 7 middle right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/window.h"
#include "platform/gdi.h"
#include "platform/wnd.h"

class fldbasic;
class fldwindow;
struct FLDtextSpec;
namespace os {
class Dc;
}

inline constexpr int FLDMODhandleCount = 8;
inline constexpr int32_t FLDMODsquare = 5;
inline constexpr int32_t FLDMODgridStepMin = 2, FLDMODgridStepMax = 200;
// The cursor types of the handles (the arrow while the selection cannot be sized).
inline constexpr int FLDMODcursorArrow = 0, FLDMODcursorLine = 22, FLDMODcursorNS = 6, FLDMODcursorNESW = 9,
                     FLDMODcursorWE = 7, FLDMODcursorNWSE = 8;
// The colours of the design marks: editable corner squares, and the highlight of an inherited look.
inline constexpr uint32_t FLDMODsquareColour = 0x80000034, FLDMODlabelBoxColour = 0x80000005,
                          FLDMODlabelTextColour = 0x80000008, FLDMODhighlightDefault = 0x80000026;

// A handle window.
class fldhandle : public WNDprocClass {
public:
    explicit fldhandle(int index);
    ~fldhandle() override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t extra) override;

    char tag[4] = {'B', 'N', 'K', 'Q'};
    os::Win win = 0;
    int index = 0;
    bool hidden = false;
};

// The program's handle set.
struct FLDMODhandleState {
    fldhandle* slots[FLDMODhandleCount] = {};
    bool shown = false;
    fldwindow* window = nullptr;  // the design window that owns them
    uint32_t windowSerial = 0;
    qrect frame;
    bool fixed = false;          // some selected field is not editable
    bool inheritedLook = false;  // every selected field has an origin and some is not editable
    bool lineMode = false;
};
FLDMODhandleState& FLDMODhandles();

// The square of a handle around a frame (inclusive edges); false when the handle is not used
// (line mode uses two).
bool FLDMODhandleSquare(int index, const qrect& frame, bool lineMode, qrect& out);
// The cursor type a handle shows.
int FLDMODhandleCursor(int index, bool fixed, bool lineMode);

void FLDMODplaceHandles(fldwindow* window, os::Win parentWindow, const qrect& frame, bool lineMode);
void FLDMODshowHandles();
void FLDMODhideHandles();
void FLDMODdestroyHandles();
void FLDMODraiseHandles(fldbasic* field);
bool FLDMODisHandleWindow(os::Win win);
bool FLDMODhandlesInFront();

// ---- marks drawn by the fields
void FLDMODdrawHandles(fldbasic* field, os::Dc* dc);
void FLDMODrepaintHandles(fldbasic* field);
// The four corner squares of a client rectangle (inclusive edges).
void FLDMODcornerSquares(const qrect& client, qrect out[4]);
std::string FLDMODlabelText(fldbasic* field);
void FLDMODdrawFieldLabel(fldbasic* field, os::Dc* dc, const qrect& r, const FLDtextSpec* spec, bool boxed);
void FLDMODdrawDataName(fldbasic* field, os::Dc* dc, const qrect& r, const FLDtextSpec* spec, bool useDataRef);
// Where the name label of a field with its client rectangle goes: clear of the text the field
// draws itself (after a check box's text, below a group box's caption).
qrect FLDMODlabelPlace(fldbasic* field, const qrect& client);
void FLDMODdrawLabels(fldbasic* field, os::Dc* dc, const qrect* r);
void FLDMODdrawDottedFrame(os::Dc* dc, const qrect& r, bool inheritedLook);
// The design marks of a field, drawn after its own paint: its label, and its corner squares while
// it is selected (the field layer's design paint).
void FLDMODpaintMarks(fldbasic* field, os::Dc* dc);

// ---- the grid
// The dots of the grid in an area (inclusive edges) of the window, as drawn.
void FLDMODgridDots(fldwindow* window, const qrect& area, std::vector<qpoint>& out);
void FLDMODdrawGrid(fldwindow* window, os::Dc* dc, const qrect& area);
bool FLDMODsetGridX(fldwindow* window, int32_t step);
bool FLDMODsetGridY(fldwindow* window, int32_t step);
void FLDMODsetShowGrid(fldwindow* window, bool flag);

// ---- number order
// The first child of the container after the number (fields, then background objects from
// 0x4000), not counting fields with an origin; with a parent window only children in it, and
// the answer is the child's platform window.
os::Win FLDMODnextByNumber(fldbasic* container, int32_t number, os::Win parentWindow);
fldbasic* FLDMODnextFieldByNumber(fldbasic* container, int32_t number);
