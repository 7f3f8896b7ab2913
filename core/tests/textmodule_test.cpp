// Resource bundles, text catalogues, the text module build step and loading the module.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "core/resbundle.h"
#include "core/textcatalog.h"
#include "core/textmodule.h"

namespace {

// mkdtemp creates only the last folder, so mkdir -p first makes sure that the root exists. It also
// writes the final name over the XXXXXX, which is why it needs the writable buffer of templ. Each
// call returns a new folder, so tests do not meet each other's files.
std::string tempDir()
{
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string root = base ? base : "/tmp";
    std::system(("mkdir -p '" + root + "'").c_str());
    std::string templ = root + "/texts-XXXXXX";
    return mkdtemp(templ.data());
}

// The temporary stream is closed at the end of the statement, so the bytes are written out before
// a tool or loader opens the file.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(ResourceBundle, RoundTripsAndFindsByTypeAndId)
{
    RESbundleWriter w;
    // Type and number together form the key: 234 can be both a text and a dialog, but a second
    // text 234 is refused and the first one stays.
    EXPECT_TRUE(w.add(RESBtext, 234, "fatal: $"));
    EXPECT_TRUE(w.add(RESBtext, 7, ""));
    // The explicit length keeps the zero byte; without it the string would end after \x01.
    EXPECT_TRUE(w.add(RESBdialog, 234, std::string("\x01\x00\x02", 3)));
    EXPECT_FALSE(w.add(RESBtext, 234, "again"));
    std::vector<uint8_t> bytes = w.bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ZVRB");

    RESbundleReader r;
    ASSERT_TRUE(r.open(bytes.data(), bytes.size()));
    EXPECT_EQ(r.count(), 3u);
    std::string_view v;
    ASSERT_TRUE(r.find(RESBtext, 234, v));
    EXPECT_EQ(v, "fatal: $");
    // An empty entry is found and yields empty text, which callers can tell from a missing number,
    // where find returns false.
    ASSERT_TRUE(r.find(RESBtext, 7, v));
    EXPECT_EQ(v, "");
    ASSERT_TRUE(r.find(RESBdialog, 234, v));
    EXPECT_EQ(v, std::string_view("\x01\x00\x02", 3));
    EXPECT_FALSE(r.find(RESBtext, 8, v));
    EXPECT_FALSE(r.find(RESBicon, 234, v));
}

TEST(ResourceBundle, RefusesDamagedBlocks)
{
    RESbundleWriter w;
    w.add(RESBtext, 1, "one");
    w.add(RESBtext, 2, "two");
    const std::vector<uint8_t> good = w.bytes();
    // Applies one change to a fresh copy of the good bundle. Besides refusing the block, the
    // reader must not count as open afterwards.
    auto damaged = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        RESbundleReader r;
        return !r.open(b.data(), b.size()) && !r.isOpen();
    };
    // The offsets below follow the layout: a 12-byte header with the version at 4 and the entry
    // count at 8, then entries of 16 bytes. Within an entry the number is at 4, the data offset at
    // 8 and the length at 12, low byte first.
    EXPECT_TRUE(damaged([](auto& b) { b[0] = 'X'; }));              // magic
    EXPECT_TRUE(damaged([](auto& b) { b[4] = 2; }));                // version
    EXPECT_TRUE(damaged([](auto& b) { b.resize(b.size() - 1); }));  // data cut short
    // The first entry runs from 12 to 28, so 20 bytes end in the middle of it.
    EXPECT_TRUE(damaged([](auto& b) { b.resize(20); }));            // entries cut short
    EXPECT_TRUE(damaged([](auto& b) {
        b[8] = 0xFF;
        b[9] = 0xFF;
    }));                                                        // absurd entry count
    EXPECT_TRUE(damaged([](auto& b) { b[12 + 8] = 0xF0; }));    // offset past the end
    // 12 + 16 + 4 is the number of the second entry; changing it from 2 to 1 repeats the key of
    // the first.
    EXPECT_TRUE(damaged([](auto& b) { b[12 + 16 + 4] = 1; }));  // second entry = first
    // Byte 15 of an entry is the top byte of its length, so 0x80 there asks for more than two
    // billion bytes.
    EXPECT_TRUE(damaged([](auto& b) { b[12 + 15] = 0x80; }));   // length past the end
    RESbundleReader r;
    EXPECT_FALSE(r.open(nullptr, 0));
    std::string_view v;
    EXPECT_FALSE(r.find(RESBtext, 1, v));
}

