// Headed lists as a person sees them: every column of a line, the headings as raised buttons,
// and both after a column's edge is dragged; the line the drag shows, the sort indicator a method
// puts on a heading, and a right click that picks the line under it for the field's method.
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <thread>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

// Two lines with both columns filled: the tests look for ink in each of the four cells and for
// none where a third line would stand. The field's numbers are top, left, height and width, so 10
// 10 150 300 ends at 310 across and 160 down, the figures open() uses.
const std::map<std::string, std::string> guests = {
    {"Startup.cls", startup("wGuests")},
    {"wGuests.cls", R"(class wGuests
kind window
title Guests
property 403 200
property 404 400
instancevar iGuests list
instancevar iName character 40
instancevar iDate date
method $construct
  Do iGuests.$definewith(iName, iDate)
  Do iGuests.$add('Ann Lee', #D)
  Do iGuests.$add('Bob Ray', #D)
field 30 hlGuests 10 10 150 300
data iGuests
property 758 2
property 366 Name,Signed
)"}};

// The columns' widths as a new headed list has them.
constexpr int columnWidth = 100, headerHeight = 21, lineHeight = 16, edge = 2;

// The tests share the rectangle list, and both helpers measure from it. open() sets it for the
// guests program; a test that runs another program must set it itself before it calls cell() or
// raisedHeading().
class HeadedLists : public ScreenTest {
protected:
    // Lies inside the sunken edge, so for a field 300 by 150 it is 296 by 146. Column and line
    // offsets count from its corner.
    Rect list;  // the field on the screen
    // Starts the guests program and finds its list on the screen. The fatal ASSERT macros need a
    // function that returns void, so a missing window is reported with ADD_FAILURE and false; the
    // caller's ASSERT_TRUE then ends the test before list is used unset.
    bool open()
    {
        if (!run(guests))
            return false;
        const Rect caption = waitForWindow(350, 100);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        const Rect area = fieldArea(caption);
        // Inside the list's sunken edge.
        list = Rect{area.left + 10 + edge, area.top + 10 + edge, area.left + 310 - edge, area.top + 160 - edge};
        return true;
    }
    // A cell of a line (1 on), between the edges of its column.
    Rect cell(int line, int left, int right) const
    {
        const int top = list.top + headerHeight + (line - 1) * lineHeight;
        return Rect{list.left + left + 2, top + 1, list.left + right - 2, top + lineHeight - 1};
    }
    // A heading drawn as a raised button: mostly face with text on it and a light top edge.
    bool raisedHeading(const Shot& s, int left, int right) const
    {
        // The local face hides the colour of the same name, hence screens::face in the counts
        // below.
        const Rect face{list.left + left + 3, list.top + 3, list.left + right - 3, list.top + headerHeight - 3};
        // For a heading from 0 to 100 the inner part is 94 by 15: more than 705 of its 1410 pixels
        // must be face and more than 10 dark. The top row must hold more than 50 white pixels.
        // Wrong column edges can fail this too, so the same check serves for the new widths after
        // a drag.
        return s.count(face, screens::face) > face.width() * face.height() / 2 && s.dark(face) > 10 &&
               s.count(Rect{list.left + left + 2, list.top, list.left + right - 2, list.top + 1}, white) >
                   (right - left) / 2;
    }
};

TEST_F(HeadedLists, EveryColumnOfALineShowsItsValue)
{
    ASSERT_TRUE(open());
    for (int line : {1, 2}) {
        EXPECT_GT(shot.dark(cell(line, 0, columnWidth)), 20) << "line " << line << ": " << keep("lines");
        EXPECT_GT(shot.dark(cell(line, columnWidth, 2 * columnWidth)), 20)
            << "the date of line " << line << " is not shown: " << keep("lines");
    }
    // The list has two lines, so the place of a third must be blank. This shows that the ink
    // counted above comes from the values and not from something drawn across the whole list.
    EXPECT_EQ(shot.dark(cell(3, 0, 2 * columnWidth)), 0) << keep("lines");
}

TEST_F(HeadedLists, TheHeadingsAreRaisedButtonsBeforeAndAfterAColumnIsWidened)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(raisedHeading(shot, 0, columnWidth)) << keep("headings");
    EXPECT_TRUE(raisedHeading(shot, columnWidth, 2 * columnWidth)) << "the second heading: " << keep("headings");

    // The edge between the headings dragged 40 pixels right, at a person's pace: the list follows
    // the button's state as it is, so the button stays down until the list has taken the press.
    constexpr int wider = 40;
    // Half of 21 is 10, the middle of the header, clear of its light top edge and of the first
    // line.
    const int y = list.top + headerHeight / 2;
    display->moveTo(list.left + columnWidth - 2, y);
    display->moveTo(list.left + columnWidth, y);
    display->press(list.left + columnWidth, y);
    // Ten moves of 4 pixels, 30 milliseconds apart, so the last one lands exactly on wider. If
    // wider were no multiple of 4, the drag would stop short of the edge expected below.
    for (int dx = 4; dx <= wider; dx += 4) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        display->moveTo(list.left + columnWidth + dx, y);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    display->release();
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        // The first heading must now run from 0 to 140 and the second from 140 to 240: the second
        // column is moved along and keeps its 100 pixels, rather than giving up the 40.
        return raisedHeading(s, 0, columnWidth + wider) && raisedHeading(s, columnWidth + wider, 2 * columnWidth + wider);
    })) << "the headings after the drag: " << keep("dragged");
    EXPECT_GT(shot.dark(cell(1, columnWidth + wider, 2 * columnWidth + wider)), 20) << keep("dragged");
}

