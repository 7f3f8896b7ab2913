// Documents printed by the character destinations: text objects placed on the character grid by
// their rectangle and justification, cut to the rectangle and the body, pages turned into lines
// ended by CR LF (the last page stops at its last line), form feeds, the text file, the port and
// the clipboard.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "core/clipboard.h"
#include "core/dde.h"
#include "core/memory.h"
#include "print/chardest.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/services.h"
#include "print/tests/document_support.h"
#include "rows/qlist.h"

namespace {

constexpr std::int32_t cw = 1000;  // character cell of the settings below, micrometres
constexpr std::int32_t lh = 4000;
constexpr std::int32_t pageLines = 66;
constexpr std::int32_t pageHeight = pageLines * lh;

std::string crlf(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "\r\n";
    return s;
}

class CharacterPages : public DocumentTest {
public:
    void SetUp() override
    {
        PRDinstall();
        PRIinstallCharacterDestinations();
        DocumentTest::SetUp();
        PRIinitDestinations();
        path = PRTtestPath("chpage-" + std::to_string(::getpid()) + ".txt");
        std::remove(path.c_str());
    }
    void TearDown() override
    {
        for (int n : {PRDclipboard, PRDport, PRDtextFile})
            PRDunprepare(n);
        std::remove(path.c_str());
        PRIfreeDestinations();
        PRItestService(&PRIservices::oemOutput, nullptr);
        DocumentTest::TearDown();
    }
    // Character settings: 66 lines of 1 mm by 4 mm cells to a page, to the text file.
    PRIsettings settings(int destination = PRDtextFile, std::uint8_t extraFlags = 0)
    {
        PRIsettings s = characterSettings();
        s.flags1 |= PRIflagPaged | extraFlags;
        s.pageLength = pageLines;
        s.destination = destination;
        s.textFile.set(path.c_str(), STRtagOs);
        return s;
    }
    // A document the recording destination keeps after it closes, ready to be output again.
    PRIdocument* document(const PRIsettings& s)
    {
        keeps = true;
        return open(0, &s);
    }
    // A text object at a line (from 0) of a page (from 1), in columns first to last.
    static void add(PRIdocument& d, const char* t, std::int32_t page, std::int32_t line, std::int32_t first,
                    std::int32_t last, std::int32_t just = PRIjustLeft, std::uint8_t flags3 = 0)
    {
        fldvalbuf v;
        const std::int32_t top = (page - 1) * pageHeight + line * lh;
        PRIobject o = text(v, t, first * cw, top, (last + 1) * cw - 1, top + lh - 1);
        o.just = just;
        o.flags3 = flags3;
        ASSERT_EQ(PRIaddObject(&d, o), 0) << t;
    }
    std::string output(PRIdocument* d, PRIsettings s)
    {
        EXPECT_EQ(PRIendDocument(d), 0);
        EXPECT_EQ(PRIoutputDocument(d, s), 0);
        return fileBytes();
    }
    std::string fileBytes() { return PRTfileBytes(path); }
    std::string path;
};

// Columns 2 to 4 of line 0 (a one-page document ends after its last written line).
TEST_F(CharacterPages, JustificationAndCuttingPlaceTheTextInItsColumns)
{
    const std::uint8_t overflow = PRIf3Kept;
    struct {
        const char* text;
        std::int32_t just;
        std::uint8_t flags3;
        const char* line;
    } cases[] = {
        {"ab", PRIjustLeft, 0, "  ab"},
        {"ab", PRIjustRight, 0, "   ab"},
        {"a", PRIjustCentre, 0, "   a"},
        {"12345", PRIjustRight, 0, "  345"},
        {"12345", PRIjustLeft, 0, "  123"},
        {"12345", PRIjustCentre, 0, "  234"},
        {"12345", PRIjustLeft, overflow, "  12345"},
        {"12345", PRIjustRight, overflow, "12345"},
    };
    for (const auto& c : cases) {
        PRIsettings s = settings();
        PRIdocument* d = document(s);
        ASSERT_TRUE(d);
        add(*d, c.text, 1, 0, 2, 4, c.just, c.flags3);
        EXPECT_EQ(output(d, s), std::string(c.line) + "\r\n") << c.text << " just " << c.just << " " << int(c.flags3);
    }
}

TEST_F(CharacterPages, ObjectsShareLinesAndLaterOnesOverwrite)
{
    PRIsettings s = settings();
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    add(*d, "abcdef", 1, 1, 0, 9);
    add(*d, "XY", 1, 1, 2, 3);
    add(*d, "end", 1, 1, 10, 12);
    add(*d, "top", 1, 0, 4, 9);
    EXPECT_EQ(output(d, s), "    top\r\nabXYef    end\r\n");
}

// A middle page has all its lines; the last stops after its last written line.
TEST_F(CharacterPages, MiddlePagesHaveEveryLineAndTheLastEndsAtItsText)
{
    for (bool formFeed : {false, true}) {
        PRIsettings s = settings(PRDtextFile, formFeed ? PRIflagFormFeed : 0);
        PRIdocument* d = document(s);
        ASSERT_TRUE(d);
        add(*d, "one", 1, 2, 0, 9);
        add(*d, "two", 2, 2, 0, 9);
        add(*d, "three", 3, 0, 0, 9);
        add(*d, "bottom", 3, 1, 0, 9);
        const std::string ff = formFeed ? "\f" : "";
        const std::string page = crlf(2) + "one" + crlf(pageLines - 2);
        const std::string expected = page + ff + crlf(2) + "two" + crlf(pageLines - 2) + ff + "three\r\nbottom\r\n" + ff;
        const std::string got = output(d, s);
        EXPECT_EQ(got, expected) << formFeed;
    }
}

TEST_F(CharacterPages, APageWithoutTextGivesBlankLinesOrNothingAtTheEnd)
{
    PRIsettings s = settings();
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    add(*d, "first", 1, 0, 0, 9);
    add(*d, "", 2, 0, 0, 9);
    add(*d, "", 3, 0, 0, 9);
    EXPECT_EQ(output(d, s), "first" + crlf(pageLines) + crlf(pageLines));
}

TEST_F(CharacterPages, LinesAreCutToThePageWidthWhenAsked)
{
    PRIsettings s = settings(PRDtextFile, PRIflagCutLines);
    s.pageWidth = 80;
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    const std::string hundred(100, 'x');
    add(*d, hundred.c_str(), 1, 0, 0, 99, PRIjustLeft, PRIf3Kept);
    EXPECT_EQ(output(d, s), std::string(80, 'x') + "\r\n");
}

TEST_F(CharacterPages, PageNumbersAreFilledInOnEachPage)
{
    PRIsettings s = settings();
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    add(*d, "a", 1, 0, 0, 9);
    fldvalbuf v;
    PRIobject o = text(v, "p\x02/\x01", 0, pageHeight + lh, 9999, pageHeight + 2 * lh - 1);
    o.kind = PRIkindTextDefer;
    ASSERT_EQ(PRIaddObject(d, o), 0);
    EXPECT_EQ(output(d, s), "a" + crlf(pageLines) + "\r\np2/2\r\n");
}

TEST_F(CharacterPages, TheOemSwitchConvertsPagesToTheFile)
{
    PRItestService(&PRIservices::oemOutput, [] { return true; });
    PRIsettings s = settings();
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    add(*d, "caf\xe9", 1, 0, 0, 9);  // e acute: 0x82 in the OEM page
    EXPECT_EQ(output(d, s), "caf\x82\r\n");
}

// A document whose own destination is the text file sends each page as it completes and the
// last one when it closes.
TEST_F(CharacterPages, ADocumentOpenedForTheTextFileWritesItsPagesAsTheyEnd)
{
    PRDinstall();  // the documents' destinations are the real ones here
    PRIsettings s = settings();
    PRIdocument* d = open(PRIoptOutputPages, &s);
    ASSERT_TRUE(d);
    add(*d, "one", 1, 0, 0, 9);
    add(*d, "two", 2, 1, 0, 9);
    EXPECT_EQ(PRDcheckPrepared(PRDtextFile), 0);  // the run's own output is open meanwhile
    EXPECT_EQ(PRIendDocument(d), 0);
    EXPECT_EQ(fileBytes(), "one" + crlf(pageLines) + "\r\ntwo\r\n");
    EXPECT_NE(PRDcheckPrepared(PRDtextFile), 0);
}

// A text on the second horizontal part of a page lands one body width to the right.
TEST_F(CharacterPages, ASecondPartLandsOneBodyWidthRight)
{
    PRIsettings s = settings();
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    add(*d, "left", 1, 0, 0, 9);
    PRIdocSetPageParts(*d, 1, 2);
    int e = 0;
    qlist* objects = PRIdocObjectList(*d, 1, e);
    ASSERT_TRUE(objects);
    fldvalbuf v;
    PRIobject o = text(v, "right", 1000, 0, 9999, lh - 1);
    o.position.mode = 3;
    o.position.page = 1;
    o.position.hpart = 2;
    std::int32_t row = 0;
    objects->addRow(&row);
    ASSERT_EQ(PRIdocWriteObject(*d, *objects, row, o), 0);

    prioutfile dest;
    PRIsettings run = s;
    ASSERT_EQ(dest.attachTo(*d, run), 0);
    EXPECT_EQ(dest.printPart(1, 1), 0);
    EXPECT_EQ(dest.printPart(2, 1), 0);
    PRIpagePos pos;
    pos.page = 1;
    pos.pagePart = 1 << 16 | 1;
    ASSERT_EQ(PRIdocPageGeometry(*d, pos), 0);
    const std::size_t bodyColumns = std::size_t((pos.body.right - pos.body.left + cw) / cw);
    ASSERT_EQ(dest.pageLines().size(), 1u);
    const std::string& line = dest.pageLines()[0];
    ASSERT_EQ(line.size(), bodyColumns + 1 + 5);
    EXPECT_EQ(line.substr(0, 4), "left");
    EXPECT_EQ(line.substr(bodyColumns + 1), "right");
    EXPECT_EQ(dest.detach(), 0);
}

// A flow object whose rectangle spans nearly the whole coordinate range (as a damaged print file
// may hold) is placed like any other: the line that takes the parts side by side is bounded.
TEST_F(CharacterPages, AFlowObjectAtTheEdgesOfTheCoordinateRangeIsPlaced)
{
    PRIsettings s = settings();
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    add(*d, "left", 1, 0, 0, 9);
    int e = 0;
    qlist* objects = PRIdocObjectList(*d, 1, e);
    ASSERT_TRUE(objects);
    fldvalbuf v;
    PRIobject o = text(v, "wide", -2000000000, 0, 2000000000, lh - 1);
    std::int32_t row = 0;
    objects->addRow(&row);
    ASSERT_EQ(PRIdocWriteObject(*d, *objects, row, o), 0);

    prioutfile dest;
    PRIsettings run = s;
    ASSERT_EQ(dest.attachTo(*d, run), 0);
    EXPECT_EQ(dest.printPart(1, 1), 0);
    ASSERT_EQ(dest.pageLines().size(), 1u);
    EXPECT_LE(dest.pageLines()[0].size(), 1000u);
    EXPECT_EQ(dest.detach(), 0);
}

// Without preparing ahead each run opens and closes the file itself: the second run replaces it,
// or appends with the append flag. Prepared ahead, runs add to the open file.
TEST_F(CharacterPages, EachRunClosesItsFileUnlessPreparedAhead)
{
    struct {
        std::uint8_t flags;
        bool ahead;
        const char* expected;
    } cases[] = {
        {0, false, "second\r\n"},
        {PRIflagAppend, false, "first\r\nsecond\r\n"},
        {0, true, "first\r\nsecond\r\n"},
    };
    for (const auto& c : cases) {
        std::remove(path.c_str());
        PRIsettings s = settings(PRDtextFile, c.flags);
        if (c.ahead)
            ASSERT_EQ(PRIOUTopenDest(s), 0);
        for (const char* t : {"first", "second"}) {
            PRIdocument* d = document(s);
            ASSERT_TRUE(d);
            add(*d, t, 1, 0, 0, 9);
            output(d, s);
            EXPECT_EQ(PRDcheckPrepared(PRDtextFile) == 0, c.ahead) << t;
        }
        if (c.ahead)
            EXPECT_EQ(PRDunprepare(PRDtextFile), 0);
        EXPECT_EQ(fileBytes(), c.expected) << int(c.flags) << c.ahead;
    }
}

TEST_F(CharacterPages, AFileThatCannotBeMadeStopsTheRun)
{
    PRIsettings s = settings();
    const std::string bad = path + ".missing/out.txt";
    s.textFile.set(bad.c_str(), STRtagOs);
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    add(*d, "x", 1, 0, 0, 9);
    ASSERT_EQ(PRIendDocument(d), 0);
    EXPECT_NE(PRIoutputDocument(d, s), 0);
    EXPECT_NE(PRDcheckPrepared(PRDtextFile), 0);
    EXPECT_FALSE(std::ifstream(bad).good());
}

TEST_F(CharacterPages, AnUnmeasuredCellTakesTheSystemFont)
{
    PRIsettings s = settings();
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    add(*d, "x", 1, 0, 0, 9);
    ASSERT_EQ(PRIendDocument(d), 0);
    prioutfile dest;
    PRIsettings run = s;
    run.charWidth = run.lineHeight = 0;
    ASSERT_EQ(dest.attachTo(*d, run), 0);
    EXPECT_GT(run.charWidth, 0);
    EXPECT_GT(run.lineHeight, 0);
    EXPECT_EQ(dest.detach(), 0);
}

TEST_F(CharacterPages, ThePortGetsThePages)
{
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    PRIsettings s = settings(PRDport);
    s.port.text1.set(::ptsname(master), STRtagOs);
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    add(*d, "to port", 1, 1, 0, 9, PRIjustRight);
    EXPECT_EQ(PRIendDocument(d), 0);
    EXPECT_EQ(PRIoutputDocument(d, s), 0);
    EXPECT_NE(PRDcheckPrepared(PRDport), 0);  // the run opened the port and closed it
    std::string got;
    char buffer[64];
    for (int i = 0; i < 200 && got.size() < 14; ++i) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, std::size_t(n));
        else
            ::usleep(1000);
    }
    ::close(master);
    EXPECT_EQ(got, "\r\n   to port\r\n");
}

