// Documentation runs end to end over a small library named "LIB": the numbered output folders,
// the node pages of the notation walk, the function reference from the text module's function
// texts and the command reference from a command list of the test's own. A node page, a function
// page and a command page are compared with golden files in tests/data/docgen (set
// ZV_UPDATE_GOLDEN=1 to write them anew after a deliberate change).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/file.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "ide/documentation/docgen.h"
#include "ide/documentation/docreference.h"
#include "ide/documentation/docwriter.h"
#include "ide/idenums.h"
#include "ide/namegroups.h"
#include "ide/tests/dfmaintfixture.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/dmwork.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so a search for expected text
// fails on a page that was not written.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds to the base fixture the process-wide settings a documentation run reads: program folder,
// command sources, group tables and the message box answerer. They are set after the base SetUp
// and put back before the base TearDown, so no test sees those of another.
class DocRun : public DataMaintTest {
protected:
    void SetUp() override
    {
        // Must be filled before the base SetUp, which builds the library at once and would
        // otherwise take its default classes. The window class has two fields, and the method
        // $event belongs to the second, not to the class.
        sources = {{"Items.cls", "class Items\nkind file\ndescription The stock items\ncolumn Code character 10\n"},
                   {"Tools.cls", "class Tools\nkind code\ndescription Small helpers\nmethod $tidy\n  Quit method\n"},
                   {"Maths.cls", "class cfunc_math\nkind code\nmethod abs\nlocal lValue number\n"
                                 "  Calculate lValue as abs(-2)+abs(3)\n  OK message {[lValue]}\n"},
                   {"wOrder.cls", "class wOrder\nkind window\nmethod $total\n  Quit method 0\n"
                                  "field entry eName 10 10 20 100\n"
                                  "field button bSave 40 10 24 80\nmethod $event\n  Quit method 1\n"}};
        DataMaintTest::SetUp();
        // Replaces the name "shop" given by the base fixture. A run writes pages only for a
        // library of this name, as OnlyTheSampleLibraryIsDocumented shows.
        library->internalName.set("LIB", STRtagInternal);
        // The run folders are made below the program folder, so pointing it at the test's folder
        // lets the base TearDown remove the output too.
        FILEsetProgramFolder(dir.string() + "/");
        // Freed here and again in TearDown, so that group tables made from another command list
        // are not carried into or out of a test.
        CATfreeGroupTables();
        // The list holds three different positive numbers, 140, 146 and 2001, with 140 given
        // twice; FunctionAndCommandListsAsValues expects three rows from it.
        DOCcommandSourceTable().commandList = [](std::vector<int16_t>& out) { out = {140, -1, 140, 146, 2001, -2, 0}; };
        // Knows only 2001 and refuses any other number. The name ends in a blank on purpose for
        // the page name: the page expected is "db2_connect.htm", with no trailing underscore.
        DOCcommandSourceTable().externalCommand = [](int n, std::string& name, int32_t& code) {
            if (n != 2001)
                return false;
            name = "DB2 connect ";
            code = 77;
            return true;
        };
        // Answers each message box with 1 and keeps its text, so a run does not wait for a user.
        // The lambda holds this fixture's pointer and must be removed before the fixture goes.
        MSGsetAnswerer([this](const MSGbox& box) {
            shown.push_back(box.message);
            return 1;
        });
    }
    void TearDown() override
    {
        // Cleared first, since the answerer still points at this fixture.
        MSGsetAnswerer({});
        DOCcommandSourceTable() = DOCcommandSources{};
        CATfreeGroupTables();
        FILEsetProgramFolder("");
        DataMaintTest::TearDown();
    }
    fs::path output(int n) const { return dir / "documentation" / ("run" + std::to_string(n)); }
    // When the update variable is set, the golden file is written first and then read back, so the
    // comparison passes on that run. The ASSERT leaves only this helper: the test goes on to its
    // next page.
    void expectGolden(const fs::path& page, const std::string& golden)
    {
        ASSERT_TRUE(fs::exists(page)) << page;
        std::string got = readAll(page);
        fs::path file = fs::path(ZV_TEST_DATA) / "docgen" / golden;
        if (std::getenv("ZV_UPDATE_GOLDEN")) {
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << got;
        }
        EXPECT_EQ(got, readAll(file)) << golden;
    }
    std::vector<std::string> shown;
};

