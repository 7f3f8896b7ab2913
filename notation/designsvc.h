// notation/designsvc: the numbered service operations of the design item ($service with the
// services object), by which the design environment's code asks the core for what its methods
// cannot do themselves: listing, hiding and checking classes, the recent lists, settings,
// switches, data files, web-service interfaces, the documentation run and the design tools.
//
// Parameter 2 is the operation, parameters 3 onward its arguments. Each operation sets the result
// as it says, or leaves it as the caller gave it; an operation that is not one sets integer 0.
// Wrong argument kinds make an operation do nothing; no error is raised for them.
#pragma once

#include <cstdint>

class notationparams;
class notationitem;
class fldval;
class strxxx;
class qlist;
class tqappfile;
struct CLASSREF;

void NOTdesignService(int32_t op, notationparams& params, fldval& result);
// Whether a class can be printed: it exists and is not hidden, and is of kind 1 to 12, 32 or 33,
// or the system table named "#STYLES".
bool FMTisPrintable(const CLASSREF& cls);
// The service operations' report of an error: its text as a line of the trace log (asTrace), else
// in a message box.
void NOTreportError(bool asTrace, int error);

// The kind filter of a class list: bit n of the flags lets the classes of the kinds with bit n
// through (kind 1 bit 2, 2 bit 14, 3 bit 7, ...); kinds without a bit always pass. Bit 17 lets
// the classes with class flag bit 11 through while the library option flag is on.
inline constexpr int NOTfilterFlaggedBit = 17;
int NOTkindFilterBit(int kind);
// Adds a row describing one class at the end of the list (columns 2 name, 3 kind name, 4
// superclass, 5 description, 6 to 8 and 10 class table columns, 11 the class, 12 the kind's
// constant, 13 the number, 15 hidden); true when the filter left the class out instead.
bool NOTclassListAddRow(qlist& list, const CLASSREF& cls, int32_t& row, uint32_t filter, bool applyFilter);

// Copies the rows of source into target column by column name: a row is added to target for each
// row of source (target a row value: its one row is filled instead). Columns pair when their names
// and types are the same (list, row and object columns also their definitions); such columns are
// copied by their own names in turn. 0, or the error of a row that could not be added.
int NOTcopyListByNames(qlist& source, qlist& target);
// For each row of source, the next row of target after the last match whose column 1 equals it:
// the row values in column 2 of the two rows are merged column by column.
void NOTmergeListValues(qlist& source, qlist& target);
// The list of an object's properties: name, value as text, whether it can be assigned.
void NOTobjectPropertyList(fldval& result);

// The property ids the property inspector shows for an item (none without an inspector), and
// whether they include one.
bool NOTdesignItemHasProperty(notationitem* item, int id);
inline constexpr int NOTidDataName = 443;
