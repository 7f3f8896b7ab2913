// windows/windesigngrid: the geometry of design-mode editing. A rectangle put in order, where the
// grid lies under a scrolled window, a dragged rectangle snapped to the grid, and a resize kept
// within the field's minimum size (and square when asked).
//
// Rectangles here are (left, top, right, bottom) in the design window's coordinates; the grid is
// counted from the window's scrolled origin. Nothing here changes a field: the editor applies the
// deltas it gets back.
#pragma once

#include <cstdint>

#include "os/window.h"
#include "platform/gdi.h"

class fldbasic;
class fldwindow;

// A move or resize in progress, as far as the grid needs it.
struct DSGdrag {
    fldwindow* window = nullptr;  // the design window
    int32_t deltas[4] = {};       // left, top, right, bottom
    int16_t handle = 0;           // which edges a resize moves (handle index 0 to 7)
    uint8_t flags = 0;            // DSGresize: the drag resizes (else it moves)
};
inline constexpr uint8_t DSGresize = 0x01;
// The design questions a field answers (message 1037): adjust the rectangle before snapping,
// and whether its right and bottom edges are exclusive.
inline constexpr uintptr_t DSGaskAdjustRect = 27, DSGaskExclusiveEdges = 28;

// The shared design rectangle: empty (all zero) at program start.
qrect& DSGsharedRect();

// Swaps left and right when right < left, top and bottom when bottom < top.
void DSGnormaliseRect(qrect& r);
// The grid's offset under the scrolled window, for each direction:
// ((scroll position - scroll minimum) x scroll unit) modulo the grid step.
void DSGgridPhase(const fldwindow* design, os::Win window, int32_t& x, int32_t& y);
// The coordinate moved to the nearest grid line (ties go to the lower line).
int32_t DSGsnapCoordinate(int32_t v, int32_t grid, int32_t phase);
// Snaps the drag's deltas for the field to the grid when the window's snap bit for the kind of
// drag is set: true when it snapped.
bool DSGsnapDrag(fldbasic* field, os::Win window, DSGdrag& drag);
// Applies the deltas to the rectangle within the field's minimum tracking size; square makes the
// smaller side equal to the larger.
void DSGapplyResize(fldbasic* field, os::Win window, qrect& rect, const int32_t deltas[4], bool square);
// The field's minimum tracking size (what it answers to the size query; 0 when it sets none).
qpoint DSGminimumSize(fldbasic* field, os::Win window);
