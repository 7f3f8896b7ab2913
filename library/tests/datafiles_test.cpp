// The application's data files: internal names, re-opening, the restriction, the first data file
// remembered in every library, the events of the first open and the last close, closing with the
// others, renaming, and the default data file of a library.
#include <filesystem>

#include "core/config.h"
#include "core/file.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/threadctx.h"
#include "library/datafiles.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "rows/crb.h"
#include "values/fldval.h"

// Every test runs against a started data manager, with files placed through path() in the test's
// folder and a thread record that belongs to the fixture. The helpers open files and libraries
// through the module under test. The tests then check what that did to the open references, the
// logged events, the thread's current data file and column 1 of the libraries.
class DataFiles : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A failure here is fatal to SetUp, so the test body is skipped, but TearDown still runs.
        ASSERT_EQ(DMstart(), 0);
        // The thread's record keeps its current data file.
        THRVsetSlots(nullptr, &record, nullptr);
    }
    void TearDown() override
    {
        // Null with false closes every open data file, listed or not. It comes while the manager
        // still runs and the thread record is still in its slot.
        APPcloseDataFile(nullptr, false);
        // The restriction is state of the module, not of the fixture. A test that stops early with
        // it set would otherwise make the opens of later tests fail.
        APPsetDataFilesRestricted(false);
        // The libraries' files go with the data manager: they close first.
        APPcloseAllLibraries(true, true);
        // The slot holds the address of a fixture member, which is gone once the test object is
        // destroyed.
        THRVsetSlots(nullptr, nullptr, nullptr);
        DMstop();
        LibraryTest::TearDown();
    }
    // Opens (creating when asked) a data file of the test's folder: 0 or the error.
    int open(DMfileRef*& out, const std::string& name, bool create = true, const char* internal = nullptr,
             bool readOnly = false)
    {
        APPdataFileArgs args;
        args.create = create;
        args.readOnly = readOnly;
        // Without an internal name the module derives one from the file name. The arguments keep
        // only the address of this text, so it must live until the open has returned.
        str255 given = text(internal ? internal : "");
        args.internalName = &given;
        return APPopenDataFile(out, osText(path(name)), FILEfolder(), args);
    }
    qthreadrec record{nullptr, nullptr};
    static std::string internalName(DMfileRef* f) { return textOf(f->text1); }
    int openCount()
    {
        // Null starts the walk, and each call moves f on to the next open file until the call
        // returns false.
        int n = 0;
        for (DMfileRef* f = nullptr; APPnextDataFile(f);)
            ++n;
        return n;
    }
    tqappfile* openLibrary(const std::string& name)
    {
        // The application keeps the library open after this returns, and TearDown closes it with
        // all the others, so callers do not close it. A function with a result cannot use ASSERT,
        // so callers check the pointer for null themselves.
        makeLibrary(name);
        tqappfile* out = nullptr;
        LIBopenOptions o;
        EXPECT_EQ(APPopenLibrary(out, osText(path(name)), FILEfolder(), o), 0);
        return out;
    }
    static std::string slot1(tqappfile* library)
    {
        // A column that holds no character value gives an empty text, which the read-only test
        // takes as nothing remembered.
        fldvalbuf v;
        library->readLibraryColumn(1, v);
        str255 s;
        if (v.type() == fftChar)
            v.getChar(s);
        return textOf(s);
    }
    // Slot 1 made to hold a name, as a library that remembered one has it.
    static void remember(tqappfile* library, const std::string& name)
    {
        // The column is changed in the record of class 256, the class is marked changed and
        // written back, and the release then balances getClassRecord. A failed ASSERT leaves only
        // this helper, not the test that called it.
        crb* record = nullptr;
        ASSERT_EQ(library->getClassRecord(256, record, false), 0);
        record->getFieldVal(1, true)->setChar(text(name), 0);
        library->setClassChanged(256, true);
        library->writeBackClass(256, nullptr);
        library->releaseClassRecord(256);
    }
};

