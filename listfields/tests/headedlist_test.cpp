// The headed list box on the headless display: its column text, the cells of line texts with tabs
// and column jumps, lines drawn in their columns (a hidden column keeps its tab), the header's
// dividers and headings under the mouse and the events they send, and its column properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/attributes.h"
#include "fields/drag.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "listfields/headedlist.h"
#include "listfields/services.h"
#include "os/update.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

class HeadedLists : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 509, 309});
    }
    // A headed list 300 wide over a list of three character columns of the rows.
    fldhlist* make(const std::vector<std::vector<std::string>>& rows, const std::string& columnText)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 309, 159};
        auto* h = new fldhlist(&rec);
        h->updateFlags |= FLDuClassField;
        h->setDefaults();
        h->createWindow(rec);
        auto* l = new qlist(LSTstandard);
        for (int c = 0; c < 3; ++c)
            l->addColumn(nullptr, fftdesc{fftChar, 0, 40});
        for (const auto& row : rows) {
            int32_t made = 0;
            l->insertRow(0, nullptr, 0, &made);
            for (size_t c = 0; c < row.size(); ++c) {
                fldval cell;
                cell.setChar(str255(row[c].c_str(), STRtagOs), 0);
                l->putColVal(made, int(c + 1), cell);
            }
        }
        h->setList(l, true);
        h->alwaysColumns = true;
        h->setColumnWidths(columnText);
        return h;
    }
    // A press, a move and a release in the header at x (content), to x2.
    static void dragHeader(fldhlist* h, int32_t x, int32_t x2, bool shift = false)
    {
        const os::Win w = FLDgetHwnd(h);
        const qkey k = qkey::qkeyVirtual(0, shift, false, false);
        const int16_t y = int16_t(h->headerHeight / 2);
        h->mouseEvent(w, FLDmLeftDown, k, qpoint{int16_t(x), y}, true);
        h->mouseEvent(w, FLDmMouseMove, k, qpoint{int16_t(x2), y}, true);
        h->mouseEvent(w, FLDmLeftUp, k, qpoint{int16_t(x2), y}, true);
    }
    std::vector<int32_t> columnsOf(int32_t code) const
    {
        std::vector<int32_t> out;
        for (const fldtest::Seen& s : seen)
            if (s.code == code)
                out.push_back(s.ints.count(FLDparColumn) ? s.ints.at(FLDparColumn) : -1);
        return out;
    }
    // A pixel of the field's client area, as painted.
    static os::Color pixelAt(os::Win w, int32_t x, int32_t y)
    {
        os::Dc* dc = os::winGetDc(w);
        const os::Color c = dc->getPixel(x, y);
        os::winReleaseDc(w, dc);
        return c;
    }
    std::vector<int16_t> widths(fldhlist* h) const
    {
        std::vector<int16_t> out;
        for (const auto& c : h->columns)
            out.push_back(c->width);
        return out;
    }

    fldtest::RecWindow* window = nullptr;
};

TEST_F(HeadedLists, TheColumnTextAddsOnlyPartsEndedByAPlus)
{
    fldhlist* h = make({}, "A,10+B+C,5");
    qfnt font = FLDfontOf(h);
    const int16_t w = int16_t(GDItextWidth("W", 1, &font));
    ASSERT_EQ(h->columnCount(), 2);
    EXPECT_EQ(h->columns[0]->title, "A");
    EXPECT_EQ(h->columns[0]->width, 10 * w);
    EXPECT_EQ(h->columns[1]->title, "B");
    EXPECT_EQ(h->columns[1]->width, HLdefaultWidth);
    EXPECT_EQ(h->edges, (std::vector<int16_t>{0, int16_t(10 * w), int16_t(10 * w + HLdefaultWidth)}));
    // A part that ends with its comma keeps the comma in its title and takes the default width.
    h->setColumnWidths("Name,+");
    ASSERT_EQ(h->columnCount(), 1);
    EXPECT_EQ(h->columns[0]->title, "Name,");
    EXPECT_EQ(h->columns[0]->width, HLdefaultWidth);
    h->setColumnWidths("no plus at all");
    EXPECT_EQ(h->columnCount(), 0);
    delete h;
}

