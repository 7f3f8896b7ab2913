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

const std::map<std::string, std::string> queryLibrary = {
    {"Book.cls", "class Book\nkind schema\nservertable BOOKS\ncolumn ISBN character 13 key\ncolumn TITLE character 80\n"},
    {"Shelf.cls", "class Shelf\nkind query\nline Book TITLE\n"},
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {Shelf}\n"},
};

// The query's extra text offers the names of a calculation typed in square brackets after a pause,
// and Tab puts the first of them in.
TEST_F(SchemaEditor, TheQuerysExtraTextOffersNamesInsideSquareBrackets)
{
    ASSERT_TRUE(run(queryLibrary));
    const Rect caption = waitForWindow(250, 14, white);
    ASSERT_FALSE(caption.empty()) << "no query editor: " << keep("editor") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect text{area.left + 4, area.top + 4, area.left + 300, area.top + 18};
    // Under the text: the grid's header, where no white shows until a list opens over it.
    const Rect below{area.left + 4, area.top + 22, area.left + 400, area.top + 34};
    const int headerWhite = shot.count(below, white);
    display->click(text.left + 20, text.top + 6);
    display->type("where ");
    display->key('[');
    display->keyWith(keyShift, '4');
    display->type("cl");
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(below, white) > headerWhite + 300; }))
        << "no names inside the brackets: " << keep("typed");
    keep("names");
    const int typed = shot.dark(text);
    display->key(keyTab);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(below, white) <= headerWhite + 50 && s.dark(text) > typed + 10; }))
        << "Tab did not complete the name: " << keep("tab");
    keep("tab");
}

}  // namespace
}  // namespace screens
