// The start-up libraries' choice: its lines are the design environment's library list, checked
// for the open ones, and leaving it opens the newly checked libraries and closes the unchecked
// ones, keeping the list's marks as they turned out.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "core/config.h"
#include "core/file.h"
#include "ide/popups/popupchoice.h"
#include "ide/tests/dfmaintfixture.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "core/services.h"

namespace {

class LibraryChoice : public DataMaintTest {
protected:
    void SetUp() override
    {
        DataMaintTest::SetUp();
        FILEsetProgramFolder(dir.string());
        ASSERT_EQ(CFGload(), 0);
        BASEforgetIdeLibraries();
        saved = SVCserviceTable();
        SVCservices core = saved;
        core.commands.messageBox = [this](const strxxx&, int, int) {
            ++boxes;
            return true;
        };
        SVCsetServices(core);
    }
    void TearDown() override
    {
        for (const char* name : {"ONE", "TWO"})
            if (libfile* l = APPlibFindByName(internalText(name), false, nullptr))
                APPcloseLibrary(l, false);
        BASEforgetIdeLibraries();
        SVCsetServices(saved);
        CFGclose();
        FILEsetProgramFolder("");
        DataMaintTest::TearDown();
    }
    // A library file of that name in the test's folder, opened (and left open) or made and closed.
    std::string makeLibrary(const char* name, bool leaveOpen)
    {
        const std::string path = (dir / (std::string(name) + ".lbs")).string();
        LIBopenOptions o;
        o.create = true;
        tqappfile* made = nullptr;
        EXPECT_EQ(APPopenLibrary(made, str255(path.c_str(), STRtagOs), FILEfolder(), o), 0);
        if (made && !leaveOpen)
            APPcloseLibrary(made, false);
        return path;
    }
    int boxes = 0;
    SVCservices saved;
};

TEST_F(LibraryChoice, LeavingTheListOpensAndClosesTheLibrariesToMatch)
{
    BASEaddIdeLibrary(str255(makeLibrary("one", true).c_str(), STRtagOs));
    BASEaddIdeLibrary(str255(makeLibrary("two", false).c_str(), STRtagOs));
    BASEaddIdeLibrary(str255((dir / "GONE.LBS").c_str(), STRtagOs));
    BASEsetIdeLibraryFlag(2, 0);
    BASEsetIdeLibraryFlag(3, 0);
    const auto lines = POPchoiceLines(POPchoiceLibraries, POPchoiceLibraries, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "one.lbs");
    EXPECT_EQ(lines[2].text, "gone.lbs") << "names are shown in lower case";
    EXPECT_EQ(lines[1].data, 2u) << "a line's data is its entry";
    EXPECT_TRUE(lines[0].checked);
    EXPECT_FALSE(lines[1].checked);
    ASSERT_NE(APPlibFindByName(internalText("ONE"), false, nullptr), nullptr);

    POPapplyLibraryChoice({false, true, true});
    EXPECT_EQ(APPlibFindByName(internalText("ONE"), false, nullptr), nullptr) << "unchecked: closed";
    EXPECT_NE(APPlibFindByName(internalText("TWO"), false, nullptr), nullptr) << "checked: opened";
    EXPECT_EQ(boxes, 1) << "the missing library is reported";
    // The marks are kept in the settings as they turned out.
    BASEforgetIdeLibraries();
    EXPECT_EQ(BASEideLibraryFlag(1), 0);
    EXPECT_EQ(BASEideLibraryFlag(2), 1);
    EXPECT_EQ(BASEideLibraryFlag(3), 0) << "a library that did not open stays unmarked";
    // Nothing changed: nothing opens or closes.
    POPapplyLibraryChoice({false, true, false});
    EXPECT_NE(APPlibFindByName(internalText("TWO"), false, nullptr), nullptr);
    EXPECT_EQ(boxes, 1);
}

}  // namespace
