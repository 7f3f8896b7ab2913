// notation/shellmethods: three small methods of the root that belong to the application shell:
// one that only succeeds, one that fills a list with the installed printers, and one that draws
// the user's attention to the frame window.
//
// Each gets whether the call asks something of the name itself (a property or a member): then it
// answers false, and the root's common handling runs instead.
#pragma once

class notationparams;
class fldval;

// Result 1; true unless asked of the name.
bool ROOTsucceed(bool askedOfName, notationparams& params, fldval& result);
// Parameter 1, a list, gets one character column when it has none, then a row per installed
// printer, the current printer's row made current; a list variable gets the list back. Result 0,
// or 1 without parameters or when parameter 1 is not a list.
bool ROOTgetPrinterList(bool askedOfName, notationparams& params, fldval& result);
// Flashes the frame window once when the program is not the active one; result 1.
bool ROOTflashFrame(bool askedOfName, notationparams& params, fldval& result);
