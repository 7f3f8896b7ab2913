// The data grid over a list: its counts and header row, what cells of each data type show, typed
// values stored through event 52 by the column's type (in list terms: the events' column and row
// are less the fixed ones), column definitions and its own notation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/combo.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "listfields/celleditors.h"
#include "listfields/datagrid.h"
#include "listfields/dropdownlist.h"
#include "fields/services.h"
#include "listfields/tests/gridsupport.h"
#include "core/clipboard.h"
#include "platform/gdipixmap.h"
#include "platform/sharedpict.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "os/input.h"
#include "os/window.h"
#include "windows/windesignsel.h"

namespace {

// The cast to uint8_t keeps a char above 127 from being widened as a negative number where char is
// signed.
qkey typed(char c) { return qkey::qkeyChar(uint8_t(c), false, false, false); }
qkey key(uint8_t vchar) { return qkey::qkeyVirtual(vchar, false, false, false); }

// Expected texts come from the resources by id, so the tests hold whatever wording the resources
// have. They are converted to the OS character set, as the other helpers do with the texts they
// compare.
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
        // All columns are added before the first line, because adding a column takes the list's
        // lines away.
        for (int32_t t : types)
            g->list.addCol(nullptr, fftdesc{t, 0, t == fftChar ? int16_t(30) : int16_t(0)});
        // Parts (column 4) and note (column 5) are left without a value; the tests of empty lists
        // and of the read-only list cell depend on that.
        for (int r = 1; r <= 2; ++r) {
            g->list.insertRow(r, nullptr, 0);
            put(g, r, 1, r == 1 ? "nut" : "bolt");
            fldval n, b;
            n.setLong(r * 10);
            g->list.putColVal(r, 2, n);
            b.setBool(r == 1 ? fvbYes : fvbNo, 0);
            g->list.putColVal(r, 3, b);
        }
        // The list is complete before the window is made, and refreshFromList comes last so that
        // the grid's row and column counts match it.
        g->setDefaults();
        g->createWindow(rec);
        g->refreshFromList();
        return g;
    }
    // Writes straight into the list by its line, not by the grid row: no editor is involved and no
    // storing event is sent. A grid already showing the list may need refreshData afterwards.
    static void put(flddatagrid* g, int32_t line, int column, const std::string& text)
    {
        fldval v;
        v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        g->list.putColVal(line, column, v);
    }
    static std::string cell(flddatagrid* g, int32_t row, int column) { return gridtest::cellText(g, row, column); }
    // Hands the key to the grid itself whichever editor is open, so the tests also cover how the
    // grid passes keys on to its current editor.
    static void press(flddatagrid* g, const qkey& k) { g->keyEvent(g->fieldWindow, FLDmKeyDown, k, true); }
    static void type(flddatagrid* g, const std::string& text)
    {
        for (char c : text)
            press(g, typed(c));
    }
    // Types into the current cell, replacing its text, and leaves it with Tab.
    static void enter(flddatagrid* g, const std::string& text)
    {
        // Nothing is stored until the Tab. If the value is refused then, the cell stays current
        // with the typed text still in its editor, so a caller can tell the outcome from at().
        type(g, text);
        press(g, key(VCHtab));
    }
    // True when the grid accepted the assignment. The answer is taken from the result value, not
    // from what attribute returns, since that can be true for a property whose assignment is
    // refused.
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
    // Two list lines and the header row.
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
    // If the resource text were missing, both sides of the comparisons above would be empty and
    // agree for the wrong reason.
    EXPECT_FALSE(loaded(DGRIDtextTrue).empty());
}

TEST_F(DataGrids, HeaderTextsReplaceTheColumnNamesAndReadBackJoined)
{
    flddatagrid* g = make();
    // Two texts for five columns: columns 1 and 2 get them, and the header of column 3 is then
    // empty instead of falling back to the column's name.
    EXPECT_TRUE(setText(g, DGRIDpropHeaderTexts, "Part,How many"));
    EXPECT_EQ(getText(g, DGRIDpropHeaderTexts), "Part,How many");
    EXPECT_EQ(cell(g, 1, 1), "Part");
    EXPECT_EQ(cell(g, 1, 2), "How many");
    EXPECT_EQ(cell(g, 1, 3), "");  // no line of its number
    // An empty text clears the header texts altogether; it does not leave one empty line, although
    // empty parts between commas do count.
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
    // A value that lost its null on the way into the list would show an empty text as well, and
    // the first check below would prove nothing.
    ASSERT_TRUE(g->list.getColValRef(1, 5, false)->isNull());
    EXPECT_EQ(cell(g, 2, 5), "");
    EXPECT_TRUE(set(g, DGRIDpropShowEmptyText, 1));
    EXPECT_EQ(cell(g, 2, 5), loaded(DGRIDtextNull));
    // The flag speaks of the cell text fetched last: true after the null cell, false again after
    // "nut". It has to be read straight after the call it belongs to.
    EXPECT_TRUE(g->emptyValueShown);
    EXPECT_EQ(cell(g, 2, 1), "nut");
    EXPECT_FALSE(g->emptyValueShown);
}

