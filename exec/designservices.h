// What the design environment's value windows (the method editor and the value viewers) ask of
// a variable: whether it may be changed there, the value type of what a reference names (looked
// up through field-reference parameters and notation items), and which notation items need that
// full look-up. (The notification of those windows is core/designnotify.h.)
#pragma once

struct FVALREF;
struct fftdesc;
class notationitem;

// True for the built-in hash variables that hold run-time state and for constants.
bool VVWisReadOnly(const FVALREF& ref);
// The type descriptor (type, subtype, length) of what the reference names.
void VVWgetRefType(FVALREF& ref, fftdesc& out);
// Whether the item's value type needs the full look-up (items of class 8, 26, 27 and 28).
bool VVWisValueItem(const notationitem* item);
