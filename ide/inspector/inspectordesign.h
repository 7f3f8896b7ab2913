// ide/inspector/inspectordesign: the property inspector's side of the lower layers' service tables (design
// windows' selections, changed properties).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "calc/valueref.h"

class notationitem;

// A field of a design window, or the window itself, shown in the inspector: alone, or as one of
// the selection collected between PRPinspectMultiple(true) and PRPinspectMultiple(false).
void PRPinspectDesign(void* object, bool alone);
void PRPinspectMultiple(bool begin);
// A design window that closes or rebuilds its fields: the inspector lets go of it.
void PRPdetachDesign(void* window);
// Whether the inspector shows an object, and letting go of it (application command 68).
bool PRPisInspecting();
void PRPdetachInspected();
// The notation's design item: whether the inspector is open, the property ids it shows for an
// item, and the items shown (each in its context record and taken over: one alone with single
// replaces what it showed, several make a multiple selection; none detaches it).
bool PRPisOpen();
std::vector<int16_t> PRPpropertyList(notationitem* item);
void PRPinspectItems(std::vector<std::pair<RECREF, notationitem*>>& items, bool single);
