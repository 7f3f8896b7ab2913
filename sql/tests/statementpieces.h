// What the tests that run statements on a session share: a statement built from pieces of text
// and bind variables as an SQL command's assembly builds it, values put into variables, and the
// rows of a result fetched into a list of two character columns.
#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/valueref.h"
#include "datafile/dmforwards.h"
#include "rows/qlist.h"
#include "sql/cursor.h"
#include "sql/errnums.h"
#include "sql/statement.h"
#include "sql/tests/damfixture.h"
#include "values/fldval.h"

using SQLtestPieces = std::initializer_list<std::pair<const char*, const FVALREF*>>;
using SQLtestRows = std::vector<std::pair<std::string, std::string>>;

// The session's statement from the pieces: 0 or the builder's error.
inline int SQLtestBuild(SQLsession& s, SQLtestPieces pieces)
{
    SQLclearStatement(s);
    sqlbuilder b(s);
    for (const auto& [text, ref] : pieces) {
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

inline void SQLtestPut(const FVALREF& ref, const std::string& text)
{
    fldval v;
    v.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
    DMputFieldVal(ref, v);
}

inline void SQLtestPut(const FVALREF& ref, double value, int places = 0)
{
    fldval v;
    v.setNum(value, places);
    DMputFieldVal(ref, v);
}

// Every row of the executed statement in a list of two character columns ("(null)" for NULL).
inline SQLtestRows SQLtestFetchPairs(sqlcursor& cursor, const RECREF& ctx)
{
    SQLtestRows out;
    const LSTcolumnDesc columns[] = {{fftChar, 0, 100000, 0}, {fftChar, 0, 100, 0}, {20, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    EXPECT_EQ(cursor.setDestination(SQLkindIntoList, list.get()), 0);
    int error = 0;
    while ((error = cursor.fetchRow(ctx)) == 0) {
    }
    EXPECT_EQ(error, SQLnoMoreRows);
    for (int32_t r = 1; r <= list->rowCount(); ++r) {
        fldval* first = list->getColValRef(r, 1, false);
        fldval* second = list->getColValRef(r, 2, false);
        out.emplace_back(first->isNull() ? "(null)" : valueText(*first),
                         second->isNull() ? "(null)" : valueText(*second));
    }
    return out;
}
