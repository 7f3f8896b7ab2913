// The tree list's rows as drawn and its columns: the geometry of a row, the columns from a text,
// the headings, widths and count through the notation, a divider dragged in the header, the
// column values drawn per column and the tooltip of a text that does not fit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "listfields/tests/treefixture.h"
#include "listfields/grid.h"
#include "listfields/gridnums.h"
#include "listfields/tree.h"
#include "listfields/treenodeitem.h"
#include "os/scrollbar.h"
#include "notation/params.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "values/fldval.h"

namespace {

class TreeColumns : public TreeFixture {
protected:
    // A property or method of the tree: the answer, and whether the tree handled it.
    std::unique_ptr<fldval> call(int id, std::vector<fldval*> given = {}, int op = FLDopGet, bool* handled = nullptr)
    {
        RECREF context;
        notationparams params(nullptr, &context, given.data(), -int32_t(given.size()));
        auto result = std::make_unique<fldval>();
        const bool done = TREEnotation(*tree, id, op, 0, params, *result);
        if (handled)
            *handled = done;
        return result;
    }
    static std::string textOf(fldval& v)
    {
        const unsigned char* d = nullptr;
        int32_t n = 0;
        v.getCharData(STRtagOs, d, n);
        return d ? std::string(reinterpret_cast<const char*>(d), size_t(n)) : std::string();
    }
    TREEnode* add(const std::string& s, TREEnode* parent = nullptr)
    {
        return tree->addNode(s, 0, 0, false, parent, 0, nullptr, nullptr, false);
    }
    int32_t letterW() const
    {
        qfnt font = FLDfontOf(tree);
        return GDItextWidth("W", 1, &font);
    }
    void paint()
    {
        tree->invalidateRect(nullptr);
        WNDupdateWindow(FLDgetHwnd(tree));
    }

};

TEST_F(TreeColumns, ARowIsLaidOutByItsLevelTheIndentAndTheMargin)
{
    // Level 3, indent 12, margin 8, no scrolling.
    TREEnode* a = add("A");
    TREEnode* b = add("B", a);
    TREEnode* c = add("C", b);
    ASSERT_EQ(c->level, 3);
    ASSERT_EQ(tree->indent, 12);
    ASSERT_EQ(tree->textIndent, 8);
    EXPECT_EQ(tree->levelPosition(c), 32);
    EXPECT_EQ(tree->textLeft(c), 52);
    const qrect icon = tree->iconRect(1, c);
    EXPECT_EQ((icon.left + icon.right + 1) / 2, 44);
    tree->showIcons = false;
    EXPECT_EQ(tree->textLeft(c), 44);
    // The text's rectangle is its width and 2 more; a box sits on the level position.
    const qrect t = tree->textRect(1, c);
    EXPECT_EQ(t.left, 44);
    EXPECT_EQ(t.right - t.left, tree->nodeTextWidth(c) + 2);
    const qrect box = tree->boxRect(1, c);
    EXPECT_EQ((box.left + box.right + 1) / 2, 32);
    tree->boxesAtLevel = 0;
    const qrect margin = tree->boxRect(1, c);
    EXPECT_EQ((margin.left + margin.right + 1) / 2, 8);
    // Rows are an even number of pixels high, plus the extra spacing.
    EXPECT_EQ(tree->lineHeight % 2, 0);
    const int32_t before = tree->lineHeight;
    call(752, {number(3)}, FLDopAssign);
    EXPECT_EQ(tree->lineHeight, before + 3);
}

TEST_F(TreeColumns, ColumnsFromATextEndAtEachPlusSign)
{
    const int32_t w = letterW();
    tree->setColumnsFromText("Name,20+Size,10");
    ASSERT_EQ(tree->columnCount(), 1);
    EXPECT_EQ(tree->headings[0]->text, "Name");
    EXPECT_EQ(tree->headings[0]->width, 20 * w);
    tree->setColumnsFromText("Name,20+Size,10+");
    ASSERT_EQ(tree->columnCount(), 2);
    EXPECT_EQ(tree->headings[1]->text, "Size");
    EXPECT_EQ(tree->positions[2], 30 * w);
    // A part without a width takes the default width (100 when none was set).
    tree->setColumnsFromText("Name+Kind,+");
    EXPECT_EQ(tree->widthsText(), "100,100");
}

TEST_F(TreeColumns, HeadingsWidthsAndCountThroughTheNotation)
{
    bool handled = false;
    EXPECT_TRUE(call(623, {number(3)}, FLDopAssign)->getBool() == fvbYes);
    EXPECT_EQ(call(623)->getLong(), 3);
    EXPECT_EQ(call(741)->getLong(), 100);
    // Fewer parts than columns leave the rest empty; reading drops the empty ones at the end.
    call(366, {text("Item,Count,Note")}, FLDopAssign);
    call(366, {text("Item")}, FLDopAssign);
    EXPECT_EQ(textOf(*call(366)), "Item");
    EXPECT_EQ(tree->headings[2]->text, "");
    call(366, {text(",Count")}, FLDopAssign);
    EXPECT_EQ(textOf(*call(366)), ",Count");
    // An empty width is the default; the positions follow.
    call(657, {text("60,,120")}, FLDopAssign);
    EXPECT_EQ(textOf(*call(657)), "60,100,120");
    EXPECT_EQ(tree->positions[3], 280);
    // Out of range: refused, nothing changed.
    EXPECT_TRUE(call(623, {number(31)}, FLDopAssign)->getBool() != fvbYes);
    EXPECT_TRUE(call(623, {number(0)}, FLDopAssign)->getBool() != fvbYes);
    EXPECT_EQ(call(623)->getLong(), 3);
    EXPECT_TRUE(call(741, {number(501)}, FLDopAssign)->getBool() != fvbYes);
    EXPECT_EQ(call(741)->getLong(), 100);
    // The design count is not the tree's at run time.
    call(758, {number(5)}, FLDopAssign, &handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(call(758, {}, FLDopCanAssign)->getBool() != fvbYes);
    // A lower count drops the columns beyond it; a higher one adds default columns.
    call(623, {number(2)}, FLDopAssign);
    EXPECT_EQ(textOf(*call(657)), "60,100");
    call(623, {number(4)}, FLDopAssign);
    EXPECT_EQ(textOf(*call(657)), "60,100,100,100");
}

TEST_F(TreeColumns, AlignmentsHeaderAndFlagsThroughTheNotation)
{
    call(623, {number(3)}, FLDopAssign);
    fldval right;
    right.setConst(171);
    std::vector<fldval*> p{number(2), &right};
    EXPECT_TRUE(call(599, p, FLDopGet)->getBool() == fvbYes);
    EXPECT_EQ(tree->alignmentOf(2, false), 1);
    EXPECT_EQ(tree->alignmentOf(3, false), 0);
    // Column 1 holds the tree: it keeps the field's own justification.
    std::vector<fldval*> first{number(1), &right};
    EXPECT_TRUE(call(599, first, FLDopGet)->getBool() != fvbYes);
    // Only the headings follow the alignments: the rows use the default ones.
    fldval headings;
    headings.setConst(1072);
    call(914, {&headings}, FLDopAssign);
    EXPECT_EQ(tree->alignmentOf(2, true), 1);
    EXPECT_EQ(tree->alignmentOf(2, false), 0);
    for (int id : {266, 267, 268, 744, 745, 746, 993, 1034}) {
        const bool was = call(id)->getBool() == fvbYes;
        call(id, {number(was ? 0 : 1)}, FLDopAssign);
        EXPECT_EQ(call(id)->getBool() == fvbYes, !was) << id;
    }
    EXPECT_FALSE(tree->headerHidden);
    EXPECT_EQ(tree->topMargin(), tree->headerHeight);
}

TEST_F(TreeColumns, ADividerDraggedInTheHeaderStopsFourPixelsFromTheColumnsLeftEdge)
{
    call(623, {number(3)}, FLDopAssign);
    call(657, {text("60,50,50")}, FLDopAssign);
    call(993, {number(0)}, FLDopAssign);
    os::Win w = FLDgetHwnd(tree);
    const qkey k = qkey::fromModifiers();
    const int16_t y = int16_t(tree->headerHeight / 2);
    // Divider 2 (x 110) dragged far left stops at column 2's left edge + 4.
    tree->mouseEvent(w, FLDmLeftDown, k, qpoint{110, y}, true);
    tree->mouseEvent(w, FLDmMouseMove, k, qpoint{10, y}, true);
    tree->mouseEvent(w, FLDmLeftUp, k, qpoint{10, y}, true);
    EXPECT_EQ(textOf(*call(657)), "60,4,50");
    EXPECT_EQ(tree->positions[3], 114);
    // Not resizable: a press on a divider does nothing.
    tree->columnsResizable = false;
    tree->mouseEvent(w, FLDmLeftDown, k, qpoint{64, y}, true);
    tree->mouseEvent(w, FLDmMouseMove, k, qpoint{90, y}, true);
    tree->mouseEvent(w, FLDmLeftUp, k, qpoint{90, y}, true);
    EXPECT_EQ(textOf(*call(657)), "60,4,50");
}

TEST_F(TreeColumns, ColumnValuesAreDrawnOnePartAColumn)
{
    call(623, {number(3)}, FLDopAssign);
    call(657, {text("80,50,50")}, FLDopAssign);
    fldval values;
    values.setCharData(STRtagOs, "\t12\tred", 7, 0);
    TREEnode* a = tree->addNode("Apples", 0, 0, false, nullptr, 0, &values, nullptr, false);
    add("Pears");
    ASSERT_EQ(a->columnText(2), "12");
    paint();
    ASSERT_TRUE(tree->drawn.count(1));
    EXPECT_EQ(tree->drawn[1].text, "Apples");
    EXPECT_EQ(tree->drawn[1].cells, (std::vector<std::string>{"12", "red"}));
    EXPECT_TRUE(tree->drawn[2].cells.empty());
    // The last column reaches the window's right edge.
    qrect client;
    WNDgetClientRect(FLDgetHwnd(tree), &client);
    EXPECT_EQ(tree->positions[3], client.right - client.left + 1);
    // The column under a point, and a cell's rectangle.
    EXPECT_EQ(tree->columnAtX(10), 1);
    EXPECT_EQ(tree->columnAtX(100), 2);
    EXPECT_EQ(tree->columnAtX(1000), 3);
    const qrect cell = tree->columnRect(1, a, 2, false);
    EXPECT_EQ(cell.left, 80);
    EXPECT_EQ(cell.right, 129);
    // The column hit test: the column whose span holds the point, 0 past them all.
    for (const auto& [x, column] : std::vector<std::pair<int16_t, int32_t>>{{0, 1}, {79, 1}, {80, 2}, {150, 3}, {900, 0}}) {
        fldval found;
        GRIDhitRecord query{qpoint{x, 5}, &found};
        EXPECT_EQ(tree->eventProc(FLDgetHwnd(tree), GRIDmHitTest, TREEhitColumn, reinterpret_cast<intptr_t>(&query), 0), 1);
        EXPECT_EQ(found.getLong(), column) << x;
    }
}

TEST_F(TreeColumns, OnlyATextWiderThanItsRoomGetsATooltip)
{
    TREEnode* small = add("ok");
    add(std::string(80, 'W'));
    (void)small;
    FLDtipRequest fits;
    const qrect first = tree->lineRect(1);
    fits.x = tree->textLeft(small) + 2;
    fits.y = first.top + 1;
    EXPECT_FALSE(tree->tooltip(fits));
    EXPECT_FALSE(fits.ready);
    FLDtipRequest wide;
    wide.x = fits.x;
    wide.y = tree->lineRect(2).top + 1;
    ASSERT_TRUE(tree->tooltip(wide));
    EXPECT_TRUE(wide.ready);
    EXPECT_EQ(wide.text, std::string(80, 'W'));
    EXPECT_EQ(wide.pointY, tree->lineRect(2).top + tree->lineHeight);
}

TEST_F(TreeColumns, TheWidestRowGivesTheSidewaysRangeWithoutColumns)
{
    add(std::string(60, 'W'));
    tree->recalcWidth();
    const int32_t expected = tree->textLeft(tree->nodeOfRow(1)) + tree->nodeTextWidth(tree->nodeOfRow(1)) + 3 + 8;
    EXPECT_EQ(tree->widestRow, expected);
    os::ScrollInfo info;
    info.mask = os::sif::range;
    os::scrollGetInfo(FLDgetHwnd(tree), os::bar::horz, info);
    EXPECT_EQ(info.max, expected / 8);
}

}  // namespace

TEST_F(TreeColumns, HeadingAndWidthTextsFillEveryColumnAndKeepTheirLimits)
{
    call(623, {number(3)}, FLDopAssign);
    // A heading longer than 80 characters is cut; the parts after it go to the next columns.
    call(366, {text(std::string(90, 'H') + ",Y,Z,W")}, FLDopAssign);
    EXPECT_EQ(tree->headings[0]->text, std::string(80, 'H'));
    EXPECT_EQ(textOf(*call(366)), std::string(80, 'H') + ",Y,Z");
    // A part of spaces takes the default width; a width past 32767 is held there, and so are
    // the positions.
    call(657, {text("  ,99999,7")}, FLDopAssign);
    EXPECT_EQ(textOf(*call(657)), "100,32767,7");
    EXPECT_EQ(tree->positions[3], 32767);
}

TEST_F(TreeColumns, ADividerDragShowsItsLineDownTheTreeUntilTheRelease)
{
    call(623, {number(3)}, FLDopAssign);
    call(657, {text("60,50,50")}, FLDopAssign);
    call(993, {number(0)}, FLDopAssign);
    add("A");
    os::Win w = FLDgetHwnd(tree);
    const qkey k = qkey::fromModifiers();
    const int16_t y = int16_t(tree->headerHeight / 2);
    const int16_t below = int16_t(tree->headerHeight + 60);
    auto pixel = [&](int32_t x, int32_t yy) {
        os::Dc* dc = os::winGetDc(w);
        const os::Color c = dc->getPixel(x, yy);
        os::winReleaseDc(w, dc);
        return c;
    };
    const os::Color line = GDIgetRealColor(0x80000015u);
    tree->mouseEvent(w, FLDmLeftDown, k, qpoint{60, y}, true);
    tree->mouseEvent(w, FLDmMouseMove, k, qpoint{85, y}, true);
    pumpMessages();
    EXPECT_EQ(pixel(85, below), line);
    EXPECT_NE(pixel(60, below), line);
    tree->mouseEvent(w, FLDmLeftUp, k, qpoint{85, y}, true);
    pumpMessages();
    EXPECT_NE(pixel(85, below), line);
    EXPECT_EQ(tree->headings[0]->width, 85);
}
