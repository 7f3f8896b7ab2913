// The GUI layer library on a private X server: a window of the library painted through its own
// drawing (a drop-down button, a dotted frame and a styled text with columns), and two windows
// with borders in their non-client areas (a band of edges, a frame with a shadow), judged by
// the pixels the X server holds.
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
#include "guilib/shapes.h"
#include "guilib/text.h"
#include "guilib/wndcreate.h"
#include "guilib/wndpaint.h"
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

}  // namespace

TEST(GuiLibraryScreen, AWindowPaintedThroughTheLibrary)
{
    std::string why;
    screens::Display* display = screens::Display::get(why);
    if (!display)
        GTEST_SKIP() << why;
    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("ZARVO_DISPLAY", "x11", 1);
    ASSERT_EQ(os::displayStart(false), "x11");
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
