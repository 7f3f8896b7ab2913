// The CLI module under the host's own SQL layer, against PostgreSQL: a session logs on to the
// module by name, statements are assembled with bound variables and executed by the session's
// cursor, and rows come back into lists through the host's buffers and type map, long values
// included, exactly as they went in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/strings.h"
#include "core/threadrec.h"
#include "dams/cli/hostservices.h"
#include "dams/cli/tests/hoststatement.h"
#include "dams/cli/tests/support.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "external/extcode.h"
#include "rows/qlist.h"
#include "sql/cursor.h"
#include "sql/errnums.h"
#include "sql/keywordrequests.h"
#include "sql/modules.h"
#include "sql/services.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/statement.h"
#include "values/fldval.h"

namespace {

// The text of a value of any type the tests read: a type other than fftChar is turned into
// characters first, so an integer 30 gives "30". The string is built from pointer and length, so a
// long value is taken whole whatever bytes it holds.
std::string textOf(fldval& v)
{
    // Works on a copy, because convToChar changes the value in place and v still belongs to the
    // list it was read from.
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

// Gives each test a started data manager, a folder of its own holding the module, and a session
// named A that is connected to the PostgreSQL server. The tests then only build statements with
// run() and read rows through cursor().
class HostCli : public ::testing::Test {
protected:
    // Null until SetUp has a server; TearDown takes null to mean that there is nothing to undo.
    pgtest::server* pg = nullptr;
    std::filesystem::path dir;
    qthreadrec record_{nullptr, nullptr};
    // Set only once DMstart has returned 0, so that TearDown stops the data manager only if it
    // started.
    bool dataStarted = false;
    SQLsession* a = nullptr;
    RECREF ctx;
    // The bind variables of the statements: s1 is given text, n1 numbers.
    const FVALREF s1 = FVALREF(105, 64), n1 = FVALREF(105, 1);

    void SetUp() override
    {
        CLI_NEED_SERVER(server);
        pg = server;
        // The thread slots point at a member of the fixture, so TearDown has to clear them before
        // the fixture is destroyed.
        THRVsetSlots(nullptr, &record_, nullptr);
        ASSERT_EQ(DMstart(), 0);
        dataStarted = true;
        const char* tmp = std::getenv("ZV_TEST_TMP");
        dir = std::filesystem::path(tmp ? tmp : "/tmp") /
              ("host." + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left the folder behind, and copy_file throws when its
        // target already exists.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "modules");
        // The file's name without its extension is the name SQLlogon is given below.
        std::filesystem::copy_file(clitest::modulePath(), dir / "modules" / "clidam.so");
        DAMsetModuleFolder((dir / "modules").string());
        SQLinitSessions();
        ASSERT_EQ(SQLselectSession(false, str255("A", STRtagOs), false, 0), 0);
        a = SQLglobals().SQLcurrentSession;
        ASSERT_EQ(SQLlogon(*a->connection, str255("clidam", STRtagOs)), 0);
        // The host is a data source name, not an address: the server's start wrote its entry to
        // the odbc.ini that ODBCINI points to.
        SQLsetHost(*a->connection, str255(pgtest::dataSource, STRtagOs));
        SQLsetUser(*a->connection, str255(pgtest::loginUser, STRtagOs));
        SQLsetPassword(*a->connection, str255(pgtest::loginPassword, STRtagOs));
        int error = 0;
        // The session is current only for the connect. Failure can show in the return value or in
        // error, so both are checked.
        SQLmakeCurrent(a, true);
        ASSERT_EQ(SQLconnect(a->connection, error, SQLkindLogon, 0), 0);
        SQLmakeCurrent(nullptr, false);
        ASSERT_EQ(error, 0);
    }
    void TearDown() override
    {
        if (!pg)
            return;
        // Sessions go first, while the data manager still runs and the module's file is still in
        // its folder.
        SQLfreeAllSessions();
        SQLclearNotifications();
        DAMsetModuleFolder("");
        if (dataStarted) {
            DMstop();
            THRVsetSlots(nullptr, nullptr, nullptr);
            DMdestroy();
        }
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // stays behind does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    sqlcursor& cursor() { return SQLcursorOf(*a); }

    int run(clitest::pieces parts) { return clitest::execute(*a, parts); }
    static void put(const FVALREF& ref, const std::string& text) { clitest::put(ref, text); }
    static void put(const FVALREF& ref, double value) { clitest::put(ref, value); }
    // The rows of a query as text, into a list of character columns.
    std::vector<std::vector<std::string>> rows(const char* query, int columns)
    {
        // Checks here are EXPECT, since ASSERT needs a function returning void; after a failure
        // the rows gathered so far are still returned.
        std::vector<std::vector<std::string>> out;
        EXPECT_EQ(run({{query, nullptr}}), 0) << query;
        std::vector<LSTcolumnDesc> desc(size_t(columns), LSTcolumnDesc{fftChar, 0, 1000000, 0});
        // newFromDef gets no count, so an entry of type 20 ends each definition.
        desc.push_back({20, 0, 0, 0});
        std::unique_ptr<qlist> list(qlist::newFromDef(desc.data()));
        EXPECT_EQ(cursor().setDestination(SQLkindIntoList, list.get()), 0);
        int error = 0;
        // Each successful fetch adds a row to the list. Any other result ends the loop, and the
        // check after it tells the normal end from an error halfway.
        while ((error = cursor().fetchRow(ctx)) == 0) {
        }
        EXPECT_EQ(error, SQLnoMoreRows);
        // Rows and columns of a list count from 1.
        for (int32_t r = 1; r <= list->rowCount(); ++r) {
            std::vector<std::string> line;
            for (int c = 1; c <= columns; ++c) {
                fldval* v = list->getColValRef(r, c, false);
                // A null is written as "(null)" to keep it apart from an empty string.
                line.push_back(v->isNull() ? "(null)" : textOf(*v));
            }
            out.push_back(line);
        }
        return out;
    }
};

using table = std::vector<std::vector<std::string>>;

TEST_F(HostCli, BoundValuesGoInAndComeBackUnchanged)
{
    ASSERT_EQ(run({{"DROP TABLE IF EXISTS \"HOSTPEOPLE\"", nullptr}}), 0);
    ASSERT_EQ(run({{"CREATE TABLE \"HOSTPEOPLE\" (\"NAME\" varchar(100), \"AGE\" integer)", nullptr}}), 0);
    // Values that would break or change the statement if they were pasted into its text: a quote,
    // a whole second statement, a semicolon, and the question mark ODBC uses as its parameter
    // marker.
    const std::vector<std::string> names = {"O'Neil", "x'); DROP TABLE \"HOSTPEOPLE\"; --", "semi;colon", "?"};
    int age = 30;
    for (const std::string& name : names) {
        put(s1, name);
        put(n1, age++);
        // A piece is text followed by the variable bound after it; nullptr means that none
        // follows.
        ASSERT_EQ(run({{"INSERT INTO \"HOSTPEOPLE\" VALUES (", &s1}, {", ", &n1}, {")", nullptr}}), 0) << name;
    }
    EXPECT_EQ(rows("SELECT \"NAME\", \"AGE\" FROM \"HOSTPEOPLE\" ORDER BY \"AGE\"", 2),
              (table{{"O'Neil", "30"}, {"x'); DROP TABLE \"HOSTPEOPLE\"; --", "31"}, {"semi;colon", "32"}, {"?", "33"}}));
    // Read through psql, past the module, to show what the server really stored. Ages start at 30,
    // so 31 is the second name. The schema is spelled out because only the login role has it in
    // its search path.
    EXPECT_EQ(pg->query("SELECT \"NAME\" FROM \"ZVTEST\".\"HOSTPEOPLE\" WHERE \"AGE\" = 31"),
              "x'); DROP TABLE \"HOSTPEOPLE\"; --");
    // A bound value selects its row.
    put(s1, "O'Neil");
    ASSERT_EQ(run({{"SELECT \"AGE\" FROM \"HOSTPEOPLE\" WHERE \"NAME\" = ", &s1}}), 0);
    const LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0}, {20, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    ASSERT_EQ(cursor().setDestination(SQLkindIntoList, list.get()), 0);
    ASSERT_EQ(cursor().fetchRow(ctx), 0);
    // The second fetch proves that exactly one row matched.
    EXPECT_EQ(cursor().fetchRow(ctx), SQLnoMoreRows);
    EXPECT_EQ(list->getColValRef(1, 1, false)->getLong(), 30);
}

TEST_F(HostCli, LongValuesTravelInPiecesBothWays)
{
    std::string big;
    // The repeating alphabet makes a lost or swapped piece likely to show in the comparison, which
    // a single repeated letter would not.
    for (int i = 0; i < 100000; ++i)
        big += char('a' + i % 26);
    ASSERT_EQ(run({{"DROP TABLE IF EXISTS \"NOTES\"", nullptr}}), 0);
    ASSERT_EQ(run({{"CREATE TABLE \"NOTES\" (\"BODY\" text, \"N\" integer)", nullptr}}), 0);
    // Longer than the host's character limit: sent at execution in the host's pieces.
    put(s1, big);
    ASSERT_EQ(run({{"INSERT INTO \"NOTES\" VALUES (", &s1}, {", 2)", nullptr}}), 0);
    // The server's own count checks the sending apart from the fetching that follows.
    EXPECT_EQ(pg->query("SELECT length(\"BODY\") FROM \"ZVTEST\".\"NOTES\""), "100000");
    table got = rows("SELECT \"BODY\", \"N\" FROM \"NOTES\"", 2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0].size(), big.size());
    EXPECT_EQ(got[0][0], big);
    // The column after the long value must still arrive intact.
    EXPECT_EQ(got[0][1], "2");
}

TEST_F(HostCli, NumbersDatesAndCountsArriveAsValues)
{
    ASSERT_EQ(run({{"DROP TABLE IF EXISTS \"MONEY\"", nullptr}}), 0);
    ASSERT_EQ(run({{"CREATE TABLE \"MONEY\" (\"AMOUNT\" numeric(15,2), \"AT\" timestamp, \"CODE\" smallint)",
                    nullptr}}),
              0);
    ASSERT_EQ(run({{"INSERT INTO \"MONEY\" VALUES (1234.56, '2001-02-03 04:05:06.789', 7)", nullptr}}), 0);
    // The window count adds a computed column without grouping the rows; with one row in the table
    // it is 1.
    ASSERT_EQ(run({{"SELECT \"AMOUNT\", \"AT\", \"CODE\", count(*) OVER () FROM \"MONEY\"", nullptr}}), 0);
    const LSTcolumnDesc columns[] = {{fftNumber, 2, 0, 0}, {fftDate, 4, 0, 0}, {fftInteger, 0, 0, 0},
                                     {fftNumber, 0, 0, 0}, {20, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    ASSERT_EQ(cursor().setDestination(SQLkindIntoList, list.get()), 0);
    ASSERT_EQ(cursor().fetchRow(ctx), 0);
    EXPECT_EQ(cursor().fetchRow(ctx), SQLnoMoreRows);
    EXPECT_DOUBLE_EQ(list->getColValRef(1, 1, false)->getNum(), 1234.56);
    fldval* at = list->getColValRef(1, 2, false);
    datestamptype stamp{};
    bool ok = false;
    at->getDate(stamp, 4, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(stamp.year, 2001);
    EXPECT_EQ(stamp.month, 2);
    EXPECT_EQ(stamp.day, 3);
    EXPECT_EQ(stamp.hour, 4);
    EXPECT_EQ(stamp.minute, 5);
    EXPECT_EQ(stamp.hundredths, 0);  // the fraction is dropped
    EXPECT_EQ(list->getColValRef(1, 3, false)->getLong(), 7);
    EXPECT_EQ(list->getColValRef(1, 4, false)->getLong(), 1);
}

// A component of the process registers the shared session block with the host's named values
// (service 47); the module, called back through the host's services, publishes the session's
// handles there and takes them back.
TEST_F(HostCli, BindingTheSessionFillsTheBlockAComponentRegistered)
{
    // The service table is shared by the process, so the old one is kept and put back at the end.
    // The checks of this test are all EXPECT, so a failed one does not skip that.
    const SQLservices before = SQLserviceTable();
    SQLservices with = before;
    with.externalService = EXTCODEserviceFor;
    SQLsetServices(with);
    uint8_t request[340] = {};
    // Fills the request by byte offset: the name from 1, a 16-bit mode at 262, the block's address
    // at 272. The name and its final zero must fit in the 261 bytes before the mode. The request
    // is cleared each time, so nothing of an earlier call remains.
    auto blockOp = [&](int16_t mode, void* block) {
        std::memset(request, 0, sizeof request);
        request[0] = 255;
        std::strcpy(reinterpret_cast<char*>(request + 1), CLI_SHARED_BLOCK_NAME);
        std::memcpy(request + 262, &mode, 2);
        std::memcpy(request + 272, &block, sizeof block);
        EXTCODEcallback(47, reinterpret_cast<intptr_t>(request), 0, 0, 0, 0);
    };
    EXPECT_NE(SQLperformRequest(ctx, "<BIND_SESSION>"), 0) << "no component has made the block";
    // The module writes into this local through the address registered next, so it must live until
    // the session is unbound.
    CLIsharedSession block{};
    blockOp(3, &block);
    EXPECT_EQ(SQLperformRequest(ctx, "<BIND_SESSION>"), 0);
    EXPECT_EQ(block.boundFlag, 1);
    EXPECT_EQ(block.boundNumber, 1);
    EXPECT_STREQ(block.sessionName, "A");
    EXPECT_NE(block.connection, nullptr);
    EXPECT_NE(block.environment, nullptr);
    EXPECT_EQ(SQLperformRequest(ctx, "<UNBIND_SESSION>"), 0);
    EXPECT_EQ(block.boundFlag, 0);
    EXPECT_EQ(block.connection, nullptr);
    EXPECT_EQ(block.sessionName[0], 0);
    // Bound again, the logoff unbinds it.
    EXPECT_EQ(SQLperformRequest(ctx, "<BIND_SESSION>"), 0);
    // The number counts bindings and outlives an unbind, while the flag, the connection and the
    // name are cleared by it.
    EXPECT_EQ(block.boundNumber, 2);
    // SQLlogoff is not told which session to end, so the session is made current around it.
    SQLmakeCurrent(a, true);
    SQLlogoff(SQLscopeConnection, false);
    SQLmakeCurrent(nullptr, false);
    EXPECT_EQ(block.boundFlag, 0);
    blockOp(4, nullptr);
    SQLsetServices(before);
}

}  // namespace
