// Print documents: opening and closing, the live-document registry, pages and their geometry,
// horizontal parts, output as pages complete with the spool file, page ranges, deferred output
// and reading print files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "core/file.h"
#include "core/registry.h"
#include "core/strings.h"
#include "print/documentcells.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/tests/document_support.h"
#include "rows/qlist.h"

namespace {

using Document = DocumentTest;

// Puts one text on each of the pages from first to last (flow coordinates, a page's height
// apart); answers the most pages that were in memory at once.
std::size_t fillPages(PRIdocument& d, int last, int first = 1)
{
    PRIpagePos pos;
    PRIdocPageGeometry(d, pos);
    const std::int32_t h = pos.region.bottom + 1;
    std::size_t most = 0;
    for (int p = first; p <= last; ++p) {
        fldvalbuf v;
        PRIobject o = DocumentTest::text(v, ("page " + std::to_string(p)).c_str(), 1000, (p - 1) * h + 1000, 40000,
                                         (p - 1) * h + 5000);
        EXPECT_EQ(PRIdocPrintText(d, o), 0) << p;
        most = std::max(most, d.content.size());
    }
    return most;
}

TEST_F(Document, OpenNeedsACallbackObjectAndRegistersTheDocument)
{
    PRIdocRequest bare;
    EXPECT_EQ(PRIdocOpen(bare, false), PRIerrNoCallback);
    EXPECT_EQ(bare.document, nullptr);
    EXPECT_EQ(bare.version, PRIdocVersion);

    PRIdocument* a = open();
    PRIdocument* b = open();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(PRIdocIsValid(a));
    EXPECT_EQ(b->serial, a->serial + 1);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->previous, a);

    EXPECT_EQ(PRIdocClose(a, false), 0);
    EXPECT_FALSE(PRIdocIsValid(a));  // asked of the registry, not of the freed memory
    EXPECT_EQ(PRIdocClose(a, false), PRIerrNotDocument);
    EXPECT_EQ(b->previous, nullptr);
    EXPECT_EQ(callback.messages.back(), PRImsgDelete);
    EXPECT_FALSE(PRIdocIsValid(reinterpret_cast<PRIdocument*>(&callback)));
    EXPECT_FALSE(PRIdocIsValid(nullptr));
}

TEST_F(Document, CharacterPagesAre66LinesOf1000CharactersUnlessTheSettingsSay)
{
    struct {
        std::uint8_t flags;
        std::uint16_t lines, chars;
        std::int32_t width, height;
    } cases[] = {
        {0, 20, 40, 1000 * 1000, 66 * 4000},
        {PRIflagPaged, 20, 40, 1000 * 1000, 20 * 4000},
        {PRIflagCutLines, 20, 40, 40 * 1000, 66 * 4000},
        {PRIflagPaged | PRIflagCutLines, 20, 40, 40 * 1000, 20 * 4000},
    };
    for (auto& c : cases) {
        PRIsettings s = characterSettings();
        s.flags1 |= c.flags;
        s.pageLength = c.lines;
        s.pageWidth = c.chars;
        PRIdocument* d = open(0, &s);
        ASSERT_TRUE(d);
        PRIpagePos pos;
        PRIdocPageGeometry(*d, pos);
        EXPECT_EQ(pos.paper.right + 1, c.width) << int(c.flags);
        EXPECT_EQ(pos.paper.bottom + 1, c.height) << int(c.flags);
        EXPECT_EQ(pos.region.bottom + 1, c.height);
        PRIdocClose(d, true);
    }
}

