// platform/colpix: packing and unpacking the rows of colour pictures (shared
// pictures of kind 5, sharedpict.h) in place, and recolouring the five
// placeholder colours of their colour table with the current system colours.
//
// The block: 16-byte picture header, the 40-byte big-endian pixmap header
// (row bytes at 4, row count at 10, colour table size t at 22, pixel bytes n
// at 24, packed flag at 28), the colour table (t bytes), the n pixel bytes.
#pragma once

#include "core/memory.h"

// Packs the rows of an unpacked kind 5 picture; true when it was packed.
// Rows that would not shrink stay as they are.
bool COLPIXpack(handle& picture);
// Unpacks a packed kind 5 picture; true when it was unpacked. Packed data
// that does not unpack to row bytes x row count leaves the picture unchanged.
bool COLPIXunpack(handle& picture);
// Recolours placeholder entries 255..1 of the colour table with system
// colours 51, 52, 53, 5 and 8 (pure white becomes 238, 238, 238); true when
// the picture was examined: a kind 5 block of at least 64 bytes.
bool COLPIXapplySystemColours(handle& picture);
