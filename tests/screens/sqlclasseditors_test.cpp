// The schema class editor as a developer meets it: `Modify class` on a schema opens its editor,
// the server table name and the table instance box above a grid of the schema's columns with an
// empty row below them; a click clears the box, and a name typed into the empty row's name cell
// adds a character column.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> schemaLibrary = {
    {"Book.cls", "class Book\nkind schema\nservertable BOOKS\ncolumn ISBN character 13 key\ncolumn TITLE character 80\n"},
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {Book}\n"},
};

class SchemaEditor : public ScreenTest {
protected:
    // Dark pixels in a row of the grid from x on.
    int textIn(const Shot& s, int left, int top, int width = 60) const { return s.dark(Rect{left, top, left + width, top + 12}); }
};

TEST_F(SchemaEditor, ShowsTheColumnsAndTakesANewOneInTheEmptyRow)
{
    ASSERT_TRUE(run(schemaLibrary));
    const Rect caption = waitForWindow(250, 14, white);
    ASSERT_FALSE(caption.empty()) << "no schema editor: " << keep("editor") << program->errors();
    const Rect area = fieldArea(caption);
    // The grid below the table name: a header, then the two columns and the empty row.
    const int nameLeft = area.left + 36, firstRow = area.top + 60;
    auto rowHasName = [&](const Shot& s, int row) { return textIn(s, nameLeft, firstRow + 16 * row) > 10; };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return rowHasName(s, 0) && rowHasName(s, 1); }))
        << "the columns are not shown: " << keep("editor");
    EXPECT_FALSE(rowHasName(shot, 2)) << keep("editor");
    EXPECT_GT(textIn(shot, area.left + 4, area.top + 4, 80), 10) << "no server table name: " << keep("editor");
    // The table instance box, ticked for a schema that makes them: a click clears it.
    const Rect box{area.left + 318, area.top + 12, area.left + 330, area.top + 24};
    const int ticked = shot.dark(box);
    display->click(box.left + 5, box.top + 5);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(box) < ticked - 6; })) << "the box keeps its tick: " << keep("box");
    keep("editor");
    // A double click on the empty row's name cell, a name and Return: a third column.
    display->click(nameLeft + 10, firstRow + 16 * 2 + 6);
    display->click(nameLeft + 10, firstRow + 16 * 2 + 6);
    display->type("AUTHOR");
    display->key(keyReturn);
    // The new line is the current one: white letters on the highlight.
    constexpr uint32_t highlight = 0x0A246A;
    const Rect added{nameLeft, firstRow + 32, nameLeft + 60, firstRow + 44};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(added, highlight) > 200 && s.count(added, white) > 20; }))
        << "no new column: " << keep("added");
    keep("added");
}

}  // namespace
}  // namespace screens