TEST_F(Document, PagesFollowOneBelowTheOtherAndAreFoundByTheirTop)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    fillPages(*d, 3);
    ASSERT_EQ(PRIdocPageCount(d), 3);
    PRIpagePos first;
    first.page = 1;
    PRIdocPageGeometry(*d, first);
    const std::int32_t h = first.region.bottom + 1;
    EXPECT_EQ(first.paper.right + 1, first.body.right - first.body.left + 1);
    for (std::int32_t page = 1; page <= 3; ++page) {
        PRIpagePos pos;
        pos.page = page;
        PRIdocPageGeometry(*d, pos);
        EXPECT_EQ(pos.region.top, (page - 1) * h);
        EXPECT_EQ(pos.pagePart, page << 16 | 1);
    }
    struct {
        std::int32_t y;
        bool found;
        std::int32_t page;
    } at[] = {{0, true, 1}, {h - 1, true, 1}, {h, true, 2}, {3 * h - 1, true, 3}, {3 * h, false, 0}, {-1, false, 0}};
    for (auto& c : at) {
        PRIpagePos pos;
        EXPECT_EQ(PRIdocFindPageAt(*d, c.y, 0, pos), c.found) << c.y;
        if (c.found)
            EXPECT_EQ(pos.page, c.page) << c.y;
    }
    // Every page got its start and header messages, and every page but the last its footer.
    int starts = 0, headers = 0;
    for (int m : callback.messages)
        starts += m == PRImsgPageStart, headers += m == PRImsgPageHeader;
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(headers, 1);  // headers on every page are off: only page 1 has one
}

TEST_F(Document, HorizontalPartsStopAtEightAndNeedTheOption)
{
    PRIdocument* plain = open();
    PRIdocument* wide = open(PRIoptHorizontal);
    ASSERT_TRUE(plain && wide);
    EXPECT_TRUE(PRIdocEnsurePage(*plain, 1, 1, true));
    EXPECT_FALSE(PRIdocEnsurePage(*plain, 2, 1, true));
    EXPECT_FALSE(PRIdocEnsurePage(*wide, 2, 1, false));  // not without creating
    EXPECT_TRUE(PRIdocEnsurePage(*wide, 8, 1, true));
    EXPECT_EQ(PRIdocPageParts(*wide, 1), 8);
    EXPECT_FALSE(PRIdocEnsurePage(*wide, 9, 1, true));
    EXPECT_EQ(PRIdocPageParts(*wide, 1), 8);
    PRIdocSetPageParts(*wide, 1, 12);
    EXPECT_EQ(PRIdocPageParts(*wide, 1), 8);
    EXPECT_EQ(PRIdocPageParts(*wide, 2), 0);  // outside the pages: nothing

    PRIpagePos pos;
    pos.page = 1;
    pos.pagePart = 3;
    PRIdocPageGeometry(*wide, pos);
    const std::int32_t w = pos.body.right - pos.body.left + 1;
    EXPECT_EQ(pos.region.left, 2 * w);
    PRIpagePos found;
    EXPECT_TRUE(PRIdocFindPageAt(*wide, 10, 2 * w + 5, found));
    EXPECT_EQ(found.pagePart & 0xffff, 3);
}

TEST_F(Document, PagesOutputAsTheyCompleteKeepTenInMemoryAndReadBackFromTheSpool)
{
    keeps = true;  // a preview keeps the document and reads every page again
    PRIdocument* d = open(PRIoptOutputPages);
    ASSERT_TRUE(d);
    EXPECT_EQ(fillPages(*d, 12), 10u);
    ASSERT_EQ(PRIdocEndPage(*d, 12), 0);
    EXPECT_LE(d->content.size(), 10u);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_TRUE(d->spool);
    EXPECT_GT(PRIdocSpoolLength(*d, 1), 0);
    for (std::int32_t p = 1; p <= 12; ++p)
        EXPECT_EQ(texts(*d, p), std::vector<std::string>{"page " + std::to_string(p)}) << p;
    EXPECT_LE(d->content.size(), 10u);

    // Reading a page back and moving it out again does not write it a second time.
    const std::int32_t spoolSize = d->spool->size();
    for (std::int32_t p = 1; p <= 12; ++p)
        texts(*d, p);
    EXPECT_EQ(d->spool->size(), spoolSize);

    // Closing keeps the document for the preview; closing with force lets it go.
    EXPECT_EQ(PRIdocClose(d, false), 0);
    EXPECT_TRUE(PRIdocIsValid(d));
    EXPECT_TRUE(d->state & PRIstateKept);
    EXPECT_EQ(PRIdocClose(d, true), 0);
    EXPECT_FALSE(PRIdocIsValid(d));
}

