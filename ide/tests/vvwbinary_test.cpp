// The binary editor of the value viewers: its dump, pages, going to an offset, the block and its
// commands, typing bytes in place, and loading and saving a file. The prompts are answered by the
// test, which also records what was asked and told.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "core/keys.h"
#include "ide/methodeditor/medshared.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/debugger/vvwbinary.h"

namespace {

// Stands in for the dialogs. A test sets answer, entries or file before a grid command and reads
// asked, told and beeps after it. The lists and the beep count keep growing during a test, so a
// check on their size has to clear them first or count from the start.
struct TestPrompts : VVWprompts {
    bool ask(const std::string& text) override
    {
        asked.push_back(text);
        return answer;
    }
    void tell(const std::string& text) override { told.push_back(text); }
    bool input(const std::string&, std::string& text) override
    {
        // An empty queue acts as a cancelled prompt: text stays as it was and false comes back.
        // Entries are used up in the order they were pushed.
        if (entries.empty())
            return false;
        text = entries.front();
        entries.pop_front();
        return true;
    }
    bool confirm(int, int) override { return true; }
    bool chooseFile(bool, const std::string&, std::string& path) override
    {
        path = file;
        // An empty file name plays the part of a cancelled file choice.
        return !file.empty();
    }
    void beep() override { ++beeps; }

    bool answer = true;
    std::vector<std::string> asked, told;
    std::deque<std::string> entries;
    std::string file;
    int beeps = 0;
};

// Builds the expected message by putting the inserts in place of the '$' marks from left to right.
// The search goes on behind each insert, so a '$' inside an insert is not replaced. A text with
// fewer marks than inserts makes find return npos, and replace then throws std::out_of_range.
std::string filled(int number, const std::vector<std::string>& inserts)
{
    std::string t = MEDtext(number);
    size_t from = 0;
    for (const std::string& s : inserts) {
        const size_t at = t.find('$', from);
        t.replace(at, 1, s);
        from = at + s.size();
    }
    return t;
}

class BinaryEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }
    void set(const std::string& bytes)
    {
        // The length is passed along, so zero bytes inside the value are kept; several tests
        // depend on that.
        grid.setValue(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()));
    }
    std::string value() const
    {
        const std::vector<unsigned char> v = grid.value();
        return std::string(v.begin(), v.end());
    }
    // The entry has to be queued first, because the command fetches it through input() while it
    // runs. It is read as hexadecimal: "1F" goes to offset 31.
    void goTo(const std::string& entry)
    {
        prompts.entries.push_back(entry);
        grid.command(VVWcmdGoToOffset);
    }
    // Declared before grid, which is constructed with it and keeps using it: an answer changed
    // later in a test still takes effect.
    TestPrompts prompts;
    VVWbinaryGrid grid{prompts};
};

// A row shows 16 bytes: column 1 is the offset, columns 2 to 17 the bytes and column 18 their
// characters. The 18 bytes here therefore need two rows, and 0x01 and 0x7F, which do not print,
// appear as dots.
TEST_F(BinaryEditor, DumpShowsOffsetsBytesAndCharacters)
{
    set(std::string("AB\x01\x7f", 4) + std::string(14, 'z'));
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cellText(1, 1), "00000000");
    EXPECT_EQ(grid.cellText(2, 1), "00000010");
    EXPECT_EQ(grid.cellText(1, 2), "41");
    EXPECT_EQ(grid.cellText(1, 4), "01");
    EXPECT_EQ(grid.cellText(1, 18), "AB..zzzzzzzzzzzz");
    EXPECT_EQ(grid.cellText(2, 3), "7A");
    EXPECT_EQ(grid.cellText(2, 4), "") << "beyond the end";
    EXPECT_EQ(grid.cellText(2, 18), "zz");
    // (2 - 1) * 16 + (5 - 2) = 19, which is past the 18 bytes: a cell has an offset even where the
    // value has no byte. The character column answers with the first offset of its row.
    EXPECT_EQ(grid.offsetOf(2, 5), 19);
    EXPECT_EQ(grid.offsetOf(2, 18), 16);
}

