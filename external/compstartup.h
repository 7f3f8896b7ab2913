// external/compstartup: the component library store at the program's start.
#pragma once

// Creates the store and registers every library of the component folders.
void EXTCOMPstartup();
// Whether a library of that internal name is loaded.
bool EXTCOMPisLibraryLoaded(const char* internalName);
