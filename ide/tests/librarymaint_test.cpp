// The class browser's rebuild and rewrite of a whole library, over a library built from class
// sources: what they ask, what they leave in the file, and that a Cancel stops them between
// classes with the classes before written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/file.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "exec/methodbodies.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/librarymaint.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "libbuild/libsource.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/input.h"
#include "os/tests/wm_fixture.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"

namespace {

// Runs the rebuild and the rewrite over a six-class library built during set-up, and compares the
// message boxes, the returned walk record and what the file holds afterwards. Set-up also replaces
// the modal pump with a counter that can report a Cancel at a chosen call. A test opens a browser
// on the library, sets the answer the boxes get, and runs a walk through it. Reading back goes
// through storedLines, which drops the cached classes first, so the count comes from the file and
// not from memory.
std::string withName(int text, const std::string& name)
{
    str255 t = internalText(loadedText(text));
    t.insertstr(internalText(name));
    return textOf(t);
}

class LibraryWork : public idetest::IdeFixture {
protected:
    LibraryWork()
        : IdeFixture("ide-libwork",
                     {.display = true, .classBrowser = true, .config = true, .messages = true, .commandMessages = true})
    {
    }

    void setUpTest() override
    {
        // Changes a copy of the table in force, so the other services stay as they are. The pump
        // reports Cancel at one call alone, when the counter reaches cancelAtPump; the counter is
        // raised before the comparison and is at least 1, so 0 never matches.
        SVCservices core = SVCserviceTable();
        // The Cancel button of the working message is seen by the modal pump.
        core.shell.modalPump = [this](bool, bool) { return ++pumps == cancelAtPump; };
        SVCsetServices(std::move(core));
        buildLibrary();
    }

    void closeWindows() override
    {
        // Asks for the first browser again each time round, since the one just closed is no longer
        // in the list.
        while (tclassbrowser* b = CBRfirstBrowser())
            XWNDclose(b->windowObject, 1, 0);
    }

    void buildLibrary()
    {
        const std::vector<std::pair<std::string, std::string>> sources = {
            {"Customers.cls", "class Customers\nkind file\ncolumn Name character 40\n"},
            {"wMain.cls", "class wMain\nkind window\n"},
            {"rSales.cls", "class rSales\nkind report\n"},
            {"mFile.cls", "class mFile\nkind menu\ntitle File\n"},
            {"Startup.cls", "class Startup\nkind task\n"},
            {"Helpers.cls", "class Helpers\nkind code\nmethod $total\n  Calculate #1 as 1\n  Calculate #1 as #1+1\n"},
        };
        path = dir / "shop.lbs";
        ASSERT_NO_FATAL_FAILURE(openLibraryInto("shop", sources, library));
    }

    int32_t classNumber(const std::string& name)
    {
        int32_t number = 0;
        int kind = 0;
        // 0 stands for not found, which is why the tests check for a number above 0.
        return library->findClassByName(internalText(name), number, kind, true, true) ? number : 0;
    }

    // The lines of Helpers' method as the file holds them (the class cache let go first).
    int storedLines()
    {
        library->dropLibraryClasses();
        return EXECmethodLineCount(library, classNumber("Helpers"), 0, totalMethod());
    }

    int16_t totalMethod()
    {
        int error = 0;
        INSTFMT format(library, classNumber("Helpers"), error);
        // -1 marks a class whose format could not be opened, so the error is not taken for a
        // method number.
        return int16_t(error ? -1 : format.findMethodByName(0, internalText("$total")));
    }

    tclassbrowser* open()
    {
        tclassbrowser* b = nullptr;
        EXPECT_EQ(CBRopenBrowser(library, nullptr, nullptr, &b), 0);
        return b;
    }

    std::string fileName()
    {
        str255 f;
        library->getFileName(f);
        return textOf(f);
    }

