// The string grid of a window class's field record (kind 21), and a string grid written back into
// the format's current field record: its data name, scroll bars, entry option and property row.
#pragma once

class fldbasic;
class fldstrgrid;
class wrfmt;
struct FLDCREATE;

fldbasic* GRIDmakeStringGrid(wrfmt& format, FLDCREATE& record, fldbasic* container);
void GRIDstoreStringGrid(fldstrgrid& grid, wrfmt& format);