std::string clipboardText()
{
    handle h;
    if (CLIPget(CLIPtypeText, h) != 0)
        return "(none)";
    return std::string(reinterpret_cast<const char*>(h.data()), std::size_t(std::max(h.length(), 0)));
}

// The clipboard is never paged: its pages collect in one buffer that goes on the clipboard when
// the run that prepared it ends, or when a preparation made ahead ends.
TEST_F(CharacterPages, TheClipboardGetsTheTextWhenItsPreparationEnds)
{
    PRIsettings s = settings(PRDclipboard);
    PRIdocument* d = document(s);
    ASSERT_TRUE(d);
    add(*d, "clip", 1, 0, 0, 9);
    ASSERT_EQ(PRIendDocument(d), 0);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    EXPECT_NE(PRDcheckPrepared(PRDclipboard), 0);
    EXPECT_EQ(clipboardText().substr(0, 4), "clip");

    ASSERT_EQ(PRIOUTopenDest(s), 0);
    EXPECT_EQ(PRIOUTopenDest(s), PRIerrState);
    EXPECT_EQ(PRDsendText(PRDclipboard, nullptr, "said", 4, true, false), 0);
    PRIdocument* d2 = document(s);
    ASSERT_TRUE(d2);
    add(*d2, "more", 1, 0, 0, 9);
    ASSERT_EQ(PRIendDocument(d2), 0);
    ASSERT_EQ(PRIoutputDocument(d2, s), 0);
    EXPECT_EQ(prioutclip::buffered(), "said\r\nmore\r\n");
    EXPECT_EQ(clipboardText().substr(0, 4), "clip");  // not yet
    EXPECT_EQ(PRDunprepare(PRDclipboard), 0);
    EXPECT_EQ(clipboardText().substr(0, 4), "said");
    EXPECT_EQ(PRDunprepare(PRDclipboard), PRIerrState);
    EXPECT_EQ(PRDsendText(PRDclipboard, nullptr, "x", 1, false, false), PRIerrNotPrepared);
}

