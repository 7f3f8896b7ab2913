// The SQL example library (examples/sqlnative) run as a user runs it, by the program in server
// mode, with its logon pointed at the CLI module and the test server's data source instead of the
// built-in module: the same statements make the tables, add the orders twice and total them, and
// psql reads the rows back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dams/cli/tests/programrun.h"
#include "dams/cli/tests/support.h"

#if defined(ZV_ZARVO) && defined(ZV_ZARVO_LIB) && defined(ZV_SOURCE_DIR) && defined(ZV_CLIDAM)

namespace {

namespace fs = std::filesystem;

using pgtest::messages;
using pgtest::quoted;
using pgtest::readFile;
using pgtest::replaceLine;

TEST(CliExample, TheSqlExampleRunsItsStatementsOnTheServerAndPsqlReadsTheRowsBack)
{
    CLI_NEED_SERVER(pg);
    const char* tmp = std::getenv("ZV_TEST_TMP");
    fs::path work = fs::path(tmp ? tmp : "/tmp") / "example";
    fs::remove_all(work);
    fs::create_directories(work / "src");
    fs::create_directories(work / "bin" / "external");
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all);

    // The example's source, its logon lines pointed at the server; every statement stays as it is.
    std::string source = readFile(fs::path(ZV_SOURCE_DIR) / "examples" / "sqlnative" / "Report.cls");
    ASSERT_FALSE(source.empty());
    ASSERT_TRUE(replaceLine(source, "Start SQL module {ZIZOZUDE}", "Start SQL module {clidam}"));
    ASSERT_TRUE(replaceLine(source, "Set SQL host {./sales.df1}",
                            std::string("Set SQL host {") + pgtest::dataSource + "}\n  Set SQL user {" +
                                pgtest::loginUser + "}\n  Set SQL password {" + pgtest::loginPassword + "}"));
    std::ofstream(work / "src" / "Report.cls") << source;

    fs::copy_file(ZV_CLIDAM, work / "bin" / "external" / "clidam.so");
    fs::copy_file(ZV_ZARVO, work / "bin" / "zarvo");
    fs::permissions(work / "bin" / "zarvo", fs::perms::owner_all);
    fs::create_symlink(ZV_TEXT_MODULE, work / "bin" / "zarvodat.so");

    const std::string env = "cd " + quoted(work.string()) + " && XDG_CONFIG_HOME=" + quoted((work / "config").string()) +
                            " XDG_STATE_HOME=" + quoted((work / "state").string()) +
                            " XDG_RUNTIME_DIR=" + quoted((work / "run").string()) + " ZARVO_DISPLAY=headless ";
    std::string out;
    ASSERT_TRUE(pgtest::run(env + quoted(ZV_ZARVO_LIB) + " src sales.lbs 2>&1", &out)) << out;
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(pgtest::run(env + "timeout 120 bin/zarvo /SVR sales.lbs 2>&1", &out)) << out;

    // What the program showed and wrote: the totals of both runs' orders.
    std::string log = readFile(work / "state" / "zarvo" / "events.log");
    for (const char* line : {"East: 8 orders, 546", "North: 8 orders, 630", "South: 8 orders, 462"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("No logon"), std::string::npos) << log;
    EXPECT_EQ(log.find(pgtest::loginPassword), std::string::npos) << "the password is in the event log";
    std::string totals = readFile(work / "totals.txt");
    for (const char* name : {"East", "North", "South"})
        EXPECT_NE(totals.find(name), std::string::npos) << totals;

    // What the server holds, read by psql: three regions, the orders of two runs.
    EXPECT_EQ(pg->query("SELECT code, name FROM \"ZVTEST\".regions ORDER BY code"), "1|North\n2|South\n3|East");
    EXPECT_EQ(pg->query("SELECT r.name, COUNT(*), SUM(o.amount) FROM \"ZVTEST\".orders o, \"ZVTEST\".regions r "
                        "WHERE o.region = r.code GROUP BY r.name ORDER BY r.name"),
              "East|8|546.0\nNorth|8|630.0\nSouth|8|462.0");
    EXPECT_EQ(pg->query("SELECT COUNT(*) FROM \"ZVTEST\".orders WHERE region = 9"), "2");
    EXPECT_EQ(pg->query("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'regioncode'"), "1");
    fs::remove_all(work);
}

// Keyword commands that call the program back: the data sources go into a list variable of the
// method through the program's external-code services, and BIND_SESSION finds no block.
TEST(CliProgram, DataSourcesGoIntoAListOfTheMethod)
{
    CLI_NEED_SERVER(pg);
    const char* tmp = std::getenv("ZV_TEST_TMP");
    fs::path work = fs::path(tmp ? tmp : "/tmp") / "sources";
    fs::remove_all(work);
    fs::create_directories(work / "bin" / "external");
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all);
    fs::copy_file(ZV_CLIDAM, work / "bin" / "external" / "clidam.so");
    fs::copy_file(ZV_ZARVO, work / "bin" / "zarvo");
    fs::permissions(work / "bin" / "zarvo", fs::perms::owner_all);
    fs::create_symlink(ZV_TEXT_MODULE, work / "bin" / "zarvodat.so");
    const fs::path sources = fs::path(ZV_SOURCE_DIR) / "dams" / "cli" / "tests" / "program";
    const std::string env = "cd " + quoted(work.string()) + " && XDG_CONFIG_HOME=" + quoted((work / "config").string()) +
                            " XDG_STATE_HOME=" + quoted((work / "state").string()) +
                            " XDG_RUNTIME_DIR=" + quoted((work / "run").string()) + " ZARVO_DISPLAY=headless ";
    std::string out;
    ASSERT_TRUE(pgtest::run(env + quoted(ZV_ZARVO_LIB) + " " + quoted(sources.string()) + " sources.lbs 2>&1", &out))
        << out;
    ASSERT_TRUE(pgtest::run(env + "timeout 120 bin/zarvo /SVR sources.lbs 2>&1", &out)) << out;
    const std::string source = std::string(pgtest::dataSource) + ": PostgreSQL ANSI";
    EXPECT_EQ(messages(work / "state" / "zarvo" / "events.log"),
              (std::vector<std::string>{"Listed: 1", "Listed again: 2", source, source, "A full list takes none: 2",
                                        "Not bound"}))
        << readFile(work / "state" / "zarvo" / "events.log");
    if (!HasFailure())
        fs::remove_all(work);
}

}  // namespace

#endif
