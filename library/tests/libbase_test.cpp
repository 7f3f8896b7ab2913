// The library object base: the registry, closing when idle, the start, the century base, the
// options, deferred opens and the server name.
#include <filesystem>
#include <fstream>

#include "core/appevent.h"
#include "core/file.h"
#include "core/queue.h"
#include "core/texts.h"
#include "library/errnums.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "values/fldval.h"

namespace fs = std::filesystem;

// Tests the state that libraries share in one process and the steps around opening them, from the
// registry to the end of start-up. The fixture replaces three library services, so a test sets the
// instance count through a member and reads back which start-up tasks were opened and how often
// access was asked for. Several tests change settings that outlive a single library, such as the
// program folder, an option or the main queue, and put them back before they end. Expected texts
// and file names are mostly loaded by their resource numbers.
class LibBase : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Starting from the current table keeps the entries that LibraryTest::SetUp left there;
        // only the three below change.
        LIBservices s = LIBserviceTable();
        s.instanceCount = [this](libfile&) { return instances; };
        s.askAccess = [this](libfile&) { accessAsked++; };
        s.openStartupTask = [this](libfile&, const strxxx& task, int, const unsigned char*, int32_t) {
            tasksOpened.push_back(textOf(task));
            return 0;
        };
        LIBsetServices(s);
    }
    int instances = 0;
    int accessAsked = 0;
    std::vector<std::string> tasksOpened;
};

TEST_F(LibBase, TheRegistryKnowsLiveLibrariesOnly)
{
    auto* l = new tqappfile;
    EXPECT_TRUE(libfile::isRegistered(l));
    bool found = false;
    for (libfile* o = libfile::firstObject(); o; o = o->nextObject())
        found = found || o == l;
    EXPECT_TRUE(found);
    delete l;
    // The pointer dangles here, so the answer must come from comparing addresses, not from reading
    // the object.
    EXPECT_FALSE(libfile::isRegistered(l));
    EXPECT_FALSE(libfile::isRegistered(nullptr));
}

TEST_F(LibBase, CloseWhenIdleWaitsForTheLastInstance)
{
    // Made with new because the library deletes it in the end; the test itself must not.
    auto* l = new tqappfile;
    instances = 1;
    EXPECT_FALSE(libfile::closeWhenIdle(l, true));
    EXPECT_TRUE(libfile::isRegistered(l));
    EXPECT_TRUE(l->closeWhenIdleFlag) << "flagged, and kept";
    instances = 0;
    libfile::beginGlobalClose();
    // No instance is left now, so the global close alone holds the library back. This call passes
    // false: the flag set by the first call is what gets it deleted later.
    EXPECT_FALSE(libfile::closeWhenIdle(l, false)) << "a global close defers it";
    EXPECT_TRUE(libfile::isRegistered(l));
    libfile::endGlobalClose();
    EXPECT_FALSE(libfile::isRegistered(l)) << "deleted when the global close ends";
    // Without the flag, having no instances is not enough to delete a library, so the test still
    // owns this one.
    auto* unflagged = new tqappfile;
    EXPECT_FALSE(libfile::closeWhenIdle(unflagged, false));
    delete unflagged;
}

TEST_F(LibBase, CenturyBase)
{
    tqappfile l;
    // Years 0 and -5 give the default 1980, while 1950 is kept as it is.
    for (auto [year, expected] : std::vector<std::pair<int, int>>{{0, 1980}, {-5, 1980}, {1950, 1950}}) {
        libfile::setCenturyBase(&l, year);
        EXPECT_EQ(libfile::centuryBase(&l), expected) << year;
    }
    EXPECT_EQ(libfile::centuryBase(nullptr), 1980);
}

TEST_F(LibBase, WeekSettings)
{
    tqappfile l;
    const int32_t values[3] = {4, 1, 7};
    libfile::setWeekSettings(&l, values);
    // Set after the three values, to show that the first day of the week leaves elements 0 and 2
    // at 4 and 7.
    libfile::setFirstDayOfWeek(&l, 2);
    int32_t back[3] = {};
    libfile::getWeekSettings(&l, back);
    EXPECT_EQ(back[0], 4);
    EXPECT_EQ(back[2], 7);
    EXPECT_EQ(libfile::firstDayOfWeek(&l), 2);
    libfile::getWeekSettings(nullptr, back);
    EXPECT_EQ(back[1], 0);
}

TEST_F(LibBase, StartOpensTheStartupTask)
{
    tqappfile* l = nullptr;
    LIBopenOptions create;
    create.create = true;
    ASSERT_EQ(APPopenLibrary(l, osText(path("s.lbs")), FILEfolder(), create), 0);
    str255 task;
    RESloadString(19246, task);
    libfile::start(l, true, 0, nullptr, 0);
    EXPECT_EQ(tasksOpened, std::vector<std::string>{textOf(task)});
    EXPECT_EQ(accessAsked, 0);

    // Without access the design environment is asked first, and nothing opens.
    tasksOpened.clear();
    l->accessLevel = -1;
    libfile::start(l, true, 0, nullptr, 0);
    EXPECT_TRUE(tasksOpened.empty());
    EXPECT_EQ(accessAsked, 1);

    // Without setting 36: no task, and no event while the access level is not negative.
    l->accessLevel = 0;
    // An empty value is written over setting 36, which a newly created library already fills, as
    // the first start shows.
    fldvalbuf none;
    none.setEmptyChar(0);
    ASSERT_EQ(l->writeLibraryColumn(36, none, true), 0);
    // The start without access left the count at 1.
    accessAsked = 0;
    libfile::start(l, true, 0, nullptr, 0);
    EXPECT_TRUE(tasksOpened.empty());
    EXPECT_EQ(accessAsked, 0);
}

