// The GIF reader: the wrapper, the frames a file gives, the decoder against the writer's codes,
// interlacing, control blocks, and damaged or oversized files, which must end in an error and
// never read past the data.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "webcomponents/gif/gifread.h"
#include "webcomponents/tests/gifwriter.h"

namespace {

using giftest::image;

std::vector<uint8_t> wrapped(std::vector<uint8_t> raw)
{
    EXPECT_TRUE(GIFwrap(raw));
    return raw;
}

GIFpicture parse(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> data = wrapped(raw);
    return GIFparse(data.data(), data.size());
}

std::vector<uint8_t> rowsOf(const GIFimage& im)
{
    return std::vector<uint8_t>(im.pixels.begin(), im.pixels.begin() + long(im.width) * im.height);
}

TEST(GifWrapper, RawDataIsWrappedAndOnlyTheWrapperOrTheSignatureIsAccepted)
{
    const std::vector<uint8_t> raw = giftest::file(1, 1, giftest::fourColours(), {image{.pixels = {1}}});
    std::vector<uint8_t> data = raw;
    ASSERT_TRUE(GIFwrap(data));
    ASSERT_EQ(data.size(), raw.size() + 24);
    const uint8_t head[4] = {0, 9, 0x41, 0x41};
    EXPECT_EQ(std::memcmp(data.data(), head, 4), 0);
    EXPECT_EQ(std::string(data.begin() + 4, data.begin() + 16), std::string(12, '\0'));
    EXPECT_EQ(std::string(data.begin() + 16, data.begin() + 24), "ZARVOGIF");
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), data.begin() + 24));

    // Wrapped data stays as it is; data that is neither is refused unchanged.
    std::vector<uint8_t> again = data;
    EXPECT_TRUE(GIFwrap(again));
    EXPECT_EQ(again, data);
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"empty", {}},
        {"another signature", {'G', 'I', 'F', '9', '0', 'a', 0, 0}},
        {"a short header", std::vector<uint8_t>(data.begin(), data.begin() + 23)},
        {"a wrong tag", [&] {
             auto b = data;
             b[23] = 'X';
             return b;
         }()},
        {"a wrong second byte", [&] {
             auto b = data;
             b[1] = 8;
             return b;
         }()},
    };
    for (auto& r : refused) {
        std::vector<uint8_t> b = r.bytes;
        EXPECT_FALSE(GIFwrap(b)) << r.what;
        EXPECT_EQ(b, r.bytes) << r.what;
    }
    // Wrapped data whose file lacks the signature parses to nothing.
    std::vector<uint8_t> noSignature = data;
    noSignature[24] = 'J';
    EXPECT_EQ(GIFparse(noSignature.data(), noSignature.size()).error, GIFnoSignature);
    EXPECT_EQ(GIFparse(raw.data(), raw.size()).error, GIFnotWrapped);
}

TEST(GifDecoder, FramesHoldThePixelsTheWriterEncoded)
{
    std::mt19937 random(7);
    struct {
        int width, height, minimum;
        int colours;  // distinct values; few make long runs, many fill the code table
    } cases[] = {{1, 1, 2, 2}, {3, 3, 2, 4}, {17, 5, 3, 8}, {64, 64, 8, 256}, {200, 150, 8, 256}, {120, 90, 2, 1},
                 {33, 33, 11, 2048}};
    for (const auto& c : cases) {
        image im;
        im.width = c.width;
        im.height = c.height;
        im.minimum = c.minimum;
        for (int i = 0; i < c.width * c.height; ++i)
            im.pixels.push_back(uint8_t(c.colours == 1 ? 0 : int(random() % unsigned(c.colours)) & 0xFF));
        if (c.minimum == 11)  // indexes above 255 do not fit a byte: keep them low
            for (auto& p : im.pixels)
                p &= 0x7F;
        GIFpicture pic = parse(giftest::file(c.width, c.height, {}, {im}));
        ASSERT_EQ(pic.error, GIFok) << c.width << "x" << c.height;
        ASSERT_EQ(pic.frames.size(), 1u);
        const GIFframe& f = pic.frames[0];
        EXPECT_EQ(f.image.pixels.size(), size_t(c.width) * (c.height + 1));
        EXPECT_EQ(rowsOf(f.image), im.pixels) << c.width << "x" << c.height << " min " << c.minimum;
    }
}

