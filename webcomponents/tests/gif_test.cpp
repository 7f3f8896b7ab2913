// The gif component over the host: the data it takes, keeps and hands back in the wrapped form,
// the picture it paints, the frames its timer shows, transparency and drawing into a device
// context.
#include "webcomponents/tests/gifwriter.h"
#include "webcomponents/tests/hostfixture.h"

#include "os/timer.h"

namespace {

using giftest::image;
using webtest::memoryCanvas;
using webtest::WebHost;

constexpr uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, yellow = 0x00FFFF;

struct drawRecord {
    void* dc;
    uint8_t flag;
    int32_t left, top, right, bottom;
} __attribute__((packed));

// A frame of one colour index, with a control block of that delay (hundredths) and packed byte.
image solid(int width, int height, uint8_t index, int delay = -1, uint8_t packed = 0, uint8_t transparentIndex = 0)
{
    image im{.width = width, .height = height, .pixels = std::vector<uint8_t>(size_t(width) * height, index)};
    if (delay >= 0)
        im.controls = {{packed, uint8_t(delay & 0xFF), uint8_t(delay >> 8), transparentIndex}};
    return im;
}

class Gif : public WebHost {
protected:
    void SetUp() override
    {
        WebHost::SetUp();
        lib = load("gif");
        field = place(lib, qrect{0, 0, 99, 59});
        ASSERT_TRUE(field->instance);
    }
    int32_t setData(const std::vector<uint8_t>& bytes)
    {
        auto* v = new fldval;
        v->setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
        return field->instance->send(eECOmessSetData, 0, 0, {{1, v}});
    }
    int32_t compare(const std::vector<uint8_t>& bytes)
    {
        auto* v = new fldval;
        v->setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
        return field->instance->send(eECOmessCompareData, 0, 0, {{1, v}});
    }
    int32_t dataSize()
    {
        int32_t size = -1;
        int32_t answer = field->instance->send(eECOmessGetDataSize, 0, reinterpret_cast<intptr_t>(&size));
        return answer ? size : -1;
    }
    uint32_t at(int32_t x, int32_t y) { return pixel(field->fieldWindow, x, y); }
    extcomplib* lib = nullptr;
    extcompfld* field = nullptr;
};

TEST_F(Gif, RawDataIsKeptWrappedAndAnythingElseIsRefused)
{
    const std::vector<uint8_t> raw = giftest::file(2, 2, giftest::fourColours(), {solid(2, 2, 1)});
    EXPECT_EQ(setData(raw), 1);
    EXPECT_EQ(dataSize(), int32_t(raw.size()) + 24);
    fldval got;
    bool gotValue = false;
    EXPECT_EQ(field->instance->send(eECOmessGetData, 0, 0, {}, &got, &gotValue), 1);
    ASSERT_TRUE(gotValue);
    EXPECT_EQ(got.type(), fftPicture);
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    got.getRaw(bytes, length);
    ASSERT_EQ(length, int32_t(raw.size()) + 24);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes) + 16, 8), "ZARVOGIF");
    std::vector<uint8_t> wrapped(bytes, bytes + length);
    EXPECT_EQ(compare(wrapped), 1);
    EXPECT_EQ(compare(raw), 2);

    EXPECT_EQ(setData({'P', 'N', 'G', 0, 1, 2}), 0);
    EXPECT_EQ(dataSize(), -1);
    EXPECT_EQ(compare(wrapped), 0);
    EXPECT_EQ(field->instance->send(eECOmessGetData, 0, 0), 0);
}

TEST_F(Gif, ThePictureIsPaintedAtTheTopLeftOrAlignedInTheField)
{
    image im{.width = 2, .height = 2, .pixels = {1, 2, 3, 0}};
    ASSERT_EQ(setData(giftest::file(2, 2, giftest::fourColours(), {im})), 1);
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(1, 0), green);
    EXPECT_EQ(at(0, 1), blue);
    EXPECT_EQ(get(field, 8).second, 2);
    assign(field, 3, 1);  // $center
    EXPECT_EQ(get(field, 11).second, 17);
    EXPECT_EQ(at(49, 29), red);
    EXPECT_EQ(at(50, 30), 0x000000u);
    EXPECT_EQ(at(0, 0) == red, false);
    // A single frame needs no timer.
    EXPECT_FALSE(os::timerKill(field->fieldWindow, 100));
}

TEST_F(Gif, TheImageSizeIsTheFirstFramesAndCannotBeAssigned)
{
    ASSERT_EQ(setData(giftest::file(9, 7, giftest::fourColours(), {solid(3, 2, 1, 0), solid(9, 7, 2, 0)})), 1);
    EXPECT_EQ(get(field, 8).second, 3);
    EXPECT_EQ(get(field, 9).second, 2);
    EXPECT_EQ(canAssign(field, 8), 0);
    EXPECT_EQ(canAssign(field, 9), 0);
    EXPECT_EQ(canAssign(field, 4), 1);
}

