// The text printer's column layout.
#include <gtest/gtest.h>

#include "print/job.h"
#include "print/textprint.h"

namespace {

PRIjob printableOf(std::int32_t width)
{
    PRIjob job;
    job.width = width;
    job.length = 277000;
    job.scale1 = 100;
    job.orientation = 1;
    return job;
}

TEST(TextPrintColumns, WidthsFromTheLayoutText)
{
    struct {
        const char* layout;
        std::vector<std::int32_t> widths;
        std::vector<std::int32_t> kinds;
    } cases[] = {
        // The ratio 190 / 84 is capped at 2.
        {"2:M40,M40", {80000, 80000}, {PRIcolStretch, PRIcolStretch}},
        {"2:M50,M50", {91346, 91346}, {PRIcolStretch, PRIcolStretch}},
        // Only stretching columns grow.
        {"3:M60,E20,R30", {98275, 20000, 30000}, {PRIcolStretch, PRIcolGrow, PRIcolRight}},
        // The rest of the page after the running start and its gap.
        {"2:40,P", {40000, 146000}, {PRIcolPlain, PRIcolRest}},
        // Fewer entries than the count leave empty columns; more are ignored.
        {"3:30", {30000, 0, 0}, {PRIcolPlain, PRIcolPlain, PRIcolPlain}},
        {"1:30,40", {30000}, {PRIcolPlain}},
    };
    for (const auto& c : cases) {
        pritextobj t;
        ASSERT_TRUE(t.setColumns("A,B", c.layout, printableOf(190000), false)) << c.layout;
        EXPECT_EQ(t.columnCount, std::int16_t(c.widths.size())) << c.layout;
        EXPECT_EQ(t.columnWidths, c.widths) << c.layout;
        EXPECT_EQ(t.columnKinds, c.kinds) << c.layout;
    }
}

TEST(TextPrintColumns, ABadLayoutTextLeavesNoColumns)
{
    pritextobj t;
    ASSERT_TRUE(t.setColumns("", "2:10,10", printableOf(190000), false));
    for (const char* layout : {"M40,M40", "0:M40", "", ":5"}) {
        EXPECT_FALSE(t.setColumns("", layout, printableOf(190000), false)) << layout;
        EXPECT_EQ(t.columnCount, 0) << layout;
        EXPECT_TRUE(t.columnWidths.empty());
    }
}

TEST(TextPrintColumns, ColumnsStartAfterTheirGaps)
{
    pritextobj t;
    ASSERT_TRUE(t.setColumns("", "3:10,20,30", printableOf(190000), false));
    EXPECT_EQ(t.columnLeft(0), 2000);
    EXPECT_EQ(t.columnLeft(1), 14000);
    EXPECT_EQ(t.columnLeft(2), 36000);
}

TEST(TextPrintColumns, HorizontalPagesMoveAStraddlingColumnToTheNextPage)
{
    pritextobj flat, wide;
    ASSERT_TRUE(flat.setColumns("", "3:100,100,50", printableOf(190000), false));
    EXPECT_EQ(flat.columnWidths, (std::vector<std::int32_t>{100000, 100000, 50000}));
    ASSERT_TRUE(wide.setColumns("", "3:100,100,50", printableOf(190000), true));
    // The second column would run from 102 mm over the page width: the first grows by 88 mm.
    EXPECT_EQ(wide.columnWidths, (std::vector<std::int32_t>{188000, 100000, 50000}));
}

}  // namespace
