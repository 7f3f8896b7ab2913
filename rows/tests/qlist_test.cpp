// The list: rows and their storage, cells, pseudo-columns, rows as lists,
// selection, text lists, fixed kinds and followers.
#include <random>
#include <string>
#include <vector>

#include "rows/packedrow.h"
#include "rows/tests/listfixture.h"

namespace {

class List : public ListTest {
protected:
    // A list of (integer, character, number) columns and n rows whose cells are i, "r<i>", i / 4.
    qlist* make(int kind, std::int32_t n, int textLength = 0)
    {
        auto* l = new qlist(kind);
        l->setRecordDefinition(makeDef({{fftInteger}, {fftChar, 0, textLength}, {fftNumber, 24}}), true, false);
        for (std::int32_t i = 1; i <= n; ++i) {
            std::int32_t row = 0;
            EXPECT_EQ(l->addRow(&row), 0);
            fill(*l, row, i);
        }
        return l;
    }
    static void fill(qlist& l, std::int32_t row, std::int32_t i)
    {
        fldvalbuf v;
        v.setLong(i);
        EXPECT_EQ(l.putColVal(row, 1, v), 0);
        std::string t = "r" + std::to_string(i);
        v.setCharData(STRtagInternal, t.data(), static_cast<std::int32_t>(t.size()), 0);
        l.putColVal(row, 2, v);
        v.setNum(i / 4.0, 255);
        l.putColVal(row, 3, v);
    }
    static std::int32_t intAt(qlist& l, std::int32_t row)
    {
        fldvalbuf v;
        l.getColVal(row, 1, fftInteger, 0, v);
        return v.getLong();
    }
    static std::string textAt(qlist& l, std::int32_t row, int col = 2)
    {
        fldvalbuf v;
        l.getColVal(row, col, fftChar, 0, v);
        unsigned char* data;
        std::int32_t n;
        v.getRaw(data, n);
        return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    }
};

TEST_F(List, RowsKeepTheirCellsInEveryKind)
{
    for (int kind : {LSTfixed, LSTstandard, LSTfixedLayout}) {
        qlist* l = make(kind, 50, kind == LSTstandard ? 0 : 12);
        EXPECT_EQ(l->rowCount(), 50);
        for (std::int32_t r = 1; r <= 50; ++r) {
            EXPECT_EQ(intAt(*l, r), r) << kind;
            EXPECT_EQ(textAt(*l, r), "r" + std::to_string(r)) << kind;
            fldvalbuf v;
            l->getColVal(r, 3, fftNumber, 24, v);
            EXPECT_EQ(v.getNum(), r / 4.0) << kind;
        }
        if (kind != LSTstandard) {
            EXPECT_EQ(l->usedBytes(), 51 * l->rowLength()) << "fixed rows at n x row length";
        }
        delete l;
    }
}

// A cell read into a value is a copy: loading another row changes neither
// its text nor the list it holds.
TEST_F(List, CellValuesOutliveTheLoadedRow)
{
    qlist* l = make(LSTstandard, 2);
    fldvalbuf a, b;
    l->getColVal(1, 2, 127, 0, a);
    l->getColVal(2, 2, 127, 0, b);
    EXPECT_EQ(cellText(a), "r1");
    EXPECT_EQ(cellText(b), "r2");

    auto* outer = new qlist(LSTstandard);
    outer->setRecordDefinition(makeDef({{fftList}}), true, false);
    for (std::int32_t r = 1; r <= 2; ++r) {
        outer->addRow();
        fldvalbuf v;
        v.setList(l, false, false);
        outer->putColVal(r, 1, v);
    }
    delete l;
    outer->getColVal(1, 1, 127, 0, a);
    outer->getColVal(2, 1, 127, 0, b);
    qlist* held = a.getList(false, true, false);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->rowCount(), 2);
    EXPECT_EQ(textAt(*held, 2), "r2");
    delete outer;
    EXPECT_EQ(b.getList(false, true, false)->rowCount(), 2) << "and they outlive the list";
}

