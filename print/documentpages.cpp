// print/documentpages: the pages of a print document: the page list and its columns, page
// geometry, new pages with their page-start, header and footer messages, ending pages, making
// sure a page and part exist, sending pages to the destinations, and page setups.
#include <algorithm>

#include "platform/gdifonts.h"
#include "print/document.h"
#include "print/documentcells.h"
#include "print/printobjects.h"
#include "print/printers.h"
#include "print/prinums.h"
#include "rows/qlist.h"

namespace {

// Keeps a document's pages as rows of d.pages and takes them from creation to output.
// PRIdocNewPage adds a row from the previous page's geometry, PRIdocEndPage finishes it, and
// PRIdocOutputPage prints its parts at the destinations; flag bits in the row record how far it
// has come. PRIdocEnsurePage drives creation on demand, and PRIdocPageGeometry turns a row into
// the rectangles the messages carry. Pages, parts and setup rows count from 1. Page setups live in
// d.setups, and a page row holds the number of its setup row.
constexpr PRIrect emptyRect{0, 0, -1, -1};

bool inRange(PRIdocument& d, std::int32_t page) { return d.pages && page >= 1 && page <= d.pages->rowCount(); }

// Edges are inclusive, so 0 to 99 is 100 wide, and emptyRect (0 to -1) comes out as 0 rather than
// needing a special case.
std::int32_t width(const PRIrect& r) { return r.right - r.left + 1; }
std::int32_t height(const PRIrect& r) { return r.bottom - r.top + 1; }

bool headersEveryPage(const PRIdocument& d) { return (d.settings.flags1 & PRIflagPaged) != 0; }

PRIrect readRect(qlist& pages, std::int32_t page, int col)
{
    return PRIrect{PRIcellLong(pages, page, col), PRIcellLong(pages, page, col + 1), PRIcellLong(pages, page, col + 2),
                   PRIcellLong(pages, page, col + 3)};
}

void writeRect(qlist& pages, std::int32_t page, int col, const PRIrect& r)
{
    PRIcellSetLong(pages, page, col, r.left);
    PRIcellSetLong(pages, page, col + 1, r.top);
    PRIcellSetLong(pages, page, col + 2, r.right);
    PRIcellSetLong(pages, page, col + 3, r.bottom);
}

std::int32_t systemCharWidth() { return PRIscreenPixelsToMicrons(GDIcharWidth('0', &GDIsystemFont), false); }
std::int32_t systemLineHeight() { return PRIscreenPixelsToMicrons(GDIfontHeight(&GDIsystemFont), true); }

// A setting of zero or less means not set, and the system font's measure is used instead.
std::int32_t charWidth(const PRIdocument& d) { return d.settings.charWidth > 0 ? d.settings.charWidth : systemCharWidth(); }
std::int32_t charLineHeight(const PRIdocument& d)
{
    return d.settings.lineHeight > 0 ? d.settings.lineHeight : systemLineHeight();
}

// Geometry for when there is no page row to read: the document is empty or the caller asks for
// page 0. PRIdocNewPage relies on it for the first page.
void defaultGeometry(PRIdocument& d, PRIpagePos& pos)
{
    if (d.state & PRIstateCharacters) {
        // The page width counts only when lines are cut and the page length only when the document
        // is paged; otherwise 1000 characters and 66 lines apply. With 80 characters of 2000
        // microns the paper runs from 0 to 159999, the right edge being inclusive.
        const std::int32_t chars = (d.settings.flags1 & PRIflagCutLines) && d.settings.pageWidth ? d.settings.pageWidth : 1000;
        const std::int32_t lines = (d.settings.flags1 & PRIflagPaged) && d.settings.pageLength ? d.settings.pageLength : 66;
        pos.paper = PRIrect{0, 0, chars * charWidth(d) - 1, lines * charLineHeight(d) - 1};
        pos.printable = pos.paper;
    } else if (d.deviceJob)
        PRIdocJobRects(*d.deviceJob, pos.paper, pos.printable);
    pos.body = pos.printable;
    pos.header = emptyRect;
    pos.footer = emptyRect;
    pos.page = 0;
    pos.pagePart = 1;
    // The body's size moved to the origin: a body from 500 to 1499 gives a region from 0 to 999.
    pos.region = PRIrect{0, 0, width(pos.body) - 1, height(pos.body) - 1};
}

void sendToParts(PRIdocument& d, std::int32_t page, int fromPart, int toPart, int message)
{
    for (int part = fromPart; part <= toPart; ++part) {
        // A new pos for each part, because the message gets its address and a change made there
        // must not leak into the next part.
        PRIpagePos pos;
        pos.page = page;
        pos.pagePart = part;
        PRIdocPageGeometry(d, pos);
        PRIdocSend(d, message, 0, &pos);
    }
}

// The pages up to this one that are finished and not yet sent go out; a page an area still holds
// back only gets its deferred flag, and the pages after it wait with it.
int outputFinished(PRIdocument& d, std::int32_t upTo)
{
    bool held = false;
    // The scan starts at page 1 each time and doesn't test the deferred flag, so pages held back
    // earlier go out once their area lets go. If pages 1 to 3 are ended and page 2 is held, page 1
    // is sent while 2 and 3 are marked deferred.
    for (std::int32_t p = 1; p <= upTo; ++p) {
        const std::int32_t f = PRIdocPageFlags(d, p);
        if (!(f & PRIpageEnded) || (f & PRIpageOutput))
            continue;
        held = held || PRIdocAreaHoldsPage(d, p);
        if (held) {
            PRIdocSetPageFlags(d, p, f | PRIpageDeferred);
            continue;
        }
        if (int e = PRIdocOutputPage(d, p))
            return e;
    }
    return 0;
}

int attachDestination(PRIdocument& d)
{
    std::unique_ptr<PRIdestination> dest = PRIdocMakeDestination(d);
    if (!dest)
        return PRIerrNoMemory;
    const int e = dest->attach(d);
    // PRIerrKeptAttached counts as success and the destination is kept. With another error dest
    // goes out of scope here and is destroyed, so d.destinations doesn't hold one that failed to
    // attach.
    if (e && e != PRIerrKeptAttached)
        return e;
    d.destinations.push_back(std::move(dest));
    return 0;
}

}  // namespace

