// The data file commands run from methods over a small data file: the file class PEOPLE (ID
// indexed and unique, NAME indexed, AMOUNT) with the IDs 10, 20 and 30, bound to a file class
// group of the main context; and the data-entry step sequences.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "calc/vartable.h"
#include "core/command.h"
#include "core/services.h"
#include "datafile/datafile.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "exec/assigncommands.h"
#include "exec/datacommands.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/tests/support.h"
#include "platform/services.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// References of this kind resolve to the group that SetUp adds. Tests use people + 1 as some other
// main file; SetUp adds no group for it, so it serves only where the state of the main file
// matters and no record is read.
constexpr int32_t people = 5;  // the group's kind

// Builds a new definition on every call, so two callers never share one: SetUp deletes the first
// after creating the class from it and hands the second to the group.
recdef* peopleDefinition()
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    // The order has to match the column numbers, because the loop below gives names[i] to column i
    // + 1; columns count from 1.
    const char* names[] = {"ID", "NAME", "AMOUNT"};
    RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 40});
    RECDEFsetColumnType(*d, 3, fftdesc{fftNumber, 0, 0});
    for (int i = 0; i < 3; ++i)
        RECDEFsetColumnName(*d, i + 1, str255(names[i], STRtagInternal));
    // Key 1 is the ID and unique, which the duplicate tests count on. Key 2 is the NAME, where
    // equal values are allowed. AMOUNT gets no key, so it serves as the column without an index.
    RECDEFkeyPart id;
    id.column = 1;
    RECDEFputKey(*d, 1, id, 1);
    RECDEFkeyPart name;
    name.column = 2;
    RECDEFputKey(*d, 2, name, 0);
    return d;
}

L cmd(uint16_t c) { return {.command = c}; }
// Wraps the text in double quotes so that the calculation yields the text itself; the text must
// not hold a double quote. named(160, "PEOPLE") evaluates to PEOPLE, not to a variable of that
// name.
L named(uint16_t c, const std::string& text) { return {.command = c, .calc = "\"" + text + "\""}; }
L field(uint16_t c, int column, uint32_t options = 0)
{
    return {.command = c, .options = options, .refKind = people, .refNumber = column};
}
// The calculation goes in as written, unlike in named(): "15" assigns a number, while a text needs
// its own quotes, as in "\"new\"".
L assignColumn(int column, const std::string& calc)
{
    return {.command = 1, .calc = calc, .refKind = people, .refNumber = column};
}
// Command 43 records the ID of the current record.
L note() { return {.command = 43}; }

