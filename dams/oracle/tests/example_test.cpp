// The SQL example library (examples/sqlnative) run as a user runs it, by the program in server
// mode, with its logon pointed at each OCI module and the test server instead of the built-in
// module: the same statements make the tables, add the orders twice and total them, and psql
// reads the rows back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dams/cli/tests/programrun.h"
#include "dams/oracle/tests/support.h"

namespace {

namespace fs = std::filesystem;

using pgtest::quoted;
using pgtest::readFile;
using pgtest::replaceLine;

class ExampleThroughOci : public ::testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Oci, ExampleThroughOci, ::testing::Values("ocidam", "ocidam7"));

TEST_P(ExampleThroughOci, RunsTheExamplesStatementsTwiceWithTheSameTotals)
{
    OCI_NEED_SERVER(pg);
    const std::string module = GetParam();
    const bool older = module == "ocidam7";
    const std::string schema = older ? "ex7" : "ex8";
    // Each module's tables in a schema of their own, so that the two runs do not meet.
    pg->query("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema + " AUTHORIZATION " +
              pgtest::loginUser);
    const char* tmp = std::getenv("ZV_TEST_TMP");
    fs::path work = fs::path(tmp ? tmp : "/tmp") / ("example-" + module);
    fs::remove_all(work);
    fs::create_directories(work / "src");
    fs::create_directories(work / "bin" / "external");
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all);

    // The example's source with its logon lines pointed at the server; every statement stays.
    std::string source = readFile(fs::path(ZV_SOURCE_DIR) / "examples" / "sqlnative" / "Report.cls");
    ASSERT_FALSE(source.empty());
    ASSERT_TRUE(replaceLine(source, "Start SQL module {ZIZOZUDE}", "Start SQL module {" + module + "}"));
    std::string connect = "host=127.0.0.1 port=" + std::to_string(pg->port()) + " dbname=zvdb options=-csearch_path=" +
                          schema;
    std::string logon = older ? "Set SQL host {}\n  Set SQL user {" + std::string(pgtest::loginUser) + "@" + connect + "}"
                              : "Set SQL host {" + connect + "}\n  Set SQL user {" + pgtest::loginUser + "}";
    ASSERT_TRUE(replaceLine(source, "Set SQL host {./sales.df1}",
                            logon + "\n  Set SQL password {" + pgtest::loginPassword + "}"));
    std::ofstream(work / "src" / "Report.cls") << source;

    fs::copy_file(older ? ZV_OCIDAM7 : ZV_OCIDAM, work / "bin" / "external" / (module + ".so"));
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
    EXPECT_EQ(out, "") << "what the program wrote to its standard output";

    std::string log = readFile(work / "state" / "zarvo" / "events.log");
    for (const char* line : {"East: 4 orders, 273", "North: 4 orders, 315", "South: 4 orders, 231",
                             "East: 8 orders, 546", "North: 8 orders, 630", "South: 8 orders, 462"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("No logon"), std::string::npos) << log;
    EXPECT_EQ(log.find(pgtest::loginPassword), std::string::npos) << "the password is in the event log";
    std::string totals = readFile(work / "totals.txt");
    for (const char* name : {"East", "North", "South"})
        EXPECT_NE(totals.find(name), std::string::npos) << totals;

    EXPECT_EQ(pg->query("SELECT code, name FROM " + schema + ".regions ORDER BY code"), "1|North\n2|South\n3|East");
    EXPECT_EQ(pg->query("SELECT r.name, COUNT(*), SUM(o.amount) FROM " + schema + ".orders o, " + schema +
                        ".regions r WHERE o.region = r.code GROUP BY r.name ORDER BY r.name"),
              "East|8|546.0\nNorth|8|630.0\nSouth|8|462.0");
    EXPECT_EQ(pg->query("SELECT COUNT(*) FROM " + schema + ".orders WHERE region = 9"), "2");
    // A failing run keeps its folder to be looked at.
    if (!HasFailure())
        fs::remove_all(work);
}

}  // namespace
