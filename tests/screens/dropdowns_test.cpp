// Drop lists and combo boxes as a person meets them: a click on the box drops a scrolled list of
// its lines under it, the current line lit; a click on a line takes it and the list goes; a click
// outside leaves the box as it was; a combo box's short list drops without a scroll bar and takes
// Up, Down and Return from the keyboard.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", startup("wDrop", 5, 0)},
    {"wDrop.cls", R"(class wDrop
kind window
title Drop downs
property 403 300
property 404 420
instancevar iMany list
instancevar iColours list
instancevar iName character 20
instancevar iColour character 20
instancevar iPick integer
method $construct
  Do iMany.$definewith(iName)
  For iPick from 1 to 30 step 1
    Do iMany.$add(join('Line ',iPick))
  End For
  Calculate iMany.$currentline as 25
  Do iColours.$definewith(iName)
  Do iColours.$add('red')
  Do iColours.$add('green')
  Do iColours.$add('blue')
  Calculate iColour as 'red'
field 8 dLine 10 10 24 160
data iMany
field 11 cbColour 10 220 22 140
data iColour
property 435 iColours
)"}};

// The lit line's colour (the highlight of chosen lines).
constexpr uint32_t lit = 0x0A246A;

class DropDowns : public ScreenTest {
protected:
    Rect area;
    bool open()
    {
        if (!run(sources))
            return false;
        const Rect caption = waitForWindow(400, 280);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        area = fieldArea(caption);
        return true;
    }
    Rect waitForDrop(const Rect& box)
    {
        waitUntil([&](const Shot& s) {
            const Rect drop = dropDownUnder(s, box);
            return !drop.empty() && s.dark(drop) > 20;
        });
        return dropDownUnder(shot, box);
    }
    bool waitGone(const Rect& box)
    {
        return waitUntil([&](const Shot& s) { return dropDownUnder(s, box).empty(); });
    }
};

TEST_F(DropDowns, ADropListDropsAScrolledListThatAClickOnALineChoosesFrom)
{
    ASSERT_TRUE(open());
    const Rect box{area.left + 10, area.top + 10, area.left + 170, area.top + 34};
    const Rect shown{box.left + 3, box.top + 3, box.right - 20, box.bottom - 3};
    const Shot before = display->shot();
    display->click(box.left + 40, box.top + 12);
    const Rect drop = waitForDrop(box);
    ASSERT_FALSE(drop.empty()) << "no drop-down: " << keep("droplist-none");
    keep("droplist-open");
    // As wide as the box, five lines high, with a scroll bar (30 lines), the current line lit.
    EXPECT_GE(drop.width(), box.width() - 4) << keep("droplist-open");
    EXPECT_GT(drop.height(), 5 * 12) << keep("droplist-open");
    EXPECT_LT(drop.height(), 5 * 22) << "more than five lines: " << keep("droplist-open");
    // A plain dark line runs round the list, so it stands apart from the window under it (its top
    // lies at the box's bottom edge, give or take a row).
    for (const Rect& edge : {Rect{drop.left, drop.top + 2, drop.left + 1, drop.bottom},
                             Rect{drop.right - 1, drop.top + 2, drop.right, drop.bottom},
                             Rect{drop.left, drop.bottom - 1, drop.right, drop.bottom}})
        EXPECT_EQ(shot.count(edge, 0x000000), edge.width() * edge.height()) << "no edge: " << keep("droplist-open");
    bool topEdge = false;
    for (int y = drop.top - 2; y <= drop.top + 2; ++y)
        topEdge = topEdge || shot.count(Rect{drop.left, y, drop.right, y + 1}, 0x000000) == drop.width();
    EXPECT_TRUE(topEdge) << "no edge along the top: " << keep("droplist-open");
    const Rect bar{drop.right - 14, drop.top + 2, drop.right - 2, drop.bottom - 2};
    EXPECT_GT(shot.count(bar, face), bar.width() * bar.height() / 3) << "no scroll bar: " << keep("droplist-open");
    const Rect lines{drop.left + 2, drop.top + 2, drop.right - 18, drop.bottom - 2};
    EXPECT_GT(shot.count(lines, lit), lines.width() * 5) << "no lit line: " << keep("droplist-open");
    // The release of the opening click chose nothing: the list stays until a line is clicked.
    display->click(drop.left + 20, drop.top + 6);
    ASSERT_TRUE(waitGone(box)) << keep("droplist-stays");
    // The box shows the line taken (Line 21, lit as the focus field's), not its old one.
    const auto changedFrom = [&](const Shot& s, const Shot& then) {
        int n = 0;
        for (int y = shown.top; y < shown.bottom; ++y)
            for (int x = shown.left; x < shown.right; ++x)
                n += s.at(x, y) != then.at(x, y);
        return n;
    };
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return changedFrom(s, before) > 5; }))
        << "the box still shows its old line: " << keep("droplist-chosen");
    EXPECT_GT(shot.count(shown, lit), shown.width() * shown.height() / 2) << keep("droplist-chosen");
    EXPECT_GT(shot.count(shown, white), 8) << "no text on the lit box: " << keep("droplist-chosen");
    // Opened again and left by a click outside: the box shows what it showed.
    const Shot chosen = shot;
    display->click(box.left + 40, box.top + 12);
    ASSERT_FALSE(waitForDrop(box).empty()) << keep("droplist-again");
    display->click(area.left + 300, area.top + 250);
    ASSERT_TRUE(waitGone(box)) << keep("droplist-outside");
    EXPECT_EQ(changedFrom(shot, chosen), 0) << keep("droplist-outside");
}

TEST_F(DropDowns, AComboBoxDropsItsShortListWithoutAScrollBarAndTakesTheKeys)
{
    ASSERT_TRUE(open());
    const Rect box{area.left + 220, area.top + 10, area.left + 360, area.top + 32};
    const Rect text{box.left + 3, box.top + 3, box.right - 20, box.bottom - 3};
    const Shot before = display->shot();
    display->click(box.right - 7, box.top + 11);
    const Rect drop = waitForDrop(box);
    ASSERT_FALSE(drop.empty()) << "no drop-down: " << keep("combo-none");
    keep("combo-open");
    EXPECT_GE(drop.width(), box.width() - 4) << keep("combo-open");
    EXPECT_LT(drop.height(), 3 * 22) << "more than its three lines: " << keep("combo-open");
    const Rect bar{drop.right - 14, drop.top + 2, drop.right - 2, drop.bottom - 2};
    EXPECT_LT(shot.count(bar, face), bar.width() * bar.height() / 4) << "a scroll bar: " << keep("combo-open");
    // Down twice and Return: "blue" is taken, the list goes, the entry shows another text.
    display->key(0xFF54);
    display->key(0xFF54);
    display->key(keyReturn);
    ASSERT_TRUE(waitGone(box)) << keep("combo-stays");
    keep("combo-chosen");
    int changed = 0;
    for (int y = text.top; y < text.bottom; ++y)
        for (int x = text.left; x < text.right; ++x)
            changed += shot.at(x, y) != before.at(x, y);
    EXPECT_GT(changed, 5) << "the entry still shows its old text: " << keep("combo-chosen");
}

}  // namespace
}  // namespace screens
