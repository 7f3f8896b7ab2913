// print/destinationscreen: the screen and preview destinations, their page pictures and the
// destination commands of report windows.
#include "print/destinationscreen.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/clipboard.h"
#include "core/texts.h"
#include "fields/tree.h"
#include "os/update.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/message.h"
#include "platform/gdicolours.h"
#include "platform/msgbox.h"
#include "platform/sharedpict.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "print/chardest.h"
#include "print/destprepare.h"
#include "print/document.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "fields/repscreenfield.h"
#include "print/reportwindow.h"
#include "print/units.h"
#include "windows/prompt.h"

namespace {

// Pixels around the preview's page and between the screen's pages.
constexpr std::int32_t pageMargin = 4;
// Added below each page in the table of bottoms, the last one included, so the stack ends with a
// gap.
constexpr std::int32_t pageGap = 8;
// The face colour behind the preview's page.
constexpr std::uint32_t faceColour = 0x80000033u;
constexpr std::uint32_t screenBackground = 0xC0C0C0u;

bool& inModal()
{
    static bool on = false;
    return on;
}

std::int32_t firstPageOf(const PRIsettings& s)
{
    const std::string text(reinterpret_cast<const char*>(s.pageText.chars()), std::size_t(s.pageText.length()));
    // strtol stops at the first character that is no digit, so "3-7" starts at 3. An empty text, 0
    // or 40000 gives 1. The largest page accepted, 32766, still fits the upper half of pagePart.
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return n > 0 && n < 0x7fff ? std::int32_t(n) : 1;
}

void fill(os::Dc* dc, const os::Rect& r, os::Color c)
{
    const os::Handle brush = os::createSolidBrush(c);
    dc->fillRect(r, brush);
    os::deleteObject(brush);
}

// Stretches a page picture onto a rectangle with a thin frame around it.
void drawPage(os::Dc* dc, os::Handle bitmap, std::int32_t w, std::int32_t h, const os::Rect& at)
{
    std::unique_ptr<os::Dc> source = os::Dc::memory(dc);
    const os::Handle before = source->selectObject(bitmap);
    dc->stretchBlt(at.left, at.top, at.width(), at.height(), source.get(), 0, 0, w, h, os::kSrcCopy);
    // The bitmap belongs to the destination's cache and is used again, so it is taken out of the
    // temporary dc before that goes.
    source->selectObject(before);
    const os::Handle frame = os::createSolidBrush(os::rgb(0, 0, 0));
    dc->frameRect(os::Rect{at.left - 1, at.top - 1, at.right + 1, at.bottom + 1}, frame);
    os::deleteObject(frame);
}

}  // namespace

// PRDfPresents makes keepsDocument answer true, because pages are drawn from the document whenever
// the view needs them. attachTo takes the flag away again when no window opens.
prioutscreen::prioutscreen(int type) : prioutwnd(type, PRDfOffered | PRDfPaged | PRDfPresents) {}

prioutscreen::~prioutscreen()
{
    if (window_) {
        // The link back is cut before the close, so the closing window no longer points at an
        // object that is being destroyed.
        window_->destination = nullptr;
        REPcloseReportWindow(window_);
        window_ = nullptr;
    }
    if (field_) {
        fldbasic* f = field_;
        // Cleared before the event goes out, so that a call back into this object finds no field
        // to let go of.
        field_ = nullptr;
        f->eventProc(f->fieldWindow, FLDevDetachOutput, 0, 0, 0);
    }
    freeBitmaps();
}

