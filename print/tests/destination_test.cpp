// Destinations, the print API's document operations and errors, and the print file destinations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/byteorder.h"
#include "core/file.h"
#include "core/registry.h"
#include "core/services.h"
#include "print/destination.h"
#include "print/documentcells.h"
#include "print/printapi.h"
#include "print/printfile.h"
#include "print/prinums.h"
#include "print/tests/document_support.h"
#include "rows/qlist.h"

namespace {

// The slot in the destination table that the recording output takes. SetUp registers a maker for
// this number and fills the slot, TearDown empties both, and settings made for this number send a
// document there.
constexpr int testNumber = 11;

// What the test destination was given: pages handed over, and what it rendered.
struct outputLog {
    // Page numbers in the order they were handed over. A page counts at its first part, so a page
    // of several parts is noted once.
    std::vector<std::int32_t> pages;
    std::vector<std::string> drawn;  // "text <t>" or "line"
};
// Makers are plain functions and get no fixture, so the log is reached through this pointer. It is
// null outside a test, and each use checks for that before writing.
outputLog* currentLog = nullptr;

// A destination that draws nothing and notes what it is asked to draw. It is used in two ways:
// through the table slot, for whole documents, and as a local object that a test attaches, renders
// with and detaches itself.
class recordingOutput final : public prioutobj {
public:
    recordingOutput() : prioutobj(testNumber, PRDfOffered | PRDfPaged) {}
    int printPart(int part, std::int32_t page) override
    {
        if (part == 1 && currentLog)
            currentLog->pages.push_back(page);
        // The base class walks the page's objects and comes back through renderText and
        // renderLine, so the drawn list fills during this call.
        return renderPage(part, page);
    }
    int renderText(PRIobject& o) override
    {
        str255 s;
        o.value->getChar(s);
        if (currentLog)
            currentLog->drawn.push_back("text " + std::string(reinterpret_cast<const char*>(s.chars()),
                                                             std::size_t(s.length())));
        return 0;
    }
    int renderLine(PRIobject&) override
    {
        if (currentLog)
            currentLog->drawn.push_back("line");
        return 0;
    }
};

// The number passed in is not needed, as the recording output gives its own number to its base.
std::unique_ptr<prioutobj> makeRecordingOutput(int) { return std::make_unique<recordingOutput>(); }

// Stands for a user who cancels the file name question: it answers false and leaves the name as it
// was.
bool cancelName(strxxx&) { return false; }

std::int32_t pageHeight(PRIdocument& d)
{
    PRIpagePos pos;
    PRIdocPageGeometry(d, pos);
    // The region's bottom is taken as the last position on the page, counted from 0, so the height
    // is one more: a bottom of 249999 gives 250000.
    return pos.region.bottom + 1;
}

// Adds one text per page by position alone. Positions run on from page to page, so a text that
// lies a page height further down brings the next page into being. With a height of 250000 the
// text of page 3 goes from 501000 to 505000. A failed assertion leaves this helper but not the
// test that called it.
void addPages(PRIdocument& d, int count)
{
    const std::int32_t h = pageHeight(d);
    for (int p = 1; p <= count; ++p) {
        fldvalbuf v;
        PRIobject o = DocumentTest::text(v, ("page " + std::to_string(p)).c_str(), 1000, (p - 1) * h + 1000, 40000,
                                         (p - 1) * h + 5000);
        ASSERT_EQ(PRIaddObject(&d, o), 0) << p;
    }
}

class Destinations : public DocumentTest {
public:
    void SetUp() override
    {
        // The documents themselves keep sending to the recording destination of the document tests.
        PRDinstall();
        DocumentTest::SetUp();
        currentLog = &out;
        // The maker has to be registered before PRDcreate is asked for this number, and the table
        // has to be set up before its slot is filled.
        PRDsetMaker(testNumber, makeRecordingOutput);
        PRIinitDestinations();
        PRDsetTableEntry(testNumber, PRDcreate(testNumber));
        // The process id keeps test processes that run at the same time from writing each other's
        // file.
        path = PRTtestPath("printapi-" + std::to_string(::getpid()) + ".pri");
    }
    // Undoes SetUp before the base fixture goes: the slot is emptied before its maker is removed,
    // and the file name asker is cleared for the tests that set one. Removing the file simply
    // fails where a test wrote none.
    void TearDown() override
    {
        std::remove(path.c_str());
        PRDsetFileNameAsker(nullptr);
        PRDsetTableEntry(testNumber, nullptr);
        PRDsetMaker(testNumber, nullptr);
        PRIfreeDestinations();
        currentLog = nullptr;
        DocumentTest::TearDown();
    }
    // A closed document of n pages that the recording destination of the document tests keeps.
    PRIdocument* closedDocument(int pages)
    {
        // This has to be set before the document ends. It makes the document tests' destination
        // hold on to the document, which is why the document is still valid after PRIendDocument.
        keeps = true;
        PRIdocument* d = open();
        EXPECT_TRUE(d);
        addPages(*d, pages);
        EXPECT_EQ(PRIendDocument(d), 0);
        EXPECT_TRUE(PRIdocIsValid(d));
        return d;
    }
    // Default settings with a destination and a page range. An empty range means all pages.
    PRIsettings settingsFor(int number, const char* pageText = "")
    {
        PRIsettings s;
        PRIsettingsDefaults(s);
        s.destination = number;
        s.pageText.set(pageText, STRtagOs);
        return s;
    }
    std::string fileBytes() { return PRTfileBytes(path); }
    // What the output in the test slot received. The base fixture's log is a different one: it
    // records what the document tests' own destination was given.
    outputLog out;
    std::string path;
};

TEST_F(Destinations, ErrorTextsHeadingsAndDetails)
{
    struct {
        std::int32_t error;
        int heading;
        std::int32_t detail;
    } cases[] = {
        {5, 1650, 1655},
        {30, 1670, 1680},
        {22, 1670, 1672},
        {7, 1650, PRItextMissingArgument},
        {PRItagError(-35), 1681, std::int32_t((std::uint32_t(-35) & 0xffffffu) | 0x10000000u)},
        {PRItagComponentError(12), 1680, 12},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        str255 text;
        // Starts at -1 so that the case without an error, which expects 0, shows that the detail
        // was really written.
        std::int32_t detail = -1;
        EXPECT_EQ(PRIerrorText(c.error, text, &detail), c.heading) << c.error;
        EXPECT_EQ(detail, c.detail) << c.error;
    }
    str255 text;
    PRIerrorText(5, text);
    // The text joins the heading and the detail with two slashes. The call also shows that the
    // detail pointer may be left out.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), std::size_t(text.length())),
              "Print error//The print document has no callback object");
    PRIerrorText(PRItagError(-35), text);
    const std::string native(reinterpret_cast<const char*>(text.chars()), std::size_t(text.length()));
    // Just the number is looked for, so the words around it are free to differ.
    EXPECT_NE(native.find("-35"), std::string::npos) << native;
}

