// Borders: how much room each kind takes, what each kind draws, a window's border in its
// non-client area and its changes, and the grow box.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guilib/borders.h"
#include "guilib/gdi.h"
#include "guilib/shapes.h"
#include "guilib/themes.h"
#include "guilib/wndcreate.h"
#include "guilib/wndpaint.h"
#include "os/bitmap.h"
#include "os/display.h"
#include "os/update.h"
#include "os/window.h"

using namespace klpw;

namespace {

constexpr std::uint32_t shadow = 0x80000034, highlight = 0x80000036, darkShadow = 0x80000015, light = 0x80000016,
                        face = 0x80000033;
constexpr std::uint32_t paintMessage = 15;
constexpr os::Color white = 0xFFFFFF, red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;

os::Color real(std::uint32_t colour) { return GDIgetRealColor(colour) & 0xFFFFFF; }

WNDborderStruct border(std::int16_t kind, std::int32_t penWidth = 1, std::int32_t w1 = 0, std::int32_t w2 = 0,
                       std::int32_t w3 = 0, std::uint32_t colour = 0)
{
    WNDborderStruct b;
    b.kind = kind;
    b.pen = qpen{penWidth, 0, red};
    b.width1 = w1, b.width2 = w2, b.width3 = w3;
    b.colour = colour;
    return b;
}

// An object that answers the border's questions and keeps what it was sent.
class Answering : public WNDprocClass {
public:
    std::int32_t allowChange = 1, growBox = 0;
    WNDcoloursRecord colours{green, blue, 1, 0};
    std::vector<std::uint32_t> seen;
    std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
    {
        seen.push_back(m);
        switch (m) {
        case paintMessage: {
            WNDpaintStruct ps;
            WNDbeginPaint(win, &ps);
            WNDendPaint(win, &ps);
            return 0;
        }
        case eWNDmsgColours: *reinterpret_cast<WNDcoloursRecord*>(lp) = colours; return 1;
        case eWNDmsgBorderMeasure: {
            auto* r = reinterpret_cast<qrect*>(lp);
            std::int32_t s = wp ? -1 : 1;
            r->left += 5 * s, r->top += 6 * s;
            return 1;
        }
        case eWNDmsgBorderChanging: return allowChange;
        case eWNDmsgGrowBox: return growBox;
        default: return 0;
        }
    }
    bool got(std::uint32_t m) const { return std::find(seen.begin(), seen.end(), m) != seen.end(); }
};

struct BorderLayer : ::testing::Test {
    int module = 0;
    void SetUp() override
    {
        GDI_init(nullptr, &module, 0, nullptr);
        WND_init(&module, &module, 0);
    }
    void TearDown() override
    {
        GDIsetOptionClick(nullptr, false);
        WND_term();
        GDI_term();
    }
};

// A 20 x 20 white canvas in a memory context.
struct BorderCanvas : BorderLayer {
    std::unique_ptr<os::Dc> dc;
    os::Handle bitmap = 0;
    void SetUp() override
    {
        BorderLayer::SetUp();
        dc = os::Dc::memory();
        bitmap = os::createBitmap(20, 20, 32);
        dc->selectObject(bitmap);
        clear();
    }
    void TearDown() override
    {
        dc.reset();
        os::deleteObject(bitmap);
        BorderLayer::TearDown();
    }
    void clear() { dc->fillRect(os::Rect{0, 0, 20, 20}, os::stockObject(os::StockWhiteBrush)); }
    os::Color at(std::int32_t x, std::int32_t y) const { return os::toColor(os::bitmapSurface(bitmap)->get(x, y)); }
};

}  // namespace

TEST(BorderStruct, IsPackedWithoutGaps)
{
    EXPECT_EQ(sizeof(qpen), 10u);
    EXPECT_EQ(offsetof(WNDborderStruct, pen), 2u);
    EXPECT_EQ(offsetof(WNDborderStruct, spare), 12u);
    EXPECT_EQ(offsetof(WNDborderStruct, width1), 13u);
    EXPECT_EQ(offsetof(WNDborderStruct, colour), 25u);
}