int prioutscreen::attachTo(PRIdocument& d, PRIsettings& s)
{
    if (int e = prioutobj::attachTo(d, s))
        return e;
    firstPage_ = currentPage_ = firstPageOf(s);
    const bool inField = s.window && (s.flags2 & PRIflagScreenField);
    // Output inside a field is not modal: it has no window of its own to wait for.
    modal_ = (s.flags2 & PRIflagModal) && !inField;
    if (inField) {
        // The output shows inside the screen report field, which is told it has it.
        field_ = static_cast<fldbasic*>(s.window);
        s.window = nullptr;
        // The address goes out as a prioutscreen pointer, the same type that the REPscreenField
        // functions below cast their output back to.
        field_->eventProc(field_->fieldWindow, FLDevAttachOutput, reinterpret_cast<uintptr_t>(this), 0, 0);
        return 0;
    }
    // Nobody sees a window in server mode: the pages are only noted and the run closes the
    // document as any other run does.
    if (!APPserverMode())
        window_ = REPopenReportWindow(*this, modal_);
    // keepsDocument must answer false without a window, or the document would be kept for a window
    // whose closing never comes.
    if (!window_)
        flags &= std::uint8_t(~PRDfPresents);
    return 0;
}

// The object may no longer exist when this returns, so windowGone, fieldGone and the close command
// do nothing more with it afterwards.
int prioutscreen::detach()
{
    // A document that closes after this detached finishes its destinations again.
    if (!isAttached())
        return finishing_ ? 0 : PRIerrState;
    if (window_) {
        window_->destination = nullptr;
        REPcloseReportWindow(window_);
        window_ = nullptr;
    }
    if (field_) {
        fldbasic* f = field_;
        field_ = nullptr;
        f->eventProc(f->fieldWindow, FLDevDetachOutput, 0, 0, 0);
    }
    freeBitmaps();
    pageBottoms_.clear();
    widestPage_ = 0;
    // The document may close now and take this object with it.
    return prioutobj::detach();
}

void prioutscreen::windowGone()
{
    // The window is already going, so the pointer is cleared first and detach finds nothing to
    // close. fieldGone works the same way and so sends the field no detach event.
    window_ = nullptr;
    if (isAttached())
        detach();
}

void prioutscreen::fieldGone()
{
    field_ = nullptr;
    if (isAttached())
        detach();
}

void prioutscreen::present()
{
    // The work is done once: a second call would bring the window to the front again and move the
    // user back to the first page.
    if (presented_)
        return;
    presented_ = true;
    // The document is whole: the window shows its pages itself.
    pageCount_ = document ? PRIdocPageCount(document) : 0;
    // A first page of 9 in a document of 4 pages becomes 4. The inner max keeps the upper limit at
    // 1 for an empty document, since clamp needs limits in order.
    currentPage_ = std::clamp<std::int32_t>(firstPage_, 1, std::max<std::int32_t>(1, pageCount_));
    refresh();
    if (!window_)
        return;
    if (xwnd* o = window_->getWindowObject()) {
        XWNDshow(o, 1);
        if (!settings || !(settings->flags2 & PRIflagStay))
            XWNDbringToFront(o, 1, 0);
    }
    // A window that waits for the user holds the method until it closes, where someone can answer.
    if (modal_ && MISCinteractive())
        PRIOUTrunModal(window_);
}

// Draws nothing: the page is counted and a repaint asked for, and pageBitmap draws it when the
// view reaches it. The picture shows the page whole, so further horizontal parts are skipped.
int prioutscreen::printPart(int part, std::int32_t page)
{
    if (part != 1)
        return 0;
    pageCount_ = std::max(pageCount_, page);
    // A page handed over again is measured again, with those after it.
    if (page <= std::int32_t(pageBottoms_.size())) {
        // Each bottom includes the pages above it, so one page that changes makes the later
        // entries wrong too. The table is emptied and extendPageTable measures it anew at the next
        // use.
        pageBottoms_.clear();
        widestPage_ = 0;
    }
    // The kept picture shows the old contents, so it is dropped and drawn again on demand.
    if (auto it = bitmaps_.find(page); it != bitmaps_.end()) {
        os::deleteObject(it->second);
        bitmaps_.erase(it);
    }
    if (page == firstPage_)
        currentPage_ = page;
    refresh();
    return 0;
}