TEST(GifDecoder, AnInterlacedImageFillsItsRowsInFourPasses)
{
    image im;
    im.width = 3;
    im.height = 10;
    im.interlaced = true;
    im.minimum = 4;
    for (int row = 0; row < 10; ++row)
        for (int x = 0; x < 3; ++x)
            im.pixels.push_back(uint8_t(row));  // the stream's n-th row carries n
    GIFpicture pic = parse(giftest::file(3, 10, {}, {im}));
    ASSERT_EQ(pic.frames.size(), 1u);
    const int filledBy[10] = {0, 5, 3, 6, 2, 7, 4, 8, 1, 9};  // rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(pic.frames[0].image.pixels[size_t(row) * 3], filledBy[row]) << "row " << row;
}

TEST(GifDecoder, LeadingClearCodesAreSkippedAndCodesThatEndEarlyLeaveZeros)
{
    image im;
    im.width = 4;
    im.height = 2;
    im.pixels = {1, 2, 3, 1, 2, 3, 1, 2};
    im.codeBytes = giftest::lzw(im.pixels, 2, 5);
    GIFpicture pic = parse(giftest::file(4, 2, {}, {im}));
    ASSERT_EQ(pic.frames.size(), 1u);
    EXPECT_EQ(rowsOf(pic.frames[0].image), im.pixels);

    // Three literal codes and then nothing: the other five pixels stay 0.
    im.codeBytes = giftest::codes({4, 3, 2, 1}, 3);
    pic = parse(giftest::file(4, 2, {}, {im}));
    ASSERT_EQ(pic.frames.size(), 1u);
    EXPECT_EQ(rowsOf(pic.frames[0].image), (std::vector<uint8_t>{3, 2, 1, 0, 0, 0, 0, 0}));
}

