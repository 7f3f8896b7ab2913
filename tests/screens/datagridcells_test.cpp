// A data grid whose second column shows icons: each cell draws the icon whose id is its value,
// and clicking one puts the picture editor over it, which shows the same icon in place.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> grid = {
    {"Startup.cls", startup("wParts", 5, 0)},
    {"wParts.cls", R"(class wParts
kind window
title Parts
property 403 200
property 404 320
instancevar iRows list
instancevar iName character 20
instancevar iIcon integer
method $construct
  Do iRows.$definewith(iName, iIcon)
  Do iRows.$add('nut', 1710)
  Do iRows.$add('bolt', 0)
  Do iRows.$add('washer', 1710)
  Calculate $cinst.$fields.gParts.$columndefinitions as kTrue
  Calculate $cinst.$fields.gParts.$designcolumn as 2
  Calculate $cinst.$fields.gParts.$columneditorkind as 3
field 26 gParts 10 10 150 260
data iRows
)"}};

constexpr int rowHeight = 20, headerWidth = 34;

class DataGridCells : public ScreenTest {};

TEST_F(DataGridCells, AnIconColumnDrawsTheIconOfEachValueAndKeepsItUnderTheEditor)
{
    if (!run(grid))
        return;
    const Rect caption = waitForWindow(300, 180);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect grid{area.left + 10, area.top + 10, area.left + 270, area.top + 160};
    // The icon part of a data row's second cell (rows 1 on; the header row and column come first).
    auto icon = [&](int row) {
        const int top = grid.top + rowHeight * row;
        return Rect{grid.left + headerWidth + 2, top + 2, grid.left + headerWidth + 24, top + rowHeight - 2};
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(icon(1)) > 5 && s.dark(icon(3)) > 5; }))
        << "the icons are not drawn: " << keep("rows");
    keep("rows");
    EXPECT_EQ(shot.dark(icon(2)), 0) << "an id of 0 shows no icon";
    const int drawn = shot.dark(icon(3));
    // A click on the third row's icon cell puts the editor over it: the icon stays where it was,
    // and the first row's cell draws its own again.
    display->click(icon(3).right + 40, icon(3).top + 4);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(icon(3)) == drawn && s.dark(icon(1)) > 5; }))
        << keep("clicked");
    keep("clicked");
}

}  // namespace
}  // namespace screens

namespace screens {
namespace {

// Orders with their parts: a list cell is chosen from a drop list of its lines, and the line
// chosen becomes the parts list's current line, which the button's method reads.
const std::map<std::string, std::string> orders = {
    {"Startup.cls", startup("wOrders", 5, 0)},
    {"wOrders.cls", R"(class wOrders
kind window
title Orders
property 403 260
property 404 340
instancevar iRows list
instancevar iName character 20
instancevar iParts list
instancevar iPart character 20
instancevar iPrice integer
method $construct
  Do iParts.$definewith(iPart, iPrice)
  Do iParts.$add('washer', 5)
  Do iParts.$add('spring', 10)
  Do iParts.$add('pin', 15)
  Calculate iParts.$line as 1
  Do iRows.$definewith(iName, iParts)
  Do iRows.$add('first', iParts)
  Do iRows.$add('second', iParts)
  Calculate $cinst.$fields.gOrders.$defaultcolumnwidth as 100
field 26 gOrders 10 10 150 260
data iRows
field button bCheck 200 10 24 100
text Check
method $event
local lParts list
  On evClick
  Calculate lParts as iRows.1.iParts
  If lParts.$line=3
    Calculate $cinst.$backcolor as kRed
  Else
    Calculate $cinst.$backcolor as kBlue
  End If
)"}};

TEST_F(DataGridCells, AListCellIsChosenFromADropListOfItsLinesAndTheLineBecomesCurrent)
{
    if (!run(orders))
        return;
    const Rect caption = waitForWindow(300, 180);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const int columnWidth = 100;
    // The parts cell of the first order: the second column (the last one, to the grid's right
    // edge) of the first data row.
    const Rect cell{area.left + 10 + columnWidth + 2, area.top + 10 + rowHeight + 2, area.left + 10 + 260 - 24,
                    area.top + 10 + 2 * rowHeight - 2};
    const Rect secondCell{cell.left, cell.top + rowHeight, cell.right, cell.bottom + rowHeight};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(cell) > 5; })) << "the grid is not drawn: " << keep("grid");
    keep("grid");
    // A closed list cell shows its current line's first column, as the drop list does.
    const int washer = shot.dark(cell);
    EXPECT_EQ(shot.dark(secondCell), washer) << keep("grid");
    // The cell is current: its drop list lies over it, and its button at the right opens the drop-down of the parts.
    const Rect box{cell.left - 1, cell.top - 1, cell.right + 1, cell.bottom + 1};
    display->click(area.left + 10 + 260 - 12, cell.top + 8);
    Rect dropped;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        dropped = dropDownUnder(s, box);
        return !dropped.empty() && dropped.bottom - dropped.top >= 3 * 14;
    })) << "no drop-down of the cell's three lines: " << keep("dropped") << program->errors();
    keep("dropped");
    const int lineHeight = (dropped.bottom - dropped.top) / 3;
    display->click(dropped.left + 20, dropped.top + 2 * lineHeight + lineHeight / 2);
    // Closed, the grid's empty face shows again where the last line hung.
    const Rect lastLine{dropped.left + 4, dropped.top + 2 * lineHeight + 2, dropped.right - 4, dropped.bottom - 2};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.all(lastLine, face); }))
        << "the drop-down stayed: " << keep("chosen");
    keep("chosen");
    EXPECT_NE(shot.dark(cell), washer) << "the cell does not show the part chosen: " << keep("chosen");
    EXPECT_EQ(shot.dark(secondCell), washer) << "the second order's parts changed too: " << keep("chosen");
    display->click(area.left + 60, area.top + 212);
    const Rect free{area.left + 130, area.top + 200, area.left + 250, area.top + 240};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(free, 0xFF0000); }))
        << "the third part is not the current line: " << keep("checked") << program->errors();
    keep("checked");
}

}  // namespace
}  // namespace screens