void prioutscreen::refresh()
{
    if (window_)
        window_->refresh();
    if (field_ && field_->fieldWindow)
        os::winInvalidateRect(field_->fieldWindow, nullptr, true);
}

void prioutscreen::showPage(std::int32_t page)
{
    const std::int32_t before = currentPage_;
    currentPage_ = std::clamp<std::int32_t>(page, 1, std::max<std::int32_t>(1, pageCount_));
    // Another page in the preview starts at its top. The stacked screen keeps its place, since its
    // scroll position runs over all pages.
    if (isPreview() && currentPage_ != before)
        scroll_ = 0;
    clampOffsets();
    refresh();
}

void prioutscreen::setActualSize(bool on)
{
    actualSize_ = on;
    if (isPreview())
        scroll_ = left_ = 0;
    refresh();
}

void prioutscreen::pageSize(std::int32_t page, std::int32_t& width, std::int32_t& height) const
{
    width = height = 0;
    // A size of 0 tells that the page cannot be measured. contentWidth and contentHeight then
    // answer 0 instead of adding margins around nothing.
    if (!document || page < 1 || page > pageCount_)
        return;
    PRIpagePos pos;
    pos.page = page;
    pos.pagePart = page << 16 | 1;
    PRIdocPageGeometry(*document, pos);
    width = std::max(1, PRIscreenMicronsToPixels(pos.paper.right - pos.paper.left + 1, false));
    height = std::max(1, PRIscreenMicronsToPixels(pos.paper.bottom - pos.paper.top + 1, true));
}

void prioutscreen::extendPageTable() const
{
    if (!document)
        return;
    // More entries than pages means the table belongs to an earlier state, so it is measured from
    // the first page.
    if (std::int32_t(pageBottoms_.size()) > pageCount_) {
        pageBottoms_.clear();
        widestPage_ = 0;
    }
    // Pages come in order and never change once handed over: only the new ones are measured.
    for (std::int32_t p = std::int32_t(pageBottoms_.size()) + 1; p <= pageCount_; ++p) {
        std::int32_t w = 0, h = 0;
        pageSize(p, w, h);
        // Entry p - 1 holds the bottom of page p with its gap: two pages 1000 pixels high give
        // 1008 and 2016. The rising order is what lets drawView and shownPage use upper_bound.
        pageBottoms_.push_back((pageBottoms_.empty() ? 0 : pageBottoms_.back()) + h + pageGap);
        widestPage_ = std::max(widestPage_, w);
    }
}

std::int32_t prioutscreen::stackHeight() const
{
    extendPageTable();
    return pageBottoms_.empty() ? 0 : pageBottoms_.back();
}

std::int32_t prioutscreen::contentWidth() const
{
    if (!scrollsPixels())
        return 0;
    if (isPreview()) {
        std::int32_t w = 0, h = 0;
        pageSize(currentPage_, w, h);
        return w ? w + 2 * pageMargin : 0;
    }
    extendPageTable();
    return widestPage_ ? widestPage_ + 2 * pageMargin : 0;
}

std::int32_t prioutscreen::contentHeight() const
{
    if (!scrollsPixels())
        return 0;
    if (isPreview()) {
        std::int32_t w = 0, h = 0;
        pageSize(currentPage_, w, h);
        return h ? h + 2 * pageMargin : 0;
    }
    return stackHeight();
}

void prioutscreen::setViewSize(std::int32_t width, std::int32_t height)
{
    viewWidth_ = std::max(0, width);
    viewHeight_ = std::max(0, height);
    clampOffsets();
}

void prioutscreen::clampOffsets()
{
    // Until the view has a size it may scroll to the end of what it shows.
    const auto room = [](std::int32_t content, std::int32_t view) {
        // Content of 2000 pixels in a view of 600 can scroll by 1400, and content smaller than the
        // view not at all. With a view of 0 the limit is the full 2000.
        return std::max<std::int32_t>(0, view > 0 ? content - view : content);
    };
    scroll_ = std::clamp<std::int32_t>(scroll_, 0, room(contentHeight(), viewHeight_));
    left_ = std::clamp<std::int32_t>(left_, 0, room(contentWidth(), viewWidth_));
}

