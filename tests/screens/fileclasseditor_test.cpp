// The file class editor as a developer meets it: on a class with an object column, the column's
// subtype box shows its object class after the class's picture, a press on that text opens
// nothing, and a press on the box's drop button opens the object class chooser below the box; on
// an indexed column, the Indexes button shows the index with its name entry ready for typing.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> objectColumnLibrary = {
    {"oThing.cls", "class oThing\nkind object\n"},
    {"fItems.cls", "class fItems\nkind file\ncolumn Code character 10\ncolumn Thing object oThing\n"},
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {fItems}\n"},
};

const std::map<std::string, std::string> indexedColumnLibrary = {
    {"fStock.cls", "class fStock\nkind file\ncolumn Code character 10 indexed\ncolumn Qty integer\n"},
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {fStock}\n"},
};

// The dark face of the object class picture.
constexpr uint32_t cubeSide = 0x204A87;

class FileClassEditor : public ScreenTest {};

TEST_F(FileClassEditor, AnObjectColumnsSubtypeShowsItsClassAndItsButtonOpensTheChooser)
{
    ASSERT_TRUE(run(objectColumnLibrary));
    const Rect caption = waitForWindow(300, 100, white);
    ASSERT_FALSE(caption.empty()) << "no file class editor: " << keep("editor") << program->errors();
    const Rect area = fieldArea(caption);
    // The column list: its headings, then a line per column and empty lines below them.
    const Rect heading{area.left + 8, area.top + 12, area.left + 100, area.top + 26};
    const Rect firstLine{area.left + 8, area.top + 32, area.left + 100, area.top + 46};
    const Rect secondLine{area.left + 8, area.top + 48, area.left + 100, area.top + 62};
    const Rect thirdLine{area.left + 8, area.top + 64, area.left + 100, area.top + 78};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(secondLine) > 10; })) << "no columns: " << keep("editor");
    EXPECT_GT(shot.dark(heading), 10) << "the column list has no headings: " << keep("editor");
    EXPECT_EQ(shot.dark(thirdLine), 0) << "an empty line shows a text in its first cell: " << keep("editor");

    // Thing, the object column: its subtype box shows the class after the class's picture.
    display->click(secondLine.left + 10, secondLine.top + 7);
    const Rect subtype{area.left + 70, area.top + 360, area.left + 300, area.top + 390};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(subtype, cubeSide) > 10; }))
        << "the subtype box shows no class picture: " << keep("subtype");
    int pictureRight = 0, pictureTop = subtype.bottom, pictureBottom = 0;
    for (int x = subtype.left; x < subtype.right; ++x)
        for (int y = subtype.top; y < subtype.bottom; ++y)
            if (shot.at(x, y) == cubeSide) {
                pictureRight = std::max(pictureRight, x);
                pictureTop = std::min(pictureTop, y);
                pictureBottom = std::max(pictureBottom, y);
            }
    const int middle = (pictureTop + pictureBottom) / 2;
    EXPECT_GT(shot.dark(Rect{pictureRight + 2, pictureTop - 2, pictureRight + 50, pictureBottom + 2}), 15)
        << "no class name after the picture: " << keep("subtype");
    keep("subtype");
    // The box's right end: the last pixel of its row that is not the window's face.
    int boxRight = pictureRight;
    for (int x = pictureRight; x < area.left + 400; ++x)
        if (shot.at(x, middle) != face)
            boxRight = x;

    // A press on the text drops nothing down: the next click on the first column's line reaches
    // the list, and the character column shows no class picture.
    display->click(pictureRight + 30, middle);
    display->click(firstLine.left + 10, firstLine.top + 7);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(subtype, cubeSide) == 0; }))
        << "the press on the text took the next click: " << keep("text");

    // Its drop button opens the object class chooser below the box.
    display->click(secondLine.left + 10, secondLine.top + 7);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(subtype, cubeSide) > 10; })) << keep("again");
    display->click(boxRight - 6, middle);
    const Rect below{subtype.left, pictureBottom + 12, subtype.right, pictureBottom + 80};
    const int before = shot.count(below, face);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(below, face) < before / 2; }))
        << "no chooser below the box: " << keep("chooser");
    keep("chooser");
}

TEST_F(FileClassEditor, TheIndexesButtonPutsTheTypingIntoTheIndexsName)
{
    ASSERT_TRUE(run(indexedColumnLibrary));
    const Rect caption = waitForWindow(300, 100, white);
    ASSERT_FALSE(caption.empty()) << "no file class editor: " << keep("editor") << program->errors();
    const Rect area = fieldArea(caption);
    // The Code column is current and indexed: the Indexes button at the bottom right takes clicks.
    const Rect button{area.left + 470, area.top + 452, area.left + 560, area.top + 472};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(button) > 20; }))
        << "the Indexes button takes no clicks: " << keep("editor");
    // A button as any other: its face is framed by the 3-D edge's shadows.
    EXPECT_GT(shot.count(button, shadow) + shot.count(button, darkShadow), 40)
        << "the Indexes button has no face: " << keep("editor");
    // The empty-value box is labelled as the column's type has it.
    const Rect optionLabel{area.left + 318, area.top + 358, area.left + 425, area.top + 376};
    EXPECT_GT(shot.dark(optionLabel), 30) << "the empty-value box has no label: " << keep("editor");
    // The column's index has no name yet.
    const Rect indexName{area.left + 8, area.top + 217, area.left + 120, area.top + 231};
    EXPECT_EQ(shot.dark(indexName), 0) << keep("editor");
    keep("columns");
    display->click(button.left + 42, button.top + 10);
    // The index view: the index's columns below its name. The name entry has the focus: what is
    // typed names the index.
    const Rect columnsEntry{area.left + 74, area.top + 351, area.left + 200, area.top + 365};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(columnsEntry) > 10; })) << "no index view: " << keep("indexes");
    display->type("byCode");
    display->key(keyTab);
    // The index's line, chosen now, shows its name in white on the highlight.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(indexName, white) > 15 || s.dark(indexName) > 15; }))
        << "the typing did not reach the index's name: " << keep("typed");
    keep("typed");
}

}  // namespace
}  // namespace screens
