// windows/windesigntrack: the mouse tracking of a design window while the left button is held:
// the rubber band that selects the fields it meets, and the drag of a sizing handle that resizes
// the selection. Both hold the mouse capture from the press to the release; the window (or the
// handle) hands its mouse moves and the release here, and nothing changes before the release.
//
// Only one tracking runs at a time (the mouse has one left button). A release where the press was
// changes nothing and starts no undo step.
#pragma once

#include <cstdint>

#include "os/window.h"
#include "platform/gdi.h"

class fldbasic;
class fldwindow;

enum : int { FLDMODtrackNone = 0, FLDMODtrackBand = 1, FLDMODtrackHandle = 2 };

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
    qrect drawn;  // the band's last rectangle (screen, inclusive)
    bool drawnShown = false;
};
FLDMODtracking& FLDMODtrack();

// A left press on a container's background starts the rubber band there (screen point).
void FLDMODrubberBand(fldwindow* window, fldbasic* container, os::Point screen);
// A left press on a sizing handle starts resizing the selection; false when the handle may not be
// dragged (the selection is fixed, or the handles' window is not the front window).
bool FLDMODstartHandleDrag(int handle, os::Point screen);
// A mouse move or the release while tracking (screen point): true when it was taken.
bool FLDMODtrackMouse(uint32_t message, os::Point screen);
// The deltas of a handle drag for a pointer movement: the x delta to the left edge (handles 0, 3,
// 6) or the right (2, 5, 7), the y delta to the top (0, 1, 2) or the bottom (3, 4, 5).
void FLDMODhandleDeltas(int handle, int32_t dx, int32_t dy, int32_t out[4]);
