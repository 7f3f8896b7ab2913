// The scroll box: its ranges cover its client area, its children where they stand on the surface
// and its background objects, scrolling leaves them as they are, the mouse position is a place on
// the surface, and the box passes the focus on to its children.
#include <gtest/gtest.h>

#include "fields/attributes.h"
#include "fields/drag.h"
#include "fields/scrollbox.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

class ScrollBox : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 509, 409});
    }
    // A box of 200 x 100 pixels with both scroll bars.
    fldsbox* make(bool design = false)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{0, 0, 199, 99};
        rec.design = design ? 1 : 0;
        auto* box = new fldsbox(&rec);
        box->updateFlags |= FLDuClassField;
        if (design)
            box->stateFlags |= FLDsDesign;
        box->setDefaults();
        box->createWindow(rec);
        return box;
    }
    static int32_t range(fldsbox* box, int bar)
    {
        os::ScrollInfo info;
        os::scrollGetInfo(FLDgetHwnd(box), bar, info);
        return info.max;
    }
    static qrect client(fldsbox* box)
    {
        qrect r;
        WNDgetClientRect(FLDgetHwnd(box), &r);
        return r;
    }
    fldbasic* window = nullptr;
};

TEST_F(ScrollBox, AnEmptyBoxReachesItsClientSizeInUnitsAndTwiceThatInDesign)
{
    fldsbox* box = make();
    box->updateScrollRanges();
    const qrect c = client(box);
    EXPECT_EQ(range(box, os::bar::horz), (c.right - c.left + 1) / 8 - 1);
    EXPECT_EQ(range(box, os::bar::vert), (c.bottom - c.top + 1) / 8 - 1);

    fldsbox* designed = make(true);
    designed->updateScrollRanges();
    const qrect d = client(designed);
    EXPECT_EQ(range(designed, os::bar::horz), (2 * d.right - d.left + 1) / 8 - 1);
    EXPECT_EQ(range(designed, os::bar::vert), (2 * d.bottom - d.top + 1) / 8 - 1);
}

TEST_F(ScrollBox, AChildFarBelowIsReachedWithOneUnitToSpareAndScrollingKeepsTheRange)
{
    fldsbox* box = make();
    addField(box, 2, qrect{10, 1000, 59, 1019});
    box->updateScrollRanges();
    // The child's bottom edge (1019), one unit of margin: (1019 + 8 + 1) / 8 - 1.
    const int32_t down = (1019 + 8 + 1) / 8 - 1;
    EXPECT_EQ(range(box, os::bar::vert), down);

    // Scrolled down 5 units through the scroll position property: the child moves up, the range
    // stays, and the same point of the client area is 40 pixels further down the surface.
    const std::string before = box->mousePositionText(qpoint{3, 7});
    fldvalbuf five, answer;
    five.setLong(5);
    ASSERT_TRUE(FLDattribute(box, FLDpropVertScrollPos, FLDopAssign, &five, answer));
    ASSERT_EQ(os::scrollGetPos(FLDgetHwnd(box), os::bar::vert), 5);
    box->updateScrollRanges();
    EXPECT_EQ(range(box, os::bar::vert), down);
    EXPECT_EQ(before, "x 3, y 7");
    EXPECT_EQ(box->mousePositionText(qpoint{3, 7}), "x 3, y 47");
    fldvalbuf position;
    ASSERT_TRUE(FLDattribute(box, FLDpropVertScrollPos, FLDopGet, nullptr, position));
    EXPECT_EQ(position.getLong(), 5);
}

