// Menus on the headless display: the bar drawn in the frame, a click on a title opening its menu,
// keys moving through it and choosing, and popups at a point.
#include "menus/menucommands.h"
#include "menus/tests/popup_fixture.h"

namespace {

using menutest::commandOf;
using menutest::Shown;

// Pixels of a colour in a rectangle of the frame (window coordinates).
int countColour(os::Win win, const os::Rect& r, os::Color c)
{
    os::Dc* dc = os::winGetWindowDc(win);
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            n += dc->getPixel(x, y) == c;
    os::winReleaseDc(win, dc);
    return n;
}

os::Rect inWindow(os::Win win, os::Rect screen)
{
    os::Rect wr;
    os::winRect(win, wr);
    return os::Rect{screen.left - wr.left, screen.top - wr.top, screen.right - wr.left, screen.bottom - wr.top};
}

TEST_F(Shown, TheBarDrawsItsTitlesAndGreysADisabledOne)
{
    openFrame();
    os::Rect fileTitle, editTitle;
    ASSERT_TRUE(runUntil([&] { return MENUbarTitleRect(frame, 1, editTitle); }));
    ASSERT_TRUE(MENUbarTitleRect(frame, 0, fileTitle));
    EXPECT_LT(fileTitle.right, editTitle.left + 1);
    os::Color text = os::sysColor(os::sys::menuText), grey = os::sysColor(os::sys::grayText);
    EXPECT_GT(countColour(frame, inWindow(frame, editTitle), text), 5);
    MENUenableCommand(edit, 0, false);
    menutest::changeServices([&](MNUservices& s) { s.redrawBar = MENUredrawBars; });
    MENUupdateBar(false);
    runUntil([] { return false; }, 100);
    EXPECT_EQ(countColour(frame, inWindow(frame, editTitle), text), 0);
    EXPECT_GT(countColour(frame, inWindow(frame, editTitle), grey), 5);
    EXPECT_GT(countColour(frame, inWindow(frame, fileTitle), text), 5);
}

TEST_F(Shown, AClickOnATitleOpensItsMenuAndKeysChooseALine)
{
    openFrame();
    os::Rect title;
    ASSERT_TRUE(runUntil([&] { return MENUbarTitleRect(frame, 0, title); }));
    // Everything a person does, queued before the menu opens: the loop takes it in order.
    os::inputClick(os::Point{title.left + 5, title.top + 5});
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::down);  // past the separator to Quit
    os::inputKeyPress(os::vk::up);    // back to Save
    os::inputKeyPress(os::vk::enter);
    ASSERT_TRUE(runUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, (std::vector<int32_t>{13}));
    EXPECT_FALSE(MENUpopupShown());
}

TEST_F(Shown, F1InAMenuOfTheFramesBarOpensTheLinesTopic)
{
    openFrame();
    std::vector<std::string> topics;
    menutest::changeServices([&](MNUservices& s) {
        s.showHelpTopic = [&](void*, const std::string& topic) { topics.push_back(topic); };
    });
    os::Rect title;
    ASSERT_TRUE(runUntil([&] { return MENUbarTitleRect(frame, 0, title); }));
    os::inputClick(os::Point{title.left + 5, title.top + 5});
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::f1);
    ASSERT_TRUE(runUntil([&] { return !topics.empty(); })) << "F1 opened no help";
    EXPECT_EQ(topics, (std::vector<std::string>{"Save"}));
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(MENUpopupShown());
}

TEST_F(Shown, ThePointerMovedOntoAnotherTitleOfTheFramesBarOpensItsMenu)
{
    openFrame();
    os::Rect fileTitle, editTitle;
    ASSERT_TRUE(runUntil([&] { return MENUbarTitleRect(frame, 1, editTitle); }));
    ASSERT_TRUE(MENUbarTitleRect(frame, 0, fileTitle));
    os::inputClick(os::Point{fileTitle.left + 5, fileTitle.top + 5});
    os::inputMouseMove(os::Point{fileTitle.left + 8, fileTitle.top + 6});  // still on File: no change
    os::inputMouseMove(os::Point{editTitle.left + 5, editTitle.top + 5});
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    ASSERT_TRUE(runUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, (std::vector<int32_t>{21})) << "Edit's first line, not File's";
    EXPECT_FALSE(MENUpopupShown());
}

