// The slot commands over real data files and a library: names that resolve or not, renaming,
// deleting plain slots, whether a reorganisation is due, reorganising, a reorganisation that
// fails part way, emptying and rebuilding indexes, checks and the repair of pending findings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/services.h"
#include "core/threadrec.h"
#include "datafile/check.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "datafile/maintops.h"
#include "ide/datatools/checklog.h"
#include "ide/datatools/datamaint.h"
#include "ide/idenums.h"
#include "ide/datatools/browsermodel.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

class SlotCommands : public DataMaintTest {
protected:
    void SetUp() override
    {
        DataMaintTest::SetUp();
        DXMclearLog();
        file = makeFile("SHOP.DF1", {"Items", "Notes"});
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override
    {
        DMsetIoHook({});
        DXMclearLog();
        DataMaintTest::TearDown();
    }
    // Runs a slot command on the data file as the current one: the error, with the flag.
    int run(int command, const std::string& text, uint32_t options, bool& flag)
    {
        DXMslotRequest r;
        r.command = command;
        r.text = internalText(text);
        r.options = options;
        r.ctx = ctx;
        r.library = library.get();
        r.current = file;
        return DXMrunSlotCommand(r, flag);
    }
    int32_t columnsOf(const std::string& slot)
    {
        int error = 0;
        recdef* def = DMdbSlotDefinition(file, slotOf(file, slot), false, error);
        int32_t n = def ? RECDEFcolumnCount(def) : -1;
        RECDEFdelete(def);
        return n;
    }
    // A slot Old made from Items without its Qty column, so that Items' full reorganisation is due.
    void addOlderItems()
    {
        recdef* def = classDefinition("Items");
        ASSERT_NE(def, nullptr);
        RECDEFdeleteColumn(*def, RECDEFcolumnCount(def));
        int32_t made = addSlot(file, "Older", *def);
        ASSERT_GT(made, 0);
        RECDEFdelete(def);
        ASSERT_EQ(DMdbRenameSlot(file, slotOf(file, "Items"), internalText("Spare")), 0);
        ASSERT_EQ(DMdbRenameSlot(file, made, internalText("Items")), 0);
    }
    // Empties the indexes of Items and has a check of its indexes find that.
    void emptyAndCheck()
    {
        bool flag = false;
        ASSERT_EQ(run(DXMcmdEmptyIndexes, "Items", 0, flag), 0);
        EXPECT_TRUE(flag);
        ASSERT_EQ(run(DXMcmdCheckSlots, "Items", 1u << 3, flag), 0);
        EXPECT_FALSE(flag) << "the emptied index is found";
        EXPECT_TRUE(DXMhasPending(file->file));
    }
    DMfileRef* file = nullptr;
};

constexpr uint32_t option(int n) { return 1u << (n - 1); }

TEST_F(SlotCommands, NamesThatNameNothingAreRefused)
{
    struct {
        int command;
        const char* text;
        int error;
    } cases[] = {
        {DXMcmdRenameSlot, "Items/", DXMerrNoNewName},
        {DXMcmdRenameSlot, "Items/   ", DXMerrNoNewName},
        {DXMcmdRenameSlot, "Nothing/Else", DXMerrUnknownName},
        {DXMcmdDeleteSlots, "Nothing", DXMerrUnknownName},
        {DXMcmdDeleteSlots, "  ", DXMerrUnknownName},
        {DXMcmdReorganise, "Items,Nothing", DXMerrUnknownName},
        {DXMcmdEmptyIndexes, "", DXMerrUnknownName},
    };
    for (const auto& c : cases) {
        bool flag = true;
        EXPECT_EQ(run(c.command, c.text, 0, flag), c.error) << c.command << " " << c.text;
        EXPECT_FALSE(flag) << c.command << " " << c.text;
    }
    EXPECT_GT(slotOf(file, "Items"), 0) << "nothing was changed";
}

TEST_F(SlotCommands, RenameAndDeleteReachTheSlotsOfTheDataFile)
{
    bool flag = false;
    ASSERT_EQ(run(DXMcmdRenameSlot, "Notes / Memo", 0, flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(slotOf(file, "Notes"), 0);
    EXPECT_GT(slotOf(file, "Memo"), 0) << "a plain slot name of the current data file";

    // Memo has no file class: it is deleted by its plain name.
    ASSERT_EQ(run(DXMcmdDeleteSlots, "Memo", 0, flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(slotOf(file, "Memo"), 0);

    // A file class name reaches its slot.
    ASSERT_EQ(run(DXMcmdDeleteSlots, "Items", 0, flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(slotOf(file, "Items"), 0);
}

TEST_F(SlotCommands, AnUpToDateSlotHasNothingDue)
{
    for (int command : {DXMcmdReorganise, DXMcmdReorganiseFully}) {
        bool flag = true;
        ASSERT_EQ(run(command, "Items", option(1), flag), 0);
        EXPECT_FALSE(flag) << command << ": nothing is due";
    }
    bool full = true, lighter = true;
    EXPECT_EQ(DXMcheckSlot(true, file, slotOf(file, "Items"), library.get(), full, lighter), 0);
    EXPECT_FALSE(full || lighter);
    bool flag = false;
    ASSERT_EQ(run(DXMcmdReorganise, "Items", 0, flag), 0);
    EXPECT_TRUE(flag) << "reorganised, none skipped";
}

TEST_F(SlotCommands, AFullReorganisationBringsTheSlotToItsFileClass)
{
    addOlderItems();
    ASSERT_EQ(columnsOf("Items"), 1);
    bool flag = false;
    ASSERT_EQ(run(DXMcmdReorganiseFully, "Items", option(1), flag), 0);
    EXPECT_TRUE(flag) << "a full reorganisation is due";
    ASSERT_EQ(run(DXMcmdReorganiseFully, "Items", 0, flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(columnsOf("Items"), 2);
    ASSERT_EQ(run(DXMcmdReorganiseFully, "Items", option(1), flag), 0);
    EXPECT_FALSE(flag) << "done";
}

TEST_F(SlotCommands, NoNamesStandForEverySlotWithAFileClass)
{
    addOlderItems();  // Spare has no file class and is passed over
    bool flag = false;
    ASSERT_EQ(run(DXMcmdReorganiseFully, "", option(1), flag), 0);
    EXPECT_TRUE(flag);
    ASSERT_EQ(run(DXMcmdReorganiseFully, "", 0, flag), 0);
    EXPECT_TRUE(flag) << "no named slot was skipped";
    EXPECT_EQ(columnsOf("Items"), 2);

    // A slot name that is no file class's is refused.
    EXPECT_EQ(run(DXMcmdReorganise, "Spare", 0, flag), DXMerrUnknownName);
    EXPECT_FALSE(flag);
}

TEST_F(SlotCommands, AReorganisationThatFailsPartWayLeavesTheSlotAsItWas)
{
    addOlderItems();
    const int32_t slot = slotOf(file, "Items");
    // Every write fails: the change cannot reach the journal, so nothing of it may stay.
    DMsetIoHook([&](const DMioEvent& e) { return e.op == DMioOp::write ? 1109 : 0; });
    int e = DXMreorganiseSlot(file, slot, 2, library.get(), DMindexOptionKeep, false);
    DMsetIoHook({});
    EXPECT_EQ(e, DXMerrComposed);
    EXPECT_EQ(textOf(ERRcomposedText).rfind(loadedText(DXMtextReorganiseFailed), 0), 0u) << textOf(ERRcomposedText);

    EXPECT_EQ(columnsOf("Items"), 1) << "the old definition stands";
    bool full = false, lighter = false;
    EXPECT_EQ(DXMcheckSlot(true, file, slot, library.get(), full, lighter), 0);
    EXPECT_TRUE(full) << "and the reorganisation is still due";
    EXPECT_EQ(DMdbCheck(file, {slot}, true, true, true, false), 0) << "the file is sound";
    EXPECT_EQ(DXMreorganiseSlot(file, slot, 2, library.get(), DMindexOptionRebuild, false), 0) << "and can be redone";
    EXPECT_EQ(columnsOf("Items"), 2);
}

TEST_F(SlotCommands, EmptiedIndexesAreFoundByACheckAndRebuilt)
{
    emptyAndCheck();
    bool flag = false;

    EXPECT_EQ(DXMrepairPending(false, flag), 0);
    EXPECT_TRUE(flag) << "something is pending";
    ASSERT_EQ(run(DXMcmdRebuildIndexes, "Items", 0, flag), 0);
    EXPECT_TRUE(flag);
    ASSERT_EQ(run(DXMcmdCheckSlots, "Items", option(4), flag), 0);
    EXPECT_TRUE(flag) << "rebuilt";
}

TEST_F(SlotCommands, RepairingPendingFindingsSettlesTheirLines)
{
    emptyAndCheck();
    bool flag = false;
    EXPECT_EQ(DXMrepairPending(true, flag), 0);
    EXPECT_TRUE(flag) << "nothing left pending";
    EXPECT_FALSE(DXMhasPending(file->file));
    bool rebuilt = false;
    for (int n = 1; n <= DXMlineCount(); ++n) {
        DXMevent e;
        if (DXMlineEvent(n, e) && e.type == DMproblemIndexFlagged)
            rebuilt = rebuilt || e.state == DXMstateRebuilt;
    }
    EXPECT_TRUE(rebuilt);
    ASSERT_EQ(run(DXMcmdCheckSlots, "Items", option(4), flag), 0);
    EXPECT_TRUE(flag) << "the repair rebuilt the index";
}

TEST_F(SlotCommands, ChecksWithNothingToCheckFindNoProblem)
{
    bool flag = false;
    ASSERT_EQ(run(DXMcmdCheckSlots, "Items", 0, flag), 0);
    EXPECT_TRUE(flag) << "no check chosen: nothing ran";
    ASSERT_EQ(run(DXMcmdCheckSlots, "Items,Notes", option(2) | option(3), flag), 0);
    EXPECT_TRUE(flag);
    ASSERT_EQ(DXMcheckStructure(file, false, flag), 0);
    EXPECT_TRUE(flag);
}

// The check of the data file looks at the records and indexes of its slots as well as its
// structure: an emptied index is found, and the repair rebuilds it.
TEST_F(SlotCommands, TheDataFileCheckFindsAndRepairsTheIndexesOfItsSlots)
{
    bool flag = false;
    ASSERT_EQ(run(DXMcmdEmptyIndexes, "Items", 0, flag), 0);
    ASSERT_EQ(DXMcheckStructure(file, false, flag), 0);
    EXPECT_FALSE(flag) << "the emptied index is found";
    EXPECT_TRUE(DXMhasPending(file->file));
    ASSERT_EQ(DXMcheckStructure(file, true, flag), 0);
    EXPECT_TRUE(flag) << "repaired";
    EXPECT_FALSE(DXMhasPending(file->file));
    ASSERT_EQ(DXMcheckStructure(file, false, flag), 0);
    EXPECT_TRUE(flag);
}

TEST_F(SlotCommands, AReadOnlyDataFileIsNotChanged)
{
    addOlderItems();
    DMcloseDataFile(file);
    str255 path((dir / "SHOP.DF1").c_str(), STRtagOs);
    ASSERT_EQ(DMopenDataFile(file, path, FILEfolder(), false, true, 0), 0);
    files.push_back(file);
    EXPECT_EQ(DXMreorganiseSlot(file, slotOf(file, "Items"), 2, library.get(), 0, false), DXMerrReadOnly)
        << "not turned into a composed error";
    EXPECT_EQ(columnsOf("Items"), 1);
}

TEST(SlotList, KeepsEachSlotOnce)
{
    DXMslotList list;
    for (int32_t s : {3, 1, 3, 2, 1})
        list.add(s);
    EXPECT_EQ(list.slots(), (std::vector<int32_t>{3, 1, 2}));
    for (int32_t s = 1; s <= 2500; ++s)
        list.add(s);
    EXPECT_EQ(list.count(), 2500);
}

}  // namespace

namespace {

// The design environment's reorganisation of the current data file, its questions answered by a
// fake message box that notes each text it shows.
class ReorganiseAll : public SlotCommands {
protected:
    void SetUp() override
    {
        SlotCommands::SetUp();
        saved = SVCserviceTable();
        SVCservices s = saved;
        s.commands.messageBox = [this](const strxxx& text, int, int) {
            shown.push_back(textOf(text));
            return answer;
        };
        SVCsetServices(std::move(s));
        THRVsetCurrentDataFile(THRVrecord(), file, false);
    }
    void TearDown() override
    {
        THRVsetCurrentDataFile(THRVrecord(), nullptr, false);
        SVCsetServices(saved);
        SlotCommands::TearDown();
    }
    SVCservices saved;
    std::vector<std::string> shown;
    bool answer = true;
};

TEST_F(ReorganiseAll, EverySlotWithAFileClassAfterTwoQuestions)
{
    addOlderItems();
    EXPECT_EQ(DXMreorganiseAll(library.get(), nullptr), 0);
    EXPECT_EQ(columnsOf("Items"), 2);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], loadedText(DXMtextReorganiseAllFirst));
    EXPECT_EQ(shown[1], loadedText(DXMtextReorganiseAllSecond));
    EXPECT_EQ(shown[2], loadedText(DXMtextReorganisedAll));

    shown.clear();
    EXPECT_EQ(DXMreorganiseAll(library.get(), nullptr), 1) << "nothing more is due";
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], loadedText(DXMtextNothingReorganised));
}

TEST_F(ReorganiseAll, TheReorganisingLinesFollowTheSelectedSlots)
{
    addOlderItems();  // Items is due a full reorganisation; Spare has no file class; Notes is as its class
    const int32_t items = slotOf(file, "Items"), spare = slotOf(file, "Spare"), notes = slotOf(file, "Notes");
    struct {
        const char* what;
        std::vector<int32_t> slots;
        bool reorganisable, fullDue;
    } cases[] = {
        {"nothing selected", {}, false, false},
        {"a slot due a full reorganisation", {items}, true, true},
        {"a slot as its class", {notes}, true, false},
        {"one of them without a file class", {notes, items, spare}, false, true},
    };
    for (const auto& c : cases) {
        const DXMreorganiseState s = DXMreorganiseStateOf(file, c.slots);
        EXPECT_EQ(s.reorganisable, c.reorganisable) << c.what;
        EXPECT_EQ(s.fullDue, c.fullDue) << c.what;
        DXMbrowserState state{2, 1, true, false, false};
        state.reorganisable = s.reorganisable;
        for (int command : {DXMbrowseReorganise, DXMbrowseReorganiseFully, DXMbrowseReorganiseForced})
            EXPECT_EQ(DXMbrowserCommandEnabled(state, command), c.reorganisable) << c.what << " " << command;
        EXPECT_TRUE(DXMbrowserCommandEnabled(state, DXMbrowseCheckSlots)) << c.what << ": checks need no file class";
    }
    EXPECT_FALSE(DXMreorganiseStateOf(file, {notes}).lighterDue);
}

TEST_F(ReorganiseAll, NoToAQuestionChangesNothing)
{
    addOlderItems();
    answer = false;
    EXPECT_EQ(DXMreorganiseAll(library.get(), nullptr), 1);
    EXPECT_EQ(shown.size(), 1u) << "the first No ends it";
    str255 items = internalText("Items");
    EXPECT_EQ(DXMreorganiseAll(library.get(), &items), 3) << "the conversion of one class was refused";
    EXPECT_EQ(shown.back(), loadedText(DXMtextConvertClass));
    EXPECT_EQ(columnsOf("Items"), 1);
    answer = true;
    EXPECT_EQ(DXMreorganiseAll(library.get(), &items), 0);
    EXPECT_EQ(columnsOf("Items"), 2);
}

}  // namespace

namespace {

// The browser's slot commands on the selected slots, over the display (the check log opens): the
// questions answered Yes or No as `answer` says, every message noted.
class BrowserSlotCommands : public idetest::DisplayOver<ReorganiseAll> {
protected:
    void setUpTest() override
    {
        MSGsetAnswerer([this](const MSGbox& box) {
            shown.push_back(box.message);
            return 1;
        });
    }
    void closeWindows() override { XWNDcloseAll(); }
    int32_t slot(const std::string& name) { return slotOf(file, name); }
};

TEST_F(BrowserSlotCommands, ReorganisingTheSelectedSlotsAsksAndNeedsTheirFileClasses)
{
    addOlderItems();  // Items is due a full reorganisation; Spare has no file class
    ASSERT_EQ(columnsOf("Items"), 1);
    // The browser's lines show it: Items with its status over its icon, Spare with none.
    const auto statusOf = [&](const std::string& name) {
        DXMslotRecord record(file);
        for (const DXMslotLine& line : record.group(1))
            if (textOf(line.name) == name)
                return std::pair<int, uint32_t>{line.status, line.icon >> DXMstatusShift};
        return std::pair<int, uint32_t>{-1, 0};
    };
    EXPECT_EQ(statusOf("Items").second, uint32_t(statusOf("Items").first));
    EXPECT_TRUE(statusOf("Items").first == DXMstatusFull || statusOf("Items").first == DXMstatusBoth)
        << statusOf("Items").first;
    EXPECT_EQ(statusOf("Spare").first, 0);
    // Nothing selected: nothing to reorganise or repair.
    for (int command : {DXMbrowseReorganise, DXMbrowseReorganiseFully, DXMbrowseReorganiseForced, DXMbrowseCheckRepair})
        EXPECT_EQ(DXMslotCommand(file, command, {}, 0), DXMerrNoSlotSelected) << command;
    // A selected slot without a file class stops it with a message, before any question.
    EXPECT_EQ(DXMslotCommand(file, DXMbrowseReorganiseFully, {slot("Items"), slot("Spare")}, 0), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], loadedText(DXMtextNeedsFileClass));
    EXPECT_EQ(columnsOf("Items"), 1);
    // No to the question leaves the slot; Yes reorganises it.
    shown.clear();
    answer = false;
    EXPECT_EQ(DXMslotCommand(file, DXMbrowseReorganiseFully, {slot("Items")}, 0), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("reorganising them fully"), std::string::npos) << shown[0];
    EXPECT_EQ(columnsOf("Items"), 1);
    answer = true;
    EXPECT_EQ(DXMslotCommand(file, DXMbrowseReorganiseFully, {slot("Items")}, 0), 0);
    EXPECT_EQ(columnsOf("Items"), 2);
    bool flag = false;
    ASSERT_EQ(run(DXMcmdReorganiseFully, "Items", option(1), flag), 0);
    EXPECT_FALSE(flag) << "nothing more is due";
    EXPECT_EQ(statusOf("Items").first, 0);
}

TEST_F(BrowserSlotCommands, CheckAndRepairRebuildsTheSelectedSlotsEmptiedIndexes)
{
    emptyAndCheck();
    shown.clear();
    answer = false;
    EXPECT_EQ(DXMslotCommand(file, DXMbrowseCheckRepair, {slot("Items")}, 0), 0);
    ASSERT_EQ(shown.size(), 1u) << "asked first";
    bool flag = false;
    ASSERT_EQ(run(DXMcmdCheckSlots, "Items", option(4), flag), 0);
    EXPECT_FALSE(flag) << "No repaired nothing";
    answer = true;
    EXPECT_EQ(DXMslotCommand(file, DXMbrowseCheckRepair, {slot("Items")}, 0), 0);
    ASSERT_EQ(run(DXMcmdCheckSlots, "Items", option(4), flag), 0);
    EXPECT_TRUE(flag) << "the repair rebuilt the index";
}

// Repairing the data file's structure asks first, then mends its slots' emptied indexes and says
// that nothing more is found.
TEST_F(BrowserSlotCommands, RepairingTheStructureAsksAndLeavesNothingToFind)
{
    emptyAndCheck();
    shown.clear();
    answer = false;
    EXPECT_EQ(DXMrepairStructure(file), 0);
    ASSERT_EQ(shown.size(), 1u) << "asked first";
    EXPECT_TRUE(DXMhasPending(file->file)) << "No repaired nothing";
    answer = true;
    EXPECT_EQ(DXMrepairStructure(file), 0);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], loadedText(DXMtextStructureRepaired));
    bool flag = false;
    ASSERT_EQ(run(DXMcmdCheckSlots, "Items", option(4), flag), 0);
    EXPECT_TRUE(flag) << "the index was rebuilt";
}

}  // namespace
