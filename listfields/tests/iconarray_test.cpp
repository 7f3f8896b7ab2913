// The icon array on the headless display: the size of its items and the columns in each mode, the
// rectangles of an item, hit tests, the keys that move in two dimensions, clicks, what a paint
// draws, and its notation properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/drag.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "listfields/iconarray.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

class Icons : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 409, 309});
    }

    // An icon array of width x height whose list has the labels (icon ids 1, 2, ...).
    fldicons* make(const std::vector<std::string>& labels, int32_t width = 200, int32_t height = 100,
                   bool strip = false, bool several = false)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, int16_t(10 + width - 1), int16_t(10 + height - 1)};
        auto* f = new fldicons(&rec, strip);
        f->setDefaults();
        f->createWindow(rec);
        if (several)
            f->optionsA |= LSTaMultiple;
        auto* l = new qlist(LSTstandard);
        l->addColumn(nullptr, fftdesc{fftInteger, 0, 4});
        l->addColumn(nullptr, fftdesc{fftChar, 0, 100});
        for (size_t i = 0; i < labels.size(); ++i) {
            int32_t made = 0;
            l->insertRow(0, nullptr, 0, &made);
            fldval id, text;
            id.setLong(int32_t(i + 1));
            text.setCharData(STRtagOs, labels[i].data(), int32_t(labels[i].size()), 0);
            l->putColVal(made, 1, id);
            l->putColVal(made, 2, text);
        }
        f->setIconList(l, true, 1, 2);
        f->layout(true, true);
        seen.clear();
        return f;
    }
    static std::vector<std::string> lines(int n)
    {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i)
            out.push_back("item " + std::to_string(i));
        return out;
    }
    static void key(fldicons* f, uint8_t vchar, bool shift = false)
    {
        f->keyEvent(FLDgetHwnd(f), FLDmKeyDown, qkey::qkeyVirtual(vchar, shift, false, false), true);
    }
    static std::vector<int32_t> selected(fldicons* f)
    {
        std::vector<int32_t> out;
        for (int32_t n = 1; n <= f->getLineCount(); ++n)
            if (f->isLineSelected(n))
                out.push_back(n);
        return out;
    }
    static bool assign(fldicons* f, int id, int32_t n, fldval& result)
    {
        fldval v;
        v.setLong(n);
        return f->attribute(id, FLDopAssign, &v, result, nullptr);
    }
    static int32_t get(fldicons* f, int id)
    {
        fldval r;
        EXPECT_TRUE(f->attribute(id, FLDopGet, nullptr, r, nullptr)) << id;
        return r.getLong();
    }

    fldtest::RecWindow* window = nullptr;
};

TEST_F(Icons, ItemsTakeTheSizeOfTheirModeAndRowsTakeAsManyAsFitAtLeastOne)
{
    struct Case {
        const char* what;
        uint8_t mode;
        bool buttons;
        int32_t width;  // of the field
        int16_t w, h, columns;
    } cases[] = {
        {"small, no labels", ICONSmSmall, false, 200, 28, 28, 7},
        {"large, no labels", 0, false, 200, 48, 48, 4},
        {"large buttons", 0, true, 200, 50, 50, 4},
        {"large with labels: 13 + 60 = 73 made even", ICONSmLabels, false, 200, 74, 74, 2},
        {"small with labels", ICONSmSmall | ICONSmLabels, false, 200, 94, 20, 2},
        {"small labelled buttons", ICONSmSmall | ICONSmLabels, true, 250, 106, 32, 2},
        {"narrower than one item", 0, false, 30, 48, 48, 1},
    };
    for (const Case& c : cases) {
        fldicons* f = make(lines(9), c.width);
        f->textHeight = 13;
        f->labelWidth = 60;
        f->iconMode = c.mode;
        f->iconOptions = c.buttons ? ICONSoButtons : 0;
        f->layout(true, false);
        EXPECT_EQ(f->itemWidth, c.w) << c.what;
        EXPECT_EQ(f->itemHeight, c.h) << c.what;
        EXPECT_EQ(f->columns, c.columns) << c.what;
        delete f;
    }
}

