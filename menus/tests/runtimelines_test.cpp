// What the run-time services read of the standard menus: where their lines begin and the command
// a line's text names.
#include <gtest/gtest.h>

#include "core/strings.h"
#include "menus/menu.h"
#include "menus/menunums.h"
#include "menus/tests/fixture.h"
#include "menus/runtimelines.h"

TEST(StandardMenuLines, LinesFollowTheTitleOfEachStandardMenu)
{
    EXPECT_EQ(MENUstandardLinesBase(102), 101);  // the File menu's title is text 100
    EXPECT_EQ(MENUstandardLinesBase(104), 126);
    for (int outside : {101, 118, 0, 21000})
        EXPECT_EQ(MENUstandardLinesBase(outside), 0) << outside;
}

TEST(StandardMenuLines, ALineNamesTheCommandAtItsEnd)
{
    struct Case {
        const char* text;
        int32_t command;
    } cases[] = {
        {"&Open\\cO 12", 12},
        {"!help~&Print 90", 90},
        {"Plain text", 0},  // no number: no command
        {"-\\cQ 45", 45},   // a hidden line still names its command
    };
    for (const Case& c : cases)
        EXPECT_EQ(MENUlineTextCommand(str255(c.text, STRtagInternal)), c.command) << c.text;
}

namespace {

class StandardMenuTexts : public menutest::Menus {
protected:
    std::vector<int32_t> commandsOf(int32_t builtin)
    {
        qmenuref menu;
        MENUloadBuiltin(menu, builtin, 0);
        std::vector<int32_t> commands;
        for (int32_t command = 0; MENUnextCommand(menu, command);)
            commands.push_back(command);
        MENUrelease(menu);
        return commands;
    }
};

// The frame of a program started without a library offers these from its first moment.
TEST_F(StandardMenuTexts, FileEditAndToolsOfferTheCommandsADeveloperStartsWith)
{
    EXPECT_EQ(commandsOf(MENUfile), (std::vector<int32_t>{23, 20, 22, 1500, 43, 9}));
    EXPECT_EQ(commandsOf(MENUedit), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 65, 3000, 3004}));
    EXPECT_EQ(commandsOf(MENUtools), (std::vector<int32_t>{1500, 66, 1600, 1920, 669, 1400, 1700, 1820, 1200, 1503}));
}

// A line text that does not end in its command shows nothing: every line of a standard menu
// names one (a separator is "-"), each menu's lines end before the next menu's title, and
// every line has help for the status bar.
TEST_F(StandardMenuTexts, EveryLineNamesItsCommandAndHasHelp)
{
    for (int menu = MENUfirstStandard; menu <= MENUlastStandard; ++menu) {
        const int base = MENUstandardLinesBase(menu);
        if (!base)
            continue;
        for (int id = base;; ++id) {
            std::string text = MNUserviceTable().text(id);
            if (text.empty())
                break;
            ASSERT_LT(id, base + 60) << "menu " << menu << " runs on";
            if (text == "-")
                continue;
            EXPECT_GT(MENUlineTextCommand(str255(text.c_str(), STRtagInternal)), 0) << id << " " << text;
            EXPECT_NE(text.find('~'), std::string::npos) << "no help: " << id << " " << text;
            for (int other = MENUfirstStandard; other <= MENUlastStandard; ++other)
                EXPECT_NE(id, MENUbuiltinTextBase(other)) << "menu " << menu << " runs into the title of " << other;
        }
    }
}

}  // namespace
