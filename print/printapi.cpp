// print/printapi: error numbers and their messages, and the document operations of the print API.
#include "print/printapi.h"

#include <algorithm>
#include <memory>

#include "core/errors.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "print/job.h"
#include "core/services.h"
#include "print/destination.h"
#include "print/destreg.h"
#include "print/printerbackend.h"
#include "print/documentcells.h"
#include "print/printobjects.h"
#include "print/threadprint.h"
#include "print/prinums.h"
#include "rows/qlist.h"

namespace {

// Puts the print API's checks and error handling around the document operations. Most operations
// first run PRI_CHECK, then call the PRIdoc functions and pass their error through
// PRIsetStickyError, which stores a serious one in the document so that later checked calls stop
// with it. Closing skips that check, so a document in error can still be closed. The error
// functions turn a number into a heading and a detail, and the last part picks the settings record
// in force for the thread: a scoped one if present, else the thread's own.
constexpr std::uint32_t registeredBits = 0x30000000u;

bool isSerious(std::int32_t error)
{
    const auto e = static_cast<std::uint32_t>(error);
    // The mask takes in 0x10000000 but not 0x20000000, so of the two registered-destination bits
    // only the first makes an error serious by itself.
    return (error >= PRIerrNotEntered && error <= PRIerrBadData) || (e & 0xd0000000u) != 0;
}

std::int32_t tagWith(std::int32_t error, std::uint32_t tag)
{
    if (error == 0)
        return 0;
    // Keeps the low 24 bits and marks the sign apart: -5 becomes 0xfffffb plus the negative tag,
    // and appendNative gets -5 back by subtracting 0x1000000.
    const std::uint32_t low = static_cast<std::uint32_t>(error) & 0xffffffu;
    return static_cast<std::int32_t>(low | tag | (error < 0 ? std::uint32_t(PRIerrNegativeTag) : 0u));
}

void appendText(strxxx& out, int number)
{
    str255 t;
    RESloadString(number, t);
    out.concat(t);
}

// The detail of a tagged native error: the lower layer's text of the number, or the number.
void appendNative(strxxx& out, std::int32_t error, std::int32_t detail)
{
    str255 t;
    // A negative number is not looked up as a text; it is shown as digits, as is a number whose
    // text is empty.
    if (!(error & PRIerrNegativeTag))
        RESloadString(detail, t);
    if (t.isEmpty()) {
        std::int32_t n = error & 0xffffff;
        if (error & PRIerrNegativeTag)
            n -= 0x1000000;
        const std::string s = std::to_string(n);
        t.set(s.data(), int(s.size()), STRtagOs);
    }
    out.concat(t);
}

// The document operations start here: an invalid document, a sticky error or the print system
// not entered stops them.
#define PRI_CHECK(d)                                \
    do {                                            \
        if (int checked = PRIcheckDocument(d))      \
            return checked;                         \
    } while (false)

}  // namespace

int PRIcheckEntered() { return XPRIentryCount() > 0 ? 0 : PRIerrNotEntered; }

// Validity comes first because the sticky error is read from the document itself. A stored error
// is returned ahead of the test for the print system.
int PRIcheckDocument(PRIdocument* d)
{
    if (!PRIdocIsValid(d))
        return PRIerrNotDocument;
    if (d->stickyError)
        return d->stickyError;
    return PRIcheckEntered();
}

// Gives the error back unchanged, so a caller can return the call directly. Errors that are not
// serious pass through without being stored, and later operations go on.
int PRIsetStickyError(PRIdocument* d, int error)
{
    if (error && isSerious(error) && PRIdocIsValid(d))
        PRIdocSetError(*d, error);
    return error;
}

// Stores the number whatever its kind, without the test for seriousness; 0 clears a stored error
// and lets the checked operations run again.
void PRIsetDocumentError(PRIdocument* d, int error)
{
    if (PRIdocIsValid(d))
        d->stickyError = error;
}

std::int32_t PRItagError(std::int32_t error) { return PRIdocTagNative(error); }
std::int32_t PRItagComponentError(std::int32_t error) { return tagWith(error, std::uint32_t(PRIerrComponentTag)); }

