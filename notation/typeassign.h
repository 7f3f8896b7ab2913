// Type properties assigned from a value, with the class a list, row or object is defined from:
// the subtype of a list, row or type-36 value may name a schema, query or table class, and that of
// an object an object class, found from a library.
#pragma once

class fldval;
class strxxx;
class tqappfile;
struct fftdesc;

// As NOTsetFieldTypePart (names.h), except for the subtype of a list, row (29), type 36 or object
// (37) given as text: the text must name a class reachable from library (a class of it, or
// "library" separator "class") of kind 9, 12 or 10 (lists) or 11 (objects); its name is left in
// className, the subtype of a list is kept and that of an object becomes 0. An empty text
// succeeds, as does a number for a list. className is emptied first for a subtype; false, with it
// empty and the descriptor unchanged, when nothing fits.
bool NOTsetTypeFromConstant(int property, fldval& value, fftdesc& type, strxxx& className, tqappfile* library);