// Gives each test its own directory, data file, bound group and three records. The command
// handlers capture nothing and reach the running test through the static dataTest, so SetUp must
// set that before a line with command 43 runs.
class Data : public ExecTest {
protected:
    void SetUp() override
    {
        // The hooks capture the fixture and read windowOpen and sqlAnswer when they are called, so
        // a test can change either one between two runs without installing the services again.
        changeServices = [this](EXECservices& s) {
            s.fields.currentWindow = [this] { return windowOpen; };
            s.data.sqlRequest = [this](const RECREF&, const std::string& request) {
                requests.push_back(request);
                return sqlAnswer;
            };
        };
        ExecTest::SetUp();
        ASSIGNcontribute();
        DATAcontribute();
        recordWith40();
        dataTest = this;
        CMDsetHandler(43, [](seqnrec&, RECREF&, qcontext&) {
            dataTest->recorded.push_back(dataTest->currentId());
            return 0;
        });
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string templ = std::string(base ? base : "/tmp") + "/exec-data-XXXXXX";
        // mkdtemp writes the unique name over the X characters of templ itself, hence the writable
        // string; dir keeps a copy for the paths and for the removal in TearDown.
        dir = ::mkdtemp(templ.data());
        str255 path((dir + "/PEOPLE.DF1").c_str(), STRtagOs);
        // A failed ASSERT leaves SetUp only, and TearDown still runs. file is then still null,
        // which is why TearDown tests it before closing.
        ASSERT_EQ(DMcreateDataFile(path, FILEfolder(), false, false, nullptr), 0);
        ASSERT_EQ(DMopenDataFileObject(DMdataManager(), file, path, FILEfolder(), false, false, 0, nullptr), 0);
        {
            // The inner block ends the life of the transaction object before any record is added.
            // The class has to be created between TRANSbegin and TRANSend, and its definition can
            // be deleted once DMcreateClass has returned.
            dmtrans t(DMfileManagerGet(), DMdataManager(), nullptr, nullptr);
            TRANSbegin(t);
            recdef* d = peopleDefinition();
            ASSERT_NE(DMcreateClass(t, *file, str255("PEOPLE", STRtagInternal), *d, nullptr, 0), nullptr);
            RECDEFdelete(d);
            ASSERT_EQ(TRANSend(t, true, false, false), 0);
        }
        // The group connects the kind used in references with the class in the file: it carries
        // the class name, a definition with the same columns and the open data file. Without
        // dataFile no record can be reached through it.
        VARTaddGroup(VARTtableOf(nullptr), nullptr, people, 0, group);
        group->name = str255("PEOPLE", STRtagInternal);
        group->hasName = 1;
        group->def = peopleDefinition();
        group->dataFile = file;
        // The records go in as 20, 10, 30 on purpose of order: a walk that gives 10, 20, 30 must
        // have followed an index and not the order of insertion.
        for (int id : {20, 10, 30})
            ASSERT_EQ(add(id, "n" + std::to_string(id)), 0);
        PLATservices p;
        // A box of kind 0 returns false whatever answerYes holds; other kinds return answerYes.
        // The text is kept in both cases, so tests can count messages as well as questions.
        p.boxes.messageBox = [this](const strxxx& text, const strxxx&, int kind, int) {
            boxes.push_back(textOf(text));
            return kind != 0 && answerYes;
        };
        PLATsetServices(p);
        // Adding the records went through the file layer, not through methods; the fresh state
        // makes each test start without a main file, a prepared update or a kept search.
        DATAstateOf(*main) = DATAstate();
    }
    // The order matters: queued entries go first, then the group that is bound to the file, then
    // the open file, and the directory last. The handlers for 83 and 220 are installed by
    // DataEntry but removed here for both fixtures.
    void TearDown() override
    {
        PLATsetServices({});
        DATAstateOf(*main) = DATAstate();
        DATAforgetRecord(&main->record);
        for (int c : {43, 83, 220})
            CMDsetHandler(c, nullptr);
        if (EVTmainQueue())
            EVTmainQueue()->clear();
        main->clear();
        VARTfreeGroup(VARTtableOf(nullptr), group);
        if (file)
            DMremoveOpenFile(file, false);
        ExecTest::TearDown();
        // With an error code remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    FVALREF column(int n)
    {
        FVALREF r(people, int16_t(n));
        return r;
    }
    // Column number 0 stands for the file class as a whole.
    FVALREF fileRef() { return FVALREF(people, 0); }
    // Clears the columns first, so AMOUNT holds nothing from the record before. The result is that
    // of the write, 0 when the record was stored. The column values change, so a test that needs a
    // certain current record must find it again afterwards.
    int add(int id, const std::string& name)
    {
        DMclearRecord(nullptr, fileRef());
        fldval v;
        v.setLong(id);
        DMputFieldVal(column(1), v);
        fldval t;
        t.setChar(str255(name.c_str(), STRtagInternal), 0);
        DMputFieldVal(column(2), t);
        return DMupdateAll(nullptr, fileRef(), true, false);
    }
    // Reads the value the ID column holds now, which need not be that of a stored record: after a
    // clear it is 0, and after a failed find it is the value looked for.
    int32_t currentId()
    {
        fldval v;
        DMgetFieldVal(column(1), 0, 0, v);
        return v.getLong();
    }
    // The IDs in the order of the ID index; the current record stays.
    std::vector<int32_t> storedIds()
    {
        // The walk below loads one record after another into the columns that the tests look at,
        // so the address of the current record is kept here and loaded again at the end. If none
        // was current, there is nothing to load.
        dmblockaddr at;
        DMcurrentAddress(nullptr, fileRef(), at);
        std::vector<int32_t> ids;
        // No key value is given, so the walk starts at the first entry of key 1. Both 0 and
        // DMfound count as a record; any other result, the end of the index included, stops the
        // loop.
        int r = DMfindByIndex(nullptr, fileRef(), DMsearchFirst, 1, nullptr, 0);
        while (r == 0 || r == DMfound) {
            ids.push_back(currentId());
            r = DMfindByIndex(nullptr, fileRef(), DMsearchNext, 1, nullptr, 0);
        }
        if (at.isSet())
            DMloadByAddress(nullptr, fileRef(), at);
        return ids;
    }
    // Runs the lines as one method and gives the error that ended it, or 0. The flag, the main
    // file, a prepared update and the kept search stay in the main context, so a later run() goes
    // on from where this one stopped.
    int run(const std::vector<L>& lines)
    {
        queue(lines);
        return dispatch();
    }

    std::string dir;
    dmdatafile* file = nullptr;
    vargroup* group = nullptr;
    std::vector<std::string> boxes;
    bool answerYes = true;
    bool windowOpen = true;
    int sqlAnswer = 0;
    std::vector<std::string> requests;
    static Data* dataTest;
};
Data* Data::dataTest = nullptr;

// No line has set a main file yet, so each of these commands must end its method with the same
// error. An unknown name in 160 is a different error and leaves the state without a main file.
TEST_F(Data, MainFileCommandsNeedAMainFile)
{
    for (uint16_t c : {80, 81, 82, 100, 101, 118, 120, 121, 450, 451})
        EXPECT_EQ(run({cmd(c)}), DATAerrNoMainFile) << c;
    EXPECT_EQ(run({named(160, "NOSUCH")}), DATAerrUnknownFile);
    EXPECT_EQ(run({named(160, "PEOPLE")}), 0);
    EXPECT_TRUE(DATAstateOf(*main).hasMainFile());
}

TEST_F(Data, FindingAndSteppingThroughAnIndex)
{
    // The first 65 has no position and takes the lowest ID; the following ones step on from the
    // record before. Each note() logs the ID between two steps.
    EXPECT_EQ(run({named(160, "PEOPLE"), field(65, 1), note(), field(65, 1), note(), field(65, 1), note()}), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(main->record.flag, 1);
    recorded.clear();
    // The walk stands on 30, so a fourth step finds nothing. Reaching the end is told by the flag
    // alone: the method still ends with 0.
    EXPECT_EQ(run({field(65, 1)}), 0);
    EXPECT_EQ(main->record.flag, 0);  // past the end
    // Past the end the search is no longer kept: previous starts again from the last.
    EXPECT_EQ(run({field(66, 1), note(), field(66, 1), note()}), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{30, 20}));
    recorded.clear();
    // 118 drops the kept search: the next 65 starts again from the first.
    EXPECT_EQ(run({cmd(118), field(65, 1), note()}), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{10}));
}

