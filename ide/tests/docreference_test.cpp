// The function and command references and the constant pages over function, constant and
// command texts of the tests' own: syntax sections, platform cells, description marks, the index
// sections, malformed command lists, hidden constant groups and merged extra information.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ide/documentation/docgen.h"
#include "ide/documentation/docnodes.h"
#include "ide/documentation/docwriter.h"
#include "ide/idenums.h"
#include "ide/namegroups.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/testfolder.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

namespace fs = std::filesystem;

// Runs the reference page generators over small texts and command lists held in memory, then
// searches the HTML files they leave on disk. The fixture gives every test a folder of its own,
// fresh global state and a text source that reads the fixture's map. A test fills that map or
// installs callbacks, builds the group tables where functions or constants are involved, calls a
// writer and reads the pages back. A page that cannot be opened reads as an empty string, so a
// check that finds a text also proves that its page was written.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The generator works on process-wide state, so TearDown takes back what SetUp and the tests
// install, and one test leaves no sources or messages to the next.
class DocReference : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }
    void SetUp() override
    {
        dir = idetest::makeTestFolder("ide-docref");
        // The reset replaces the whole state, so it has to come before the folders are set.
        DOCstate() = docrunstate{};
        DOCstate().rootFolder = DOCstate().outputFolder = dir;
        CATfreeGroupTables();
        CATsourceTable() = CATdefaultSources();
        // Texts are looked up at each call, so a test may fill the map after SetUp; a number
        // without a text gives an empty string. The lambda holds this, so TearDown has to replace
        // it before the fixture is destroyed.
        CATsourceTable().text = [this](int n) {
            auto it = texts.find(n);
            return it == texts.end() ? std::string() : it->second;
        };
        // Each message box is answered with 1, so that no test waits for a user.
        MSGsetAnswerer([](const MSGbox&) { return 1; });
    }
    void TearDown() override
    {
        MSGsetAnswerer({});
        CATfreeGroupTables();
        CATsourceTable() = CATdefaultSources();
        DOCcommandSourceTable() = DOCcommandSources{};
        DOCstate() = docrunstate{};
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::map<int, std::string> texts;
    std::string dir;
};

TEST_F(DocReference, FunctionPagesShowSyntaxPlatformsAndMarkedDescriptions)
{
    // Each text reads group~name(parameters)description. The first has no parentheses and so no
    // parameters to show; the second has a mark around a word and an end mark.
    texts = {{30000, "misc~Words only, no call"},
             {30001, "misc~Oemchar(c)gives <i>c-code and more<e>dropped"},
             {30002, "misc~$getunixpermissions(path)the permissions"},
             {30003, "sums~Sum(a,b)adds"}};
    // Function 3 is text 30003, Sum: the id is the text's number less 30000.
    CATsourceTable().clientFunction = [](int id) { return id == 3; };
    CATbuildGroupTables();
    fs::path f = fs::path(dir) / "functions";
    fs::create_directories(f);
    ASSERT_TRUE(DOCwriteFunctionPages(f.string()));

    std::string words = readAll(f / "groups" / "misc" / "words_only,_no_call.htm");
    // Without a parameter list there is no syntax section, and the whole text serves as the
    // description.
    EXPECT_EQ(words.find("<h2>" + loadedText(DOCtextSyntax)), std::string::npos);
    EXPECT_NE(words.find("<h2>" + loadedText(DOCtextDescription) + "</h2><p>\r\nwords only, no call"),
              std::string::npos);

    std::string oem = readAll(f / "groups" / "misc" / "oemchar.htm");
    EXPECT_NE(oem.find("<b>oemchar</b>(<i>c</i>)"), std::string::npos);
    // In a description <i> covers one word, here c-code, and everything from <e> on is left out.
    // The first letter becomes a capital.
    EXPECT_NE(oem.find("Gives <i>c-code</i> and more.</p>"), std::string::npos);
    EXPECT_EQ(oem.find("dropped"), std::string::npos);
    EXPECT_NE(oem.find("<td>" + loadedText(DOCtextPlatformW) + "</td><td>NO</td></tr>"), std::string::npos);

    // The $ turns into an underscore in the file name but stays in the title, where the group's
    // name precedes it.
    std::string unix = readAll(f / "groups" / "misc" / "_getunixpermissions.htm");
    EXPECT_NE(unix.find("<title>misc.$getunixpermissions()</title>"), std::string::npos);
    EXPECT_NE(unix.find("<td>" + loadedText(DOCtextPlatformU) + "</td><td>NO</td></tr>"), std::string::npos);

    std::string sum = readAll(f / "groups" / "sums" / "sum.htm");
    EXPECT_NE(sum.find("<td>" + loadedText(DOCtextPlatformAll) + "</td><td>YES</td></tr>"), std::string::npos);
    // The page lies in functions/groups/sums, so two steps up reach functions/index.htm; the
    // anchor is the section's title in lower case.
    EXPECT_NE(sum.find("<a href=\"../../index.htm#" + DOClower(loadedText(DOCtextClientFunctions)) + "\">YES</a>"),
              std::string::npos)
        << "a client function links to the index's list of them";

    std::string index = readAll(f / "index.htm");
    size_t groups = index.find("<h2>" + loadedText(DOCtextFunctionGroups) + "</h2>");
    size_t client = index.find("<h2>" + loadedText(DOCtextClientFunctions) + "</h2>");
    // Both positions must be known before they are compared: npos is the largest size_t, so a
    // missing client section would pass as the later one.
    ASSERT_NE(groups, std::string::npos);
    ASSERT_NE(client, std::string::npos);
    EXPECT_LT(groups, client);
    EXPECT_NE(index.find("<a href=\"groups/sums/sum.htm\">sum()</a>"), std::string::npos);
    std::string misc = readAll(f / "groups" / "misc.htm");
    // The group page does not keep the order of the texts: 30002 is listed before 30001.
    EXPECT_LT(misc.find(">misc.$getunixpermissions()<"), misc.find(">oemchar()<"));
}

