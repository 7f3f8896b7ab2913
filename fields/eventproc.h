// fields/eventproc: the field's event procedure and its input: mouse and key messages become field
// events, painting, scrolling, enabling and the text protocol, and the base bodies of the mouse,
// key, scroll and command-test operations.
#pragma once

#include <cstdint>

#include "fields/field.h"

class fldevent;

// A navigation key as a scroll (up, down, left, right, page up and down, home, end).
bool FLDscrollByKey(fldbasic* field, uint8_t keyCode, bool report);
// Scroll units that fit in the client height (vertical) or width, at least 1.
int32_t FLDpageUnits(fldbasic* field, bool vertical);
bool FLDhasVerticalScrollBar(uint32_t style);
void FLDstatusEvent(fldbasic* field, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, bool send);
// The key routing of a key event: the field, then the fields of its window, then the top field.
bool FLDkeyToOwner(fldevent& record, fldbasic* field, os::Win win, uint32_t message);