// Writes the heading, "//" and the detail into out and returns the heading's text number. Error 0
// gives an empty text and 0. The tests run from registered destinations to small numbers to tagged
// errors, and the first match decides.
int PRIerrorText(std::int32_t error, strxxx& out, std::int32_t* detailOut)
{
    out.setLength(0);
    std::int32_t detail = 0;
    int heading = 0;
    const auto e = static_cast<std::uint32_t>(error);
    if (error == 0) {
        if (detailOut)
            *detailOut = 0;
        return 0;
    }
    bool native = false;
    str255 own;
    if (e & registeredBits) {
        // A registered destination's own words are asked of it.
        heading = (e & std::uint32_t(PRIerrSeriousDestination)) ? PRItextSeriousError : PRItextPrintError;
        // The low 16 bits are the destination's own error and the next 8 its number: 0x20050003
        // asks destination 5 about error 3.
        detail = std::int32_t(e & 0xffffu);
        std::int32_t low = detail;
        if (PRDsend(int((e >> 16) & 0xffu), PRDmErrorText, &low, &own, nullptr) != 0)
            own.setLength(0);
    } else if (error > 0 && error < PRIerrNotEntered) {
        heading = PRItextPrintError;
        detail = error == PRIerrMissingArgument ? PRItextMissingArgument : PRItextPrintError + error;
    } else if (e & 0xc0000000u) {
        heading = (e & std::uint32_t(PRIerrComponentTag)) ? PRItextComponentError : PRItextNativeError;
        // The sign tag is carried over into the detail as 0x10000000, so negative and positive
        // numbers with the same low bits stay apart.
        detail = std::int32_t((e & 0xffffffu) | ((e & std::uint32_t(PRIerrNegativeTag)) ? 0x10000000u : 0u));
        native = true;
    } else {
        heading = PRItextSeriousError;
        detail = PRItextPrintError + error;
    }
    appendText(out, heading);
    out.concat("//", 2, STRtagOs);
    if (native)
        appendNative(out, error, detail);
    else if (own.length() > 0)
        out.concat(own);
    else
        appendText(out, detail);
    if (detailOut)
        *detailOut = detail;
    return heading;
}

void PRIreportError(std::int32_t error)
{
    // A break is not shown to the user.
    if (error == 0 || error == PRIerrBreak)
        return;
    str255 text;
    const int heading = PRIerrorText(error, text);
    if (isSerious(error) && !(error >= 1 && error < PRIerrNotEntered)) {
        // Serious errors are reported but never end the program: the document keeps them.
        ERRreport("PRI", __LINE__, false, heading, &text);
        return;
    }
    // The message box service is optional; without it an error that is not serious is not shown.
    if (const auto& box = SVCserviceTable().commands.messageBox)
        box(text, 0, MSGiconWarning);
}

// Also sets the runtime's error code, to the heading plus a bias, with the full text. A break
// returns its own code and leaves the runtime's error code alone.
int PRIerrorNumber(std::int32_t error)
{
    if (error == 0)
        return 0;
    if (error == PRIerrBreak)
        return PRIerrCancelledCode;
    str255 text;
    const int heading = PRIerrorText(error, text);
    RTsetErrCode(heading + PRIerrorCodeBias, &text);
    return heading;
}

// ---- documents ----

int PRIopenDocument(PRIdocRequest& request)
{
    // There is no document to check yet, so only the print system's state is tested.
    if (int e = PRIcheckEntered())
        return e;
    return PRIdocOpen(request, false);
}

// Goes through all its steps even after an error and returns the first one. Areas go before the
// pages are ended, because PRIendPages defers pages that an area holds.
int PRIcloseDocument(PRIdocument* d, bool force)
{
    if (!PRIdocIsValid(d))
        return PRIerrNotDocument;
    int first = 0;
    // Takes the last row each time and counts again. PRIdocDeleteArea has to shrink the list even
    // when it returns an error, or the loop would not end.
    while (d->areas && d->areas->rowCount() > 0) {
        const std::uint32_t id = std::uint32_t(PRIcellLong(*d->areas, d->areas->rowCount(), PRIarId));
        if (int e = PRIdocDeleteArea(*d, id); e && !first)
            first = e;
    }
    // This call does check the sticky error, so a document already in error outputs no further
    // pages here and goes straight on to being closed.
    if (int e = PRIendPages(d, 0); e && !first)
        first = e;
    if (int e = PRIdocClose(d, force); e && !first)
        first = e;
    return first;
}

int PRIendDocument(PRIdocument* d) { return PRIcloseDocument(d, false); }
int PRIabortDocument(PRIdocument* d) { return PRIcloseDocument(d, true); }

