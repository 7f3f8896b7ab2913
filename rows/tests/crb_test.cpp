// The record buffer: columns, assignment rules, change tracking, references,
// watchers, copies and the direct readers.
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "rows/packedrow.h"
#include "rows/tests/listfixture.h"

namespace {

// The tests push values into a record buffer, either one column at a time with assignCol or as a
// whole packed row with setRowBytes, and check what comes back. Reading goes two ways:
// getFieldVal, getLong and putFieldVal answer from the column's value, while readLong, readNum,
// readText and readRaw can answer from the packed bytes. The text rowHex gives of the packed row
// is the usual way to see what an assignment stored. Columns count from 1; number 0 stands for the
// whole record in isChanged, and -1 reaches the hidden sequence number. Callbacks for references,
// watchers and files are plugged in through setRowServices.
class RecordBuffer : public ListTest {};

TEST_F(RecordBuffer, ReadingPastTheDefinitionGrowsTheColumns)
{
    buffer x({{fftInteger}, {fftChar}, {fftNumber}});
    EXPECT_EQ(x.b.colCount(), 3);
    // Asking for column 5 of a three-column buffer is not an error: the count becomes 5 + 9 = 14,
    // so a run of rising column numbers does not grow the buffer at each step.
    fldval* v = x.b.getFieldVal(5, false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(x.b.colCount(), 14) << "nine columns more than asked for";
    EXPECT_EQ(v->type(), fftBinary);
    // Empty and NULL are separate states, so both are tested: a column made by growing is empty,
    // not NULL.
    EXPECT_TRUE(v->isEmpty() && !v->isNull()) << "its initial value";
    // Zero and negative numbers give a null pointer instead of growing the buffer, so callers have
    // to test the result.
    EXPECT_EQ(x.b.getFieldVal(0, false), nullptr);
    EXPECT_EQ(x.b.getFieldVal(-1, false), nullptr);
}

TEST_F(RecordBuffer, ColumnNumbersAreSixteenBit)
{
    buffer x({{fftInteger}});
    fldvalbuf v;
    v.setLong(3);
    // The usual nine extra columns would give 32767 + 9 = 32776, past the largest signed 16-bit
    // number, so the growth has to stop at the limit.
    x.b.assignCol(32767, v, true, false, false);
    EXPECT_EQ(x.b.colCount(), 32767) << "the highest column, and no more";
    EXPECT_EQ(x.b.getLong(32767), 3);
    EXPECT_EQ(x.b.readLong(32767), 3);

    // Beyond it nothing is read or written.
    x.b.assignCol(40000, v, true, false, false);
    EXPECT_EQ(x.b.getFieldVal(40000, false), nullptr);
    EXPECT_EQ(x.b.readLong(40000), 0);
    // The value still holds 3 from above; a column out of range overwrites it with an empty value,
    // so the caller does not go on with old data.
    x.b.putFieldVal(40000, 127, 0, v, true);
    EXPECT_EQ(v.type(), fftEmpty);
    EXPECT_EQ(x.b.colCount(), 32767);
}

TEST_F(RecordBuffer, AssignmentFollowsTheColumnType)
{
    // Columns 1 to 6 in this order: an integer limited to a byte, a number of two places, text of
    // at most 20 characters, a number without fixed places, a binary and a sequence.
    buffer x({{fftInteger, 0x20}, {fftNumber, 2}, {fftChar, 0, 20}, {fftNumber, 24}, {fftBinary}, {fftSequence}});
    fldvalbuf v;
    v.setLong(300);
    x.b.assignCol(1, v, true, false, false);
    EXPECT_EQ(x.b.getLong(1), 255) << "a byte integer is limited to 255";
    // The lower limit: -3 is stored as 0, where merely keeping the low byte would give 253.
    v.setLong(-3);
    x.b.assignCol(1, v, true, false, false);
    EXPECT_EQ(x.b.getLong(1), 0);

    v.setNum(2.346, 255);
    x.b.assignCol(2, v, true, false, false);
    EXPECT_DOUBLE_EQ(x.b.getFieldVal(2, false)->getNum(), 2.35);
    v.setNum(2.346, 255);
    // The last argument of assignCol makes the value keep its own subtype, so the column's two
    // places are not applied.
    x.b.assignCol(2, v, true, false, true);
    EXPECT_DOUBLE_EQ(x.b.getFieldVal(2, false)->getNum(), 2.346) << "kept subtype is not rounded";
    v.setLong(7);
    x.b.assignCol(4, v, true, false, false);
    EXPECT_EQ(x.b.getFieldVal(4, false)->type(), fftInteger) << "an integer stays an integer in a number column";

    std::string text(300, 'q');
    v.setCharData(STRtagInternal, text.data(), 300, 0);
    // 300 characters go in and 20 are stored. The cut must be made on the buffer's side, as the
    // caller may assign the same value to a wider column next.
    x.b.assignCol(3, v, true, false, false);
    EXPECT_EQ(cellText(*x.b.getFieldVal(3, false)), std::string(20, 'q'));
    EXPECT_EQ(v.getDataSize(), 300) << "the caller's value is not cut";

    v.setCharData(STRtagOs, "caf\xE9", 4, 0);
    x.b.assignCol(3, v, true, false, false);
    EXPECT_EQ(v.getEncoding(), STRtagOs) << "the caller's text is not converted in place";
    // The stored text is read into a second value, because v itself stays in the other character
    // set and would not show what the row holds. Converting it back must give the four bytes that
    // went in.
    fldvalbuf back;
    x.b.putFieldVal(3, 127, 0, back, true);
    EXPECT_EQ(back.getEncoding(), STRtagInternal) << "rows hold the internal set";
    back.convCharset(STRtagOs);
    EXPECT_EQ(cellText(back), "caf\xE9");

    v.setChar(str255("digits"), 0);
    x.b.assignCol(5, v, true, false, false);
    EXPECT_EQ(x.b.getFieldVal(5, false)->type(), fftChar) << "a binary column takes any value unconverted";

    v.setLong(42);
    // The column and hidden number -1 are two ways to the same number: after this assignment both
    // read 42.
    x.b.assignCol(6, v, true, false, false);
    EXPECT_EQ(x.b.getHidden(-1), 42) << "a sequence column is the record's sequence number";
    EXPECT_EQ(x.b.getLong(6), 42);
}

TEST_F(RecordBuffer, ANumberIsRoundedToItsPlacesAsItsTextShowsIt)
{
    // Halves whose binary form falls just below the half still round up, as their text does:
    // 0.575 is 0.57499999999999996 in binary.
    buffer x({{fftNumber, 2}, {fftNumber, 0}});
    // Column 1 keeps two places and column 2 none. The cases 2.5 to 3.0 and 1234567.125 to
    // 1234567.13 are exact halves in binary, which rounding to even would turn into 2.0 and
    // 1234567.12. The negative ones round away from zero, and 0.574 shows that values below the
    // half still go down.
    struct {
        double given;
        int givenPlaces;
        int column;
        double stored;
    } cases[] = {{0.575, 24, 1, 0.58}, {1.005, 2, 1, 1.01}, {-2.675, 24, 1, -2.68}, {1.15 * 0.5, 24, 1, 0.58},
                 {0.574, 24, 1, 0.57}, {2.5, 24, 2, 3.0},    {-0.5, 24, 2, -1.0},    {1234567.125, 3, 1, 1234567.13}};
    for (const auto& c : cases) {
        fldvalbuf v;
        v.setNum(c.given, c.givenPlaces);
        x.b.assignCol(c.column, v, true, false, false);
        EXPECT_DOUBLE_EQ(x.b.getFieldVal(c.column, false)->getNum(), c.stored) << c.given;
    }
}

TEST_F(RecordBuffer, AValueOfTheColumnsOwnKindIsFittedAndMarkedToo)
{
    // An integer or number of the column's own kind and subtype: the same rules, the same marks.
    buffer x({{fftNumber, 2}, {fftNumber, 24}, {fftInteger}});
    fldvalbuf v;
    // The subtype already says two places, but setNum leaves the digits of 2.346 as they are.
    // Matching subtypes therefore do not prove that the value is rounded, and a shortcut for equal
    // kinds must still round.
    v.setNum(2.346, 2);
    x.b.assignCol(1, v, true, false, false);
    EXPECT_DOUBLE_EQ(x.b.getFieldVal(1, false)->getNum(), 2.35) << "rounded to the column's places";
    x.b.assignCol(1, v, true, false, true);
    EXPECT_DOUBLE_EQ(x.b.getFieldVal(1, false)->getNum(), 2.346) << "kept subtype is not rounded";
    // A third has no finite decimal form, so any rounding to places on the way into the column
    // would show here.
    v.setNum(1.0 / 3, 255);
    x.b.assignCol(2, v, true, false, false);
    EXPECT_DOUBLE_EQ(x.b.getFieldVal(2, false)->getNum(), 1.0 / 3);
    v.setLong(9);
    x.b.assignCol(3, v, true, false, false);
    EXPECT_EQ(x.b.readLong(3), 9);
    EXPECT_TRUE(x.b.isChanged(1) && x.b.isChanged(2) && x.b.isChanged(3));
    // Column 0 asks about the record as a whole, which counts as changed once a column is.
    EXPECT_TRUE(x.b.isChanged(0));
}

TEST_F(RecordBuffer, ChangeTracking)
{
    buffer x({{fftInteger}, {fftInteger}});
    auto row = bytesFromHex("00 67 05 C7 E0");
    // Taking in a row and marking it loaded leaves no changed bits, so what follows is measured
    // against the row as it was read. The row gives 5 for column 1 and 1 for column 2.
    x.b.setRowBytes(row.data(), static_cast<std::int32_t>(row.size()));
    x.b.setLoaded(true);
    EXPECT_FALSE(x.b.isChanged(0));
    EXPECT_EQ(x.b.getLong(1), 5);
    EXPECT_FALSE(x.b.isChanged(0)) << "reading changes nothing";
    fldvalbuf v;
    v.setLong(6);
    x.b.assignCol(2, v, true, false, false);
    EXPECT_TRUE(x.b.isChanged(0));
    EXPECT_TRUE(x.b.isChanged(2));
    EXPECT_FALSE(x.b.isChanged(1));
    // Column 1 comes out with the bytes it came in with, while column 2 goes from the one-byte
    // entry for 1 to 67 06.
    EXPECT_EQ(rowHex(x.b), "00 67 05 67 06 E0");
    EXPECT_TRUE(x.b.isChanged(2)) << "packing keeps the changed bits";
    // The column's bit and the record's are cleared separately: first column 2, then column 0.
    x.b.clearChanged(2);
    x.b.clearChanged(0);
    EXPECT_FALSE(x.b.isChanged(0));
    // Unloading drops the row and the values: the packed form shrinks to its first and last byte,
    // and column 1, which held 5, reads as empty.
    x.b.setLoaded(false);
    EXPECT_EQ(rowHex(x.b), "00 E0");
    EXPECT_TRUE(x.b.getFieldVal(1, false)->isEmpty());
}

TEST_F(RecordBuffer, ReferenceChainsStopAfterTwentyLevels)
{
    // Column 1 is a reference whose field is column 1 again: an endless chain.
    buffer x({{32}, {fftInteger}});
    int reads = 0;
    CRBrefServices refs;
    // The callback asks the buffer for column 1 again, which is once more a reference, so it
    // re-enters itself through putFieldVal. Without the depth limit the recursion would run until
    // the stack is used up. It captures the counter and the buffer by reference.
    refs.read = [&](fldval&, void*, fldval& out) {
        ++reads;
        x.b.putFieldVal(1, 127, 0, out, false);
        return true;
    };
    setRowServices(&ROWservices::references, refs);
    fldvalbuf out;
    // A known value is put in first, so that the empty result below is shown to be written and not
    // just left over.
    out.setLong(9);
    x.b.putFieldVal(1, 127, 0, out, false);
    EXPECT_EQ(reads, crb::maxReferenceDepth);
    EXPECT_EQ(out.type(), fftEmpty) << "the undefined value";

    // One level: the designated value comes through, converted.
    refs.read = [](fldval&, void*, fldval& o) {
        o.setLong(12);
        return true;
    };
    setRowServices(&ROWservices::references, refs);
    // The type asked for applies to the value at the end of the reference, not to the reference:
    // the integer 12 arrives as the text "12".
    x.b.putFieldVal(1, fftChar, 0, out, false);
    EXPECT_EQ(cellText(out), "12");
    // With the last argument true the reference is not followed, so the callback plays no part and
    // the type is that of the column.
    x.b.putFieldVal(1, 127, 0, out, true);
    EXPECT_EQ(out.type(), 32) << "raw: the reference itself";
}

TEST_F(RecordBuffer, WatcherHearsOfChangedColumns)
{
    buffer x({{fftInteger}, {fftInteger}, {fftInteger}});
    // Both tables have four entries for three columns, since the column number is used directly as
    // the index and entry 0 stays unused. Entry 2 has a sub-table of its own for the nested case.
    instchangeentry sub[4] = {};
    instchangeentry entries[4] = {};
    entries[2].count = 3;
    entries[2].sub = sub;
    instchangetable table{4, entries};
    int instance = 0;
    bool valid = true;
    CRBwatchServices ws;
    // The pointer alone is not enough: the serial number must match too, so that another instance
    // at the same address is not taken for the watched one. The flag is captured by reference,
    // which lets the test end the instance later.
    ws.isValid = [&](void* i, std::uint32_t serial) { return valid && i == &instance && serial == 5; };
    ws.changeTable = [&](void*) { return &table; };
    setRowServices(&ROWservices::watch, ws);

    fldvalbuf v;
    v.setLong(1);
    x.b.setWatcher(&instance, 5);
    x.b.assignCol(3, v, true, false, false);
    EXPECT_EQ(entries[3].changed, 1) << "the buffer holds the instance's own variables";

    // The third argument names entry 2 of the parent's table. From here on a change to column 1
    // marks sub[1] instead of entries[1], and entry 2 itself is left unmarked.
    x.b.setWatch(&instance, 5, 2);
    x.b.assignCol(1, v, true, false, false);
    EXPECT_EQ(sub[1].changed, 1) << "a nested buffer marks its row in the parent's sub-table";
    EXPECT_EQ(entries[2].changed, 0);

    // The instance is still in memory but now reported as gone. The buffer has to ask isValid
    // before it writes to the table, or sub[2] would be marked.
    valid = false;
    x.b.assignCol(2, v, true, false, false);
    EXPECT_EQ(sub[2].changed, 0) << "a gone instance is not touched";
}

TEST_F(RecordBuffer, DirectReadersDoNotUnpack)
{
    buffer x({{fftInteger}, {fftNumber}, {fftInteger}, {fftChar}});
    // The entries in turn: C7 is the integer 1 in a single byte, 63 is followed by the eight bytes
    // of 1.5, 44 is a NULL, 81 02 is text with its length and two characters, and E0 ends the row.
    // The entries differ in length, so reaching column 4 means stepping over the three before it.
    auto row = bytesFromHex("00 C7 63 00 00 00 00 00 00 F8 3F 44 81 02 68 69 E0");
    x.b.setRowBytes(row.data(), static_cast<std::int32_t>(row.size()));
    EXPECT_EQ(x.b.readLong(1), 1) << "the integer 1 has no data bytes";
    // The direct readers do not convert: a column of another type gives 0, not the 1 or 2 that 1.5
    // might become.
    EXPECT_EQ(x.b.readLong(2), 0) << "a number is no integer";
    EXPECT_EQ(x.b.readNum(2), 1.5);
    EXPECT_EQ(x.b.readLong(3), 0) << "NULL";
    const unsigned char* data;
    std::int32_t n;
    bool fromRow;
    // The reader hands back a pointer and a length, and fromRow tells whether the pointer leads
    // into the row's own bytes.
    x.b.readText(4, data, n, fromRow);
    EXPECT_TRUE(fromRow);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n)), "hi");
    x.b.readText(1, data, n, fromRow);
    EXPECT_FALSE(fromRow) << "the integer 1's byte lies outside the row";
    // The flag is still set after readLong and readText have both visited column 1, so these
    // readers leave the column as it was.
    EXPECT_EQ(x.b.column(1)->notLoaded, 1) << "nothing was unpacked";

    // Once assigned, the readers answer from the value.
    fldvalbuf v;
    // The row still says 1 for this column. The assigned value must win, or a reader would miss
    // changes that have not been packed yet.
    v.setLong(77);
    x.b.assignCol(1, v, true, false, false);
    EXPECT_EQ(x.b.readLong(1), 77);
}