TEST_F(HeadedLists, CellsAreFoundByTabsAndColumnJumps)
{
    fldhlist* h = make({}, "a+b+c+");
    h->alwaysColumns = false;
    h->textFromLineText = true;
    const std::string jumpTo1("\x1b\x07\x01\x00", 4), jumpTo2("\x1b\x07\x02\x00", 4), colour("\x1b\x01\x11\x22\x33\x44", 6);
    struct Case {
        std::string line;
        int32_t column;
        std::string cell;
    } cases[] = {
        {"one\ttwo\tthree", 2, "two"},
        {"one\ttwo\tthree", 3, "three"},
        {"one\ttwo", 3, ""},                        // the text ends first
        {"one" + jumpTo1 + "two", 2, "two"},        // a jump to the column before it ends the search
        {"one" + jumpTo1 + "two", 1, "one"},        // and ends the cell before it
        {jumpTo2 + "x\ty", 3, "x"},                 // a cell that starts with a jump to its own column keeps its text
        {"a" + colour + "b\tc", 1, "a" + colour + "b"},  // other escapes are copied whole
        {std::string("a\x1b\x07", 3), 2, ""},          // a jump cut short ends nothing and is stepped over
    };
    for (const Case& c : cases) {
        str255 text(int(c.line.size()), c.line.data(), STRtagOs);
        h->getList()->clearAllRows();
        h->getList()->insertRow(0, &text, 0);
        EXPECT_EQ(h->getCellText(1, c.column, false), c.cell) << c.column;
    }
    // Styled text writes the parameters in hexadecimal, ended by "#".
    h->optionsC |= LSTcStyledText;
    const std::string line = "x\x1b\x07" "00000001#y";
    str255 text(int(line.size()), line.data(), STRtagOs);
    h->getList()->clearAllRows();
    h->getList()->insertRow(0, &text, 0);
    EXPECT_EQ(h->getCellText(1, 2, true), "y");
    // A jump whose digits are not ended by "#" reads as nothing.
    const std::string broken = "x\x1b\x07" "0000000zq";
    str255 brokenText(int(broken.size()), broken.data(), STRtagOs);
    h->getList()->clearAllRows();
    h->getList()->insertRow(0, &brokenText, 0);
    EXPECT_EQ(h->getCellText(1, 2, true), "");
    delete h;
}

TEST_F(HeadedLists, LinesAreDrawnInTheirColumnsAndAHiddenColumnKeepsItsTab)
{
    fldhlist* h = make({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}}, "A+B+");
    h->setCurrentLine(1, false);
    h->invalidateRect(nullptr);
    pumpMessages();
    ASSERT_EQ(h->drawn.size(), 2u);
    // Two visible columns of three: the third value is not drawn.
    EXPECT_EQ(h->drawn[1].text, "a1\tb1");  // the line holds as many columns as the header
    EXPECT_EQ(h->drawn[2].cells, (std::vector<std::string>{"a2", "b2"}));
    // Three columns, the middle one hidden: its place is taken by nothing.
    h->setColumnWidths("A+B+C+");
    h->columns[1]->setVisible(false);
    h->relayoutColumns();
    EXPECT_EQ(h->edges[1], h->edges[2]);
    pumpMessages();
    EXPECT_EQ(h->drawn[2].cells, (std::vector<std::string>{"a2", "", "c2"}));
    EXPECT_EQ(h->getCellText(2, 3, true), "c2");
    // The lines start under the header.
    EXPECT_EQ(h->lineRect(1).top, h->headerHeight);
    EXPECT_EQ(h->lineAtPoint(qpoint{5, int16_t(h->headerHeight + 1)}), 1);
    EXPECT_EQ(h->lineAtPoint(qpoint{5, 1}), 0);
    delete h;
}