TEST_F(List, MaximumAndRowCount)
{
    qlist* l = make(LSTstandard, 3);
    EXPECT_EQ(l->setMaxRows(2), 0);
    EXPECT_EQ(l->maxRows(), 3) << "never below the row count";
    EXPECT_EQ(l->addRow(), 8187);
    std::int32_t row = 0;
    EXPECT_EQ(l->insertRow(1, nullptr, 0, &row), 8187);
    EXPECT_EQ(l->rowCount(), 3);
    EXPECT_EQ(l->setRowCount(10, false), 0);
    EXPECT_EQ(l->maxRows(), 10) << "setting the count beyond the maximum raises it";
    EXPECT_EQ(l->setMaxRows(2000000000), 0);
    EXPECT_EQ(l->maxRows(), LSTmaxRows);
    EXPECT_EQ(textAt(*l, 7), "") << "new rows are empty";
    EXPECT_EQ(l->setRowCount(2, false), 0);
    EXPECT_EQ(l->rowCount(), 2);
    EXPECT_EQ(intAt(*l, 2), 2);
    delete l;
}

TEST_F(List, FillingRowByRowGrowsTheList)
{
    qlist* l = make(LSTstandard, 1);
    l->setRowFlag(1, true, 0);
    fldvalbuf v;
    v.setLong(42);
    EXPECT_EQ(l->putColValGrow(3, 1, v, false), 0);
    EXPECT_EQ(l->rowCount(), 3);
    EXPECT_EQ(intAt(*l, 3), 42);
    EXPECT_EQ(l->putColValGrow(1, 4, v, false), 0) << "a column beyond the definition is ignored";
    EXPECT_EQ(l->putColValGrow(1, -1, v, false), 0);
    l->unloadRow();
    EXPECT_TRUE(l->getRowFlag(1, 0)) << "nor does a hidden column touch the row image";
    EXPECT_EQ(intAt(*l, 1), 1);
    l->setMaxRows(3);
    EXPECT_EQ(l->putColValGrow(4, 1, v, false), -4);
    EXPECT_EQ(l->rowCount(), 3);
    delete l;
}

TEST_F(List, CurrentLineAndPseudoColumns)
{
    qlist* l = make(LSTstandard, 6);
    EXPECT_EQ(l->setCurRow(7), 0) << "after the last row";
    EXPECT_EQ(l->setCurRow(8), 1);
    EXPECT_EQ(l->curRow(), 7);
    l->setCurRow(5);
    l->setRowFlag(5, true, 0);
    struct {
        int col;
        std::int32_t row, expected;
    } cases[] = {{401, 2, 5}, {402, 2, 6},  {403, 2, LSTmaxRows}, {404, 5, 1},
                 {404, 4, 0}, {404, -1, 1}, {405, 3, 3},          {405, -1, -1}};
    for (const auto& c : cases) {
        fldvalbuf v;
        l->getColVal(c.row, c.col, fftInteger, 0, v);
        EXPECT_EQ(v.getLong(), c.expected) << c.col << " row " << c.row;
    }
    fldvalbuf v;
    v.setLong(2);
    l->putColVal(0, 401, v);
    EXPECT_EQ(l->curRow(), 2);
    EXPECT_EQ(intAt(*l, -1), 2) << "row -1 is the current line";
    l->getColVal(7, 1, fftInteger, 0, v);
    EXPECT_TRUE(v.isEmpty()) << "row count + 1 reads empty";
    l->getColVal(1, 9, fftChar, 0, v);
    EXPECT_TRUE(v.isEmpty());
    delete l;
}

TEST_F(List, DeletingRowsMovesTheCurrentLine)
{
    qlist* l = make(LSTstandard, 4);
    l->setCurRow(4);
    EXPECT_EQ(l->deleteRow(4), 0);
    EXPECT_EQ(l->curRow(), 3);
    EXPECT_EQ(l->deleteRow(2), 0);
    EXPECT_EQ(intAt(*l, 2), 3);
    EXPECT_EQ(l->deleteRow(0), 1);
    EXPECT_EQ(l->deleteRow(3), 1);
    delete l;

    qlist* one = make(LSTfixed, 1, 5);
    one->setCurRow(1);
    EXPECT_EQ(one->deleteRow(1), 0);
    EXPECT_EQ(one->curRow(), 0);
    delete one;
}