TEST_F(RecordBuffer, RawKeyImages)
{
    buffer x({{fftInteger, 0, 0}, {fftInteger}, {fftChar}});
    auto row = bytesFromHex("00 44 71 01 2C 81 03 61 62 63 E0");
    x.b.setRowBytes(row.data(), static_cast<std::int32_t>(row.size()));
    unsigned char out[16];
    std::int32_t n = 0;
    // Without an output buffer the call reports the size: four bytes for the integer and one for
    // the presence byte.
    x.b.readRaw(nullptr, 1, PRcodeInteger, true, 16, nullptr, n);
    EXPECT_EQ(n, 5) << "the length alone";
    x.b.readRaw(nullptr, 1, PRcodeInteger, true, 16, out, n);
    EXPECT_EQ(hexOf(out, n), "00 00 00 00 00") << "NULL with its presence byte";
    // The row stores 300 in two bytes, 01 2C. The key image has a fixed width of four with the
    // high byte first, so the bytes cannot simply be copied. No presence byte is asked for.
    x.b.readRaw(nullptr, 2, PRcodeInteger, false, 16, out, n);
    EXPECT_EQ(hexOf(out, n), "00 00 01 2C") << "converted from the value: the entry is a short";
    // The maximum of 3 includes the presence byte, which leaves room for two of the three letters
    // of "abc".
    x.b.readRaw(nullptr, 3, PRcodeChar, true, 3, out, n);
    EXPECT_EQ(hexOf(out, n), "01 61 62") << "copied straight from the row, cut to the maximum";
    // The sequence number is no column of the definition; it is stored and read under the number
    // -1.
    x.b.setHidden(-1, 0x01020304);
    x.b.readRaw(nullptr, -1, PRcodeSequence, false, 16, out, n);
    EXPECT_EQ(hexOf(out, n), "01 02 03 04");
}

