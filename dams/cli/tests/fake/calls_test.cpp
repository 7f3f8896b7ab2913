// The CLI module's calls, recorded by a stand-in of the call interface: what a PostgreSQL server
// cannot show. The SQL types of parameters by their size, the server's own long types read in
// pieces through the host's procedure, the end of a result reached without the driver, the end
// of a scrollable cursor on a version 8 server, and when autocommit changes.
#include <gtest/gtest.h>

#include <tuple>

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "dams/cli/tests/damhost.h"
#include "dams/cli/tests/fake/fakeodbc.h"

// Drives the CLI module's entry point through a small host and checks which ODBC calls come out
// and with what arguments. The fixture logs session A on and then empties the call log, so a test
// starts with an empty record. A test scripts columns, rows or failures, runs a statement or sends
// a message, and compares the recorded lines with those it expects. Script and log are shared by
// the sessions of the process and the log keeps growing, so it is cleared right before the step
// under examination.
extern "C" int32_t sqlmain(uint32_t message, DAMsessionSlot* slot, DAMparamBlock* block, intptr_t, intptr_t);

namespace {

using lines = std::vector<std::string>;

class Calls : public ::testing::Test {
protected:
    std::unique_ptr<damhost::host> h;
    damhost::host::session* a = nullptr;

    void SetUp() override
    {
        // The script outlives a test, so it goes back to its defaults before the host exists; a
        // failure switch or a row left by one test would otherwise reach the next one's logon.
        fakeodbc::reset();
        h = std::make_unique<damhost::host>(&sqlmain);
        ASSERT_TRUE(h->ready());
        a = h->open("A");
        ASSERT_EQ(h->logon(a, "db", "someone", "secret"), 0);
        // Logging on makes calls of its own, such as SQLSetConnectAttr 102 1; dropping them here
        // keeps them out of a test's first comparison.
        fakeodbc::log().clear();
    }
    void TearDown() override { h.reset(); }
};

// Two limits decide the type: below 4000 it is 12, SQL_VARCHAR; from 4000 to 32699 it is -1,
// SQL_LONGVARCHAR; from 32700 on it is -99, the server's own. The cases sit on both sides of each
// limit, so a limit moved by one character fails here.
TEST_F(Calls, CharacterParametersTakeTheirTypeFromTheirSize)
{
    struct sizeCase {
        size_t size;
        int32_t element;
        // Zero binds the value whole; a positive number has it sent at execution in parts of at
        // most that size.
        int32_t piece;
        const char* call;
    } cases[] = {
        {3999, 3999, 0, "SQLBindParameter 1 c1 sql12 size3999 digits0"},
        {4000, 4000, 0, "SQLBindParameter 1 c1 sql-1 size4000 digits0"},
        {32699, 32699, 0, "SQLBindParameter 1 c1 sql-1 size32699 digits0"},
        {32700, 32700, 0, "SQLBindParameter 1 c1 sql-99 size32700 digits0"},
        // The size is the larger of the buffer and the value.
        {10, 5000, 0, "SQLBindParameter 1 c1 sql-1 size5000 digits0"},
        // Sent at execution: the value's own length.
        {3999, 4, 1000, "SQLBindParameter 1 c1 sql12 size3999 digits0 at-execution"},
        {70000, 4, 32767, "SQLBindParameter 1 c1 sql-99 size70000 digits0 at-execution"},
    };
    for (const sizeCase& k : cases) {
        fakeodbc::log().clear();
        damhost::parameters p;
        p.text(std::string(k.size, 'x'), k.piece, k.element);
        ASSERT_EQ(h->run(a, "INSERT INTO t VALUES (?)", p.set()), 0);
        EXPECT_EQ(fakeodbc::calls("SQLBindParameter"), lines{k.call}) << k.size;
    }
    // A server without the long types of its own gets ODBC's.
    fakeodbc::current().serverTypes = false;
    // A new session logs on after the switch, so what it learns about the server's types comes
    // from the changed script.
    damhost::host::session* b = h->open("B");
    ASSERT_EQ(h->logon(b, "other", "someone", "secret"), 0);
    fakeodbc::log().clear();
    damhost::parameters p;
    // Session A got -99 for 32700 characters; here the same size falls back to -1, and the binary
    // value gets -4, SQL_LONGVARBINARY, in place of -98.
    p.text(std::string(32700, 'x')).binary("bytes", 5);
    ASSERT_EQ(h->run(b, "INSERT INTO t VALUES (?, ?)", p.set()), 0);
    EXPECT_EQ(fakeodbc::calls("SQLBindParameter"),
              (lines{"SQLBindParameter 1 c1 sql-1 size32700 digits0",
                     "SQLBindParameter 2 c-2 sql-4 size5 digits0 at-execution"}));
}

TEST_F(Calls, LongDataIsSentInThePiecesTheHostHands)
{
    damhost::parameters p;
    // The 2500 characters go out as 1000, 1000 and 500, the 10 bytes as 4, 4 and 2. The integer is
    // bound whole and takes no part in the exchange.
    p.integer(1).text(std::string(2500, 'y'), 1000).binary(std::string(10, '\0'), 4);
    ASSERT_EQ(h->run(a, "INSERT INTO t VALUES (?, ?, ?)", p.set()), 0);
    EXPECT_EQ(fakeodbc::calls("SQLBindParameter"),
              (lines{"SQLBindParameter 1 c-16 sql4 size0 digits0", "SQLBindParameter 2 c1 sql12 size2500 digits0 at-execution",
                     "SQLBindParameter 3 c-2 sql-98 size10 digits0 at-execution"}));
    lines sent;
    for (const std::string& l : fakeodbc::log())
        if (l.rfind("SQLPutData", 0) == 0 || l == "SQLParamData" || l == "SQLExecute")
            sent.push_back(l);
    // Two long values need three SQLParamData calls: the first two each name the next parameter,
    // and the third, after the last piece, completes the execution.
    EXPECT_EQ(sent, (lines{"SQLExecute", "SQLParamData", "SQLPutData 1000", "SQLPutData 1000", "SQLPutData 500",
                           "SQLParamData", "SQLPutData 4", "SQLPutData 4", "SQLPutData 2", "SQLParamData"}));
    // The other kinds: numbers as doubles, dates as the driver's structures, booleans as text.
    fakeodbc::log().clear();
    damhost::parameters q;
    // The two stamps differ in their transfer type: the first is bound as a timestamp (93), the
    // one with DAMxferDate as a date (91). The null still needs a type in its binding; its length
    // word is what marks it as null.
    q.number(1.5).boolean(true).stamp(DAMdateStamp{2020, 1, 2, 3, 4, 5, 0, 1, 1, 1, 0})
        .stamp(DAMdateStamp{2020, 1, 2, 0, 0, 0, 0, 1, 0, 0, 0}, DAMxferDate).null();
    ASSERT_EQ(h->run(a, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", q.set()), 0);
    EXPECT_EQ(fakeodbc::calls("SQLBindParameter"),
              (lines{"SQLBindParameter 1 c8 sql8 size15 digits0", "SQLBindParameter 2 c1 sql12 size0 digits0",
                     "SQLBindParameter 3 c93 sql93 size22 digits2", "SQLBindParameter 4 c91 sql91 size10 digits0",
                     "SQLBindParameter 5 c1 sql12 size8 digits0 null"}));
}

TEST_F(Calls, TheServersLongTypesComeInPiecesThroughTheHostsProcedure)
{
    // Both lengths leave a remainder: 70000 is two full pieces of 32699 and 4602 more, 40000 is
    // one of 32700 and 7300 more.
    std::string clob(70000, 'c');
    std::string blob(40000, '\x01');
    fakeodbc::current().columns = {{"ID", SQL_INTEGER, 10}, {"DOC", -99, 1048576}, {"PIC", -98, 1048576}};
    // The second row holds a null next to an empty value, which have to stay distinct when read
    // back.
    fakeodbc::current().rows = {{"7", clob, blob}, {"8", std::nullopt, std::string()}};
    ASSERT_EQ(h->run(a, "SELECT * FROM docs"), 0);
    DAMrowSet* set = h->results(a);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->rowsPerBatch, 1);
    EXPECT_EQ(set->columns[1].hostType, 21);
    EXPECT_EQ(set->columns[2].hostType, 28);

    // (column, length, the holder word as the call found it) per call
    static std::vector<std::tuple<int32_t, int32_t, int32_t>> pieces;
    // Static because the writer below must convert to a plain function pointer and so can capture
    // nothing. Statics also survive a repeated run of the test, hence the clearing.
    static std::string received;
    pieces.clear();
    received.clear();
    static DAMrowSet* described = nullptr;
    described = set;
    // The holder word is recorded before it is changed, so a value's first piece shows 0 and its
    // later ones 1. The empty piece sets it back to 0.
    auto writer = [](int32_t column, DAMrowSet* result, const void* p, int32_t n, int32_t* holder) -> int16_t {
        EXPECT_EQ(result, described);
        pieces.emplace_back(column, n, *holder);
        *holder = n ? 1 : 0;  // as the host keeps it: collecting until the empty piece
        received.append(static_cast<const char*>(p), size_t(n));
        return 0;
    };
    DAMhostColumnProc proc = writer;
    fakeodbc::log().clear();
    ASSERT_EQ(h->fetch(a, 0, reinterpret_cast<void*>(proc)), 0);
    EXPECT_EQ(h->cell(a, set, 0), "7");
    // The bytes of the long columns went to the procedure, so their indicators carry the keep mark
    // instead of a length.
    EXPECT_EQ(set->columns[1].indicators[0], DAMindicatorKeep);
    EXPECT_EQ(set->columns[2].indicators[0], DAMindicatorKeep);
    // Characters: pieces of 32699 and a final empty one; binary: 32700, the rest, the final one.
    // Each value starts with a fresh holder word.
    EXPECT_EQ(pieces, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{1, 32699, 0},
                                                                         {1, 32699, 1},
                                                                         {1, 70000 - 2 * 32699, 1},
                                                                         {1, 0, 1},
                                                                         {2, 32700, 0},
                                                                         {2, 40000 - 32700, 1},
                                                                         {2, 0, 1}}));
    // Comparing the joined bytes shows that no piece was lost, repeated or delivered with its
    // terminating zero.
    EXPECT_EQ(received, clob + blob);
    // Every read goes through the one 32700-byte buffer.
    for (const std::string& l : fakeodbc::calls("SQLGetData"))
        if (l.rfind("SQLGetData 1 ", 0) != 0) {
            // Column 1 is the integer, read with a small size of its own, so it is left out. The
            // blank after the 1 in the prefix keeps a column such as 10 from matching too.
            EXPECT_NE(l.find("size32700"), std::string::npos) << l;
        }
    // Without a procedure the values are kept and handed over with message 29.
    pieces.clear();
    ASSERT_EQ(h->fetch(a), 0);
    EXPECT_EQ(h->cell(a, set, 1), "(null)");
    EXPECT_EQ(h->cell(a, set, 2), "");
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
}