TEST_F(Document, APrinterDestinationDropsEachPageOnceItIsOutput)
{
    PRIdocument* d = open(PRIoptOutputPages);
    ASSERT_TRUE(d);
    fillPages(*d, 4);
    // Pages 1 to 3 have ended and gone; only the page being filled is in memory.
    ASSERT_EQ(d->content.size(), 1u);
    EXPECT_EQ(d->content[0].page, 4);
    EXPECT_EQ(log.objectsSeen[1], 1);
    EXPECT_FALSE(d->spool);
    EXPECT_EQ(PRIdocClose(d, false), 0);
    EXPECT_EQ(log.calls.front(), "attach");
    EXPECT_EQ(log.calls.back(), "finish");
}

// Blank pages of a long document take the one empty object list in turn instead of each
// building its own; what every page shows stays its own.
TEST_F(Document, BlankPagesShareOneEmptyObjectList)
{
    PRIdocument* d = open(PRIoptOutputPages);
    ASSERT_TRUE(d);
    fillPages(*d, 1);
    const std::int32_t madeAfterFirst = d->objectListsMade;
    ASSERT_TRUE(PRIdocEnsurePage(*d, 1, 40, true));
    fillPages(*d, 41, 41);
    ASSERT_EQ(PRIdocEndPage(*d, 41), 0);
    EXPECT_LE(d->objectListsMade - madeAfterFirst, 2);
    std::vector<std::int32_t> all;
    for (std::int32_t p = 1; p <= 41; ++p)
        all.push_back(p);
    EXPECT_EQ(log.pages, all);
    EXPECT_EQ(log.objectsSeen[1], 1);
    for (std::int32_t p = 2; p <= 40; ++p)
        EXPECT_EQ(log.objectsSeen[p], 0) << p;
    EXPECT_EQ(log.textsSeen[41], std::vector<std::string>{"page 41"});
    EXPECT_EQ(PRIdocClose(d, false), 0);
}

// Ending the pages up to one outputs each ended page once, in order; a page whose output is
// taken back is output again by the next call.
TEST_F(Document, EndingPagesOutputsEachPageOnceUntilItsOutputIsTakenBack)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    fillPages(*d, 5);
    ASSERT_EQ(PRIendPages(d, 3), 0);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2, 3}));
    ASSERT_EQ(PRIendPages(d, 3), 0);
    ASSERT_EQ(PRIendPages(d, 0), 0);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    PRIdocSetPageFlags(*d, 2, PRIdocPageFlags(*d, 2) & ~PRIpageOutput);
    ASSERT_EQ(PRIendPages(d, 0), 0);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 2}));
    EXPECT_EQ(PRIdocClose(d, true), 0);
}

TEST_F(Document, PageRanges)
{
    currentPage = 5;
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    fillPages(*d, 10);
    PRIdocOutputPage(*d, 1);  // attaches the destination that knows the current page
    struct {
        const char* text;
        std::vector<std::int32_t> pages;
    } cases[] = {
        {"E2-8,C", {2, 4, 6, 8, 5}},
        {"O", {1, 3, 5, 7, 9}},
        {"e", {2, 4, 6, 8, 10}},
        {"9-3", {9, 8, 7, 6, 5, 4, 3}},
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"3,1", {3, 1}},
        {"12", {10}},  // clamped to the page count
        {"0-2", {1, 2}},
        {"x", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // an item without a number keeps the range
        {"o4-8", {5, 7}},
    };
    for (auto& c : cases)
        EXPECT_EQ(PRIdocRangePages(*d, c.text), c.pages) << c.text;
}

