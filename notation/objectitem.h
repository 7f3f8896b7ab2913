// What an object instance answers of its own in the notation, after the instance base: 20 its
// private class moved to a copy of another object class, 921 whether it runs a private class, 996
// a schema class rebuilt from a server table (component objects in shared-objects mode), 1013 the
// value kept with its class, 1132 the first reference made to it.
#pragma once

class objinst;
class notationparams;
class fldval;

// 1 when the object answered.
int NOTobjectAttribute(objinst& object, int m1, int m2, int m3, notationparams& params, fldval& result);