// A character element is the column size plus one for the terminator: 32699 gives 32700 and is
// still bound, while 32700 would need 32701 and is read in pieces. Types -1 and -99 are read in
// pieces even when declared short, and so are bytes.
TEST_F(Calls, ResultColumnsTakeTheirKindFromTheirSqlType)
{
    struct kindCase {
        short sqlType;
        unsigned long size;
        short digits;
        int16_t hostType, transfer, scale;
        int32_t element;
        bool pieces;  // read with SQLGetData, in pieces when long
    } cases[] = {
        {SQL_VARCHAR, 40, 0, 21, DAMxferChars, 0, 41, false},
        {SQL_CHAR, 32699, 0, 21, DAMxferChars, 0, 32700, false},
        {SQL_VARCHAR, 32700, 0, 21, DAMxferChars, 0, 32701, true},
        {SQL_VARCHAR, 0, 0, 21, DAMxferChars, 0, 1, true},  // a size the driver does not know
        {SQL_WVARCHAR, 20, 0, 21, DAMxferChars, 0, 21, false},
        {SQL_LONGVARCHAR, 8190, 0, 21, DAMxferChars, 0, 8191, true},
        {-99, 1000, 0, 21, DAMxferChars, 0, 1001, true},
        {SQL_NUMERIC, 15, 2, 25, DAMxferDouble, 2, 8, false},
        {SQL_DOUBLE, 15, 0, 25, DAMxferDouble, 24, 8, false},
        {SQL_REAL, 7, 0, 25, DAMxferFloat, 24, 4, false},
        {SQL_BIGINT, 19, 0, 25, DAMxferDouble, 0, 8, false},
        {SQL_INTEGER, 10, 0, 26, DAMxferInt32, 0, 4, false},
        {SQL_SMALLINT, 5, 0, 26, DAMxferInt16, 0, 2, false},
        {SQL_TYPE_DATE, 10, 0, 23, DAMxferDateTime, 0, 12, false},
        {SQL_TYPE_TIME, 8, 0, 23, DAMxferDateTime, 0, 12, false},
        {SQL_TYPE_TIMESTAMP, 26, 6, 23, DAMxferDateTime, 0, 16, false},
        {SQL_VARBINARY, 100, 0, 28, DAMxferBytes, 0, 100, true},
        {-11, 36, 0, 28, DAMxferBytes, 0, 36, true},  // anything else is bytes
    };
    for (const kindCase& k : cases) {
        fakeodbc::current().columns = {{"C", k.sqlType, k.size, k.digits}};
        // The kinds follow from the column description alone, so no row is needed; the fetch below
        // meets the end at once.
        fakeodbc::current().rows = {};
        ASSERT_EQ(h->run(a, "SELECT c FROM t"), 0);
        DAMrowSet* set = h->results(a);
        ASSERT_NE(set, nullptr);
        const DAMcolumn& c = set->columns[0];
        EXPECT_EQ(c.hostType, k.hostType) << k.sqlType << "/" << k.size;
        EXPECT_EQ(c.transferType, k.transfer) << k.sqlType << "/" << k.size;
        EXPECT_EQ(c.scale, k.scale) << k.sqlType << "/" << k.size;
        EXPECT_EQ(c.elementSize, k.element) << k.sqlType << "/" << k.size;
        fakeodbc::log().clear();
        EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
        // The fetch call tells the two ways of reading apart: columns read with SQLGetData go
        // through SQLFetch, bound ones do not. The count matches whole call names, so
        // SQLFetchScroll does not add to it.
        EXPECT_EQ(fakeodbc::calls("SQLFetch").size(), k.pieces ? 1u : 0u) << k.sqlType << "/" << k.size;
    }
}

