// Per-thread slots, context switches and the per-context record.
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "core/thread.h"
#include "core/threadrec.h"

namespace {

// Two fake execution contexts with their records.
class PerThread : public ::testing::Test {
protected:
    // Only the addresses of these integers matter: they give each fake context and method context
    // a distinct identity to compare.
    int mainStorage = 0, workerStorage = 0;
    qcontext* mainCtx = reinterpret_cast<qcontext*>(&mainStorage);
    qcontext* workerCtx = reinterpret_cast<qcontext*>(&workerStorage);
    int mainMethod = 0, workerMethod = 0;
    qthreadrec* mainRec = nullptr;
    qthreadrec* workerRec = nullptr;

    void SetUp() override
    {
        // Begins with empty services, so nothing that an earlier test installed can answer during
        // this one.
        SVCsetServices({});
        setKernelServices(&SVCservices::threads, {.mainContext = [this] { return mainCtx; }});
        // Reads mainRec and workerRec through this on each call. A test can therefore create
        // workerRec later, and a context switch will find it without new services being installed.
        setKernelServices(&SVCservices::exec, {.recordsOf = [this](qcontext* c, void*& m, qthreadrec*& r) {
            m = c == mainCtx ? static_cast<void*>(&mainMethod) : &workerMethod;
            r = c == mainCtx ? mainRec : workerRec;
        }});
        mainRec = new qthreadrec(mainCtx, nullptr);
        THRVsetSlots(&mainMethod, mainRec, mainCtx);
    }
    void TearDown() override
    {
        // The slots are emptied before the records are deleted, so this thread keeps no pointer to
        // freed memory. The services go last because deleting a record can call one, as the print
        // settings test shows.
        THRVsetSlots(nullptr, nullptr, nullptr);
        delete workerRec;
        delete mainRec;
        SVCsetServices({});
        setKernelServices(&SVCservices::threads, {});
    }
};

TEST_F(PerThread, ASwitchWritesAllThreeSlotsAndRestoresThem)
{
    workerRec = new qthreadrec(workerCtx, mainRec);
    {
        // The constructor gets the worker's method context and record from recordsOf and writes
        // them to the slots with the context. The destructor puts the former three values back.
        qcontextSwitch sw(workerCtx);
        EXPECT_EQ(THRVcontext(), workerCtx);
        EXPECT_EQ(THRVrecord(), workerRec);
        EXPECT_EQ(THRVmethodContext(), &workerMethod);
        {
            // Switches nest: leaving this one must return to the worker's slots, not to those the
            // test began with.
            qcontextSwitch back(mainCtx);
            EXPECT_EQ(THRVrecord(), mainRec);
        }
        EXPECT_EQ(THRVrecord(), workerRec);
    }
    EXPECT_EQ(THRVcontext(), mainCtx);
    EXPECT_EQ(THRVrecord(), mainRec);
    EXPECT_EQ(THRVmethodContext(), &mainMethod);

    // Slots belong to their thread.
    qthreadrec* seen = mainRec;
    // A new thread begins with empty slots. The variable starts as mainRec, so a null afterwards
    // proves that the thread really wrote it. Joining at once makes the read that follows free of
    // a race.
    std::thread([&] { seen = THRVrecord(); }).join();
    EXPECT_EQ(seen, nullptr);
}

TEST_F(PerThread, AWorkerRecordStartsFromTheMainRecord)
{
    int file = 0;
    // Set before the worker record is built, because the copy is made in its constructor.
    // options[1] is left alone and shows the default of 1.
    mainRec->options[0] = 0;  // changed by the user on the main context
    mainRec->currentDataFile = &file;
    mainRec->flag = 1;
    workerRec = new qthreadrec(workerCtx, mainRec);
    EXPECT_EQ(workerRec->options[0], 0);
    EXPECT_EQ(workerRec->options[1], 1);
    EXPECT_EQ(workerRec->currentDataFile, &file);
    EXPECT_EQ(workerRec->flag, 0) << "only the option bytes and the data file are copied";
    EXPECT_EQ(workerRec->owner, workerCtx);
}

TEST_F(PerThread, RecordsOwnTheirPrintSettingsAndStartOnTheDefaultTask)
{
    int task = 0;
    std::vector<void*> destroyed;
    // These services are installed before the record is created, since its constructor asks them
    // for the settings and for the default task.
    setKernelServices(&SVCservices::print, {.createSettings = [] { return static_cast<void*>(new int(5)); },
                                            .destroySettings =
                                                [&](void* p) {
                                                    destroyed.push_back(p);
                                                    delete static_cast<int*>(p);
                                                }});
    setKernelServices(&SVCservices::exec, {.defaultTask = [&] { return static_cast<void*>(&task); }});
    auto* rec = new qthreadrec(workerCtx, nullptr);
    ASSERT_NE(rec->printSettings, nullptr);
    EXPECT_EQ(rec->currentTask, &task);
    // Kept aside because rec cannot be read once it is deleted.
    void* settings = rec->printSettings;
    // Deleted here rather than in TearDown, because the destroy function writes to the local
    // vector.
    delete rec;
    EXPECT_EQ(destroyed, std::vector<void*>{settings});
}

// A data manager with a set of open files, a main file binding and a log of what it was told.
struct FakeData {
    // Files that isOpenFile accepts. Their order matters too, as otherOpenDataFile returns the
    // first one that differs from its argument.
    std::vector<void*> open;
    std::map<qthreadrec*, void*> boundMain;
    std::vector<std::string> log;