TEST_F(RecordBuffer, AnEmptyValueClearsTheListOfThisRowOnly)
{
    // An empty value into a list column clears the list the row holds; a NULL into a row whose
    // column holds no list is stored as NULL, whatever list an earlier row left in the column.
    int error = 0;
    auto* inner = new qlist(makeDef({{fftInteger}}), true, false, error);
    inner->addRow();
    buffer x({{fftList}});
    x.b.getFieldVal(1, true)->setList(inner, true, false);
    const std::string withList = rowHex(x.b);
    ASSERT_NE(withList, "00 E0");
    auto withListBytes = bytesFromHex(withList);

    fldvalbuf null;
    null.setNull(fftList, 0);
    // The three rows that come in next: one with no entry for the column, one whose entry holds no
    // list, and one that holds the list itself. The first two must end as NULL and the last as an
    // empty list.
    const std::string rows[] = {"00 E0", "00 2E E0", withList};
    const char* expected[] = {"00 4E E0", "00 4E E0", "00 8E 00 E0"};  // the last: an empty list
    for (int k = 0; k < 3; ++k) {
        // The previous row's list is loaded in the column; then another row comes in.
        x.b.setRowBytes(withListBytes.data(), static_cast<std::int32_t>(withListBytes.size()));
        // getList makes the column really load the list, so that it is there when the next row
        // arrives. An assignment that looked at this leftover, and not at the new row, would give
        // an empty list for the first two rows.
        ASSERT_NE(x.b.getFieldVal(1, false)->getList(false, true, false), nullptr);
        auto bytes = bytesFromHex(rows[k]);
        x.b.setRowBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        x.b.assignCol(1, null, true, false, false);
        EXPECT_EQ(rowHex(x.b), expected[k]) << rows[k];
    }

    // The same through a list's cells: row 1 holds a list, row 2 takes a NULL.
    auto* outer = new qlist(LSTstandard);
    outer->setRecordDefinition(makeDef({{fftList}}), true, false);
    outer->setRowCount(2, false);
    fldvalbuf v;
    v.setList(x.b.getFieldVal(1, false)->getList(false, false, false), false, false);
    ASSERT_EQ(outer->putColVal(1, 1, v), 0);
    fldvalbuf cell;
    // Reading row 1 right before the assignment makes its list the one last used in the column,
    // the same condition as in the loop above.
    outer->getColVal(1, 1, 127, 0, cell);
    ASSERT_EQ(outer->putColVal(2, 1, null), 0);
    outer->getColVal(2, 1, 127, 0, cell);
    EXPECT_TRUE(cell.isNull());
    outer->getColVal(1, 1, 127, 0, cell);
    EXPECT_FALSE(cell.isNull()) << "row 1 keeps its list";
    delete outer;
}

