// print/reportwindow: the report window of the screen and preview destinations.
#include "print/reportwindow.h"

#include <algorithm>
#include <string>

#include "core/appevent.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/buttons.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "menus/tooltip.h"
#include "os/update.h"
#include "os/input.h"
#include "os/message.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/services.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "print/destinationscreen.h"
#include "print/document.h"
#include "print/printapi.h"
#include "print/prinums.h"

namespace {

// The window's size when it opens, its button row, status line and the room between them.
constexpr std::int32_t openWidth = 640, openHeight = 560;
constexpr std::int32_t buttonWidth = 76, buttonHeight = 24, gap = 4, statusHeight = 20;
// What a window's frame and caption take around its client area.
constexpr std::int32_t frameRoom = 16, captionRoom = 24;
// How far the screen's view moves for an arrow key, and for a page key (a share of the view).
constexpr std::int32_t lineStep = 40;
// The pixels of a scroll bar's step; down a long stack of pages the step doubles, up to
// maxScrollUnit, so that the bar's range stays within the steps a bar can count.
constexpr std::int32_t scrollUnit = 16, maxScrollUnit = 8192;
constexpr std::int32_t maxScrollSteps = 32766;
// The page tip of a dragged thumb: this far left of the window's right edge and above the pointer.
constexpr std::int32_t tipInset = 20, tipAbovePointer = 8;
// The push buttons' look: the system's button face.
constexpr std::int32_t systemFace = 1;

// The buttons of the window, by field number, in the order of the row.
constexpr std::int32_t previewButtons[] = {REPwinPrevious, REPwinNext, REPwinZoom, REPwinPrint, REPwinPrintPage, REPwinSaveAs};
constexpr std::int32_t screenButtons[] = {REPwinPrevious, REPwinNext, REPwinPreview, REPwinPrint, REPwinSaveAs};

void setText(fldbasic* f, const std::string& t)
{
    if (f)
        FLDsetText(f, STRtagOs, t.data(), std::int32_t(t.size()), true);
}

void place(fldbasic* f, const qrect& r)
{
    if (f && f->fieldWindow)
        WNDmoveWindow(f->fieldWindow, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 1);
}

std::string textOf(int number)
{
    str255 t;
    RESloadString(number, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
}

// Ctrl+C: the window's copy command.
bool isCopyKey(const qkey& key)
{
    return key.isCharacter() && key.isCtrl() && !key.isAlt() && (key.getChar() == 'c' || key.getChar() == 'C');
}

}  // namespace

// The drawing area: what the destination shows, with its scroll bars.
class fldreportpages : public fldbasic {
public:
    fldreportpages(const FLDCREATE* record, fldreportwindow& window) : fldbasic(record), window_(window)
    {
        setScrollUnits(scrollUnit, scrollUnit);
    }
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        // The window layer hands a bar's thumb position over in the second parameter.
        if ((message == FLDmHScroll || message == FLDmVScroll) && window_.destination)
            return scroll(win, message, int(os::loWord(wp)), lp ? int16_t(lp) : int16_t(os::hiWord(wp)), flag == 0);
        return fldbasic::eventProc(win, message, wp, lp, flag);
    }
    bool scroll(os::Win, uint32_t message, int code, int32_t position, bool) override
    {
        prioutscreen* d = window_.destination;
        if (!d)
            return false;
        qrect c;
        WNDgetClientRect(FLDgetHwnd(this), &c);
        const bool vertical = message == FLDmVScroll;
        const bool done = REPscrollDestination(*d, vertical, code, position, vertical ? vUnit : hUnit,
                                               vertical ? c.bottom - c.top + 1 : c.right - c.left + 1);
        if (vertical)
            pageTip(*d, code);
        return done;
    }
    bool paint(os::Win, WNDpaintStruct& ps) override
    {
        if (ps.dc && window_.destination)
            REPpaintDestination(*window_.destination, *this, ps);
        return true;
    }
    // The bars follow the view: the pixels it scrolls over, or the preview's pages.
    void updateScrollBars()
    {
        prioutscreen* d = window_.destination;
        const os::Win win = FLDgetHwnd(this);
        if (!d || !win)
            return;
        qrect c;
        WNDgetClientRect(win, &c);
        const std::int32_t width = c.right - c.left + 1, height = c.bottom - c.top + 1;
        d->setViewSize(width, height);
        os::ScrollInfo across, down;
        if (d->scrollsPixels()) {
            const std::int32_t tall = d->contentHeight();
            std::int32_t unit = scrollUnit;
            while (tall / unit + 1 > maxScrollSteps && unit < maxScrollUnit)
                unit *= 2;
            setScrollUnits(scrollUnit, unit);
            const auto bar = [](os::ScrollInfo& info, std::int32_t content, std::int32_t view, std::int32_t offset,
                                std::int32_t step) {
                info.max = std::min(maxScrollSteps, std::max(0, (content + step - 1) / step - 1));
                info.page = std::max(1, view / step);
                info.pos = offset / step;
            };
            bar(across, d->contentWidth(), width, d->scrollLeft(), scrollUnit);
            bar(down, tall, height, d->scrollTop(), unit);
        } else {
            // A fitted page never scrolls across; down, the bar goes from page to page.
            down.min = 1;
            down.max = std::max(1, d->pageCount());
            down.page = 1;
            down.pos = d->currentPage();
        }
        os::scrollSetInfo(win, os::bar::horz, across, true);
        os::scrollSetInfo(win, os::bar::vert, down, true);
    }
    // While a fitted preview's thumb is dragged, a tip beside the bar tells the page it stands at.
    void pageTip(prioutscreen& d, int code)
    {
        if (d.scrollsPixels() || (code != int(os::sb::thumbTrack) && code != int(os::sb::endScroll)))
            return;
        if (code == int(os::sb::endScroll)) {
            if (tipShown_)
                TOOLTIPshowAt(std::string{}, 0, 0, true);
            tipShown_ = false;
            return;
        }
        std::string text = textOf(REPtextPageTip);
        if (const std::size_t at = text.find('$'); at != std::string::npos)
            text.replace(at, 1, std::to_string(d.currentPage()));
        qrect r;
        WNDgetWindowRect(FLDgetHwnd(this), &r);
        TOOLTIPshowAt(text, r.right - tipInset, os::cursorPos().y - tipAbovePointer, true);
        tipShown_ = true;
    }
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override
    {
        if (key.isVirtual() && window_.pageKey(KEYvcharToVirtual(key.getVChar())))
            return true;
        if (isCopyKey(key))
            return window_.command(REPwinCmdCopy);
        return fldbasic::keyEvent(win, message, key, flag);
    }

private:
    fldreportwindow& window_;
    bool tipShown_ = false;
};