TEST_F(Gif, TheTimerShowsFramesOfNoDelayAtEachTickAndWaitsForALongDelay)
{
    // Red and green without delay, then blue for ten seconds.
    ASSERT_EQ(setData(giftest::file(4, 4, giftest::fourColours(),
                                    {solid(4, 4, 1, 0), solid(4, 4, 2, 0), solid(4, 4, 3, 1000)})),
              1);
    EXPECT_EQ(at(0, 0), red);
    send(field, 275, 100);
    EXPECT_EQ(at(0, 0), green);
    send(field, 275, 100);
    EXPECT_EQ(at(0, 0), blue);
    send(field, 275, 100);
    send(field, 275, 7);  // another timer is not the frames'
    EXPECT_EQ(at(0, 0), blue);
    // With several frames the picture loses its last column and row.
    EXPECT_NE(at(3, 3), blue);
    EXPECT_TRUE(os::timerKill(field->fieldWindow, 100));
}

TEST_F(Gif, TransparentPixelsShowTheBackColour)
{
    assign(field, 1, int32_t(yellow));
    image im{.width = 2, .height = 1, .pixels = {0, 1}};
    im.controls = {{0x01, 0, 0, 0}};  // transparent index 0, disposal 0
    ASSERT_EQ(setData(giftest::file(2, 1, giftest::fourColours(), {im})), 1);
    EXPECT_EQ(at(0, 0), yellow);
    EXPECT_EQ(at(1, 0), red);
    EXPECT_EQ(at(5, 5), yellow);  // the rest of the field is the back colour too

    // A transparent frame that is not to be disposed makes the field transparent: the back
    // colour cannot be assigned while it shows.
    im.controls = {{0x05, 0, 0, 0}};
    ASSERT_EQ(setData(giftest::file(2, 1, giftest::fourColours(), {im})), 1);
    EXPECT_EQ(WNDgetWindowLong(field->fieldWindow, -20) & 0x20000, 0x20000u);
    EXPECT_EQ(assign(field, 1, int32_t(blue)), 1);
    EXPECT_EQ(get(field, 1).second, int32_t(yellow));
}

TEST_F(Gif, ItDrawsItsFirstFrameIntoAGivenDeviceContext)
{
    ASSERT_EQ(setData(giftest::file(3, 3, giftest::fourColours(), {solid(3, 3, 2)})), 1);
    memoryCanvas canvas(30, 30);
    drawRecord record{canvas.dc, 0, 10, 10, 19, 19};
    EXPECT_EQ(send(field, eECOmessDrawToDC, 0, reinterpret_cast<intptr_t>(&record)), 1);
    EXPECT_EQ(canvas.at(10, 10), green);
    EXPECT_EQ(canvas.at(12, 12), green);
    EXPECT_EQ(canvas.at(13, 13), 0xFFFFFFu & GDIgetRealColor(0x80000033));
    EXPECT_EQ(canvas.at(9, 9), 0xFFFFFFu);
    // The window still shows its own picture.
    EXPECT_EQ(at(0, 0), green);
    EXPECT_EQ(send(field, eECOmessPrintMode), 1);  // it can draw into a device context
}

TEST_F(Gif, DisposalTwoClearsTheFrameToTheBackColourBeforeTheNext)
{
    assign(field, 1, int32_t(yellow));
    for (uint8_t packed : {uint8_t(0x08), uint8_t(0x00)}) {  // disposal 2, then none
        // A red 6 x 6 frame, then a green 2 x 2 one in its corner that stays ten seconds.
        ASSERT_EQ(setData(giftest::file(6, 6, giftest::fourColours(), {solid(6, 6, 1, 0, packed), solid(2, 2, 2, 1000)})), 1);
        EXPECT_EQ(at(3, 3), red);
        send(field, 275, 100);
        EXPECT_EQ(at(0, 0), green);
        EXPECT_EQ(at(3, 3), packed == 0x08 ? yellow : red) << int(packed);
    }
}

TEST_F(Gif, InHostTimedModeItDrawsItsPictureWhereTheHostAsks)
{
    ASSERT_EQ(setData(giftest::file(3, 3, giftest::fourColours(), {solid(3, 3, 3)})), 1);
    EXPECT_EQ(send(field, 9218, 1), 1);
    memoryCanvas canvas(40, 40);
    drawRecord record{canvas.dc, 0, 0, 0, 99, 59};
    EXPECT_EQ(send(field, 9217, 0, reinterpret_cast<intptr_t>(&record)), 1);
    EXPECT_EQ(canvas.at(1, 1), blue);
    EXPECT_EQ(send(field, 9217, 0, 0), 1);  // no record: nothing to draw into
}

}  // namespace
