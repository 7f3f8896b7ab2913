// The table field of a window class: made from its record and the records placed in it (their part
// and column in the high half of column 29), its rows over the list of its data name, and records
// of older libraries converted (the old layout block, the flag word, the places of the children).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/entry.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "listfields/table.h"
#include "listfields/tableitems.h"
#include "notation/item.h"
#include "notation/params.h"
#include "listfields/tests/classwindow.h"
#include "os/window.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Line 1 the table; 2 a body field of column 1, 3 a field naming column 9, 4 a field of the
// conversion-only part 16, 5 a table inside the table, 6 a title field; background object 16385 a
// box in the body of column 1.
const char* const linesSource = R"(class wLines
kind window
instancevar iLines list
instancevar iName character 20
method $construct
  Do iLines.$definewith(iName)
  Do iLines.$add('one')
  Do iLines.$add('two')
  Do iLines.$add('three')
  Calculate iLines.$currentline as 1
field 12 tLines 10 10 200 400
data iLines
property 474 1
property 517 22
property 477 1
field 0 eName 2 5 16 80
data iLines.iName
in tLines 260
field 0 eFar 2 5 16 40
in tLines 2308
field 0 eGone 2 5 16 40
in tLines 16
field 12 tInner 2 5 40 40
in tLines 260
field 0 eTitle 2 5 16 40
in tLines 1
field 71 bMark 2 90 16 20
in tLines 260
)";

class TableRecords : public lsttest::ClassWindow {
protected:
    void SetUp() override { openClass(linesSource, "wLines", "tablerecord"); }
    fldtable* table() { return TBLasTable(fieldOf(1)); }
    static fldbasic* childNamed(fldtable* t, const std::string& name)
    {
        for (fldbasic* c = t->firstChild; c; c = c->nextSibling)
            if (FLDgetName(t, c) == name)
                return c;
        return nullptr;
    }
    static int columnOf(fldtable* t, const std::string& name)
    {
        int part = 0, column = 0;
        t->partOfField(childNamed(t, name), part, column);
        return column;
    }
    static crb& propertyRow(wrfmt& format)
    {
        return *LSTsubRecord(format, true);
    }
    // Columns of the given edges into the property row of the format's current record.
    static void putColumns(wrfmt& format, std::vector<int32_t> edges)
    {
        tblprops p = tblprops::read(&propertyRow(format));
        p.columns.clear();
        for (int32_t e : edges) {
            tblcolrow r;
            r.edge = e;
            p.columns.push_back(r);
        }
        p.write(propertyRow(format));
    }
    static std::string be32(uint32_t v)
    {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
    static std::string be16(uint16_t v) { return std::string{char(v >> 8), char(v)}; }
    // An old layout block: calculation text, a header with the lines and the bottoms of title,
    // header and first row, then column records (edge, line, colour, flag byte).
    struct oldColumn {
        int32_t edge, line;
        uint32_t colour;
        uint8_t flag;
    };
    static std::string oldBlock(const std::string& calc, int16_t a, int16_t b, int16_t c, std::vector<oldColumn> cols)
    {
        std::string header(36, '\0');
        header.replace(18, 4, be32(3));
        header.replace(22, 4, be32(4));
        header.replace(26, 4, be32(5));
        header.replace(30, 2, be16(uint16_t(a)));
        header.replace(32, 2, be16(uint16_t(b)));
        header.replace(34, 2, be16(uint16_t(c)));
        std::string out = be32(uint32_t(calc.size())) + calc + header + be16(uint16_t(cols.size()));
        for (const oldColumn& o : cols) {
            std::string rec(16, '\0');
            rec.replace(0, 4, be32(uint32_t(o.line)));
            rec.replace(4, 4, be32(o.colour));
            rec.replace(12, 2, be16(uint16_t(o.edge)));
            rec[15] = char(o.flag);
            out += rec;
        }
        return out + be16(0);
    }
};

TEST_F(TableRecords, ChildRecordsLandInTheirPartsAndColumns)
{
    fldtable* t = table();
    ASSERT_NE(t, nullptr);
    // Its property row: edit rows, rows 22 high, the title strip shown.
    EXPECT_TRUE(t->editRows());
    EXPECT_EQ(t->props.get(TBLcolRowHeight), 22);
    EXPECT_TRUE(WNDisWindowVisible(t->titleWin));
    // No columns: the final column takes column 1 and column 9 alike.
    EXPECT_EQ(t->columnCount(), 0);
    EXPECT_EQ(columnOf(t, "eName"), 1);
    EXPECT_EQ(columnOf(t, "eFar"), 1);
    int part = 0, column = 0;
    t->partOfField(childNamed(t, "eTitle"), part, column);
    EXPECT_EQ(part, TBLpartTitle);
    // A field in table part 16 and a table inside the table are not made.
    EXPECT_EQ(childNamed(t, "eGone"), nullptr);
    EXPECT_EQ(childNamed(t, "tInner"), nullptr);

    // With three columns, column 9 is the final column 4.
    wrfmt format(library, windowClass, false);
    WRFMTsetCurrentField(format, 1);
    putColumns(format, {100, 200, 300});
    fldtable* again = TBLasTable(remake(format, 1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->columnCount(), 3);
    EXPECT_EQ(columnOf(again, "eName"), 1);
    EXPECT_EQ(columnOf(again, "eFar"), 4);
}

TEST_F(TableRecords, ATableWrittenBackIsMadeAgainWithItsFieldsInTheirPlaces)
{
    fldtable* t = table();
    ASSERT_NE(t, nullptr);
    t->setColumnCount(2, 0, 150);
    t->props.setFlag(TBLflagAppend, true);
    wrfmt copy(library, windowClass, false);
    const int line = FLDstoreField(t, copy, 0);
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindTable);
    fldtable* again = TBLasTable(remake(copy, line));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->columnCount(), 2);
    EXPECT_EQ(again->column(1)->edge, 150);
    EXPECT_TRUE(again->props.flag(TBLflagAppend));
    EXPECT_TRUE(again->editRows());
    // The name field stood in the final column, which is now column 3.
    EXPECT_EQ(columnOf(again, "eName"), 3);
    int part = 0, column = 0;
    again->partOfField(childNamed(again, "eTitle"), part, column);
    EXPECT_EQ(part, TBLpartTitle);
}

