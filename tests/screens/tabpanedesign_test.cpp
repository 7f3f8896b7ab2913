// A tab pane in a design window as a developer works on it: a right click on the pane opens the
// design context menu, whose last lines name the pane's tabs (the one shown ticked; a chosen one
// shows its page) and delete the tab shown with the fields on its page, which the class keeps.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

// Three tabs; an entry on the second one and on the third, two below the pane (the first of them
// stored before the pane, to be dragged onto its second page).
const char* const panes = R"(class wPanes
kind window
title Panes
property $width 440
property $height 300
field entry eEarly 240 40 20 150
field tabpane tPages 10 10 150 300
property $tabcount 3
field entry eSecond 20 40 20 150
in tPages 2
field entry eThird 20 40 20 150
in tPages 3
field entry eBelow 200 40 20 150
)";

// The caption of the widest inner window (the design window, not the narrower property
// inspector beside it): its rows.
Rect wideCaption(const Shot& s)
{
    const Rect first = findRun(s, activeCaption, 60, 0);
    if (first.empty())
        return {};
    const Rect run = findRun(s, activeCaption, 300, first.top + 30);
    if (run.empty())
        return {};
    int bottom = run.top;
    while (s.at(run.left, bottom) == activeCaption)
        ++bottom;
    return Rect{run.left, run.top, run.right, bottom};
}

// The window's own lines of the design context menu come first; the pane's follow them.
constexpr int windowLines = 20;
constexpr uint32_t keyUp = 0xFF52;

TEST_F(ScreenTest, ATabPanesDesignMenuShowsAChosenTabAndDeletesTheTabShownWithItsFields)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wPanes}\n"},
                     {"wPanes.cls", panes}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 300, caption.bottom + 250) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The second tab's entry, where its page shows it; the strip right of the three tabs.
    const Rect second{area.left + 60, area.top + 66, area.left + 190, area.top + 78};
    const Rect thirdTab{area.left + 100, area.top + 14, area.left + 160, area.top + 36};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(thirdTab) > 10; })) << keep("start");
    EXPECT_EQ(shot.count(second, white), 0) << "the second page shows on the first tab: " << keep("start");
    const auto openMenu = [&](int lines) {
        display->rightClick(area.left + 10 + 280, area.top + 10 + 10);
        const bool shown = waitUntil([&](const Shot&) { return !display->popups().empty(); });
        const Rect menu = shown ? display->popups().front() : Rect{};
        return std::make_pair(menu, menu.height() / lines);
    };
    const auto choose = [&](const std::pair<Rect, int>& menu, int line) {
        display->click(menu.first.left + 40, menu.first.top + menu.second * line + menu.second / 2);
    };
    // The pane's lines: Tab 1 (ticked), Tab 2, Tab 3 and Delete this tab.
    const auto tick = [&](const std::pair<Rect, int>& m, int line) {
        const int top = m.first.top + m.second * line;
        return shot.dark(Rect{m.first.left + 4, top + 2, m.first.left + 18, top + m.second - 2});
    };
    auto menu = openMenu(windowLines + 4);
    ASSERT_FALSE(menu.first.empty()) << "no context menu: " << keep("nomenu");
    keep("menu");
    EXPECT_GT(tick(menu, windowLines), 5) << "the first tab is not ticked: " << keep("menu");
    EXPECT_EQ(tick(menu, windowLines + 1), 0) << keep("menu");
    const Rect tabLines{menu.first.left + 20, menu.first.top + menu.second * windowLines, menu.first.right - 4,
                        menu.first.bottom - 2};
    EXPECT_GT(shot.count(tabLines, black), 60) << "no lines of the tabs: " << keep("menu");
    choose(menu, windowLines + 1);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return display->popups().empty() && s.count(second, white) > second.width() * second.height() / 2;
    })) << "the second tab is not shown: " << keep("second");
    keep("second");
    // The entry stored before the pane dragged onto the page shown: deleting the tab takes a
    // record before the pane's too.
    const auto settled = [](const Shot&) { return true; };
    display->press(area.left + 140, area.top + 250);
    waitUntil(settled);
    for (int step = 1; step <= 5; ++step) {
        display->moveTo(area.left + 140, area.top + 250 - 30 * step);
        waitUntil(settled);
    }
    display->release();
    const Rect early{area.left + 60, area.top + 100, area.left + 190, area.top + 112};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(early, white) > early.width() * early.height() / 2; }))
        << "the entry is not on the page: " << keep("dragged");
    // Opened again, the menu ticks the second tab, whose deletion (confirmed with Return) shows the
    // first tab again, with two tabs left and the entry gone with its page.
    menu = openMenu(windowLines + 4);
    ASSERT_FALSE(menu.first.empty()) << keep("nomenu2");
    EXPECT_EQ(tick(menu, windowLines), 0) << keep("menu2");
    EXPECT_GT(tick(menu, windowLines + 1), 5) << "the second tab is not ticked: " << keep("menu2");
    choose(menu, windowLines + 3);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("chosen");
    waitUntil(settled);
    waitUntil(settled);
    keep("asked");
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(thirdTab) == 0 && s.count(second, white) == 0 && s.count(early, white) == 0;
    }))
        << "the tab is still there: " << keep("deleted");
    keep("deleted");
    // The class keeps it: run from the menu (the window's last line), the window has two tabs, and
    // its second one is the third one was, with its entry.
    menu = openMenu(windowLines + 3);
    ASSERT_FALSE(menu.first.empty()) << keep("nomenu3");
    choose(menu, windowLines - 1);
    const Rect page{area.left + 20, area.top + 50, area.left + 290, area.top + 150};
    // (The design shows the entry below the pane with its name; the running window empty.)
    const Rect below{area.left + 50, area.top + 205, area.left + 180, area.top + 217};
    ASSERT_GT(shot.dark(below), 20) << keep("deleted");
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(below) == 0 && s.dark(thirdTab) == 0; }))
        << "no running window of two tabs: " << keep("run");
    display->click(area.left + 75, area.top + 27);
    waitUntil(settled);
    EXPECT_GT(shot.count(second, white), second.width() * second.height() / 2)
        << "the third tab's entry is not on the second: " << keep("runsecond");
    EXPECT_LT(shot.count(page, white), 2 * second.width() * second.height()) << "two entries: " << keep("runsecond");
    keep("runsecond");
}

