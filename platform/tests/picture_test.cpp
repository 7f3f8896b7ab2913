// A layer window painted through the drawing layer, saved as PNG by the
// headless display and compared pixel for pixel with a reference picture;
// the line of text is compared by its measured box only, so that a change
// of font files does not break the comparison.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/display.h"
#include "os/surface.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/tests/wnd_fixture.h"

using wndtest::Recorder;
using wndtest::Wnd;

namespace {

const char kText[] = "Zarvo 1234";
constexpr int32_t kTextX = 6, kTextY = 40;
// The layer window's place in the host, whose pixels are saved.
constexpr int32_t kLeft = 5, kTop = 5;

qfnt textFont()
{
    qfnt f;
    GDIsetFontName(&f, "Arial", 5);
    f.size = 10;
    return f;
}

void paintPicture(os::Dc* dc)
{
    qrect all{0, 0, 109, 69};
    GDIsetBkColor(dc, 0xFFFFFF);
    GDIfillRect(dc, &all, GDIgetStockBrush(0));

    // A framed rectangle with a patterned fill inside.
    qrect frame{2, 2, 41, 31}, inside{4, 4, 39, 29};
    GDIframeRect(dc, &frame);
    GDIsetTextColor(dc, GDIcolourNumber(38));  // blue
    GDIsetBkColor(dc, GDIcolourNumber(43));    // yellow
    os::Handle pattern = GDIcreateBrush(19);
    GDIfillRect(dc, &inside, pattern);
    GDIdeleteObject(pattern);

    // A grey band, then one red line in each of the 16 drawing modes across it.
    GDIsetTextColor(dc, GDIcolourNumber(44));
    qrect band{44, 2, 100, 16};
    GDIfillRect(dc, &band, GDIgetStockBrush(4));
    os::Handle pen = GDIcreatePenStyle(1, 0x0000FF, 0);
    os::Handle oldPen = GDIselectObject(dc, pen);
    for (int mode = 1; mode <= 16; mode++) {
        qdmd old = GDIsetDrawingMode(dc, mode);
        int32_t x = 46 + 3 * (mode - 1);
        dc->moveTo(x, 2);
        GDIlineTo(dc, x, 31);
        GDIsetDrawingMode(dc, old);
    }
    GDIselectObject(dc, oldPen);
    GDIdeleteObject(pen);

    // A line of text.
    qfnt f = textFont();
    os::Handle font = GDIcreateFont(&f, 0);
    os::Handle oldFont = GDIselectObject(dc, font);
    GDIsetTextColor(dc, 0);
    dc->moveTo(kTextX, kTextY);
    GDIdrawText(dc, kText, uint16_t(sizeof kText - 1));
    GDIselectObject(dc, oldFont);
    GDIdeleteObject(font);
}

std::string tempDir()
{
    const char* t = std::getenv("ZV_TEST_TMP");
    std::string dir = t ? t : "/tmp/zv_platform_tests";
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST_F(Wnd, PictureOfAPaintedWindow)
{
    Recorder& obj = newObj();
    obj.hook = [&](os::Win w, uint32_t m, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (m != os::msg::paint)
            return std::nullopt;
        WNDpaintStruct ps;
        WNDbeginPaint(w, &ps);
        paintPicture(ps.dc);
        WNDendPaint(w, &ps);
        return 0;
    };
    os::Win w = make(host, &obj, qrect{kLeft, kTop, kLeft + 109, kTop + 69});
    ASSERT_NE(w, 0u);
    pump();
    ASSERT_EQ(obj.count(os::msg::paint), 1);

    std::string actualPath = tempDir() + "/picture.png";
    ASSERT_EQ(os::displaySavePng(host, os::Rect{}, actualPath), 0);
    os::SurfaceRef actual = os::Surface::loadPng(actualPath);
    os::SurfaceRef expected = os::Surface::loadPng(std::string(ZV_TEST_DATA) + "/picture.png");
    ASSERT_TRUE(actual);
    ASSERT_TRUE(expected) << "no reference picture; this run's is " << actualPath;
    ASSERT_EQ(actual->width(), expected->width());
    ASSERT_EQ(actual->height(), expected->height());

    qfnt f = textFont();
    int32_t textW = GDItextWidth(kText, uint16_t(sizeof kText - 1), &f), textH = GDIfontHeight(&f);
    os::Rect textBox{kLeft + kTextX, kTop + kTextY, kLeft + kTextX + textW, kTop + kTextY + textH};
    int differ = 0, ink = 0;
    for (int32_t y = 0; y < actual->height(); y++)
        for (int32_t x = 0; x < actual->width(); x++) {
            uint32_t a = actual->get(x, y) & 0xFFFFFF, e = expected->get(x, y) & 0xFFFFFF;
            if (textBox.contains(x, y))
                ink += a != 0xFFFFFF;
            else
                differ += a != e;
        }
    EXPECT_EQ(differ, 0) << "compare " << actualPath << " with the reference";
    EXPECT_GT(ink, 30);  // the text is drawn, inside its measured box
}
