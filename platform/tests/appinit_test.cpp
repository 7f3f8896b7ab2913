// The platform initialisation: the file named on the command line, the switches, the working
// folder and the settings made for the other layers.
#include "shell_fixture.h"

#include "core/keys.h"
#include "platform/appinit.h"

namespace {

using namespace shelltest;

class AppInitTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        loadTextModule();
    }

    // The file APPcommandLineFile finds, "(none)" when none; with asReport, "(report)" and the
    // print flag.
    std::string fileOf(const std::string& line, bool asReport = false)
    {
        APPshell().commandLine = line;
        str255 name;
        int position = 0;
        bool print = false;
        bool found = APPcommandLineFile(APPshell(), name, position, asReport ? &print : nullptr);
        if (!found)
            return "(none)";
        return text(name) + (asReport ? (print ? " print" : " no print") : "");
    }
};

TEST_F(AppInitTest, TheCommandLineFile)
{
    fs::path existing = root / "plain";
    std::ofstream(existing) << "x";
    const std::string lib = (root / "libs" / "sales.lbs").string();
    struct Case {
        std::string line, file;
    } cases[] = {
        {"", "(none)"},
        {"/SVR /N /PP", "(none)"},  // only switches
        {"/SVR " + lib, lib},       // an absolute name is no switch
        {lib + " /SVR", lib},
        {"my  long\tname.lbs /SVR", "my  long name.lbs"},  // words joined by what stood between them
        {"first.lbs /N second.lbs", "first.lbs"},          // a switch ends the name
        {"\"quoted name.lbs\"", "quoted name.lbs"},
        {"/X 1a2b /N lib.lbs", "lib.lbs"},  // the host's number is no file
        {"/W /some/folder lib.lbs", "lib.lbs"},
        {"nosuchfile", "nosuchfile.lbs"},  // no extension and not there: the library extension
        {existing.string(), existing.string()},
        {"C:\\data\\x.v1\\name", "C:\\data\\x.v1\\name.lbs"},  // a dot in a folder is no extension
        {"report.REP", "(none)"},                              // report files only when asked for
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileOf(c.line), c.file) << c.line;
    EXPECT_EQ(fileOf("a.rep", true), "a.rep no print");
    EXPECT_EQ(fileOf("/PP a.rep", true), "a.rep print");
    EXPECT_EQ(fileOf("a.lbs", true), "(none)");
    changePlatform([](PLATservices& p) { p.libraries.optionFlag = [] { return true; }; });
    EXPECT_EQ(fileOf("nosuchfile"), "nosuchfile.lbr");
}

TEST_F(AppInitTest, SwitchesAreWholeWords)
{
    struct Case {
        std::string line;
        bool server, print;
    } cases[] = {
        {"/svr", true, false},      {"/SVR/x", false, false}, {"/srv/data/x.lbs", false, false},
        {"/pp x.rep", false, true}, {"/ppp", false, false},   {"/home/x/pp", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(APPcommandLineHasServerSwitch(c.line), c.server) << c.line;
        bool print = false;
        for (const APPword& w : APPcommandLineWords(c.line))
            print |= APPswitchOf(w) == "/PP";
        EXPECT_EQ(print, c.print) << c.line;
    }
}

TEST_F(AppInitTest, InitialisationSetsTheWorkingFolderAndTheSharedSettings)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    fs::create_directories(root / "work");
    APPstartupRecord r = record("/SVR /W \"" + (root / "WORK").string() + "\"");  // names ignore case
    APPsetStartupRecord(r);
    ASSERT_EQ(APPplatformInit(APPshell(), r), 0);
    char now[4096];
    ASSERT_NE(::getcwd(now, sizeof now), nullptr);
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(fs::path(now), root / "work");
    EXPECT_TRUE(APPserverMode());
    EXPECT_EQ(APPswitchState().printerTracking, 2);
    EXPECT_EQ(APPshell().commandLine, r.commandLine);

    EXPECT_TRUE(APPwordBreaks().test(' ') && APPwordBreaks().test('}') && APPwordBreaks().test(187) &&
                APPwordBreaks().test('\r'));
    EXPECT_FALSE(APPwordBreaks().test('a') || APPwordBreaks().test('_'));
    EXPECT_TRUE(APPidentifierChars().test('_') && APPidentifierChars().test('9') && APPidentifierChars().test(200));
    EXPECT_FALSE(APPidentifierChars().test('-'));
    EXPECT_EQ(APPpunctuationSettings().chars[2], ',');  // the list separator of text 712
    EXPECT_EQ(APPpunctuationSettings().more[0], '/');
    EXPECT_NE(APPclipboardFormat(0), 0u);
    EXPECT_NE(APPclipboardFormat(0), APPclipboardFormat(6));
    EXPECT_EQ(APPclipboardFormat(7), 0u);
    EXPECT_EQ(APPfeatureBits(0x40), 0x37u);
    EXPECT_EQ(APPctrlShortcuts().size(), 15u);
    EXPECT_EQ(APPctrlShortcuts()[0].vchar, VCHctrlFirst + 1);
    str255 folder;
    APPprogramFolder(APPshell(), folder);
    EXPECT_EQ(text(folder), programFolder.string());

    // Without a text module the initialisation stops at once with 1.
    os::winDestroy(APPshell().frame);
    APPplatformTerm(APPshell());
    EXPECT_EQ(APPplatformInit(APPshell(), r), 1);
    EXPECT_EQ(APPshell().frame, 0u);
    ASSERT_EQ(::chdir(cwd), 0);
}

}  // namespace
