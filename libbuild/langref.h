// The language reference: docs/language.md, made from what the system itself knows of its method
// language, so that it cannot drift from it.
//
// Commands come from the method text compiler's name tables and syntax templates (every command a
// line of text can name), functions from the function table (texts 30000 + id), constants from
// texts 31000 + id and notation names from texts 26000 + id. What cannot be derived, the grouping
// of commands into sections and one example for each, is read from an examples file:
//
//     # a comment
//     ## Section title                  starts a section of commands
//     Text shown under the title.       (any other line: prose of the section)
//     22<TAB>If lValue > 10             a command's number and its example's first line;
//     <TAB>  OK message {Big}           lines that begin with a TAB go on the example
//     <TAB>End If
//
// Each example is compiled and checked as the library builder does, as a method of a small
// library (examplesFixture() tells what it holds), and must begin with the command it stands
// under; a command the file does not name goes to a last section with an example made from its
// template when that one compiles. The real layers must be registered and the data manager
// started, as for a library build.
#pragma once

#include <string>

// The sources of the library the examples compile in (one class per text).
const char* const* LANGexamplesFixture(int& count);

// Builds the reference from the examples file's text: true with the markdown, false with what
// is wrong (an example that does not compile, a number that names no command, ...).
bool LANGbuildReference(const std::string& examples, const std::string& workFolder, std::string& out,
                        std::string& error);
