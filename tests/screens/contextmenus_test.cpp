// Context menus as a person meets them: a right click on a field shows the menu class its class
// names, at the pointer; choosing a line runs the line's method (here it empties the other
// field); a field without a menu of its own shows its window's.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", startup("wNote", 5, 0)},
    {"mName.cls", R"(class mName
kind menu
title Name
line Clear
text Clear the other name
method $event
  Do $cwindow.$clearname()
line Keep
text Keep it
)"},
    {"mWindow.cls", R"(class mWindow
kind menu
title Window
line First
text A line of the window's menu
line Second
text Another line of the window's menu
line Third
text And a third
)"},
    {"wNote.cls", R"(class wNote
kind window
title Note
property 403 300
property 404 420
property $contextmenu mWindow
instancevar iName character 40
instancevar iOther character 40
instancevar iNote character 40
method $construct
  Calculate iName as 'Ann Smith'
  Calculate iOther as 'Bob Jones'
method $clearname
  Calculate iOther as ''
  Do $cinst.$redraw()
field entry eName 10 10 24 200
data iName
property $contextmenu mName
field entry eOther 60 10 24 200
data iOther
field entry eNote 110 10 24 200
data iNote
property $contextmenu mName
method $event
  On evContextMenu
  Do pContextMenu.$fields.$add('Added by the method before it opens')
)"}};

// The selection colour of the plain look.
constexpr uint32_t selection = 0x0A246A;

class ContextMenus : public ScreenTest {
protected:
    Rect area;
    bool open()
    {
        if (!run(sources))
            return false;
        const Rect caption = waitForWindow(400, 280);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        area = fieldArea(caption);
        return true;
    }
    // The menu that opened at a point (its top left corner within a few pixels), or none.
    Rect menuAt(int x, int y) const
    {
        for (const Rect& r : display->popups())
            if (std::abs(r.left - x) <= 4 && std::abs(r.top - y) <= 4)
                return r;
        return Rect{};
    }
    Rect waitForMenu(int x, int y)
    {
        waitUntil([&](const Shot& s) {
            const Rect m = menuAt(x, y);
            return !m.empty() && s.dark(m) > 30;
        });
        return menuAt(x, y);
    }
};

TEST_F(ContextMenus, ARightClickShowsTheFieldsMenuAndItsLineRunsItsMethod)
{
    ASSERT_TRUE(open());
    const Rect text{area.left + 13, area.top + 63, area.left + 200, area.top + 81};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(text) > 20; })) << keep("no-name");
    const int x = area.left + 60, y = area.top + 20;
    display->rightClick(x, y);
    const Rect menu = waitForMenu(x, y);
    ASSERT_FALSE(menu.empty()) << "no menu at the pointer: " << keep("entry-none");
    keep("entry-menu");
    // Two lines: wide enough for "Clear the other name", about two lines high.
    EXPECT_GT(menu.width(), 70) << keep("entry-menu");
    EXPECT_LT(menu.height(), 70) << keep("entry-menu");
    // The first line empties the other field.
    display->click(menu.left + 30, menu.top + 10);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("entry-stays");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(text) < 5; })) << "the name stays: " << keep("entry-chosen");
    keep("entry-cleared");
    // Where no field stands, the window's menu shows (three lines, taller).
    const int wx = area.left + 300, wy = area.top + 200;
    display->rightClick(wx, wy);
    const Rect other = waitForMenu(wx, wy);
    ASSERT_FALSE(other.empty()) << "no window menu: " << keep("other-none");
    keep("other-menu");
    EXPECT_GT(other.height(), menu.height()) << keep("other-menu");
    display->key(keyEscape);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("other-stays");
}

// An entry field without a menu of its own shows its edit menu: six lines, of which Select all
// selects the field's text and Cut then takes it out.
TEST_F(ContextMenus, AnEntryWithoutAMenuOfItsOwnShowsItsEditMenu)
{
    ASSERT_TRUE(open());
    const Rect text{area.left + 13, area.top + 63, area.left + 200, area.top + 81};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(text) > 20; })) << keep("no-name");
    const int x = area.left + 60, y = area.top + 70;
    display->rightClick(x, y);
    Rect menu = waitForMenu(x, y);
    ASSERT_FALSE(menu.empty()) << "no edit menu: " << keep("edit-none");
    keep("edit-menu");
    const int line = menu.height() / 6;
    EXPECT_GE(line, 14) << "not six lines: " << keep("edit-menu");
    EXPECT_LE(line, 26) << "not six lines: " << keep("edit-menu");
    // The sixth line selects the text: it shows in the selection colour.
    display->click(menu.left + 30, menu.top + line * 5 + line / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && s.count(text, selection) > 100; }))
        << "not selected: " << keep("edit-selected");
    // Cut, the second line, now takes the text out.
    display->rightClick(x, y);
    menu = waitForMenu(x, y);
    ASSERT_FALSE(menu.empty()) << keep("edit-again");
    display->click(menu.left + 30, menu.top + line + line / 2);
    const Rect afterCaret{text.left + 6, text.top, text.right, text.bottom};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && s.dark(afterCaret) < 5; }))
        << "the text stays: " << keep("edit-cut");
    keep("edit-cut");
}

