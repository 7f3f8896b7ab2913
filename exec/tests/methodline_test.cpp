// The stored form of method lines: the three length forms, empty lines and the walk.
#include <gtest/gtest.h>

#include <vector>

#include "core/memory.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodline.h"
#include "exec/tests/support.h"
#include "library/services.h"

namespace {

// Takes the bytes exactly as given, including the leading byte that comes before the first line,
// so a test can lay out damaged blocks too.
handle blockOf(const std::vector<uint8_t>& bytes)
{
    handle h;
    h.setSize(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), h.data());
    return h;
}

// A line is a two-byte command, high byte first, then a length byte and the data. Lengths up to
// 253 sit in the length byte itself; 254 announces a two-byte length and 255 a four-byte one, so
// the header takes 3, 5 or 7 bytes. The cases stand on both sides of each switch: 253 data bytes
// make 256 in all, 254 make 259.
TEST(MethodLine, WriterTakesTheShortestFormAndReadsBack)
{
    struct Case {
        int32_t data;
        int32_t total;
        uint8_t lengthByte;
        int dataOffset;
    } cases[] = {
        {3, 6, 3, 3}, {253, 256, 253, 3}, {254, 259, 254, 5}, {65535, 65540, 254, 5}, {65536, 65543, 255, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<uint8_t> data(size_t(c.data));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 7 + 1);
        ASSERT_EQ(SEQencodedSize(0x1234, c.data), c.total);
        // One extra byte in front, because the first line of a block starts at offset 1.
        std::vector<uint8_t> line(size_t(c.total) + 1);
        ASSERT_EQ(SEQwriteLine(line.data() + 1, 0x1234, data.data(), c.data), c.total);
        EXPECT_EQ(line[1], 0x12);
        EXPECT_EQ(line[2], 0x34);
        EXPECT_EQ(line[3], c.lengthByte);
        // The four length bytes are stored high byte first: 65536 is 0, 1, 0, 0.
        if (c.lengthByte == 255) {
            EXPECT_EQ(line[4], 0);
            EXPECT_EQ(line[5], 1);
            EXPECT_EQ(line[6], 0);
            EXPECT_EQ(line[7], 0);
        }
        handle block = blockOf(line);
        seqnrec reader;
        int32_t total = 0;
        ASSERT_TRUE(reader.parseAt(block, 1, total));
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(reader.command(), 0x1234);
        EXPECT_EQ(reader.dataLength(), c.data);
        EXPECT_EQ(reader.encodedSize(), c.total);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), reader.data()));
        // The reader points into the block and holds no copy of the data, so the block has to
        // outlive its use.
        EXPECT_EQ(reader.data() - block.data(), 1 + c.dataOffset);
    }
}

TEST(MethodLine, EmptyLinesAndTinyRowsCarryNoData)
{
    uint8_t row[5] = {0, 0x81, 1, 'x', 0xE0};
    // Filled with nines so that the zeros checked below are known to have been written.
    uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(SEQwriteLine(out, 0, row, 5), 3);  // command 0: three zero bytes whatever its row
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(SEQwriteLine(out, 20, row, 2), 3);  // a 2-byte row holds no column
    EXPECT_EQ(out[2], 0);
    handle block = blockOf({0, 0, 20, 0});
    seqnrec reader(block, 1);
    EXPECT_EQ(reader.command(), 20);
    EXPECT_EQ(reader.dataLength(), 0);
}

TEST(MethodLine, ReadersAcceptLongFormsOfShortLengths)
{
    // 254 and 255 forms holding a length that would fit the one-byte form.
    handle block = blockOf({0, 0, 5, 254, 0, 2, 0xAA, 0xBB, 0, 6, 255, 0, 0, 0, 1, 0xCC});
    int32_t p = 0;
    std::vector<std::pair<uint16_t, int32_t>> seen;
    uint16_t command;
    // The size follows the form that is stored: 5 + 2 = 7 and 7 + 1 = 8. Assuming the shortest
    // form, 5 and 4 bytes, would put the walk in the middle of a line.
    while (SEQnextLineRaw(block.data(), block.size(), p, &command))
        seen.emplace_back(command, SEQlineSize(block, p));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(uint16_t(5), int32_t(7)));
    EXPECT_EQ(seen[1], std::make_pair(uint16_t(6), int32_t(8)));
}

