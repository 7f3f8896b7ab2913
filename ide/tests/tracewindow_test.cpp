// The trace log window's context menu on the headless display: Clear empties the window and the
// trace log; the diagnostic messages switch decides whether a "Send to trace log (Option 1)" line
// adds its row; Store settings keeps the maximum and the switch for the next run.
#include <gtest/gtest.h>

#include "core/config.h"
#include "exec/context.h"
#include "exec/methodcache.h"
#include "ide/debugger/tracewindow.h"
#include "ide/idenums.h"
#include "ide/tests/idefixture.h"
#include "library/instfmt.h"
#include "server/tracelog.h"
#include "values/fldval.h"

namespace {

const char* notesClass = R"(class Notes
kind code
method note
  Send to trace log {plain note}
  Send to trace log (Option 1) {diagnostic note}
)";

class TraceWindowTest : public idetest::IdeFixture {
protected:
    TraceWindowTest()
        : IdeFixture("ide-tracewin", {.mainContext = true, .display = true, .config = true, .editors = true})
    {
    }

    void setUpTest() override
    {
        DBGtraceReset();
        ASSERT_NO_FATAL_FAILURE(openLibraryFile(lib, dir.string() + "/notes.lbs", {{"Notes.cls", notesClass}}));
        int kind = 0;
        ASSERT_TRUE(lib.findClassByName(str255("Notes", STRtagInternal), classNumber, kind, true, true));
    }

    void tearDownTest() override
    {
        DBGtraceReset();
        DBGloadTraceSettings();
    }

    void runNote()
    {
        methodcall* call = methodcall::initForClass(&lib, classNumber, 0, 0);
        main->insertAfter(call, nullptr);
        fldval result;
        str255 text;
        int error = 0;
        main->dispatchEvents(call, &result, error, text);
        EXPECT_EQ(error, 0);
    }

    tqappfile lib;
    int32_t classNumber = 0;
};

TEST_F(TraceWindowTest, TheContextMenuClearsSwitchesDiagnosticsAndStoresTheSettings)
{
    DBGsetShowDiagnostics(false);
    runNote();
    DBGshowTraceLog(0);
    DBGtraceLogWindow* window = DBGtraceWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(DBGtraceRowCount(), 1);
    EXPECT_EQ(DBGtraceWindowRows(), 1);

    // Switched on from the menu, the diagnostic note comes too.
    DBGtraceMenuCommand(*window, DBGtraceMenuDiagnostics);
    EXPECT_TRUE(DBGshowsDiagnostics());
    runNote();
    ASSERT_EQ(DBGtraceRowCount(), 3);
    EXPECT_NE(DBGtraceRowText(3).find("diagnostic note"), std::string::npos);
    DBGreloadTraceWindow();
    EXPECT_EQ(DBGtraceWindowRows(), 3);

    // Stored, the maximum and the switch are what the next start reads.
    DBGsetTraceMaximum(50);
    DBGtraceMenuCommand(*window, DBGtraceMenuStore);
    int32_t stored = 0;
    EXPECT_EQ(CFGget(DBGcfgTraceGroup, DBGcfgTraceMaximum, stored, 0), 50);
    EXPECT_EQ(CFGget(DBGcfgTraceGroup, DBGcfgShowDiagnostics, stored, 0), 1);
    DBGsetShowDiagnostics(false);
    DBGloadTraceSettings();
    EXPECT_TRUE(DBGshowsDiagnostics());

    DBGtraceMenuCommand(*window, DBGtraceMenuClear);
    EXPECT_EQ(DBGtraceRowCount(), 0);
    EXPECT_EQ(DBGtraceWindowRows(), 0);
}

}  // namespace