TEST_F(DataGrids, WithoutADisplayAnEmptyGridThatAppendsRowsGetsOneDataLineWhenItTakesTheFocus)
{
    flddatagrid* g = make();
    while (g->list.rowCnt() > 0)
        g->list.deleteRow(1);
    g->appendRows = true;
    g->refreshFromList();
    // Forgets the events sent while the grid was made and emptied, so that the first one seen
    // below comes from taking the focus.
    seen.clear();
    gridtest::focusUnseen(g);
    // The header row is no list line: only the data line is added, and the method is told of it.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().code, GRIDevRowAppended);
    EXPECT_EQ(seen.front().ints[GRIDparLine], 1);
    EXPECT_EQ(g->list.rowCnt(), 1);
    // Row 2 is the new line below the header and column 2 the first one after the fixed column, so
    // this is the first cell that can be current.
    EXPECT_EQ(at(g), std::make_pair(2, 2));
    // Without a display the focus does not make the grid hot, yet the line is added all the same.
    EXPECT_FALSE(g->stateFlags & FLDsHot);
    FLDsetFocusField(nullptr);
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
    // The count is list column 2 and grid column 2; less the one fixed column the event says 1.
    // The row is grid row 2 less the header row.
    EXPECT_EQ(seen.back().ints[GRIDparColumn], 1);
    EXPECT_EQ(seen.back().ints[GRIDparRow], 1);
    EXPECT_EQ(g->list.getColValRef(1, 2, false)->getLong(), 10);
    EXPECT_EQ(at(g), std::make_pair(2, 2));

    method = nullptr;
    // The editor still holds the refused "55", so a second Tab without typing offers it again.
    // With no method to refuse it, it is stored and the next cell becomes current.
    press(g, key(VCHtab));
    EXPECT_EQ(g->list.getColValRef(1, 2, false)->getLong(), 55);
    ASSERT_EQ(at(g), std::make_pair(2, 3));
    EXPECT_EQ(g->editor->str(), loaded(DGRIDtextTrue));

    // A boolean takes the texts of true and false only.
    enter(g, loaded(DGRIDtextFalse));
    EXPECT_EQ(g->list.getColValRef(1, 3, false)->getBool(), fvbNo);
    // The Tab moved on to column 4, so the boolean is made current again. "maybe" is neither of
    // the two texts, and the value stays at the No just stored.
    g->setCurrentCell(2, 3, true, false);
    enter(g, "maybe");
    EXPECT_EQ(g->list.getColValRef(1, 3, false)->getBool(), fvbNo);
}

TEST_F(DataGrids, BooleansAreChosenFromADropListOverTheCell)
{
    flddatagrid* g = make();
    g->becomeHot();
    g->setCurrentCell(2, 3, true, false);
    ASSERT_TRUE(g->usesDropList);
    ASSERT_NE(g->dropEditor, nullptr);
    // One editor shows at a time: the drop list covers the cell while the text editor is hidden,
    // though it still exists.
    EXPECT_TRUE(WNDisWindowVisible(g->dropEditor->fieldWindow));
    EXPECT_FALSE(WNDisWindowVisible(g->editor->fieldWindow));
    EXPECT_EQ(g->dropEditor->lineText(1), loaded(DGRIDtextTrue));
    EXPECT_EQ(g->dropEditor->lineText(2), loaded(DGRIDtextFalse));
    std::string text;
    EXPECT_EQ(g->dropEditor->currentLineText(text), 1) << "line 1 for true";

    // Line 2 stores false, with its text as the event's value.
    g->dropEditor->setCurrentLine(2);
    std::string stored;
    method = [&stored](evtmessage& m) {
        if (m.code != GRIDevCellStoring)
            return;
        // The value is found by its parameter kind and not by a fixed position; entries without a
        // value are null and have to be passed over.
        for (int i = 1; i < m.paramCount; ++i)
            if (m.params[i] && m.paramKind[i] == GRIDparValue) {
                str255 t;
                m.params[i]->getChar(t);
                stored.assign(t.cstring(STRtagOs), size_t(t.length()));
            }
    };
    press(g, key(VCHtab));
    // The method holds a reference to the local string, so it is dropped before the string goes
    // out of scope and a later event could write to it.
    method = nullptr;
    EXPECT_EQ(g->list.getColValRef(1, 3, false)->getBool(), fvbNo);
    EXPECT_EQ(stored, loaded(DGRIDtextFalse));
    EXPECT_EQ(at(g), std::make_pair(2, 4));
    EXPECT_FALSE(g->usesDropList) << "a list cell is no choice";
    EXPECT_FALSE(WNDisWindowVisible(g->dropEditor->fieldWindow));

    // Back on the boolean of line 2: the drop list shows false.
    g->setCurrentCell(3, 3, true, false);
    EXPECT_EQ(g->dropEditor->currentLineText(text), 2);
    // One letter is enough to move the drop list to the line that begins with it, which works
    // because the two texts start with different letters.
    type(g, loaded(DGRIDtextTrue).substr(0, 1));
    EXPECT_EQ(g->editorText(), loaded(DGRIDtextTrue));

    // The hot state lent to the hidden text editor still sends the typing to the drop list.
    g->dropEditor->setCurrentLine(2);
    // The hot flag is moved by hand from the grid to the text editor. The cast is needed because ~
    // gives an int, wider than the flags.
    g->stateFlags &= uint8_t(~FLDsHot);
    g->editor->stateFlags |= FLDsHot;
    type(g, loaded(DGRIDtextTrue).substr(0, 1));
    EXPECT_EQ(g->editorText(), loaded(DGRIDtextTrue));
    // The hidden editor was given the cell's text when the cell became current, so the text of
    // false is what an untouched editor holds.
    EXPECT_EQ(g->editor->str(), loaded(DGRIDtextFalse)) << "the hidden text editor took no key";
}

TEST_F(DataGrids, ACombosColumnStoresTheTextTypedInItsEntry)
{
    flddatagrid* g = make();
    // The order matters: column definitions first, then the design column, then its attribute.
    // Column attributes apply to the design column and are refused while definitions are off.
    ASSERT_TRUE(set(g, DGRIDpropColumnDefinitions, 1));
    ASSERT_TRUE(set(g, DGRIDpropDesignColumn, 5));
    ASSERT_TRUE(set(g, DGRIDpropColumnEditorKind, DGRIDkindCombo));
    g->becomeHot();
    g->setCurrentCell(2, 5, true, false);
    ASSERT_TRUE(g->usesCombo);
    ASSERT_NE(g->comboEditor, nullptr);
    EXPECT_EQ(g->currentEditor(), static_cast<fldbasic*>(g->comboEditor));
    EXPECT_FALSE(FLDisDisabled(g->comboEditor));
    // The letters go to the combo's entry and the Tab stores them. Column 5 is the last one, so
    // the Tab goes on to cell (3, 2), an integer cell with the text editor.
    enter(g, "green");
    EXPECT_EQ(cell(g, 2, 5), "green");
    EXPECT_FALSE(g->usesCombo) << "the next line's first cell is the text editor's";
    EXPECT_EQ(g->currentEditor(), static_cast<fldbasic*>(g->editor));
}

