// The field groups of window, report and remote form classes for the notation.
#pragma once

class fldval;
class notationitem;
class notationparams;
struct CLASSREF;

// Group m1 (151 the fields, 152 the background objects) of a class of kind `kind`: m2 40 finds a
// field by name, 41 by number or ident, 53 counts them; other requests are left to the caller (0).
int WINfieldGroup(notationitem* classItem, const CLASSREF& cls, int kind, int m1, int m2, int m3,
                  notationparams& params, fldval& result);
