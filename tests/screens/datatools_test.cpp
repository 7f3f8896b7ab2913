// The data file browser as a developer meets it: opened by a method after it created a data
// file, it lists that data file and the one created after it; a double click on a line shows the
// file's two slot groups, one on a group its slots, and Up goes back a level at a time.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

constexpr int rowHeight = 16;
// The browser's menu bar runs above its tool bar and the line that says where it stands; then the
// list's header and its first line, from the bottom of the caption.
constexpr int menuBar = 26, firstRowY = 98;
// The tool bar's controls from the left end and the bottom of the caption: Up, then (in the form
// the design environment opens) Open, New, Close, Segments, Check log.
constexpr int toolbarY = 36, upX = 17, toolStep = 24, segmentsX = upX + 4 * toolStep;
// The browser's menu bar, from the left end and the bottom of its caption: the slots and view
// titles; the rows of an open menu.
constexpr int dataFilesTitleX = 30, slotsTitleX = 88, viewTitleX = 131, indexesTitleX = 180, titleY = 12;
constexpr int menuLineHeight = 21, menuFirstLine = 10;
// The frame's Tools title from the frame's top left, and the height of a separator in its menu.
constexpr int toolsTitleX = 111, frameBarY = 33, toolsSeparatorHeight = 8;

// Tests that open the browser as the design environment does, from Tools > Data files (a method
// opens its restricted form, without the lines and buttons that change the data files).
class DataFilesScreenTest : public ScreenTest {
protected:
    bool openFromTools()
    {
        Rect frame;
        if (!waitUntil([&](const Shot& s) {
                frame = display->frame();
                return !frame.empty() && s.dark(Rect{frame.left + toolsTitleX - 12, frame.top + frameBarY - 6,
                                                     frame.left + toolsTitleX + 12, frame.top + frameBarY + 6}) > 20;
            })) {
            ADD_FAILURE() << "no frame: " << keep("noframe") << program->errors();
            return false;
        }
        display->click(frame.left + toolsTitleX, frame.top + frameBarY);
        std::vector<Rect> tools;
        if (!waitUntil([&](const Shot&) {
                tools = display->popups();
                return !tools.empty();
            })) {
            ADD_FAILURE() << "the tools menu does not open: " << keep("notools");
            return false;
        }
        display->click(tools.front().left + 40,
                       tools.front().top + menuFirstLine + 5 * menuLineHeight + 3 * toolsSeparatorHeight);
        return true;
    }
};

TEST_F(ScreenTest, TheDataFileBrowserListsTheOpenDataFileAndItsSlotGroups)
{
    const char* tmp = std::getenv("ZV_TEST_TMP");
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string folder = std::string(tmp ? tmp : "/tmp") + "/" + name;
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Create data file {" + folder + "/SHOP.DF1}\n"
                                     "  Set export file name {" + folder + "/slots.txt}\n"
                                     "  Send to export file\n"
                                     "  Open data file browser\n"
                                     "  Create data file {" + folder + "/STOCK.DF1}\n"}}));
    Rect caption;
    // The pixels of row n of the list (its left part) that are not the list's white: a line's
    // text, or the highlight of the current line.
    const auto row = [&](const Shot& s, int n) {
        const int y = caption.bottom + firstRowY + rowHeight * (n - 1);
        int ink = 0;
        for (int py = y - 6; py < y + 6; ++py)
            for (int px = caption.left + 8; px < caption.left + 200; ++px)
                ink += (s.at(px, py) & 0xFFFFFF) != 0xFFFFFF;
        return ink;
    };
    // The status line's text at the bottom: the count of data files, none at the groups.
    const auto status = [&](const Shot& s) {
        return s.dark(Rect{caption.left + 10, caption.bottom + menuBar + 345, caption.left + 200, caption.bottom + menuBar + 357});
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
    const int y = caption.bottom + firstRowY;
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

    // The tool bar's printer prints the slots shown to the destination (the export file here);
    // the browser keeps its caption and stays in front.
    display->click(caption.left + upX + 3 * toolStep, caption.bottom + toolbarY);
    const auto printed = [&] {
        std::ifstream in(folder + "/slots.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = innerCaption(s);
        return printed().find("Indexes") != std::string::npos && c.left == caption.left && c.top == caption.top &&
               s.count(Rect{c.left + 20, c.top + 3, c.left + 120, c.bottom - 3}, white) > 20;
    })) << "the slots did not print: " << printed() << keep("noprint");
    EXPECT_NE(printed().find("File classes"), std::string::npos);

    display->click(caption.left + upX, caption.bottom + toolbarY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 2) > 10 && status(s) == 0; }))
        << "Up did not go back to the groups: " << keep("nogroups2");

    // Up (at the top left) goes back to the data files (a click on the status line first: two
    // clicks on the button at once would be a double click).
    display->click(caption.left + 300, caption.bottom + menuBar + 351);
    display->click(caption.left + upX, caption.bottom + toolbarY);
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
TEST_F(DataFilesScreenTest, TheSegmentsWindowAddsASegmentAndGrowsIt)
{
    const char* tmp = std::getenv("ZV_TEST_TMP");
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string folder = std::string(tmp ? tmp : "/tmp") + "/" + name;
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Create data file {" + folder + "/SHOP.DF1}\n"}}));
    // Tools > Data files: the browser with its Segments button (a method opens it without).
    ASSERT_TRUE(openFromTools());
    Rect browser;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        browser = innerCaption(s);
        // The data file's line: its text, or the highlight of the current line.
        const Rect line{browser.left + 8, browser.bottom + firstRowY - 6, browser.left + 200, browser.bottom + firstRowY + 6};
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

    // Segments, on the tool bar, with the data file's line current.
    display->click(browser.left + segmentsX, browser.bottom + toolbarY);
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
    display->click(browser.left + segmentsX, browser.bottom + toolbarY);
    ASSERT_TRUE(waitUntil(segmentsWindow)) << "no segments window again: " << keep("nosegments2");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return segmentsWindow(s) && secondLine(s) != addedLine; }))
        << "the segment did not grow: " << keep("grown");
    keep("grown");
}

}  // namespace
}  // namespace screens

