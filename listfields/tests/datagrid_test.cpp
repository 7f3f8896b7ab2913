// The data grid over a list: its counts and header row, what cells of each data type show, typed
// values stored through event 52 by the column's type (in list terms: the events' column and row
// are less the fixed ones), column definitions and its own notation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keys.h"
#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "listfields/celleditors.h"
#include "listfields/datagrid.h"
#include "listfields/tests/gridsupport.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

qkey typed(char c) { return qkey::qkeyChar(uint8_t(c), false, false, false); }
qkey key(uint8_t vchar) { return qkey::qkeyVirtual(vchar, false, false, false); }

std::string loaded(int id)
{
    str255 t;
    RESloadStringConv(id, t, STRtagOs);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

class DataGrids : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 609, 409});
    }
    // A data grid over a list of two lines: name, count, checked, parts (a list), note.
    flddatagrid* make()
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{0, 0, 399, 199};
        rec.style |= FLDstyleScrollBars;
        auto* g = new flddatagrid(&rec);
        g->updateFlags |= FLDuClassField;
        const int32_t types[] = {fftChar, fftInteger, fftBool, fftList, fftChar};
        for (int32_t t : types)
            g->list.addCol(nullptr, fftdesc{t, 0, t == fftChar ? int16_t(30) : int16_t(0)});
        for (int r = 1; r <= 2; ++r) {
            g->list.insertRow(r, nullptr, 0);
            put(g, r, 1, r == 1 ? "nut" : "bolt");
            fldval n, b;
            n.setLong(r * 10);
            g->list.putColVal(r, 2, n);
            b.setBool(r == 1 ? fvbYes : fvbNo, 0);
            g->list.putColVal(r, 3, b);
        }
        g->setDefaults();
        g->createWindow(rec);
        g->refreshFromList();
        return g;
    }
    static void put(flddatagrid* g, int32_t line, int column, const std::string& text)
    {
        fldval v;
        v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        g->list.putColVal(line, column, v);
    }
    static std::string cell(flddatagrid* g, int32_t row, int column) { return gridtest::cellText(g, row, column); }
    static void press(flddatagrid* g, const qkey& k) { g->keyEvent(g->fieldWindow, FLDmKeyDown, k, true); }
    static void type(flddatagrid* g, const std::string& text)
    {
        for (char c : text)
            press(g, typed(c));
    }
    // Types into the current cell, replacing its text, and leaves it with Tab.
    static void enter(flddatagrid* g, const std::string& text)
    {
        type(g, text);
        press(g, key(VCHtab));
    }
    static bool set(flddatagrid* g, int id, int32_t n)
    {
        fldval v, result;
        v.setLong(n);
        g->attribute(id, FLDopAssign, &v, result, nullptr);
        return result.getBool() == fvbYes;
    }
    static bool setText(flddatagrid* g, int id, const std::string& text)
    {
        fldval v, result;
        v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        g->attribute(id, FLDopAssign, &v, result, nullptr);
        return result.getBool() == fvbYes;
    }
    static std::string getText(flddatagrid* g, int id)
    {
        fldval result;
        g->attribute(id, FLDopGet, nullptr, result, nullptr);
        str255 t;
        result.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    }
    static int32_t getNumber(flddatagrid* g, int id)
    {
        fldval result;
        g->attribute(id, FLDopGet, nullptr, result, nullptr);
        return result.getLong();
    }
    static std::pair<int32_t, int32_t> at(flddatagrid* g) { return {g->currentRow, g->currentColumn}; }
    fldbasic* window = nullptr;
};

TEST_F(DataGrids, RowsAreTheListLinesBelowAHeaderRowAndCellsShowTheirTypesText)
{
    flddatagrid* g = make();
    EXPECT_EQ(g->kind, GRIDdataGridKind);
    EXPECT_EQ(g->rowCount, 3);
    EXPECT_EQ(g->columnCount, 5);
    struct Case {
        int32_t row;
        int column;
        std::string shown;
    } cases[] = {
        {2, 1, "nut"},  {3, 1, "bolt"},  {2, 2, "10"}, {3, 2, "20"},
        {2, 3, loaded(DGRIDtextTrue)},   {3, 3, loaded(DGRIDtextFalse)},
        {2, 4, loaded(DGRIDtextEmptyList)},  // an empty list value
        {4, 2, ""},                           // no such line
        {2, 9, ""},                           // no such list column
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell(g, c.row, c.column), c.shown) << c.row << "," << c.column;
    EXPECT_FALSE(loaded(DGRIDtextTrue).empty());
}

TEST_F(DataGrids, HeaderTextsReplaceTheColumnNamesAndReadBackJoined)
{
    flddatagrid* g = make();
    EXPECT_TRUE(setText(g, DGRIDpropHeaderTexts, "Part,How many"));
    EXPECT_EQ(getText(g, DGRIDpropHeaderTexts), "Part,How many");
    EXPECT_EQ(cell(g, 1, 1), "Part");
    EXPECT_EQ(cell(g, 1, 2), "How many");
    EXPECT_EQ(cell(g, 1, 3), "");  // no line of its number
    EXPECT_TRUE(setText(g, DGRIDpropHeaderTexts, ""));
    EXPECT_TRUE(g->headerTexts.empty());
    // Empty parts are lines of their own.
    g->setHeaderTexts(",b,");
    EXPECT_EQ(g->headerTexts, (std::vector<std::string>{"", "b", ""}));
}

