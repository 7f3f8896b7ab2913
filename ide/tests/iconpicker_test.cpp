// The icon picker's state over the program's picture file and a library's icon table: its
// sources, the pages and icons it lists, the id a choice answers, and the source it comes back to.
#include <gtest/gtest.h>

#include <string>

#include "core/config.h"
#include "core/file.h"
#include "ide/icons/iconpicker.h"
#include "ide/icons/iconstable.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"

namespace {

// Both pages are built afresh for each test, so a test may change settings or sources without
// affecting the next one.
class IconPicker : public DataMaintTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because dir and library, used below and by the tests, belong
        // to it.
        DataMaintTest::SetUp();
        // The configuration is read from the program's folder, so the folder has to be set before
        // CFGload.
        FILEsetProgramFolder(dir.string());
        ASSERT_EQ(CFGload(), 0);
        // The program's picture file: an icon page with icons 10 (16x16 and 32x32 rows) and 11, and
        // a picture page with icon 20.
        iconfile f;
        ASSERT_EQ(f.create(str255((dir / "RIZURUVI.DF1").c_str(), STRtagOs)), 0);
        buttons = addPage(f, ICFpageRow16 | ICFpageRow32, "Buttons", 960, 80);
        f.addIcon(1, 10, buttons, 1, nullptr, -1, -1);
        // The leading 2 is the size kind stored with icon 11: a picker opened on plain id 11
        // starts at size kind 2.
        f.addIcon(2, 11, buttons, 2, nullptr, -1, -1);
        splash = addPage(f, ICFpagePicture, "Splash", 50, 40);
        f.addIcon(4, 20, splash, 1, nullptr, -1, -1);
    }
    void TearDown() override
    {
        // This needs the library, so it runs before the base tear-down; the null check covers a
        // set-up that failed early.
        if (library)
            ICTforget(*library);
        CFGclose();
        FILEsetProgramFolder("");
        DataMaintTest::TearDown();
    }
    // Starts with page 0 and isNew true, so the save makes a new page and hands its number back
    // through page. The check is an EXPECT because a fatal ASSERT cannot be used in a function
    // that returns a value.
    static int32_t addPage(iconfile& f, uint32_t flags, const char* name, int32_t w, int32_t h)
    {
        f.setCurrentFlags(flags);
        f.makePageBitmaps(w, h, flags);
        int32_t page = 0;
        bool isNew = true;
        str255 text(name, STRtagInternal);
        EXPECT_EQ(f.saveWorkingBitmaps(page, &text, 15, isNew), 0);
        return page;
    }
    int32_t buttons = 0, splash = 0;
};

TEST_F(IconPicker, ListsTheSourcesAndChoosesAnIconWithItsSizeKind)
{
    iconpicker p(library.get(), ICPmodeAll);
    // Fatal, since the lines below index up to sources[3].
    ASSERT_GE(p.sources.size(), 4u);
    EXPECT_EQ(p.sources[0].name, "Rizuruvi");
    EXPECT_EQ(p.sources[0].fileName, "RIZURUVI.DF1");
    EXPECT_EQ(p.sources[1].name, "Userpic");
    EXPECT_EQ(p.sources[2].name, "#ICONS");
    EXPECT_EQ(p.sources[3].name, textOf(library->internalName));
    EXPECT_EQ(p.source, 0) << "no setting: the program's file";
    // The file name is matched without regard to case.
    EXPECT_EQ(p.ICPfindSource("rizuruvi.df1"), 0);
    EXPECT_EQ(p.ICPfindSource("Userpic"), -1) << "the user's file is not there";
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(p.icons, (std::vector<uint32_t>{10, 11}));
    p.iconLine = 2;
    EXPECT_EQ(p.chosenId(), 0x10000000u | 11);
    p.setSizeKind(2);
    ASSERT_EQ(p.icons.size(), 2u);
    p.iconLine = 1;
    EXPECT_EQ(p.chosenId(), 0x20000000u | 10);
    p.setSizeKind(3);
    EXPECT_TRUE(p.icons.empty()) << "the page has no 48x48 row";
    EXPECT_EQ(p.chosenId(), 0u);
}

TEST_F(IconPicker, APictureIsChosenWithoutASizeAndDisablesTheSizes)
{
    iconpicker p(nullptr, ICPmodeAll);
    // Page rows count from 1, so 2 is Splash.
    p.setPage(2);
    EXPECT_EQ(p.pageFlags & ICFpagePicture, uint32_t(ICFpagePicture));
    EXPECT_FALSE(p.size16Enabled || p.size32Enabled || p.size48Enabled);
    EXPECT_TRUE(p.pictureEnabled);
    EXPECT_EQ(p.chosenId(), 20u);
}