// The files stay open through the whole loop, so each derived name is checked against those before
// it. CUST.DF1 must therefore come before other/CUST.DF1 for the second to become CUST1.
TEST_F(DataFiles, InternalNamesAreDerivedAndUnique)
{
    // A second folder lets two files share the name CUST.DF1 without being the same file.
    std::filesystem::create_directory(path("other"));
    struct nameCase {
        const char* file;
        const char* internal;
    };
    // In the fourth case the last dot starts the extension, leaving a.b(c)$. The dot, both
    // brackets and the dollar sign each become one underscore, which gives a_b_c__ with two at the
    // end.
    const nameCase cases[] = {
        {"CUST.DF1", "CUST"},          // the extension goes
        {"other/CUST.DF1", "CUST1"},   // a clash counts up
        {"hub:ORDERS.DF1", "ORDERS"},  // the part after the last ":"
        {"a.b(c)$.DF1", "a_b_c__"},    // signs the notation reads become "_"
        {"2024.DF1", "_2024"},         // a leading digit gets "_"
    };
    for (const nameCase& c : cases) {
        DMfileRef* f = nullptr;
        ASSERT_EQ(open(f, c.file), 0) << c.file;
        EXPECT_EQ(internalName(f), c.internal) << c.file;
        EXPECT_EQ(APPfindDataFile(text(c.internal)), f);
    }
    EXPECT_NE(APPfindDataFile(text("cust1")), nullptr) << "names compare without case";
    EXPECT_EQ(APPfindDataFile(text("")), nullptr);
}

// An interactive open from the design environment puts the file's path and internal name at the
// top of the recently opened data files; an open by a method does not.
TEST_F(DataFiles, AnInteractiveOpenGoesToTheTopOfTheRecentDataFiles)
{
    FILEsetProgramFolder(dir);
    ASSERT_EQ(CFGload(), 0);
    auto recent = [](int i) { return recentEntry(17, 1050, 1070, i); };
    // This stays on for both opens below. The second differs in not being interactive and is not
    // listed, so the design task alone is not enough.
    designTaskOn = true;
    APPdataFileArgs args;
    args.create = true;
    args.interactive = true;
    DMfileRef* f = nullptr;
    ASSERT_EQ(APPopenDataFile(f, osText(path("shown.df1")), FILEfolder(), args), 0);
    str255 full;
    // The expected entry uses the path as the data manager reports it for the open reference, not
    // the one passed in.
    DMfileText(f, full, true);
    EXPECT_EQ(recent(0), textOf(full) + "=shown");
    DMfileRef* g = nullptr;
    ASSERT_EQ(open(g, "quiet.df1"), 0);
    EXPECT_EQ(recent(0), textOf(full) + "=shown");
    // An entry with nothing on either side of the equals sign is a free place, so the second open
    // pushed nothing down.
    EXPECT_EQ(recent(1), "=");
    CFGclose();
    FILEsetProgramFolder("");
}

// The refusal compares without case, so main clashes with MAIN. A derived name would be counted up
// instead, but a given one is never altered.
TEST_F(DataFiles, AGivenNameInUseIsRefused)
{
    DMfileRef* first = nullptr;
    ASSERT_EQ(open(first, "A.DF1", true, "MAIN"), 0);
    DMfileRef* second = nullptr;
    EXPECT_EQ(open(second, "B.DF1", true, "main"), APPerrDataFileNameInUse);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(openCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(path("B.DF1"))) << "refused before anything was made";
}

TEST_F(DataFiles, ANameThatCannotBeMadeUniqueFails)
{
    str255 out;
    int asked = 0;
    // The callback reports every name as taken and counts the questions. The bare X is asked
    // first, then the counted names X1 to X99, which makes 100 before the function gives up.
    EXPECT_FALSE(LIBmakeInternalName(
        text(""), text("X.DF1"),
        [&asked](const strxxx&) {
            ++asked;
            return true;
        },
        out));
    EXPECT_EQ(asked, 100) << "the first try and 99 counted names";
}

TEST_F(DataFiles, OpeningTheSameFileAgainClosesItFirst)
{
    DMfileRef* first = nullptr;
    ASSERT_EQ(open(first, "SAME.DF1"), 0);
    // The id is taken while the reference is alive, because first must not be used after the
    // second open has closed it.
    const uint32_t firstId = DMfileRefId(first);
    DMfileRef* second = nullptr;
    // Creating is off, as the first open already made the file. Had the old reference kept its
    // name, the new one would have been SAME1.
    ASSERT_EQ(open(second, "SAME.DF1", false), 0);
    EXPECT_EQ(openCount(), 1);
    EXPECT_TRUE(DMisOpenFile(second));
    EXPECT_EQ(internalName(second), "SAME") << "the name is free again";
    // The new reference may live where the first one did: its id tells them apart.
    EXPECT_EQ(DMfileRefOfId(firstId), nullptr) << "the first reference is gone";
    EXPECT_EQ(DMfileRefOfId(DMfileRefId(second)), second);
}