TEST_F(HeadedLists, ADraggedEdgeShowsItsLineDownTheListUntilItIsLetGo)
{
    ASSERT_TRUE(open());
    const int y = list.top + headerHeight / 2;
    // The place where the drag below ends, 30 pixels right of the edge; the loop's last dx must
    // stay equal to this 30. The strip around x is three pixels wide, so a line one pixel to
    // either side still counts.
    const int x = list.left + columnWidth + 30;
    // The dark line below the lines, where nothing else is drawn.
    const Rect below{x - 1, list.top + headerHeight + 3 * lineHeight, x + 2, list.top + headerHeight + 6 * lineHeight};
    EXPECT_EQ(shot.dark(below), 0) << keep("before");
    display->moveTo(list.left + columnWidth, y);
    display->press(list.left + columnWidth, y);
    for (int dx = 5; dx <= 30; dx += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        display->moveTo(list.left + columnWidth + dx, y);
    }
    // The strip is three lines of 16 high, 48 rows, so at least 46 dark pixels are needed: a line
    // one pixel wide down its height, with two rows to spare.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(below) >= below.height() - 2; }))
        << "no line while the edge is dragged: " << keep("dragging");
    keep("dragging");
    display->release();
    // The line going away is not enough, as a drag that was dropped would do that too. The first
    // heading must also have become 130 wide.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(below) == 0 && raisedHeading(s, 0, columnWidth + 30); }))
        << "the line stays after the release: " << keep("released");
}

// The mouse cursor the server shows now, as another program reads its picture.
class CursorReader {
public:
    // Opens a connection of its own to the named display. The XFixes extension wants each client
    // to state the version it speaks before its other requests, so that exchange is completed
    // here; its reply has no further use and is freed at once.
    explicit CursorReader(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        free(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 4, 0), nullptr));
    }
    ~CursorReader() { xcb_disconnect(c_); }
    // The destructor closes the connection, so a copy would close the same one twice.
    CursorReader(const CursorReader&) = delete;
    CursorReader& operator=(const CursorReader&) = delete;
    // Whether the pointer is at the point yet.
    bool pointerAt(int x, int y) const
    {
        // The position is asked relative to the root window of the first screen, which makes
        // root_x and root_y screen coordinates like those given to moveTo. Without a reply the
        // answer is false, and free accepts the null pointer.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        auto* r = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root), nullptr);
        const bool at = r && r->root_x == x && r->root_y == y;
        free(r);
        return at;
    }
    // The picture as one 32-bit value per pixel, row after row, without its size or hot spot;
    // empty when the server gives no reply. Two cursors are told apart by comparing these vectors.
    std::vector<uint32_t> pixels() const
    {
        std::vector<uint32_t> out;
        auto* r = xcb_xfixes_get_cursor_image_reply(c_, xcb_xfixes_get_cursor_image(c_), nullptr);
        if (r) {
            // This points into the reply itself, so the pixels must be copied before the reply is
            // freed.
            const uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(r);
            out.assign(px, px + xcb_xfixes_get_cursor_image_cursor_image_length(r));
        }
        free(r);
        return out;
    }

private:
    xcb_connection_t* c_;
};

