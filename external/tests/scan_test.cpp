// The start-up scan of the component folders with the library cache, over built test libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/config.h"
#include "external/compscan.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "external/tests/compfixture.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace fs = std::filesystem;

namespace {

class Scan : public ComponentTest {
protected:
    // A new run: the store made again, the folders scanned.
    bool start()
    {
        EXTCOMPdestroyStore();
        EXTCOMPcreateStore();
        return EXTCOMPloadAll(EXTCOMPstore());
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
            out.push_back(EXTTtextOf(lib->name));
        return out;
    }
    std::unique_ptr<qlist> storedCache()
    {
        std::string bytes;
        if (!CFGgetBytes(EXTcfgCacheGroup, EXTcfgCacheKey, bytes))
            return nullptr;
        int error = 0;
        return std::unique_ptr<qlist>(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                           int32_t(bytes.size()), false, nullptr, error));
    }
};

TEST_F(Scan, NoComponentFolderGivesNoLibrariesAndNoReport)
{
    fs::remove_all(folder);
    start();
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(trace().empty());
}

TEST_F(Scan, AnUnchangedFileIsRegisteredFromTheCacheWithoutBeingLoaded)
{
    install("tcplain");
    EXPECT_TRUE(start());
    EXPECT_EQ(names(), std::vector<std::string>{"TESTLIB"});
    EXPECT_FALSE(takeLog().empty());
    std::unique_ptr<qlist> cache = storedCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->rowCount(), 1);

    // Nothing changed: no message reaches the file and the entry is not written again.
    EXPECT_FALSE(start());
    EXPECT_TRUE(takeLog().empty());
    ASSERT_EQ(names(), std::vector<std::string>{"TESTLIB"});
    extcomplib* lib = EXTCOMPstore().first;
    EXPECT_EQ(lib->flags & ECOflagLoaded, 0);
    EXPECT_EQ(EXTTtextOf(lib->prefix), "tc");
    EXPECT_EQ(lib->version, 0x20003);
    ASSERT_NE(lib->procName, nullptr);
    EXPECT_EQ(EXTTtextOf(*lib->procName), "testComponentProc");
    int32_t id = 0;
    ASSERT_TRUE(EXTCOMPfindComponentByName(*lib, str80("Gauge", STRtagOs), id));
    EXPECT_EQ(id, 2000);
    EXPECT_EQ(EXTCOMPgetComponent(*lib, 2000, false, true)->flags, 3);
    // The first message loads it.
    EXTCompInfo info{};
    EXTCOMPsendMessage(*lib, 0, eECOmessRedraw, 0, 0, info);
    EXPECT_NE(lib->flags & ECOflagLoaded, 0);
}

TEST_F(Scan, AChangedFileIsDescribedAgainAndItsRowReplaced)
{
    std::string file = install("tcplain");
    start();
    takeLog();
    fs::last_write_time(folder + file, fs::last_write_time(folder + file) - std::chrono::hours(30));
    EXPECT_TRUE(start());
    std::vector<std::string> log = takeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "TESTLIB 310000");
    EXPECT_EQ(names(), std::vector<std::string>{"TESTLIB"});
    EXPECT_EQ(storedCache()->rowCount(), 1);
    EXPECT_FALSE(start());
}

TEST_F(Scan, TheRowOfADeletedFileIsDropped)
{
    std::string gone = install("tcplain");
    install("tcstay");
    start();
    ASSERT_EQ(storedCache()->rowCount(), 2);
    fs::remove(folder + gone);
    EXPECT_TRUE(start());
    EXPECT_EQ(names(), std::vector<std::string>{"STAYER"});
    std::unique_ptr<qlist> cache = storedCache();
    ASSERT_EQ(cache->rowCount(), 1);
    fldvalbuf v;
    cache->getColVal(1, EXTcacheName, fftChar, 0, v);
    str80 name;
    v.getChar(name);
    EXPECT_EQ(EXTTtextOf(name), "STAYER");
}

TEST_F(Scan, FilesThatCannotBeUsedAreSkippedAndASecondLibraryOfOneNameIsDropped)
{
    install("tcplain", "a");
    install("tcplain", "b");
    install("tcrefuse");
    fs::create_directories(folder + "folder.so");
    // The splash window counts every library file, usable or not, and no folder.
    EXPECT_EQ(APPcountComponentLibraries(), 3);
    start();
    EXPECT_EQ(names(), std::vector<std::string>{"TESTLIB"});
    EXPECT_EQ(EXTTtextOf(EXTCOMPstore().first->fileName), "a.so");
    std::vector<std::string> rows = trace();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("b.so"), std::string::npos);
    EXPECT_NE(rows[1].find("tcrefuse.so"), std::string::npos);
    EXPECT_EQ(storedCache()->rowCount(), 1);
}

TEST_F(Scan, AMultiLibraryFilePresentsItsLibrariesUntilItHasNoMore)
{
    install("tcmulti");
    start();
    EXPECT_EQ(names(), (std::vector<std::string>{"MULTIFILE", "SUBA", "SUBB"}));
    extcomplib* file = EXTCOMPstore().first;
    extcomplib* sub = file->next;
    EXPECT_NE(file->flags & ECOflagMultiLibrary, 0);
    EXPECT_EQ(sub->parent, file);
    EXPECT_EQ(sub->libraryId, 101);
    EXPECT_EQ(EXTTtextOf(sub->prefix), "tc");
    // Neither the file nor its libraries are cached.
    EXPECT_EQ(storedCache(), nullptr);
    // The file stays loaded for its libraries; only a forced release unloads it.
    EXPECT_NE(file->flags & ECOflagLoaded, 0);
    takeLog();
    EXTCOMPdestroyStore();
    EXPECT_EQ(takeLog(), std::vector<std::string>{"MULTIFILE A0000"});
    EXTCOMPcreateStore();
}

// A library that answers a component count beyond reason with one component over and over, and
// whose file presents further libraries that have no name and never move on: the scan ends,
// with the library and its one component registered and the first nameless library reported.
TEST_F(Scan, ALibraryAnsweringNonsenseIsReadAsFarAsItMakesSense)
{
    install("tcnonsense");
    start();
    EXPECT_EQ(names(), std::vector<std::string>{"NONSENSE"});
    extcomplib* lib = EXTCOMPstore().first;
    ASSERT_NE(lib->firstEntry, nullptr);
    EXPECT_EQ(lib->firstEntry->id, 9);
    EXPECT_EQ(lib->firstEntry->next, nullptr);
    EXPECT_EQ(trace().size(), 1u);
    takeLog();
}

TEST_F(Scan, ADamagedCacheEntryCountsAsAnEmptyCache)
{
    install("tcplain");
    CFGsetBytes(EXTcfgCacheGroup, EXTcfgCacheKey, std::string("\x01\x02garbage", 9));
    EXPECT_TRUE(start());
    EXPECT_EQ(names(), std::vector<std::string>{"TESTLIB"});
    EXPECT_EQ(storedCache()->rowCount(), 1);
}

}  // namespace