TEST_F(Destinations, TaggingAndMethodErrorNumbers)
{
    EXPECT_EQ(PRItagError(0), 0);
    // The number is cut to 24 bits, and a further bit marks a negative one: -35 gives 0x41ffffdd,
    // while 1001 gives 0x400003e9 without that bit. Zero stays zero, so success is not turned into
    // an error.
    EXPECT_EQ(std::uint32_t(PRItagError(-35)), 0x41000000u | (std::uint32_t(-35) & 0xffffffu));
    EXPECT_EQ(std::uint32_t(PRItagError(1001)), 0x40000000u | 1001u);
    EXPECT_EQ(std::uint32_t(PRItagComponentError(-1)), 0x81ffffffu);
    EXPECT_EQ(PRIerrorNumber(0), 0);
    EXPECT_EQ(PRIerrorNumber(PRIerrBreak), PRIerrCancelledCode);
}

TEST_F(Destinations, StickyErrorsStopEveryLaterOperation)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    addPages(*d, 1);
    // Only serious errors stick.
    EXPECT_EQ(PRIsetStickyError(d, PRIerrNoPage), PRIerrNoPage);
    EXPECT_EQ(d->stickyError, 0);
    EXPECT_EQ(PRIsetStickyError(d, PRIerrNoMemory), PRIerrNoMemory);
    // From here on the document answers with the error it holds and does no work: no page is
    // added, so the count stays at 1, and the late text is refused with the same number.
    EXPECT_EQ(PRInewPage(d), PRIerrNoMemory);
    EXPECT_EQ(PRIdocPageCount(d), 1);
    fldvalbuf v;
    PRIobject o = text(v, "late", 0, 0, 1000, 1000);
    EXPECT_EQ(PRIaddObject(d, o), PRIerrNoMemory);
    EXPECT_EQ(PRIcheckDocument(nullptr), PRIerrNotDocument);
    EXPECT_EQ(PRInewPage(nullptr), PRIerrNotDocument);
}