TEST_F(HeadedLists, TheEdgeBetweenTwoHeadingsShowsTheColumnSizingCursor)
{
    ASSERT_TRUE(open());
    const CursorReader reader(display->name());
    // Waits until the cursor shown is not the one before: the pointer's move has been seen.
    using Cursor = std::vector<uint32_t>;
    // Looks up to 100 times, 50 milliseconds apart, so for about five seconds. If the cursor does
    // not change, the old picture comes back and nothing fails here; the caller must compare the
    // result.
    auto cursorAfterMove = [&](int x, int y, const Cursor& before) {
        display->moveTo(x, y);
        Cursor now;
        for (int i = 0; i < 100; ++i) {
            now = reader.pixels();
            if (now != before)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return now;
    };
    // From the bare screen beside the frame, whose cursor is the server's own, onto a line.
    display->moveTo(shot.width - 10, shot.height - 10);
    // Waits up to about two seconds for the pointer to arrive. Read too early, outside could be
    // the cursor of wherever the pointer stood before, and the comparison with overLine would mean
    // nothing.
    for (int i = 0; i < 100 && !reader.pointerAt(shot.width - 10, shot.height - 10); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Cursor outside = reader.pixels();
    const Cursor overLine = cursorAfterMove(list.left + 40, list.top + headerHeight + lineHeight / 2, outside);
    // Fatal, because overLine is the measure for both checks that follow.
    ASSERT_NE(overLine, outside) << "the pointer never came over the list";
    const Cursor overEdge = cursorAfterMove(list.left + columnWidth, list.top + headerHeight / 2, overLine);
    EXPECT_NE(overEdge, overLine) << "the edge shows the cursor of the lines";
    // Back over a line, the cursor is the lines' again.
    EXPECT_EQ(cursorAfterMove(list.left + 40, list.top + headerHeight + lineHeight / 2, overEdge), overLine);
}

const std::map<std::string, std::string> picks = {
    {"Startup.cls", startup("wPicks")},
    {"wPicks.cls", R"(class wPicks
kind window
title Picks
property 403 240
property 404 400
instancevar iPicks list
instancevar iName character 40
instancevar iSeen character 40
method $construct
  Do iPicks.$definewith(iName)
  Do iPicks.$add('Ann Lee')
  Do iPicks.$add('Bob Ray')
  Do iPicks.$add('Cy Moss')
  Calculate iPicks.$currentline as 1
  Do $cinst.$fields.hlPicks.$sortindicator(1,kFalse)
field 30 hlPicks 10 10 150 300
data iPicks
property 366 Name
method $event
  On evClick
  Calculate iSeen as iPicks.iName
  Redraw fields {eSeen}
field 0 eSeen 170 10 24 300
data iSeen
)"}};

TEST_F(HeadedLists, ASortedHeadingShowsItsIndicatorAndARightClickPicksTheLineForTheMethod)
{
    if (!run(picks))
        return;
    const Rect caption = waitForWindow(350, 100);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    list = Rect{area.left + 10 + edge, area.top + 10 + edge, area.left + 310 - edge, area.top + 160 - edge};
    // The inside of eSeen, whose field runs from 170 to 194 down and from 10 to 310 across.
    // Staying clear of its border leaves the typed-in value as the ink to count.
    const Rect seen{area.left + 14, area.top + 174, area.left + 300, area.top + 190};
    // After the title "Name", in the heading: the indicator's dark triangle, and nothing right of it.
    const Rect title{list.left + 2, list.top + 3, list.left + 40, list.top + headerHeight - 3};
    const Rect mark{list.left + 40, list.top + 3, list.left + 70, list.top + headerHeight - 3};
    const Rect rest{list.left + 80, list.top + 3, list.left + 250, list.top + headerHeight - 3};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(title) > 10; })) << keep("sorted");
    EXPECT_GE(shot.count(mark, shadow), 10) << "no sort indicator: " << keep("sorted");
    EXPECT_EQ(shot.count(rest, shadow), 0) << keep("sorted");
    EXPECT_EQ(shot.dark(seen), 0) << "the entry is not empty at first: " << keep("sorted");
    // A right click on the third line: it becomes the highlighted line, and the method heard it.
    const Rect third = cell(3, 0, 200);
    display->rightClick(list.left + 40, third.top + lineHeight / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        // A third of the cell is enough, about 914 of 196 * 14 pixels, since the text covers part
        // of the highlight. Highlight and entry must both show in the same picture.
        return s.count(third, activeCaption) > third.width() * third.height() / 3 && s.dark(seen) > 20;
    })) << "the third line is not picked: " << keep("picked");
    EXPECT_LT(shot.count(cell(1, 0, 200), activeCaption), 10) << keep("picked");
    keep("picked");
}

