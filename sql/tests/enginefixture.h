// The fixture of the built-in engine's tests: a data file attached as the session's catalog file
// (callback 13), statements parsed by the built-in module's parser and run through the host
// callback, rows fetched as the module fetches them, and sqlite3 beside it for the same
// statements.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/file.h"
#include "dams/sqlnative/sqlparse.h"
#include "datafile/filemanager.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "sql/callback.h"
#include "sql/damproto.h"
#include "sql/engine.h"
#include "sql/engineimpl.h"
#include "sql/tests/damfixture.h"

// The outcome of one statement: the callback's error (0 when it succeeded), the rows it reports.
struct engineRun {
    int error = 0;
    int32_t rows = 0;
    void* cursor = nullptr;
};

// Bind values of one execution: a row set of one row, values passed as host values.
struct engineBinds {
    std::vector<fldvalbuf*> values;
    std::vector<DAMcolumn> columns;
    std::vector<int32_t> lengths;
    std::vector<int16_t> indicators;
    std::vector<const fldval*> data;
    DAMrowSet set{};
    ~engineBinds()
    {
        for (fldvalbuf* v : values)
            delete v;
    }
    engineBinds& number(double d)
    {
        auto* v = new fldvalbuf;
        v->setNum(d, 24);
        values.push_back(v);
        return *this;
    }
    engineBinds& text(const std::string& s)
    {
        auto* v = new fldvalbuf;
        v->setCharData(1, s.data(), int32_t(s.size()), 0);
        v->makeOwnCopy();
        values.push_back(v);
        return *this;
    }
    DAMrowSet* rowSet()
    {
        size_t n = values.size();
        columns.assign(n, DAMcolumn{});
        lengths.assign(n, int32_t(sizeof(void*)));
        indicators.assign(n, 0);
        data.assign(values.begin(), values.end());
        for (size_t i = 0; i < n; ++i) {
            DAMcolumn& c = columns[i];
            c.hostType = int16_t(values[i]->type());
            c.transferType = DAMxferHostValue;
            c.elementSize = int32_t(sizeof(void*));
            c.lengths = &lengths[i];
            c.indicators = &indicators[i];
            c.data = &data[i];
            c.bindNumber = int16_t(i + 1);
        }
        set = DAMrowSet{};
        set.columnCount = int16_t(n);
        set.rowsPerBatch = 1;
        set.rowsHeld = 1;
        set.columns = columns.data();
        return &set;
    }
};

class EngineTest : public DamDataTest {
protected:
    sqlite3* db = nullptr;