TEST_F(RecordBuffer, AValueHoldingABufferTakesItsOwnRowAsData)
{
    // The packed row that getRaw hands out belongs to the held buffer, which the value frees
    // when it takes new data: the bytes are copied first.
    buffer x({{fftInteger}, {fftChar}});
    fldvalbuf v;
    v.setLong(5);
    x.b.assignCol(1, v, true, false, false);
    v.setChar(str255("five"), 0);
    x.b.assignCol(2, v, true, false, false);
    // The expected bytes are taken from the source buffer before the copies are made, so they do
    // not depend on the value under test.
    const std::string row = rowHex(x.b);
    int error = 0;
    for (int type : {fftBinary, fftChar}) {
        fldval held;
        // The value is told to own the copy. Taking new data therefore ends the buffer whose bytes
        // are being passed in.
        held.setCrb(crb::crbCopy(x.b, error), true);
        unsigned char* data;
        std::int32_t n;
        held.getRaw(data, n);
        ASSERT_GT(n, 0);
        held.setData(type, data, n, 0);
        // The pointer is fetched again, since the earlier one led into the buffer that has now
        // been replaced.
        held.getRaw(data, n);
        EXPECT_EQ(hexOf(data, n), row);
    }
}

TEST_F(RecordBuffer, CuttingToTheColumnCount)
{
    buffer x({{fftInteger}, {fftInteger}, {fftInteger}, {fftInteger}});
    // Ten columns' worth of entries: 1..3 values, a NULL run over 4..7, then 8..10.
    auto row = bytesFromHex("00 67 01 67 02 67 03 40 04 67 08 67 09 67 0A E0");
    x.b.setRowBytes(row.data(), static_cast<std::int32_t>(row.size()));
    int deleted = 0;
    CRBfileServices fs;
    fs.deleteExternal = [&](crb&, const unsigned char*) { ++deleted; };
    setRowServices(&ROWservices::file, fs);
    // The definition has four columns. Entries 1 to 3 stay as they are, the run over 4..7 is
    // shortened from 40 04 to 40 01, and the entries of columns 8 to 10 are dropped.
    x.b.cutToColumnCount();
    EXPECT_EQ(hexOf(x.b.rowBytes(), x.b.packedLength()), "00 67 01 67 02 67 03 40 01 E0")
        << "the run crossing column 4 ends there";
    EXPECT_EQ(x.b.getLong(3), 3);
    EXPECT_TRUE(x.b.getFieldVal(4, false)->isNull());
}