TEST_F(BorderLayer, EachKindTakesItsRoom)
{
    struct Case {
        WNDborderStruct b;
        qrect shrunk;  // of (10, 10, 109, 109)
    };
    const Case cases[] = {
        {border(0), {10, 10, 109, 109}},          {border(35), {10, 10, 109, 109}},
        {border(1, 3), {13, 13, 106, 106}},       {border(4, 1, 1, 2, 1), {14, 14, 105, 105}},
        {border(5, 1, 2, 0, 1), {13, 13, 106, 106}}, {border(8, 1, 3, 2), {11, 11, 105, 106}},
        {border(36, 2, 3, 2), {12, 12, 104, 105}}, {border(37, 0, 1, 1), {10, 10, 108, 108}},
        {border(9), {11, 11, 108, 108}},          {border(10), {11, 11, 108, 108}},
        {border(2), {12, 12, 107, 107}},          {border(3), {12, 12, 107, 107}},
        {border(12), {12, 12, 107, 107}},         {border(38), {12, 12, 107, 107}},
        {border(20), {12, 12, 107, 107}},         {border(255), {10, 10, 109, 109}},
    };
    for (const Case& c : cases) {
        qrect r{10, 10, 109, 109};
        WNDinsetBorderRect(0, &r, &c.b);
        EXPECT_EQ(r.left, c.shrunk.left) << c.b.kind;
        EXPECT_EQ(r.top, c.shrunk.top) << c.b.kind;
        EXPECT_EQ(r.right, c.shrunk.right) << c.b.kind;
        EXPECT_EQ(r.bottom, c.shrunk.bottom) << c.b.kind;
        WNDinflateBorderRect(0, &r, &c.b);
        EXPECT_EQ(r.left, 10) << c.b.kind;
        EXPECT_EQ(r.bottom, 109) << c.b.kind;
    }
    // Kind 255 is measured by the window's object, both ways.
    Answering obj;
    WNDborderStruct byObject = border(255);
    qrect r{10, 10, 109, 109};
    WNDdrawBorderStyle(0, &r, &byObject, false, &obj);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 16);
    WNDdrawBorderStyle(0, &r, &byObject, true, &obj);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
}

TEST_F(BorderCanvas, EachKindDrawsItsEdges)
{
    struct Pixel {
        std::int32_t x, y;
        std::uint32_t colour;
    };
    struct Case {
        WNDborderStruct b;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {border(2), {{0, 0, shadow}, {1, 1, darkShadow}, {19, 19, highlight}, {18, 18, light}, {2, 2, white}}},
        {border(3), {{0, 0, highlight}, {1, 1, light}, {19, 19, darkShadow}, {18, 18, shadow}, {2, 2, white}}},
        {border(9), {{0, 5, shadow}, {5, 0, shadow}, {19, 5, highlight}, {5, 19, highlight}, {1, 1, white}}},
        {border(10), {{0, 5, highlight}, {19, 5, shadow}, {1, 1, white}}},
        {border(11), {{0, 0, face}, {1, 1, face}, {19, 19, face}, {2, 2, white}}},
        {border(12), {{0, 0, shadow}, {1, 1, face}, {19, 19, highlight}, {18, 18, face}}},
        // Outer edge, face band, inner edge with the outer colours swapped.
        {border(4, 1, 1, 2, 1),
         {{0, 0, highlight}, {1, 1, face}, {2, 2, face}, {3, 3, shadow}, {19, 19, shadow}, {16, 16, highlight},
          {4, 4, white}}},
        {border(5, 1, 1, 0, 1), {{0, 0, shadow}, {1, 1, highlight}, {19, 19, highlight}, {18, 18, shadow}}},
        // The two corners of a double edge take the window's colour (none here: white).
        {border(6), {{0, 5, shadow}, {1, 5, highlight}, {19, 5, highlight}, {18, 5, shadow}, {19, 0, white}}},
        {border(1, 2), {{0, 0, red}, {1, 1, red}, {2, 2, white}, {19, 19, red}}},
        // A frame less the shadow, the shadow bands in the border's colour, the free corners.
        {border(8, 1, 3, 2, 0, blue),
         {{0, 0, red}, {16, 17, red}, {17, 17, blue}, {19, 2, blue}, {19, 19, blue}, {3, 19, blue},
          {18, 0, white}, {1, 19, white}, {8, 8, white}}},
        {border(20), {{0, 0, white}, {1, 1, white}, {19, 19, white}}},
        {border(35), {{0, 0, white}}},
    };
    for (const Case& c : cases) {
        clear();
        qrect r{0, 0, 19, 19};
        WNDpaintBorder(0, dc.get(), &r, &c.b);
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(at(p.x, p.y), p.colour & 0x80000000 ? real(p.colour) : p.colour)
                << "kind " << c.b.kind << " at " << p.x << "," << p.y;
    }
    // Nothing is drawn in option-click mode.
    clear();
    GDIsetOptionClick(nullptr, true);
    WNDborderStruct sunken = border(2);
    qrect r{0, 0, 19, 19};
    WNDpaintBorder(0, dc.get(), &r, &sunken);
    EXPECT_EQ(at(0, 0), white);
}

