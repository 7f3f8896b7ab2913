// The packed row: entry bytes, runs, hidden columns, damaged rows and the fixed layout.
#include <cfloat>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "rows/packedrow.h"
#include "rows/tests/listfixture.h"

namespace {

class PackedRow : public ListTest {};

TEST_F(PackedRow, IntegersTakeZeroOneTwoOrFourBytes)
{
    struct {
        std::int32_t value;
        const char* entry;
    } cases[] = {
        {0, "27"},
        {1, "C7"},
        {2, "67 02"},
        {255, "67 FF"},
        {256, "71 01 00"},
        {32767, "71 7F FF"},
        {32768, "64 00 00 80 00"},
        {-1, "71 FF FF"},
        {-32767, "71 80 01"},
        {-32768, "64 FF FF 80 00"},
        {INT32_MIN, "64 80 00 00 00"},
    };
    for (const auto& c : cases) {
        buffer x({{fftInteger}});
        fldvalbuf v;
        v.setLong(c.value);
        x.b.assignCol(1, v, true, false, false);
        EXPECT_EQ(rowHex(x.b), std::string("00 ") + c.entry + " E0") << c.value;

        crb back(x.error);
        back.setRecDef(x.b.definition(), false, false);
        back.setRowBytes(x.b.rowBytes(), x.b.packedLength());
        EXPECT_EQ(back.readLong(1), c.value) << "direct reader";
        EXPECT_EQ(back.getLong(1), c.value) << "unpacked";
    }
}

TEST_F(PackedRow, HundredthsAndDoubles)
{
    buffer x({{fftNumber, 0x22}, {fftNumber, 24}});
    fldvalbuf v;
    v.setNum(12.5, 255);
    x.b.assignCol(1, v, true, false, true);
    v.setNum(0.1, 255);
    x.b.assignCol(2, v, true, false, false);
    EXPECT_EQ(rowHex(x.b), "00 65 00 00 04 E2 63 9A 99 99 99 99 99 B9 3F E0")
        << "hundredths big-endian, the double in little-endian order";

    crb back(x.error);
    back.setRecDef(x.b.definition(), false, false);
    back.setRowBytes(x.b.rowBytes(), x.b.packedLength());
    fldval* n = back.getFieldVal(1, false);
    EXPECT_EQ(n->getNum(), 12.5);
    EXPECT_EQ(n->subtype() & 31, 2);
    EXPECT_EQ(back.readNum(2), 0.1);
    EXPECT_EQ(back.readLong(2), 0) << "a number is not read as an integer";
}

TEST_F(PackedRow, DatesPickTheShortestCode)
{
    auto packDate = [](const datestamptype& d, int kind) {
        buffer x({{fftDate, kind}});
        fldvalbuf v;
        v.setDate(d, kind);
        x.b.assignCol(1, v, true, false, true);
        return rowHex(x.b);
    };
    datestamptype dateOnly{};
    dateOnly.year = 2024;
    dateOnly.month = 2;
    dateOnly.day = 29;
    dateOnly.hasDate = 1;
    EXPECT_EQ(packDate(dateOnly, 4), "00 68 07 E8 02 1D E0");

    datestamptype timeOnly{};
    timeOnly.hour = 13;
    timeOnly.minute = 5;
    timeOnly.hasTime = 1;
    EXPECT_EQ(packDate(timeOnly, 4), "00 69 0E 05 E0");

    datestamptype withSeconds = dateOnly;
    withSeconds.second = 7;
    withSeconds.hasSeconds = 1;
    EXPECT_EQ(packDate(withSeconds, 7), "00 6A 07 E9 02 1D 01 00 08 01 E0")
        << "a present date writes every finer part, each plus one";
    EXPECT_EQ(packDate(withSeconds, 0), "00 68 07 E8 02 1D E0")
        << "a column that shows dates only drops the seconds, and keeps the century";

    buffer x({{fftDate, 4}});
    auto bytes = bytesFromHex("00 6A 07 E9 02 1D 01 00 08 01 E0");
    x.b.setRowBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    unsigned char* raw;
    std::int32_t n;
    x.b.getFieldVal(1, false)->getRaw(raw, n);
    ASSERT_EQ(n, 12);
    datestamptype d;
    std::memcpy(&d, raw, 12);
    EXPECT_EQ(d.year, 2024);
    EXPECT_TRUE(d.hasTime) << "time 00:00 comes back present";
    EXPECT_EQ(d.hour, 0);
    EXPECT_EQ(d.second, 7);
    EXPECT_TRUE(d.hasHundredths);
}

// The walk to a column's entry, against one that sizes every entry the long way: lengths in one,
// three and five bytes at their limits, lengths and prefixes cut by the row's end, a length byte
// that is the row's last, runs, addresses and variable entries of code 0.
TEST_F(PackedRow, TheWalkToAnEntryStepsOverEveryLengthAsTheSizerDoes)
{
    auto reference = [](const unsigned char* image, std::int32_t length, std::int32_t& pos, int& col, int c,
                        std::int32_t& size) {
        for (;;) {
            if (pos >= length)
                return -1;
            const unsigned char tag = image[pos];
            if (tag == PRend)
                return 0;
            const std::int32_t s = PRentrySize(image + pos, length - pos);
            if (s < 0 || pos + 1 + static_cast<std::int64_t>(s) >= length)
                return -1;
            const int columns = PRisRun(tag) ? image[pos + 1] : 1;
            if (c < col + columns) {
                size = s;
                return 1;
            }
            col += columns;
            pos += 1 + s;
        }
    };
    auto varEntry = [](unsigned char tag, std::int32_t n) {
        std::vector<unsigned char> e(8 + size_t(n), 0x41);
        const int prefix = PRputVarHead(e.data(), tag & 31, n);
        e[0] = tag;
        e.resize(size_t(prefix + n));
        return e;
    };
    std::vector<std::vector<unsigned char>> rows;
    for (std::int32_t n : {0, 1, 40, 252, 253, 254, 255, 65535, 65536}) {
        for (unsigned char tag : {0x81, 0x80, 0x9F}) {
            std::vector<unsigned char> row = {0x00, 0x67, 0x05};
            const auto e = varEntry(tag, n);
            row.insert(row.end(), e.begin(), e.end());
            static const unsigned char tail[] = {0x00, 0x02, 0xA4, 0x00, 0x00, 0x00, 0x09, 0x81, 0x01, 0x42, PRend};
            row.insert(row.end(), std::begin(tail), std::end(tail));
            rows.push_back(row);
            // The same row cut at every place around the entry's length and its end.
            for (size_t cut : {size_t(3), size_t(4), size_t(5), size_t(6), row.size() - 14, row.size() - 12,
                               row.size() - 11, row.size() - 10, row.size() - 1})
                if (cut < row.size())
                    rows.emplace_back(row.begin(), row.begin() + std::ptrdiff_t(cut));
        }
    }
    rows.push_back(bytesFromHex("00 81"));
    rows.push_back(bytesFromHex("00 81 FE 00"));
    rows.push_back(bytesFromHex("00 81 FF 80 00 00 00 E0"));
    int compared = 0;
    for (const auto& row : rows) {
        const std::int32_t length = std::int32_t(row.size());
        for (int c = 1; c <= 8; ++c) {
            std::int32_t pos = 1, size = -7, refPos = 1, refSize = -7;
            int col = 1, refCol = 1;
            const int found = PRfindEntry(row.data(), length, pos, col, c, size);
            const int expected = reference(row.data(), length, refPos, refCol, c, refSize);
            const std::string where = hexOf(row.data(), std::min<std::int32_t>(length, 24)) + " (" +
                                      std::to_string(length) + " bytes) column " + std::to_string(c);
            ASSERT_EQ(found, expected) << where;
            if (found >= 0) {
                EXPECT_EQ(pos, refPos) << where;
                EXPECT_EQ(col, refCol) << where;
            }
            if (found == 1)
                EXPECT_EQ(size, refSize) << where;
            ++compared;
        }
        // The whole-row check, against one that sizes every entry the long way.
        std::int32_t whole = -1;
        for (std::int32_t pos = 1 + row[0]; pos < length;) {
            if (row[size_t(pos)] == PRend) {
                bool padded = length - pos - 1 <= 3;
                for (std::int32_t i = pos + 1; i < length; ++i)
                    padded = padded && row[size_t(i)] == 0;
                whole = padded ? pos + 1 : -1;
                break;
            }
            const std::int32_t s = PRentrySize(row.data() + pos, length - pos);
            if (s < 0)
                break;
            pos += 1 + s;
        }
        EXPECT_EQ(PRwholeRowLength(row.data(), length), whole) << hexOf(row.data(), std::min<std::int32_t>(length, 24));
    }
    EXPECT_GT(compared, 1500);
}

// Every tag, as the first entry of a row: the walk takes its size from the tag the way the row
// format describes it (fixed data of its code's size, a run's count byte, a four-byte address,
// six bytes for a tag above the end), and lands on the column after it.
TEST_F(PackedRow, TheWalkSizesEveryTagAsTheFormatSays)
{
    static const int fixedData[32] = {0, 0, 0, 8, 4, 4, 4, 1, 4, 2, 8, 1, 0, 0, 0, 0,
                                      0, 2, 0, 2, 2, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int tag = 0; tag < 256; ++tag) {
        const int cls = tag >> 5, code = tag & 31;
        if (cls == PRclassVar || tag == PRend)
            continue;
        const bool run = cls <= PRclassNull && code == 0;
        const int data = run ? 1 : cls == PRclassFixed ? fixedData[code] : cls == PRclassExternal ? 4
                                                                       : cls == PRclassEnd         ? 5
                                                                                                   : 0;
        // A run of two columns; the entry after it holds the next column.
        std::vector<unsigned char> row = {0x00, static_cast<unsigned char>(tag)};
        for (int i = 0; i < data; ++i)
            row.push_back(run ? 2 : 0x11);
        const std::int32_t next = std::int32_t(row.size());
        row.insert(row.end(), {0x67, 0x09, PRend});
        const int width = run ? 2 : 1;
        const std::string where = "tag " + std::to_string(tag);
        std::int32_t pos = 1, size = -7;
        int col = 1;
        ASSERT_EQ(PRfindEntry(row.data(), std::int32_t(row.size()), pos, col, 1, size), 1) << where;
        EXPECT_EQ(pos, 1) << where;
        EXPECT_EQ(size, data) << where;
        EXPECT_EQ(PRentrySize(row.data() + 1, std::int32_t(row.size()) - 1), data) << where;
        pos = 1, col = 1;
        ASSERT_EQ(PRfindEntry(row.data(), std::int32_t(row.size()), pos, col, width + 1, size), 1) << where;
        EXPECT_EQ(pos, next) << where;
        EXPECT_EQ(col, width + 1) << where;
        EXPECT_EQ(size, 1) << where;
        // The whole-row check steps over it alike; cut inside its data (or its count byte), or
        // before the end tag, the row is damaged there.
        EXPECT_EQ(PRwholeRowLength(row.data(), std::int32_t(row.size())), std::int32_t(row.size())) << where;
        EXPECT_EQ(PRwholeRowLength(row.data(), std::int32_t(row.size()) - 1), -1) << where;
        EXPECT_EQ(PRwholeRowLength(row.data(), next), -1) << where;
        if (data > 0) {
            pos = 1, col = 1;
            EXPECT_EQ(PRfindEntry(row.data(), next, pos, col, width + 1, size), -1) << where;
            EXPECT_EQ(PRwholeRowLength(row.data(), next - 1), -1) << where;
        }
    }
    // The end tag ends the walk before the column.
    const std::vector<unsigned char> ended = {0x00, 0x67, 0x01, PRend};
    std::int32_t pos = 1, size = 0;
    int col = 1;
    EXPECT_EQ(PRfindEntry(ended.data(), 4, pos, col, 2, size), 0);
    EXPECT_EQ(pos, 3);
}

TEST_F(PackedRow, HiddenColumnsLiveInTheHeader)
{
    buffer x({{fftInteger}});
    EXPECT_EQ(x.b.getHidden(-1), 0);
    x.b.setHidden(-1, 7);
    EXPECT_EQ(rowHex(x.b), "04 00 00 00 07 E0");
    EXPECT_EQ(x.b.getHidden(-1), 7);
    EXPECT_EQ(x.b.getHidden(-2), 0) << "beyond the header";
    fldvalbuf v;
    v.setLong(300);
    x.b.assignCol(1, v, true, false, false);
    x.b.setHidden(-2, -1);
    EXPECT_EQ(rowHex(x.b), "08 00 00 00 07 FF FF FF FF 71 01 2C E0") << "entries move behind a grown header";
    EXPECT_EQ(x.b.getLong(1), 300);
}

TEST_F(PackedRow, WritingIntoRunsAndPastTheEnd)
{
    buffer x({{fftInteger}, {fftInteger}, {fftInteger}, {fftInteger}, {fftInteger}});
    fldvalbuf v;
    v.setLong(2);
    x.b.assignCol(5, v, true, false, false);
    EXPECT_EQ(rowHex(x.b), "00 00 04 67 02 E0") << "a run of initial values before column 5";

    auto run = bytesFromHex("00 40 05 E0");
    x.b.setRowBytes(run.data(), 4);
    v.setLong(300);
    x.b.assignCol(3, v, true, false, false);
    EXPECT_EQ(rowHex(x.b), "00 40 02 71 01 2C 40 02 E0");
    for (int c : {1, 2, 4, 5})
        EXPECT_TRUE(x.b.getFieldVal(c, false)->isNull()) << c;
    EXPECT_EQ(x.b.getLong(3), 300);

    // The first and the last column of a run.
    x.b.setRowBytes(run.data(), 4);
    v.setLong(1);
    x.b.assignCol(1, v, true, false, false);
    v.setLong(0);
    x.b.assignCol(5, v, true, false, false);
    EXPECT_EQ(rowHex(x.b), "00 C7 40 03 27 E0");
}

TEST_F(PackedRow, RowsThatRunPastTheirEndAreCut)
{
    buffer x({{fftInteger}, {fftChar}, {fftInteger}});
    struct {
        const char* row;
        const char* kept;
    } cases[] = {
        {"00 27 81 10 61 62 E0", "00 27 E0"},           // a text entry claiming 16 bytes
        {"00 27 64 00 00", "00 27 E0"},                 // four data bytes, three there, no end tag
        {"00 81 FE 00", "00 E0"},                       // a 16-bit prefix that does not fit
        {"00 27 81 FF 7F FF FF FF 61 E0", "00 27 E0"},  // a 32-bit length at its limit: no wrap-around
        {"00 00 09", "00 E0"},                          // a run without its end
        {"05 00 E0", "00 E0"},                          // a header longer than the row
        {"", "00 E0"},
    };
    for (const auto& c : cases) {
        auto bytes = bytesFromHex(c.row);
        x.b.setRowBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        EXPECT_EQ(x.b.getLong(1), 0) << c.row;
        EXPECT_TRUE(x.b.getFieldVal(2, false)->isEmpty()) << c.row;
        EXPECT_EQ(x.b.getLong(3), 0) << c.row;
        EXPECT_EQ(hexOf(x.b.rowBytes(), x.b.packedLength()), c.kept) << c.row;
    }
}

TEST_F(PackedRow, EntriesShorterThanTheirCodeReadAsInitial)
{
    // A fixed-size code in a length-prefixed entry that holds fewer bytes
    // than the code needs: nothing past the entry's data is read.
    buffer x({{fftInteger}, {fftInteger}});
    const char* rows[] = {
        "00 84 00 E0",        // integer, no bytes
        "00 91 01 05 E0",     // 16-bit integer, one byte
        "00 83 02 01 02 E0",  // double, two bytes
        "00 87 00 E0",        // byte integer, no bytes
    };
    for (const char* row : rows) {
        auto bytes = bytesFromHex(row);
        x.b.setRowBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        EXPECT_EQ(x.b.readLong(1), 0) << row;
        EXPECT_EQ(x.b.getLong(1), 0) << row;
    }
    buffer d({{fftDate, 4}});
    auto bytes = bytesFromHex("00 8A 01 07 E0");
    d.b.setRowBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_TRUE(d.b.getFieldVal(1, false)->isEmpty());

    // A typed tag of code 0 carries no data: the next entry follows at once.
    auto c0 = bytesFromHex("00 C0 67 05 E0");
    x.b.setRowBytes(c0.data(), static_cast<std::int32_t>(c0.size()));
    EXPECT_EQ(x.b.getLong(2), 5);
}

TEST_F(PackedRow, TypedTagsOfCodeZeroStepOverWhatTheirClassCarries)
{
    // Never written, but a damaged row may hold them: a length-prefixed tag of code 0 is
    // stepped over by its prefix and data, like any other of its class.
    buffer x({{fftChar}, {fftInteger}});
    struct {
        const char* row;
        std::int32_t second;
        const char* kept;
    } cases[] = {
        {"00 80 F5", 0, "00 E0"},  // the prefix claims 245 bytes of a 3-byte row
        {"00 80 02 61 62 67 05 E0", 5, "00 80 02 61 62 67 05 E0"},
    };
    for (const auto& c : cases) {
        auto bytes = bytesFromHex(c.row);
        x.b.setRowBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        const unsigned char* data = nullptr;
        std::int32_t length = 0;
        bool fromRow = false;
        x.b.readText(1, data, length, fromRow);
        if (data) {
            EXPECT_GE(data, x.b.rowBytes()) << c.row;
            EXPECT_LE(data + length, x.b.rowBytes() + x.b.packedLength())
                << c.row << ": the text reader stays in the row";
        }
        EXPECT_TRUE(x.b.getFieldVal(1, false)->isEmpty()) << c.row;
        EXPECT_EQ(x.b.readLong(2), c.second) << c.row;
        EXPECT_EQ(hexOf(x.b.rowBytes(), x.b.packedLength()), c.kept) << c.row;
    }
}

TEST_F(PackedRow, AnAddressTagOfCodeZeroIsFourBytesThatNameNothing)
{
    // The tag 0xA0 is never written. In a damaged row it spans its four address bytes, so
    // writing over it neither wipes the entries behind it nor hands them to the file as an address.
    int deleted = 0;
    CRBfileServices fs;
    fs.deleteExternal = [&](crb&, const unsigned char*) { ++deleted; };
    setRowServices(&ROWservices::file, fs);
    int binding = 0;
    auto* file = reinterpret_cast<dmfileclass*>(&binding);
    struct {
        const char* row;
        const char* written;
    } cases[] = {
        {"00 A0 67 05 67 06 E0", "00 67 09 E0"},
        {"00 A0 E0", "00 67 09 E0"},  // the address runs past the row: cut there
        {"00 A0 00 00 00 01 A0 00 00 00 02 67 05 E0", "00 67 09 A0 00 00 00 02 67 05 E0"},
    };
    for (const auto& c : cases) {
        buffer x({{fftInteger}, {fftInteger}, {fftInteger}});
        x.b.setFileClass(file);
        auto bytes = bytesFromHex(c.row);
        x.b.setRowBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        EXPECT_EQ(x.b.getLong(1), 0) << c.row;
        fldvalbuf v;
        v.setLong(9);
        x.b.assignCol(1, v, true, false, false);
        EXPECT_EQ(rowHex(x.b), c.written) << c.row;
        x.b.inlineExternal(true);
        x.b.cutToColumnCount();
        EXPECT_EQ(x.b.getLong(1), 9) << c.row;
    }
    EXPECT_EQ(deleted, 0) << "no address reached the file";
}

TEST_F(PackedRow, HeaderLongerThanTheRowIsResetBeforeItIsEdited)
{
    buffer x({{fftInteger}});
    auto bytes = bytesFromHex("09 E0");
    x.b.setRowBytes(bytes.data(), 2);
    x.b.setHidden(-1, 7);
    EXPECT_EQ(hexOf(x.b.rowBytes(), x.b.packedLength()), "04 00 00 00 07 E0");
    EXPECT_EQ(x.b.getHidden(-1), 7);

    x.b.setRowBytes(bytes.data(), 2);
    x.b.setHeaderSize(2);
    EXPECT_EQ(hexOf(x.b.rowBytes(), x.b.packedLength()), "02 00 00 E0");
}

TEST_F(PackedRow, AFixedLayoutKeepsItsHeader)
{
    // Its columns sit at fixed offsets behind the header: a hidden column the header does not
    // hold is not made (a sequence column of a list of fixed layout writes one), so no column moves.
    buffer x({{fftSequence}, {fftInteger}, {fftChar, 0, 4}});
    x.b.computeFixedLayout(1);
    x.b.setEmptyRow(1);
    fldvalbuf v;
    v.setLong(7);
    x.b.assignCol(2, v, true, false, false);
    v.setChar(str255("abc"), 0);
    x.b.assignCol(3, v, true, false, false);
    const std::string row = rowHex(x.b);
    v.setLong(12345);
    x.b.assignCol(1, v, true, false, false);
    x.b.setHidden(-2, 5);
    x.b.setHeaderSize(9);
    EXPECT_EQ(rowHex(x.b), row);
    EXPECT_EQ(x.b.getLong(2), 7);
    EXPECT_EQ(cellText(*x.b.getFieldVal(3, false)), "abc");
}

TEST_F(PackedRow, HundredthsRoundHalfAwayFromZero)
{
    // As the key image of the same column does.
    buffer x({{fftNumber, 0x22}, {fftNumber, 0x22}});
    fldvalbuf v;
    v.setNum(0.125, 255);
    x.b.assignCol(1, v, true, false, true);
    v.setNum(-0.125, 255);
    x.b.assignCol(2, v, true, false, true);
    EXPECT_EQ(rowHex(x.b), "00 65 00 00 00 0D 65 FF FF FF F3 E0");
}

TEST_F(PackedRow, AListThatIsNotARowKeepsItsRowsInARowColumn)
{
    int error = 0;
    auto* inner = new qlist(makeDef({{fftInteger}}), true, false, error);
    for (int i = 0; i < 3; ++i)
        inner->addRow();
    buffer x({{fftList, 1}});
    x.b.getFieldVal(1, true)->setList(inner, true, false);
    std::string hex = rowHex(x.b);
    EXPECT_EQ(hex.substr(0, 5), "00 8E") << "code 14: the list is not a row";

    crb back(x.error);
    back.setRecDef(x.b.definition(), false, false);
    back.setRowBytes(x.b.rowBytes(), x.b.packedLength());
    qlist* held = back.getFieldVal(1, false)->getList(false, true, false);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->rowCount(), 3);
    EXPECT_FALSE(held->isRow());
}