TEST_F(Icons, AStripHasOneRowOfSquaresAsTallAsTheClientAndAColumnPerLine)
{
    fldicons* f = make(lines(5), 200, 37, true);
    EXPECT_EQ(f->itemWidth, 37);  // odd, not made even in a strip
    EXPECT_EQ(f->itemHeight, 37);
    EXPECT_EQ(f->columns, 5);
    EXPECT_EQ(f->rowCount(), 1);
    qrect item{}, icon{}, text{};
    f->itemRects(0, 1, item, icon, text);
    EXPECT_EQ(item.left, 37);
    EXPECT_EQ(icon.top, 2);
    EXPECT_EQ(icon.bottom, 34);
    // Scrolling across reaches the last line.
    f->scrollLineIntoView(5, false);
    int32_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    f->visibleRange(firstCol, lastCol, firstRow, lastRow);
    EXPECT_LE(firstCol, 5);
    EXPECT_EQ(lastCol, 5);
    delete f;
    // Without lines a strip still has a column.
    f = make({}, 200, 37, true);
    EXPECT_EQ(f->columns, 1);
    delete f;
}

TEST_F(Icons, ALargeLabelledItemCentresItsIconAndPutsTheLabelBelow)
{
    fldicons* f = make(lines(4));
    f->textHeight = 13;
    f->iconMode = ICONSmLabels;
    f->layout(true, false);
    qrect item{}, icon{}, text{};
    f->itemRects(1, 1, item, icon, text);
    EXPECT_EQ(item.left, 74);
    EXPECT_EQ(item.top, 74);
    EXPECT_EQ(item.right, 148);  // one past with labels
    EXPECT_EQ(icon.left, 74 + (148 - 74 - 47) / 2);
    EXPECT_EQ(icon.right, icon.left + 48);
    EXPECT_EQ(icon.top, 75);
    EXPECT_EQ(icon.bottom, 123);
    EXPECT_EQ(text.left, 77);
    EXPECT_EQ(text.right, 146);
    EXPECT_EQ(text.top, 127);
    EXPECT_EQ(text.bottom, 140);
    delete f;
}

