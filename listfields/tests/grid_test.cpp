// The grid base: size records and geometry, the panes, the row at a point, scrolling by rows with
// scroll tips that a method may refuse or fill, header clicks and border drags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "listfields/grid.h"
#include "listfields/services.h"
#include "os/scrollbar.h"
#include "platform/wnd.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

TEST(GridSizes, RecordsKeepTheirOrderAndSumTheSizesBeforeAnIndex)
{
    gridsizes chain;
    for (int32_t n : {5, 2, 9})
        GRIDspecInsert(chain, n, 10 * n);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ((std::vector<int32_t>{chain[0].index, chain[1].index, chain[2].index}), (std::vector<int32_t>{2, 5, 9}));
    // A second write to an index finds the record it has.
    GRIDspecInsert(chain, 5, 99);
    EXPECT_EQ(chain.size(), 3u);
    EXPECT_EQ(GRIDspecFind(chain, 5)->size, 50);
    EXPECT_EQ(GRIDspecFind(chain, 4), nullptr);

    gridsizes two;
    GRIDspecInsert(two, 2, 20);
    GRIDspecInsert(two, 5, 30);
    int32_t count = 0;
    EXPECT_EQ(GRIDspecSumBefore(two, 6, count), 50);
    EXPECT_EQ(count, 2);
    count = 0;
    EXPECT_EQ(GRIDspecSumBefore(two, 5, count), 20);
    EXPECT_EQ(count, 1);
}

TEST(GridSizes, PlanePositionsOfVeryManyRowsStopAtTheirBound)
{
    EXPECT_EQ(GRIDplaneSpan(30, 4, 16), 94);
    EXPECT_EQ(GRIDplaneSpan(0, 1000000001, 20), GRIDmostPixels);
    EXPECT_EQ(GRIDplaneSpan(-32767, 0, 16), -32767);
}

// A grid that shows its list's cells as they are and notes what it was asked to paint.
class TestGrid : public fldgrid {
public:
    using fldgrid::fldgrid;
    std::vector<std::pair<int32_t, int32_t>> headers;
    void paintHeaderCell(os::Win, os::Dc*, const qrect&, int32_t row, int32_t column) override
    {
        headers.emplace_back(row, column);
    }
};

class Grids : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 609, 409});
    }
    // A grid of 300 x 200 pixels with both scroll bars over a list of rows x columns texts "r.c".
    TestGrid* make(int32_t rows, int32_t columns, int32_t fixed = 1)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{0, 0, 299, 199};
        rec.style |= FLDstyleScrollBars;
        auto* g = new TestGrid(&rec);
        g->updateFlags |= FLDuClassField;
        g->fixedRows = g->fixedColumns = fixed;
        for (int c = 1; c <= columns; ++c)
            g->list.addCol(nullptr, fftdesc{fftChar, 0, 20});
        for (int r = 1; r <= rows; ++r) {
            g->list.insertRow(r, nullptr, 0);
            for (int c = 1; c <= columns; ++c) {
                std::string text = std::to_string(r) + "." + std::to_string(c);
                fldval v;
                v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
                g->list.putColVal(r, c, v);
            }
        }
        g->setDefaults();
        g->createWindow(rec);
        return g;
    }
    static os::ScrollInfo bar(fldgrid* g, bool vertical)
    {
        os::ScrollInfo info;
        os::scrollGetInfo(g->fieldWindow, vertical ? os::bar::vert : os::bar::horz, info);
        return info;
    }
    static int32_t width(os::Win w)
    {
        qrect r;
        WNDgetClientRect(w, &r);
        return r.right + 1;
    }
    fldbasic* window = nullptr;
};

