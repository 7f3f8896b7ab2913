// The CLI module against a real PostgreSQL server, through unixODBC and the PostgreSQL driver:
// logon and its diagnostics, parameters of every kind (long ones sent at execution), results of
// every kind (long ones read in pieces), the end of a result, catalogs, keyword commands and
// transactions. Rows the module writes are read back with psql.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dams/cli/tests/damhost.h"
#include "dams/cli/tests/support.h"

namespace {

using damhost::row;
using rows = std::vector<row>;

// The host's external-code services, as a test sets them up: one list with two columns, and
// the shared session block.
struct fakeServices {
    int16_t list = 11, nameColumn = 12, textColumn = 13;
    double lineCount = 0, lineMax = 100;
    std::vector<std::pair<std::string, std::string>> lines;  // the list's lines
    bool refuseLines = false;
    bool hasBlock = true;
    CLIsharedSession block{};
    int blockWrites = 0;
    int typeMapCalls = 0;
    std::vector<intptr_t> released;
};
fakeServices* services = nullptr;

std::string prefixed(intptr_t p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::string(reinterpret_cast<const char*>(b + 1), b[0]);
}

int16_t hostServices(int32_t code, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4, intptr_t p5)
{
    fakeServices& f = *services;
    switch (code) {
    case CLIserviceFindItem: {
        std::string name = prefixed(p1);
        return name == "sources" ? f.list : name == "dsn" ? f.nameColumn : name == "note" ? f.textColumn : 0;
    }
    case CLIserviceColumnNames:
        EXPECT_EQ(p2, 255);
        std::strcpy(reinterpret_cast<char*>(p3), p1 == f.list ? "dsn,note,third" : "");
        return 0;
    case CLIserviceNumericProperty:
        *reinterpret_cast<double*>(p3) = prefixed(p2) == "$linecount" ? f.lineCount : f.lineMax;
        return 0;
    case CLIserviceAddLine:
        EXPECT_EQ(p1, 1);
        EXPECT_EQ(p2, f.list);
        if (f.refuseLines)
            return 0;
        f.lines.emplace_back();
        return 1;
    case CLIserviceSetListCell: {
        EXPECT_EQ(p4, CLIcellText);
        if (p1 != f.list || p2 < 1 || size_t(p2) > f.lines.size())
            return 0;
        auto& line = f.lines[size_t(p2 - 1)];
        (p3 == f.nameColumn ? line.first : line.second) = reinterpret_cast<const char*>(p5);
        return 0;
    }
    case CLIserviceRelease: f.released.push_back(p1); return 0;
    case CLIserviceSharedBlock: {
        auto* r = reinterpret_cast<uint8_t*>(p1);
        EXPECT_EQ(r[0], 255);
        int16_t mode = 0, found = 0;
        std::memcpy(&mode, r + 262, 2);
        if (std::string(reinterpret_cast<const char*>(r + 1)) != CLI_SHARED_BLOCK_NAME || !f.hasBlock)
            return 0;
        if (mode == CLIblockRead) {
            void* block = &f.block;
            std::memcpy(r + 272, &block, sizeof block);
            found = 1;
        } else {
            ++f.blockWrites;
        }
        std::memcpy(r + 332, &found, 2);
        return 0;
    }
    default: return 0;
    }
}

int32_t typeMapProc()
{
    ++services->typeMapCalls;
    return 0;
}

class Cli : public ::testing::Test {
protected:
    pgtest::server* pg = nullptr;
    fakeServices fake;
    std::unique_ptr<damhost::host> h;
    damhost::host::session* a = nullptr;

    void SetUp() override
    {
        CLI_NEED_SERVER(server);
        pg = server;
        services = &fake;
        h = std::make_unique<damhost::host>(clitest::modulePath(), hostServices, typeMapProc);
        ASSERT_TRUE(h->ready());
        a = h->open("A");
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(h->logon(a, pgtest::dataSource, pgtest::loginUser, pgtest::loginPassword), 0) << h->error(a);
    }
    void TearDown() override
    {
        h.reset();
        services = nullptr;
    }