fldreportwindow::fldreportwindow(const FLDCREATE* record) : fldDialogWindow(record) {}

fldreportwindow::~fldreportwindow()
{
    closed = true;
    if (doneFlag)
        *doneFlag = true;
    // The user closed the window: its destination lets the document go.
    if (prioutscreen* d = destination) {
        destination = nullptr;
        d->windowGone();
    }
}

bool fldreportwindow::paint(os::Win win, WNDpaintStruct& ps) { return fldDialogWindow::paint(win, ps); }

void fldreportwindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (event.code == FLDevClick && child) {
        switch (child->number) {
        case REPwinPrevious: pageKey(os::vk::prior); return;
        case REPwinNext: pageKey(os::vk::next); return;
        case REPwinZoom: command(REPwinCmdZoom); return;
        case REPwinPrint: command(REPwinCmdPrint); return;
        case REPwinPrintPage: command(REPwinCmdPrintPage); return;
        case REPwinPreview: command(REPwinCmdPreview); return;
        case REPwinSaveAs: command(REPwinCmdSaveAs); return;
        default: break;
        }
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

bool fldreportwindow::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (key.isVirtual() && pageKey(KEYvcharToVirtual(key.getVChar())))
        return true;
    if (isCopyKey(key))
        return command(REPwinCmdCopy);
    return fldDialogWindow::keyEvent(win, message, key, flag);
}

