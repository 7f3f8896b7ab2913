// Built-in toolbars installed by id: built from their texts into an area or the floating holder,
// found, installed once, removed (the area hiding when it empties), rebuilt after the close box
// took one away, and the values and states of their controls.
#include "menus/tests/fixture.h"
#include "menus/tests/toolsupport.h"
#include "menus/toolinstall.h"

namespace tooltest {
namespace {

// A built-in toolbar of the text module (its title text, then one text per control).
constexpr int32_t withControls = 19130;

class Installed : public Toolbars {
protected:
    void SetUp() override
    {
        ASSERT_NE(menutest::textModule(), nullptr);
        Toolbars::SetUp();
    }
};

TEST_F(Installed, ABuiltInToolbarIsBuiltFromItsTextsInstalledOnceAndRemoved)
{
    EXPECT_EQ(TOOLDOCKfindBuiltin(withControls), nullptr);
    toolwindow* t = TOOLinstall(TOOLposTop, withControls, nullptr, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->builtin, withControls);
    EXPECT_FALSE(t->controls.empty());
    EXPECT_EQ(TOOLDOCKfindBuiltin(withControls), t);
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    EXPECT_TRUE(top->visible);
    EXPECT_EQ(TOOLinstall(TOOLposTop, withControls, nullptr, false), t);
    EXPECT_EQ(top->shown.size(), 1u);

    TOOLDOCKcloseBuiltin(withControls);
    EXPECT_EQ(TOOLDOCKfindBuiltin(withControls), nullptr);
    EXPECT_TRUE(top->shown.empty());
    EXPECT_FALSE(top->visible);
    TOOLDOCKcloseBuiltin(withControls);  // nothing there: nothing happens

    // A toolbar without texts is not installed.
    EXPECT_EQ(TOOLinstall(TOOLposTop, 7999, nullptr, false), nullptr);
    EXPECT_FALSE(top->visible);
}

TEST_F(Installed, AFloatingToolbarClosedByItsBoxIsNoLongerInstalled)
{
    qpoint at{40, 50};
    toolwindow* t = TOOLinstall(TOOLposFloating, withControls, &at, false);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isFloating());
    TOOLFLOATclose(*t);
    EXPECT_EQ(TOOLDOCKfindBuiltin(withControls), nullptr);
    toolwindow* again = TOOLinstall(TOOLposLeft, withControls, nullptr, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TOOLDOCKfield(TOOLposLeft)->shown.size(), 1u);
}

TEST_F(Installed, ControlValuesCheckSelectAndChooseAndAnswerWhetherTheyChanged)
{
    toolwindow& t = buttons(1);
    auto check = std::make_unique<toolcheck>();
    toolcheck* c = check.get();
    t.TOOLWINinsertControl(std::move(check), 2);
    for (int i = 0; i < 3; ++i) {
        auto r = std::make_unique<toolradio>();
        r->id = 10 + i;
        t.TOOLWINinsertControl(std::move(r), 3 + i);
    }
    auto* g = dynamic_cast<toolgroup*>(t.controls.back().get());
    ASSERT_NE(g, nullptr);
    auto list = std::make_unique<toollistbutton>();
    toollistbutton* l = list.get();
    t.TOOLWINinsertControl(std::move(list), 6);

    EXPECT_TRUE(TOOLsetControlValue(*c, 5));
    EXPECT_TRUE(c->checked);
    EXPECT_FALSE(TOOLsetControlValue(*c, 1));
    EXPECT_TRUE(TOOLsetControlValue(*c, 0));
    EXPECT_FALSE(c->checked);
    EXPECT_TRUE(TOOLsetControlValue(*g, 3));
    EXPECT_EQ(g->selected, g->members[2].get());
    EXPECT_FALSE(TOOLsetControlValue(*g, 3));
    EXPECT_FALSE(TOOLsetControlValue(*g, 4));  // no fourth member: unchanged
    EXPECT_FALSE(TOOLsetControlValue(*g, 0));
    EXPECT_EQ(g->selected, g->members[2].get());
    EXPECT_TRUE(TOOLsetControlValue(*l, 2));
    EXPECT_EQ(l->current, 2);
    EXPECT_FALSE(TOOLsetControlValue(*t.controls[0], 1));  // a push button has no value

    EXPECT_TRUE(TOOLenableControl(*c, false));
    EXPECT_FALSE(TOOLenableControl(*c, false));
    EXPECT_FALSE(c->enabled);
}

}  // namespace
}  // namespace tooltest