    std::filesystem::path path;
    tqappfile* library = nullptr;
    int pumps = 0;
    int cancelAtPump = 0;  // 0: never
};

// The six classes but the file class have formats with references; the settings row is no class.
constexpr int32_t rewritable = 5;

TEST_F(LibraryWork, RebuildAsksFirstThenLeavesEveryClassFoundAndWhole)
{
    tclassbrowser* b = open();
    const size_t classes = CBRlistClassNumbers(b).size();
    ASSERT_GE(classes, 6u) << "the shown and hidden rows, system tables among them";
    answer = 7;  // No
    CBRlibraryWalk walk = CBRrebuildLibrary(b);
    // After a No the question is the only box, and no class has been written.
    ASSERT_EQ(boxes, std::vector<std::string>{withName(CBRtxtRebuildQuestion, fileName())});
    EXPECT_EQ(walk.written, 0);

    boxes.clear();
    answer = 6;
    // Sent as a browser command this time, so the way from the command to the rebuild is covered
    // too.
    b->doCommand(CBRcmdRebuild, 0, 0, true);
    // The question, the notice about closing instances, and the report at the end.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], withName(CBRtxtClosingInstances, "shop"));
    EXPECT_EQ(boxes[2], withName(CBRtxtRebuilt, fileName()));
    EXPECT_FALSE(library->hasChangedClasses());
    for (const char* name : {"Customers", "wMain", "rSales", "mFile", "Startup", "Helpers"})
        EXPECT_GT(classNumber(name), 0) << name << " is found through the rebuilt index";
    EXPECT_EQ(storedLines(), 2);
}

TEST_F(LibraryWork, RewriteWritesAChangedClassFirstAndKeepsEveryMethod)
{
    tclassbrowser* b = open();
    std::string message;
    ASSERT_EQ(storedLines(), 2);
    // The new text has three lines where the built class has two, so the line count alone tells
    // whether the edit reached the file.
    ASSERT_EQ(EXECsetMethodText(library, classNumber("Helpers"), 0, totalMethod(),
                                "Calculate #1 as 1\nCalculate #1 as #1+1\nCalculate #1 as #1*2", message),
              0)
        << message;
    library->setClassChanged(classNumber("Helpers"), true);

    answer = 7;  // No
    EXPECT_EQ(CBRrewriteClasses(b, CBRcmdRewriteFirst).written, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{withName(CBRtxtRewriteQuestion, fileName())});
    EXPECT_TRUE(library->hasChangedClasses()) << "a No leaves the editor's change where it was";

    boxes.clear();
    answer = 6;
    // Uses the other rewrite command than the refused run above, so both are exercised.
    const CBRlibraryWalk walk = CBRrewriteClasses(b, CBRcmdRewriteLast);
    EXPECT_EQ(walk.error, 0);
    EXPECT_FALSE(walk.cancelled);
    // Customers, the file class, is not counted, which makes it five of the six.
    EXPECT_EQ(walk.written, rewritable);
    EXPECT_EQ(boxes.size(), 1u) << "nothing to report after the question";
    EXPECT_FALSE(library->hasChangedClasses());
    EXPECT_EQ(storedLines(), 3) << "the change made before the rewrite is in the file";
}

// Cancel pressed while the second class is due: the first stays written, the walk says so, and
// nothing else is reported.
TEST_F(LibraryWork, CancelStopsEitherWalkBetweenClasses)
{
    tclassbrowser* b = open();
    for (int command : {CBRcmdRebuild, CBRcmdRewriteFirst}) {
        SCOPED_TRACE(command);
        // Both walks share the fixture's counter, so it starts again for each; otherwise the
        // second walk would already be past call 2 and never be cancelled.
        pumps = 0;
        // The first pump call compares 1 with 2 and lets the walk go on; the second matches and
        // cancels.
        cancelAtPump = 2;
        boxes.clear();
        const CBRlibraryWalk walk = command == CBRcmdRebuild ? CBRrebuildLibrary(b) : CBRrewriteClasses(b, command);
        EXPECT_TRUE(walk.cancelled);
        EXPECT_EQ(walk.error, 0);
        EXPECT_LE(walk.written, 1);
        // Holds whether or not Helpers was reached before the stop: a cancelled walk must leave
        // its method whole and its name findable.
        EXPECT_EQ(storedLines(), 2);
        EXPECT_GT(classNumber("Helpers"), 0);
        // Back to never, so pump calls after the walk, such as those while closing, see no Cancel.
        cancelAtPump = 0;
    }
}

}  // namespace