TEST_F(Grids, ARowWithoutARecordIsShownAndItsStateMakesOneOfTheDefaultHeight)
{
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.rect = qrect{10, 10, 109, 109};
    auto* grid = new TestGrid(&rec);
    EXPECT_TRUE(grid->rowEnabled(4));
    grid->setRowState(4, false, 0xFF);
    EXPECT_FALSE(grid->rowEnabled(4));
    EXPECT_EQ(GRIDspecFind(grid->rowItems, 4)->size, 16);
    EXPECT_EQ(GRIDspecFind(grid->rowItems, 4)->textColour, 0xFFu);
    EXPECT_TRUE(grid->uniformRows);  // a state is no height of its own
    delete grid;
}

TEST_F(Grids, ANewGridHasNoCellsAndHidesBothPanes)
{
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.rect = qrect{0, 0, 199, 99};
    auto* g = new TestGrid(&rec);
    g->setDefaults();
    g->createWindow(rec);
    EXPECT_EQ(g->rowCount, 0);
    EXPECT_EQ(g->columnCount, 0);
    EXPECT_FALSE(WNDisWindowVisible(g->topPane));
    EXPECT_FALSE(WNDisWindowVisible(g->leftPane));
    // The cell window takes the whole client window; with no cells nothing is current.
    EXPECT_EQ(width(g->fieldWindow), width(g->clientWindow));
    EXPECT_TRUE(g->setCurrentCell(1, 1, false, true));
    EXPECT_TRUE(codes().empty());
}

TEST_F(Grids, CellsStandWhereTheSizesBeforeThemEndAndTheLastColumnReachesTheEdge)
{
    TestGrid* g = make(5, 3);
    EXPECT_EQ(g->rowCount, 5);
    EXPECT_EQ(g->columnCount, 3);
    g->setColumnWidth(1, 60, true);
    g->setRowHeight(2, 30, true);
    EXPECT_EQ(g->columnLeft(0), 0);
    EXPECT_EQ(g->columnLeft(2), 40 + 60);
    EXPECT_EQ(g->columnLeft(3), 40 + 60 + 40);
    EXPECT_EQ(g->rowTop(3), 16 + 16 + 30);
    // The panes: the fixed row above the scrolled columns, the fixed column beside the rows.
    EXPECT_TRUE(WNDisWindowVisible(g->topPane));
    EXPECT_TRUE(WNDisWindowVisible(g->leftPane));
    EXPECT_EQ(width(g->leftPane), 40);
    qrect client = g->cellClient();
    qrect r;
    g->cellRect(r, 1, 1, client);
    EXPECT_EQ(r.right, 100);  // the middle column ends where the last begins
    g->cellRect(r, 1, 2, client);
    // The third column, of three with one fixed, stretches to the cell window's right edge.
    EXPECT_GE(r.right - g->columnLeft(1), client.right + 1);
}

TEST_F(Grids, TheDefaultHeightKeepsRowsUniformAndAnyOtherEndsTheVerticalPage)
{
    TestGrid* g = make(30, 3);
    EXPECT_GT(bar(g, true).page, 0);
    g->setRowHeight(4, g->defaultRowHeight, true);
    EXPECT_TRUE(g->uniformRows);
    EXPECT_TRUE(g->rowItems.empty());
    g->setRowHeight(4, 25, true);
    EXPECT_FALSE(g->uniformRows);
    EXPECT_EQ(bar(g, true).page, 0);
    EXPECT_EQ(bar(g, true).max, 30 - 1 - 1);
}

TEST_F(Grids, TheRowAtAPointIsWrittenOnlyOverARow)
{
    TestGrid* g = make(4, 3);
    fldval row;
    row.setLong(-7);
    GRIDhitRecord over{qpoint{10, 16 + 5}, &row};  // the second scrolled row: row 3
    EXPECT_EQ(g->eventProc(g->fieldWindow, GRIDmHitTest, GRIDhitTestRow, reinterpret_cast<intptr_t>(&over), 0), 1);
    EXPECT_EQ(row.getLong(), 3);
    row.setLong(-7);
    GRIDhitRecord below{qpoint{10, 150}, &row};
    g->eventProc(g->fieldWindow, GRIDmHitTest, GRIDhitTestRow, reinterpret_cast<intptr_t>(&below), 0);
    EXPECT_EQ(row.getLong(), -7);
}