TEST_F(DataFiles, AMissingFileIsAnErrorWithItsText)
{
    DMfileRef* f = nullptr;
    EXPECT_NE(open(f, "NONE.DF1", false), 0);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(openCount(), 0);
    EXPECT_FALSE(APPdataFileOpened());
}

TEST_F(DataFiles, TheRestrictionRefusesOtherTasks)
{
    APPsetDataFilesRestricted(true);
    DMfileRef* f = nullptr;
    // The refusal comes before the file is made, and the same name opens normally once the
    // restriction is lifted.
    EXPECT_EQ(open(f, "R.DF1"), APPerrDataFilesRestricted);
    EXPECT_FALSE(std::filesystem::exists(path("R.DF1")));
    APPsetDataFilesRestricted(false);
    EXPECT_EQ(open(f, "R.DF1"), 0);
}

// Both libraries must be open before the data file, since the path is written into the libraries
// open at that moment.
TEST_F(DataFiles, TheFirstDataFileIsRememberedInEveryLibrary)
{
    tqappfile* one = openLibrary("ONE.LBS");
    tqappfile* two = openLibrary("TWO.LBS");
    ASSERT_TRUE(one && two);
    // Anything logged while the libraries opened is dropped, so the exact comparisons below see
    // only data file events.
    events.clear();
    DMfileRef* first = nullptr;
    ASSERT_EQ(open(first, "FIRST.DF1"), 0);
    EXPECT_EQ(events, std::vector<int>{APPeventDataFileOpened});
    std::string expected = path("FIRST.DF1");
    EXPECT_EQ(slot1(one), expected);
    EXPECT_EQ(slot1(two), expected);
    DMfileRef* second = nullptr;
    ASSERT_EQ(open(second, "SECOND.DF1"), 0);
    EXPECT_EQ(slot1(one), expected) << "only the first one";
    EXPECT_EQ(events.size(), 1u);

    APPcloseDataFile(second, false);
    EXPECT_EQ(events.size(), 1u) << "another data file is still current";
    // With the second file closed, the thread's record points at the one still open, and the
    // closed event waits for the last file.
    EXPECT_EQ(record.currentDataFile, first);
    APPcloseDataFile(first, false);
    EXPECT_EQ(events, (std::vector<int>{APPeventDataFileOpened, APPeventDataFileClosed}));
    EXPECT_FALSE(APPdataFileOpened());
}

// The file is made by the data manager directly because creating it through open() would already
// have put its path in column 1.
TEST_F(DataFiles, AReadOnlyFirstDataFileIsNotRemembered)
{
    tqappfile* one = openLibrary("ONE.LBS");
    ASSERT_NE(one, nullptr);
    // Made and opened once by the data manager alone: nothing of this module has seen it.
    ASSERT_EQ(DMcreateDataFile(osText(path("RO.DF1")), FILEfolder(), true, false, nullptr), 0);
    DMfileRef* f = nullptr;
    ASSERT_EQ(DMopenDataFile(f, osText(path("RO.DF1")), FILEfolder(), false, false, 0), 0);
    DMcloseDataFile(f);
    ASSERT_EQ(open(f, "RO.DF1", false, nullptr, true), 0);
    EXPECT_TRUE(DMisFileReadOnly(f));
    EXPECT_EQ(slot1(one), "");
}

TEST_F(DataFiles, ClosingAllLeavesUnflaggedFilesWhenAsked)
{
    DMfileRef* a = nullptr;
    DMfileRef* b = nullptr;
    ASSERT_EQ(open(a, "A.DF1"), 0);
    ASSERT_EQ(open(b, "B.DF1"), 0);
    const uint32_t bId = DMfileRefId(b);
    // Only a loses its flag. The close of all files with true then takes b and leaves a, and even
    // a close that names a leaves it open.
    DMsetFileListed(a, false);
    APPcloseDataFile(nullptr, true);
    EXPECT_TRUE(DMisOpenFile(a));
    EXPECT_EQ(DMfileRefOfId(bId), nullptr);
    APPcloseDataFile(a, true);
    EXPECT_TRUE(DMisOpenFile(a)) << "one file, only if flagged";
    APPcloseDataFile(nullptr, false);
    EXPECT_EQ(openCount(), 0);
}

// The first file was opened without changing its flag, so it counts as listed and closes when the
// second opens with closeOthers.
TEST_F(DataFiles, CloseOthersClosesTheFlaggedOnes)
{
    DMfileRef* a = nullptr;
    ASSERT_EQ(open(a, "A.DF1"), 0);
    const uint32_t aId = DMfileRefId(a);
    APPdataFileArgs args;
    args.create = true;
    args.closeOthers = true;
    DMfileRef* b = nullptr;
    ASSERT_EQ(APPopenDataFile(b, osText(path("B.DF1")), FILEfolder(), args), 0);
    EXPECT_EQ(DMfileRefOfId(aId), nullptr);
    EXPECT_EQ(openCount(), 1);
}