TEST_F(RecordBuffer, CopiesOwnTheirValuesAndSwapsExchangeRows)
{
    buffer x({{fftInteger}, {fftChar}});
    fldvalbuf v;
    v.setLong(5);
    x.b.assignCol(1, v, true, false, false);
    v.setChar(str255("five"), 0);
    x.b.assignCol(2, v, true, false, false);
    int error = 0;
    crb* copy = crb::crbCopy(x.b, error);
    ASSERT_EQ(error, 0);
    // The pointers must differ: with an owned definition shared between them, both buffers would
    // free it.
    EXPECT_NE(copy->definition(), x.b.definition()) << "an owned definition is copied";
    EXPECT_TRUE(copy->isChanged(1)) << "every copied column ends changed";
    // Changing the source after the copy shows that the two share no values: the copy still
    // answers 5.
    v.setLong(6);
    x.b.assignCol(1, v, true, false, false);
    EXPECT_EQ(copy->getLong(1), 5);
    EXPECT_EQ(cellText(*copy->getFieldVal(2, false)), "five");

    buffer y({{fftInteger}});
    v.setLong(99);
    y.b.assignCol(1, v, true, false, false);
    // The swap takes the columns along with the rows: x goes from two columns to one, and y now
    // answers for the text column it did not have.
    x.b.swap(y.b);
    EXPECT_EQ(x.b.getLong(1), 99);
    EXPECT_EQ(x.b.colCount(), 1);
    EXPECT_EQ(y.b.getLong(1), 6);
    EXPECT_EQ(cellText(*y.b.getFieldVal(2, false)), "five");
    // crbCopy hands the new buffer to its caller, who has to delete it.
    delete copy;
}

