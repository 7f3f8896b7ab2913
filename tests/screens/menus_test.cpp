// Menu bars as a person sees and uses them: a window's own bar above its fields, opened by a
// click, by Alt with a title's letter and by F10; a menu installed in the frame's bar.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> book = {
    {"Startup.cls", startup("wBook", 40, 30, "  Install menu mExtra\n")},
    {"mBook.cls", R"(class mBook
kind menu
title &Book
line Grey
text &Grey the window
method $event
  Do $cwindow.$grey()
line Other
text &Other line
)"},
    {"mExtra.cls", R"(class mExtra
kind menu
title E&xtra
line Long
text A line long enough to read
line Short
text Short
)"},
    {"wBook.cls", R"(class wBook
kind window
title Book
property 403 200
property 404 400
property 811 1
property 899 mBook
instancevar iName character 40
method $grey
  Calculate $cinst.$backcolor as kGray
field 0 eName 10 10 24 200
data iName
)"}};

// The bar is as high as its titles, and the fields start below it.
constexpr int barHeight = 20;

class MenuBars : public ScreenTest {
protected:
    Rect area;  // the window's fields' area, the bar at its top
    bool open(const std::map<std::string, std::string>& classes = book)
    {
        if (!run(classes))
            return false;
        const Rect caption = waitForWindow(300, 150);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        area = fieldArea(caption);
        return true;
    }
    // The part of the entry field that the bar's popup covers when it is open and wide enough
    // for its lines.
    Rect underPopup() const { return Rect{area.left + 15, area.top + barHeight + 14, area.left + 90, area.top + barHeight + 30}; }
    bool popupShown(const Shot& s) const { return s.count(underPopup(), white) == 0 && s.dark(underPopup()) > 0; }
    bool popupGone(const Shot& s) const { return s.all(underPopup(), white); }
};

TEST_F(MenuBars, AWindowsBarShowsItsTitleAboveTheFields)
{
    ASSERT_TRUE(open());
    EXPECT_GT(shot.dark(Rect{area.left + 2, area.top + 2, area.left + 40, area.top + barHeight - 2}), 15)
        << "no title on the bar: " << keep("bar");
    // The entry field is placed below the bar, not under it.
    EXPECT_TRUE(shot.all(Rect{area.left + 60, area.top + 4, area.left + 200, area.top + 8}, face)) << keep("bar");
    EXPECT_TRUE(shot.all(underPopup(), white)) << "the entry field is not below the bar: " << keep("bar");
}

TEST_F(MenuBars, AClickAltAndItsLetterAndF10OpenTheWindowsMenu)
{
    ASSERT_TRUE(open());
    display->click(area.left + 20, area.top + barHeight / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return popupShown(s); })) << "a click opened nothing: " << keep("click");
    display->key(keyEscape);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return popupGone(s); })) << keep("escape");

    display->click(area.left + 100, area.top + barHeight + 20);  // the focus in the entry field
    display->keyWith(keyAlt, 'b');
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return popupShown(s); })) << "Alt+B opened nothing: " << keep("alt");
    display->key(keyEscape);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return popupGone(s); })) << keep("escape");

    display->key(keyF10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return popupShown(s); })) << "F10 opened nothing: " << keep("f10");
    // Down to the first line, and Return runs its method.
    display->key(keyDown);
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.at(area.left + 300, area.top + 150) == shadow; }))
        << "the chosen line did not run: " << keep("chosen");
}

// A person holds Shift over the open menu and clicks a line: its methods open for editing
// instead of running (the window is not greyed, the method editor comes).
TEST_F(MenuBars, ALineClickedWithShiftHeldOpensItsMethodsInsteadOfRunning)
{
    ASSERT_TRUE(open());
    const Shot before = shot;
    display->click(area.left + 20, area.top + barHeight / 2);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return popupShown(s); })) << "a click opened nothing: " << keep("click");
    display->hold(keyShift, true);
    display->click(area.left + 40, area.top + barHeight + 10);
    display->hold(keyShift, false);
    // Below the window, where only the editor can come: a line that ran leaves the workspace there.
    const int x = area.left + 300, y = area.top + 300;
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return popupGone(s) && s.at(x, y) != before.at(x, y); }))
        << "no editor came: " << keep("shifted");
}