// ---- columns ----

std::int32_t PRIdocPageCount(const PRIdocument* d) { return d && d->pages ? d->pages->rowCount() : 0; }

std::int32_t PRIdocPageFlags(PRIdocument& d, std::int32_t page)
{
    return inRange(d, page) ? PRIcellLong(*d.pages, page, PRIpgFlags) : 0;
}
void PRIdocSetPageFlags(PRIdocument& d, std::int32_t page, std::int32_t flags)
{
    if (!inRange(d, page))
        return;
    PRIcellSetLong(*d.pages, page, PRIpgFlags, flags);
    constexpr std::int32_t settled = PRIpageEnded | PRIpageOutput;
    // settledPages may cover only pages that are both ended and output. If it is 5 and page 3
    // loses one of those flags, it drops to 2; it is not raised here.
    if (page <= d.settledPages && (flags & settled) != settled)
        d.settledPages = page - 1;
}
int PRIdocPageParts(PRIdocument& d, std::int32_t page)
{
    // The cell holds the parts beyond the first, so a stored 0 means one part. A result of 0
    // therefore means the page doesn't exist.
    return inRange(d, page) ? PRIcellLong(*d.pages, page, PRIpgParts) + 1 : 0;
}
void PRIdocSetPageParts(PRIdocument& d, std::int32_t page, int parts)
{
    if (inRange(d, page))
        PRIcellSetLong(*d.pages, page, PRIpgParts, std::clamp(parts, 1, PRImaxParts) - 1);
}
std::int32_t PRIdocPageContent(PRIdocument& d, std::int32_t page)
{
    return inRange(d, page) ? PRIcellLong(*d.pages, page, PRIpgContent) : 0;
}
void PRIdocSetPageContent(PRIdocument& d, std::int32_t page, std::int32_t row)
{
    if (inRange(d, page))
        PRIcellSetLong(*d.pages, page, PRIpgContent, row);
}
std::int32_t PRIdocPageSetup(PRIdocument& d, std::int32_t page)
{
    return inRange(d, page) ? PRIcellLong(*d.pages, page, PRIpgSetup) : 0;
}
void PRIdocSetPageSetup(PRIdocument& d, std::int32_t page, std::int32_t row)
{
    if (inRange(d, page))
        PRIcellSetLong(*d.pages, page, PRIpgSetup, row);
}
std::int32_t PRIdocSpoolOffset(PRIdocument& d, std::int32_t page)
{
    return inRange(d, page) ? PRIcellLong(*d.pages, page, PRIpgSpoolOffset) : 0;
}
std::int32_t PRIdocSpoolLength(PRIdocument& d, std::int32_t page)
{
    return inRange(d, page) ? PRIcellLong(*d.pages, page, PRIpgSpoolLength) : 0;
}
void PRIdocSetSpool(PRIdocument& d, std::int32_t page, std::int32_t offset, std::int32_t length)
{
    if (!inRange(d, page))
        return;
    PRIcellSetLong(*d.pages, page, PRIpgSpoolOffset, offset);
    PRIcellSetLong(*d.pages, page, PRIpgSpoolLength, length);
}
std::int32_t PRIdocContentPage(PRIdocument& d, std::int32_t row)
{
    // Content rows count from 1 and the vector from 0; a row outside it gives 0, which is no page.
    return row >= 1 && row <= std::int32_t(d.content.size()) ? d.content[std::size_t(row - 1)].page : 0;
}

