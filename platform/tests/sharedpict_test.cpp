// Shared pictures: bounds of every kind, the kind 5 layout with its packed
// rows (16-bit ones too), PNG coding, conversions that must keep every pixel,
// and pictures whose stated sizes do not match their bytes, which must be
// refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/byteorder.h"
#include "os/png.h"
#include "platform/gdipictures.h"
#include "platform/gdipixmap.h"
#include "platform/packbits.h"
#include "platform/sharedpict.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Gdi;

namespace {

using Bytes = std::vector<uint8_t>;

using Pix = GDIpixmapOwner;

// Copies only the bytes in use, length() of them, so a picture compares equal by its content and
// not by what its handle may have room for.
Bytes bytesOf(const handle& h) { return Bytes(h.data(), h.data() + h.length()); }

qrect bounds(const Bytes& b)
{
    // Starts from 1, 1, 1, 1 and not from qrect{}, so a bounds call that writes nothing fails the
    // checks that expect an empty rectangle.
    qrect r{1, 1, 1, 1};
    GDIpictGetBoundsBytes(b.data(), int32_t(b.size()), &r);
    return r;
}

bool same(const qrect& a, const qrect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A 24-bit pixmap whose pixel (x, y) is (x, y, x ^ y) as blue, green, red.
HPIXMAP pattern24(int32_t w, int32_t h)
{
    HPIXMAP pix = GDIcreateHPIXMAP(w, h, 24, 0);
    uint8_t* top = GDIlockHPIXMAP(pix);
    size_t stride = size_t(GDIdibStride(w, 24));
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            // Rows run downwards in memory: the locked pointer is the top row and row y starts y
            // strides below it, so the offset is subtracted as a signed number.
            uint8_t* p = top - ptrdiff_t(y) * ptrdiff_t(stride) + 3 * x;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            // The third channel mixes both coordinates, so exchanged axes or channels show up in a
            // comparison. The casts keep the low 8 bits, so x and y stay distinct only up to 256
            // pixels a side.
            p[2] = uint8_t(x ^ y);
        }
    // The caller gets a bare handle; the tests here put it into a Pix at once, which then owns it.
    return pix;
}

// Pixels of a pixmap, from its header on, without the spare bytes.
Bytes imageOf(HPIXMAP pix)
{
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pix, &info);
    size_t stride = size_t(GDIdibStride(info.width, int(info.bitsPerPixel)));
    const uint8_t* top = GDIlockHPIXMAP(pix);
    Bytes out;
    // Rows are gathered top first, each with its full stride, so padding at the row end is
    // compared as well: 37 pixels of 24 bits are 111 bytes of colour in a row of 112.
    for (uint32_t y = 0; y < info.height; y++)
        out.insert(out.end(), top - y * stride, top - y * stride + stride);
    return out;
}

Bytes kind5(int32_t w, int32_t h, int bpp, bool withTable = true)
{
    // The last argument 1 gives the pixmap the standard palette. Its pixels are not written here,
    // and the layout test relies on their being zero.
    Pix pix(GDIcreateHPIXMAP(w, h, uint8_t(bpp), 1));
    if (!withTable)
        return {};
    handle out;
    // This is EXPECT_TRUE because gtest's ASSERT macros only work in functions that return void;
    // after a failure the caller gets whatever out holds. The argument 0 asks for a kind 5
    // picture, 1 would give kind 10.
    EXPECT_TRUE(GDIpixmapToColorShared(pix.pix, out, 0));
    return bytesOf(out);
}