TEST_F(Document, DeferredOutputStartsAtTheFirstPageStartObjectAndRunsAtClose)
{
    PRIdocument* d = open(PRIoptOutputPages);
    ASSERT_TRUE(d);
    fillPages(*d, 2);  // pages 1 and 2; page 1 has ended and gone
    PRIpagePos pos;
    PRIdocPageGeometry(*d, pos);
    const std::int32_t h = pos.region.bottom + 1;
    fldvalbuf v;
    PRIobject o = text(v, "starts", 1000, h + 6000, 20000, h + 9000);
    o.kind = PRIkindTextDefer;
    ASSERT_EQ(PRIdocPrintText(*d, o), 0);
    fillPages(*d, 4, 3);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(PRIdocClose(d, false), 0);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

// Pages that go out as they end still keep to the settings' page range: they wait for the close
// and go out in the range's order. The preview takes the range as its first page to show.
TEST_F(Document, APageRangeHoldsPagesThatGoOutAsTheyEndUntilTheClose)
{
    struct {
        int destination;
        const char* range;
        std::vector<std::int32_t> beforeClose, afterClose;
    } cases[] = {
        {PRDprinter, "3-2", {}, {3, 2}},
        {PRDprinter, "O", {}, {1, 3}},
        {PRDprinter, "", {1, 2, 3}, {1, 2, 3, 4}},
        {PRDpreview, "3", {1, 2, 3}, {1, 2, 3, 4}},
    };
    for (auto& c : cases) {
        log.pages.clear();
        PRIsettings s;
        PRIsettingsDefaults(s);
        s.destination = c.destination;
        s.pageText.set(c.range, STRtagOs);
        PRIdocument* d = open(PRIoptOutputPages, &s);
        ASSERT_TRUE(d);
        fillPages(*d, 4);
        EXPECT_EQ(log.pages, c.beforeClose) << c.range;
        EXPECT_EQ(PRIendDocument(d), 0);
        EXPECT_EQ(log.pages, c.afterClose) << c.range;
    }
}

TEST_F(Document, StickyErrors)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    struct {
        int error;
        bool sticks;
    } cases[] = {{10, false}, {7, false}, {20, false}, {21, true}, {25, true}, {26, false},
                 {PRIdocTagNative(1002), true}, {PRIdocTagNative(-5), true}, {0x10020003, true}, {0x20020003, false}};
    for (auto& c : cases) {
        d->stickyError = 0;
        EXPECT_EQ(PRIdocSetError(*d, c.error), c.error);
        EXPECT_EQ(d->stickyError, c.sticks ? c.error : 0) << std::hex << c.error;
    }
    d->stickyError = 0;
    PRIdocSetError(*d, 22);
    PRIdocSetError(*d, 24);
    EXPECT_EQ(d->stickyError, 22);  // the first one stays
    EXPECT_EQ(PRIdocTagNative(-5), std::int32_t(0x41fffffb));
    EXPECT_EQ(PRIdocTagNative(0), 0);
}

}  // namespace

namespace {

// A print file written the way the print file destination lays it out: "PRI2", the index offset,
// the page blocks, then the index (page rows and the document row).
class PrintFile : public DocumentTest {
public:
    void SetUp() override
    {
        DocumentTest::SetUp();
        path = PRTtestPath("printdoc-file.pri");
    }
    void TearDown() override
    {
        std::remove(path.c_str());
        DocumentTest::TearDown();
    }