namespace {

// Takes a destination out of the document's chain, giving it back to the caller.
std::unique_ptr<PRIdestination> takeDestination(PRIdocument& d, PRIdestination* object)
{
    for (auto it = d.destinations.begin(); it != d.destinations.end(); ++it) {
        if (it->get() == object) {
            // The pointer is moved out before the erase; erasing first would destroy the
            // destination. Null means it was not in the chain.
            std::unique_ptr<PRIdestination> taken = std::move(*it);
            d.destinations.erase(it);
            return taken;
        }
    }
    return nullptr;
}

int sendRanges(PRIdocument& d, const std::string& ranges)
{
    // Stops at the first page that fails, leaving the rest of the ranges unsent.
    for (std::int32_t p : PRIdocRangePages(d, ranges))
        if (int e = PRIdocOutputPage(d, p))
            return e;
    return 0;
}

}  // namespace

int PRIoutputDocument(PRIdocument* d, PRIsettings& settings)
{
    PRI_CHECK(d);
    // Copied before PRDcheckSettings, which may take the page text out of the settings.
    const str255 pageText = settings.pageText;
    if (int e = PRDcheckSettings(settings))
        return PRIsetStickyError(d, e);
    // Success without output: there are no pages, or the document is not closed yet. Bad settings
    // are reported even then, since they were checked first.
    if (PRIdocPageCount(d) == 0 || !(d->state & PRIstateClosed))
        return 0;
    // No destination closes the document while the run goes on; a run that cannot start leaves
    // the document as it was.
    const std::uint8_t kept = d->state & PRIstateKept;
    d->state &= std::uint8_t(~PRIstateKept);
    std::unique_ptr<prioutobj> made = PRDcreate(settings.destination);
    prioutobj* dest = made.get();
    // A window shows every page whatever the page text; the text the check took from it still
    // says which page it opens at (a preview asked for from a page of the screen).
    if (dest && (dest->flags & PRDfPresents))
        settings.pageText = pageText;
    // PRIerrKeptAttached counts as a successful attach. On a real failure the kept bit returns to
    // its earlier value and the new destination is freed with made.
    if (int e = dest ? dest->attachTo(*d, settings) : PRIerrNoDestination; e && e != PRIerrKeptAttached) {
        d->state |= kept;
        return PRIsetStickyError(d, e);
    }
    // The document's chain owns the destination from here on; dest still points at the same
    // object.
    d->destinations.insert(d->destinations.begin(), std::move(made));
    int first = 0;
    if (!(dest->flags & PRDfPresents)) {
        const std::string ranges(reinterpret_cast<const char*>(settings.pageText.chars()),
                                 std::size_t(settings.pageText.length()));
        first = sendRanges(*d, ranges);
    }
    // Set whether or not the bit was set at the start, unlike on the failed attach above.
    d->state |= PRIstateKept;
    // A presenting destination stays in the chain after the return; the others are taken out,
    // detached and destroyed below.
    if (dest->flags & PRDfPresents) {
        dest->present();
        return PRIsetStickyError(d, first);
    }
    std::unique_ptr<PRIdestination> own = takeDestination(*d, dest);
    const int e = dest->detach();
    // Destroyed only after the detach, whose error is returned if no page failed before it.
    own.reset();
    if (!first)
        first = e;
    // The document is tested again because it may no longer be valid after the detach.
    return PRIdocIsValid(d) ? PRIsetStickyError(d, first) : first;
}