// A walk whose method makes another file the main file between its steps, and then its own file
// again, goes on from its record instead of starting again from the first (a loop without end).
TEST_F(Data, AWalkGoesOnAfterTheMainFileWasAnotherFile)
{
    EXPECT_EQ(run({named(160, "PEOPLE"), field(65, 1), note()}), 0);
    // Changes the main file without running a method. If the walk were lost by that, the steps
    // below would log 10 and 20 again and the list would be 10, 10, 20.
    DATAsetMainFile(DATAstateOf(*main), FVALREF(people + 1, 0));
    EXPECT_EQ(run({named(160, "PEOPLE"), field(65, 1), note(), field(65, 1), note()}), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{10, 20, 30}));
}

// A walk that writes or deletes the record it stands on steps on from that record: by either
// index, forwards and backwards, whether or not the write moves the key it walks by.
TEST_F(Data, AWalkGoesOnAfterWritingOrDeletingItsRecord)
{
    struct Case {
        const char* what;
        uint16_t step;  // 65 next, 66 previous
        int column;     // the index walked
        // The lines run on each record between logging it and stepping on. Adding x to the name is
        // the hard case: n10 becomes n10x, which sorts behind n10 and before n20, so a step that
        // searched on from the old key would meet the same record twice.
        std::vector<L> change;
        // The IDs logged before each change, in the order of the walk.
        std::vector<int32_t> seen;
        // The IDs in the file after the walk, in index order whatever the direction of the walk.
        std::vector<int32_t> left;
    } cases[] = {
        {"edit a column without index", 65, 1, {cmd(80), assignColumn(3, "1"), cmd(85)}, {10, 20, 30}, {10, 20, 30}},
        {"edit the name it walks by", 65, 2, {cmd(80), assignColumn(2, "join(NAME, 'x')"), cmd(85)}, {10, 20, 30},
         {10, 20, 30}},
        {"edit backwards", 66, 1, {cmd(80), assignColumn(3, "2"), cmd(85)}, {30, 20, 10}, {10, 20, 30}},
        {"delete", 65, 1, {cmd(101)}, {10, 20, 30}, {}},
        {"delete backwards", 66, 1, {cmd(101)}, {30, 20, 10}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the three records.
        const std::vector<int32_t> have = storedIds();
        // Only missing IDs are added, since a second record with the same ID would be refused.
        // After a delete case all three are gone and come back; after an edit case none is, and
        // the changed names stay, which the later cases by ID do not notice.
        for (int id : {10, 20, 30})
            if (std::find(have.begin(), have.end(), id) == have.end()) {
                ASSERT_EQ(add(id, "n" + std::to_string(id)), 0);
            }
        // 118 drops the search kept from the case before, so the first step starts at an end of
        // the index: 10 for next, 30 for previous.
        std::vector<L> lines = {named(160, "PEOPLE"), cmd(118), field(c.step, c.column)};
        recorded.clear();
        // Together with the step above this makes four steps for three records. The last one must
        // find nothing, which the flag shows below; a walk that started over would leave the flag
        // at 1.
        for (int round = 0; round < 3; ++round) {
            lines.push_back(note());
            lines.insert(lines.end(), c.change.begin(), c.change.end());
            lines.push_back(field(c.step, c.column));
        }
        EXPECT_EQ(run(lines), 0);
        EXPECT_EQ(recorded, c.seen);
        EXPECT_EQ(main->record.flag, 0);  // the walk ended
        EXPECT_EQ(storedIds(), c.left);
    }
}

TEST_F(Data, FindingByValue)
{
    struct Case {
        L line;
        // Written to the ID column before the line runs. 60 looks for it, while 62 evaluates its
        // own calculation and needs no preset.
        int32_t preset;
        uint8_t flag;
        // -1 means that no record is expected and the ID is not compared.
        int32_t id;
    } cases[] = {
        {field(60, 1), 20, 1, 20},                                                     // the key itself
        {field(60, 1), 25, 0, -1},                                                     // no equal key
        {field(61, 1), 25, 1, 10},  // the first of the index, whatever the field holds
        {{.command = 62, .calc = "21", .refKind = people, .refNumber = 1}, 0, 1, 30},  // at least 21
    };
    for (const Case& c : cases) {
        fldval v;
        v.setLong(c.preset);
        DMputFieldVal(column(1), v);
        EXPECT_EQ(run({c.line}), 0);
        EXPECT_EQ(main->record.flag, c.flag) << c.line.command << " " << c.preset;
        if (c.id >= 0) {
            EXPECT_EQ(currentId(), c.id);
        }
    }
    // Kind 100 names the hash variables, so the line has a valid reference but no file to search.
    EXPECT_EQ(run({{.command = 60, .refKind = 100, .refNumber = 1}}), DATAerrNotAFile);
}

// A find by value that holds no record leaves none current: an edit that follows changes no
// record, whether the search stopped at a later record (25) or ran past the last one (35, 95:
// the find on a calculation), and the column keeps the value looked for; so does a single file
// find (15).
TEST_F(Data, AFailedFindLeavesNoRecordToEdit)
{
    struct Case {
        L line;
        int32_t preset;
        // What the ID column holds after the find. For 60 it equals the preset; for 62 and 64 the
        // preset is 0 and the value of the calculation, 95 or 15, has to have replaced it.
        int32_t looked;
    } cases[] = {
        {field(60, 1), 25, 25},
        {field(60, 1), 35, 35},
        {{.command = 62, .calc = "95", .refKind = people, .refNumber = 1}, 0, 95},
        {{.command = 64, .calc = "15", .refKind = people, .refNumber = 1}, 0, 15},
    };
    for (const Case& c : cases) {
        fldval v;
        v.setLong(c.preset);
        // Makes a record current first, with its name in the columns. Without this the checks
        // below would pass even if a failed find left the earlier record in place.
        EXPECT_EQ(run({named(160, "PEOPLE"), field(65, 1)}), 0);  // 10 is current
        DMputFieldVal(column(1), v);
        EXPECT_EQ(run({c.line}), 0);
        EXPECT_EQ(main->record.flag, 0) << c.preset;
        EXPECT_EQ(currentId(), c.looked) << "the value looked for stays";
        fldval name;
        DMgetFieldVal(column(2), 0, 0, name);
        EXPECT_TRUE(name.isEmpty() || name.isNull()) << "no other record's values";
        // The method must end with the error that 85 gives when no update is prepared. Had record
        // 10 stayed current, the edit would have stored "changed" in it.
        EXPECT_EQ(run({cmd(80), assignColumn(2, "\"changed\""), cmd(85)}), DATAerrNoPrepared) << c.preset;
        EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 20, 30})) << c.preset;
    }
}