// Page files have lower-case names with underscores for blanks: the library "LIB" becomes
// "lib.htm" and the command "DB2 connect" becomes "db2_connect.htm". Four pages are compared in
// full, the others only for being there.
TEST_F(DocRun, WritesNodeFunctionAndCommandPages)
{
    ASSERT_TRUE(DOCgenerate("", false));
    fs::path out = output(1);
    expectGolden(out / "pages" / "root" / "libs" / "lib.htm", "lib.htm");
    expectGolden(out / "functions" / "groups" / "math" / "abs.htm", "abs.htm");
    expectGolden(out / "commands" / "groups" / "ok_message" / "ok_message.htm", "ok_message.htm");
    expectGolden(out / "commands" / "groups" / "ok_message" / "db2_connect.htm", "db2_connect.htm");
    EXPECT_TRUE(fs::exists(out / "pages" / "root.htm"));
    EXPECT_TRUE(fs::exists(out / "pages" / "root" / "libs.htm"));
    EXPECT_TRUE(fs::exists(out / "pages" / "root" / "libs" / "lib" / "classes" / "tools.htm"));
    EXPECT_TRUE(fs::exists(out / "functions" / "index.htm"));
    EXPECT_TRUE(fs::exists(out / "commands" / "groups" / "ok_message.htm"));
}

TEST_F(DocRun, StandardMembersAreDocumentedOnceOnSharedPages)
{
    ASSERT_TRUE(DOCgenerate("", false));
    fs::path shared = output(1) / "pages" / "shared";
    std::string methods = readAll(shared / "standard_group_methods.htm");
    EXPECT_NE(methods.find("<tr><td>$first</td><td>"), std::string::npos) << "a full row of its own there";
    // The shared page is where the links of other pages end, so its own rows hold plain names.
    EXPECT_EQ(methods.find("<a href="), std::string::npos);
    // A shared page has no trail and no headings: every paragraph it opens it closes.
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(methods, "<p>"), count(methods, "</p>")) << methods;
    EXPECT_NE(readAll(shared / "standard_properties.htm").find("<tr><td>$name</td>"), std::string::npos);
    EXPECT_NE(readAll(shared / "standard_events.htm").find("<tr><td>evClick</td>"), std::string::npos);
    std::string lib = readAll(output(1) / "pages" / "root" / "libs" / "lib.htm");
    EXPECT_EQ(lib.find("<tr><td>$first</td>"), std::string::npos) << "only a link on the library's own page";
    // The library's page lies in pages/root/libs, three folders below the run folder, so three
    // steps up reach the run folder and the link goes down again through pages/shared.
    EXPECT_NE(lib.find("<a href=\"../../../pages/shared/standard_group_methods.htm\">$first</a>"), std::string::npos);
}

TEST_F(DocRun, TheMembersOfEveryItemHaveAPageTheRootPageLinksTo)
{
    ASSERT_TRUE(DOCgenerate("", false));
    const fs::path pages = output(1) / "pages";
    const std::string root = readAll(pages / "root.htm");
    EXPECT_NE(root.find("<a href=\"./objects/members_of_every_item.htm\">Members of every item</a>"),
              std::string::npos);
    const std::string every = readAll(pages / "objects" / "members_of_every_item.htm");
    EXPECT_NE(every.find("Up: <a href=\"../root.htm\">$root</a>"), std::string::npos) << every.substr(0, 400);
    // Own members without a header row; standard ones link to their shared page.
    EXPECT_NE(every.find("<tr><td>$fullname</td><td>"), std::string::npos);
    EXPECT_EQ(every.find("Own members"), std::string::npos);
    // From pages/objects two steps up reach the run folder, against three for the library's page;
    // the depth of a link follows from the folder of the page that holds it.
    EXPECT_NE(every.find("<a href=\"../../pages/shared/standard_properties.htm\">$desc</a>"), std::string::npos);
}