namespace screens {
namespace {


Rect menuLine(const Rect& popup, int n)
{
    const int top = popup.top + menuFirstLine + n * menuLineHeight - 7;
    return Rect{popup.left + 20, top, popup.right - 20, top + 14};
}

// The slots menu is greyed at the data files and works on the slots of a file class: its Toggle
// unique line turns the slot's unique flag over (the line shows kTrue instead of kFalse); the view
// menu's Up goes back to the groups.
TEST_F(DataFilesScreenTest, TheDataFileBrowsersMenusWorkOnTheLevelItShows)
{
    ASSERT_TRUE(run({{"fItems.cls", "class fItems\nkind file\ncolumn ItName character 20 indexed\n"},
                     {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Create data file ./shop.df1\n"
                                     "  Set main file {fItems}\n"
                                     "  Prepare for insert\n  Calculate ItName as 'figs'\n  Update files\n"}}));
    // Tools ▸ Data files (a method's command opens the browser in its restricted form, without
    // the lines that change the data files).
    ASSERT_TRUE(openFromTools());
    Rect caption;
    const auto rowRect = [&](int n) {
        const int y = caption.bottom + firstRowY + rowHeight * (n - 1);
        return Rect{caption.left + 8, y - 6, caption.left + 520, y + 6};
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(rowRect(1)) + s.count(rowRect(1), white) < rowRect(1).width() * 12;
    })) << "no data file browser: " << keep("nobrowser") << program->errors();
    const auto openMenu = [&](int x) {
        display->click(caption.left + x, caption.bottom + titleY);
        std::vector<Rect> popups;
        waitUntil([&](const Shot&) {
            popups = display->popups();
            return !popups.empty();
        });
        return popups.empty() ? Rect{} : popups.front();
    };
    // A click outside closes a menu (Escape would reach the browser after it and close it too).
    const auto closeMenu = [&] {
        display->click(caption.left + 100, caption.bottom + menuBar + 351);
        waitUntil([&](const Shot&) { return display->popups().empty(); });
    };

    // At the data files every slot command is greyed.
    Rect popup = openMenu(slotsTitleX);
    ASSERT_FALSE(popup.empty()) << "the slots menu does not open: " << keep("noslotsmenu");
    EXPECT_EQ(shot.dark(menuLine(popup, 0)), 0) << keep("slotsmenu-top");
    EXPECT_GT(shot.count(menuLine(popup, 0), shadow), 20) << keep("slotsmenu-top");
    closeMenu();

    // Down to the slots of file classes: the one slot's line.
    for (int i = 0; i < 2; ++i) {
        const int y = caption.bottom + firstRowY;
        display->click(caption.left + 40, y);
        display->click(caption.left + 40, y);
        EXPECT_TRUE(waitUntil([&, i](const Shot& s) {
            // The groups have two lines, the slots of file classes one.
            const bool second = s.count(rowRect(2), white) < rowRect(2).width() * rowRect(2).height();
            return i == 0 ? second : !second;
        })) << "level " << i + 1 << " did not show: " << keep("nolevel" + std::to_string(i + 1));
    }
    keep("slots");
    const auto pixels = [&](const Shot& s) {
        std::vector<uint32_t> out;
        const Rect r = rowRect(1);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(s.at(x, y) & 0xFFFFFF);
        return out;
    };
    const std::vector<uint32_t> before = pixels(shot);