// ---- geometry ----

void PRIdocJobRects(const PRIjob& job, PRIrect& paper, PRIrect& printable)
{
    // The paper of the job, and what of it the job's printer can print on.
    PRIpageRects(&job, paper, printable);
}

int PRIdocPageGeometry(PRIdocument& d, PRIpagePos& pos)
{
    if (!d.pages || pos.page <= 0 || d.pages->rowCount() == 0) {
        defaultGeometry(d, pos);
        return 0;
    }
    // A page past the end takes the last page's geometry, and pos.page is changed to that number,
    // so a caller can't assume it gets back the page it asked for.
    const std::int32_t page = std::min(pos.page, d.pages->rowCount());
    // Only the low 16 bits are the part, so a pos filled by an earlier call can be passed in
    // again. The page is in range here, which keeps the upper bound of the clamp at 1 or more.
    const int part = std::clamp(int(pos.pagePart & 0xffff), 1, PRIdocPageParts(d, page));
    qlist& pages = *d.pages;
    pos.paper = readRect(pages, page, PRIpgPaper);
    pos.printable = readRect(pages, page, PRIpgPrintable);
    pos.body = readRect(pages, page, PRIpgBody);
    pos.header = readRect(pages, page, PRIpgHeader);
    pos.footer = readRect(pages, page, PRIpgFooter);
    pos.page = page;
    // Page and part are packed together: page 3, part 2 gives 3 * 65536 + 2 = 196610.
    pos.pagePart = page << 16 | part;
    // Parts lie side by side in document coordinates, each one body wide. With a body 1000 wide,
    // part 2 covers 1000 to 1999. All parts of a page share its top.
    pos.region.left = (part - 1) * width(pos.body);
    pos.region.right = pos.region.left + width(pos.body) - 1;
    pos.region.top = PRIcellLong(pages, page, PRIpgTop);
    pos.region.bottom = pos.region.top + height(pos.body) - 1;
    return 0;
}