int PRIendPages(PRIdocument* d, std::int32_t upTo)
{
    PRI_CHECK(d);
    const std::int32_t count = PRIdocPageCount(d);
    // Zero, a negative number or one past the end means all the pages there are now.
    if (upTo <= 0 || upTo > count)
        upTo = count;
    if (upTo < 1)
        return 0;
    // The pages already ended and output need nothing more: a document that outputs each page as
    // the next one starts would otherwise walk all its pages again for every new one.
    if (int e = PRIdocAlignedResolve(*d, 0))
        return PRIsetStickyError(d, e);
    // With 7 settled pages out of 10 the work starts at page 8.
    const std::int32_t from = std::min(d->settledPages, count) + 1;
    // All the pages are ended before the first of them is output, so an error while ending leaves
    // the whole batch unsent.
    for (std::int32_t p = from; p <= upTo; ++p)
        if (int e = PRIdocEndPage(*d, p))
            return PRIsetStickyError(d, e);
    bool held = false;
    for (std::int32_t p = from; p <= upTo; ++p) {
        const std::int32_t f = PRIdocPageFlags(*d, p);
        if (!(f & PRIpageEnded) || (f & PRIpageOutput))
            continue;
        // Once one page is held, the later ones wait too, so that pages leave in order: with page
        // 3 of 5 held, 1 and 2 are output and 3 to 5 are deferred.
        held = held || PRIdocAreaHoldsPage(*d, p);
        if (held) {
            PRIdocSetPageFlags(*d, p, f | PRIpageDeferred);
            continue;
        }
        if (int e = PRIdocOutputPage(*d, p))
            return PRIsetStickyError(d, e);
    }
    constexpr std::int32_t settled = PRIpageEnded | PRIpageOutput;
    // Moves only over an unbroken run of ended and output pages. It stops at a deferred page, so
    // the next call looks at that page again.
    while (d->settledPages < PRIdocPageCount(d) && (PRIdocPageFlags(*d, d->settledPages + 1) & settled) == settled)
        ++d->settledPages;
    return 0;
}

int PRInewPage(PRIdocument* d)
{
    PRI_CHECK(d);
    // Taken before the page is ended, since ending can add pages; the next page is asked for
    // relative to this one.
    const std::int32_t last = PRIdocPageCount(d);
    if (last > 0)
        if (int e = PRIdocEndPage(*d, last))
            return PRIsetStickyError(d, e);
    return PRIsetStickyError(d, PRIdocNextPage(*d, last));
}

int PRIendLastPage(PRIdocument* d)
{
    PRI_CHECK(d);
    const std::int32_t last = PRIdocPageCount(d);
    if (int e = PRIdocEndPage(*d, last))
        return PRIsetStickyError(d, e);
    // Ending the last page can add a further page, which is then the last and is ended too. This
    // is done once, not repeated.
    if (PRIdocPageCount(d) > last)
        return PRIsetStickyError(d, PRIdocEndPage(*d, PRIdocPageCount(d)));
    return 0;
}

int PRIpageGeometry(PRIdocument* d, PRIpagePos& pos)
{
    PRI_CHECK(d);
    return PRIsetStickyError(d, PRIdocPageGeometry(*d, pos));
}

namespace {

// Relies on the four columns of a rectangle lying next to each other in the order left, top,
// right, bottom, starting at col.
void putRect(qlist& pages, std::int32_t page, int col, const PRIrect& r)
{
    const std::int32_t values[] = {r.left, r.top, r.right, r.bottom};
    for (int i = 0; i < 4; ++i)
        PRIcellSetLong(pages, page, col + i, values[i]);
}

// Pages count from 1, and the page list itself may be missing.
bool pageExists(PRIdocument& d, std::int32_t page) { return d.pages && page >= 1 && page <= d.pages->rowCount(); }

}  // namespace

int PRIchangePage(PRIdocument* d, PRIpagePos& pos)
{
    PRI_CHECK(d);
    if (!pageExists(*d, pos.page))
        return PRIerrNoPage;
    // Rectangles can be changed only until the page is ended. This error and the one above are
    // returned without being stored in the document.
    if (PRIdocPageFlags(*d, pos.page) & PRIpageEnded)
        return PRIerrNotPrepared;
    putRect(*d->pages, pos.page, PRIpgPaper, pos.paper);
    putRect(*d->pages, pos.page, PRIpgPrintable, pos.printable);
    putRect(*d->pages, pos.page, PRIpgBody, pos.body);
    putRect(*d->pages, pos.page, PRIpgHeader, pos.header);
    putRect(*d->pages, pos.page, PRIpgFooter, pos.footer);
    // Reads the geometry back, so pos holds the page as the document now sees it.
    return PRIsetStickyError(d, PRIdocPageGeometry(*d, pos));
}