TEST(GifDecoder, CodesThatLieEndTheImageWhereTheyStand)
{
    struct {
        const char* what;
        int minimum;
        std::vector<uint8_t> codeBytes;
        std::vector<uint8_t> expected;
    } cases[] = {
        // 6 is no single character: the image has no first pixel.
        {"a first code past the characters", 2, giftest::codes({4, 6, 1, 1}, 3), {0, 0, 0, 0}},
        // 7 lies beyond the next free code (6): taken like the code being defined, it gives 1, 1;
        // then 7 again has the old code 7, which no entry defines: the chain is refused.
        {"a code far beyond the table", 2, giftest::codes({4, 1, 7, 7, 1}, 3), {1, 1, 1, 0}},
        // The end code mid-image.
        {"an early end code", 2, giftest::codes({4, 2, 5, 1}, 3), {2, 0, 0, 0}},
        // Minimum code sizes outside 1 to 11 decode nothing.
        {"a minimum code size of 12", 12, giftest::codes({1, 1, 1}, 13), {0, 0, 0, 0}},
        {"a minimum code size of 0", 0, giftest::codes({1, 1, 1}, 1), {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        image im;
        im.width = 2;
        im.height = 2;
        im.minimum = c.minimum;
        im.codeBytes = c.codeBytes;
        GIFpicture pic = parse(giftest::file(2, 2, {}, {im}));
        ASSERT_EQ(pic.frames.size(), 1u) << c.what;
        EXPECT_EQ(rowsOf(pic.frames[0].image), c.expected) << c.what;
    }
}

TEST(GifParser, TablesAndControlBlocksGoToTheFramesTheyBelongTo)
{
    image first;
    first.width = first.height = 2;
    first.pixels = {0, 1, 2, 3};
    first.controls = {{0x04, 10, 0, 3}, {0x09, 0x2C, 0x01, 2}};  // the second one counts
    image second = first;
    second.controls = {};
    second.localTable = {10, 20, 30, 40, 50, 60};
    image third = first;
    third.controls = {{}, {0x01}};  // an empty block, then a short one: what it lacks reads 0
    GIFpicture pic = parse(giftest::file(2, 2, giftest::fourColours(), {first, second, third}));
    ASSERT_EQ(pic.error, GIFok);
    ASSERT_EQ(pic.frames.size(), 3u);
    const GIFframe& a = pic.frames[0];
    ASSERT_TRUE(a.control);
    EXPECT_EQ(a.control->disposal(), 2);
    EXPECT_TRUE(a.control->transparent());
    EXPECT_EQ(a.control->delay(), 300);
    EXPECT_EQ(a.control->transparentIndex(), 2);
    EXPECT_EQ(a.colourCount, 4);
    // Blue, green, red, 0: entry 1 is red.
    EXPECT_EQ(std::vector<uint8_t>(a.colours.begin() + 4, a.colours.begin() + 8), (std::vector<uint8_t>{0, 0, 255, 0}));
    const GIFframe& b = pic.frames[1];
    EXPECT_FALSE(b.control);
    EXPECT_EQ(b.colourCount, 2);
    EXPECT_EQ(b.colours, (std::vector<uint8_t>{30, 20, 10, 0, 60, 50, 40, 0}));
    const GIFframe& c = pic.frames[2];
    EXPECT_TRUE(c.colours.empty());  // it keeps the table of the frame before
    ASSERT_TRUE(c.control);
    EXPECT_EQ(c.control->bytes, (std::array<uint8_t, 4>{1, 0, 0, 0}));
}

TEST(GifParser, FramesMoveByTheDifferenceToTheLargestWhenTheFirstIsSmaller)
{
    image small{.left = 1, .top = 2, .width = 2, .height = 2, .pixels = {1, 1, 1, 1}};
    image big{.left = 0, .top = 0, .width = 5, .height = 3, .pixels = std::vector<uint8_t>(15, 2)};
    GIFpicture pic = parse(giftest::file(5, 3, {}, {small, big}));
    ASSERT_EQ(pic.frames.size(), 2u);
    EXPECT_EQ(pic.largestWidth, 5);
    EXPECT_EQ(pic.largestHeight, 3);
    EXPECT_EQ(pic.frames[0].left, 1 + 3);
    EXPECT_EQ(pic.frames[0].top, 2 + 1);
    EXPECT_EQ(pic.frames[1].left, 0);
    EXPECT_EQ(pic.frames[1].top, 0);
    // A first frame of the largest size moves nothing.
    pic = parse(giftest::file(5, 3, {}, {big, small}));
    EXPECT_EQ(pic.frames[1].left, 1);
    EXPECT_EQ(pic.frames[1].top, 2);
}

TEST(GifParser, EveryCutOfAFileEndsInFramesOfTheirOwnSizeOrAnError)
{
    image a{.width = 7, .height = 5, .interlaced = true, .minimum = 3};
    for (int i = 0; i < 35; ++i)
        a.pixels.push_back(uint8_t(i % 6));
    a.controls = {{0x05, 3, 0, 1}};
    image b{.left = 1, .top = 1, .width = 3, .height = 3, .pixels = std::vector<uint8_t>(9, 1)};
    b.localTable = giftest::fourColours();
    const std::vector<uint8_t> whole = wrapped(giftest::file(7, 5, giftest::fourColours(), {a, b}));
    ASSERT_EQ(GIFparse(whole.data(), whole.size()).frames.size(), 2u);
    for (size_t n = 0; n < whole.size(); ++n) {
        // A copy of exactly n bytes, so that the address checker sees any read past it.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        GIFpicture pic = GIFparse(cut.data(), cut.size());
        if (pic.frames.empty())
            EXPECT_NE(pic.error, GIFok) << n;
        for (const GIFframe& f : pic.frames)
            EXPECT_EQ(f.image.pixels.size(), size_t(f.width) * (f.height + 1)) << n;
    }
}

TEST(GifParser, PicturesBeyondTheLimitsAreRefusedBeforeTheyAreMade)
{
    image huge{.width = 65535, .height = 65535, .codeBytes = giftest::codes({4, 5}, 3)};
    GIFpicture pic = parse(giftest::file(65535, 65535, {}, {huge}));
    EXPECT_EQ(pic.error, GIFtooLarge);
    EXPECT_TRUE(pic.frames.empty());

    // Many frames of a size that passes alone stop at the total.
    image large{.width = 4000, .height = 3999, .codeBytes = giftest::codes({4, 5}, 3)};
    pic = parse(giftest::file(4000, 4000, {}, std::vector<image>(6, large)));
    EXPECT_EQ(pic.error, GIFtooLarge);
    EXPECT_EQ(pic.frames.size(), 4u);

    // A screen and a table but no image: nothing.
    pic = parse(giftest::file(4, 4, giftest::fourColours(), {}));
    EXPECT_EQ(pic.error, GIFnoImage);
    EXPECT_TRUE(pic.frames.empty());
}

}  // namespace
