// The icon page layout: cells, the stored crops, hot spots, the green correction and the coding of
// page pictures, with damaged pictures refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ide/icons/iconformat.h"
#include "ide/tests/dfmaintfixture.h"
#include "os/bitmap.h"
#include "os/objects.h"
#include "platform/sharedpict.h"

namespace {

// The environment is set up once, before the suite's first test. The fixture has no members, so no
// state passes from one test to the next.
class IconFormat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }
};

bool sameRect(const qrect& a, const qrect& b)
{
    // Both edges of a qrect lie inside it, so {0, 0, 15, 15} is 16 pixels wide and high.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string rectText(const qrect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(IconFormat, CellsOfTheFullLayoutAndOfCellPages)
{
    // Positions count from 0. Class 1 position 19 starts at 19 * 16 = 304. The 32-pixel cells
    // follow on the same band from x 320, so position 19 is at 320 + 19 * 32 = 928. The 48-pixel
    // row lies below from y 32, with position 2 at 2 * 48 = 96. Classes 0 and 4 give an all-zero
    // rectangle.
    struct {
        int position, sizeClass;
        qrect want;
    } cells[] = {
        {0, 1, {0, 0, 15, 15}},      {19, 1, {304, 0, 319, 15}},  {0, 2, {320, 0, 351, 31}},
        {19, 2, {928, 0, 959, 31}},  {2, 3, {96, 32, 143, 79}},   {19, 3, {912, 32, 959, 79}},
        {4, 4, {0, 0, 0, 0}},        {4, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cells)
        EXPECT_TRUE(sameRect(ICFcellRect(c.position, c.sizeClass), c.want))
            << c.position << "/" << c.sizeClass << ": " << rectText(ICFcellRect(c.position, c.sizeClass));
    // The expected cells fit rows of four: two of 16 pixels, then two of 32, 96 pixels in all.
    // Cell 7 is 4 * 1 + 3, the last of the second row, so it starts at x 64, y 32.
    struct {
        int cell;
        qrect want;
    } cellPage[] = {{0, {0, 0, 15, 15}}, {1, {16, 0, 31, 15}}, {2, {32, 0, 63, 31}}, {7, {64, 32, 95, 63}},
                    {15, {64, 96, 95, 127}}};
    for (const auto& c : cellPage)
        EXPECT_TRUE(sameRect(ICFcellPageRect(c.cell), c.want)) << c.cell << ": " << rectText(ICFcellPageRect(c.cell));
    // Ten pixels in sixteen leave six over, three on each side.
    EXPECT_TRUE(sameRect(ICFcentreRect({0, 0, 9, 9}, {0, 0, 15, 15}), {3, 3, 12, 12}));
}

TEST_F(IconFormat, StoredCropsFollowTheRowsAPageHas)
{
    // A row is 20 icons wide, so 16-pixel icons take 320 and 32-pixel ones 640. A page of 16-pixel
    // icons is still stored 32 high, the height of the band. Once the 48-pixel row is joined by
    // another row the whole 960x80 layout is stored. Flags that name neither rows nor cells give
    // zeros.
    struct {
        uint32_t flags;
        int32_t width, height, x, y;
    } crops[] = {
        {ICFpageRow16, 320, 32, 0, 0},
        {ICFpageRow32, 640, 32, 320, 0},
        {ICFpageRow16 | ICFpageRow32, 960, 32, 0, 0},
        {ICFpageRow48, 960, 48, 0, 32},
        {ICFpageRow48 | ICFpageRow16, 960, 80, 0, 0},
        {ICFpageRow48 | ICFpageRow32, 960, 80, 0, 0},
        {ICFpageRows, 960, 80, 0, 0},
        {ICFpageCells, 96, 128, 0, 0},
        {ICFpageOldIcons | ICFpageGreen, 0, 0, 0, 0},
    };
    for (const auto& c : crops) {
        // Starting at -1 makes an output that was never written fail, even where 0 is expected.
        int32_t w = -1, h = -1, x = -1, y = -1;
        ICFstoredSize(c.flags, w, h);
        ICFstoredOrigin(c.flags, x, y);
        EXPECT_EQ(w, c.width) << std::hex << c.flags;
        EXPECT_EQ(h, c.height) << std::hex << c.flags;
        EXPECT_EQ(x, c.x) << std::hex << c.flags;
        EXPECT_EQ(y, c.y) << std::hex << c.flags;
    }
    // A page of 48x48 icons only: position 3 is read at x 96, y 0 of the stored picture.
    EXPECT_TRUE(sameRect(ICFstoredCell(ICFpageRow48, ICFcellRect(2, 3)), {96, 0, 143, 47}));
    // The stored origin is taken off the layout's cell: 320 - 320 = 0 here, and y 32 - 32 = 0 for
    // the 48-pixel row above.
    EXPECT_TRUE(sameRect(ICFstoredCell(ICFpageRow32, ICFcellRect(0, 2)), {0, 0, 31, 31}));
}

TEST_F(IconFormat, HotSpotsAreSixteenBigEndianBytes)
{
    ICFhotspots points{{{1, 2}, {3, 4}, {0x1234, 0x5678}, {15, 0}}};
    std::string bytes = ICFwriteHotspots(points);
    ASSERT_EQ(bytes.size(), 16u);
    // The length is given because the literal begins with a zero byte, which would otherwise end
    // the string at once.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x02\x00\x01", 4)) << "y in the high half, x in the low";
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x56\x78\x12\x34", 4));
    auto read = ICFreadHotspots(reinterpret_cast<const uint8_t*>(bytes.data()), 16);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[2].x, 0x1234);
    EXPECT_EQ((*read)[2].y, 0x5678);
    EXPECT_EQ((*read)[3].x, 15);
    // The buffer holds 100 bytes whatever length is passed, so the length alone decides, and it
    // must be exactly 16: longer input is refused too.
    for (int32_t length : {0, 15, 17, 100})
        EXPECT_FALSE(ICFreadHotspots(reinterpret_cast<const uint8_t*>(std::string(100, '\1').data()), length))
            << length << " bytes read as no hot spots";
}

TEST_F(IconFormat, GreenCorrectionTouchesOnlyTheOneGreen)
{
    GDIpixmapOwner p24(GDIcreateHPIXMAP(3, 1, 24, 0));
    ASSERT_TRUE(p24.pix);
    // The pixel bytes follow the DIB header. The picture is one row high, so the tests need not
    // care about the order of rows.
    uint8_t* row = reinterpret_cast<uint8_t*>(p24.pix->data()) + GDIdibHeaderSize;
    const uint8_t pixels[] = {0, 207, 0, 0, 206, 0, 1, 207, 0};  // blue, green, red
    std::copy(std::begin(pixels), std::end(pixels), row);
    EXPECT_TRUE(ICFnormaliseGreenInPlace(p24.pix));
    EXPECT_EQ(row[1], 204) << "(0, 207, 0) becomes (0, 204, 0)";
    EXPECT_EQ(row[4], 206) << "(0, 206, 0) stays";
    EXPECT_EQ(row[7], 207) << "a pixel with some blue stays";
    // The result tells whether a pixel changed. As 204 is not itself matched, a second pass finds
    // nothing.
    EXPECT_FALSE(ICFnormaliseGreenInPlace(p24.pix)) << "nothing left to change";

    GDIpixmapOwner p32(GDIcreateHPIXMAP(2, 1, 32, 0));
    ASSERT_TRUE(p32.pix);
    uint8_t* row32 = reinterpret_cast<uint8_t*>(p32.pix->data()) + GDIdibHeaderSize;
    const uint8_t pixels32[] = {9, 0, 206, 0, 9, 0, 207, 0};
    std::copy(std::begin(pixels32), std::end(pixels32), row32);
    EXPECT_TRUE(ICFnormaliseGreenInPlace(p32.pix));
    EXPECT_EQ(row32[2], 204) << "32 bits: byte 2 of 206 becomes 204";
    EXPECT_EQ(row32[6], 207);
}

// A picture of the size given, red in its top-left cell and white elsewhere.
os::Surface redCell(int32_t width, int32_t height, os::Pixel cell)
{
    os::Surface s(width, height, 32, os::kWhitePixel);
    // The right and bottom edges of os::Rect lie outside it, so this covers 16 by 16 pixels, the
    // first cell. The colour is the caller's: the tests pass green as well as red.
    s.fill(os::Rect{0, 0, 16, 16}, cell);
    return s;
}

TEST_F(IconFormat, PagePicturesRoundTripInEachStoredForm)
{
    struct {
        const char* name;
        uint32_t flags;
        bool alpha;
        int kind;
    } forms[] = {
        {"8 bits", ICFpageRow16, false, GDIpictPixmap},
        {"24 bits", ICFpageRow16 | ICFpage24Bit, false, GDIpictPng},
        {"alpha", ICFpageRow16 | ICFpageAlpha, true, GDIpictPng},
    };
    for (const auto& f : forms) {
        handle bytes;
        ASSERT_TRUE(ICFencodePagePicture(redCell(320, 32, 0xFFFF0000), f.flags, f.alpha, bytes)) << f.name;
        EXPECT_EQ(GDIpictKind(bytes.data(), bytes.size()), f.kind) << f.name;
        auto back = ICFreadPagePicture(bytes.data(), bytes.size(), f.flags);
        ASSERT_TRUE(back) << f.name;
        // The mask drops the alpha byte, so one expected value serves all three forms. The next
        // check, at x 30, lies beyond the 16-pixel cell and must still be white.
        EXPECT_EQ(back->get(3, 3) & 0xFFFFFF, 0xFF0000u) << f.name;
        EXPECT_EQ(back->get(30, 3) & 0xFFFFFF, 0xFFFFFFu) << f.name;
    }
    // A 24-bit page stores the near green as the page's transparent green.
    handle green;
    // 0xCF is 207, so encoding applies the same correction as above and 0xCC, 204, is read back.
    ASSERT_TRUE(ICFencodePagePicture(redCell(320, 32, 0xFF00CF00), ICFpageRow16 | ICFpage24Bit, false, green));
    auto back = ICFreadPagePicture(green.data(), green.size(), ICFpageRow16 | ICFpage24Bit);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get(3, 3) & 0xFFFFFF, 0x00CC00u);
}

