// The browser's shared pieces: the segments text, renaming a slot in its line, the levels with
// the title and the slot commands they allow, and the segments dialog's model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "ide/datatools/browsermodel.h"
#include "ide/idenums.h"
#include "ide/datatools/segmentsmodel.h"
#include "ide/tests/dfmaintfixture.h"

namespace {

TEST(MaskText, WritesSetBitsWithRuns)
{
    struct {
        uint32_t mask;
        const char* text;
    } cases[] = {
        {0, ""},
        {0b101, "1 3"},
        {0xffffffffu, "1-32"},
        {0b1, "1"},
        {0b11, "1-2"},
        {0b1110110, "2-3 5-7"},
        {0x80000000u, "32"},
        {0xc0000001u, "1 31-32"},
    };
    for (const auto& c : cases) {
        str255 out;
        DXMmaskToText(c.mask, out);
        EXPECT_EQ(textOf(out), c.text) << std::hex << c.mask;
    }
}

class Browser : public DataMaintTest {
protected:
    void SetUp() override
    {
        DataMaintTest::SetUp();
        file = makeFile("SHOP.DF1", {"Items", "Notes"});
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override
    {
        DMsetIoHook({});
        DataMaintTest::TearDown();
    }
    DMfileRef* file = nullptr;
};

TEST_F(Browser, RenamingASlotInItsLine)
{
    const int32_t notes = slotOf(file, "Notes");
    struct {
        const char* edited;
        int result;
        const char* nameAfter;
    } cases[] = {
        {"Notes", 0, "Notes"},         // no change: nothing done
        {"   ", DXMerrRenameEmpty, "Notes"},
        {"Items", DXMerrRenameTaken, "Notes"},
        {" Memo ", 0, "Memo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DXMrenameSlotLine(file, notes, internalText(c.edited)), c.result) << c.edited;
        str255 name;
        DMdbSlotName(file, notes, name);
        EXPECT_EQ(textOf(name), c.nameAfter) << c.edited;
    }
}

TEST_F(Browser, LevelsTitleAndSlotCommands)
{
    DXMbrowserLevels levels;
    str255 title;
    levels.title(title);
    EXPECT_EQ(textOf(title), loadedText(DXMtextBrowserTitle));
    EXPECT_FALSE(levels.slotCommandsEnabled());
    ASSERT_TRUE(levels.down(file, 0));
    ASSERT_TRUE(levels.down(file, 1));
    EXPECT_TRUE(levels.slotCommandsEnabled());
    levels.title(title);
    EXPECT_NE(textOf(title).find("SHOP"), std::string::npos) << textOf(title);
    EXPECT_EQ(textOf(title).find(loadedText(DXMtextReadOnlyTitle)), std::string::npos);

    bool structureOnly = false;
    EXPECT_EQ(levels.slotCommandStart(1171, 0, structureOnly), 0);
    EXPECT_TRUE(structureOnly) << "a check without a selection checks the structure";
    for (int command : {1130, 1172, 1180, 1181})
        EXPECT_EQ(levels.slotCommandStart(command, 0, structureOnly), DXMerrNoSlotSelected) << command;
    EXPECT_EQ(levels.slotCommandStart(1180, 2, structureOnly), 0);

    levels.fileClosed(file);
    EXPECT_EQ(levels.level(), 0) << "the view of a closed file goes back to the data files";

    // A read-only data file: the title says so and the slot commands are off.
    DMcloseDataFile(file);
    str255 path((dir / "SHOP.DF1").c_str(), STRtagOs);
    ASSERT_EQ(DMopenDataFile(file, path, FILEfolder(), false, true, 0), 0);
    files.push_back(file);
    ASSERT_TRUE(levels.down(file, 0));
    ASSERT_TRUE(levels.down(file, 1));
    levels.title(title);
    EXPECT_NE(textOf(title).find(loadedText(DXMtextReadOnlyTitle)), std::string::npos) << textOf(title);
    EXPECT_FALSE(levels.slotCommandsEnabled());
}

TEST_F(Browser, SegmentSizesAreCheckedAndGrown)
{
    DXMsegments segments(file);
    ASSERT_EQ(segments.count(), 1);
    const uint32_t size = segments.current(1);
    auto lines = segments.lines();
    ASSERT_EQ(lines.size(), 1u);
    std::string line = loadedText(DXMtextSegmentLine);
    line.replace(line.find('$'), 1, " 1");
    line.replace(line.find('$'), 1, std::to_string(size));
    EXPECT_EQ(textOf(lines[0]), line);

    str255 message;
    for (int64_t wrong : {int64_t(DXMmaxSegmentSize) + 1, int64_t(size) - 1}) {
        EXPECT_EQ(segments.request(1, wrong, message), DXMerrSegmentSize) << wrong;
        EXPECT_NE(textOf(message).find(std::to_string(size)), std::string::npos) << textOf(message);
        EXPECT_EQ(segments.requested(1), size);
    }
    ASSERT_EQ(segments.request(1, size + 40, message), 0);
    std::vector<str255> messages;
    segments.grow(messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(segments.current(1), size + 40);

    // A segment whose writes fail does not grow, one that stops part way grows less.
    int writes = 0;
    DMsetIoHook([&](const DMioEvent& e) { return e.op == DMioOp::write ? 1 : 0; });
    ASSERT_EQ(segments.request(1, size + 80, message), 0);
    segments.grow(messages);
    ASSERT_EQ(messages.size(), 1u);
    std::string unchanged = loadedText(DXMtextSegmentUnchanged);
    unchanged.replace(unchanged.find('$'), 1, "1");
    unchanged.replace(unchanged.find('$'), 1, std::to_string(size + 40));
    EXPECT_EQ(textOf(messages[0]), unchanged);

    DMsetIoHook([&](const DMioEvent& e) { return e.op == DMioOp::write && ++writes > 1 ? 1 : 0; });
    ASSERT_EQ(segments.request(1, size + 200, message), 0);
    messages.clear();
    segments.grow(messages);
    DMsetIoHook({});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(textOf(messages[0]).substr(0, 8), loadedText(DXMtextSegmentShort).substr(0, 8)) << textOf(messages[0]);
    EXPECT_GT(segments.current(1), size + 40);
    EXPECT_LT(segments.current(1), size + 200);
}

TEST_F(Browser, SegmentsAreAddedAndTheLastRemoved)
{
    DXMsegments segments(file);
    ASSERT_EQ(segments.addSegment(), 0);
    EXPECT_EQ(segments.count(), 2);
    EXPECT_EQ(segments.lines().size(), 2u);
    EXPECT_EQ(segments.removeLast(), 0);
    EXPECT_EQ(segments.count(), 1);
    EXPECT_EQ(segments.removeLast(), DXMerrLastSegment) << "the first segment holds the data file";
}

}  // namespace
