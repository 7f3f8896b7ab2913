// The find and replace window as a developer meets it: opened by the Find command over the open
// library, a word typed into its find and replace entries, Replace All changes it in every method
// of the library and lists each place; a double click on a place opens the method editor there.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

// The start-up task gives the Find command; a code class holds the word in two methods.
const std::map<std::string, std::string> fruitLibrary = {
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  ;; nothing to start\n"},
    {"cFruit.cls", "class cFruit\nkind code\nmethod $pie\n  OK message {apple pie}\n"
                   "method $tart\n  OK message {apple tart}\n  OK message {no fruit}\n"}};

// The Find button of the frame's toolbar, from the frame's top left.
constexpr int findButtonX = 140, findButtonY = 57;
// Places in the window from the left end and the bottom of its caption.
constexpr int findEntryX = 150, findEntryY = 47, replaceEntryX = 150, replaceEntryY = 73, findEntryDropX = 366;
constexpr int replaceAllX = 460, replaceAllY = 147;
constexpr int resultsTop = 197, rowHeight = 16, resultsLeft = 4, resultsRight = 400;
// The Find All button and the Selected Results Only box.
constexpr int findAllY = 95, selectedResultsX = 16, selectedResultsY = 118;
// The Scope tab, and the first rows of the scope page's two lists.
constexpr int scopeTabX = 140, scopeTabY = 12, scopeRowsTop = 62;

TEST_F(ScreenTest, ReplaceAllChangesAWordInEveryMethodOfTheLibraryAndListsThePlaces)
{
    ASSERT_TRUE(run(fruitLibrary));
    // The Find button of the frame's toolbar (the magnifier).
    Rect frame;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        frame = display->frame();
        return !frame.empty() && s.at(frame.left + 600, frame.top + findButtonY) == face &&
               s.dark(Rect{frame.left + findButtonX - 6, frame.top + findButtonY - 6, frame.left + findButtonX + 6,
                           frame.top + findButtonY + 6}) > 10;
    })) << "no toolbar: " << keep("notoolbar") << program->errors();
    display->click(frame.left + findButtonX, frame.top + findButtonY);
    Rect caption;
    const auto row = [&](const Shot& s, int n) {
        const int y = caption.bottom + resultsTop + rowHeight * (n - 1);
        return s.dark(Rect{caption.left + resultsLeft, y - 5, caption.left + resultsRight, y + 5});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && caption.width() > 400;
    })) << "no find window: " << keep("nowindow") << program->errors();
    keep("opened");
    display->click(caption.left + findEntryX, caption.bottom + findEntryY);
    display->type("apple");
    display->click(caption.left + replaceEntryX, caption.bottom + replaceEntryY);
    display->type("pear");
    display->click(caption.left + replaceAllX, caption.bottom + replaceAllY);
    // The header (dashes, title, dashes), one line for each of the two places and the count.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 6) > 10; }))
        << "no places listed: " << keep("noplaces") << program->errors();
    keep("replaced");
    EXPECT_EQ(row(shot, 7), 0) << keep("replaced");
    // The find entry's drop button shows its history: the word just searched for.
    const int dropX = caption.left + findEntryDropX, dropY = caption.bottom + findEntryY;
    display->click(dropX, dropY);
    // Its one line, current, in the highlight colour just under the entry.
    const Rect line{caption.left + findEntryX - 20, dropY + 13, caption.left + findEntryX + 150, dropY + 21};
    constexpr uint32_t highlight = 0x0A246A;
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(line, highlight) > 600; }))
        << "no history under the find entry: " << keep("nohistory");
    keep("history");
    display->key(0xFF1B);  // Escape closes it
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(line, highlight) == 0; })) << keep("historyopen");
    // The first place chosen, the results list's menu deletes it: one line fewer.
    const int firstPlaceY = caption.bottom + resultsTop + rowHeight * 3;
    display->click(caption.left + 60, firstPlaceY);
    display->rightClick(caption.left + 60, firstPlaceY);
    Rect menu;
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (std::abs(r.top - firstPlaceY) <= 4 && s.dark(r) > 30)
                menu = r;
        return !menu.empty();
    })) << "no menu over the results: " << keep("nomenu");
    keep("resultsmenu");
    display->click(menu.left + 30, menu.top + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 5) > 10 && row(s, 6) == 0; }))
        << "the chosen line is still listed: " << keep("deleted");
    // A double click on the place left opens the method editor at the changed method, in front
    // of the find window (a caption of another width) with the changed line current.
    const Rect find = caption;
    const int placeY = caption.bottom + resultsTop + rowHeight * 3;
    display->click(caption.left + 60, placeY);
    display->click(caption.left + 60, placeY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = innerCaption(s);
        return !c.empty() && c.right != find.right;
    })) << "no method editor: " << keep("noeditor") << program->errors();
    keep("editor");
}

