// The clickmap component: the area list in and out, marks on entering areas, and clicks.
#include "webcomponents/tests/hostfixture.h"

namespace {

using webtest::firedEvent;
using webtest::WebHost;

// One area for setAreas(). Points are x.y pairs separated by commas. The last three fields are not
// in the order of the list columns they fill.
struct areaRow {
    int32_t id;
    const char* name;
    const char* points;
    int32_t invert, frame, flash;
};

class Clickmap : public WebHost {
protected:
    void SetUp() override
    {
        WebHost::SetUp();
        lib = load("clickmap");
        // The rectangle is inclusive: 150 by 60 pixels, which leaves room beside the areas for
        // moves and clicks that hit none.
        field = place(lib, qrect{0, 0, 149, 59});
        ASSERT_TRUE(field->instance);
    }
    // Builds the list for property 9 and returns the component's answer. The columns are an
    // integer, two texts and five integers; column 4 is left unset.
    int32_t setAreas(const std::vector<areaRow>& rows)
    {
        qlist* list = EXTTlist("icciiiii");
        for (const areaRow& r : rows) {
            int32_t row = EXTTaddRow(*list);
            EXTTput(*list, row, 1, r.id);
            EXTTput(*list, row, 2, std::string(r.name));
            EXTTput(*list, row, 3, std::string(r.points));
            EXTTput(*list, row, 5, r.flash);
            EXTTput(*list, row, 6, r.invert);
            EXTTput(*list, row, 7, r.frame);
            EXTTput(*list, row, 8, 0x0000FF);
        }
        auto* v = new fldval;
        v->setList(list, true, false);
        return field->instance->send(eECOmessSetProperty, 0, 0, {{9, v}});
    }
    // Reads property 9 back as pairs of id and points. A value that is not a list gives an empty
    // vector, so a comparison fails instead of crashing.
    std::vector<std::pair<int32_t, std::string>> areas()
    {
        fldval got;
        bool gotValue = false;
        field->instance->send(eECOmessGetProperty, 0, 0, {{9, new fldval}}, &got, &gotValue);
        std::vector<std::pair<int32_t, std::string>> out;
        qlist* list = got.type() == fftList ? got.getList(false, true, false) : nullptr;
        for (int32_t row = 1; list && row <= list->rowCount(); ++row) {
            fldvalbuf id, points;
            list->getColVal(row, 1, fftInteger, 0, id);
            list->getColVal(row, 3, fftChar, 0, points);
            str255 text;
            points.getChar(text);
            out.emplace_back(id.getLong(), EXTTtextOf(text));
        }
        return out;
    }
    // Packs x into the low and y into the high 16 bits. The coordinates must not be negative: a
    // negative x would set the bits of y as well. Message 512 is a mouse move, 513 a press of the
    // left button.
    void mouse(uint32_t message, int32_t x, int32_t y)
    {
        send(field, message, 0, intptr_t(uint32_t(x) | uint32_t(y) << 16));
    }
    extcomplib* lib = nullptr;
    extcompfld* field = nullptr;
};

TEST_F(Clickmap, TheAreaListComesBackAsItWentInLessTheTextsThatMakeNoArea)
{
    ASSERT_EQ(setAreas({{7, "A", "0.0,0.40,40.40,40.0", 0, 0, 0},
                        {8, "B", "10.20", 0, 0, 0},   // one pair: an area of one point
                        {9, "C", "1", 0, 0, 0},       // one character: no area
                        {10, "D", "5,7.8", 0, 0, 0}}),  // a piece without a dot is its y
              1);
    // C is gone and the others keep their order. The piece 5 comes back as 0.5, its missing x
    // written as 0.
    EXPECT_EQ(areas(), (std::vector<std::pair<int32_t, std::string>>{
                           {7, "0.0,0.40,40.40,40.0"}, {8, "10.20"}, {10, "0.5,7.8"}}));
}

TEST_F(Clickmap, EnteringASecondAreaTakesTheMarksOffTheFirst)
{
    setAreas({{1, "A", "0.0,0.40,40.40,40.0", 1, 1, 0}, {2, "B", "60.0,60.40,100.40,100.0", 1, 1, 0}});
    // The colours are read before the first move, as the unmarked state that later checks compare
    // with.
    const uint32_t a = pixel(field->fieldWindow, 20, 20), b = pixel(field->fieldWindow, 80, 20);
    const uint32_t edge = pixel(field->fieldWindow, 0, 20);
    mouse(512, 20, 20);
    // Inversion flips all 24 colour bits; the mask drops the top byte that ~ sets too.
    EXPECT_EQ(pixel(field->fieldWindow, 20, 20), ~a & 0xFFFFFF);
    // x 0 is the left edge of A, where the frame shows; the middle pixel shows the inversion.
    EXPECT_NE(pixel(field->fieldWindow, 0, 20), edge);
    mouse(512, 25, 25);  // still in A: nothing more
    EXPECT_EQ(pixel(field->fieldWindow, 20, 20), ~a & 0xFFFFFF);
    mouse(512, 80, 20);
    EXPECT_EQ(pixel(field->fieldWindow, 20, 20), a);
    EXPECT_EQ(pixel(field->fieldWindow, 0, 20), edge);
    EXPECT_EQ(pixel(field->fieldWindow, 80, 20), ~b & 0xFFFFFF);
    mouse(512, 130, 50);  // outside both
    EXPECT_EQ(pixel(field->fieldWindow, 80, 20), b);
}

TEST_F(Clickmap, AClickFlashesTheAreaLeavesItUnframedAndReportsIt)
{
    setAreas({{5, "Door", "0.0,0.40,40.40,40.0", 0, 1, 1}});
    const uint32_t inside = pixel(field->fieldWindow, 20, 20), edge = pixel(field->fieldWindow, 0, 20);
    // The move comes first so that there is a frame for the click to take off.
    mouse(512, 20, 20);
    EXPECT_NE(pixel(field->fieldWindow, 0, 20), edge);
    mouse(513, 20, 20);
    EXPECT_EQ(pixel(field->fieldWindow, 0, 20), edge);
    EXPECT_EQ(pixel(field->fieldWindow, 20, 20), inside);  // four inversions end as it started
    // One event in all, so the move before the click sent none.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 2);
    // Stops the test before the next line would index an empty vector.
    ASSERT_FALSE(events[0].ints.empty());
    EXPECT_EQ(events[0].ints[0], 5);
    // A click outside every area sends nothing.
    mouse(513, 120, 50);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(Clickmap, TheCurrentAreasPropertiesAndTheHostsQuestions)
{
    EXPECT_EQ(get(field, 2).second, 0);  // no current area yet
    // Without a current area the assignment is still answered with 1.
    EXPECT_EQ(assign(field, 4, 1), 1);
    setAreas({{3, "Roof", "0.0,0.40,40.40,40.0", 0, 0, 0}});
    // Entering the area makes it the current one, which the next checks of property 2 depend on.
    mouse(512, 10, 10);
    EXPECT_EQ(get(field, 2).second, 3);
    assign(field, 2, 33);
    // The id assigned through property 2 has reached the area list itself.
    EXPECT_EQ(areas()[0].first, 33);
    EXPECT_EQ(canAssign(field, 1), 1);  // not in design mode
    EXPECT_EQ(get(field, 1).second, 0);
    EXPECT_EQ(send(field, eECOmessConnect), 1);
    EXPECT_EQ(send(field, eECOmessDisconnect), 1);
    // Index -20 is the window's extended style; both bits of the mask must be set.
    EXPECT_EQ(WNDgetWindowLong(field->fieldWindow, -20) & 0x60000, 0x60000u);
    std::string tab;
    EXPECT_EQ(ask(lib, eECOmessGetPropTabName, 2000, 0, &tab), 1);
    EXPECT_EQ(tab, "ClickMap");
}

}  // namespace
