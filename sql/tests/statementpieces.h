// What the tests (and benchmarks) that run statements on a session share: a statement built from
// pieces of text and bind variables as an SQL command's assembly builds it, values put into
// variables, and the rows of a result fetched into a list of two character columns.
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

// A value's text in the internal character set (any type turned into characters).
inline std::string SQLtestText(fldval& v)
{
    fldval copy;
    copy.assign(v);
    if (copy.type() != fftChar)
        copy.convToChar(0, false);
    const unsigned char* data = nullptr;
    int32_t n = 0;
    int encoding = 0;
    copy.getCharPtr(data, n, encoding);
    return std::string(reinterpret_cast<const char*>(data), size_t(n));
}

// Every row of the executed statement in a list of two character columns ("(null)" for NULL);
// error gets what ended the fetching (SQLnoMoreRows at the end of the rows).
inline SQLtestRows SQLtestFetchPairs(sqlcursor& cursor, const RECREF& ctx, int& error)
{
    SQLtestRows out;
    const LSTcolumnDesc columns[] = {{fftChar, 0, 100000, 0}, {fftChar, 0, 100, 0}, {20, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    if ((error = cursor.setDestination(SQLkindIntoList, list.get())) != 0)
        return out;
    while ((error = cursor.fetchRow(ctx)) == 0) {
    }
    for (int32_t r = 1; r <= list->rowCount(); ++r) {
        fldval* first = list->getColValRef(r, 1, false);
        fldval* second = list->getColValRef(r, 2, false);
        out.emplace_back(first->isNull() ? "(null)" : SQLtestText(*first),
                         second->isNull() ? "(null)" : SQLtestText(*second));
    }
    return out;
}
