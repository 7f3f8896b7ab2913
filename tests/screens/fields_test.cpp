// Fields of window classes as a person sees them: the sunken edge of entry fields and the grey of
// a disabled one, a button area that lets the window show through, a popup menu's title, the
// boxes of a check list, an icon array's labels, a tree list's rows and a table's rows.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> look = {
    {"Startup.cls", startup("wLook", 5, 0)},
    {"mPick.cls", R"(class mPick
kind menu
title Pick one
line One
text One
)"},
    {"wLook.cls", R"(class wLook
kind window
title Look
property 403 400
property 404 620
instancevar iText character 40
instancevar iLines list
instancevar iItems list
instancevar iRows list
instancevar iPaths list
instancevar iIcon integer
instancevar iShelf character 20
instancevar iItem character 20
instancevar iNumber number 2dp
method $construct
local lNode itemref
  Calculate iText as 'Some text'
  Do iLines.$definewith(iText)
  Do iLines.$add('First line')
  Do iLines.$add('Second line')
  Do iLines.$add('Third line')
  Calculate iLines.$currentline as 1
  Calculate iLines.3.$isselected as kTrue
  Do iItems.$definewith(iIcon, iText)
  Do iItems.$add(1710, 'Letters')
  Do iItems.$add(1706, 'Invoices')
  Calculate iItems.$currentline as 2
  Do iRows.$definewith(iText, iNumber)
  Do iRows.$add('Ann', 12.5)
  Do iRows.$add('Bob', 7)
  Do iRows.$add('Cy', 100)
  Calculate iRows.$currentline as 1
  Do iPaths.$definewith(iShelf, iItem)
  Do iPaths.$add('Fruit', 'Apples')
  Do iPaths.$add('Nuts', 'Almonds')
  Do $cinst.$fields.tlShelves.$setnodelist(0,0,iPaths)
  Do $cinst.$fields.tlShelves.$findnodetext(0,'Fruit') Returns lNode
  Do lNode.$expand()
  Do $cinst.$fields.tlShelves.$setcurrentnode(lNode)
  Disable fields {eGrey}
field 0 eText 10 10 24 160
data iText
field 0 eGrey 10 190 24 160
data iText
field 4 bArea 10 370 24 100
field popupmenu pmPick 50 10 24 140
text mPick
field 22 clLines 90 10 80 160
data iLines
field 25 iaItems 90 190 80 200
data iItems
property 212 1
property 274 1
field 20 tlShelves 180 10 80 160
field 12 tRows 180 190 100 160
data iRows
property 474 1
property 517 22
field 0 eName 2 5 18 70
data iRows.iText
in tRows 260
)"}};

class Fields : public ScreenTest {
protected:
    Rect area;
    bool open()
    {
        if (!run(look))
            return false;
        const Rect caption = waitForWindow(600, 390);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        area = fieldArea(caption);
        // The window's fields draw one after another: on a loaded machine the screen can hold still
        // between two of them, so wait until the last ones (the icon array and the table) are drawn.
        const bool drawn = waitUntil([&](const Shot& s) {
            for (const Rect& r : {field(90, 190, 80, 200), field(180, 190, 100, 160)})
                if (s.count(r, workspace) > r.width() * r.height() / 2)
                    return false;
            return true;
        });
        if (!drawn)
            ADD_FAILURE() << "the fields were not all drawn: " << keep("undrawn");
        return drawn;
    }
    // A field's rectangle on the screen from its place in the class.
    Rect field(int top, int left, int height, int width) const
    {
        return Rect{area.left + left, area.top + top, area.left + left + width, area.top + top + height};
    }
};

TEST_F(Fields, EntryFieldsHaveASunkenEdgeAndADisabledOneIsGreyed)
{
    ASSERT_TRUE(open());
    for (const Rect& r : {field(10, 10, 24, 160), field(10, 190, 24, 160)}) {
        // Shadow and dark shadow along the top, light along the bottom.
        EXPECT_TRUE(shot.all(Rect{r.left + 2, r.top, r.right - 2, r.top + 1}, shadow)) << keep("edges");
        EXPECT_TRUE(shot.all(Rect{r.left + 2, r.top + 1, r.right - 2, r.top + 2}, darkShadow)) << keep("edges");
        EXPECT_TRUE(shot.all(Rect{r.left + 2, r.bottom - 1, r.right - 2, r.bottom}, white)) << keep("edges");
    }
    // Enabled: white inside; disabled: the face inside and the text grey, not dark.
    const Rect enabled = field(12, 12, 20, 156), disabled = field(12, 192, 20, 156);
    EXPECT_GT(shot.count(enabled, white), enabled.width() * enabled.height() * 3 / 4) << keep("enabled");
    EXPECT_GT(shot.dark(enabled), 20) << "no text: " << keep("enabled");
    EXPECT_GT(shot.count(disabled, face), disabled.width() * disabled.height() * 3 / 4) << keep("disabled");
    EXPECT_EQ(shot.dark(disabled), 0) << keep("disabled");
    EXPECT_GT(shot.count(disabled, shadow), 20) << "no grey text: " << keep("disabled");
}

TEST_F(Fields, AButtonAreaLetsTheWindowShowThrough)
{
    ASSERT_TRUE(open());
    const Rect r = field(10, 370, 24, 100);
    EXPECT_TRUE(shot.all(r, face)) << keep("area");
}

