// The colour map of a library: its "#COLORMAP" system table, read into the
// library's system tables when asked and written back on request, and the
// colours of colour numbers through it (the map itself: platform/colpalette.h).
//
// Stored block: the 24-byte system table header (flags 3 when written; bit
// 0x40 marks the other byte order; offset 6 the map's offset, 24; offset 8
// its length, 546) and the map: a header word and 272 entries, most
// significant byte first like every library table (least significant first
// in a block flagged 0x40).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/colpalette.h"

class libfile;
class tqappfile;

// Reads a stored block into map (entries beyond a shorter stored map are
// cleared); false, with map unchanged, for a block that is no usable map.
bool COLmapFromBlock(const unsigned char* block, size_t size, qcolourmap& map);
// Entries 0..15 from the library's colours 0..15 ("#COLORS"), 16..271 the palette positions.
void COLlibraryMap(qcolourmap& map, tqappfile& library);
// Reads "#COLORMAP" into the library's map; when there is no usable table the
// library map is built instead. Answers whether the map came from the table.
bool COLreadColourMap(tqappfile& library);
// Writes the library's map into "#COLORMAP": 0, 1212 for a class of that name
// of another kind, or the library's error.
int COLwriteColourMap(tqappfile& library);
// The library's map (read first when it is not loaded yet).
qcolourmap& COLmapOf(tqappfile& library);
// The palette colour of the library's map entry number; -1 (all bits) for
// numbers below 1 or beyond the map.
uint32_t COLmapColour(tqappfile& library, int number);

// The map as other layers reach it (library/services.h), for any open library
// object: the colour of entry n (1 to 271: false outside the map), the 16-bit
// code held at entry n, storing a value at entry n (a value of 2000 or more is
// a colour constant, stored as the nearest palette position of its colour;
// a smaller one is stored as it stands), writing the map back (0 or an error)
// and reading it again from "#COLORMAP".
bool PALgetColour(libfile& library, int n, uint32_t& colour);
bool PALgetColourCode(libfile& library, int n, int32_t& code);
bool PALsetColourCode(libfile& library, int n, int32_t value);
int PALsaveColourMap(libfile& library);
void PALreload(libfile& library);
