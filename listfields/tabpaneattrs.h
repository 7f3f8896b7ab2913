// listfields/tabpaneattrs: the notation of a live tab pane or paged pane (`$fields.pane.$...`).
#pragma once

class fldbasic;
class fldval;
class notationparams;

// A property or method of the pane (m1 the id, m2 the operation: 0 get or call, 9 assign, 10 can
// assign); false when it is no pane or the id is not the pane's own.
bool TPANEnotation(fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result);
