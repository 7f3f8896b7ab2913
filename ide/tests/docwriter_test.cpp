// The documentation generator's HTML writer over real page files: escaping and control bytes,
// tables and grids from entry lists, book mode, file names and links, sections appended to
// finished pages, tidying, and the directives of descriptions.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ide/documentation/docwriter.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/testfolder.h"
#include "windows/messageboxes.h"

namespace {

// Runs the HTML writers on real page files and compares what they leave there, in many cases byte
// for byte. The fixture's written() creates a page, hands it to a lambda, closes it and returns
// the file's content. Book mode, messages and the output folder are process-wide state, so a test
// sets them before it writes, and the fixture resets them around each test. The tests for tidying
// and for appended sections work on a page that is already closed, as those functions take a path
// and not an open page.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DocWriter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }
    void SetUp() override
    {
        dir = idetest::makeTestFolder("ide-docwriter");
        docrunstate& s = DOCstate();
        // s refers to the global state, so this resets the state itself; the folders are set
        // afterwards because the reset would wipe them.
        s = docrunstate{};
        s.rootFolder = dir;
        s.outputFolder = dir;
        MSGsetAnswerer([](const MSGbox&) { return 1; });
    }
    void TearDown() override
    {
        MSGsetAnswerer({});
        DOCstate() = docrunstate{};
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // What a writer puts into a fresh page.
    template <class F>
    std::string written(F&& write)
    {
        // Each call creates the same p.htm afresh, so a test can call this repeatedly and see just
        // the latest output.
        docpage f;
        // An ASSERT cannot stand here, since it returns without a value and this function returns
        // a string.
        EXPECT_EQ(f.create(page()), 0);
        write(f);
        // The page is closed before it is read back, so that everything written is in the file.
        f.close();
        return readAll(page());
    }
    std::string page() const { return dir + "/p.htm"; }
    std::string dir;
};

TEST_F(DocWriter, TextsAreEscapedSplitAndMarked)
{
    // Without control bytes all markup characters are escaped. Between the two \x05 bytes the < is
    // still escaped, but after the second one markup passes through raw. With the flag set, \x02
    // opens bold, \x03 italics and \x04 red, while \x01 and \x06 close them; with the flag off, as
    // in the last case, those bytes are written unchanged.
    struct {
        std::string text;
        bool controlBytes;
        std::string html;
    } cases[] = {
        {"a<b & \"c\"", false, "a&lt;b &amp; &quot;c&quot;"},
        {"x>y", false, "x&gt;y"},
        {"\x05<\x05<i>raw</i>", false, "&lt;<i>raw</i>"},
        {"\x02x\x01\x03y\x01", true, "<b>x</b><i>y</i>"},
        {"\x04red\x06", true, "<font color=\"#ff0000\">red</font>"},
        {"\x02x\x01", false, "\x02x\x01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written([&](docpage& f) { DOCwriteText(f, c.text, nullptr, -1, c.controlBytes); }), c.html) << c.text;
    // An empty target gives the escaped label without a link.
    EXPECT_EQ(written([](docpage& f) { DOCwriteLink(f, "", "a<b"); }), "a&lt;b");
    // The target is put in lower case, to match the names pages get on disk; the label keeps its
    // case.
    EXPECT_EQ(written([](docpage& f) { DOCwriteLink(f, "Sub/Page.HTM", "Go"); }), "<a href=\"sub/page.htm\">Go</a>");
}

// In book mode each cell's text sits in a paragraph whose class tells the last row from the
// others, so the writer must know which row is the last.
TEST_F(DocWriter, BookModeCellsCarryRowClasses)
{
    DOCstate().bookMode = true;
    docentrylist list;
    DOCaddEntry(0, list, "one", "first", false);
    DOCaddEntry(0, list, "two", "second", false);
    std::string html = written([&](docpage& f) { DOCwriteEntryRows(f, list, nullptr, -1, nullptr, false); });
    EXPECT_EQ(html, "<tr><td><p class=tablerow>one</p></td><td><p class=tablerow>first</p></td></tr>\r\n"
                    "<tr><td><p class=tablelastrow>two</p></td><td><p class=tablelastrow>second</p></td></tr>\r\n");
}

// Linked entries fill a grid row by row, four to a row. Nine is one more than two full rows: 4 + 4
// + 1, which leaves n9 alone in the third.
TEST_F(DocWriter, NineLinkedEntriesMakeThreeGridRows)
{
    DOCstate().bookMode = true;
    docentrylist list;
    for (int i = 1; i <= 9; ++i)
        DOCaddEntry(1, list, "n" + std::to_string(i), "t" + std::to_string(i) + ".htm", true);
    std::string html = written([&](docpage& f) { DOCwriteEntryRows(f, list, nullptr, -1, nullptr, false); });
    size_t rows = 0;
    for (size_t at = html.find("<tr>"); at != std::string::npos; at = html.find("<tr>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 3u);
    std::string third = html.substr(html.rfind("<tr>"));
    EXPECT_EQ(third, "<tr><td><p class=tablelastrow><a href=\"t9.htm\">n9</a></p></td></tr>\r\n");
    // n5 opens the second row, which is not the last and so keeps the ordinary class.
    EXPECT_NE(html.find("<td><p class=tablerow><a href=\"t5.htm\">"), std::string::npos);
}

TEST_F(DocWriter, SharedEntriesFollowOwnEntriesAsSeeAlsoLinks)
{
    docentrylist list;
    // The shared entry is added first on purpose: the output still puts the entry without a shared
    // link ahead of it, so the grouping does not depend on the order of adding.
    DOCaddEntry(1, list, "$name", "", false, nullptr, "", "../std/props.htm");
    DOCaddEntry(0, list, "$own", "Its own", false);
    std::string html = written([&](docpage& f) { DOCwriteEntryRows(f, list, nullptr, -1, nullptr, true); });
    EXPECT_EQ(html, "<tr><td><b>" + loadedText(DOCtextOwnEntries) +
                        "</b></td><td></td></tr>\r\n"
                        "<tr><td>$own</td><td>Its own</td></tr>\r\n"
                        "<tr><td><b>" +
                        loadedText(DOCtextSeeAlso) +
                        "</b></td><td><a href=\"../std/props.htm\">$name</a></td></tr>\r\n");
}

TEST_F(DocWriter, SafeFileNamesAndLinks)
{
    // Characters that file names or links cannot carry each become one underscore, as does a
    // leading dot. "con" is a device name on Windows even with an extension, so it gets a suffix.
    // Case is kept here; lower case is the business of other functions.
    struct {
        std::string in, out;
    } names[] = {{"a b:c$", "a_b_c_"},   {"con.htm", "con_function.htm"},      {"..", "__"},
                 {".hidden", "_hidden"}, {"x\\y/z*?\"<>|#~", "x_y_z________"}, {"Keep.Case", "Keep.Case"}};
    for (const auto& n : names) {
        // The function changes its argument in place, so the table's entry is copied first.
        std::string s = n.in;
        DOCsafeFileName(s);
        EXPECT_EQ(s, n.out) << n.in;
    }
    std::string link;
    // The link climbs one folder more than the depth: four steps for depth 3, one for depth 0.
    DOCrelativeLink("Text things", "upper", 3, link, false);
    EXPECT_EQ(link, "../../../../functions/groups/Text_things/upper.htm");
    DOCrelativeLink("g", "list.$add", 0, link, false);
    EXPECT_EQ(link, "../functions/groups/g/_add.htm") << "a function's group part is dropped";
    std::string path;
    DOCpagePath("Data File", true, path);
    EXPECT_EQ(path, "commands/groups/data_file.htm");
}

TEST_F(DocWriter, PagesAndFoldersStayInsideTheOutputFolder)
{
    EXPECT_TRUE(DOCinsideOutput(dir + "/a/b.htm"));
    EXPECT_FALSE(DOCinsideOutput(dir + "/../b.htm"));
    // The sibling folder's name begins with the output folder's name, so a plain comparison of
    // prefixes would wrongly accept it.
    EXPECT_FALSE(DOCinsideOutput(dir + "x/b.htm"));
    EXPECT_FALSE(DOCinsideOutput("/etc/passwd"));
    docpage f;
    EXPECT_FALSE(DOCopenPage(f, dir + "/../escaped.htm", "t", "t", false, ""));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir).parent_path() / "escaped.htm"));
    // The refused page is reported exactly once, besides the false result.
    ASSERT_EQ(DOCstate().messages.size(), 1u);
    EXPECT_TRUE(DOCcreateFolder(dir + "/Made", DOCtextCannotMakeFolder));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/made")) << "folders below the output folder are lower case";
}

TEST_F(DocWriter, SpacedParameterLists)
{
    // Inside the parentheses a comma gets a space after it, a bracket one before it and a bar one
    // on either side. The comma that follows a bracket stays as it is, and the text after the
    // closing parenthesis is not touched.
    std::string s = "f(a,b[,c]|d) x,y|z";
    DOCspaceParameters(s, 1);
    EXPECT_EQ(s, "f(a, b [,c] | d) x,y|z");
    std::string none = "no,list|here";
    DOCspaceParameters(none, 0);
    EXPECT_EQ(none, "no,list|here");
}

TEST_F(DocWriter, TidyingDropsEmptyParagraphsAndBookModeLinks)
{
    std::string path = page();
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the tidying opens it.
    std::ofstream(path, std::ios::binary) << "<p>\r\n \t</p>\r\n<p>kept</p><p></p><a href=\"x.htm\">X</a> end";
    DOCtidyPage(path);
    // A paragraph holding nothing but white space counts as empty. The line break after it lies
    // outside the paragraph and stays, as does the link outside book mode.
    EXPECT_EQ(readAll(path), "\r\n<p>kept</p><a href=\"x.htm\">X</a> end");
    DOCstate().bookMode = true;
    // The second tag has a line break between its name and its attribute, and must be recognised
    // as a link all the same.
    std::ofstream(path, std::ios::binary) << "<a href=\"x.htm\">X</a> and <a\r\nhref=\"y\">Y</a>";
    DOCtidyPage(path);
    EXPECT_EQ(readAll(path), "X and Y");
}

// The holder records where the jump link begins and how many bytes it takes. If the section turns
// out empty, that many spaces overwrite the link, so nothing behind it has to move.
TEST_F(DocWriter, AnEmptySectionBlanksItsJumpLinkInPlace)
{
    docplaceholder holder;
    std::string before = written([&](docpage& f) {
        DOCwrite(f, "<body>");
        holder.start = f.position();
        DOCwriteJumpLink(f, DOCtextChildren);
        holder.length = f.position() - holder.start;
    });
    docentrylist none;
    DOCappendEntrySection(page(), none, &holder, DOCtextChildren, true);
    std::string after = readAll(page());
    EXPECT_EQ(after, "<body>" + std::string(size_t(holder.length), ' ') + "</body>\r\n</html>");

    docentrylist one;
    DOCaddEntry(1, one, "child", "./x/child.htm", true);
    // This page has no jump link, so no placeholder is passed in the next call.
    written([](docpage& f) { DOCwrite(f, "<body>"); });
    DOCappendEntrySection(page(), one, nullptr, DOCtextChildren, true);
    EXPECT_NE(readAll(page()).find("<a href=\"./x/child.htm\">child</a>"), std::string::npos);
}

TEST_F(DocWriter, DirectivesInDescriptions)
{
    // The row is stored under $m and asked for as $M, so the lookup must ignore case. Messages are
    // not cleared between calls, hence the clearing before later counts.
    auto describe = [&](const std::string& text, int depth = 0, bool nobreak = true) {
        docextra extra = {{"$m", text}};
        return written([&](docpage& f) { DOCwriteDescription(f, &extra, "$M", nullptr, depth, nobreak); });
    };
    // With no text after it the directive is reported and the filler is written; with text after
    // it, it just vanishes.
    EXPECT_EQ(describe("{{nobreak}}"), "<br>&nbsp;<br>");
    ASSERT_EQ(DOCstate().messages.size(), 1u) << "nobreak alone is a directive nobody knows";
    EXPECT_EQ(describe("{{nobreak}}plain"), "plain");
    EXPECT_EQ(describe("v{{ VERSION  }}", 0, false), "v" + DOCversionText());
    // Depth 1 puts two steps before the link's path, by the same rule as for relative links.
    EXPECT_EQ(describe("{{link a/b.htm}}text{{</a>}}", 1, false), "<a href=\"../../a/b.htm\">text</a>");
    EXPECT_EQ(describe("one\rtwo", 0, false), "one&nbsp;<br>two");
    // Without closing braces there is no directive, and the text is written as it stands.
    EXPECT_EQ(describe("open {{ no end", 0, false), "open {{ no end");

    std::filesystem::create_directories(dir + "/" + loadedText(DOCtextInsertFolder));
    std::ofstream(dir + "/" + loadedText(DOCtextInsertFolder) + "/frag.htm") << "<body>in <b>it</b></body>";
    // Of the fragment just the content of its body is taken. The open paragraph is closed before
    // it and a new one opened after it.
    EXPECT_EQ(describe("{{insert frag.htm}}", 0, false), "</p>\r\nin <b>it</b><p>\r\n");
    DOCstate().messages.clear();
    EXPECT_EQ(describe("{{insert ../p.htm}}", 0, false), "") << "an insert may not leave its folder";
    EXPECT_EQ(DOCstate().messages.size(), 1u);
    // A fragment that inserts itself ends after a few levels, the deepest insert reported.
    std::ofstream(dir + "/" + loadedText(DOCtextInsertFolder) + "/self.htm") << "<body>x{{insert self.htm}}</body>";
    DOCstate().messages.clear();
    const std::string nested = describe("{{insert self.htm}}", 0, false);
    // Each level writes one x before it inserts itself again, so eight levels ran and the ninth
    // insert was refused, with a single message.
    EXPECT_EQ(std::count(nested.begin(), nested.end(), 'x'), 8) << nested;
    EXPECT_EQ(DOCstate().messages.size(), 1u);
}

TEST_F(DocWriter, ConstantWordsLinkToTheirGroupPages)
{
    // The map leads from a constant to its group. The last two entries must not become links: one
    // is marked obsolete although it has a group, the other has an empty group.
    docconstmap table = {{"kRed", "Colours"}, {"kBlue", "Colours"}, {"kOld_OBSOLETE", "Colours"}, {"kNone", ""}};
    auto words = [&](const std::string& text, int depth) {
        return written([&](docpage& f) { DOCwriteWords(f, text.data(), text.size(), &table, depth); });
    };
    std::string target =
        "../pages/" + DOCnotationName(DOCidRoot).substr(1) + "/" + loadedText(DOCtextConstantsFolder) + "/colours.htm";
    // The full stop ends the word and stays outside the link.
    EXPECT_EQ(words("Use kRed.", 0), "Use <a href=\"" + target + "\">kRed</a>.");
    // A word ending in three dots stands for the constants that begin with it: kB matches kBlue,
    // and the link leads to that one's group.
    EXPECT_EQ(words("kB...", 0), "<a href=\"" + target + "\">kB...</a>");
    EXPECT_EQ(words("kOld_OBSOLETE kNone kMissing", 0), "kOld_OBSOLETE kNone kMissing");
    EXPECT_EQ(words("$cf(x)", 0), "$cf(x)");
}

TEST_F(DocWriter, MarkupIsStrippedFromSyntaxTexts)
{
    // The <i> mark is removed and the first <e> becomes a full stop; the second <e> is left in
    // place.
    std::string s = "f(<i>x) one<e>two<e>three";
    DOCstripMarkup(s);
    EXPECT_EQ(s, "f(x) one.two<e>three");
}

}  // namespace
