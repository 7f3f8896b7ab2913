// The Help menu: which line groups each mode shows (the test's mode and the running system's),
// the library lines and their limit, the about line, and the menu's place at the end of the bar.
#include "menus/helpmenu.h"

#include <algorithm>

#include "core/services.h"
#include "menus/services.h"
#include "menus/tests/fixture.h"
#include "platform/corestartup.h"
#include "platform/services.h"

namespace {

using menutest::Menus;

class HelpMenu : public Menus {
protected:
    std::vector<std::pair<std::string, void*>> libraries;
    std::vector<std::pair<void*, int32_t>> assigned;

    void SetUp() override
    {
        Menus::SetUp();
        menutest::changeServices([this](MNUservices& s) {
            s.helpLibraries = [this] { return libraries; };
            s.setLibraryHelpCommand = [this](void* library, int32_t command) { assigned.emplace_back(library, command); };
        });
    }
    std::vector<int32_t> commands()
    {
        qmenuref ref;
        MENUloadBuiltin(ref, MENUhelp, 0);
        std::vector<int32_t> out;
        for (int line = 1; line <= MENUgetLineCount(ref); ++line)
            out.push_back(MENUcommandOfLine(ref, line));
        MENUrelease(ref);
        return out;
    }
    static void* library(int n) { return reinterpret_cast<void*>(uintptr_t(0x100 * n)); }
};

}  // namespace

TEST_F(HelpMenu, LineGroupsFollowTheModeAndTheOptionFlag)
{
    libraries = {{"Sales help", library(1)}, {"Stock help", library(2)}};
    bool option = false;
    menutest::changeServices([&](MNUservices& s) { s.libOptionFlag = [&] { return option; }; });
    struct Case {
        uint16_t mode;
        bool option;
        std::vector<int32_t> commands;  // 0: a separator
    } cases[] = {
        {MENUmodeRun, false, {29052, 29080, 29081, 0, 29051, 0, MENUcmdAbout}},
        {MENUmodeDesign, false, {29080, 29081, MENUcmdAbout}},  // no context help, so no program group
        {MENUmodeRun, true, {29052, 29080, 29081, 0, 29051, 0, MENUcmdAbout}},
    };
    for (const Case& c : cases) {
        mode = c.mode;
        option = c.option;
        assigned.clear();
        EXPECT_EQ(commands(), c.commands) << "mode " << c.mode << " option " << c.option;
        EXPECT_EQ(assigned, (std::vector<std::pair<void*, int32_t>>{{library(1), 29080}, {library(2), 29081}}));
    }
    texts[29056] = "&About the program 10";
    texts[29058] = "&About the application 10";
    for (bool flag : {false, true}) {
        option = flag;
        qmenuref ref;
        MENUloadBuiltin(ref, MENUhelp, 0);
        EXPECT_EQ(MENUgetText(ref, MENUcmdAbout), flag ? "&About the application" : "&About the program");
        MENUrelease(ref);
    }
}

TEST_F(HelpMenu, NeverMoreThanAHundredLibraryLines)
{
    mode = MENUmodeDesign;
    for (int n = 1; n <= 130; ++n)
        libraries.emplace_back("Library " + std::to_string(n), library(n));
    std::vector<int32_t> got = commands();
    ASSERT_EQ(got.size(), 101u);
    EXPECT_EQ(got.front(), 29080);
    EXPECT_EQ(got[99], 29179);
    EXPECT_EQ(got.back(), MENUcmdAbout);
    ASSERT_EQ(assigned.size(), 100u);
    EXPECT_EQ(assigned.back(), (std::pair<void*, int32_t>{library(100), 29179}));
}

