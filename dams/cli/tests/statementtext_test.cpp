// The program case of statements built in variables (tests/programs/sql-sqlite-statements-built-
// in-variables-and-read-from-a-file-values-bound) run by the program against the test server
// through the CLI module instead of SQLite: its statements come from the same file, a WHERE
// clause, an ORDER BY and a whole statement go through brackets, a name with a quote goes through
// a bind variable and finds no row it does not name. The program prints what the case expects,
// writes the rows sqlite3 gives for the case's statements, and psql reads the table back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dams/cli/tests/support.h"

#if defined(ZV_ZARVO) && defined(ZV_ZARVO_LIB) && defined(ZV_SOURCE_DIR) && defined(ZV_CLIDAM)

namespace {

namespace fs = std::filesystem;

const char* const caseName = "sql-sqlite-statements-built-in-variables-and-read-from-a-file-values-bound";

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool replaceText(std::string& text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

// Lines ended by CR as by LF, and every field that is a whole number with zero decimals written
// without them.
std::string wholeNumbers(const std::string& text)
{
    std::string out, field;
    auto flush = [&] {
        size_t point = field.find('.');
        bool whole = point != std::string::npos && point > 0 && field.find_first_not_of("-0123456789") == point &&
                     field.find_first_not_of('0', point + 1) == std::string::npos;
        out += whole ? field.substr(0, point) : field;
        field.clear();
    };
    for (char c : text) {
        if (c == '\t' || c == '\r' || c == '\n') {
            flush();
            out += c == '\r' ? '\n' : c;
        } else {
            field += c;
        }
    }
    flush();
    return out;
}

TEST(CliStatementText, StatementsBuiltInVariablesRunOnTheServerAndBoundValuesStayValues)
{
    CLI_NEED_SERVER(pg);
    const fs::path folder = fs::path(ZV_SOURCE_DIR) / "tests" / "programs" / caseName;
    const char* tmp = std::getenv("ZV_TEST_TMP");
    fs::path work = fs::path(tmp ? tmp : "/tmp") / "statementtext";
    fs::remove_all(work);
    for (const char* d : {"src", "bin/external", "run", "data"})
        fs::create_directories(work / d);
    fs::permissions(work / "run", fs::perms::owner_all);
    const std::string table = std::string("\"") + pgtest::schema + "\".customers";
    pg->query("DROP TABLE IF EXISTS " + table);

    // The case's source, its logon pointed at the server; every statement stays as it is.
    std::string source = readFile(folder / "Main.cls");
    ASSERT_TRUE(replaceText(source, "Start SQL module {sqlite}", "Start SQL module {clidam}"));
    ASSERT_TRUE(replaceText(source, "Set SQL host {./shop.db}",
                            std::string("Set SQL host {") + pgtest::dataSource + "}\n  Set SQL user {" +
                                pgtest::loginUser + "}\n  Set SQL password {" + pgtest::loginPassword + "}"));
    std::ofstream(work / "src" / "Main.cls") << source;
    // The statement file its steps write.
    {
        std::istringstream steps(readFile(folder / "steps"));
        std::ofstream file(work / "data" / "setup.sql");
        for (std::string line; std::getline(steps, line);)
            for (const char* step : {"write setup.sql ", "append setup.sql "})
                if (line.rfind(step, 0) == 0)
                    file << line.substr(std::string(step).size()) << "\n";
    }
    fs::copy_file(ZV_CLIDAM, work / "bin" / "external" / "clidam.so");
    fs::copy_file(ZV_ZARVO, work / "bin" / "zarvo");
    fs::permissions(work / "bin" / "zarvo", fs::perms::owner_all);
    fs::create_symlink(ZV_TEXT_MODULE, work / "bin" / "zarvodat.so");

    const std::string env = "XDG_CONFIG_HOME=" + quoted((work / "config").string()) +
                            " XDG_STATE_HOME=" + quoted((work / "state").string()) +
                            " XDG_RUNTIME_DIR=" + quoted((work / "run").string()) + " ZARVO_DISPLAY=headless ";
    std::string out;
    ASSERT_TRUE(
        pgtest::run("cd " + quoted(work.string()) + " && " + env + quoted(ZV_ZARVO_LIB) + " src app.lbs 2>&1", &out))
        << out;
    ASSERT_TRUE(pgtest::run("cd " + quoted((work / "data").string()) + " && " + env +
                                "timeout 120 ../bin/zarvo /SVR ../app.lbs 2>&1",
                            &out))
        << out;

    // What the program showed: the case's own messages.
    std::string log = readFile(work / "state" / "zarvo" / "events.log");
    std::istringstream expected(readFile(folder / "expected"));
    for (std::string line; std::getline(expected, line);) {
        if (line.rfind("Message | ", 0) != 0)
            continue;
        std::string text = line.substr(10, line.rfind(" | ") - 10);
        if (text.rfind("refused: ", 0) == 0)
            continue;  // the duplicate key: the server's refusal is told by the check below
        EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    }
    EXPECT_NE(log.find("refused: INSERT INTO customers VALUES (4, 'Dunn again'"), std::string::npos) << log;
    EXPECT_EQ(log.find(pgtest::loginPassword), std::string::npos) << "the password is in the event log";

    // The rows it wrote are those sqlite3 gives for the case's statements (the server's numbers
    // have decimal places where sqlite3 writes whole ones).
    std::string rows = wholeNumbers(readFile(work / "data" / "rows.txt")), want;
    ASSERT_TRUE(pgtest::run("sqlite3 -separator '\t' :memory: < " + quoted((folder / "same.sql").string()), &want));
    EXPECT_EQ(rows, want);
    // What the server holds: the bound name and the note's TAB as they were given.
    EXPECT_EQ(pg->query("SELECT name, note FROM " + table + " WHERE id = 10"), "O'Brien|left\tright");
    EXPECT_EQ(pg->query("SELECT COUNT(*) FROM " + table), "5");
    pg->query("DROP TABLE " + table);
    fs::remove_all(work);
}

}  // namespace

#endif