    // The bytes of a file of the pages of a document (each page's list packed).
    std::string fileOf(PRIdocument& d, const char* magic = "PRI2")
    {
        std::string bytes(magic, 4);
        bytes.append(4, '\0');
        std::unique_ptr<qlist> index = PRInewShapedList(std::string(PRIpageColumns, 'b').c_str());
        for (std::int32_t p = 1; p <= PRIdocPageCount(&d); ++p) {
            int e = 0;
            qlist* objects = PRIdocObjectList(d, p, e);
            const std::string block = PRIpackList(*objects);
            std::int32_t row = 0;
            index->addRow(&row);
            for (int c = 1; c <= PRIpageColumns; ++c)
                PRIcellSetLong(*index, row, c, PRIcellLong(*d.pages, p, c));
            PRIcellSetLong(*index, row, PRIpgContent, 0);
            PRIcellSetLong(*index, row, PRIpgSpoolOffset, std::int32_t(bytes.size()));
            PRIcellSetLong(*index, row, PRIpgSpoolLength, std::int32_t(block.size()));
            bytes += block;
        }
        std::int32_t row = 0;
        index->addRow(&row);
        PRIcellSetLong(*index, row, PRIcolFlags, PRIallSet);
        PRIcellSetLong(*index, row, PRIcolOrientation, 2);
        PRIcellSetLong(*index, row, PRIcolPaper, 9);
        PRIcellSetLong(*index, row, PRIcolScale1, 100);
        PRIcellSetLong(*index, row, PRIcolCopies, 1);
        PRIfontMap map(d.fonts, nullptr);
        PRIcellSetList(*index, row, 16, map.portableCopy());
        std::unique_ptr<qlist> setups = PRInewShapedList("liiiiiiiiiiiiiiiiiitt");
        setups->copyFrom(*d.setups);
        PRIcellSetList(*index, row, 17, std::move(setups));
        PRIcellSetLong(*index, row, 18, 1);
        index->unloadRow();
        BYTEputLongBE(std::uint32_t(bytes.size()), bytes.data() + 4);
        bytes += PRIpackList(*index);
        return bytes;
    }
    int read(const std::string& bytes, PRIdocRequest& request)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        auto file = std::make_unique<qfile>();
        str255 name;
        name.set(path.c_str(), STRtagOs);
        EXPECT_EQ(file->open(name, true, false), 0);
        request.callbackObject = &callback;
        const int e = PRIdocReadFile(request, std::move(file));
        if (request.document)
            opened.push_back(request.document);
        return e;
    }
    // The descriptors the process has open.
    static std::size_t openFiles()
    {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++n;
        }
        return n;
    }
    std::string path;
};

TEST_F(PrintFile, PagesAreSentAgainFromTheFile)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    fillPages(*d, 3);
    PRIdocEndPage(*d, 0);
    const std::string bytes = fileOf(*d);
    const std::size_t before = REGcount();
    PRIdocRequest r;
    ASSERT_EQ(read(bytes, r), 0);
    ASSERT_TRUE(r.document);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(log.objectsSeen[2], 1);
    EXPECT_TRUE(r.document->state & PRIstateClosed);
    EXPECT_EQ(r.document->deviceJob->orientation, 2);
    EXPECT_TRUE(r.document->settings.flags1 & PRIflagFrames);
    EXPECT_EQ(texts(*r.document, 3), std::vector<std::string>{"page 3"});
    EXPECT_GT(REGcount(), before);
    EXPECT_EQ(PRIdocClose(r.document, true), 0);

    // "PRI1" files are read too.
    PRIdocRequest r1;
    EXPECT_EQ(read(fileOf(*d, "PRI1"), r1), 0);
}