TEST_F(Grids, PageDownMovesByTheRowsThatFitAndLinesClampToTheRange)
{
    TestGrid* g = make(60, 3);
    g->setRowHeight(0, 16, false);
    g->setRowHeight(10, 40, true);  // rows no longer uniform
    const int32_t fit = g->rowsInView(1, true, false);
    g->scroll(g->fieldWindow, FLDmVScroll, os::sb::pageDown, 0, false);
    EXPECT_EQ(bar(g, true).pos, fit);
    g->scroll(g->fieldWindow, FLDmVScroll, os::sb::bottom, 0, false);
    const int32_t last = bar(g, true).pos;
    EXPECT_EQ(last, 60 - 1 - 1);
    g->scroll(g->fieldWindow, FLDmVScroll, os::sb::lineDown, 0, false);
    EXPECT_EQ(bar(g, true).pos, last);
    // The cell window's top row follows the bar.
    int32_t column = 0, row = 0;
    ASSERT_TRUE(g->cellAt(qpoint{5, 2}, column, row));
    EXPECT_EQ(row, last + 2);
}

TEST_F(Grids, ThumbDragsWithTipsMoveTheCellsOnlyOnReleaseAndShowTheHeaderText)
{
    TestGrid* g = make(40, 3);
    g->vertTips = true;
    // The tip window is asked to show each tip left of a point 20 pixels in from the grid's
    // right edge, and to hide it (an empty text).
    struct shownTip {
        std::string text;
        int32_t x;
        bool left;
    };
    std::vector<shownTip> tips;
    const LSTservices kept = LSTserviceTable();
    LSTservices s = kept;
    s.showTipAt = [&tips](const std::string& text, int32_t x, int32_t, bool left) { tips.push_back({text, x, left}); };
    LSTsetServices(s);
    qrect frame;
    WNDgetWindowRect(g->fieldWindow, &frame);
    g->scroll(g->fieldWindow, FLDmVScroll, os::sb::thumbTrack, 9, false);
    EXPECT_EQ(bar(g, true).pos, 9);     // the thumb moved
    EXPECT_EQ(g->scrollPos(true), 0);   // the cells did not
    ASSERT_TRUE(GRIDtips().shown);
    EXPECT_EQ(GRIDtips().text, "11.1");  // the header cell of row 1 + 9 + 1
    ASSERT_EQ(codes(), (std::vector<int32_t>{GRIDevScrollTip}));
    EXPECT_EQ(seen[0].ints[GRIDparPosition], 10);
    g->scroll(g->fieldWindow, FLDmVScroll, os::sb::endScroll, 0, false);
    EXPECT_EQ(g->scrollPos(true), 9);
    EXPECT_FALSE(GRIDtips().shown);

    // A method's text replaces the header's; a refusal shows no tip.
    method = [](evtmessage& m) {
        for (int i = 1; i < m.paramCount; ++i)
            if (m.paramKind[i] == GRIDparTipText && m.params[i])
                m.params[i]->setCharData(STRtagOs, "Here", 4, 0);
    };
    g->scroll(g->fieldWindow, FLDmVScroll, os::sb::thumbTrack, 3, false);
    EXPECT_TRUE(GRIDtips().shown);
    EXPECT_EQ(GRIDtips().text, "Here");
    method = [](evtmessage& m) { m.result = EVTresultDiscarded; };
    g->scroll(g->fieldWindow, FLDmVScroll, os::sb::thumbTrack, 4, false);
    EXPECT_FALSE(GRIDtips().shown);
    g->scroll(g->fieldWindow, FLDmVScroll, os::sb::endScroll, 0, false);
    EXPECT_EQ(g->scrollPos(true), 4);
    LSTsetServices(kept);
    ASSERT_EQ(tips.size(), 4u);
    EXPECT_EQ(tips[0].text, "11.1");
    EXPECT_EQ(tips[0].x, frame.right - 20);
    EXPECT_TRUE(tips[0].left);
    EXPECT_EQ(tips[1].text, "") << "released: the tip goes";
    EXPECT_EQ(tips[2].text, "Here");
    EXPECT_EQ(tips[3].text, "") << "refused: the shown tip goes";
}