TEST(MethodLine, WalkVisitsEveryLineAndEnds)
{
    handle empty = blockOf({0});
    int32_t p = 0;
    EXPECT_FALSE(SEQnextLine(empty, p));
    EXPECT_EQ(p, 0);

    handle three = blockOf({0, 0, 1, 0, 0, 2, 1, 9, 0, 3, 0});
    std::vector<int32_t> positions;
    p = 0;
    // The position is both input and result, and 0 asks for the first line. The lines take 3, 4
    // and 3 bytes, which gives 1, 4 and 8. At the end it is 0 again, ready for another walk.
    while (SEQnextLine(three, p))
        positions.push_back(p);
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 4, 8}));
    EXPECT_EQ(p, 0);
}

TEST(MethodLine, LinesThatRunPastTheBlockEndTheWalk)
{
    // Damaged blocks from outside: a length beyond the used length, a header cut short.
    const std::vector<std::vector<uint8_t>> damaged = {
        {0, 0, 1, 0, 0, 2, 9, 1, 2},                      // second line claims 9 bytes, 2 remain
        {0, 0, 1, 0, 0, 2, 254, 0},                       // 254 form without its length
        {0, 0, 1, 0, 0, 2, 255, 0x7F, 0, 0, 0},           // 255 form with a huge length
        {0, 0, 1, 0, 0, 2, 255, 0xFF, 0xFF, 0xFF, 0xFF},  // negative as signed
        {0, 0},                                           // header cut short
    };
    for (const auto& bytes : damaged) {
        handle block = blockOf(bytes);
        int32_t p = 0, lines = 0;
        while (SEQnextLine(block, p))
            ++lines;
        // At most the intact first line is visited; the block with the short header has not even
        // that.
        EXPECT_LE(lines, 1);
        EXPECT_EQ(p, 0);
        seqnrec reader;
        int32_t total = 0;
        uint16_t command = 0;
        // The two-byte block ends before offset 4, so there is no header to point at. parseAt is
        // still called with that offset and has to refuse it by itself.
        if (block.size() > 4) {
            EXPECT_FALSE(SEQreadHeader(block.data() + 4, block.size() - 4, command, total));
        }
        EXPECT_EQ(reader.parseAt(block, 4, total), false);
        EXPECT_EQ(reader.command(), 0);
        EXPECT_EQ(total, 0);
    }
}

}  // namespace

namespace {

class StoredLines : public ExecTest {};

TEST_F(StoredLines, TheLibraryReadsTheLinesOfStoredCodeThroughTheMethodLayer)
{
    const auto& read = LIBserviceTable().readMethodLines;
    ASSERT_TRUE(read);
    // The first raw byte, 43, is the parameter's kind and the other three are its content. The
    // expected string is built with its length because its zero bytes would otherwise end it.
    handle block = methodOf({{.command = 257, .raw = {43, 0, 0, 5}}, {.command = 27}});
    std::string code(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
    std::vector<LIBservices::methodLine> lines;
    ASSERT_TRUE(read(code, lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].command, 257);
    EXPECT_EQ(lines[0].firstKind, 43);
    EXPECT_EQ(lines[0].firstParameter, std::string("\0\0\5", 3));
    EXPECT_EQ(lines[1].command, 27);
    lines.clear();
    // Losing one byte of the last line fails the whole read, although the first line is intact.
    EXPECT_FALSE(read(code.substr(0, code.size() - 1), lines)) << "a cut line";
    lines.clear();
    EXPECT_TRUE(read(std::string(1, '\0'), lines));
    EXPECT_TRUE(lines.empty());
}

TEST_F(StoredLines, ACallOnALibraryThatIsNotOpenHasNoLines)
{
    int notALibrary = 0;
    methodcall* c = methodcall::initForClass(&notALibrary, 3, 1, 0);
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    // One byte is a block without lines: just the leading byte.
    EXPECT_EQ(c->lines()->size(), 1);
    delete c;
}

}  // namespace
