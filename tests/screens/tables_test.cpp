// Table fields as a person sees them: a column edge dragged in the header strip moves the fields
// of the next column with it.
#include <chrono>
#include <thread>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> stock = {
    {"Startup.cls", R"(class Startup
kind task
startup
method $construct
  Do $clib.$windowclasses.wStock.$fields.tStock.$tablecolumns.$add(150)
  Open window wStock/5/0
)"},
    {"wStock.cls", R"(class wStock
kind window
title Stock
property 403 240
property 404 440
instancevar iStock list
instancevar iItem character 20
instancevar iCount integer
method $construct
  Do iStock.$definewith(iItem, iCount)
  Do iStock.$add('bolts', 40)
  Do iStock.$add('nuts', 25)
  Do iStock.$add('washers', 90)
  Calculate iStock.$currentline as 1
field 12 tStock 10 10 180 400
data iStock
property 474 1
property 478 1
property 517 22
field 0 eItem 2 5 18 100
data iStock.iItem
in tStock 260
field 0 eCount 2 5 18 60
data iStock.iCount
in tStock 516
)"}};

// The header strip's height as a new table has it, and the column's edge the startup gives it.
constexpr int headerHeight = 20, firstEdge = 150, rowHeight = 22;

class Tables : public ScreenTest {
protected:
    Rect table;  // the field on the screen
    bool open()
    {
        if (!run(stock))
            return false;
        const Rect caption = waitForWindow(350, 100);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        const Rect area = fieldArea(caption);
        table = Rect{area.left + 10, area.top + 10, area.left + 410, area.top + 190};
        return true;
    }
    // The left edge of the first entry field right of x in a row of the body: the first shadow
    // pixel of its sunken edge; -1 when there is none.
    int fieldLeftOf(const Shot& s, int x, int y) const
    {
        for (int at = x; at < table.right; ++at)
            if (s.at(at, y) == shadow)
                return at;
        return -1;
    }
};

TEST_F(Tables, ADraggedColumnEdgeMovesTheNextColumnsFieldsWithIt)
{
    ASSERT_TRUE(open());
    const int bodyTop = table.top + headerHeight, y = bodyTop + rowHeight / 2;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return fieldLeftOf(s, table.left + firstEdge, y) > 0; }))
        << "no count field right of the edge: " << keep("start");
    keep("start");
    const int before = fieldLeftOf(shot, table.left + firstEdge, y);
    // The edge in the header strip, pressed, moved 50 pixels to the right and let go.
    const int edgeX = table.left + firstEdge + 2, edgeY = table.top + headerHeight / 2;
    display->moveTo(edgeX, edgeY);
    display->press(edgeX, edgeY);
    for (int dx = 5; dx <= 50; dx += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        display->moveTo(edgeX + dx, edgeY);
    }
    // While dragged, a line runs down the body at the pointer, below the rows too.
    const Rect below{edgeX + 49, bodyTop + 4 * rowHeight, edgeX + 52, bodyTop + 6 * rowHeight};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(below) >= below.height(); }))
        << "no line while the edge is dragged: " << keep("dragging");
    keep("dragging");
    display->release();
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return fieldLeftOf(s, table.left + firstEdge, y) == before + 50; }))
        << "the count field stands at " << fieldLeftOf(shot, table.left + firstEdge, y) << ", not "
        << before + 50 << ": " << keep("dragged");
    keep("dragged");
}

}  // namespace
}  // namespace screens

namespace screens {
namespace {

// The same table with a button whose method checks what the rows hold.
const std::map<std::string, std::string> counted = {
    {"Startup.cls", R"(class Startup
kind task
startup
method $construct
  Do $clib.$windowclasses.wCount.$fields.tStock.$tablecolumns.$add(150)
  Open window wCount/5/0
)"},
    {"wCount.cls", R"(class wCount
kind window
title Count
property 403 280
property 404 440
instancevar iStock list
instancevar iItem character 20
instancevar iCount integer
method $construct
  Do iStock.$definewith(iItem, iCount)
  Do iStock.$add('bolts', 40)
  Do iStock.$add('nuts', 25)
  Do iStock.$add('washers', 90)
  Calculate iStock.$currentline as 1
field 12 tStock 10 10 180 400
data iStock
property 474 1
property 478 1
property 517 22
field 0 eItem 2 5 18 100
data iStock.iItem
in tStock 260
field 0 eCount 2 5 18 60
data iStock.iCount
in tStock 516
field button bCheck 210 10 24 100
text Check
method $event
  On evClick
  If iStock.2.iItem='nutsx' & iStock.2.iCount=7 & iStock.3.iItem='washers' & iStock.1.iCount=40
    Calculate $cinst.$backcolor as kRed
  Else
    Calculate $cinst.$backcolor as kBlue
  End If
)"}};

// A row's fields typed into: a click in the second row's name, Tab to its count, Tab on to the
// third row; what was typed is in the list's second line and nowhere else.
TEST_F(ScreenTest, TypingInATablesRowAndTabbingOnPutsTheValuesIntoThatLine)
{
    if (!run(counted))
        return;
    const Rect caption = waitForWindow(350, 100);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect table{area.left + 10, area.top + 10, area.left + 410, area.top + 190};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(table) > 100; })) << keep("rows") << program->errors();
    keep("rows");
    // The second row's name field, near the end of its text.
    const int rowTop = table.top + 2 + headerHeight + rowHeight;
    display->click(table.left + 2 + 5 + 95, rowTop + 10);
    waitUntil([](const Shot&) { return true; });
    display->key(0xff57);  // End
    display->type("x");
    display->key(keyTab);
    display->type("7");
    display->key(keyTab);
    waitUntil([](const Shot&) { return true; });
    keep("typed");
    display->click(area.left + 60, area.top + 222);
    const Rect free{area.left + 130, area.top + 205, area.left + 400, area.top + 270};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(free, 0xFF0000); }))
        << "the row's values did not reach its line: " << keep("checked") << program->errors();
    keep("checked");
}

}  // namespace
}  // namespace screens
