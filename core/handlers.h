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
#include "core/threadrec.h"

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

// ---- the registrations of running methods
//
// Method code registers a method of a class (a method id and an index) as the handler of a range
// of errors. The owner of such an entry is the class (library and class number); the numbers are
// the method id and index. A list of active handlers holds the handlers that run, each with the
// error number and text it was started for.

// Registers a handler of the errors from first to last (both 0: every error; last 0: first alone).
// A registration already listed is kept once; false when the list is full.
bool ERRHinstall(ERRhandlerList& list, const THRVclassRef& cls, int16_t method, int16_t index, int32_t first,
                 int32_t last);
// Removes the registrations of that method; true when there was one.
bool ERRHremove(ERRhandlerList& list, const THRVclassRef& cls, int16_t method, int16_t index);
// The next registration after entry (null: from the head) whose range holds the error and whose
// class belongs to the library (null: any library); null when there is none.
const ERRhandler* ERRHfind(const ERRhandlerList& list, int32_t error, const void* library, const ERRhandler* entry);
// Whether the handler that the registration names is in the active list.
bool ERRHisActive(const ERRhandlerList& active, const ERRhandler& entry);
// Records the handler that the registration names as active for the error and its text.
bool ERRHactivate(ERRhandlerList& active, const ERRhandler& entry, int32_t error, const strxxx& text);
// Takes a handler out of the active list, giving the error and text it was started for; false
// when it was not active.
bool ERRHdeactivate(ERRhandlerList& active, const THRVclassRef& cls, int16_t method, int16_t index, int32_t& error,
                    strxxx& text);
// Drops the registrations of the library (null: every one).
void ERRHclear(ERRhandlerList& list, const void* library);
// Drops every registration; a count that does not come out at 0 is fatal error 8224.
void ERRHclearAll(ERRhandlerList& list);
// The class that a registration names.
THRVclassRef ERRHclassOf(const ERRhandler& entry);