// The first two columns have values of different words, as do the last two, so a column that moves
// into its neighbour's place can be noticed by its ink.
const std::map<std::string, std::string> hideable = {
    {"Startup.cls", startup("wCols")},
    {"wCols.cls", R"(class wCols
kind window
title Columns
property 403 200
property 404 400
instancevar iCols list
instancevar iName character 40
instancevar iSize character 40
instancevar iNote character 40
method $construct
  Do iCols.$definewith(iName, iSize, iNote)
  Do iCols.$add('Ann Lee', 'Small', 'Early')
  Do iCols.$add('Bob Ray', 'Large', 'Late')
  Calculate $cinst.$fields.hlCols.$hideablecolumns as '2,3'
field 30 hlCols 10 10 150 340
data iCols
property 758 3
property 366 Name,Size,Note
)"}};

TEST_F(HeadedLists, ARightClickOnTheHeaderOffersTheColumnsAndAChosenOneIsHidden)
{
    if (!run(hideable))
        return;
    const Rect caption = waitForWindow(350, 100);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    list = Rect{area.left + 10 + edge, area.top + 10 + edge, area.left + 350 - edge, area.top + 160 - edge};
    // The second column's cells ("Small"), then the third's in their place once it is hidden.
    const Rect second = cell(1, columnWidth, 2 * columnWidth);
    const Rect third = cell(1, 2 * columnWidth, 3 * columnWidth);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(second) > 10 && s.dark(third) > 10; })) << keep("columns");
    // The ink of "Small". Once Size is hidden, "Early" stands in this place, and the test tells
    // the words apart by the number of dark pixels; new sample words must differ in that count.
    const int before = shot.dark(second);
    display->rightClick(list.left + 30, list.top + headerHeight / 2);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << "no column menu: " << keep("nomenu");
    const Rect menu = display->popups().front();
    keep("columnmenu");
    // Three lines, one per titled column: the second is Size.
    const int lineHeight = menu.height() / 3;
    // Here lineHeight is the menu's own, hiding the list's constant. One and a half lines down is
    // the middle of the second entry: in a menu 60 high, 30.
    display->click(menu.left + 30, menu.top + lineHeight + lineHeight / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        // The menu must be gone first, as it could cover the cells and alter their counts. Then
        // the third place must be blank and the second must hold other ink than before.
        return display->popups().empty() && s.dark(third) < 3 && s.dark(second) > 10 && s.dark(second) != before;
    })) << "the chosen column still shows: " << keep("hidden");
    keep("hidden");
}

const std::map<std::string, std::string> keyed = {
    {"Startup.cls", startup("wKeyed")},
    {"wKeyed.cls", R"(class wKeyed
kind window
title Keyed
property 403 240
property 404 400
instancevar iPicks list
instancevar iName character 40
instancevar iSeen character 40
method $construct
  Do iPicks.$definewith(iName)
  Do iPicks.$add('Ann Lee')
  Do iPicks.$add('Bob Ray')
  Do iPicks.$add('Cy Moss')
  Use list iPicks
  Select list line 1
  Select list line 3
  Calculate iPicks.$currentline as 2
  Calculate $cinst.$fields.hlKeyed.$multipleselect as kTrue
field 30 hlKeyed 10 10 150 300
data iPicks
property 366 Name
method $event
  On evClick
  Calculate iSeen as iPicks.iName
  Redraw fields {eSeen}
field 0 eSeen 170 10 24 300
data iSeen
)"}};

TEST_F(HeadedLists, TheContextMenuKeyPicksTheCurrentLineAloneForTheMethod)
{
    if (!run(keyed))
        return;
    const Rect caption = waitForWindow(350, 100);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    list = Rect{area.left + 10 + edge, area.top + 10 + edge, area.left + 310 - edge, area.top + 160 - edge};
    const Rect seen{area.left + 14, area.top + 174, area.left + 300, area.top + 190};
    auto highlighted = [&](const Shot& s, int line) {
        const Rect r = cell(line, 0, 200);
        return s.count(r, activeCaption) > r.width() * r.height() / 3;
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return highlighted(s, 1) && highlighted(s, 3); })) << keep("selected");
    EXPECT_FALSE(highlighted(shot, 2)) << keep("selected");
    keep("selected");
    // No click comes before this, so the list must already have the keyboard focus when the window
    // opens.
    display->key(0xff67);  // the context menu key
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return highlighted(s, 2) && !highlighted(s, 1) && !highlighted(s, 3) && s.dark(seen) > 20;
    })) << "the current line is not picked: " << keep("keyed");
    keep("keyed");
}