TEST_F(IconPicker, AnInitialIconOpensItsSourcePageAndSize)
{
    // The id splits into size kind 2 and icon 11; the picker finds the source and page from the
    // icon alone.
    iconpicker p(nullptr, ICPmodeAll, 0x20000000u | 11);
    EXPECT_EQ(p.source, 0);
    EXPECT_EQ(p.pages[size_t(p.pageLine - 1)].id, buttons);
    EXPECT_EQ(p.sizeKind, 2);
    EXPECT_EQ(p.chosenId(), 0x20000000u | 11) << "the initial icon's line is chosen";
    iconpicker q(nullptr, ICPmodeAll, 11);
    EXPECT_EQ(q.sizeKind, 2) << "the icon's own default size";
    // Lines count from 1 and 0 would make the index below wrap round, so this check is fatal.
    ASSERT_GE(q.iconLine, 1);
    EXPECT_EQ(q.icons[size_t(q.iconLine - 1)], 11u);
}

TEST_F(IconPicker, TheSourceComesBackAndAMissingOneFallsBackOrLeavesNone)
{
    {
        iconpicker p(library.get(), ICPmodeAll);
        // The argument is an index from 0; entry 2 resolves to the library's own entry, 3.
        p.chooseSource(2);  // "#ICONS": the picker's library
        EXPECT_EQ(p.source, 3);
        EXPECT_TRUE(p.pages.empty());
        p.setSizeKind(3);
        p.ICPsaveSettings();
    }
    {
        iconpicker p(library.get(), ICPmodeAll);
        EXPECT_EQ(p.source, 3);
        EXPECT_EQ(p.sizeKind, 3);
    }
    // Overwrites the saved source with a name that matches no listed source.
    CFGsetText(ICPsettingsGroup, ICPsetSource, str255("CLOSED", STRtagInternal));
    {
        iconpicker p(library.get(), ICPmodeAll);
        EXPECT_EQ(p.source, 0) << "a library no longer open: the program's file";
    }
    iconpicker p(nullptr, ICPmodeAll);
    // With no library, entry 2 has nothing to resolve to, so the source becomes -1.
    p.chooseSource(2);
    EXPECT_EQ(p.source, -1);
    EXPECT_TRUE(p.pages.empty());
    EXPECT_EQ(p.chosenId(), 0u);
}

TEST_F(IconPicker, CommandsChooseSizesAndSourcesAndTheReceiverAlwaysGetsTheSize)
{
    iconpicker p(library.get(), ICPmodeAll);
    EXPECT_TRUE(p.command(ICPcmdSize32));
    EXPECT_EQ(p.sizeKind, 2);
    p.iconLine = 1;
    EXPECT_EQ(p.chosenId(), 0x20000000u | 10);
    EXPECT_EQ(p.receiverId(), 0x20000000u | 10);
    EXPECT_TRUE(p.command(ICPcmdShowIds));
    EXPECT_TRUE(p.showIds);
    EXPECT_TRUE(p.command(ICPcmdLibrarySource));
    EXPECT_EQ(p.source, 3) << "the picker's library";
    EXPECT_TRUE(p.command(ICPcmdSystemSource));
    EXPECT_EQ(p.source, 0);
    // Choosing the user's source selects entry 1 even though its file is absent, whereas
    // ICPfindSource answers -1 for it.
    EXPECT_TRUE(p.command(ICPcmdUserSource));
    EXPECT_EQ(p.source, 1);
    EXPECT_TRUE(p.pages.empty()) << "no user file here";
    // The source list's rows count from 1: row 4 is the open library.
    EXPECT_TRUE(p.command(ICPcmdChooseSource, 4));
    EXPECT_EQ(p.source, 3);
    // A code the picker does not handle answers false.
    EXPECT_FALSE(p.command(1400));
    // A one-picture page keeps its size and answers the picture's own id to everyone.
    p.command(ICPcmdSystemSource);
    p.setPage(2);
    // True means the command was handled, not that the size changed: it stays at 2 from
    // ICPcmdSize32 above.
    EXPECT_TRUE(p.command(ICPcmdSize16));
    EXPECT_EQ(p.sizeKind, 2);
    EXPECT_EQ(p.chosenId(), 20u);
    EXPECT_EQ(p.receiverId(), 20u);
    iconpicker q(nullptr, ICPmodeAll);
    // Unlike chooseSource(2), which leaves -1, this command falls back to source 0.
    q.command(ICPcmdLibrarySource);
    EXPECT_EQ(q.source, 0) << "without a library: the program's file";
}

}  // namespace