TEST_F(BinaryEditor, PagesOfALargeValue)
{
    set(std::string(5000, 'x'));
    // A page is at most 256 rows of 16 bytes, 4096 in all. The 5000 bytes make a full page and a
    // second one with 904 bytes, or 56 full rows and one half filled.
    EXPECT_EQ(grid.rows(), 256);
    grid.command(VVWcmdNextPage);
    EXPECT_EQ(grid.pageStart(), 4096);
    EXPECT_EQ(grid.rows(), 57) << "904 bytes left: the last page is shorter";
    grid.command(VVWcmdNextPage);
    EXPECT_EQ(grid.pageStart(), 4096) << "no page after the last";
    grid.command(VVWcmdFirstPage);
    EXPECT_EQ(grid.pageStart(), 0);
    grid.command(VVWcmdPreviousPage);
    EXPECT_EQ(grid.pageStart(), 0);
    grid.command(VVWcmdLastPage);
    EXPECT_EQ(grid.pageStart(), 4096);
}

TEST_F(BinaryEditor, GoToOffset)
{
    set(std::string(5000, 'x'));
    goTo("1F");
    EXPECT_EQ(grid.pageStart(), 0);
    EXPECT_EQ(grid.offset(), 0x1F);
    goTo("1001");
    // 0x1001 is 4097, the second byte of the second page, so the page changes along with the
    // offset.
    EXPECT_EQ(grid.pageStart(), 4096);
    EXPECT_EQ(grid.offset(), 0x1001);

    // Nothing typed, no hex digits, nine digits, 2^31 (one more than an int32_t holds) and a blank
    // between digits. Each gets one message and leaves the offset alone. The empty entry differs
    // from a cancelled prompt, since input() still returns true for it.
    for (const char* bad : {"", "XYZ", "123456789", "80000000", "1 2"}) {
        prompts.told.clear();
        goTo(bad);
        ASSERT_EQ(prompts.told.size(), 1u) << bad;
        EXPECT_EQ(prompts.told[0], MEDtext(VVWtxtBadOffset));
        EXPECT_EQ(grid.offset(), 0x1001) << bad;
    }

    // Beyond the end: asked, and refused leaves the value as it was.
    prompts.answer = false;
    goTo("2000");
    EXPECT_EQ(grid.size(), 5000);
    // asked is not cleared before this, so the count of one also shows that none of the earlier
    // entries led to a question.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0], filled(VVWtxtBeyondEnd, {"00002000"}));
    prompts.answer = true;
    goTo("2000");
    // The value grows by just enough for the wanted offset to exist: 0x2000 needs 0x2001 bytes.
    // The new bytes, from 5000 on, are zero.
    EXPECT_EQ(grid.size(), 0x2001);
    EXPECT_EQ(grid.pageStart(), 0x2000);
    EXPECT_EQ(grid.offset(), 0x2000);
    EXPECT_EQ(value().substr(5000), std::string(0x2001 - 5000, '\0'));
    EXPECT_TRUE(grid.changed());
}

