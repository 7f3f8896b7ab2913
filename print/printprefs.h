// print/printprefs: the running thread's print settings as preferences ($prefs): the flags that
// page, feed, cut and append character output, the screen flags, the character grid and the page
// in characters.
#pragma once

class notationparams;
class fldval;

// Answers a preference id of the print settings (get, assign, may assign); false for other ids.
bool PRIprintPreference(int m1, int m2, int m3, notationparams& params, fldval& result);
