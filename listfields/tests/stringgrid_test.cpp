// The string grid and its cell editors: a new grid's layout, typing into a cell and leaving it
// with Tab (stored only once event 52 accepts), Escape, rows appended past the last cell (event
// 56), the keys the editor swallows, the drop list editor's Tab, and its notation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "listfields/celleditors.h"
#include "listfields/stringgrid.h"
#include "notation/params.h"
#include "listfields/tests/gridsupport.h"
#include "platform/wnd.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

qkey typed(char c) { return qkey::qkeyChar(uint8_t(c), false, false, false); }
qkey key(uint8_t vchar, bool shift = false) { return qkey::qkeyVirtual(vchar, shift, false, false); }

class StringGrids : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 609, 409});
    }
    // A string grid of a header row and `rows` data rows of three columns: "H1".."H3", then "r.c".
    fldstrgrid* make(int rows, bool withList = true)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{0, 0, 399, 199};
        rec.style |= FLDstyleScrollBars;
        auto* g = new fldstrgrid(&rec);
        g->updateFlags |= FLDuClassField;
        if (withList) {
            for (int c = 1; c <= 3; ++c)
                g->list.addCol(nullptr, fftdesc{fftChar, 0, 30});
            for (int r = 0; r <= rows; ++r) {
                g->list.insertRow(r + 1, nullptr, 0);
                for (int c = 1; c <= 3; ++c)
                    put(g, r + 1, c, r ? std::to_string(r + 1) + "." + std::to_string(c) : "H" + std::to_string(c));
            }
        } else {
            g->list.free();
            g->list.setList(nullptr);
            g->ownsList = false;
        }
        g->setDefaults();
        g->createWindow(rec);
        return g;
    }
    static void put(fldstrgrid* g, int32_t row, int column, const std::string& text)
    {
        fldval v;
        v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        g->list.putColVal(row, column, v);
    }
    static std::string cell(fldstrgrid* g, int32_t row, int column) { return gridtest::cellText(g, row, column); }
    static void press(fldstrgrid* g, const qkey& k) { g->keyEvent(g->fieldWindow, FLDmKeyDown, k, true); }
    static void type(fldstrgrid* g, const std::string& text)
    {
        for (char c : text)
            press(g, typed(c));
    }
    // Method 965 called with evaluated parameters.
    static bool editable(fldstrgrid* g, std::vector<int32_t> args, fldval& result)
    {
        std::vector<fldval> values(args.size());
        std::vector<fldval*> given;
        for (size_t n = 0; n < args.size(); ++n) {
            values[n].setLong(args[n]);
            given.push_back(&values[n]);
        }
        RECREF context;
        notationparams params(nullptr, &context, given.data(), -int32_t(given.size()));
        return g->attribute(GRIDpropColumnEditable, FLDopGet, nullptr, result, &params);
    }
    static std::pair<int32_t, int32_t> at(fldstrgrid* g) { return {g->currentRow, g->currentColumn}; }
    fldbasic* window = nullptr;
};

TEST_F(StringGrids, ANewGridShowsThreeColumnsAndSixteenRowsWithTheFirstDataCellCurrentOnceHot)
{
    fldstrgrid* g = make(0, false);
    EXPECT_EQ(g->columnCount, 3);
    EXPECT_EQ(g->rowCount, 16);
    EXPECT_EQ(g->fixedRows, 1);
    EXPECT_EQ(g->fixedColumns, 1);
    EXPECT_TRUE(WNDisWindowVisible(g->topPane));
    EXPECT_TRUE(WNDisWindowVisible(g->leftPane));
    ASSERT_NE(g->editor, nullptr);
    g->becomeHot();
    EXPECT_EQ(at(g), std::make_pair(2, 2));
}