TEST_F(Data, TheFindOfTheFindVariantLooksUpTheValueOfItsColumn)
{
    // A reference, not a copy: setting findRef here is what the find on the main context sees.
    DATAstate& s = DATAstateOf(*main);
    EXPECT_NE(DATArunFind(*main), 0);  // nothing was entered to find
    // The value the column holds when the find runs, and whether a record holds it.
    struct Case {
        int32_t value;
        bool found;
    } cases[] = {{30, true}, {25, false}, {10, true}};
    for (const Case& c : cases) {
        // Only the column is named here; the value to look for is read from the column when the
        // find runs. The reference has to be set in every round because a find clears it, whether
        // or not it found a record.
        s.findRef = column(1);
        fldval v;
        v.setLong(c.value);
        DMputFieldVal(column(1), v);
        // DATArunFind gives 0 for a record found and something else for none, so the comparison
        // turns the result into the expected bool.
        EXPECT_EQ(DATArunFind(*main) == 0, c.found) << c.value;
        if (c.found) {
            EXPECT_EQ(currentId(), c.value);
        }
        EXPECT_TRUE(s.findRef.isNull()) << "a find uses its value once";
    }
    // A column without an index finds nothing; a cancel drops the value to find.
    s.findRef = column(3);
    EXPECT_NE(DATArunFind(*main), 0);
    s.findRef = column(1);
    DATAcancelFind(*main);
    EXPECT_TRUE(s.findRef.isNull());
}

TEST_F(Data, SingleFileFindAndConnectedReads)
{
    struct Case {
        std::string value;
        uint8_t flag;
        int32_t id;
    } cases[] = {{"30", 1, 30}, {"10", 1, 10}, {"25", 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(run({{.command = 64, .calc = c.value, .refKind = people, .refNumber = 1}}), 0);
        EXPECT_EQ(main->record.flag, c.flag) << c.value;
        if (c.id >= 0) {
            EXPECT_EQ(currentId(), c.id);
        }
    }
    // It needs the field to find by, in a file.
    EXPECT_EQ(run({{.command = 64, .calc = "10"}}), DATAerrNoFindFile);
    EXPECT_EQ(run({{.command = 64, .calc = "10", .refKind = 100, .refNumber = 1}}), DATAerrNotAFile);
    // 68 reads through the named file, or the main file, and names nothing else.
    EXPECT_EQ(run({cmd(68)}), DATAerrNoMainFile);
    EXPECT_EQ(run({named(68, "NOSUCH")}), DATAerrNoConnectedFile);
    // A name is enough: no main file has been set yet at this point. The run below leaves out the
    // name and takes the main file instead.
    EXPECT_EQ(run({named(68, "PEOPLE")}), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(run({named(160, "PEOPLE"), cmd(68)}), 0);
    EXPECT_EQ(main->record.flag, 1);
}

TEST_F(Data, ClearingEveryFileClassOfTheLibrary)
{
    EXPECT_EQ(run({field(60, 1)}), 0);
    // Makes sure the columns hold a record first, so that the empty name and the ID 0 below can
    // come from 122 alone.
    ASSERT_NE(currentId(), 0);
    EXPECT_EQ(run({cmd(122)}), 0);
    EXPECT_EQ(main->record.flag, 1);
    fldval name;
    DMgetFieldVal(column(2), 0, 0, name);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(currentId(), 0);
}

TEST_F(Data, InsertEditAndDelete)
{
    // 81 prepares an insert, the assignments fill the columns and 85 writes them. Before 85 the
    // file is unchanged.
    EXPECT_EQ(run({named(160, "PEOPLE"), cmd(81), assignColumn(1, "40"), assignColumn(2, "\"new\""), cmd(85)}), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 20, 30, 40}));
    // The insert did not start a walk, so 65 takes the first record, 10, and the edit turns it
    // into 15. That record stays current and is the one the deletes below ask about.
    EXPECT_EQ(run({field(65, 1), cmd(80), assignColumn(1, "15"), cmd(85)}), 0);
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{15, 20, 30, 40}));
    answerYes = false;
    EXPECT_EQ(run({cmd(100)}), 0);  // answered No: nothing changes
    EXPECT_EQ(main->record.flag, 0);
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{15, 20, 30, 40}));
    // An ASSERT, because the next line reads boxes[0]. The count also shows that 100 asked once.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].empty());  // the default question
    answerYes = true;
    EXPECT_EQ(run({named(100, "Delete it?")}), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(boxes.back(), "Delete it?");
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{20, 30, 40}));
}

