// The platform commands' own parts: command lines split into words, and the running-program test.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>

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
