// Small-caption frames: the client area inside them, what a point hits, and decimal scaling.
#include <gtest/gtest.h>

#include "platform/smallcaption.h"

#include <algorithm>
#include <vector>

#include "core/dialogtemplate.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/display.h"
#include "os/message.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/services.h"
#include "platform/tests/xwnd_fixture.h"
#include "platform/wobproc.h"

TEST(SmallCaption, TheClientAreaLiesInsideTheBorderAndBelowTheCaption)
{
    const os::Rect w{100, 50, 300, 200};
    // Without a sizing frame: the border on three sides, caption + border on top.
    EXPECT_EQ(SCFclientRect(w, false, 12, 1, 4), (os::Rect{101, 63, 299, 199}));
    EXPECT_EQ(SCFclientRect(w, true, 12, 1, 4), (os::Rect{104, 66, 296, 196}));
}

TEST(SmallCaption, PointsHitTheCloseBoxTheCaptionTheBorderOrTheClient)
{
    const os::Rect w{100, 50, 300, 200};
    struct Case {
        os::Point p;
        bool thick, closeBox;
        int hit;
    };
    const Case cases[] = {
        {{105, 55}, false, true, os::hit::sysMenu}, {{105, 55}, false, false, os::hit::caption},
        {{150, 55}, false, true, os::hit::caption}, {{100, 120}, false, true, os::hit::border},
        {{299, 199}, false, true, os::hit::border}, {{150, 120}, false, true, os::hit::client},
        {{350, 120}, false, true, os::hit::nowhere}, {{150, 120}, true, true, -1},
        {{106, 58}, true, true, os::hit::sysMenu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SCFhitTest(w, c.p, c.thick, c.closeBox, 12, 1, 4), c.hit) << c.p.x << "," << c.p.y;
}

TEST(SmallCaption, ScalingMovesTheDecimalPointByTheDifference)
{
    struct Case {
        double value;
        int a, b;
        double out;
    };
    const Case cases[] = {
        {12345, 2, 4, 123.45}, {12345, 4, 2, 1234500}, {0, 1, 9, 0}, {7.5, 3, 3, 7.5}, {1, 0, 16, 1e-16},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SCFscaleDecimals(c.value, c.a, c.b), c.out) << c.value << " " << c.a << " " << c.b;
}

// A palette's small caption as a window object has it: its close box opens the small system
// menu, whose chosen command comes back as the system command, and the caption is painted in the
// caption colour with the close box at its left end.
namespace {

class SmallCaptionWindow : public xwndtest::XwndTest {
protected:
    void SetUp() override
    {
        XwndTest::SetUp();
        GDI_init(nullptr, nullptr, 0, nullptr);
        GDIreadSystemFonts();
    }
    void TearDown() override
    {
        XwndTest::TearDown();
        GDI_term();
    }
    xwndtest::Root root;
};

}  // namespace

TEST_F(SmallCaptionWindow, TheCloseBoxOffersMoveSizeAndCloseAndTheChoiceBecomesASystemCommand)
{
    struct Case {
        uint16_t kind;
        std::vector<uint32_t> offered;  // 0 the separator
    };
    const Case cases[] = {
        {uint16_t(4 | XWNDsysMenu | XWNDcaption), {os::sc::move, 0, os::sc::close}},
        {uint16_t(6 | XWNDsysMenu | XWNDcaption | XWNDsizable), {os::sc::move, os::sc::size, 0, os::sc::close}},
    };
    for (const Case& c : cases) {
        xwnd* o = open(root, "palette", c.kind, 1);
        ASSERT_NE(o, nullptr);
        std::vector<uint32_t> offered;
        PLATservices p = PLATserviceTable();
        p.frame.trackSystemMenu = [&](os::Win, const std::vector<WOBmenuLine>& lines, os::Point) -> uint32_t {
            for (const WOBmenuLine& l : lines)
                offered.push_back(l.command);
            return os::sc::close;
        };
        PLATsetServices(p);
        os::msgSend(o->window, os::msg::ncLButtonDown, os::hit::sysMenu, 0);
        EXPECT_EQ(offered, c.offered) << c.kind;
        os::Msg m;
        ASSERT_TRUE(os::msgPeek(m, o->window, os::msg::sysCommand, os::msg::sysCommand)) << c.kind;
        EXPECT_EQ(m.wp, os::sc::close);
        EXPECT_FALSE(SCFmenuChosen());  // cleared once the menu is gone
        XWNDcloseAll();
        XWNDfreePending();
    }
}

TEST_F(SmallCaptionWindow, TheCaptionIsPaintedInTheCaptionColourWithTheCloseBoxAtItsLeft)
{
    xwnd* o = open(root, "palette", uint16_t(4 | XWNDsysMenu | XWNDcaption), 1, qrect{10, 10, 209, 109});
    ASSERT_NE(o, nullptr);
    const os::Rect w = SCFwindowRect(o->window, false, false);
    os::Handle bm = os::createBitmap(w.width(), w.height(), 32);
    auto dc = os::Dc::memory();
    dc->selectObject(bm);
    const int32_t h = os::sysMetric(os::sm::cySmCaption), b = std::max(1, os::sysMetric(os::sm::cxBorder));
    struct Case {
        bool active;
        int colour;
    };
    for (const Case& c : {Case{true, os::sys::activeCaption}, Case{false, os::sys::inactiveCaption}}) {
        SCFpaintCaption(o->window, *dc, c.active, false);
        // Right of the title, in the band: the caption colour.
        EXPECT_EQ(dc->getPixel(w.width() - 10, b + h / 2), os::sysColor(c.colour)) << c.active;
        // The close box: a black edge, and its white bar in the middle.
        EXPECT_EQ(dc->getPixel(b + h - 1, b + h / 2), os::Color(0)) << c.active;
        EXPECT_EQ(dc->getPixel(b + h / 2, b + h / 2), os::Color(0xFFFFFF)) << c.active;
    }
    dc.reset();
    os::deleteObject(bm);
}
