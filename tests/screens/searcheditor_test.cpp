// The search class editor as a developer meets it: `Modify class` on a search class opens its
// editor with a row per line (field, operator, value); a line clicked shows its field in the
// field entry, and an operator button changes that line's operator in the grid.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> searchLibrary = {
    {"Part.cls", "class Part\nkind file\ncolumn Code character 10 indexed\ncolumn Qty integer\ncolumn Colour character 10\n"},
    {"BigOrRed.cls", "class BigOrRed\nkind search\nline compare 10 Qty 50\nline or 0\nline compare 13 Colour 'red'\n"},
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {BigOrRed}\n"},
};

// The first line's value "50" put aside in the value entry, and a path to the library's classes
// with a "B" typed in its place.
void typeClassesPath(const Display& display, const Rect& valueEntry)
{
    constexpr uint32_t keyEnd = 0xFF57, keyBackSpace = 0xFF08;
    display.click(valueEntry.left + 100, valueEntry.top + 7);
    display.key(keyEnd);
    display.key(keyBackSpace);
    display.key(keyBackSpace);
    const auto dollar = [&] { display.keyWith(keyShift, '4'); };
    dollar();
    display.type("clib");
    display.key('.');
    dollar();
    display.type("classes");
    display.key('.');
    display.type("B");
}

TEST_F(ScreenTest, TheSearchClassEditorShowsTheLinesAndAnOperatorButtonChangesTheCurrentOne)
{
    ASSERT_TRUE(run(searchLibrary));
    const Rect caption = waitForWindow(300, 80, white);
    ASSERT_FALSE(caption.empty()) << "no search class editor: " << keep("editor") << program->errors();
    const Rect area = fieldArea(caption);
    // Cells of the grid's rows (16 pixels apart below the headings), and the field entry.
    const auto cell = [&](int row, int left, int right) {
        const int y = area.top + 30 + 16 * (row - 1);
        return Rect{area.left + left, y - 6, area.left + right, y + 6};
    };
    const auto field = [&](int row) { return cell(row, 2, 110); };
    const auto op = [&](int row) { return cell(row, 122, 236); };
    const Rect fieldEntry{area.left + 70, area.top + 221, area.left + 306, area.top + 235};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(field(1)) > 10 && s.dark(op(2)) > 5 && s.dark(field(3)) > 10; }))
        << "the lines are not shown: " << keep("editor");
    EXPECT_EQ(shot.dark(field(2)), 0) << "a connector has no field: " << keep("editor");
    EXPECT_EQ(shot.dark(field(4)), 0) << "three lines only: " << keep("editor");
    keep("editor");

    // The third line clicked: its field shows in the entry; the entry changes with it.
    const int firstField = shot.dark(fieldEntry);
    display->click(area.left + 60, field(3).top + 6);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(fieldEntry) > 10 && s.dark(fieldEntry) != firstField; }))
        << "the entry does not show the clicked line's field: " << keep("clicked");
    // The "<>" button: the third line's operator changes, the first line's stays.
    const Shot before = shot;
    const int firstOp = before.dark(op(1)), thirdOp = before.dark(op(3));
    display->click(area.left + 197, area.top + 291);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(op(3)) > 5 && s.dark(op(3)) != thirdOp; }))
        << "the operator did not change: " << keep("operator");
    EXPECT_EQ(shot.dark(op(1)), firstOp) << keep("operator");
    keep("operator");
}

// Typed into the value entry, a notation path offers the names that may follow it after a pause,
// in a list under the word: Escape closes the list and leaves the text; Down and Return take the
// name the list shows, Tab the first that begins with the typed word.
TEST_F(ScreenTest, TheSearchClassEditorsValueEntryOffersTheNamesThatMayFollowWhatIsTyped)
{
    ASSERT_TRUE(run(searchLibrary));
    const Rect caption = waitForWindow(300, 80, white);
    ASSERT_FALSE(caption.empty()) << "no search class editor: " << keep("editor") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect valueEntry{area.left + 384, area.top + 221, area.left + 622, area.top + 235};
    // Between the value entry and the buttons below it, and on to the right past the window: no
    // white there until a list covers some of it (it opens under the word, wherever that is).
    const Rect below{area.left + 384, area.top + 239, area.left + 900, area.top + 249};
    const auto listShown = [&](const Shot& s) { return s.count(below, white) > 300; };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(valueEntry) > 5; })) << keep("editor");
    EXPECT_FALSE(listShown(shot)) << keep("editor");

    typeClassesPath(*display, valueEntry);
    const auto dollar = [&] { display->keyWith(keyShift, '4'); };
    ASSERT_TRUE(waitUntil(listShown)) << "no names after the pause: " << keep("typed");
    keep("names");
    const int typed = shot.dark(valueEntry);

    display->key(keyEscape);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !listShown(s); })) << "Escape left the list: " << keep("escape");
    EXPECT_EQ(shot.dark(valueEntry), typed) << "Escape changed the text: " << keep("escape");

    // Typing on opens the list again; Down makes its first name current and Return takes it.
    display->type("i");
    ASSERT_TRUE(waitUntil(listShown)) << "no names after more typing: " << keep("again");
    display->key(keyDown);
    display->key(keyReturn);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !listShown(s) && s.dark(valueEntry) > typed + 20; }))
        << "Return did not put the class's name in: " << keep("taken");
    keep("taken");
    const int taken = shot.dark(valueEntry);

    // A dot after it: the class's own names; Tab takes the first of them beginning with "$na".
    display->key('.');
    dollar();
    display->type("na");
    ASSERT_TRUE(waitUntil(listShown)) << "no names of the class: " << keep("members");
    display->key(keyTab);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return !listShown(s) && s.dark(valueEntry) > taken + 30; }))
        << "Tab did not complete the name: " << keep("tab");
    keep("tab");
}

// A click on a name in the value entry's list takes it as Return would: the list goes, the name
// stands in place of the typed word and the entry keeps the focus (typing goes on there).
TEST_F(ScreenTest, AClickOnANameInTheSearchClassEditorsListOfNamesTakesIt)
{
    ASSERT_TRUE(run(searchLibrary));
    const Rect caption = waitForWindow(300, 80, white);
    ASSERT_FALSE(caption.empty()) << "no search class editor: " << keep("editor") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect valueEntry{area.left + 384, area.top + 221, area.left + 622, area.top + 235};
    const Rect below{area.left + 384, area.top + 239, area.left + 900, area.top + 249};
    const auto listShown = [&](const Shot& s) { return s.count(below, white) > 300; };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(valueEntry) > 5; })) << keep("editor");
    typeClassesPath(*display, valueEntry);
    ASSERT_TRUE(waitUntil(listShown)) << "no names after the pause: " << keep("typed");
    const int typed = shot.dark(valueEntry);
    // The list's first line: where its white begins under the entry.
    const int y = below.top + 5;
    int x = below.left;
    while (x < below.right && shot.at(x, y) != white)
        ++x;
    display->click(x + 20, y);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !listShown(s) && s.dark(valueEntry) > typed + 20; }))
        << "the click did not put the class's name in: " << keep("clicked");
    keep("clicked");
    // The focus stayed in the entry: a dot typed now follows the name.
    const int taken = shot.dark(valueEntry);
    display->key('.');
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(valueEntry) > taken; }))
        << "the entry lost the focus: " << keep("dot");
}

}  // namespace
}  // namespace screens
