// The trace log's rows: the maximum, tabs, highlighting, the switch, and the error file that is
// written only when it existed at the first report of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/file.h"
#include "core/services.h"
#include "core/strings.h"
#include "server/provides.h"
#include "server/tracelog.h"

namespace {

str255 t(const char* s)
{
    str255 out;
    out.set(s, STRtagInternal);
    return out;
}

std::string programFile(const char* name)
{
    str255 path = t(name);
    FILEprogramRelative(path);
    return std::string(reinterpret_cast<const char*>(path.chars()), size_t(path.length()));
}

std::string contents(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class TraceLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        DBGtraceReset();
        errorFile = programFile("INTERROR.TXT");
        std::remove(errorFile.c_str());
    }
    void TearDown() override
    {
        std::remove(errorFile.c_str());
        DBGtraceReset();
    }
    void add(const char* first, const char* second, bool toFile = false)
    {
        str255 a = t(first), b = t(second);
        DBGaddTraceLine(&a, &b, false, toFile);
    }
    std::string errorFile;
};

}  // namespace

TEST_F(TraceLog, MaximumKeepsTheLastRowsAndZeroKeepsAll)
{
    struct Case {
        int32_t maximum;
        int rows;
        int32_t kept;
        const char* first;
    } cases[] = {{3, 4, 3, "b | 1"}, {1, 3, 1, "c | 2"}, {0, 300, 300, "a | 0"}, {-1, 5, 5, "a | 0"}};
    for (const auto& c : cases) {
        DBGtraceReset();
        DBGsetTraceMaximum(c.maximum);
        for (int i = 0; i < c.rows; ++i) {
            std::string first(1, char('a' + i % 26));
            add(first.c_str(), std::to_string(i % 3).c_str());
        }
        EXPECT_EQ(DBGtraceRowCount(), c.kept) << c.maximum;
        EXPECT_EQ(DBGtraceRowText(1), c.first) << c.maximum;
    }
}

TEST_F(TraceLog, TabsBecomeBlanksAndHighlightIsKept)
{
    str255 a = t("col\tumn"), b = t("\tx\t");
    DBGaddTraceLine(&a, &b, true, false);
    DBGaddTraceLine(nullptr, &b, false, false);
    EXPECT_EQ(DBGtraceRowText(1), "col umn |  x ");
    EXPECT_TRUE(DBGtraceRowHighlighted(1));
    EXPECT_EQ(DBGtraceRowText(2), " |  x ");
    EXPECT_FALSE(DBGtraceRowHighlighted(2));
    DBGsetTraceEnabled(false);
    add("after", "shut-down");
    EXPECT_EQ(DBGtraceRowCount(), 2);
    DBGtraceFlush();
    EXPECT_EQ(DBGtraceRowCount(), 0);
}

TEST_F(TraceLog, ErrorFileOnlyWhenItExistedAtTheFirstReport)
{
    // Missing at the first report: a file made later in the run is left alone.
    add("first", "error", true);
    std::ofstream(errorFile, std::ios::binary) << "old\r\n";
    add("second", "error", true);
    EXPECT_EQ(contents(errorFile), "old\r\n");
    EXPECT_EQ(DBGtraceRowCount(), 2);

    // There at the first report: every report of the run is a line; rows without toFile are not.
    DBGtraceReset();
    add("Error 12", "in method x", true);
    add("just", "a trace line");
    add("", "only the second", true);
    add("only the first", "", true);
    EXPECT_EQ(contents(errorFile), "old\r\nError 12: in method x\r\nonly the second\r\nonly the first\r\n");
    // The file is never created.
    std::remove(errorFile.c_str());
    add("third", "error", true);
    EXPECT_FALSE(std::ifstream(errorFile).good());
}

TEST_F(TraceLog, EveryLayersTraceLinesReachTheRows)
{
    SRVprovideServices();  // as the program registers it (other tests catch the lines themselves)
    const auto& addTraceLine = SVCdebuggerServices().addTraceLine;
    ASSERT_TRUE(addTraceLine);
    addTraceLine(t("Server x"), t("Listening"), false, false);
    EXPECT_EQ(DBGtraceRowText(DBGtraceRowCount()), "Server x | Listening");
}