TEST_F(Data, UpdateNeedsAPreparedUpdate)
{
    EXPECT_EQ(run({cmd(85)}), DATAerrNoPrepared);
    // 102 drops what 82 prepared, so the following 85 finds no more than it did in the run above.
    EXPECT_EQ(run({named(160, "PEOPLE"), cmd(82), cmd(102), cmd(85)}), DATAerrNoPrepared);
    // 87 with the flag clear only ends the update.
    EXPECT_EQ(run({cmd(81), assignColumn(1, "50"), {.command = 40, .number = 0}, cmd(87)}), 0);
    main->record.flag = 0;
    EXPECT_EQ(run({cmd(81), assignColumn(1, "50"), cmd(254), cmd(87)}), 0);
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 20, 30, 50}));
}

TEST_F(Data, ADuplicateKeyKeepsTheUpdateOpen)
{
    // The ID 20 exists, so the write is refused. That sets the flag to 0 but does not end the
    // method with an error, and the prepared insert survives the method's end.
    EXPECT_EQ(run({named(160, "PEOPLE"), cmd(81), assignColumn(1, "20"), cmd(85)}), 0);
    EXPECT_EQ(main->record.flag, 0);
    EXPECT_FALSE(DATAstateOf(*main).prepared.isNull());
    // No new 81 is needed: this second method corrects the ID of the insert still open and writes
    // it.
    EXPECT_EQ(run({assignColumn(1, "21"), cmd(85)}), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_TRUE(DATAstateOf(*main).prepared.isNull());
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 20, 21, 30}));
}

// The two references are the first and the last variable of the range, both ends included; they
// must be of the same kind.
L range(int kindA, int a, int kindB, int b)
{
    return {.command = 124, .refKind = kindA, .refNumber = a, .refKindB = kindB, .refNumberB = b};
}

TEST_F(Data, ClearingFieldRanges)
{
    // Sets #1 to #4 to their own numbers, so a cleared variable (0) differs from an untouched one.
    // The second call is needed because the first range has cleared #2 and #3.
    auto preset = [this] {
        for (int n = 1; n <= 4; ++n)
            setHash(n, n);
    };
    preset();
    EXPECT_EQ(run({range(100, 2, 100, 3)}), 0);
    EXPECT_EQ(hashValue(1), 1);
    EXPECT_EQ(hashValue(2), 0);
    EXPECT_EQ(hashValue(3), 0);
    EXPECT_EQ(hashValue(4), 4);
    EXPECT_EQ(run({range(100, 1, people, 2)}), DATAerrKindsDiffer);
    preset();
    // No 11 closes the block that 10 opens, so the end of the method ends it and brings back the
    // values. 40 logs #3 before that.
    EXPECT_EQ(run({cmd(10), range(100, 1, 100, 4), {.command = 40, .numberRefKind = 100, .numberRefNumber = 3}}), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{0}));  // empty while the method ran
    EXPECT_EQ(hashValue(3), 3);                      // and back after it
}

TEST_F(Data, TheMainFileComesBackAtTheEndOfAReversibleBlock)
{
    EXPECT_EQ(run({named(160, "PEOPLE")}), 0);
    FVALREF before = DATAstateOf(*main).mainFile;
    DATAstateOf(*main).mainFile = FVALREF();
    // Both outcomes are needed: undoing must be able to restore no main file at all, as here, as
    // well as an earlier one, as in the run below.
    EXPECT_EQ(run({cmd(10), named(160, "PEOPLE"), cmd(11)}), 0);
    EXPECT_FALSE(DATAstateOf(*main).hasMainFile());  // put back to none
    EXPECT_EQ(run({named(160, "PEOPLE"), cmd(10), named(160, "PEOPLE"), cmd(11)}), 0);
    EXPECT_TRUE(DATAstateOf(*main).mainFile.equals(before, false));
}

TEST_F(Data, AFindInAReversibleBlockPutsTheRecordBack)
{
    EXPECT_EQ(run({named(160, "PEOPLE"), field(65, 1), field(65, 1)}), 0);
    EXPECT_EQ(currentId(), 20);
    // The kept walk stands on 20, so the step inside the block loads 30. At the end both the
    // position and the column values have to be those of 20 again.
    EXPECT_EQ(run({cmd(10), field(65, 1), note(), cmd(11)}), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{30}));
    EXPECT_EQ(currentId(), 20);
}

TEST_F(Data, SearchSettingsHoldNineLines)
{
    std::vector<L> lines;
    for (int i = 0; i < 9; ++i)
        lines.push_back(field(204, 1, 0x3));
    EXPECT_EQ(run(lines), 0);
    EXPECT_EQ(DATAstateOf(*main).search.lines.size(), 9u);
    EXPECT_EQ(DATAstateOf(*main).search.lines[0].options, 3);
    // The tenth line is refused with an error, although the nine were added by an earlier method:
    // the limit is on the kept settings, not on one method.
    EXPECT_EQ(run({field(204, 1)}), DATAerrTooManyLines);
    EXPECT_EQ(run({cmd(10), cmd(205), cmd(11)}), 0);
    EXPECT_EQ(DATAstateOf(*main).search.lines.size(), 9u);  // restored
    EXPECT_EQ(run({cmd(205)}), 0);
    EXPECT_TRUE(DATAstateOf(*main).search.lines.empty());
}

