// Containers of window classes as a person sees them: a tab pane's page inside its frame, a
// scroll box scrolled part way, its bars against its client area and its fields kept inside it,
// a field of the box that Tab reaches scrolled into view, and the box scrolled by its thumb.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> boxes = {
    {"Startup.cls", startup("wBoxes", 5, 0)},
    {"wBoxes.cls", R"(class wBoxes
kind window
title Boxes
property 403 300
property 404 500
instancevar iText character 40
instancevar iOn boolean
method $construct
  Calculate iText as 'Some text'
  Calculate iOn as kTrue
  Calculate $cinst.$fields.sBox.$vscroll as 2
field 23 tPane 10 10 120 240
property 840 2
field 0 ePage 10 10 24 150
data iText
in tPane 1
field scrollbox sBox 150 10 100 200
field 0 eBox 10 10 24 150
data iText
in sBox
field checkbox cBox 40 10 20 150
data iOn
text In the box
in sBox
field 0 eFar 150 10 24 150
data iText
in sBox
)"}};

class Containers : public ScreenTest {
protected:
    Rect area;
    bool open()
    {
        if (!run(boxes))
            return false;
        const Rect caption = waitForWindow(450, 250);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        area = fieldArea(caption);
        return true;
    }
};

TEST_F(Containers, ATabPanesPageLiesInsideItsRaisedFrame)
{
    ASSERT_TRUE(open());
    // The pane's own sunken edge is 2 pixels; inside it the page's raised frame shows on every
    // side: its light left edge and its dark right and bottom edges, below the tabs.
    const Rect pane{area.left + 10 + 2, area.top + 10 + 2, area.left + 250 - 2, area.top + 130 - 2};
    const int below = pane.top + 40;
    EXPECT_GT(shot.count(Rect{pane.left, below, pane.left + 2, pane.bottom - 4}, white), 40) << keep("pane");
    EXPECT_GT(shot.dark(Rect{pane.right - 2, below, pane.right, pane.bottom - 4}), 40) << "no right edge: " << keep("pane");
    EXPECT_GT(shot.dark(Rect{pane.left + 4, pane.bottom - 2, pane.right - 4, pane.bottom}), 150) << keep("pane");
    // The page's field lies inside the frame.
    EXPECT_GT(shot.count(Rect{pane.left + 14, pane.top + 36, pane.left + 150, pane.top + 52}, white), 500) << keep("pane");
}

TEST_F(Containers, AScrolledScrollBoxKeepsItsFieldsInsideItsEdgeAndItsBarsAgainstThem)
{
    ASSERT_TRUE(open());
    // The box's edge: light, face and shadow bands of 2 pixels; then the client area.
    const Rect box{area.left + 10, area.top + 150, area.left + 210, area.top + 250};
    constexpr int edge = 6, bar = 16;
    // The top band holds its colours where the field scrolled above the client would stand.
    EXPECT_TRUE(shot.all(Rect{box.left + 20, box.top, box.left + 150, box.top + 2}, white)) << keep("scrolled");
    EXPECT_TRUE(shot.all(Rect{box.left + 20, box.top + 2, box.left + 150, box.top + 4}, face)) << keep("scrolled");
    EXPECT_TRUE(shot.all(Rect{box.left + 20, box.top + 4, box.left + 150, box.top + 6}, shadow)) << keep("scrolled");
    // Scrolled 16 pixels: the check box stands at 24 from the client's top, the field far down is gone.
    const Rect client{box.left + edge, box.top + edge, box.right - edge - bar, box.bottom - edge - bar};
    EXPECT_GT(shot.dark(Rect{client.left + 30, client.top + 24, client.left + 120, client.top + 44}), 20) << keep("scrolled");
    // Right of the client the vertical bar begins at once: no strip of another colour between.
    for (int y = client.top + 20; y < client.bottom - 20; y += 10)
        EXPECT_NE(shot.at(client.right, y), shadow) << "a gap at " << y << ": " << keep("scrolled");
    EXPECT_LT(shot.count(Rect{client.left + 20, client.bottom, client.right - 20, client.bottom + 1}, shadow), 10)
        << keep("scrolled");
}

// Tab from the check box to the entry far down the box scrolls the box until the entry shows
// whole at its foot; a click on the first entry, half above the box's top, brings it down whole.
TEST_F(Containers, TabToAFieldTheScrollBoxHidesScrollsItIntoView)
{
    ASSERT_TRUE(open());
    const Rect box{area.left + 10, area.top + 150, area.left + 210, area.top + 250};
    constexpr int edge = 6, bar = 16;
    const Rect client{box.left + edge, box.top + edge, box.right - edge - bar, box.bottom - edge - bar};
    // Where the far entry's text comes: the lower half of the client area, empty for now.
    const Rect foot{client.left + 4, client.top + 46, client.left + 140, client.bottom};
    ASSERT_LT(shot.dark(foot), 5) << keep("before");
    display->click(client.left + 60, client.top + 33);  // the check box's text
    display->key(keyTab);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(foot) > 20; })) << keep("tabbed");
    keep("tabbed");

    // Back up: Shift+Tab twice reaches the first entry, above the client now; it comes down whole.
    display->keyWith(0xffe1, keyTab);
    display->keyWith(0xffe1, keyTab);
    const Rect head{client.left + 4, client.top, client.left + 140, client.top + 24};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(head) > 20 && s.dark(foot) < 5; })) << keep("back");
}

// The box's vertical thumb dragged to the foot of its bar scrolls the box to its end: the field
// far down shows, where before the drag the box went back to its top.
TEST_F(Containers, TheScrollBoxsThumbDraggedDownItsBarBringsTheFarFieldIntoSight)
{
    ASSERT_TRUE(open());
    const Rect box{area.left + 10, area.top + 150, area.left + 210, area.top + 250};
    constexpr int edge = 6, bar = 16;
    const Rect client{box.left + edge, box.top + edge, box.right - edge - bar, box.bottom - edge - bar};
    const Rect foot{client.left + 4, client.top + 46, client.left + 140, client.bottom};
    ASSERT_LT(shot.dark(foot), 5) << keep("before");
    // The thumb lies just below the bar's top arrow (scrolled 2 units of a long range).
    const int barX = client.right + bar / 2;
    display->press(barX, client.top + bar + 3);
    display->moveTo(barX, client.top + 40);
    display->moveTo(barX, client.bottom + 10);
    display->release();
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(foot) > 20; }))
        << "the far field does not show after the drag: " << keep("dragged");
    keep("dragged");
}

}  // namespace
}  // namespace screens
