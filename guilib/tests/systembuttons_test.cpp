// System-drawn push buttons, list heading buttons and the drop-down box frame in the classic look
// (no visual styles here): the colour set, the edges each state draws, and the content rectangle
// each leaves to its caller.
#include <gtest/gtest.h>

#include <memory>

#include "guilib/buttons.h"
#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "os/bitmap.h"

using namespace klpw;

namespace {

os::Color sys(std::uint32_t code) { return GDIgetRealColor(code) & 0xFFFFFF; }

constexpr os::Color white = 0xFFFFFF, black = 0x000000, grey = 0x808080;

struct ButtonCanvas : ::testing::Test {
    int module = 0;
    std::unique_ptr<os::Dc> dc;
    os::Handle bmp = 0;
    void SetUp() override
    {
        GDI_init(nullptr, &module, 0, nullptr);
        dc = os::Dc::memory();
        bmp = os::createBitmap(40, 30, 32);
        dc->selectObject(bmp);
    }
    void TearDown() override
    {
        dc.reset();
        os::deleteObject(bmp);
        GDIsetOptionClick(nullptr, false);
        GDI_term();
    }
    void clear() { dc->fillRect(os::Rect{0, 0, 40, 30}, os::stockObject(os::StockWhiteBrush)); }
    os::Color at(int x, int y) const { return os::toColor(os::bitmapSurface(bmp)->get(x, y)); }
};

}  // namespace

TEST_F(ButtonCanvas, TheColourSetHalvesAndDoublesEachChannelOfTheFace)
{
    // Each channel is masked to 7 bits before it is doubled: 0x80 gives 0x00 | 1, and 0x40 halved.
    {
        GDIbuttonColours set(*dc, black, 0, grey, white, 0);
        EXPECT_EQ(set.light, 0x010101u);
        EXPECT_EQ(set.dark, 0x404040u);
        EXPECT_EQ(dc->textColor() & 0xFFFFFF, grey);  // the face while the set lives
    }
    EXPECT_NE(dc->textColor() & 0xFFFFFF, grey);  // and the context's colour given back
    // The 3-D frame code takes the system's light and shadow; face codes all become the 3-D face.
    GDIbuttonColours set(*dc, 0x80000031, 0, 0x8000000F, white, 0);
    EXPECT_EQ(set.light & 0xFFFFFF, sys(0x80000035));
    EXPECT_EQ(set.dark & 0xFFFFFF, sys(0x80000034));
    EXPECT_EQ(set.frame & 0xFFFFFF, sys(0x80000015));
    EXPECT_EQ(set.face & 0xFFFFFF, sys(0x80000033));
    EXPECT_EQ(set.back & 0xFFFFFF, sys(0x80000033));
}

TEST_F(ButtonCanvas, PushButtonsDrawTheirStateAndLeaveTheirContentArea)
{
    const std::uint32_t face = 0x2080C0;  // light 0x4101 81 (masked and doubled), dark 0x104060
    GDIbuttonColours probe(*dc, black, 0, face, face, 0);
    const os::Color light = probe.light & 0xFFFFFF, dark = probe.dark & 0xFFFFFF;
    struct Case {
        const char* what;
        std::uint32_t flags;
        os::Color outer, outerBottomRight, second, secondBottomRight;
        qrect content;
    };
    const qrect button{2, 2, 31, 21};
    const Case cases[] = {
        // Raised: light top and left, the frame colour bottom and right, a dark edge inside that.
        {"raised", 0, light, black, face, dark, {5, 5, 28, 18}},
        // The default button gets a frame first, then the raised edges one pixel in.
        {"default", 2, black, black, light, black, {5, 5, 28, 18}},
        // Pressed: the frame, a dark frame inside, and the content one pixel right and down.
        {"pressed", 1, black, black, dark, dark, {6, 6, 29, 19}},
        {"pressed, no visual styles", 0x4000 | 1, black, black, dark, dark, {6, 6, 29, 19}},
        // The flat pressed look: no frame, the edges the other way round.
        {"flat pressed", 8 | 1, black, light, dark, face, {6, 6, 29, 19}},
    };
    for (const Case& c : cases) {
        clear();
        qrect r = button;
        GDIdrawSystemPushButton(dc.get(), &r, black, 0, face, face, 0, c.flags);
        EXPECT_EQ(at(2, 10), c.outer) << c.what;
        EXPECT_EQ(at(31, 10), c.outerBottomRight) << c.what;
        EXPECT_EQ(at(3, 10), c.second) << c.what;
        EXPECT_EQ(at(30, 10), c.secondBottomRight) << c.what;
        EXPECT_EQ(at(15, 12), face) << c.what;
        EXPECT_EQ(at(1, 1), white) << c.what;  // nothing outside the rectangle
        EXPECT_EQ(r.left, c.content.left) << c.what;
        EXPECT_EQ(r.top, c.content.top) << c.what;
        EXPECT_EQ(r.right, c.content.right) << c.what;
        EXPECT_EQ(r.bottom, c.content.bottom) << c.what;
    }
    clear();
    qrect d = button;
    GDIdrawSystemPushButton(dc.get(), &d, black, 0, face, face, 0, 2);
    EXPECT_EQ(at(29, 10), dark);  // the default button's dark edge, two pixels in
    // Option-click mode draws nothing and still hands out the content area.
    clear();
    GDIsetOptionClick(nullptr, true);
    qrect r = button;
    GDIdraw3dPushButton(dc.get(), &r, black, face, 0);
    EXPECT_EQ(at(2, 10), white);
    EXPECT_EQ(r.left, 5);
}