TEST_F(HeadedLists, ADividerIsHitWithin3PixelsAndTheLowerNumberedOneWins)
{
    fldhlist* h = make({}, "A,1+B+C+");
    h->columns[0]->width = 50;
    h->columns[1]->width = 4;
    h->relayoutColumns();  // edges 0, 50, 54, 104
    struct Case {
        int32_t x, edge;
    } cases[] = {{47, 1}, {53, 1}, {56, 2}, {57, 2}, {58, -1}, {101, 3}, {108, -1}, {20, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(h->edgeAt(c.x), c.edge) << c.x;
    delete h;
}

TEST_F(HeadedLists, DraggingADividerResizesItsColumnNoFurtherThan4PixelsFromItsLeft)
{
    fldhlist* h = make({}, "A+B+C+");  // 50 each: edges 0, 50, 100, 150
    dragHeader(h, 100, 130);
    EXPECT_EQ(widths(h), (std::vector<int16_t>{50, 80, 50}));
    EXPECT_EQ(h->edges.back(), 180);
    dragHeader(h, 130, 0);  // held at the column's left + 4
    EXPECT_EQ(widths(h), (std::vector<int16_t>{50, 4, 50}));
    // Every finished drag is reported, even without a move.
    dragHeader(h, 54, 54);
    EXPECT_EQ(columnsOf(FLDevColumnResized), (std::vector<int32_t>{2, 2, 2}));
    EXPECT_TRUE(columnsOf(FLDevHeadingClick).empty());
    // Right of a hidden column the drag resizes the visible column left of it; with Shift the one right of it.
    h->setColumnWidths("A+B+C+");
    h->columns[1]->setVisible(false);
    h->relayoutColumns();  // edges 0, 50, 50, 100
    dragHeader(h, 50, 60);
    EXPECT_EQ(widths(h), (std::vector<int16_t>{60, 0, 50}));
    dragHeader(h, 60, 70, true);
    EXPECT_EQ(widths(h), (std::vector<int16_t>{60, 0, 60}));
    // With resizing off the divider is a heading like the rest.
    h->userResizes = false;
    seen.clear();
    dragHeader(h, 60, 60);
    EXPECT_TRUE(columnsOf(FLDevColumnResized).empty());
    delete h;
}

TEST_F(HeadedLists, ADividerDragShowsItsLineOverTheListUntilTheRelease)
{
    fldhlist* h = make({{"a1", "b1"}, {"a2", "b2"}}, "A+B+C+");
    const os::Win w = FLDgetHwnd(h);
    const int16_t y = int16_t(h->headerHeight / 2);
    h->mouseEvent(w, FLDmLeftDown, qkey{}, qpoint{100, y}, true);
    EXPECT_TRUE(h->resizeLinesShown);
    h->mouseEvent(w, FLDmMouseMove, qkey{}, qpoint{130, y}, true);
    pumpMessages();
    // The line runs down the whole list at the pointer, in the dark shadow colour.
    const os::Color line = GDIgetRealColor(0x80000015u);
    EXPECT_EQ(pixelAt(w, 130, y), line);
    EXPECT_EQ(pixelAt(w, 130, int16_t(h->headerHeight + 30)), line);
    EXPECT_NE(pixelAt(w, 100, int16_t(h->headerHeight + 30)), line);
    h->mouseEvent(w, FLDmLeftUp, qkey{}, qpoint{130, y}, true);
    EXPECT_FALSE(h->resizeLinesShown);
    pumpMessages();
    EXPECT_NE(pixelAt(w, 130, int16_t(h->headerHeight + 30)), line);
    EXPECT_EQ(widths(h), (std::vector<int16_t>{50, 80, 50}));
    delete h;
}

TEST_F(HeadedLists, OverADividerThatCanBeDraggedTheCursorIsTheResizeOne)
{
    fldhlist* h = make({{"a1", "b1"}}, "A+B+C+");
    const os::Win w = FLDgetHwnd(h);
    const int16_t y = int16_t(h->headerHeight / 2);
    auto move = [&](int16_t x, int16_t yy) { h->mouseEvent(w, FLDmMouseMove, qkey{}, qpoint{x, yy}, true); };
    WNDsetCursorType(WNDcursorArrow);
    move(52, y);
    EXPECT_EQ(WNDgetCursorType(), HLresizeCursor);
    move(75, y);  // on a heading
    EXPECT_NE(WNDgetCursorType(), HLresizeCursor);
    move(100, y);
    dragHeader(h, 100, 120);  // let go on the divider it moved
    EXPECT_EQ(WNDgetCursorType(), HLresizeCursor);
    move(120, int16_t(h->headerHeight + 10));  // down into the lines
    EXPECT_NE(WNDgetCursorType(), HLresizeCursor);
    h->userResizes = false;
    move(120, y);
    EXPECT_NE(WNDgetCursorType(), HLresizeCursor);
    delete h;
}

TEST_F(HeadedLists, TheSortColumnShowsItsIndicatorOnlyWhenWideEnoughAndTitled)
{
    fldhlist* h = make({}, "Name+Town+C+");
    const os::Win w = FLDgetHwnd(h);
    const os::Color mark = GDIgetRealColor(0x80000010u);
    // The dark pixels of a heading's right part (past its title, short of its edge).
    auto marks = [&](int32_t left, int32_t right) {
        int n = 0;
        for (int32_t x = left; x <= right; ++x)
            for (int32_t y = 2; y < h->headerHeight - 2; ++y)
                n += pixelAt(w, int16_t(x), int16_t(y)) == mark;
        return n;
    };
    pumpMessages();
    EXPECT_EQ(marks(30, 47), 0);
    h->sortColumn = 0;
    h->invalidateRect(nullptr);
    pumpMessages();
    const int up = marks(30, 47);
    EXPECT_GT(up, 3);
    h->sortDescending = true;
    h->invalidateRect(nullptr);
    pumpMessages();
    EXPECT_EQ(marks(30, 47), up) << up;  // the same triangle, turned over
    // 30 pixels or less: none.
    h->columns[0]->width = 30;
    h->relayoutColumns();
    pumpMessages();
    EXPECT_EQ(marks(1, 26), 0);  // short of the heading's edge
    // No title: none.
    h->columns[0]->width = 50;
    h->columns[0]->title.clear();
    h->relayoutColumns();
    pumpMessages();
    EXPECT_EQ(marks(1, 46), 0);
    delete h;
}

TEST_F(HeadedLists, WithVisualStylesTheHeadingUnderThePointerIsHotUntilItLeaves)
{
    fldhlist* h = make({{"a1", "b1"}}, "A+B+C+");
    const os::Win w = FLDgetHwnd(h);
    const int16_t y = int16_t(h->headerHeight / 2);
    auto move = [&](int16_t x, int16_t yy) { h->mouseEvent(w, FLDmMouseMove, qkey{}, qpoint{x, yy}, true); };
    // Without visual styles nothing is hot.
    move(75, y);
    EXPECT_EQ(h->hotColumn, -1);
    FLDglobals().visualStyles = true;
    move(75, y);
    EXPECT_EQ(h->hotColumn, 1);
    EXPECT_TRUE(WNDhasCapture(w, 1));
    move(120, y);
    EXPECT_EQ(h->hotColumn, 2);
    move(250, y);  // right of the last column: the last one
    EXPECT_EQ(h->hotColumn, 2);
    move(75, int16_t(h->headerHeight + 10));  // down into the lines
    EXPECT_EQ(h->hotColumn, -1);
    EXPECT_FALSE(WNDhasCapture(w, 1));
    // A press drops it, a click released on its heading makes it hot again.
    move(20, y);
    EXPECT_EQ(h->hotColumn, 0);
    dragHeader(h, 20, 20);
    EXPECT_EQ(columnsOf(FLDevHeadingClick), std::vector<int32_t>{1});
    EXPECT_EQ(h->hotColumn, 0);
    h->mouseEvent(w, FLDmRightDown, qkey{}, qpoint{20, y}, true);
    EXPECT_EQ(h->hotColumn, -1);
    // Not with resizing off, nor with headings that do not click.
    h->userResizes = false;
    move(20, y);
    EXPECT_EQ(h->hotColumn, -1);
    h->userResizes = true;
    h->clickable = false;
    move(20, y);
    EXPECT_EQ(h->hotColumn, -1);
    FLDglobals().visualStyles = false;
    delete h;
}

TEST_F(HeadedLists, AHeadingClickedAndReleasedOnItReportsItsColumn)
{
    fldhlist* h = make({}, "A+B+C+");
    dragHeader(h, 75, 80);
    dragHeader(h, 75, 140);  // released on another heading: no click
    dragHeader(h, 290, 290);  // right of the last column: the last column
    EXPECT_EQ(columnsOf(FLDevHeadingClick), (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(h->columns[2]->flags & HLcolLastClicked);
    EXPECT_FALSE(h->columns[1]->flags & HLcolLastClicked);
    EXPECT_FALSE(h->columns[1]->flags & HLcolPressed);
    // Not clickable: nothing.
    h->clickable = false;
    seen.clear();
    dragHeader(h, 75, 75);
    EXPECT_TRUE(seen.empty());
    delete h;
}

// A drag of the lines does not start while the rubber band is drawn or a second click waits to
// open a cell's editor; a drag resting over the header scrolls up (the zone starts below it).
TEST_F(HeadedLists, DragsKeepOutOfTheBandAndAnArmedEditAndRestingOverTheHeaderScrolls)
{
    fldhlist* h = make({{"a1"}, {"a2"}, {"a3"}}, "A+B+C+");
    const os::Win w = FLDgetHwnd(h);
    h->dragMode = 1;
    h->setCurrentLine(2, false);
    h->downPoint = qpoint{20, int16_t(h->headerHeight + h->lineHeight + 4)};  // on line 2
    const auto mayStart = [&] { return h->dragDrop(w, FLDmDragDrop, FLDdragStartMoved, 0, 0); };
    EXPECT_NE(mayStart(), 0);
    h->marqueeActive = true;
    EXPECT_EQ(mayStart(), 0);
    h->marqueeActive = false;
    h->pendingClickTime = 1;
    EXPECT_EQ(mayStart(), 0);
    h->pendingClickTime = 0;
    EXPECT_NE(mayStart(), 0);
    qrect rect{}, zone{};
    WNDgetWindowRect(w, &rect);
    zone = rect;
    EXPECT_NE(h->dragDrop(w, FLDmDragDrop, FLDdragZone, reinterpret_cast<intptr_t>(&zone), 0), 0);
    EXPECT_EQ(zone.top, rect.top + h->headerHeight + 1);
    EXPECT_EQ(zone.left, rect.left + 8);
    // Without the header, 8 pixels from the top as from the other edges.
    h->headerHidden = true;
    zone = rect;
    h->dragDrop(w, FLDmDragDrop, FLDdragZone, reinterpret_cast<intptr_t>(&zone), 0);
    EXPECT_EQ(zone.top, rect.top + 8);
    delete h;
}

// Separator lines switched on in an open list are drawn under every line at once, and off again.
TEST_F(HeadedLists, SeparatorsSetOnAnOpenListAreDrawnUnderEveryLine)
{
    fldhlist* h = make({{"a1"}, {"a2"}, {"a3"}}, "A+B+C+");
    const os::Win w = FLDgetHwnd(h);
    const os::Color separator = GDIgetRealColor(0x80000034u);
    const auto underLine = [&](int32_t n) {
        pumpMessages();
        return pixelAt(w, 200, int16_t(h->lineRect(n).bottom + 1));
    };
    const auto set = [&](bool on) {
        fldval v, done;
        v.setBool(on ? fvbYes : fvbNo, 0);
        EXPECT_TRUE(FLDattribute(h, HLpropSeparators, FLDopAssign, &v, done));
    };
    EXPECT_NE(underLine(2), separator);
    set(true);
    EXPECT_EQ(underLine(1), separator);
    EXPECT_EQ(underLine(2), separator);
    set(false);
    EXPECT_NE(underLine(2), separator);
    delete h;
}

TEST_F(HeadedLists, ColumnPropertiesReadAndAssignAsCommaTexts)
{
    fldhlist* h = make({}, "A+B+C+");
    auto assign = [&](int id, fldval& v) {
        fldval done;
        EXPECT_TRUE(FLDattribute(h, id, FLDopAssign, &v, done)) << id;
        return done.getBool() == fvbYes;
    };
    auto text = [&](int id) {
        fldval r;
        EXPECT_TRUE(FLDattribute(h, id, FLDopGet, nullptr, r)) << id;
        str255 t;
        r.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    };
    fldval v;
    v.setChar(str255("Name,,Total,", STRtagOs), 0);
    EXPECT_TRUE(assign(HLpropTitles, v));
    EXPECT_EQ(text(HLpropTitles), "Name,,Total");
    v.setLong(600);
    EXPECT_FALSE(assign(HLpropDefaultWidth, v));  // 5 to 500 only
    EXPECT_EQ(h->defaultWidth, HLdefaultWidth);
    v.setLong(40);
    EXPECT_TRUE(assign(HLpropDefaultWidth, v));
    // Fewer widths than columns: the rest take the default; a hidden column keeps it for later.
    h->columns[2]->setVisible(false);
    v.setChar(str255("70", STRtagOs), 0);
    EXPECT_TRUE(assign(HLpropWidths, v));
    EXPECT_EQ(widths(h), (std::vector<int16_t>{70, 40, 0}));
    EXPECT_EQ(h->columns[2]->savedWidth, 40);
    EXPECT_EQ(text(HLpropWidths), "70,40,40");
    v.setLong(5);
    EXPECT_TRUE(assign(HLpropColumnCount, v));
    EXPECT_EQ(h->columnCount(), 5);
    v.setLong(0);
    EXPECT_FALSE(assign(HLpropColumnCount, v));
    EXPECT_EQ(h->columnCount(), 5);
    delete h;
}

TEST_F(HeadedLists, MethodsGiveACellsTextAndPutTheSortIndicatorOnAColumn)
{
    fldhlist* h = make({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}}, "A+B+");
    h->setCurrentLine(2, false);
    // A method called with its parameters: its result as text and as a number.
    auto call = [&](int id, std::vector<int32_t> args, std::string* text = nullptr) {
        std::vector<fldval> p(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            p[i].setLong(args[i]);
        fldval r;
        EXPECT_TRUE(h->callMethod(id, p.data(), int(p.size()), r)) << id;
        if (text) {
            str255 t;
            r.getChar(t);
            *text = std::string(t.cstring(STRtagOs), size_t(t.length()));
        }
        return r.getLong();
    };
    std::string cell;
    call(HLpropCellText, {1, 2}, &cell);
    EXPECT_EQ(cell, "b1");
    call(HLpropCellText, {}, &cell);  // the current line, column 1
    EXPECT_EQ(cell, "a2");
    call(HLpropCellText, {1, 3}, &cell);  // beyond the shown columns
    EXPECT_EQ(cell, "");
    // Cut to the edit length; a list that edits nothing (0) keeps the whole text.
    h->editLength = 1;
    call(HLpropCellText, {1, 2}, &cell);
    EXPECT_EQ(cell, "b");
    h->editLength = 0;
    call(HLpropCellText, {1, 2}, &cell);
    EXPECT_EQ(cell, "b1");
    EXPECT_EQ(call(HLpropSortIndicator, {2, 1}), 1);
    EXPECT_EQ(h->sortColumn, 1);
    EXPECT_TRUE(h->sortDescending);
    EXPECT_EQ(call(HLpropSortIndicator, {3}), 0);  // no such column: unchanged
    EXPECT_EQ(h->sortColumn, 1);
    EXPECT_EQ(call(HLpropSortIndicator, {0}), 1);
    EXPECT_EQ(h->sortColumn, -1);
    EXPECT_FALSE(h->sortDescending);
    delete h;
}

TEST_F(HeadedLists, VisibilityAndHideableColumnsAsCommaTexts)
{
    fldhlist* h = make({}, "Name+Size+Note+");
    h->columns[2]->setTitle("");
    auto assign = [&](int id, const char* text) {
        fldval v, done;
        v.setChar(str255(text, STRtagOs), 0);
        EXPECT_TRUE(FLDattribute(h, id, FLDopAssign, &v, done)) << id;
        return done.getBool() == fvbYes;
    };
    auto read = [&](int id) {
        fldval r;
        EXPECT_TRUE(FLDattribute(h, id, FLDopGet, nullptr, r)) << id;
        str255 t;
        r.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    };
    EXPECT_TRUE(assign(HLpropHideable, "1, 2"));
    EXPECT_EQ(read(HLpropHideable), "1,2");
    // A column without a title cannot be hidden by the user: the marks stay as they were.
    EXPECT_FALSE(assign(HLpropHideable, "1,3"));
    EXPECT_EQ(read(HLpropHideable), "1,2");
    EXPECT_FALSE(assign(HLpropHideable, "1,,2"));
    EXPECT_EQ(read(HLpropHideable), "1,2");
    // Visibility: "1" and "0" per column; a part that is neither stops there.
    EXPECT_TRUE(assign(HLpropVisibility, "1,0"));
    EXPECT_EQ(read(HLpropVisibility), "1,0,1");
    EXPECT_EQ(h->edges[1], h->edges[2]);
    EXPECT_FALSE(assign(HLpropVisibility, "0,x,0"));
    EXPECT_EQ(read(HLpropVisibility), "0,0,1");
    EXPECT_TRUE(assign(HLpropVisibility, ""));  // every column shown again
    EXPECT_EQ(read(HLpropVisibility), "1,1,1");
    EXPECT_EQ(h->columns[1]->width, HLdefaultWidth);
    // The design-mode column count is refused outside design mode; the other one is not.
    fldval r;
    ASSERT_TRUE(FLDattribute(h, HLpropDesignColumnCount, FLDopCanAssign, nullptr, r));
    EXPECT_EQ(r.getBool(), fvbNo);
    ASSERT_TRUE(FLDattribute(h, HLpropColumnCount, FLDopCanAssign, nullptr, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    delete h;
}

TEST_F(HeadedLists, ACellShowsItsWholeTextInATipOnlyWhenItDoesNotFitItsColumn)
{
    const std::string longText = "a text far too long for its column";
    fldhlist* h = make({{"short", longText, "x"}}, "A+B+C+");
    auto ask = [&](int32_t x, std::string& text) {
        FLDtipRequest request;
        request.x = x;
        request.y = h->headerHeight + 2;
        h->eventProc(FLDgetHwnd(h), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&request), 0);
        text = request.text;
        return request.ready;
    };
    std::string text;
    EXPECT_FALSE(ask(10, text));  // "short" fits its 50 pixels
    ASSERT_TRUE(ask(60, text));
    EXPECT_EQ(text, longText);
    // The edge: a text exactly as wide as the column less 5 pixels shows.
    qfnt font = FLDfontOf(h);
    const int16_t fits = int16_t(GDItextWidth("short", 5, &font) + 5);
    h->columns[0]->width = fits;
    h->relayoutColumns();
    EXPECT_TRUE(ask(2, text));
    h->columns[0]->width = int16_t(fits + 1);
    h->relayoutColumns();
    EXPECT_FALSE(ask(2, text));
    h->noCellTips = true;
    EXPECT_FALSE(ask(h->edges[1] + 10, text));
    delete h;
}

TEST_F(HeadedLists, ColumnAlignmentsApplyToLinesOrHeadingsAsTheModeSays)
{
    fldhlist* h = make({}, "A+B+");
    auto setAlign = [&](int32_t column, int constant) {
        fldval p[2], r;
        p[0].setLong(column);
        p[1].setConstOrLong(HLfirstAlignConstant, HLlastAlignConstant, constant - HLfirstAlignConstant);
        EXPECT_TRUE(h->callMethod(HLpropSetColumnAlign, p, 2, r));
        return r.getBool() == fvbYes;
    };
    EXPECT_TRUE(setAlign(2, 171));  // right
    EXPECT_FALSE(setAlign(3, 171));  // no such column
    struct Case {
        int16_t mode;
        uint8_t line, heading;
    } cases[] = {
        {0, HLalignRight, HLalignRight},
        {1, HLalignRight, HLalignLeft},
        {2, HLalignLeft, HLalignRight},  // table B for the lines, A for the headings
        {3, HLalignLeft, HLalignLeft},
    };
    for (const Case& c : cases) {
        fldval v, done;
        v.setConstOrLong(HLfirstModeConstant, HLlastModeConstant, c.mode);
        ASSERT_TRUE(FLDattribute(h, HLpropAlignMode, FLDopAssign, &v, done));
        EXPECT_EQ(done.getBool(), fvbYes);
        EXPECT_EQ(h->alignmentOf(1, false), c.line) << c.mode;
        EXPECT_EQ(h->alignmentOf(1, true), c.heading) << c.mode;
        EXPECT_EQ(h->alignmentOf(0, false), HLalignLeft);  // code 15: the field's own
    }
    fldval p, r;
    p.setLong(2);
    ASSERT_TRUE(h->callMethod(HLpropColumnAlign, &p, 1, r));
    bool ok = false;
    EXPECT_EQ(r.getConstValue(HLfirstAlignConstant, HLlastAlignConstant, ok), HLalignRight);
    EXPECT_TRUE(ok);
    fldval plain, done;
    plain.setLong(7);  // names no mode
    ASSERT_TRUE(FLDattribute(h, HLpropAlignMode, FLDopAssign, &plain, done));
    EXPECT_EQ(done.getBool(), fvbNo);
    EXPECT_EQ(h->alignMode, 3);
    delete h;
}

TEST_F(HeadedLists, WithANameColumnOnlyTheNamesTextTakesTheHighlight)
{
    fldhlist* h = make({{"ab", "second", "x"}, {"a much longer name than the column", "y", "z"}}, "A+B+");
    h->columns[0]->width = 80;
    h->relayoutColumns();
    qrect whole = h->lineRect(1);
    EXPECT_TRUE(h->highlightLimit(whole));  // without a name column the whole line
    EXPECT_EQ(whole.right, h->lineRect(1).right);
    fldval v, done;
    v.setLong(1);
    ASSERT_TRUE(FLDattribute(h, HLpropNameColumn, FLDopAssign, &v, done));
    qfnt font = FLDfontOf(h);
    const qrect line = h->lineRect(1);
    qrect limited = line;
    EXPECT_FALSE(h->highlightLimit(limited));
    EXPECT_EQ(limited.right - line.left + 1, 80);  // up to the name column's right edge
    const qrect name = h->nameTextRect(1, line);
    EXPECT_EQ(name.left, line.left);
    EXPECT_EQ(name.right - name.left + 1, GDItextWidth("ab", 2, &font) + 4);
    EXPECT_EQ(h->nameTextRect(2, h->lineRect(2)).right - line.left + 1, 80);  // at most the column
    // Points beside the name's text are outside the line's hot area.
    EXPECT_FALSE(h->isOutsideHotArea(1, qpoint{int16_t(name.left + 1), int16_t(line.top + 1)}));
    EXPECT_TRUE(h->isOutsideHotArea(1, qpoint{int16_t(name.right + 3), int16_t(line.top + 1)}));
    h->setCurrentLine(1, false);
    h->invalidateRect(nullptr);
    pumpMessages();
    os::Dc* dc = WNDstartDraw(FLDgetHwnd(h));
    const int32_t y = line.top + 1;
    EXPECT_EQ(GDIgetPixel(dc, name.left + 1, y) & 0xFFFFFF, GDIgetRealColor(FLDhighlightBackground(h)) & 0xFFFFFF);
    EXPECT_EQ(GDIgetPixel(dc, 150, y) & 0xFFFFFF, GDIgetRealColor(FLDcolourWindow) & 0xFFFFFF);
    WNDendDraw(FLDgetHwnd(h), dc);
    delete h;
}

}  // namespace

TEST_F(HeadedLists, ARightClickOnTheHeaderOffersTheColumnMenuAndAChosenLineHidesOrShowsItsColumn)
{
    fldhlist* h = make({{"Ann", "12", "x"}}, "Name+Size+Note+");
    h->columns[2]->setTitle("");
    const os::Win w = FLDgetHwnd(h);
    const int16_t y = int16_t(h->headerHeight / 2);
    std::vector<LSTmenuLine> offered;
    int32_t answer = 0, shown = 0;
    const LSTservices saved = LSTserviceTable();
    LSTservices s = saved;
    s.trackMenuLines = [&](const std::string&, const std::vector<LSTmenuLine>& lines, int32_t, int32_t) {
        offered = lines;
        ++shown;
        return answer;
    };
    LSTsetServices(s);
    auto rightClick = [&](int16_t x, int16_t yy) { h->mouseEvent(w, FLDmRightDown, qkey{}, qpoint{x, yy}, true); };
    // No column may be hidden: no menu.
    rightClick(20, y);
    EXPECT_EQ(shown, 0);
    // Size may be hidden: every titled column has a line, checked while it shows.
    fldval two, done;
    two.setChar(str255("2", STRtagOs), 0);
    ASSERT_TRUE(FLDattribute(h, HLpropHideable, FLDopAssign, &two, done));
    answer = 2;
    rightClick(20, y);
    ASSERT_EQ(shown, 1);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].id, 1);
    EXPECT_EQ(offered[0].text, "Name");
    EXPECT_FALSE(offered[0].enabled);
    EXPECT_TRUE(offered[0].checked);
    EXPECT_EQ(offered[1].id, 2);
    EXPECT_TRUE(offered[1].enabled);
    // The chosen line hid its column: Note moved left onto Size's place.
    EXPECT_FALSE(h->columns[1]->visible());
    EXPECT_EQ(h->edges[2], h->edges[1]);
    // Offered again, it shows unchecked, and choosing it brings the column back at its width.
    rightClick(200, y);
    EXPECT_FALSE(offered[1].checked);
    EXPECT_TRUE(h->columns[1]->visible());
    EXPECT_EQ(h->columns[1]->width, HLdefaultWidth);
    // Nothing chosen, or a right click on the lines: the columns stay.
    answer = 0;
    rightClick(20, y);
    rightClick(20, int16_t(h->headerHeight + 5));
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(h->columns[1]->visible());
    LSTsetServices(saved);
    delete h;
}

TEST_F(HeadedLists, TitleAndWidthTextsFillEveryColumnAndKeepTheirLimits)
{
    fldhlist* h = make({}, "A+B+C+");
    auto assign = [&](int id, const std::string& text) {
        fldval v, done;
        v.setChar(str255(text.c_str(), STRtagOs), 0);
        EXPECT_TRUE(FLDattribute(h, id, FLDopAssign, &v, done)) << id;
    };
    auto read = [&](int id) {
        fldval r;
        EXPECT_TRUE(FLDattribute(h, id, FLDopGet, nullptr, r)) << id;
        str255 t;
        r.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    };
    // Fewer titles than columns empty the rest; a title longer than 80 characters is cut.
    assign(HLpropTitles, "X");
    EXPECT_EQ(read(HLpropTitles), "X");
    EXPECT_EQ(h->columns[1]->title, "");
    assign(HLpropTitles, std::string(90, 'T') + ",Y");
    EXPECT_EQ(h->columns[0]->title, std::string(80, 'T'));
    EXPECT_EQ(h->columns[1]->title, "Y");
    // A part of spaces takes the default width; a width past 30000 is held there.
    assign(HLpropWidths, "  ,99999,7");
    EXPECT_EQ(widths(h), (std::vector<int16_t>{int16_t(h->defaultWidth), 30000, 7}));
    delete h;
}

TEST_F(HeadedLists, APressBesideTheNamesDrawsARubberBandThatSelectsTheLinesWhoseNamesItSpans)
{
    fldhlist* h = make({{"Ann", "1"}, {"Bob", "2"}, {"Cy", "3"}, {"Di", "4"}}, "Name+Size+");
    h->optionsA |= LSTaMultiple;
    h->nameColumn = 1;
    const os::Win w = FLDgetHwnd(h);
    const qkey none{};
    const int32_t lh = h->lineHeight, top = h->headerHeight;
    auto at = [&](int32_t x, int32_t line, int32_t dy) { return qpoint{int16_t(x), int16_t(top + (line - 1) * lh + dy)}; };
    // From beside line 4's name (x 60) up and left past the names of lines 2 and 3.
    h->mouseEvent(w, FLDmLeftDown, none, at(60, 4, lh / 2), true);
    ASSERT_TRUE(h->marqueeActive);
    EXPECT_TRUE(h->selectedLines().empty());
    h->mouseEvent(w, FLDmMouseMove, none, at(0, 2, 1), true);
    EXPECT_EQ(h->selectedLines(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(h->current, 4);
    // Back down to line 3: line 2 leaves; a band short of a name's right end takes no line.
    h->mouseEvent(w, FLDmMouseMove, none, at(0, 3, 1), true);
    EXPECT_EQ(h->selectedLines(), (std::vector<int32_t>{3, 4}));
    seen.clear();
    h->mouseEvent(w, FLDmLeftUp, none, at(0, 3, 1), true);
    EXPECT_FALSE(h->marqueeActive);
    EXPECT_EQ(h->selectedLines(), (std::vector<int32_t>{3, 4}));
    int clicks = 0;
    for (const fldtest::Seen& s : seen)
        clicks += s.code == FLDevClick;
    EXPECT_EQ(clicks, 1);
    h->mouseEvent(w, FLDmLeftDown, none, at(60, 1, lh / 2), true);
    h->mouseEvent(w, FLDmMouseMove, none, at(10, 2, lh / 2), true);
    EXPECT_TRUE(h->selectedLines().empty());
    h->mouseEvent(w, FLDmLeftUp, none, at(10, 2, lh / 2), true);
    // On a name the press is a click; without a name column there is no band.
    h->mouseEvent(w, FLDmLeftDown, none, at(5, 1, lh / 2), true);
    EXPECT_FALSE(h->marqueeActive);
    h->mouseEvent(w, FLDmLeftUp, none, at(5, 1, lh / 2), true);
    h->nameColumn = 0;
    h->mouseEvent(w, FLDmLeftDown, none, at(60, 4, lh / 2), true);
    EXPECT_FALSE(h->marqueeActive);
    h->mouseEvent(w, FLDmLeftUp, none, at(60, 4, lh / 2), true);
    delete h;
}
