// PNG coding: decoding every kind of PNG to blue-green-red rows, encoding,
// bottom-up rows, and damaged input.
#include "os/png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "os/surface.h"

namespace {
std::vector<uint8_t> readFile(const std::string& name)
{
    std::ifstream in(std::string(ZV_TEST_DATA) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string tempDir()
{
    const char* t = std::getenv("ZV_TEST_TMP");
    std::string d = t ? t : "/tmp";
    std::string cmd = "mkdir -p '" + d + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return d;
}
}  // namespace

TEST(Png, DecodesEveryKindToFullSamples)
{
    struct Case {
        const char* file;
        uint32_t w, h;
        bool palette, alpha, trns;
        std::vector<uint8_t> bgra;  // decoded as 32 bits per pixel
        std::vector<uint8_t> bgr;   // decoded as 24 bits per pixel (rows padded by the stride below)
    } cases[] = {
        // 4-bit grey widens to 8 bits and to three equal samples.
        {"grey4.png",
         3,
         2,
         false,
         false,
         false,
         {0,   0,   0,   255, 0x55, 0x55, 0x55, 255, 255, 255, 255, 255,
          255, 255, 255, 255, 0xAA, 0xAA, 0xAA, 255, 0,   0,   0,   255},
         {0, 0, 0, 0x55, 0x55, 0x55, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0xAA, 0xAA, 0xAA, 0, 0, 0, 0, 0, 0}},
        // A 2-bit palette with a transparent entry: alpha only when asked for 32 bits.
        {"palette2.png",
         4,
         1,
         true,
         false,
         true,
         {0, 0, 255, 0, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255},
         {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}},
        // 16-bit samples keep their high byte (no gamma change).
        {"rgba16.png",
         2,
         1,
         false,
         true,
         false,
         {0x9A, 0x56, 0x12, 255, 255, 255, 255, 0x80},
         {0x9A, 0x56, 0x12, 255, 255, 255, 0, 0}},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> bytes = readFile(k.file);
        os::PngInfo info;
        ASSERT_EQ(os::pngInfo(bytes.data(), bytes.size(), info), os::PngOk) << k.file;
        EXPECT_EQ(info.width, k.w);
        EXPECT_EQ(info.height, k.h);
        EXPECT_EQ(info.palette, k.palette) << k.file;
        EXPECT_EQ(info.alphaChannel, k.alpha) << k.file;
        EXPECT_EQ(info.transparency, k.trns) << k.file;
        std::vector<uint8_t> out(k.w * k.h * 4, 0);
        ASSERT_EQ(os::pngDecode(bytes.data(), bytes.size(), os::PngBgra32, out.data(), int32_t(k.w * 4)), os::PngOk);
        EXPECT_EQ(out, k.bgra) << k.file;
        int32_t stride = int32_t((k.w * 3 + 3) / 4 * 4);
        std::vector<uint8_t> out3(size_t(stride) * k.h, 0);
        ASSERT_EQ(os::pngDecode(bytes.data(), bytes.size(), os::PngBgr24, out3.data(), stride), os::PngOk);
        EXPECT_EQ(out3, k.bgr) << k.file;
    }
}

TEST(Png, EncodeRoundTripsAndBottomUpRows)
{
    // Two rows, stored bottom row first (negative stride), with alpha.
    const uint8_t rows[2][8] = {{1, 2, 3, 4, 5, 6, 7, 8},           // bottom row in memory first
                                {10, 20, 30, 255, 40, 50, 60, 0}};  // top row
    std::vector<uint8_t> png;
    ASSERT_EQ(os::pngEncode(2, 2, os::PngBgra32, &rows[0][0], -8, nullptr, png), os::PngOk);
    std::vector<uint8_t> top(16);
    ASSERT_EQ(os::pngDecode(png.data(), png.size(), os::PngBgra32, top.data(), 8), os::PngOk);
    EXPECT_EQ(std::vector<uint8_t>(top.begin(), top.begin() + 8), std::vector<uint8_t>(rows[1], rows[1] + 8));
    std::vector<uint8_t> bottomUp(16);
    ASSERT_EQ(os::pngDecode(png.data(), png.size(), os::PngBgra32, bottomUp.data(), -8), os::PngOk);
    EXPECT_EQ(bottomUp, std::vector<uint8_t>(&rows[0][0], &rows[0][0] + 16));

    // A palette image writes the table and reads back as colours.
    uint8_t table[256 * 4] = {};
    table[4 * 1 + 2] = 200;  // entry 1: red 200
    table[4 * 2 + 0] = 100;  // entry 2: blue 100
    const uint8_t idx[4] = {1, 2, 0, 0};
    ASSERT_EQ(os::pngEncode(2, 1, os::PngPalette8, idx, 4, table, png), os::PngOk);
    os::PngInfo info;
    ASSERT_EQ(os::pngInfo(png.data(), png.size(), info), os::PngOk);
    EXPECT_TRUE(info.palette);
    std::vector<uint8_t> bgr(8);
    ASSERT_EQ(os::pngDecode(png.data(), png.size(), os::PngBgr24, bgr.data(), 8), os::PngOk);
    EXPECT_EQ(bgr, (std::vector<uint8_t>{0, 0, 200, 100, 0, 0, 0, 0}));

    // Bad arguments are refused before anything is written.
    EXPECT_EQ(os::pngEncode(0, 1, os::PngBgr24, idx, 4, nullptr, png), os::PngBadArgs);
    EXPECT_TRUE(png.empty());
    EXPECT_EQ(os::pngEncode(2, 1, os::PngPalette8, idx, 4, nullptr, png), os::PngBadArgs);
    EXPECT_EQ(os::pngEncode(2, 1, os::PngBgr24, idx, 4, nullptr, png), os::PngBadArgs);  // stride too short
}

TEST(Png, DamagedInputGivesErrors)
{
    std::vector<uint8_t> good = readFile("grey4.png");
    std::vector<uint8_t> out(64);
    os::PngInfo info;
    EXPECT_EQ(os::pngInfo(good.data(), 10, info), os::PngNotPng);
    const uint8_t text[] = "not a picture at all, just some text bytes";
    EXPECT_EQ(os::pngDecode(text, sizeof text, os::PngBgr24, out.data(), 12), os::PngNotPng);
    // Cut short inside the image data.
    EXPECT_EQ(os::pngDecode(good.data(), good.size() - 20, os::PngBgr24, out.data(), 12), os::PngBadData);
    // A damaged checksum of the header.
    std::vector<uint8_t> bad = good;
    bad[29] ^= 0xFF;
    EXPECT_EQ(os::pngDecode(bad.data(), bad.size(), os::PngBgr24, out.data(), 12), os::PngBadData);
    // A zero width in the header.
    bad = good;
    bad[16] = bad[17] = bad[18] = bad[19] = 0;
    EXPECT_EQ(os::pngInfo(bad.data(), bad.size(), info), os::PngBadData);
    EXPECT_EQ(os::Surface::decodePng(bad.data(), bad.size()), nullptr);
}

TEST(Png, InterlacedPicturesDecodeWhole)
{
    // 5 x 3 RGB, Adam7: pixel (x, y) is red 50x, green 100y, blue 10(x + 5y).
    std::vector<uint8_t> bytes = readFile("interlaced.png");
    for (int32_t stride : {15, -15}) {
        std::vector<uint8_t> out(45, 0xEE);
        ASSERT_EQ(os::pngDecode(bytes.data(), bytes.size(), os::PngBgr24, out.data(), stride), os::PngOk);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++) {
                const uint8_t* p = out.data() + (stride > 0 ? y : 2 - y) * 15 + x * 3;
                EXPECT_EQ(p[0], 10 * (x + 5 * y)) << x << "," << y;
                EXPECT_EQ(p[1], 100 * y) << x << "," << y;
                EXPECT_EQ(p[2], 50 * x) << x << "," << y;
            }
    }
}

// A 33-byte header announcing 1 x 2^28 pixels: refused before a surface or a
// row table is allocated for it, though its size can still be read.
TEST(Png, HugePicturesAreRefusedBeforeAllocating)
{
    const uint8_t tall[33] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00,
                              0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x10, 0x00,
                              0x00, 0x00, 0x08, 0x06, 0x00, 0x00, 0x00, 0x78, 0x89, 0x55, 0x5D};
    struct Size {
        uint32_t w, h;
    };
    for (Size z : {Size{1, 1u << 28}, Size{8193, 8192}, Size{1u << 20, 65}, Size{65536, 65536}}) {
        std::vector<uint8_t> bytes(tall, tall + 33);
        for (int i = 0; i < 4; i++) {
            bytes[16 + i] = uint8_t(z.w >> (24 - 8 * i));
            bytes[20 + i] = uint8_t(z.h >> (24 - 8 * i));
        }
        os::PngInfo info;
        ASSERT_EQ(os::pngInfo(bytes.data(), bytes.size(), info), os::PngOk);
        EXPECT_EQ(info.width, z.w);
        EXPECT_EQ(info.height, z.h);
        std::vector<uint8_t> row(size_t(z.w) * 4);  // room for one row: nothing more may be written
        EXPECT_EQ(os::pngDecode(bytes.data(), bytes.size(), os::PngBgra32, row.data(), int32_t(row.size())),
                  os::PngTooLarge)
            << z.w << " x " << z.h;
        EXPECT_EQ(os::Surface::decodePng(bytes.data(), bytes.size()), nullptr);
    }
}

TEST(Png, SurfacesSaveAndLoad)
{
    os::Surface s(3, 2, 32, os::kWhitePixel);
    s.set(1, 0, 0xFF102030);
    s.set(2, 1, 0xFF000000);
    std::string path = tempDir() + "/surface.png";
    ASSERT_EQ(s.savePng(path), os::PngOk);
    auto back = os::Surface::loadPng(path);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->hasAlpha());
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(back->get(x, y), s.get(x, y)) << x << "," << y;
    // A surface with alpha keeps it.
    s.setHasAlpha(true);
    s.set(0, 0, 0x80FF0000);
    ASSERT_EQ(s.savePng(path), os::PngOk);
    back = os::Surface::loadPng(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->hasAlpha());
    EXPECT_EQ(back->get(0, 0), 0x80FF0000u);
    EXPECT_EQ(s.savePng("/nonexistent-dir/x.png"), os::PngFileError);
    EXPECT_EQ(os::Surface::loadPng("/nonexistent-dir/x.png"), nullptr);
}