TEST_F(MenuBars, AMenuInstalledInTheFramesBarShowsItsTitleAndWholeLines)
{
    ASSERT_TRUE(open());
    const Rect frame = display->frame();
    const Rect frameCaption = findRun(shot, activeCaption, 200, frame.top);
    int barTop = frameCaption.top;
    while (shot.at((frameCaption.left + frameCaption.right) / 2, barTop) == activeCaption)
        ++barTop;
    // The titles of the bar, left to right: File, Edit, Tools, then the installed menu's.
    const Rect strip{frame.left + 4, barTop + 2, frame.right - 4, barTop + 18};
    std::vector<Rect> titles;
    for (int x = strip.left; x < strip.right; ++x) {
        if (shot.dark(Rect{x, strip.top, x + 1, strip.bottom}) == 0)
            continue;
        if (titles.empty() || x > titles.back().right + 6)
            titles.push_back(Rect{x, strip.top, x + 1, strip.bottom});
        titles.back().right = x + 1;
    }
    ASSERT_GE(titles.size(), 4u) << "no title for the installed menu: " << keep("frame");
    const int x = titles[3].left;
    display->click(x + 10, barTop + 10);
    std::vector<Rect> popups;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << "the title opened nothing: " << keep("popup");
    // Wide enough for "A line long enough to read" whole.
    EXPECT_GE(popups.front().width(), 140) << keep("popup");
    const Rect line{popups.front().left + 4, popups.front().top + 3, popups.front().right - 4, popups.front().top + 20};
    EXPECT_GT(shot.dark(line), 60) << keep("popup");
    display->key(keyEscape);
}

// With a menu of the frame's bar open, the pointer moved along the bar opens the menu of the title
// it comes to.
TEST_F(MenuBars, ThePointerMovedAlongTheFramesBarOpensTheMenuOfTheTitleUnderIt)
{
    ASSERT_TRUE(open());
    const Rect frame = display->frame();
    const Rect frameCaption = findRun(shot, activeCaption, 200, frame.top);
    int barTop = frameCaption.top;
    while (shot.at((frameCaption.left + frameCaption.right) / 2, barTop) == activeCaption)
        ++barTop;
    const Rect strip{frame.left + 4, barTop + 2, frame.right - 4, barTop + 18};
    std::vector<Rect> titles;
    for (int x = strip.left; x < strip.right; ++x) {
        if (shot.dark(Rect{x, strip.top, x + 1, strip.bottom}) == 0)
            continue;
        if (titles.empty() || x > titles.back().right + 6)
            titles.push_back(Rect{x, strip.top, x + 1, strip.bottom});
        titles.back().right = x + 1;
    }
    ASSERT_GE(titles.size(), 2u) << keep("frame");
    display->click(titles[0].left + 5, barTop + 10);
    std::vector<Rect> popups;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << "the first title opened nothing: " << keep("first");
    const Rect first = popups.front();
    display->moveTo(titles[1].left + 5, barTop + 10);
    EXPECT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return popups.size() == 1 && popups.front().left > first.left + 10 && popups.front().left <= titles[1].left;
    })) << "the second title's menu did not open: " << keep("moved");
    display->key(keyEscape);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("escape");
}

// With one menu open, the pointer moved onto the next title of the window's bar closes it and
// opens that title's menu below it.
TEST_F(MenuBars, MovingOntoAnotherTitleWithAMenuOpenOpensThatTitlesMenu)
{
    auto classes = book;
    std::string& window = classes["wBook.cls"];
    window.replace(window.find("property 899 mBook"), 18, "property 899 mBook,mExtra");
    ASSERT_TRUE(open(classes));
    // The titles are the dark runs of the bar, left to right.
    std::vector<Rect> titles;
    for (int x = area.left + 2; x < area.left + 300; ++x) {
        if (shot.dark(Rect{x, area.top + 3, x + 1, area.top + barHeight - 3}) == 0)
            continue;
        if (titles.empty() || x > titles.back().right + 6)
            titles.push_back(Rect{x, area.top + 3, x + 1, area.top + barHeight - 3});
        titles.back().right = x + 1;
    }
    ASSERT_EQ(titles.size(), 2u) << keep("bar");
    display->click(titles[0].left + 5, area.top + barHeight / 2);
    std::vector<Rect> popups;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << "a click opened nothing: " << keep("click");
    const Rect first = popups.front();
    display->moveTo(titles[1].left + 5, area.top + barHeight / 2);
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return popups.size() == 1 && popups.front().left > first.left + 10;
    })) << "the second title's menu did not open: " << keep("moved");
    EXPECT_LE(popups.front().left, titles[1].left) << "not below its title: " << keep("moved");
    EXPECT_GE(popups.front().width(), 140) << "not the second menu's lines: " << keep("moved");
    const Rect line{popups.front().left + 4, popups.front().top + 3, popups.front().right - 4, popups.front().top + 20};
    EXPECT_GT(shot.dark(line), 60) << keep("moved");
    display->key(keyEscape);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("escape");
}

}  // namespace
}  // namespace screens
