// Programs started with and without their output taken, and the list of running processes.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "os/process.h"

TEST(StartProgram, OutputIsTakenWhenAskedAndAMissingProgramDoesNotStart)
{
    std::string out;
    ASSERT_TRUE(os::processStart({"sh", "-c", "echo out; echo err >&2"}, &out));
    EXPECT_EQ(out, "out\nerr\n");
    EXPECT_TRUE(os::processStart({"true"}, nullptr));
    EXPECT_FALSE(os::processStart({"/no/such/program"}, &out));
    EXPECT_FALSE(os::processStart({"no-such-program-anywhere"}, nullptr));
    EXPECT_FALSE(os::processStart({}, nullptr));
}

TEST(StartProgram, InheritsNoOpenFileAndReadsNothing)
{
    int leaked = ::open("/dev/null", O_RDONLY);  // not close-on-exec
    ASSERT_GE(leaked, 3);
    std::string out;
    ASSERT_TRUE(os::processStart({"sh", "-c", "ls /proc/self/fd | tr '\\n' ' '; cat; echo end"}, &out));
    ::close(leaked);
    // 0 to 2, and the folder ls reads.
    EXPECT_EQ(out, "0 1 2 3 end\n");
}

// The program ends while a child it left behind still holds the pipe: the output taken is the
// program's, and the wait ends with the program (were it to last as long as the child, the
// child's long sleep would keep the test waiting).
TEST(StartProgram, AChildLeftHoldingTheOutputDoesNotKeepTheCallerWaiting)
{
    std::string out;
    ASSERT_TRUE(os::processStart({"sh", "-c", "sleep 600 & echo $!"}, &out));
    const int child = std::atoi(out.c_str());
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
}

// This process is listed under its id with the names it goes by.
TEST(ProcessList, ListsThisProcessByItsExecutableAndName)
{
    char path[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", path, sizeof path - 1), 0);
    const std::vector<os::processEntry> list = os::processList();
    auto self = std::find_if(list.begin(), list.end(), [](const os::processEntry& p) { return p.id == ::getpid(); });
    ASSERT_NE(self, list.end());
    EXPECT_EQ(self->executable, path);
    const std::string last = std::string(path).substr(std::string(path).find_last_of('/') + 1);
    EXPECT_EQ(self->commandName, last.substr(0, 15));
    EXPECT_FALSE(self->firstWord.empty());
}
