// What the targets that open windows share: the headless display with a frame window, a library
// built from class sources, a class record of that library replaced by bytes from outside as if
// the library file held them, and the clearing of every window and instance after an input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class tqappfile;

// The headless display and its frame window, once per process (FUZZstartRuntime runs first).
void FUZZstartDisplay();

// A library of the process's own built from class sources (each "class NAME\n..." as the library
// source reader takes it), opened as the program opens libraries; made once per name.
tqappfile* FUZZsourceLibrary(const char* name, const std::vector<std::string>& sources);

// The number of a class of the library by its name (the class must be there).
int32_t FUZZclassIn(tqappfile& lib, const char* name);

// The class's record in the class cache taken from bytes as the library reads a stored class
// record, so that everything after reads the class as a library file holding these bytes would
// give it. The class's own editors and windows must be closed.
void FUZZreplaceClassRecord(tqappfile& lib, int32_t number, std::string_view bytes);

// The class as the library was built, in the class cache and in the file again: what an editor
// saved of an earlier input does not reach the next.
void FUZZrestoreClass(tqappfile& lib, int32_t number);

// The stored record of a class as the library was built (empty when there is none).
const std::string& FUZZoriginalRecord(tqappfile& lib, int32_t number);

// The messages of the window system run (a bounded number) and every window painted.
void FUZZpumpWindows();

// Every window, instance and pending close gone, and the queues empty, as between two inputs.
void FUZZclearWindows();
