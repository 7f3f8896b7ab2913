// external/javahooks: the Java machine's hook table, the window extension table of the callback
// tables seen from the program's side.
//
// The program hosts no Java machine. A component library outside this system that provides one
// fills the table's slots (all but 0 and 2, which are the program's); the program reaches the
// machine only through the entry points below, each of which calls its slot when it is filled
// and answers a fixed default when it is not. The environment a slot makes is kept per thread,
// asked of slot 4 once. UI thread for the start; the environment may be asked on any thread.
#pragma once

#include <cstdint>
#include <string>

#include "external/compapi.h"
#include "platform/wnd.h"

// The table (null before the callback tables are built).
ECOslot* JAVAhooks();
void JAVAsetHooks(ECOslot* table);

// Slot 0: the Java environment for the calling thread, or 0: slot 1 must accept the window, the
// machine must run (slot 20, else the frame window starts it with message 1068), and slot 4's
// environment is asked once and kept.
intptr_t JAVAenvironment(os::Win win);
// Slot 2: the frame window's answer to message 1068.
intptr_t JAVAframeMessage();
// The entry points the program calls, with their defaults: slot 1 (false), slot 4 (0), slot 16
// (no call), slot 20 (false), slots 21, 24 and 31 (false).
bool JAVAaccepts(os::Win win);
intptr_t JAVAnewEnvironment();
void JAVAreleaseEnvironment(intptr_t* word);
bool JAVAisRunning();
bool JAVAsetClassPath(const std::string& path);
bool JAVAstartMachine();
bool JAVAsetOptions(const std::string& options);
// The frame window's start of the machine (message 1068): the options and the class path of the
// program folder set first, then the start; its answer.
intptr_t JAVAstart();
// The class path and options the start gives the machine.
std::string JAVAclassPath(const std::string& programFolder);
std::string JAVAoptions();
// Forgets the calling thread's environment, releasing it through slot 16 (tests; a thread's end).
void JAVAforgetEnvironment();

// The position (from 1) of a number in a list numbered from 1: a binary search taking the list
// as ascending, then a scan from the start, so an unsorted list is searched completely; 0 when
// the number is not there.
int32_t ARRfindNumber(int32_t count, const int32_t* list, int32_t number);