TEST_F(Calls, PastTheEndTheDriverIsNotAskedAgain)
{
    fakeodbc::current().columns = {{"N", SQL_INTEGER, 10}};
    fakeodbc::current().rows = {{"1"}};
    ASSERT_EQ(h->run(a, "SELECT n FROM t"), 0);
    ASSERT_NE(h->results(a), nullptr);
    EXPECT_EQ(h->fetch(a), 0);
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
    // Taken once the end has been reported; the two fetches after it must leave the count as it
    // is.
    size_t asked = fakeodbc::calls("SQLFetchScroll").size();
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
    EXPECT_EQ(fakeodbc::calls("SQLFetchScroll").size(), asked);
    // The columns are bound once for the statement.
    EXPECT_EQ(fakeodbc::calls("SQLBindCol"), lines{"SQLBindCol 1 c-16 size4"});
}

TEST_F(Calls, AScrollableCursorOnAVersion8ServerEndsWithItsOwnStatus)
{
    // The logon read the server's version "08.01.0000".
    ASSERT_EQ(h->command(a, "<SCROLLABLE_CURSOR> ON"), 0);
    // Attribute 6 is SQL_ATTR_CURSOR_TYPE and 3 is SQL_CURSOR_STATIC.
    EXPECT_EQ(fakeodbc::calls("SQLSetStmtAttr"), lines{"SQLSetStmtAttr 6 3"});
    fakeodbc::current().columns = {{"N", SQL_INTEGER, 10}};
    fakeodbc::current().rows = {{"1"}};
    ASSERT_EQ(h->run(a, "SELECT n FROM t"), 0);
    ASSERT_NE(h->results(a), nullptr);
    fakeodbc::log().clear();
    EXPECT_EQ(h->fetch(a, 4), 0);
    EXPECT_EQ(fakeodbc::log().back(), "SQLFetchScroll 4");  // previous
    // The special status comes once; the fetch after it gets the usual one.
    EXPECT_EQ(h->fetch(a), -9);
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
}

