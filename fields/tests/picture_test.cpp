// The picture field on the headless display: the picture painted scaled over the field, at its
// own size, and moved by the scroll bar (which turns scaling off); the kept pixmap reused; a field
// without a picture erased like any field.
#include <cstring>

#include "fields/picture.h"
#include "fields/tests/fixture.h"
#include "os/scrollbar.h"
#include "os/update.h"
#include "platform/gdicolours.h"
#include "platform/gdipixmap.h"
#include "platform/sharedpict.h"

using namespace fldtest;

namespace {

constexpr uint8_t paletteRed = 12, paletteBlue = 9;  // positions of the standard palette
constexpr uint32_t red = 0x0000FF, blue = 0xFF0000;

// A 12 x 24 colour picture: its top 8 rows red, the rest blue.
std::vector<uint8_t> twoBands()
{
    HPIXMAP pix = GDIcreateHPIXMAP(12, 24, 8, 1);
    uint8_t* top = GDIlockHPIXMAP(pix);
    auto stride = ptrdiff_t(GDIdibStride(12, 8));
    for (int32_t y = 0; y < 24; y++)
        std::memset(top - y * stride, y < 8 ? paletteRed : paletteBlue, 12);
    handle pict;
    EXPECT_TRUE(GDIpixmapToColorShared(pix, pict, 0));
    GDIdeleteHPIXMAP(pix);
    return std::vector<uint8_t>(pict.data(), pict.data() + pict.length());
}

fldpicture* addPicture(fldbasic* parent, uint32_t bars)
{
    FLDCREATE rec;
    rec.initFromParent(parent, nullptr);
    rec.number = 1;
    rec.rect = qrect{10, 10, 59, 29};  // 50 x 20
    rec.style |= bars;
    auto* f = new fldpicture(&rec);
    f->updateFlags |= FLDuClassField;
    f->setDefaults();
    f->createWindow(rec);
    return f;
}

// The field's pixel at a point of its client area.
uint32_t pixel(fldbasic* f, int32_t x, int32_t y)
{
    os::Win w = FLDgetHwnd(f);
    os::Dc* dc = WNDstartDraw(w);
    uint32_t c = dc ? GDIgetPixel(dc, x, y) & 0xFFFFFF : 0xFFFFFFFF;
    WNDendDraw(w, dc);
    return c;
}

void paintNow(fldbasic* f)
{
    f->invalidateRect(nullptr);
    os::winUpdate(FLDgetHwnd(f));
}

}  // namespace

TEST_F(Fields, APictureFieldPaintsItsPicture)
{
    const std::vector<uint8_t> picture = twoBands();
    struct Point {
        int32_t x, y;
        uint32_t colour;  // 0: the field's background
    };
    struct Case {
        const char* name;
        uint32_t bars;
        bool noScaling;
        int32_t scrolledUnits;
        std::vector<Point> points;
    };
    const Case cases[] = {
        // 12 x 24 over 50 x 20: the red third on top, stretched across.
        {"scaled", 0, false, 0, {{2, 2, red}, {45, 4, red}, {2, 10, blue}, {45, 18, blue}}},
        {"own size", 0, true, 0, {{2, 2, red}, {11, 7, red}, {2, 8, blue}, {11, 19, blue}, {12, 2, 0}, {30, 15, 0}}},
        {"scroll bar", os::ws::vScroll, false, 0, {{2, 2, red}, {2, 8, blue}, {12, 2, 0}}},
        {"scrolled a unit", os::ws::vScroll, false, 1, {{2, 0, blue}, {11, 15, blue}, {2, 16, 0}, {12, 2, 0}}},
    };
    fldwindow* w = openWindow();
    for (const Case& c : cases) {
        fldpicture* f = addPicture(w, c.bars);
        f->noScaling = c.noScaling;
        uint32_t fore = 0, back = 0;
        uint16_t pat = 0;
        f->getColours(fore, back, pat);
        const uint32_t background = GDIgetRealColor(back) & 0xFFFFFF;
        ASSERT_NE(background, red);
        ASSERT_NE(background, blue);
        if (c.bars) {
            os::ScrollInfo info;
            info.min = 0;
            info.max = 10;
            info.page = 1;
            info.pos = c.scrolledUnits;
            os::scrollSetInfo(FLDgetHwnd(f), os::bar::vert, info, false);
        }
        ASSERT_TRUE(FLDsetPicture(f, picture.data(), int32_t(picture.size()), true)) << c.name;
        os::winUpdate(FLDgetHwnd(f));
        for (const Point& p : c.points)
            EXPECT_EQ(pixel(f, p.x, p.y), p.colour ? p.colour : background) << c.name << " at " << p.x << "," << p.y;
        delete f;
    }
}

TEST_F(Fields, APictureFieldKeepsItsPixmapUntilThePictureChanges)
{
    fldwindow* w = openWindow();
    fldpicture* f = addPicture(w, 0);
    f->painter.cache = true;
    const std::vector<uint8_t> picture = twoBands();
    ASSERT_TRUE(FLDsetPicture(f, picture.data(), int32_t(picture.size()), true));
    os::winUpdate(FLDgetHwnd(f));
    paintNow(f);
    EXPECT_EQ(f->painter.decodes, 1);
    EXPECT_EQ(pixel(f, 2, 2), red);

    // The same picture again changes nothing: no redraw is asked for, the pixmap stays.
    HPIXMAP kept = f->painter.cached;
    ASSERT_TRUE(FLDsetPicture(f, picture.data(), int32_t(picture.size()), true));
    os::Region update;
    os::winUpdateRgn(FLDgetHwnd(f), update, false);
    EXPECT_TRUE(update.box().empty());
    EXPECT_EQ(f->painter.cached, kept);

    // Emptied, the field shows only its background, and another field is not a picture field.
    ASSERT_TRUE(FLDsetPicture(f, nullptr, 0, true));
    EXPECT_EQ(f->painter.cached, nullptr);
    os::winUpdate(FLDgetHwnd(f));
    EXPECT_NE(pixel(f, 2, 2), red);
    EXPECT_EQ(pixel(f, 2, 2), pixel(f, 45, 18));
    fldbasic* other = addField(w, 2, qrect{70, 10, 99, 29});
    EXPECT_FALSE(FLDsetPicture(other, picture.data(), int32_t(picture.size()), true));
    EXPECT_EQ(FLDasPicture(other), nullptr);
}
