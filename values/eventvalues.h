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
