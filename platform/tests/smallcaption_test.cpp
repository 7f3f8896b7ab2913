// Small-caption frames: the client area inside them, what a point hits, and decimal scaling.
#include <gtest/gtest.h>

#include "platform/smallcaption.h"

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
