// The ends of SQL access's exchanges with its modules that reach the current list and files: info
// rows written into the current list, column values delivered to field references and to a file
// (with the long-value form), and the design windows' read-only test of variables.
#include "exec/tests/support.h"

#include <string>

#include "core/file.h"
#include "datafile/dmforwards.h"
#include "exec/designservices.h"
#include "exec/sqlbridges.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Checks what SQL access hands to the method layer: info rows for the current list, column values
// for the output target's fields or file, and the read-only answer for variables. The current list
// and the output target are set through free functions rather than passed to each call, so a test
// sets them first and tear-down clears them. The cells and the file's bytes are then read back and
// compared exactly.
constexpr int16_t builtInList = 231;

class SqlBridges : public ExecTest {
protected:
    void TearDown() override
    {
        // Both settings live outside the fixture, and a target is a local of the test that set it,
        // so they are cleared before the base class stops the data manager.
        DMsetCurrentListRef(nullptr);
        SQLsetOutputTarget(nullptr);
        ExecTest::TearDown();
    }
    // The built-in list #L1 as the current list, with the columns given.
    qlist* useList(std::initializer_list<int32_t> types, int32_t maxRows = 100)
    {
        FVALREF ref(REFkindHash, builtInList);
        fldval* v = nullptr;
        DMgetFieldValRef(ref, v, true);
        qlist* list = v->getList(false, false, true);
        list->redefine(LSTstandard);
        for (int32_t t : types) {
            fftdesc type;
            type.type = t;
            type.length = t == fftChar ? 255 : 0;
            list->addColumn(nullptr, type);
        }
        list->setMaxRows(maxRows);
        DMsetCurrentListRef(&ref);
        return list;
    }
    // Reads a cell as text in the platform's character set, whatever the column's type, so number
    // and flag cells can be compared with plain literals.
    static std::string cell(qlist& list, int32_t row, int column)
    {
        fldvalbuf v;
        list.getColVal(row, column, 127, 0, v);
        str255 t;
        v.getChar(t);
        t.convertCharset(STRtagOs);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    }
};

TEST_F(SqlBridges, InfoRowsFillTheCurrentListAsFarAsItHasColumns)
{
    // This part must come before useList, because no list is current until then.
    DAMinfoRow row;
    row.name = "ORDERS";
    EXPECT_EQ(DAMfillInfoRow(1, row), -1) << "no current list";

    // Six columns are one more than an info row fills, and the maximum of three rows lets row 2 in
    // and keeps row 4 out.
    qlist* list = useList({fftChar, fftChar, fftNumber, fftNumber, fftChar, fftChar}, 3);
    EXPECT_EQ(DAMfillInfoRow(4, row), -2) << "beyond the list's maximum";
    EXPECT_EQ(list->rowCount(), 0);

    row.messageNumber = 0;
    // Above 2147483647, the largest signed 32-bit value, so the cell reads 4000000000 only if the
    // number stays unsigned all the way.
    row.unsignedNumber = 4000000000u;
    row.signedNumber = -12;
    row.flag = 1;
    ASSERT_EQ(DAMfillInfoRow(2, row), 0);
    // Filling row 2 of an empty list makes row 1 as well.
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(cell(*list, 2, 1), "ORDERS");
    EXPECT_EQ(cell(*list, 2, 2), "") << "no message: the cell is left as it was";
    EXPECT_EQ(cell(*list, 2, 3), "4000000000");
    EXPECT_EQ(cell(*list, 2, 4), "-12");
    EXPECT_FALSE(cell(*list, 2, 5).empty()) << "the text of the flag";
    // The flag's wording is not fixed here: 1 and 0 must only give two different texts, while -1
    // must empty the cell that an earlier fill of the same row wrote.
    const std::string one = cell(*list, 2, 5);
    row.flag = 0;
    ASSERT_EQ(DAMfillInfoRow(2, row), 0);
    EXPECT_NE(cell(*list, 2, 5), one);
    row.flag = -1;
    ASSERT_EQ(DAMfillInfoRow(2, row), 0);
    EXPECT_EQ(cell(*list, 2, 5), "");
    EXPECT_EQ(cell(*list, 2, 6), "") << "columns after the fifth are not written";
    EXPECT_EQ(DAMreservedHandle(), nullptr);
}

TEST_F(SqlBridges, ValuesGoToFieldsTrimmedAndToAFileWithATab)
{
    SQLoutputTarget target;
    // Columns count from 1, so column 1 goes to #5 and column 2 to #6, and column 3 has no field.
    target.fields = {hash(5), hash(6)};
    target.trimBlanks = true;
    SQLsetOutputTarget(&target);
    EXPECT_EQ(SQLputValue(1, "12  ", 4, 0, 1), 0);
    EXPECT_EQ(SQLputValue(3, "99", 2, 0, 1), 0) << "a column beyond the list is ignored";
    EXPECT_EQ(hashValue(5), 12);

    qfile file;
    ASSERT_EQ(file.createTemp(), 0);
    // A fresh target drops the fields and the trimming set above, so "abc " keeps its blank in the
    // file.
    target = SQLoutputTarget{};
    target.mode = 1;
    target.file = &file;
    SQLsetOutputTarget(&target);
    EXPECT_EQ(SQLputValue(1, "abc ", 4, 0, 1), 0);
    // A 255-character value is a long value: its first two bytes give how much of it is written,
    // but never more than it holds.
    std::string longValue(255, 'x');
    // The low byte comes first, so 6, 0 means six bytes. The count includes the two length bytes
    // themselves, which leaves room for four x's.
    longValue[0] = 6, longValue[1] = 0;
    EXPECT_EQ(SQLputValue(2, longValue.data(), 255, 0, 1), 0);
    // Both bytes at 0xFF ask for 65535, so the write is cut to the 255 bytes the value holds.
    longValue[0] = char(0xFF), longValue[1] = char(0xFF);
    EXPECT_EQ(SQLputValue(3, longValue.data(), 255, 0, 1), 0);
    const int32_t size = file.size();
    std::string written(size_t(size), '\0');
    ASSERT_EQ(file.read(written.data(), 0, size), 0);
    // The explicit length is needed because the literal holds a zero byte. Eleven bytes end at the
    // fourth x; the tab after it is counted in the size below.
    EXPECT_EQ(written.substr(0, 11), std::string("abc \t\x06\0xxxx\t", 11));
    // Each value ends with a tab: 4 + 1, 6 + 1 and 255 + 1 bytes, 268 in all.
    EXPECT_EQ(size, 5 + 7 + 256);
    file.close();

    target.file = nullptr;
    EXPECT_EQ(SQLputValue(1, "a", 1, 0, 1), -1) << "a file that cannot be written";
}

TEST_F(SqlBridges, DesignWindowsMayNotChangeRunTimeHashVariablesOrConstants)
{
    // Kind and number decide together: 104 is read-only as a hash variable but not as a local one,
    // and its neighbour 105 may be changed.
    struct Case {
        int32_t kind;
        int16_t number;
        bool readOnly;
    } cases[] = {{REFkindHash, 104, true}, {REFkindHash, 105, false}, {REFkindHash, 90, true},
                 {REFkindHash, 240, true}, {REFkindHash, 5, false},   {REFkindConstant, 7, true},
                 {REFkindLocal, 104, false}};
    for (const Case& c : cases)
        EXPECT_EQ(VVWisReadOnly(FVALREF(c.kind, c.number)), c.readOnly) << c.kind << " " << c.number;
    EXPECT_FALSE(VVWisValueItem(nullptr));
}

}  // namespace