TEST_F(StringGrids, TypedTextReachesTheListOnlyWhenEvent52AcceptsIt)
{
    fldstrgrid* g = make(3);
    g->becomeHot();
    ASSERT_EQ(at(g), std::make_pair(2, 2));
    EXPECT_EQ(g->editor->str(), "2.2");
    seen.clear();
    type(g, "Ada");
    EXPECT_EQ(g->editor->str(), "Ada");  // the whole cell was selected: typing replaces it
    EXPECT_EQ(cell(g, 2, 2), "2.2");

    // A refusal keeps the editor on the old cell with what was typed.
    method = [](evtmessage& m) {
        if (m.code == GRIDevCellStoring)
            m.result = EVTresultDiscarded;
    };
    press(g, key(VCHtab));
    EXPECT_EQ(codes(), (std::vector<int32_t>{GRIDevCellLeaving, GRIDevCellStoring}));
    EXPECT_EQ(seen[0].ints[GRIDparColumn], 3);  // where it was going
    EXPECT_EQ(seen[1].ints[GRIDparColumn], 2);  // the cell being stored
    EXPECT_EQ(at(g), std::make_pair(2, 2));
    EXPECT_EQ(g->editor->str(), "Ada");
    EXPECT_EQ(cell(g, 2, 2), "2.2");

    method = nullptr;
    seen.clear();
    press(g, key(VCHtab));
    EXPECT_EQ(codes(), (std::vector<int32_t>{GRIDevCellLeaving, GRIDevCellStoring, GRIDevCellEntered}));
    EXPECT_EQ(cell(g, 2, 2), "Ada");
    EXPECT_EQ(at(g), std::make_pair(2, 3));
    EXPECT_EQ(g->editor->str(), "2.3");
}

TEST_F(StringGrids, EscapePutsTheStoredTextBack)
{
    fldstrgrid* g = make(2);
    g->becomeHot();
    type(g, "xyz");
    press(g, key(VCHescape));
    EXPECT_EQ(g->editor->str(), "2.2");
    press(g, key(VCHdown));
    EXPECT_EQ(cell(g, 2, 2), "2.2");
    EXPECT_EQ(at(g), std::make_pair(3, 2));
}

TEST_F(StringGrids, TabAndArrowsMoveTheCellWhileReturnAndPageKeysDoNothing)
{
    fldstrgrid* g = make(3);
    g->becomeHot();
    struct Step {
        qkey k;
        std::pair<int32_t, int32_t> to;
    } steps[] = {
        {key(VCHenter), {2, 2}},       {key(VCHpageDown), {2, 2}},    {key(VCHpageUp), {2, 2}},
        {key(VCHdown), {3, 2}},        {key(VCHtab), {3, 3}},         {key(VCHtab), {4, 2}},  // past the last column
        {key(VCHtab, true), {3, 3}},   {key(VCHup), {2, 3}},          {key(VCHup), {2, 3}},   // not into the header row
        {key(VCHtab, true), {2, 2}},   {key(VCHtab, true), {2, 2}},  // the first data cell stays
    };
    for (const Step& s : steps) {
        press(g, s.k);
        EXPECT_EQ(at(g), s.to) << int(s.k.getVChar());
    }
}

TEST_F(StringGrids, TabOnTheLastCellAppendsARowUnlessEvent56IsRefused)
{
    fldstrgrid* g = make(1);
    g->appendRows = true;
    g->becomeHot();
    press(g, key(VCHtab));
    ASSERT_EQ(at(g), std::make_pair(2, 3));
    method = [](evtmessage& m) {
        if (m.code == GRIDevRowAppended)
            m.result = EVTresultDiscarded;
    };
    seen.clear();
    type(g, "kept");
    press(g, key(VCHtab));
    // No row, yet the typed text is stored.
    EXPECT_EQ(codes(), (std::vector<int32_t>{GRIDevRowAppended, GRIDevCellStoring}));
    EXPECT_EQ(at(g), std::make_pair(2, 3));
    EXPECT_EQ(g->list.rowCnt(), 2);
    EXPECT_EQ(g->rowCount, 2);
    EXPECT_EQ(cell(g, 2, 3), "kept");

    method = nullptr;
    seen.clear();
    press(g, key(VCHtab));
    EXPECT_EQ(codes().front(), GRIDevRowAppended);
    EXPECT_EQ(seen[0].ints[GRIDparLine], 3);
    EXPECT_EQ(g->list.rowCnt(), 3);
    EXPECT_EQ(at(g), std::make_pair(3, 2));
    EXPECT_EQ(g->editor->str(), "");
}