    popup = openMenu(slotsTitleX);
    ASSERT_FALSE(popup.empty()) << "the slots menu does not open: " << keep("noslotsmenu2");
    EXPECT_GT(shot.dark(menuLine(popup, 1)), 15) << "Toggle unique is greyed: " << keep("slotsmenu");
    display->click((popup.left + popup.right) / 2, (menuLine(popup, 1).top + menuLine(popup, 1).bottom) / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && pixels(s) != before; }))
        << "the slot's line did not change: " << keep("nounique");
    keep("unique");

    // A click on the name of the slot's line (current already) opens it for editing; a new name
    // and Return rename the slot, which its line then shows.
    const std::vector<uint32_t> named = pixels(shot);
    display->click(caption.left + 40, caption.bottom + firstRowY);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return pixels(s) != named; })) << "no editor: " << keep("noeditor");
    keep("editing");
    display->key(keyEnd);
    for (int i = 0; i < 6; ++i)
        display->key(keyBackspace);
    display->type("goods");
    const auto typed = [&] {
        waitUntil([&](const Shot& s) { return pixels(s) != named; });
        return pixels(shot);
    }();
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return pixels(s) != typed && pixels(s) != named; }))
        << "the line did not take the new name: " << keep("norename");
    keep("renamed");

    // View ▸ Up: back to the two groups.
    popup = openMenu(viewTitleX);
    ASSERT_FALSE(popup.empty()) << "the view menu does not open: " << keep("noviewmenu");
    display->click((popup.left + popup.right) / 2, (menuLine(popup, 0).top + menuLine(popup, 0).bottom) / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return display->popups().empty() && s.count(rowRect(2), white) < rowRect(2).width() * rowRect(2).height();
    })) << "Up did not go back to the groups: " << keep("noup");
}

// The data file menu's New... asks for the new data file's name in the file dialog, makes it and
// shows it beside the first, and the menu lists it as opened lately; the indexes menu ticks the
// choice clicked last.
TEST_F(DataFilesScreenTest, TheDataFileBrowserMakesANewDataFileAndTicksTheIndexOptionChosen)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Create data file ./shop.df1\n"}}));
    ASSERT_TRUE(openFromTools());
    Rect caption;
    const auto rowRect = [&](int n) {
        const int y = caption.bottom + firstRowY + rowHeight * (n - 1);
        return Rect{caption.left + 8, y - 6, caption.left + 520, y + 6};
    };
    const auto written = [&](const Shot& s, int n) {
        return s.count(rowRect(n), white) < rowRect(n).width() * rowRect(n).height();
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && written(s, 1);
    })) << "no data file browser: " << keep("nobrowser") << program->errors();
    const auto openMenu = [&](int x) {
        display->click(caption.left + x, caption.bottom + titleY);
        std::vector<Rect> popups;
        waitUntil([&](const Shot&) {
            popups = display->popups();
            return !popups.empty();
        });
        return popups.empty() ? Rect{} : popups.front();
    };
    const auto clickLine = [&](const Rect& popup, int n) {
        display->click((popup.left + popup.right) / 2, (menuLine(popup, n).top + menuLine(popup, n).bottom) / 2);
    };

    // Data file > New...: the file dialog comes over the browser; a name and Return make the file.
    Rect popup = openMenu(dataFilesTitleX);
    ASSERT_FALSE(popup.empty()) << "the data file menu does not open: " << keep("nodatafilemenu");
    keep("datafilemenu");
    const int menuHeight = popup.height();
    clickLine(popup, 1);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = innerCaption(s);
        // The dialog is a window of its own: the browser's caption turns grey.
        return display->popups().empty() && (c.empty() || c.left != caption.left || c.top != caption.top);
    })) << "no file dialog: " << keep("nofiledialog") << program->errors();
    display->type("second");
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = innerCaption(s);
        return c.left == caption.left && c.top == caption.top && written(s, 2);
    })) << "the new data file is not listed: " << keep("nosecond") << program->errors();
    keep("second");
    // The file made there joins the data files opened lately, at the menu's foot.
    popup = openMenu(dataFilesTitleX);
    ASSERT_FALSE(popup.empty()) << "the data file menu does not open again: " << keep("nodatafilemenu2");
    EXPECT_GT(popup.height(), menuHeight) << "no recent data file: " << keep("recent");
    keep("recent");
    display->click(caption.left + 100, caption.bottom + menuBar + 351);
    waitUntil([&](const Shot&) { return display->popups().empty(); });

    // Indexes: Keep is ticked first; after Make again is chosen, it is ticked instead.
    const auto tickOf = [&](const Rect& m, int n) {
        waitUntil([&](const Shot& s) { return s.dark(menuLine(m, 2)) > 15; });
        const Rect line = menuLine(m, n);
        return shot.dark(Rect{m.left + 3, line.top, m.left + 19, line.bottom});
    };
    popup = openMenu(indexesTitleX);
    ASSERT_FALSE(popup.empty()) << "the indexes menu does not open: " << keep("noindexmenu");
    keep("indexmenu");
    EXPECT_GT(tickOf(popup, 0), 4) << keep("indexmenu");
    EXPECT_EQ(tickOf(popup, 2), 0) << keep("indexmenu");
    clickLine(popup, 2);
    waitUntil([&](const Shot&) { return display->popups().empty(); });
    popup = openMenu(indexesTitleX);
    ASSERT_FALSE(popup.empty()) << "the indexes menu does not open again: " << keep("noindexmenu2");
    keep("indexmenu2");
    EXPECT_EQ(tickOf(popup, 0), 0) << keep("indexmenu2");
    EXPECT_GT(tickOf(popup, 2), 4) << keep("indexmenu2");
    display->click(caption.left + 100, caption.bottom + menuBar + 351);
    waitUntil([&](const Shot&) { return display->popups().empty(); });
}

}  // namespace
}  // namespace screens

