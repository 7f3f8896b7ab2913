// The check log: the packed event record, record positions, the headings that each run of lines
// of a data file gets, the lines some types bring with them, settling, forgetting a closed data
// file, the line layout and the printed columns, and the findings of a real check arriving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "ide/datatools/checklog.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"

namespace {

class CheckLog : public DataMaintTest {
protected:
    void SetUp() override
    {
        DataMaintTest::SetUp();
        // The log is reached without any handle and so is shared by the tests; lines left by an
        // earlier one would shift the line numbers used here.
        DXMclearLog();
        a = makeFile("A.DF1", {"Items"});
        b = makeFile("B.DF1", {"Notes"});
        ASSERT_TRUE(a && b);
    }
    void TearDown() override
    {
        // The lines refer to the data files by id, so they go before the base class takes its
        // fixture down.
        DXMclearLog();
        DataMaintTest::TearDown();
    }
    DXMevent event(DMfileRef* file, int type)
    {
        DXMevent e;
        DXMinitEvent(e, file->file, type);
        return e;
    }
    // Each line's type and state, "type/state".
    std::vector<std::string> shape()
    {
        // Lines are numbered from 1. A file id other than A's is written as "B", so "A15/0" is a
        // heading (type 15) of A.DF1 with state 0, and "B13/1" a pending line of type 13 of the
        // other file.
        std::vector<std::string> out;
        for (int n = 1; n <= DXMlineCount(); ++n) {
            DXMevent e;
            EXPECT_TRUE(DXMlineEvent(n, e));
            out.push_back(std::string(e.file == DXMfileId(a->file) ? "A" : "B") + std::to_string(e.type) + "/" +
                          std::to_string(e.state));
        }
        return out;
    }
    DMfileRef* a = nullptr;
    DMfileRef* b = nullptr;
};

TEST(CheckLogRecord, PacksFieldByFieldLittleEndian)
{
    DXMevent e;
    e.file = 0x01020304;
    e.type = 11;
    e.state = 1;
    e.slot = 0x0506;
    e.index = 7;
    e.countA = -1;
    e.countB = 0x10000;
    e.pos = {0x0102, 0x0304, 0x05060708};
    // Seven fields of four bytes, then the position as two, two and four bytes: 36 in all. Slot
    // 0x0506 becomes 6, 5, 0, 0, and countA's -1 four bytes of 0xff. A change in the order or
    // width of a field shows here.
    const DXMpacked expected = {4, 3, 2, 1, 11, 0, 0, 0, 1, 0, 0, 0, 6, 5, 0, 0, 7, 0, 0, 0, 0xff, 0xff, 0xff, 0xff,
                                0, 0, 1, 0, 2, 1, 4, 3, 8, 7, 6, 5};
    EXPECT_EQ(DXMpackEvent(e), expected);
    DXMevent back;
    ASSERT_TRUE(DXMunpackEvent(expected.data(), DXMeventBytes, back));
    EXPECT_EQ(DXMpackEvent(back), expected);
    EXPECT_FALSE(DXMunpackEvent(expected.data(), 35, back)) << "a record of another length is refused";
}

TEST(CheckLogRecord, RecordPositionsCompareByTheirFirstPart)
{
    struct {
        DXMrecordPos a, b;
        // The members are p1, p2 and p3: p1 is the segment, p2 the place in the block and p3 the
        // block. A p1 of 0 on both sides makes two positions equal whatever follows.
        bool equal;
    } cases[] = {
        {{0, 1, 2}, {0, 9, 9}, true},   // no segment: the rest does not count
        {{1, 2, 3}, {1, 2, 3}, true},
        {{1, 2, 3}, {1, 2, 4}, false},  // another block
        {{1, 2, 3}, {1, 5, 3}, false},  // another place in the block
        {{1, 2, 3}, {2, 2, 3}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DXMrecordPosEquals(c.a, c.b), c.equal) << c.a.p1 << ":" << c.a.p3 << ":" << c.a.p2;
}

TEST(CheckLogRecord, NewEventsArePendingForTheTypesARepairMends)
{
    for (int type = 1; type <= 20; ++type) {
        DXMevent e;
        // An event may be made without a data file. The type alone decides whether it starts as
        // pending, state 1; the slot, index, counts and position start at 0.
        DXMinitEvent(e, nullptr, type);
        const bool mended = type == 1 || type == 3 || (type >= 5 && type <= 14) || type == 19;
        EXPECT_EQ(DXMisPending(e), mended) << type;
        EXPECT_EQ(e.slot + e.index + e.countA + e.countB + e.pos.p1, 0);
    }
}

TEST_F(CheckLog, EachRunOfADataFileIsHeadedByItsName)
{
    DXMlogEvent(event(a, 13));
    DXMlogEvent(event(b, 13));
    DXMlogEvent(event(b, 2));
    DXMlogEvent(event(a, 13));
    EXPECT_EQ(shape(), (std::vector<std::string>{"A15/0", "A13/1", "B15/0", "B13/1", "B2/0", "A15/0", "A13/1"}));
    str255 heading;
    ASSERT_TRUE(DXMlineText(3, heading));
    EXPECT_NE(textOf(heading).find("B.DF1"), std::string::npos) << textOf(heading);
    EXPECT_EQ(textOf(heading).find('\x1b'), std::string::npos) << "a heading is its text alone";
}

TEST_F(CheckLog, SomeTypesBringALineWithThem)
{
    for (int type : {5, 6, 7, 8, 9})
        DXMlogEvent(event(a, type));
    // The extra line comes after its event: 5 is followed by 17, and 6, 7 and 8 are each followed
    // by 18. Type 9 brings nothing, so the list ends with it.
    EXPECT_EQ(shape(), (std::vector<std::string>{"A15/0", "A5/1", "A17/0", "A6/1", "A18/0", "A7/1", "A18/0", "A8/1",
                                                 "A18/0", "A9/1"}));
}

TEST_F(CheckLog, SettlingChangesOnlyThePendingLinesItNames)
{
    // The events are built to differ in one respect at a time: types 9 and 10 share index 2, and
    // types 13 and 5 share block 40. Settling one must leave its neighbour pending, so the type
    // has to match as well as the index or position.
    DXMevent index9 = event(a, 9), index10 = event(a, 10), block13 = event(a, 13), rec5 = event(a, 5);
    index9.index = 2;
    index10.index = 2;
    block13.pos = {1, 0, 40};
    rec5.pos = {1, 3, 40};
    for (const DXMevent& e : {index9, index10, block13, rec5})
        DXMlogEvent(e);
    DXMevent other9 = index9;
    other9.index = 3;
    DXMlogEvent(other9);
    DXMlogEvent(event(b, 9));  // another data file's line of the same type and index 0

    DXMevent settle = index9;
    DXMsettleEvents(settle);  // index 2 rebuilt: state 3
    settle = block13;
    DXMsettleEvents(settle);  // that block freed: state 4
    DXMevent elsewhere = rec5;
    elsewhere.pos.p2 = 4;
    DXMsettleEvents(elsewhere);  // another record: nothing
    EXPECT_EQ(shape(), (std::vector<std::string>{"A15/0", "A9/3", "A10/1", "A13/4", "A5/1", "A17/0", "A9/1", "B15/0",
                                                 "B9/1"}));
    // index9 still carries state 1, but its line already stands at 3. Only lines that are pending
    // in the log are looked for, so a repeated settle has no effect.
    DXMsettleEvents(index9);
    EXPECT_EQ(shape()[1], "A9/3") << "a settled line is not changed again";

    str255 line;
    ASSERT_TRUE(DXMlineText(2, line));
    // The state texts are numbered on from the pending one: state 1 has DXMtextStatePending
    // itself, so state 3 is two further.
    EXPECT_EQ(textOf(line).substr(0, loadedText(DXMtextStatePending + 2).size()), loadedText(DXMtextStatePending + 2))
        << "the text follows the new state";
}

TEST_F(CheckLog, ALineIsItsStateATabStopAndItsFinding)
{
    DXMevent e = event(a, 14);
    e.slot = slotOf(a, "Items");
    e.pos = {1, 7, 300};
    DXMlogEvent(e);
    str255 line;
    ASSERT_TRUE(DXMlineText(2, line));
    std::string finding = loadedText(12638);
    finding.replace(finding.find('$'), 1, "Items");
    // The first "$" is gone by now, so this find reaches the second. The position is written as
    // p1:p3:p2, which turns {1, 7, 300} into "1:300:7".
    finding.replace(finding.find('$'), 1, "1:300:7");
    // The literal is split after \x03 because a hex escape takes in every hex digit that follows;
    // joined, the zeros would become part of the escape.
    EXPECT_EQ(textOf(line), loadedText(12661) + "\x1b\x03" + "00000060#" + finding);

    auto rows = DXMprintRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].second, "") << "a heading has no tab stop: all of it in the first column";
    EXPECT_NE(rows[0].first.find("A.DF1"), std::string::npos);
    // The row is cut at the tab stop, and the escape sequence itself appears in neither column.
    EXPECT_EQ(rows[1], std::make_pair(loadedText(12661), finding));
}

