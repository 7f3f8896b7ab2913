// The notation browser's rules: numbering past 100, node paths of live and dead nodes, the drag
// text with Shift, and the option toggles with the tree window's style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ide/idenums.h"
#include "ide/notationbrowser/notationbrowser.h"
#include "ide/tests/dfmaintfixture.h"

namespace {

TEST(NotationBrowser, NumbersTakeTheLowestFree)
{
    EXPECT_EQ(NBchooseNumber({}), 1);
    EXPECT_EQ(NBchooseNumber({1, 2, 4}), 3);
    std::vector<int> all;
    for (int n = 1; n <= 100; ++n)
        all.push_back(n);
    EXPECT_EQ(NBchooseNumber(all), 101);
    all.push_back(101);
    EXPECT_EQ(NBchooseNumber(all), 101);  // and so is every one after it
    all.erase(all.begin() + 41);
    EXPECT_EQ(NBchooseNumber(all), 42);
}

TEST(NotationBrowser, PathsAndDragText)
{
    DXMtestEnvironment();
    const std::vector<std::string> upward = {"$name", "wOrders", "$windows", "$clib"};
    EXPECT_EQ(NBnodePath(upward, true, false), "$clib.$windows.wOrders.$name");
    EXPECT_EQ(NBnodePath(upward, true, true), "$clib.$windows.wOrders.$name");
    EXPECT_EQ(NBnodePath(upward, false, true), "$clib.$windows.wOrders.$name");  // group nodes are not checked
    EXPECT_EQ(NBnodePath(upward, false, false), loadedText(NBtextDeadPath) + "$clib.$windows.wOrders.$name");
    EXPECT_EQ(NBdragText(upward, true, false, false), "$clib.$windows.wOrders.$name");
    EXPECT_EQ(NBdragText(upward, true, false, true), "$name");
    EXPECT_EQ(NBdragText({}, true, false, true), "");
}

TEST(NotationBrowser, OptionToggles)
{
    NBoptions o;
    EXPECT_EQ(o.paneFlags, 7);
    EXPECT_EQ(NBtreeExtendedStyle(0x10, o), 0x10u);
    EXPECT_TRUE(NBtoggle(o, 1004));
    EXPECT_EQ(o.paneFlags, 5);
    EXPECT_EQ(NBtreeExtendedStyle(0x10, o), 0x800010u);
    EXPECT_TRUE(NBtoggle(o, 1003));
    EXPECT_EQ(o.paneFlags, 4);
    EXPECT_TRUE(NBtoggle(o, 1005));
    EXPECT_TRUE(o.reuse);
    EXPECT_TRUE(NBtoggle(o, 1007));
    EXPECT_TRUE(o.tooltips);
    EXPECT_TRUE(NBtoggle(o, 1004));
    EXPECT_EQ(NBtreeExtendedStyle(0x800010, o), 0x10u);
    EXPECT_FALSE(NBtoggle(o, 1002));
}

}  // namespace