bool fldreportwindow::command(int code)
{
    prioutscreen* d = destination;
    if (!d)
        return false;
    PRIdocument* document = d->document;
    switch (code) {
    case REPwinCmdZoom: PRIwindowCommand(document, d, PRIcmdActualSize, d->actualSize() ? 0 : 1); return true;
    case REPwinCmdPrint: PRIwindowCommand(document, d, PRIcmdPrint, 0); return true;
    case REPwinCmdPrintPage: PRIwindowCommand(document, d, PRIcmdPrintPage, std::max(1, d->shownPage())); return true;
    case REPwinCmdPreview: PRIwindowCommand(document, d, PRIcmdPreview, std::max(1, d->shownPage())); return true;
    case REPwinCmdSaveAs: PRIwindowCommand(document, d, PRIcmdSaveAsPrintFile, 0); return true;
    case REPwinCmdCopy:
        if (int e = PRIOUTcopyPageToClipboard(*d))
            PRIreportError(e);
        return true;
    default: return false;
    }
}

bool fldreportwindow::pageKey(int key)
{
    prioutscreen* d = destination;
    if (!d)
        return false;
    qrect c;
    if (pages && pages->fieldWindow)
        WNDgetClientRect(pages->fieldWindow, &c);
    return REPdestinationKey(*d, key, c.bottom - c.top + 1);
}

void fldreportwindow::layout()
{
    if (!getWindowObject() || !fieldWindow)
        return;
    // The fields stand in this field's own client area, inside its border.
    qrect client;
    WNDgetClientRect(fieldWindow, &client);
    const std::int32_t w = client.right - client.left + 1, h = client.bottom - client.top + 1;
    std::int32_t x = gap;
    const bool preview = destination && destination->isPreview();
    const std::int32_t* order = preview ? std::begin(previewButtons) : std::begin(screenButtons);
    const std::int32_t* end = preview ? std::end(previewButtons) : std::end(screenButtons);
    for (; order != end; ++order) {
        fldbasic* f = WNDfieldByNumber(this, *order);
        if (!dynamic_cast<fldpush*>(f))
            continue;
        place(f, qrect{x, gap, x + buttonWidth - 1, gap + buttonHeight - 1});
        x += buttonWidth + gap;
    }
    const std::int32_t top = 2 * gap + buttonHeight;
    place(pages, qrect{0, top, w - 1, h - statusHeight - 1});
    place(WNDfieldByNumber(this, REPwinStatus), qrect{gap, h - statusHeight + 2, w - gap - 1, h - 2});
}

intptr_t fldreportwindow::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    const intptr_t answer = fldDialogWindow::eventProc(win, message, wp, lp, flag);
    // A window made larger or smaller lays its fields out again: a fitted page fits it anew.
    if (message == os::msg::size && win == fieldWindow && pages) {
        layout();
        refresh();
    }
    return answer;
}

void fldreportwindow::refresh()
{
    if (!destination)
        return;
    setText(WNDfieldByNumber(this, REPwinStatus), destination->statusText());
    if (pages && pages->fieldWindow) {
        static_cast<fldreportpages*>(pages)->updateScrollBars();
        os::winInvalidateRect(pages->fieldWindow, nullptr, true);
    }
}