    // Runs a statement that must succeed.
    void ok(const std::string& sql, DAMrowSet* set = nullptr)
    {
        ASSERT_EQ(h->run(a, sql, set), 0) << sql << ": " << h->error(a);
    }
    rows select(const std::string& sql, DAMrowSet* set = nullptr)
    {
        EXPECT_EQ(h->run(a, sql, set), 0) << sql << ": " << h->error(a);
        int32_t end = 0;
        rows out = h->rows(a, &end);
        EXPECT_EQ(end, DAMstatusNoResultSet) << h->error(a);
        return out;
    }
    // A table of the login's schema, made anew.
    void table(const std::string& name, const std::string& columns)
    {
        ok("DROP TABLE IF EXISTS \"ZVTEST\".\"" + name + "\"");
        ok("CREATE TABLE \"ZVTEST\".\"" + name + "\" (" + columns + ")");
    }
};

std::string letters(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char('a' + i % 26);
    return s;
}

TEST(CliModule, AnswersThatNeedNoServer)
{
#ifndef ZV_CLIDAM
    GTEST_SKIP() << "the CLI module is not built: unixODBC's headers (package unixodbc-dev) were not found";
#endif
    damhost::host h(clitest::modulePath());
    ASSERT_TRUE(h.ready());
    damhost::host::session* s = h.open("A");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(h.send(s, eDAMmsgGetVersion, 0), 4);
    EXPECT_EQ(h.send(s, eDAMmsgCapability, 0), 0);
    EXPECT_EQ(h.send(s, eDAMmsgReserved30, 0), -1);
    EXPECT_EQ(h.send(s, 77, 0), -1);
    // The information row answers 0 and leaves its record alone.
    DAMinfoRowRecord info{};
    int32_t length = 5;
    info.length = &length;
    info.keyword = "<ANY>";
    std::strcpy(info.answer, "untouched");
    EXPECT_EQ(h.send(s, eDAMmsgGetInfoRow, &info), 0);
    EXPECT_STREQ(info.answer, "untouched");
    EXPECT_EQ(length, 5);

    // The server texts for CREATE TABLE and the placeholder.
    const std::pair<int16_t, const char*> texts[] = {{1, " "}, {2, "NOT NULL"}, {3, "?"}};
    for (const auto& [kind, text] : texts) {
        char buffer[DAM_SERVER_INFO_SIZE] = {};
        DAMserverInfoRecord r{kind, buffer};
        EXPECT_EQ(h.send(s, eDAMmsgGetServerInfo, &r), 0);
        EXPECT_STREQ(buffer, text);
    }
    char buffer[DAM_SERVER_INFO_SIZE] = {};
    DAMserverInfoRecord other{4, buffer};
    EXPECT_EQ(h.send(s, eDAMmsgGetServerInfo, &other), -1);

    // Before any logon the state is "OK", with the module's version text.
    DAMstatusRecord& st = h.status(s);
    EXPECT_STREQ(st.errorText, "OK");
    EXPECT_STREQ(st.moduleText, "Windows DB2 UDB V ? ? ?");
    EXPECT_EQ(st.nativeError, 0);

    // Type names for CREATE TABLE, with the blob size of a session that has none.
    struct typeCase {
        int16_t type, subtype;
        int32_t length;
        const char* text;
    } cases[] = {
        {21, 0, 3999, "VARCHAR(3999)"}, {21, 0, 4000, "LONG VARCHAR"}, {21, 0, 32699, "LONG VARCHAR"},
        {21, 0, 32700, "CLOB(32700)"},  {22, 0, 0, "CHAR(3)"},         {23, 1, 0, "DATE"},
        {23, 10, 0, "DATE"},            {23, 6, 0, "TIME"},            {23, 4, 0, "TIMESTAMP"},
        {24, 0, 0, "INTEGER"},          {26, 32, 0, "SMALLINT"},       {25, 0, 0, "DOUBLE"},
        {28, 0, 0, "BLOB(65535)"},      {30, 0, 0, "BLOB(65535)"},
    };
    for (const typeCase& t : cases)
        EXPECT_EQ(h.typeName(s, t.type, t.subtype, t.length), t.text) << t.type << "/" << t.subtype << "/" << t.length;
    DAMtypeRecord t{28, 0, 0};
    char name[256] = {};
    DAMtypeNameRecord r{&t, name};
    EXPECT_EQ(h.send(nullptr, eDAMmsgGetTypeName, &r), 0);
    EXPECT_STREQ(name, "BLOB(65535)");

    // A session name longer than the connection keeps is refused, never cut or overflowed.
    EXPECT_EQ(h.open(std::string(24, 'N')), nullptr);
    EXPECT_NE(h.open(std::string(23, 'N')), nullptr);
}

TEST_F(Cli, LogonFailsWithTheDriversDiagnosticsAndNeverShowsThePassword)
{
    damhost::host::session* b = h->open("B");
    const char* wrong = "Wr0ng;pass'word";
    EXPECT_EQ(h->logon(b, pgtest::dataSource, pgtest::loginUser, wrong), -1);
    DAMstatusRecord& st = h->status(b);
    std::string text = st.errorText;
    EXPECT_NE(text.find("password authentication failed"), std::string::npos) << text;
    EXPECT_STREQ(st.moduleText, "Windows DB2 UDB V ? ? ?");
    // The text stays for a second look; it names neither password.
    EXPECT_EQ(h->error(b), text);
    EXPECT_EQ(text.find(wrong), std::string::npos);
    EXPECT_EQ(text.find(pgtest::loginPassword), std::string::npos);

    // An unknown data source: the driver manager's own diagnostics.
    EXPECT_EQ(h->logon(b, "nosuchsource", pgtest::loginUser, wrong), -1);
    EXPECT_NE(h->error(b).find("not found"), std::string::npos) << h->error(b);

    // The same session logs on once the password is right, and the type map was asked for.
    int before = fake.typeMapCalls;
    EXPECT_EQ(h->logon(b, pgtest::dataSource, pgtest::loginUser, pgtest::loginPassword), 0);
    EXPECT_EQ(fake.typeMapCalls, before + 1);
    EXPECT_EQ(h->error(b), "OK");

    // Neither password reached the server's log, and the statements' values did.
    ok("SELECT 'marker-of-the-log'");
    h->rows(a);
    std::string log = pg->serverLog();
    EXPECT_NE(log.find("marker-of-the-log"), std::string::npos);
    EXPECT_EQ(log.find(wrong), std::string::npos);
    EXPECT_EQ(log.find(pgtest::loginPassword), std::string::npos);
    // Nor the driver's own log.
    for (const std::string& file : pgtest::server::driverLogs()) {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        EXPECT_EQ(all.str().find(wrong), std::string::npos) << file;
        EXPECT_EQ(all.str().find(pgtest::loginPassword), std::string::npos) << file;
    }
}

TEST_F(Cli, TheUpperCasedUserNameIsTheSchemaOfCatalogs)
{
    table("PEOPLE", "\"NAME\" varchar(40) NOT NULL, \"AGE\" integer, \"NOTE\" varchar(200)");
    ok("DROP VIEW IF EXISTS \"ZVTEST\".\"ADULTS\"");
    ok("CREATE VIEW \"ZVTEST\".\"ADULTS\" AS SELECT \"NAME\" FROM \"ZVTEST\".\"PEOPLE\" WHERE \"AGE\" >= 18");
    // A table of the same name in another schema stays out.
    ok("DROP TABLE IF EXISTS public.\"PEOPLE\"");
    ok("CREATE TABLE public.\"PEOPLE\" (x integer)");

    ASSERT_EQ(h->send(a, eDAMmsgGetTables, 0), 0) << h->error(a);
    rows t = h->rows(a);
    EXPECT_NE(std::find(t.begin(), t.end(), row{"PEOPLE", "ZVTEST"}), t.end());
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const row& r) { return r[1] != "ZVTEST"; }), 0);
    EXPECT_EQ(std::find(t.begin(), t.end(), row{"ADULTS", "ZVTEST"}), t.end());
    ASSERT_EQ(h->send(a, eDAMmsgGetViews, 0), 0) << h->error(a);
    EXPECT_EQ(h->rows(a), (rows{{"ADULTS", "ZVTEST"}}));

    // Columns: name, the type's text number, size, places, the nullable text number, "UU", comment.
    const rows expected = {{"NAME", "#8760", "40", "(null)", "#8757", "UU", ""},
                           {"AGE", "#8776", "10", "0", "#8756", "UU", ""},
                           {"NOTE", "#8760", "200", "(null)", "#8756", "UU", ""}};
    for (const char* name : {"people", "zvtest.people", "ZVTEST.PEOPLE"}) {
        ASSERT_EQ(h->send(a, eDAMmsgGetColumns, name), 0) << name << ": " << h->error(a);
        rows c = h->rows(a);
        // The driver reports the places of an integer as 0 or as none, and no comment as empty.
        for (row& r : c) {
            if (r[0] == "AGE" && r[3] == "(null)")
                r[3] = "0";
            if (r[6] == "(null)")
                r[6] = "";
        }
        EXPECT_EQ(c, expected) << name;
    }
    // A schema without the table: no rows.
    ASSERT_EQ(h->send(a, eDAMmsgGetColumns, "public.nosuch"), 0);
    EXPECT_TRUE(h->rows(a).empty());

    // Without schema names the catalogs name no schema (the recording tests show the calls): the
    // driver takes the tables the login sees by its search path.
    ASSERT_EQ(h->command(a, "<USE_SCHEMANAMES> NO"), 0);
    ASSERT_EQ(h->send(a, eDAMmsgGetTables, 0), 0);
    t = h->rows(a);
    EXPECT_NE(std::find(t.begin(), t.end(), row{"PEOPLE", "ZVTEST"}), t.end()) << ::testing::PrintToString(t);
    std::string reply;
    EXPECT_EQ(h->command(a, "<USE_SCHEMANAMES> yes", &reply), -1);
    EXPECT_EQ(reply, "Invalid parameter!");
}

