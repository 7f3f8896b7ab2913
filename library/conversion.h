// Conversion of libraries and class records of an older format (class record versions 3 to 5)
// to the current one (6). A library is converted as a whole when it is opened; a class record
// met with an older version while it is loaded with conversion asked for is converted alone.
//
// What changes for every older version: library record slot 38 becomes 8193, slot 32 (the
// default colour) is mapped from its old colour code, every class record gets version 6. Versions
// 3 and 4 also set slot 35, get the library's start-up task (the #LIBVARS step) and run each class
// format's conversion hooks. Versions 0 to 2 are refused.
#pragma once

#include <cstdint>

class crb;
class tqappfile;

// Error numbers of conversion.
inline constexpr int CONVerrTooOld = 1585;     // versions 1 and 2
inline constexpr int CONVerrNoVersion = 1590;  // version 0
inline constexpr int CONVerrWriteBack = 1272;  // a converted class could not be written back

// The default colour reference of converted colours and of the library's slot 32.
inline constexpr uint32_t CONVdefaultColour = 0x80000031u;

// The current colour reference of an old colour code: 0 gives the default; 1 to 1999 the colour of
// that entry of the library's colour map (-1, all bits, for an entry outside the map: callers
// take their default instead); 2000 and up the system colour 0x8000001E + (code - 2000).
uint32_t CONVcolour(tqappfile& library, int32_t oldCode, uint32_t fallback);

// Converts the class record of class number (held in the class cache) to the current version
// and writes it back: 0, or 1590 (version 0), 1585 (1 and 2), 1272 (not written back). With
// skipReferences the format's reference rewrite is left out (the library conversion runs it in a
// pass of its own).
int CONVclass(tqappfile& library, int32_t number, crb& record, bool skipReferences);

// Converts the whole library of the given version (3 to 5): true when the conversion ran to its
// end; converted is set when its classes were converted (not only stamped as current).
bool CONVlibrary(tqappfile& library, int version, bool& converted);

// The #LIBVARS step of versions 3 and 4: the library gets its start-up task class, which takes
// over the variables of an old "#LIBVARS" table.
void CONVlibraryVariables(tqappfile& library);
