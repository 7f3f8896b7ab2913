// Handler registration lists: the error handlers that running methods register, under the names
// the error reporter and the execution contexts use. The list is ERRhandlerList (errors.h); an
// entry names its handler by a reference of two words and two numbers (the method and the line
// or position), and takes the error codes from its first to its last (both 0: every code; a
// last of 0 means the first alone).
//
// An entry equal to one already listed is not added again (the result is still true); a list
// holds at most 32767 entries. New entries go in at the head, so the newest is found first.
#pragma once

#include <cstdint>

#include "core/errors.h"

bool HANDLERadd(ERRhandlerList& list, const ERRowner& reference, uint16_t first, uint16_t second, int32_t firstCode,
                int32_t lastCode, bool anySource);
// The named variant: every code, with a value and a text kept for HANDLERtake.
bool HANDLERaddNamed(ERRhandlerList& list, const ERRowner& reference, uint16_t first, uint16_t second, int32_t value,
                     const strxxx& name);
// Removes every entry of that reference and those numbers; true when one was removed.
bool HANDLERremove(ERRhandlerList& list, const ERRowner& reference, uint16_t first, uint16_t second);
// Removes the first named entry of that reference and those numbers, giving its value and name.
bool HANDLERtake(ERRhandlerList& list, const ERRowner& reference, uint16_t first, uint16_t second, int32_t& value,
                 strxxx& name);
// Removes every entry (word 0) or those whose first reference word is the one given.
void HANDLERremoveAll(ERRhandlerList& list, uintptr_t referenceWord);
// The first entry from the head that takes the code and belongs to the source, or takes any
// source (unless the source takes only its own handlers). None: false, the outputs cleared.
bool HANDLERfind(const ERRhandlerList& list, int32_t code, const ERRowner& source, bool ownOnly, ERRowner& found,
                 uint16_t& first, uint16_t& second);
// Whether an entry of that reference and those numbers exists; it becomes the one last visited.
bool HANDLERfindEqual(ERRhandlerList& list, const ERRowner& reference, uint16_t first, uint16_t second);