TEST_F(Cli, IndexCatalogsOfEachKind)
{
    table("PARTS", "\"ID\" integer NOT NULL, \"CODE\" varchar(10), \"SHELF\" integer, \"BIN\" integer");
    ok("CREATE UNIQUE INDEX \"PARTS_ID\" ON \"ZVTEST\".\"PARTS\" (\"ID\")");
    ok("CREATE INDEX \"PARTS_PLACE\" ON \"ZVTEST\".\"PARTS\" (\"SHELF\", \"BIN\")");
    auto indexes = [&](int32_t kind) {
        DAMindexesRecord r{"parts", &kind};
        EXPECT_EQ(h->send(a, eDAMmsgGetIndexes, &r), 0) << h->error(a);
        rows out = h->rows(a);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(indexes(0), (rows{{"ID", "PARTS_ID", "1"}}));
    EXPECT_EQ(indexes(1), (rows{{"BIN", "PARTS_PLACE", "2"}, {"SHELF", "PARTS_PLACE", "1"}}));
    EXPECT_EQ(indexes(2), (rows{{"BIN", "PARTS_PLACE", "2"}, {"ID", "PARTS_ID", "1"}, {"SHELF", "PARTS_PLACE", "1"}}));
    int32_t bad = 3;
    DAMindexesRecord r{"parts", &bad};
    EXPECT_EQ(h->send(a, eDAMmsgGetIndexes, &r), -1);
}

TEST_F(Cli, CharacterParametersOfEverySizeRoundTrip)
{
    table("TEXTS", "\"N\" integer, \"BODY\" text");
    // 3999 bytes go as VARCHAR, 4000 as LONG VARCHAR, 32700 as CLOB (the calls' types are checked
    // by the recording tests); each must arrive whole, bound or sent at execution in pieces.
    struct sizeCase {
        size_t size;
        int32_t piece;
    } cases[] = {{0, 0}, {3999, 0}, {4000, 0}, {32700, 0}, {32700, 1000}, {100000, 32767}, {5, 5}, {0, 64}};
    int n = 0;
    for (const sizeCase& k : cases) {
        damhost::parameters p;
        std::string body = letters(k.size);
        p.integer(++n).text(body, k.piece);
        ok("INSERT INTO \"TEXTS\" VALUES (?, ?)", p.set());
        if (k.piece > 0) {  // pieces until one is shorter than asked
            EXPECT_EQ(p.source(1).calls, int(k.size / size_t(k.piece)) + 1) << k.size;
        }
        EXPECT_EQ(pg->query("SELECT length(\"BODY\"), md5(\"BODY\") = md5('" + body + "') FROM \"ZVTEST\".\"TEXTS\" "
                            "WHERE \"N\" = " + std::to_string(n)),
                  std::to_string(k.size) + "|t")
            << k.size << " in pieces of " << k.piece;
    }
    // Read back through the module: long values come in pieces, whole.
    rows got = select("SELECT \"N\", \"BODY\" FROM \"TEXTS\" ORDER BY \"N\"");
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i][1], letters(cases[i].size)) << i;
}

