// Headed lists as a person sees them: every column of a line, the headings as raised buttons,
// and both after a column's edge is dragged.
#include <chrono>
#include <thread>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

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

class HeadedLists : public ScreenTest {
protected:
    Rect list;  // the field on the screen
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
        const Rect face{list.left + left + 3, list.top + 3, list.left + right - 3, list.top + headerHeight - 3};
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
    const int y = list.top + headerHeight / 2;
    display->moveTo(list.left + columnWidth - 2, y);
    display->moveTo(list.left + columnWidth, y);
    display->press(list.left + columnWidth, y);
    for (int dx = 4; dx <= wider; dx += 4) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        display->moveTo(list.left + columnWidth + dx, y);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    display->release();
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return raisedHeading(s, 0, columnWidth + wider) && raisedHeading(s, columnWidth + wider, 2 * columnWidth + wider);
    })) << "the headings after the drag: " << keep("dragged");
    EXPECT_GT(shot.dark(cell(1, columnWidth + wider, 2 * columnWidth + wider)), 20) << keep("dragged");
}

}  // namespace
}  // namespace screens