// Deleting the selected (or unselected) rows in one pass leaves what deleting them one by one
// would: the same rows in the same order, with their flags, the current line cut to the count,
// and storage that takes later edits; also for rows out of order after inserts and a text column
// of images of many sizes.
TEST_F(List, DeletingRowsBySelectionKeepsTheOthersInOrder)
{
    std::mt19937 rng(777);
    for (int kind : {LSTstandard, LSTfixed, LSTtext}) {
        for (bool selected : {true, false}) {
            qlist* l = kind == LSTtext ? new qlist(LSTtext) : make(kind, 0, kind == LSTfixed ? 40 : 0);
            std::vector<std::string> kept;
            for (int i = 1; i <= 300; ++i) {
                std::int32_t row = 0;
                const std::string t(rng() % 40, static_cast<char>('a' + i % 26));
                str255 text(t.c_str());
                ASSERT_EQ(l->insertRow(i % 7 == 0 ? 1 : 0, kind == LSTtext ? &text : nullptr, i, &row), 0);
                if (kind != LSTtext) {
                    fill(*l, row, i);
                    fldvalbuf v;
                    v.setCharData(STRtagInternal, t.data(), static_cast<std::int32_t>(t.size()), 0);
                    l->putColVal(row, 2, v);
                }
            }
            std::vector<std::pair<std::string, bool>> model;
            for (std::int32_t r = 1; r <= l->rowCount(); ++r) {
                const bool on = rng() % 3 == 0;
                l->setRowFlag(r, on, 0);
                l->setRowFlag(r, r % 2 == 0, 1);
                str255 text;
                std::int32_t value = 0;
                if (kind == LSTtext)
                    l->getTextRow(r, text, value);
                const std::string t = kind == LSTtext ? std::string(reinterpret_cast<const char*>(text.chars()),
                                                                    static_cast<std::size_t>(text.length()))
                                                      : textAt(*l, r);
                model.emplace_back(t + "/" + std::to_string(r % 2 == 0), on);
            }
            l->setCurRow(l->rowCount());
            kept.clear();
            for (const auto& [t, on] : model)
                if (on != selected)
                    kept.push_back(t);
            const std::int32_t deleted = l->deleteRowsBySelection(selected);
            EXPECT_EQ(deleted, static_cast<std::int32_t>(model.size() - kept.size())) << kind;
            ASSERT_EQ(l->rowCount(), static_cast<std::int32_t>(kept.size())) << kind;
            EXPECT_EQ(l->curRow(), l->rowCount());
            for (std::int32_t r = 1; r <= l->rowCount(); ++r) {
                str255 text;
                std::int32_t value = 0;
                if (kind == LSTtext)
                    l->getTextRow(r, text, value);
                const std::string t = kind == LSTtext ? std::string(reinterpret_cast<const char*>(text.chars()),
                                                                    static_cast<std::size_t>(text.length()))
                                                      : textAt(*l, r);
                ASSERT_EQ(t + "/" + std::to_string(l->getRowFlag(r, 1)), kept[static_cast<std::size_t>(r - 1)])
                    << "kind " << kind << " row " << r;
                EXPECT_EQ(l->getRowFlag(r, 0), !selected);
            }
            std::int32_t row = 0;
            ASSERT_EQ(l->insertRow(1, nullptr, 0, &row), 0) << "the storage takes more rows";
            EXPECT_EQ(l->rowCount(), static_cast<std::int32_t>(kept.size()) + 1);
            delete l;
        }
    }
}

TEST_F(List, ListBecomesARowKeepingTheCurrentLine)
{
    qlist* l = make(LSTstandard, 8);
    l->setCurRow(5);
    l->setRowFlag(5, true, 0);
    l->setRowFlag(5, true, 1);
    l->setIsRow(true);
    EXPECT_TRUE(l->isRow());
    EXPECT_EQ(l->rowCount(), 1);
    EXPECT_EQ(l->curRow(), 1);
    EXPECT_EQ(l->maxRows(), -1);
    EXPECT_EQ(intAt(*l, 1), 5);
    EXPECT_EQ(textAt(*l, -1), "r5");
    EXPECT_EQ(l->getRowFlags(1), 0) << "selection cleared";
    EXPECT_EQ(l->addRow(), 1) << "a row refuses more rows";
    EXPECT_EQ(l->setCurRow(1), 1);
    EXPECT_EQ(l->changeSelection(0, 0, 1, nullptr, false), 1);
    l->setIsRow(false);
    EXPECT_EQ(l->maxRows(), LSTmaxRows);
    EXPECT_EQ(l->rowCount(), 1);
    delete l;

    // A row that was never filled gets its row when a cell is touched.
    auto* r = new qlist(LSTstandard);
    r->setRecordDefinition(makeDef({{fftInteger}}), true, false);
    r->setIsRow(true);
    fldvalbuf v;
    v.setLong(3);
    EXPECT_EQ(r->putColVal(1, 1, v), 0);
    EXPECT_EQ(intAt(*r, 1), 3);
    delete r;
}