TEST_F(Cli, ValuesAreBoundNeverSpliced)
{
    table("PEOPLE2", "\"NAME\" varchar(100), \"AGE\" integer");
    const std::string names[] = {"O'Neil", "x'); DROP TABLE \"ZVTEST\".\"PEOPLE2\"; --", "semi;colon 'and' quote",
                                 "?", "\\ backslash"};
    int age = 30;
    for (const std::string& name : names) {
        damhost::parameters p;
        p.text(name, 0, 100).integer(age++);
        ok("INSERT INTO \"PEOPLE2\" VALUES (?, ?)", p.set());
    }
    EXPECT_EQ(pg->query("SELECT count(*) FROM \"ZVTEST\".\"PEOPLE2\""), "5");
    damhost::parameters key;
    key.text("x'); DROP TABLE \"ZVTEST\".\"PEOPLE2\"; --");
    EXPECT_EQ(select("SELECT \"AGE\" FROM \"PEOPLE2\" WHERE \"NAME\" = ?", key.set()), (rows{{"31"}}));
    rows all = select("SELECT \"NAME\" FROM \"PEOPLE2\" ORDER BY \"AGE\"");
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(all[i][0], names[i]);
}

TEST_F(Cli, ScalarParametersAndResultsKeepTheirValues)
{
    table("KINDS", "\"I\" integer, \"S\" smallint, \"B\" bigint, \"D\" numeric(15,2), \"F\" double precision, "
                   "\"R\" real, \"DAY\" date, \"AT\" time, \"TS\" timestamp, \"OK\" boolean, \"BIN\" bytea");
    DAMdateStamp day{2024, 2, 29, 0, 0, 0, 0, 1, 0, 0, 0};
    DAMdateStamp at{0, 0, 0, 13, 45, 7, 0, 0, 1, 1, 0};
    DAMdateStamp ts{1999, 12, 31, 23, 59, 58, 47, 1, 1, 1, 1};
    std::string bytes("\x00\x01\xFF'\\;x", 7);
    damhost::parameters p;
    p.integer(-7).integer(12).number(9007199254740.0).number(1234.56).number(0.1).number(2.5);
    p.stamp(day, DAMxferDate).stamp(at, DAMxferTime).stamp(ts).boolean(true).binary(bytes, 4);
    ok("INSERT INTO \"KINDS\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", p.set());
    EXPECT_EQ(pg->query("SELECT \"I\", \"S\", \"B\", \"D\", \"F\", \"R\", \"DAY\", \"AT\", \"TS\", \"OK\", "
                        "encode(\"BIN\", 'hex') FROM \"ZVTEST\".\"KINDS\""),
              "-7|12|9007199254740|1234.56|0.1|2.5|2024-02-29|13:45:07|1999-12-31 23:59:58.47|t|0001ff275c3b78");
    damhost::parameters nulls;
    for (int i = 0; i < 11; ++i)
        nulls.null(i == 0 ? 26 : 21);
    ok("INSERT INTO \"KINDS\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", nulls.set());
    EXPECT_EQ(pg->query("SELECT count(*) FROM \"ZVTEST\".\"KINDS\" WHERE \"I\" IS NULL AND \"TS\" IS NULL "
                        "AND \"BIN\" IS NULL"),
              "1");

    // Read back: NUMERIC as an 8-byte real with its places, the timestamp as a stamp whose
    // fraction is dropped, bigint as a number, bytea in pieces.
    ASSERT_EQ(h->run(a, "SELECT * FROM \"KINDS\" ORDER BY \"I\" NULLS LAST"), 0);
    DAMrowSet* set = h->results(a);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->columnCount, 11);
    const std::pair<int16_t, int16_t> kinds[] = {{26, DAMxferInt32}, {26, DAMxferInt16},    {25, DAMxferDouble},
                                                 {25, DAMxferDouble}, {25, DAMxferDouble},   {25, DAMxferFloat},
                                                 {23, DAMxferDateTime}, {23, DAMxferDateTime}, {23, DAMxferDateTime}};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(set->columns[i].hostType, kinds[i].first) << i;
        EXPECT_EQ(set->columns[i].transferType, kinds[i].second) << i;
    }
    EXPECT_EQ(set->columns[3].scale, 2);
    EXPECT_EQ(set->columns[10].hostType, 28);
    ASSERT_EQ(h->fetch(a), 0) << h->error(a);
    row first;
    for (int i = 0; i < 11; ++i)
        first.push_back(h->cell(a, set, i));
    EXPECT_EQ(first, (row{"-7", "12", "9007199254740", "1234.56", "0.1", "2.5", "2024-02-29 00:00:00.00 1000",
                          "0000-00-00 13:45:07.00 0110", "1999-12-31 23:59:58.00 1110",
                          first[9] /* the driver's own text of a boolean */, bytes}));
    EXPECT_TRUE(first[9] == "1" || first[9] == "t" || first[9] == "true") << first[9];
    ASSERT_EQ(h->fetch(a), 0);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(h->cell(a, set, i), "(null)") << i;
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);

    // count(*) of the server is a bigint: a number, not bytes.
    EXPECT_EQ(select("SELECT count(*) FROM \"KINDS\""), (rows{{"2"}}));
}