// With Selected Results Only, Replace All replaces at the chosen places of the results alone.
TEST_F(ScreenTest, ReplaceAllOverSelectedResultsChangesOnlyTheChosenPlace)
{
    ASSERT_TRUE(run(fruitLibrary));
    Rect frame;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        frame = display->frame();
        return !frame.empty() && s.at(frame.left + 600, frame.top + findButtonY) == face &&
               s.dark(Rect{frame.left + findButtonX - 6, frame.top + findButtonY - 6, frame.left + findButtonX + 6,
                           frame.top + findButtonY + 6}) > 10;
    })) << "no toolbar: " << keep("notoolbar") << program->errors();
    display->click(frame.left + findButtonX, frame.top + findButtonY);
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && caption.width() > 400;
    })) << "no find window: " << keep("nowindow") << program->errors();
    const auto row = [&](const Shot& s, int n) {
        const int y = caption.bottom + resultsTop + rowHeight * (n - 1);
        return s.dark(Rect{caption.left + resultsLeft, y - 5, caption.left + resultsRight, y + 5});
    };
    display->click(caption.left + findEntryX, caption.bottom + findEntryY);
    display->type("apple");
    display->click(caption.left + replaceEntryX, caption.bottom + replaceEntryY);
    display->type("pear");
    // Find All lists the two places and their count.
    display->click(caption.left + replaceAllX, caption.bottom + findAllY);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return row(s, 6) > 10 && row(s, 7) == 0; }))
        << "no places listed: " << keep("noplaces") << program->errors();
    // The first place chosen, the option on, Replace All: a header, the one place and its count.
    display->click(caption.left + 60, caption.bottom + resultsTop + rowHeight * 3);
    display->click(caption.left + selectedResultsX, caption.bottom + selectedResultsY);
    display->click(caption.left + replaceAllX, caption.bottom + replaceAllY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 12) > 10; }))
        << "no replacement listed: " << keep("noreplace") << program->errors();
    EXPECT_EQ(row(shot, 13), 0) << "more than the chosen place: " << keep("selected");
    keep("selected");
}

// The scope page lists the open libraries; with the one library chosen, its classes by name. The
// design environment's library beside the program opens its own libraries too (the component
// store's templates): they are not the developer's and are not listed.
TEST_F(ScreenTest, TheScopePageListsTheLibraryAndItsClasses)
{
    program = std::make_unique<Program>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(program->build(fruitLibrary, why)) << why;
    std::error_code e;
    const std::filesystem::path design = std::filesystem::path(ZV_PROGRAM).parent_path() / "tanvel" / "v40.lbs";
    std::filesystem::create_directories(program->folder() + "/bin/tanvel", e);
    std::filesystem::create_symlink(design, program->folder() + "/bin/tanvel/v40.lbs", e);
    ASSERT_TRUE(program->start(*display, why)) << why;
    Rect frame;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        frame = display->frame();
        return !frame.empty() && s.at(frame.left + 600, frame.top + findButtonY) == face &&
               s.dark(Rect{frame.left + findButtonX - 6, frame.top + findButtonY - 6, frame.left + findButtonX + 6,
                           frame.top + findButtonY + 6}) > 10;
    })) << "no toolbar: " << keep("notoolbar") << program->errors();
    display->click(frame.left + findButtonX, frame.top + findButtonY);
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && caption.width() > 400;
    })) << "no find window: " << keep("nowindow") << program->errors();
    display->click(caption.left + scopeTabX, caption.bottom + scopeTabY);
    // The library list's first row (the program's library) and the class list's two classes.
    const auto cell = [&](const Shot& s, int left, int right, int n) {
        const int y = caption.bottom + scopeRowsTop + rowHeight * (n - 1);
        return s.dark(Rect{caption.left + left, y - 5, caption.left + right, y + 5});
    };
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return cell(s, 4, 180, 1) > 10 && cell(s, 220, 500, 1) > 10 && cell(s, 220, 500, 2) > 10 &&
               cell(s, 220, 500, 3) == 0;
    })) << "the scope is not listed: " << keep("noscope") << program->errors();
    // The program's library alone: the component store's templates are the design environment's.
    EXPECT_EQ(cell(shot, 4, 180, 2), 0) << "a library of the design environment is listed: " << keep("ownlibraries");
    // The tabs' captions are in the face's text colour: grey ones read as a disabled strip.
    const Shot shown = display->shot();
    EXPECT_GT(shown.dark(Rect{caption.left + 20, caption.bottom + 6, caption.left + 100, caption.bottom + 17}), 30)
        << "the first tab's caption is not dark: " << keep("greytabs");
    keep("scope");
}

