// external/platformcommands: the method commands that ask the operating system directly. Run
// program (59) starts a program from a command line, waiting for it and taking its output when
// the line has a return field, or opens the text after a comma as a document; 322 to 324 start a
// program and go on; 250 tests that a file can be read, 251 that a program of a name is running,
// 252 that the frame window is not the active window; 291 titles the frame window and 320, 321
// and 325 show it maximised, normal or minimised; 299 sets the switch of OEM text output; 50
// makes a printer current. The commands that have no effect here answer the flag false, and 152
// to 155, 157 to 159 and 170 stop the method at their line.
//
// A command line is split into words as a shell would split it (blanks separate words, single or
// double quotes keep them together, a backslash keeps the next character) and the first word is
// the program, started by os::processStart; no shell runs it, so nothing in it is taken as shell
// syntax.
#pragma once

#include <string>
#include <vector>

// The words of a command line.
std::vector<std::string> EXTcommandWords(const std::string& commandLine);

// Whether a running process has the name (compared in upper case: the whole program path, its
// last part, or that part up to its first ".").
bool EXTprogramRunning(const std::string& name);

// The switch of command 299: file print destinations and exports convert their text to the OEM
// character set.
bool EXToemOutput();

void EXTregisterPlatformCommands();