TEST_F(Cli, TheEndOfAResultAndScrollRetries)
{
    table("FEW", "\"N\" integer");
    ok("INSERT INTO \"FEW\" VALUES (1), (2)");
    ASSERT_EQ(h->run(a, "SELECT \"N\" FROM \"FEW\" ORDER BY \"N\""), 0);
    DAMrowSet* set = h->results(a);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(h->fetch(a), 0);
    // While rows are left the state record says so.
    DAMstatusRecord& during = h->status(a);
    EXPECT_EQ(during.rows, 1);
    EXPECT_EQ(during.moduleFlag, 1);
    EXPECT_EQ(h->fetch(a), 0);
    EXPECT_EQ(h->cell(a, set, 0), "2");
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
    EXPECT_EQ(set->rowsHeld, 0);
    // The state record: two rows fetched, nothing left.
    DAMstatusRecord& st = h->status(a);
    EXPECT_EQ(st.rows, 2);
    EXPECT_EQ(st.state, 1);
    EXPECT_EQ(st.moduleFlag, 0);

    // A scrollable cursor with retry limit 2: at the end -1 twice, then -5.
    ASSERT_EQ(h->command(a, "<SCROLLABLE_CURSOR> ON 2"), 0) << h->error(a);
    ASSERT_EQ(h->run(a, "SELECT \"N\" FROM \"FEW\" ORDER BY \"N\""), 0) << h->error(a);
    set = h->results(a);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(h->fetch(a, 2), 0);  // last
    EXPECT_EQ(h->cell(a, set, 0), "2");
    EXPECT_EQ(h->fetch(a, 3), 0);  // first
    EXPECT_EQ(h->cell(a, set, 0), "1");
    EXPECT_EQ(h->fetch(a), 0);
    EXPECT_EQ(h->fetch(a), -1);
    EXPECT_EQ(set->rowsHeld, 0);
    EXPECT_EQ(h->fetch(a), -1);
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
    DAMstatusRecord& open = h->status(a);
    EXPECT_EQ(open.rows, 3);  // last, first and next each delivered one

    // "ON 9": the limit is 1.
    ASSERT_EQ(h->command(a, "<SCROLLABLE_CURSOR> ON 9"), 0);
    ASSERT_EQ(h->run(a, "SELECT \"N\" FROM \"FEW\" WHERE \"N\" = 1"), 0);
    ASSERT_NE(h->results(a), nullptr);
    EXPECT_EQ(h->fetch(a), 0);
    EXPECT_EQ(h->fetch(a), -1);
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
    ASSERT_EQ(h->command(a, "<SCROLLABLE_CURSOR> OFF"), 0);
    ASSERT_EQ(h->run(a, "SELECT \"N\" FROM \"FEW\" WHERE \"N\" = 1"), 0);
    ASSERT_NE(h->results(a), nullptr);
    EXPECT_EQ(h->fetch(a), 0);
    EXPECT_EQ(h->fetch(a), DAMstatusNoResultSet);
    std::string reply;
    EXPECT_EQ(h->command(a, "<SCROLLABLE_CURSOR> SIDEWAYS", &reply), -1);
    EXPECT_EQ(reply, "Invalid parameter!");
}