TEST_F(PackedRow, TextStaysInTheRowUntilChanged)
{
    buffer x({{fftChar, 0, 0}, {fftBinary}});
    std::string longText(300, 'x');
    fldvalbuf v;
    v.setCharData(STRtagInternal, longText.data(), 300, 0);
    x.b.assignCol(1, v, true, false, false);
    v.setData(fftBinary, "\x01\x02", 2, 0);
    x.b.assignCol(2, v, true, false, false);
    std::string hex = rowHex(x.b);
    EXPECT_EQ(hex.substr(0, 14), "00 81 FE 01 2C") << "a 16-bit length prefix above 253 bytes";
    EXPECT_EQ(hex.substr(hex.size() - 14), "8C 02 01 02 E0");

    crb back(x.error);
    back.setRecDef(x.b.definition(), false, false);
    back.setRowBytes(x.b.rowBytes(), x.b.packedLength());
    fldval* t = back.getFieldVal(1, false);
    EXPECT_EQ(t->storage(), fvsColumn) << "a reference into the row, not a copy";
    unsigned char* data;
    std::int32_t n;
    t->getRaw(data, n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(n)), longText);
    // Growing column 1 moves column 2; its reference still finds its bytes.
    fldval* b2 = back.getFieldVal(2, false);
    v.setCharData(STRtagInternal, "short", 5, 0);
    back.assignCol(1, v, true, false, false);
    back.packRow(false, false);
    b2->getRaw(data, n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(n)), "\x01\x02");
}

