// Filling in new rows: cells put into the last row in column order go straight into its image,
// and must leave the bytes that the same puts through the loaded row leave.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "rows/tests/listfixture.h"

namespace {

class ListAppend : public ListTest {};

// The value makers the generated puts choose from: empty, NULL, values of every scalar kind at
// the edges of their packed sizes, and texts at the edges of the length prefixes and the header.
std::vector<std::function<void(fldvalbuf&)>> valueMakers()
{
    std::vector<std::function<void(fldvalbuf&)>> makers;
    makers.push_back([](fldvalbuf& v) { v.setNull(fftChar, 0); });
    makers.push_back([](fldvalbuf& v) { v.setEmpty(fftChar, 0); });
    makers.push_back([](fldvalbuf& v) { v.setEmpty(fftInteger, 0); });
    makers.push_back([](fldvalbuf& v) { v.setNull(fftNumber, 2); });
    for (std::int32_t x : {0, 1, 2, 255, 256, 32767, 32768, -1, -32767, -32768, 70000, -70000, INT32_MIN})
        makers.push_back([x](fldvalbuf& v) { v.setLong(x); });
    for (double x : {0.0, 1.0, -2.675, 2.675, 1e300, -0.5, 123456.789})
        makers.push_back([x](fldvalbuf& v) { v.setNum(x, 255); });
    makers.push_back([](fldvalbuf& v) { v.setNum(3.14159, 3); });
    for (std::int16_t b : {fvbYes, fvbNo, fvbNoValue})
        makers.push_back([b](fldvalbuf& v) { v.setBool(b, 0); });
    for (std::size_t n : {0, 1, 9, 30, 252, 253, 254, 255, 256, 300, 65530, 65535, 65536, 70000}) {
        makers.push_back([n](fldvalbuf& v) {
            std::string t(n, 'q');
            for (std::size_t k = 0; k < n; ++k)
                t[k] = static_cast<char>('a' + (k * 7 + n) % 26);
            v.setCharData(STRtagInternal, t.data(), static_cast<std::int32_t>(n), 0);
        });
    }
    makers.push_back([](fldvalbuf& v) { v.setCharData(STRtagInternal, "-42", 3, 0); });
    makers.push_back([](fldvalbuf& v) { v.setCharData(STRtagInternal, "7.125", 5, 0); });
    makers.push_back([](fldvalbuf& v) { v.setCharData(STRtagOs, "caf\xc3\xa9 au lait", 13, 0); });
    makers.push_back([](fldvalbuf& v) {
        datestamptype d{};
        d.year = 2024;
        d.month = 2;
        d.day = 29;
        d.hasDate = 1;
        v.setDate(d, 1);
    });
    makers.push_back([](fldvalbuf& v) {
        datestamptype d{};
        d.year = 1999;
        d.month = 12;
        d.day = 31;
        d.hour = 23;
        d.minute = 59;
        d.second = 58;
        d.hundredths = 7;
        d.hasDate = d.hasTime = d.hasSeconds = d.hasHundredths = 1;
        v.setDate(d, 255);
    });
    makers.push_back([](fldvalbuf& v) {
        datestamptype d{};
        d.hour = 7;
        d.minute = 30;
        d.hasTime = 1;
        v.setDate(d, 255);
    });
    makers.push_back([](fldvalbuf& v) { v.setData(fftBinary, "\x01\x02\x00\x03", 4, 0); });
    return makers;
}

// One step of a generated fill: a new row, a put of a value (by its maker) into a column of a
// row (0 the last), or selecting the last row.
struct step {
    enum { add, put, select } what;
    std::int32_t row = 0;
    int column = 0;
    std::size_t maker = 0;
};

std::vector<step> generateSteps(std::mt19937& random, int columns, std::size_t makers, int rows)
{
    std::vector<step> steps;
    for (int r = 1; r <= rows; ++r) {
        steps.push_back({step::add});
        if (random() % 10 == 0)
            steps.push_back({step::select});
        for (int c = 1; c <= columns; ++c) {
            if (random() % 8 == 0)
                continue;  // left at its initial value: a gap before the next put
            steps.push_back({step::put, 0, c, random() % makers});
            if (random() % 25 == 0)  // written again, or a cell of an earlier row
                steps.push_back({step::put, random() % 3 == 0 && r > 1 ? static_cast<std::int32_t>(r - 1) : 0,
                                 static_cast<int>(1 + random() % c), random() % makers});
        }
    }
    return steps;
}

// Applies the steps; through the loaded row (the buffer's path) when asked.
void apply(qlist& list, const std::vector<step>& steps, bool throughBuffer)
{
    const auto makers = valueMakers();
    for (const step& s : steps) {
        std::int32_t row = 0;
        switch (s.what) {
        case step::add: ASSERT_EQ(list.addRow(&row), 0); break;
        case step::select: list.setRowFlag(list.rowCount(), true, 0); break;
        case step::put: {
            row = s.row == 0 ? list.rowCount() : s.row;
            fldvalbuf v;
            makers[s.maker](v);
            if (throughBuffer)
                list.loadRow(row, true);
            ASSERT_EQ(list.putColVal(row, s.column, v), 0);
            break;
        }
        }
    }
    list.unloadRow();
}

std::vector<unsigned char> serialised(qlist& list)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(list.packedSize(false)));
    list.packInto(bytes.data(), false);
    return bytes;
}

