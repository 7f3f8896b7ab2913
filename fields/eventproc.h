// fields/eventproc: the field's event procedure and its input: mouse and key messages become field
// events, painting, scrolling, enabling and the text protocol, and the base bodies of the mouse,
// key, scroll and command-test operations.
#pragma once

#include <cstdint>

#include "fields/field.h"

class fldevent;

// A navigation key as a scroll (up, down, left, right, page up and down, home, end).
bool FLDscrollByKey(fldbasic* field, uint8_t keyCode, bool report);
bool FLDhasVerticalScrollBar(uint32_t style);
// Scrolls every window from the given one up that has a scroll bar so that the rectangle (in the
// given window's client coordinates) comes into view, as far as each window's scroll range lets
// it; answers the field of the outermost window reached.
fldbasic* FLDscrollIntoView(os::Win win, const qrect& rect);
// Whether the field follows the pointer itself: it hot-tracks and holds the mouse for that, or its
// window holds the mouse.
bool FLDisTracking(const fldbasic* field);
// A field that holds the mouse for its hot tracking lets it go and is drawn again.
void FLDstopTracking(fldbasic* field);
void FLDstatusEvent(fldbasic* field, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, bool send);
// The key routing of a key event: the field, then the fields of its window, then the top field.
bool FLDkeyToOwner(fldevent& record, fldbasic* field, os::Win win, uint32_t message);