TEST_F(PrintFile, WhatIsNotAPrintFileGivesError6AndNoDocument)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    fillPages(*d, 2);
    PRIdocEndPage(*d, 0);
    const std::string good = fileOf(*d);
    const std::uint32_t indexAt = BYTEgetLongBE(good.data() + 4);
    auto withOffset = [&](std::uint32_t at) {
        std::string b = good;
        BYTEputLongBE(at, b.data() + 4);
        return b;
    };
    // A page row whose block runs past the index.
    std::string badBlock = good;
    {
        int e = 0;
        std::unique_ptr<qlist> index = PRIunpackList(
            reinterpret_cast<const unsigned char*>(good.data()) + indexAt, std::int32_t(good.size() - indexAt), e);
        PRIcellSetLong(*index, 1, PRIpgSpoolLength, std::int32_t(indexAt));
        index->unloadRow();
        badBlock = good.substr(0, indexAt) + PRIpackList(*index);
    }
    const std::string cases[] = {
        "", "PRI", "PRI3" + good.substr(4), "XXXX" + good.substr(4), good.substr(0, 8),
        withOffset(0), withOffset(4), withOffset(std::uint32_t(good.size())), withOffset(0xfffffff0u),
        withOffset(indexAt + 3),  // not a packed list there
        badBlock,
    };
    const std::size_t live = REGcount();
    const std::size_t files = openFiles();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        PRIdocRequest r;
        EXPECT_EQ(read(cases[i], r), PRIerrNotPrintFile) << i;
        EXPECT_EQ(r.document, nullptr) << i;
        // The same bytes as a binary value, through the temporary file that holds them.
        fldvalbuf data;
        data.setData(fftBinary, cases[i].data(), std::int32_t(cases[i].size()), 0);
        PRIdocRequest fromData;
        EXPECT_EQ(PRIprintFileData(fromData, data), PRIerrNotPrintFile) << i;
    }
    EXPECT_EQ(REGcount(), live);
    // Neither the file nor the temporary file stays open.
    EXPECT_EQ(openFiles(), files);
}

TEST_F(PrintFile, APageBlockThatCannotBeReadIsError24)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    fillPages(*d, 2);
    PRIdocEndPage(*d, 0);
    std::string bytes = fileOf(*d);
    bytes[9] ^= 0x7f;  // page 1's block no longer unpacks
    PRIdocRequest r;
    EXPECT_EQ(read(bytes, r), PRIerrSpoolShort);
    EXPECT_EQ(r.document, nullptr);
}

}  // namespace

namespace {

TEST_F(Document, ThePageListRowHoldsFlagsPartsStoreAndRectangles)
{
    callback.headerHeight = 10000;
    keeps = true;
    PRIdocument* d = open(PRIoptOutputPages);
    ASSERT_TRUE(d);
    fillPages(*d, 12);
    ASSERT_EQ(d->pages->colCnt(), 27);
    PRIpagePos pos;
    PRIdocPageGeometry(*d, pos);
    const std::int32_t w = pos.paper.right + 1, h = pos.paper.bottom + 1;
    // Page 2: ended, footer done, output; its objects moved to the spool; no header (headers on
    // every page are off) and the body from the printable area's top.
    const std::int32_t flags = PRIpageStarting | PRIpageStartDone | PRIpageHeaderDone | PRIpageEnded |
                               PRIpageFooterDone | PRIpageOutput;
    const std::int32_t page2[] = {flags, 0, 0, PRIdocSpoolOffset(*d, 2), PRIdocSpoolLength(*d, 2), h - 10000,
                                  0, 0, w - 1, h - 1, 0, 0, w - 1, h - 1, 0, 0, w - 1, h - 1,
                                  0, 0, -1, -1, 0, 0, -1, -1, 1};
    for (int c = 1; c <= 27; ++c)
        EXPECT_EQ(PRIcellLong(*d->pages, 2, c), page2[c - 1]) << c;
    EXPECT_GT(PRIdocSpoolLength(*d, 2), 0);
    // Page 1 keeps the header the page-start message gave it.
    const std::int32_t page1Header[] = {0, 0, w - 1, 9999};
    for (int c = 19; c <= 22; ++c)
        EXPECT_EQ(PRIcellLong(*d->pages, 1, c), page1Header[c - 19]) << c;
    EXPECT_EQ(PRIcellLong(*d->pages, 1, PRIpgBody + 1), 10000);
    // The page being filled is in memory, in the store's last row.
    EXPECT_EQ(PRIdocPageContent(*d, 12), std::int32_t(d->content.size()));
    EXPECT_EQ(PRIdocContentPage(*d, PRIdocPageContent(*d, 12)), 12);
    EXPECT_EQ(PRIdocPageFlags(*d, 13), 0);
    EXPECT_EQ(PRIdocContentPage(*d, 99), 0);
}

TEST_F(Document, PageSetupsAreSharedByFollowingPagesAndLoadIntoAJob)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    fillPages(*d, 2);
    EXPECT_EQ(d->setups->rowCount(), 1);
    EXPECT_EQ(PRIdocPageSetup(*d, 1), 1);
    EXPECT_EQ(PRIdocPageSetup(*d, 2), 1);
    std::unique_ptr<PRIjob> job;
    ASSERT_EQ(PRIcopyJob(*d->deviceJob, job), 0);
    job->orientation = 2;
    ASSERT_EQ(PRIdocAddPageSetup(*d, *job, 2), 0);
    EXPECT_EQ(PRIdocPageSetup(*d, 2), 2);
    std::unique_ptr<PRIjob> back;
    ASSERT_EQ(PRIcopyJob(*d->deviceJob, back), 0);
    ASSERT_EQ(PRIdocApplyPageSetup(*d, *back, 2, true), 0);
    EXPECT_EQ(back->orientation, 2);
    ASSERT_EQ(PRIdocApplyPageSetup(*d, *back, 1, false), 0);
    EXPECT_EQ(back->orientation, 1);
    EXPECT_EQ(PRIpanelColour(), 0x80000033u);
}

}  // namespace

