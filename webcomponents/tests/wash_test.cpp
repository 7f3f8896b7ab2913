// The wash component: its tables as the loader reads them, the wash it draws into a device
// context, and what an assignment redraws.
#include "webcomponents/tests/hostfixture.h"

namespace {

using webtest::memoryCanvas;
using webtest::WebHost;

constexpr uint32_t red = 0x0000FF, blue = 0xFF0000;  // colour values: red in the low byte

struct drawRecord {
    void* dc;
    uint8_t flag;
    int32_t left, top, right, bottom;
} __attribute__((packed));

class Wash : public WebHost {
protected:
    void SetUp() override
    {
        WebHost::SetUp();
        lib = load("wash");
        field = place(lib, qrect{0, 0, 99, 59});
        ASSERT_TRUE(field->instance);
        assign(field, 1, int32_t(red));
        assign(field, 2, int32_t(blue));
    }
    int32_t drawInto(memoryCanvas& canvas, qrect r)
    {
        drawRecord record{canvas.dc, 0, r.left, r.top, r.right, r.bottom};
        return send(field, eECOmessDrawToDC, 0, reinterpret_cast<intptr_t>(&record));
    }
    extcomplib* lib = nullptr;
    extcompfld* field = nullptr;
};

TEST_F(Wash, TheLoaderReadsItsPropertiesAndConstants)
{
    extcompentry* e = lib->firstEntry;
    ASSERT_EQ(e->last[EXTmemberProperties] - e->first[EXTmemberProperties] + 1, 3);
    EXPECT_EQ(itemText(*lib, e->first[EXTmemberProperties]), "$startcolor:Starting color for color wash");
    EXPECT_EQ(itemText(*lib, e->first[EXTmemberProperties] + 2), "$direction:The wash direction");
    ASSERT_EQ(lib->constLast - lib->constFirst + 1, 4);
    EXPECT_EQ(itemText(*lib, lib->constFirst), "WASHDirections~kWASHdown:0:kWASHdown:Color wash down");
    EXPECT_EQ(send(field, eECOmessConnect), 0x1001);
    EXPECT_EQ(send(field, eECOmessIsOpaque), 1);
}

TEST_F(Wash, AVerticalWashRunsFromTheStartColourOneBandPerRow)
{
    memoryCanvas canvas(40, 40);
    EXPECT_EQ(drawInto(canvas, qrect{0, 0, 9, 19}), 1);
    // Twenty bands of 19/20 of a pixel: each row shows the band that comes last on it, so the top
    // row is one twentieth of the way from red to blue and the last band, two rows, one twentieth
    // short of blue.
    EXPECT_EQ(canvas.at(0, 0), 0x0C00F2u);
    EXPECT_EQ(canvas.at(9, 0), 0x0C00F2u);
    EXPECT_EQ(canvas.at(5, 18), 0xF2000Cu);
    EXPECT_EQ(canvas.at(5, 19), 0xF2000Cu);
    for (int row = 1; row < 19; ++row) {
        EXPECT_LT(canvas.at(5, row) & 0xFF, canvas.at(5, row - 1) & 0xFF) << row;
        EXPECT_EQ(canvas.at(0, row), canvas.at(9, row)) << row;
    }
    EXPECT_EQ(canvas.at(10, 5), 0xFFFFFFu);  // nothing beyond the rectangle
    EXPECT_EQ(canvas.at(5, 20), 0xFFFFFFu);
}

TEST_F(Wash, DirectionsChooseTheAxisAndWhichEdgeStarts)
{
    struct {
        int32_t direction;
        int32_t x, y;    // a pixel nearly red (the start colour)
        int32_t fx, fy;  // one nearly blue
    } cases[] = {
        {0, 4, 0, 4, 19}, {1, 4, 19, 4, 0},  // up: the start colour at the bottom
        {2, 0, 4, 19, 4}, {3, 19, 4, 0, 4},  // right: the end colour at the left
        {5, 0, 4, 19, 4},                    // any other direction is drawn like 2
    };
    for (const auto& c : cases) {
        assign(field, 3, c.direction);
        memoryCanvas canvas(20, 20);
        drawInto(canvas, qrect{0, 0, 19, 19});
        EXPECT_GT(canvas.at(c.x, c.y) & 0xFF, 0xE0u) << c.direction;
        EXPECT_LT(canvas.at(c.x, c.y) >> 16, 0x20u) << c.direction;
        EXPECT_GT(canvas.at(c.fx, c.fy) >> 16, 0xE0u) << c.direction;
        EXPECT_LT(canvas.at(c.fx, c.fy) & 0xFF, 0x20u) << c.direction;
    }
    assign(field, 3, 5);
    memoryCanvas five(20, 20), two(20, 20);
    drawInto(five, qrect{0, 0, 19, 19});
    assign(field, 3, 2);
    drawInto(two, qrect{0, 0, 19, 19});
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(five.at(x, 7), two.at(x, 7)) << x;
}

TEST_F(Wash, ARectangleOfNoHeightDrawsNothing)
{
    memoryCanvas canvas(20, 20);
    drawInto(canvas, qrect{0, 5, 19, 4});
    for (int y = 0; y < 20; y += 3)
        EXPECT_EQ(canvas.at(10, y), 0xFFFFFFu) << y;
}

TEST_F(Wash, PropertiesReadBackAndUnknownOnesAreAnsweredButKeepNothing)
{
    EXPECT_EQ(get(field, 1), (std::pair<bool, int32_t>{true, int32_t(red)}));
    EXPECT_EQ(assign(field, 3, 2), 1);
    EXPECT_EQ(get(field, 3).second, 2);
    EXPECT_EQ(assign(field, 9, 7), 1);
    EXPECT_FALSE(get(field, 9).first);
    EXPECT_EQ(canAssign(field, 9), 1);
}

TEST_F(Wash, AnAssignmentInvalidatesItsOwnWindowButABackgroundObjectsParent)
{
    validate(field->fieldWindow);
    assign(field, 1, 0x00FF00);
    EXPECT_TRUE(hasUpdate(field->fieldWindow));

    // Constructed with bit 15 of wParam: a background object, drawn only on request.
    extcompfld* back = place(lib, qrect{120, 0, 159, 39});
    ASSERT_TRUE(back->instance);
    send(back, eECOmessDestruct);
    back->instance->send(eECOmessConstruct, 0x8000, 0);
    validate(back->fieldWindow);
    validate(window->fieldWindow);
    assign(back, 1, 0x00FF00);
    EXPECT_FALSE(hasUpdate(back->fieldWindow));
    EXPECT_TRUE(hasUpdate(window->fieldWindow));
}

TEST_F(Wash, DrawingWithoutAnInstanceStillAnswersOne)
{
    memoryCanvas canvas(10, 10);
    drawRecord record{canvas.dc, 0, 0, 0, 9, 9};
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, 2001);
    EXPECT_EQ(EXTCOMPsendMessage(*lib, 4242, eECOmessDrawToDC, 0, reinterpret_cast<intptr_t>(&record), info), 1);
    ECIfree(info);
    EXPECT_EQ(canvas.at(5, 5), 0xFFFFFFu);
}

}  // namespace
