// The data file browser as a developer meets it: opened by a method after it created a data
// file, it lists that data file and the one created after it; a double click on a line shows the
// file's two slot groups, one on a group its slots, and Up goes back a level at a time.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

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

namespace screens {
namespace {

// Places in the segments window from the left end and the bottom of its caption.
constexpr uint32_t keyEnd = 0xFF57, keyBackspace = 0xFF08;
constexpr int segmentsWidth = 330, segmentRowX = 12, firstSegmentY = 19, sizeX = 150, sizeY = 209, addX = 53,
              addY = 235, okX = 194, okY = 264;

// The browser's Segments button opens the segments window of the data file it stands on: Add
// makes a second segment beside the data file, and a larger size typed for it grows it at OK.
TEST_F(ScreenTest, TheSegmentsWindowAddsASegmentAndGrowsIt)
{
    const char* tmp = std::getenv("ZV_TEST_TMP");
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string folder = std::string(tmp ? tmp : "/tmp") + "/" + name;
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Create data file {" + folder + "/SHOP.DF1}\n"
                                     "  Open data file browser\n"}}));
    Rect browser;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        browser = innerCaption(s);
        // The data file's line: its text, or the highlight of the current line.
        const Rect line{browser.left + 8, browser.bottom + 40, browser.left + 200, browser.bottom + 52};
        return !browser.empty() && line.width() * line.height() - s.count(line, white) > 10;
    })) << "no data file browser: " << keep("nobrowser") << program->errors();
    // The files of the folder but the test's own: the data file and its segments.
    const auto files = [&] {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() != ".png" && entry.path().extension() != ".txt" &&
                entry.path().extension() != ".lbs")
                out.insert(entry.path().string());
        return out;
    };
    const std::set<std::string> before = files();

    // Segments, at the browser's top right, with the data file's line current.
    display->click(browser.right - 50, browser.bottom + 16);
    Rect c;
    const auto segmentsWindow = [&](const Shot& s) {
        const Rect run = findRun(s, activeCaption, 100, browser.bottom + 20);
        if (run.empty() || run.width() < segmentsWidth - 4 || run.width() > segmentsWidth + 4)
            return false;
        c = Rect{run.left, run.top, run.right, run.top + 19};
        return true;
    };
    ASSERT_TRUE(waitUntil(segmentsWindow)) << "no segments window: " << keep("nosegments");
    keep("segments");

    display->click(c.left + addX, c.bottom + addY);
    // The second line, below the first (chosen) one.
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return segmentsWindow(s) &&
               s.dark(Rect{c.left + segmentRowX, c.bottom + firstSegmentY + 11, c.left + 200, c.bottom + firstSegmentY + 21}) > 10;
    })) << "no second segment listed: " << keep("added");
    std::set<std::string> added = files();
    for (const std::string& f : before)
        added.erase(f);
    ASSERT_EQ(added.size(), 1u) << "the new segment is a file beside the data file";
    // The second line as it shows the new segment's size, not chosen (the first segment is).
    const auto secondLine = [&](const Shot& s) {
        std::vector<uint32_t> pixels;
        for (int y = c.bottom + firstSegmentY + 11; y < c.bottom + firstSegmentY + 21; ++y)
            for (int x = c.left + segmentRowX; x < c.left + 200; ++x)
                pixels.push_back(s.at(x, y));
        return pixels;
    };
    const Rect secondRow{c.left + segmentRowX, c.bottom + firstSegmentY + 11, c.left + 200, c.bottom + firstSegmentY + 21};
    display->click(c.left + 60, c.bottom + firstSegmentY);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(secondRow, activeCaption) == 0; })) << keep("first");
    const std::vector<uint32_t> addedLine = secondLine(shot);

    // The new segment chosen, its size typed anew, and OK grows it.
    display->click(c.left + 60, c.bottom + firstSegmentY + 16);
    display->click(c.left + sizeX, c.bottom + sizeY);
    display->key(keyEnd);
    for (int i = 0; i < 4; ++i)
        display->key(keyBackspace);
    display->type("40");
    display->click(c.left + okX, c.bottom + okY);
    // It closes with no message (the browser is the active window again).
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return findRun(s, activeCaption, 100, browser.bottom + 20).empty(); }))
        << keep("notclosed");

    // Opened again (the first segment chosen), the second line reads otherwise: its new size.
    display->click(browser.right - 50, browser.bottom + 16);
    ASSERT_TRUE(waitUntil(segmentsWindow)) << "no segments window again: " << keep("nosegments2");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return segmentsWindow(s) && secondLine(s) != addedLine; }))
        << "the segment did not grow: " << keep("grown");
    keep("grown");
}

}  // namespace
}  // namespace screens