TEST_F(Calls, AutocommitChangesOnlyToAndFromGenericMode)
{
    // Returns just the attribute calls of this one change, so an empty list means the driver was
    // not told.
    auto modeCalls = [&](intptr_t mode) {
        fakeodbc::log().clear();
        EXPECT_EQ(h->send(a, eDAMmsgSetTransactionMode, mode), 0);
        return fakeodbc::calls("SQLSetConnectAttr");
    };
    // Logon has already switched autocommit on, and modes 2 and 1 both run with it. Mode 0 is the
    // one that needs it off, so a call is due when entering or leaving that mode.
    EXPECT_EQ(modeCalls(2), lines{});
    EXPECT_EQ(modeCalls(1), lines{});
    EXPECT_EQ(modeCalls(0), lines{"SQLSetConnectAttr 102 0"});
    EXPECT_EQ(modeCalls(2), lines{"SQLSetConnectAttr 102 1"});
    // A refused change keeps the old mode.
    fakeodbc::current().failAttribute = true;
    EXPECT_EQ(h->send(a, eDAMmsgSetTransactionMode, intptr_t(0)), -1);
    fakeodbc::current().failAttribute = false;
    // Had the refused change been remembered as mode 0, this request would find nothing to do and
    // the list would be empty.
    EXPECT_EQ(modeCalls(0), lines{"SQLSetConnectAttr 102 0"});
    // Logoff rolls back what generic mode left pending, then disconnects.
    fakeodbc::log().clear();
    ASSERT_EQ(h->send(a, eDAMmsgLogoff, 0), 0);
    // The whole log is compared, so the order counts and an extra call fails the test.
    EXPECT_EQ(fakeodbc::log(), (lines{"SQLEndTran rollback", "SQLDisconnect", "SQLFreeHandle 2"}));
}