TEST_F(Cli, AStatementExecutedAgainBindsItsColumnsAgain)
{
    table("AGAIN", "\"K\" integer, \"V\" varchar(20)");
    ok("INSERT INTO \"AGAIN\" VALUES (1, 'one'), (2, 'two'), (3, 'three')");
    ASSERT_EQ(h->prepare(a, "SELECT \"V\" FROM \"AGAIN\" WHERE \"K\" >= ? ORDER BY \"K\""), 0);
    for (int k : {2, 1, 3}) {
        damhost::parameters p;
        p.integer(k);
        ASSERT_EQ(h->execute(a, p.set()), 0) << h->error(a);
        // Each execution's description brings new buffers; the rows must land in them.
        rows got = h->rows(a);
        rows expected;
        for (int i = k; i <= 3; ++i)
            expected.push_back({i == 1 ? "one" : i == 2 ? "two" : "three"});
        EXPECT_EQ(got, expected) << k;
    }
    // A new statement after a result half read.
    ASSERT_EQ(h->run(a, "SELECT \"K\", \"V\" FROM \"AGAIN\""), 0);
    ASSERT_NE(h->results(a), nullptr);
    ASSERT_EQ(h->fetch(a), 0);
    EXPECT_EQ(select("SELECT \"V\" FROM \"AGAIN\" WHERE \"K\" = 3"), (rows{{"three"}}));
    // Rows affected by a statement without a result.
    ok("UPDATE \"AGAIN\" SET \"V\" = 'x' WHERE \"K\" < 3");
    DAMstatusRecord& st = h->status(a);
    EXPECT_EQ(st.secondCount, 2);
    EXPECT_EQ(st.rows, 0);
    EXPECT_EQ(st.state, 0);
    DAMresultsRecord none{nullptr, nullptr, 1};
    EXPECT_EQ(h->send(a, eDAMmsgGetResultInfo, &none), 0);
    EXPECT_EQ(none.rowSet, nullptr);
}

TEST_F(Cli, DescribeNamesEachColumnToTheHostsProcedure)
{
    table("DESCRIBED", "\"NAME\" varchar(30) NOT NULL, \"PRICE\" numeric(9,3), \"AT\" date, \"BODY\" text");
    static std::vector<std::string> seen;
    seen.clear();
    DAMhostDescribeRowFn proc = [](int32_t column, const DAMdescribeRecord* r) -> int16_t {
        seen.push_back(std::to_string(column) + " " + r->name + " #" + std::to_string(r->typeText) + " " +
                       std::to_string(r->length) + " " + std::to_string(r->scale) + " " + std::to_string(r->nullable));
        return 0;
    };
    ASSERT_EQ(h->prepare(a, "SELECT * FROM \"DESCRIBED\""), 0);
    ASSERT_EQ(h->send(a, eDAMmsgDescribe, reinterpret_cast<intptr_t>(proc)), 0) << h->error(a);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "1 NAME #8760 30 0 0");
    EXPECT_EQ(seen[1], "2 PRICE #8762 9 3 1");
    EXPECT_EQ(seen[2].substr(0, 13), "3 AT #8764 10");
    EXPECT_EQ(seen[3].substr(0, 12), "4 BODY #8760");
    // The described statement still runs.
    ASSERT_EQ(h->execute(a), 0);
    EXPECT_TRUE(h->rows(a).empty());
}

TEST_F(Cli, ServerErrorsComeWithTheirDiagnostics)
{
    EXPECT_EQ(h->run(a, "SELECT * FROM \"NOSUCHTABLE\""), -1);
    std::string text = h->error(a);
    EXPECT_NE(text.find("NOSUCHTABLE"), std::string::npos) << text;
    // The next message clears the error area.
    ok("SELECT 1");
    EXPECT_EQ(h->error(a), "OK");
    // Executing before anything was prepared.
    damhost::host::session* b = h->open("B");
    ASSERT_EQ(h->logon(b, pgtest::dataSource, pgtest::loginUser, pgtest::loginPassword), 0);
    EXPECT_EQ(h->execute(b), -1);
    EXPECT_EQ(h->fetch(b), -1);
}

