// The library commands of methods: open, ask for, create and close a library.
#pragma once

#include <vector>

#include "values/fldval.h"

// The command table's handlers of commands 46, 56, 425 and 426.
void EXECcontributeLibraryCommands();
// The construction values a library command gave for the start-up task of the library it opens
// (empty outside such a command, and once taken).
std::vector<fldval> EXECtakeStartupValues();
