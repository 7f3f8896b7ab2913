// Live list fields made from a window class's field records.
#pragma once

class fldbasic;
class fldval;
class notationparams;
class wrfmt;
struct FLDCREATE;

// The live field of a list kind made from the current field record of a class format, in its
// container; null for a kind this layer does not make (the window layer then makes a stand-in).
fldbasic* LSTmakeField(int kind, wrfmt& format, FLDCREATE& record, fldbasic* container);
// Writes what a live list field keeps of its own into the format's current field record (after
// the field base's columns); false for a field this layer did not make.
bool LSTstoreField(fldbasic* field, wrfmt& format);
// The list fields' side of the properties of a stored field record (a table's; the start of a tree
// list's settings); false for what the window layer stores itself.
bool LSTrecordAttribute(wrfmt& format, int property, int code, fldval* value, fldval& result);
// The notation of a live list field: a tab pane's, a table's or a tree list's properties and
// methods; false when the field is none of them or none takes the call.
bool LSTnotation(fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result);
