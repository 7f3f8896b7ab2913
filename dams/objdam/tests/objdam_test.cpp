// The object-interface data access module as a program uses it: session and statement objects
// made from method text run the SQL example's statements against the tests' PostgreSQL server
// (skipped cleanly where it cannot start), twice, and a pool of three sessions hands one out; the
// texts of a row's columns, and what sessions and statements refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dams/cli/tests/programrun.h"

namespace {

namespace fs = std::filesystem;

using pgtest::messages;
using pgtest::quoted;
using pgtest::readFile;

TEST(ObjdamProgram, SessionAndStatementObjectsRunTheExampleAndAPoolOfThreeHandsOutASession)
{
    std::string why;
    pgtest::server* pg = pgtest::sharedServer(why);
    if (!pg)
        GTEST_SKIP() << "no PostgreSQL server: " << why;
    // A role of the program's own, whose password reads plainly in method text.
    ASSERT_EQ(pg->query("CREATE ROLE zvobjects LOGIN PASSWORD 'objects-pw'; CREATE SCHEMA exobj AUTHORIZATION zvobjects"),
              "");
    // The catalog views are made by a role that may make schemas; the program's role finds them.
    ASSERT_EQ(pg->query("GRANT CREATE ON DATABASE zvdb TO zvobjects"), "");
    const char* tmp = std::getenv("ZV_TEST_TMP");
    fs::path work = fs::path(tmp ? tmp : "/tmp") / "objdam-program";
    fs::remove_all(work);
    fs::create_directories(work / "bin" / "components");
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all);
    fs::copy_file(ZV_OBJDAM, work / "bin" / "components" / "objdam.so");
    fs::copy_file(ZV_ZARVO, work / "bin" / "zarvo");
    fs::permissions(work / "bin" / "zarvo", fs::perms::owner_all);
    fs::create_symlink(ZV_TEXT_MODULE, work / "bin" / "zarvodat.so");
    const fs::path sources = fs::path(ZV_SOURCE_DIR) / "dams" / "objdam" / "tests" / "program";
    // The client finds the server as libpq does; the role's tables go to its own schema.
    const std::string env = "cd " + quoted(work.string()) + " && XDG_CONFIG_HOME=" + quoted((work / "config").string()) +
                            " XDG_STATE_HOME=" + quoted((work / "state").string()) +
                            " XDG_RUNTIME_DIR=" + quoted((work / "run").string()) + " PGHOST=127.0.0.1 PGPORT=" +
                            std::to_string(pg->port()) + " PGOPTIONS=-csearch_path=exobj ZARVO_DISPLAY=headless ";
    std::string out;
    ASSERT_TRUE(pgtest::run(env + quoted(ZV_ZARVO_LIB) + " " + quoted(sources.string()) + " sales.lbs 2>&1", &out)) << out;
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(pgtest::run(env + "timeout 120 bin/zarvo /SVR sales.lbs 2>&1", &out)) << out;
    const std::vector<std::string> got = messages(work / "state" / "zarvo" / "events.log");
    const std::vector<std::string> run = {
        "Logged on: 1, statements through INFORMIXDAM",
        "Statement report",
        "Inserted: YES, 1 row each",
        "East: 4 orders, 273",
        "North: 4 orders, 315",
        "South: 4 orders, 231",
        "Pool sales: 3 sessions, 3 free",
        "Taken: 2 free, state 1",
        "Orders counted through statement_1: 13",
        "Insert names: (region,amount) VALUES (@[lRow.region],@[lRow.amount])",
        "Where names: WHERE region=@[lRow.region] AND amount=@[lRow.amount]",
        "Orders of the row: 1",
        "Threshold 255: -50, still 32768",
        "Threshold 300: chunks of 300",
        "Commit in automatic mode: NO -40",
        "Fetch before execute: 2 -132",
        "Execute after execdirect: NO -130",
        "Fetched into room for 5: 5",
        "Fetched into a row: 2",
        "Procedure call: NO -1 OBJDAM does not currently support this feature",
        "Unknown procedure: NO 221",
    };
    std::vector<std::string> want = run;
    for (std::string line : run) {
        for (auto [from, to] : {std::pair<std::string, std::string>{"4 orders, 273", "8 orders, 546"},
                                {"4 orders, 315", "8 orders, 630"},
                                {"4 orders, 231", "8 orders, 462"},
                                {": 13", ": 26"},
                                {"the row: 1", "the row: 2"},
                                // the sixth order by region is now one of region 1
                                {"a row: 2", "a row: 1"}})
            if (size_t at = line.find(from); at != std::string::npos)
                line.replace(at, from.size(), to);
        want.push_back(line);
    }
    EXPECT_EQ(got, want) << readFile(work / "state" / "zarvo" / "events.log");
    EXPECT_EQ(pg->query("SELECT r.name, COUNT(*), SUM(o.amount) FROM exobj.orders o, exobj.regions r "
                        "WHERE o.region = r.code GROUP BY r.name ORDER BY r.name"),
              "East|8|546.0\nNorth|8|630.0\nSouth|8|462.0");
    EXPECT_EQ(pg->query("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = 'zvobjects'"), "0")
        << "every session logs off when the program ends";
    if (!HasFailure())
        fs::remove_all(work);
}

}  // namespace