TEST_F(DocReference, MalformedCommandListsStopWithTheirMessage)
{
    // A well-formed group is title, -1, commands, -2, and 0 ends the list. The first case has -1
    // with no title before it; the second has 141 where the -1 belongs.
    struct {
        std::vector<int16_t> list;
        int message;
    } cases[] = {{{-1, 140, -2, 0}, DOCtextBadGroupTitle}, {{140, 141, -2, 0}, DOCtextBadGroupStart}};
    for (const auto& c : cases) {
        // Messages pile up in the state, so they are cleared to let the count of one speak for
        // this case alone.
        DOCstate().messages.clear();
        DOCcommandSourceTable().commandList = [&](std::vector<int16_t>& out) { out = c.list; };
        fldvalbuf list;
        DOCcommandList(list);
        ASSERT_EQ(DOCstate().messages.size(), 1u);
        EXPECT_EQ(DOCstate().messages[0], loadedText(c.message));
    }
}

// The hidden group still takes up number 2. Were Shapes renumbered from 3 to 2 because a page is
// left out, a lookup by number would give it kSecret instead of kCircle.
TEST_F(DocReference, HiddenConstantGroupsKeepTheirNumbers)
{
    texts = {{31001, "Colours~kRed:1::Red"},
             {31002, "Internal things~kSecret:2::Not for pages"},
             {31003, "Shapes~kCircle:3::A circle"}};
    CATbuildGroupTables();
    ASSERT_EQ(CATconstantTable()->groupCount(), 3);
    docentrylist rootEntries, trail;
    DOCsetEntryText(trail, "root.htm", 1);
    fs::create_directories(fs::path(dir) / "pages");
    ASSERT_TRUE(DOCwriteConstantPages(1, dir + "/pages", "$root", trail, rootEntries));
    ASSERT_EQ(rootEntries.size(), 2u);
    EXPECT_EQ(rootEntries[0].name, "Colours");
    EXPECT_EQ(rootEntries[1].name, "Shapes");
    // The notation name starts with a $, which folder names do not carry, so substr(1) drops it.
    fs::path folder =
        fs::path(dir) / "pages" / DOCnotationName(DOCidRoot).substr(1) / loadedText(DOCtextConstantsFolder);
    EXPECT_FALSE(fs::exists(folder / "internal_things.htm"));
    std::string shapes = readAll(folder / "shapes.htm");
    EXPECT_NE(shapes.find("<td>kCircle</td>"), std::string::npos) << "the third group lists its own constants";
    // From pages/root and the constants folder below it, two steps up lead back to pages, where
    // root.htm lies.
    EXPECT_NE(shapes.find("<a href=\"../../root.htm\">$root</a>"), std::string::npos);
}

TEST_F(DocReference, ExtraInformationMergesTheRowsForAllPages)
{
    docrunstate& s = DOCstate();
    s.haveExtra = true;
    // Keys are paths below the output folder in lower case, which is why the request for X.htm
    // further down finds this entry.
    s.extra["pages/x.htm"] = {{"$a", "own"}};
    s.extra["pages/all.htm"] = {{"$a", "all"}, {"$b", "every page"}};
    std::unique_ptr<docextra> rows = DOCgetExtraInfo(dir + "/pages/X.htm", true);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    // The text for all pages comes first, then two carriage returns, then the page's own text. $b
    // has no text of its own and is taken over as it is.
    EXPECT_EQ((*rows)[0], (std::pair<std::string, std::string>{"$a", "all\r\rown"}));
    EXPECT_EQ((*rows)[1].first, "$b");
    std::unique_ptr<docextra> own = DOCgetExtraInfo(dir + "/pages/x.htm", false);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->size(), 1u);
    // A page without rows gives a null pointer, not an empty list.
    EXPECT_FALSE(DOCgetExtraInfo(dir + "/pages/y.htm", false));
}

}  // namespace