// A row value (list type, subtype 1) holds a row from the start, whether or not the first to ask
// for its list asked for it to be defined; a list value holds a list.
TEST_F(List, ARowValueMakesARow)
{
    for (bool define : {false, true}) {
        fldvalbuf row, list;
        row.setEmpty(fftList, 1);
        list.setEmpty(fftList, 0);
        qlist* r = row.getList(false, false, define);
        qlist* l = list.getList(false, false, define);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(r->isRow()) << define;
        EXPECT_FALSE(l->isRow()) << define;
    }
}

TEST_F(List, InsertedRowsComeOutOfOrderAndStayRight)
{
    qlist* l = make(LSTstandard, 5);
    std::int32_t row = 0;
    EXPECT_EQ(l->insertRow(2, nullptr, 0, &row), 0);
    EXPECT_EQ(row, 2);
    EXPECT_TRUE(l->rowsOutOfOrder());
    EXPECT_TRUE(l->isRowEmpty(2));
    EXPECT_EQ(l->getRowFlags(2), 0);
    fill(*l, 2, 100);
    EXPECT_EQ(l->insertRow(0, nullptr, 0, &row), 0);
    EXPECT_EQ(row, 7) << "position 0 appends";
    std::vector<std::int32_t> expected{1, 100, 2, 3, 4, 5, 0};
    for (std::int32_t r = 1; r <= 7; ++r)
        EXPECT_EQ(intAt(*l, r), expected[r - 1]) << r;
    delete l;
}

// Random edits checked against a plain vector: images of every size move
// around in one block, and none may be lost or mixed up.
TEST_F(List, RandomEditsMatchAModel)
{
    std::mt19937 rng(12345);
    for (int kind : {LSTstandard, LSTfixed}) {
        qlist* l = make(kind, 0, kind == LSTfixed ? 300 : 0);
        std::vector<std::string> model;
        for (int step = 0; step < 1500; ++step) {
            int op = static_cast<int>(rng() % 10);
            std::int32_t count = l->rowCount();
            if (op < 3 || count == 0) {
                std::int32_t pos = static_cast<std::int32_t>(rng() % (count + 2));
                std::int32_t row = 0;
                ASSERT_EQ(l->insertRow(pos, nullptr, 0, &row), 0);
                model.insert(model.begin() + (row - 1), "");
            } else if (op < 8) {
                std::int32_t r = 1 + static_cast<std::int32_t>(rng() % count);
                std::string t(rng() % (kind == LSTfixed ? 300 : 700), static_cast<char>('a' + rng() % 26));
                fldvalbuf v;
                v.setCharData(STRtagInternal, t.data(), static_cast<std::int32_t>(t.size()), 0);
                ASSERT_EQ(l->putColVal(r, 2, v), 0);
                model[r - 1] = t;
            } else {
                std::int32_t r = 1 + static_cast<std::int32_t>(rng() % count);
                ASSERT_EQ(l->deleteRow(r), 0);
                model.erase(model.begin() + (r - 1));
            }
        }
        ASSERT_EQ(l->rowCount(), static_cast<std::int32_t>(model.size()));
        for (std::int32_t r = 1; r <= l->rowCount(); ++r)
            ASSERT_EQ(textAt(*l, r), model[r - 1]) << "kind " << kind << " row " << r;
        delete l;
    }
}

TEST_F(List, SelectionModes)
{
    // The flags of rows 0..4 (bit 0 selected, bit 1 saved) before and after each mode.
    struct {
        int mode;
        const char* result;
    } cases[] = {{0, "11331"}, {1, "00220"}, {2, "01321"}, {3, "30030"}, {4, "00330"},
                 {5, "20130"}, {6, "00230"}, {7, "10330"}, {8, "10320"}, {9, "10230"}};
    for (const auto& c : cases) {
        qlist* l = make(LSTstandard, 4);
        const int start[] = {1, 0, 2, 3, 0};
        for (int r = 0; r <= 4; ++r)
            l->setRowFlags(r, start[r]);
        EXPECT_EQ(l->changeSelection(c.mode, 0, 4, nullptr, false), 0);
        std::string got;
        for (int r = 0; r <= 4; ++r)
            got += static_cast<char>('0' + l->getRowFlags(r));
        EXPECT_EQ(got, c.result) << "mode " << c.mode;
        delete l;
    }

    qlist* l = make(LSTstandard, 600);
    LSTfieldServices fs;
    int asked = 0;
    fs.userBreak = [&] { return ++asked == 2; };
    setRowServices(&ROWservices::fields, fs);
    EXPECT_EQ(l->changeSelection(0, 1, 600, nullptr, true), 3) << "a break ends it";
    EXPECT_TRUE(l->getRowFlag(511, 0));
    EXPECT_FALSE(l->getRowFlag(512, 0)) << "rows before the break stay changed";
    fldvalbuf bits;
    EXPECT_EQ(l->getSelectionAsBinary(bits), 0);
    EXPECT_EQ(bits.getDataSize(), 601);
    delete l;
}