    void SetUp() override
    {
        DamDataTest::SetUp();
        SQLthreadStateOf().methodContext = ctx;
        SQLmakeCurrent(session("ENGINE"), true);
        str255 file((dir / "ENGINE.DF1").string().c_str(), STRtagOs);
        ASSERT_EQ(DMcreateDataFile(file, FILEfolder(), false, false, nullptr), 0);
        DAMcbFileName name{};
        std::snprintf(name.name, sizeof name.name, "%s", (dir / "ENGINE.DF1").string().c_str());
        ASSERT_EQ(DAMcallback(eDAMcbOpenFile, &name), 0);
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    }
    void TearDown() override
    {
        sqlite3_close(db);
        DAMcallback(eDAMcbCloseFile, nullptr);
        SQLmakeCurrent(nullptr, false);
        SQLthreadStateOf().methodContext = RECREF{};
        SQLclearError();
        EXPECT_EQ(SQLENGcursorCount(), 0);
        DamDataTest::TearDown();
    }
    static int lastError()
    {
        DAMcbErrorText record{};
        DAMcallback(eDAMcbErrorText, &record);
        return record.code;
    }
    // Runs one statement; a SELECT's cursor stays open in the result.
    engineRun run(const std::string& sql, DAMrowSet* parameters = nullptr, void* cursor = nullptr)
    {
        SQLPresult parsed;
        EXPECT_TRUE(SQLPparse(sql, parsed)) << sql << ": " << parsed.error;
        engineRun r;
        if (parsed.tree.empty()) {
            r.error = -1;
            return r;
        }
        DAMcbExecute record{parsed.tree.data(), 0, cursor, parameters};
        if (DAMcallback(eDAMcbExecute, &record) != 0)
            r.error = lastError();
        r.rows = record.rows;
        r.cursor = record.cursor;
        return r;
    }
    // Runs a statement that must succeed (and its twin in sqlite3 unless told not to).
    int32_t exec(const std::string& sql, bool inSqlite = true)
    {
        engineRun r = run(sql);
        EXPECT_EQ(r.error, 0) << sql;
        if (inSqlite)
            lite(sql);
        return r.rows;
    }
    void lite(const std::string& sql)
    {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << sql << ": "
                                                                                        << (message ? message : "");
        sqlite3_free(message);
    }
    // The row an engine cursor stands on, its values as the comparison shows them.
    static std::string currentRow(SQLENGcursor& c)
    {
        std::string row;
        for (int i = 0; i < c.columnCount; ++i)
            row += (i ? "|" : "") + show(*SQLENGcolumnValue(c, i));
        return row;
    }
    // A SELECT's rows fetched one by one: the first ones, then the statements run between the
    // fetches (inside the application's transaction when asked), then the rest. before looks at
    // the cursor once the first ones are fetched; the cursor is freed.
    std::vector<std::string> rowsAcrossChanges(const std::string& sql, size_t first,
                                               const std::vector<std::string>& statements, bool inTransaction,
                                               const std::function<void(SQLENGcursor&)>& before)
    {
        engineRun r = run(sql);
        EXPECT_EQ(r.error, 0) << sql;
        if (r.error || !r.cursor)
            return {};
        auto* c = static_cast<SQLENGcursor*>(r.cursor);
        DAMcbFetch fetch{r.cursor, 0, nullptr};
        std::vector<std::string> got;
        for (int d = 0; got.size() < first && SQLENGfetch(fetch, d) == 0; d = 2)
            got.push_back(currentRow(*c));
        EXPECT_EQ(got.size(), first) << sql;
        before(*c);
        dmtrans& app = *DMcurrentTrans();
        if (inTransaction) {
            EXPECT_EQ(TRANSbegin(app), 0);
        }
        for (const std::string& statement : statements)
            exec(statement);
        while (SQLENGfetch(fetch, 2) == 0)
            got.push_back(currentRow(*c));
        if (inTransaction) {
            EXPECT_EQ(TRANSend(app, true, false, true), 0);
        }
        DAMcallback(eDAMcbFreeCursor, r.cursor);
        return got;
    }
    // A value as the comparison shows it: integers without decimals, numbers with at most six.
    static std::string show(fldval& v)
    {
        if (v.isNull())
            return "NULL";
        if (v.type() == fftNumber || v.type() == fftInteger || v.type() == fftSequence) {
            double d = v.getNum();
            char buf[64];
            if (d == double(int64_t(d)))
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
            else
                std::snprintf(buf, sizeof buf, "%.6g", d);
            return buf;
        }
        return valueText(v);
    }
    // The name and type text of a result column.
    static std::pair<std::string, int> describe(void* cursor, int column, uint32_t* length = nullptr)
    {
        DAMdescribeRecord d{};
        DAMcbDescribeColumn record{cursor, int16_t(column), &d};
        EXPECT_EQ(DAMcallback(eDAMcbDescribe, &record), 0);
        if (length)
            *length = d.length;
        return {d.name ? d.name : "", d.typeText};
    }
    static std::vector<std::string> columnNames(void* cursor)
    {
        DAMcbColumnCount count{cursor, 0};
        EXPECT_EQ(DAMcallback(eDAMcbColumnCount, &count), 0);
        std::vector<std::string> names;
        for (int i = 1; i <= count.count; ++i)
            names.push_back(describe(cursor, i).first);
        return names;
    }
    // Every row of a cursor, fetched as the module fetches them; the cursor is freed.
    std::vector<std::string> fetchAll(void* cursor)
    {
        std::vector<std::string> out;
        DAMcbColumnCount count{cursor, 0};
        EXPECT_EQ(DAMcallback(eDAMcbColumnCount, &count), 0);
        int n = count.count;
        const size_t count_ = static_cast<size_t>(n);
        std::vector<DAMcolumn> columns(count_, DAMcolumn{});
        std::vector<int32_t> lengths(count_);
        std::vector<int16_t> indicators(count_);
        std::vector<const fldval*> data(count_);
        for (int i = 0; i < n; ++i) {
            columns[size_t(i)].transferType = DAMxferHostValue;
            columns[size_t(i)].lengths = &lengths[size_t(i)];
            columns[size_t(i)].indicators = &indicators[size_t(i)];
            columns[size_t(i)].data = &data[size_t(i)];
        }
        DAMrowSet set{};
        set.columnCount = int16_t(n);
        set.columns = columns.data();
        DAMcbFetch fetch{cursor, 0, &set};
        for (int type = eDAMcbFetchFirst; out.size() < 100000; type = eDAMcbFetchNext) {
            EXPECT_EQ(DAMcallback(type, &fetch), 0);
            if (fetch.end)
                break;
            std::string row;
            for (int i = 0; i < n; ++i) {
                fldvalbuf v;
                v.assign(*data[size_t(i)]);
                row += (i ? "|" : "") + show(v);
            }
            out.push_back(row);
        }
        DAMcallback(eDAMcbFreeCursor, cursor);
        return out;
    }
    std::vector<std::string> rows(const std::string& sql, DAMrowSet* parameters = nullptr)
    {
        engineRun r = run(sql, parameters);
        EXPECT_EQ(r.error, 0) << sql;
        if (r.error || !r.cursor)
            return {};
        return fetchAll(r.cursor);
    }
    std::vector<std::string> sqlite(const std::string& sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                row += c ? "|" : "";
                int t = sqlite3_column_type(st, c);
                if (t == SQLITE_NULL) {
                    row += "NULL";
                } else if (t == SQLITE_FLOAT || t == SQLITE_INTEGER) {
                    double d = sqlite3_column_double(st, c);
                    char buf[64];
                    if (d == double(int64_t(d)))
                        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
                    else
                        std::snprintf(buf, sizeof buf, "%.6g", d);
                    row += buf;
                } else {
                    row += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                }
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }
    // The same SELECT in both.
    void same(const std::string& sql)
    {
        EXPECT_EQ(rows(sql), sqlite(sql)) << sql;
    }
    static std::vector<std::string> sorted(std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
};