void prioutscreen::scrollTo(std::int32_t top)
{
    scroll_ = top;
    clampOffsets();
    refresh();
}

void prioutscreen::scrollAcross(std::int32_t left)
{
    left_ = left;
    clampOffsets();
    refresh();
}

os::Handle prioutscreen::pageBitmap(std::int32_t page, std::int32_t& width, std::int32_t& height)
{
    if (!document || !dc_ || page < 1 || page > pageCount_)
        return 0;
    PRIpagePos pos;
    pos.page = page;
    pos.pagePart = page << 16 | 1;
    PRIdocPageGeometry(*document, pos);
    width = std::max(1, PRIscreenMicronsToPixels(pos.paper.right - pos.paper.left + 1, false));
    height = std::max(1, PRIscreenMicronsToPixels(pos.paper.bottom - pos.paper.top + 1, true));
    // The size is set before this lookup because callers need it with a kept picture as well, and
    // also when drawing fails: drawView moves down by it either way.
    if (auto it = bitmaps_.find(page); it != bitmaps_.end())
        return it->second;
    const os::Handle bitmap = drawPageBitmap(pos, width, height);
    // Only a picture that was made is kept, so a failed one is tried again at the next paint. The
    // cache owns the handle and callers must not delete it.
    if (bitmap)
        bitmaps_[page] = bitmap;
    return bitmap;
}

// Draws the page without looking at the cache or adding to it. The bitmap returned is the
// caller's: pageBitmap stores it, PRIOUTcopyPageToClipboard deletes it.
os::Handle prioutscreen::drawPageBitmap(const PRIpagePos& pos, std::int32_t width, std::int32_t height)
{
    const std::int32_t page = pos.page;
    if (!document || !dc_)
        return 0;
    const os::Handle bitmap = os::createBitmap(width, height, 32);
    if (!bitmap)
        return 0;
    const os::Handle before = dc_->selectObject(bitmap);
    fill(dc_.get(), os::Rect{0, 0, width, height}, os::rgb(255, 255, 255));
    // Objects are placed from the printable area's corner.
    const int level = dc_->saveState();
    dc_->setViewportOrigin(os::Point{PRIscreenMicronsToPixels(pos.printable.left, false),
                                     PRIscreenMicronsToPixels(pos.printable.top, true)});
    // A page that fails to draw is still shown with what it drew: the error stays the document's.
    const std::int32_t sticky = document->stickyError;
    // Cleared so that renderPage starts without an earlier error. If there was one it is put back
    // and wins; if not, an error raised by this page stays in the document.
    document->stickyError = 0;
    renderPage(1, page);
    if (sticky)
        document->stickyError = sticky;
    dc_->restoreState(level);
    dc_->selectObject(before);
    return bitmap;
}

void prioutscreen::freeBitmaps()
{
    for (auto& [page, bitmap] : bitmaps_)
        os::deleteObject(bitmap);
    bitmaps_.clear();
}