TEST_F(Destinations, NamesAndInformationByNumber)
{
    str255 name;
    // The name starts out filled so that the check below proves that a failed lookup empties it.
    name.set("x", STRtagOs);
    EXPECT_EQ(PRDgetName(PRDnone, name), PRIerrNoDestination);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(PRDgetName(PRDpageFile, name), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), std::size_t(name.length())), "Print file");
    PRDinfo info;
    EXPECT_EQ(PRDgetInfo(33, info), PRIerrNoDestination);
    ASSERT_EQ(PRDgetInfo(PRDpageData, info), 0);
    EXPECT_EQ(info.flags, PRDiPaged);
    EXPECT_EQ(info.flags2, 0);
    ASSERT_EQ(PRDgetInfo(PRDpageFile, info), 0);
    EXPECT_EQ(info.flags2, PRDi2Offered);
    // The display name and icon can change; an empty name leaves it.
    info.icon = 0x70000000;
    info.name.set("Archive", STRtagOs);
    info.flags2 = 0;
    EXPECT_EQ(PRDsetInfo(PRDpageFile, info), 0);
    PRDgetName(PRDpageFile, name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), std::size_t(name.length())), "Archive");
    PRDgetInfo(PRDpageFile, info);
    // The icon value set above is not what comes back: it reads as 0. The name and the cleared
    // offered flag are taken over as given.
    EXPECT_EQ(info.icon, 0);
    EXPECT_EQ(info.flags2, 0);
    // Nothing is prepared: unpreparing answers 16, and the check names the port and text file.
    EXPECT_EQ(PRDunprepare(PRDpageFile), PRIerrState);
    EXPECT_EQ(PRDcheckPrepared(PRDport), PRIerrPortNotReady);
    EXPECT_EQ(PRDcheckPrepared(PRDtextFile), PRIerrFileNotReady);
    EXPECT_EQ(PRDcheckPrepared(PRDpageFile), PRIerrState);
    // Sending and flushing answer that there is no destination, where unpreparing the same number
    // answers the wrong state.
    EXPECT_EQ(PRDsendData(PRDpageFile, "a", 1), PRIerrNoDestination);
    EXPECT_EQ(PRDflush(PRDpageFile, nullptr), PRIerrNoDestination);
}

TEST_F(Destinations, AttachTwiceOrDetachTwiceIsTheWrongState)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    // A second output beside the one in the table, so that its attached state is known from the
    // start.
    recordingOutput o;
    PRIsettings s = settingsFor(testNumber);
    EXPECT_EQ(o.attachTo(*d, s), 0);
    EXPECT_EQ(o.attachTo(*d, s), PRIerrState);
    EXPECT_EQ(o.detach(), 0);
    EXPECT_EQ(o.detach(), PRIerrState);
    // Detaching the only destination of an open document cancels it.
    EXPECT_EQ(d->stickyError, PRIerrBreak);
}

TEST_F(Destinations, CheckSettingsSetsThePagedAndCharacterFlags)
{
    PRIsettings s = settingsFor(PRDpageFile);
    // Starts with the wrong flag on purpose: the check has to take the character flag away as well
    // as set the paged one, since the result is compared as a whole.
    s.flags1 = PRIflagCharacters;
    s.pageFile.set("x.pri", STRtagOs);
    EXPECT_EQ(PRDcheckSettings(s), 0);
    EXPECT_EQ(s.flags1, PRIflagPaged);
    // The screen does not keep a page range, so the check empties the "2-3" given here.
    PRIsettings screen = settingsFor(PRDscreen, "2-3");
    EXPECT_EQ(PRDcheckSettings(screen), 0);
    EXPECT_TRUE(screen.pageText.isEmpty());
    PRIsettings none = settingsFor(PRDnone);
    EXPECT_EQ(PRDcheckSettings(none), PRIerrNoDestination);
}

TEST_F(Destinations, OutputWalksThePageTextBackwards)
{
    PRIdocument* d = closedDocument(5);
    // A range whose first number is the larger runs downwards, so "4-2" gives 4, 3, 2.
    PRIsettings s = settingsFor(testNumber, "4-2");
    EXPECT_EQ(PRIoutputDocument(d, s), 0);
    EXPECT_EQ(out.pages, (std::vector<std::int32_t>{4, 3, 2}));
    // The document outlives the run: the destination of the document tests still holds it.
    ASSERT_TRUE(PRIdocIsValid(d));
    out.pages.clear();
    // The letter picks the odd pages of its own range and does not reach past the comma: 1-5 gives
    // 1, 3, 5, and the even page 2 still follows.
    PRIsettings odd = settingsFor(testNumber, "O1-5,2");
    EXPECT_EQ(PRIoutputDocument(d, odd), 0);
    EXPECT_EQ(out.pages, (std::vector<std::int32_t>{1, 3, 5, 2}));
}

TEST_F(Destinations, AnOpenDocumentNeedsNoOutputYet)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    addPages(*d, 2);
    PRIsettings s = settingsFor(testNumber);
    // Success here does not mean that pages went out: the document is still open, and neither of
    // its two pages has been handed over.
    EXPECT_EQ(PRIoutputDocument(d, s), 0);
    EXPECT_TRUE(out.pages.empty());
}

