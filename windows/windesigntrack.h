// windows/windesigntrack: the mouse tracking of a design window while the left button is held:
// the rubber band that selects the fields it meets, and the drag of a sizing handle that resizes
// the selection. Both hold the mouse capture from the press to the release; the window (or the
// handle) hands its mouse moves and the release here, and nothing changes before the release.
//
// Only one tracking runs at a time (the mouse has one left button). A release where the press was
// changes nothing and starts no undo step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "os/window.h"
#include "platform/gdi.h"

class fldbasic;
class fldwindow;
struct FLDdragRecord;

inline constexpr int FLDMODtextPosition = 21237;
enum : int { FLDMODtrackNone = 0, FLDMODtrackBand = 1, FLDMODtrackHandle = 2, FLDMODtrackFields = 3 };
// A release this close to the press (pixels, both ways) and this soon after it (ticks) was a click.
inline constexpr int32_t FLDMODclickSlop = 4;
inline constexpr uint32_t FLDMODclickTicks = 30;

// Copying the selection from one design window into another (design messages 62 and 63): the
// source fills the copy, the target pastes it at the placement (in the container's client
// coordinates) into the container (its record number, 0 the window).
enum : int { FLDMODcopySelection = 62, FLDMODpasteCopy = 63 };
struct FLDMODcopyRequest {
    std::shared_ptr<void> copy;
    qpoint placement;
    int32_t container = 0;
};

// The tracking in progress (kind none: nothing tracks).
struct FLDMODtracking {
    int kind = FLDMODtrackNone;
    fldwindow* window = nullptr;
    uint32_t windowSerial = 0;
    fldbasic* container = nullptr;  // the rubber band's container (the window for its background)
    uint32_t containerSerial = 0;
    os::Win captured = 0;  // the window that holds the capture
    os::Point start;       // screen
    int handle = 0;
    int32_t deltas[4] = {};
    uint32_t startTick = 0;  // ticks of 1/60 s
    qrect drawn;  // the band's last rectangle (screen, inclusive)
    bool drawnShown = false;  // the band or the outlines are on the screen
    bool square = false;      // Ctrl held when the handle drag began: the fields stay square
};
FLDMODtracking& FLDMODtrack();

// A left press on a container's background starts the rubber band there (screen point).
void FLDMODrubberBand(fldwindow* window, fldbasic* container, os::Point screen);
// A left press on a sizing handle starts resizing the selection; false when the handle may not be
// dragged (the selection is fixed, or the handles' window is not the front window).
bool FLDMODstartHandleDrag(int handle, os::Point screen);
// A left press on a selected field starts dragging the selection (screen point).
void FLDMODstartFieldDrag(fldwindow* window, os::Point screen);
// The selection of a design window dropped at a screen point: a move within its window (into the
// container under the point), a copy with Ctrl or into another design window of the same kind.
// Nothing for a click (a release within 3 pixels and half a second of the press). True when fields
// moved or were copied.
bool FLDMODdrop(fldwindow* source, os::Point start, os::Point at, uint32_t startTick, bool copy);
// The container of a design window under a screen point that takes dropped fields: the innermost
// container field of the class under the point that is not selected, else the window itself.
fldbasic* FLDMODdropContainer(fldwindow* window, os::Point screen);
// Ends a tracking without its release (its window goes): the capture and the cursor are freed.
void FLDMODcancelTracking(fldwindow* window);
// The drop highlight: while a selection is dragged over another design window that takes it, that
// window's client area shows an inverted frame FLDMODhighlightWidth pixels wide. One window at a
// time shows it; highlighting another, or clearing, takes it away from the one before.
inline constexpr int32_t FLDMODhighlightWidth = 2;
void FLDMODhighlight(fldwindow* window);
void FLDMODclearHighlight();
// The highlight is taken away when that window shows it (the window goes or stops being a target).
void FLDMODunhighlight(fldwindow* window);
// The design window's side of the field layer's drag (message 1033), for the code asked: whether
// the drag may drop here (4: only the selection of a design window of this kind, never a menu bar
// or toolbar, nor fields that may not be edited from this window itself; nothing while the window
// is read-only), the drop highlight as the drag comes in and
// goes (5 and 6, with the record's feedback bit), and the drop (3: moved or copied as the window's
// own drag does). True when the code was answered (with answer); other codes are the window's own.
bool FLDMODdragProtocol(fldwindow* window, os::Win win, int code, FLDdragRecord* record, intptr_t& answer);
// Whether a design window may take a drag's drop itself: it is in design mode and not read-only
// (the design environment takes no drops of its own over a design window).
bool FLDMODplainDropAllowed(fldwindow* window, FLDdragRecord* record);
// The status line's text of a pointer position over a design window: text 21237 with the x and y
// of the point in the window's coordinates, its scrolling included.
std::string FLDMODpositionText(fldwindow* window, os::Point screen);
// A mouse move or the release while tracking (screen point): true when it was taken.
bool FLDMODtrackMouse(uint32_t message, os::Point screen);
// The deltas of a handle drag for a pointer movement: the x delta to the left edge (handles 0, 3,
// 6) or the right (2, 5, 7), the y delta to the top (0, 1, 2) or the bottom (3, 4, 5).
void FLDMODhandleDeltas(int handle, int32_t dx, int32_t dy, int32_t out[4]);