TEST_F(Data, ConnectedFilesAndTests)
{
    // The list is split at commas, and a space after the comma does no harm.
    EXPECT_EQ(run({named(160, "PEOPLE"), named(450, "PEOPLE, PEOPLE")}), 0);
    EXPECT_EQ(DATAstateOf(*main).connected.size(), 1u);  // a kind is not added twice
    // PEOPLE comes first and is known, yet the list ends up empty: one unknown name drops the
    // names before it and what was connected earlier.
    EXPECT_EQ(run({named(450, "PEOPLE,NOSUCH")}), DATAerrUnknownConnected);
    EXPECT_TRUE(DATAstateOf(*main).connected.empty());
    EXPECT_EQ(run({named(240, "NOSUCH")}), DATAerrUnknownStateFile);
    EXPECT_EQ(run({cmd(120), named(240, "PEOPLE")}), 0);
    EXPECT_EQ(main->record.flag, 0);  // no current record after a clear
    EXPECT_EQ(run({field(65, 1), {.command = 240}}), 0);
    EXPECT_EQ(main->record.flag, 1);
    // A variable that is not in a file gives the same error as a column without an index, such as
    // AMOUNT below.
    EXPECT_EQ(run({{.command = 242, .refKind = 100, .refNumber = 1}}), DATAerrNotIndexed);
    EXPECT_EQ(run({field(242, 3)}), DATAerrNotIndexed);
    EXPECT_EQ(run({named(123, "PEOPLE,NOSUCH")}), DATAerrUnknownClearFile);
}

TEST_F(Data, TheMainFileAndItsConnectedFilesInTurn)
{
    // A state of its own, apart from that of the context. The kinds 7 and 9 have no group here;
    // the function only goes through the references.
    DATAstate s;
    int position = 0;
    FVALREF f;
    EXPECT_FALSE(DATAnextFile(s, position, f)) << "no main file: nothing";
    s.mainFile = FVALREF(people, 0);
    s.connected = {FVALREF(7, 0), FVALREF(9, 0)};
    std::vector<int32_t> kinds;
    // position is the whole memory of the iteration: 0 starts with the main file, and DATAnextFile
    // moves it on.
    for (position = 0; DATAnextFile(s, position, f);)
        kinds.push_back(f.getKind());
    EXPECT_EQ(kinds, (std::vector<int32_t>{people, 7, 9}));
    EXPECT_FALSE(DATAnextFile(s, position, f)) << "the end stays the end";
}

TEST_F(Data, ConnectedFilesStayWithTheirFileWhileAnotherIsTheMainFile)
{
    DATAstate& s = DATAstateOf(*main);
    EXPECT_EQ(run({named(160, "PEOPLE"), named(450, "PEOPLE")}), 0);
    ASSERT_EQ(s.connected.size(), 1u);
    const FVALREF other(people + 1, 0);
    // The list of connected files is put aside with the file it belongs to, so that setting PEOPLE
    // again brings it back.
    DATAsetMainFile(s, other);
    EXPECT_TRUE(s.connected.empty()) << "the other file has none of its own";
    DATAsetMainFile(s, fileRef());
    EXPECT_EQ(s.connected.size(), 1u) << "back with the file";

    // Made the main file inside a reversible block and put back at the method's end.
    DATAsetMainFile(s, other);
    // Undoing must swap the lists together with the main file. If it put back only mainFile, the
    // list of PEOPLE would show under the other file and the check for empty below would fail.
    EXPECT_EQ(run({cmd(10), named(160, "PEOPLE"), cmd(11)}), 0);
    EXPECT_EQ(s.mainFile.getKind(), people + 1);
    EXPECT_TRUE(s.connected.empty());
    DATAsetMainFile(s, fileRef());
    EXPECT_EQ(s.connected.size(), 1u);

    // Dropped while it is the main file, it stays dropped.
    EXPECT_EQ(run({cmd(451)}), 0);
    DATAsetMainFile(s, other);
    DATAsetMainFile(s, fileRef());
    EXPECT_TRUE(s.connected.empty());
}

TEST_F(Data, ClearingAllFilesEmptiesTheMainFileAndIsUndoneAtTheEndOfAReversibleBlock)
{
    EXPECT_EQ(run({named(160, "PEOPLE"), field(65, 1)}), 0);
    EXPECT_EQ(currentId(), 10);
    // note() runs inside the block and must see the cleared ID; after the method the ID is 10
    // again. The run below clears without 10, and then the values stay away.
    EXPECT_EQ(run({cmd(10), cmd(121), note(), cmd(11)}), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{0})) << "empty while the method ran";
    EXPECT_EQ(currentId(), 10) << "the values come back with the method's end";
    EXPECT_EQ(run({cmd(121)}), 0);
    EXPECT_EQ(currentId(), 0);
    EXPECT_FALSE(CTXupdatePrepared(*main));
    // PEOPLE is still the main file from the first run, so 81 can prepare an insert that the next
    // method finds and 102 drops.
    EXPECT_EQ(run({cmd(81)}), 0);
    EXPECT_TRUE(CTXupdatePrepared(*main));
    EXPECT_EQ(run({cmd(102)}), 0);
    EXPECT_FALSE(CTXupdatePrepared(*main));
}

