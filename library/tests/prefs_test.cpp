// Program preferences in group 0 of the configuration file.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/byteorder.h"
#include "core/config.h"
#include "core/file.h"
#include "library/classcache.h"
#include "library/prefs.h"
#include "library/tests/support.h"

namespace fs = std::filesystem;

// Every test runs on a configuration file in its own temporary folder. The program folder has to
// be set before `CFGload`, and the configuration is closed before the base class deletes the
// folder.
class Prefs : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        FILEsetProgramFolder(dir);
        ASSERT_EQ(CFGload(), 0);
    }
    void TearDown() override
    {
        CFGclose();
        FILEsetProgramFolder("");
        // The cache and the preferences outlive the test object, so both are put back here;
        // otherwise a capacity of 250 or a changed flag would reach the next test.
        LIBcache::get().setCapacity(100);
        PREFS() = PREFSvalues{};
        LibraryTest::TearDown();
    }
    // Reads the file as it lies on the disk, past the CFG functions, so that a test can check the
    // order of the entries.
    std::string fileBytes()
    {
        str255 name;
        CFGfileName(name);
        std::ifstream in(textOf(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Prefs, WithoutId1020TheCacheKeepsItsCapacity)
{
    LIBcache::get().setCapacity(100);
    PREFSload();
    // With no entry 1020 the load leaves the 100 alone; once 250 is stored, the second load
    // applies it to the cache.
    EXPECT_EQ(LIBcache::get().capacity(), 100);
    CFGsetValue(0, 1020, 250);
    PREFSload();
    EXPECT_EQ(LIBcache::get().capacity(), 250);
}

TEST_F(Prefs, DefaultsAndBitLayouts)
{
    PREFSload();
    // `p` refers to the one shared set of values, so it also shows what the later `PREFSload`
    // brings.
    const PREFSvalues& p = PREFS();
    EXPECT_TRUE(p.flagA);
    EXPECT_TRUE(p.flagB);
    EXPECT_TRUE(p.flagD);  // 19 = bits 0, 1 and 4
    EXPECT_FALSE(p.flagC);
    EXPECT_EQ(uint32_t(p.value1010), 0x80000026u);
    EXPECT_EQ(p.value1041, 100);
    // 128 | 64 | 8 is 200 and shares no bit with the default 19. `flagA` must therefore fall back
    // to false, which shows that a load replaces the flags and does not add to them.
    CFGsetValue(0, 1007, 128 | 64 | 8);
    PREFSload();
    EXPECT_TRUE(p.flagC);
    EXPECT_TRUE(p.flagE);
    EXPECT_TRUE(p.flagF);
    EXPECT_FALSE(p.flagA);
}

TEST_F(Prefs, SavingWritesTheFixedOrderAnd1016AsOne)
{
    CFGsetValue(0, 1016, 5);
    PREFSload();
    PREFS().value1041 = 77;
    ASSERT_EQ(PREFSsave(), 0);
    int32_t v = 0;
    EXPECT_EQ(CFGget(0, 1016, v, 0), 1);
    EXPECT_EQ(CFGget(0, 1041, v, 0), 77);
    EXPECT_EQ(CFGget(0, 1020, v, 0), 100);
    EXPECT_EQ(CFGget(0, 1007, v, 0), 19);
    // The last argument is the answer for an entry that is absent, so -1 means that the save made
    // no entry 1015.
    EXPECT_EQ(CFGget(0, 1015, v, -1), -1) << "1015 is read, never written";
    EXPECT_EQ(CFGget(0, 1025, v, -1), -1);

    // The new entries follow each other in the file in the order of the save (1016 was there).
    const int order[] = {1009, 1007, 1008, 1010, 1011, 1012, 1013, 1014, 1022, 1020, 1021,
                         1027, 1028, 1032, 1033, 1034, 1035, 1039, 1036, 1040, 1041, 1042};
    std::string bytes = fileBytes();
    size_t last = 0;
    for (int id : order) {
        unsigned char key[2];
        BYTEputShortBE(uint16_t(id), key);
        // The search starts where the previous id was found, so an id stored before its
        // predecessor is not found and fails the test. Ids are looked up as two bytes, high byte
        // first: 1009 is 03 F1.
        size_t at = bytes.find(std::string(reinterpret_cast<char*>(key), 2), last);
        ASSERT_NE(at, std::string::npos) << id;
        EXPECT_GE(at, last) << id;
        last = at;
    }
}
