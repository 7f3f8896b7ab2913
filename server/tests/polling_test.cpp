// The polling thread: a pass at once and then one every two seconds, with or without a remote data
// file client to keep alive, ended promptly at shut-down although it sleeps.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>

#include <unistd.h>

#include "core/services.h"
#include "core/thread.h"
#include "server/polling.h"
#include "server/provides.h"

namespace {

std::atomic<int> keepAlives{0};
std::atomic<bool> lockOn{false};

void countKeepAlive()
{
    // The client's list is shared with the UI thread: the global lock is on for the pass.
    lockOn = THRlockEnabled();
    ++keepAlives;
}

class Polling : public ::testing::Test {
protected:
    void TearDown() override
    {
        POLLstop();
        SVCservices s = SVCserviceTable();
        s.files.remote.keepAlive = nullptr;
        SVCsetServices(std::move(s));
    }
};

using clock = std::chrono::steady_clock;

}  // namespace

TEST_F(Polling, PassesEveryTwoSecondsAndStopsAtOnce)
{
    SVCservices s = SVCserviceTable();
    s.files.remote.keepAlive = countKeepAlive;
    SVCsetServices(std::move(s));
    keepAlives = 0;
    ASSERT_EQ(POLLstart(), 0);
    EXPECT_EQ(POLLstart(), 0);  // started already: still one thread
    EXPECT_TRUE(THRlockEnabled());
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // At 0 and at 2 s.
    EXPECT_EQ(keepAlives.load(), 2);
    EXPECT_EQ(POLLpassCount(), 2u);
    EXPECT_TRUE(lockOn.load());
    auto before = clock::now();
    POLLstop();
    EXPECT_LT(clock::now() - before, std::chrono::milliseconds(1000));
    EXPECT_FALSE(POLLisRunning());
    EXPECT_EQ(keepAlives.load(), 2);
}

TEST_F(Polling, WithoutAClientAPassHasNothingToDo)
{
    ASSERT_EQ(POLLstart(), 0);
    ASSERT_TRUE(POLLisRunning());
    auto until = clock::now() + std::chrono::seconds(2);
    while (POLLpassCount() < 1 && clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(POLLpassCount(), 1u);
    POLLstop();
    EXPECT_FALSE(POLLisRunning());
}

TEST_F(Polling, AThreadThatCannotStartLeavesNothing)
{
    THRfailThreadStarts(1);
    EXPECT_EQ(POLLstart(), THRerrNoThread);
    THRfailThreadStarts(0);
    EXPECT_FALSE(POLLisRunning());
    // A later start works.
    EXPECT_EQ(POLLstart(), 0);
}

// Shut-down asks the polling thread to stop through the kernel's service table.
TEST_F(Polling, TheShutDownServiceStopsIt)
{
    SVCservices saved = SVCserviceTable();
    SRVprovideServices();
    ASSERT_EQ(POLLstart(), 0);
    ASSERT_TRUE(POLLisRunning());
    SVCtell(SVCserviceTable().root.stopPolling);
    EXPECT_FALSE(POLLisRunning());
    SVCsetServices(std::move(saved));
}

// A program that ends without its shut-down (its static objects destroyed at exit) still ends:
// the polling record's going stops its loop first.
TEST(PollingAtExit, TheProcessEndsWithoutAShutDown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(20);  // a join that waits for ever ends the child by its alarm instead
            if (POLLstart() != 0)
                std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
