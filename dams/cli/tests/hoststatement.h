// Statements through the host's SQL layer, as the tests and the benchmark of the CLI module write
// them: literal pieces of text and the variables bound between them, assembled by the session's
// statement builder; and values put into those variables.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "calc/valueref.h"
#include "datafile/dmforwards.h"
#include "sql/session.h"
#include "sql/statement.h"
#include "sql/tests/statementpieces.h"
#include "values/fldval.h"

namespace clitest {

using pieces = std::initializer_list<std::pair<const char*, const FVALREF*>>;

// Assembles the session's statement from the pieces; the builder's first error, or 0.
inline int assemble(SQLsession& s, pieces parts) { return SQLtestBuild(s, parts); }

// Assembles and executes: 0 or the error.
inline int execute(SQLsession& s, pieces parts)
{
    int e = assemble(s, parts);
    return e ? e : SQLcursorOf(s).execute();
}

inline void put(const FVALREF& ref, const std::string& text) { SQLtestPut(ref, text); }

inline void put(const FVALREF& ref, double value) { SQLtestPut(ref, value); }

}  // namespace clitest
