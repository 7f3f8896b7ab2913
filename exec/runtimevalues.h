// The kernel's run-time values (core/runtime.h: the event's hash variables, the system function's
// values) handed to the data manager and to calculations as values, and what the kernel asks of
// the method layer for them (the running method's library and place, the main file).
#pragma once

#include <cstdint>

struct RECREF;
struct RTvalue;
class fldval;
class strxxx;

void RTVALtoValue(const RTvalue& value, fldval& out);
void RTVALfromValue(fldval& value, RTvalue& out);

// The data manager's root values: hash variables read and set, the system function's values.
bool RTVALreadHashVar(const RECREF& ctx, int number, fldval& out);
bool RTVALwriteHashVar(const RECREF& ctx, int number, fldval& value);
bool RTVALsystemValue(const RECREF& ctx, int number, fldval& out);

// The running method's library name, and its place "class/method/line" (withLibrary: led by the
// library's name and "."); false when no method runs on the thread.
bool RTVALrunningLibraryName(strxxx& out);
bool RTVALrunningMethodPlace(bool withLibrary, strxxx& out);
// The name of the thread's main file and the number of its records; false without one.
bool RTVALmainFileName(strxxx& out);
bool RTVALmainFileCount(int32_t& out);
// The current search calculation as text (system value 89; a search class is named by the core).
bool RTVALcurrentSearchText(strxxx& out);
// The method calls waiting in the main context and the main event queue (system value 90).
int32_t RTVALwaitingMethodCalls();