TEST_F(Data, ClosingTheVariablesOfAFileLetsGoOfItsDataFile)
{
    EXPECT_EQ(run({named(431, "NOSUCH")}), DATAerrUnknownVariableFile);
    EXPECT_EQ(group->dataFile, file);
    // Inside a reversible block the method's end binds the file class again.
    EXPECT_EQ(run({cmd(10), named(431, "PEOPLE"), note(), cmd(11)}), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(group->dataFile, file);
    EXPECT_EQ(run({named(431, "PEOPLE")}), 0);
    // Only the group has let go of the file. The fixture keeps its own pointer to the open data
    // file, through which TearDown closes it.
    EXPECT_EQ(group->dataFile, nullptr);
    EXPECT_EQ(run({named(160, "PEOPLE"), field(65, 1)}), DMerrBindingState) << "no record can be reached";
    EXPECT_EQ(main->record.flag, 0);
    // Opening needs a current data file to bind to; this thread has none.
    EXPECT_EQ(run({named(430, "PEOPLE")}), 0);
    EXPECT_EQ(main->record.flag, 0);
    EXPECT_EQ(group->dataFile, nullptr);
}

TEST_F(Data, AnSqlRequestsAnswerSetsTheFlagOrEndsTheMethod)
{
    const struct {
        int answer;
        int result;
        uint8_t flag;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {8120, 8120, 0}};
    for (const auto& c : cases) {
        sqlAnswer = c.answer;
        requests.clear();
        // 2 is neither of the expected values, so a 0 or 1 afterwards shows that the line itself
        // set the flag.
        main->record.flag = 2;
        EXPECT_EQ(run({{.command = 473, .calc = "20+22"}}), c.result) << c.answer;
        EXPECT_EQ(main->record.flag, c.flag) << c.answer;
        // The hook gets the result of the calculation: 20+22 arrives as the text 42.
        EXPECT_EQ(requests, (std::vector<std::string>{"42"})) << "sent evaluated";
    }
    // Changes a copy of the installed services, so that sqlRequest alone is missing. The method
    // then ends with an error of its own and the flag is 0.
    EXECservices without = EXECserviceTable();
    without.data.sqlRequest = nullptr;
    EXECsetServices(without);
    EXPECT_EQ(run({{.command = 473, .calc = "\"select 1\""}}), DATAerrNoSession);
    EXPECT_EQ(main->record.flag, 0);
}

// ---- the data-entry steps

class DataEntry : public Data {
protected:
    void SetUp() override
    {
        // The file and the base handlers come first; the handlers for 220 and 83 then log their
        // numbers, so a test can compare the steps in order without any window.
        Data::SetUp();
        entry = this;
        CMDsetHandler(220, [](seqnrec&, RECREF&, qcontext&) {
            entry->steps.push_back(220);
            return 0;
        });
        // Entering data sets the ID from the next value of the script.
        CMDsetHandler(83, [](seqnrec&, RECREF&, qcontext&) {
            entry->steps.push_back(83);
            // Each entering of data uses up one value. With {10, 70} the first entry gives 10 and
            // the next one, after the refusal, 70; an empty script gives 0.
            int32_t id = entry->typed.empty() ? 0 : entry->typed.front();
            if (!entry->typed.empty())
                entry->typed.erase(entry->typed.begin());
            fldval v;
            v.setLong(id);
            DMputFieldVal(entry->column(1), v);
            entry->main->record.flag = 1;  // the user confirmed
            return 0;
        });
    }
    // DATAENTRYcommand gives 0 also when the sequence is refused with a message, so tests tell the
    // cases apart by boxes and steps. dispatch() runs the queued steps to their end.
    void runEntry(int32_t command)
    {
        qcmdevent c(command);
        EXPECT_EQ(DATAENTRYcommand(c), 0);
        dispatch();
    }
    static DataEntry* entry;
    std::vector<int> steps;
    std::vector<int32_t> typed;
};
DataEntry* DataEntry::entry = nullptr;

TEST_F(DataEntry, WithoutAMainFileOnlyAMessage)
{
    runEntry(5006);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(steps.empty());
}

TEST_F(DataEntry, InsertRunsItsSteps)
{
    EXPECT_EQ(run({named(160, "PEOPLE")}), 0);
    typed = {60};
    runEntry(5006);
    // 220 runs before the entry and once more after the record is stored.
    EXPECT_EQ(steps, (std::vector<int>{220, 83, 220}));
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 20, 30, 60}));
    EXPECT_TRUE(DATAstateOf(*main).prepared.isNull());
    EXPECT_EQ(DATAstateOf(*main).waitForLocks, 0);  // put back
}

TEST_F(DataEntry, ARefusedWriteGoesBackToEnteringData)
{
    EXPECT_EQ(run({named(160, "PEOPLE")}), 0);
    typed = {10, 70};  // 10 is taken: the second try is stored
    runEntry(5006);
    // Only the entry is repeated: the second 83 follows the first directly, without another 220,
    // and the closing 220 comes once the write has succeeded.
    EXPECT_EQ(steps, (std::vector<int>{220, 83, 83, 220}));
    EXPECT_EQ(boxes.size(), 1u);  // the refusal was shown
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 20, 30, 70}));
}

TEST_F(DataEntry, EditNeedsACurrentRecordAndAWindow)
{
    // 120 clears the main file's columns and leaves no current record, so 5005 has nothing to
    // edit. 5006 needs no record, so its refusal below comes from the closed window.
    EXPECT_EQ(run({named(160, "PEOPLE"), cmd(120)}), 0);
    runEntry(5005);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(steps.empty());
    windowOpen = false;
    runEntry(5006);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(steps.empty());
}

