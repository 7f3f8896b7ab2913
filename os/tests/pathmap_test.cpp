// File names: mapping stored names to system paths and finding files without regard to case.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "os/pathmap.h"

namespace {

std::string tempDir()
{
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string root = base ? base : "/tmp";
    ::mkdir(root.c_str(), 0777);
    std::string templ = root + "/pathmap-XXXXXX";
    return ::mkdtemp(templ.data());
}

void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(PathMap, MapsSeparatorsDrivesAndCodePage)
{
    struct {
        std::string stored, system;
    } cases[] = {
        {"C:\\APP\\DATA.DF1", "/APP/DATA.DF1"},
        {"c:/app/data.df1", "/app/data.df1"},
        {"D:DATA.DF1", "DATA.DF1"},
        {"sub\\x.txt", "sub/x.txt"},
        {"/tmp/x", "/tmp/x"},
        {"caf\xe9\\\x80.txt", "caf\xc3\xa9/\xe2\x82\xac.txt"},  // é and the euro sign
        {"1:\\x", "1:/x"},                                      // not a drive letter
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::pathToSystem(c.stored), c.system) << c.stored;
    }
}

TEST(PathMap, SystemNamesComeBackAsTheCodePage)
{
    EXPECT_EQ(os::pathFromSystem("/tmp/caf\xc3\xa9/\xe2\x82\xac"), "/tmp/caf\xe9/\x80");
    EXPECT_EQ(os::pathFromSystem("\xe6\x97\xa5"), "?");  // not in the code page
    EXPECT_EQ(os::pathFromSystem("a\xff"
                                 "b"),
              "a\xff"
              "b");  // malformed: byte kept
    // Every byte of the code page survives the trip out and back.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b == '\\' ? 'x' : b);
    EXPECT_EQ(os::pathFromSystem(os::pathToSystem("z" + all)), "z" + all);
}

TEST(PathMap, ComparesNamesWithoutCase)
{
    EXPECT_TRUE(os::sameNameNoCase("Data.DF1", "DATA.df1"));
    EXPECT_TRUE(os::sameNameNoCase("\xe9t\xe9", "\xc9T\xc9"));  // été, ÉTÉ
    EXPECT_TRUE(os::sameNameNoCase("\x9a\xff", "\x8a\x9f"));    // š ÿ, Š Ÿ
    EXPECT_FALSE(os::sameNameNoCase("\xf7", "\xd7"));           // ÷ and × are no pair
    EXPECT_FALSE(os::sameNameNoCase("abc", "abcd"));
}

TEST(PathMap, ResolvesMissingComponentsWithoutCase)
{
    std::string dir = tempDir();
    ::mkdir((dir + "/Lib").c_str(), 0777);
    touch(dir + "/Lib/data.df1");
    touch(dir + "/exact.TXT");

    // The exact name wins; a name that differs in case finds the file, folders included.
    EXPECT_EQ(os::resolvePath(dir + "/exact.TXT"), dir + "/exact.TXT");
    EXPECT_EQ(os::resolvePath(dir + "\\LIB\\DATA.DF1"), dir + "/Lib/data.df1");
    // A file still to be created keeps its name, in the folder that was found.
    EXPECT_EQ(os::resolvePath(dir + "\\lib\\NEW.DF1"), dir + "/Lib/NEW.DF1");
    // Once a component is missing, the rest is left as given.
    EXPECT_EQ(os::resolvePath(dir + "/none/LIB/x"), dir + "/none/LIB/x");

    // With two candidates the choice is the first in byte order, every time.
    touch(dir + "/twin.txt");
    touch(dir + "/TWIN.txt");
    EXPECT_EQ(os::resolvePath(dir + "/Twin.TXT"), dir + "/TWIN.txt");

    // Relative names are looked up in the current folder.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    EXPECT_EQ(os::resolvePath("lib\\Data.Df1"), "Lib/data.df1");
    ASSERT_EQ(::chdir(cwd), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

TEST(PathMap, PatternsMatchNamesWithoutCase)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.lbs", "MyLib.LBS", true},   {"*.lbs", "mylib.lbsx", false}, {"*.*", "README", true},
        {"*.*", "a.b.c", true},         {"data?.df1", "DATA1.DF1", true}, {"data?.df1", "data.df1", false},
        {"data?.df1", "data12.df1", false}, {"*", "", true},            {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},     {"[ab].txt", "[ab].txt", true},  {"[ab].txt", "a.txt", false},
        {"prog.*", "prog", true},       {"prog.*", "progs", false},      {"\xc4*", "\xe4rger", true},
        {"*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::nameMatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    EXPECT_TRUE(os::hasWildcards("C:\\DATA\\*.DF1"));
    EXPECT_FALSE(os::hasWildcards("C:\\D*TA\\x.DF1"));  // only the last part counts
    EXPECT_TRUE(os::hasWildcards("C:data?.df1"));
}

TEST(PathMap, APatternListsTheMatchingNamesOfItsFolderInOrder)
{
    std::string dir = tempDir();
    ::mkdir((dir + "/Sub").c_str(), 0777);
    touch(dir + "/b.DF1");
    touch(dir + "/a.df1");
    touch(dir + "/c.txt");
    touch(dir + "/Sub/z.df1");
    using Names = std::vector<std::string>;
    EXPECT_EQ(os::matchingNames(dir + "\\*.df1"), (Names{"a.df1", "b.DF1"}));
    EXPECT_EQ(os::matchingNames(dir + "/*"), (Names{"Sub", "a.df1", "b.DF1", "c.txt"}));
    // The folder is found without regard to case, as every name is.
    EXPECT_EQ(os::matchingNames(dir + "/SUB/*.DF1"), (Names{"z.df1"}));
    // A name without wildcards finds itself (in its own case on the disk), or nothing.
    EXPECT_EQ(os::matchingNames(dir + "/C.TXT"), (Names{"c.txt"}));
    EXPECT_EQ(os::matchingNames(dir + "/none.txt"), Names{});
    EXPECT_EQ(os::matchingNames(dir + "/nofolder/*.df1"), Names{});
    EXPECT_EQ(os::matchingNames(dir + "/"), Names{});
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    EXPECT_EQ(os::matchingNames("?.txt"), (Names{"c.txt"}));
    ASSERT_EQ(::chdir(cwd), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}