TEST_F(BinaryEditor, DeleteAndMoveTheBlock)
{
    set("ABCDEFGH");
    grid.moveTo(1, 4);  // offset 2
    grid.command(VVWcmdBlockStart);
    EXPECT_EQ(grid.blockEnd(), 2) << "a start alone is a one-byte block";
    grid.moveTo(1, 7);  // offset 5
    grid.command(VVWcmdBlockEnd);
    // Both ends belong to the block, so it covers offsets 2 to 5, the bytes C to F.
    EXPECT_TRUE(grid.inBlock(3));
    EXPECT_FALSE(grid.inBlock(6));

    // Refusing keeps the bytes and the block too: the second delete below works without marking it
    // again.
    prompts.answer = false;
    grid.command(VVWcmdDeleteBlock);
    EXPECT_EQ(value(), "ABCDEFGH");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0], filled(VVWtxtDeleteBlock, {"00000002", "00000005"}));
    prompts.answer = true;
    grid.command(VVWcmdDeleteBlock);
    EXPECT_EQ(value(), "ABGH");
    // -1 stands for no block; the deleted bytes take their block with them.
    EXPECT_EQ(grid.blockStart(), -1);

    // One byte asks the other text; an end before the start swaps them.
    set("ABCDEF");
    grid.moveTo(1, 3);
    // The delete above cleared the block, so this end is set without a start and marks the byte at
    // offset 1 alone, the B.
    grid.command(VVWcmdBlockEnd);
    prompts.asked.clear();
    grid.command(VVWcmdDeleteBlock);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0], filled(VVWtxtDeleteByte, {"00000001"}));
    EXPECT_EQ(value(), "ACDEF");

    // from, to and at are offsets in "ABCDEF" before the move, and the block goes in front of the
    // byte at at. With {0, 1, 4}, AB is taken out and put before E, giving CDABEF. Removing two
    // bytes ahead of the target shifts it from 4 to 2, so the block ends up at 2 to 3. An at of 6,
    // just after the last byte, appends.
    struct Move {
        int from, to, at;
        const char* result;
        int start, end;
    } moves[] = {{0, 1, 4, "CDABEF", 2, 3}, {3, 4, 1, "ADEBCF", 1, 2}, {0, 1, 6, "CDEFAB", 4, 5}};
    for (const Move& m : moves) {
        set("ABCDEF");
        grid.moveTo(1, 2 + m.from);
        grid.command(VVWcmdBlockStart);
        grid.moveTo(1, 2 + m.to);
        grid.command(VVWcmdBlockEnd);
        // The current offset is the target of the move, so it is set last; both block commands
        // read it as well.
        grid.moveTo(1, 2 + m.at);
        grid.command(VVWcmdMoveBlock);
        EXPECT_EQ(value(), m.result) << m.at;
        EXPECT_EQ(grid.blockStart(), m.start) << m.at;
        EXPECT_EQ(grid.blockEnd(), m.end) << m.at;
    }

    // Into itself, or beyond the end: refused.
    set("ABCDEF");
    grid.moveTo(1, 3);
    grid.command(VVWcmdBlockStart);
    grid.moveTo(1, 5);
    grid.command(VVWcmdBlockEnd);
    // The block covers offsets 1 to 3 and column 4 is offset 2, inside it.
    grid.moveTo(1, 4);
    prompts.told.clear();
    grid.command(VVWcmdMoveBlock);
    ASSERT_EQ(prompts.told.size(), 1u);
    EXPECT_EQ(prompts.told[0], MEDtext(VVWtxtMoveIntoBlock));
    EXPECT_EQ(value(), "ABCDEF");
}

TEST_F(BinaryEditor, MenuStatesFollowTheBlock)
{
    set("ABCDEF");
    // Builds the menu anew on each call, so the answer reflects the grid at that moment. A command
    // that is not in the menu gives a default VVWmenuLine.
    auto state = [&](int line) {
        std::vector<VVWmenuLine> menu;
        VVWbinaryMenuState(grid, menu);
        for (const VVWmenuLine& l : menu)
            if (l.line == line)
                return l;
        return VVWmenuLine{};
    };
    EXPECT_FALSE(state(VVWcmdDeleteBlock).enabled);
    EXPECT_FALSE(state(VVWcmdInsertUtf8).enabled);
    EXPECT_FALSE(state(VVWcmdToggleSignature).ticked);
    grid.command(VVWcmdBlockStart);
    EXPECT_TRUE(state(VVWcmdDeleteBlock).enabled);
    EXPECT_TRUE(state(VVWcmdInsertUtf32BE).enabled);
    EXPECT_FALSE(state(VVWcmdMoveBlock).enabled) << "the current offset lies in the block";
    grid.moveTo(1, 4);
    EXPECT_TRUE(state(VVWcmdMoveBlock).enabled);
    grid.command(VVWcmdToggleSignature);
    EXPECT_TRUE(state(VVWcmdToggleSignature).ticked);
    // The starting "x" shows that statusText appends to the string it is given and does not
    // replace it.
    std::string status = "x";
    grid.statusText(status);
    EXPECT_EQ(status, "x" + filled(VVWtxtOffsetStatus, {"00000002"}));
}