// A host window with one child of the layer, whose object answers the border's questions.
struct Bordered : BorderLayer {
    Answering obj;
    GUIwindow host = 0, win = 0;
    void SetUp() override
    {
        BorderLayer::SetUp();
        os::CreateInfo ci;
        ci.className = WNDchildClassName;
        ci.style = os::ws::popup | os::ws::visible;
        ci.width = 200;
        ci.height = 150;
        host = os::winCreate(ci);
    }
    void TearDown() override
    {
        os::winDestroy(host);
        BorderLayer::TearDown();
    }
    GUIwindow make(const WNDborderStruct* b, std::uint32_t style = 0, std::uint32_t flags = 0)
    {
        qrect r{10, 10, 109, 79};  // 100 x 70
        win = WNDcreateWindow(host, os::ws::child | os::ws::visible | style, flags, &obj, &r, b);
        return win;
    }
    qrect client() const
    {
        qrect c;
        WNDgetClientRect(win, &c);
        return c;
    }
    os::Color frame(std::int32_t x, std::int32_t y)
    {
        os::Dc* dc = os::winGetWindowDc(win);
        os::Color c = dc->getPixel(x, y) & 0xFFFFFF;
        os::winReleaseDc(win, dc);
        return c;
    }
};

TEST_F(Bordered, TheBorderTakesTheNonClientAreaAndIsPaintedThere)
{
    WNDborderStruct sunken = border(2);
    make(&sunken);
    qrect c = client();
    EXPECT_EQ(c.right - c.left + 1, 96);
    EXPECT_EQ(c.bottom - c.top + 1, 66);
    WNDborderStruct got;
    WNDgetBorderSpec(win, &got);
    EXPECT_EQ(got.kind, 2);
    os::winRedraw(win, nullptr, nullptr, os::redraw::frame | os::redraw::invalidate | os::redraw::updateNow);
    EXPECT_EQ(frame(0, 0), real(shadow));
    EXPECT_EQ(frame(1, 1), real(darkShadow));
    EXPECT_EQ(frame(99, 69), real(highlight));
    EXPECT_EQ(frame(98, 68), real(light));

    // A border that takes no non-client room leaves the whole window to the client area.
    WNDsetWindowLong(win, eWNDlongNoBorder, 1);
    c = client();
    EXPECT_EQ(c.right - c.left + 1, 100);
}