TEST_F(DataGrids, WhileACombosListIsDroppedUpAndDownMoveInItAndTabTakesTheHighlightedLine)
{
    flddatagrid* g = make();
    ASSERT_TRUE(set(g, DGRIDpropColumnDefinitions, 1));
    ASSERT_TRUE(set(g, DGRIDpropDesignColumn, 5));
    ASSERT_TRUE(set(g, DGRIDpropColumnEditorKind, DGRIDkindCombo));
    g->becomeHot();
    g->setCurrentCell(2, 5, true, false);
    ASSERT_TRUE(g->usesCombo);
    g->comboEditor->setLinesFromStrings({"red", "green", "blue"});
    // The list field layer makes the dropped list.
    const FLDservices saved = FLDserviceTable();
    // The new table is a copy with one service replaced, so the services the fixture set up keep
    // working while the list is dropped.
    FLDservices withLists = saved;
    withLists.makeDropDownList = LSTmakeDropDownList;
    FLDsetServices(withLists);
    g->comboEditor->dropDown(true);
    ASSERT_TRUE(g->comboEditor->dropped);
    // With no line highlighted at first, the first Down lands on "red" and the second on "green",
    // the line that the Tab then takes.
    press(g, key(VCHdown));
    press(g, key(VCHdown));
    EXPECT_EQ(at(g), std::make_pair(2, 5)) << "the keys went to the list, not to the cells";
    // One Tab does three things here: it closes the list, stores the highlighted line and moves on
    // as in any cell, from the last column to the next row.
    press(g, key(VCHtab));
    EXPECT_FALSE(g->comboEditor->dropped);
    EXPECT_EQ(cell(g, 2, 5), "green");
    EXPECT_EQ(at(g), std::make_pair(3, 2)) << "then on to the next cell";
    FLDsetServices(saved);
}

TEST_F(DataGrids, ListCellsAreReadOnlyAndKeepTheirValue)
{
    flddatagrid* g = make();
    g->becomeHot();
    // The list value of this cell is empty, so there is no line to choose and the grid falls back
    // to the disabled text editor. The next test has a list with lines and gets a drop list.
    g->setCurrentCell(2, 4, true, false);
    EXPECT_TRUE(g->editorReadOnly);
    EXPECT_TRUE(FLDisDisabled(g->editor));
    enter(g, "x");
    fldval* v = g->list.getColValRef(1, 4, false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type(), fftList);
}

TEST_F(DataGrids, AListCellsDropListChoosesTheCurrentLineOfItsListAndKeepsItsColumns)
{
    flddatagrid* g = make();
    // Line 1's parts: three lines of a name and a price, line 2 current.
    lsthandle parts;
    parts.define(1);
    parts.addCol(nullptr, fftdesc{fftChar, 0, 20});
    parts.addCol(nullptr, fftdesc{fftInteger, 0, 0});
    const char* names[] = {"washer", "spring", "pin"};
    for (int32_t r = 1; r <= 3; ++r) {
        parts.insertRow(r, nullptr, 0);
        fldval name, price;
        name.setCharData(STRtagOs, names[r - 1], int32_t(std::strlen(names[r - 1])), 0);
        price.setLong(r * 5);
        parts.putColVal(r, 1, name);
        parts.putColVal(r, 2, price);
    }
    parts.setCurRow(2);
    fldval held;
    held.setList(parts.list(), true, false);
    g->list.putColVal(1, 4, held);
    // The value was put straight into the list; the grid has to take it up before the cell is
    // edited.
    g->refreshData(true);

    g->becomeHot();
    g->setCurrentCell(2, 4, true, false);
    ASSERT_TRUE(g->usesDropList);
    EXPECT_FALSE(g->editorReadOnly);
    EXPECT_FALSE(FLDisDisabled(g->dropEditor));
    EXPECT_TRUE(WNDisWindowVisible(g->dropEditor->fieldWindow));
    // The drop list shows the first column of the inner list; the prices stay out of sight but
    // must not be lost.
    EXPECT_EQ(g->dropEditor->lineText(1), "washer");
    EXPECT_EQ(g->dropEditor->lineText(3), "pin");
    std::string text;
    EXPECT_EQ(g->dropEditor->currentLineText(text), 2) << "the list's own current line";

    g->dropEditor->setCurrentLine(3);
    press(g, key(VCHtab));
    EXPECT_EQ(at(g), std::make_pair(2, 5));
    fldval* v = g->list.getColValRef(1, 4, false);
    ASSERT_NE(v, nullptr);
    // What the Tab stores is the inner list's current line: the cell still holds a list, not the
    // text "pin" that was chosen.
    qlist* inner = v->getList(false, true, false);
    ASSERT_NE(inner, nullptr);
    lsthandle after(inner);
    EXPECT_EQ(after.getCurRow(), 3);
    EXPECT_EQ(after.rowCnt(), 3);
    ASSERT_EQ(after.colCnt(), 2) << "choosing a line keeps the list's columns";
    fldval price;
    after.getColVal(3, 2, fftInteger, 0, price);
    EXPECT_EQ(price.getLong(), 15);

    // A drop cancelled leaves the current line as it was.
    g->setCurrentCell(2, 4, true, false);
    EXPECT_EQ(g->dropEditor->currentLineText(text), 3);
    g->dropEditor->setCurrentLine(1);
    g->dropEditor->cancelled = true;
    press(g, key(VCHtab));
    EXPECT_EQ(after.getCurRow(), 3);
}