TEST_F(LibBase, TheIconLibraryIsNamedBySetting47)
{
    tqappfile* a = nullptr;
    tqappfile* icons = nullptr;
    makeLibrary("a.lbs");
    makeLibrary("icons.lbs");
    ASSERT_EQ(APPopenLibrary(a, osText(path("a.lbs")), FILEfolder(), {}), 0);
    ASSERT_EQ(APPopenLibrary(icons, osText(path("icons.lbs")), FILEfolder(), {}), 0);
    EXPECT_EQ(libfile::iconLibrary(a), nullptr);
    fldvalbuf name;
    // The setting says ICONS and the file is icons.lbs: the match ignores case and needs no
    // extension.
    name.setChar(text("ICONS"), 0);
    ASSERT_EQ(a->writeLibraryColumn(47, name, true), 0);
    EXPECT_EQ(libfile::iconLibrary(a), nullptr) << "found once, at the start";
    libfile::start(a, false, 0, nullptr, 0);
    EXPECT_EQ(libfile::iconLibrary(a), icons);
}

TEST_F(LibBase, OptionsFollowTheirMarkerFiles)
{
    FILEsetProgramFolder(dir);
    str255 marker;
    RESloadString(22550, marker);
    // The temporary stream creates an empty file and closes it at the end of the statement, before
    // the option is read.
    std::ofstream(path(textOf(marker))) << "";
    // The value -1 leaves the option to its marker file; 0 then turns it off although the file is
    // still there.
    LIBsetOption(1, -1);
    EXPECT_TRUE(LIBoptionB());
    LIBsetOption(1, 0);
    EXPECT_FALSE(LIBoptionB()) << "an explicit value wins";
    // Puts the option back under its marker file, so the explicit 0 does not reach later tests.
    LIBsetOption(1, -1);
    FILEsetProgramFolder("");
}

TEST_F(LibBase, TheServerNameLine)
{
    FILEsetProgramFolder(dir);
    str255 file;
    RESloadString(20950, file);
    // The spaces before SERVER and after the name are not part of the name read back.
    std::ofstream(path(textOf(file))) << "# settings\n  SERVER=alpha.example \nother=1\n";
    str255 name;
    LIBserverName(name);
    EXPECT_EQ(textOf(name), "alpha.example");
    ASSERT_EQ(LIBsetServerName(osText("beta")), 0);
    LIBserverName(name);
    EXPECT_EQ(textOf(name), "beta");
    // Reads the file itself: the new name has to replace the old line, not be added beside it, and
    // leave the rest alone.
    std::ifstream in(path(textOf(file)));
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("other=1"), std::string::npos) << "other lines stay";
    EXPECT_EQ(all.find("alpha"), std::string::npos);
    FILEsetProgramFolder("");
}

TEST_F(LibBase, OpensWaitForTheEndOfStartUp)
{
    makeLibrary("later.lbs");
    makeLibrary("first.lbs");
    // The test depends on start-up being unfinished in this process. After APPstartupOpens an open
    // is no longer queued, as the last two lines show.
    ASSERT_FALSE(APPstartupFinished());
    APPopenLibraryLater(osText(path("first.lbs")), FILEfolder(), false, false, false, false);
    EXPECT_FALSE(APPlibIsOpen(APPlibFirst(true))) << "queued";
    // Must exist before APPstartupOpens runs, because the completion event is looked for in it
    // below.
    EVTcreateMainQueue();
    // The queued open goes first; the command line's library opens only when none waits.
    str255 commandLine = osText(path("later.lbs"));
    APPstartupOpens(nullptr, &commandLine);
    EXPECT_TRUE(APPstartupFinished());
    libfile* first = APPlibFirst(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(textOf(first->internalName), "first");
    // No second library follows, so later.lbs from the command line was not opened while first.lbs
    // was waiting.
    EXPECT_EQ(first->next, nullptr);
    // The start-up is complete once what it opened has started: event 50 waits behind the queue.
    qevent* last = EVTmainQueue()->head();
    // Walks to the tail, since the completion event must be the last one, not merely present.
    while (last && last->next)
        last = last->next;
    ASSERT_NE(last, nullptr);
    // The cast below is valid only for this kind of event, so a mismatch has to stop the test
    // here.
    ASSERT_EQ(last->kind, EVTkindAppEvent);
    EXPECT_EQ(static_cast<qappevent*>(last)->code, APPEVstartUpComplete);
    EVTdeleteMainQueue();
    APPopenLibraryLater(osText(path("later.lbs")), FILEfolder(), false, false, false, false);
    EXPECT_EQ(textOf(APPlibFirst(true)->internalName), "later") << "opened at once";
}
