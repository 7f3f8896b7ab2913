// The string grid of a window class's field record (kind 21).
#pragma once

class fldbasic;
class wrfmt;
struct FLDCREATE;

fldbasic* GRIDmakeStringGrid(wrfmt& format, FLDCREATE& record, fldbasic* container);