namespace {

// Each part of the dotted path loses its $ and is put in lower case. The last part names the file,
// the ones before it are folders, and the call creates them.
TEST_F(DocReference, NodePagesLieOneFolderPerPathPart)
{
    std::string pages = dir + "/pages";
    fs::create_directories(pages);
    EXPECT_EQ(DOCnodePagePath(pages, "$root.$libs.Lib1.$classes.wMain"), pages + "/root/libs/lib1/classes/wmain.htm");
    EXPECT_TRUE(fs::is_directory(pages + "/root/libs/lib1/classes"));
    EXPECT_EQ(DOCnodePagePath(pages, "$root.$dde.DDE/Publisher"), pages + "/root/dde/dde_publisher.htm");
    // The name is split at its dots into "x/", "", "/", "" and "/y". Slashes and empty parts
    // become underscores, giving x_, _, _, _ and _y.htm, so no ".." is left in the path.
    std::string dots = DOCnodePagePath(pages, "$root.$libs.Lib1.x/../../y");
    EXPECT_EQ(dots, pages + "/root/libs/lib1/x_/_/_/_/_y.htm") << "a name cannot climb out of its folder";
    EXPECT_EQ(DOCnodePagePath(pages, "$"), "") << "an empty path names no page";
}

// The page for $classes would be root/libs/lib1/classes.htm, three folders down. So root.htm is
// three steps up, libs.htm two and lib1.htm one.
TEST_F(DocReference, TrailLinksClimbOneFolderLessPerStep)
{
    docentrylist trail;
    DOCsetEntryText(trail, "root.htm", 1);
    DOCsetEntryText(trail, "libs.htm", 2);
    DOCsetEntryText(trail, "lib1.htm", 3);
    docpage f;
    ASSERT_EQ(f.create(dir + "/t.htm"), 0);
    DOCwriteNodeTrail(f, 3, "$root.$libs.Lib1.$classes", trail, nullptr);
    f.close();
    std::string html = readAll(dir + "/t.htm");
    EXPECT_NE(html.find("<a href=\"../../../root.htm\">$root</a>.<a href=\"../../libs.htm\">$libs</a>."
                        "<a href=\"../lib1.htm\">Lib1</a>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("$classes"), std::string::npos) << "the page's own name is not in its trail";
}

}  // namespace

namespace {

TEST_F(DocReference, CommandPagesOfExternalAndBuiltInCommands)
{
    // 140 supplies the group's title, 2002 and 2003 are answered by the callback below, and 146 is
    // a built-in command with a description of its own.
    DOCcommandSourceTable().commandList = [](std::vector<int16_t>& out) { out = {140, -1, 2002, 2003, 146, -2, 0}; };
    DOCcommandSourceTable().externalCommand = [](int n, std::string& name, int32_t& code) {
        name = n == 2002 ? "Sync store" : "CMinternal";
        code = n == 2002 ? 916 : 5;
        return n == 2002 || n == 2003;
    };
    fs::path c = fs::path(dir) / "commands";
    fs::create_directories(c);
    ASSERT_TRUE(DOCwriteCommandPages(c.string()));
    fs::path group = c / "groups" / "ok_message";
    std::string sync = readAll(group / "sync_store.htm");
    EXPECT_NE(sync.find("<td>" + loadedText(DOCtextPlatformC) + "</td><td>NO</td></tr>"), std::string::npos) << sync;
    EXPECT_NE(sync.find(loadedText(DOCtextExternalNote)), std::string::npos);
    EXPECT_FALSE(fs::exists(group / "cminternal.htm")) << "commands of the host's own are left out";
    std::string close = readAll(group / "close_working_message.htm");
    EXPECT_NE(close.find("<h2>" + loadedText(DOCtextDescription) + "</h2><p>\r\nCloses the working message"),
              std::string::npos)
        << close;
    std::string index = readAll(c / "index.htm");
    EXPECT_NE(index.find("<a href=\"groups/ok_message.htm\">OK message</a>"), std::string::npos);
    std::string groupPage = readAll(c / "groups" / "ok_message.htm");
    // Command 146 stands last in the list but comes first on the page, so the page does not follow
    // the list's order.
    EXPECT_LT(groupPage.find(">Close working message<"), groupPage.find(">Sync store<"));
}

}  // namespace