TEST_F(BinaryEditor, TextReplacesTheBlockInEachEncoding)
{
    // bytes is what "hi" becomes in the encoding, led by the byte order mark when signature is on.
    // The UTF-16 and UTF-32 literals contain zero bytes, so they need an explicit length; without
    // it std::string would stop at the first zero.
    struct Case {
        int command;
        bool signature;
        std::string bytes;
    } cases[] = {
        {VVWcmdInsertOsText, false, "hi"},
        {VVWcmdInsertUtf8, false, "hi"},
        {VVWcmdInsertUtf8, true, "\xEF\xBB\xBFhi"},
        {VVWcmdInsertUtf16LE, true, std::string("\xFF\xFEh\0i\0", 6)},
        {VVWcmdInsertUtf16BE, false, std::string("\0h\0i", 4)},
        {VVWcmdInsertUtf32LE, false, std::string("h\0\0\0i\0\0\0", 8)},
        {VVWcmdInsertUtf32BE, true, std::string("\0\0\xFE\xFF\0\0\0h\0\0\0i", 12)},
    };
    for (const Case& c : cases) {
        set("ABCDEF");
        // Set in every round, so that a case does not depend on the signature state of the one
        // before.
        grid.setSignature(c.signature);
        grid.moveTo(1, 3);
        grid.command(VVWcmdBlockStart);
        grid.moveTo(1, 4);
        grid.command(VVWcmdBlockEnd);
        prompts.entries.push_back("hi");
        grid.command(c.command);
        EXPECT_EQ(value(), "A" + c.bytes + "DEF") << c.command;
        EXPECT_EQ(grid.blockStart(), 1) << c.command;
        // The block afterwards spans the inserted bytes. It starts at 1, so its last offset equals
        // their number: five bytes of UTF-8 with signature give 1 to 5.
        EXPECT_EQ(grid.blockEnd(), int32_t(c.bytes.size())) << c.command;
    }
    EXPECT_EQ(VVWlastInsertEntry(), "hi");
    // Without a block there is nothing to replace.
    set("AB");
    // An entry is queued so that the unchanged value is due to the missing block and not to a
    // cancelled prompt.
    prompts.entries.push_back("zz");
    grid.command(VVWcmdInsertUtf8);
    EXPECT_EQ(value(), "AB");
}

