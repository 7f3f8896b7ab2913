// The lists of names that the property inspector and the type-ahead lists offer for properties
// that hold a catalogue constant, a class or the class a list or row is defined from.
//
// Each list is a text list: one row per entry, the text the name and the value its number (the
// constant's id, or 0 for classes).
#pragma once

#include <cstdint>

class fldval;
class notationitem;

// A row for each id from first to last whose constant has a name; true.
bool NOTconstantNameList(fldval& out, int first, int last);
// The names of the library's classes of the kind, in the library's order; empty when the library
// is not open; true.
bool NOTclassNameList(fldval& out, void* library, int kind);
// The variable kind (121, 125, 126, 127) and library of the nearest variable item or variable
// definition item up the chain; both 0 when there is none.
void NOTvariableLibraryAndKind(notationitem* item, int32_t& kind, void*& library);
// What a list or row variable can be defined from: an empty row, then the schema, query and table
// classes of the variable's library by name and of the other open libraries by their full name.
// library, when given, stands for the variable's library (the kind is then not asked). True.
bool NOTtableClassNameList(notationitem* item, fldval& out, void* library);
