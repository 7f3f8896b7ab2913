// The GUI layer library on a private X server: a window of the library painted through its own
// drawing (a drop-down button, a dotted frame and a styled text with columns), two windows with
// borders in their non-client areas (a band of edges, a frame with a shadow), and system-drawn
// push buttons, a heading button, a drop-down box and a stretched shared picture painted
// off-screen, and a tiled skin that shows through a child, judged by the pixels the X server
// holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "guilib/borders.h"
#include "guilib/buttons.h"
#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/library.h"
#include "guilib/offscreen.h"
#include "guilib/shapes.h"
#include "guilib/sharedpictures.h"
#include "guilib/text.h"
#include "guilib/themes.h"
#include "guilib/wndcreate.h"
#include "guilib/wndpaint.h"
#include "os/bitmap.h"
#include "os/display.h"
#include "os/message.h"
#include "os/window.h"
#include "tests/screens/screen.h"

using namespace klpw;

namespace {

constexpr int hostX = 40, hostY = 40, width = 240, height = 80;
constexpr int bandX = 250, shadowX = 340, borderedSize = 80, hostWidth = 430;
constexpr std::uint32_t blue = 0xFF0000;  // as the layer takes colours: red in the low byte

class Painter : public WNDprocClass {
public:
    GDItextSpecStruct spec;
    std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
    {
        if (m == 20)
            return 1;
        if (m != 15)
            return std::int32_t(os::winDefProc(win, m, wp, lp));
        WNDpaintStruct ps;
        WNDbeginPaint(win, &ps);
        os::Dc* dc = ps.dc;
        qrect all{0, 0, width - 1, height - 1};
        GDIfillRect(dc, &all, GDIgetStockBrush(0));
        qrect button{8, 8, 23, 25};
        GDIdrawComboButton(dc, &button, 0);
        os::Handle dots = GDIcreatePen(1, blue, 21);
        os::Handle old = dc->selectObject(dots);
        qrect frame{40, 8, 120, 30};
        GDIframeRect(dc, &frame);
        dc->selectObject(old);
        GDIdeleteObject(dots);
        std::u32string text = U"Name\tA rather long value\tEnd";
        std::vector<qchar> c(text.begin(), text.end());
        const std::int16_t tabs[] = {0, 50, 130};
        GDIdrawTextStruct s;
        s.dc = dc;
        s.x = 8;
        s.y = 45;
        s.text = c.data();
        s.length = std::int32_t(c.size());
        s.spec = &spec;
        s.tabs = tabs;
        s.tabCount = -3;
        GDIdrawTextJst(&s);
        WNDendPaint(win, &ps);
        return 0;
    }
};

// A window that paints its client area white; its background is the 3-D face.
class Plain : public WNDprocClass {
public:
    std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
    {
        if (m == eWNDmsgColours) {
            auto* c = reinterpret_cast<WNDcoloursRecord*>(lp);
            c->background = c->foreground = 0x80000033;
            c->pattern = 1;
            return 1;
        }
        if (m == 20)
            return 1;
        if (m != 15)
            return std::int32_t(os::winDefProc(win, m, wp, lp));
        WNDpaintStruct ps;
        WNDbeginPaint(win, &ps);
        qrect all{0, 0, borderedSize, borderedSize};
        GDIfillRect(ps.dc, &all, GDIgetStockBrush(0));
        WNDendPaint(win, &ps);
        return 0;
    }
};

void pump()
{
    os::Msg m;
    while (os::msgPeek(m))
        os::msgDispatch(m);
}

// The private X server, started once for the tests of this program; null (with the reason) when
// there is none.
screens::Display* startDisplay(std::string& why)
{
    static screens::Display* display = nullptr;
    static std::string reason;
    static bool tried = false;
    if (!tried) {
        tried = true;
        display = screens::Display::get(reason);
        if (display) {
            setenv("DISPLAY", display->name().c_str(), 1);
            setenv("ZARVO_DISPLAY", "x11", 1);
            if (os::displayStart(false) != "x11")
                display = nullptr, reason = "the display did not start";
        }
    }
    why = reason;
    return display;
}

constexpr int controlsX = 40, controlsY = 160, controlsWidth = 300, controlsHeight = 110;
constexpr std::uint32_t tileRed = 0x0000FF, tileGreen = 0x00FF00;  // the layer's colours: red in the low byte

// Paints through an off-screen buffer: two push buttons, a heading button and a drop-down box on
// the 3-D face.
class Controls : public WNDprocClass {
public:
    int paints = 0;
    handle picture;  // a shared picture drawn stretched beside the drop-down box
    std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
    {
        if (m == 20)
            return 1;
        if (m != 15)
            return std::int32_t(os::winDefProc(win, m, wp, lp));
        WNDpaintStruct ps;
        WNDbeginPaint(win, &ps);
        os::Dc* dc = ps.dc;
        qrect area{0, 0, controlsWidth - 1, controlsHeight - 1}, update = area;
        GDIoffscreenPaint* off = GDIoffscreenPaintBegin(nullptr, dc, area, update);
        GDIsetTextColor(dc, 0x80000033);
        GDIfillRect(dc, &area, GDIgetStockBrush(4));
        qrect raised{8, 8, 67, 31}, pressed{76, 8, 135, 31}, heading{144, 8, 203, 25}, box{8, 40, 107, 61};
        GDIdrawSystem3dPushButton(dc, &raised, 0x80000031, 0x80000033, 0);
        GDIdrawSystem3dPushButton(dc, &pressed, 0x80000031, 0x80000033, 1);
        GDIdrawHeadingButton(dc, &heading, 0x80000031, 0x80000033, 0);
        GDIdrawSystemPopup(dc, &box, 0, 0);
        qrect place{120, 40, 159, 79};
        GDIdrawPicture(dc, picture.data(), picture.length(), 0, &place, false, false);
        GDIoffscreenPaintEnd(off);
        WNDendPaint(win, &ps);
        ++paints;
        return 0;
    }
};

// A child whose background is its parent's skin.
class SkinnedChild : public WNDprocClass {
public:
    std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
    {
        if (m == 20)
            return 1;
        if (m != 15)
            return std::int32_t(os::winDefProc(win, m, wp, lp));
        WNDpaintStruct ps;
        WNDbeginPaint(win, &ps);
        qrect all{0, 0, 59, 39};
        WNDdrawThemeBackground(win, ps.dc, &all, eWNDbackRecord);
        WNDendPaint(win, &ps);
        return 0;
    }
};

class SkinnedParent : public WNDprocClass {
public:
    std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
    {
        if (m == 20)
            return 1;
        if (m != 15)
            return std::int32_t(os::winDefProc(win, m, wp, lp));
        WNDpaintStruct ps;
        WNDbeginPaint(win, &ps);
        qrect all{0, 0, 99, 59};
        WNDdrawThemeBackground(win, ps.dc, &all, 0);
        WNDendPaint(win, &ps);
        return 0;
    }
};

}  // namespace

