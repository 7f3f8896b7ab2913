// The string grid of a window class's field record (kind 21), and a string grid written back into
// the format's current field record: its data name, scroll bars, entry option and property row.
#pragma once

#include <cstdint>

class fldbasic;
class fldstrgrid;
class wrfmt;
struct FLDCREATE;

// The scroll bars of a grid's record into its creation record, and what a string grid reads of its
// record into a grid (a string grid or one derived from it).
void GRIDscrollBarsOf(wrfmt& format, FLDCREATE& record);
void GRIDreadStringGrid(fldstrgrid& grid, wrfmt& format, FLDCREATE& record, fldbasic* container);
// An item of the grid's property row (0 when it has none), and setting one once it is written.
int32_t GRIDpropertyItem(wrfmt& format, int n);
void GRIDsetPropertyItem(wrfmt& format, int n, int32_t value);
fldbasic* GRIDmakeStringGrid(wrfmt& format, FLDCREATE& record, fldbasic* container);
void GRIDstoreStringGrid(fldstrgrid& grid, wrfmt& format);