TEST_F(DataFiles, RenamingKeepsNamesUnique)
{
    DMfileRef* a = nullptr;
    DMfileRef* b = nullptr;
    ASSERT_EQ(open(a, "A.DF1"), 0);
    ASSERT_EQ(open(b, "B.DF1"), 0);
    // Starting from true shows that the call itself writes false when the new name differs from
    // the old only in case.
    bool changed = true;
    EXPECT_EQ(APPrenameDataFile(a, text("a"), changed), 0);
    EXPECT_FALSE(changed) << "its own name";
    EXPECT_EQ(APPrenameDataFile(a, text("B"), changed), APPerrDataFileNameInUse);
    EXPECT_FALSE(changed);
    EXPECT_EQ(APPrenameDataFile(a, text("MAIN"), changed), 0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(APPfindDataFile(text("main")), a);
}

TEST_F(DataFiles, TheDefaultDataFileLivesBesideTheLibrary)
{
    tqappfile* lib = openLibrary("APP.LBS");
    ASSERT_NE(lib, nullptr);
    // With nothing remembered, the file takes the library's name with another extension: APP.LBS
    // gives APP.QD1, whose internal name is APP.
    EXPECT_EQ(APPopenDefaultDataFile(lib), 0);
    EXPECT_TRUE(std::filesystem::exists(path("APP.QD1"))) << "made beside the library";
    DMfileRef* f = APPfindDataFile(text("APP"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(slot1(lib), path("APP.QD1")) << "and remembered";
    APPcloseDataFile(nullptr, false);
    // A remembered bare name is a file beside the library too.
    remember(lib, "DATA.DF1");
    // Null falls back to a library that is already open, here the only one. With none open the
    // same call gives APPerrNoLibrary.
    EXPECT_EQ(APPopenDefaultDataFile(nullptr), 0);
    EXPECT_TRUE(std::filesystem::exists(path("DATA.DF1")));
}

TEST_F(DataFiles, ALibraryNeverMakesADataFileElsewhere)
{
    tqappfile* lib = openLibrary("APP.LBS");
    ASSERT_NE(lib, nullptr);
    std::filesystem::create_directory(path("far"));
    remember(lib, path("far/PLANTED.DF1"));
    std::vector<int> queued;
    std::string prompted;
    // The table is copied and only three entries replaced, so the other services keep working as
    // they were.
    LIBservices s = LIBserviceTable();
    s.queueAppCommand = [&queued](int command) { queued.push_back(command); };
    s.promptDataFile = [&prompted](const strxxx& name) {
        prompted = textOf(name);
        // A result other than 0 means the prompt failed, which is what leads to the flush of the
        // queues checked below.
        return 1;
    };
    bool flushed = false;
    s.flushAppQueues = [&flushed] { flushed = true; };
    LIBsetServices(std::move(s));
    EXPECT_NE(APPopenDefaultDataFile(lib), 0);
    EXPECT_FALSE(std::filesystem::exists(path("far/PLANTED.DF1"))) << "not created outside the library's folder";
    EXPECT_EQ(queued, std::vector<int>{3});
    EXPECT_EQ(prompted, path("far/PLANTED.DF1"));
    EXPECT_TRUE(flushed) << "the prompt failed too";

    // An existing file there opens.
    DMcreateDataFile(osText(path("far/PLANTED.DF1")), FILEfolder(), true, false, nullptr);
    // Only creating is limited to the library's folder, so the same remembered path opens once the
    // file exists.
    EXPECT_EQ(APPopenDefaultDataFile(lib), 0);
    // Relative steps back out of the folder are no way around it.
    APPcloseDataFile(nullptr, false);
    // The first step back leads from far to the test's folder and the second to its parent. The
    // path begins with the library's folder as text but ends outside it.
    remember(lib, path("far/../../ESCAPED.DF1"));
    EXPECT_NE(APPopenDefaultDataFile(lib), 0);
    EXPECT_FALSE(std::filesystem::exists(path("../ESCAPED.DF1")));
}

TEST_F(DataFiles, NoLibraryNoDefaultDataFile) { EXPECT_EQ(APPopenDefaultDataFile(nullptr), APPerrNoLibrary); }
