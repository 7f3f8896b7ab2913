// The property grid's lines: what a row shows for each kind of value (read through the inspected
// class), the colour of its name, the pixels of a swatch, the split position's mouse handling and
// the lines a size change redraws.
#include <gtest/gtest.h>

#include <string>

#include "core/texts.h"
#include "ide/inspector/inspectordraw.h"
#include "ide/inspector/inspectortext.h"
#include "ide/tests/inspectorfixture.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/objects.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "values/fldval.h"

namespace {

std::string loaded(int n)
{
    str255 t;
    RESloadString(n, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
}

class InspectorLines : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        window = makeClass("wShown", 2);
        other = makeClass("wOther", 2);
        PRPinspect(ctx, this, 0, classItem(window, 2), nullptr, true, false, false);
        grid = PRPcurrent();
    }
    PRProw rowOf(int id)
    {
        for (const PRProw& r : grid->rows)
            if (r.id == id)
                return r;
        ADD_FAILURE() << "no row " << id;
        return PRProw{};
    }
    bool assign(int id, fldval& v) { return PRPassignValue(v, *grid, id, 0, false); }
    int32_t window = 0, other = 0;
    PRPgrid* grid = nullptr;
};

TEST_F(InspectorLines, EachKindOfValueShowsItsText)
{
    fldvalbuf yes, colour, pattern, text;
    yes.setLong(1);
    colour.setLong(0x0000ff);
    pattern.setLong(3);
    text.setChar(internal("Shown to customers"), 0);
    ASSERT_TRUE(assign(406, yes));
    ASSERT_TRUE(assign(416, colour));
    ASSERT_TRUE(assign(417, pattern));
    ASSERT_TRUE(assign(2, text));
    struct {
        int id;
        int swatch;
        std::string text;
        bool grey;
    } cases[] = {
        {406, 0, "kTrue", false},
        {416, PRPkindColour, "RGB(255,0,0)", false},
        {417, PRPkindPattern, "Pattern 3", false},
        {2, 0, "Shown to customers", false},
        // A method shows its parameters and is never assigned; a hidden value is never read.
        {990, 0, PRPmethodParams(990), true},
        {154, 0, loaded(19601), true},
        // The change stamp is read but cannot be assigned.
        {141, 0, "", true},
    };
    for (const auto& c : cases) {
        PRProwState state;
        const PRPshownValue shown = PRProwValue(*grid, rowOf(c.id), false, state);
        EXPECT_FALSE(shown.nothing) << c.id;
        EXPECT_EQ(shown.swatch, c.swatch) << c.id;
        if (c.id != 141) {
            EXPECT_EQ(shown.text, c.text) << c.id;
        }
        EXPECT_EQ(shown.grey, c.grey) << c.id;
    }
    PRProwState state;
    EXPECT_EQ(PRProwValue(*grid, rowOf(416), false, state).number, 0x0000ff);
}

TEST_F(InspectorLines, DifferingValuesShowNothingAndRunTimeOnlyRowsAreNotRead)
{
    PRPgrid single;
    PRPaddEntry(single, ctx, 0, classItem(other, 2), nullptr, true, false);
    fldvalbuf a;
    a.setLong(0x00ff00);
    ASSERT_TRUE(PRPassignValue(a, single, 416, 0, false));
    PRPinspect(ctx, this, 0, classItem(other, 2), nullptr, false, false, false);
    PRProwState state;
    EXPECT_TRUE(PRProwValue(*grid, rowOf(416), false, state).nothing);

    // A run-time property of a design object shown because option 1209 is on: its own text.
    PRPgrid design;
    design.objectClass = PRPclassDesign;
    design.rows.push_back(PRProw{474, 0});
    const PRPshownValue shown = PRProwValue(design, design.rows.front(), false, state);
    EXPECT_EQ(state.runtimeOnly, 1);
    EXPECT_EQ(shown.text, loaded(19600));
    EXPECT_TRUE(shown.grey);
}

