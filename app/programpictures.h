// The pictures of the program's own icon file, drawn here: every icon number the program, its
// windows and its toolbars show, in the three icon sizes (16, 32 and 48 pixels square).
//
// Each picture is drawn on a 16-unit grid scaled to its cell, so one drawing serves every size.
// White is the pages' transparent colour: no picture uses it (near-white stands for white).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi.h"
#include "os/surface.h"

// The icon numbers the program file holds, in ascending order, the working message's two
// animations (1 to 16) first.
const std::vector<uint32_t>& PICprogramIconIds();

// The icon numbers shown in two states, each on a page of old multi-size icons: images 0 to 4 at
// its position and the four after it (0 the first state, 1 the second, 2 the first disabled, 3
// the second again, 4 the second disabled).
const std::vector<uint32_t>& PICstateIconIds();
void PICdrawStateIcon(os::Surface& page, const qrect& cell, uint32_t id, int image);

// Draws the picture of an icon number into its cell of a page (inclusive rectangle, 16, 32 or
// 48 pixels square).
void PICdrawIcon(os::Surface& page, const qrect& cell, uint32_t id);