namespace screens {
namespace {

// Stock counts typed cell by cell: Tab moves on to the next cell and then to the next row, and
// what was typed reaches the list by the columns' types.
const std::map<std::string, std::string> stock = {
    {"Startup.cls", startup("wStock", 5, 0)},
    {"wStock.cls", R"(class wStock
kind window
title Stock
property 403 260
property 404 340
instancevar iRows list
instancevar iName character 20
instancevar iCount integer
instancevar iChecked boolean
method $construct
  Do iRows.$definewith(iName, iCount, iChecked)
  Do iRows.$add('', 0, kFalse)
  Do iRows.$add('', 0, kFalse)
  Calculate $cinst.$fields.gStock.$defaultcolumnwidth as 80
  Calculate $cinst.$fields.gStock.$fixedcolumns as 0
field 26 gStock 10 10 150 260
data iRows
field button bCheck 200 10 24 100
text Check
method $event
  On evClick
  If iRows.1.iName='nut' & iRows.1.iCount=12 & iRows.2.iName='bolt' & iRows.2.iCount=7
    Calculate $cinst.$backcolor as kRed
  Else
    Calculate $cinst.$backcolor as kBlue
  End If
)"}};

TEST_F(DataGridCells, CellsTypedOneAfterAnotherWithTabReachTheListByTheirColumnsTypes)
{
    if (!run(stock))
        return;
    const Rect caption = waitForWindow(300, 180);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect rows{area.left + 14, area.top + 10 + rowHeight + 2, area.left + 250, area.top + 10 + 3 * rowHeight - 2};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(Rect{area.left + 10, area.top + 10, area.left + 270, area.top + 30}) > 20; }))
        << "the grid is not drawn: " << keep("grid") << program->errors();
    keep("grid");
    display->click(area.left + 30, area.top + 10 + rowHeight + 10);
    waitUntil([](const Shot&) { return true; });
    // Name, count, the boolean passed over with Tab, then the next row's name and count.
    display->type("nut");
    display->key(keyTab);
    display->type("12");
    display->key(keyTab);
    display->key(keyTab);
    display->type("bolt");
    display->key(keyTab);
    display->type("7");
    display->key(keyTab);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(rows) > 40; })) << keep("typed");
    keep("typed");
    display->click(area.left + 60, area.top + 212);
    const Rect free{area.left + 130, area.top + 200, area.left + 250, area.top + 240};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(free, 0xFF0000); }))
        << "the typed cells did not reach the list: " << keep("checked") << program->errors();
    keep("checked");
}

}  // namespace
}  // namespace screens
