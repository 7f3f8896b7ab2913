// os/metafile: a player of our own for the two metafile formats pictures are
// kept in: the older one of 16-bit records and the enhanced one of 32-bit
// records. Records are drawn through a device context as the program that
// recorded them drew; records not known here are passed over. Every object a
// metafile makes is deleted when it ends, and the context's state is as before.
#pragma once
#include <cstddef>
#include <cstdint>

#include "os/dc.h"

namespace os {

// Whether bits start as a metafile of 16-bit records (memory or disk kind,
// possibly behind a placeable header), or as an enhanced metafile.
bool isMetafile(const uint8_t* bits, size_t len);
bool isEnhMetafile(const uint8_t* bits, size_t len);

// Plays a metafile of 16-bit records into dc under its current mapping: the
// records set the window and draw in its logical coordinates. False when the
// bits are no such metafile (nothing is drawn then).
bool playMetafile(Dc& dc, const uint8_t* bits, size_t len);

// Plays an enhanced metafile so that its frame fills dest (logical
// coordinates of dc). False when the bits are no enhanced metafile.
bool playEnhMetafile(Dc& dc, const uint8_t* bits, size_t len, const Rect& dest);

}  // namespace os
