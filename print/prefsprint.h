// print/prefsprint: the preferences item's members that the print layer holds: the calling
// thread's print settings (the destination and its options, the files, the character cell and
// page, the screen window, the variable that receives page data) and the print job's page setup.
#pragma once

class notationparams;
class fldval;

// Read (0), assign (9), may assign (10) and the allowed values (29) of member m1: true when it
// is one of the print layer's.
bool PRIprefsAttribute(int m1, int m2, notationparams& params, fldval& result);