TEST_F(PackedRow, VeryLongDataTakesAThirtyTwoBitPrefix)
{
    buffer x({{fftBinary}});
    std::string big(70000, '\x5A');
    fldvalbuf v;
    v.setData(fftBinary, big.data(), 70000, 0);
    x.b.assignCol(1, v, true, false, false);
    x.b.packRow(false, false);
    EXPECT_EQ(hexOf(x.b.rowBytes(), 7), "00 8C FF 00 01 11 70");
    EXPECT_EQ(x.b.packedLength(), 1 + 6 + 70000 + 1);
}

TEST_F(PackedRow, FixedLayoutKeepsColumnsInTheirSlots)
{
    buffer x({{fftInteger}, {fftChar, 0, 5}, {fftBool}});
    EXPECT_EQ(x.b.fixedRowSize(1), 2 + 5 + 7 + 2 + 1) << "header, three slots, end tag";
    x.b.computeFixedLayout(1);
    x.b.setEmptyRow(1);
    EXPECT_EQ(rowHex(x.b), "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 E0");
    fldvalbuf v;
    v.setLong(70000);
    x.b.assignCol(1, v, true, false, false);
    v.setCharData(STRtagInternal, "abcdefgh", 8, 0);
    x.b.assignCol(2, v, true, false, false);
    EXPECT_EQ(rowHex(x.b), "01 00 64 00 01 11 70 81 05 61 62 63 64 65 00 00 E0")
        << "the text is cut to its length and fits its slot";
    EXPECT_EQ(x.b.getLong(1), 70000);
    EXPECT_EQ(cellText(*x.b.getFieldVal(2, false)), "abcde");
    EXPECT_TRUE(x.b.getFieldVal(3, false)->isEmpty());
}