TEST_F(Icons, AHitFindsTheLineOfTheCellAndNothingBesideOrBeyondTheLines)
{
    fldicons* f = make(lines(8), 100);  // 3 columns of 28
    ASSERT_EQ(f->columns, 3);
    struct Case {
        int16_t x, y;
        int32_t line;
    } cases[] = {{5, 5, 1}, {60, 5, 3}, {30, 30, 5}, {10, 60, 7}, {60, 60, 0}, {90, 5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(f->hitTest(qpoint{c.x, c.y}), c.line) << c.x << "," << c.y;
    int32_t row = -1, col = -1;
    EXPECT_TRUE(f->lineToView(8, row, col));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
    delete f;
}

TEST_F(Icons, KeysMoveInTwoDimensionsAndAMoveBeyondTheLastLineDoesNothing)
{
    fldicons* f = make(lines(7), 100);  // 3 columns, rows of 3, 3 and 1
    ASSERT_EQ(f->columns, 3);
    struct Step {
        int32_t from;
        uint8_t key;
        int32_t to;
    } steps[] = {
        {1, VCHend, 7},       // row 2, column 0
        {3, VCHright, 3},     // the last of a row stays
        {5, VCHdown, 5},      // line 8 does not exist
        {4, VCHdown, 7},
        {5, VCHup, 2},
        {2, VCHleft, 1},
        {6, VCHhome, 1},
        {1, VCHdown, 4},
        {1, VCHpageDown, 7},  // three rows in view: the last row
        {7, VCHpageUp, 1},
    };
    for (const Step& s : steps) {
        f->setCurrentLine(s.from, false);
        key(f, s.key);
        EXPECT_EQ(f->getCurrentLine(), s.to) << "from " << s.from << " key " << int(s.key);
    }
    delete f;
}

TEST_F(Icons, ShiftWithArrowsSelectsTheRectangleOfItemsBetweenTheAnchorAndTheTarget)
{
    fldicons* f = make(lines(9), 100, 100, false, true);  // 3 columns
    f->setCurrentLine(2, true);
    key(f, VCHdown, true);
    EXPECT_EQ(f->getCurrentLine(), 5);
    EXPECT_EQ(selected(f), (std::vector<int32_t>{2, 5}));
    key(f, VCHright, true);
    EXPECT_EQ(selected(f), (std::vector<int32_t>{2, 3, 5, 6}));
    // Without Shift the target alone.
    key(f, VCHup);
    EXPECT_EQ(selected(f), (std::vector<int32_t>{3}));
    EXPECT_EQ(f->getCurrentLine(), 3);
    delete f;
}

TEST_F(Icons, DeleteRemovesTheSelectedItemsAndSelectsTheLowestPlaceLeft)
{
    fldicons* f = make(lines(5), 100, 100, false, true);
    f->updateFlags |= FLDuClassField;
    f->selectAll(false);
    f->setLineSelected(4, true);
    f->setLineSelected(5, true);
    f->setCurrentLine(5, false);
    seen.clear();
    key(f, VCHdelete);
    ASSERT_EQ(f->getLineCount(), 3);
    EXPECT_EQ(f->getLineText(3), "item 3");
    EXPECT_EQ(f->getCurrentLine(), 3);  // line 4, limited to the lines left
    EXPECT_EQ(selected(f), (std::vector<int32_t>{3}));
    std::vector<int32_t> codes;
    for (const fldtest::Seen& s : seen)
        if (s.code == ICONSevDeleting || s.code == ICONSevDeleted)
            codes.push_back(s.code);
    EXPECT_EQ(codes, (std::vector<int32_t>{ICONSevDeleting, ICONSevDeleted}));
    // A refused event deletes nothing; neither does a field that does not allow it.
    method = [](evtmessage& m) {
        if (m.code == ICONSevDeleting)
            m.result = EVTresultDiscarded;
    };
    key(f, VCHdelete);
    EXPECT_EQ(f->getLineCount(), 3);
    method = nullptr;
    f->iconOptions |= ICONSoNoDelete;
    key(f, VCHdelete);
    EXPECT_EQ(f->getLineCount(), 3);
    delete f;
}

TEST_F(Icons, DeleteWithOneSelectedTakesTheCurrentItemAndLeavesAnEmptyFieldAtTheEnd)
{
    fldicons* f = make(lines(2), 100);
    f->setCurrentLine(1, false);
    key(f, VCHdelete);
    ASSERT_EQ(f->getLineCount(), 1);
    EXPECT_EQ(f->getLineText(1), "item 2");
    EXPECT_EQ(f->getCurrentLine(), 1);
    key(f, VCHdelete);
    EXPECT_EQ(f->getLineCount(), 0);
    EXPECT_EQ(f->getCurrentLine(), 0);
    key(f, VCHdelete);  // nothing left: nothing happens
    EXPECT_EQ(f->getLineCount(), 0);
    delete f;
}

TEST_F(Icons, AClickChoosesTheItemUnderItAndADoubleClickOrReturnOpensIt)
{
    fldicons* f = make(lines(6), 100);
    f->updateFlags |= FLDuClassField;
    FLDsetFocusField(f);
    settle();
    seen.clear();
    const qkey none = qkey::qkeyVirtual(0, false, false, false);
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftDown, none, qpoint{40, 35}, true);
    EXPECT_EQ(f->getCurrentLine(), 5);
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftDouble, none, qpoint{40, 35}, true);
    std::vector<int32_t> codes;
    for (const fldtest::Seen& s : seen)
        if (s.code == FLDevClick || s.code == FLDevDoubleClick)
            codes.push_back(s.code);
    EXPECT_EQ(codes, (std::vector<int32_t>{FLDevClick, FLDevDoubleClick}));
    // Beside the items nothing changes.
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftDown, none, qpoint{90, 5}, true);
    EXPECT_EQ(f->getCurrentLine(), 5);
    // Return opens the current item too.
    seen.clear();
    key(f, VCHenter);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().code, FLDevDoubleClick);
    delete f;
}

