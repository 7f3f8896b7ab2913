// The trace log's rows: the maximum, tabs, highlighting, the switch, and the error file that is
// written only when it existed at the first report of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

#include "calc/valueref.h"
#include "core/file.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "server/provides.h"
#include "server/tracelog.h"

namespace {

// Drives the trace log through its calls and reads the rows back by number, counted from 1. The
// log belongs to the whole process, so the fixture resets it before and after a test. It removes
// the error file at both ends too, because whether that file exists at the first report decides
// what the rest of the run writes. Plain rows go in through add(), whose texts live only for the
// call; calls that take text pointers get texts that are kept to the end of the run.
str255 t(const char* s)
{
    str255 out;
    out.set(s, STRtagInternal);
    return out;
}

// A text that lives to the end of the test run (for the functions that take texts by pointer).
const strxxx* kept(const char* s)
{
    // A deque leaves the elements it holds where they are when one is added at the end, so the
    // pointers handed out earlier stay valid; a vector could move them.
    static std::deque<str255> texts;
    texts.push_back(t(s));
    return &texts.back();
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
        // The reset also forgets whether the file was there at the first report, so the next
        // report decides again. With the file removed as well, a test starts from "missing".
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
    // With a maximum of 3, the rows a 0, b 1, c 2, d 0 lose the first and begin at "b | 1". Zero
    // and negative maximums drop nothing.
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
    // Each tab turns into one blank, so the second text becomes " x " and stands two blanks after
    // the bar. A null first text leaves its side empty but keeps the bar.
    DBGaddTraceLine(&a, &b, true, false);
    DBGaddTraceLine(nullptr, &b, false, false);
    EXPECT_EQ(DBGtraceRowText(1), "col umn |  x ");
    EXPECT_TRUE(DBGtraceRowHighlighted(1));
    EXPECT_EQ(DBGtraceRowText(2), " |  x ");
    EXPECT_FALSE(DBGtraceRowHighlighted(2));
    DBGsetTraceEnabled(false);
    add("after", "shut-down");
    EXPECT_EQ(DBGtraceRowCount(), 2);
    // Switching off only stops new rows; the flush still empties the old ones.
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
    // The two texts are joined by ": " only when both have something in them.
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
    // The shut-down switches the log off: lines of the closing layers are dropped.
    int rows = DBGtraceRowCount();
    SVCserviceTable().root.stopServers();
    addTraceLine(t("Server x"), t("Closed"), false, false);
    EXPECT_EQ(DBGtraceRowCount(), rows);
    // The stop left the process-wide switch off, so it is put back for whatever runs next.
    DBGsetTraceEnabled(true);
}

TEST_F(TraceLog, RowsThatReferToAVariableOrAClassKeepTheReference)
{
    FVALREF variable(100, 7);
    variable.extra = -2;
    DBGtraceVariable(kept("Watch"), kept("#7 = 3"), variable);
    int marker;
    DBGtraceClass(kept("Class"), kept("changed"), THRVclassRef{&marker, 42});
    ASSERT_EQ(DBGtraceRowCount(), 2);
    EXPECT_EQ(DBGtraceRowText(1), "Watch | #7 = 3");
    // The numbers are stored high byte first: 100 in four bytes, 7 in two, -2 in four. The length
    // is given because the bytes hold zeros.
    EXPECT_EQ(DBGtraceRowBinary(1, DBGcolVariable), std::string("\0\0\0\x64\0\x07\xFF\xFF\xFF\xFE", 10));
    EXPECT_EQ(DBGtraceRowBinary(1, DBGcolClass), "");
    std::string cls = DBGtraceRowBinary(2, DBGcolClass);
    ASSERT_EQ(cls.size(), 12u);
    // The first eight bytes are not compared, as they vary with the address of marker; 42 follows
    // as 2A.
    EXPECT_EQ(cls.substr(8), std::string("\0\0\0\x2A", 4));
    DBGposition none;
    EXPECT_FALSE(DBGtraceRowPosition(2, none));
    // Switched off: nothing is added.
    DBGsetTraceEnabled(false);
    DBGtraceClass(kept("Class"), kept("again"), THRVclassRef{&marker, 42});
    EXPECT_EQ(DBGtraceRowCount(), 2);
}

TEST_F(TraceLog, APositionRoundTripsAndOneNamingNothingIsNotTraced)
{
    int marker;
    DBGposition p{&marker, 3, 2, -1, 70000, 1, 0};
    uint8_t bytes[DBGpositionBytes];
    DBGpositionPack(p, bytes);
    // After the eight bytes of the library come 3 in four bytes, 2 and -1 in two each, 70000 (hex
    // 11170) in four, and 1 and 0 in one each. A line above 65535 shows that two bytes would not
    // do.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes) + 8, 14),
              std::string("\0\0\0\x03\0\x02\xFF\xFF\0\x01\x11\x70\x01\0", 14));
    DBGposition back;
    ASSERT_TRUE(DBGpositionUnpack(bytes, DBGpositionBytes, back));
    EXPECT_EQ(back.library, &marker);
    EXPECT_EQ(back.method, -1);
    EXPECT_EQ(back.line, 70000);
    EXPECT_FALSE(DBGpositionUnpack(bytes, DBGpositionBytes - 1, back));

    // No library and no class, or no line: no row. A library that is not open gives no text.
    DBGtraceLine(DBGposition{}, nullptr, false);
    DBGtraceLine(DBGposition{&marker, 3, 0, 0, 0}, nullptr, false);
    EXPECT_EQ(DBGtraceRowCount(), 0);
    // The text starts filled, so the check shows that it is emptied and not just left alone.
    str255 text = t("old");
    DBGmethodLineText(p, true, text, nullptr);
    EXPECT_TRUE(text.isEmpty());
    DBGtraceLine(DBGposition{&marker, 3, 0, 0, 4}, kept("halted"), true);
    ASSERT_EQ(DBGtraceRowCount(), 1);
    EXPECT_TRUE(DBGtraceRowHighlighted(1));
    DBGposition stored;
    ASSERT_TRUE(DBGtraceRowPosition(1, stored));
    EXPECT_EQ(stored.line, 4);
}

TEST_F(TraceLog, AMessageThatCannotOpenABoxIsARowAndAsksForTheWindowOnce)
{
    // Another test may have left a main queue; only a queue made here is deleted here.
    bool madeQueue = !EVTmainQueue();
    if (madeQueue)
        EVTcreateMainQueue();
    struct Case {
        int result;
        bool modal, answer;
    } cases[] = {{1, false, true}, {0, false, false}, {2, false, false}, {1, true, false}};
    // Only result 1 without modal answers true, yet all four messages become rows.
    for (const auto& c : cases)
        EXPECT_EQ(DBGlogMessageBox(c.result, 0, kept("Disk full"), c.modal), c.answer) << c.result << c.modal;
    ASSERT_EQ(DBGtraceRowCount(), 4);
    str255 head;
    RESloadString(DBGtextMessageInstead, head);
    std::string first = std::string(reinterpret_cast<const char*>(head.chars()), size_t(head.length()));
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(DBGtraceRowText(1).substr(0, first.size()), first);
    EXPECT_NE(DBGtraceRowText(1).find("Disk full"), std::string::npos);
    int queued = 0;
    // Four messages went in, but a single command to reopen the window may wait in the queue.
    for (qevent* e = EVTmainQueue()->head(); e; e = e->next)
        queued += e->commandId() == DBGcmdReopenTrace;
    EXPECT_EQ(queued, 1);
    EVTmainQueue()->clear();
    if (madeQueue)
        EVTdeleteMainQueue();
}
