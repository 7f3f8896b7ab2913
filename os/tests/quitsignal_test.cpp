// The quit signals: a signal is taken once by busy work, still reaches the message wait, and
// leaves the default action behind, so that a second signal ends the process at once.
#include "os/quitsignal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "os/message.h"

namespace {

TEST(QuitSignal, ASignalIsTakenOnceAndStillWakesTheWait)
{
    int heard = 0;
    ASSERT_TRUE(os::quitSignalWatch([&](int signal) { heard = signal; }));
    EXPECT_FALSE(os::quitSignalTaken());
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(os::quitSignalTaken());
    EXPECT_FALSE(os::quitSignalTaken());
    os::Msg m;
    for (int i = 0; i < 200 && !heard; ++i) {
        os::msgWait(10);
        os::msgPeek(m);
    }
    EXPECT_EQ(heard, SIGTERM);
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    os::quitSignalRelease();
}

TEST(QuitSignal, ASignalTheWaitSawStillStopsWorkThatRunsBeforeTheQuit)
{
    int heard = 0;
    ASSERT_TRUE(os::quitSignalWatch([&](int signal) { heard = signal; }));
    ASSERT_EQ(::raise(SIGINT), 0);
    os::Msg m;
    for (int i = 0; i < 200 && !heard; ++i) {
        os::msgWait(10);
        os::msgPeek(m);
    }
    EXPECT_EQ(heard, SIGINT);
    // Seen by the wait: work that runs before the quit begins still stops for it, once.
    EXPECT_TRUE(os::quitSignalTaken());
    EXPECT_FALSE(os::quitSignalTaken());
    os::quitSignalRelease();
}

TEST(QuitSignalDeathTest, ASecondSignalEndsTheProcessAtOnce)
{
    EXPECT_EXIT(
        {
            os::quitSignalWatch([](int) {});
            ::raise(SIGTERM);  // taken: the program would begin to quit
            ::raise(SIGTERM);  // ends it, busy or not
            ::_exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