TEST_F(Destinations, PageNumbersAreFilledInWhenThePageIsRendered)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    addPages(*d, 3);
    fldvalbuf v;
    const std::int32_t h = pageHeight(*d);
    // In the output \x02 becomes the page number and \x01 the page count. The top lies one page
    // height down, which puts the text on page 2, below the plain text already there.
    PRIobject o = text(v, "page \x02 of \x01", 1000, h + 6000, 40000, h + 9000);
    // This kind keeps the two marks in the stored text until the page is rendered. The count can
    // then be that of the whole document, here 3.
    o.kind = PRIkindTextDefer;
    ASSERT_EQ(PRIdocPrintText(*d, o), 0);
    recordingOutput dest;
    PRIsettings s = settingsFor(testNumber);
    ASSERT_EQ(dest.attachTo(*d, s), 0);
    EXPECT_EQ(dest.renderPage(1, 2), 0);
    EXPECT_EQ(out.drawn, (std::vector<std::string>{"text page 2", "text page 2 of 3"}));
    dest.detach();
}

TEST_F(Destinations, ALineJustOutsideTheClipIsStillDrawn)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    addPages(*d, 1);
    struct {
        std::int32_t y;
        bool drawn;
    } cases[] = {{-300, true}, {-352, true}, {-400, false}, {10000, true}};
    recordingOutput dest;
    PRIsettings s = settingsFor(testNumber);
    ASSERT_EQ(dest.attachTo(*d, s), 0);
    for (const auto& c : cases) {
        PRIobject line;
        line.kind = PRIkindLine;
        line.position.mode = 3;
        line.position.page = 1;
        line.position.hpart = 1;
        line.position.left = 2000;
        line.position.right = 30000;
        // Top and bottom are equal, so the line has no height of its own, and whether it is drawn
        // depends on this one value.
        line.position.top = line.position.bottom = c.y;
        qlist* objects = nullptr;
        int e = 0;
        objects = PRIdocObjectList(*d, 1, e);
        ASSERT_TRUE(objects);
        const std::int32_t before = objects->rowCount();
        std::int32_t row = 0;
        // The line goes straight into the page's object list, past PRIaddObject, so that a
        // position above the page is stored as it stands.
        objects->addRow(&row);
        ASSERT_EQ(PRIdocWriteObject(*d, *objects, row, line), 0);
        out.drawn.clear();
        EXPECT_EQ(dest.renderPage(1, 1), 0);
        const bool drawn = std::find(out.drawn.begin(), out.drawn.end(), "line") != out.drawn.end();
        EXPECT_EQ(drawn, c.drawn) << c.y;
        objects = PRIdocObjectList(*d, 1, e);
        // Takes out the row added for this case, the one after the earlier count. If it stayed,
        // the line at -300 would still be drawn when the case at -400 expects none.
        objects->deleteRow(before + 1);
    }
    dest.detach();
}

TEST_F(Destinations, APrintFileHoldsItsPagesAndIndexAndPrintsAgain)
{
    PRIdocument* d = closedDocument(3);
    PRIsettings s = settingsFor(PRDpageFile);
    s.pageFile.set(path.c_str(), STRtagOs);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    const std::string bytes = fileBytes();
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 4), "PRI2");
    // The file starts with four letters and then the offset of the index as a big-endian long. The
    // pages follow from byte 8, and the index runs to the end of the file.
    const std::uint32_t indexAt = BYTEgetLongBE(bytes.data() + 4);
    ASSERT_LT(indexAt, bytes.size());
    int error = 0;
    std::unique_ptr<qlist> index = PRIunpackList(reinterpret_cast<const unsigned char*>(bytes.data()) + indexAt,
                                                 std::int32_t(bytes.size() - indexAt), error);
    ASSERT_TRUE(index);
    // One row for each of the three pages and a last one for the document as a whole.
    ASSERT_EQ(index->rowCount(), 4);
    std::int32_t next = 8;
    for (std::int32_t p = 1; p <= 3; ++p) {
        // The pages lie end to end: the first starts right after the 8-byte header, and each next
        // one where the one before it stops. After the loop the running offset has to equal the
        // start of the index, which rules out gaps.
        EXPECT_EQ(PRIcellLong(*index, p, PRIpgSpoolOffset), next) << p;
        EXPECT_EQ(PRIcellLong(*index, p, PRIpgContent), 0);
        next += PRIcellLong(*index, p, PRIpgSpoolLength);
    }
    EXPECT_EQ(std::uint32_t(next), indexAt);
    EXPECT_EQ(PRIcellLong(*index, 4, PRIcolScale1), d->deviceJob->scale1);
    EXPECT_TRUE(PRIcellList(*index, 4, 16));

    // Printed again, the file's pages go to the destination of the reader's settings.
    log.pages.clear();
    PRIdocRequest r;
    str255 name;
    name.set(path.c_str(), STRtagOs);
    ASSERT_EQ(PRIprintFile(r, name), 0);
    ASSERT_TRUE(r.document);
    opened.push_back(r.document);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(texts(*r.document, 2), std::vector<std::string>{"page 2"});

    // The same bytes from a value.
    log.pages.clear();
    fldvalbuf data;
    data.setData(fftBinary, bytes.data(), std::int32_t(bytes.size()), 0);
    PRIdocRequest r2;
    ASSERT_EQ(PRIprintFileData(r2, data), 0);
    opened.push_back(r2.document);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2, 3}));

    // The lower layers print a file with the thread's settings; the document goes afterwards.
    log.pages.clear();
    keeps = false;
    // The count of registered objects is taken before printing and compared afterwards. With keeps
    // off, a document that stayed behind would show up as a higher count.
    const std::size_t before = REGcount();
    EXPECT_EQ(PRIprintFileWithThreadSettings(name), 0);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(REGcount(), before);
}

