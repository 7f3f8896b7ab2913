// values/eventvalues: event parameters as the event manager (core) makes, copies and frees them.
// Each function answers a value of its own (null never: running out of memory is fatal).
#pragma once

#include <cstdint>

class fldval;
class strxxx;

// The event code as parameter 0: an integer value.
fldval* FVALnewEventCode(int32_t code);
// A text as parameter 0.
fldval* FVALnewEventText(const strxxx& text);
// A deep copy that owns what it holds.
fldval* FVALnewCopy(const fldval& value);
void FVALdelete(fldval* value);

// Reading a parameter: a copy of from in out (out may be from itself), converted to the type and
// subtype unless the type is 127 (as it stands).
void FVALreadEventValue(fldval& from, fldval& out, int32_t type, int subtype);
// A method assigns an event parameter: the parameter takes its own copy of the value (a value the
// sender handed over by pointer is the sender's, so the sender sees it). Binding the parameter to
// a value reference is not done here.
void FVALassignEventValue(fldval& target, fldval& from, bool asReference);
void FVALeventValueType(const fldval& value, int32_t& type, int& subtype);
void FVALeventValueText(fldval& value, strxxx& out);
// The empty character value a missing parameter reads as.
void FVALemptyEventText(fldval& out);