TEST_F(RecordBuffer, RegistryKnowsLiveBuffers)
{
    int error = 0;
    auto* b = new crb(error);
    EXPECT_TRUE(crb::isValid(b));
    delete b;
    // The pointer no longer leads to a buffer here, so isValid must answer from the address alone,
    // without reading through it.
    EXPECT_FALSE(crb::isValid(b));
    EXPECT_FALSE(crb::isValid(nullptr));
}

TEST_F(RecordBuffer, ValuesThatOutliveTheirBufferReadNothing)
{
    // Declared outside the inner scope, so that the value is still there when the buffer has been
    // destroyed.
    fldvalbuf kept;
    {
        buffer x({{fftChar}});
        auto row = bytesFromHex("00 81 03 61 62 63 E0");
        x.b.setRowBytes(row.data(), static_cast<std::int32_t>(row.size()));
        // The text is left in the buffer and not copied, which is why the value reads "abc" now
        // and nothing once the buffer is gone. A value meant to outlive its buffer needs
        // makeOwnCopy.
        kept.assign(*x.b.getFieldVal(1, false));
        EXPECT_EQ(cellText(kept), "abc");
    }
    unsigned char* data;
    std::int32_t n;
    kept.getRaw(data, n);
    EXPECT_EQ(n, 0) << "the buffer has gone: no bytes, no stale read";
}

}  // namespace

