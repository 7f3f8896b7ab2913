// List handle operations of the notation module.
#include <gtest/gtest.h>

#include <string>

#include "core/ticks.h"
#include "notation/listhandle.h"
#include "notation/services.h"
#include "notation/tests/support.h"
#include "rows/lsthandle.h"

namespace {

// Reads each row through a str255, so a row's text comes back with at most 255 bytes.
std::vector<std::string> rowsOf(lsthandle& list)
{
    std::vector<std::string> rows;
    for (int32_t r = 1; r <= list.rowCnt(); ++r) {
        str255 text;
        list.getTextRow(r, text);
        rows.emplace_back(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    }
    return rows;
}

TEST(ListStrings, FillAOneColumnList)
{
    using rows = std::vector<std::string>;
    // The sizes count the zero bytes written in the literals. An empty string ends the list, so
    // "three" is not read, and a plus sign splits a string in two unless keepPlus is set. The 300
    // characters of the last case come back as 255.
    struct row {
        std::string buffer;
        bool keepPlus;
        rows expected;
    } cases[] = {
        {std::string("ab+cd\0\0", 7), false, {"ab", "cd"}},
        {std::string("ab+cd\0\0", 7), true, {"ab+cd"}},
        {std::string("one\0two\0\0three\0", 16), false, {"one", "two"}},
        {std::string("\0", 1), false, {}},
        {std::string(""), false, {}},
        {std::string("last", 4), false, {"last"}},  // no terminator: the size ends it
        {std::string(300, 'x') + std::string("\0\0", 2), false, {std::string(255, 'x')}},
    };
    for (const row& c : cases) {
        lsthandle list;
        ASSERT_EQ(list.setFromStringsNew(STRtagInternal, reinterpret_cast<const uint8_t*>(c.buffer.data()),
                                       int32_t(c.buffer.size()), c.keepPlus),
                  0);
        EXPECT_EQ(rowsOf(list), c.expected) << c.buffer;
        // Row 1 is current after each fill, also in the two cases that give no rows.
        EXPECT_EQ(list.getCurRow(), 1);
        list.free();
    }
}

TEST(ListStrings, WithoutRedefineRowsAreAdded)
{
    lsthandle list;
    const char first[] = "a\0b\0";
    const char second[] = "c\0";
    // The size 4 covers both strings with their zero bytes and leaves out the terminator the
    // compiler adds. The last argument decides between replacing the rows (true) and adding to
    // them (false).
    ASSERT_EQ(list.setFromStrings(STRtagInternal, reinterpret_cast<const uint8_t*>(first), 4, false, true), 0);
    ASSERT_EQ(list.setFromStrings(STRtagInternal, reinterpret_cast<const uint8_t*>(second), 2, false, false), 0);
    EXPECT_EQ(rowsOf(list), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(list.setFromStrings(STRtagInternal, reinterpret_cast<const uint8_t*>(second), 2, false, true), 0);
    EXPECT_EQ(rowsOf(list), (std::vector<std::string>{"c"}));
    list.free();
}

TEST(PackedLength, FormsAndBounds)
{
    // The first byte picks the form and with it the bytes that must follow. Form 1 needs none and
    // means 3; form 3 reads its bytes high byte first, so 0x12, 0x34 gives 0x1234. A header cut
    // short is refused.
    struct row {
        std::vector<uint8_t> header;
        bool ok;
        uint32_t value;
    } rows[] = {
        {{1}, true, 3},
        {{2, 0, 200}, true, 200},
        {{2, 0}, false, 0},
        {{3, 0, 0x12, 0x34}, true, 0x1234},
        {{3, 0, 0x12}, false, 0},
        {{9, 0, 0, 1, 0, 2}, true, 0x10002},
        {{9, 0, 0, 1, 0}, false, 0},
        {{}, false, 0},
    };
    for (const row& r : rows) {
        // Starting from 77 shows that a refused header sets the value to 0 and does not leave it
        // alone.
        uint32_t value = 77;
        EXPECT_EQ(LSTpackedLength(r.header.data(), int32_t(r.header.size()), value), r.ok);
        EXPECT_EQ(value, r.value);
    }
    uint8_t h2[3] = {2, 0, 0};
    EXPECT_TRUE(LSTsetPackedLength(h2, 3, 9));
    EXPECT_EQ(h2[2], 9);
    // Form 2 keeps the length in one byte, here h2[2], so 255 is the largest that fits.
    EXPECT_FALSE(LSTsetPackedLength(h2, 3, 256));
    uint8_t h4[6] = {4};
    EXPECT_TRUE(LSTsetPackedLength(h4, 6, 0x01020304));
    uint32_t back = 0;
    EXPECT_TRUE(LSTpackedLength(h4, 6, back));
    EXPECT_EQ(back, 0x01020304u);
    // Form 1 has no length bytes to write, yet setting 1000 still reports success.
    uint8_t h1[1] = {1};
    EXPECT_TRUE(LSTsetPackedLength(h1, 1, 1000));
}

TEST(ProgressTick, AdvancesByHundredsAndKeepsTheRest)
{
    // Declared before scope, so it outlives the registration whose callback writes to it.
    std::vector<int32_t> steps;
    NOTservices s;
    s.advanceProgress = [&](int32_t n) { steps.push_back(n); };
    servicesScope scope(s);
    // Nothing happens up to 500. Above that the counter keeps its remainder by 100 and the
    // hundreds are reported: 1234 leaves 34 and reports 12. Without progress the counter is still
    // cut down, but nothing is reported.
    struct row {
        int32_t counter;
        bool progress;
        int32_t after;
        std::vector<int32_t> steps;
    } rows[] = {
        {500, true, 500, {}},
        {501, true, 1, {5}},
        {1234, true, 34, {12}},
        {1234, false, 34, {}},
    };
    for (const row& r : rows) {
        steps.clear();
        int32_t counter = r.counter;
        LSTprogressTick(counter, false, r.progress);
        EXPECT_EQ(counter, r.after);
        EXPECT_EQ(steps, r.steps);
    }
}

}  // namespace

TEST(ListRowCursor, OpenStepAndClose)
{
    // A handle without a list gets one first.
    lsthandle handle;
    LSTrowCursor* cursor = nullptr;
    // The callback returns 1 for row 2, and the walk leaves that row out.
    ASSERT_EQ(handle.openRowCursor([](qlist&, int32_t row) { return row == 2 ? 1 : 0; }, cursor), 0);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(handle.list(), nullptr);
    // The rows are added after the cursor was opened, and the walk still finds them.
    for (int i = 0; i < 3; ++i)
        handle.insertRow(0, nullptr, 0);
    std::vector<int32_t> rows;
    int32_t row = 0;
    while (handle.nextCursorRow(cursor, row) == 0)
        rows.push_back(row);
    EXPECT_EQ(rows, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(handle.nextCursorRow(nullptr, row), LSTnoMoreRows);
    lsthandle::closeRowCursor(cursor);
    handle.free();
    // This handle never got a list, and a null cursor gives the same answer as on a handle with
    // one.
    lsthandle empty;
    EXPECT_EQ(empty.nextCursorRow(nullptr, row), LSTnoMoreRows);
}
