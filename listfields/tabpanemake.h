// listfields/tabpanemake: tab panes and paged panes made from the field records of a window
// class, with a page per tab and the fields that name the pane as their container on their pages.
#pragma once

#include "calc/valueref.h"

class fldbasic;
class fldtpane;
class wrfmt;
struct FLDCREATE;

// The live pane of the current field record (paged: a paged pane); it reads its record once its
// window exists.
fldbasic* TPANEmakeField(bool paged, wrfmt& format, FLDCREATE& record, fldbasic* container);
// Reads the pane's record (line of the format): its properties, its tabs and the fields on them.
void TPANEloadFromRecord(fldtpane& pane, wrfmt& format, int line, bool design, const RECREF& context);
// Writes a live pane into the format's current field record, and the fields on its pages after
// it (each naming the pane and its tab); false when the field is no pane.
bool TPANEstoreField(fldbasic* field, wrfmt& format);
void TPANEstoreIntoRecord(fldtpane& pane, wrfmt& format);