TEST_F(DataGrids, ABinaryCellShowsItsTextInADropListAndNoEditingChangesIt)
{
    // Built here and not by make(), because the list needs a binary column and adding one to a
    // filled list would drop its lines.
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.number = 1;
    rec.rect = qrect{0, 0, 399, 199};
    auto* g = new flddatagrid(&rec);
    g->updateFlags |= FLDuClassField;
    g->list.addCol(nullptr, fftdesc{fftChar, 0, 20});
    g->list.addCol(nullptr, fftdesc{fftBinary, 0, 0});
    g->list.insertRow(1, nullptr, 0);
    put(g, 1, 1, "blob");
    const unsigned char bytes[] = {0x41, 0x42, 0x43};
    fldval b;
    b.setData(fftBinary, bytes, 3, 0);
    g->list.putColVal(1, 2, b);
    g->setDefaults();
    g->createWindow(rec);
    g->refreshFromList();

    g->becomeHot();
    g->setCurrentCell(2, 2, true, false);
    ASSERT_TRUE(g->usesDropList);
    EXPECT_TRUE(FLDisDisabled(g->dropEditor)) << "a binary value is not edited in its cell";
    std::string text;
    EXPECT_EQ(g->dropEditor->currentLineText(text), 1);
    // The drop list's current line holds the same text as the cell shows, so opening the editor
    // does not change what the user sees.
    EXPECT_EQ(text, cell(g, 2, 2));
    EXPECT_FALSE(text.empty());
    press(g, key(VCHtab));
    fldval* v = g->list.getColValRef(1, 2, false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type(), fftBinary);
    // Type and length both stay, so the shown text was not written back in place of the three
    // bytes.
    EXPECT_EQ(v->getDataSize(), 3);

    // Shown as text, the cell has the read-only text editor.
    g->binaryText = true;
    // The cell is left and entered again so that the grid picks its editor anew, now with
    // binaryText on.
    g->setCurrentCell(2, 1, true, false);
    g->setCurrentCell(2, 2, true, false);
    EXPECT_FALSE(g->usesDropList);
    EXPECT_TRUE(FLDisDisabled(g->editor));
}