TEST(InspectorNameColours, TheFirstRuleThatAppliesGivesTheColour)
{
    PRProwState plain, fixed, inherited, runtimeOnly;
    fixed.assignable = 0;
    inherited.inherited = 1;
    runtimeOnly.runtimeOnly = 1;
    struct {
        const PRProwState* state;
        bool current;
        uint32_t colour;
    } cases[] = {
        {&plain, false, PRPcolourBlack},
        {&plain, true, 0x800000},
        {&fixed, true, 0x80},
        {&fixed, false, PRPcolourBlack},
        {&inherited, false, 0x80000026u},
        {&runtimeOnly, true, 0x80000020u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PRPnameColour(*c.state, c.current, true), c.colour);
    // At run time a run-time-only row is not special.
    EXPECT_EQ(PRPnameColour(runtimeOnly, false, false), PRPcolourBlack);
    // Design mode drops the leading "$"; at run time it stays.
    EXPECT_EQ(PRPdecorateName(2, false)[0], loaded(26002)[1]);
    EXPECT_EQ(PRPdecorateName(2, true)[0], '$');
}

class InspectorPixels : public InspectorLines {
protected:
    void SetUp() override
    {
        InspectorLines::SetUp();
        GDI_init(nullptr, nullptr, 0, nullptr);
        bitmap = os::createBitmap(width, height, 32);
        dc = os::Dc::memory();
        dc->selectObject(bitmap);
    }
    void TearDown() override
    {
        dc.reset();
        os::deleteObject(bitmap);
        GDI_term();
        InspectorLines::TearDown();
    }
    static constexpr int32_t width = 300, height = 20;
    os::Handle bitmap = 0;
    std::unique_ptr<os::Dc> dc;
};

// A colour as a pixel reads it.
uint32_t pixelOf(uint32_t colour) { return GDIgetRealColor(colour) & 0xffffff; }

TEST_F(InspectorPixels, AColourLineFillsItsSwatchAndTheCrossedColourDrawsACross)
{
    fldvalbuf colour;
    colour.setLong(0x0000ff);
    ASSERT_TRUE(assign(416, colour));
    PRPshowProperty(416);
    const os::Rect r{0, 0, width, height};
    PRPdrawLine(*dc, *grid, grid->currentLine, r, GDIdialogFont);
    // The box starts 2 pixels into the value column and has a 2-pixel border.
    const int32_t inside = grid->split + 1 + 2 + PRPswatchWidth / 2;
    EXPECT_EQ(dc->getPixel(inside, height / 2), pixelOf(0x0000ff));
    EXPECT_EQ(dc->getPixel(grid->split, height / 2), pixelOf(PRPcolourGridLine));
    EXPECT_EQ(dc->getPixel(width / 2, height - 1), pixelOf(PRPcolourGridLine));

    GDIfillColour(*dc, r, 0xffffff);
    const os::Rect box{10, 2, 10 + PRPswatchWidth, 18};
    PRPdrawColourSwatch(*dc, box, PRPcolourCrossed);
    EXPECT_EQ(dc->getPixel(box.left + 2, box.top + 2), pixelOf(0));
    EXPECT_EQ(dc->getPixel(box.left + PRPswatchWidth / 2, box.top + 3), pixelOf(0xffffff));
    EXPECT_EQ(PRPcolourText(PRPcolourCrossed), "");
    // A line beyond the last is only filled.
    GDIfillColour(*dc, r, 0xffffff);
    PRPdrawLine(*dc, *grid, int(grid->lines.size()) + 1, r, GDIdialogFont);
    EXPECT_EQ(dc->getPixel(grid->split, height / 2), pixelOf(PRPcolourWindow));
}

TEST(InspectorSplit, DraggingTheSplitMovesItAndAClickAfterTheExpandedEditorIsIgnored)
{
    PRPgrid grid;
    PRPsplitDrag drag;
    int cursor = 0;
    int32_t from = 0;
    // Away from the split the list handles the mouse; within 2 pixels the cursor sizes.
    EXPECT_FALSE(PRPgridMouse(grid, drag, PRPmouseMove, 40, 5, 250, 400, cursor, from));
    EXPECT_EQ(cursor, PRPcursorArrow);
    EXPECT_TRUE(PRPgridMouse(grid, drag, PRPmouseMove, 92, 5, 250, 400, cursor, from));
    EXPECT_EQ(cursor, PRPcursorSizeWE);
    EXPECT_TRUE(PRPgridMouse(grid, drag, PRPmousePress, 92, 5, 250, 400, cursor, from));
    EXPECT_TRUE(drag.capturing);
    EXPECT_TRUE(PRPgridMouse(grid, drag, PRPmouseMove, 60, 5, 250, 400, cursor, from));
    EXPECT_EQ(drag.x, 60);
    EXPECT_EQ(grid.split, PRPdefaultSplit) << "the split moves on the release";
    EXPECT_TRUE(PRPgridMouse(grid, drag, PRPmouseRelease, 60, 5, 250, 400, cursor, from));
    EXPECT_EQ(grid.split, 60);
    EXPECT_EQ(from, 59);
    // The cursor stays 20 pixels inside the right edge.
    PRPgridMouse(grid, drag, PRPmousePress, 60, 5, 250, 400, cursor, from);
    PRPgridMouse(grid, drag, PRPmouseRelease, 249, 5, 250, 400, cursor, from);
    EXPECT_EQ(grid.split, 230);
    // A press that follows the closing of the expanded editor only clears the flag.
    grid.ignoreNextClick = true;
    EXPECT_TRUE(PRPgridMouse(grid, drag, PRPmousePress, 230, 5, 250, 400, cursor, from));
    EXPECT_FALSE(drag.capturing);
    EXPECT_FALSE(grid.ignoreNextClick);
}

TEST_F(InspectorLines, ASizeChangeRedrawsTheLinesThatAskForIt)
{
    const std::vector<int> lines = PRPlinesToRedrawOnSize(*grid, 1, int(grid->lines.size()));
    ASSERT_FALSE(lines.empty());
    for (int line : lines)
        EXPECT_TRUE(grid->info(PRPlineRow(*grid, line)->id).has(PRPattrRedrawOnSize));
    EXPECT_LT(lines.size(), grid->lines.size());
}

}  // namespace
