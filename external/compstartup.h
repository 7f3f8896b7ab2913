// external/compstartup: the component library store at the program's start.
#pragma once

// Creates the store and registers every library of the component folders.
void EXTCOMPstartup();
// Whether the store is there (made now when it is not).
bool EXTCOMPstoreReady();
// Whether a library of that internal name is loaded.
bool EXTCOMPisLibraryLoaded(const char* internalName);
