// The parts of the language reference that describe class sources rather than method lines:
// the class kinds, the field kinds of window and report classes with every property each takes,
// the report section kinds, the print destinations, the system function's codes and where an
// error's parts land. Each is asked of the system itself where the system knows it: the field
// kinds and properties are probed through the class format on classes of the examples' library.
#pragma once

#include <sstream>
#include <string>

class tqappfile;

// Writes the sections; false with the error when the classes to probe cannot be made.
bool LANGwriteClassKinds(std::ostringstream& md, tqappfile* lib, std::string& error);
void LANGwriteSections(std::ostringstream& md);
void LANGwriteDestinations(std::ostringstream& md);
void LANGwriteSystemCodes(std::ostringstream& md);
// False with the error when the system answers a code the reference does not describe.
bool LANGcheckSystemCodes(std::string& error);
void LANGwriteErrors(std::ostringstream& md);