// A print file the fuzzer found, whose index holds the page rows in columns that do not keep
// what the document sets in them: the document could not note where a page's objects are, made
// a new row for the page each time it was asked and read before its rows. The page rows are
// taken in the document's own shape, and the file prints its page.
TEST_F(Destinations, APrintFileWhoseIndexColumnsAreOfAnotherShapePrints)
{
    std::ifstream in(std::string(ZV_PRINTFILE_INPUTS) + "/page-rows-of-another-shape", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty, so this stops the test with a clear failure. It
    // also asks for more than the 8 bytes of the header.
    ASSERT_GT(bytes.size(), 8u);
    log.pages.clear();
    fldvalbuf data;
    data.setData(fftBinary, bytes.data(), std::int32_t(bytes.size()), 0);
    PRIdocRequest r;
    ASSERT_EQ(PRIprintFileData(r, data), 0);
    opened.push_back(r.document);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1}));
}

// A position from a print file from elsewhere lies at the edge of the coordinates: mapped onto
// the printable rectangle it stops at the edge instead of wrapping round to the other side.
TEST_F(Destinations, APositionAtTheEdgeOfTheCoordinatesStopsThereWhenMapped)
{
    prioutobj* o = PRDget(PRDpageFile);
    ASSERT_NE(o, nullptr);
    PRIpagePos pos;
    pos.paper = PRIrect{0, 0, 210000, 297000};
    pos.printable = PRIrect{-5000, -5000, 205000, 292000};
    PRIposition p;
    p.mode = 1;
    p.left = INT32_MAX - 10;
    p.right = INT32_MAX;
    p.top = INT32_MIN;
    p.bottom = INT32_MIN + 10;
    PRIrect clip;
    // The printable area starts at -5000, so mapping adds 5000 to each side. Both left and right
    // would pass the largest value and stop at it, even though left started 10 lower. The top has
    // room to move and ends near INT32_MIN + 5000, still negative.
    o->mapPosition(pos, p, clip);
    EXPECT_EQ(p.mode, 2);
    EXPECT_EQ(p.right, INT32_MAX);
    EXPECT_EQ(p.left, INT32_MAX);
    EXPECT_GE(p.top, INT32_MIN + 5000);
    EXPECT_LT(p.top, 0);
}

TEST_F(Destinations, SelectingADestinationClearsThePerOutputSettings)
{
    PRIsettings& s = PRIthreadSettings();
    // These settings belong to the whole thread, so they are copied here and put back at the end.
    // The checks between are all EXPECT, which go on after a failure and so reach the restoring
    // line.
    const PRIsettings kept = s;
    s.destination = PRDscreen;
    s.pageText.set("1-3", STRtagOs);
    s.flags1 = 0xff;
    s.flags2 = 0xff;
    s.windowRect = PRIrect{1, 2, 3, 4};
    // Selecting returns the destination that was chosen before.
    EXPECT_EQ(PRDselect(PRDpageFile), PRDscreen);
    EXPECT_EQ(s.destination, PRDpageFile);
    EXPECT_TRUE(s.pageText.isEmpty());
    // Some bits outlive the change of destination: of 0xff the bits 0x78 are cleared here, and the
    // lowest three in the second set of flags.
    EXPECT_EQ(s.flags1, 0x87);
    EXPECT_EQ(s.flags2, 0xf8);
    EXPECT_EQ(s.windowRect.right, 0);
    s = kept;
}

TEST_F(Destinations, ACancelledFileNameWritesNothing)
{
    PRIdocument* d = closedDocument(2);
    PRDsetFileNameAsker(cancelName);
    // No file name is given, so the destination has to ask for one. The refusal comes back as a
    // break, and the document stays usable.
    PRIsettings s = settingsFor(PRDpageFile);
    EXPECT_EQ(PRIoutputDocument(d, s), PRIerrBreak);
    EXPECT_TRUE(PRIdocIsValid(d));
}

TEST_F(Destinations, AFileThatCannotBeWrittenIsATaggedErrorAndNoFile)
{
    PRIdocument* d = closedDocument(2);
    PRIsettings s = settingsFor(PRDpageFile);
    // The folder in this path does not exist, so the file cannot be created.
    const std::string bad = path + ".missing/inner.pri";
    s.pageFile.set(bad.c_str(), STRtagOs);
    const int e = PRIoutputDocument(d, s);
    // The test looks at the tag bits and not at a fixed number, as the rest is the system's own
    // error.
    EXPECT_TRUE(std::uint32_t(e) & std::uint32_t(PRIerrNativeTag)) << e;
    // A serious error sticks to the document.
    EXPECT_EQ(d->stickyError, e);
    EXPECT_FALSE(std::ifstream(bad).good());
}