TEST_F(DataGrids, ColumnAttributesTakeEffectOnlyWithColumnDefinitions)
{
    flddatagrid* g = make();
    // The design column itself may be chosen while definitions are off; only the attributes of
    // that column are refused.
    EXPECT_TRUE(set(g, DGRIDpropDesignColumn, 2));
    EXPECT_FALSE(set(g, DGRIDpropColumnEnterable, 0));
    EXPECT_EQ(getNumber(g, DGRIDpropDesignColumn), 2);
    ASSERT_TRUE(set(g, DGRIDpropColumnDefinitions, 1));
    ASSERT_TRUE(set(g, DGRIDpropColumnEnterable, 0));
    // Column records count from 0, so record 1 belongs to design column 2.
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

// Only the design column's own attributes wait for column definitions: the string grid's and
// every field's properties are set on a data grid as on any grid.
TEST_F(DataGrids, PropertiesThatAreNotColumnAttributesAreSetWithoutColumnDefinitions)
{
    flddatagrid* g = make();
    for (int id : {GRIDpropAppendRows, GRIDpropHorzTips}) {
        // Whether a property may be assigned is a question of its own, asked before anything is
        // set; the assignment that follows has to agree with it.
        fldval can;
        ASSERT_TRUE(g->attribute(id, FLDopCanAssign, nullptr, can, nullptr)) << id;
        EXPECT_EQ(can.getBool(), fvbYes) << id;
        EXPECT_TRUE(set(g, id, 1)) << id;
        EXPECT_EQ(getNumber(g, id), 1) << id;
    }
    EXPECT_TRUE(g->appendRows);
    fldval can;
    // The call itself returns true because the property is known; the refusal is in the value it
    // gives back.
    ASSERT_TRUE(g->attribute(DGRIDpropColumnEnterable, FLDopCanAssign, nullptr, can, nullptr));
    EXPECT_EQ(can.getBool(), fvbNo);
}

TEST_F(DataGrids, KeysPassOverColumnsWhoseCellsMayNotBecomeCurrent)
{
    flddatagrid* g = make();
    ASSERT_TRUE(set(g, DGRIDpropColumnDefinitions, 1));
    // The checked and parts columns (grid columns 3 and 4) may not become current.
    for (int32_t column : {3, 4}) {
        ASSERT_TRUE(set(g, DGRIDpropDesignColumn, column));
        ASSERT_TRUE(set(g, DGRIDpropColumnEnabled, 0));
    }
    g->becomeHot();
    ASSERT_EQ(at(g), std::make_pair(2, 2));
    // Each step starts from the cell where the one before it ended, so the order of the rows
    // counts. A Tab with its first flag set goes backwards.
    const struct {
        qkey k;
        std::pair<int32_t, int32_t> to;
    } steps[] = {
        {key(VCHtab), {2, 5}},                                           // over both
        {key(VCHtab), {3, 2}},                                           // into the next row
        {qkey::qkeyVirtual(VCHtab, true, false, false), {2, 5}},         // back into the previous one
        {key(VCHdown), {3, 5}},
        {key(VCHtab), {3, 5}},                                           // the last cell: stays
    };
    for (const auto& s : steps) {
        press(g, s.k);
        EXPECT_EQ(at(g), s.to);
    }
    // Without column definitions every column is reached.
    ASSERT_TRUE(set(g, DGRIDpropColumnDefinitions, 0));
    g->setCurrentCell(2, 2, true, false);
    press(g, key(VCHtab));
    EXPECT_EQ(at(g), std::make_pair(2, 3));
}

TEST_F(DataGrids, DropLinesOutsideOneToFiftyAreFive)
{
    flddatagrid* g = make();
    // A number out of range is not brought to the nearest limit: 51 becomes 5, not 50. The
    // assignment reports success all the same.
    const std::pair<int32_t, int32_t> cases[] = {{0, 5}, {1, 1}, {50, 50}, {51, 5}, {-3, 5}};
    for (auto [given, kept] : cases) {
        EXPECT_TRUE(set(g, DGRIDpropDropLines, given));
        EXPECT_EQ(getNumber(g, DGRIDpropDropLines), kept) << given;
    }
    // Here the nearest limit is taken: 1 becomes 2 and 500 becomes 100.
    const std::pair<int32_t, int32_t> limits[] = {{1, 2}, {7, 7}, {500, 100}};
    for (auto [given, kept] : limits) {
        EXPECT_TRUE(set(g, DGRIDpropLineLimit, given));
        EXPECT_EQ(getNumber(g, DGRIDpropLineLimit), kept) << given;
    }
}

// ---- automatic row heights

TEST_F(DataGrids, AutomaticRowHeightsFollowTheWrappedTextUpToTheLineLimit)
{
    flddatagrid* g = make();
    // Widths count columns from 0, so 4 is the fifth column, the same one that put and textLines
    // call 5.
    g->setColumnWidth(4, 60, true);  // the note column, narrow
    std::string eight;
    // The separator goes before every part but the first: eight lines with seven breaks and no
    // empty line at the end.
    for (int i = 0; i < 8; ++i)
        eight += std::string(i ? "\r\n" : "") + "ab";
    put(g, 1, 5, eight);
    put(g, 2, 5, "short");
    ASSERT_EQ(g->textLines(5, 2), 8);
    EXPECT_EQ(g->rowHeight(1), g->defaultRowHeight);  // off: every row the default

    EXPECT_TRUE(set(g, DGRIDpropLineLimit, 5));
    EXPECT_TRUE(set(g, DGRIDpropAutoRowHeights, 1));
    // A field of its own, given the grid's text settings, measures the line height, so the
    // expected heights hold for any font.
    fldedmul measure(int32_t(50));
    FLDsetTextSpec(&measure, g->textSpec);
    const int32_t line = measure.lineHeight();
    // The top margin of a default row, then the lines, then one pixel. With a default of 20 and
    // text and lines of 14, the limit of 5 gives 3 + 70 + 1 = 74, although the text has eight
    // lines.
    EXPECT_EQ(g->rowHeight(1), (g->defaultRowHeight - g->textHeight) / 2 + 5 * line + 1);
    // A single line may need less than the default: with the same numbers 3 + 14 + 1 = 18, and the
    // row stays at 20.
    EXPECT_EQ(g->rowHeight(2), std::max(g->defaultRowHeight, (g->defaultRowHeight - g->textHeight) / 2 + line + 1));
    EXPECT_EQ(g->rowHeightFor(1, false), g->defaultRowHeight) << "the header row keeps the default";
    // Automatic heights also turn on the vertical tips and let the editor take several lines; the
    // editor goes back to one line when they are turned off.
    EXPECT_TRUE(g->vertTips);
    EXPECT_TRUE(g->editor->multiLine);

    // A higher limit lets the row grow further; off gives every row the default again.
    EXPECT_TRUE(set(g, DGRIDpropLineLimit, 10));
    // The limit of 10 is now above the eight lines of the text, so the text decides: 3 + 112 + 1 =
    // 116 with the numbers above.
    EXPECT_EQ(g->rowHeight(1), (g->defaultRowHeight - g->textHeight) / 2 + 8 * line + 1);
    EXPECT_TRUE(set(g, DGRIDpropAutoRowHeights, 0));
    EXPECT_EQ(g->rowHeight(1), g->defaultRowHeight);
    EXPECT_FALSE(g->editor->multiLine);
}

TEST_F(DataGrids, APictureCellMakesItsRowAsHighAsThePictureUpTo200Pixels)
{
    flddatagrid* g = make();
    g->list.addCol(nullptr, fftdesc{fftPicture, 0, 0});
    // A column added takes the lines away: the two lines again, with a picture each.
    while (g->list.rowCnt() < 2)
        g->list.insertRow(g->list.rowCnt() + 1, nullptr, 0);
    // One picture above the limit of 200 pixels and one well below it.
    const std::pair<int32_t, int32_t> cases[] = {{1, 300}, {2, 40}};
    for (auto [line, height] : cases) {
        HPIXMAP pixmap = GDIcreateHPIXMAP(10, height, 24, 0);
        handle png;
        ASSERT_TRUE(PNGwriteDIB(pixmap, png));
        GDIdeleteHPIXMAP(pixmap);
        fldval v;
        v.setData(fftPicture, png.data(), png.length(), 0);
        g->list.putColVal(line, 6, v);
    }
    g->refreshData(true);
    ASSERT_EQ(g->columnCount, 6);
    ASSERT_TRUE(set(g, DGRIDpropAutoRowHeights, 1));
    // The 300-pixel picture is cut to the limit. The grid is itself only 200 pixels high, so this
    // row and the header leave no room for the next one.
    EXPECT_EQ(g->rowHeight(1), 200);
    // Only rows in view are fitted: the second line lies below the first's 200 pixels.
    EXPECT_EQ(g->rowHeight(2), g->defaultRowHeight);
    // rowHeightFor works out what a row needs even when it is out of view, so it finds the
    // 40-pixel picture that rowHeight does not reflect yet.
    EXPECT_EQ(g->rowHeightFor(3, false), std::max(g->defaultRowHeight, 40));
}

// A PNG picture of a size, as a picture value's bytes.
handle pngOf(int32_t width, int32_t height)
{
    // What the pixmap shows does not matter; callers use only the size and the length of the
    // bytes. The pixmap is deleted once they are written.
    HPIXMAP pixmap = GDIcreateHPIXMAP(width, height, 24, 0);
    handle png;
    PNGwriteDIB(pixmap, png);
    GDIdeleteHPIXMAP(pixmap);
    return png;
}

TEST_F(DataGrids, APictureCellIsEditedByThePictureEditorAndStoredOnceEvent52AcceptsIt)
{
    flddatagrid* g = make();
    g->list.addCol(nullptr, fftdesc{fftPicture, 0, 0});
    while (g->list.rowCnt() < 2)
        g->list.insertRow(g->list.rowCnt() + 1, nullptr, 0);
    // The pictures are told apart by their byte length alone, so the two sizes have to give
    // different lengths.
    const handle first = pngOf(10, 12), second = pngOf(14, 16);
    fldval v;
    v.setData(fftPicture, first.data(), first.length(), 0);
    g->list.putColVal(1, 6, v);
    g->refreshData(true);
    g->becomeHot();
    g->setCurrentCell(2, 6, true, false);
    ASSERT_TRUE(g->usesPicture);
    ASSERT_NE(g->pictureEditor, nullptr);
    EXPECT_EQ(g->currentEditor(), static_cast<fldbasic*>(g->pictureEditor));
    EXPECT_TRUE(WNDisWindowVisible(g->pictureEditor->fieldWindow));
    EXPECT_FALSE(WNDisWindowVisible(g->editor->fieldWindow));
    EXPECT_FALSE(FLDisDisabled(g->pictureEditor));
    EXPECT_EQ(g->pictureEditor->painter.picture.length(), first.length());

    // The grid's paste puts the clipboard's picture in the editor; the cell takes it on leaving,
    // with the picture as the event's value, and not while the method refuses it.
    ASSERT_EQ(CLIPputData(CLIPtypePicture, second.data(), second.length(), true), 0);
    // Command 3 pastes, and 1 means the grid took the command. Until the cell is left, only the
    // editor holds the new picture.
    EXPECT_EQ(g->eventProc(g->fieldWindow, FLDmEditCommand, LSTeditKind, 3, 0), 1);
    EXPECT_EQ(g->pictureEditor->painter.picture.length(), second.length());
    int valueType = 0;
    bool refuse = true;
    // The method reads refuse through a reference, so changing the variable switches from refusing
    // to accepting without a new method. It is cleared before these locals end.
    method = [&](evtmessage& m) {
        if (m.code != GRIDevCellStoring)
            return;
        for (int i = 1; i < m.paramCount; ++i)
            if (m.params[i] && m.paramKind[i] == GRIDparValue)
                valueType = m.params[i]->type();
        if (refuse)
            m.result = EVTresultDiscarded;
    };
    press(g, key(VCHtab));
    EXPECT_EQ(valueType, fftPicture);
    EXPECT_EQ(g->list.getColValRef(1, 6, false)->getDataSize(), first.length()) << "refused: the cell keeps its picture";
    EXPECT_EQ(at(g), std::make_pair(2, 6));
    refuse = false;
    // The editor kept the pasted picture after the refusal, so the Tab alone offers it again. From
    // column 6, the last one, it goes on to the next row.
    press(g, key(VCHtab));
    method = nullptr;
    fldval* stored = g->list.getColValRef(1, 6, false);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type(), fftPicture);
    EXPECT_EQ(stored->getDataSize(), second.length());
    EXPECT_EQ(at(g), std::make_pair(3, 2));
    EXPECT_FALSE(g->usesPicture);
    EXPECT_FALSE(WNDisWindowVisible(g->pictureEditor->fieldWindow));

    // Clearing the next line's picture cell leaves an empty picture; a read-only grid pastes none.
    g->setCurrentCell(3, 6, true, false);
    ASSERT_TRUE(g->usesPicture);
    // This line never had a picture, so one is pasted first; otherwise there would be nothing for
    // command 5 to clear.
    EXPECT_EQ(g->eventProc(g->fieldWindow, FLDmEditCommand, LSTeditKind, 3, 0), 1);
    EXPECT_EQ(g->eventProc(g->fieldWindow, FLDmEditCommand, LSTeditKind, 5, 0), 1);
    // Up leaves the cell just as Tab does and so stores the emptied picture.
    press(g, key(VCHup));
    EXPECT_EQ(g->list.getColValRef(2, 6, false)->getDataSize(), 0);
}