// The name is changed after SetUp has opened the library. The run still succeeds and writes the
// list of libraries, but no page for this one.
TEST_F(DocRun, OnlyTheSampleLibraryIsDocumented)
{
    library->internalName.set("Other", STRtagInternal);
    ASSERT_TRUE(DOCgenerate("", false));
    EXPECT_TRUE(fs::exists(output(1) / "pages" / "root" / "libs.htm"));
    EXPECT_FALSE(fs::exists(output(1) / "pages" / "root" / "libs" / "other.htm"));
}

// The first run's folder stays in place, so the second run finds 1 taken and moves on to 2.
TEST_F(DocRun, EachRunTakesTheNextFreeFolder)
{
    ASSERT_TRUE(DOCgenerate("", false));
    ASSERT_TRUE(DOCgenerate("", false));
    EXPECT_TRUE(fs::is_directory(output(1)));
    EXPECT_TRUE(fs::is_directory(output(2)));
    EXPECT_EQ(DOClastOutputFolder(), output(2).string());
}

TEST_F(DocRun, ReportsAMissingDataFileAndStillCompletes)
{
    ASSERT_TRUE(DOCgenerate("", false));
    // An empty file name counts as a missing data file. The expected message is built from the
    // same text with the name put in, here nothing, and is looked for among all messages because
    // its place in the list is not fixed.
    std::string missing = DOCreplace(loadedText(DOCtextNoDataFile), "");
    bool told = false;
    for (const std::string& m : DOCstate().messages)
        told = told || m == missing;
    EXPECT_TRUE(told);
    EXPECT_TRUE(fs::exists(output(1) / "commands" / "index.htm"));
}

// With folders 1 to 999 taken the run gives up and does not go on to 1000. The flag must be down
// again after this early end, or the next run would be refused as started during another.
TEST_F(DocRun, StopsWhenEveryFolderNumberIsTaken)
{
    for (int n = 1; n <= 999; ++n)
        fs::create_directories(output(n));
    EXPECT_FALSE(DOCgenerate("", false));
    ASSERT_FALSE(DOCstate().messages.empty());
    EXPECT_EQ(DOCstate().messages.back(), loadedText(DOCtextNoFreeNumber));
    EXPECT_FALSE(fs::exists(output(1000)));
    EXPECT_FALSE(DOCstate().runActive);
}

TEST_F(DocRun, ARunStartedDuringAnotherIsRefused)
{
    // Set by hand to stand for a run in progress. The state is shared by the whole process, so it
    // is reset at the end; the checks between are EXPECT, which do not leave the test before that.
    DOCstate().runActive = true;
    EXPECT_FALSE(DOCgenerate("", false));
    EXPECT_FALSE(fs::exists(dir / "documentation"));
    DOCstate().runActive = false;
}

// The second argument switches book mode on. One page of each kind is read: a node, a function and
// a command.
TEST_F(DocRun, BookModePagesHoldNoLinks)
{
    ASSERT_TRUE(DOCgenerate("", true));
    for (const fs::path& page :
         {output(1) / "pages" / "root" / "libs" / "lib.htm", output(1) / "functions" / "groups" / "math" / "abs.htm",
          output(1) / "commands" / "groups" / "ok_message" / "ok_message.htm"}) {
        std::string html = readAll(page);
        EXPECT_EQ(html.find("<a href="), std::string::npos) << page;
        EXPECT_EQ(html.find("</a>"), std::string::npos) << page;
    }
}

TEST_F(DocRun, CopiesTheStartPageWithTheVersion)
{
    fs::create_directories(dir / "documentation");
    // The start page is a template in the documentation folder, beside the run folders. It must be
    // there before the run, which copies it with the placeholder replaced.
    std::ofstream(dir / "documentation" / "index.htm") << "<p>Release {{version}}</p>";
    ASSERT_TRUE(DOCgenerate("", false));
    EXPECT_EQ(readAll(output(1) / "index.htm"), "<p>Release " + DOCversionText() + "</p>");
}