// A design window the developer moved over the property inspector stays in front of it when a
// tab with two fields is deleted (the fields are selected together to be deleted: the inspector
// was brought over the window).
TEST_F(ScreenTest, ATabDeletedInADesignWindowOverTheInspectorLeavesTheWindowInFront)
{
    const std::string crowded = std::string(panes) + "field entry eSecondToo 20 80 20 150\nin tPages 2\n";
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wPanes}\n"},
                     {"wPanes.cls", crowded}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 300, caption.bottom + 250) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    // Dragged by its caption 300 pixels to the right, over the inspector.
    const auto settled = [](const Shot&) { return true; };
    const int shift = 300;
    display->press(caption.left + 100, caption.top + 5);
    waitUntil(settled);
    for (int step = 1; step <= 6; ++step) {
        display->moveTo(caption.left + 100 + shift * step / 6, caption.top + 5);
        waitUntil(settled);
    }
    display->release();
    const int before = caption.left;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return caption.left > before + shift / 2;
    })) << "the window did not move: " << keep("moved");
    keep("moved");
    // The caption's whole row in the caption colour, over the inspector's columns too: nothing
    // lies over any part of the window.
    const Rect row{caption.left + 30, caption.top + 4, caption.right - 60, caption.top + 5};
    const auto inFront = [&](const Shot& s) { return s.all(row, activeCaption); };
    const Rect area = fieldArea(caption);
    const Rect thirdTab{area.left + 100, area.top + 14, area.left + 160, area.top + 36};
    // The menu is worked with its keys: Up from the top goes to its last line, Delete this tab,
    // above it the tabs' lines. The second tab, with its entry, is shown, then deleted.
    const auto chooseFromBottom = [&](int up) {
        const size_t before = display->popups().size();
        display->rightClick(area.left + 10 + 280, area.top + 10 + 10);
        if (!waitUntil([&](const Shot&) { return display->popups().size() > before; }))
            return false;
        waitUntil(settled);
        for (int n = 0; n < up; ++n)
            display->key(keyUp);
        waitUntil(settled);
        display->key(keyReturn);
        return waitUntil([&](const Shot&) { return display->popups().size() == before; });
    };
    const Rect second{area.left + 60, area.top + 66, area.left + 190, area.top + 78};
    ASSERT_TRUE(chooseFromBottom(3)) << keep("nomenu");
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(second, white) > second.width() * second.height() / 2; }))
        << "the second tab is not shown: " << keep("second");
    ASSERT_TRUE(chooseFromBottom(1)) << keep("nomenu2");
    waitUntil(settled);
    waitUntil(settled);
    keep("asked");
    display->key(keyReturn);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(thirdTab) == 0; })) << "the tab is still there: " << keep("deleted");
    waitUntil(settled);
    waitUntil(settled);
    EXPECT_TRUE(inFront(shot)) << "the inspector came over the design window: " << keep("deleted");
    keep("deleted");
}

