// Library sources: the text helpers that the class file reader and the library builder share.
#pragma once

#include <string>
#include <vector>

#include "libbuild/libsource.h"

struct fftdesc;

std::string LSlower(std::string s);
// Names compared without regard to case, without copying them (sources can declare thousands).
bool LSsameName(const std::string& a, const std::string& b);
std::string LStrimmed(const std::string& s);
// Splits off the first word; rest gets what follows it, trimmed.
std::string LSfirstWord(const std::string& s, std::string& rest);
// Letters, digits, "_", "$" and characters past ASCII, 1 to 255 of them.
bool LSvalidName(const std::string& s);
// The stored type of a declared variable or column; false for a type name it does not know.
bool LStypeOf(const LSvariable& v, fftdesc& out);
// "name type [length]" (a column: "name type [length] [indexed [unique] [caseless]]") into a
// variable; false with the message.
bool LSreadVariable(const std::string& text, int line, const std::string& kind, LSvariable& out, std::string& message);
// A search line: "and [LEVEL]", "or [LEVEL]", "comment TEXT", "calculation CALC" or
// "compare OPERATOR FIELD [CALC]".
bool LSreadSearchLine(const std::string& text, LSsearchLine& out, std::string& message);
// Fills in the error and answers false.
bool LSfail(LSerror& error, const std::string& file, int line, const std::string& message);
// The names a "kind" directive takes.
std::vector<std::string> LSkindWords();