TEST_F(Cli, TransactionsByMode)
{
    table("LEDGER", "\"N\" integer");
    auto count = [&] { return pg->query("SELECT count(*) FROM \"ZVTEST\".\"LEDGER\""); };
    // Generic mode: nothing is kept until committed.
    ASSERT_EQ(h->send(a, eDAMmsgSetTransactionMode, intptr_t(0)), 0);
    ok("INSERT INTO \"LEDGER\" VALUES (1)");
    EXPECT_EQ(count(), "0");
    ASSERT_EQ(h->send(a, eDAMmsgRollback, 0), 0);
    ok("INSERT INTO \"LEDGER\" VALUES (2)");
    ASSERT_EQ(h->send(a, eDAMmsgCommit, 0), 0);
    EXPECT_EQ(count(), "1");
    // Logoff in generic mode rolls back what was not committed.
    ok("INSERT INTO \"LEDGER\" VALUES (3)");
    ASSERT_EQ(h->send(a, eDAMmsgLogoff, 0), 0);
    EXPECT_EQ(count(), "1");
    EXPECT_EQ(h->send(a, eDAMmsgCommit, 0), -1);  // not logged on
    ASSERT_EQ(h->logon(a, pgtest::dataSource, pgtest::loginUser, pgtest::loginPassword), 0);
    // After a logon the mode is automatic again: every statement is kept at once.
    ok("INSERT INTO \"LEDGER\" VALUES (4)");
    EXPECT_EQ(count(), "2");
    // Server mode leaves committing to the server: commit and rollback do nothing.
    ASSERT_EQ(h->send(a, eDAMmsgSetTransactionMode, intptr_t(2)), 0);
    ok("INSERT INTO \"LEDGER\" VALUES (5)");
    EXPECT_EQ(h->send(a, eDAMmsgRollback, 0), 0);
    EXPECT_EQ(count(), "3");
    EXPECT_EQ(h->send(a, eDAMmsgSetTransactionMode, intptr_t(7)), -1);
    // Changing the mode commits what is pending.
    ASSERT_EQ(h->send(a, eDAMmsgSetTransactionMode, intptr_t(0)), 0);
    ok("INSERT INTO \"LEDGER\" VALUES (6)");
    ASSERT_EQ(h->send(a, eDAMmsgSetTransactionMode, intptr_t(1)), 0);
    EXPECT_EQ(count(), "4");
}

TEST_F(Cli, CursorsShareTheirLogon)
{
    table("SHARED", "\"N\" integer");
    damhost::host::session* b = h->open("B", a);
    ASSERT_NE(b, nullptr);
    // The second cursor runs on the same login without a logon of its own, while the first
    // one's result is open.
    ok("INSERT INTO \"SHARED\" VALUES (1), (2)");
    ASSERT_EQ(h->run(a, "SELECT \"N\" FROM \"SHARED\" ORDER BY \"N\""), 0);
    DAMrowSet* set = h->results(a);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(h->fetch(a), 0);
    ASSERT_EQ(h->run(b, "INSERT INTO \"SHARED\" VALUES (3)"), 0) << h->error(b);
    EXPECT_EQ(h->rows(b).size(), 0u);
    ASSERT_EQ(h->fetch(a), 0);
    EXPECT_EQ(h->cell(a, set, 0), "2");
    // A logoff through one cursor ends the other's statement too: its handle went with the
    // connection, so the next fetch is refused instead of reaching a freed handle.
    ASSERT_EQ(h->run(a, "SELECT \"N\" FROM \"SHARED\""), 0);
    ASSERT_NE(h->results(a), nullptr);
    ASSERT_EQ(h->send(b, eDAMmsgLogoff, 0), 0);
    EXPECT_EQ(h->fetch(a), -1);
    EXPECT_EQ(h->run(b, "SELECT 1"), -1);
    // A logon through either brings both back.
    ASSERT_EQ(h->logon(a, pgtest::dataSource, pgtest::loginUser, pgtest::loginPassword), 0);
    ASSERT_EQ(h->run(b, "SELECT count(*) FROM \"SHARED\""), 0) << h->error(b);
    EXPECT_EQ(h->rows(b), (rows{{"3"}}));
    // Deleting one cursor leaves the login to the other; deleting the last logs off.
    EXPECT_EQ(h->close(a), 0);
    ASSERT_EQ(h->run(b, "SELECT count(*) FROM \"SHARED\""), 0) << h->error(b);
    EXPECT_EQ(h->rows(b), (rows{{"3"}}));
    EXPECT_EQ(h->close(b), 0);
    EXPECT_EQ(pg->query("SELECT count(*) FROM pg_stat_activity WHERE usename = 'zvtest'"), "0");
}