TEST_F(Icons, ADragStartsOnlyFromASelectedItemOfAFieldThatLetsItsItemsGo)
{
    fldicons* f = make(lines(6), 100, 100, false, true);
    f->selectAll(false);
    f->setLineSelected(5, true);
    const auto startsAt = [&](qpoint p) {
        f->downPoint = p;
        return f->dragDrop(FLDgetHwnd(f), FLDmDragDrop, FLDdragStartMoved, 0, 0);
    };
    EXPECT_EQ(startsAt(qpoint{40, 35}), 1);  // line 5
    EXPECT_EQ(startsAt(qpoint{5, 5}), 0);    // line 1, not selected
    EXPECT_EQ(startsAt(qpoint{60, 60}), 0);  // no item
    f->iconOptions |= ICONSoNoDrag;
    EXPECT_EQ(startsAt(qpoint{40, 35}), 0);
    delete f;
}

TEST_F(Icons, APaintDrawsTheItemsInViewWithLabelsCutToFitAndTheCurrentOneHighlighted)
{
    fldicons* f = make({"one", "two", "a label far too long to fit under its icon"}, 250, 100);
    f->iconMode = ICONSmLabels;
    f->textHeight = 13;
    f->layout(true, true);
    f->setCurrentLine(2, false);
    f->invalidateRect(nullptr);
    pumpMessages();
    ASSERT_EQ(f->drawn.size(), 3u);
    EXPECT_EQ(f->drawn[1].text, "one");
    EXPECT_FALSE(f->drawn[1].highlighted);
    EXPECT_TRUE(f->drawn[2].highlighted);
    const std::string& cut = f->drawn[3].text;
    ASSERT_GE(cut.size(), 4u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_EQ(cut.substr(0, 3), "a l");
    delete f;
}

TEST_F(Icons, LabelLengthsAndWidthsAreKeptWithinTheirLimits)
{
    fldicons* f = make(lines(3));
    fldval r;
    ASSERT_TRUE(assign(f, ICONSpropMaxLabel, 300, r));
    EXPECT_EQ(get(f, ICONSpropMaxLabel), 255);
    EXPECT_FALSE(f->iconOptions & ICONSoNoRename);
    assign(f, ICONSpropMaxLabel, 0, r);
    EXPECT_TRUE(f->iconOptions & ICONSoNoRename);
    assign(f, ICONSpropMaxLabel, 10, r);
    EXPECT_FALSE(f->iconOptions & ICONSoNoRename);
    // A label width below 20 is refused.
    assign(f, ICONSpropLabelWidth, 40, r);
    ASSERT_TRUE(assign(f, ICONSpropLabelWidth, 15, r));
    EXPECT_EQ(r.getLong(), 0);
    EXPECT_EQ(get(f, ICONSpropLabelWidth), 40);
    // Columns: 0 gives the usual one.
    assign(f, ICONSpropTextColumn, 0, r);
    EXPECT_EQ(get(f, ICONSpropTextColumn), 2);
    assign(f, ICONSpropIconColumn, 0, r);
    EXPECT_EQ(get(f, ICONSpropIconColumn), 1);
    // Modes relayout: small icons off gives large items.
    assign(f, ICONSpropSmall, 0, r);
    EXPECT_EQ(f->itemWidth, 48);
    EXPECT_EQ(get(f, ICONSpropDeletable), 1);
    assign(f, ICONSpropDeletable, 0, r);
    EXPECT_TRUE(f->iconOptions & ICONSoNoDelete);
    delete f;
}

TEST_F(Icons, TheSelectionEndsMoveTheSelectionOfSeveralLines)
{
    struct Case {
        int id;
        int32_t n;
        std::vector<int32_t> after;
    } cases[] = {
        {LSTpropSelEnd, 5, {2, 3, 4, 5}},
        {LSTpropSelStart, 3, {3, 6}},
    };
    for (const Case& c : cases) {
        fldicons* f = make(lines(8), 100, 100, false, true);
        f->selectAll(false);
        f->setLineSelected(2, true);
        f->setLineSelected(6, true);
        fldval r;
        ASSERT_TRUE(assign(f, c.id, c.n, r));
        EXPECT_EQ(selected(f), c.after) << c.id;
        delete f;
    }
}

// Selecting a line makes it current; with multiple selection its flag follows, without it a false
// select changes nothing. The line a drag is over shows selected whatever the selection is.
TEST_F(Icons, SelectingALineMakesItCurrentAndTheDropLineShowsSelected)
{
    struct Case {
        bool several;
        std::vector<std::pair<int32_t, bool>> steps;
        int32_t current;
        std::vector<int32_t> shown;  // the lines isSelected answers for
    } cases[] = {
        {false, {{3, true}}, 3, {3}},
        {false, {{3, true}, {5, false}}, 3, {3}},
        {false, {{3, true}, {9, true}, {0, true}}, 3, {3}},  // outside the lines: nothing
        {true, {{2, true}, {4, true}}, 4, {2, 4}},
        {true, {{2, true}, {4, true}, {2, false}}, 4, {4}},
    };
    for (const Case& c : cases) {
        fldicons* f = make(lines(6), 100, 100, false, c.several);
        f->selectAll(false);
        for (const auto& [line, select] : c.steps)
            f->setSelected(line, select, true);
        EXPECT_EQ(f->getCurrentLine(), c.current) << c.several;
        std::vector<int32_t> shown;
        for (int32_t n = 1; n <= f->getLineCount(); ++n)
            if (f->isSelected(n))
                shown.push_back(n);
        EXPECT_EQ(shown, c.shown) << c.several << " " << c.steps.size();
        f->dropLine = 6;
        EXPECT_TRUE(f->isSelected(6));
        f->dropLine = 0;
        EXPECT_FALSE(f->isSelected(6));
        delete f;
    }
}

// A drag over an icon array that takes drops reports the item under the pointer (none beside
// the items), so that the item shown as the target follows the pointer; one that takes no drops
// refuses them.
TEST_F(Icons, ADragOverTheItemsReportsTheItemUnderThePointer)
{
    fldicons* f = make(lines(3), 300, 100);
    fldtest::RecField* from = addField(window, 9, qrect{350, 10, 449, 29});
    FLDdragRecord r;
    r.source = from;
    r.sourceSerial = FLDserialOf(from);
    const os::Win w = FLDgetHwnd(f);
    const auto over = [&](qpoint p) {
        WNDmapWindowPoint(w, 0, &p);
        r.current = p;
        r.newTargetPart = -1;
        const intptr_t answer = f->eventProc(w, FLDmDragDrop, FLDdragMayDrop, reinterpret_cast<intptr_t>(&r), 0);
        return answer ? r.newTargetPart : -2;
    };
    int32_t row = 0, col = 0;
    ASSERT_TRUE(f->lineToView(2, row, col));
    qrect item, icon, text;
    f->itemRects(row, col, item, icon, text);
    const qpoint onTwo{int16_t((icon.left + icon.right) / 2), int16_t((icon.top + icon.bottom) / 2)};
    EXPECT_EQ(over(onTwo), -2) << "no drops taken";
    f->optionsB |= LSTbAcceptsDrops;
    EXPECT_EQ(over(onTwo), 2);
    EXPECT_EQ(over(qpoint{290, 95}), 0) << "beside the items";
    delete f;
}

// In the button look without labels the item under the pointer is hot: the field holds the mouse
// while the pointer moves over its window, the hot item follows it, and leaving the window or a
// press ends it. With labels nothing is hot.
TEST_F(Icons, InTheButtonLookTheItemUnderThePointerIsHotUntilItLeavesOrPresses)
{
    fldicons* f = make(lines(6), 200);
    f->iconMode = 0;
    f->iconOptions = ICONSoButtons;
    f->layout(true, true);  // 50-pixel items, four a row
    const os::Win w = FLDgetHwnd(f);
    auto move = [&](int x, int y) { f->mouseEvent(w, FLDmMouseMove, qkey{}, qpoint{int16_t(x), int16_t(y)}, true); };
    move(75, 20);
    EXPECT_TRUE(f->hotTracking);
    EXPECT_TRUE(WNDhasCapture(w, 1));
    EXPECT_EQ(f->hotItem, 2);
    move(130, 20);
    EXPECT_EQ(f->hotItem, 3);
    // Over the grid's free cells nothing is hot, but the tracking goes on.
    move(130, 75);
    EXPECT_EQ(f->hotItem, 0);
    EXPECT_TRUE(f->hotTracking);
    move(175, 20);
    EXPECT_EQ(f->hotItem, 4);
    // The hot item is drawn framed; once the pointer has gone it is plain again.
    os::winUpdate(w);
    auto pixel = [&](int x, int y) {
        os::Dc* dc = WNDstartDraw(w);
        uint32_t c = dc ? GDIgetPixel(dc, x, y) & 0xFFFFFF : 0xFFFFFFFF;
        WNDendDraw(w, dc);
        return c;
    };
    // A raised frame: its shadow along the right edge.
    const uint32_t framed = pixel(198, 25), plainEdge = pixel(148, 25);
    EXPECT_NE(framed, plainEdge) << "the hot item's right edge shows its frame";
    move(500, 20);
    EXPECT_FALSE(f->hotTracking);
    EXPECT_FALSE(WNDhasCapture(w, 1));
    EXPECT_EQ(f->hotItem, 0);
    os::winUpdate(w);
    EXPECT_EQ(pixel(198, 25), plainEdge);

    // A press ends the tracking and is the field's as ever: the item pressed becomes current.
    move(75, 20);
    ASSERT_TRUE(f->hotTracking);
    f->mouseEvent(w, FLDmLeftDown, qkey{}, qpoint{75, 20}, true);
    EXPECT_FALSE(f->hotTracking);
    EXPECT_EQ(f->hotItem, 0);
    f->mouseEvent(w, FLDmLeftUp, qkey{}, qpoint{75, 20}, true);
    EXPECT_EQ(f->getCurrentLine(), 2);
    if (WNDhasCapture(w, 1))
        WNDreleaseCapture(1);

    f->iconMode = ICONSmLabels;
    f->layout(true, true);
    move(30, 20);
    EXPECT_FALSE(f->hotTracking) << "labelled buttons are not hot-tracked";
    delete f;
}

// A strip keeps a column per line as lines go: deleting one takes its column and scroll range with
// it, and the last line deleted leaves one empty column.
TEST_F(Icons, AStripKeepsAColumnPerLineAsItsLinesAreDeleted)
{
    fldicons* f = make(lines(5), 200, 37, true);
    ASSERT_EQ(f->columns, 5);
    f->setCurrentLine(2, true);
    ASSERT_TRUE(f->deleteSelected());
    EXPECT_EQ(f->getLineCount(), 4);
    EXPECT_EQ(f->columns, 4);
    f->list.deleteRow(1);
    f->linesDeleted();
    EXPECT_EQ(f->columns, 3);
    while (f->getLineCount())
        f->list.deleteRow(1);
    f->linesDeleted();
    EXPECT_EQ(f->columns, 1);
    delete f;
}

}  // namespace