TEST_F(Calls, LogonTakesTheUserAsTheSchema)
{
    damhost::host::session* b = h->open("B");
    fakeodbc::log().clear();
    ASSERT_EQ(h->logon(b, "db", "mixedCase", "pw"), 0);
    EXPECT_EQ(fakeodbc::calls("SQLConnect"), lines{"SQLConnect db mixedCase"});
    EXPECT_EQ(fakeodbc::calls("SQLSetConnectAttr"), lines{"SQLSetConnectAttr 102 1"});
    fakeodbc::log().clear();
    ASSERT_EQ(h->send(b, eDAMmsgGetTables, 0), 0);
    // A bare table name gets the logon's schema, while a qualified one brings its own. Both parts
    // are put in upper case, as the expected lines below show.
    ASSERT_EQ(h->send(b, eDAMmsgGetColumns, "orders"), 0);
    ASSERT_EQ(h->send(b, eDAMmsgGetColumns, "sales.orders"), 0);
    // With 2 in the record, the driver is asked with 1, SQL_INDEX_ALL, rather than for unique
    // indexes alone.
    int32_t all = 2;
    DAMindexesRecord r{"orders", &all};
    ASSERT_EQ(h->send(b, eDAMmsgGetIndexes, &r), 0);
    EXPECT_EQ(fakeodbc::calls("SQLTables"), lines{"SQLTables MIXEDCASE % TABLE"});
    EXPECT_EQ(fakeodbc::calls("SQLColumns"),
              (lines{"SQLColumns MIXEDCASE ORDERS %", "SQLColumns SALES ORDERS %"}));
    EXPECT_EQ(fakeodbc::calls("SQLStatistics"), lines{"SQLStatistics MIXEDCASE ORDERS 1"});
    // Without schema names the catalogs name none.
    ASSERT_EQ(h->command(b, "<USE_SCHEMANAMES> NO"), 0);
    fakeodbc::log().clear();
    ASSERT_EQ(h->send(b, eDAMmsgGetTables, 0), 0);
    ASSERT_EQ(h->send(b, eDAMmsgGetColumns, "orders"), 0);
    EXPECT_EQ(fakeodbc::calls("SQLTables"), lines{"SQLTables (none) % TABLE"});
    EXPECT_EQ(fakeodbc::calls("SQLColumns"), lines{"SQLColumns (none) ORDERS %"});
    // A failed logon answers -1, and code 9 says "OK" when the driver left no diagnostics.
    fakeodbc::current().connectFails = true;
    EXPECT_EQ(h->logon(b, "db", "x", "y"), -1);
    EXPECT_STREQ(h->status(b).errorText, "OK");
}

TEST_F(Calls, AListAtItsMaximumIsNotFilled)
{
    // Host services that report a full list: the item is found, and each numeric property reads 5
    // whichever one is asked for, so a count and a maximum read this way are equal.
    struct list {
        static int16_t services(int32_t code, intptr_t, intptr_t, intptr_t p3, intptr_t, intptr_t)
        {
            switch (code) {
            case CLIserviceFindItem: return 1;
            case CLIserviceColumnNames: std::strcpy(reinterpret_cast<char*>(p3), "a,b"); return 0;
            case CLIserviceNumericProperty: *reinterpret_cast<double*>(p3) = 5; return 0;
            default: return 0;
            }
        }
    };
    // A second host beside the fixture's, since the services are given at construction. Both write
    // to the same call log.
    damhost::host full(&sqlmain, &list::services);
    damhost::host::session* s = full.open("F");
    ASSERT_EQ(full.logon(s, "db", "u", "p"), 0);
    fakeodbc::log().clear();
    EXPECT_EQ(full.command(s, "<GET_DATASOURCES> names"), -1);
    // The refusal has to come before the driver is asked for its first data source.
    EXPECT_TRUE(fakeodbc::calls("SQLDataSources").empty());
}

}  // namespace
