// The tooltip: the side by the toolbar's area, wrapping of wide texts, keeping inside the free
// area, hiding on input, the switch for toolbars, and both switches read at start-up.
#include "library/prefs.h"
#include "menus/tests/toolsupport.h"

namespace tooltest {
namespace {

TEST_F(Toolbars, AToolbarAnswersForTheControlUnderThePointOnItsAreasSide)
{
    struct {
        int position;
        int side;
        int32_t dx, dy;  // from the control's left and bottom (above: top)
    } cases[] = {
        {TOOLposTop, TOOLTIPbelow, 0, 4},
        {TOOLposBottom, TOOLTIPabove, 0, -4},
        {TOOLposLeft, TOOLTIPright, 0, 0},
        {TOOLposRight, TOOLTIPleft, 0, 0},
    };
    for (auto& c : cases) {
        toolwindow& t = buttons(2);
        ASSERT_TRUE(TOOLDOCKfield(c.position)->TOOLFLDdock(t, nullptr, nullptr, false));
        toolobject& b = *t.controls[1];
        TOOLTIPrequest r;
        ASSERT_TRUE(TOOLTIPforToolbar(t, {b.rect.left + 1, b.rect.top + 1}, r)) << c.position;
        EXPECT_EQ(r.text, "Button 2");
        EXPECT_EQ(r.side, c.side);
        switch (c.side) {
        case TOOLTIPbelow: EXPECT_EQ(r.point.y, b.rect.bottom + 4); break;
        case TOOLTIPabove: EXPECT_EQ(r.point.y, b.rect.top - 4); break;
        case TOOLTIPright: EXPECT_EQ(r.point.x, b.rect.right + 4); break;
        default: EXPECT_EQ(r.point.x, b.rect.left - 4); break;
        }
        // No control under the point: no request.
        EXPECT_FALSE(TOOLTIPforToolbar(t, {b.rect.right + 100, b.rect.bottom + 100}, r));
    }
}

TEST_F(Toolbars, TipsWrapAtAThirdOfTheClientAndStayInsideTheFreeArea)
{
    qrect free{0, 29, 799, 599};
    TOOLTIPrequest r;
    r.hasTooltip = true;
    r.point = {10, 40};
    r.text = "short";
    ASSERT_TRUE(TOOLTIPprepare(r, false));
    ASSERT_TRUE(TOOLTIPshow(client, free));
    EXPECT_EQ(TOOLTIP().lines, 1);
    EXPECT_EQ(TOOLTIP().window.right - TOOLTIP().window.left, 35 + 4);
    // 70 words of 5 letters: far wider than half of 800, wrapped into lines 266 wide.
    std::string wide;
    for (int i = 0; i < 70; ++i)
        wide += "wordy ";
    r.text = wide;
    TOOLTIPprepare(r, false);
    TOOLTIPshow(client, free);
    EXPECT_GT(TOOLTIP().lines, 1);
    EXPECT_EQ(TOOLTIP().window.right - TOOLTIP().window.left, 266 + 4);
    EXPECT_EQ(TOOLTIP().window.bottom - TOOLTIP().window.top, 13 * TOOLTIP().lines + 3);
    // Near the right edge the tip's left lands at free right - w - 5.
    r.text = "0123456789";
    r.point = {780, 40};
    TOOLTIPprepare(r, false);
    TOOLTIPshow(client, free);
    EXPECT_EQ(TOOLTIP().window.left, 799 - 70 - 5);
    // Near the bottom it moves up.
    r.point = {10, 595};
    TOOLTIPprepare(r, false);
    TOOLTIPshow(client, free);
    EXPECT_EQ(TOOLTIP().window.top, 599 - 13 - 8);
}

TEST_F(Toolbars, AKeyPressHidesTheTipAndKeepsItsRectangle)
{
    TOOLTIPrequest r;
    r.hasTooltip = true;
    r.text = "tip";
    r.rect = qrect{5, 6, 30, 28};
    TOOLTIPprepare(r, false);
    TOOLTIPshow(client, client);
    ASSERT_EQ(TOOLTIP().state, TOOLTIPshown);
    EXPECT_NE(TOOLTIPcancelOn(512), 0);  // a mouse move is not a reason
    EXPECT_EQ(TOOLTIP().state, TOOLTIPshown);
    EXPECT_EQ(TOOLTIPcancelOn(256), 0);
    EXPECT_EQ(TOOLTIP().state, TOOLTIPidle);
    EXPECT_EQ(TOOLTIP().lastRect.left, 5);
    EXPECT_EQ(TOOLTIP().lastRect.bottom, 28);
}

TEST_F(Toolbars, TooltipsOnToolbarsCanBeSwitchedOffAlone)
{
    TOOLTIP().onToolbars = false;
    TOOLTIPrequest r;
    r.hasTooltip = true;
    r.text = "tip";
    EXPECT_FALSE(TOOLTIPprepare(r, true));
    EXPECT_TRUE(TOOLTIPprepare(r, false));
}

// At start-up the two switches follow the program's preference (bit 0 toolbars, bit 1 fields).
TEST_F(Toolbars, StartUpTakesTheTipSwitchesFromThePreferences)
{
    const PREFSvalues saved = PREFS();
    struct Case {
        bool toolbars, fields;
    };
    for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        PREFS().flags1009[0] = c.toolbars;
        PREFS().flags1009[1] = c.fields;
        TOOLTIP() = TOOLTIPstate{};
        TOOLTIPstartUp();
        EXPECT_EQ(TOOLTIP().onToolbars, c.toolbars);
        EXPECT_EQ(TOOLTIP().onFields, c.fields);
    }
    PREFS() = saved;
}

}  // namespace
}  // namespace tooltest
