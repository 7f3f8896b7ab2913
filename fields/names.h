// fields/names: the name list in which a container keeps the names of its fields (the walk that
// runs the construct and destruct methods of a tree of fields is fldbasic::constructDestruct).
//
// Line n of a container's list holds the name of its field with order number n (1 to 16383); a
// field with another order number (0, or 16384 and up) has no line, and its name reads empty.
// Outside design mode, removing a name renumbers the fields behind it, so that the numbers of a
// container's fields stay the lines of its list.
#pragma once

#include <cstdint>
#include <string>

#include "fields/field.h"


inline constexpr int32_t FLDlastNamedNumber = 0x3FFF;

// Makes the container's list reach line number (1 to 16383), an empty line for each new one.
void FLDnameList(fldbasic* container, int32_t number);
void FLDsetName(fldbasic* container, fldbasic* field, const std::string& name);
std::string FLDgetName(fldbasic* container, fldbasic* field);
// The line of the field goes; outside design mode every field of the container with a greater
// order number moves one down.
void FLDremoveName(fldbasic* container, fldbasic* field);
// The name of line from moves to line to; false when either lies outside the list.
bool FLDmoveName(fldbasic* container, int32_t from, int32_t to);
// The field of the top window whose name is the text (case aside), the window's own before those
// of its subwindow parts; with mustAcceptEntry only one that takes input (null when the first field
// of the name does not).
void* FLDfieldOfTopWindow(const strxxx& name, bool mustAcceptEntry);

// Whether the field or any field above it has its own disabled (hidden) setting.
bool FLDinheritedDisabled(const fldbasic* field);
bool FLDinheritedHidden(const fldbasic* field);