TEST_F(PackedRow, CodeTables)
{
    EXPECT_EQ(DMpackedCode(fftChar, 1), PRcodeNatChar);
    EXPECT_EQ(DMpackedCode(fftNumber, 0x22), PRcodeHundredths);
    EXPECT_EQ(DMpackedCode(fftNumber, 0x23), PRcodeInteger);
    EXPECT_EQ(DMpackedCode(fftInteger, 0x20), PRcodeByte);
    EXPECT_EQ(DMpackedCode(fftList, 1), PRcodeRow);
    EXPECT_EQ(DMpackedCode(99, 0), PRcodeBinary);
    EXPECT_EQ(DMpackedCodeIn(fftInteger, 0, fftNumber, 0x20), PRcodeInteger) << "another type: subtype 0 counts";
    EXPECT_EQ(DMpackedCodeIn(fftSequence, 0, fftInteger, 0x20), PRcodeSequence);
    EXPECT_EQ(DMpackedType(PRcodeShort), fftInteger);
    EXPECT_EQ(DMpackedType(PRcodeRow), fftList);
    EXPECT_EQ(DMpackedSize(PRcodeDateTime), 8);
    EXPECT_EQ(DMpackedSize(PRcodeChar), 0);
    unsigned char entry[] = {0x81, 0xFE, 0x01, 0x2C};
    int prefix;
    std::int32_t n;
    ASSERT_TRUE(DMreadLength(entry, 4, prefix, n));
    EXPECT_EQ(prefix, 4);
    EXPECT_EQ(n, 300);
    EXPECT_FALSE(DMreadLength(entry, 3, prefix, n));
}