// The method writes a fixed word, so eSeen tells that a click was heard but not which items were
// selected; the test reads those from the highlight.
const std::map<std::string, std::string> shelves = {
    {"Startup.cls", startup("wShelves")},
    {"wShelves.cls", R"(class wShelves
kind window
title Shelves
property 403 240
property 404 400
instancevar iItems list
instancevar iIcon integer
instancevar iText character 40
instancevar iSeen character 40
method $construct
  Do iItems.$definewith(iIcon, iText)
  Do iItems.$add(1710, 'Letters')
  Do iItems.$add(1706, 'Invoices')
  Do iItems.$add(1703, 'Reports')
  Do iItems.$add(1710, 'Notes')
  Do iItems.$add(1706, 'Bills')
  Calculate $cinst.$fields.iaShelves.$multipleselect as kTrue
field 25 iaShelves 10 10 150 300
data iItems
property 212 1
property 274 1
method $event
  On evClick
  Calculate iSeen as 'picked'
  Redraw fields {eSeen}
field 0 eSeen 170 10 24 300
data iSeen
)"}};

// This field has no method, as the test for the button look goes by the pixels of one item.
const std::map<std::string, std::string> buttons = {
    {"Startup.cls", startup("wButtons")},
    {"wButtons.cls", R"(class wButtons
kind window
title Buttons
property 403 240
property 404 400
instancevar iItems list
instancevar iIcon integer
instancevar iText character 40
method $construct
  Do iItems.$definewith(iIcon, iText)
  Do iItems.$add(1710, 'Letters')
  Do iItems.$add(1706, 'Invoices')
  Do iItems.$add(1703, 'Reports')
field 25 iaButtons 10 10 150 300
data iItems
property 212 0
property 272 1
)"}};

const std::map<std::string, std::string> banded = {
    {"Startup.cls", startup("wBanded")},
    {"wBanded.cls", R"(class wBanded
kind window
title Banded
property 403 240
property 404 400
instancevar iPeople list
instancevar iName character 40
instancevar iTown character 40
instancevar iSeen character 40
method $construct
  Do iPeople.$definewith(iName, iTown)
  Do iPeople.$add('Ann', 'Leeds')
  Do iPeople.$add('Bob', 'York')
  Do iPeople.$add('Cy', 'Hull')
  Do iPeople.$add('Di', 'Ripon')
  Calculate $cinst.$fields.hlBanded.$multipleselect as kTrue
  Calculate $cinst.$fields.hlBanded.$namecolumn as 1
field 30 hlBanded 10 10 150 300
data iPeople
property 758 2
property 366 Name,Town
method $event
  On evClick
  Calculate iSeen as iPeople.iName
  Redraw fields {eSeen}
field 0 eSeen 170 10 24 300
data iSeen
)"}};

TEST_F(HeadedLists, APressBesideTheNamesDrawsARubberBandAndTheLinesItSpansAreSelected)
{
    if (!run(banded))
        return;
    const Rect caption = waitForWindow(350, 100);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    list = Rect{area.left + 10 + edge, area.top + 10 + edge, area.left + 310 - edge, area.top + 160 - edge};
    const Rect seen{area.left + 14, area.top + 174, area.left + 300, area.top + 190};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(cell(4, 0, columnWidth)) > 5; })) << keep("lines");
    // From below the lines, under the Town column, up to the left edge of line 2, at a person's pace.
    const int fromX = list.left + 150, fromY = list.top + headerHeight + 4 * lineHeight + 8;
    const int toX = list.left, toY = list.top + headerHeight + lineHeight + 3;
    display->moveTo(fromX, fromY);
    display->press(fromX, fromY);
    for (int step = 1; step <= 6; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Multiplying before dividing makes the sixth step land exactly on the target; step / 6 by
        // itself would be 0 until the last step.
        display->moveTo(fromX + (toX - fromX) * step / 6, fromY + (toY - fromY) * step / 6);
    }
    // The names of lines 2 to 4 are highlighted, line 1's is not; the band's dotted edge shows.
    const Rect lowerEdge{fromX - 60, fromY, fromX - 2, fromY + 1};
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        // The left 30 pixels of the column are looked at, where the names stand. The press point
        // stays a corner of the band, so its lower edge lies on row fromY; it is dotted, hence 15
        // dark pixels out of 58.
        return s.count(cell(2, 0, 30), activeCaption) > 20 && s.count(cell(4, 0, 30), activeCaption) > 20 &&
               s.dark(lowerEdge) > 15;
    })) << "no band or no lines in it: " << keep("band");
    EXPECT_LT(shot.count(cell(1, 0, 30), activeCaption), 5) << keep("band");
    keep("band");
    display->release();
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(seen) > 10 && s.dark(lowerEdge) == 0; }))
        << "the method heard nothing: " << keep("released");
    keep("released");
}

