// The crossdissolve component over the host: its property limits, that every transition ends on
// the whole new picture (or the fill colour), when fadeFinished is sent, and a new fade cutting a
// running one short.
#include "webcomponents/tests/hostfixture.h"

#include "os/timer.h"
#include "platform/sharedpict.h"

namespace {

using webtest::firedEvent;
using webtest::WebHost;

constexpr uint32_t green = 0x00FF00, blue = 0xFF0000, red = 0x0000FF;

class CrossDissolve : public WebHost {
protected:
    void SetUp() override
    {
        WebHost::SetUp();
        lib = load("crossdissolve");
        field = place(lib, qrect{0, 0, 79, 59});
        ASSERT_TRUE(field->instance);
        assign(field, 4, int32_t(blue));  // $fillcolor
        assign(field, 5, 0);              // $stretch off: the picture keeps its size, centred
    }
    // A picture value of one colour, as big as the field.
    static std::string picture(uint32_t colour)
    {
        os::Handle bitmap = GDIcreateBitmap(80, 60, 32, nullptr);
        memoryFill(bitmap, colour);
        handle block;
        EXPECT_TRUE(GDIbitmapToColorShared(bitmap, block, 0));
        GDIdeleteBitmap(bitmap);
        return std::string(reinterpret_cast<const char*>(block.data()), size_t(block.length()));
    }
    static void memoryFill(os::Handle bitmap, uint32_t colour)
    {
        os::Dc* dc = nullptr;
        os::Handle palette = 0;
        GDIcreateScreenDC(dc, palette);
        os::Handle old = GDIselectBitmap(dc, bitmap);
        qrect all{0, 0, 79, 59};
        GDIsetTextColor(dc, colour);
        GDIfillRect(dc, &all, GDIgetStockBrush(4));
        GDIselectBitmap(dc, old);
        GDIdeleteScreenDC(dc, 0);
    }
    int32_t setData(const std::string& bytes)
    {
        auto* v = new fldval;
        v->setData(fftPicture, bytes.data(), int32_t(bytes.size()), 0);
        return field->instance->send(eECOmessSetData, 0, 0, {{1, v}});
    }
    int32_t call(int32_t method, int32_t argument = 0)
    {
        auto* v = new fldval;
        v->setLong(argument);
        return field->instance->send(eECOmessMethodCall, 0, 0, {{method, v}});
    }
    // The window's pixels at the corners, the middle and two edges, all of one colour.
    bool shows(uint32_t colour)
    {
        for (auto [x, y] : {std::pair{0, 0}, {79, 0}, {0, 59}, {79, 59}, {40, 30}, {40, 0}, {0, 30}})
            if (pixel(field->fieldWindow, x, y) != colour)
                return false;
        return true;
    }
    void runInline()
    {
        assign(field, 10, 0);  // $usetimer off: the fade runs to its end at once
        assign(field, 11, 1);  // one millisecond between frames
    }
    extcomplib* lib = nullptr;
    extcompfld* field = nullptr;
};

TEST_F(CrossDissolve, SizesAndIntervalsAreKeptInTheirLimits)
{
    struct {
        int32_t id, value, kept;
    } cases[] = {{3, 1, 2}, {3, 40, 32}, {3, 9, 9}, {11, 0, 1}, {11, -5, 1}, {11, 70, 70}};
    for (const auto& c : cases) {
        EXPECT_EQ(assign(field, c.id, c.value), 1);
        EXPECT_EQ(get(field, c.id).second, c.kept) << c.id << " " << c.value;
    }
    EXPECT_EQ(get(field, 1).second, 12);  // box out by default
    EXPECT_EQ(assign(field, 77, 1), 1);
    EXPECT_FALSE(get(field, 77).first);
    EXPECT_EQ(canAssign(field, 77), 1);
    EXPECT_EQ(lib->constLast - lib->constFirst + 1, 35);
    EXPECT_EQ(itemText(*lib, lib->constFirst), "FadeStyle~kFadeBlindDown:01:kFadeBlindDown:kFadeBlindDown");
}

TEST_F(CrossDissolve, EveryTransitionEndsOnTheFillColourAndOnTheWholePicture)
{
    runInline();
    assign(field, 2, 0);
    setData(picture(green));
    for (int style = 1; style <= 35; ++style) {
        const int32_t before = get(field, 1).second;
        EXPECT_EQ(call(2, style), 1);  // $fadetofill
        EXPECT_TRUE(shows(blue)) << "to fill, style " << style;
        EXPECT_EQ(get(field, 1).second, before) << style;  // the style comes back afterwards
        WNDinvalidateRect(field->fieldWindow, nullptr);
        EXPECT_TRUE(shows(blue)) << "repainted after the fade to fill, style " << style;
        assign(field, 1, style);
        EXPECT_EQ(call(1), 1);  // $fadenow
        EXPECT_TRUE(shows(style == 26 ? blue : green)) << "to the picture, style " << style;
    }
}

TEST_F(CrossDissolve, FadeFinishedComesForTheFirstFadeAndForNewDataOnly)
{
    runInline();
    setData(picture(green));
    EXPECT_EQ(events, (std::vector<firedEvent>{{1, {}}}));
    EXPECT_TRUE(shows(green));
    call(1);
    EXPECT_EQ(events.size(), 1u);
    setData(picture(red));
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(shows(red));
    // Without a fade on new data the picture is replaced and nothing is sent.
    assign(field, 2, 0);
    setData(picture(green));
    EXPECT_EQ(events.size(), 2u);
    WNDinvalidateRect(field->fieldWindow, nullptr);
    EXPECT_TRUE(shows(green));
}

TEST_F(CrossDissolve, ANewFadeFirstCompletesTheRunningOne)
{
    setData(picture(green));  // a timer fade begins; no frame has run
    EXPECT_TRUE(events.empty());
    call(1);
    EXPECT_TRUE(shows(green));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(os::timerKill(field->fieldWindow, 101));  // the new fade's timer
}

}  // namespace