TEST_F(List, SelectionOfTheLoadedRowSurvivesItsWriteBack)
{
    qlist* l = make(LSTstandard, 3);
    fldvalbuf v;
    v.setLong(9);
    l->putColVal(2, 1, v);  // row 2 is now loaded for update
    l->setRowFlag(2, true, 0);
    l->unloadRow();
    EXPECT_TRUE(l->getRowFlag(2, 0));
    EXPECT_EQ(intAt(*l, 2), 9);
    delete l;
}

TEST_F(List, TextLists)
{
    auto* l = new qlist(LSTtext);
    str255 text("first line of text", STRtagOs);
    std::int32_t row = 0;
    EXPECT_EQ(l->insertRow(1, &text, 0x01020304, &row), 0);
    std::int32_t length = 0;
    const unsigned char* image = l->rowImage(1, length);
    EXPECT_EQ(hexOf(image, 11), "09 00 00 00 00 1D 04 03 02 01 E0") << "length 29, the value as it stands in memory";
    EXPECT_EQ(length, 29);
    str255 back;
    std::int32_t value = 0;
    l->getTextRow(1, back, value);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.chars()), back.length()), "first line of text");
    EXPECT_EQ(back.tag(), STRtagOs);
    EXPECT_EQ(value, 0x01020304);
    str15 small;
    l->getTextRow(1, small, value);
    EXPECT_EQ(small.length(), 15) << "cut to the receiving string";
    fldvalbuf cell;
    l->getColVal(1, 1, fftChar, 0, cell);
    EXPECT_EQ(cellText(cell), "first line of text");
    EXPECT_EQ(l->setTextRow(0, &text, 1, false), 0) << "row 0 of a text list takes text";
    delete l;
}

TEST_F(List, CopiesAreIndependent)
{
    qlist* l = make(LSTstandard, 20);
    l->insertRow(3, nullptr, 0, nullptr);
    l->setCurRow(4);
    l->setRowFlag(6, true, 0);
    qlist copy(LSTfixed);
    EXPECT_EQ(copy.copyFrom(*l), 0);
    EXPECT_EQ(copy.getKind(), LSTstandard);
    EXPECT_EQ(copy.rowCount(), 21);
    EXPECT_EQ(copy.curRow(), 4);
    EXPECT_TRUE(copy.getRowFlag(6, 0));
    fldvalbuf v;
    v.setLong(-5);
    l->putColVal(1, 1, v);
    EXPECT_EQ(intAt(copy, 1), 1);
    EXPECT_EQ(textAt(copy, 21), "r20");
    delete l;
}

TEST_F(List, FollowersMirrorTheRowCount)
{
    qlist* l = make(LSTstandard, 5);
    qfollower f(LSTstandard, reinterpret_cast<void*>(1));
    l->addFollower(f);
    EXPECT_EQ(f.rowCount(), 5);
    l->addRow();
    EXPECT_EQ(f.rowCount(), 6);
    int suspended = 0;
    LSTfieldServices fs;
    fs.rowCount = [](void*) { return 6; };
    fs.suspendDrawing = [&](void*, bool on) { suspended += on ? 1 : -10; };
    setRowServices(&ROWservices::fields, fs);
    l->deleteRow(2);
    EXPECT_EQ(f.rowCount(), 5);
    EXPECT_EQ(suspended, -9) << "drawing suspended around the follower's delete";
    l->clearAllRows();
    EXPECT_EQ(f.rowCount(), 0);
    l->removeFollower(f);
    delete l;
}