TEST_F(PackedRow, LargeDataOfABufferBoundToAFileLivesOutsideTheRow)
{
    // A stand-in file: blocks by the last byte of their address.
    std::map<int, std::string> blocks;
    int readError = 0;
    CRBfileServices fs;
    fs.storeExternal = [&](crb&, const unsigned char* bytes, std::int32_t length, unsigned char addr[4]) {
        int at = addr[3] ? addr[3] : static_cast<int>(blocks.size()) + 1;
        blocks[at].assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
        addr[3] = static_cast<unsigned char>(at);
        return true;
    };
    fs.readExternal = [&](crb&, const unsigned char addr[4], std::int32_t maximum, handle& out, bool& incomplete) {
        if (readError)
            return readError;
        const std::string& block = blocks.at(addr[3]);
        auto n = static_cast<std::int32_t>(block.size());
        if (maximum > 0 && n > maximum) {
            n = maximum;
            incomplete = true;
        }
        out.setSize(n);
        std::memcpy(out.data(), block.data(), static_cast<std::size_t>(n));
        out.setLength(n);
        return 0;
    };
    setRowServices(&ROWservices::file, fs);
    auto* file = reinterpret_cast<dmfileclass*>(&blocks);  // any binding will do

    buffer x({{fftChar}, {fftBinary, 0, 100}, {fftInteger}});
    x.b.setFileClass(file);
    const std::string text(300, 't'), bytes(400, '\x07');
    fldvalbuf v;
    v.setCharData(STRtagInternal, text.data(), 300, 0);
    x.b.assignCol(1, v, true, false, false);
    v.setData(fftBinary, bytes.data(), 400, 0);
    x.b.assignCol(2, v, true, false, false);
    v.setLong(7);
    x.b.assignCol(3, v, true, false, false);
    x.b.packRow(true, false);
    EXPECT_EQ(hexOf(x.b.rowBytes(), x.b.packedLength()), "00 A1 00 00 00 01 AC 00 00 00 02 67 07 E0");

    auto readBack = [&](crb& back) {
        back.setRecDef(x.b.definition(), false, false);
        back.setFileClass(file);
        back.setRowBytes(x.b.rowBytes(), x.b.packedLength());
    };
    crb back(x.error);
    readBack(back);
    unsigned char* data;
    std::int32_t n;
    back.getFieldVal(1, false)->getRaw(data, n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(n)), text);
    back.getFieldVal(2, false)->getRaw(data, n);
    EXPECT_EQ(n, 100) << "read up to the column's length";
    EXPECT_TRUE(back.isPartial(2));
    EXPECT_EQ(back.getLong(3), 7);

    readError = 5;
    crb failed(x.error);
    readBack(failed);
    EXPECT_TRUE(failed.getFieldVal(1, false)->isEmpty()) << "a block that cannot be read gives the empty value";
    EXPECT_FALSE(failed.isPartial(1));
}

}  // namespace

TEST_F(PackedRow, TextWrittenOverAnEntryOfAnotherTypeReadsBackAsText)
{
    // A damaged row can hold a picture or binary entry where the column is text. Once read, the
    // column's value was left reading that entry as its old type, so the text just written read
    // back as "" (while the row held it).
    const char* rows[] = {"00 6D E0", "00 8C 02 01 02 E0", "00 8D 02 01 02 E0", "00 8C 02 01 02 67 05 E0"};
    for (const char* row : rows) {
        for (bool readFirst : {false, true}) {
            buffer x({{fftChar, 0, 10}, {fftInteger}});
            auto bytes = bytesFromHex(row);
            x.b.setRowBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
            if (readFirst)
                x.b.getFieldVal(1, false);
            fldvalbuf t;
            t.setCharData(1, "new", 3, 0);
            x.b.assignCol(1, t, true, false, false);
            fldval* v = x.b.getFieldVal(1, false);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->type(), fftChar) << row;
            EXPECT_EQ(cellText(*v), "new") << row << (readFirst ? " (read first)" : "");
            EXPECT_EQ(rowHex(x.b).substr(0, 17), "00 81 03 6E 65 77") << row;
        }
    }
}