TEST_F(DocRun, FunctionAndCommandListsAsValues)
{
    fldvalbuf functions, commands;
    DOCfunctionList(functions);
    DOCcommandList(commands);
    qlist* f = functions.getList(false, true, false);
    qlist* c = commands.getList(false, true, false);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(c, nullptr);
    // Only a lower bound, since the functions come from the text module and not from this test's
    // library.
    EXPECT_GT(f->rowCount(), 50);
    EXPECT_EQ(c->rowCount(), 3) << "every command of every group, external ones too";
}

}  // namespace
TEST_F(DocRun, AWindowClassHasAPageForEachOfItsFields)
{
    ASSERT_TRUE(DOCgenerate("", false));
    const fs::path classes = output(1) / "pages" / "root" / "libs" / "lib" / "classes";
    const std::string window = readAll(classes / "worder.htm");
    // Stops here when the page was not written, as each later check would then fail on an empty
    // string.
    ASSERT_FALSE(window.empty());
    // The class page links to its fields group, which links to each field's page.
    EXPECT_NE(window.find("<a href=\"./worder/fields.htm#contents\">$fields</a>"), std::string::npos) << window;
    const std::string fields = readAll(classes / "worder" / "fields.htm");
    EXPECT_NE(fields.find("eName</a>"), std::string::npos) << fields;
    EXPECT_NE(fields.find("bSave</a>"), std::string::npos) << fields;
    const std::string field = readAll(classes / "worder" / "fields" / "ename.htm");
    EXPECT_NE(field.find("<h1>$root.$libs.LIB.$classes.wOrder.$fields.eName</h1>"), std::string::npos) << field;
    EXPECT_NE(field.find("<h2>Properties</h2>"), std::string::npos);
    // Its title names the kind of class it belongs to, and it links back to the class's page.
    EXPECT_NE(field.find("<title>eName (window class member)</title>"), std::string::npos) << field.substr(0, 300);
    // The field's page lies in classes/worder/fields, so two steps up lead to the classes folder,
    // where "worder.htm" stands beside the folder of the same name.
    EXPECT_NE(field.find("<a href=\"../../worder.htm\">The page of the class</a>"), std::string::npos);
    EXPECT_EQ(window.find("The page of the class"), std::string::npos) << "a class has no class link";
    // The class's own method is on the class's page, the button's method is not.
    const size_t own = window.find("<h2>Methods of the class</h2>");
    ASSERT_NE(own, std::string::npos) << window.substr(0, 900);
    // The search starts at the section's heading, so a $total earlier on the page would not count.
    // The check for $event covers the whole page, as that method belongs to the button bSave.
    EXPECT_NE(window.find("<td>$total</td>", own), std::string::npos);
    EXPECT_EQ(window.find("<td>$event</td>"), std::string::npos);
    // A class without fields (a code class) keeps $fields among its properties and gets no group.
    EXPECT_FALSE(fs::exists(classes / "tools" / "fields.htm"));
}

TEST_F(DocRun, AClassPageShowsItsDescriptionAndTheMethodsItHolds)
{
    ASSERT_TRUE(DOCgenerate("", false));
    const fs::path classes = output(1) / "pages" / "root" / "libs" / "lib" / "classes";
    const std::string tools = readAll(classes / "tools.htm");
    EXPECT_NE(tools.find("Small helpers</p>"), std::string::npos) << tools.substr(0, 600);
    // The anchor's name is the heading in lower case with underscores, and the link checked below
    // must use the same name to reach it.
    const size_t section = tools.find("<a name=\"methods_of_the_class\"><h2>Methods of the class</h2></a>");
    ASSERT_NE(section, std::string::npos) << tools.substr(0, 900);
    // Compares positions in the page text: the methods section has to start before the heading of
    // the properties.
    EXPECT_LT(section, tools.find("<h2>Properties</h2>")) << "the class's own methods come first";
    EXPECT_NE(tools.find("<tr><td>$tidy</td>", section), std::string::npos);
    EXPECT_NE(tools.find("<a href=\"#methods_of_the_class\">Methods of the class</a>"), std::string::npos);
    // A class without methods gets no such section; a file class its description all the same.
    const std::string items = readAll(classes / "items.htm");
    EXPECT_EQ(items.find("Methods of the class"), std::string::npos);
    EXPECT_NE(items.find("The stock items"), std::string::npos);
}