TEST_F(ListAppend, NewRowsHoldTheBytesOfTheBufferPath)
{
    const std::vector<colspec> columns = {
        {fftInteger},         {fftInteger, 0x20}, {fftInteger, 2},    {fftNumber, 24},
        {fftNumber, 2},       {fftBool},          {fftDate, 1},       {fftDate, 4},
        {fftChar, 0, 0},      {fftChar, 0, 10},   {fftChar, 0, 300},  {fftChar, 1, 20},
        {fftChar, 0, 100000}, {fftBinary},        {fftInteger, 0, 0}, {fftChar, 0, 40}};
    std::mt19937 random(20261217);
    const std::size_t makers = valueMakers().size();
    for (int round = 0; round < 4; ++round) {
        const std::vector<step> steps = generateSteps(random, static_cast<int>(columns.size()), makers, 60);
        qlist direct, buffered;
        for (qlist* l : {&direct, &buffered}) {
            recdef* def = makeDef({});
            for (std::size_t c = 0; c < columns.size(); ++c)
                RECDEFsetColumnType(
                    *def, static_cast<int>(c + 1),
                    fftdesc{columns[c].type, static_cast<std::int16_t>(columns[c].subtype), columns[c].length});
            ASSERT_EQ(l->setRecordDefinition(def, true, false), 0);
        }
        apply(direct, steps, false);
        apply(buffered, steps, true);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(direct.rowCount(), buffered.rowCount());
        for (std::int32_t r = 1; r <= direct.rowCount(); ++r) {
            std::int32_t a = 0, b = 0;
            const unsigned char* x = direct.rowImage(r, a);
            const unsigned char* y = buffered.rowImage(r, b);
            std::int32_t at = 0;
            while (at < a && at < b && x[at] == y[at])
                ++at;
            // The first difference, with a few bytes around it.
            const std::int32_t from = at > 8 ? at - 8 : 0, shorter = a < b ? a : b;
            const std::int32_t n = shorter - from < 24 ? shorter - from : 24;
            ASSERT_TRUE(at == a && a == b)
                << "round " << round << " row " << r << " lengths " << a << ", " << b << ", at byte " << at << ": "
                << hexOf(x + from, n) << " / " << hexOf(y + from, n);
        }
        EXPECT_EQ(direct.usedBytes(), buffered.usedBytes());
        EXPECT_TRUE(serialised(direct) == serialised(buffered)) << "round " << round;
    }
}

// The direct path is the one taken while a new row is filled in order (nothing is loaded), and a
// row filled so reads back through both the image and the buffer.
TEST_F(ListAppend, CellsInOrderGoStraightIntoTheRow)
{
    qlist list;
    ASSERT_EQ(list.setRecordDefinition(makeDef({{fftInteger}, {fftChar, 0, 30}, {fftNumber, 24}}), true, false), 0);
    std::int32_t row = 0;
    ASSERT_EQ(list.addRow(&row), 0);
    fldvalbuf v;
    v.setLong(300);
    ASSERT_EQ(list.putColVal(row, 1, v), 0);
    v.setCharData(STRtagInternal, "thirty-one characters, cut here!", 32, 0);
    ASSERT_EQ(list.putColVal(row, 2, v), 0);
    v.setNum(0.25, 255);
    ASSERT_EQ(list.putColVal(row, 3, v), 0);
    EXPECT_EQ(list.loadedRow(), -1) << "the row was not loaded";
    EXPECT_TRUE(list.isListChanged());
    std::int32_t length = 0;
    const unsigned char* image = list.rowImage(row, length);
    // Header (length 48), the short 300, the text cut to its 30 characters, the double, the end.
    EXPECT_EQ(hexOf(image, length), "02 00 30 71 01 2C 81 1E 74 68 69 72 74 79 2D 6F 6E 65 20 63 68 61 72 61 63 74 "
                                    "65 72 73 2C 20 63 75 74 20 68 65 72 63 00 00 00 00 00 00 D0 3F E0");
    list.getColVal(row, 2, fftChar, 0, v);
    EXPECT_EQ(cellText(v), "thirty-one characters, cut her");
    list.getColValRef(row, 1, true);
    list.getColVal(row, 1, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 300);
}

}  // namespace
