// List cells read straight from their row's image against the cells the record buffer unpacks (a
// row loaded for update is always read through the buffer), and the cells of row views against
// the values the list gives: generated rows of every plain kind, with empty, NULL and initial
// cells, short and long texts, read as stored and as other types.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rows/cellview.h"
#include "rows/qlist.h"
#include "rows/tests/listfixture.h"

namespace {

class CellRead : public ListTest {};

struct cell {
    int32_t type;
    int subtype;
    bool null;
    std::string text;
    double number;
    bool operator==(const cell& o) const
    {
        return type == o.type && subtype == o.subtype && null == o.null && text == o.text &&
               std::memcmp(&number, &o.number, sizeof number) == 0;
    }
};

std::ostream& operator<<(std::ostream& os, const cell& c)
{
    return os << c.type << "/" << c.subtype << (c.null ? " NULL " : " ") << '"' << c.text << "\" " << c.number;
}

cell describe(fldvalbuf& v)
{
    cell c{v.type(), v.subtype(), v.isNull(), "", 0};
    if (v.type() == fftNumber || v.type() == fftInteger)
        c.number = v.getNum();
    fldvalbuf copy;
    copy.assign(v);
    copy.makeOwnCopy();
    c.text = cellText(copy);
    return c;
}

// A list of the given kind with 300 generated rows of the eight columns below: each cell left at
// its initial value, NULL, empty, an integer, a number, a short or long text, or a date.
void fillList(qlist& list, int kind, std::mt19937& random)
{
    recdef* def = makeDef({{fftInteger, 0, 0, "i"},
                           {fftChar, 0, kind == LSTstandard ? 300 : 40, "t"},
                           {fftNumber, 2, 0, "n"},
                           {fftNumber, 24, 0, "f"},
                           {fftDate, 1, 0, "d"},
                           {fftBool, 0, 0, "b"},
                           {fftInteger, 0x20, 0, "byte"},
                           {fftChar, 1, 20, "nat"}});
    ASSERT_EQ(list.setRecordDefinition(def, true, false), 0);
    for (int r = 1; r <= 300; ++r) {
        int32_t row = 0;
        ASSERT_EQ(list.addRow(&row), 0);
        for (int c = 1; c <= 8; ++c) {
            fldvalbuf v;
            switch (random() % 7) {
            case 0: continue;  // the initial value
            case 1: v.setNull(fftChar, 0); break;
            case 2: v.setEmpty(fftChar, 0); break;
            case 3: v.setLong(int32_t(random() % 2000) - 1000); break;
            case 4: v.setNum((int32_t(random() % 200000) - 100000) / 64.0, 24); break;
            case 5: {
                std::string t(random() % 3 == 0 ? size_t(random() % 400) : size_t(random() % 12), 'x');
                for (char& ch : t)
                    ch = char('a' + random() % 26);
                v.setCharData(STRtagInternal, t.data(), int32_t(t.size()), 0);
                break;
            }
            default: {
                datestamptype d{};
                d.year = uint16_t(1990 + random() % 40);
                d.month = uint8_t(1 + random() % 12);
                d.day = uint8_t(1 + random() % 28);
                d.hasDate = 1;
                v.setDate(d, 1);
                break;
            }
            }
            list.putColVal(row, c, v);
        }
    }
    list.unloadRow();
}

TEST_F(CellRead, StraightFromTheImageAsThroughTheBuffer)
{
    std::mt19937 random(99);
    for (int kind : {LSTstandard, LSTfixed}) {
        qlist list(kind);
        fillList(list, kind, random);
        if (HasFatalFailure())
            return;
        for (int r = 1; r <= 300; ++r)
            for (int c = 1; c <= 8; ++c)
                for (int32_t type : {127, 21, 25, 26}) {  // as produced, character, number, integer
                    fldvalbuf fast, slow;
                    list.getColVal(r, c, type, 255, fast);
                    list.getColValRef(r, 1, true);  // loaded for update: read through the buffer
                    list.getColVal(r, c, type, 255, slow);
                    list.unloadRow();
                    ASSERT_EQ(describe(fast), describe(slow))
                        << "kind " << kind << " row " << r << " column " << c << " as " << type;
                }
    }
}

// Columns read together in one walk of a row's image give what each column's own reader gives,
// in any order of the columns (rising, repeated, falling), and stop where it stops: also on
// images cut short, whose walk runs into their end.
TEST_F(CellRead, ColumnsReadTogetherAsEachAlone)
{
    std::mt19937 random(5);
    qlist list(LSTstandard);
    fillList(list, LSTstandard, random);
    if (HasFatalFailure())
        return;
    const std::vector<std::vector<int>> orders = {
        {1, 2, 3, 4, 5, 6, 7, 8}, {2, 3, 4}, {3, 3, 1, 2}, {8, 7, 6, 5, 4, 3, 2, 1}, {2, 8, 1, 9}, {0, 1}};
    int read = 0;
    for (int r = 1; r <= 300; ++r) {
        int32_t whole = 0;
        const unsigned char* image = list.rowImage(r, whole);
        ASSERT_NE(image, nullptr);
        for (int32_t length : {whole, whole - 1, whole / 2, 2}) {
            for (const std::vector<int>& order : orders) {
                const int n = int(order.size());
                std::vector<fldvalbuf> together(order.size()), alone(order.size());
                std::vector<fldval*> outs;
                for (fldvalbuf& v : together)
                    outs.push_back(&v);
                int expected = 0;
                while (expected < n && list.readFromImage(image, length, order[size_t(expected)], alone[size_t(expected)]))
                    ++expected;
                const int got = list.readRunFromImage(image, length, order.data(), n, outs.data());
                ASSERT_EQ(got, expected) << "row " << r << " length " << length;
                for (int i = 0; i < got; ++i)
                    ASSERT_EQ(describe(together[size_t(i)]), describe(alone[size_t(i)]))
                        << "row " << r << " length " << length << " column " << order[size_t(i)];
                read += got;
            }
        }
    }
    EXPECT_GT(read, 3000);  // the runs were not all cut at their first column
}

// The cell a row view gives is the value getColVal gives: the same kind, type, subtype and data.
TEST_F(CellRead, RowViewsGiveWhatTheListGives)
{
    std::mt19937 random(7);
    for (int kind : {LSTstandard, LSTfixed}) {
        qlist list(kind);
        fillList(list, kind, random);
        if (HasFatalFailure())
            return;
        int viewed = 0;
        LSTrowView view;
        for (int r = 1; r <= 300; ++r) {
            // Every third row is opened, the others are moved to.
            ASSERT_TRUE(r % 3 == 1 ? view.open(list, r) : view.moveTo(r));
            for (int c = 1; c <= 8; ++c) {
                LSTcell cell;
                if (!view.cell(c, cell))
                    continue;
                ++viewed;
                fldvalbuf v, shown;
                list.getColVal(r, c, 127, 0, v);
                if (cell.kind == LSTcellKind::integer)
                    shown.setLong(cell.integer);
                else if (cell.kind == LSTcellKind::number)
                    shown.setNum(cell.number, cell.subtype);
                else if (cell.kind == LSTcellKind::text)
                    shown.setCharData(STRtagInternal, cell.text, cell.length, cell.subtype);
                else if (cell.kind == LSTcellKind::null)
                    shown.setNull(cell.type, cell.subtype);
                else
                    shown.setEmpty(cell.type, cell.subtype);
                ASSERT_EQ(describe(shown), describe(v)) << "kind " << kind << " row " << r << " column " << c;
                ASSERT_EQ(v.type(), cell.type);
            }
        }
        EXPECT_GT(viewed, 1200) << kind;  // the dates, booleans and bytes are left to getColVal
    }

    qlist list(LSTstandard);
    fillList(list, LSTstandard, random);
    // Cells are taken in ascending order; rows that are not in their image are not viewed.
    fldvalbuf v;
    v.setNum(2.5, 2);
    list.putColVal(1, 3, v);
    list.unloadRow();
    LSTrowView view;
    LSTcell cell;
    ASSERT_TRUE(view.open(list, 1));
    EXPECT_TRUE(view.cell(3, cell));
    EXPECT_EQ(cell.number, 2.5);
    EXPECT_FALSE(view.cell(2, cell));
    EXPECT_FALSE(view.moveTo(0));
    EXPECT_FALSE(view.moveTo(301));
    EXPECT_TRUE(view.moveTo(300));
    EXPECT_FALSE(view.open(list, 0));
    EXPECT_FALSE(view.moveTo(2));  // no list opened
    list.getColValRef(5, 1, true);
    EXPECT_FALSE(view.open(list, 1));
    EXPECT_FALSE(view.moveTo(2));
    list.unloadRow();
    EXPECT_TRUE(view.open(list, 1));
    qlist fixed(LSTfixedLayout);
    fillList(fixed, LSTfixedLayout, random);
    ASSERT_TRUE(fixed.hasFixedLayout());
    EXPECT_FALSE(view.open(fixed, 1));
    EXPECT_FALSE(view.moveTo(1));
}

}  // namespace
