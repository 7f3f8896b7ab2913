// Method lines of older libraries brought to the current form when a library is upgraded: calls
// that name a method by its number get the method's name, and the old comment command becomes the
// comment command with a fixed text.
#pragma once

#include <string>

#include "library/classref.h"

// Rewrites the stored lines of one method of cls (code: the method line block as stored);
// true when anything changed.
bool SEQupgradeMethodCode(std::string& code, const CLASSREF& cls);