TEST_F(Shown, RightStepsToTheNextBarMenuAndEscapeLeaves)
{
    openFrame();
    os::Rect title;
    ASSERT_TRUE(runUntil([&] { return MENUbarTitleRect(frame, 0, title); }));
    os::inputClick(os::Point{title.left + 5, title.top + 5});
    os::inputKeyPress(os::vk::right);
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    ASSERT_TRUE(runUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, (std::vector<int32_t>{21}));
    os::inputClick(os::Point{title.left + 5, title.top + 5});
    os::inputKeyPress(os::vk::escape);
    runUntil([] { return false; }, 200);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_FALSE(MENUpopupShown());
}

TEST_F(Shown, APopupAtAPointAnswersTheChoiceAndRefusesASecondOne)
{
    openFrame();
    qmenuref sub = make(7003, {{31, "&Inner"}});
    int made = 0;
    MENUsetItemObject(sub, 0, new menutest::Factory(&made));
    MENUappendLine(file, 15, "&More");
    MENUsetSubmenu(file, 15, sub);
    // The mnemonic opens the cascade, Enter chooses its first line.
    os::inputChar('m');
    os::inputKeyPress(os::vk::enter);
    int levels = 0;
    menutest::changeServices([&](MNUservices& s) {
        s.statusBar = [&](const std::string&) {
            levels = std::max(levels, MENUpopupLevels());
            EXPECT_EQ(MENUtrackPopup(edit, false, 0, 0, 0), nullptr) << "one popup at a time";
        };
    });
    EXPECT_EQ(commandOf(MENUtrackPopup(file, false, 10, 10, frame)), 31);
    EXPECT_EQ(levels, 2);
    // A click outside every level ends the popup with no choice.
    os::inputClick(os::Point{1, 1});
    EXPECT_EQ(MENUtrackPopup(file, false, 200, 200, 0), nullptr);
}

TEST_F(Shown, AFieldsPopupOpensBelowTheFieldOrFromItsTopAndTellsAClickOnTheFieldAgain)
{
    openFrame();
    const os::Rect screen = os::displayRect();
    os::Rect shown{};
    menutest::changeServices([&](MNUservices& s) {
        s.statusBar = [&](const std::string&) { os::winRect(MENUpopupWindow(0), shown); };
    });
    struct Case {
        os::Rect field;
        bool below;
    };
    const Case cases[] = {
        {{40, 40, 140, 60}, true},
        {{40, screen.bottom - 30, 140, screen.bottom - 10}, false},  // no room below: from its top
    };
    for (const Case& c : cases) {
        os::inputKeyPress(os::vk::down);
        os::inputKeyPress(os::vk::enter);
        bool again = true;
        EXPECT_EQ(commandOf(MENUpopupForField(file, 0, c.field, c.field, &again)), 12);
        EXPECT_FALSE(again);
        if (c.below)
            EXPECT_EQ(shown.top, c.field.bottom);
        else
            EXPECT_LT(shown.top, c.field.bottom) << "the menu stays above the screen's bottom";
    }
    // A click on the field itself closes the popup unchosen and says so; one elsewhere does not.
    const os::Rect field{40, 40, 140, 60};
    for (auto [at, clickedAgain] : {std::pair{os::Point{60, 50}, true}, std::pair{os::Point{400, 5}, false}}) {
        os::inputClick(at);
        bool again = !clickedAgain;
        EXPECT_EQ(MENUpopupForField(file, 0, field, field, &again), nullptr);
        EXPECT_EQ(again, clickedAgain);
    }
}

TEST_F(Shown, F1OnALineClosesThePopupAndOpensTheLinesTopic)
{
    openFrame();
    std::vector<std::string> topics;
    menutest::changeServices([&](MNUservices& s) {
        s.showHelpTopic = [&](void* library, const std::string& topic) {
            EXPECT_EQ(library, nullptr);
            EXPECT_FALSE(MENUpopupShown()) << "the help opens once the popup is closed";
            topics.push_back(topic);
        };
    });
    MENUappendLine(file, 16, " Save &As... ");
    for (int downs : {1, 2, 4}) {
        for (int i = 0; i < downs; ++i)
            os::inputKeyPress(os::vk::down);
        os::inputKeyPress(os::vk::f1);
        EXPECT_EQ(MENUtrackPopup(file, false, 10, 10, frame), nullptr);
    }
    // The topic is the line's text without its mnemonic mark, dots and outer blanks.
    EXPECT_EQ(topics, (std::vector<std::string>{"Open", "Save", "Save As"}));
    EXPECT_TRUE(ran.empty()) << "F1 runs no line";
}