fldreportwindow* REPopenReportWindow(prioutscreen& destination, bool modal)
{
    const std::uint32_t number = destination.isPreview() ? REPwindowPreview
                                 : modal                 ? REPwindowModalScreen
                                                         : REPwindowScreen;
    FLDCREATE rec;
    rec.kind = std::int32_t(number);
    auto* w = new fldreportwindow(&rec);
    xwnd* o = WNDopenDialog(w, number);
    if (!o)
        return nullptr;
    o->id = std::int32_t(number);
    w->destination = &destination;
    // The buttons are push buttons of the field layer in the template's places, with its captions.
    const auto* order = destination.isPreview() ? std::begin(previewButtons) : std::begin(screenButtons);
    const auto* end = destination.isPreview() ? std::end(previewButtons) : std::end(screenButtons);
    for (; order != end; ++order) {
        fldbasic* old = WNDfieldByNumber(w, *order);
        str255 caption;
        if (old) {
            FLDgetText(old, caption);
            delete old;
        }
        FLDCREATE b;
        b.initFromParent(w, nullptr);
        b.number = *order;
        b.rect = qrect{0, 0, buttonWidth - 1, buttonHeight - 1};
        auto* button = new fldpush(&b, 0, systemFace);
        button->setDefaults();
        button->createWindow(b);
        FLDsetText(button, STRtagOs, caption.cstring(STRtagOs), caption.length(), true);
    }
    // Buttons of the other kind of window stay hidden.
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        if (f->number != REPwinStatus && f->number != REPwinPages && !dynamic_cast<fldpush*>(f) && f->fieldWindow)
            os::winShow(f->fieldWindow, os::show::hide);
    // The drawing area in place of the template's stand-in.
    const qrect area = WNDretireStandIn(w, REPwinPages, qrect{0, 0, openWidth - 1, openHeight - 1});
    FLDCREATE p;
    p.initFromParent(w, nullptr);
    p.number = REPwinPages;
    p.rect = area;
    p.style |= FLDstyleVScroll | FLDstyleHScroll;
    w->pages = new fldreportpages(&p, *w);
    w->pages->setDefaults();
    w->pages->createWindow(p);
    // The title: the document's name, else the window's own.
    std::string title = textOf(destination.isPreview() ? REPtextPreviewTitle : REPtextScreenTitle);
    if (destination.document && destination.document->name && !destination.document->name->isEmpty())
        title.assign(reinterpret_cast<const char*>(destination.document->name->chars()),
                     std::size_t(destination.document->name->length()));
    str255 t;
    t.set(title.c_str(), STRtagOs);
    XWNDsetTitle(o, t);
    // As large as it opens, or as the work area leaves room for with its frame and caption.
    const qrect work = WNDworkArea();
    const std::int32_t width = std::min(openWidth, work.right - work.left - frameRoom);
    const std::int32_t height = std::min(openHeight, work.bottom - work.top - frameRoom - captionRoom);
    qrect client{0, 0, std::max(width, buttonWidth), std::max(height, 4 * buttonHeight)};
    XWNDsetClientRect(o, &client);
    WNDcenterOnWorkArea(o);
    w->layout();
    w->refresh();
    return w;
}

void REPcloseReportWindow(fldreportwindow* window)
{
    if (!window || window->closed)
        return;
    window->destination = nullptr;
    if (xwnd* o = window->getWindowObject(); o && XWNDisObject(o))
        XWNDclose(o, 0, 0);
}

bool REPdestinationKey(prioutscreen& destination, int key, std::int32_t viewHeight)
{
    prioutscreen* d = &destination;
    if (d->isPreview()) {
        // At actual size the arrows move over the page; the page keys always page.
        if (d->actualSize()) {
            switch (key) {
            case os::vk::up: d->scrollTo(d->scrollTop() - lineStep); return true;
            case os::vk::down: d->scrollTo(d->scrollTop() + lineStep); return true;
            case os::vk::left: d->scrollAcross(d->scrollLeft() - lineStep); return true;
            case os::vk::right: d->scrollAcross(d->scrollLeft() + lineStep); return true;
            default: break;
            }
        }
        switch (key) {
        case os::vk::prior:
        case os::vk::left:
        case os::vk::up: d->showPage(d->currentPage() - 1); return true;
        case os::vk::next:
        case os::vk::right:
        case os::vk::down: d->showPage(d->currentPage() + 1); return true;
        case os::vk::home: d->showPage(1); return true;
        case os::vk::end: d->showPage(d->pageCount()); return true;
        default: return false;
        }
    }
    const std::int32_t view = std::max(lineStep, viewHeight - lineStep);
    switch (key) {
    case os::vk::up: d->scrollTo(d->scrollTop() - lineStep); return true;
    case os::vk::down: d->scrollTo(d->scrollTop() + lineStep); return true;
    case os::vk::left: d->scrollAcross(d->scrollLeft() - lineStep); return true;
    case os::vk::right: d->scrollAcross(d->scrollLeft() + lineStep); return true;
    case os::vk::prior: d->scrollTo(d->scrollTop() - view); return true;
    case os::vk::next: d->scrollTo(d->scrollTop() + view); return true;
    case os::vk::home: d->scrollTo(0); return true;
    case os::vk::end: d->scrollTo(d->stackHeight()); return true;
    default: return false;
    }
}