namespace {

// A data file of extra information: a file class "fExtraInformation" of a page path and a list of
// (name, text) rows, one record per page given.
void makeExtraFile(const fs::path& path, const char* fileClass,
                   const std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>>& pages)
{
    str255 name(path.c_str(), STRtagOs);
    // The helper returns nothing, so ASSERT can be used, but a failure leaves only the helper and
    // not the test that called it.
    ASSERT_EQ(DMcreateDataFile(name, FILEfolder(), false, false, nullptr), 0);
    dmresolver* dm = nullptr;
    // The file is made through an attachment of its own and released at the end, not noted in the
    // fixture's list, so it is closed again before the run opens it by name.
    ASSERT_EQ(DMattachDataManager(dm), 0);
    dmdatafile* file = nullptr;
    ASSERT_EQ(DMopenDataFileObject(dm, file, name, FILEfolder(), false, false, 0, nullptr), 0);
    {
        // The block ends the unit of work before the file is removed from the open ones. Its
        // records are committed by then.
        SRVdmwork w(dm);
        int error = 0;
        recdef* def = RECDEFinit(error);
        RECDEFsetColumnName(*def, 1, str255("Page", STRtagInternal));
        RECDEFsetColumnType(*def, 1, fftdesc{fftChar, 0, 200});
        RECDEFsetColumnName(*def, 2, str255("Rows", STRtagInternal));
        RECDEFsetColumnType(*def, 2, fftdesc{fftList, 0, 0});
        dmfileclass* fc = DMcreateClass(w.t, *file, str255(fileClass, STRtagInternal), *def, nullptr, 0);
        // The definition is needed only to create the class and is deleted before the check, so a
        // failure there does not leak it.
        RECDEFdelete(def);
        ASSERT_TRUE(fc);
        std::unique_ptr<dmbuffer> b(DMmakeClassBuffer(*fc, w.t));
        for (const auto& [page, rows] : pages) {
            // One buffer serves all pages, so it lets go of the record inserted before it takes
            // the values of the next one.
            b->forgetRecord(&w.t);
            fldvalbuf p, list;
            p.setChar(str255(page.c_str(), STRtagInternal), 0);
            DOCtextList(list, {19850, 19851}, rows);
            b->assignCol(1, p, false, false, false);
            b->assignCol(2, list, false, false, false);
            ASSERT_EQ(DMinsertRecord(w.t, *b, 0), 0);
        }
        ASSERT_EQ(w.commit(), 0);
    }
    DMremoveOpenFile(file, false);
    DMdetachDataManager(dm);
}

}  // namespace