// A method editor below the window lets it be held to the editor's current method: Replace All
// then changes the word in that method alone, not in the class's other one.
TEST_F(ScreenTest, ReplaceAllHeldToTheCurrentMethodOfTheEditorBelow)
{
    ASSERT_TRUE(run(fruitLibrary));
    Rect frame;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        frame = display->frame();
        return !frame.empty() && s.dark(Rect{frame.left + findButtonX - 6, frame.top + findButtonY - 6,
                                             frame.left + findButtonX + 6, frame.top + findButtonY + 6}) > 10;
    })) << "no toolbar: " << keep("notoolbar") << program->errors();
    display->click(frame.left + findButtonX, frame.top + findButtonY);
    Rect caption;
    const auto row = [&](const Shot& s, int n) {
        const int y = caption.bottom + resultsTop + rowHeight * (n - 1);
        return s.dark(Rect{caption.left + resultsLeft, y - 5, caption.left + resultsRight, y + 5});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && caption.width() > 400;
    })) << "no find window: " << keep("nowindow") << program->errors();
    const Rect find = caption;
    // Find All: the header, the two places and the count.
    constexpr int findAllX = 460;
    display->click(caption.left + findEntryX, caption.bottom + findEntryY);
    display->type("apple");
    display->click(caption.left + findAllX, caption.bottom + findAllY);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return row(s, 6) > 10; })) << keep("nofound");
    // The first place opens its method in an editor; the find window comes back to the front.
    const int placeY = caption.bottom + resultsTop + rowHeight * 3;
    display->click(caption.left + 60, placeY);
    display->click(caption.left + 60, placeY);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = innerCaption(s);
        return !c.empty() && c.right != find.right;
    })) << "no method editor: " << keep("noeditor") << program->errors();
    // The editor covers the find window: its line in the Window menu (the one before "More
    // windows") brings it back.
    constexpr int windowMenuX = 168, menuBarY = 32;
    display->click(frame.left + windowMenuX, frame.top + menuBarY);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (s.dark(r) > 30)
                menu = r;
        return !menu.empty();
    })) << "no Window menu: " << keep("nomenu");
    keep("windowmenu");
    display->click(menu.left + 60, menu.bottom - 33);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return innerCaption(s).right == find.right; })) << keep("nofront");
    // Current Method Only, then Replace All.
    constexpr int currentMethodX = 204, boxesY = 118;
    display->click(caption.left + currentMethodX, caption.bottom + boxesY);
    display->click(caption.left + replaceEntryX, caption.bottom + replaceEntryY);
    display->type("pear");
    display->click(caption.left + replaceAllX, caption.bottom + replaceAllY);
    // After the first search's six lines and a blank one: a header, the one place and the count.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 12) > 10; }))
        << "nothing replaced: " << keep("held") << program->errors();
    EXPECT_EQ(row(shot, 13), 0) << "the other method changed too: " << keep("held");
    keep("held");
}

}  // namespace
}  // namespace screens
