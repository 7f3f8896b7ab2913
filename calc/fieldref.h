// Field references between values and value references: a value of type 34 made from a
// reference and read back as one, and the field-reference and reference columns of record
// buffers. The value type keeps the forms as bytes (values/fldval.h); making and reading them
// needs the reference's tokens, which belong here.
//
// A reference is held inline (kind and number, one byte each) when it is a plain kind 1..127
// other than 119 and 125, a number 0..255 and a context not moved to its parent; anything else,
// a bound notation item included, is held as a packed item: the byte 2 followed by the
// reference's calculation tokens, the same bytes a calculation stores for it.
#pragma once

class fldval;
class crb;
struct FVALREF;
struct RECREF;
struct fftdesc;

// The value becomes the reference; kind 0 gives the empty type-34 value. False when the
// reference's tokens could not be written; the value is then unchanged.
bool FVALsetFieldRef(fldval& value, const FVALREF& ref);
// The reference the value names, read in context: an inline or packed field reference (the
// packed tokens must form exactly one reference), a copy of a held reference object, or a
// reference bound to a clone of the item of an item reference. Anything else resets the
// reference to nothing in context and answers false.
bool FVALgetFieldRef(fldval& value, FVALREF& ref, const RECREF& context);
// An inline field reference or an item reference turned into the packed item form in place;
// false, the value unchanged, when it names no reference or its tokens could not be written.
// Values reach it through their services (fldval::getRefItem).
bool FVALpackFieldRef(fldval& value);

// Column c's field reference (FVALgetFieldRef) read in context; false when it names none.
bool CRBgetFieldRef(crb& buffer, int c, void* context, FVALREF& out);
// Column c's value becomes the field reference itself, whatever the column's type; the column is
// marked changed. False (nothing changed) when its tokens could not be written.
bool CRBsetFieldRef(crb& buffer, int c, void* context, const FVALREF& ref);
// The reference a reference column holds: a copy of the value's reference object (fromItem
// false), or for an item-reference column (33) a reference bound to a clone of its item, or a
// reference to nothing (fromItem true). False for other columns and c outside 1..n.
bool CRBgetColumnRef(crb& buffer, void* context, int c, FVALREF& out, bool& fromItem);
// Column c's value becomes a reference object (type 32) holding its own copy of ref. Such values
// are packed as empty.
void CRBsetColumnRef(crb& buffer, int c, const FVALREF& ref);
// A field-reference column's reference read in context without unpacking the column: a two-byte
// entry is its kind and number, a packed item is read from its tokens; anything else resets out.
// False when it names none.
bool CRBreadFieldRef(crb& buffer, int c, void* context, FVALREF& out);

// What a reference column (types 32 and 33) does when it is read or assigned without raw: the
// value a column holds (a reference object, or an item reference) names a field, which is read,
// written or described through the data manager. Each answers false, doing nothing, when the
// value names nothing.
bool CRBreadReferenced(fldval& reference, void* context, fldval& out);
bool CRBwriteReferenced(fldval& reference, void* context, fldval& value);
bool CRBreferencedType(fldval& reference, void* context, fftdesc& out);
