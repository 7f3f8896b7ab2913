// The Java machine's hooks: every entry point answers its default while its slot is empty, the
// environment is asked once per thread and only of a machine that runs, the start sets options
// and class path before it starts, and the numbered-list search finds what a binary search of an
// unsorted list misses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "external/javahooks.h"

namespace {

// Fake hook functions go into a slot table, and the JAVA calls are run against it while a few
// globals play the state of the machine. The hooks are plain functions without a context argument,
// so they read accepts, running and starts, and leave their traces in calls and environmentsMade
// for the tests to check. The fixture installs its table before a test and puts the former one
// back afterwards. The table starts out empty, so a test that wants real answers calls fill first.
std::vector<std::string> calls;
bool accepts = true, running = false, starts = true;
int environmentsMade = 0;

uint8_t acceptsWindow(os::Win) { return accepts ? 1 : 0; }
uint8_t isRunning() { return running ? 1 : 0; }
intptr_t newEnvironment()
{
    ++environmentsMade;
    // The count makes every environment different and nonzero: the first is 0x5001, a second would
    // be 0x5002.
    return 0x5000 + environmentsMade;
}
void releaseEnvironment(intptr_t* word) { calls.push_back("release " + std::to_string(*word - 0x5000)); }
uint8_t classPath(const char* text, int32_t length)
{
    calls.push_back("path " + std::string(text) + " " + std::to_string(length));
    return 1;
}
uint8_t options(const char* text, int32_t length)
{
    calls.push_back("options " + std::string(text) + " " + std::to_string(length));
    return 1;
}
uint8_t start()
{
    calls.push_back("start");
    return starts ? 1 : 0;
}

template <typename F>
ECOslot slotOf(F f)
{
    return reinterpret_cast<ECOslot>(f);
}

class JavaHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = JAVAhooks();
        // The table is installed empty and filled later by fill, so the calls have to read the
        // slots through this pointer when they run.
        JAVAsetHooks(table);
        calls.clear();
        accepts = true;
        running = false;
        starts = true;
        environmentsMade = 0;
    }
    void TearDown() override
    {
        // This comes before the old table returns, so that an environment still held is given back
        // through the table that made it.
        JAVAforgetEnvironment();
        JAVAsetHooks(saved);
    }
    void fill()
    {
        table[1] = slotOf(acceptsWindow);
        table[4] = slotOf(newEnvironment);
        table[16] = slotOf(releaseEnvironment);
        table[20] = slotOf(isRunning);
        table[21] = slotOf(classPath);
        table[24] = slotOf(start);
        table[31] = slotOf(options);
    }
    ECOslot table[32] = {};
    ECOslot* saved = nullptr;
};

TEST_F(JavaHooks, EmptySlotsAnswerTheirDefaults)
{
    EXPECT_EQ(JAVAenvironment(1), 0);
    EXPECT_FALSE(JAVAaccepts(1));
    EXPECT_EQ(JAVAnewEnvironment(), 0);
    EXPECT_FALSE(JAVAisRunning());
    EXPECT_FALSE(JAVAsetClassPath("x"));
    EXPECT_FALSE(JAVAsetOptions("x"));
    EXPECT_EQ(JAVAstart(), 0);
    intptr_t word = 7;
    JAVAreleaseEnvironment(&word);
    EXPECT_EQ(word, 7);
}

TEST_F(JavaHooks, TheEnvironmentIsAskedOnceOfAMachineThatRuns)
{
    fill();
    // Not running, and no frame window to start it: no environment, and none asked for.
    EXPECT_EQ(JAVAenvironment(1), 0);
    EXPECT_EQ(environmentsMade, 0);
    running = true;
    accepts = false;
    EXPECT_EQ(JAVAenvironment(1), 0) << "the window is not the machine's";
    accepts = true;
    const intptr_t first = JAVAenvironment(1);
    EXPECT_EQ(first, 0x5001);
    // A second window on the same thread gets the kept 0x5001; a new request would have given
    // 0x5002.
    EXPECT_EQ(JAVAenvironment(2), first);
    EXPECT_EQ(environmentsMade, 1);
    JAVAforgetEnvironment();
    EXPECT_EQ(calls, (std::vector<std::string>{"release 1"}));
}

TEST_F(JavaHooks, TheStartSetsOptionsThenTheClassPathThenStarts)
{
    fill();
    EXPECT_EQ(JAVAstart(), 1);
    ASSERT_EQ(calls.size(), 3u);
    const std::string o = JAVAoptions();
    EXPECT_EQ(calls[0], "options " + o + " " + std::to_string(o.size() + 1)) << "the length counts the terminator";
    EXPECT_EQ(calls[1].substr(0, 5), "path ");
    EXPECT_EQ(calls[2], "start");
    starts = false;
    EXPECT_EQ(JAVAstart(), 0);
    EXPECT_EQ(JAVAclassPath("/opt/z/"), "/opt/z/java/JavaCode:/opt/z/java/JavaCode/JavaCore.jar:/opt/z/XCOMP/JAVA/CLASSES:");
}

TEST(NumberedLists, AreSearchedWhollyWhenTheBinarySearchMisses)
{
    const int32_t sorted[] = {2, 4, 8, 16};
    const int32_t unsorted[] = {9, 1, 7, 3, 5};
    struct row {
        const int32_t* list;
        int32_t count, number, position;
    };
    // Positions count from 1 and 0 means not found. In the unsorted list 9 is larger than the
    // middle element 7, so a halving search turns right and misses it at position 1. A count of 0
    // and a null list both answer 0.
    for (const row& r : {row{sorted, 0, 2, 0}, row{sorted, 4, 2, 1}, row{sorted, 4, 16, 4}, row{sorted, 4, 5, 0},
                         row{unsorted, 5, 9, 1}, row{unsorted, 5, 5, 5}, row{unsorted, 5, 4, 0}, row{nullptr, 3, 1, 0}})
        EXPECT_EQ(ARRfindNumber(r.count, r.list, r.number), r.position) << r.number;
}

}  // namespace