TEST_F(Bordered, SettingTheBorderAsksTheObjectAndComputesTheFrameAgain)
{
    make(nullptr);
    EXPECT_EQ(client().right - client().left + 1, 100);
    WNDborderStruct band = border(4, 1, 2, 3, 1);

    obj.allowChange = 0;
    WNDsetBorderSpec(win, &band, true);
    WNDborderStruct got;
    WNDgetBorderSpec(win, &got);
    EXPECT_EQ(got.kind, 0) << "a refused change is not kept";
    EXPECT_FALSE(obj.got(eWNDmsgBorderChanged));

    for (bool repaint : {true, false}) {
        obj.allowChange = 1;
        obj.seen.clear();
        band.width2 = repaint ? 3 : 4;
        WNDsetBorderSpec(win, &band, repaint);
        WNDgetBorderSpec(win, &got);
        EXPECT_EQ(got.width2, band.width2);
        EXPECT_TRUE(obj.got(eWNDmsgBorderChanged));
        EXPECT_EQ(client().right - client().left + 1, 100 - 2 * (2 + band.width2 + 1)) << repaint;
    }
    // Without repainting, only what already waited is painted again.
    os::winValidateRect(win, nullptr);
    os::Region waiting;
    os::winUpdateRgn(win, waiting, false);
    EXPECT_TRUE(waiting.empty());
    WNDsetBorderSpec(win, &band, false);
    os::winUpdateRgn(win, waiting, false);
    EXPECT_TRUE(waiting.empty());
}

TEST_F(Bordered, TheGrowBoxLiesInTheClientCornerOrBetweenTheBars)
{
    WNDborderStruct sunken = border(2);
    // Without the flag, no box.
    make(&sunken);
    obj.growBox = 1;
    qrect box;
    EXPECT_FALSE(WNDgetGrowBoxRect(win, &box));
    WNDdestroyWindow(win);

    make(&sunken, 0, eWNDwantsGrowBox);
    obj.growBox = 0;
    EXPECT_FALSE(WNDgetGrowBoxRect(win, &box)) << "the object said no";
    obj.growBox = 1;
    ASSERT_TRUE(WNDgetGrowBoxRect(win, &box));
    qrect c = client();
    EXPECT_EQ(box.right, c.right);
    EXPECT_EQ(box.bottom, c.bottom);
    EXPECT_LT(box.left, box.right);
    // It is drawn when a paint ends: the 3-D face in its corner.
    os::winInvalidateRect(win, nullptr, true);
    os::winUpdate(win);
    EXPECT_EQ(frame(2 + box.left, 2 + box.top), real(face));
    WNDdestroyWindow(win);

    // With both scroll bars it lies in the corner between them, outside the client area.
    make(&sunken, os::ws::hScroll | os::ws::vScroll, eWNDwantsGrowBox);
    EXPECT_FALSE(WNDgetGrowBoxRect(win, &box));
}

TEST_F(Bordered, AChildIsPaintedIntoItsParentsContext)
{
    WNDborderStruct sunken = border(2);
    make(&sunken);
    auto dc = os::Dc::memory();
    os::Handle bmp = os::createBitmap(200, 150, 32);
    dc->selectObject(bmp);
    auto px = [&](std::int32_t x, std::int32_t y) { return os::toColor(os::bitmapSurface(bmp)->get(x, y)); };
    auto clearAll = [&] { dc->fillRect(os::Rect{0, 0, 200, 150}, os::stockObject(os::StockWhiteBrush)); };
    const qrect childRect{12, 12, 107, 77};  // the client area inside the two-pixel border

    // Nothing of the child under the clip, or only its frame: no record, the context as it was.
    struct Miss {
        qrect clip;
        bool framePainted;
    };
    for (const Miss& m : {Miss{{150, 100, 199, 149}, false}, Miss{{0, 0, 11, 149}, true}}) {
        clearAll();
        EXPECT_EQ(WNDchildPaintBegin(nullptr, 0, dc.get(), win, &childRect, &m.clip), nullptr);
        EXPECT_EQ(px(10, 40), m.framePainted ? real(shadow) : white);
        EXPECT_EQ(dc->viewportOrigin().x, 0);
        GDIsetClipRgn(dc.get(), nullptr);
    }

    clearAll();
    const qrect all{0, 0, 199, 149};
    WNDchildPaintRecord* rec = WNDchildPaintBegin(nullptr, 7, dc.get(), win, &childRect, &all);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(px(10, 10), real(shadow)) << "the child's border, at its place in the parent";
    EXPECT_EQ(px(11, 11), real(darkShadow));
    WNDpaintStruct ps;
    EXPECT_EQ(WNDbeginPaint(win, &ps), &obj);
    EXPECT_EQ(ps.dc, dc.get());
    EXPECT_EQ(ps.rect.right, 96);
    EXPECT_EQ(ps.rect.bottom, 66);
    // The child draws in its own coordinates and cannot draw over its border.
    os::Handle black = os::createSolidBrush(0);
    qrect spill{-2, -2, 3, 3};
    GDIfillRect(ps.dc, &spill, black);
    WNDendPaint(win, &ps);
    EXPECT_EQ(px(12, 12), 0u);
    EXPECT_EQ(px(15, 15), 0u);
    EXPECT_EQ(px(11, 11), real(darkShadow));
    EXPECT_EQ(px(10, 10), real(shadow));
    WNDchildPaintEnd(rec);
    EXPECT_EQ(dc->viewportOrigin().x, 0);
    // Back to the window's own painting.
    WNDbeginPaint(win, &ps);
    EXPECT_NE(ps.dc, dc.get());
    WNDendPaint(win, &ps);
    os::deleteObject(black);
    dc.reset();
    os::deleteObject(bmp);
}

