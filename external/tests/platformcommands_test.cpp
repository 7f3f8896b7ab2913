// The platform commands' own parts: command lines split into words, programs started with and
// without their output taken, and the running-program test.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "external/platformcommands.h"

TEST(CommandWords, SplitAsAShellSplitsWithoutRunningOne)
{
    struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"echo hello there", {"echo", "hello", "there"}},
        {"  spaced   out  ", {"spaced", "out"}},
        {"grep 'two words' file", {"grep", "two words", "file"}},
        {"say \"it's\" \"a \\\"b\\\"\"", {"say", "it's", "a \"b\""}},
        {"a\\ b c", {"a b", "c"}},
        {"echo '' end", {"echo", "", "end"}},
        {"rm -rf *; reboot", {"rm", "-rf", "*;", "reboot"}},  // no shell: ";" is a character of a word
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EXTcommandWords(c.line), c.words) << c.line;
}

TEST(StartProgram, OutputIsTakenWhenAskedAndAMissingProgramDoesNotStart)
{
    std::string out;
    ASSERT_TRUE(EXTstartProgram({"sh", "-c", "echo out; echo err >&2"}, &out));
    EXPECT_EQ(out, "out\nerr\n");
    EXPECT_TRUE(EXTstartProgram({"true"}, nullptr));
    EXPECT_FALSE(EXTstartProgram({"/no/such/program"}, &out));
    EXPECT_FALSE(EXTstartProgram({"no-such-program-anywhere"}, nullptr));
    EXPECT_FALSE(EXTstartProgram({}, nullptr));
}

TEST(StartProgram, InheritsNoOpenFileAndReadsNothing)
{
    int leaked = ::open("/dev/null", O_RDONLY);  // not close-on-exec
    ASSERT_GE(leaked, 3);
    std::string out;
    ASSERT_TRUE(EXTstartProgram({"sh", "-c", "ls /proc/self/fd | tr '\\n' ' '; cat; echo end"}, &out));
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
    ASSERT_TRUE(EXTstartProgram({"sh", "-c", "sleep 600 & echo $!"}, &out));
    const int child = std::atoi(out.c_str());
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
}

// A process is found by the whole path of its executable too, as it was started by a bare name.
TEST(ProgramRunning, AProcessIsFoundByItsExecutablesFullPath)
{
    char path[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", path, sizeof path - 1), 0);
    EXPECT_TRUE(EXTprogramRunning(path));
    EXPECT_FALSE(EXTprogramRunning(std::string(path) + "x"));
}

TEST(ProgramRunning, FindsThisProgramByItsNameInAnyCase)
{
    char path[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", path, sizeof path - 1), 0);
    std::string full = path;
    std::string last = full.substr(full.find_last_of('/') + 1);
    EXPECT_TRUE(EXTprogramRunning(last));
    std::string shouted;
    for (char c : last)
        shouted += char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(EXTprogramRunning(shouted));
    EXPECT_FALSE(EXTprogramRunning("no-such-program-anywhere"));
    EXPECT_FALSE(EXTprogramRunning(""));
}
