// ide/classbrowser/namecase: the library setting that lets file classes have names that differ in letter
// case alone, and the check that guards switching it off.
//
// While the setting is on, file class names are told apart by case (the library record's slot 6
// is 0); off, a file class is found under its name in any case, so two names that differ by case
// alone would hide one another: switching it off is refused while such names exist.
#pragma once

class tqappfile;

// 0 when the setting changed, or when two names clash and message 5040 said so; quiet, a clash
// gives 1. A clash leaves the setting on and its names in the find results list.
int LIBcheckFileClassNameCase(tqappfile* library, bool quiet);
// Switches the setting; true when it now is as asked. The library record follows at once, so
// that finding file classes by name follows too.
bool LIBswitchFileClassNameCase(tqappfile* library, bool on);