namespace {

// A row read back from a data file is whole, or it is damage: the header and every entry fit,
// the end tag closes it, and no more than the 3 zero bytes that pad a stored piece follow.
TEST(PackedRowWhole, RowsFromAFileAreWholeOrDamaged)
{
    // Header of 4 (a sequence number), an integer of code 4, a text "ab", the end.
    const std::string row("\x04\x00\x00\x00\x07\x64\x00\x00\x00\x2a\x81\x02" "ab\xe0", 15);
    struct Case {
        const char* what;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"the row", row, true},
        {"the empty row", std::string("\x00\xe0", 2), true},
        {"padded with 1 to 3 zeros", row + std::string(3, '\0'), true},
        {"four bytes after the end", row + std::string(4, '\0'), false},
        {"a byte after the end that is not padding", row + "x", false},
        {"no end tag", row.substr(0, row.size() - 1), false},
        {"a text longer than the row", std::string("\x00\x81\x09" "ab\xe0", 6), false},
        {"a header past the row", std::string("\x40\x00\xe0", 3), false},
        {"too short to be a row", std::string("\xe0", 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PRrowIsWhole(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                               static_cast<std::int32_t>(c.bytes.size())),
                  c.whole)
            << c.what;
}

}  // namespace

namespace {

// The general read of column c of a row: a fresh buffer over the same definition, unpacked.
void generalRead(recdef* def, const unsigned char* row, std::int32_t length, int c, fldval& out)
{
    int error = 0;
    crb fresh(error);
    fresh.setRecDef(def, false, false);
    fresh.setRowBytes(row, length);
    out.setUndefined();
    out.assign(*fresh.getFieldVal(c, false));
    out.makeOwnCopy();
}

void expectSameValue(fldval& fast, fldval& general, const std::string& where)
{
    EXPECT_EQ(fast.type(), general.type()) << where;
    EXPECT_EQ(fast.subtype(), general.subtype()) << where;
    EXPECT_EQ(fast.storage(), general.storage()) << where;
    EXPECT_EQ(fast.isNull(), general.isNull()) << where;
    EXPECT_EQ(fast.isEmpty(), general.isEmpty()) << where;
    if (fast.isNull() || fast.isEmpty() || general.isNull() || general.isEmpty())
        return;
    double a = fast.getNum(), b = general.getNum();
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << where << ": " << a << " against " << b;
    EXPECT_EQ(fast.getLong(), general.getLong()) << where;
}

}  // namespace

TEST_F(PackedRow, NumbersReadStraightFromTheRowAreWhatTheUnpackerGives)
{
    // Written with four columns; read with two more added since (one starts NULL), as a file
    // class that gained columns reads its older records.
    const std::initializer_list<colspec> written = {
        {fftInteger}, {fftNumber, 2}, {fftNumber, FVALfloating}, {fftNumber, 0x22}};
    buffer w(written);
    recdef* later = makeDef({{fftInteger}, {fftNumber, 2}, {fftNumber, FVALfloating}, {fftNumber, 0x22},
                             {fftInteger}, {fftNumber, 4}});
    RECDEFsetColumnFlags(*later, 5, 2);
    int error = 0;
    crb reader(later, true, false, error);

    const std::int32_t integers[] = {0, 1, 2, -1, 255, 256, 32767, 32768, -32767, -32768, INT32_MAX, INT32_MIN + 1};
    const double numbers[] = {0.0, 0.1, -12.5, 12.345, 1e300, -1e300, DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, -0.0,
                              21474836.47, -21474836.48};
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int row = 0; row < 3000; ++row) {
        for (int c = 1; c <= 4; ++c) {
            fldvalbuf v;
            const std::uint32_t pick = next() >> 8;
            if (pick % 11 == 0)
                v.setNull(c == 1 ? fftInteger : fftNumber, 0);
            else if (pick % 13 == 0)
                v.setEmpty(c == 1 ? fftInteger : fftNumber, 0);
            else if (c == 1)
                v.setLong(row < 12 ? integers[row] : std::int32_t(next()));
            else if (pick % 3 == 0)
                v.setNum(numbers[pick % std::size(numbers)], 255);
            else
                v.setNum((std::int32_t(next()) % 2000000) / 100.0, 255);
            w.b.assignCol(c, v, false, false, false);
        }
        w.b.packRow(false, false);
        const std::int32_t length = w.b.packedLength();
        std::vector<unsigned char> bytes(w.b.rowBytes(), w.b.rowBytes() + length);
        reader.setRowBytes(bytes.data(), length);
        for (int c = 1; c <= 6; ++c) {
            const std::string where = "row " + std::to_string(row) + " column " + std::to_string(c) + ": " +
                                      hexOf(bytes.data(), length);
            fldvalbuf fast, general;
            ASSERT_TRUE(reader.plainScalar(c, fast)) << where;
            generalRead(later, bytes.data(), length, c, general);
            expectSameValue(fast, general, where);
        }
    }
}

TEST_F(PackedRow, NumbersReadStraightFromTheRowLeaveWhatTheyCannotReadToTheUnpacker)
{
    buffer x({{fftInteger}, {fftChar}, {fftNumber, 2}});
    // Rows of older writers and damaged rows: runs, the integer 1, short forms, cut entries.
    const char* rows[] = {
        "00 00 03 E0",           "00 40 02 63 00 00 00 00 00 00 F0 3F E0", "00 C7 20 01 E0",
        "00 71 FF FF 81 02 61 62 65 00 00 04 E2 E0", "00 67 05", "00 84 00 E0", "00 27 81 10 61 62 E0",
        "05 00 E0",              "",
        "00 81 01 41 E0",  // text where an integer is defined: left to the unpacker
    };
    for (const char* hex : rows) {
        auto bytes = bytesFromHex(hex);
        for (int c : {1, 3}) {
            x.b.setRowBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
            fldvalbuf fast, general;
            const bool read = x.b.plainScalar(c, fast);
            const std::string where = std::string(hex) + " column " + std::to_string(c);
            generalRead(x.b.definition(), bytes.data(), static_cast<std::int32_t>(bytes.size()), c, general);
            if (read)
                expectSameValue(fast, general, where);
            else
                EXPECT_TRUE(fast.type() == fldvalbuf().type() && fast.storage() == fldvalbuf().storage())
                    << where << ": the value is left untouched";
        }
    }
    // A text column is never read this way; a changed number reads as changed.
    fldvalbuf v;
    EXPECT_FALSE(x.b.plainScalar(2, v));
    v.setLong(-7);
    x.b.assignCol(1, v, false, false, false);
    fldvalbuf back;
    ASSERT_TRUE(x.b.plainScalar(1, back));
    EXPECT_EQ(back.getLong(), -7);
}

namespace {

// A column read straight from the buffer's row: texts by plainText, numbers by plainScalar.
bool plainCell(crb& b, int c, fldval& v)
{
    const crbcol* d = b.column(c);
    return d && d->type == fftChar ? b.plainText(c, v) : b.plainScalar(c, v);
}

void expectSameCell(fldval& fast, fldval& general, const std::string& where)
{
    if (general.type() != fftChar) {
        expectSameValue(fast, general, where);
        return;
    }
    EXPECT_EQ(fast.type(), general.type()) << where;
    EXPECT_EQ(fast.subtype(), general.subtype()) << where;
    EXPECT_EQ(fast.isNull(), general.isNull()) << where;
    EXPECT_EQ(fast.isEmpty(), general.isEmpty()) << where;
    const unsigned char *a = nullptr, *b = nullptr;
    std::int32_t na = 0, nb = 0;
    int ea = 0, eb = 0;
    fast.getCharPtr(a, na, ea);
    general.getCharPtr(b, nb, eb);
    ASSERT_EQ(na, nb) << where;
    if (na > 0)
        EXPECT_EQ(std::memcmp(a, b, size_t(na)), 0) << where;
}

// Every column the buffer still reads from its row, in the order given, against a fresh buffer
// over the same bytes (but skip); the number read straight.
int expectRowReads(crb& b, recdef* def, std::initializer_list<int> order, const std::string& where, int skip = 0)
{
    const std::vector<unsigned char> bytes(b.rowBytes(), b.rowBytes() + b.packedLength());
    int read = 0;
    for (int c : order) {
        fldvalbuf fast, general;
        if (c == skip)
            continue;
        if (!plainCell(b, c, fast))
            continue;
        generalRead(def, bytes.data(), std::int32_t(bytes.size()), c, general);
        expectSameCell(fast, general,
                       where + " column " + std::to_string(c) + ": " + hexOf(bytes.data(), std::int32_t(bytes.size())));
        ++read;
    }
    return read;
}

}  // namespace