// The menu's event hands the method the menu about to open: a line it adds shows, once per
// opening (each opening has a menu of its own).
TEST_F(ContextMenus, ALineTheMethodAddsShowsInTheMenu)
{
    ASSERT_TRUE(open());
    display->rightClick(area.left + 60, area.top + 20);
    const Rect plain = waitForMenu(area.left + 60, area.top + 20);
    ASSERT_FALSE(plain.empty()) << keep("added-plain-none");
    display->key(keyEscape);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("added-plain-stays");
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        // A little apart each time: a second right click at the same point is a double click.
        const int y = area.top + 120, x = area.left + 40 + 30 * opening;
        display->rightClick(x, y);
        const Rect added = waitForMenu(x, y);
        ASSERT_FALSE(added.empty()) << keep("added-none");
        keep("added-menu");
        // One line more than the class gives, and wider for its longer text.
        const int line = plain.height() / 2;
        EXPECT_GE(added.height(), plain.height() + line - 4) << keep("added-menu");
        EXPECT_LE(added.height(), plain.height() + line + 4) << "a line per opening only: " << keep("added-menu");
        EXPECT_GT(added.width(), plain.width() + 40) << keep("added-menu");
        // The added line is drawn: there is text in the third line.
        const Rect third{added.left + 4, added.top + 2 * line + 2, added.right - 4, added.top + 3 * line - 2};
        EXPECT_GT(display->shot().dark(third), 20) << keep("added-menu");
        display->key(keyEscape);
        ASSERT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("added-stays");
    }
}

// Fields that handle the mouse themselves (a list, a colour palette, a tab strip, a ruler, a static
// text, a check box) show their context menu at a right click too.
const std::map<std::string, std::string> kindMenus = {
    {"Startup.cls", startup("wKindMenus", 5, 0)},
    {"mKinds.cls", R"(class mKinds
kind menu
title Kinds
line One
text One
line Two
text Two
)"},
    {"wKindMenus.cls", R"(class wKindMenus
kind window
title Kind menus
property 403 300
property 404 560
instancevar iLines list
instancevar iText character 20
instancevar iOn boolean
instancevar iNumber integer
method $construct
  Do iLines.$definewith(iText)
  Do iLines.$add('One')
field 5 lsMenus 10 10 60 120
data iLines
property $contextmenu mKinds
field colourpalette cpMenus 10 150 120 120
data iNumber
property $contextmenu mKinds
field tabstrip tsMenus 10 310 30 200
text One,Two
property $contextmenu mKinds
field ruler ruMenus 170 10 20 200
property $contextmenu mKinds
field statictext stMenus 170 290 20 200
text Static
property $contextmenu mKinds
field checkbox cbMenus 220 10 20 160
data iOn
text Box
property $contextmenu mKinds
)"}};

TEST_F(ContextMenus, FieldsThatHandleTheMouseThemselvesShowTheirMenuAtARightClick)
{
    if (!run(kindMenus))
        return;
    const Rect caption = waitForWindow(540, 280);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    area = fieldArea(caption);
    const struct {
        const char* what;
        int x, y;
    } places[] = {{"list", 50, 50}, {"palette", 200, 60}, {"strip", 400, 25},
                  {"ruler", 100, 180}, {"static text", 330, 180}, {"check box", 60, 230}};
    for (const auto& p : places) {
        const int x = area.left + p.x, y = area.top + p.y;
        display->rightClick(x, y);
        const Rect menu = waitForMenu(x, y);
        EXPECT_FALSE(menu.empty()) << "no menu over the " << p.what << ": " << keep(p.what);
        display->key(keyEscape);
        waitUntil([&](const Shot&) { return display->popups().empty(); });
    }
}

}  // namespace
}  // namespace screens