TEST_F(Icons, AContextClickPicksAnUnselectedItemAloneAndBesideTheItemsDeselectsAll)
{
    fldicons* f = make(lines(8), 100, 100, false, true);  // 3 columns of 28
    f->updateFlags |= FLDuClassField;
    const os::Win w = FLDgetHwnd(f);
    const qkey none = qkey::qkeyVirtual(0, false, false, false);
    auto context = [&](int16_t x, int16_t y) { f->mouseEvent(w, FLDmRightDown, none, qpoint{x, y}, true); };
    auto clicks = [&] {
        std::vector<int32_t> out;
        for (const fldtest::Seen& s : seen)
            if (s.code == FLDevClick)
                out.push_back(s.ints.count(FLDparLine) ? s.ints.at(FLDparLine) : -1);
        return out;
    };
    f->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    f->mouseEvent(w, FLDmLeftDown, qkey::qkeyVirtual(0, false, false, true), qpoint{60, 5}, true);
    ASSERT_EQ(selected(f), (std::vector<int32_t>{1, 3}));
    seen.clear();
    // On a selected item the selection stays and nothing is told.
    context(60, 5);
    EXPECT_EQ(selected(f), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(clicks().empty());
    // On another item (row 2, column 2: line 5) it alone is selected and current.
    context(40, 35);
    EXPECT_EQ(selected(f), std::vector<int32_t>{5});
    EXPECT_EQ(f->getCurrentLine(), 5);
    // Beside the items, everything is deselected.
    context(90, 5);
    EXPECT_TRUE(selected(f).empty());
    EXPECT_EQ(clicks(), (std::vector<int32_t>{5, 0}));
    // The keyboard's form picks the current item; a disabled field takes no context click.
    qpoint keyboard{-1, -1};
    f->eventProc(w, FLDmContextMenu, 0, reinterpret_cast<intptr_t>(&keyboard), 0);
    EXPECT_EQ(selected(f), std::vector<int32_t>{5});
    f->stateFlags |= FLDsDisabled;
    context(5, 5);
    EXPECT_EQ(selected(f), std::vector<int32_t>{5});
    delete f;
}

TEST_F(Icons, APressBesideTheItemsDrawsARectangleThatSelectsTheItemsItTakesIn)
{
    fldicons* f = make(lines(7), 200, 200, false, true);
    f->updateFlags |= FLDuClassField;
    f->iconMode |= ICONSmLabels;
    f->labelWidth = 30;
    f->layout(true, true);
    const os::Win w = FLDgetHwnd(f);
    const qkey none = qkey::qkeyVirtual(0, false, false, false);
    const int32_t cols = f->columns, rows = f->rowCount();
    ASSERT_GE(cols, 2);
    ASSERT_LT(rows * f->itemHeight + 10, 200);
    // The icon of an item (0-based row and column).
    auto iconOf = [&](int32_t row, int32_t col) {
        qrect item{}, icon{}, text{};
        f->itemRects(row, col, item, icon, text);
        return icon;
    };
    const qrect one = iconOf(0, 0);
    f->mouseEvent(w, FLDmLeftDown, none, qpoint{int16_t(one.left + 2), int16_t(one.top + 2)}, true);
    f->mouseEvent(w, FLDmLeftUp, none, qpoint{int16_t(one.left + 2), int16_t(one.top + 2)}, true);
    ASSERT_EQ(selected(f), std::vector<int32_t>{1});
    seen.clear();
    // From below the items up over the icons of the first two columns of the first row.
    const qpoint below{1, int16_t(rows * f->itemHeight + 5)};
    f->mouseEvent(w, FLDmLeftDown, none, below, true);
    EXPECT_TRUE(f->marqueeActive);
    EXPECT_TRUE(selected(f).empty());
    const qrect first = iconOf(0, 1);
    f->mouseEvent(w, FLDmMouseMove, none, qpoint{int16_t(first.right + 1), int16_t(first.top)}, true);
    std::vector<int32_t> every;
    for (int32_t n = 1; n <= 7; ++n)
        if ((n - 1) % cols <= 1)
            every.push_back(n);
    EXPECT_EQ(selected(f), every);
    // Back to only the first column's icons: the second column's items leave the selection.
    const qrect left = iconOf(0, 0);
    f->mouseEvent(w, FLDmMouseMove, none, qpoint{int16_t(left.right + 1), int16_t(left.top)}, true);
    std::vector<int32_t> firstColumn;
    for (int32_t n = 1; n <= 7; n += cols)
        firstColumn.push_back(n);
    EXPECT_EQ(selected(f), firstColumn);
    EXPECT_TRUE(seen.empty());
    // The release ends it and tells the methods once.
    f->mouseEvent(w, FLDmLeftUp, none, qpoint{int16_t(left.right + 1), int16_t(left.top)}, true);
    EXPECT_FALSE(f->marqueeActive);
    EXPECT_EQ(selected(f), firstColumn);
    int clicks = 0;
    for (const fldtest::Seen& s : seen)
        clicks += s.code == FLDevClick;
    EXPECT_EQ(clicks, 1);
    // Without labels a press beside the items only deselects them.
    f->iconMode &= uint8_t(~ICONSmLabels);
    f->layout(true, true);
    f->mouseEvent(w, FLDmLeftDown, none, qpoint{199, 199}, true);
    EXPECT_FALSE(f->marqueeActive);
    EXPECT_TRUE(selected(f).empty());
    delete f;
}

TEST_F(Icons, AnItemsTipIsItsLabelWhenLabelsAreHiddenOrTheLabelIsCut)
{
    fldicons* f = make({"ok", "a label far too long to fit beside its icon"}, 200, 100);
    const os::Win w = FLDgetHwnd(f);
    auto tip = [&](int32_t line) {
        int32_t row = 0, col = 0;
        qrect item{}, icon{}, text{};
        EXPECT_TRUE(f->lineToView(line, row, col));
        f->itemRects(row, col, item, icon, text);
        FLDtipRequest r;
        r.x = icon.left + 2;
        r.y = icon.top + 2;
        f->eventProc(w, FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&r), 0);
        return r;
    };
    // Labels hidden: every item's label, below its icon.
    FLDtipRequest hidden = tip(1);
    EXPECT_TRUE(hidden.ready);
    EXPECT_EQ(hidden.text, "ok");
    // Labels shown: only the cut one.
    f->iconMode |= ICONSmLabels;
    f->labelWidth = 60;
    f->layout(true, true);
    EXPECT_FALSE(tip(1).ready);
    FLDtipRequest cut = tip(2);
    EXPECT_TRUE(cut.ready);
    EXPECT_EQ(cut.text, "a label far too long to fit beside its icon");
    // Beside the items there is no tip.
    FLDtipRequest none;
    none.x = 199;
    none.y = 99;
    f->eventProc(w, FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&none), 0);
    EXPECT_FALSE(none.ready);
    delete f;
}