void prioutscreen::drawView(os::Dc* dc, const os::Rect& area)
{
    // 0 means that this call got the print job, and only then is it released at the end. When the
    // job is not to be had, the view is painted all the same.
    const std::int32_t printJob = PRIgetJob();
    if (isPreview()) {
        fill(dc, area, GDIgetRealColor(faceColour));
        std::int32_t w = 0, h = 0;
        const os::Handle page = pageBitmap(currentPage_, w, h);
        if (page) {
            // The tighter direction decides: a page of 800 by 1000 in an area of 408 by 608 gives
            // the smaller of 400 / 800 and 600 / 1000, so 0.5.
            double zoom = 1.0;
            if (!actualSize_)
                zoom = std::min(double(area.width() - 2 * pageMargin) / w, double(area.height() - 2 * pageMargin) / h);
            // An area smaller than the margins would give a negative zoom; the lower limit keeps
            // it positive.
            zoom = std::max(zoom, 0.05);
            const std::int32_t sw = std::max(1, std::int32_t(w * zoom)), sh = std::max(1, std::int32_t(h * zoom));
            // A page at actual size larger than the view moves by the view's offsets.
            const std::int32_t across = actualSize_ ? left_ : 0, down = actualSize_ ? scroll_ : 0;
            // Centred while there is room, but not closer to the edge than the margin before the
            // offset is taken off.
            const std::int32_t left = area.left + std::max(pageMargin, (area.width() - sw) / 2) - across;
            const std::int32_t top = area.top + pageMargin - down;
            drawPage(dc, page, w, h, os::Rect{left, top, left + sw, top + sh});
        }
    } else {
        fill(dc, area, os::Color(screenBackground));
        // From the first page whose bottom is below the view's top (the page table is in order).
        extendPageTable();
        // With bottoms 1008 and 2016 and a scroll of 1008, the first bottom beyond it is the
        // second page's. So p is 2, and y is area.top - 1008 + 1008, the top of the area.
        const auto first = std::upper_bound(pageBottoms_.begin(), pageBottoms_.end(), scroll_);
        std::int32_t p = std::int32_t(first - pageBottoms_.begin()) + 1;
        std::int32_t y = area.top - scroll_ + (p > 1 ? pageBottoms_[std::size_t(p - 2)] : 0);
        const std::int32_t x = area.left + pageMargin - left_;
        // The loop stops at the area's lower edge, so pictures are made for pages scrolled to and
        // not for the whole document.
        for (; p <= pageCount_ && y < area.bottom; ++p) {
            std::int32_t w = 0, h = 0;
            const os::Handle page = pageBitmap(p, w, h);
            if (page && y + h > area.top)
                drawPage(dc, page, w, h, os::Rect{x, y, x + w, y + h});
            y += h + pageGap;
        }
    }
    if (printJob == 0)
        PRIreleaseJob();
}