TEST_F(StringGrids, TabInTheLastRowStoresTheTypedTextWhereverItLeadsOrStays)
{
    fldstrgrid* g = make(2);
    g->becomeHot();
    struct Step {
        qkey k;
        const char* text;
        std::pair<int32_t, int32_t> to;
    } steps[] = {
        {key(VCHdown), "a", {3, 2}},       // the last row's first data cell
        {key(VCHtab), "b", {3, 3}},        // from a middle cell: moves on
        {key(VCHtab), "c", {3, 3}},        // from the last cell: nowhere to go, no rows added
        {key(VCHtab, true), "d", {3, 2}},  // back
    };
    std::pair<int32_t, int32_t> from = at(g);
    for (const Step& s : steps) {
        type(g, s.text);
        press(g, s.k);
        EXPECT_EQ(cell(g, from.first, from.second), s.text) << s.text;
        EXPECT_EQ(at(g), s.to) << s.text;
        from = at(g);
    }
    // Staying, the editor holds what was stored, all of it selected: typing replaces it.
    type(g, "e");
    press(g, key(VCHup));
    press(g, key(VCHtab, true));
    ASSERT_EQ(at(g), std::make_pair(2, 2));
    type(g, "f");
    seen.clear();
    press(g, key(VCHtab, true));
    EXPECT_EQ(codes(), (std::vector<int32_t>{GRIDevCellStoring}));
    EXPECT_EQ(cell(g, 2, 2), "f");
    type(g, "g");
    EXPECT_EQ(g->editor->str(), "g");
    // A refused store keeps the typed text in the editor and the list as it was.
    method = [](evtmessage& m) {
        if (m.code == GRIDevCellStoring)
            m.result = EVTresultDiscarded;
    };
    press(g, key(VCHtab, true));
    EXPECT_EQ(cell(g, 2, 2), "f");
    EXPECT_EQ(g->editor->str(), "g");
}

TEST_F(StringGrids, AnEmptyListThatAppendsRowsGetsItsHeaderLineAndAFirstRowWhenHot)
{
    fldstrgrid* g = make(-1);
    ASSERT_EQ(g->list.rowCnt(), 0);
    g->appendRows = true;
    g->becomeHot();
    EXPECT_EQ(codes().front(), GRIDevRowAppended);
    EXPECT_EQ(g->list.rowCnt(), 2);
    EXPECT_EQ(at(g), std::make_pair(2, 2));
}

TEST_F(StringGrids, WithoutADisplayAnEmptyGridThatAppendsRowsGetsItsFirstRowWhenItTakesTheFocus)
{
    struct focusCase {
        const char* what;
        bool appendRows;
        bool refuse;     // the method refuses the new row
        int32_t lines;   // list lines afterwards
        int appended;    // row-appended events
    };
    const focusCase cases[] = {
        {"appends", true, false, 2, 1},   // the header line, then a data line
        {"refused", true, true, 1, 1},    // the header line stays, the data line goes
        {"no append", false, false, 0, 0},
    };
    for (const focusCase& c : cases) {
        fldstrgrid* g = make(-1);
        g->appendRows = c.appendRows;
        seen.clear();
        method = [&c](evtmessage& m) {
            if (m.code == GRIDevRowAppended && c.refuse)
                m.result = EVTresultDiscarded;
        };
        gridtest::focusUnseen(g);
        method = nullptr;
        int appended = 0;
        for (int32_t code : codes())
            appended += code == GRIDevRowAppended;
        EXPECT_EQ(appended, c.appended) << c.what;
        EXPECT_EQ(g->list.rowCnt(), c.lines) << c.what;
        EXPECT_FALSE(g->stateFlags & FLDsHot) << c.what;
        if (c.lines == 2) {
            EXPECT_EQ(at(g), std::make_pair(2, 2)) << c.what;
            // Taking the focus again adds nothing: the grid has its row.
            seen.clear();
            FLDsetFocusField(nullptr);
            gridtest::focusUnseen(g);
            EXPECT_EQ(g->list.rowCnt(), 2) << c.what;
            EXPECT_TRUE(codes().empty() || codes().front() != GRIDevRowAppended) << c.what;
        }
        FLDsetFocusField(nullptr);
    }
}