// A field that becomes the hot field (as the focus moves to it) is brought into view: down far
// enough for its bottom edge, up far enough for its top edge, and not at all when it shows; a
// box without scroll bars is left as it is.
TEST_F(ScrollBox, AFieldThatBecomesHotIsScrolledIntoView)
{
    fldsbox* plain = make();
    fldbasic* hidden = addField(plain, 5, qrect{10, 300, 59, 319});
    plain->updateScrollRanges();
    FLDsetHotField(hidden);
    EXPECT_EQ(os::scrollGetPos(FLDgetHwnd(plain), os::bar::vert), 0);

    fldsbox* box = make();
    fldvalbuf on, answer;
    on.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(box, FLDpropVertScrollBar, FLDopAssign, &on, answer));
    ASSERT_TRUE(FLDattribute(box, FLDpropHorzScrollBar, FLDopAssign, &on, answer));
    fldbasic* top = addField(box, 2, qrect{10, 10, 59, 29});
    fldbasic* low = addField(box, 3, qrect{10, 300, 59, 319});
    fldbasic* wide = addField(box, 4, qrect{400, 40, 449, 59});
    box->updateScrollRanges();
    const os::Win w = FLDgetHwnd(box);
    const qrect c = client(box);
    auto placeOf = [](fldbasic* f) {
        qrect r;
        FLDgetRectInParent(f, r);
        return r;
    };

    FLDsetHotField(top);
    EXPECT_EQ(os::scrollGetPos(w, os::bar::vert), 0);
    FLDsetHotField(low);
    const qrect lowNow = placeOf(low);
    EXPECT_LE(lowNow.bottom, c.bottom);
    EXPECT_GT(lowNow.bottom + 8, c.bottom);  // no further than a unit past what was needed
    EXPECT_GE(lowNow.top, c.top);
    FLDsetHotField(top);
    EXPECT_EQ(os::scrollGetPos(w, os::bar::vert), 1);  // its top edge (10) at 2 past the client's
    EXPECT_GE(placeOf(top).top, c.top);
    FLDsetHotField(wide);
    EXPECT_LE(placeOf(wide).right, c.right);
    EXPECT_GE(placeOf(wide).left, c.left);
    EXPECT_EQ(os::scrollGetPos(w, os::bar::vert), 1);  // already in view down the box
}

TEST_F(ScrollBox, BackgroundObjectsWidenTheRangeAndTheBoxGivesTheFocusAway)
{
    fldsbox* box = make();
    fldbobj* object = BOBJinsert(0, box->background);
    ASSERT_NE(object, nullptr);
    object->setRect(qrect{0, 0, 799, 20});
    box->updateScrollRanges();
    EXPECT_EQ(range(box, os::bar::horz), (799 + 8 + 1) / 8 - 1);

    // The box accepts input but never takes the focus itself.
    box->stateFlags |= FLDsEnabled;
    box->setDefaultStyle();
    EXPECT_TRUE(box->windowFlags & FLDwNoFocus);

    // A child that changed tells the box, which measures again; so does question 3.
    fldbasic* child = addField(box, 2, qrect{0, 0, 49, 19});
    WNDmoveWindow(FLDgetHwnd(child), 0, 600, 50, 20, 0);
    EXPECT_EQ(box->eventProc(FLDgetHwnd(box), SBOXmParts, 3, 0, 0), 1);
    EXPECT_EQ(range(box, os::bar::vert), (619 + 8 + 1) / 8 - 1);
}

// A position below 0 scrolls to the top and one past the end (even past 16 bits) to the end; the
// objects then show where the scrolled surface puts them.
TEST_F(ScrollBox, PositionsOutOfRangeGoToAnEndAndObjectsScrollWithTheSurface)
{
    fldsbox* box = make();
    addField(box, 2, qrect{10, 1000, 59, 1019});
    fldbobj* object = BOBJinsert(0, box->background);
    object->setDefaults();
    object->kind = BOBJkindRect;
    object->fore = object->back = object->border.pen.colour = 0xFF0000;
    object->pattern = 0;
    object->rect = qrect{20, 60, 59, 79};
    box->updateScrollRanges();
    auto scrollTo = [&](int32_t n) {
        fldvalbuf v, answer;
        v.setLong(n);
        EXPECT_TRUE(FLDattribute(box, FLDpropVertScrollPos, FLDopAssign, &v, answer));
        return os::scrollGetPos(FLDgetHwnd(box), os::bar::vert);
    };
    const int32_t end = scrollTo(100000);
    EXPECT_GT(end, 100);
    EXPECT_EQ(scrollTo(-4), 0);
    EXPECT_EQ(scrollTo(70000), end);
    EXPECT_EQ(scrollTo(0), 0);
    auto pixel = [&](int32_t x, int32_t y) {
        os::Win w = FLDgetHwnd(box);
        WNDinvalidateRect(w, nullptr);
        os::winUpdate(w);
        os::Dc* dc = WNDstartDraw(w);
        const uint32_t c = GDIgetPixel(dc, x, y) & 0xFFFFFF;
        WNDendDraw(w, dc);
        return c;
    };
    EXPECT_EQ(pixel(30, 70), 0xFF0000u);
    EXPECT_EQ(scrollTo(5), 5);  // 40 pixels down the surface
    EXPECT_EQ(pixel(30, 30), 0xFF0000u);
    EXPECT_NE(pixel(30, 70), 0xFF0000u);
}