    // The functions capture this, so the object must stay alive and in place for as long as the
    // services can be called.
    SVCdata services()
    {
        return {.isOpenFile = [this](void* f) { return std::find(open.begin(), open.end(), f) != open.end(); },
                .dataFileChanged =
                    [this](void* lib, void*, void*, bool notify) {
                        // The library pointer must lead to an int, whose value names the library
                        // in the log: lib1 with notification gives "changed 1 notify".
                        log.push_back("changed " + std::to_string(*static_cast<int*>(lib)) + (notify ? " notify" : ""));
                    },
                .otherOpenDataFile = [this](void* ex) -> void* {
                    // With {a, b} open and b excluded this finds a; with only a open and a
                    // excluded it finds nothing.
                    for (void* f : open)
                        if (f != ex)
                            return f;
                    return nullptr;
                },
                .dataFileName = [](void*, strxxx& name) { name.set("DATA.DF1", STRtagNeutral); },
                .mainFileDataFile = [this](qthreadrec* r) -> void* {
                    // Uses find so that a query adds no entry. A record without an entry and one
                    // bound to null both answer null.
                    auto it = boundMain.find(r);
                    return it == boundMain.end() ? nullptr : it->second;
                },
                .bindMainFile = [this](qthreadrec* r, void* f) { boundMain[r] = f; }};
    }
};

TEST_F(PerThread, CurrentDataFileFollowsOpensAndCloses)
{
    int a = 0, b = 0, gone = 0, lib1 = 1, lib2 = 2;
    FakeData data;
    // The variable gone is left out on purpose, so isOpenFile refuses it later.
    data.open = {&a, &b};
    setKernelServices(&SVCservices::data, data.services());
    std::vector<std::string> ide;
    std::vector<void*> browser;
    // Two open libraries, so one change of the current file has to produce two log entries, in
    // this order.
    setKernelServices(&SVCservices::library,
                      {.openLibraries =
                           [&] {
                               return std::vector<void*>{&lib1, &lib2};
                           },
                       .sendIdeEvent =
                           [&](const char* n, const strxxx& v) {
                               // The value is built from its length, and the expected text is the
                               // event name, a blank and the file name.
                               ide.push_back(std::string(n) + " " +
                                             std::string(reinterpret_cast<const char*>(v.chars()), size_t(v.length())));
                           }});
    setKernelServices(&SVCservices::debugger, {.showDataFile = [&](void* f) { browser.push_back(f); }});

    // On the main context a change reaches three places: each open library through
    // dataFileChanged, the design environment and the browser.
    THRVsetCurrentDataFile(mainRec, &a, true);
    EXPECT_EQ(mainRec->currentDataFile, &a);
    EXPECT_EQ(data.log, (std::vector<std::string>{"changed 1 notify", "changed 2 notify"}));
    EXPECT_EQ(ide, std::vector<std::string>{"$v4_curdatafile DATA.DF1"});
    EXPECT_EQ(browser, std::vector<void*>{&a});

    THRVsetCurrentDataFile(mainRec, &gone, false);  // no longer open: ignored
    EXPECT_EQ(mainRec->currentDataFile, &a);

    data.boundMain[mainRec] = &a;
    // The main file was bound to a, so its binding follows the current file to b. A record with no
    // binding is a different case and is not bound by the call above.
    THRVsetCurrentDataFile(mainRec, &b, false);
    EXPECT_EQ(data.boundMain[mainRec], &b) << "a bound main file moves to the new current file";

    // Closing the current file while another is open makes that one current.
    THRVdataFileClosed(mainRec, &b);
    EXPECT_EQ(data.boundMain[mainRec], nullptr) << "the binding to the closed file is dropped";
    // a becomes current, yet the main file stays unbound: the binding to b was dropped and is not
    // moved to the new current file.
    EXPECT_EQ(mainRec->currentDataFile, &a);
    // Closing the only one leaves none current.
    data.open = {&a};
    THRVdataFileClosed(mainRec, &a);
    EXPECT_EQ(mainRec->currentDataFile, nullptr);
    EXPECT_EQ(data.boundMain[mainRec], nullptr);

    // A worker context tells neither the design environment nor the browser.
    ide.clear();
    browser.clear();
    data.open = {&a};
    workerRec = new qthreadrec(workerCtx, nullptr);
    THRVsetCurrentDataFile(workerRec, &a, false);
    EXPECT_EQ(workerRec->currentDataFile, &a);
    EXPECT_TRUE(ide.empty());
    EXPECT_TRUE(browser.empty());
}

TEST_F(PerThread, ClassesOfAClosingLibraryAreForgotten)
{
    int lib = 0, other = 0;
    std::vector<void*> freedSearches, freedFormats;
    std::vector<void*> listForgotten;
    // The fake format is the library pointer itself, so the checks can tell which library a built
    // or freed format belongs to.
    setKernelServices(&SVCservices::data,
                      {.forgetListOf = [&](qthreadrec*, void* l) { listForgotten.push_back(l); },
                       .freeSearch = [&](void* s) { freedSearches.push_back(s); },
                       .buildReportFormat = [](const THRVclassRef& r) { return static_cast<void*>(r.library); },
                       .freeReportFormat = [&](void* f) { freedFormats.push_back(f); }});
    // Setting a report class builds its format at once, through buildReportFormat.
    THRVsetReportClass(mainRec, {&lib, 3});
    EXPECT_EQ(mainRec->reportFormat, &lib);
    THRVsetSearchClass(mainRec, {&other, 4});
    int search = 0;
    // Stored directly, to show that the compiled search is freed together with its class and not
    // before.
    mainRec->compiledSearch = &search;

    // Closing lib clears the report class, frees its format and forgets the list for that library.
    // The search class names another library and keeps its compiled search.
    THRVinstanceClosed(mainRec, &lib);
    EXPECT_TRUE(mainRec->reportClass.isNull());
    EXPECT_EQ(mainRec->reportFormat, nullptr);
    EXPECT_EQ(freedFormats, std::vector<void*>{&lib});
    EXPECT_EQ(mainRec->searchClass.library, &other) << "a class of another library stays";
    EXPECT_EQ(listForgotten, std::vector<void*>{&lib});

    // Now the search class matches the closing library, so it is cleared and its compiled search
    // is freed exactly once.
    THRVinstanceClosed(mainRec, &other);
    EXPECT_TRUE(mainRec->searchClass.isNull());
    EXPECT_EQ(freedSearches, std::vector<void*>{&search});
}

TEST_F(PerThread, DataWorkEndsUnderTheOwnersContext)
{
    std::vector<std::pair<void*, int>> ended;
    setKernelServices(&SVCservices::data, {.endWork = [&](void* m, uint8_t option) { ended.emplace_back(m, option); }});
    workerRec = new qthreadrec(workerCtx, nullptr);
    // Differs from the default of 1, so the 0 that reaches endWork must have come from this
    // record.
    workerRec->options[1] = 0;
    workerRec->workCounter = 7;
    // The slots hold the main context at this moment. The call has to switch to the record's
    // owner, which is why endWork receives the worker's method context, and then switch back, as
    // the last check on THRVrecord() shows.
    THRVendDataWork(workerRec);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], std::make_pair(static_cast<void*>(&workerMethod), 0));
    EXPECT_EQ(workerRec->workCounter, 0u);
    EXPECT_EQ(THRVrecord(), mainRec);

    // The data services installed here have no mainFileDataFile function, which counts as having
    // no main file.
    THRVmainFileAnswers none = THRVmainFileQueries(mainRec);
    EXPECT_FALSE(none.set || none.countIsZero || none.recordState) << "no main file";
}