TEST_F(IconFormat, DamagedOrMisfitPicturesAreRefused)
{
    handle bytes;
    ASSERT_TRUE(ICFencodePagePicture(redCell(320, 32, 0xFFFF0000), ICFpageRow16 | ICFpage24Bit, false, bytes));
    const uint8_t* b = bytes.data();
    int32_t n = bytes.size();
    EXPECT_FALSE(ICFreadPagePicture(b, n, ICFpageRow32)) << "a 320x32 picture on a page of 640x32";
    EXPECT_FALSE(ICFreadPagePicture(b, n, ICFpageRows));
    EXPECT_TRUE(ICFreadPagePicture(b, n, ICFpagePicture)) << "a picture page takes its picture's size";
    // ICFpageRow16 asks for 320x32, the size of the uncut picture, so this loop is about missing
    // bytes and not about size. Even one byte short is refused.
    for (int32_t cut : {0, 10, 16, 40, n / 2, n - 1})
        EXPECT_FALSE(ICFreadPagePicture(b, cut, ICFpageRow16)) << "cut to " << cut << " bytes";
    EXPECT_FALSE(ICFreadPagePicture(nullptr, 0, ICFpageRow16));
    // A picture page accepts any size, so the junk has to be refused for its content.
    std::string junk(64, '\x7F');
    EXPECT_FALSE(ICFreadPagePicture(reinterpret_cast<const uint8_t*>(junk.data()), 64, ICFpagePicture));
}

}  // namespace