namespace {

TEST_F(Document, NewPartsGetTheirHeaderAndFooterMessagesWhenTheOptionsSay)
{
    PRIsettings s;
    PRIsettingsDefaults(s);
    s.flags1 = PRIflagPaged;  // headers and footers on every page
    struct {
        std::uint16_t options;
        std::vector<int> afterParts;  // messages sent while parts 2 and 3 are added
        std::vector<int> atEnd;       // messages sent when the page ends
    } cases[] = {
        {PRIoptHorizontal, {}, {PRImsgPageFooter}},
        {PRIoptHorizontal | PRIoptHeaderEachPart, {PRImsgPageHeader, PRImsgPageHeader}, {PRImsgPageFooter}},
        {PRIoptHorizontal | PRIoptFooterEachPart, {}, {PRImsgPageFooter, PRImsgPageFooter, PRImsgPageFooter}},
    };
    for (auto& c : cases) {
        PRIdocument* d = open(c.options, &s);
        ASSERT_TRUE(d);
        ASSERT_TRUE(PRIdocEnsurePage(*d, 1, 1, true));
        callback.messages.clear();
        ASSERT_TRUE(PRIdocEnsurePage(*d, 3, 1, true));
        EXPECT_EQ(callback.messages, c.afterParts) << c.options;
        callback.messages.clear();
        ASSERT_EQ(PRIdocEndPage(*d, 0), 0);
        EXPECT_EQ(callback.messages, c.atEnd) << c.options;
        EXPECT_TRUE(PRIdocPageFlags(*d, 1) & PRIpageFooterDone);
        PRIdocClose(d, true);
    }
}

TEST_F(Document, AnOutputFileGetsTheWholeDocumentWhenItCloses)
{
    PRIsettings s;
    PRIsettingsDefaults(s);
    s.pageFile.set("out.pri", 2);
    PRIdocument* d = open(PRIoptOutputPages, &s);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->state & PRIstateDeferred);
    fillPages(*d, 3);
    PRIdocEndPage(*d, 0);
    EXPECT_TRUE(log.pages.empty());
    EXPECT_EQ(PRIdocClose(d, false), 0);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(log.objectsSeen[3], 1);
}

}  // namespace
