// The style editor as a developer meets it: `Modify class {#STYLES}` opens the library's field
// styles in their editor, a grid with a row per style under its headings and an empty row for a
// new one; its New style button adds a row at once, the context menu of a style's row
// duplicates that style, and a style deleted there leaves the field of an open window at once.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

constexpr uint32_t red = 0xFF0000;

const std::map<std::string, std::string> styledLibrary = {
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\nlocal lStyle itemref\nlocal lN integer\n"
                    "  Do $clib.$fieldstyles.$add('Alert') Returns lStyle\n"
                    "  Calculate lStyle.$backcolor as kTrue\n"
                    "  For lN from 1 to 4 step 1\n"
                    "    Calculate lStyle.$variants.$member(lN).$backcolor as 255\n"
                    "  End For\n"
                    "  Do $clib.$fieldstyles.$add('Calm')\n"
                    "  Open window wShow\n"
                    "  Calculate $windows.wShow.$fields.bShow.$fieldstyle as 'Alert'\n"
                    "  Modify class {#STYLES}\n"},
    {"wShow.cls",
     "class wShow\nkind window\ntitle Styled\nproperty 401 420\nproperty 402 10\nproperty 403 60\nproperty 404 200\n"
     "field button bShow 4 4 24 120\ntext Show\n"},
};

TEST_F(ScreenTest, TheStyleEditorListsTheStylesAndItsNewStyleButtonAndRowMenuAddThem)
{
    ASSERT_TRUE(run(styledLibrary));
    // The editor comes to the front over the styled window: the white name cell of its empty row.
    Rect caption;
    const auto nameCell = [&](int row) {
        const Rect area = fieldArea(caption);
        const int top = area.top + 10 + 20 * (row - 1);
        return Rect{area.left + 34, top + 4, area.left + 128, top + 16};
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.at(nameCell(4).left + 40, nameCell(4).top + 4) == white;
    })) << "no style editor: "
        << keep("editor") << program->errors();
    const Rect area = fieldArea(caption);
    // What is not the white of an empty cell: text, or the current cell's highlight.
    const auto inked = [](const Shot& s, const Rect& r) { return r.width() * r.height() - s.count(r, white); };
    // Headings, one row of text per style, and the empty row for a new style.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return inked(s, nameCell(2)) > 10 && s.dark(nameCell(3)) > 10; }))
        << "the styles are not listed: " << keep("editor");
    EXPECT_GT(shot.dark(nameCell(1)), 10) << "the headings: " << keep("editor");
    EXPECT_EQ(shot.dark(nameCell(4)), 0) << "the empty row for a new style: " << keep("editor");
    keep("editor");
    // The inspector beside it shows the first style's properties under their tab, named.
    const Rect inspectorTab{area.left + 536, area.top + 12, area.left + 600, area.top + 26};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(inspectorTab) > 50; }))
        << "the inspector's tab has no caption: " << keep("tab") << " " << shot.dark(inspectorTab);

    // New style: a third style's row at once, and a new empty row under it.
    display->click(area.left + 404, area.top + 224);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(nameCell(4)) > 10; }))
        << "no new style row: " << keep("added");
    EXPECT_EQ(shot.dark(nameCell(5)), 0) << keep("added");
    EXPECT_GT(inked(shot, nameCell(2)), 10) << "the first style stays: " << keep("added");
    keep("added");

    // The context menu of Calm's row: its third line duplicates the style into a row of its own,
    // which becomes the current one.
    const int menuX = area.left + 60, menuY = nameCell(3).top + 6;
    display->rightClick(menuX, menuY);
    // The menu's face below and right of the click, where white cells were.
    const Rect menuFace{menuX + 10, menuY + 4, menuX + 100, menuY + 30};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(menuFace, face) > 500; })) << "no menu: " << keep("menu");
    keep("menu");
    // Down to the first line; a loaded machine may deliver a key before the menu holds the
    // keyboard, so the first Down is pressed again until a line is lit.
    const Rect menuLines{menuX + 2, menuY + 2, menuX + 200, menuY + 64};
    bool lit = false;
    for (int tries = 0; tries < 3 && !lit; ++tries) {
        display->key(keyDown);
        lit = waitUntil([&](const Shot& s) { return s.count(menuLines, activeCaption) > 300; });
    }
    EXPECT_TRUE(lit) << "no line of the menu is lit: " << keep("menu-key");
    display->key(keyDown);  // on to the third line
    display->key(keyDown);
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return inked(s, nameCell(5)) > 10; }))
        << "no copy of the style: " << keep("duplicated");
    EXPECT_EQ(shot.dark(nameCell(6)), 0) << keep("duplicated");
    keep("duplicated");

    // The styled window's button shows the style's red; Delete style on Alert's row, answered
    // Yes, takes the style from it at once.
    const Rect button = findRun(shot, red, 40, area.top + 320);
    ASSERT_FALSE(button.empty()) << "the styled button is not red: " << keep("styled");
    display->click(area.left + 60, nameCell(2).top + 6);
    display->click(area.left + 404, area.top + 254);
    // The question's active caption, over the middle of the editor.
    const Rect boxCaption{area.left + 310, area.top + 190, area.left + 460, area.top + 198};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(boxCaption, activeCaption) > 500; }))
        << "no question: " << keep("question");
    keep("question");
    display->click(area.left + 348, area.top + 252);  // Yes
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return findRun(s, red, 40, area.top + 320).empty(); }))
        << "the button still shows the deleted style: " << keep("deleted");
    keep("deleted");
}

}  // namespace
}  // namespace screens