TEST(GuiLibraryScreen, AWindowPaintedThroughTheLibrary)
{
    std::string why;
    screens::Display* display = startDisplay(why);
    if (!display)
        GTEST_SKIP() << why;
    int module = 0;
    GDI_init(nullptr, &module, 0, nullptr);
    WND_init(&module, &module, 0);
    Painter painter;
    const qchar face[] = {'T', 'a', 'h', 'o', 'm', 'a'};
    GDIsetFontName(&painter.spec.font, face, 6);
    painter.spec.font.packed = GDIpackFont(10, 0, 1, 0x22);

    os::CreateInfo ci;
    ci.className = WNDchildClassName;
    ci.style = os::ws::popup | os::ws::visible;
    ci.x = hostX;
    ci.y = hostY;
    ci.width = hostWidth;
    ci.height = height;
    GUIwindow host = os::winCreate(ci);
    qrect r{0, 0, width - 1, height - 1};
    GUIwindow win = WNDcreateWindow(host, os::ws::child | os::ws::visible, 0, &painter, &r, nullptr);
    ASSERT_NE(win, 0u);
    Plain plain;
    WNDborderStruct band;
    band.kind = 4;
    band.width1 = 1, band.width2 = 2, band.width3 = 1;
    qrect bandRect{bandX, 0, bandX + borderedSize - 1, borderedSize - 1};
    ASSERT_NE(WNDcreateWindow(host, os::ws::child | os::ws::visible, 0, &plain, &bandRect, &band), 0u);
    WNDborderStruct shadowed;
    shadowed.kind = 8;
    shadowed.pen = qpen{1, 0, 0};
    shadowed.width1 = shadowed.width2 = 4;
    shadowed.colour = blue;
    qrect shadowRect{shadowX, 0, shadowX + borderedSize - 1, borderedSize - 1};
    ASSERT_NE(WNDcreateWindow(host, os::ws::child | os::ws::visible, 0, &plain, &shadowRect, &shadowed), 0u);

    // The button's face (10..21 by 10..23 inside its rings) and its arrow's tip: its 5-pixel row
    // at 10 + (12 - 5) / 2, 10 + (14 - 3) / 2, the tip two rows lower.
    auto ready = [&](const screens::Shot& s) {
        return s.at(hostX + 11, hostY + 22) == screens::face && s.at(hostX + 15, hostY + 17) == screens::black &&
               s.at(hostX + 8, hostY + 8) == screens::face && s.at(hostX + bandX + 40, hostY + 40) == screens::white &&
               s.at(hostX + shadowX + 40, hostY + 40) == screens::white;
    };
    screens::Shot shot;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        pump();
        shot = display->shot();
    } while (!ready(shot) && std::chrono::steady_clock::now() < deadline);
    shot.writePng(screens::pictureFolder() + "/guilib-window.png", screens::Rect{hostX, hostY, hostX + hostWidth, hostY + height}, 3);
    ASSERT_TRUE(ready(shot));
    int dots = shot.count(screens::Rect{hostX + 40, hostY + 8, hostX + 121, hostY + 9}, 0x0000FF);
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 81);  // dotted, not solid
    EXPECT_GT(shot.dark(screens::Rect{hostX + 8, hostY + 45, hostX + 50, hostY + 62}), 15);   // "Name"
    EXPECT_GT(shot.dark(screens::Rect{hostX + 138, hostY + 45, hostX + 170, hostY + 62}), 15);  // "End"
    // The middle column is cut before the last one starts.
    EXPECT_EQ(shot.dark(screens::Rect{hostX + 132, hostY + 45, hostX + 137, hostY + 62}), 0);

    // The band: an outer edge lit at the top left, two rings of face, an inner edge lit at the
    // bottom right, then the client area.
    const int bx = hostX + bandX, by = hostY, last = borderedSize - 1;
    EXPECT_EQ(shot.at(bx, by + 40), screens::white);
    EXPECT_EQ(shot.at(bx + last, by + 40), screens::shadow);
    EXPECT_TRUE(shot.all(screens::Rect{bx + 1, by + 10, bx + 3, by + 70}, screens::face));
    EXPECT_EQ(shot.at(bx + 3, by + 40), screens::shadow);
    EXPECT_EQ(shot.at(bx + last - 3, by + 40), screens::white);
    EXPECT_EQ(shot.at(bx + 4, by + 40), screens::white);  // the client starts inside the border
    // The shadow: a black frame less 4 pixels at the right and the bottom, the blue shadow there,
    // and the free corners in the window's face.
    const int sx = hostX + shadowX, sy = hostY;
    EXPECT_EQ(shot.at(sx, sy + 40), screens::black);
    EXPECT_EQ(shot.at(sx + last - 4, sy + 40), screens::black);
    EXPECT_EQ(shot.count(screens::Rect{sx + last - 3, sy + 4, sx + last + 1, sy + last + 1}, 0x0000FF), 4 * 76);
    EXPECT_EQ(shot.count(screens::Rect{sx + 4, sy + last - 3, sx + last - 3, sy + last + 1}, 0x0000FF), 4 * 72);
    EXPECT_TRUE(shot.all(screens::Rect{sx + last - 3, sy, sx + last + 1, sy + 4}, screens::face));
    EXPECT_TRUE(shot.all(screens::Rect{sx, sy + last - 3, sx + 4, sy + last + 1}, screens::face));
    os::winDestroy(host);
    WND_term();
    GDI_term();
}

