// The picture field on the headless display: the picture painted scaled over the field, at its
// own size, and moved by the scroll bar (which turns scaling off); the kept pixmap reused; a field
// without a picture erased like any field.
#include <cstring>

#include "core/clipboard.h"
#include "fields/attributes.h"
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
// The lowest byte is red and the third is blue, the order in which pixel() returns a colour.
constexpr uint32_t red = 0x0000FF, blue = 0xFF0000;

// A 12 x 24 colour picture: its top 8 rows red, the rest blue.
std::vector<uint8_t> twoBands()
{
    HPIXMAP pix = GDIcreateHPIXMAP(12, 24, 8, 1);
    uint8_t* top = GDIlockHPIXMAP(pix);
    auto stride = ptrdiff_t(GDIdibStride(12, 8));
    // The locked pointer is at the top row and the following rows lie at lower addresses, so the
    // offset is subtracted. The stride is signed to keep that arithmetic from wrapping.
    for (int32_t y = 0; y < 24; y++)
        std::memset(top - y * stride, y < 8 ? paletteRed : paletteBlue, 12);
    handle pict;
    // An EXPECT is used because the ASSERT macros return without a value, which a function with a
    // result can't do.
    EXPECT_TRUE(GDIpixmapToColorShared(pix, pict, 0));
    GDIdeleteHPIXMAP(pix);
    // The bytes are copied out, so the result outlives both the handle and the pixmap.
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
    // A colour is cut to its 24 bits, so the value for a failed draw, with all 32 bits set, can't
    // equal any expected colour.
    uint32_t c = dc ? GDIgetPixel(dc, x, y) & 0xFFFFFF : 0xFFFFFFFF;
    WNDendDraw(w, dc);
    return c;
}

// Marks the whole field as needing paint first, because an update paints only what is marked. It
// forces a second paint when nothing about the field has changed.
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
    // At its own size the picture covers columns 0 to 11, so column 12 is background, and of its
    // 24 rows the field shows 20. With a scroll bar it isn't stretched even though noScaling is
    // false. One unit moves it by 8 rows: the red band is gone, blue fills rows 0 to 15, and row
    // 16 is background.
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
        // If the background were red or blue, the points expected to lie outside the picture would
        // prove nothing.
        ASSERT_NE(background, red);
        ASSERT_NE(background, blue);
        // The position is set before the picture is given, so the first paint must already take it
        // into account.
        if (c.bars) {
            os::ScrollInfo info;
            info.min = 0;
            info.max = 10;
            info.page = 1;
            info.pos = c.scrolledUnits;
            os::scrollSetInfo(FLDgetHwnd(f), os::bar::vert, info, false);
        }
        // The last argument asks for a redraw, so the update that follows has something to paint
        // without a call to invalidateRect.
        ASSERT_TRUE(FLDsetPicture(f, picture.data(), int32_t(picture.size()), true)) << c.name;
        os::winUpdate(FLDgetHwnd(f));
        for (const Point& p : c.points)
            EXPECT_EQ(pixel(f, p.x, p.y), p.colour ? p.colour : background) << c.name << " at " << p.x << "," << p.y;
        // Each case adds field number 1 at the same place in the same window, so the previous one
        // has to go first.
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
    // Two paints have happened by now, one after the picture was set and one forced, yet the
    // picture was decoded once.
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
    // The pixmap is dropped as soon as the picture is emptied, before the next paint.
    EXPECT_EQ(f->painter.cached, nullptr);
    os::winUpdate(FLDgetHwnd(f));
    EXPECT_NE(pixel(f, 2, 2), red);
    // The scaled picture had red at the first point and blue at the second, so equal colours show
    // that neither band is left.
    EXPECT_EQ(pixel(f, 2, 2), pixel(f, 45, 18));
    fldbasic* other = addField(w, 2, qrect{70, 10, 99, 29});
    EXPECT_FALSE(FLDsetPicture(other, picture.data(), int32_t(picture.size()), true));
    EXPECT_EQ(FLDasPicture(other), nullptr);
}

namespace {

// A picture of a size in one colour of the standard palette.
std::vector<uint8_t> plain(int32_t width, int32_t height, uint8_t colour)
{
    HPIXMAP pix = GDIcreateHPIXMAP(width, height, 8, 1);
    uint8_t* top = GDIlockHPIXMAP(pix);
    auto stride = ptrdiff_t(GDIdibStride(width, 8));
    // Rows of a DIB are padded to whole groups of four bytes: a width of 6 has a stride of 8. The
    // fill therefore covers the width, while the step between rows uses the stride.
    for (int32_t y = 0; y < height; y++)
        std::memset(top - y * stride, colour, size_t(width));
    handle pict;
    EXPECT_TRUE(GDIpixmapToColorShared(pix, pict, 0));
    GDIdeleteHPIXMAP(pix);
    return std::vector<uint8_t>(pict.data(), pict.data() + pict.length());
}

}  // namespace