class IconArrays : public ScreenTest {};

TEST_F(IconArrays, APressBesideTheItemsDrawsARectangleAndTheItemsInItAreSelected)
{
    if (!run(shelves))
        return;
    const Rect caption = waitForWindow(350, 100);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect field{area.left + 12, area.top + 12, area.left + 308, area.top + 158};
    const Rect seen{area.left + 14, area.top + 174, area.left + 300, area.top + 190};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(field) > 50; })) << keep("items");
    keep("items");
    // Nothing is selected at first, so highlight found later comes from the drag.
    EXPECT_EQ(shot.count(field, activeCaption), 0) << keep("items");
    // From below the items (above the scroll bar), up and left over them, at a person's pace.
    const int fromX = field.left + 200, fromY = field.top + 118;
    display->moveTo(fromX, fromY);
    display->press(fromX, fromY);
    for (int step = 1; step <= 8; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Eight steps of 24 and 12 pixels end 192 left of and 96 above the press, at 8 across and
        // 22 down in the field.
        display->moveTo(fromX - step * 24, fromY - step * 12);
    }
    // The rectangle's dotted lower edge runs left from the press, where no item is.
    const Rect lowerEdge{fromX - 80, fromY, fromX - 2, fromY + 1};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(field, activeCaption) > 100 && s.dark(lowerEdge) > 20; }))
        << "nothing selected while the rectangle is drawn: " << keep("dragging");
    keep("dragging");
    display->release();
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(seen) > 10; })) << "the method heard nothing: " << keep("released");
    // The selection must outlast the rectangle that made it.
    EXPECT_GT(shot.count(field, activeCaption), 100) << keep("released");
    EXPECT_EQ(shot.dark(lowerEdge), 0) << "the rectangle stays after the release: " << keep("released");
    keep("released");
}

TEST_F(IconArrays, InTheButtonLookTheItemUnderThePointerStandsOutUntilThePointerLeaves)
{
    if (!run(buttons))
        return;
    const Rect caption = waitForWindow(350, 100);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect field{area.left + 12, area.top + 12, area.left + 308, area.top + 158};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(field) > 50; })) << keep("items");
    // The second item's cell: 50 pixels square, the second of its row; raised, it takes the
    // button face around its icon.
    const Rect second{field.left + 50, field.top, field.left + 99, field.top + 49};
    // A strip 43 by 5 near the top of the cell, away from its border. Half of its 215 pixels, 107,
    // is the measure for raised or plain below.
    const Rect rim{second.left + 3, second.top + 3, second.right - 3, second.top + 8};
    // The pointer may still stand where an earlier test left it, over the item: away first.
    display->moveTo(area.left + 350, area.top + 100);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(rim, face) < rim.width() * rim.height() / 2; }))
        << "the item is raised before the pointer came: " << keep("before");
    // Taken with the pointer away, this is the plain state that both later checks compare with:
    // raised must add more than 107 face pixels, and leaving must bring the count back to this or
    // less.
    const int before = shot.count(rim, face);
    display->moveTo(second.left + 25, second.top + 25);
    display->moveTo(second.left + 26, second.top + 25);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(rim, face) > before + rim.width() * rim.height() / 2; }))
        << "the item under the pointer is not raised: " << keep("hot");
    keep("hot");
    // Away from the field, the item is plain again.
    display->moveTo(area.left + 350, area.top + 100);
    display->moveTo(area.left + 352, area.top + 102);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(rim, face) <= before; }))
        << "the item stays raised after the pointer left: " << keep("left");
}

}  // namespace
}  // namespace screens