TEST_F(Fields, APopupMenuShowsItsMenusTitleBesideItsButton)
{
    ASSERT_TRUE(open());
    const Rect r = field(50, 10, 24, 140);
    EXPECT_GT(shot.dark(Rect{r.left + 4, r.top + 4, r.left + 70, r.bottom - 4}), 30) << "no title: " << keep("popup");
    // The drop button at the right end: the face with its arrow.
    const Rect button{r.right - 18, r.top + 4, r.right - 4, r.bottom - 4};
    EXPECT_GT(shot.count(button, face), 60) << keep("popup");
    EXPECT_GT(shot.dark(button), 3) << keep("popup");
}

TEST_F(Fields, ACheckListDrawsABoxOnEveryLineTickedWhereTheLineIsChecked)
{
    ASSERT_TRUE(open());
    const Rect list = field(90, 10, 80, 160);
    constexpr int lineHeight = 16, column = 21;
    for (int line = 1; line <= 3; ++line) {
        const int top = list.top + 2 + (line - 1) * lineHeight;
        const Rect box{list.left + 2, top, list.left + 2 + column, top + lineHeight};
        // The box's shadow edge, and a tick inside only on the checked third line.
        EXPECT_GT(shot.count(box, shadow), 15) << "line " << line << ": " << keep("boxes");
        const Rect inside{box.left + 6, box.top + 4, box.left + 15, box.top + 12};
        if (line == 3)
            EXPECT_GT(shot.dark(inside), 10) << keep("boxes");
        else
            EXPECT_EQ(shot.count(inside, black), 0) << "line " << line << ": " << keep("boxes");
    }
}

TEST_F(Fields, AnIconArrayLabelsItsItemsAndHighlightsTheChosenOne)
{
    ASSERT_TRUE(open());
    const Rect r = field(90, 190, 80, 200);
    const Rect items{r.left + 2, r.top + 2, r.right - 20, r.bottom - 20};
    // Both labels are drawn; the chosen one on the inactive highlight (the face).
    EXPECT_GT(shot.dark(items), 60) << keep("icons");
    EXPECT_GT(shot.count(items, face), 100) << keep("icons");
    // No plain boxes stand for the missing icons.
    EXPECT_EQ(shot.count(Rect{items.left, items.top, items.left + 30, items.bottom}, black), 0) << keep("icons");
}

TEST_F(Fields, ATreeListShowsItsExpandBoxesAndTheCurrentNodeOnTheFieldsBackground)
{
    ASSERT_TRUE(open());
    const Rect r = field(180, 10, 80, 160);
    constexpr int lineHeight = 16;
    // The current node's row: its text highlighted, the rest of the row white, nothing grey.
    const Rect row{r.left + 2, r.top + 2, r.right - 20, r.top + 2 + lineHeight};
    EXPECT_GT(shot.count(row, white), row.width() * row.height() / 3) << keep("tree");
    EXPECT_GT(shot.count(row, face), 50) << keep("tree");
    // A minus before the expanded node and a plus before the closed one: their boxes' edges.
    const Rect first{r.left + 2, r.top + 2, r.left + 20, r.top + 2 + lineHeight};
    const Rect third{r.left + 2, r.top + 2 + 2 * lineHeight, r.left + 20, r.top + 2 + 3 * lineHeight};
    EXPECT_GT(shot.count(first, shadow), 20) << keep("tree");
    EXPECT_GT(shot.count(third, shadow), 20) << keep("tree");
    EXPECT_GT(shot.dark(third), shot.dark(first)) << "the plus has a stroke more: " << keep("tree");
}

TEST_F(Fields, ATableShowsEveryRowAtItsRowHeight)
{
    ASSERT_TRUE(open());
    const Rect r = field(180, 190, 100, 160);
    constexpr int rowHeight = 22;
    for (int line = 1; line <= 3; ++line) {
        const int top = r.top + 2 + (line - 1) * rowHeight;
        EXPECT_GT(shot.dark(Rect{r.left + 10, top + 4, r.left + 70, top + 18}), 15) << "row " << line << ": " << keep("rows");
    }
    EXPECT_EQ(shot.dark(Rect{r.left + 4, r.top + 2 + 3 * rowHeight, r.right - 4, r.bottom - 4}), 0) << keep("rows");
}

// Lines a method adds to a list's variable show once the method redraws the window.
const std::map<std::string, std::string> adding = {{"Startup.cls", startup("wAdding", 10, 10)},
                                                   {"wAdding.cls", R"(class wAdding
kind window
title Adding
property 403 240
property 404 300
instancevar iName character 100
instancevar iNotes list
method $construct
  Do iNotes.$definewith(iName)
  Do iNotes.$add('First')
field button bAdd 20 20 24 100
text Add
method $event
  On evClick
  Do iNotes.$add('Second line')
  Do $cinst.$redraw()
field list lNotes 60 20 150 260
data iNotes
)"}};

TEST_F(ScreenTest, LinesAMethodAddsToAListShowWhenItRedrawsTheWindow)
{
    ASSERT_TRUE(run(adding));
    // Above the buttons, where the window's face shows.
    const Rect caption = waitForWindow(150, 10);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The list's second line, clear of its frame and scroll bar.
    const Rect second{area.left + 24, area.top + 80, area.left + 240, area.top + 93};
    ASSERT_EQ(shot.dark(second), 0) << keep("one-line");
    display->click(area.left + 70, area.top + 32);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(second) > 40; }))
        << "the window's redraw does not show the line: " << keep("window-redrawn") << program->errors();
}

}  // namespace
}  // namespace screens