TEST_F(StringGrids, NotationCountsCurrentCellAndReadOnlyColumns)
{
    fldstrgrid* g = make(0, false);
    fldval result, value;
    value.setLong(0);
    ASSERT_TRUE(FLDattribute(g, GRIDpropRowCount, FLDopAssign, &value, result));
    EXPECT_EQ(g->rowCount, 1);
    ASSERT_TRUE(FLDattribute(g, GRIDpropRows, FLDopGet, nullptr, result));
    EXPECT_EQ(result.getLong(), 1);
    FLDattribute(g, GRIDpropRows, FLDopCanAssign, nullptr, result);
    EXPECT_EQ(result.getLong(), 0);

    fldstrgrid* h = make(3);
    h->becomeHot();
    ASSERT_TRUE(editable(h, {300}, result));
    EXPECT_EQ(result.getLong(), 0);
    editable(h, {2, 0}, result);
    EXPECT_TRUE(FLDisDisabled(h->editor));  // the current column became read-only
    editable(h, {2}, result);
    EXPECT_EQ(result.getLong(), 0);
    type(h, "no");
    EXPECT_EQ(h->editor->str(), "2.2");

    value.setLong(3);
    ASSERT_TRUE(FLDattribute(h, GRIDpropCurrentRow, FLDopAssign, &value, result));
    EXPECT_EQ(at(h), std::make_pair(3, 2));
    value.setCharData(STRtagOs, "50,,70", 6, 0);
    ASSERT_TRUE(FLDattribute(h, GRIDpropColumnWidths, FLDopAssign, &value, result));
    FLDattribute(h, GRIDpropColumnWidths, FLDopGet, nullptr, result);
    str255 widths;
    result.getChar(widths);
    EXPECT_EQ(std::string(widths.cstring(STRtagOs), size_t(widths.length())), "50,90,70");
}

TEST_F(StringGrids, CountsAndSizesBeyondWhatAGridShowsAreKeptWithinItsBounds)
{
    fldstrgrid* g = make(0, false);
    fldval result, value;
    auto set = [&](int id, int32_t n) {
        value.setLong(n);
        FLDattribute(g, id, FLDopAssign, &value, result);
    };
    // Without a list the grid keeps the counts it is given, but no more than it can count.
    set(GRIDpropColumnCount, 2000000000);
    EXPECT_EQ(g->columnCount, GRIDmostColumns);
    set(GRIDpropRowCount, 2000000000);
    EXPECT_EQ(g->rowCount, GRIDmostRows);
    set(GRIDpropFixedColumns, 2000000000);
    EXPECT_EQ(g->fixedColumns, GRIDmostColumns);
    set(GRIDpropFixedRows, -4);
    EXPECT_EQ(g->fixedRows, 0);
    set(GRIDpropColumnWidth, 100000);
    EXPECT_EQ(g->defaultColumnWidth, GRIDmostSize);
    // A width that does not fit 16 bits is the largest that does, never a negative one.
    value.setCharData(STRtagOs, "40000,-5,99999999999", 20, 0);
    FLDattribute(g, GRIDpropColumnWidths, FLDopAssign, &value, result);
    EXPECT_EQ(g->columnWidth(0), GRIDmostSize);
    EXPECT_EQ(g->columnWidth(1), 0);
    EXPECT_EQ(g->columnWidth(2), GRIDmostSize);
}

TEST_F(StringGrids, TabOnADroppedListTakesItsHighlightedLineFirst)
{
    fldstrgrid* g = make(3);
    g->becomeHot();
    FLDCREATE rec;
    rec.initFromParent(g, nullptr);
    rec.rect = qrect{0, 0, 89, 19};
    auto* d = new fldgriddlist(&rec, g);
    d->setDefaults();
    d->createWindow(rec);
    for (const char* line : {"red", "green", "blue"})
        d->addLine(line);
    d->setCurrentLine(1);
    d->dropped = true;
    d->highlighted = 3;
    d->keyEvent(d->fieldWindow, FLDmKeyDown, key(VCHtab), true);
    std::string text;
    EXPECT_EQ(d->currentLineText(text), 3);
    EXPECT_EQ(text, "blue");
    EXPECT_EQ(at(g), std::make_pair(2, 3));
}

}  // namespace