// Binary search for the last page whose top is at or above y; it needs the tops to ascend with the
// page number. With tops 0, 1000 and 2000 and y = 1500, page 2 is found, then page 3 is tried and
// rejected. An empty document skips the loop and returns false before d.pages is touched.
bool PRIdocFindPageAt(PRIdocument& d, std::int32_t y, std::int32_t x, PRIpagePos& pos)
{
    const std::int32_t count = PRIdocPageCount(&d);
    std::int32_t lo = 1, hi = count, found = 0;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (PRIcellLong(*d.pages, mid, PRIpgTop) <= y) {
            found = mid;
            lo = mid + 1;
        } else
            hi = mid - 1;
    }
    if (!found)
        return false;
    pos.page = found;
    pos.pagePart = 1;
    PRIdocPageGeometry(d, pos);
    // The search looks at tops alone, so a y below the last page still finds that page and is
    // turned down here.
    if (y < pos.region.top || y > pos.region.bottom)
        return false;
    // Walks right until a part reaches x. An x beyond the last part ends on the last part, and
    // without the horizontal option x is ignored.
    if (d.options & PRIoptHorizontal)
        for (int part = 2; part <= PRIdocPageParts(d, found) && pos.region.right < x; ++part) {
            pos.pagePart = part;
            PRIdocPageGeometry(d, pos);
        }
    return true;
}

// ---- new pages, ending, output ----

int PRIdocNewPage(PRIdocument& d)
{
    if (!d.pages)
        d.pages = PRInewShapedList(std::string(PRIpageColumns, 'i').c_str());
    std::int32_t n = 0;
    if (!d.pages || d.pages->addRow(&n) != 0)
        return PRIdocSetError(d, PRIerrNoMemory);
    // The first page gets a setup row made from the device job; later pages start by sharing the
    // setup row of the page before.
    if (n == 1) {
        if (int e = PRIdocAddPageSetup(d, *d.deviceJob, 1))
            return e;
    } else
        PRIdocSetPageSetup(d, n, PRIdocPageSetup(d, n - 1));
    PRIpagePos pos;
    // Starts from the page before. For the first page this is page 0, which makes
    // PRIdocPageGeometry fall back to the defaults.
    pos.page = n - 1;
    pos.pagePart = 1;
    PRIdocPageGeometry(d, pos);
    if (n > 1) {
        const std::int32_t h = height(pos.region);
        // Puts the new page directly under the previous one: after a region from 0 to 999 comes
        // 1000 to 1999. This keeps the tops ascending for PRIdocFindPageAt.
        pos.region.top = pos.region.bottom + 1;
        pos.region.bottom = pos.region.top + h - 1;
    }
    PRIdocSetPageFlags(d, n, PRIpageStarting);
    const bool every = headersEveryPage(d);
    // Sent before the rectangles are written to the row, so what pos holds after the message is
    // what the page keeps. Until then the new row's geometry cells are not filled in, and pos
    // still carries the number of the page before.
    PRIdocSend(d, PRImsgPageStart, every ? 1 : 0, &pos);
    PRIdocSetPageFlags(d, n, PRIpageStarting | PRIpageStartDone);
    if (!every) {
        // Without headers on every page, only page 1 keeps its header area. Later pages let the
        // body start at the printable top, and no page reserves room for a footer.
        if (n > 1) {
            pos.header = emptyRect;
            pos.body.top = pos.printable.top;
        }
        pos.footer = emptyRect;
        pos.body.bottom = pos.printable.bottom;
        pos.body.right = pos.printable.right;
    }
    writeRect(*d.pages, n, PRIpgPaper, pos.paper);
    writeRect(*d.pages, n, PRIpgPrintable, pos.printable);
    writeRect(*d.pages, n, PRIpgBody, pos.body);
    writeRect(*d.pages, n, PRIpgHeader, pos.header);
    writeRect(*d.pages, n, PRIpgFooter, pos.footer);
    PRIcellSetLong(*d.pages, n, PRIpgTop, pos.region.top);
    // Reads the stored row back, so the header message gets this page's own number, packed part
    // and region.
    pos.page = n;
    pos.pagePart = 1;
    PRIdocPageGeometry(d, pos);
    if (every || n == 1)
        PRIdocSend(d, PRImsgPageHeader, 0, &pos);
    // The flags are read again so that bits set while the header message ran are kept. The bit is
    // set even when no header was sent; it marks the step as passed, and PRIdocEnsurePage tests it
    // before sending headers to added parts.
    PRIdocSetPageFlags(d, n, PRIdocPageFlags(d, n) | PRIpageHeaderDone);
    return 0;
}