TEST_F(DataGrids, AnIconColumnShowsTheIconOfItsValueWhichNoEditingChanges)
{
    flddatagrid* g = make();
    ASSERT_TRUE(set(g, DGRIDpropColumnDefinitions, 1));
    ASSERT_TRUE(set(g, DGRIDpropDesignColumn, 2));
    ASSERT_TRUE(set(g, DGRIDpropColumnEditorKind, DGRIDkindIcon));
    g->becomeHot();
    g->setCurrentCell(2, 2, true, false);
    ASSERT_TRUE(g->usesPicture);
    EXPECT_EQ(g->pictureEditor->iconId, 10u);
    EXPECT_EQ(g->pictureEditor->painter.picture.length(), 0);
    EXPECT_TRUE(FLDisDisabled(g->pictureEditor));
    // The clear command returns 0 here, where it returned 1 for a picture cell: the disabled
    // editor takes no change.
    EXPECT_EQ(g->eventProc(g->fieldWindow, FLDmEditCommand, LSTeditKind, 5, 0), 0);
    press(g, key(VCHdown));
    EXPECT_EQ(g->list.getColValRef(1, 2, false)->getLong(), 10);
    EXPECT_EQ(at(g), std::make_pair(3, 2));
    EXPECT_EQ(g->pictureEditor->iconId, 20u);
}