bool REPscrollDestination(prioutscreen& destination, bool vertical, int code, std::int32_t position,
                          std::int32_t unit, std::int32_t view)
{
    prioutscreen* d = &destination;
    if (code == int(os::sb::endScroll))
        return false;
    if (!d->scrollsPixels()) {
        // A fitted preview scrolls from page to page, and not across.
        if (!vertical)
            return true;
        switch (code) {
        case os::sb::lineUp:
        case os::sb::pageUp: d->showPage(d->currentPage() - 1); break;
        case os::sb::lineDown:
        case os::sb::pageDown: d->showPage(d->currentPage() + 1); break;
        case os::sb::thumbPosition:
        case os::sb::thumbTrack: d->showPage(position); break;
        case os::sb::top: d->showPage(1); break;
        case os::sb::bottom: d->showPage(d->pageCount()); break;
        default: break;
        }
        return true;
    }
    unit = std::max(1, unit);
    const std::int32_t now = vertical ? d->scrollTop() : d->scrollLeft();
    const std::int32_t page = std::max(unit, view - lineStep);
    std::int32_t next = now;
    switch (code) {
    case os::sb::lineUp: next = now - unit; break;
    case os::sb::lineDown: next = now + unit; break;
    case os::sb::pageUp: next = now - page; break;
    case os::sb::pageDown: next = now + page; break;
    case os::sb::thumbPosition:
    case os::sb::thumbTrack: next = position * unit; break;
    case os::sb::top: next = 0; break;
    // Scrolling stops at the end of what there is to see.
    case os::sb::bottom: next = vertical ? d->contentHeight() : d->contentWidth(); break;
    default: break;
    }
    if (vertical)
        d->scrollTo(next);
    else
        d->scrollAcross(next);
    return true;
}

void REPpaintDestination(prioutscreen& destination, fldbasic& field, WNDpaintStruct& ps)
{
    qrect c;
    WNDgetClientRect(FLDgetHwnd(&field), &c);
    destination.setViewSize(c.right - c.left + 1, c.bottom - c.top + 1);
    destination.drawView(ps.dc, os::Rect{c.left, c.top, c.right + 1, c.bottom + 1});
}

bool PRIpreviewBreak(bool& cancelled)
{
    cancelled = false;
    xwnd* o = XWNDtopWindow();
    if (!o || !o->window || !os::winIsVisible(o->window))
        return false;
    auto* w = dynamic_cast<fldreportwindow*>(o->rootField);
    if (!w || w->closed || !w->destination || !w->destination->isPreview() || !w->destination->document)
        return false;
    PRIdocument* document = w->destination->document;
    os::Msg m;
    if (!os::msgPeek(m)) {
        APPEVrunNow(APPEVidle);
        return false;
    }
    os::msgTranslate(m);
    os::msgDispatch(m);
    SVCask(PLATserviceTable().fields.deferredWork, false);
    // The message may have closed the preview and let its document go.
    cancelled = PRIdocIsValid(document) && document->stickyError == PRIerrBreak;
    return true;
}
