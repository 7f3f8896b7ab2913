// The drop-down button drawn in the classic look: its rings, its pressed frame and its arrow.
#include <gtest/gtest.h>

#include <memory>

#include "guilib/buttons.h"
#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "os/bitmap.h"

using namespace klpw;

namespace {

// Resolved colours can carry a flag in their top byte (0xFF0000 resolves to 0x02FF0000), while
// pixels are compared as plain 24-bit values, so that byte is masked off.
os::Color sys(std::uint32_t code) { return GDIgetRealColor(code) & 0xFFFFFF; }

}  // namespace

TEST(GdiButtons, DropDownButton)
{
    int module = 0;
    GDI_init(nullptr, &module, 0, nullptr);
    auto dc = os::Dc::memory();
    os::Handle bmp = os::createBitmap(16, 18, 32);
    dc->selectObject(bmp);
    os::SurfaceRef s = os::bitmapSurface(bmp);
    auto at = [&](int x, int y) { return os::toColor(s->get(x, y)); };
    // The record's right and bottom edges are inclusive: 15 and 17 are the last column and row of
    // the 16 x 18 bitmap. The arrow then starts at (5, 7) and narrows over three rows to its tip
    // at (7, 9).
    qrect r{0, 0, 15, 17};  // face 2..13 x 2..15 (12 x 14): the arrow's 5-pixel row at 2 + (12 - 5) / 2, 2 + (14 - 3) / 2
    struct Case {
        std::uint32_t flags;
        os::Color topLeft, bottomRight, arrowTip;
        os::Point tip;
    };
    const Case cases[] = {
        {0, sys(0x80000033), sys(0x80000015), sys(0x80000012), {7, 9}},
        {eGDIbuttonDisabled, sys(0x80000033), sys(0x80000015), sys(0x80000034), {7, 9}},
        {eGDIbuttonHot, sys(0x80000036), sys(0x80000035), sys(0x80000012), {7, 9}},
        {eGDIbuttonPressed, sys(0x80000034), sys(0x80000034), sys(0x80000012), {8, 10}},  // the face moves one pixel right and down
        {eGDIbuttonArrowUp, sys(0x80000033), sys(0x80000015), sys(0x80000012), {8, 6}},  // the tip on top
    };
    for (const Case& c : cases) {
        // Wiping to white keeps one case's pixels from satisfying the next. Unlike the button's
        // record, this rectangle excludes its right and bottom edges.
        dc->fillRect(os::Rect{0, 0, 16, 18}, os::stockObject(os::StockWhiteBrush));
        GDIdrawComboButton(dc.get(), &r, c.flags);
        EXPECT_EQ(at(0, 0), c.topLeft) << c.flags;
        EXPECT_EQ(at(15, 17), c.bottomRight) << c.flags;
        EXPECT_EQ(at(c.tip.x, c.tip.y), c.arrowTip) << c.flags;
        EXPECT_EQ(at(3, 12), sys(0x80000033)) << c.flags;  // the face
    }
    dc->fillRect(os::Rect{0, 0, 16, 18}, os::stockObject(os::StockWhiteBrush));
    GDIdrawComboButton(dc.get(), &r, eGDIbuttonNoArrow);
    EXPECT_EQ(at(6, 9), sys(0x80000033));
    // In this mode the button leaves even its corner unpainted, so the white fill shows through.
    GDIsetOptionClick(nullptr, true);
    dc->fillRect(os::Rect{0, 0, 16, 18}, os::stockObject(os::StockWhiteBrush));
    GDIdrawComboButton(dc.get(), &r, 0);
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    GDIsetOptionClick(nullptr, false);

    // A dotted pen comes out one pixel wide, whatever width the record asks for.
    qpen p{2, 19, 0x80000026};
    os::Handle pen = GDIcreatePen(&p);
    os::PenInfo info;
    ASSERT_TRUE(os::penInfo(pen, info));
    EXPECT_EQ(info.style, os::PenDot);
    EXPECT_EQ(info.width, 1);
    GDIdeleteObject(pen);
    EXPECT_EQ(GDIcreatePen(nullptr), 0u);
    // The context still has the bitmap selected, so it goes first, then the bitmap, and the layer
    // last.
    dc.reset();
    os::deleteObject(bmp);
    GDI_term();
}