TEST_F(ButtonCanvas, HeadingButtonsAndTheDropDownBox)
{
    const std::uint32_t face = 0x2080C0;
    GDIbuttonColours probe(*dc, black, 0, face, face, 0);
    const os::Color light = probe.light & 0xFFFFFF, dark = probe.dark & 0xFFFFFF;
    clear();
    qrect r{0, 0, 29, 15};
    GDIdrawHeadingButton(dc.get(), &r, black, face, 0);
    EXPECT_EQ(at(0, 8), light);
    EXPECT_EQ(at(29, 8), black);
    EXPECT_EQ(at(28, 8), dark);
    EXPECT_EQ(at(10, 8), face);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 27);
    clear();
    r = qrect{0, 0, 29, 15};
    GDIdrawHeadingButton(dc.get(), &r, black, face, 1);
    EXPECT_EQ(at(0, 8), dark);
    EXPECT_EQ(at(29, 8), dark);
    EXPECT_EQ(at(1, 8), face);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.bottom, 14);

    // The box: two sunken rings, the rest 2 pixels in, the button in its last 16 columns.
    struct Case {
        std::uint32_t flags;
        std::uint32_t outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    };
    const Case cases[] = {
        {0, 0x80000036, 0x80000015, 0x80000016, 0x80000034},
        {1, 0x80000034, 0x80000036, 0x80000015, 0x80000016},
    };
    for (const Case& c : cases) {
        clear();
        r = qrect{0, 0, 39, 21};
        GDIdrawSystemPopup(dc.get(), &r, 0, c.flags);
        EXPECT_EQ(at(0, 10), sys(c.outerTopLeft)) << c.flags;
        EXPECT_EQ(at(10, 21), sys(c.outerBottomRight)) << c.flags;
        EXPECT_EQ(at(1, 10), sys(c.innerTopLeft)) << c.flags;
        EXPECT_EQ(at(10, 20), sys(c.innerBottomRight)) << c.flags;
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.bottom, 19);
        EXPECT_EQ(r.right, 37 - 16);
        EXPECT_EQ(at(14, 10), white);  // the text area is the caller's
        EXPECT_NE(at(30, 10), white);  // the button's face
    }
}

TEST(GdiButtonRects, InsetAndInflateByKind)
{
    struct Case {
        std::int16_t kind;
        std::int32_t by;
    };
    const Case cases[] = {{1, 5}, {2, 5}, {3, 5}, {4, 2}, {5, 2}, {0, 0}, {6, 0}, {-1, 0}};
    for (const Case& c : cases) {
        qrect r{10, 20, 50, 60};
        GDIinsetButtonRect(&r, c.kind);
        EXPECT_EQ(r.left, 10 + c.by) << c.kind;
        EXPECT_EQ(r.top, 20 + c.by) << c.kind;
        EXPECT_EQ(r.right, 50 - c.by) << c.kind;
        EXPECT_EQ(r.bottom, 60 - c.by) << c.kind;
        GDIinflateButtonRect(&r, c.kind);
        EXPECT_EQ(r.left, 10) << c.kind;
        EXPECT_EQ(r.bottom, 60) << c.kind;
    }
}
