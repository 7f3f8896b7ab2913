// Opening a file as an address: the address a stored name becomes, and the program started
// with it (a script standing in for a viewer, writing down what it was given).
#include "core/shellopen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

TEST(ShellOpen, AStoredNameBecomesAFileAddress)
{
    struct Case {
        const char* name;
        const char* address;
    } cases[] = {
        {"/home/ann/notes.txt", "file:///home/ann/notes.txt"},
        {"C:\\Docs\\Two words.txt", "file:///Docs/Two%20words.txt"},
        {"/tmp/a&b;c|d$(e).txt", "file:///tmp/a%26b%3Bc%7Cd%24%28e%29.txt"},
        {"/tmp/Gr\xFC\xDF" "e", "file:///tmp/Gr%C3%BC%C3%9Fe"},  // the OS character set to UTF-8
        {"/tmp/100%", "file:///tmp/100%25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SHELLfileAddress(c.name), c.address) << c.name;
}

TEST(ShellOpen, TheProgramGetsTheAddressAsOneParameterAndNoShellReadsIt)
{
    char dir[] = "/tmp/zv_shellopen_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string script = std::string(dir) + "/viewer", out = std::string(dir) + "/given";
    {
        std::ofstream f(script);
        // Writing to .part and renaming it means the loop below never reads a half-written answer.
        f << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << out << ".part\"\nmv \"" << out << ".part\" \"" << out
          << "\"\n";
    }
    chmod(script.c_str(), 0700);
    // If a shell read this name, the semicolon would start a touch command and create "hacked".
    // The count of 1 below shows that the blanks split nothing.
    ASSERT_TRUE(SHELLopenFile(script, "/tmp/a b;touch " + std::string(dir) + "/hacked"));
    std::string given;
    // The viewer may still be running when the call returns, so poll up to 500 times 10 ms, about
    // five seconds.
    for (int i = 0; i < 500 && given.empty(); i++) {
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        given = ss.str();
        if (given.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(given, "1|file:///tmp/a%20b%3Btouch%20" + std::string(dir) + "/hacked");
    EXPECT_NE(access((std::string(dir) + "/hacked").c_str(), F_OK), 0);
    EXPECT_FALSE(SHELLopenFile(std::string(dir) + "/no-such-viewer", "/tmp/x"));
    std::string cleanup = "rm -rf " + std::string(dir);
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

}  // namespace
