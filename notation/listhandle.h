// List handle operations that belong to the notation module: filling a one-column list from
// packed strings, a cursor over the rows a search selects, the length field of packed list
// elements, and the progress tick of long list operations. (Reading the current line is the list handle's own
// getCurRow.)
#pragma once

#include <cstdint>

#include "rows/rowcursor.h"

class lsthandle;

// Fills a one-column list from consecutive zero-terminated strings ended by an empty string,
// read within size bytes (a last string without its zero ends at size). Unless keepPlus is set,
// "+" separates entries too. With redefine the list is first defined anew as a one-column
// character list. Each string (up to 255 characters, in charset) becomes a new last row; the
// current line is then 1. 0 or an error.
int LSTsetFromStrings(lsthandle& list, int charset, const uint8_t* buffer, int32_t size, bool keepPlus, bool redefine);
// The same, always redefining the list.
int LSTsetFromStringsNew(lsthandle& list, int charset, const uint8_t* buffer, int32_t size, bool keepPlus);

// A cursor over the rows of the handle's list that the search selects (a list is defined first
// when the handle holds none): 0 with the cursor in out, or an error (out null).
int LSTopenRowCursor(lsthandle& list, LSTrowCursor::search search, LSTrowCursor*& out);
// The next row of the cursor: 0, 22 at the end or when there is no cursor or no valid list, or
// the search's error.
int LSTnextCursorRow(lsthandle& list, LSTrowCursor* cursor, int32_t& row);
void LSTcloseRowCursor(LSTrowCursor* cursor);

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