TEST_F(DocRun, TheDataFileAddsDescriptionsToThePagesItNames)
{
    // Page paths are matched in any case and with either slash; the rows for all pages come first.
    makeExtraFile(dir / "extra.df1", "fExtraInformation",
                  {{"Pages\\Root\\Libs\\LIB\\Classes\\Tools.htm",
                    {{"Tools", "Kept by the stores team" + std::string(300, '.') + "end"},
                     {"$tidy", "Tidies <every> row"}}},
                   {"pages/all.htm", {{"$tidy", "Said on every page"}}},
                   {"pages/root/libs/lib/classes/items.htm", {{"$$booktitle", "The items"}}}});
    // The first description has 23 + 300 + 3 = 326 characters, past the 255 a str255 can hold, and
    // its end mark shows whether the whole text arrived.
    ASSERT_TRUE(DOCgenerate((dir / "extra.df1").string(), false));
    const std::string missing = DOCreplace(loadedText(DOCtextNoDataFile), (dir / "extra.df1").string());
    for (const std::string& m : DOCstate().messages)
        EXPECT_NE(m, missing);
    const fs::path classes = output(1) / "pages" / "root" / "libs" / "lib" / "classes";
    const std::string tools = readAll(classes / "tools.htm");
    EXPECT_NE(tools.find("Kept by the stores team" + std::string(300, '.') + "end"), std::string::npos)
        << "a description is not cut at 255 characters: " << tools.substr(0, 1200);
    // Two rows name $tidy, one for all pages and one for this page. They are joined with breaks,
    // the general one first although its record was inserted second, and the angle brackets are
    // escaped.
    const size_t said = tools.find("Said on every page&nbsp;<br>&nbsp;<br>Tidies &lt;every&gt; row");
    EXPECT_NE(said, std::string::npos) << tools;
    EXPECT_GT(said, tools.find("<tr><td>$tidy</td>")) << "in the method's own row";
    // A page the file does not name gets only the rows for every page.
    const std::string items = readAll(classes / "items.htm");
    EXPECT_EQ(items.find("Kept by the stores team"), std::string::npos);
    EXPECT_EQ(items.find("Tidies"), std::string::npos);

    // In book mode a page's title comes from its "$$booktitle" row.
    ASSERT_TRUE(DOCgenerate((dir / "extra.df1").string(), true));
    EXPECT_NE(readAll(output(2) / "pages" / "root" / "libs" / "lib" / "classes" / "items.htm")
                  .find("<title>The items</title>"),
              std::string::npos);
}

// The file exists and opens, but its class is "fNotes" and not "fExtraInformation". The row names
// a real page, so its text would show there if the class were not checked; no message about a
// missing file is given either.
TEST_F(DocRun, ADataFileWithoutTheFileClassIsPassedOverSilently)
{
    makeExtraFile(dir / "other.df1", "fNotes", {{"pages/root/libs/lib/classes/tools.htm", {{"Tools", "Unseen"}}}});
    ASSERT_TRUE(DOCgenerate((dir / "other.df1").string(), false));
    EXPECT_EQ(readAll(output(1) / "pages" / "root" / "libs" / "lib" / "classes" / "tools.htm").find("Unseen"),
              std::string::npos);
    const std::string missing = DOCreplace(loadedText(DOCtextNoDataFile), (dir / "other.df1").string());
    for (const std::string& m : DOCstate().messages)
        EXPECT_NE(m, missing);
}

TEST_F(DocRun, APropertyRowLinksTheConstantsItTakes)
{
    ASSERT_TRUE(DOCgenerate("", false));
    const std::string button =
        readAll(output(1) / "pages" / "root" / "libs" / "lib" / "classes" / "worder" / "fields" / "bsave.htm");
    const size_t row = button.find("<tr><td>$buttonmode</td>");
    ASSERT_NE(row, std::string::npos) << button.substr(0, 600);
    // Cuts out the property's row up to its closing tag, so constants linked elsewhere on the page
    // do not count.
    const std::string cell = button.substr(row, button.find("</tr>", row) - row);
    // The button lies six folders below the pages folder; the names are sorted and linked.
    const std::string page = "<a href=\"../../../../../../../pages/root/constants/buttonmode.htm\">";
    const size_t cancel = cell.find(page + "kButtonCancel</a>"), ok = cell.find(page + "kButtonOk</a>");
    EXPECT_NE(cancel, std::string::npos) << cell;
    EXPECT_NE(ok, std::string::npos) << cell;
    // Both were found, so their order in the row is the sorted one, with kButtonCancel before
    // kButtonOk.
    EXPECT_LT(cancel, ok);
    // A property whose constants have no page gets no list, so no break before nothing.
    EXPECT_EQ(button.find("<br></td>"), std::string::npos);
}
