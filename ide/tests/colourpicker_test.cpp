// The colour picker field in a window on the headless display: the standard page's colours and
// the intensity that scales them, the colour being edited found in the grid that has it (a basic
// colour, a system colour, a symbolic colour taken as the default, an unknown colour switching to
// the sliders), the sliders' limits and the mix they make, the tab mask, and the gradient written
// into the custom page.
#include <gtest/gtest.h>

#include "fields/attributes.h"
#include "fields/tests/fixture.h"
#include "ide/colourpicker.h"
#include "values/fldval.h"

namespace {

class ColourPicker : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 409, 409});
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{0, 0, 199, 299};
        picker = new fldcolorpicker(&rec, nullptr);
        picker->setDefaults();
        picker->createWindow(rec);
    }
    void TearDown() override
    {
        windows.clear();
        Fields::TearDown();
    }

    fldcolorgrid& main() { return *picker->grids[0]; }
    uint32_t cellOf(const fldcolorgrid& g) const { return g.currentCell; }

    fldtest::RecWindow* window = nullptr;
    fldcolorpicker* picker = nullptr;
};

TEST_F(ColourPicker, TheStandardPageRunsItsRowsAndTheIntensityScalesThem)
{
    struct Case {
        int index;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 0xFFFFFF},          // row 0 starts white
        {15, 0x000000},         // and ends black
        {7 * 16, 0xFFFFFF},     // row 7 changes red only
        {7 * 16 + 15, 0xFFFF00},
        {13 * 16, 0x0000FF},    // row 13 runs from red to green
        {13 * 16 + 15, 0x00FF00},
        {1 * 16 + 5, 0xAA0000},  // 255 - 5 * 17 in the blue byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(main().storedColour(c.index, false), c.colour) << c.index;
    main().intensity = 64;
    EXPECT_EQ(main().storedColour(0, false), 0x7F7F7Fu);
    main().intensity = 255;
    EXPECT_EQ(main().storedColour(1 * 16 + 5, false), 0xFF0000u) << "kept within 0 to 255";
    // Without a library the custom page is empty everywhere.
    EXPECT_EQ(main().storedColour(10, true), CPKdefaultColour);
}

TEST_F(ColourPicker, TheColourBeingEditedIsFoundWhereItIs)
{
    picker->editing = CPKbasicColour(3);
    CPKselectColour(*picker, true);
    EXPECT_EQ(picker->active, picker->grids[1]);
    EXPECT_EQ(cellOf(*picker->grids[1]), PALcell(3, 1));

    // A symbolic default stands for the default colour, the system grid's first cell.
    picker->editing = 0x8000002F;
    CPKselectColour(*picker, true);
    EXPECT_EQ(picker->editing, CPKdefaultColour);
    EXPECT_EQ(picker->active, picker->grids[2]);
    EXPECT_EQ(cellOf(*picker->grids[2]), PALcell(1, 1));

    picker->editing = 0x000000;
    CPKselectColour(*picker, true);
    EXPECT_EQ(picker->mode, 1);
    EXPECT_EQ(picker->active, picker->grids[0]);
    EXPECT_EQ(cellOf(main()), PALcell(16, 1));

    // A colour that is nowhere switches to the sliders, set from it.
    picker->editing = 0x123456;
    CPKselectColour(*picker, true);
    EXPECT_EQ(picker->mode, 2);
    EXPECT_EQ(picker->sliders[0]->value, 0x56);
    EXPECT_EQ(picker->sliders[1]->value, 0x34);
    EXPECT_EQ(picker->sliders[2]->value, 0x12);
}

TEST_F(ColourPicker, SlidersStayWithinTheirRangeAndMixTheColourInModeTwo)
{
    CPKsetMode(*picker, 2);
    fldcolorslider& green = *picker->sliders[1];
    green.setValue(300, false, true);
    EXPECT_EQ(green.value, 255);
    EXPECT_EQ(picker->numbers[1]->str(), "255");
    green.setValue(-5, false, true);
    EXPECT_EQ(green.value, 0);
    picker->numbers[1]->putText("128");
    picker->numbers[1]->apply();
    picker->sliders[0]->setValue(10, false, true);
    picker->sliders[2]->setValue(200, false, true);
    EXPECT_EQ(picker->sample->current, (200u << 16) | (128u << 8) | 10u);
    // Modes outside 1 to 5 (and the two system requests) change nothing.
    CPKsetMode(*picker, 9);
    EXPECT_EQ(picker->mode, 2);
    CPKsetMode(*picker, 15);
    EXPECT_EQ(picker->mode, 5);
    EXPECT_TRUE(picker->systemRequest);
    EXPECT_EQ(main().page, 1);
}

TEST_F(ColourPicker, TheTabMaskAndTheColourOperations)
{
    fldval v, result;
    v.setLong(0);
    ASSERT_TRUE(picker->attribute(CPKpropTabs, FLDopAssign, &v, result, nullptr));
    ASSERT_TRUE(picker->attribute(CPKpropTabs, FLDopGet, nullptr, result, nullptr));
    EXPECT_EQ(result.getLong(), CPKallTabs) << "no tab given means all five";

    // A gradient from the last but one custom cell fills only the two cells there are.
    fldval p[5];
    p[0].setLong(254);
    p[1].setLong(2);
    p[2].setLong(4);
    p[3].setLong(0x000000);
    p[4].setLong(0x0000FF);
    ASSERT_TRUE(picker->callMethod(CPKmethodColour, p, 5, result));
    EXPECT_EQ(main().custom[254], 0x000000u);
    EXPECT_EQ(main().custom[255], 0x000055u);
    EXPECT_EQ(main().custom[253], CPKdefaultColour);

    // Store a colour into a cell of the shown page and read it back; select a cell by index.
    fldval q[3];
    q[0].setLong(17);
    q[1].setLong(1);
    q[2].setLong(0x010203);
    ASSERT_TRUE(picker->callMethod(CPKmethodColour, q, 3, result));
    q[1].setLong(0);
    ASSERT_TRUE(picker->callMethod(CPKmethodColour, q, 2, result));
    EXPECT_EQ(uint32_t(result.getLong()), 0x010203u);
    q[0].setLong(0);
    q[1].setLong(9);
    q[2].setLong(35);
    ASSERT_TRUE(picker->callMethod(CPKmethodColour, q, 3, result));
    EXPECT_EQ(cellOf(main()), PALcell(4, 3));
    q[0].setLong(-1);
    q[1].setLong(3);
    ASSERT_TRUE(picker->callMethod(CPKmethodColour, q, 2, result));
    EXPECT_EQ(result.getLong(), 35);
    fldval mode[1];
    mode[0].setLong(3);
    ASSERT_TRUE(picker->callMethod(CPKmethodMode, mode, 1, result));
    EXPECT_EQ(picker->mode, 3);
}

}  // namespace
