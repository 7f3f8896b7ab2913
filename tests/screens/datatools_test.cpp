// The data file browser as a developer meets it: opened by a method after it created a data
// file, it lists that data file and the one created after it; a double click on a line shows the
// file's two slot groups, one on a group its slots, and Up goes back a level at a time.
#include <cstdlib>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

constexpr int rowHeight = 16;

TEST_F(ScreenTest, TheDataFileBrowserListsTheOpenDataFileAndItsSlotGroups)
{
    const char* tmp = std::getenv("ZV_TEST_TMP");
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string folder = std::string(tmp ? tmp : "/tmp") + "/" + name;
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Create data file {" + folder + "/SHOP.DF1}\n"
                                     "  Open data file browser\n"
                                     "  Create data file {" + folder + "/STOCK.DF1}\n"}}));
    Rect caption;
    // The pixels of row n of the list (its left part) that are not the list's white: a line's
    // text, or the highlight of the current line.
    const auto row = [&](const Shot& s, int n) {
        const int y = caption.bottom + 47 + rowHeight * (n - 1);
        int ink = 0;
        for (int py = y - 6; py < y + 6; ++py)
            for (int px = caption.left + 8; px < caption.left + 200; ++px)
                ink += (s.at(px, py) & 0xFFFFFF) != 0xFFFFFF;
        return ink;
    };
    // The status line's text at the bottom: the count of data files, none at the groups.
    const auto status = [&](const Shot& s) {
        return s.dark(Rect{caption.left + 10, caption.bottom + 345, caption.left + 200, caption.bottom + 357});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && row(s, 2) > 10;
    })) << "no data file browser with two files: " << keep("nobrowser") << program->errors();
    EXPECT_GT(row(shot, 1), 10) << keep("files");
    EXPECT_EQ(row(shot, 3), 0) << "two data files are open: " << keep("files");
    EXPECT_GT(status(shot), 10) << keep("files");
    keep("files");

    // A double click on the data file: its two slot groups.
    const int y = caption.bottom + 47;
    display->click(caption.left + 40, y);
    display->click(caption.left + 40, y);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 2) > 10 && row(s, 3) == 0 && status(s) == 0; }))
        << "the groups did not show: " << keep("nogroups");
    keep("groups");

    // A double click on the system slots: the engine's own two slots, with their count below.
    display->click(caption.left + 40, y + rowHeight);
    display->click(caption.left + 40, y + rowHeight);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 2) > 10 && row(s, 3) == 0 && status(s) > 10; }))
        << "the slots did not show: " << keep("noslots");
    keep("slots");
    display->click(caption.left + 18, caption.bottom + 21);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 2) > 10 && status(s) == 0; }))
        << "Up did not go back to the groups: " << keep("nogroups2");

    // Up (at the top left) goes back to the data files.
    display->click(caption.left + 18, caption.bottom + 21);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 2) > 10 && row(s, 3) == 0 && status(s) > 10; }))
        << "Up did not go back: " << keep("noup");
}

}  // namespace
}  // namespace screens