TEST_F(List, AFixedRowListRefusesAWriteItsRowsCannotHold)
{
    // A text column without a length has a one-byte slot: rows are 9 bytes. A write that would
    // make a row longer is refused with 8188 and the row keeps what it had, every column of it.
    auto* l = new qlist(LSTfixed);
    l->setRecordDefinition(makeDef({{fftChar}, {fftInteger}}), true, false);
    ASSERT_EQ(l->setRowCount(2, false), 0);
    ASSERT_EQ(l->rowLength(), 9);
    fldvalbuf seven, fits, tooLong, cell;
    seven.setLong(7);
    fits.setChar(str255("a"), 0);
    tooLong.setChar(str255("hello"), 0);
    auto intAt = [&](std::int32_t row) {
        fldvalbuf v;
        l->getColVal(row, 2, 127, 0, v);
        return v.getLong();
    };
    auto textAt = [&](std::int32_t row) {
        fldvalbuf v;
        l->getColVal(row, 1, 127, 0, v);
        return cellText(v);
    };
    ASSERT_EQ(l->putColVal(1, 2, seven), 0);
    EXPECT_EQ(l->putColVal(1, 1, tooLong), LSTrowTooLong);
    EXPECT_EQ(l->assignCell(1, 1, tooLong), LSTrowTooLong);
    EXPECT_EQ(l->putColValGrow(1, 1, tooLong, false), LSTrowTooLong);
    str255 hello("hello");
    EXPECT_EQ(l->setTextRow(1, &hello, 0, false), LSTrowTooLong);
    EXPECT_EQ(intAt(2), 0);  // another row loaded: row 1 stored back
    EXPECT_EQ(intAt(1), 7) << "the columns after the refused one are kept";
    EXPECT_EQ(textAt(1), "");
    EXPECT_EQ(l->putColVal(1, 1, fits), 0) << "what fits is written";
    EXPECT_EQ(intAt(2), 0);
    EXPECT_EQ(textAt(1), "a");
    EXPECT_EQ(intAt(1), 7);

    // A whole buffer stored into a row: the columns that fit are written, the error is answered.
    buffer b({{fftChar}, {fftInteger}});
    b.b.assignCol(1, tooLong, true, false, false);
    fldvalbuf nine;
    nine.setLong(9);
    b.b.assignCol(2, nine, true, false, false);
    EXPECT_EQ(l->storeBufferRow(2, b.b), LSTrowTooLong);
    EXPECT_EQ(intAt(2), 9);
    EXPECT_EQ(textAt(2), "");

    // Rows of a fixed list with longer rows come over only when they fit.
    auto* wide = new qlist(LSTfixed);
    wide->setRecordDefinition(makeDef({{fftChar, 0, 10}, {fftInteger}}), true, false);
    ASSERT_EQ(wide->setRowCount(2, false), 0);
    wide->putColVal(1, 1, tooLong);
    wide->putColVal(1, 2, nine);
    wide->putColVal(2, 2, nine);
    EXPECT_EQ(l->copyRow(1, *wide, 1), LSTrowTooLong);
    EXPECT_EQ(textAt(1), "a");
    EXPECT_EQ(intAt(1), 9);
    EXPECT_EQ(l->copyRow(1, *wide, 2), 0);
    EXPECT_EQ(intAt(1), 9);
    EXPECT_EQ(textAt(1), "");
    delete wide;

    // A change made through the cell's own value is checked when the row is stored back: it is
    // reported and dropped, the row keeps what it had.
    int reported = 0;
    SVCwindows windows = SVCserviceTable().windows;
    windows.showMessage = [&](const strxxx&) { ++reported; };
    setKernelServices(&SVCservices::windows, windows);
    l->getColValRef(1, 1, true)->setChar(hello, 0);
    l->markChanged(1);
    EXPECT_EQ(intAt(2), 9);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(intAt(1), 9);
    EXPECT_EQ(textAt(1), "");
    windows.showMessage = nullptr;
    setKernelServices(&SVCservices::windows, windows);
    delete l;
}

TEST_F(List, ListsInCellsNest)
{
    qlist* inner = make(LSTstandard, 3);
    auto* outer = new qlist(LSTstandard);
    outer->setRecordDefinition(makeDef({{fftList}, {fftInteger}}), true, false);
    outer->addRow();
    fldvalbuf v;
    v.setList(inner, false, false);
    EXPECT_EQ(outer->putColVal(1, 1, v), 0);
    delete inner;  // the cell holds its own copy
    outer->addRow();
    fldvalbuf cell;
    outer->getColVal(1, 1, 127, 0, cell);
    qlist* held = cell.getList(false, true, false);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->rowCount(), 3);
    EXPECT_EQ(textAt(*held, 3), "r3");
    delete outer;
}

}  // namespace