TEST_F(Destinations, PrintDataNeedsATarget)
{
    PRIdocument* d = closedDocument(1);
    PRIsettings s = settingsFor(PRDpageData);
    EXPECT_EQ(PRIoutputDocument(d, s), PRIerrNotPrintFile);
    // The missing target is not a serious error, so it does not stick to the document.
    EXPECT_EQ(d->stickyError, 0);
}

TEST_F(Destinations, WhatIsNotAPrintFileIsRefused)
{
    fldvalbuf data;
    // One letter differs from the "PRI2" of a real file. The length is given because the bytes
    // after the letters are zero and would end a C string.
    data.setData(fftBinary, "PRI3\0\0\0\0", 8, 0);
    PRIdocRequest r;
    EXPECT_EQ(PRIprintFileData(r, data), PRIerrNotPrintFile);
    EXPECT_FALSE(r.document);
    str255 name;
    const std::string missing = path + ".none";
    name.set(missing.c_str(), STRtagOs);
    EXPECT_TRUE(std::uint32_t(PRIprintFile(r, name)) & std::uint32_t(PRIerrNativeTag));
    PRIreleaseJob();
    // The same data now gets another answer: without the job, the call is refused before the data
    // is judged.
    EXPECT_EQ(PRIprintFileData(r, data), PRIerrNotEntered);
}

}  // namespace

#include "os/dc.h"
#include "print/destinationwnd.h"

namespace {

TEST_F(Destinations, ThePrinterDrawsEachPageOnAPageImage)
{
    PRIdocument* d = closedDocument(2);
    prioutpageimage printer;
    PRIsettings s = settingsFor(PRDprinter);
    ASSERT_EQ(printer.attachTo(*d, s), 0);
    // A filled red rectangle on page 1, in the body's terms.
    PRIobject box;
    box.kind = 2;
    box.pattern = 1;
    box.background = os::rgb(255, 0, 0);
    box.position.mode = 3;
    box.position.page = 1;
    box.position.hpart = 1;
    box.position.left = box.position.top = 10000;
    box.position.right = box.position.bottom = 20000;
    int e = 0;
    qlist* objects = PRIdocObjectList(*d, 1, e);
    ASSERT_TRUE(objects);
    std::int32_t row = 0;
    objects->addRow(&row);
    ASSERT_EQ(PRIdocWriteObject(*d, *objects, row, box), 0);
    EXPECT_EQ(printer.printPage(*d, 1, 1, false), 0);
    ASSERT_TRUE(printer.pageImage());
    std::unique_ptr<os::Dc> look = os::Dc::memory();
    look->selectObject(printer.pageImage());
    // At 96 pixels to the inch the box runs from about pixel 38 to 76. The point at 15000 falls
    // near 57, inside it, and the one at 30000 near 113, on bare paper.
    const std::int32_t mid = PRImicronsToPixels(15000, 96), outside = PRImicronsToPixels(30000, 96);
    EXPECT_EQ(look->getPixel(mid, mid), os::rgb(255, 0, 0));
    EXPECT_EQ(look->getPixel(outside, outside), os::rgb(255, 255, 255));
    // The page's text ("page 1", 1 mm from the top left) leaves ink inside its box.
    bool ink = false;
    // Stops at the first pixel that is not white. The scan ends at 5000, above the red box that
    // begins at 10000, so the box cannot be taken for text.
    for (std::int32_t y = PRImicronsToPixels(1000, 96); y < PRImicronsToPixels(5000, 96) && !ink; ++y)
        for (std::int32_t x = PRImicronsToPixels(1000, 96); x < PRImicronsToPixels(15000, 96) && !ink; ++x)
            ink = look->getPixel(x, y) != os::rgb(255, 255, 255);
    EXPECT_TRUE(ink);
    // The page image is still selected here, so this lets go of it before the printer draws the
    // next page.
    look.reset();
    EXPECT_EQ(printer.printPage(*d, 1, 2, false), 0);
    EXPECT_EQ(printer.pagesDrawn(), 2);
    printer.detach();
}

// Pattern 15 is no fill and line style 15 no line: a rectangle's fill printed apart from its
// frame shows no line, and its frame printed over it does not paint the inside again.
TEST_F(Destinations, NoPatternLeavesTheInsideAndNoLineStyleLeavesTheEdge)
{
    PRIdocument* d = closedDocument(1);
    prioutpageimage printer;
    PRIsettings s = settingsFor(PRDprinter);
    ASSERT_EQ(printer.attachTo(*d, s), 0);
    // Makes a square of 10000 with a red background and a blue foreground, so a pixel's colour
    // tells whether the fill or the line painted it.
    auto box = [](std::int32_t at, std::uint16_t pattern, std::uint16_t lineStyle) {
        PRIobject o;
        o.kind = 2;
        o.pattern = pattern;
        o.border.width = 3;
        o.border.value16 = lineStyle;
        o.foreground = os::rgb(0, 0, 255);
        o.background = os::rgb(255, 0, 0);
        o.position.mode = 3;
        o.position.page = 1;
        o.position.hpart = 1;
        o.position.left = o.position.top = at;
        o.position.right = o.position.bottom = at + 10000;
        return o;
    };
    int e = 0;
    qlist* objects = PRIdocObjectList(*d, 1, e);
    ASSERT_TRUE(objects);
    // The first box has a fill and no line, the second a line and no fill. They lie apart, so
    // neither can cover the other.
    for (const PRIobject& o : {box(10000, 1, 15), box(30000, 15, 0)}) {
        std::int32_t row = 0;
        objects->addRow(&row);
        ASSERT_EQ(PRIdocWriteObject(*d, *objects, row, o), 0);
    }
    EXPECT_EQ(printer.printPage(*d, 1, 1, false), 0);
    ASSERT_TRUE(printer.pageImage());
    std::unique_ptr<os::Dc> look = os::Dc::memory();
    look->selectObject(printer.pageImage());
    const auto px = [](std::int32_t microns) { return PRImicronsToPixels(microns, 96); };
    // The fill without a line: red to its edge.
    EXPECT_EQ(look->getPixel(px(15000), px(15000)), os::rgb(255, 0, 0));
    // This pixel is on the left edge, where a line would show blue.
    EXPECT_EQ(look->getPixel(px(10000), px(15000)), os::rgb(255, 0, 0));
    // The frame without a fill: a blue edge around white.
    EXPECT_EQ(look->getPixel(px(35000), px(35000)), os::rgb(255, 255, 255));
    // One pixel in from the edge still lies within the line, which has a width of 3.
    EXPECT_EQ(look->getPixel(px(30000) + 1, px(35000)), os::rgb(0, 0, 255));
    look.reset();
    printer.detach();
}

}  // namespace