TEST_F(Fields, AScaledPictureKeepingItsAspectShortensItsLongerSide)
{
    auto corners = [](const qrect& r) { return std::vector<int32_t>{r.left, r.top, r.right, r.bottom}; };
    const qrect field{0, 0, 99, 99};
    // Edges are inclusive, so the field is 100 x 100. A 200 x 100 picture is halved to fit the
    // width and becomes 50 high, rows 0 to 49; a 100 x 200 one becomes 50 wide. With 0x11 the 50
    // spare rows are split, 25 above and 25 below, giving rows 25 to 74. Without the aspect the
    // picture fills the field.
    EXPECT_EQ(corners(PICTscaledPlace(field, 200, 100, true, 0)), (std::vector<int32_t>{0, 0, 99, 49}));
    EXPECT_EQ(corners(PICTscaledPlace(field, 100, 200, true, 0)), (std::vector<int32_t>{0, 0, 49, 99}));
    EXPECT_EQ(corners(PICTscaledPlace(field, 200, 100, true, 0x11)), (std::vector<int32_t>{0, 25, 99, 74}));
    EXPECT_EQ(corners(PICTscaledPlace(field, 200, 100, false, 0)), (std::vector<int32_t>{0, 0, 99, 99}));

    fldwindow* w = openWindow();
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.rect = qrect{10, 10, 109, 109};
    auto* f = new fldpicture(&rec);
    f->setDefaults();
    f->createWindow(rec);
    uint32_t fore = 0, back = 0;
    uint16_t pat = 0;
    f->getColours(fore, back, pat);
    const std::vector<uint8_t> wide = plain(200, 100, paletteRed);
    fldval on, result;
    on.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(f, 987, FLDopAssign, &on, result));
    ASSERT_TRUE(FLDsetPicture(f, wide.data(), int32_t(wide.size()), true));
    os::winUpdate(FLDgetHwnd(f));
    // The painted field must agree with the first placement above: row 49 is the last one of the
    // picture, and row 60 lies below it on the background.
    EXPECT_EQ(pixel(f, 99, 49), red);
    EXPECT_EQ(pixel(f, 50, 60), GDIgetRealColor(back) & 0xFFFFFF);
}

// The calculation is one calculation (value kind 1), also after the calculated option was cleared
// and the calculation freed; the calculated flag itself holds no calculation.
TEST_F(Fields, APicturesCalculationAnswersOneCalculationAsItsKind)
{
    fldwindow* w = openWindow();
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.rect = qrect{10, 10, 109, 109};
    auto* f = new fldpicture(&rec);
    f->setDefaults();
    f->createWindow(rec);
    fldval off, result;
    // The first pass asks with the field's defaults, the second after the option was set to no.
    // The kind must be the same in both.
    for (bool cleared : {false, true}) {
        if (cleared) {
            off.setBool(fvbNo, 0);
            ASSERT_TRUE(FLDattribute(f, PICTpropCalculated, FLDopAssign, &off, result));
        }
        fldval kind;
        ASSERT_TRUE(FLDattribute(f, PICTpropCalculation, FLDopValueKind, nullptr, kind)) << cleared;
        EXPECT_EQ(kind.getLong(), 1) << cleared;
    }
    fldval none;
    EXPECT_FALSE(FLDattribute(f, PICTpropCalculated, FLDopValueKind, nullptr, none));
}

TEST_F(Fields, PictureEditCommandsCopyWhenDisabledAndUndoSwapsBack)
{
    std::vector<std::string> shown;
    SVCservices core = SVCserviceTable();
    // Message boxes are recorded instead of shown, so the test can run unattended and compare the
    // text of a refusal.
    core.commands.messageBox = [&](const strxxx& text, int, int) {
        str255 t;
        t = text;
        shown.emplace_back(t.cstring(STRtagInternal), size_t(t.length()));
        return true;
    };
    SVCsetServices(core);
    fldwindow* w = openWindow();
    fldpicture* f = addPicture(w, 0);
    const std::vector<uint8_t> first = plain(4, 4, paletteRed), second = plain(6, 6, paletteBlue);
    ASSERT_TRUE(FLDsetPicture(f, first.data(), int32_t(first.size()), false));
    // The lengths are compared first, so memcmp never reads past the shorter of the two pictures.
    auto holds = [&](const std::vector<uint8_t>& p) {
        return f->painter.picture.length() == int32_t(p.size()) &&
               std::memcmp(f->painter.picture.data(), p.data(), p.size()) == 0;
    };
    constexpr int undo = 1, cut = 2, paste = 3, copy = 4;

    FLDsetDisabled(f, true);
    EXPECT_TRUE(f->editCommand(copy));
    EXPECT_FALSE(f->editCommand(cut));
    // One message after two commands means the copy raised none and the refused cut raised exactly
    // one. Its text is looked up by number, so the test doesn't depend on the wording.
    ASSERT_EQ(shown.size(), 1u);
    str255 refusal;
    ERRgetText(PICTtextDisabled, nullptr, refusal);
    EXPECT_EQ(shown[0], std::string(refusal.cstring(STRtagInternal), size_t(refusal.length())));
    EXPECT_TRUE(holds(first));  // the refused cut left the picture alone

    FLDsetDisabled(f, false);
    // This comes after the copy, which also uses the clipboard. The paste must bring a picture
    // that differs from the one in the field, or the checks couldn't tell them apart.
    ASSERT_EQ(CLIPputData(CLIPtypePicture, second.data(), int32_t(second.size()), true), 0);
    EXPECT_TRUE(f->editCommand(paste));
    EXPECT_TRUE(holds(second));
    // Undo exchanges the field's picture with the kept one: the first undo brings back the 4 x 4
    // picture, and a second undo returns the pasted 6 x 6 one.
    EXPECT_TRUE(f->editCommand(undo));
    EXPECT_TRUE(holds(first));
    EXPECT_TRUE(f->editCommand(undo));
    EXPECT_TRUE(holds(second));

    // A character value empties the picture through its property.
    fldval text, result;
    text.setCharData(STRtagInternal, "abc", 3, 0);
    // The field holds the second picture at this point, so a length of 0 can only come from this
    // assignment. The value is accepted, not refused, although it is no picture.
    ASSERT_TRUE(FLDattribute(f, 500, FLDopAssign, &text, result));
    EXPECT_EQ(f->painter.picture.length(), 0);
}
