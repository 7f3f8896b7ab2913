// The per-user settings store: values by section and name, written whole, safe against values
// that would add lines and against two writers at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/settingsfile.h"

namespace {

namespace fs = std::filesystem;

// Each test gets an empty folder of its own and points XDG_CONFIG_HOME at it, so the store works
// on zarvo/settings.ini there and not on the user's file. The tests go through os::settingsRead
// and os::settingsWrite; where the form on disk matters they compare the raw bytes or plant a file
// first. The variable belongs to the whole process, so SetUp keeps the old value and TearDown puts
// it back.
class SettingsTest : public ::testing::Test {
protected:
    fs::path home;
    std::string saved;

    void SetUp() override
    {
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process id keeps test programs that run at once apart; tests of one process share
        // the name, so leftovers are removed first.
        home = fs::path(t ? t : "/tmp") / ("settings-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            saved = old;
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        if (saved.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        fs::remove_all(home);
    }
    fs::path file() const { return home / "zarvo" / "settings.ini"; }
    std::string contents() const
    {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SettingsTest, ValuesAreKeptBySectionAndName)
{
    std::string v;
    EXPECT_FALSE(os::settingsRead("A\\General", "HWND", v));  // no file yet
    ASSERT_TRUE(os::settingsWrite("A\\General", "HWND", "12"));
    ASSERT_TRUE(os::settingsWrite("B\\General", "HWND", "0"));
    ASSERT_TRUE(os::settingsWrite("A\\General", "WindowPos", "1,2,3,4"));
    ASSERT_TRUE(os::settingsWrite("A\\General", "HWND", "13"));  // replaced, not added
    EXPECT_TRUE(os::settingsRead("A\\General", "HWND", v));
    EXPECT_EQ(v, "13");
    EXPECT_TRUE(os::settingsRead("B\\General", "HWND", v));
    EXPECT_EQ(v, "0");
    EXPECT_TRUE(os::settingsRead("A\\General", "WindowPos", v));
    EXPECT_EQ(v, "1,2,3,4");
    EXPECT_FALSE(os::settingsRead("A\\General", "hwnd", v));  // names are exact
    // A replaced value keeps its place: HWND=13 was written last but still stands before
    // WindowPos.
    EXPECT_EQ(contents(), "[A\\General]\nHWND=13\nWindowPos=1,2,3,4\n\n[B\\General]\nHWND=0\n\n");
}

TEST_F(SettingsTest, ValuesCannotAddLinesAndBadNamesAreRefused)
{
    // Holds real line breaks and also a backslash followed by the letter n, so escaping line
    // breaks without escaping backslashes would not read back the same.
    std::string tricky = "x\n[Other]\nHWND=99\\n\r";
    ASSERT_TRUE(os::settingsWrite("S", "Name", tricky));
    std::string v;
    EXPECT_TRUE(os::settingsRead("S", "Name", v));
    EXPECT_EQ(v, tricky);
    EXPECT_FALSE(os::settingsRead("Other", "HWND", v));
    // Written as they are, these names would be lost or misread in a name=value line: "a=b" would
    // end at the first equals sign, "[a" would look like a section.
    for (const char* bad : {"", "a=b", "a\nb", " a", "[a"})
        EXPECT_FALSE(os::settingsWrite("S", bad, "1")) << bad;
    EXPECT_FALSE(os::settingsWrite("S]x", "a", "1"));
    EXPECT_FALSE(os::settingsWrite("S\nx", "a", "1"));
    EXPECT_TRUE(os::settingsRead("S", "Name", v));  // the refusals changed nothing
}

TEST_F(SettingsTest, DamagedLinesArePassedOverAndTheFileIsReplacedWhole)
{
    fs::create_directories(home / "zarvo");
    // Only keep=yes is a whole entry inside a whole section header; the next write drops
    // everything else, the carriage returns too.
    std::ofstream(file(), std::ios::binary) << "junk\nloose=1\n[S]\r\nkeep=yes\r\nno equals\n=novalue\n[S2";
    std::string v;
    EXPECT_TRUE(os::settingsRead("S", "keep", v));
    EXPECT_EQ(v, "yes");
    EXPECT_FALSE(os::settingsRead("", "loose", v));
    ASSERT_TRUE(os::settingsWrite("S", "more", "1"));
    EXPECT_EQ(contents(), "[S]\nkeep=yes\nmore=1\n\n");
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& entry : fs::directory_iterator(home / "zarvo"))  // no temporary file left
        EXPECT_TRUE(entry.path().filename() == "settings.ini" || entry.path().filename() == "settings.lock")
            << entry.path();
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsNotReplaced)
{
    // A folder in the file's place fails to read even for root, and having content it cannot be
    // replaced by a rename.
    fs::create_directories(file() / "inside");
    EXPECT_FALSE(os::settingsWrite("S", "a", "1"));
    EXPECT_TRUE(fs::is_directory(file() / "inside"));
    std::string v;
    EXPECT_FALSE(os::settingsRead("S", "a", v));
}

TEST_F(SettingsTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int perProcess = 40;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            bool ok = true;
            for (int i = 0; i < perProcess; ++i)
                ok = os::settingsWrite("S", "p" + std::to_string(c) + "-" + std::to_string(i), std::to_string(i)) && ok;
            // Leaves without running the test program's exit handlers; the parent learns of
            // failures only from this status.
            std::_Exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string v;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < perProcess; ++i) {
            // All 80 names differ, so one is missing if a writer replaced the file from a copy
            // read before the other's write.
            ASSERT_TRUE(os::settingsRead("S", "p" + std::to_string(c) + "-" + std::to_string(i), v)) << c << " " << i;
            EXPECT_EQ(v, std::to_string(i));
        }
}

}  // namespace