TEST_F(DataGrids, TypingASecondLineGrowsTheRowAndDeletingItShrinksIt)
{
    flddatagrid* g = make();
    ASSERT_TRUE(set(g, DGRIDpropAutoRowHeights, 1));
    g->becomeHot();
    g->setCurrentCell(2, 5, true, false);
    const int32_t before = g->rowHeight(1);
    EXPECT_EQ(before, g->rowHeightFor(2, false));
    type(g, "ab");
    // Enter adds a line to the text instead of leaving the cell, because automatic row heights
    // make the editor multi-line. The break is kept as a single carriage return.
    press(g, key(VCHenter));
    type(g, "cd");
    EXPECT_EQ(g->editor->str(), "ab\rcd");
    EXPECT_GT(g->rowHeight(1), before);
    // Three presses delete the d, the c and then the break itself, which counts as one character.
    for (int i = 0; i < 3; ++i)
        press(g, key(VCHbackspace));
    EXPECT_EQ(g->editor->str(), "ab");
    EXPECT_EQ(g->rowHeight(1), before) << "never below what the other cells need";
}

// ---- list levels

class DataGridLevels : public DataGrids {
protected:
    // A list whose column 2 holds a list of the same shape, depth lists deep.
    static void nest(lsthandle& l, int depth)
    {
        // Calls itself for the inner list: nest(2) gives "depth 2" holding "depth 1" holding
        // "depth 0", whose list column stays empty. The columns come before the line here too.
        l.addCol(nullptr, fftdesc{fftChar, 0, 20});
        l.addCol(nullptr, fftdesc{fftList, 0, 0});
        const int32_t line = l.insertRow(1, nullptr, 0);
        fldval name;
        const std::string text = "depth " + std::to_string(depth);
        name.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        l.putColVal(line, 1, name);
        if (depth == 0)
            return;
        lsthandle inner;
        inner.define(1);
        nest(inner, depth - 1);
        fldval v;
        v.setList(inner.list(), true, false);
        l.putColVal(line, 2, v);
    }
    flddatagrid* makeNested(int depth)
    {
        flddatagrid* g = make();
        // The list filled by make() is freed and the handle emptied before a new list is defined
        // in it; refreshData then makes the grid count rows and columns afresh.
        g->list.free();
        g->list.setList(nullptr);
        g->list.define(1);
        nest(g->list, depth);
        g->refreshData(true);
        return g;
    }
    void clickCorner(flddatagrid* g)
    {
        // cellRect counts from 0, so (0, 0) is the corner where the header row meets the fixed
        // column. The click lands two pixels inside it.
        qrect corner;
        g->cellRect(corner, 0, 0, g->cellClient());
        g->mouseEvent(g->clientWindow, FLDmLeftDown, qkey{}, qpoint{corner.left + 2, corner.top + 2}, true);
    }
};

TEST_F(DataGridLevels, ListCellsOpenFourLevelsDeepAndTheCornerReturnsOne)
{
    // Six levels of lists are more than the grid opens, so it is the limit that stops it and not
    // the end of the nesting.
    flddatagrid* g = makeNested(6);
    for (int n = 1; n <= 4; ++n) {
        g->currentRow = 2;
        // At level 0 the list column is grid column 2. Inside a level the columns are shifted by
        // one, so the same list column is grid column 3.
        g->currentColumn = 2 + g->columnOffset;
        ASSERT_TRUE(g->openLevel()) << n;
        EXPECT_EQ(g->level, n);
        EXPECT_EQ(g->columnOffset, 1);
        // Because of that shift, grid column 2 shows the names of the inner list: "depth 5" after
        // the first opening, "depth 2" after the fourth.
        EXPECT_EQ(cell(g, 2, 2), "depth " + std::to_string(6 - n));
        EXPECT_EQ(at(g), std::make_pair(2, 2));
    }
    // The list shown is "depth 2" and this cell holds "depth 1", so there is a list to open and
    // only the depth forbids it.
    g->currentColumn = 3;
    EXPECT_FALSE(g->openLevel()) << "level 4 is the deepest";
    EXPECT_EQ(g->level, 4);
    EXPECT_EQ(g->levels[1].caption, g->headerText(2)) << "a level's caption is its list column's name";

    clickCorner(g);
    EXPECT_EQ(g->level, 3);
    EXPECT_EQ(cell(g, 2, 2), "depth 3");
    EXPECT_EQ(at(g), std::make_pair(2, 2)) << "the first data cell";
    for (int n = 3; n > 0; --n)
        clickCorner(g);
    EXPECT_EQ(g->level, 0);
    EXPECT_EQ(g->columnOffset, 0);
    // Back on the grid's own list the shift is gone and the names are in grid column 1 again.
    EXPECT_EQ(cell(g, 2, 1), "depth 6");
    clickCorner(g);
    EXPECT_EQ(g->level, 0) << "nothing above the grid's own list";
}

TEST_F(DataGridLevels, ADoubleClickOnTheReadOnlyEditorOfAListCellOpensIt)
{
    flddatagrid* g = makeNested(2);
    g->listsByDropList = false;  // as the grids that open lists as levels set it
    g->becomeHot();
    // Becoming hot already made cell (2, 2) current, before which listsByDropList was changed;
    // going to column 1 and back enters the list cell afresh.
    g->setCurrentCell(2, 1, true, false);
    g->setCurrentCell(2, 2, true, false);
    ASSERT_TRUE(FLDisDisabled(g->editor));
    // The event goes to the editor's own window, since the editor lies over the cell. Although
    // disabled, it has to pass the double click on to the grid.
    g->editor->mouseEvent(g->editor->fieldWindow, FLDmLeftDouble, qkey{}, qpoint{2, 2}, true);
    EXPECT_EQ(g->level, 1);
    EXPECT_EQ(cell(g, 2, 2), "depth 1");
}

TEST_F(DataGridLevels, OnlyListCellsOpen)
{
    flddatagrid* g = make();
    g->currentRow = 2;
    g->currentColumn = 2;  // an integer
    EXPECT_FALSE(g->openLevel());
    g->currentColumn = 4;  // a list, but an empty value holds none
    EXPECT_FALSE(g->openLevel());
    EXPECT_EQ(g->level, 0);

    // A grid that goes while a level is shown frees its own list still.
    flddatagrid* nested = makeNested(1);
    nested->currentRow = 2;
    nested->currentColumn = 2;
    EXPECT_TRUE(nested->openLevel());
    // Deleted without going back to level 0 first, while the grid shows the inner list and its own
    // list is set aside. No expectation follows: the deletion has to go through.
    delete nested;
}

