// The string grid of a window class: made from its field record and written back, its layout and
// settings read the same from the record written.
#include <gtest/gtest.h>

#include "fields/tests/fixture.h"
#include "listfields/services.h"
#include "listfields/stringgrid.h"
#include "windows/fieldmake.h"
#include "windows/services.h"
#include "windows/wrfmt.h"

namespace {

class ClassGrids : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        saved = WINserviceTable();
        LSTprovideServices();
    }
    void TearDown() override
    {
        Fields::TearDown();
        WINsetServices(saved);
    }
    static fldbasic* makeField(wrfmt& format, int n, fldbasic* window, int32_t place)
    {
        WRFMTbuild build;
        build.container = window;
        build.number = place;
        WRFMTsetCurrentField(format, n);
        fldbasic* made = nullptr;
        EXPECT_TRUE(WRFMTmakeField(format, made, build));
        return made;
    }
    WINservices saved;
};

TEST_F(ClassGrids, AGridWrittenBackReadsTheSame)
{
    wrfmt source(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(source, WRkindStringGrid, true, 10, 20, 150, 300, 0), 0);
    source.setLineText(1, str255("gCells", STRtagInternal));
    fldbasic* window = openWindow(qrect{10, 10, 509, 409});
    fldstrgrid* g = GRIDasStringGrid(makeField(source, 1, window, 1));
    ASSERT_NE(g, nullptr);
    // A new grid: its counts kept, no list without a data name, its first data cell current.
    EXPECT_EQ(g->rowCount, 16);
    EXPECT_EQ(g->columnCount, 3);
    EXPECT_EQ(g->list.list(), nullptr);
    EXPECT_EQ(std::make_pair(g->currentRow, g->currentColumn), std::make_pair(2, 2));

    // Changed as methods would, then written into another class and made again from there.
    g->fixedColumns = 2;
    g->appendRows = true;
    g->userSizesColumns = false;
    g->defaultColumnWidth = 70;
    g->setColumnWidth(2, 55, true);
    g->gridLineColour = 0x00102030;
    wrfmt target(nullptr, nullptr, false);
    ASSERT_EQ(FLDstoreField(g, target, 0), 1);
    WRFMTsetCurrentField(target, 1);
    EXPECT_EQ(target.fieldKind(), WRkindStringGrid);
    fldstrgrid* again = GRIDasStringGrid(makeField(target, 1, window, 2));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->fixedColumns, 2);
    EXPECT_EQ(again->fixedRows, 1);
    EXPECT_TRUE(again->appendRows);
    EXPECT_FALSE(again->userSizesColumns);
    EXPECT_EQ(again->defaultColumnWidth, 70);
    EXPECT_EQ(again->columnWidth(2), 55);
    EXPECT_EQ(again->gridLineColour, 0x00102030u);
    EXPECT_EQ(again->currentColumn, 3);  // past the fixed columns
}

}  // namespace