namespace {

// Gives every page after the first a landscape page setup while the page starts.
class landscapeCallback final : public PRIdocCallback {
public:
    std::int32_t message(PRIdocument& d, int message, std::int32_t, void* data) override
    {
        if (message == PRImsgPageStart) {
            auto* pos = static_cast<PRIpagePos*>(data);
            // The page that is starting is already counted when the message comes, so the count is
            // 1 for the first page and 2 for the second. The first page therefore keeps its setup.
            if (PRIdocPageCount(&d) >= 2) {
                PRIjob job;
                // The flags name the fields of the job that are to be used, here the orientation
                // and the paper.
                job.flags = PRIsetOrientation | PRIsetPaper;
                job.orientation = 2;
                job.paper = 9;
                answers.push_back(PRIsetPageSetup(&d, job, *pos));
            }
        }
        return 0;
    }
    // The result of each setup call, kept for the test to check once the pages are there. Two new
    // pages leave one answer, since the first page asks for nothing.
    std::vector<int> answers;
};

TEST_F(Destinations, APageSetupTakesEffectOnlyDuringThePageStart)
{
    landscapeCallback landscape;
    PRIdocRequest r;
    r.callbackObject = &landscape;
    ASSERT_EQ(PRIopenDocument(r), 0);
    PRIdocument* d = r.document;
    opened.push_back(d);
    ASSERT_EQ(PRInewPage(d), 0);
    ASSERT_EQ(PRInewPage(d), 0);
    EXPECT_EQ(landscape.answers, std::vector<int>{0});
    PRIpagePos first, second;
    first.page = 1;
    second.page = 2;
    ASSERT_EQ(PRIpageGeometry(d, first), 0);
    ASSERT_EQ(PRIpageGeometry(d, second), 0);
    // The second page turned sideways: its paper is wider than it is long.
    EXPECT_GT(second.paper.right, second.paper.bottom);
    EXPECT_LT(first.paper.right, first.paper.bottom);
    EXPECT_EQ(second.body.right, second.printable.right);
    PRIjob job;
    // The page has started by now, so the same kind of call that worked inside the callback is
    // refused.
    EXPECT_EQ(PRIsetPageSetup(d, job, second), PRIerrSetupOutside);
    // A page's rectangles change until the page has ended.
    second.body.top += 5000;
    EXPECT_EQ(PRIchangePage(d, second), 0);
    PRIpagePos again;
    again.page = 2;
    PRIpageGeometry(d, again);
    EXPECT_EQ(again.body.top, second.body.top);
    EXPECT_EQ(PRIendLastPage(d), 0);
    EXPECT_EQ(PRIchangePage(d, again), PRIerrNotPrepared);
    // The callback object lives in this test's own scope, so the document is ended while that
    // object still exists.
    PRIabortDocument(d);
}

}  // namespace

