// The browser's shared pieces: the segments text, renaming a slot in its line, the levels with
// the title and the slot commands they allow, and the segments dialog's model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/file.h"
#include "datafile/directory.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "ide/datatools/browsermodel.h"
#include "ide/idenums.h"
#include "ide/datatools/segmentsmodel.h"
#include "ide/tests/dfmaintfixture.h"
#include "notation/datafileitems.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Bit n of the mask is written as the number n + 1, and neighbouring set bits join into
// first-last, even when there are just two of them. For 0b1110110 bits 1, 2, 4, 5 and 6 are set,
// which gives "2-3 5-7". The masks with the top bit set check that a run reaching 32 is closed,
// since no clear bit follows to end it.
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

// Gives each test a data file SHOP.DF1 with the two slots Items and Notes, held in file. Several
// tests close and reopen data files, so file has to be set again when SHOP.DF1 itself is reopened.
class Browser : public DataMaintTest {
protected:
    void SetUp() override
    {
        DataMaintTest::SetUp();
        file = makeFile("SHOP.DF1", {"Items", "Notes"});
        // A fatal failure here makes gtest leave out the test body, so the tests can use file
        // without checking it for null.
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override
    {
        // An ASSERT that fails leaves the test body at once, perhaps with an io hook still set.
        // Such a hook may hold a reference to a local of the test that is gone by now, so it is
        // removed before the base class does its own work.
        DMsetIoHook({});
        DataMaintTest::TearDown();
    }
    DMfileRef* file = nullptr;
};

TEST_F(Browser, RenamingASlotInItsLine)
{
    const int32_t notes = slotOf(file, "Notes");
    // The cases run in order on one slot, and each starts from the name the last one left. The
    // real rename therefore comes at the end: with "Memo" in place earlier, the expected "Notes"
    // of the others would be wrong.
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
        // The text is trimmed before it is judged: three spaces count as empty and " Memo "
        // becomes "Memo". The slot's own name is not reported as taken, though "Items", the name
        // of the other slot, is.
        EXPECT_EQ(DXMrenameSlotLine(file, notes, internalText(c.edited)), c.result) << c.edited;
        str255 name;
        // The name is read back by slot number, which also shows that a rename leaves the number
        // as it was.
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
    // The first step goes from the data files to the groups of this file, the second into its
    // group 1. Slot commands are expected after the second step and not at the top level.
    ASSERT_TRUE(levels.down(file, 0));
    ASSERT_TRUE(levels.down(file, 1));
    EXPECT_TRUE(levels.slotCommandsEnabled());
    levels.title(title);
    EXPECT_NE(textOf(title).find("SHOP"), std::string::npos) << textOf(title);
    EXPECT_EQ(textOf(title).find(loadedText(DXMtextReadOnlyTitle)), std::string::npos);

    // Starts as false so that the true expected below must have been set by the call.
    bool structureOnly = false;
    // The second argument is how many slots are selected. With none, 1171 may still start and
    // turns into a check of the structure, while the commands in the loop below are refused with
    // DXMerrNoSlotSelected.
    EXPECT_EQ(levels.slotCommandStart(1171, 0, structureOnly), 0);
    EXPECT_TRUE(structureOnly) << "a check without a selection checks the structure";
    for (int command : {1130, 1172, 1180, 1181})
        EXPECT_EQ(levels.slotCommandStart(command, 0, structureOnly), DXMerrNoSlotSelected) << command;
    EXPECT_EQ(levels.slotCommandStart(1180, 2, structureOnly), 0);

    // The levels keep showing a file until they are told it has gone, so this call goes with the
    // close that follows. Afterwards the view has to be taken down again from the top.
    levels.fileClosed(file);
    EXPECT_EQ(levels.level(), 0) << "the view of a closed file goes back to the data files";

    // A read-only data file: the title says so and the slot commands are off.
    DMcloseDataFile(file);
    str255 path((dir / "SHOP.DF1").c_str(), STRtagOs);
    // The open sets file anew, and the steps below use this new reference.
    ASSERT_EQ(DMopenDataFile(file, path, FILEfolder(), false, true, 0), 0);
    files.push_back(file);
    ASSERT_TRUE(levels.down(file, 0));
    ASSERT_TRUE(levels.down(file, 1));
    levels.title(title);
    EXPECT_NE(textOf(title).find(loadedText(DXMtextReadOnlyTitle)), std::string::npos) << textOf(title);
    EXPECT_FALSE(levels.slotCommandsEnabled());
}

// Sizes pass through two steps: request checks a wanted size and notes it, and grow then writes to
// the file and reports each segment that fell short. Segments are numbered from 1, while the lines
// are an ordinary vector, so segment 1 is lines[0].
TEST_F(Browser, SegmentSizesAreCheckedAndGrown)
{
    DXMsegments segments(file);
    ASSERT_EQ(segments.count(), 1);
    const uint32_t size = segments.current(1);
    auto lines = segments.lines();
    ASSERT_EQ(lines.size(), 1u);
    std::string line = loadedText(DXMtextSegmentLine);
    // Each replace uses up the first '$' that is left, so the order of the two calls decides which
    // value goes where: first the segment number, then its size. The number has a leading space
    // here, unlike in the message about an unchanged segment further down.
    line.replace(line.find('$'), 1, " 1");
    line.replace(line.find('$'), 1, std::to_string(size));
    EXPECT_EQ(textOf(lines[0]), line);

    str255 message;
    // One value lies just above the upper limit and one just below the present size, as a segment
    // may not shrink. The casts come before the arithmetic so that adding 1 cannot overflow a
    // narrower type.
    for (int64_t wrong : {int64_t(DXMmaxSegmentSize) + 1, int64_t(size) - 1}) {
        EXPECT_EQ(segments.request(1, wrong, message), DXMerrSegmentSize) << wrong;
        EXPECT_NE(textOf(message).find(std::to_string(size)), std::string::npos) << textOf(message);
        // A refused request leaves the wanted size as it was, so a later grow would not act on the
        // bad value.
        EXPECT_EQ(segments.requested(1), size);
    }
    ASSERT_EQ(segments.request(1, size + 40, message), 0);
    std::vector<str255> messages;
    segments.grow(messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(segments.current(1), size + 40);

    // A segment whose writes fail does not grow, one that stops part way grows less.
    int writes = 0;
    // A result other than 0 from the hook makes that operation fail. Here every write fails, so
    // the segment stays at size + 40, the size reached by the successful grow above, and the
    // message must name that figure.
    DMsetIoHook([&](const DMioEvent& e) { return e.op == DMioOp::write ? 1 : 0; });
    ASSERT_EQ(segments.request(1, size + 80, message), 0);
    segments.grow(messages);
    ASSERT_EQ(messages.size(), 1u);
    std::string unchanged = loadedText(DXMtextSegmentUnchanged);
    unchanged.replace(unchanged.find('$'), 1, "1");
    unchanged.replace(unchanged.find('$'), 1, std::to_string(size + 40));
    EXPECT_EQ(textOf(messages[0]), unchanged);

    // The && means that ++writes runs for writes alone, so other operations do not disturb the
    // count. The first write gives 1 > 1, which is false, and goes through; the second gives 2 > 1
    // and fails, as does each later one.
    DMsetIoHook([&](const DMioEvent& e) { return e.op == DMioOp::write && ++writes > 1 ? 1 : 0; });
    ASSERT_EQ(segments.request(1, size + 200, message), 0);
    // Emptied so that the count below covers the messages of this grow and not the one before.
    messages.clear();
    segments.grow(messages);
    DMsetIoHook({});
    ASSERT_EQ(messages.size(), 1u);
    // Just the start of the text is compared, because the size reached depends on how much was
    // written before the failure. The two checks below put it strictly between the old size and
    // the wanted one.
    EXPECT_EQ(textOf(messages[0]).substr(0, 8), loadedText(DXMtextSegmentShort).substr(0, 8)) << textOf(messages[0]);
    EXPECT_GT(segments.current(1), size + 40);
    EXPECT_LT(segments.current(1), size + 200);
}

// Adding and removing both work at the end of the list. With two segments removeLast takes away
// the second; with one left it returns DXMerrLastSegment.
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

// The data file list: sorted by name, the current data file marked, the slot records kept across
// a rebuild; the slots of a file in their groups by name.
TEST_F(Browser, ListsTheOpenDataFilesAndTheirSlots)
{
    // ALPHA is made after SHOP yet is expected first, which tells sorting by name apart from the
    // order of opening.
    DMfileRef* alpha = makeFile("ALPHA.DF1", {"Notes"});
    ASSERT_NE(alpha, nullptr);
    DMsetFileName(alpha, internalText("ALPHA"));
    DMsetFileName(file, internalText("SHOP"));
    auto lines = DXMbuildFileList();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(textOf(lines[0].name), "ALPHA");
    EXPECT_EQ(textOf(lines[1].name), "SHOP");
    EXPECT_NE(textOf(lines[1].fullName).find("SHOP.DF1"), std::string::npos) << textOf(lines[1].fullName);
    EXPECT_EQ(lines[0].record->file(), alpha);
    EXPECT_EQ(lines[1].record->file(), file);
    auto* current = static_cast<DMfileRef*>(DMgetCurrentDataFile());
    for (const auto& line : lines) {
        // The icon value carries a flag bit for the current data file on top of the icon itself.
        // The bit is masked off to compare the icon and then tested on its own against the file
        // that is really current.
        EXPECT_EQ(line.icon & ~DXMcurrentFileBit, DXMiconDataFile);
        EXPECT_EQ((line.icon & DXMcurrentFileBit) != 0, line.record->file() == current) << textOf(line.name);
    }

    // The shop's two slots in group 1 by name; a line shows the slot's numbers.
    const auto& first = lines[1].record->group(1);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(textOf(first[0].name), "Items");
    EXPECT_EQ(textOf(first[1].name), "Notes");
    EXPECT_EQ(first[0].slot, slotOf(file, "Items"));
    for (const auto& slot : first)
        EXPECT_EQ(slot.icon, DXMiconGroup1Slot);
    // Group 2: the engine's own slots, flagged in its slot table.
    const auto& second = lines[1].record->group(2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(textOf(second[0].name), "File classes");
    EXPECT_EQ(textOf(second[1].name), "Indexes");
    for (const auto& slot : second)
        EXPECT_EQ(slot.icon, DXMiconGroup2Slot);
    const std::string text = DXMslotLineText(file, first[0]);
    // The open library "shop" holds the slot's file class.
    EXPECT_EQ(text.rfind("Items  shop  2  0", 0), 0u) << text;
    EXPECT_GT(first[0].fileClass, 0);
    EXPECT_EQ(first[0].status, 0) << "the slot is as its file class says";
    EXPECT_NE(text.find("kFalse"), std::string::npos) << text;

    // A rebuild keeps each file's record; a closed file's line goes.
    auto again = DXMbuildFileList(lines);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].record, lines[1].record);
    DMcloseDataFile(alpha);
    std::erase(files, alpha);
    again = DXMbuildFileList(again);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].record, lines[1].record);
}