namespace screens {
namespace {

// The browser's lines as icons and back, its bars hidden and shown, and a line's own menu: the tool
// bar's view button steps from the columns to the names and on to the icons; Bars hides the tool
// bar and the status line; a right click on the data file's line opens that file's menu.
TEST_F(ScreenTest, TheDataFileBrowserShowsItsLinesAsIconsHidesItsBarsAndOpensALinesMenu)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Create data file ./shop.df1\n"
                                     "  Open data file browser\n"}}));
    Rect caption;
    // Places from the left end and the bottom of the caption: the tool bar's view button (the
    // third control of the form a method opens), the Bars title, the header's second column, the
    // first line of the columns, the first icon, the status line.
    constexpr int viewButtonX = 65, toolbarY = 36, barsTitleX = 232, headerY = 81, fileColumnX = 150,
                  firstLineY = 98, iconY = 98, statusY = 375;
    const auto area = [&](int x0, int y0, int x1, int y1) {
        return Rect{caption.left + x0, caption.bottom + y0, caption.left + x1, caption.bottom + y1};
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(area(20, firstLineY - 6, 120, firstLineY + 6)) + s.count(area(20, firstLineY - 6, 120, firstLineY + 6), white) < 100 * 12;
    })) << "no data file browser: " << keep("nobrowser") << program->errors();
    keep("details");
    const Rect fileHeading = area(fileColumnX, headerY - 5, fileColumnX + 40, headerY + 5);
    EXPECT_GT(shot.dark(fileHeading), 10) << "the file's column: " << keep("details");

    // Names only: the file's column goes.
    display->click(caption.left + viewButtonX, caption.bottom + toolbarY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(fileHeading) == 0; })) << keep("nonames");
    keep("names");
    // Icons: no header; the data file's icon with its name below it. (A click on the status line
    // first, so that the second click on the button is no double click.)
    display->click(caption.left + 300, caption.bottom + statusY);
    display->click(caption.left + viewButtonX, caption.bottom + toolbarY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(area(4, headerY - 5, 500, headerY + 5), white) > 480 * 10; }))
        << "no icons: " << keep("noicons");
    keep("icons");

    // Bars > Status line hides the count of data files.
    const Rect status = area(8, statusY - 5, 100, statusY + 5);
    EXPECT_GT(shot.dark(status), 10) << keep("icons");
    const auto openBars = [&] {
        display->click(caption.left + barsTitleX, caption.bottom + titleY);
        std::vector<Rect> popups;
        waitUntil([&](const Shot&) {
            popups = display->popups();
            return !popups.empty();
        });
        return popups.empty() ? Rect{} : popups.front();
    };
    Rect bars = openBars();
    ASSERT_FALSE(bars.empty()) << "no bars menu: " << keep("nobars");
    keep("bars");
    display->click((bars.left + bars.right) / 2, (menuLine(bars, 2).top + menuLine(bars, 2).bottom) / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && s.dark(status) == 0; }))
        << "the status line stays: " << keep("nostatus");
    keep("nostatus");

    // A right click on the data file's icon: its menu.
    display->rightClick(caption.left + 40, caption.bottom + iconY);
    std::vector<Rect> menu;
    EXPECT_TRUE(waitUntil([&](const Shot&) {
        menu = display->popups();
        return !menu.empty();
    })) << "no line menu: " << keep("nolinemenu");
    keep("linemenu");
    display->key(keyEscape);
    waitUntil([&](const Shot&) { return display->popups().empty(); });
}

}  // namespace
}  // namespace screens