TEST_F(DataGrids, NullValuesShowTheirTextOnlyWithShowEmptyText)
{
    flddatagrid* g = make();
    fldval none;
    none.setNull(fftChar, 0);
    g->list.putColVal(1, 5, none);
    ASSERT_TRUE(g->list.getColValRef(1, 5, false)->isNull());
    EXPECT_EQ(cell(g, 2, 5), "");
    EXPECT_TRUE(set(g, DGRIDpropShowEmptyText, 1));
    EXPECT_EQ(cell(g, 2, 5), loaded(DGRIDtextNull));
    EXPECT_TRUE(g->emptyValueShown);
    EXPECT_EQ(cell(g, 2, 1), "nut");
    EXPECT_FALSE(g->emptyValueShown);
}

TEST_F(DataGrids, TypedValuesAreStoredByTheColumnsTypeOnceEvent52AcceptsThem)
{
    flddatagrid* g = make();
    g->becomeHot();
    ASSERT_EQ(at(g), std::make_pair(2, 2));
    EXPECT_EQ(g->editor->str(), "10");

    // A refused value stays out of the list; the events speak of list line 1, column 1.
    method = [](evtmessage& m) {
        if (m.code == GRIDevCellStoring)
            m.result = EVTresultDiscarded;
    };
    seen.clear();
    enter(g, "55");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().code, GRIDevCellStoring);
    EXPECT_EQ(seen.back().ints[GRIDparColumn], 1);
    EXPECT_EQ(seen.back().ints[GRIDparRow], 1);
    EXPECT_EQ(g->list.getColValRef(1, 2, false)->getLong(), 10);
    EXPECT_EQ(at(g), std::make_pair(2, 2));

    method = nullptr;
    press(g, key(VCHtab));
    EXPECT_EQ(g->list.getColValRef(1, 2, false)->getLong(), 55);
    ASSERT_EQ(at(g), std::make_pair(2, 3));
    EXPECT_EQ(g->editor->str(), loaded(DGRIDtextTrue));

    // A boolean takes the texts of true and false only.
    enter(g, loaded(DGRIDtextFalse));
    EXPECT_EQ(g->list.getColValRef(1, 3, false)->getBool(), fvbNo);
    g->setCurrentCell(2, 3, true, false);
    enter(g, "maybe");
    EXPECT_EQ(g->list.getColValRef(1, 3, false)->getBool(), fvbNo);
}

TEST_F(DataGrids, ListCellsAreReadOnlyAndKeepTheirValue)
{
    flddatagrid* g = make();
    g->becomeHot();
    g->setCurrentCell(2, 4, true, false);
    EXPECT_TRUE(g->editorReadOnly);
    EXPECT_TRUE(FLDisDisabled(g->editor));
    enter(g, "x");
    fldval* v = g->list.getColValRef(1, 4, false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type(), fftList);
}

TEST_F(DataGrids, ColumnAttributesTakeEffectOnlyWithColumnDefinitions)
{
    flddatagrid* g = make();
    EXPECT_TRUE(set(g, DGRIDpropDesignColumn, 2));
    EXPECT_FALSE(set(g, DGRIDpropColumnEnterable, 0));
    EXPECT_EQ(getNumber(g, DGRIDpropDesignColumn), 2);
    ASSERT_TRUE(set(g, DGRIDpropColumnDefinitions, 1));
    ASSERT_TRUE(set(g, DGRIDpropColumnEnterable, 0));
    EXPECT_FALSE(g->columnRecord(1).editable);
    // Its cells take no input: what is typed is not stored.
    g->becomeHot();
    ASSERT_EQ(at(g), std::make_pair(2, 2));
    EXPECT_TRUE(FLDisDisabled(g->editor));
    enter(g, "77");
    EXPECT_EQ(g->list.getColValRef(1, 2, false)->getLong(), 10);

    // A design column past the last column is the last one; off makes it the first again.
    EXPECT_TRUE(set(g, DGRIDpropDesignColumn, 40));
    EXPECT_EQ(getNumber(g, DGRIDpropDesignColumn), g->columnCount);
    EXPECT_TRUE(set(g, DGRIDpropColumnDefinitions, 0));
    EXPECT_EQ(getNumber(g, DGRIDpropDesignColumn), 1);
}

TEST_F(DataGrids, DropLinesOutsideOneToFiftyAreFive)
{
    flddatagrid* g = make();
    const std::pair<int32_t, int32_t> cases[] = {{0, 5}, {1, 1}, {50, 50}, {51, 5}, {-3, 5}};
    for (auto [given, kept] : cases) {
        EXPECT_TRUE(set(g, DGRIDpropDropLines, given));
        EXPECT_EQ(getNumber(g, DGRIDpropDropLines), kept) << given;
    }
    const std::pair<int32_t, int32_t> limits[] = {{1, 2}, {7, 7}, {500, 100}};
    for (auto [given, kept] : limits) {
        EXPECT_TRUE(set(g, DGRIDpropLineLimit, given));
        EXPECT_EQ(getNumber(g, DGRIDpropLineLimit), kept) << given;
    }
}

}  // namespace
