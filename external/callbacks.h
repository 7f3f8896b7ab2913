// external/callbacks: the eleven host callback tables that every call record carries.
//
// Each table is a static array of function addresses, zero-filled; a component calls slot k of
// table t directly, so the slot order is an interface. CALLBACKbuildTables fills the tables once
// (the store's constructor calls it before any library is loaded); CALLBACKresetTables clears the
// built flag only. Of the slots, the value table's new, delete, character data and integer setters
// are filled here; every other slot is still empty (null).
#pragma once

#include <cstdint>

#include "external/compapi.h"

namespace os {
struct Library;
}

void CALLBACKbuildTables();
void CALLBACKresetTables();
bool CALLBACKbuilt();
// Unregisters the print destinations whose procedures lie in a library that is being unloaded.
void CALLBACKdropDestinationsOf(os::Library* library);
// The eleven table addresses, in the record's order.
void CALLBACKfillRecord(EXTCompInfo& info);
// A table by its number from 1 (general) to 11 (window extension), and its slot count.
ECOslot* CALLBACKtable(int number, int& slots);

// A list handle of the list table over a host list (the list stays the caller's), and its end:
// what a component is given to read a field's list through the table.
class qlist;
class lsthandle;
lsthandle* CALLBACKnewListHandle(qlist* list);
void CALLBACKdeleteListHandle(lsthandle* handle);
// The list a handle of the list table holds; null for a pointer that is no live handle.
qlist* CALLBACKlistOf(lsthandle* handle);

// The component host field's share of the window table's default processing (slot 0): given the
// window, its field and the message, the answer. Without one every message answers 0.
class WNDprocClass;
using CALLBACKfieldProc = intptr_t (*)(uint32_t win, WNDprocClass* field, uint32_t message, uintptr_t wp,
                                       intptr_t lp);
void CALLBACKsetComponentFieldProc(CALLBACKfieldProc proc);
// The host state word that a component reads with a field query under a null window.
void CALLBACKsetHostState(uint32_t word);
// The routine a component installs to hear of cursor type changes.
using CALLBACKcursorHook = void (*)(uint32_t type);
