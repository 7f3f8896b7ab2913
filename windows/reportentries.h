// The sort entries of a report class as the notation reads and changes them: the nine entries of
// the report settings list, each its data name as text, the type of what it names, its flags and
// its four numbers (notation/services.h, NOTreportEntry).
#pragma once

#include <vector>

struct CLASSREF;
struct NOTreportEntry;

// Reads the nine entries of a report class, or writes them back whole and saves the class: the
// names of renamed entries are parsed in the class (an empty name clears the entry), the others
// keep the reference they carry. False, with nothing changed, when the class is no report class,
// may not be changed now, or a name does not parse.
bool WRFMTreportEntries(const CLASSREF& cls, std::vector<NOTreportEntry>& entries, bool write);
