// The field-move requests of the method language (340 to 348): a method asks for the focus to go
// to another field once it has finished. The request is kept for the main context, where windows
// take the focus, and carried out by an event queued behind the method on its context, when the
// focus is in a window instance:
//   1 the current field again (an entry field's text selected when the command ran),
//   4 and 5 the next and the previous field in tab order, 6 and 7 the first and the last,
//   1000 + n field n of the request's container.
// A new request replaces the one pending; 346 puts the one before it back.
#pragma once

#include <cstdint>

class fldbasic;
class qcontext;
class seqnrec;
struct RECREF;

enum : int32_t {
    WINmoveCurrent = 1,
    WINmoveNext = 4,
    WINmovePrevious = 5,
    WINmoveFirst = 6,
    WINmoveLast = 7,
    WINmoveToNumber = 1000,
};

struct WINSTfieldMove {
    int32_t code = 0;
    fldbasic* container = nullptr;
    uint32_t containerSerial = 0;
    int32_t previousCode = 0;
    fldbasic* previousContainer = nullptr;
    uint32_t previousSerial = 0;
};

// The pending request (code 0: none).
WINSTfieldMove& WINSTfieldMoveRequest();
// Sets the request of a command of 340 to 348 (named: the field 345 and 347 name, or null): 0,
// or 8179 when 347 names no field.
int WINSTrequestFieldMove(int command, fldbasic* named);
// The handler of commands 340 to 348.
int WINSTfieldMoveCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Carries out the pending request in the window the focus is in, and clears it: the field that
// takes the focus, or null.
fldbasic* WINSTcarryOutFieldMove();