// Page 0 stands for the last page. A page that doesn't exist, or one already ended, is no error,
// so repeated calls send no second footer.
int PRIdocEndPage(PRIdocument& d, std::int32_t page)
{
    if (page == 0)
        page = PRIdocPageCount(&d);
    if (!inRange(d, page))
        return 0;
    // Aligned objects are resolved before the ended test, so this also happens for a page that has
    // already ended.
    if (int e = PRIdocAlignedResolve(d, page))
        return e;
    std::int32_t f = PRIdocPageFlags(d, page);
    if (f & PRIpageEnded)
        return 0;
    if (headersEveryPage(d) && (d.callbackObject || d.callback) && !(f & PRIpageFooterDone))
        sendToParts(d, page, 1, (d.options & PRIoptFooterEachPart) ? PRIdocPageParts(d, page) : 1, PRImsgPageFooter);
    // Read again instead of using f, since the footer message may have changed the flags.
    PRIdocSetPageFlags(d, page, PRIdocPageFlags(d, page) | PRIpageEnded | PRIpageFooterDone);
    if (d.options & PRIoptOutputPages)
        return outputFinished(d, page);
    return 0;
}

int PRIdocNextPage(PRIdocument& d, std::int32_t last)
{
    // Ending the last page may have added one already (objects running over it).
    return PRIdocPageCount(&d) > last ? 0 : PRIdocNewPage(d);
}

// True means the page and part can be used. With mayCreate false nothing is added, and a missing
// page or part gives false. A page or part below 1 is taken as 1.
bool PRIdocEnsurePage(PRIdocument& d, int part, std::int32_t page, bool mayCreate)
{
    if (!d.pages || d.pages->rowCount() == 0) {
        if (!mayCreate || PRIdocNewPage(d) != 0)
            return false;
    }
    while (page > d.pages->rowCount()) {
        if (!mayCreate || PRIdocEndPage(d, 0) != 0 || PRIdocNextPage(d, d.pages->rowCount()) != 0)
            return false;
    }
    if (page < 1)
        page = 1;
    if (part < 1)
        part = 1;
    const int have = PRIdocPageParts(d, page);
    // Parts beyond the first exist only with the horizontal option.
    if (part > 1 && !(d.options & PRIoptHorizontal))
        return false;
    if (part <= have)
        return true;
    if (!mayCreate || part > PRImaxParts)
        return false;
    // The count is raised before the messages go out, because PRIdocPageGeometry clamps to it:
    // otherwise a new part 3 would be reported as part 2.
    PRIdocSetPageParts(d, page, part);
    const std::int32_t f = PRIdocPageFlags(d, page);
    // Parts added late catch up on what the page has already been through. Going from 1 part to 3
    // sends to parts 2 and 3 only; footers follow only if the page's footer step has passed.
    if ((f & PRIpageHeaderDone) && (d.callbackObject || d.callback)) {
        if (d.options & PRIoptHeaderEachPart)
            sendToParts(d, page, have + 1, part, PRImsgPageHeader);
        if ((d.options & PRIoptFooterEachPart) && (f & PRIpageFooterDone))
            sendToParts(d, page, have + 1, part, PRImsgPageFooter);
    }
    return true;
}

