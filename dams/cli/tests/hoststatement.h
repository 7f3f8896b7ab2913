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
#include "values/fldval.h"

namespace clitest {

using pieces = std::initializer_list<std::pair<const char*, const FVALREF*>>;

// Assembles the session's statement from the pieces; the builder's first error, or 0.
inline int assemble(SQLsession& s, pieces parts)
{
    SQLclearStatement(s);
    sqlbuilder b(s);
    for (const auto& [text, ref] : parts) {
        if (text)
            b.appendLiteral(reinterpret_cast<const uint8_t*>(text), int32_t(std::strlen(text)));
        if (ref) {
            int n = b.addBindVariable(*ref);
            str80 placeholder;
            b.nextPlaceholder(placeholder);
            b.registerBindVariable(n, placeholder);
            b.appendPlaceholder(placeholder);
        }
    }
    return b.error;
}

// Assembles and executes: 0 or the error.
inline int execute(SQLsession& s, pieces parts)
{
    int e = assemble(s, parts);
    return e ? e : SQLcursorOf(s).execute();
}

inline void put(const FVALREF& ref, const std::string& text)
{
    fldval v;
    v.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
    DMputFieldVal(ref, v);
}

inline void put(const FVALREF& ref, double value)
{
    fldval v;
    v.setNum(value, 0);
    DMputFieldVal(ref, v);
}

}  // namespace clitest