TEST_F(CheckLog, ClosingADataFileTakesItsLinesWithIt)
{
    DXMlogEvent(event(a, 13));
    DXMlogEvent(event(b, 13));
    DXMlogEvent(event(a, 3));
    // The id is taken while the file is open, since a must not be read after DMcloseDataFile. For
    // the same reason the lines are walked here by hand: shape() reads a->file.
    const uint32_t idA = DXMfileId(a->file);
    DMcloseDataFile(a);
    EXPECT_EQ(DXMfileOfId(idA), nullptr);
    std::vector<std::string> left;
    for (int n = 1; n <= DXMlineCount(); ++n) {
        DXMevent e;
        ASSERT_TRUE(DXMlineEvent(n, e));
        EXPECT_EQ(e.file, DXMfileId(b->file));
        left.push_back(std::to_string(e.type));
    }
    EXPECT_EQ(left, (std::vector<std::string>{"15", "13"})) << "its headings went too";
}

TEST_F(CheckLog, NextEventWalksTheLinesOfOneDataFile)
{
    DXMlogEvent(event(a, 13));
    DXMlogEvent(event(b, 13));
    DXMlogEvent(event(a, 3));
    // Only the file of this event steers the search: no line of type 1 was logged, yet headings
    // and findings of A.DF1 are all returned. Each hit overwrites e with the line found.
    DXMevent e = event(a, 1);
    int position = 0;
    std::vector<int> found;
    while (DXMnextEvent(position, e)) {
        found.push_back(position);
        EXPECT_EQ(e.file, DXMfileId(a->file));
    }
    // The log holds A15, A13, B15, B13, A15, A3, so A's lines are 1, 2, 5 and 6. The position
    // starts at 0, is the last line found between calls, and is 0 again when the walk ends.
    EXPECT_EQ(found, (std::vector<int>{1, 2, 5, 6}));
    EXPECT_EQ(position, 0);
}

TEST_F(CheckLog, ACheckOfTheEngineLogsIntoIt)
{
    int32_t slot = slotOf(a, "Items");
    ASSERT_GT(slot, 0);
    EXPECT_EQ(DMdbCheck(a, {slot}, true, true, true, false), 0);
    // Even a check that finds nothing wrong leaves at least its heading, so an empty log would
    // mean that the engine's events did not arrive.
    ASSERT_GE(DXMlineCount(), 1);
    DXMevent first;
    ASSERT_TRUE(DXMlineEvent(1, first));
    EXPECT_EQ(first.type, DXMeventHeading);
    EXPECT_FALSE(DXMhasPending(a->file)) << "a sound file leaves nothing to repair";
}

}  // namespace