TEST_F(BorderCanvas, TheShadowsFreeCornersTakeTheWindowsBackground)
{
    os::CreateInfo ci;
    ci.className = WNDchildClassName;
    ci.style = os::ws::popup;
    ci.width = ci.height = 50;
    GUIwindow host = os::winCreate(ci);
    Answering object;
    qrect place{0, 0, 19, 19};
    GUIwindow win = WNDcreateWindow(host, os::ws::child, 0, &object, &place, nullptr);
    ASSERT_NE(win, 0u);
    struct Case {
        std::uint16_t kind;
        os::Color corner;
    };
    // Without a background kind the answered colours (pattern 1: the background, green); with
    // one, that kind's painter (5: the window colour).
    const Case cases[] = {{0, green}, {5, real(0x80000005)}, {1, real(0x80000033)}};
    for (const Case& c : cases) {
        object.colours = WNDcoloursRecord{green, blue, 1, c.kind};
        clear();
        WNDborderStruct b = border(8, 1, 3, 2, 0, blue);
        qrect r{0, 0, 19, 19};
        dc->setTextColor(0x123456);
        WNDpaintBorder(win, dc.get(), &r, &b);
        EXPECT_EQ(at(18, 0), c.corner) << c.kind;
        EXPECT_EQ(at(1, 19), c.corner) << c.kind;
        EXPECT_EQ(at(17, 17), blue) << c.kind;  // the shadow itself
        EXPECT_EQ(dc->textColor() & 0xFFFFFF, 0x123456u) << c.kind;  // given back
    }
    os::winDestroy(host);
}

TEST_F(Bordered, ASkinInTheFramesCornersLiesOnTheClientAreasGrid)
{
    // A shadow border (a frame of 1, shadows of 4) puts the client area 1 pixel in; the window's
    // skin, a 4 x 4 tile red only at its first pixel, is tiled from the client origin, so in the
    // frame's bottom-left corner the red pixels lie at x = 1 (mod 4) and y = 1 (mod 4).
    WNDborderStruct b = border(8, 1, 4, 4, 0, blue);
    make(&b);
    os::Handle tile = os::createBitmap(4, 4, 32);
    os::SurfaceRef s = os::bitmapSurface(tile);
    s->fill(os::toPixel(green));
    s->set(0, 0, os::toPixel(red));
    ASSERT_TRUE(WNDsetSkin(win, tile, 0, 3, WNDskinTile));
    obj.colours = WNDcoloursRecord{green, blue, 1, 255};
    os::winRedraw(win, nullptr, nullptr, os::redraw::frame | os::redraw::invalidate | os::redraw::updateNow);
    EXPECT_EQ(frame(1, 69), red);
    EXPECT_EQ(frame(0, 68), green);
    EXPECT_EQ(frame(1, 66), green);
    EXPECT_EQ(frame(50, 69), blue);  // the shadow itself
}