// The scroll bar's thumb, dragged, reaches the box through the window layer as a scroll message
// whose position is the thumb's: the box goes there, not back to the top.
TEST_F(ScrollBox, AThumbDraggedOnItsBarScrollsTheBoxToTheThumbsPlace)
{
    fldsbox* box = make();
    addField(box, 2, qrect{10, 1000, 59, 1019});
    addField(box, 3, qrect{1000, 10, 1059, 29});
    box->updateScrollRanges();
    const os::Win w = FLDgetHwnd(box);
    for (uint32_t code : {os::sb::thumbTrack, os::sb::thumbPosition}) {
        WNDsendMessage(w, os::msg::vScroll, os::makeLong(int32_t(code), 0), 0);
        WNDsendMessage(w, os::msg::vScroll, os::makeLong(int32_t(code), 37), 0);
        EXPECT_EQ(os::scrollGetPos(w, os::bar::vert), 37) << code;
        WNDsendMessage(w, os::msg::hScroll, os::makeLong(int32_t(code), 3), 0);
        EXPECT_EQ(os::scrollGetPos(w, os::bar::horz), 3) << code;
    }
}

TEST_F(ScrollBox, TheScrollBarsAreItsWindowsStyle)
{
    fldsbox* box = make();
    fldvalbuf on, off, answer;
    on.setBool(fvbYes, 0);
    off.setBool(fvbNo, 0);
    ASSERT_TRUE(FLDattribute(box, FLDpropVertScrollBar, FLDopAssign, &on, answer));
    ASSERT_TRUE(FLDattribute(box, FLDpropHorzScrollBar, FLDopAssign, &off, answer));
    fldvalbuf vertical, horizontal;
    FLDattribute(box, FLDpropVertScrollBar, FLDopGet, nullptr, vertical);
    FLDattribute(box, FLDpropHorzScrollBar, FLDopGet, nullptr, horizontal);
    EXPECT_EQ(vertical.getBool(), fvbYes);
    EXPECT_EQ(horizontal.getBool(), fvbNo);
    EXPECT_TRUE(box->updateFlags & FLDuChanged);
}

// Outside design mode a field dragged to be moved (drag modes 3 and 4) is not dropped into a
// scroll box of another window; from the box's own window, or dragged for its data, it may be.
TEST_F(ScrollBox, AFieldMovedFromAnotherWindowIsNotDroppedHere)
{
    fldsbox* box = make();
    fldbasic* near = addField(window, 5, qrect{300, 10, 349, 29});
    fldbasic* elsewhere = openWindow(qrect{520, 10, 719, 209});
    fldbasic* far = addField(elsewhere, 1, qrect{10, 10, 59, 29});
    FLDdragRecord record;
    record.source = far;
    record.sourceSerial = FLDserialOf(far);
    for (uint8_t mode : {uint8_t(3), uint8_t(4)}) {
        far->dragMode = mode;
        EXPECT_EQ(box->eventProc(FLDgetHwnd(box), FLDmDragDrop, FLDdragMayDrop, reinterpret_cast<intptr_t>(&record), 0), 0);
        EXPECT_TRUE(box->refusesDrop(&record));
    }
    far->dragMode = 1;
    EXPECT_FALSE(box->refusesDrop(&record));
    near->dragMode = 3;
    record.source = near;
    record.sourceSerial = FLDserialOf(near);
    EXPECT_FALSE(box->refusesDrop(&record));
    // A source that went is no reason to refuse.
    record.sourceSerial = 0;
    EXPECT_FALSE(box->refusesDrop(&record));
}

}  // namespace