TEST_F(CharacterPages, TheClipboardBufferGrowsPastItsFirstBlock)
{
    PRIsettings s = settings(PRDclipboard);
    ASSERT_EQ(PRIOUTopenDest(s), 0);
    std::string all;
    for (int i = 0; i < 300; ++i) {
        const std::string line = "line " + std::to_string(i);
        ASSERT_EQ(PRDsendText(PRDclipboard, nullptr, line.c_str(), std::int32_t(line.size()), true, false), 0);
        all += line + "\r\n";
    }
    EXPECT_EQ(prioutclip::buffered(), all);
}

// A library whose conversations offer one character item, "cReport".
class reportLibrary final : public ddelibrary {
public:
    explicit reportLibrary(std::string name) : name_(std::move(name)) {}
    std::string name() const override { return name_; }
    int valueType(const std::string& item) override { return item == "cReport" ? 21 : -1; }
    bool readValue(const std::string&, DDEvalue&) override { return false; }
    bool assignValue(const std::string&, const DDEvalue&) override { return true; }

private:
    std::string name_;
};

// Texts of one top go out separated by tabs, a lower one after a carriage return; character
// values are quoted unless they are already; the whole goes as the execute text's item.
TEST_F(CharacterPages, DdeSendsTabSeparatedLinesToTheConversation)
{
    auto server = std::make_shared<reportLibrary>("orders.lbs");
    auto client = std::make_shared<reportLibrary>("client.lbs");
    DDErecord* served = DDEcreateRecord(server);
    DDErecord* mine = DDEcreateRecord(client);
    ASSERT_TRUE(DDEsetServerLibrary("orders.lbs"));
    DDEsetAccept(DDEacceptPokes, true);
    ASSERT_TRUE(DDEsetServerLibrary("client.lbs"));

    PRIsettings s = settings(PRDdde);
    auto run = [&] {
        PRIdocument* d = document(s);
        EXPECT_TRUE(d);
        add(*d, "a", 1, 0, 0, 0);  // cut to nothing on a grid, not here
        add(*d, "b", 1, 0, 20, 29);
        add(*d, "\"c\"", 1, 2, 0, 9);
        add(*d, "d", 2, 0, 0, 9);
        EXPECT_EQ(PRIendDocument(d), 0);
        return PRIoutputDocument(d, s);
    };
    // No conversation yet.
    EXPECT_EQ(run(), PRIerrBadData);
    ASSERT_TRUE(DDEopenChannel("ZARVO|orders"));
    EXPECT_EQ(run(), PRIerrBadData);  // no item named
    DDEappendExecuteText("cReport");
    EXPECT_EQ(run(), 0);
    DDEpending got;
    ASSERT_TRUE(DDEtakePending(got));
    EXPECT_EQ(got.item, "cReport");
    EXPECT_EQ(got.value.text, "\"a\"\t\"b\"\r\"c\"\r\"d\"");
    while (DDEtakePending(got)) {
    }
    DDEclearExecuteText();
    DDEcloseChannels(true);
    DDEdestroyRecord(mine);
    DDEdestroyRecord(served);
}

}  // namespace