TEST_F(DataEntry, NextAndPreviousRedrawAfterTheirStep)
{
    EXPECT_EQ(run({named(160, "PEOPLE")}), 0);
    runEntry(5002);
    EXPECT_EQ(currentId(), 10);
    runEntry(5002);
    EXPECT_EQ(currentId(), 20);
    runEntry(5003);
    EXPECT_EQ(currentId(), 10);
    // One 220 for each step and no 83: moving to another record does not enter data.
    EXPECT_EQ(steps, (std::vector<int>{220, 220, 220}));
}

TEST_F(Data, AReadOnlyMainFileIsNotPrepared)
{
    // The current record matters: without one, 80 would have nothing to prepare anyway and the
    // test would not show the effect of readOnly.
    ASSERT_EQ(run({named(160, "PEOPLE"), field(60, 1)}), 0);
    file->readOnly = true;
    for (uint16_t c : {80, 81, 82}) {
        EXPECT_EQ(run({cmd(c)}), DATAerrReadOnly) << c;
        EXPECT_TRUE(DATAstateOf(*main).prepared.isNull()) << c;
    }
    // The global override lets the prepare go on (the write is refused later).
    DATAsetPrepareOverride(true);
    EXPECT_EQ(run({cmd(80)}), 0);
    EXPECT_FALSE(DATAstateOf(*main).prepared.isNull());
    EXPECT_EQ(run({cmd(102)}), 0);
    // The override is not part of the context's state, which TearDown resets, so it has to be
    // switched off here or it would stay on for later tests.
    DATAsetPrepareOverride(false);
    file->readOnly = false;
    EXPECT_EQ(run({cmd(81), cmd(102)}), 0);
}

TEST_F(DataEntry, EditInsertAndDeleteNeedAFileClassOfADataFile)
{
    // A main file whose group has no data file: the sequences say so and run nothing (edit and
    // delete first find that there is no current record).
    ASSERT_EQ(run({named(160, "PEOPLE"), field(65, 1)}), 0);
    // Keeps the binding, because the test must put it back before storedIds() can read the records
    // again.
    void* bound = group->dataFile;
    group->dataFile = nullptr;
    struct Case {
        int32_t command;
        const char* message;
    } cases[] = {
        {5006, "The main file is not a file class of a data file"},
        {5007, "The main file is not a file class of a data file"},
        {5005, "The main file has no current record"},
        {5008, "The main file has no current record"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        runEntry(c.command);
        ASSERT_EQ(boxes.size(), 1u) << c.command;
        EXPECT_EQ(boxes[0], c.message) << c.command;
        EXPECT_TRUE(steps.empty()) << c.command;
    }
    // With the file bound again, the unchanged IDs show that none of the four refused sequences
    // wrote or deleted a record.
    group->dataFile = bound;
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 20, 30}));
}

// Stands for the find window's wait entry: records that it ran.
class findWait : public qevent {
public:
    // Holds a reference to the log, so the vector has to outlive the entry and its clones, which
    // write to the same one.
    explicit findWait(std::vector<int32_t>& log) : qevent(30), log_(log) {}
    qevent* clone() const override { return new findWait(log_); }
    void run() override
    {
        // Logs before dispose(), after which the entry must not be touched. -1 cannot be mistaken
        // for the number 5 that the method line records.
        log_.push_back(-1);
        dispose();
    }

private:
    std::vector<int32_t>& log_;
};

TEST_F(Data, PromptedFindWaitsForTheFindWindow)
{
    EXPECT_EQ(run({cmd(63)}), DATAerrNoFindWindow);  // no window layer
    std::vector<bool> waiting;                       // what each open answers for already
    int answer = 0;
    int opens = 0;
    // Plays the window layer: a non-zero answer is returned as the error before any wait is handed
    // over. Otherwise already takes the next value of waiting, or false once that is used up, and
    // a new wait entry is given out in both cases.
    services.fields.findWindow = [&](qevent*& wait, bool& already) {
        ++opens;
        if (answer)
            return answer;
        already = !waiting.empty() && waiting.front();
        if (!waiting.empty())
            waiting.erase(waiting.begin());
        wait = new findWait(recorded);
        return 0;
    };
    EXECsetServices(services);
    // The method ends with the hook's own error number, whatever it is, and not with one fixed
    // error of the command.
    for (int error : {DATAerrNoFindWindow, 1109}) {
        answer = error;
        EXPECT_EQ(run({cmd(63), {.command = 40, .number = 5}}), error);
    }
    answer = 0;
    recorded.clear();
    EXPECT_EQ(run({cmd(63), {.command = 40, .number = 5}}), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{-1, 5}));  // the method went on after the window
    // A find window already waiting: the line runs again after it.
    recorded.clear();
    opens = 0;
    waiting = {true, false};
    EXPECT_EQ(run({cmd(63), {.command = 40, .number = 5}}), 0);
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(recorded, (std::vector<int32_t>{-1, -1, 5}));
    qthreadContext worker;
    // This call is run directly and was put in no queue, so the test deletes it itself. On a
    // worker context the command is refused before it opens anything.
    methodcall* c = callOf({cmd(63)});
    EXPECT_EQ(c->run(worker, nullptr), ASSIGNerrMainOnly);
    delete c;
}

}  // namespace