TEST_F(TableRecords, ABackgroundObjectInTheBodyIsBuiltIntoItsCellAndNamedForALine)
{
    fldtable* t = table();
    ASSERT_NE(t, nullptr);
    fldbasic* mark = childNamed(t, "bMark");
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(FLDasBackgroundField(mark), nullptr);
    EXPECT_EQ(FLDasBackgroundField(mark)->object.kind, BOBJkindRect);
    int part = 0, column = 0;
    t->partOfField(mark, part, column);
    EXPECT_EQ(part, TBLpartBody);
    EXPECT_EQ(column, 1);
    // The cell of an object on a line is asked of the objects (482), not of the fields (479), and
    // an object counts by number among the objects alone.
    auto cell = [t](int method, fldval& name) {
        fldval line, result;
        line.setLong(2);
        std::vector<fldval*> given{&name, &line};
        RECREF context;
        notationparams params(nullptr, &context, given.data(), -2);
        EXPECT_TRUE(TBLnotation(*t, method, 0, 0, params, result));
        notationitem* item = result.getItemRef(false, true);
        return item ? item->kind() : 0;
    };
    fldval byName, first;
    byName.setChar(str255(5, "bMark", STRtagInternal), 0);
    first.setLong(1);
    EXPECT_EQ(cell(482, byName), TBLcellItemKind);
    EXPECT_EQ(cell(482, first), TBLcellItemKind);
    EXPECT_EQ(cell(479, byName), 0);
    // Written back, it is made again in its place.
    wrfmt copy(library, windowClass, false);
    const int line = FLDstoreField(t, copy, 0);
    ASSERT_GT(line, 0);
    fldtable* again = TBLasTable(remake(copy, line));
    ASSERT_NE(again, nullptr);
    fldbasic* remade = childNamed(again, "bMark");
    ASSERT_NE(remade, nullptr);
    again->partOfField(remade, part, column);
    EXPECT_EQ(part, TBLpartBody);
}

TEST_F(TableRecords, TheBodyFieldsShowTheLineTheEditRowStandsOn)
{
    fldtable* t = table();
    ASSERT_NE(t, nullptr);
    fldbasic* name = childNamed(t, "eName");
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(t->getLineCount(), 3);
    auto shown = [&] {
        fldval v;
        FLDattribute(name, EDpropContents, FLDopGet, nullptr, v);
        str255 text;
        v.getChar(text);
        return std::string(text.cstring(STRtagOs), size_t(text.length()));
    };
    EXPECT_EQ(shown(), "one");
    ASSERT_TRUE(t->setCurrentLineWithEvent(2, false));
    EXPECT_EQ(shown(), "two");
    EXPECT_EQ(t->getCurrentLine(), 2);
    // The cells stand on line 2.
    os::Rect r;
    os::winRectInParent(t->partWindow(TBLpartBody, 1), r);
    // A table written as text has the rows of a new table: they stand their row height (22) apart.
    EXPECT_EQ(r.top, 22);
}

