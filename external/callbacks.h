// external/callbacks: the eleven host callback tables that every call record carries.
//
// Each table is a static array of function addresses, zero-filled; a component calls slot k of
// table t directly, so the slot order is an interface. CALLBACKbuildTables fills the tables once
// (the store's constructor calls it before any library is loaded); CALLBACKresetTables clears the
// built flag only. Of the slots, the value table's new, delete, character data and integer setters
// are filled here; every other slot is still empty (null).
#pragma once

#include "external/compapi.h"

void CALLBACKbuildTables();
void CALLBACKresetTables();
bool CALLBACKbuilt();
// The eleven table addresses, in the record's order.
void CALLBACKfillRecord(EXTCompInfo& info);
// A table by its number from 1 (general) to 11 (window extension), and its slot count.
ECOslot* CALLBACKtable(int number, int& slots);