TEST(TextCatalogue, ConvertsUtf8ToTheOsCharacterSet)
{
    // One character that is malformed or lacks a place in the OS set fails the whole text; nothing
    // is substituted. Lengths can shrink: the three bytes E2 82 AC become the single byte 0x80.
    struct Case {
        std::string in;
        bool ok;
        std::string out;
    };
    for (const Case& c :
         {Case{"plain", true, "plain"}, Case{"caf\xC3\xA9", true, "caf\xE9"}, Case{"\xE2\x82\xAC 5", true, "\x80 5"},
          Case{"\xE2\x80\x9Cq\xE2\x80\x9D", true, "\x93q\x94"}, Case{"\xC4\x80", false, ""},  // U+0100: not in the set
          Case{"\xC2\x81", false, ""},      // U+0081: a gap of the set
          Case{"\xC0\xAF", false, ""},      // overlong
          Case{"\xED\xA0\x80", false, ""},  // surrogate
          Case{"ab\xE2\x82", false, ""},    // cut short
          Case{"\xFF", false, ""}}) {
        std::string out;
        EXPECT_EQ(TXTutf8ToOs(c.in, out), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(TextCatalogue, ReadsLinesAndReportsEveryFault)
{
    RESbundleWriter w;
    std::map<uint32_t, std::string> origin;
    std::vector<std::string> errors;
    EXPECT_TRUE(TXTaddCatalog(w, origin,
                              "# comment\n\n100\tFirst\r\n101\ttab\tinside \\ and // kept\n102\t\n103\tlast line",
                              "core/texts.txt", errors));
    EXPECT_TRUE(errors.empty());
    std::vector<uint8_t> bytes = w.bytes();
    RESbundleReader r;
    ASSERT_TRUE(r.open(bytes.data(), bytes.size()));
    std::string_view v;
    ASSERT_TRUE(r.find(RESBtext, 100, v));
    EXPECT_EQ(v, "First");
    ASSERT_TRUE(r.find(RESBtext, 101, v));
    EXPECT_EQ(v, "tab\tinside \\ and // kept");
    ASSERT_TRUE(r.find(RESBtext, 102, v));
    EXPECT_EQ(v, "");
    ASSERT_TRUE(r.find(RESBtext, 103, v));
    EXPECT_EQ(v, "last line");

    // origin carries the place of each text over from the first catalogue, so the message for 101
    // can name core/texts.txt:4. Reading goes on after a fault: the first five lines give one
    // error each and the sixth is still added.
    EXPECT_FALSE(TXTaddCatalog(w, origin, "104 no tab\nx5\tletters\n\tno number\n101\tagain\n105\t\xC4\x80\n106\tfine",
                               "values/texts.txt", errors));
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0].rfind("values/texts.txt:1:", 0), 0u);
    EXPECT_EQ(errors[3], "values/texts.txt:4: text 101 is already defined at core/texts.txt:4");
    EXPECT_NE(errors[4].find("values/texts.txt:5: text 105"), std::string::npos);
    EXPECT_TRUE(w.has(RESBtext, 106)) << "good lines after bad ones still count";
}

int runTool(const std::string& args)
{
    // system returns a wait status, so the exit code has to be extracted from it; -1 stands for a
    // command that did not exit normally. Messages are discarded because several runs are meant to
    // fail.
    int status = std::system((std::string(ZV_TEXTBUNDLE_TOOL) + " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TextModuleBuild, FailsWhenTwoCataloguesDefineOneNumber)
{
    std::string dir = tempDir();
    writeFile(dir + "/a.txt", "100\tone\n101\ttwo\n");
    writeFile(dir + "/b.txt", "102\tthree\n101\tclash\n");
    std::string out = dir + "/out.cpp";
    EXPECT_EQ(runTool(out + " " + dir + "/a.txt " + dir + "/b.txt"), 1);
    EXPECT_NE(access(out.c_str(), F_OK), 0) << "nothing is written on failure";
    // The first catalogue passes alone, so the failure above comes from number 101 being in both.
    EXPECT_EQ(runTool(out + " " + dir + "/a.txt"), 0);
    EXPECT_EQ(access(out.c_str(), F_OK), 0);
    EXPECT_EQ(runTool(out + " " + dir + "/missing.txt"), 1);
}

TEST(TextModuleBuild, DialogSourcesJoinTheBundleAndMayNotRepeatANumber)
{
    std::string dir = tempDir();
    std::filesystem::create_directories(dir + "/a/resources");
    std::filesystem::create_directories(dir + "/b/resources");
    const char* dialog = "dialog 7 style=0 rect=0,0,10,10\nend\n";
    writeFile(dir + "/a/resources/dialogs.txt", dialog);
    writeFile(dir + "/b/resources/dialogs.txt", dialog);
    writeFile(dir + "/texts.txt", "7\tseven\n");  // a text may share a dialog's number
    std::string out = dir + "/out.cpp";
    EXPECT_EQ(runTool(out + " " + dir + "/texts.txt " + dir + "/a/resources/dialogs.txt"), 0);
    // Dialog 7 is now in two sources. The run before accepted the first of them, so the repeated
    // number is what fails.
    EXPECT_EQ(runTool(out + " " + dir + "/a/resources/dialogs.txt " + dir + "/b/resources/dialogs.txt"), 1);
    writeFile(dir + "/b/resources/dialogs.txt", "dialog 8 style=0\nend\n");  // no rectangle
    EXPECT_EQ(runTool(out + " " + dir + "/b/resources/dialogs.txt"), 1);
}

TEST(TextModule, PathIsFiveLettersOfTheProgramPlusDat)
{
    // The folder is kept, the extension dropped and the name cut to five letters: longprogram
    // gives longp. Shorter names are used whole.
    EXPECT_EQ(RESmodulePathFor("/opt/z/zarvo"), "/opt/z/zarvodat.so");
    EXPECT_EQ(RESmodulePathFor("/opt/z/zarvo.bin"), "/opt/z/zarvodat.so");
    EXPECT_EQ(RESmodulePathFor("/usr/bin/ab"), "/usr/bin/abdat.so");
    EXPECT_EQ(RESmodulePathFor("/usr/bin/longprogram"), "/usr/bin/longpdat.so");
    EXPECT_EQ(RESmodulePathFor("zarvo"), "zarvodat.so");
}

TEST(TextModule, LoadsTheBuiltModuleAndFallsBackToOwnTexts)
{
    int err = -1;
    REStextModule* m = RESopenModule(ZV_TEXT_MODULE, err);
    ASSERT_NE(m, nullptr) << "error " << err;
    EXPECT_EQ(err, 0);

    std::string_view v;
    // Null selects the program's own small table, which has text 1 but not 234.
    RESsetTextModule(nullptr);
    ASSERT_TRUE(REStextBytes(1, v));
    EXPECT_EQ(v, "Could not find DLL:\n") << "no module: the program's own table";
    EXPECT_FALSE(REStextBytes(234, v));

    RESsetTextModule(m);
    ASSERT_TRUE(REStextBytes(234, v));
    EXPECT_NE(v.find('$'), std::string_view::npos);
    // The same number now gives another text, so a loaded module takes precedence over the
    // program's own table.
    ASSERT_TRUE(REStextBytes(1, v));
    EXPECT_EQ(v, "Zarvo");
    // Every key name from 10511 to 10547 must exist: parsing a key text stops at the first gap.
    for (uint32_t id = 10511; id <= 10547; ++id)
        EXPECT_TRUE(REStextBytes(id, v) && !v.empty()) << id;
    EXPECT_FALSE(REStextBytes(4000000, v));
    // Closing the current module must also unset it, or later lookups would reach into an unloaded
    // library. Views taken from it, such as v, should not be read after this.
    RESclose(m);
    EXPECT_EQ(REStextModuleHandle(), nullptr);
}

TEST(TextModule, ReportsWhyAModuleCannotBeOpened)
{
    std::string dir = tempDir();
    int err = 0;
    EXPECT_EQ(RESopenModule(dir + "/zarvodat.so", err), nullptr);
    // 2 means that the folder exists but the file does not; 3 means that the folder itself is
    // missing.
    EXPECT_EQ(err, 2);
    EXPECT_EQ(RESopenModule(dir + "/nofolder/zarvodat.so", err), nullptr);
    EXPECT_EQ(err, 3);
    writeFile(dir + "/junkdat.so", "not a library");
    EXPECT_EQ(RESopenModule(dir + "/junkdat.so", err), nullptr);
    // The file exists but cannot be loaded. That must differ from both success and "file not
    // found"; the exact code is left open.
    EXPECT_NE(err, 0);
    EXPECT_NE(err, 2);
}

}  // namespace
