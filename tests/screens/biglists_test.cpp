// One window with a field of each list kind over one list of 10,000 rows, as a person uses it:
// every field shows the rows at once, the keys take the headed list to its last row, and a click
// on a heading has the method sort the rows, which every field then shows in the new order. The
// icon array and the tree show their icons; the tree scrolls to its last node; a data grid cell,
// a check list box and a field in a table row are changed in place.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> big = {
    {"Startup.cls", startup("wBig", 5, 0)},
    {"wBig.cls", R"(class wBig
kind window
title Ten thousand
property 403 480
property 404 770
instancevar iRows list
instancevar iNodes list
instancevar iName character 20
instancevar iNum integer
instancevar iIcon integer
method $construct
  Do iRows.$definewith(iName, iNum, iIcon)
  For iNum from 1 to 10000 step 1
    Do iRows.$add(join('Row ',iNum), iNum, 1710)
  End For
  Calculate iRows.$currentline as 1
  Do iNodes.$definewith(iName)
  Do iNodes.$mergerows(iRows, kTrue)
  Calculate $cinst.$fields.dgBig.$columnwidths as '80,60,60'
  Do $cinst.$fields.tlBig.$setnodelist(0,0,iNodes)
field 5 lbBig 10 10 150 150
data iRows
field 30 hlBig 10 170 150 260
data iRows
property 758 2
property 366 Name,Number
method $event
  On evHeadingClick
  Do iRows.$sortrows(iNum, kTrue)
  Do $cinst.$fields.hlBig.$sortindicator(2, kTrue)
  Calculate iRows.$currentline as 1
  Redraw fields {lbBig,hlBig,sgBig,iaBig,clBig,dgBig,tbBig}
field 21 sgBig 170 10 150 300
data iRows
field 25 iaBig 170 320 150 300
data iRows
property 212 1
property 274 1
property 1075 3
property 1076 1
field 22 clBig 10 440 150 150
data iRows
field 20 tlBig 10 630 300 130
property 410 1
property 746 1
property 749 1710
field 26 dgBig 330 10 140 300
data iRows
method $event
  On evCellStoring
  Redraw fields {lbBig,hlBig}
field 12 tbBig 330 320 140 270
data iRows
property 474 1
property 517 20
field 0 eBig 1 5 18 120
data iRows.iName
in tbBig 260
)"}};

constexpr int headerHeight = 21, lineHeight = 16, edge = 2;

class BigLists : public ScreenTest {
protected:
    // Starts the program and waits until the window's method has filled every field (the tree
    // last); the window's field area.
    bool open()
    {
        if (!run(big))
            return false;
        const Rect caption = waitForWindow(600, 400);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        area = fieldArea(caption);
        if (!waitUntil([&](const Shot& s) {
                for (const Rect& r : {field(10, 10, 150, 150), field(10, 170, 150, 260), field(170, 10, 150, 300),
                                      field(170, 320, 150, 300), field(10, 440, 150, 150), field(10, 630, 300, 130),
                                      field(330, 10, 140, 300), field(330, 320, 140, 270)})
                    if (s.dark(r) < 100)
                        return false;
                return true;
            })) {
            ADD_FAILURE() << "a field shows no rows: " << keep("rows");
            return false;
        }
        keep("rows");
        return true;
    }
    // The inside of a field placed as the class places it.
    Rect field(int top, int left, int height, int width) const
    {
        return Rect{area.left + left + edge, area.top + top + edge, area.left + left + width - edge,
                    area.top + top + height - edge};
    }
    Rect area;
};

TEST_F(BigLists, EveryKindShowsTenThousandRowsScrollsToTheLastAndSortsByItsHeading)
{
    if (!open())
        return;
    const Rect listBox{area.left + 10 + edge, area.top + 10 + edge, area.left + 160 - edge, area.top + 160 - edge};
    const Rect headed{area.left + 170 + edge, area.top + 10 + edge, area.left + 430 - edge, area.top + 160 - edge};
    const Rect grid{area.left + 10 + edge, area.top + 170 + edge, area.left + 310 - edge, area.top + 320 - edge};
    const Rect icons{area.left + 320 + edge, area.top + 170 + edge, area.left + 620 - edge, area.top + 320 - edge};
    // A line of the headed list (1 on, as shown) in its Number column (the second 100 pixels).
    auto number = [&](int line) {
        const int top = headed.top + headerHeight + (line - 1) * lineHeight;
        return Rect{headed.left + 102, top + 1, headed.left + 198, top + lineHeight - 1};
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(listBox) > 100 && s.dark(headed) > 100 && s.dark(grid) > 100 && s.dark(icons) > 100;
    })) << "a field shows no rows: " << keep("rows");
    const int one = shot.dark(number(1));
    ASSERT_GT(one, 3) << keep("rows");
    // A click on the headed list's first line and the End key: the last row, 10000, is current
    // at the bottom of the list (five digits where row 1 has one).
    display->click(headed.left + 30, headed.top + headerHeight + lineHeight / 2);
    display->key(0xff57);  // End
    const int shown = (headed.height() - headerHeight - 16) / lineHeight;
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        for (int line = shown - 1; line <= shown; ++line)
            if (s.count(number(line), activeCaption) > 50)
                return true;
        return false;
    })) << "the last row is not current at the bottom: " << keep("end");
    keep("end");
    // A click on the Number heading: the method sorts the rows descending and marks the heading;
    // row 10000 comes first.
    display->click(headed.left + 150, headed.top + headerHeight / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect first = number(1);
        // Highlighted, with five digits on it where row 1 had one.
        const int text = first.width() * first.height() - s.count(first, activeCaption);
        return s.count(first, activeCaption) > 50 && text > 3 * one &&
               s.dark(Rect{headed.left + 102, headed.top + 3, headed.left + 198, headed.top + headerHeight - 3}) > 10;
    })) << "the rows are not sorted by the heading: " << keep("sorted");
    keep("sorted");
}

