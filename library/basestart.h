// The library layer's steps of the core start-up and shut-down: the required files and the text
// module's identity, the design environment's SQL session name and library, and the release of
// the layer's tables at the end.
#pragma once

#include "core/strings.h"

class libfile;

// The files named by texts 4451 on (up to the first empty one) must be in the program folder: a
// missing one is shown (text 4450) and answers 1. A text module that is not this product's (its
// text 652 lacks the product word) answers 1117. Else 0.
int BASEcheckRequiredFiles();
// Loads the name of the SQL session under which notifications run (text 24504).
void BASEloadIdeSessionName();
void BASEideSessionName(strxxx& out);
// Opens the design environment's library of the program folder and starts it, sets the
// IDE-library-open flag and has the recent-classes menu (106) rebuilt; a library that does not
// open is no error (there is then no such library).
void BASEopenIdeLibrary();
libfile* BASEideLibrary();
// The file name of the design environment's library in the program folder.
const char* BASEideLibraryFileName();
// Whether the design environment's library opened at start-up (and has not closed since).
bool BASEideLibraryOpen();
// The layer's shut-down: the icon cache, the design environment's tables and library.
void BASEshutDownLibraryLayer();