// Two tabs, an entry on each.
const char* const shared = R"(class wShared
kind window
title Shared
property $width 440
property $height 300
field tabpane tPages 10 10 150 300
property $tabcount 2
field entry eOne 20 40 20 150
in tPages 1
field entry eTwo 70 40 20 150
in tPages 2
)";

// A right click on a field on a page adds the pane's line that shows the field on every tab: the
// second tab then shows it too, in the design and in the running window.
TEST_F(ScreenTest, AFieldOnATabPanesPageMadeSharedFromTheDesignMenuShowsOnEveryTab)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wShared}\n"},
                     {"wShared.cls", shared}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 300, caption.bottom + 250) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect entry{area.left + 60, area.top + 66, area.left + 190, area.top + 78};
    const Rect other{entry.left, entry.top + 50, entry.right, entry.bottom + 50};
    const auto filled = [&](const Shot& s) { return s.count(entry, white) > entry.width() * entry.height() / 2; };
    const auto secondShown = [&](const Shot& s) { return filled(s) && s.count(other, white) > other.width() * other.height() / 2; };
    ASSERT_TRUE(waitUntil(filled)) << keep("start");
    // The menu of the entry: the window's lines, Tab 1, Tab 2, Delete this tab, Shown on every tab.
    display->rightClick(area.left + 120, area.top + 72);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << keep("nomenu");
    const Rect menu = display->popups().front();
    const int line = menu.height() / (windowLines + 4);
    keep("menu");
    display->click(menu.left + 40, menu.top + line * (windowLines + 3) + line / 2);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("chosen");
    // The second tab, chosen from the pane's menu, shows the entry too.
    const auto choosePaneLine = [&](int lines, int n) {
        display->rightClick(area.left + 10 + 280, area.top + 10 + 10);
        if (!waitUntil([&](const Shot&) { return !display->popups().empty(); }))
            return false;
        const Rect m = display->popups().front();
        display->click(m.left + 40, m.top + m.height() / lines * n + m.height() / lines / 2);
        return waitUntil([&](const Shot&) { return display->popups().empty(); });
    };
    // (The entry stays selected, so the menu keeps its line.)
    ASSERT_TRUE(choosePaneLine(windowLines + 4, windowLines + 1)) << keep("nopanemenu");
    EXPECT_TRUE(waitUntil(secondShown)) << "the second tab does not show the entry: " << keep("design");
    keep("design");
    // The class keeps it: the running window's second tab shows the entry.
    ASSERT_TRUE(choosePaneLine(windowLines + 4, windowLines - 1)) << keep("norun");
    // (The running window shows the entries without their names, on the first tab at first.)
    const Rect name{entry.left, entry.top - 2, entry.left + 40, entry.bottom + 2};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return filled(s) && s.dark(name) == 0 && s.count(other, white) == 0; }))
        << "no running window: " << keep("run");
    display->click(area.left + 75, area.top + 27);
    EXPECT_TRUE(waitUntil(secondShown)) << "the running window's second tab has not both entries: " << keep("runsecond");
    keep("runsecond");
}

}  // namespace
}  // namespace screens