TEST(GuiLibraryScreen, SystemDrawnControlsPaintedOffscreenAndASkinThroughAChild)
{
    std::string why;
    screens::Display* display = startDisplay(why);
    if (!display)
        GTEST_SKIP() << why;
    int module = 0;
    GDI_init(nullptr, &module, 0, nullptr);
    WND_init(&module, &module, 0);
    os::CreateInfo ci;
    ci.className = WNDchildClassName;
    ci.style = os::ws::popup | os::ws::visible;
    ci.x = controlsX;
    ci.y = controlsY;
    ci.width = controlsWidth;
    ci.height = controlsHeight;
    GUIwindow host = os::winCreate(ci);
    Controls controls;
    // Two rows of 2 pixels: red over blue (the top row last in the pixmap's memory), as a portable
    // picture: stretched to 40 x 40, the top half red and the bottom half blue.
    HPIXMAP bands = GDIcreateHPIXMAP(2, 2, 24, false);
    std::uint8_t* top = GDIlockHPIXMAP(bands);
    top[2] = top[5] = 0xFF;                 // the top row red (blue, green, red)
    top[-8] = top[-5] = 0xFF;               // the bottom row (8 bytes before) blue
    GDIunlockHPIXMAP(bands);
    ASSERT_TRUE(GDIbitmapToColorShared(bands, controls.picture, 2));
    GDIdeleteHPIXMAP(bands);
    qrect r{0, 0, controlsWidth - 1, controlsHeight - 1};
    GUIwindow win = WNDcreateWindow(host, os::ws::child | os::ws::visible, 0, &controls, &r, nullptr);
    ASSERT_NE(win, 0u);
    // The skinned parent: a 10 x 10 tile, red in its top-left 5 x 5 corner, green elsewhere; the
    // child lies at 12, 14 inside it and shows the tiles from the parent's origin.
    SkinnedParent parentProc;
    SkinnedChild childProc;
    qrect pr{180, 40, 279, 99};
    GUIwindow skinned = WNDcreateWindow(win, os::ws::child | os::ws::visible, 0, &parentProc, &pr, nullptr);
    os::Handle tile = os::createBitmap(10, 10, 32);
    os::SurfaceRef ts = os::bitmapSurface(tile);
    ts->fill(os::toPixel(tileGreen));
    ts->fill(os::Rect{0, 0, 5, 5}, os::toPixel(tileRed));
    ASSERT_TRUE(WNDsetSkin(skinned, tile, 0, 9, WNDskinTile));
    qrect cr{12, 14, 71, 53};
    GUIwindow kid = WNDcreateWindow(skinned, os::ws::child | os::ws::visible, 0, &childProc, &cr, nullptr);
    WNDsetWindowLong(kid, eWNDlongBackKindQuiet, std::int32_t(eWNDbackParent));
    WNDinvalidateRect(win, nullptr);

    const int x = controlsX, y = controlsY, sx = x + 180, sy = y + 40;
    auto ready = [&](const screens::Shot& s) {
        return s.at(x + 30, y + 20) == screens::face && s.at(x + 8, y + 8) == screens::white &&
               s.at(sx + 12 + 10, sy + 14 + 10) == 0xFF0000 && s.at(sx + 2, sy + 2) == 0xFF0000;
    };
    screens::Shot shot;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        pump();
        shot = display->shot();
    } while (!ready(shot) && std::chrono::steady_clock::now() < deadline);
    shot.writePng(screens::pictureFolder() + "/guilib-controls.png",
                  screens::Rect{x, y, x + controlsWidth, y + controlsHeight}, 3);
    ASSERT_TRUE(ready(shot));
    // The raised button: white (the 3-D light) at its top and left, the dark shadow at its bottom
    // and right, the shadow just inside that, the face within.
    EXPECT_EQ(shot.at(x + 8, y + 20), screens::white);
    EXPECT_EQ(shot.at(x + 67, y + 20), screens::darkShadow);
    EXPECT_EQ(shot.at(x + 66, y + 20), screens::shadow);
    EXPECT_EQ(shot.at(x + 30, y + 31), screens::darkShadow);
    // The pressed one: a dark frame, the shadow inside it, the face further in; no light edge.
    EXPECT_EQ(shot.at(x + 76, y + 20), screens::darkShadow);
    EXPECT_EQ(shot.at(x + 77, y + 20), screens::shadow);
    EXPECT_EQ(shot.at(x + 78, y + 20), screens::face);
    EXPECT_EQ(shot.count(screens::Rect{x + 76, y + 8, x + 136, y + 32}, screens::white), 0);
    // The heading: light top, dark shadow bottom, shadow inside.
    EXPECT_EQ(shot.at(x + 170, y + 8), screens::white);
    EXPECT_EQ(shot.at(x + 170, y + 25), screens::darkShadow);
    EXPECT_EQ(shot.at(x + 170, y + 24), screens::shadow);
    // The drop-down box: two rings (white over the 3-D light at the top, the dark shadow and the
    // shadow at the bottom), its button at the right with the arrow, the text area left in the face.
    EXPECT_EQ(shot.at(x + 40, y + 40), screens::white);
    EXPECT_EQ(shot.at(x + 40, y + 41), screens::face);
    EXPECT_EQ(shot.at(x + 40, y + 61), screens::darkShadow);
    EXPECT_EQ(shot.at(x + 40, y + 60), screens::shadow);
    EXPECT_GT(shot.count(screens::Rect{x + 89, y + 42, x + 106, y + 60}, screens::black), 5);  // the arrow
    EXPECT_EQ(shot.count(screens::Rect{x + 12, y + 44, x + 80, y + 58}, screens::black), 0);
    // The skin: tiles of 10 from the parent's origin, through the child too (its 0, 0 is the
    // parent's 12, 14: in the red corner of a tile, green five pixels on).
    EXPECT_EQ(shot.at(sx + 2, sy + 2), 0xFF0000u);
    EXPECT_EQ(shot.at(sx + 7, sy + 2), 0x00FF00u);
    EXPECT_EQ(shot.at(sx + 12, sy + 14), 0xFF0000u);
    EXPECT_EQ(shot.at(sx + 17, sy + 14), 0x00FF00u);
    EXPECT_EQ(shot.at(sx + 12, sy + 19), 0x00FF00u);
    EXPECT_EQ(shot.at(sx + 20, sy + 20), 0xFF0000u);
    EXPECT_EQ(shot.at(sx + 24, sy + 24), 0xFF0000u);
    EXPECT_EQ(shot.at(sx + 25, sy + 24), 0x00FF00u);
    EXPECT_EQ(shot.at(sx + 60, sy + 50), 0xFF0000u);
    // The picture, stretched: red above, blue below, nothing of it beyond its place.
    EXPECT_TRUE(shot.all(screens::Rect{x + 121, y + 41, x + 159, y + 59}, 0xFF0000));
    EXPECT_TRUE(shot.all(screens::Rect{x + 121, y + 61, x + 159, y + 79}, 0x0000FF));
    EXPECT_TRUE(shot.all(screens::Rect{x + 160, y + 40, x + 170, y + 80}, screens::face));
    EXPECT_GE(controls.paints, 1);
    os::winDestroy(host);
    WND_term();
    GDI_term();
}