TEST_F(Icons, TypingALabelMakesItsItemTheOnlySelectedOneAndBringsItIntoView)
{
    std::vector<std::string> names = lines(60);
    names[44] = "plum";
    fldicons* f = make(names, 200, 100, false, true);
    f->updateFlags |= FLDuClassField;
    f->iconMode |= ICONSmLabels;
    f->layout(true, true);
    const os::Win w = FLDgetHwnd(f);
    f->setLineSelected(1, true);
    f->setLineSelected(2, true);
    f->setCurrentLine(1, false);
    int32_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    f->visibleRange(firstCol, lastCol, firstRow, lastRow);
    const int32_t plumRow = 44 / f->columns + 1;
    ASSERT_GT(plumRow, lastRow) << "the item must start out of view";
    seen.clear();
    for (char c : std::string("pl"))
        f->keyEvent(w, FLDmKeyDown, qkey::qkeyChar(uint32_t(c), false, false, false), true);
    EXPECT_EQ(f->getCurrentLine(), 45);
    EXPECT_EQ(selected(f), std::vector<int32_t>{45});
    f->visibleRange(firstCol, lastCol, firstRow, lastRow);
    EXPECT_GE(plumRow, firstRow);
    EXPECT_LT(plumRow, lastRow) << "the whole item is in view";
    int clicks = 0;
    for (const fldtest::Seen& s : seen)
        clicks += s.code == FLDevClick;
    EXPECT_EQ(clicks, 1) << "the methods hear the new item once";
    // A text no label starts with changes nothing.
    f->keyEvent(w, FLDmKeyDown, qkey::qkeyChar('x', false, false, false), true);
    EXPECT_EQ(selected(f), std::vector<int32_t>{45});
    delete f;
}