TEST_F(HelpMenu, TheAboutLineTakesTheApplicationsText)
{
    mode = MENUmodeDesign;
    std::string about;
    menutest::changeServices([&](MNUservices& s) { s.aboutLine = [&] { return about; }; });
    qmenuref ref;
    MENUloadBuiltin(ref, MENUhelp, 0);
    const std::string own = MENUgetText(ref, MENUcmdAbout);
    EXPECT_FALSE(own.empty());
    MENUrelease(ref);
    about = "About Sales 2.1";
    MENUloadBuiltin(ref, MENUhelp, 0);
    EXPECT_EQ(MENUgetText(ref, MENUcmdAbout), "About Sales 2.1");
    MENUrelease(ref);
}

TEST_F(HelpMenu, InstalledLastInTheBar)
{
    qmenuref file = make(102);
    MENUsetMenuBarPosition(file, 0);
    WNDinstallHelpMenu();
    qmenu* help = MENUfindBarMenu(MENUhelp);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->barPosition, MENUhelpBarPosition);
    EXPECT_EQ(MENUbarChain().back(), help->slot());
    EXPECT_EQ(help->refCount, 0) << "the routine keeps no reference of its own";
    MENUrelease(file);
}

// The Help menu in the bar keeps its lines until it is made again: a library's help title
// changed by a method shows once the menu is reinstalled, and a menu never made is not made.
TEST_F(HelpMenu, ReinstallingTheMenuInTheBarTakesTheChangedLibraryTitles)
{
    mode = MENUmodeDesign;
    libraries = {{"Sales help", library(1)}};
    qmenuref none;
    MENUreinstallBuiltin(MENUhelp);
    EXPECT_FALSE(MENUselect(none, MENUhelp)) << "reinstalling made a menu that was not there";
    WNDinstallHelpMenu();
    qmenuref help;
    ASSERT_TRUE(MENUselect(help, MENUhelp));
    EXPECT_EQ(MENUgetText(help, 29080), "Sales help");
    libraries = {{"Sales guide", library(1)}, {"Stock help", library(2)}};
    EXPECT_EQ(MENUgetText(help, 29080), "Sales help") << "the bar's menu changed on its own";
    MENUreinstallBuiltin(MENUhelp);
    EXPECT_EQ(MENUgetText(help, 29080), "Sales guide");
    EXPECT_EQ(MENUgetText(help, 29081), "Stock help");
    EXPECT_NE(MENUfindBarMenu(MENUhelp), nullptr) << "the menu left the bar";
    MENUrelease(help);
}

TEST_F(HelpMenu, TheRunningSystemsModeDecidesTheContextHelpLine)
{
    // The running system's host reads the application's mode; one not chosen yet counts as design.
    const SVCservices core = SVCserviceTable();
    const PLATservices platform = PLATserviceTable();
    const int before = BASErunMode();
    MENUprovideServices();
    auto hasContextHelp = [this] {
        std::vector<int32_t> got = commands();
        return std::find(got.begin(), got.end(), MENUhelpContextText) != got.end();
    };
    BASEsetRunMode(0);
    EXPECT_FALSE(hasContextHelp()) << "no mode yet";
    BASEsetRunMode(BASEmodeRun);
    EXPECT_TRUE(hasContextHelp()) << "run mode";
    BASEsetRunMode(BASEmodeDesign);
    EXPECT_FALSE(hasContextHelp()) << "design mode";
    // A menu of design mode alone that enters the bar in run mode switches to design, when the
    // application lets the menus follow.
    BASEsetRunMode(BASEmodeRun);
    BASEsetMenusFollowMode(true);
    qmenuref designOnly = make(7300);
    MENUfromRef(designOnly)->modeBits = MENUmodeDesign;
    MENUsetMenuBarPosition(designOnly, 30);
    EXPECT_EQ(BASErunMode(), BASEmodeDesign);
    BASEsetMenusFollowMode(false);
    MENUsetMenuBarPosition(designOnly, 0);
    MENUrelease(designOnly);
    BASEsetRunMode(before);
    SVCsetServices(core);
    PLATsetServices(platform);
}