// Columns read straight from the row, in any order and again, follow the row as it changes: a new
// row, a column packed back at another size, a longer header.
TEST_F(PackedRow, ColumnsReadStraightFromTheRowFollowItsChanges)
{
    const std::initializer_list<colspec> columns = {{fftChar, 40}, {fftInteger}, {fftNumber}, {fftChar}, {fftInteger}};
    buffer w(columns);
    recdef* def = makeDef(columns);
    int error = 0;
    crb reader(def, true, false, error);
    const std::string texts[] = {"", "a", "customer 00001234 of the run", std::string(200, 'x'), "\xe9t\xe9"};
    std::uint32_t seed = 4242;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    auto valueFor = [&](int c, fldval& v) {
        const std::uint32_t pick = next() >> 8;
        const bool text = c == 1 || c == 4;
        if (pick % 6 == 0)
            v.setNull(text ? fftChar : fftInteger, 0);
        else if (pick % 7 == 0)
            v.setEmpty(text ? fftChar : fftNumber, 0);
        else if (text) {
            const std::string& t = texts[pick % std::size(texts)];
            v.setCharData(STRtagInternal, reinterpret_cast<const unsigned char*>(t.data()), std::int32_t(t.size()),
                          c == 1 ? 40 : 0);
        } else if (c == 3)
            v.setNum((std::int32_t(pick) % 200000) / 100.0, 255);
        else
            v.setLong(std::int32_t(pick) - 4000000);
    };
    int read = 0;
    for (int row = 0; row < 300; ++row) {
        const std::string where = "row " + std::to_string(row);
        for (int c = 1; c <= 4; ++c) {  // column 5 is left to its initial value
            fldvalbuf v;
            valueFor(c, v);
            w.b.assignCol(c, v, false, false, false);
        }
        w.b.packRow(false, false);
        reader.setRowBytes(w.b.rowBytes(), w.b.packedLength());
        read += expectRowReads(reader, def, {4, 2, 5, 3, 1, 3, 4}, where);
        // One column changed and packed back: the entries after it move (the changed one reads
        // as the buffer holds it).
        const int changed = 1 + int(next() >> 8) % 4;
        fldvalbuf v;
        valueFor(changed, v);
        reader.assignCol(changed, v, false, false, false);
        reader.packRow(false, false);
        read +=
            expectRowReads(reader, def, {5, 4, 3, 2, 1}, where + " after column " + std::to_string(changed), changed);
        if (row % 5 == 0) {
            reader.setHidden(-2 - row % 3, row);
            read += expectRowReads(reader, def, {1, 2, 3, 4, 5}, where + " with a longer header", changed);
        }
    }
    EXPECT_GT(read, 2000) << "most columns are read from the row";

    // Rows of older writers and damaged rows, each column read twice on the same row.
    buffer x({{fftInteger}, {fftChar}, {fftNumber, 2}});
    for (const char* hex : {"00 00 03 E0", "00 40 02 63 00 00 00 00 00 00 F0 3F E0", "00 C7 20 01 E0",
                            "00 71 FF FF 81 02 61 62 65 00 00 04 E2 E0", "00 67 05", "00 84 00 E0",
                            "00 27 81 10 61 62 E0", "05 00 E0", "00 81 01 41 E0", "00 27 81 02 61 62 E0"}) {
        auto bytes = bytesFromHex(hex);
        x.b.setRowBytes(bytes.data(), std::int32_t(bytes.size()));
        expectRowReads(x.b, x.b.definition(), {3, 1, 2, 3, 1, 2}, hex);
    }
}

// Texts copied straight from the row's entry are what the unpacker and a copy of its own give:
// empty, NULL, short and long texts (past 255 bytes they are held in a block), bytes above 127,
// and a column the row was written without; a loaded or changed column is left to the caller.
TEST_F(PackedRow, TextsReadStraightFromTheRowAreWhatTheUnpackerGives)
{
    buffer w({{fftChar, 40}, {fftInteger}, {fftChar}});
    recdef* later = makeDef({{fftChar, 40}, {fftInteger}, {fftChar}, {fftChar, 10}});
    int error = 0;
    crb reader(later, true, false, error);
    const std::string texts[] = {"", "a", "customer 00001234 of the run", std::string(255, 'x'),
                                 std::string(256, 'y'), std::string(700, 'z'), "\xe9t\xe9 \xff\x80"};
    std::uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    int readFast = 0;
    for (int row = 0; row < 400; ++row) {
        for (int c : {1, 3}) {
            fldvalbuf v;
            const std::uint32_t pick = next() >> 8;
            if (pick % 7 == 0)
                v.setNull(fftChar, 0);
            else if (pick % 5 == 0)
                v.setEmpty(fftChar, 0);
            else {
                const std::string& t = texts[pick % std::size(texts)];
                v.setCharData(STRtagInternal, reinterpret_cast<const unsigned char*>(t.data()),
                              std::int32_t(t.size()), c == 1 ? 40 : 0);
            }
            w.b.assignCol(c, v, false, false, false);
        }
        w.b.packRow(false, false);
        const std::int32_t length = w.b.packedLength();
        std::vector<unsigned char> bytes(w.b.rowBytes(), w.b.rowBytes() + length);
        reader.setRowBytes(bytes.data(), length);
        for (int c : {1, 3, 4}) {
            const std::string where = "row " + std::to_string(row) + " column " + std::to_string(c);
            fldvalbuf fast, general;
            if (!reader.plainText(c, fast))
                continue;  // left to the unpacker (a text kept outside the row)
            generalRead(later, bytes.data(), length, c, general);
            EXPECT_EQ(fast.type(), general.type()) << where;
            EXPECT_EQ(fast.subtype(), general.subtype()) << where;
            EXPECT_EQ(fast.storage(), general.storage()) << where;
            EXPECT_EQ(fast.isNull(), general.isNull()) << where;
            EXPECT_EQ(fast.isEmpty(), general.isEmpty()) << where;
            const unsigned char *a = nullptr, *b = nullptr;
            std::int32_t na = 0, nb = 0;
            int ea = 0, eb = 0;
            fast.getCharPtr(a, na, ea);
            general.getCharPtr(b, nb, eb);
            EXPECT_EQ(ea, eb) << where;
            ASSERT_EQ(na, nb) << where;
            if (na > 0)
                EXPECT_EQ(std::memcmp(a, b, size_t(na)), 0) << where;
            ++readFast;
        }
    }
    EXPECT_GT(readFast, 1000) << "most texts are read from the row";
    // Loaded (read once the whole way) or changed since: never from the row.
    fldvalbuf v;
    reader.getFieldVal(1, false);
    EXPECT_FALSE(reader.plainText(1, v));
    EXPECT_FALSE(reader.plainText(2, v)) << "an integer column";
    v.setChar(str255("new", STRtagInternal), 0);
    reader.assignCol(3, v, false, false, false);
    fldvalbuf back;
    EXPECT_FALSE(reader.plainText(3, back));
}