int PRIsetPageSetup(PRIdocument* d, PRIjob& job, PRIpagePos& pos)
{
    PRI_CHECK(d);
    // The page being started is the last one; the document takes its rectangles from the record
    // when the page-start message returns.
    const std::int32_t page = PRIdocPageCount(d);
    const std::int32_t f = pageExists(*d, page) ? PRIdocPageFlags(*d, page) : 0;
    // Works only while the page's start is under way: the starting flag is set and the done flag
    // is not.
    if (!(f & PRIpageStarting) || (f & PRIpageStartDone))
        return PRIerrSetupOutside;
    // A paper number only fills in what the caller left out: a positive width or length in the job
    // is kept. Both are then marked as set.
    if (job.flags & PRIsetPaper) {
        std::int32_t w = 0, l = 0;
        XPRIpaperSize(job.paper & 0xff, w, l);
        if (job.width <= 0)
            job.width = w;
        if (job.length <= 0)
            job.length = l;
        job.flags |= PRIsetPaperLength | PRIsetPaperWidth;
    }
    // The setup is recorded for the page before it is applied to the device job.
    if (int e = PRIdocAddPageSetup(*d, job, page))
        return PRIsetStickyError(d, e);
    if (int e = PRIdocApplyPageSetup(*d, *d->deviceJob, page, true))
        return PRIsetStickyError(d, e);
    if (job.flags & 0x3f) {
        PRIdocJobRects(job, pos.paper, pos.printable);
        // Right and bottom lie before left and top, which makes the header and footer empty.
        pos.header = pos.footer = PRIrect{0, 0, -1, -1};
        pos.body = pos.printable;
        // The flow region keeps its top-left corner and takes the printable size: with left at 0
        // and a printable area from 5000 to 200000, right becomes 195000.
        pos.region.right = pos.region.left + (pos.printable.right - pos.printable.left);
        pos.region.bottom = pos.region.top + (pos.printable.bottom - pos.printable.top);
    }
    return 0;
}

int PRIaddObject(PRIdocument* d, PRIobject& o)
{
    PRI_CHECK(d);
    if (o.position.mode == PRImodeFlow && o.position.top < 0) {
        // Bottom is changed first, while top still holds the old value, so the height is kept: top
        // -500 and bottom 1500 become 0 and 2000.
        o.position.bottom -= o.position.top;
        o.position.top = 0;
    }
    if (o.position.mode == PRImodeArea && PRIdocFindArea(*d, o.position.areaId, true) == 0)
        return PRIerrNoPage;
    // Counted before the object is placed, so a failed one uses up its number and the serials can
    // have gaps.
    o.serial = ++d->objectCounter;
    int e = 0;
    // Tests a range, so a new kind numbered between these two would be treated as a picture.
    if (o.kind >= PRIkindBitmap && o.kind <= PRIkindDib)
        e = PRIdocPrintPicture(*d, o);
    else if (o.kind == PRIkindText || o.kind == PRIkindTextDefer) {
        if (o.kind == PRIkindTextDefer)
            o.flags1 &= std::uint8_t(~(PRIf1Wrap | PRIf1Shorten));
        e = PRIdocPrintText(*d, o);
    } else
        e = PRIdocPlaceObject(*d, o);
    return PRIsetStickyError(d, e);
}

int PRIdefineArea(PRIdocument* d, PRIarea& area)
{
    PRI_CHECK(d);
    // The same move as in PRIaddObject: an area starting above the flow begins at 0 and keeps its
    // height.
    if (area.position.mode == PRImodeFlow && area.position.top < 0) {
        area.position.bottom -= area.position.top;
        area.position.top = 0;
    }
    return PRIsetStickyError(d, PRIdocAddArea(*d, area));
}

int PRIendArea(PRIdocument* d, std::uint32_t id)
{
    PRI_CHECK(d);
    return PRIsetStickyError(d, PRIdocEndArea(*d, id));
}

int PRIdeleteArea(PRIdocument* d, std::uint32_t id)
{
    PRI_CHECK(d);
    return PRIsetStickyError(d, PRIdocDeleteArea(*d, id));
}

int PRIgetArea(PRIdocument* d, PRIarea& area)
{
    PRI_CHECK(d);
    // The id in the record is the input, and the record is filled from the row found. An unknown
    // id is returned as an error but not stored in the document.
    const std::int32_t row = PRIdocFindArea(*d, area.id, true);
    if (row == 0)
        return PRIerrNoArea;
    PRIdocGetArea(*d, row, area);
    return 0;
}

int PRIupdateArea(PRIdocument* d, const PRIarea& area)
{
    PRI_CHECK(d);
    const std::int32_t row = PRIdocFindArea(*d, area.id, true);
    if (row == 0)
        return PRIerrNoArea;
    return PRIsetStickyError(d, PRIdocUpdateArea(*d, area, row, true));
}