TEST_F(Shown, F1OnACascadingLineOpensTheTopicOfTheLineThatOpensIt)
{
    openFrame();
    std::vector<std::string> topics;
    menutest::changeServices([&](MNUservices& s) {
        s.showHelpTopic = [&](void*, const std::string& topic) { topics.push_back(topic); };
    });
    qmenuref sub = make(7003, {{31, "&Inner"}});
    MENUappendLine(file, 15, "Recent &files...");
    MENUsetSubmenu(file, 15, sub);
    qmenu* m = MENUfromRef(file);
    int line = -1;
    EXPECT_EQ(MENUlocateItem(file.slot, sub.slot, line), m);
    EXPECT_EQ(line, m->lineCount()) << "the parent's cascading line";
    EXPECT_EQ(MENUlocateItem(0, sub.slot, line), MENUfromRef(sub));
    EXPECT_EQ(line, 0) << "without its parent: the menu itself";
    EXPECT_EQ(MENUlocateItem(file.slot, 0, line), nullptr);
    for (int i = 0; i < 4; ++i)  // Open, Save, Quit, then the cascading line
        os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::f1);
    EXPECT_EQ(MENUtrackPopup(file, false, 10, 10, frame), nullptr);
    EXPECT_EQ(topics, (std::vector<std::string>{"Recent files"}));
    MENUshowMenuHelp(0, file.slot);
    EXPECT_EQ(topics.back(), "File") << "a menu without a parent line: its title";
}

TEST_F(Shown, ATallMenuOpensAsAScrollingListThatChoosesWithEnter)
{
    openFrame();
    os::Rect screen = os::displayRect();
    qmenuref tall = make(7004);
    int lines = screen.height() / 21 + 5;
    for (int i = 1; i <= lines; ++i)
        MENUappendLine(tall, 100 + i, "Row " + std::to_string(i));
    MENUcheckCommand(tall, 101, true);
    ASSERT_TRUE(MENUopensAsList(*MENUfromRef(tall), screen.height()));
    int32_t height = 0;
    menutest::changeServices([&](MNUservices& s) {
        s.statusBar = [&](const std::string&) {
            os::Rect r;
            os::winRect(MENUpopupWindow(0), r);
            height = r.height();
        };
    });
    for (int i = 0; i < 30; ++i)
        os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    EXPECT_EQ(commandOf(MENUtrackPopup(tall, false, 10, 300, frame)), 130);
    EXPECT_EQ(height, MENUlistHeight);
}

// A popup placed by one of its corners has that corner at the point: its top-left, its bottom edge
// there with alignBottom (a button in the bottom docking area), its right edge with alignRight.
TEST_F(Shown, APopupPlacedByOneOfItsCornersHasThatCornerAtThePoint)
{
    openFrame();
    struct Case {
        bool right, bottom;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        os::Rect shown{};
        menutest::changeServices([&](MNUservices& s) {
            s.statusBar = [&](const std::string&) { os::winRect(MENUpopupWindow(0), shown); };
        });
        os::inputKeyPress(os::vk::down);
        os::inputKeyPress(os::vk::escape);
        EXPECT_EQ(MENUtrackPopupAt(file, MENUplace{300, 200, c.right, c.bottom}), nullptr);
        ASSERT_FALSE(shown.empty()) << "no popup";
        EXPECT_EQ(c.right ? shown.right : shown.left, 300) << "right " << c.right << ", bottom " << c.bottom;
        EXPECT_EQ(c.bottom ? shown.bottom : shown.top, 200) << "right " << c.right << ", bottom " << c.bottom;
    }
}

// A toolbar's menu button naming a built-in menu ("*" and its number) pops that menu up, and the
// line chosen in it runs; a number no menu has opens nothing.
TEST_F(Shown, AMenuButtonOfABuiltInMenuPopsItUpAndItsChosenLineRuns)
{
    openFrame();
    // Queued before the menu opens: down to the second line, Return.
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    EXPECT_TRUE(MNUopenMenuButton("*7001", nullptr, MENUplace{60, 80}));
    EXPECT_EQ(ran, (std::vector<int32_t>{13}));
    EXPECT_FALSE(MENUpopupShown());
    EXPECT_FALSE(MNUopenMenuButton("*7999", nullptr, MENUplace{60, 80}));
    EXPECT_FALSE(MNUopenMenuButton("*", nullptr, MENUplace{60, 80}));
}

}  // namespace
