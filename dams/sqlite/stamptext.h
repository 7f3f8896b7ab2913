// Dates and times between SQLite's texts ("2024-01-31 12:00:00") and the host's date records.
#pragma once

#include <string>

#include "sql/damproto.h"

namespace sqlitedam {

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.ff...]]" (or with "T") and "HH:MM[:SS[.ff...]]";
// false for anything else, a day the month does not have included.
bool readStamp(const char* t, int n, DAMdateStamp& out);

}  // namespace sqlitedam