// ---- single-record mode

TEST_F(DataGrids, ASingleRecordShowsTheColumnsDownTheGridAndEditsLineOne)
{
    flddatagrid* g = make();
    fldval result;
    ASSERT_TRUE(g->attribute(DGRIDpropSingleRecord, FLDopGet, nullptr, result, nullptr));
    EXPECT_EQ(result.getBool(), fvbNo) << "two lines are no record";
    EXPECT_FALSE(g->isTransposed());
    EXPECT_EQ(g->rowCount, 3);

    // No refresh is called after this: once the property has been read, the grid already shows the
    // one line left as a record.
    g->list.deleteRow(2);
    ASSERT_TRUE(g->attribute(DGRIDpropSingleRecord, FLDopGet, nullptr, result, nullptr));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_TRUE(g->isTransposed());
    EXPECT_EQ(g->rowCount, 5);
    EXPECT_EQ(g->columnCount, 2);
    EXPECT_EQ(g->fixedRows, 0);
    EXPECT_FALSE(g->columnDefinitions);
    EXPECT_TRUE(g->autoRowHeights);
    str255 name;
    g->list.getColumnName(2, 0, name);
    EXPECT_EQ(cell(g, 2, 1), std::string(name.cstring(STRtagOs), size_t(name.length())));
    EXPECT_EQ(cell(g, 1, 2), "nut");
    EXPECT_EQ(cell(g, 2, 2), "10");
    EXPECT_EQ(cell(g, 3, 2), loaded(DGRIDtextTrue));
    EXPECT_EQ(cell(g, 6, 2), "") << "no such column";

    g->becomeHot();
    g->setCurrentCell(2, 2, true, true);
    EXPECT_EQ(g->editor->str(), "10");
    enter(g, "64");
    EXPECT_EQ(g->list.getColValRef(1, 2, false)->getLong(), 64);

    EXPECT_FALSE(set(g, DGRIDpropColumnDefinitions, 1)) << "no column definitions in a record";
    EXPECT_FALSE(g->columnDefinitions);

    // The names' column keeps a width the user dragged across reloads, and when shown again.
    g->setColumnWidth(0, 150, true);
    // Called by hand as at the end of a drag: it tells the grid that the widths are the user's,
    // which the reload and showLevel below then have to respect.
    g->sizesDragged();
    g->refreshData(true);
    EXPECT_EQ(g->columnWidth(0), 150);
    g->showLevel(g->list.list());
    EXPECT_EQ(g->columnWidth(0), 150);
    EXPECT_EQ(cell(g, 2, 2), "64");
}

// ---- the design column

TEST_F(DataGrids, InADesignAPressChoosesTheColumnUnderThePointerAndAFrameMarksIt)
{
    flddatagrid* g = make();
    ASSERT_TRUE(set(g, DGRIDpropColumnDefinitions, 1));
    g->stateFlags |= FLDsDesign;
    ASSERT_TRUE(g->topPane && g->leftPane);
    // The third column's left edge in the top pane and the cells, which start after the header
    // column.
    qrect first, third;
    // These columns count from 0: fixedColumns is the first one after the header column and 2 is
    // the third column. Their distance is the third column's place in the top pane, which begins
    // after the header column.
    g->cellRect(first, 0, g->fixedColumns, g->cellClient());
    g->cellRect(third, 0, 2, g->cellClient());
    const int32_t x = third.left - first.left;
    // designColumnAt counts from 0 and gives -1 past the last column. The third column is
    // therefore 2 here, while the property below says 3.
    EXPECT_EQ(g->designColumnAt(g->topPane, qpoint{int16_t(x + 3), 3}), 2);
    EXPECT_EQ(g->designColumnAt(g->leftPane, qpoint{3, 3}), 0) << "the left pane is the header column";
    EXPECT_EQ(g->designColumnAt(g->topPane, qpoint{30000, 3}), -1);

    // The press of the design layer (its left-click question) with the pointer over that heading.
    qpoint screen{int16_t(x + 3), 3};
    // The design message carries no position, so the real pointer is put over the heading, which
    // needs screen coordinates.
    WNDmapWindowPoint(g->topPane, 0, &screen);
    os::cursorSetPos(os::Point{screen.x, screen.y});
    pumpMessages();
    g->eventProc(g->fieldWindow, FLDmDesign, uintptr_t(FLDMODleftClick), 0, 0);
    EXPECT_EQ(g->designColumn, 2);
    EXPECT_EQ(getNumber(g, DGRIDpropDesignColumn), 3);

    // The frame runs down the column's edges in the cells.
    pumpMessages();
    qrect cells;
    WNDgetClientRect(g->fieldWindow, &cells);
    const int32_t y = (cells.top + cells.bottom) / 2;
    os::Dc* dc = os::winGetDc(g->fieldWindow);
    // The cells start at the same left edge as the top pane, so x fits both. Six pixels further in
    // lies beyond the frame's line.
    const os::Color left = dc->getPixel(x, y), inside = dc->getPixel(x + 6, y);
    os::winReleaseDc(g->fieldWindow, dc);
    const os::Color frame = GDIgetRealColor(DGRIDdesignFrameColour);
    EXPECT_EQ(left, frame);
    EXPECT_NE(inside, frame);

    // Outside a design the press chooses nothing.
    g->stateFlags &= uint8_t(~FLDsDesign);
    g->eventProc(g->fieldWindow, FLDmDesign, uintptr_t(FLDMODleftClick), 0, 0);
    EXPECT_EQ(g->designColumn, 2);
}

}  // namespace