void putBe16(Bytes& b, size_t at, uint16_t v)
{
    // The high byte goes first. Nothing is checked or grown here, so the block must already reach
    // past at + 1.
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

const uint8_t grey4Png[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x04, 0x00, 0x00, 0x00, 0x00, 0x92, 0x2D, 0xBF, 0xF9, 0x00, 0x00, 0x00,
    0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xE0, 0x67, 0x68, 0x06, 0x00, 0x00, 0xB4, 0x00, 0x93, 0xA4,
    0x6E, 0x90, 0x01, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

}  // namespace

TEST(PackBits, RunsLiteralsAndTheEndByte)
{
    struct Case {
        const char* name;
        Bytes in;
        bool packs;
        Bytes packed;  // when it packs
    };
    // A control byte n above 0x80 stands for 257 - n copies, so 0x81 means 128, the longest run. A
    // 129th equal byte therefore needs a stretch of its own: control byte 0x00 for one literal
    // byte. 0x80 closes the data.
    Bytes equal128(128, 7), equal129(129, 7);
    Bytes literalTail{1, 2, 3, 3, 3, 9};
    Bytes mixed;
    // Groups of seven, four 5s and then three bytes taken from i, make runs and literals
    // alternate; the first group is 5, 5, 5, 5, 4, 5, 6. The cast wraps i from 256 on.
    for (int i = 0; i < 300; i++)
        mixed.push_back(uint8_t(i % 7 < 4 ? 5 : i));
    const Case cases[] = {
        {"128 equal bytes make one run", equal128, true, {0x81, 7, 0x80}},
        {"129 make a run and a stretch of one", equal129, true, {0x81, 7, 0x00, 7, 0x80}},
        {"data that does not shrink", {1, 2, 3, 4}, false, {}},
        {"a single byte", {9}, false, {}},
        {"nothing", {}, false, {}},
    };
    for (const auto& c : cases) {
        handle out;
        // Packing is refused when it would not save space: 1, 2, 3, 4 would take a control byte
        // and four literals, 5 bytes even before the end byte. An empty vector's data() may be
        // null, so the length has to be looked at before any byte.
        EXPECT_EQ(PICpackBits(c.in.data(), int32_t(c.in.size()), out), c.packs) << c.name;
        if (c.packs) {
            EXPECT_EQ(bytesOf(out), c.packed) << c.name;
        } else {
            EXPECT_EQ(out.length(), 0) << c.name;
        }
    }
    // Round trips, among them a row ending in three equal bytes and one other.
    for (const Bytes& in : {equal129, literalTail, mixed, Bytes{4, 4, 4, 4, 4, 4, 1, 2, 3, 3, 3, 9}}) {
        handle packed, back;
        // Input that the packer declines has no packed form, so there is nothing to decode for it.
        if (!PICpackBits(in.data(), int32_t(in.size()), packed))
            continue;
        ASSERT_TRUE(PICunpackBits(packed.data(), packed.length(), int32_t(in.size()), back));
        EXPECT_EQ(bytesOf(back), in);
    }
}

TEST(PackBits, DecodingNeverWritesOrReadsPastItsBounds)
{
    struct Case {
        const char* name;
        Bytes packed;
        int32_t expected;
        bool ok;
    };
    // The control bytes decide each case. 0x81 yields 128 bytes, so an expected length of 127 is
    // refused, not truncated. 0x05 announces 6 literals but 2 follow, and 0xFE announces 3 copies
    // of a byte that is absent. In the second case two literals already reach the expected 2, so
    // the missing 0x80 does no harm; in the last, 0x80 comes after 1 byte of 4.
    const Case cases[] = {
        {"exact", {0x81, 7, 0x80}, 128, true},
        {"stops at the expected length without an end byte", {0x01, 1, 2}, 2, true},
        {"a run beyond the expected length", {0x81, 7, 0x80}, 127, false},
        {"a literal cut short by the data's end", {0x05, 1, 2}, 6, false},
        {"a run without its byte", {0xFE}, 3, false},
        {"fewer bytes than expected", {0x00, 1, 0x80}, 4, false},
    };
    for (const auto& c : cases) {
        handle out;
        EXPECT_EQ(PICunpackBits(c.packed.data(), int32_t(c.packed.size()), c.expected, out), c.ok) << c.name;
        // Only a successful decode promises a length; what out holds after a refusal is left open.
        if (c.ok) {
            EXPECT_EQ(out.length(), c.expected) << c.name;
        }
    }
}

TEST_F(Gdi, BoundsOfEveryKindAndOfBlocksThatAreNoPictures)
{
    // The picture header takes 16 bytes, with the kind in byte 1, so 15 is the longest block that
    // cannot hold one.
    Bytes shortBlock(15, 0);
    EXPECT_TRUE(same(bounds(shortBlock), qrect{}));
    handle h;
    // The bytes of this handle are not filled in, so the refusal has to come from the length
    // alone.
    h.setSize(15);
    h.setLength(15);
    EXPECT_FALSE(GDIconvToSharedPict(h, 0, 1));

    Bytes mono(16 + 22, 0);
    mono[1] = GDIpictMono;
    putBe16(mono, 16 + 4, 2);
    putBe16(mono, 16 + 6, 5);    // top
    putBe16(mono, 16 + 10, 3);   // left
    putBe16(mono, 16 + 14, 20);  // bottom
    putBe16(mono, 16 + 18, 19);  // right
    // The stored bottom and right lie one past the last row and column, whereas a qrect names the
    // last ones: bottom 20 becomes 19 and right 19 becomes 18. The qrect order is left, top,
    // right, bottom, unlike the stored order.
    EXPECT_TRUE(same(bounds(mono), qrect{3, 5, 18, 19}));

    Bytes device(16 + 24, 0);
    device[1] = GDIpictDeviceBitmap;
    // Width 30 and height 20 are sizes, not edges, so the inclusive right and bottom come out as
    // 29 and 19.
    device[16 + 4] = 30;
    device[16 + 8] = 20;
    EXPECT_TRUE(same(bounds(device), qrect{0, 0, 29, 19}));

    Bytes meta(16 + 16, 0);
    meta[1] = GDIpictMetafile;
    meta[16 + 4] = 50;
    EXPECT_TRUE(same(bounds(meta), qrect{0, 0, 49, 95}));  // an extent of 0 counts as 96

    Bytes five = kind5(7, 4, 8);
    EXPECT_TRUE(same(bounds(five), qrect{0, 0, 6, 3}));

    // Kind 4 reads its bitmap header, after the bitmap file header when there is one; a
    // stated height of the least 32-bit value measures without overflow.
    for (bool fileHeader : {false, true}) {
        Bytes dib(16, 0);
        dib[1] = GDIpictDib;
        if (fileHeader) {
            Bytes fh(14, 0);
            // Only the two letters mark the file header. Its other fields stay zero, among them
            // the offset of the pixels, so measuring must not depend on them.
            fh[0] = 'B', fh[1] = 'M';
            dib.insert(dib.end(), fh.begin(), fh.end());
        }
        size_t at = dib.size();
        dib.resize(at + 40, 0);
        // The header states its own size, 40, a width of 9 and a height of 0xFFFFFFFB, which is -5
        // as a signed number. A negative height means the top row is stored first, and its
        // magnitude counts the rows: bottom is 5 - 1 = 4.
        dib[at] = 40, dib[at + 4] = 9, dib[at + 8] = 0xFB, dib[at + 9] = 0xFF, dib[at + 10] = 0xFF, dib[at + 11] = 0xFF;
        EXPECT_TRUE(same(bounds(dib), qrect{0, 0, 8, 4})) << fileHeader;  // a top-down bitmap of 5 rows
        // The height is now 0x80000000, or -2147483648. Its magnitude does not fit in int32_t, so
        // it must not be negated in that type; less one, it is exactly INT32_MAX.
        dib[at + 8] = 0, dib[at + 9] = 0, dib[at + 10] = 0, dib[at + 11] = 0x80;
        EXPECT_TRUE(same(bounds(dib), qrect{0, 0, 8, INT32_MAX})) << fileHeader;
    }

    // Kind 10 bounds come from the header; the PNG is not read.
    Bytes ten(16 + 40 + 3, 0xEE);
    // The 16-byte header and the 40-byte record are cleared, while the last 3 bytes keep 0xEE,
    // which is no PNG. Bounds that come out right were therefore not taken from the image.
    std::memset(ten.data(), 0, 56);
    ten[1] = GDIpictPng;
    ten[18] = 0xCC;
    // Height comes before width in the record: 12 at offset 10 gives bottom 11, and 40 at offset
    // 12 gives right 39.
    putBe16(ten, 16 + 10, 12);
    putBe16(ten, 16 + 12, 40);
    EXPECT_TRUE(same(bounds(ten), qrect{0, 0, 39, 11}));
    putBe16(ten, 16 + 10, 0);
    putBe16(ten, 16 + 12, 0);
    EXPECT_TRUE(same(bounds(ten), qrect{}));  // no size in the header and no PNG behind it

    Bytes other(40, 0);
    // The block is long enough for a header, but its kind has no bounds; the call must still
    // overwrite the starting 1, 1, 1, 1 with an empty rectangle.
    other[1] = 9;
    EXPECT_TRUE(same(bounds(other), qrect{}));
}

TEST_F(Gdi, PixmapPicturesAreWrittenInTheirStoredLayout)
{
    // A 1-bit image of width 17 needs 3 bytes a row, rounded up to 4.
    Bytes one = kind5(17, 2, 1);
    // 56 is the 16-byte header plus the 40-byte record that h points to. The test stops here if
    // they are not there, as the reads through h are unchecked.
    ASSERT_GE(one.size(), 56u);
    EXPECT_EQ(one[1], GDIpictPixmap);
    const uint8_t* h = one.data() + 16;
    EXPECT_EQ(h[2], 0xCC);
    EXPECT_EQ(h[3], 16);
    EXPECT_EQ(h[4] << 8 | h[5], 4);
    EXPECT_EQ(h[10] << 8 | h[11], 2);   // bottom = height
    EXPECT_EQ(h[12] << 8 | h[13], 17);  // right = width
    // The colour table has a head of 8 bytes and 8 bytes for each of the two colours, 24 in all.
    EXPECT_EQ(h[22] << 8 | h[23], 8 + 8 * 2);
    // Two zero rows of 4 bytes pack to a run of 8 and the end byte.
    EXPECT_EQ(h[29], 1);
    // The packed length is a 32-bit number, high byte first. Both rows are packed as one stream,
    // so a single run crosses the row boundary: 0xF9 for 257 - 249 = 8 copies, the zero byte and
    // 0x80.
    EXPECT_EQ(h[24] << 24 | h[25] << 16 | h[26] << 8 | h[27], 3);
    // The picture ends right after the packed data, with no padding, although 56 + 24 + 3 = 83 is
    // odd.
    EXPECT_EQ(one.size(), size_t(56 + 24 + 3));
    // The table holds 8-bit colours times 257.
    EXPECT_EQ(one[56 + 6] << 8 | one[56 + 7], 1);  // two colours
    // Colour 1 starts at 56 + 8 + 8 = 72. A leading word comes before its red, green and blue
    // words, so red is at 74 and blue at 78.
    EXPECT_EQ(one[56 + 8 + 8 + 2], 0x00);          // colour 1 of the standard palette is (0, 0, 128)
    // 128 * 257 is 0x8080, so both bytes of blue are 0x80; scaling by 256 would leave the low one
    // at 0.
    EXPECT_EQ(one[56 + 8 + 8 + 6], 0x80);
    EXPECT_EQ(one[56 + 8 + 8 + 7], 0x80);
}

TEST_F(Gdi, BitmapsThroughPngAndPixmapPicturesKeepEveryPixel)
{
    Pix source(pattern24(37, 11));
    handle png;
    ASSERT_TRUE(GDIpixmapToColorShared(source.pix, png, 1));
    EXPECT_EQ(png.data()[1], GDIpictPng);
    EXPECT_EQ(png.data()[18], 0xCC);
    EXPECT_FALSE(GDIisAlphaImage(png.data(), png.length()));
    Pix back(GDIHPIXMAPfromSharedPicture(png.data(), png.length()));
    // Stops before imageOf, which locks the pixmap and reads its rows without checking for null.
    ASSERT_TRUE(back.pix);
    EXPECT_EQ(imageOf(back.pix), imageOf(source.pix));

    // An 8-bit pixmap on the standard palette goes to kind 5 and back unchanged, and through kind 10.
    Pix indexed(GDIcreateHPIXMAP(33, 9, 8, 1));
    // Only the top row is written, with indices from 0 to 32 * 7 = 224, which fit in a byte
    // without wrapping.
    uint8_t* top = GDIlockHPIXMAP(indexed.pix);
    for (int i = 0; i < 33; i++)
        top[i] = uint8_t(i * 7);
    handle pict;
    ASSERT_TRUE(GDIpixmapToColorShared(indexed.pix, pict, 0));
    Pix five(GDIHPIXMAPfromSharedPicture(pict.data(), pict.length()));
    ASSERT_TRUE(five.pix);
    EXPECT_EQ(imageOf(five.pix), imageOf(indexed.pix));
    // The conversion works in place: pict now holds the kind 10 picture, and the conversions after
    // it start from that.
    ASSERT_TRUE(GDIconvToSharedPict(pict, 0, 1));
    EXPECT_EQ(pict.data()[1], GDIpictPng);
    // False also means that there was nothing to convert, so a caller cannot take it as a sign of
    // a damaged picture.
    EXPECT_FALSE(GDIconvToSharedPict(pict, 0, 1));  // already kind 10
    ASSERT_TRUE(GDIconvToSharedPict(pict, 0, 0));
    EXPECT_EQ(pict.data()[1], GDIpictPixmap);
    Pix again(GDIHPIXMAPfromSharedPicture(pict.data(), pict.length()));
    // The indices themselves must survive the way through PNG. Had the image been widened to 24
    // bits, its rows would be 100 bytes and not 36, and the comparison would fail.
    EXPECT_EQ(imageOf(again.pix), imageOf(indexed.pix));

    // A 32-bit picture keeps its alpha through kind 10.
    Pix alpha(GDIcreateHPIXMAP(2, 1, 32, 0));
    uint8_t* a = GDIlockHPIXMAP(alpha.pix);
    // Bytes 3 and 7 are the alphas of the two pixels, one half transparent and one opaque; byte 4
    // is the blue of the second.
    a[3] = 0x80;
    a[4] = 0xFF, a[7] = 0xFF;
    handle apng;
    ASSERT_TRUE(GDIpixmapToColorShared(alpha.pix, apng, 1));
    EXPECT_TRUE(GDIisAlphaImage(apng.data(), apng.length()));
    Pix aback(GDIHPIXMAPfromSharedPicture(apng.data(), apng.length()));
    EXPECT_EQ(imageOf(aback.pix), imageOf(alpha.pix));

    Bytes k5 = kind5(3, 3, 8);
    EXPECT_FALSE(GDIisAlphaImage(k5.data(), int32_t(k5.size())));
}

TEST_F(Gdi, DeviceIndependentBitmapPicturesConvertWithAndWithoutAFileHeader)
{
    Pix source(pattern24(5, 3));
    const uint8_t* base = source.pix->data();
    // A row of 5 pixels is 15 bytes, padded to 16, so the image takes 48. The pixmap's own data
    // starts with its 40-byte header, directly followed by the rows, and can be copied as one
    // bitmap.
    size_t image = size_t(GDIdibStride(5, 24)) * 3;
    for (bool fileHeader : {false, true}) {
        Bytes pict(16, 0);
        pict[1] = GDIpictDib;
        if (fileHeader) {
            Bytes fh(14, 0);
            fh[0] = 'B', fh[1] = 'M';
            // The offset of the pixels counts from the start of the file header, not of the
            // picture: 14 + 40 = 54.
            fh[10] = 14 + 40;
            pict.insert(pict.end(), fh.begin(), fh.end());
        }
        pict.insert(pict.end(), base, base + 40 + image);
        handle h;
        h.setSize(int32_t(pict.size()));
        std::memcpy(h.data(), pict.data(), pict.size());
        h.setLength(int32_t(pict.size()));
        // The handle is passed with its 16-byte picture header still in front. It must come back
        // unchanged, because the same handle is converted below.
        Pix dib(GDIreadBMP(h, fileHeader));
        ASSERT_TRUE(dib.pix) << fileHeader;
        EXPECT_EQ(imageOf(dib.pix), imageOf(source.pix));
        ASSERT_TRUE(GDIconvToSharedPict(h, 0, 1)) << fileHeader;
        Pix back(GDIHPIXMAPfromSharedPicture(h.data(), h.length()));
        EXPECT_EQ(imageOf(back.pix), imageOf(source.pix));
    }
}

TEST_F(Gdi, PngDecodingWidensSamplesAndAnswersQueries)
{
    uint32_t w = 0, h = 0, depth = 0;
    // With places for the sizes the call only answers the query, so null is the expected result
    // here and not a failure. The depth reported is that of the pixmap decoding would make.
    EXPECT_EQ(PNGreadDIB(grey4Png, sizeof grey4Png, &w, &h, &depth), nullptr);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(depth, 24u);
    // Null for all three sizes asks for the pixmap itself.
    Pix grey(PNGreadDIB(grey4Png, sizeof grey4Png, nullptr, nullptr, nullptr));
    ASSERT_TRUE(grey.pix);
    const uint8_t* top = GDIlockHPIXMAP(grey.pix);
    size_t stride = size_t(GDIdibStride(2, 24));
    const Bytes firstRow(top, top + 6), secondRow(top - stride, top - stride + 6);
    EXPECT_EQ(firstRow, (Bytes{0, 0, 0, 0xFF, 0xFF, 0xFF}));
    // A 4-bit sample is widened by repeating it: 8 becomes 0x88, which is 8 * 17, and 3 becomes
    // 0x33. A plain shift would leave full white at 0xF0.
    EXPECT_EQ(secondRow, (Bytes{0x88, 0x88, 0x88, 0x33, 0x33, 0x33}));
    // A PNG's closing chunk takes 12 bytes, so cutting 20 also damages the chunk before it.
    EXPECT_EQ(PNGreadDIB(grey4Png, sizeof grey4Png - 20, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Gdi, PicturesThatStateMoreThanTheyHoldAreRefused)
{
    Bytes good = kind5(8, 8, 8);
    auto refused = [](Bytes b) {
        Pix p(GDIHPIXMAPfromSharedPicture(b.data(), int32_t(b.size())));
        return p.pix == nullptr;
    };
    // The unchanged picture must be accepted, or the refusals below would prove nothing.
    EXPECT_FALSE(refused(good));
    struct Change {
        const char* name;
        size_t at;
        uint8_t value;
    };
    // Offsets are 16 plus the place in the record, and words have their high byte first. So 0x10
    // at 25 adds 0x100000 to the packed length, 0x7F at 22 raises the table length from 0x0808 (8
    // + 8 * 256) to 0x7F08, and 2 at 5 cuts the row bytes from 8 to 2.
    const Change changes[] = {
        {"no signature byte", 16 + 2, 0x00},
        {"bit 14 of the row bytes", 16 + 4, 0x40},
        {"a non-zero word at 14", 16 + 15, 1},
        {"planes other than 1", 16 + 19, 2},
        {"depths that differ", 16 + 21, 4},
        {"a pixel count beyond the block", 16 + 25, 0x10},
        {"a colour table beyond the block", 16 + 22, 0x7F},
        {"row bytes below the width", 16 + 5, 2},
    };
    for (const auto& c : changes) {
        // Each change starts from a fresh copy, so a refusal is due to that one byte.
        Bytes b = good;
        b[c.at] = c.value;
        EXPECT_TRUE(refused(b)) << c.name;
    }
    // The record still states the full packed length, now one byte more than the block holds.
    Bytes cut(good.begin(), good.end() - 1);
    EXPECT_TRUE(refused(cut));

    // Kind 0 rows beyond the block; kind 4 with a colour table beyond it.
    Bytes mono(16 + 22 + 4, 0);
    mono[1] = GDIpictMono;
    putBe16(mono, 16 + 4, 2);
    putBe16(mono, 16 + 14, 1);  // two rows of 2 bytes: 4 bytes, held
    EXPECT_FALSE(refused(mono));
    // One more row makes three of 2 bytes, 6 in all, against the 4 that follow the record.
    putBe16(mono, 16 + 14, 2);
    EXPECT_TRUE(refused(mono));
    Bytes dib(16 + 40, 0);
    dib[1] = GDIpictDib;
    dib[16] = 40, dib[20] = 4, dib[24] = 4, dib[28] = 1, dib[30] = 8;
    dib[48] = 0xFF;  // colours used beyond 256
    handle h;
    h.setSize(int32_t(dib.size()));
    std::memcpy(h.data(), dib.data(), dib.size());
    h.setLength(int32_t(dib.size()));
    EXPECT_EQ(GDIreadBMP(h, 0), nullptr);
    // At 8 bits, 0 colours used stands for all 256, a table of 1024 bytes, while this block ends
    // with its header.
    dib[48] = 0;  // a full 256-colour table that is not there
    std::memcpy(h.data(), dib.data(), dib.size());
    EXPECT_EQ(GDIreadBMP(h, 0), nullptr);
    EXPECT_FALSE(GDIconvToSharedPict(h, 0, 1));
    EXPECT_EQ(h.data()[1], GDIpictDib);  // left as it was
}

TEST_F(Gdi, MaskSettingsAreFixedAndTheThirdConversionChangesNothing)
{
    // Each starting value differs from the one expected, so an output that the call does not write
    // is noticed.
    uint16_t a = 0, b = 1;
    uint8_t c = 0;
    GDIpictGetMaskSettings(a, b, c);
    EXPECT_EQ(a, 0xFFFF);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 255);
    Bytes five = kind5(2, 2, 8);
    handle h;
    GDIconvToRizurUvit(five.data(), int32_t(five.size()), h);
    EXPECT_FALSE(h.hasData());
}

TEST_F(Gdi, JpegConversionModeStoresWhatTheJpegFormKeeps)
{
    // A row of 32 pixels is 96 bytes, a multiple of 4, so there is no padding and the difference
    // measured below is one of colour bytes alone.
    Pix source(pattern24(32, 16));
    handle exact, coded;
    ASSERT_TRUE(GDIpixmapToColorShared(source.pix, exact, 1));
    // The mode outlasts the call. It is switched off again before the result is asserted, since a
    // failing ASSERT leaves the test at once and would leave later tests in JPEG mode.
    GDIsetJpegConversion(true);
    bool ok = GDIpixmapToColorShared(source.pix, coded, 1);
    GDIsetJpegConversion(false);
    ASSERT_TRUE(ok);
    EXPECT_EQ(coded.data()[1], GDIpictPng);
    Pix a(GDIHPIXMAPfromSharedPicture(exact.data(), exact.length()));
    Pix b(GDIHPIXMAPfromSharedPicture(coded.data(), coded.length()));
    ASSERT_TRUE(a.pix && b.pix);
    Bytes x = imageOf(a.pix), y = imageOf(b.pix);
    ASSERT_EQ(x.size(), y.size());
    // Some difference is required: identical pixels would mean that the mode had no effect.
    EXPECT_NE(x, y);
    int worst = 0;
    for (size_t i = 0; i < x.size(); i++)
        worst = std::max(worst, std::abs(int(x[i]) - int(y[i])));
    EXPECT_LE(worst, 40);
}

// A 16-bit bitmap picture is stored as a 16-bit colour pixmap picture without a colour table,
// and read, drawn and turned into a PNG picture with its colours.
TEST_F(Gdi, SixteenBitBitmapsAreStoredAsSixteenBitPixmapPictures)
{
    // Each colour has 5 bits, with red at bits 10 to 14, green at 5 to 9 and blue at 0 to 4; bit
    // 15 is clear even in white.
    constexpr uint16_t red = 0x7C00, green = 0x03E0, blue = 0x001F, white = 0x7FFF;
    const uint16_t pixels[2][3] = {{red, green, blue}, {white, red, blue}};  // top row first
    GDIdibHeader h;
    h.width = 3;
    h.height = 2;
    h.bitsPerPixel = 16;
    const size_t stride = size_t(GDIdibStride(3, 16));
    Bytes pict(16 + 40 + stride * 2, 0);
    pict[1] = GDIpictDib;
    GDIwriteDibHeader(h, pict.data() + 16);
    for (int y = 0; y < 2; y++)  // stored bottom row first
        for (int x = 0; x < 3; x++) {
            // A row is 6 bytes padded to 8. The top row, y = 0, goes to 16 + 40 + 8 = 64 and the
            // bottom row to 56; each pixel is stored low byte first.
            uint8_t* p = pict.data() + 16 + 40 + size_t(1 - y) * stride + 2 * size_t(x);
            p[0] = uint8_t(pixels[y][x]);
            p[1] = uint8_t(pixels[y][x] >> 8);
        }
    handle picture;
    picture.setSize(int32_t(pict.size()));
    std::memcpy(picture.data(), pict.data(), pict.size());
    picture.setLength(int32_t(pict.size()));
    ASSERT_TRUE(GDIconvToSharedPict(picture, 0, 0));
    // A copy is kept because picture itself is converted again, in place, at the end.
    Bytes stored = bytesOf(picture);
    ASSERT_EQ(GDIpictKind(stored.data(), int32_t(stored.size())), GDIpictPixmap);
    const uint8_t* head = stored.data() + 16;
    EXPECT_EQ(BYTEgetShortBE(head + 16), 16);
    EXPECT_EQ(BYTEgetShortBE(head + 20), 16);
    EXPECT_EQ(BYTEgetShortBE(head + 22), 0) << "no colour table";
    // Three pixels of 2 bytes make 6, already even, where a bitmap row would take 8. The mask
    // drops the two top bits, which are not part of the count.
    EXPECT_EQ(BYTEgetShortBE(head + 4) & 0x3FFF, 6) << "two bytes a pixel, rounded to even";
    EXPECT_TRUE(same(bounds(stored), qrect{0, 0, 2, 1}));

    Pix back(GDIpixmapPictureToDib(stored.data(), int32_t(stored.size())));
    ASSERT_TRUE(back.pix);
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(back.pix, &info);
    EXPECT_EQ(info.bitsPerPixel, 16u);
    EXPECT_EQ(info.colors, 0u);
    const uint8_t* top = GDIlockHPIXMAP(back.pix);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) {
            const uint8_t* p = top - ptrdiff_t(y) * ptrdiff_t(stride) + 2 * x;
            EXPECT_EQ(uint16_t(p[0] | p[1] << 8), pixels[y][x]) << x << "," << y;
        }

    gditest::Canvas c(3, 2);
    qrect r{0, 0, 2, 1};
    GDIdrawPicture(c.get(), stored.data(), int32_t(stored.size()), 0, &r, 0, 1);
    // A full 5-bit channel, 31, has to come out as 255; shifting it left by 3 would give only 248.
    EXPECT_EQ(c.px(0, 0), os::rgb(255, 0, 0));
    EXPECT_EQ(c.px(1, 0), os::rgb(0, 255, 0));
    EXPECT_EQ(c.px(2, 1), os::rgb(0, 0, 255));

    ASSERT_TRUE(GDIconvToSharedPict(picture, 0, 1));
    Pix png(GDIHPIXMAPfromSharedPicture(picture.data(), picture.length()));
    ASSERT_TRUE(png.pix);
    const uint8_t* first = GDIlockHPIXMAP(png.pix);
    EXPECT_EQ(first[0], 0);  // blue, green, red of the red pixel
    EXPECT_EQ(first[2], 255);
}