int PRIgrowArea(PRIdocument* d, std::uint32_t id, std::int32_t width, std::int32_t height)
{
    PRI_CHECK(d);
    PRIarea area;
    area.id = id;
    if (int e = PRIgetArea(d, area))
        return e;
    // The new extent relative to the area itself.
    PRIposition grown;
    grown.mode = PRImodeArea;
    grown.areaId = id;
    // The width and height are amounts to add: an area from 1000 to 5000 grown by 500 gets a right
    // edge of 4500, measured from its own left edge.
    grown.right = area.position.right - area.position.left + width;
    grown.bottom = area.position.bottom - area.position.top + height;
    return PRIsetStickyError(d, PRIdocGrowArea(*d, grown, true));
}

int PRIresolveAligned(PRIdocument* d)
{
    PRI_CHECK(d);
    return PRIsetStickyError(d, PRIdocAlignedResolve(*d, PRIdocPageCount(d)));
}

void* PRIsetTextTarget(PRIdocument* d, void* target)
{
    // Asks only for a valid document, so the target can be changed or put back after a sticky
    // error. The previous target is returned for that; null can also mean that none was set.
    if (!PRIdocIsValid(d))
        return nullptr;
    void* previous = d->textTarget;
    d->textTarget = target;
    return previous;
}

void* PRIgetTextTarget(PRIdocument* d) { return PRIdocIsValid(d) ? d->textTarget : nullptr; }

// ---- the thread's settings ----

namespace {
// Null means that the thread's own record is in force.
thread_local PRIsettings* scopedSettings = nullptr;
}

// Scopes nest: each keeps the record in force before it and puts it back at its end, so they have
// to end in reverse order on the same thread. The settings must outlive the scope, since only
// their address is kept.
PRIsettingsScope::PRIsettingsScope(PRIsettings& settings) : saved_(scopedSettings) { scopedSettings = &settings; }
PRIsettingsScope::~PRIsettingsScope() { scopedSettings = saved_; }

// The reference is to the record in force at the time of the call, so fetch it again after a scope
// begins or ends.
PRIsettings& PRIthreadSettings()
{
    if (scopedSettings)
        return *scopedSettings;
    return PRIthreadState().settings;
}

// The number is not checked here; the caller does that. Selecting the returned number again brings
// back the old destination but not the options cleared below.
int PRDselect(int number)
{
    PRIsettings& s = PRIthreadSettings();
    const int previous = s.destination;
    s.destination = number;
    s.window = nullptr;
    s.windowRect = PRIrect{};
    s.pageText.setLength(0);
    // Clears bits 3 to 6 of the first flag byte and, below, bits 0 to 2 of the second; the other
    // bits carry over to the new destination.
    s.flags1 &= std::uint8_t(~0x78u);
    s.flags2 &= std::uint8_t(~0x07u);
    return previous;
}

int PRDsendText(int number, PRIdocument*, const char* text, std::int32_t length, bool newLine, bool formFeed)
{
    prioutobj* o = PRDget(number);
    // A destination that is absent or takes no text gives one error, and one that takes text but
    // is not prepared gives another.
    if (o && (o->flags & PRDfTakesText))
        return o->isPrepared() ? o->writeText(text, length, newLine, formFeed) : PRIerrNotPrepared;
    return PRIerrNoDestination;
}

void PRIleaveJob() { PRIclearJobAfterError(); }

int PRIprintFileWithThreadSettings(const strxxx& file)
{
    // A copy, so that changes made by the check or by the printing do not reach the thread's
    // settings. The request points at it only for the length of this call.
    PRIsettings settings = PRIthreadSettings();
    if (int e = PRDcheckSettings(settings))
        return e;
    PRIdocRequest request;
    request.settings = &settings;
    const int e = PRIprintFile(request, file);
    // A document read from a file outlives the call only while a destination keeps it.
    if (e == 0 && PRIdocIsValid(request.document))
        PRIdocClose(request.document, false);
    return e;
}

std::vector<std::string> PRIregisteredDestinationNames()
{
    std::vector<std::string> names;
    for (int n = 1; n <= PRDtableSize; ++n) {
        str255 name;
        // Names come in table order, and the bytes are copied as stored. A destination whose name
        // cannot be fetched is left out.
        if (PRDisRegistered(n) && PRDgetName(n, name) == 0)
            names.emplace_back(reinterpret_cast<const char*>(name.chars()), std::size_t(name.length()));
    }
    return names;
}