TEST_F(PerThread, TheMainFileQueriesAskTheDataLayerOnlyWhenAMainFileIsBound)
{
    // Captured by reference, so one set of services can go from unbound to bound during the test.
    void* bound = nullptr;
    // The last two functions would answer true and 3 at any time. Empty answers in the unbound
    // case therefore show that the binding decides first.
    setKernelServices(&SVCservices::data, {.mainFileDataFile = [&](qthreadrec*) { return bound; },
                                           .mainFileCountIsZero = [](qthreadrec*) { return true; },
                                           .mainFileRecordState = [](qthreadrec*) { return uint8_t(3); }});
    THRVmainFileAnswers a = THRVmainFileQueries(mainRec);
    EXPECT_FALSE(a.set || a.countIsZero || a.recordState) << "not bound";
    int file = 0;
    bound = &file;
    a = THRVmainFileQueries(mainRec);
    EXPECT_TRUE(a.set);
    EXPECT_TRUE(a.countIsZero);
    EXPECT_EQ(a.recordState, 3);
    EXPECT_FALSE(THRVmainFileQueries(nullptr).set);
}

TEST_F(PerThread, ErrorsOnAWorkerThreadStayOnItsRecord)
{
    THRenableLock(THRlockSwitch::pool);
    workerRec = new qthreadrec(workerCtx, nullptr);
    std::thread([&] {
        // Slots belong to a thread, so they must be set inside the new one; without this the error
        // would have no worker record to go to.
        THRVsetSlots(&workerMethod, workerRec, workerCtx);
        str80 t("worker", STRtagNeutral);
        RTsetErrCode(5, &t);
    }).join();
    // Read only after the join, so the worker's write to its record is complete and visible here.
    EXPECT_EQ(workerRec->errorCode, 5);
    EXPECT_EQ(mainRec->errorCode, 0);
    // Undoes the enable above, since the switch is process-wide and other tests expect the lock to
    // be off.
    THRdisableLock(THRlockSwitch::pool);
}

}  // namespace