TEST_F(RecordBuffer, OnlyWhatClearingLeavesCountsAsCleared)
{
    // Whatever puts a value, a row or a change into the buffer ends the cleared state; reading
    // a column of a cleared buffer does not.
    const std::vector<std::pair<const char*, std::function<void(crb&)>>> steps = {
        {"read", [](crb& b) { b.getFieldVal(1, false); }},
        {"assign", [](crb& b) { fldvalbuf v; v.setLong(3); b.assignCol(1, v, false, false, false); }},
        {"row", [](crb& b) { const unsigned char row[] = {0, 0x67, 5, 0xE0}; b.setRowBytes(row, 4); }},
        {"hidden", [](crb& b) { b.setHidden(-1, 9); }},
        {"loaded", [](crb& b) { b.setLoaded(true); }},
        {"changed", [](crb& b) { b.getFieldVal(2, true); }},
    };
    // Each step gets a buffer of its own, so no step can hide the effect of another.
    for (const auto& [name, step] : steps) {
        buffer x({{fftInteger}, {fftChar}});
        x.b.setLoaded(false);
        ASSERT_TRUE(x.b.isCleared());
        step(x.b);
        // Of the six steps, the read is the one expected to leave the buffer cleared. The name is
        // compared as a string, since comparing two const char pointers would compare addresses.
        EXPECT_EQ(x.b.isCleared(), std::string(name) == "read") << name;
        // Clearing again must undo whatever the step did, whether a value, a row, a hidden number
        // or a mark.
        x.b.setLoaded(false);
        EXPECT_TRUE(x.b.isCleared()) << name;
    }
}