TEST_F(BigLists, TheIconsShowTheTreeScrollsToItsLastNodeAndCellsBoxesAndRowFieldsChangeInPlace)
{
    if (!open())
        return;
    // The grey of the icon every row names (1710), in the strips where the icon array and the
    // tree draw their icons: one on each line shown.
    constexpr uint32_t iconGrey = 0x888A85;
    const Rect iconStrip = field(170, 320, 130, 30), treeStrip = field(10, 630, 160, 30);
    EXPECT_GT(shot.count(iconStrip, iconGrey), 5 * 40) << "the icon array shows no icons: " << keep("rows");
    EXPECT_GT(shot.count(treeStrip, iconGrey), 8 * 40) << "the tree shows no icons: " << keep("rows");

    // The string grid edits its current cell (line 2's number, at the start) in an editor over
    // it: the cell's text stands as high in its row as the text of the cell below.
    auto firstDarkRow = [&](const Rect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            if (shot.dark(Rect{r.left, y, r.right, y + 1}) > 0)
                return y - r.top;
        return -1;
    };
    constexpr int cellHeight = 20, cellWidth = 90;
    auto stringCell = [&](int row) {
        const Rect g = field(170, 10, 150, 300);
        return Rect{g.left + cellWidth + 2, g.top + row * cellHeight + 1, g.left + 2 * cellWidth - 2,
                    g.top + (row + 1) * cellHeight - 1};
    };
    EXPECT_GE(firstDarkRow(stringCell(2)), 0) << keep("rows");
    EXPECT_EQ(firstDarkRow(stringCell(1)), firstDarkRow(stringCell(2))) << "the edited cell's text moves: " << keep("rows");
    // And the line at its right is drawn as the cell's below.
    auto rightEdge = [&](int row) {
        const Rect c = stringCell(row);
        const Rect strip{c.right - 1, c.top + 2, c.right + 5, c.bottom - 2};
        return strip.width() * strip.height() - shot.count(strip, white);
    };
    EXPECT_EQ(rightEdge(1), rightEdge(2)) << "the edited cell has no line at its right: " << keep("rows");

    // The tree: a click on its second node makes it current; End goes to the last of the 10,000,
    // at the bottom of the tree.
    const Rect tree = field(10, 630, 300, 130);
    constexpr int nodeHeight = 16;
    auto node = [&](int row) {
        return Rect{tree.left + 28, tree.top + (row - 1) * nodeHeight, tree.right - 18, tree.top + row * nodeHeight};
    };
    display->click(node(2).left + 12, node(2).top + nodeHeight / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(node(2), activeCaption) > 50; }))
        << "the clicked node is not current: " << keep("tree-node");
    display->key(0xff57);  // End
    const int rows = tree.height() / nodeHeight;
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.count(node(2), activeCaption) == 0 &&
               (s.count(node(rows), activeCaption) > 50 || s.count(node(rows - 1), activeCaption) > 50);
    })) << "the last node is not current at the bottom: " << keep("tree-end");
    keep("tree-end");

    // The data grid: a click on the Number cell of line 2 (a header row and 80 pixels of names
    // before it), four digits typed and Tab: the grid's method has the headed list show the stored
    // number.
    const Rect grid = field(330, 10, 140, 300);
    constexpr int gridRow = 20;
    const Rect headedNumber = field(10 + headerHeight + lineHeight, 170 + 100, lineHeight, 100);
    const int before = shot.dark(headedNumber);
    display->click(grid.left + 110, grid.top + 2 * gridRow + gridRow / 2);
    display->type("4242");
    display->key(keyTab);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(headedNumber) > 3 * before; }))
        << "the typed number is not in the list: " << keep("grid-edited");
    keep("grid-edited");

    // The check list: a click on the box of line 2 ticks it.
    const Rect box1 = field(10, 440, lineHeight, 18), box2 = field(10 + lineHeight, 440, lineHeight, 18);
    const int empty = shot.dark(box1);
    display->click(box2.left + 8, box2.top + lineHeight / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(box2) > empty + 10; }))
        << "the box is not ticked: " << keep("ticked");

    // The table: one click on the field of row 2 puts the caret there, so what is typed goes into
    // line 2; after Tab the row shows the stored text while the field stands on row 3.
    const Rect table = field(330, 320, 140, 270);
    const Rect rowField{table.left + 5, table.top + gridRow, table.left + 125, table.top + 2 * gridRow};
    const int name = shot.dark(rowField);
    display->click(rowField.left + 60, rowField.top + gridRow / 2);
    display->type("Zed");
    display->key(keyTab);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(rowField) > name * 3 / 2; }))
        << "the typed name is not in row 2: " << keep("table-edited");
    keep("table-edited");
}

}  // namespace
}  // namespace screens