TEST_F(BinaryEditor, TypingBytesInPlace)
{
    set("");
    // An empty value still has one row, which gives the first byte a cell to be typed in.
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.cellText(1, 2), "");
    grid.beginEdit();
    grid.typeChar('4');
    EXPECT_EQ(grid.size(), 0) << "the byte is stored when the cell is left";
    // A character that is no hex digit beeps and is dropped, while the 4 typed before it stays
    // pending: the following 1 completes 0x41, the letter A.
    grid.typeChar('g');
    EXPECT_EQ(prompts.beeps, 1);
    grid.typeChar('1');
    EXPECT_EQ(value(), "A");
    EXPECT_EQ(grid.column(), 3) << "two digits move on";
    grid.typeChar('7');
    grid.key(VCHtab);
    EXPECT_EQ(value(), std::string("A\x07", 2)) << "one digit is the byte's value";
    EXPECT_TRUE(grid.changed());

    // An offset beyond the end grows the value with zero bytes up to it.
    set("AB");
    // Column 6 is offset 4 and the value ends at 2, so offsets 2 and 3 are filled with zeros.
    grid.moveTo(1, 6);
    grid.typeChar('f');
    grid.typeChar('f');
    EXPECT_EQ(value(), std::string("AB\0\0\xFF", 5));

    // From the last byte of the last row the grid grows a row; an empty cell past the end beeps.
    set(std::string(16, 'a'));
    // Column 17 is offset 15, the last byte. 0x62 is 'b'; the new row offers offset 16 for typing
    // while the value stays 16 bytes long.
    grid.moveTo(1, 17);
    grid.typeChar('6');
    grid.typeChar('2');
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(value(), std::string(15, 'a') + "b");
    set(std::string(16, 'a'));
    grid.moveTo(1, 17);
    grid.key(VCHtab);
    EXPECT_EQ(grid.rows(), 2) << "the last byte exists: the grid grows";
    const int beeps = prompts.beeps;
    grid.moveTo(2, 17);
    grid.key(VCHtab);
    EXPECT_EQ(prompts.beeps, beeps + 1) << "an empty cell beyond the end";

    // A full page: the byte is stored and a beep given.
    set(std::string(4096, 'a'));
    // Offset 4095, the last cell of a full page: no row can be added to move on to. The count goes
    // up by two from beeps, one for the Tab above and one for this byte.
    grid.moveTo(256, 17);
    grid.typeChar('0');
    grid.typeChar('0');
    EXPECT_EQ(grid.rows(), 256);
    EXPECT_EQ(value().back(), '\0');
    EXPECT_EQ(prompts.beeps, beeps + 2);
}

TEST_F(BinaryEditor, KeysMoveAcrossRowsAndToThePageEnds)
{
    set(std::string(40, 'a'));
    grid.moveTo(1, 17);
    // Moving right from the last byte column skips the characters and the next row's offset and
    // lands on its first byte; moving left goes back the same way.
    grid.key(VCHright);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.column(), 2);
    grid.key(VCHleft);
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.column(), 17);
    grid.key(VCHend);
    EXPECT_EQ(grid.offset(), 40) << "just after the last byte when the value ends on this page";
    grid.key(VCHhome);
    EXPECT_EQ(grid.offset(), 0);
    grid.clickText(2, 5);
    // The second argument counts characters from zero: 16 + 5 = 21.
    EXPECT_EQ(grid.offset(), 21);

    set(std::string(5000, 'a'));
    grid.key(VCHend);
    // This value continues on the next page, so End stops at the last byte of the page and not
    // behind it.
    EXPECT_EQ(grid.offset(), 4095);
}

TEST_F(BinaryEditor, SaveAndLoadAFile)
{
    // mkdtemp writes the real name over the X's, so this has to be a writable array, and path can
    // be put together only after the call.
    char dir[] = "/tmp/vvw-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/value.bin";
    const std::string bytes("\0\1\2zz\xff", 6);
    set(bytes);
    prompts.file = path;
    grid.command(VVWcmdSaveFile);
    EXPECT_TRUE(prompts.told.empty());
    set("other");
    grid.command(VVWcmdLoadFile);
    EXPECT_EQ(value(), bytes);
    EXPECT_TRUE(grid.changed());

    // A file that cannot be read is told and the value stays.
    prompts.file = std::string(dir) + "/missing.bin";
    grid.command(VVWcmdLoadFile);
    EXPECT_EQ(prompts.told.size(), 1u);
    EXPECT_EQ(value(), bytes);
    // A place that cannot be written leaves no file behind.
    prompts.file = std::string(dir) + "/no/such/folder/value.bin";
    grid.command(VVWcmdSaveFile);
    EXPECT_EQ(prompts.told.size(), 2u);
    // rmdir removes a folder only when it is empty, so the file goes first.
    std::remove(path.c_str());
    ::rmdir(dir);
}

}  // namespace