int PRIdocOutputPage(PRIdocument& d, std::int32_t page)
{
    if ((d.state & PRIstateDeferred) && !(d.state & PRIstateClosed)) {
        // While output is deferred, only the lowest page asked for is remembered, 0 meaning none
        // yet: requests for 5 and then 3 leave 3.
        if (d.firstOutputPage == 0 || page < d.firstOutputPage)
            d.firstOutputPage = page;
        return PRIdocPageOut(d);
    }
    if (!inRange(d, page))
        return PRIerrNoPage;
    // Objects that run over a page reach the next page once, in page order, before any later
    // page goes out: a range that leaves pages out or runs backwards finds them in place.
    if (!(d.state & PRIstateFromFile))
        for (std::int32_t p = d.overflowPages + 1; p <= page; ++p) {
            // A page already output is skipped but still counted, so it isn't looked at again.
            // After an error overflowPages stays at the page before, and the next call tries this
            // page again.
            if (!(PRIdocPageFlags(d, p) & PRIpageOutput))
                if (int e = PRIdocMoveOverflow(d, p))
                    return e;
            d.overflowPages = p;
        }
    // The destination is made when the first page really goes out, not when the document is
    // opened.
    if (d.destinations.empty())
        if (int e = attachDestination(d))
            return e;
    const int parts = PRIdocPageParts(d, page);
    for (auto& dest : d.destinations)
        for (int part = 1; part <= parts; ++part)
            if (int e = dest->printPage(d, part, page, part < parts))
                return e;
    PRIdocSetPageFlags(d, page, PRIdocPageFlags(d, page) | PRIpageOutput);
    // One destination that keeps the document is enough to keep the page; otherwise its content is
    // dropped once printed.
    const bool kept = std::any_of(d.destinations.begin(), d.destinations.end(),
                                  [](const std::unique_ptr<PRIdestination>& x) { return x->keepsDocument(); });
    if (kept || d.destinations.empty())
        return PRIdocPageOut(d);
    PRIdocDropPage(d, page);
    return 0;
}

// ---- page setups ----

namespace {

// One shape for d.setups and the one-row lists, so that copyRow moves a row between lists with the
// same columns. It also matches the row the print file reader builds for PRIreadJobRow.
constexpr const char* setupShape = "liiiiiiiiiiiiiiiiiitt";

}  // namespace

int PRIdocAddPageSetup(PRIdocument& d, const PRIjob& job, std::int32_t page)
{
    if (!d.setups)
        d.setups = PRInewShapedList(setupShape);
    std::unique_ptr<qlist> row = PRInewShapedList(setupShape);
    if (!d.setups || !row)
        return PRIdocSetError(d, PRIerrNoMemory);
    // The job is first written to a separate one-row list and then copied, so d.setups gains no
    // row if PRIjobToRow fails.
    row->setIsRow(true);
    if (int e = PRIjobToRow(row.get(), job))
        return PRIdocSetError(d, e);
    row->unloadRow();
    std::int32_t r = 0;
    if (int e = d.setups->addRow(&r))
        return PRIdocSetError(d, PRIdocTagNative(e));
    if (int e = d.setups->copyRow(r, *row, 1))
        return PRIdocSetError(d, PRIdocTagNative(e));
    // The page is linked last, after the copy has succeeded, so it never points at a setup row
    // that failed to fill.
    PRIdocSetPageSetup(d, page, r);
    return 0;
}

int PRIdocApplyPageSetup(PRIdocument& d, PRIjob& job, std::int32_t page, bool apply)
{
    // Setup row 0 means the page has none yet; it then gets one from the device job, and later
    // calls find that row.
    if (PRIdocPageSetup(d, page) == 0)
        if (int e = PRIdocAddPageSetup(d, *d.deviceJob, page))
            return e;
    const std::int32_t r = PRIdocPageSetup(d, page);
    std::unique_ptr<qlist> row = PRInewShapedList(setupShape);
    // For a page outside the list PRIdocSetPageSetup stores nothing, so r is still 0 and the call
    // stops here.
    if (!row || !d.setups || r < 1 || r > d.setups->rowCount())
        return PRIerrNoMemory;
    row->setIsRow(true);
    if (int e = row->copyRow(1, *d.setups, r))
        return PRIdocTagNative(e);
    if (int e = PRIreadJobRow(row.get(), job, false))
        return e;
    // With apply false the job is only read into the caller's object, and XPRIapplyJob is not
    // called.
    return apply ? XPRIapplyJob(job) : 0;
}
