// The class methods of a field of an open window, called by name through the field's item
// ($cinst.$fields.eName.$check()): the window instance runs the method of the field's line, with
// the field's item as the object the call is made on.
#pragma once

class fldval;
class notationitem;
class notationparams;

// The named method of an item of the window layer (for a field's item, kind 25): true when a
// method of that name ran. Other items, and names the field's line has no method of, are not
// answered.
bool WINSTnamedMethod(notationitem* owner, const fldval& name, int m1, int m2, int m3, notationparams& params,
                      fldval& result);