// Integers, numbers, dates and booleans read straight from their fixed entries are what the
// unpacker gives, for every fixed code in every such column kind and behind other entries; empty,
// NULL and initial entries, runs, texts and text columns are left to the general readers, the
// value untouched.
TEST_F(PackedRow, FixedEntriesReadStraightFromTheRowAreWhatTheUnpackerGives)
{
    // Column 3 is the one read; columns 1 and 2 are an integer and a text the walk steps over.
    const struct {
        colspec column;
        const char* entry;
        bool direct;
    } cases[] = {
        {{fftInteger}, "64 80 00 00 01", true},          // the least integer but one
        {{fftInteger}, "67 FF", true},                   // a byte
        {{fftInteger}, "71 80 00", true},                // a short, negative
        {{fftInteger}, "66 00 01 00 00", true},          // a sequence number
        {{fftInteger, 0x20}, "67 07", true},             // a small integer column
        {{fftNumber, 2}, "65 FF FF FF 9C", true},        // hundredths, -1.00
        {{fftNumber, FVALfloating}, "63 00 00 00 00 00 00 F0 BF", true},
        {{fftNumber, 0x22}, "64 00 00 30 39", true},     // an integer in a number column
        {{fftDate, 4}, "68 07 E8 02 1D", true},          // 29 Feb 2024
        {{fftDate, 4}, "68 00 00 00 00", true},          // a date of no date
        {{fftDate, 6}, "69 18 3B", true},                // 23:59
        {{fftDate, 4}, "6A 07 CF 0C 1F 17 3B 3B 63", true},
        {{fftBool}, "6B 01", true},
        {{fftBool}, "6B 00", true},
        {{fftDate, 4}, "64 00 00 00 05", true},          // an integer where a date is defined
        {{fftInteger}, "20 01", false},                  // a run of one empty column
        {{fftInteger}, "24", false},                     // empty
        {{fftInteger}, "44", false},                     // NULL
        {{fftInteger}, "C4", false},                     // the integer 1
        {{fftNumber, 2}, "81 03 31 2E 35", false},       // a text where a number is defined
        {{fftBool}, "", false},                          // past the end: the initial value
        {{fftChar}, "67 05", false},                     // a text column
    };
    for (const auto& x : cases) {
        recdef* def = makeDef({{fftInteger}, {fftChar}, x.column});
        int error = 0;
        crb reader(def, true, false, error);
        const std::string hex = std::string("00 64 00 00 00 2A 81 02 61 62 ") + x.entry + (*x.entry ? " E0" : "E0");
        auto bytes = bytesFromHex(hex.c_str());
        const auto length = static_cast<std::int32_t>(bytes.size());
        fldvalbuf fast, general;
        const bool read = reader.fixedFromImage(bytes.data(), length, 3, fast);
        EXPECT_EQ(read, x.direct) << hex;
        generalRead(def, bytes.data(), length, 3, general);
        if (!read) {
            EXPECT_TRUE(fast.type() == fldvalbuf().type() && fast.storage() == fldvalbuf().storage())
                << hex << ": the value is left untouched";
            continue;
        }
        expectSameValue(fast, general, hex);
        if (general.type() == fftDate) {
            datestamptype a{}, b{};
            bool okA = false, okB = false;
            fast.getDate(a, 4, okA);
            general.getDate(b, 4, okB);
            EXPECT_EQ(okA, okB) << hex;
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << hex;
        }
        if (general.type() == fftBool)
            EXPECT_EQ(fast.getBool(), general.getBool()) << hex;
    }
    // The integer the walk stepped over is read too; the text and a column past the last are not.
    recdef* def = makeDef({{fftInteger}, {fftChar}, {fftBool}});
    int error = 0;
    crb reader(def, true, false, error);
    auto bytes = bytesFromHex("00 64 00 00 00 2A 81 02 61 62 6B 01 E0");
    fldvalbuf v;
    ASSERT_TRUE(reader.fixedFromImage(bytes.data(), std::int32_t(bytes.size()), 1, v));
    EXPECT_EQ(v.getLong(), 42);
    EXPECT_FALSE(reader.fixedFromImage(bytes.data(), std::int32_t(bytes.size()), 2, v));
    EXPECT_FALSE(reader.fixedFromImage(bytes.data(), std::int32_t(bytes.size()), 4, v)) << "no such column";
}

// The walk to a fixed entry steps over runs and texts of every length as the general walk does,
// and a row cut or damaged before the entry, or in it, reads nothing.
TEST_F(PackedRow, FixedEntriesBehindRunsAndLongTextsOrInDamagedRowsAreReadAsTheWalkFindsThem)
{
    std::string longText = "81 FE 00 FE";
    for (int i = 0; i < 254; ++i)
        longText += " 61";
    const struct {
        const char* what;
        std::string bytes;  // columns 1 and 2, then column 3 (an integer), as the row holds them
        bool read;
        std::int32_t value;
    } cases[] = {
        {"a run of the first two columns", "00 20 02 67 05 E0", true, 5},
        {"a run of the first three", "00 20 03 E0", false, 0},
        {"a text of 254 bytes", "00 67 01 " + longText + " 67 09 E0", true, 9},
        {"an empty text", "00 67 01 81 00 71 FF FE E0", true, -2},
        {"a text longer than the row", "00 67 01 81 30 61 62 67 05 E0", false, 0},
        {"a row ending in the entry", "00 67 01 81 01 61 64 00 00", false, 0},
        {"a row ending at the entry's last byte", "00 67 01 81 01 61 67 05", false, 0},
        {"a row ending before the entry", "00 67 01 81 01 61", false, 0},
    };
    for (const auto& x : cases) {
        recdef* def = makeDef({{fftInteger}, {fftChar}, {fftInteger}});
        int error = 0;
        crb reader(def, true, false, error);
        auto bytes = bytesFromHex(x.bytes.c_str());
        fldvalbuf v;
        EXPECT_EQ(reader.fixedFromImage(bytes.data(), std::int32_t(bytes.size()), 3, v), x.read) << x.what;
        if (x.read)
            EXPECT_EQ(v.getLong(), x.value) << x.what;
        else
            EXPECT_TRUE(v.type() == fldvalbuf().type() && v.storage() == fldvalbuf().storage()) << x.what;
    }
}