TEST_F(TableRecords, AnOlderTableRecordIsConvertedWithItsChildren)
{
    wrfmt format(library, windowClass, false);
    WRFMTsetCurrentField(format, 1);
    // Left strip, appending and edit rows in column 12; title and header in column 13.
    format.setFieldLong(WRfldFlags, int32_t((1u << 30) | (1u << 31) | (1u << 29) | 1u));
    format.setFieldLong(WRfldFlags2, 3 | (1 << 30));
    // Title to 20, header to 45, first row to 65; the left strip 30 wide, columns given out of order.
    format.setFieldColumnBytes(WRfldText, oldBlock("lTotal", 20, 45, 65,
                                                   {{30, 2, 0x11, 0}, {230, 6, 0x22, 1}, {130, 7, 0x33, 1}}));
    // Children at old absolute places: in the body of the second column, in the header's corner,
    // below the first row.
    auto place = [&](int line, int32_t left, int32_t top) {
        WRFMTsetCurrentField(format, line);
        format.setFieldLong(WRfldLeft, left);
        format.setFieldLong(WRfldTop, top);
    };
    place(2, 170, 50);
    place(3, 10, 30);
    place(4, 40, 70);
    FLDconvertTable(1, format);

    WRFMTsetCurrentField(format, 1);
    tblprops p = tblprops::read(&propertyRow(format));
    EXPECT_EQ(p.get(TBLcolTitleHeight), 20);
    EXPECT_EQ(p.get(TBLcolHeaderHeight), 25);
    EXPECT_EQ(p.get(TBLcolRowHeight), 20);
    EXPECT_EQ(p.get(TBLcolTitleLine), 3);
    EXPECT_EQ(p.get(TBLcolRowLine), 5);
    EXPECT_EQ(p.get(TBLcolLeftWidth), 30);
    EXPECT_EQ(p.get(TBLcolLeftLine), 2);
    ASSERT_EQ(p.columns.size(), 2u);
    EXPECT_EQ(p.columns[0].edge, 100);  // sorted, less the left strip
    EXPECT_EQ(p.columns[0].flags, 6);
    EXPECT_EQ(p.columns[1].edge, 200);
    EXPECT_EQ(p.columns[1].line, 6);
    EXPECT_EQ(p.flags(), TBLflagTitle | TBLflagHeader | TBLflagRowsSizable | TBLflagLeft | TBLflagAppend |
                             TBLflagEditRows);
    EXPECT_EQ(uint32_t(format.fieldLong(WRfldFlags)), 1u);
    EXPECT_EQ(uint32_t(format.fieldLong(WRfldFlags2)), 1u << 30);
    EXPECT_EQ(WRFMTgetFieldTextData(format), "lTotal");

    struct Case {
        int line;
        int32_t container, left, top;
    };
    for (Case c : {Case{2, (2 * 256 + TBLpartBody) << 16 | 1, 40, 5}, Case{3, TBLpartHeader << 16 | 1, 10, 10},
                   Case{4, TBLpartConverted << 16 | 1, 40, 5}}) {
        WRFMTsetCurrentField(format, c.line);
        EXPECT_EQ(format.fieldLong(WRfldContainer), c.container) << c.line;
        EXPECT_EQ(format.fieldLong(WRfldLeft), c.left) << c.line;
        EXPECT_EQ(format.fieldLong(WRfldTop), c.top) << c.line;
    }
}

TEST_F(TableRecords, AShortOrDamagedBlockConvertsOnlyTheFlagsAndColours)
{
    const std::string full = oldBlock("x", 20, 45, 65, {{100, 0, 0, 1}});
    // A block shorter than 36 bytes, and one whose leading length runs past its end.
    for (const std::string& block : {full.substr(0, 30), be32(5000) + full.substr(4)}) {
        wrfmt format(library, windowClass, false);
        WRFMTsetCurrentField(format, 1);
        format.setFieldLong(WRfldFlags, int32_t(1u << 31));
        format.setFieldColumnBytes(WRfldText, block);
        WRFMTsetCurrentField(format, 2);
        const int32_t container = format.fieldLong(WRfldContainer);
        FLDconvertTable(1, format);
        WRFMTsetCurrentField(format, 1);
        tblprops p = tblprops::read(&propertyRow(format));
        EXPECT_EQ(p.get(TBLcolRowHeight), 22);  // as the record had it
        EXPECT_EQ(p.flags(), TBLflagRowsSizable | TBLflagAppend);
        EXPECT_EQ(uint32_t(p.get(TBLcolTitleColour)), TBLnoColour);
        WRFMTsetCurrentField(format, 2);
        EXPECT_EQ(format.fieldLong(WRfldContainer), container);
    }
    // Bit 5 of column 13 makes the record a field of template code 17.
    wrfmt format(library, windowClass, false);
    WRFMTsetCurrentField(format, 1);
    format.setFieldLong(WRfldFlags2, 1 << 5);
    format.setFieldColumnBytes(WRfldText, full);
    FLDconvertTable(1, format);
    WRFMTsetCurrentField(format, 1);
    EXPECT_EQ(format.fieldKind(), 17);
    EXPECT_TRUE(WRFMTgetFieldTextData(format).empty());
}

}  // namespace
