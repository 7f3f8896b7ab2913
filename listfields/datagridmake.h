// The data grid of a window class's field record (kind 26), and a data grid written back into the
// format's current field record.
#pragma once

class fldbasic;
class flddatagrid;
class wrfmt;
struct FLDCREATE;

fldbasic* GRIDmakeDataGrid(wrfmt& format, FLDCREATE& record, fldbasic* container);
void GRIDstoreDataGrid(flddatagrid& grid, wrfmt& format);