TEST(BrowserStatus, CountsFilesAndSlotsButNotGroups)
{
    // Must come before the table, whose expected texts are loaded while it is being built.
    DXMtestEnvironment();
    // The plural texts begin with a one-character placeholder: substr(1) drops it and the count
    // goes in front, so 12 slots give "12" and the rest of the text. A count of 1 has a text of
    // its own, 0 uses the plural, and the groups at level 1 give no text.
    struct {
        int level, count;
        std::string text;
    } cases[] = {
        {0, 1, loadedText(DXMtextOneFile)},
        {0, 3, "3" + loadedText(DXMtextFiles).substr(1)},
        {0, 0, "0" + loadedText(DXMtextFiles).substr(1)},
        {1, 2, ""},
        {2, 1, loadedText(DXMtextOneSlot)},
        {2, 12, "12" + loadedText(DXMtextSlots).substr(1)},
    };
    for (const auto& c : cases) {
        str255 out;
        DXMstatusText(c.level, c.count, out);
        EXPECT_EQ(textOf(out), c.text) << c.level << " " << c.count;
    }
}

}  // namespace

namespace {

// The menus' lines by the browser's level, group, files and forms.
TEST(BrowserMenus, LinesAreEnabledByLevelGroupAndForm)
{
    // The values are, in order, the level (0 data files, 1 groups, 2 slots), the group, whether
    // there is a data file, whether it is read-only and whether the browser is restricted. Each
    // state differs from a plain one in a single respect, so a failing case points to one rule.
    const DXMbrowserState top{0, 1, true, false, false}, empty{0, 1, false, false, false},
        groups{1, 1, true, false, false}, slots{2, 1, true, false, false}, system{2, 2, true, false, false},
        readOnly{2, 1, true, true, false}, restricted{2, 1, true, false, true};
    // Several conditions must hold together. Deleting needs level 2, group 1, a writable file and
    // an unrestricted browser, and the cases break these one at a time. Some commands need less:
    // checking the log, opening and creating work with no data file, and the index option stays on
    // for a read-only file because it changes a setting. The recent files form a range of command
    // numbers, tested inside and just past its end.
    struct {
        const char* what;
        DXMbrowserState state;
        int command;
        bool enabled;
    } cases[] = {
        {"up at the top", top, DXMbrowseUp, false},
        {"up at the groups", groups, DXMbrowseUp, true},
        {"down at the top", top, DXMbrowseDown, true},
        {"down with no data file", empty, DXMbrowseDown, false},
        {"down at the slots", slots, DXMbrowseDown, false},
        {"close with no data file", empty, DXMbrowseCloseFile, false},
        {"close at the top", top, DXMbrowseCloseFile, true},
        {"make current at the slots", slots, DXMbrowseMakeCurrent, true},
        {"check structure with none", empty, DXMbrowseCheckStructure, false},
        {"check log always", empty, DXMbrowseCheckLog, true},
        {"delete at the top", top, DXMbrowseDeleteSlots, false},
        {"delete at the groups", groups, DXMbrowseDeleteSlots, false},
        {"delete in group 1", slots, DXMbrowseDeleteSlots, true},
        {"delete in the system slots", system, DXMbrowseDeleteSlots, false},
        {"unique of a read-only file", readOnly, DXMbrowseToggleUnique, false},
        {"select only current in group 1", slots, DXMbrowseSelectCurrentOnly, true},
        {"restricted delete", restricted, DXMbrowseDeleteSlots, false},
        {"restricted close", restricted, DXMbrowseCloseFile, false},
        {"restricted segments", restricted, DXMbrowseSegments, false},
        {"restricted check structure", restricted, DXMbrowseCheckStructure, true},
        {"restricted up", restricted, DXMbrowseUp, true},
        {"check slots in group 1", slots, DXMbrowseCheckSlots, true},
        {"reorganise in group 1", slots, DXMbrowseReorganise, true},
        {"reorganise fully at the groups", groups, DXMbrowseReorganiseFully, false},
        {"repair in the system slots", system, DXMbrowseCheckRepair, false},
        {"forced of a read-only file", readOnly, DXMbrowseReorganiseForced, false},
        {"repair structure at the top", top, DXMbrowseRepairStructure, true},
        {"repair structure of a read-only file", readOnly, DXMbrowseRepairStructure, false},
        {"restricted repair structure", restricted, DXMbrowseRepairStructure, false},
        {"check slots of a read-only file", readOnly, DXMbrowseCheckSlots, false},
        {"a command of no menu", slots, 1999, false},
        {"open with no data file", empty, DXMbrowseOpenFile, true},
        {"new at the slots", slots, DXMbrowseCreateFile, true},
        {"restricted open", restricted, DXMbrowseOpenFile, false},
        {"restricted new", restricted, DXMbrowseCreateFile, false},
        {"a recent file with none open", empty, DXMbrowseRecentFirst + 3, true},
        {"past the recent files", slots, DXMbrowseRecentLast + 1, false},
        {"index option of a read-only file", readOnly, DXMbrowseIndexRecreate, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DXMbrowserCommandEnabled(c.state, c.command), c.enabled) << c.what;
    // Shown and enabled are separate questions: a restricted browser leaves this command out of
    // the menu altogether instead of greying it.
    EXPECT_FALSE(DXMbrowserCommandShown(restricted, DXMbrowseMakeCurrent));
    EXPECT_TRUE(DXMbrowserCommandShown(slots, DXMbrowseMakeCurrent));
}

}  // namespace

TEST_F(Browser, TogglingTheUniqueFlagTurnsEachSelectedSlotOver)
{
    const int32_t items = slotOf(file, "Items"), notes = slotOf(file, "Notes");
    // The two slots are made to start out different. Turning each one over gives Items true and
    // Notes false, while setting both to one common value would fail one of the checks.
    ASSERT_EQ(DMdbSetSlotUnique(file, notes, true), 0);
    ASSERT_EQ(DXMtoggleUnique(file, {items, notes}), 0);
    DIRclassInfo info;
    ASSERT_EQ(DMdbSlotInfo(file, items, info), 0);
    EXPECT_TRUE(info.uniqueLocks);
    ASSERT_EQ(DMdbSlotInfo(file, notes, info), 0);
    EXPECT_FALSE(info.uniqueLocks) << "each slot turns over on its own";
    EXPECT_EQ(DXMtoggleUnique(file, {}), 0);
    // The slots are handled in order and there is no rollback: Items has already gone from true to
    // false when 9999 fails, and the last check expects that change to stay despite the error.
    EXPECT_NE(DXMtoggleUnique(file, {items, 9999}), 0) << "a slot that is not there";
    ASSERT_EQ(DMdbSlotInfo(file, items, info), 0);
    EXPECT_FALSE(info.uniqueLocks);
}

// The recent list changes as the test goes on, so the order of the steps matters. It starts as
// SHOP, OTHER, GONE and an empty entry; opening OTHER makes it OTHER, SHOP, GONE, empty; the
// failed open of GONE then takes that entry out.
TEST_F(Browser, ARecentDataFileOpensOnceAndAnEmptyOrGoneEntryOpensNothing)
{
    DMfileRef* other = makeFile("OTHER.DF1", {});
    ASSERT_NE(other, nullptr);
    DMcloseDataFile(other);
    // The configuration file lives in the program's folder: the test's own here.
    FILEsetProgramFolder(dir.string());
    ASSERT_EQ(CFGload(), 0);
    const CFGrecentList& r = CFGrecentDataFiles;
    // Entry n is spread over two keys, the name at firstNameKey + n and the path at firstPathKey +
    // n. Both are written together, since a reader takes them as one entry.
    const auto setEntry = [&](int n, const std::string& name, const std::string& path) {
        CFGsetText(r.group, r.firstNameKey + n, str255(name.c_str(), STRtagOs));
        CFGsetText(r.group, r.firstPathKey + n, str255(path.c_str(), STRtagOs));
    };
    setEntry(0, "SHOP", (dir / "SHOP.DF1").string());
    setEntry(1, "OTHER", (dir / "OTHER.DF1").string());
    setEntry(2, "GONE", (dir / "GONE.DF1").string());
    setEntry(3, "", "");

    // Already open: the open one, not a second copy.
    DMfileRef* out = nullptr;
    // The command number picks the entry: DXMbrowseRecentFirst + n opens entry n as the list
    // stands at that moment.
    EXPECT_EQ(DXMopenDataFileCommand(DXMbrowseRecentFirst, out), 0);
    EXPECT_EQ(out, file);
    // Closed: opened again.
    EXPECT_EQ(DXMopenDataFileCommand(DXMbrowseRecentFirst + 1, out), 0);
    ASSERT_NE(out, nullptr);
    files.push_back(out);
    EXPECT_TRUE(DMisOpenFile(out));
    EXPECT_NE(out, file);
    str255 name, path;
    ASSERT_TRUE(DXMrecentDataFile(0, name, path));
    EXPECT_EQ(textOf(path), (dir / "OTHER.DF1").string()) << "the file opened goes to the top of the list";
    ASSERT_TRUE(DXMrecentDataFile(1, name, path));
    EXPECT_EQ(textOf(path), (dir / "SHOP.DF1").string());
    // A file no longer there is an error and opens nothing; an empty entry does nothing.
    EXPECT_NE(DXMopenDataFileCommand(DXMbrowseRecentFirst + 2, out), 0);
    // out still held OTHER from the earlier call, so the null shows that a failed open clears it.
    EXPECT_EQ(out, nullptr);
    // A result of 0 does not mean that a file was opened. A caller has to look at out as well,
    // which is null for an empty entry.
    EXPECT_EQ(DXMopenDataFileCommand(DXMbrowseRecentFirst + 3, out), 0);
    EXPECT_EQ(out, nullptr);
    // The gone file left the list, the entries below it moving up; those above it stay.
    EXPECT_FALSE(DXMrecentDataFile(2, name, path)) << textOf(path);
    ASSERT_TRUE(DXMrecentDataFile(1, name, path));
    EXPECT_EQ(textOf(path), (dir / "SHOP.DF1").string());
    // Entry 2 is empty at this point, so LAST stands below a gap. Forgetting entry 1 moves both up
    // by one: the gap goes to 1, LAST from 3 to 2, and entry 3 is left empty.
    setEntry(3, "LAST", (dir / "LAST.DF1").string());
    DXMforgetRecentDataFile(1);
    ASSERT_TRUE(DXMrecentDataFile(2, name, path));
    EXPECT_EQ(textOf(name), "LAST");
    ASSERT_TRUE(DXMrecentDataFile(0, name, path));
    EXPECT_EQ(textOf(name), "OTHER");
    EXPECT_FALSE(DXMrecentDataFile(3, name, path));
    // The configuration and the program folder outlive the test, so they are closed and set back
    // for the tests that follow.
    CFGclose();
    FILEsetProgramFolder("");
}

namespace {

// The ticks of the view and bars menus, making current only another file, and which line menu
// opens where.
TEST(BrowserMenus, TicksFollowTheStyleAndBarsAndLineMenusTheLevel)
{
    DXMbrowserState icons{0, 1, true, false, false};
    icons.viewStyle = DXMviewIcons;
    // The panes are bits in one value, so the toolbar and the status line are ticked independently
    // and DXMbrowseField2, whose bit is not set, is not.
    icons.panes = DXMpaneToolbar | DXMpaneStatus;
    struct {
        int command;
        bool checked;
    } ticks[] = {
        {DXMbrowseStyleDetails, false}, {DXMbrowseStyleNames, false}, {DXMbrowseStyleIcons, true},
        {DXMbrowseToolbar, true},       {DXMbrowseField2, false},     {DXMbrowseStatusLine, true},
        {DXMbrowseUp, false},
    };
    for (const auto& t : ticks)
        EXPECT_EQ(DXMbrowserCommandChecked(icons, t.command), t.checked) << t.command;
    for (int command : {DXMbrowseStyleNames, DXMbrowseField2, DXMbrowseSaveSettings})
        EXPECT_TRUE(DXMbrowserCommandEnabled(icons, command)) << command;
    EXPECT_TRUE(DXMbrowserCommandEnabled(icons, DXMbrowseMakeCurrent));
    // The same state is asked twice with just this flag changed, so the different answer comes
    // from the flag and not from the level.
    icons.chosenIsCurrent = true;
    EXPECT_FALSE(DXMbrowserCommandEnabled(icons, DXMbrowseMakeCurrent)) << "the file is current already";
    EXPECT_FALSE(DXMbrowserCommandEnabled(icons, DXMbrowsePrint)) << "only slots print";
    // Printing changes nothing in the file, and it is allowed even with group 2, a read-only file
    // and a restricted browser all at once.
    EXPECT_TRUE(DXMbrowserCommandEnabled(DXMbrowserState{2, 2, true, true, true}, DXMbrowsePrint));

    // A menu of 0 means that no line menu opens. At the top a data file is needed, the groups have
    // none, and among the slots group 1 has one but group 2 does not.
    struct {
        DXMbrowserState state;
        int32_t menu;
    } menus[] = {
        {{0, 1, true, false, false}, DXMmenuFileLine},
        {{0, 1, false, false, false}, 0},
        {{1, 1, true, false, false}, 0},
        {{2, 1, true, false, false}, DXMmenuSlotLine},
        {{2, 2, true, false, false}, 0},
    };
    for (const auto& m : menus)
        EXPECT_EQ(DXMlineMenuOf(m.state), m.menu) << m.state.level << " " << m.state.group;
}

}  // namespace

TEST_F(Browser, SettingsAreKeptAndReadBackWithBadValuesAsDefaults)
{
    FILEsetProgramFolder(dir.string());
    ASSERT_EQ(CFGload(), 0);
    // Nothing has been saved yet, so this reads the defaults: the details view, all panes and
    // empty width lists.
    DXMbrowserSettings fresh = DXMreadBrowserSettings();
    EXPECT_EQ(fresh.viewStyle, DXMviewDetails);
    EXPECT_EQ(fresh.panes, DXMpaneAll);
    EXPECT_TRUE(fresh.widths[2].empty());

    DXMbrowserSettings s;
    s.viewStyle = DXMviewIcons;
    s.panes = DXMpaneStatus;
    s.indexOption = DXMindexOptionOfCommand(DXMbrowseIndexRecreate);
    // A width list is kept when its length matches the columns of its level, two for the data
    // files and eight for the slots. The lists of three for level 1 does not match and comes back
    // empty.
    s.widths[0] = {120, 300};
    s.widths[2] = {90, 80, 40, 40, 40, 40, 40, 30};
    s.widths[1] = {1, 2, 3};  // not the level's column count: not kept
    s.rect = CFGrect{10, 20, 410, 320};
    DXMsaveBrowserSettings(s);
    // Closing and loading again makes the values come from the stored configuration, not from what
    // is still in memory.
    CFGclose();
    ASSERT_EQ(CFGload(), 0);
    const DXMbrowserSettings back = DXMreadBrowserSettings();
    EXPECT_EQ(back.viewStyle, DXMviewIcons);
    EXPECT_EQ(back.panes, DXMpaneStatus);
    EXPECT_EQ(back.indexOption, s.indexOption);
    EXPECT_EQ(back.widths[0], s.widths[0]);
    EXPECT_EQ(back.widths[2], s.widths[2]);
    EXPECT_TRUE(back.widths[1].empty());
    EXPECT_EQ(back.rect.right, 410);
    EXPECT_EQ(back.rect.bottom, 320);

    // Damaged entries read as the defaults.
    CFGsetValue(DXMsettingsGroup, DXMsetViewStyle, 9);
    // 0x18 sets bits 3 and 4, and neither is kept, so the panes read as 0. That differs from an
    // entry that was never saved, which gave DXMpaneAll above.
    CFGsetValue(DXMsettingsGroup, DXMsetPanes, 0x18);
    // The count of two is right for level 0, but one negative width discards the whole list,
    // including the valid 120.
    CFGsetText(DXMsettingsGroup, DXMsetWidthsFirst, str255("120,-4", STRtagInternal));
    const DXMbrowserSettings bad = DXMreadBrowserSettings();
    EXPECT_EQ(bad.viewStyle, DXMviewDetails);
    EXPECT_EQ(bad.panes, 0);
    EXPECT_TRUE(bad.widths[0].empty());
    CFGclose();
    FILEsetProgramFolder("");
}

TEST_F(Browser, PrintedSlotsGiveTheirNumbersAndADragCarriesTheFileOrSlot)
{
    const auto list = DXMslotPrintList(file, 1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 2);
    // Rows and columns of the list are counted from 1. The value is converted to text, so numbers
    // and the kFalse flag can be compared in the same way.
    const auto cell = [&](int row, int column) {
        fldvalbuf v;
        list->getColVal(row, column, 127, 0, v);
        str255 t;
        v.getChar(t);
        return textOf(t);
    };
    EXPECT_EQ(cell(1, 1), "Items");
    EXPECT_EQ(cell(1, 3), "2") << "its columns";
    EXPECT_EQ(cell(1, 4), "0") << "its records";
    EXPECT_EQ(cell(1, 8), "kFalse");
    EXPECT_EQ(cell(2, 1), "Notes");
    EXPECT_EQ(DXMslotPrintList(file, 2)->rowCount(), 2) << "the engine's own slots";

    fldvalbuf dragged;
    dragged.setItemRef(DXMdragItem(file, 0), true);
    // Slot 0 stands for the data file itself and a real slot number for that slot. The casts tell
    // the two apart by the type of the item the drag carries.
    EXPECT_NE(dynamic_cast<datafileitem*>(dragged.getItemRef(false, false)), nullptr);
    dragged.setItemRef(DXMdragItem(file, slotOf(file, "Notes")), true);
    EXPECT_NE(dynamic_cast<slotitem*>(dragged.getItemRef(false, false)), nullptr);
    DMfileRef* closed = makeFile("CLOSED.DF1", {});
    ASSERT_NE(closed, nullptr);
    DMcloseDataFile(closed);
    std::erase(files, closed);
    // The reference is used after its file was closed, so both calls must notice that it is no
    // longer open. The drag gives null, while the print list is still an object, with no rows, and
    // can be used without a null check.
    EXPECT_EQ(DXMdragItem(closed, 0), nullptr);
    EXPECT_EQ(DXMslotPrintList(closed, 1)->rowCount(), 0);
}

TEST_F(Browser, ADroppedDataFileOpensOnceAndAMissingOneIsAnError)
{
    DMfileRef* other = makeFile("OTHER.DF1", {});
    ASSERT_NE(other, nullptr);
    DMcloseDataFile(other);
    std::erase(files, other);
    FILEsetProgramFolder(dir.string());
    ASSERT_EQ(CFGload(), 0);
    const auto at = [&](const std::string& name) { return str255((dir / name).string().c_str(), STRtagOs); };
    DMfileRef* out = nullptr;
    // The path is matched against the files already open, so the same reference comes back and no
    // second one is made.
    EXPECT_EQ(DXMopenDataFileAt(at("SHOP.DF1"), false, out), 0);
    EXPECT_EQ(out, file) << "open already: not opened twice";
    EXPECT_EQ(DXMopenDataFileAt(at("OTHER.DF1"), false, out), 0);
    ASSERT_NE(out, nullptr);
    files.push_back(out);
    EXPECT_NE(out, file);
    str255 name, path;
    ASSERT_TRUE(DXMrecentDataFile(0, name, path));
    EXPECT_EQ(textOf(path), (dir / "OTHER.DF1").string()) << "it joins the recent files";
    EXPECT_NE(DXMopenDataFileAt(at("GONE.DF1"), false, out), 0);
    EXPECT_EQ(out, nullptr);
    // A missing file is reported as an error and not created on the way, so a mistaken drop leaves
    // the folder as it was.
    EXPECT_FALSE(std::filesystem::exists(dir / "GONE.DF1")) << "a drop makes no file";
    // A path of blanks counts as nothing dropped: the result is 0 and out is null, so here too
    // success alone does not promise an open file.
    EXPECT_EQ(DXMopenDataFileAt(str255("  ", STRtagOs), false, out), 0);
    EXPECT_EQ(out, nullptr);
    CFGclose();
    FILEsetProgramFolder("");
}