TEST_F(Grids, AHeaderClickReportsItsCellAndABorderClickDragsOnlyWhereSizingIsAllowed)
{
    TestGrid* g = make(5, 4);
    // The top pane shows the scrolled columns: column 2 at 0 to 39 of it, column 3 at 40 to 79.
    g->mouseEvent(g->topPane, FLDmLeftDown, qkey{}, qpoint{20, 5}, true);
    ASSERT_EQ(codes(), (std::vector<int32_t>{GRIDevHeaderClick}));
    EXPECT_EQ(seen[0].ints[GRIDparColumn], 2);
    EXPECT_EQ(seen[0].ints[GRIDparRow], 0);
    seen.clear();
    g->mouseEvent(g->topPane, FLDmLeftDown, qkey{}, qpoint{60, 5}, true);
    EXPECT_EQ(seen.at(0).ints[GRIDparColumn], 3);
    seen.clear();
    g->mouseEvent(g->leftPane, FLDmLeftDown, qkey{}, qpoint{5, 20}, true);
    EXPECT_EQ(seen.at(0).ints[GRIDparRow], 3);
    EXPECT_EQ(seen.at(0).ints[GRIDparColumn], 0);

    // On the border after column 2 (x 39 of the top pane), with sizing off: neither drag nor event.
    seen.clear();
    g->userSizesColumns = false;
    g->mouseEvent(g->topPane, FLDmLeftDown, qkey{}, qpoint{39, 5}, true);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(fldgrid::resizing);

    // With sizing on, dragging left past the column's start stops 4 pixels after it.
    g->userSizesColumns = true;
    g->mouseEvent(g->topPane, FLDmLeftDown, qkey{}, qpoint{40, 5}, true);
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(fldgrid::resizing);
    g->mouseEvent(g->topPane, FLDmMouseMove, qkey{}, qpoint{-30, 5}, true);
    g->mouseEvent(g->topPane, FLDmLeftUp, qkey{}, qpoint{-30, 5}, true);
    EXPECT_FALSE(fldgrid::resizing);
    EXPECT_EQ(g->columnWidth(1), GRIDleastSize);
    EXPECT_EQ(g->columnLeft(2), 40 + GRIDleastSize);
}

TEST_F(Grids, ACurrentCellOutOfViewIsScrolledIntoIt)
{
    TestGrid* g = make(40, 12);
    const qrect client = g->cellClient();
    ASSERT_TRUE(g->setCurrentCell(30, 11, false, false));
    // Below and right of the view: the rows above and the columns before it that fit with it.
    qrect cell;
    g->currentCellRect(cell);
    EXPECT_GE(cell.top, 0);
    EXPECT_LE(cell.bottom - 1, client.bottom);
    EXPECT_GT(bar(g, true).pos, 0);
    EXPECT_GE(cell.left, 0);
    EXPECT_LE(cell.right - 1, client.right + 3);
    // Above the view: the cell becomes the top row.
    ASSERT_TRUE(g->setCurrentCell(3, 2, false, false));
    EXPECT_EQ(bar(g, true).pos, 1);
    EXPECT_EQ(bar(g, false).pos, 0);
}

TEST_F(Grids, AClickOnACellMakesItCurrentUnlessItsColumnIsDisabled)
{
    TestGrid* g = make(5, 4);
    g->mouseEvent(g->fieldWindow, FLDmLeftDown, qkey{}, qpoint{45, 20}, true);
    EXPECT_EQ(g->currentRow, 3);
    EXPECT_EQ(g->currentColumn, 3);
    GRIDspecInsert(g->columnItems, 1, 40).enabled = false;
    g->mouseEvent(g->fieldWindow, FLDmLeftDown, qkey{}, qpoint{5, 5}, true);
    EXPECT_EQ(g->currentColumn, 3);
}

}  // namespace