TEST_F(Cli, KeywordCommands)
{
    struct commandCase {
        const char* text;
        int32_t status;
        const char* reply;
    } cases[] = {
        {"no keyword", -1, "No keyword could be found here"},
        {"<>", -1, "No keyword could be found here"},
        {"<UNCLOSED", -1, "No keyword could be found here"},
        {"<FROBNICATE> 1", -8, "This is an unknown keyword!"},
        {"<SETBLOBSIZE> 0", -1, "The parameter to <SETBLOBSIZE> is bad."},
        {"<SETBLOBSIZE> abc", -1, "The parameter to <SETBLOBSIZE> is bad."},
        {"<SETBLOBSIZE> 123456789012", -1, "The parameter to <SETBLOBSIZE> is bad."},
        {"<SETBLOBSIZE> 12abc", -1, "The parameter to <SETBLOBSIZE> is bad."},
        {"<SETBLOBSIZE>", 0, ""},
        {"<GET_DATASOURCES>", -1, "Invalid parameter!"},
        {"<DATETIME_FORMAT>", 0, ""},
        {"<DATETIME_FORMAT> 0123456789012345678901234567890123", 0, ""},
    };
    for (const commandCase& k : cases) {
        std::string reply = "stale";
        EXPECT_EQ(h->command(a, k.text, &reply), k.status) << k.text;
        EXPECT_EQ(reply, k.reply) << k.text;
    }
    // The blob size is the type text of binary values, until it is set again.
    EXPECT_EQ(h->typeName(a, 28, 0, 0), "BLOB(65535)");
    EXPECT_EQ(h->command(a, "  \t<setblob> 1000000"), 0);  // a keyword may be cut short
    EXPECT_EQ(h->typeName(a, 28, 0, 0), "BLOB(1000000)");
    EXPECT_EQ(h->command(a, "<SETBLOBSIZE> 99999999999"), 0);
    EXPECT_EQ(h->typeName(a, 28, 0, 0), "BLOB(99999999999)");
    // DATETIME_FORMAT asks the host for its type map again.
    int before = fake.typeMapCalls;
    EXPECT_EQ(h->command(a, "<DATETIME_FORMAT> D.M.y"), 0);
    EXPECT_EQ(fake.typeMapCalls, before + 1);
}

TEST_F(Cli, DataSourcesGoIntoTheNamedList)
{
    std::string reply;
    ASSERT_EQ(h->command(a, "<GET_DATASOURCES> sources", &reply), 0) << reply;
    auto it = std::find_if(fake.lines.begin(), fake.lines.end(), [](const auto& l) { return l.first == "zvpg"; });
    ASSERT_NE(it, fake.lines.end());
    EXPECT_EQ(it->second, "PostgreSQL ANSI");
    // A list at its maximum takes nothing; an unknown list fails; a refused line fails the walk.
    size_t had = fake.lines.size();
    fake.lineCount = fake.lineMax = 3;
    EXPECT_EQ(h->command(a, "<GET_DATASOURCES> sources"), -1);
    EXPECT_EQ(fake.lines.size(), had);
    fake.lineCount = 0;
    fake.lineMax = 100;
    EXPECT_EQ(h->command(a, "<GET_DATASOURCES> nolist"), -1);
    fake.refuseLines = true;
    EXPECT_EQ(h->command(a, "<GET_DATASOURCES> sources"), -1);
    // Every reference the walks were given went back to the host.
    EXPECT_EQ(std::count(fake.released.begin(), fake.released.end(), fake.list), 3);
    EXPECT_EQ(std::count(fake.released.begin(), fake.released.end(), fake.nameColumn), 3);
}

TEST_F(Cli, BindingTheSessionPublishesItsHandlesUntilUnbound)
{
    std::string reply;
    ASSERT_EQ(h->command(a, "<BIND_SESSION>", &reply), 0) << reply;
    EXPECT_EQ(fake.block.boundFlag, 1);
    EXPECT_EQ(fake.block.boundNumber, 1);
    EXPECT_STREQ(fake.block.sessionName, "A");
    EXPECT_NE(fake.block.connection, nullptr);
    EXPECT_NE(fake.block.environment, nullptr);
    EXPECT_EQ(fake.blockWrites, 1);
    ASSERT_EQ(h->command(a, "<UNBIND_SESSION>"), 0);
    EXPECT_EQ(fake.block.boundFlag, 0);
    EXPECT_EQ(fake.block.connection, nullptr);
    EXPECT_EQ(fake.block.sessionName[0], 0);
    // Bound by another connection: unbinding fails and forgets this one's number.
    ASSERT_EQ(h->command(a, "<BIND_SESSION>"), 0);
    EXPECT_EQ(fake.block.boundNumber, 2);
    fake.block.boundNumber = 9;
    EXPECT_EQ(h->command(a, "<UNBIND_SESSION>", &reply), -1);
    EXPECT_EQ(reply, "Failed to unbind session!");
    EXPECT_EQ(h->command(a, "<UNBIND_SESSION>"), -1);
    // Logoff unbinds a bound connection first.
    fake.block.boundNumber = 0;
    ASSERT_EQ(h->command(a, "<BIND_SESSION>"), 0);
    ASSERT_EQ(h->send(a, eDAMmsgLogoff, 0), 0);
    EXPECT_EQ(fake.block.boundFlag, 0);
    EXPECT_EQ(fake.block.connection, nullptr);
    // Without the host's block there is nothing to bind into.
    ASSERT_EQ(h->logon(a, pgtest::dataSource, pgtest::loginUser, pgtest::loginPassword), 0);
    fake.hasBlock = false;
    EXPECT_EQ(h->command(a, "<BIND_SESSION>", &reply), -1);
    EXPECT_EQ(reply, "Failed to bind session!");
}

}  // namespace
