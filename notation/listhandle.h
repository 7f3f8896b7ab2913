// List operations that belong to the notation module: the length field of packed list elements
// and the progress tick of long list operations. (Reading the current line, filling a list from
// packed strings and the row cursors are the list handle's own: rows/lsthandle.h.)
#pragma once

#include <cstdint>

// The length field of a packed list element header of size bytes: form 1 the fixed value 3; 2 one
// byte at offset 2; 3 two bytes big-endian at 2; any other form four bytes big-endian at 2. False
// (value 0) when the header is too short for its form.
bool LSTpackedLength(const uint8_t* header, int32_t size, uint32_t& value);
// Writes the length field in the header's form (form 1 writes nothing); false when the header is
// too short or the value does not fit the form.
bool LSTsetPackedLength(uint8_t* header, int32_t size, uint32_t value);

// The tick of a long list operation: above 500 the working message advances by counter / 100
// (with progress, unless progress display is off) and the counter keeps the rest; then events are
// pumped at most once every 20 ticks when pump is set. True when the user asked to break off.
bool LSTprogressTick(int32_t& counter, bool pump, bool progress);