namespace {

// A print file of a page range holds that range's pages, in the order the range gives them, and
// their page numbers stay those of the document.
TEST_F(Destinations, APrintFileOfAPageRangeHoldsOnlyThosePages)
{
    struct Case {
        const char* range;
        std::vector<std::string> pages;  // the first text of each page read back
    };
    const Case cases[] = {
        {"3-2", {"page 3", "page 2"}},
        {"O", {"page 1", "page 3"}},
        {"4", {"page 4"}},
        {"", {"page 1", "page 2", "page 3", "page 4"}},
    };
    for (const Case& c : cases) {
        PRIdocument* d = closedDocument(4);
        // Each page also holds a text that takes its page number and the page count as it goes out.
        const std::int32_t h = pageHeight(*d);
        for (std::int32_t p = 1; p <= 4; ++p) {
            int e = 0;
            qlist* objects = PRIdocObjectList(*d, p, e);
            ASSERT_TRUE(objects);
            std::int32_t row = 0;
            // The text is written straight into the page's list, yet its position still counts the
            // pages above it, as a text added to the document would.
            ASSERT_EQ(objects->addRow(&row), 0);
            fldvalbuf v;
            PRIobject o = text(v, "\x02 of \x01", 1000, (p - 1) * h + 6000, 40000, (p - 1) * h + 9000);
            o.kind = PRIkindTextDefer;
            ASSERT_EQ(PRIdocWriteObject(*d, *objects, row, o), 0);
        }
        PRIsettings s = settingsFor(PRDpageFile, c.range);
        s.pageFile.set(path.c_str(), STRtagOs);
        ASSERT_EQ(PRIoutputDocument(d, s), 0) << c.range;
        PRIdocRequest r;
        str255 name;
        name.set(path.c_str(), STRtagOs);
        ASSERT_EQ(PRIprintFile(r, name), 0) << c.range;
        opened.push_back(r.document);
        ASSERT_EQ(PRIdocPageCount(r.document), std::int32_t(c.pages.size())) << c.range;
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
            // Drops the five characters of "page ", so "page 3" leaves "3" and the second text
            // must read "3 of 4". The range "3-2" makes a file of two pages, and the text still
            // gives the count of the document it came from.
            const std::string number = c.pages[i].substr(5);
            EXPECT_EQ(texts(*r.document, std::int32_t(i + 1)),
                      (std::vector<std::string>{c.pages[i], number + " of 4"}))
                << c.range << " page " << i + 1;
        }
    }
}

}  // namespace

namespace {

TEST_F(Destinations, AreasGrowAndShrinkAsTheirFlagsAllow)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    addPages(*d, 1);
    PRIarea area;
    area.id = 7;
    // With this flag alone the area changes in height and not in width.
    area.flags = PRIareaGrowsDown;
    area.position.mode = PRImodeFlow;
    // A negative top moves down to 0, keeping the height.
    area.position.top = -1000;
    area.position.bottom = 9000;
    area.position.left = 1000;
    area.position.right = 50000;
    ASSERT_EQ(PRIdefineArea(d, area), 0);
    PRIarea got;
    // The id is all that has to be filled in: PRIgetArea finds the area by it and fills in the
    // rest.
    got.id = 7;
    ASSERT_EQ(PRIgetArea(d, got), 0);
    EXPECT_EQ(got.position.top, 0);
    EXPECT_EQ(got.position.bottom, 10000);
    // The 3000 sideways is dropped without an error, and the 2000 is added to the bottom: 10000
    // becomes 12000.
    EXPECT_EQ(PRIgrowArea(d, 7, 3000, 2000), 0);
    ASSERT_EQ(PRIgetArea(d, got), 0);
    EXPECT_EQ(got.position.right, 50000);  // it does not grow sideways
    EXPECT_EQ(got.position.bottom, 12000);
    // A negative amount shrinks the area, and it may go below the height it was defined with:
    // 12000 becomes 7000, under the first 10000.
    EXPECT_EQ(PRIgrowArea(d, 7, 0, -5000), 0);
    ASSERT_EQ(PRIgetArea(d, got), 0);
    EXPECT_EQ(got.position.bottom, 7000);
    got.position.left = 2000;
    EXPECT_EQ(PRIupdateArea(d, got), 0);
    PRIarea missing;
    // No area has this id, so reading, growing and updating it each answer that there is none.
    missing.id = 8;
    EXPECT_EQ(PRIgetArea(d, missing), PRIerrNoArea);
    EXPECT_EQ(PRIgrowArea(d, 8, 1, 1), PRIerrNoArea);
    EXPECT_EQ(PRIupdateArea(d, missing), PRIerrNoArea);
    EXPECT_EQ(PRIdeleteArea(d, 7), 0);
}

}  // namespace
