// The design environment's menu 115, its tools menu and its toolbar 19145 as the library layer
// fills them: the design menu built through its lines (the tools line opening the tools menu),
// the tools button made once and kept in step, an entry's toggle button set and removed.
#include <gtest/gtest.h>

#include "library/idetable.h"
#include "menus/idelines.h"
#include "menus/menu.h"
#include "menus/menunums.h"
#include "menus/tests/fixture.h"
#include "menus/tests/toolsupport.h"
#include "menus/toolinstall.h"

static str255 internal(const char* text) { return str255(text, STRtagInternal); }

namespace {

class DesignMenuLines : public menutest::Menus {};

TEST_F(DesignMenuLines, TheDesignMenuIsBuiltThroughItsLinesWithTheToolsLineOpeningTheToolsMenu)
{
    EXPECT_EQ(MENUideMenuLines(MENUdesign), nullptr) << "not there yet";
    qmenuref design, tools;
    MENUcreate(design, MENUdesign, "Design");
    MENUcreate(tools, MENUcoreCommands, "Tools");
    ASSERT_TRUE(design.slot && tools.slot);
    EXPECT_EQ(MENUideMenuLines(MENUtools), nullptr) << "only the design menus";
    BASEmenuLines* lines = MENUideMenuLines(MENUdesign);
    ASSERT_NE(lines, nullptr);
    lines->appendLine(internal("Old line"), 5981);
    // With no entry and no tool: the tools line, then an empty line; the old lines are gone.
    BASEbuildIdeMenu(*lines, *MENUideMenuLines(MENUcoreCommands));
    ASSERT_EQ(MENUgetLineCount(design), 2);
    EXPECT_EQ(MENUcommandOfLine(design, 1), MENUcoreCommands);
    EXPECT_EQ(MENUgetText(design, MENUcoreCommands), "&Tools");
    EXPECT_EQ(MENUcommandOfLine(design, 2), 0);
    qmenuref sub;
    MENUgetSubmenu(design, MENUcoreCommands, sub);
    EXPECT_TRUE(MENUsameMenu(sub, tools)) << "the tools line opens the tools menu";
    MENUrelease(sub);
    EXPECT_EQ(MENUgetLineCount(tools), 0);

    // An entry's line, checked and disabled through the lines; its help prefix and key are read.
    lines->appendLine(internal("!Runs the entry~Design tool &4\\cK"), 5984);
    lines->checkCommand(5984, true);
    EXPECT_TRUE(MENUisChecked(design, 5984));
    EXPECT_TRUE(MENUisCommandEnabled(design, 5984));
    lines->enableCommand(5984, false);
    EXPECT_FALSE(MENUisCommandEnabled(design, 5984));
    EXPECT_EQ(MENUgetText(design, 5984), "Design tool &4\tCtrl+K") << "the help goes, the key is shown";

    MENUrelease(tools);
    MENUrelease(design);
    MENUdestroyAll();
    EXPECT_EQ(MENUideMenuLines(MENUdesign), nullptr) << "gone with its menu";
}

}  // namespace

namespace tooltest {
namespace {

class DesignToolbarButtons : public Toolbars {
protected:
    void SetUp() override
    {
        ASSERT_NE(menutest::textModule(), nullptr);
        Toolbars::SetUp();
    }
    toolobject* withCommand(int32_t command)
    {
        for (toolobject* c : TOOLDOCKfindBuiltin(MENUideToolbar)->allControls())
            if (c->command == command)
                return c;
        return nullptr;
    }
};

TEST_F(DesignToolbarButtons, TheToolsButtonIsMadeOnceAndEntryButtonsComeAndGo)
{
    EXPECT_EQ(MENUideToolbarButtons(), nullptr) << "not installed";
    toolwindow* toolbar = TOOLinstall(TOOLposTop, MENUideToolbar, nullptr, true);
    ASSERT_NE(toolbar, nullptr);
    BASEtoolbarButtons* buttons = MENUideToolbarButtons();
    ASSERT_NE(buttons, nullptr);
    const int before = buttons->buttonCount();
    ASSERT_GT(before, 0);

    // The tools button: a menu button of the tools menu at the end, not counted, disabled while
    // there is no tool; asked again, no second one.
    BASEupdateToolsButton(*buttons);
    BASEupdateToolsButton(*buttons);
    EXPECT_EQ(buttons->buttonCount(), before);
    auto controls = toolbar->allControls();
    ASSERT_EQ(int(controls.size()), before + 1);
    auto* tools = dynamic_cast<toolmenubutton*>(controls.back());
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->command, MENUcoreCommands);
    EXPECT_TRUE(tools->builtinMenu);
    EXPECT_FALSE(tools->enabled);

    // A toggle entry's button placed after the others, set, then removed.
    EXPECT_EQ(buttons->addButton(internal("T,5984,Design tool 4"), 1005, buttons->buttonCount()), 5984);
    EXPECT_EQ(buttons->buttonCount(), before + 1);
    auto* toggle = dynamic_cast<toolcheck*>(withCommand(5984));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->id, 1005);
    EXPECT_EQ(toggle->label, "Design tool 4");
    buttons->setState(5984, true);
    EXPECT_TRUE(toggle->checked);
    BASEremoveIdeButton(*buttons, 5984);
    EXPECT_FALSE(buttons->hasCommand(5984));
    EXPECT_EQ(buttons->buttonCount(), before);

    // A template of no known kind, or without a command, makes nothing.
    for (const char* bad : {"X,5981,Bad", "P,0,No command", "P5981", ""})
        EXPECT_EQ(buttons->addButton(internal(bad), 1002, 0), 0) << bad;
    EXPECT_EQ(buttons->buttonCount(), before);

    TOOLDOCKcloseBuiltin(MENUideToolbar);
    EXPECT_EQ(MENUideToolbarButtons(), nullptr);
}

}  // namespace
}  // namespace tooltest
