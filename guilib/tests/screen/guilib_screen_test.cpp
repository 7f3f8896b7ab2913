// The GUI layer library on a private X server: a window of the library painted through its own
// drawing (a drop-down button, a dotted frame and a styled text with columns), judged by the
// pixels the X server holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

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
    ci.width = width;
    ci.height = height;
    GUIwindow host = os::winCreate(ci);
    qrect r{0, 0, width - 1, height - 1};
    GUIwindow win = WNDcreateWindow(host, os::ws::child | os::ws::visible, 0, &painter, &r, nullptr);
    ASSERT_NE(win, 0u);

    // The button's face (10..21 by 10..23 inside its rings) and its arrow's tip: its 5-pixel row
    // at 10 + (12 - 5) / 2, 10 + (14 - 3) / 2, the tip two rows lower.
    auto ready = [&](const screens::Shot& s) {
        return s.at(hostX + 11, hostY + 22) == screens::face && s.at(hostX + 15, hostY + 17) == screens::black &&
               s.at(hostX + 8, hostY + 8) == screens::face;
    };
    screens::Shot shot;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        pump();
        shot = display->shot();
    } while (!ready(shot) && std::chrono::steady_clock::now() < deadline);
    shot.writePng(screens::pictureFolder() + "/guilib-window.png", screens::Rect{hostX, hostY, hostX + width, hostY + height}, 3);
    ASSERT_TRUE(ready(shot));
    int dots = shot.count(screens::Rect{hostX + 40, hostY + 8, hostX + 121, hostY + 9}, 0x0000FF);
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 81);  // dotted, not solid
    EXPECT_GT(shot.dark(screens::Rect{hostX + 8, hostY + 45, hostX + 50, hostY + 62}), 15);   // "Name"
    EXPECT_GT(shot.dark(screens::Rect{hostX + 138, hostY + 45, hostX + 170, hostY + 62}), 15);  // "End"
    // The middle column is cut before the last one starts.
    EXPECT_EQ(shot.dark(screens::Rect{hostX + 132, hostY + 45, hostX + 137, hostY + 62}), 0);
    os::winDestroy(host);
    WND_term();
    GDI_term();
}