std::string prioutscreen::statusText() const
{
    str255 t;
    RESloadString(REPtextPageStatus, t);
    std::string s(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
    // The screen tells the page at the top of its view.
    const std::int32_t shown = isPreview() ? currentPage_ : shownPage();
    // The text holds a $ for each number, replaced in order: "$ of $" on page 2 of 5 becomes "2 of
    // 5". When shownPage answers 0, the current page stands in.
    for (const std::int32_t n : {shown > 0 ? shown : currentPage_, pageCount_}) {
        const std::size_t at = s.find('$');
        if (at == std::string::npos)
            break;
        s.replace(at, 1, std::to_string(n));
    }
    return s;
}

int PRIOUTrenderPage(prioutscreen& destination, std::int32_t page, os::Dc* target, const os::Rect& area)
{
    if (!target || area.empty())
        return PRIerrMissingArgument;
    const std::int32_t before = destination.currentPage();
    const std::int32_t top = destination.scrollTop(), left = destination.scrollLeft();
    destination.showPage(page);
    destination.drawView(target, area);
    destination.showPage(before);
    // The offsets are put back after the page, because going back to another page in the preview
    // sets the scroll to 0.
    destination.scrollTo(top);
    destination.scrollAcross(left);
    return 0;
}

std::int32_t prioutscreen::shownPage() const
{
    if (!document || pageCount_ < 1 || (!window_ && !field_))
        return 0;
    if (isPreview())
        return currentPage_;
    // The screen's pages are stacked: the one at the top of the view.
    extendPageTable();
    const auto at = std::upper_bound(pageBottoms_.begin(), pageBottoms_.end(), scroll_);
    // With the scroll past the last bottom, upper_bound finds none and the sum is one more than
    // the page count, which the min brings back.
    return std::min<std::int32_t>(pageCount_, std::int32_t(at - pageBottoms_.begin()) + 1);
}

int PRIOUTcopyPageToClipboard(prioutscreen& destination)
{
    const std::int32_t page = destination.shownPage();
    // A page of 0 also covers a destination without a document, so the document can be
    // dereferenced below. Having nothing to copy is not an error.
    if (page < 1)
        return 0;
    PRIpagePos pos;
    pos.page = page;
    pos.pagePart = page << 16 | 1;
    PRIdocPageGeometry(*destination.document, pos);
    const std::int32_t width = std::max(1, PRIscreenMicronsToPixels(pos.paper.right - pos.paper.left + 1, false));
    const std::int32_t height = std::max(1, PRIscreenMicronsToPixels(pos.paper.bottom - pos.paper.top + 1, true));
    // The page is drawn afresh for the copy, so that its texts are collected as they are drawn.
    std::string text;
    const std::int32_t printJob = PRIgetJob();
    // The destination holds the address of a local string while it draws, so the pointer is
    // withdrawn straight after, before the first return that could follow.
    destination.collectTexts(&text);
    const os::Handle bitmap = destination.drawPageBitmap(pos, width, height);
    destination.collectTexts(nullptr);
    if (printJob == 0)
        PRIreleaseJob();
    if (!bitmap)
        return PRIerrNoMemory;
    handle picture;
    const bool made = GDIbitmapToColorShared(bitmap, picture, 1);
    os::deleteObject(bitmap);
    if (!made)
        return PRIerrNoMemory;
    if (!text.empty())
        text += destination.lineEnd();
    // Both go on the clipboard together, which is emptied first.
    if (int e = CLIPput(CLIPtypePicture, picture, text.empty()))
        return PRIdocTagNative(e);
    // The picture was put with text.empty() as last argument, so with text to come it was not
    // marked as the final item; the text is, with true.
    if (!text.empty())
        if (int e = CLIPputData(CLIPtypeText, text.data(), std::int32_t(text.size()), true))
            return PRIdocTagNative(e);
    return 0;
}

bool PRIOUTrunModal(fldreportwindow* window)
{
    xwnd* o = window ? window->getWindowObject() : nullptr;
    if (!o || !o->window)
        return false;
    // Kept so that a modal window opened from within another leaves the flag set when it ends.
    const bool was = inModal();
    inModal() = true;
    const os::Win top = o->window;
    bool done = false;
    bool* doneFlag = &done;
    window->doneFlag = doneFlag;
    const bool ended = WNDmodalLoop(
        top, done,
        [&](const os::Msg& m) {
            // Page keys go to the window first, and those it does not use are dispatched as usual.
            // Once done is set the window may be gone, so it is not asked.
            if (m.id == os::msg::keyDown && !done && window->pageKey(int(m.wp)))
                return;
            os::msgDispatch(m);
        },
        [](const os::Msg& m) { os::msgDispatch(m); });
    // After done the window may no longer exist and is not touched. If the loop ended otherwise,
    // the window would keep the address of a local variable, so it is cleared.
    if (!done)
        window->doneFlag = nullptr;
    inModal() = was;
    return ended;
}

bool PRIOUTinModal() { return inModal(); }

int PRIwindowCommand(PRIdocument* d, prioutobj* destination, int command, std::int32_t argument)
{
    // Null for another kind of destination. Printing still works then, while the commands that
    // need a screen test for it.
    auto* screen = dynamic_cast<prioutscreen*>(destination);
    if (command == PRIcmdClose) {
        if (!destination)
            return PRIerrMissingArgument;
        return destination->detach();
    }
    if (command == PRIcmdActualSize) {
        if (!screen || !screen->isPreview())
            return PRIerrMissingArgument;
        if (screen->actualSize() != (argument != 0))
            screen->setActualSize(argument != 0);
        return 0;
    }
    // Closing and actual size come before this test and before the job is taken, as neither sends
    // a document to output.
    if (!PRIdocIsValid(d))
        return PRIerrNotDocument;
    // From here on the job is held, so the cases below leave with break and not with return:
    // PRIreleaseJob at the end must run.
    if (int e = PRIgetJob())
        return e;
    // A copy, so that the destination and pages chosen for this command do not change the
    // document's own settings.
    PRIsettings s = d->settings;
    int e = 0;
    switch (command) {
    case PRIcmdPrint:
        s.destination = PRDprinter;
        s.pageText.setLength(0);
        e = PRIoutputDocument(d, s);
        break;
    case PRIcmdPrintPage: {
        // A page given by the caller goes first, then the page in view. Without either the answer
        // is 0, which the test below turns into an error.
        const std::int32_t page = argument > 0 ? argument : screen ? screen->shownPage() : 0;
        if (page <= 0) {
            e = PRIerrMissingArgument;
            break;
        }
        s.destination = PRDprinter;
        const std::string text = std::to_string(page);
        s.pageText.set(text.c_str(), STRtagOs);
        e = PRIoutputDocument(d, s);
        break;
    }
    case PRIcmdSaveAsPrintFile:
        s.destination = PRDpageFile;
        if (!PRIOUTprepareOutput(PRDpageFile)) {
            e = PRIerrBreak;
            break;
        }
        // Read after the preparation, so that a file chosen during it is the one used.
        s.pageFile = PRIfileSettings().pageFile;
        e = PRIoutputDocument(d, s);
        break;
    case PRIcmdPreview: {
        s.destination = PRDpreview;
        const std::string text = std::to_string(argument > 0 ? argument : 1);
        s.pageText.set(text.c_str(), STRtagOs);
        // Left set, the flag would make the new preview modal, and present would hold this command
        // until the window closed, with the print job still taken.
        s.flags2 &= std::uint8_t(~PRIflagModal);
        e = PRIoutputDocument(d, s);
        break;
    }
    default: e = PRIerrNoDestination; break;
    }
    PRIreleaseJob();
    return e;
}

// ---- the screen report field's output ----

int REPscreenFieldCommand(void* output, int command, std::int32_t argument)
{
    auto* d = static_cast<prioutscreen*>(output);
    return d ? PRIwindowCommand(d->document, d, command, argument) : PRIerrMissingArgument;
}

bool REPscreenFieldPrint(void* output, bool prepare)
{
    auto* d = static_cast<prioutscreen*>(output);
    // PRIgetJob stands last on purpose: if an earlier test fails, no job has been taken and none
    // needs releasing.
    if (!d || !PRIdocIsValid(d->document) || PRIgetJob())
        return false;
    PRIsettings s = PRIthreadSettings();
    bool ok = true;
    if (prepare)
        ok = PRIOUTprepareOutput(s.destination);
    // A preparation that fails skips the output but still reaches PRIreleaseJob below.
    if (ok) {
        s.pageText.setLength(0);
        ok = PRIoutputDocument(d->document, s) == 0;
    }
    PRIreleaseJob();
    return ok;
}

void REPscreenFieldPaint(void* output, fldbasic& field, WNDpaintStruct& ps)
{
    if (auto* d = static_cast<prioutscreen*>(output))
        REPpaintDestination(*d, field, ps);
}

bool REPscreenFieldKey(void* output, fldbasic& field, int virtualKey)
{
    auto* d = static_cast<prioutscreen*>(output);
    if (!d)
        return false;
    qrect c;
    WNDgetClientRect(FLDgetHwnd(&field), &c);
    // The client rectangle is inclusive, so 0 to 299 is a height of 300.
    return REPdestinationKey(*d, virtualKey, c.bottom - c.top + 1);
}

void REPscreenFieldGone(void* output)
{
    if (auto* d = static_cast<prioutscreen*>(output))
        d->fieldGone();
}
