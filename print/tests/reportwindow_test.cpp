// The report window of the preview and screen destinations on the headless display: it opens for
// the output, shows the page (white paper with its text on the window's face colour), pages and
// zooms, and closing it lets the document go. A screen report field shows the output inside it.
#include "print/reportwindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/locale.h"
#include "core/keys.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/repscreenfield.h"
#include "fields/services.h"
#include "windows/services.h"
#include "fields/tests/fixture.h"
#include "os/display.h"
#include "os/input.h"
#include "os/message.h"
#include "os/png.h"
#include "os/scrollbar.h"
#include "menus/tooltip.h"
#include "os/tests/printserver.h"
#include "os/surface.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/gdipixmap.h"
#include "platform/sharedpict.h"
#include "platform/xwnd.h"
#include "print/destination.h"
#include "print/destinationscreen.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/textprint.h"
#include "print/units.h"
#include "print/tests/document_support.h"

namespace {

std::string fieldText(fldbasic* root, int32_t number)
{
    str255 t;
    fldbasic* f = WNDfieldByNumber(root, number);
    return f && FLDgetText(f, t) ? std::string(t.cstring(STRtagOs), size_t(t.length())) : "<none>";
}

class ReportWindow : public DocumentTest, public fldtest::FieldHelpers {
public:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        FLDprovideServices();
        WINprovideServices();
        PRDinstall();
        DocumentTest::SetUp();
        PRIinitDestinations();
    }
    void TearDown() override
    {
        XWNDcloseAll();
        XWNDfreePending();
        PRIfreeDestinations();
        DocumentTest::TearDown();
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
    }
    // A closed document of pages, each with a heading and a line of text.
    PRIdocument* document(int pages)
    {
        keeps = true;
        PRIdocument* d = open();
        EXPECT_TRUE(d);
        PRIpagePos pos;
        PRIdocPageGeometry(*d, pos);
        const std::int32_t h = pos.region.bottom + 1;
        for (int p = 1; p <= pages; ++p) {
            fldvalbuf v;
            const std::string text = "Heading of page " + std::to_string(p);
            PRIobject o = DocumentTest::text(v, text.c_str(), 10000, (p - 1) * h + 10000, 150000, (p - 1) * h + 20000);
            EXPECT_EQ(PRIaddObject(d, o), 0);
        }
        EXPECT_EQ(PRIendDocument(d), 0);
        return d;
    }
    PRIsettings settingsFor(int destination)
    {
        PRIsettings s;
        PRIsettingsDefaults(s);
        s.destination = destination;
        return s;
    }
    // The pixels of a window as the display holds them.
    static os::SurfaceRef pixels(xwnd* o)
    {
        wmtest::pumpQueue();
        os::winUpdate(os::winRoot(o->window));
        wmtest::pumpQueue();
        return os::displayWindowSurface(os::winRoot(o->window));
    }
    // Whether a rectangle of a surface (in the window's client coordinates) holds a colour.
    static int count(const os::Surface& s, os::Point at, const os::Rect& r, os::Color c)
    {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                n += os::toColor(s.get(at.x + x, at.y + y)) == c;
        return n;
    }
    // Where the pages field's client area lies in its top-level window's surface, and its size.
    static os::Point pagesOrigin(fldreportwindow* w, os::Rect& size)
    {
        qrect c;
        WNDgetClientRect(w->pages->fieldWindow, &c);
        size = os::Rect{0, 0, c.right + 1, c.bottom + 1};
        const os::Point p = os::winClientToScreen(w->pages->fieldWindow, os::Point{0, 0});
        const os::Point top = os::winClientToScreen(os::winRoot(w->pages->fieldWindow), os::Point{0, 0});
        return os::Point{p.x - top.x, p.y - top.y};
    }
};

TEST_F(ReportWindow, ThePreviewShowsItsPagesOneAtATimeAndClosingLetsTheDocumentGo)
{
    PRIdocument* d = document(2);
    PRIsettings s = settingsFor(PRDpreview);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    xwnd* o = XWNDfindById(int32_t(REPwindowPreview));
    ASSERT_NE(o, nullptr) << "the preview's window opened";
    EXPECT_TRUE(XWNDisVisible(o));
    auto* w = dynamic_cast<fldreportwindow*>(o->rootField);
    ASSERT_TRUE(w && w->destination && w->pages);
    EXPECT_EQ(fieldText(w, REPwinStatus), "Page 1 of 2");
    EXPECT_TRUE(PRIdocIsValid(d)) << "the window keeps the document";
    // Where the tests' frame shows it whole.
    qrect client{10, 10, 490, 410};
    XWNDsetClientRect(o, &client);
    w->layout();

    os::Rect size;
    const os::Point at = pagesOrigin(w, size);
    os::SurfaceRef shot = pixels(o);
    ASSERT_TRUE(shot);
    // The page fits the area: white paper in the middle, the face colour at the edges, ink of the
    // heading near the paper's top left.
    const os::Color face = GDIgetRealColor(0x80000033u);
    const int32_t cx = size.width() / 2, cy = size.height() / 2;
    EXPECT_EQ(count(*shot, at, os::Rect{cx - 2, cy - 2, cx + 2, cy + 2}, os::rgb(255, 255, 255)), 16);
    EXPECT_EQ(count(*shot, at, os::Rect{0, 0, 2, size.height()}, face), 2 * size.height());
    int ink = 0;
    for (int32_t y = 0; y < size.height() / 4; ++y)
        for (int32_t x = 0; x < size.width(); ++x) {
            const os::Color c = os::toColor(shot->get(at.x + x, at.y + y));
            ink += c != face && c != os::rgb(255, 255, 255) && c != os::rgb(0, 0, 0);
        }
    EXPECT_GT(ink, 0) << "the heading's text is drawn";
    os::displaySavePng(os::winRoot(o->window), os::Rect{}, PRTtestPath("preview-page1.png"));

    // Paging: the next page, not past the last; Home goes back.
    EXPECT_TRUE(w->pageKey(os::vk::next));
    EXPECT_EQ(fieldText(w, REPwinStatus), "Page 2 of 2");
    EXPECT_TRUE(w->pageKey(os::vk::next));
    EXPECT_EQ(fieldText(w, REPwinStatus), "Page 2 of 2");
    EXPECT_TRUE(w->pageKey(os::vk::home));
    EXPECT_EQ(fieldText(w, REPwinStatus), "Page 1 of 2");
    // Actual size: the page is as large as on the screen, larger than the fitted one.
    EXPECT_TRUE(w->command(REPwinCmdZoom));
    EXPECT_TRUE(w->destination->actualSize());
    shot = pixels(o);
    const os::Rect rightEdge{size.width() - 8, size.height() / 2, size.width() - 6, size.height() - 4};
    EXPECT_EQ(count(*shot, at, rightEdge, face), 0) << "the page reaches past the area's right edge";
    EXPECT_TRUE(w->command(REPwinCmdZoom));
    shot = pixels(o);
    EXPECT_EQ(count(*shot, at, rightEdge, face), rightEdge.width() * rightEdge.height()) << "fitted again";

    // The tests' own destination keeps the document; the window's goes with the window.
    const std::size_t kept = d->destinations.size();
    XWNDclose(o, 1, 0);
    XWNDfreePending();
    EXPECT_EQ(d->destinations.size(), kept - 1) << "closing the window lets the document go";
}

TEST_F(ReportWindow, APreviewInFrontTakesTheModalPumpsTurnAndTellsACancelledDocument)
{
    PRIdocument* d = document(1);
    PRIsettings s = settingsFor(PRDpreview);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    xwnd* o = XWNDfindById(int32_t(REPwindowPreview));
    ASSERT_NE(o, nullptr);
    XWNDbringToFront(o, 1, 0);
    wmtest::pumpQueue();
    bool cancelled = true;
    // Nothing waiting: the pump goes on with its own turn.
    EXPECT_FALSE(PRIpreviewBreak(cancelled));
    EXPECT_FALSE(cancelled);
    // A waiting message is handled here.
    os::msgPost(o->window, os::msg::null, 0, 0);
    EXPECT_TRUE(PRIpreviewBreak(cancelled));
    EXPECT_FALSE(cancelled);
    wmtest::pumpQueue();
    // A cancelled document: the pump breaks the running operation off.
    PRIdocSetError(*d, PRIerrBreak);
    os::msgPost(o->window, os::msg::null, 0, 0);
    EXPECT_TRUE(PRIpreviewBreak(cancelled));
    EXPECT_TRUE(cancelled);
    // Hidden, the preview leaves the pump alone.
    XWNDshow(o, 0);
    wmtest::pumpQueue();
    os::msgPost(o->window, os::msg::null, 0, 0);
    EXPECT_FALSE(PRIpreviewBreak(cancelled));
    wmtest::pumpQueue();
    XWNDclose(o, 1, 0);
    XWNDfreePending();
}

TEST_F(ReportWindow, TheScreenStacksItsPagesAndScrolls)
{
    PRIdocument* d = document(3);
    PRIsettings s = settingsFor(PRDscreen);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    xwnd* o = XWNDfindById(int32_t(REPwindowScreen));
    ASSERT_NE(o, nullptr);
    auto* w = dynamic_cast<fldreportwindow*>(o->rootField);
    ASSERT_TRUE(w && w->destination);
    EXPECT_EQ(w->destination->pageCount(), 3);
    EXPECT_GT(w->destination->stackHeight(), 3 * 500);
    EXPECT_TRUE(w->pageKey(os::vk::next));
    EXPECT_GT(w->destination->scrollTop(), 0);
    EXPECT_TRUE(w->pageKey(os::vk::end));
    EXPECT_TRUE(w->pageKey(os::vk::home));
    EXPECT_EQ(w->destination->scrollTop(), 0);
    pixels(o);
    os::displaySavePng(os::winRoot(o->window), os::Rect{}, PRTtestPath("screen-pages.png"));
    // The window's close command (32821) closes it.
    const std::size_t kept = d->destinations.size();
    EXPECT_EQ(PRIwindowCommand(d, w->destination, PRIcmdClose, 0), 0);
    XWNDfreePending();
    EXPECT_EQ(XWNDfindById(int32_t(REPwindowScreen)), nullptr);
    EXPECT_EQ(d->destinations.size(), kept - 1);
}

// A page wider than the window: the screen and the preview at actual size scroll across it with
// their horizontal bar (and the arrow keys) until its right side shows, and no further; a fitted
// preview has nothing to scroll across, and its vertical bar pages.
TEST_F(ReportWindow, TheScreenAndTheZoomedPreviewScrollAcrossAPageWiderThanTheWindow)
{
    keeps = true;
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    PRIpagePos pos;
    PRIdocPageGeometry(*d, pos);
    const std::int32_t h = pos.region.bottom + 1, right = pos.region.right;
    // On each of two pages a text at the left and one at the right edge of the printable area.
    for (int p = 0; p < 2; ++p) {
        fldvalbuf a, b;
        PRIobject left = DocumentTest::text(a, "Left side", 5000, p * h + 5000, 60000, p * h + 15000);
        PRIobject far = DocumentTest::text(b, "Right side", right - 50000, p * h + 5000, right, p * h + 15000);
        ASSERT_EQ(PRIaddObject(d, left), 0);
        ASSERT_EQ(PRIaddObject(d, far), 0);
    }
    ASSERT_EQ(PRIendDocument(d), 0);
    const os::Color white = os::rgb(255, 255, 255);
    // The ink in the top rows of the view (below the preview's frame around its page), in its left
    // and its right third.
    const auto inkAt = [&](fldreportwindow* w, xwnd* o, bool rightThird) {
        os::Rect size;
        const os::Point at = pagesOrigin(w, size);
        os::SurfaceRef shot = pixels(o);
        const std::int32_t third = size.width() / 3;
        const os::Rect band{rightThird ? size.width() - third : 0, 8, rightThird ? size.width() : third, 80};
        int n = 0;
        for (int32_t y = band.top; y < band.bottom; ++y)
            for (int32_t x = band.left; x < band.right; ++x) {
                const os::Color c = os::toColor(shot->get(at.x + x, at.y + y));
                n += c != white && c != os::rgb(0xC0, 0xC0, 0xC0) && c != GDIgetRealColor(0x80000033u);
            }
        return n;
    };
    const auto bar = [](fldreportwindow* w, int which) {
        os::ScrollInfo info;
        os::scrollGetInfo(w->pages->fieldWindow, which, info);
        return info;
    };
    const auto send = [](fldreportwindow* w, uint32_t message, uint32_t code, int32_t position = 0) {
        os::msgSend(w->pages->fieldWindow, message, uintptr_t(os::makeLong(int32_t(code), position)), 0);
    };

    PRIsettings s = settingsFor(PRDscreen);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    xwnd* o = XWNDfindById(int32_t(REPwindowScreen));
    ASSERT_NE(o, nullptr);
    auto* w = dynamic_cast<fldreportwindow*>(o->rootField);
    ASSERT_TRUE(w && w->destination && w->pages);
    // A window made smaller lays its pages out anew.
    qrect client{10, 10, 410, 410};
    XWNDsetClientRect(o, &client);
    wmtest::pumpQueue();
    os::Rect view;
    pagesOrigin(w, view);
    EXPECT_LT(view.width(), 400);
    EXPECT_GT(view.width(), 300);
    prioutscreen& screen = *w->destination;
    ASSERT_GT(screen.contentWidth(), view.width()) << "the page is wider than the window";
    EXPECT_GT(inkAt(w, o, false), 0);
    EXPECT_EQ(inkAt(w, o, true), 0) << "the right side is out of sight";
    os::ScrollInfo across = bar(w, os::bar::horz);
    EXPECT_GT(across.max + 1, across.page) << "the horizontal bar has something to scroll";
    EXPECT_EQ(across.pos, 0);
    // The bar's end: the page's right side at the view's right edge, the left side gone.
    send(w, os::msg::hScroll, os::sb::bottom);
    EXPECT_EQ(screen.scrollLeft(), screen.contentWidth() - view.width());
    EXPECT_GT(inkAt(w, o, true), 0) << "the right side shows";
    EXPECT_EQ(inkAt(w, o, false), 0);
    EXPECT_EQ(bar(w, os::bar::horz).pos, screen.scrollLeft() / 16);
    os::displaySavePng(os::winRoot(o->window), os::Rect{}, PRTtestPath("screen-scrolled-across.png"));
    // No further than the end; back by a step, to the thumb's place, with the arrow keys.
    send(w, os::msg::hScroll, os::sb::lineDown);
    EXPECT_EQ(screen.scrollLeft(), screen.contentWidth() - view.width());
    send(w, os::msg::hScroll, os::sb::lineUp);
    EXPECT_EQ(screen.scrollLeft(), screen.contentWidth() - view.width() - 16);
    send(w, os::msg::hScroll, os::sb::thumbPosition, 3);
    EXPECT_EQ(screen.scrollLeft(), 48);
    EXPECT_TRUE(w->pageKey(os::vk::left));
    EXPECT_EQ(screen.scrollLeft(), 8);
    EXPECT_TRUE(w->pageKey(os::vk::left));
    EXPECT_EQ(screen.scrollLeft(), 0);
    // Down, the bar covers both pages; its end shows the bottom of the last one.
    send(w, os::msg::vScroll, os::sb::bottom);
    EXPECT_EQ(screen.scrollTop(), screen.contentHeight() - view.height());
    EXPECT_EQ(screen.shownPage(), 2);
    EXPECT_EQ(fieldText(w, REPwinStatus), "Page 2 of 2") << "the status tells the page at the view's top";
    // The preview asked for from there opens at that page (its page used to be lost on the way).
    EXPECT_TRUE(w->command(REPwinCmdPreview));
    xwnd* shown = XWNDfindById(int32_t(REPwindowPreview));
    ASSERT_NE(shown, nullptr);
    auto* pw = dynamic_cast<fldreportwindow*>(shown->rootField);
    ASSERT_TRUE(pw && pw->destination);
    EXPECT_EQ(pw->destination->currentPage(), 2);
    EXPECT_EQ(fieldText(pw, REPwinStatus), "Page 2 of 2");
    XWNDclose(shown, 1, 0);
    XWNDclose(o, 1, 0);
    XWNDfreePending();

    s = settingsFor(PRDpreview);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    o = XWNDfindById(int32_t(REPwindowPreview));
    ASSERT_NE(o, nullptr);
    w = dynamic_cast<fldreportwindow*>(o->rootField);
    ASSERT_TRUE(w && w->destination && w->pages);
    XWNDsetClientRect(o, &client);
    w->layout();
    w->refresh();
    prioutscreen& preview = *w->destination;
    // Fitted: nothing across; down the bar goes from page to page.
    across = bar(w, os::bar::horz);
    EXPECT_LE(across.max + 1, std::max(across.page, 1)) << "a fitted page has nothing to scroll across";
    os::ScrollInfo down = bar(w, os::bar::vert);
    EXPECT_EQ(down.min, 1);
    EXPECT_EQ(down.max, 2);
    EXPECT_EQ(down.pos, 1);
    send(w, os::msg::vScroll, os::sb::lineDown);
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(bar(w, os::bar::vert).pos, 2);
    send(w, os::msg::vScroll, os::sb::thumbPosition, 1);
    EXPECT_EQ(preview.currentPage(), 1);
    // While the thumb is dragged a tip tells the page; it goes when the drag ends.
    send(w, os::msg::vScroll, os::sb::thumbTrack, 2);
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(TOOLTIP().state, TOOLTIPshown);
    EXPECT_EQ(TOOLTIP().request.text, "Page 2");
    send(w, os::msg::vScroll, os::sb::endScroll);
    EXPECT_NE(TOOLTIP().state, TOOLTIPshown);
    send(w, os::msg::vScroll, os::sb::thumbPosition, 1);
    // At actual size the right side is out of sight until the bar or the arrow key moves across.
    EXPECT_TRUE(w->command(REPwinCmdZoom));
    EXPECT_EQ(inkAt(w, o, true), 0);
    EXPECT_TRUE(w->pageKey(os::vk::right));
    EXPECT_EQ(preview.scrollLeft(), 40);
    EXPECT_EQ(preview.currentPage(), 1) << "at actual size the arrows move over the page";
    send(w, os::msg::hScroll, os::sb::bottom);
    EXPECT_EQ(preview.scrollLeft(), preview.contentWidth() - view.width());
    EXPECT_GT(inkAt(w, o, true), 0) << "the right side shows";
    os::displaySavePng(os::winRoot(o->window), os::Rect{}, PRTtestPath("preview-scrolled-across.png"));
    // Down, the bar moves over the page, not from page to page.
    send(w, os::msg::vScroll, os::sb::bottom);
    EXPECT_EQ(preview.scrollTop(), preview.contentHeight() - view.height());
    EXPECT_EQ(preview.currentPage(), 1);
    // The page keys still page; fitted again, the page shows whole from its corner.
    EXPECT_TRUE(w->pageKey(os::vk::next));
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_TRUE(w->command(REPwinCmdZoom));
    EXPECT_EQ(preview.scrollLeft(), 0);
    XWNDclose(o, 1, 0);
    XWNDfreePending();
}

// A screen report too long for a bar's steps at its usual unit: the step doubles until the range
// fits, and the bar's end still shows the last page.
TEST_F(ReportWindow, AScreenReportTooLongForTheBarsStepsDoublesItsStep)
{
    PRIdocument* d = document(600);
    PRIsettings s = settingsFor(PRDscreen);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    xwnd* o = XWNDfindById(int32_t(REPwindowScreen));
    ASSERT_NE(o, nullptr);
    auto* w = dynamic_cast<fldreportwindow*>(o->rootField);
    ASSERT_TRUE(w && w->destination && w->pages);
    prioutscreen& screen = *w->destination;
    ASSERT_GT(screen.contentHeight() / 16, 32766) << "more pixels than steps of 16";
    EXPECT_EQ(w->pages->vUnit, 32);
    os::ScrollInfo down;
    os::scrollGetInfo(w->pages->fieldWindow, os::bar::vert, down);
    EXPECT_LE(down.max, 32766);
    EXPECT_GE(int64_t(down.max + 1) * w->pages->vUnit, screen.contentHeight());
    os::msgSend(w->pages->fieldWindow, os::msg::vScroll, uintptr_t(os::sb::bottom), 0);
    EXPECT_EQ(screen.shownPage(), 600);
    EXPECT_EQ(fieldText(w, REPwinStatus), "Page 600 of 600");
    // The thumb's place counts steps of the doubled unit.
    os::msgSend(w->pages->fieldWindow, os::msg::vScroll, uintptr_t(os::makeLong(int32_t(os::sb::thumbPosition), 1000)), 0);
    EXPECT_EQ(screen.scrollTop(), 32000);
    XWNDclose(o, 1, 0);
    XWNDfreePending();
}

// The clipboard's text, or "<none>".
std::string clipboardText()
{
    handle h;
    if (CLIPget(CLIPtypeText, h) != 0)
        return "<none>";
    return std::string(reinterpret_cast<const char*>(h.data()), std::size_t(h.length()));
}

TEST_F(ReportWindow, TheShownPageCopiesToTheClipboardAsItsPictureAndItsTexts)
{
    keeps = true;
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    PRIpagePos pos;
    PRIdocPageGeometry(*d, pos);
    const std::int32_t h = pos.region.bottom + 1;
    // Page 1: two texts on one line and one below; page 2: a line only, no text.
    fldvalbuf a, b, c;
    PRIobject o1 = DocumentTest::text(a, "Name", 10000, 10000, 40000, 20000);
    PRIobject o2 = DocumentTest::text(b, "Total", 50000, 10000, 90000, 20000);
    PRIobject o3 = DocumentTest::text(c, "Smith", 10000, 30000, 40000, 40000);
    for (PRIobject* o : {&o1, &o2, &o3})
        ASSERT_EQ(PRIaddObject(d, *o), 0);
    PRIobject line;
    line.kind = PRIkindLine;
    line.position = PRIposition{};
    line.position.left = 10000;
    line.position.top = h + 10000;
    line.position.right = 90000;
    line.position.bottom = h + 10000;
    ASSERT_EQ(PRIaddObject(d, line), 0);
    ASSERT_EQ(PRIendDocument(d), 0);
    PRIsettings s = settingsFor(PRDpreview);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    xwnd* o = XWNDfindById(int32_t(REPwindowPreview));
    ASSERT_NE(o, nullptr);
    auto* w = dynamic_cast<fldreportwindow*>(o->rootField);
    ASSERT_TRUE(w && w->destination);

    // Ctrl+C in the window copies page 1: its texts in reading order and its picture.
    CLIPputData(CLIPtypeText, "before", 6, true);
    EXPECT_TRUE(w->keyEvent(o->window, 0, qkey::qkeyChar('c', false, false, true), false));
    // (The clipboard reads text back with the program's own line end.)
    EXPECT_EQ(clipboardText(), "Name\tTotal\rSmith\r");
    handle picture;
    ASSERT_EQ(CLIPget(CLIPtypePicture, picture), 0);
    {
        // The picture is the whole page at the screen's resolution.
        GDIpixmapOwner page(GDIHPIXMAPfromSharedPicture(picture.data(), std::int32_t(picture.length())));
        ASSERT_NE(page.pix, nullptr) << "the page's picture is on the clipboard with the text";
        HPIXMAPinfo info;
        GDIgetHPIXMAPinfo(page.pix, &info);
        EXPECT_EQ(std::int32_t(info.width), PRIscreenMicronsToPixels(pos.paper.right - pos.paper.left + 1, false));
        EXPECT_EQ(std::int32_t(info.height), PRIscreenMicronsToPixels(pos.paper.bottom - pos.paper.top + 1, true));
    }

    // Page 2 has no text: only its picture goes, and the text from before is gone.
    w->pageKey(os::vk::next);
    ASSERT_EQ(w->destination->shownPage(), 2);
    EXPECT_TRUE(w->command(REPwinCmdCopy));
    EXPECT_EQ(clipboardText(), "<none>");
    EXPECT_TRUE(CLIPhasData(CLIPtypePicture));

    XWNDclose(o, 1, 0);
    XWNDfreePending();
    // Nothing shown: nothing to copy, and the clipboard stays as it was.
    prioutscreen hidden(PRDpreview);
    CLIPputData(CLIPtypeText, "kept", 4, true);
    EXPECT_EQ(PRIOUTcopyPageToClipboard(hidden), 0);
    EXPECT_EQ(clipboardText(), "kept");
}

TEST_F(ReportWindow, CommandsWithoutAWindowDestinationAnswerSeven)
{
    EXPECT_EQ(PRIwindowCommand(nullptr, nullptr, PRIcmdClose, 0), PRIerrMissingArgument);
    EXPECT_EQ(PRIwindowCommand(nullptr, nullptr, PRIcmdActualSize, 1), PRIerrMissingArgument);
}

TEST_F(ReportWindow, AScreenReportFieldShowsTheOutputAndClosesTheOneBefore)
{
    // The field reaches its output through the field layer's services, as the print layer sets them.
    FLDservices services = FLDserviceTable();
    services.reportScreenCommand = REPscreenFieldCommand;
    services.reportScreenPrint = REPscreenFieldPrint;
    services.reportScreenPaint = REPscreenFieldPaint;
    services.reportScreenGone = REPscreenFieldGone;
    FLDsetServices(std::move(services));
    fldtest::RecWindow* window = openWindow(qrect{10, 10, 409, 409});
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.rect = qrect{0, 0, 399, 399};
    fldrepscreen* field = fldrepscreen::createFromRecord(rec, 0);
    field->setDefaults();
    field->createWindow(rec);
    PRIdocument* first = document(1);
    PRIsettings s = settingsFor(PRDscreen);
    s.window = field;
    s.flags2 |= PRIflagScreenField;
    ASSERT_EQ(PRIoutputDocument(first, s), 0);
    EXPECT_NE(field->output(), nullptr);
    EXPECT_EQ(XWNDfindById(int32_t(REPwindowScreen)), nullptr) << "no window of its own";
    EXPECT_TRUE(PRIdocIsValid(first));
    PRIdocument* second = document(1);
    s.window = field;
    s.flags2 |= PRIflagScreenField;
    const std::size_t firstKept = first->destinations.size();
    ASSERT_EQ(PRIoutputDocument(second, s), 0);
    EXPECT_EQ(first->destinations.size(), firstKept - 1) << "the output before is closed";
    const std::size_t secondKept = second->destinations.size();
    delete field;
    EXPECT_EQ(second->destinations.size(), secondKept - 1) << "the field went: its output lets the document go";
}

// A window printed as a picture: its pixels, frame and all, are the picture on the printed page;
// printed to the preview, the picture stays while the preview shows it and goes with it.
TEST_F(ReportWindow, APrintedWindowIsItsPictureOnThePage)
{
    EXPECT_EQ(PRIprintWindow(nullptr), PRIwindowNotPrinted);
    PRIdocument* d = document(1);
    PRIsettings s = settingsFor(PRDpreview);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    xwnd* o = XWNDfindById(int32_t(REPwindowPreview));
    ASSERT_NE(o, nullptr);
    qrect client{10, 10, 330, 250};
    XWNDsetClientRect(o, &client);
    static_cast<fldreportwindow*>(o->rootField)->layout();
    os::SurfaceRef shot = pixels(o);
    ASSERT_TRUE(shot);
    os::Rect whole, root;
    ASSERT_TRUE(os::winRect(o->window, whole) && os::winRect(os::winRoot(o->window), root));
    const os::Point at{whole.left - root.left, whole.top - root.top};

    const std::string file = PRTtestPath("window-" + std::to_string(::getpid()) + ".pdf");
    std::remove(file.c_str());
    // The window's print goes to the real destinations, not the tests' own.
    PRDinstall();
    PRIsettings& thread = PRIthreadSettings();
    const PRIsettings saved = thread;
    thread.destination = PRDprinter;
    thread.deviceName.set(file.c_str(), STRtagOs);
    EXPECT_EQ(PRIprintWindow(o), 0);
    thread = saved;
    ASSERT_TRUE(std::filesystem::exists(file));
    if (!printtest::havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed: the picture is not read back";
    EXPECT_EQ(printtest::pdfInfo(file, "Pages"), "1");
    const std::string stem = PRTtestPath("window-" + std::to_string(::getpid()));
    ASSERT_EQ(std::system(("pdfimages -png '" + file + "' '" + stem + "'").c_str()), 0);
    std::ifstream in(stem + "-000.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove((stem + "-000.png").c_str());
    std::remove(file.c_str());
    os::PngInfo info;
    const auto* bytes = reinterpret_cast<const uint8_t*>(png.data());
    ASSERT_EQ(os::pngInfo(bytes, png.size(), info), 0) << "the page holds one picture";
    EXPECT_EQ(int32_t(info.width), whole.width());
    EXPECT_EQ(int32_t(info.height), whole.height());
    std::vector<uint8_t> rows(size_t(info.width) * info.height * 3);
    ASSERT_EQ(os::pngDecode(bytes, png.size(), os::PngBgr24, rows.data(), int32_t(info.width * 3)), 0);
    int differ = 0, white = 0;
    for (uint32_t y = 0; y < info.height; ++y)
        for (uint32_t x = 0; x < info.width; ++x) {
            const uint8_t* p = &rows[(size_t(y) * info.width + x) * 3];
            const os::Color c = os::rgb(p[2], p[1], p[0]);
            differ += c != os::toColor(shot->get(at.x + int32_t(x), at.y + int32_t(y)));
            white += c == os::rgb(255, 255, 255);
        }
    EXPECT_EQ(differ, 0) << "the picture is the window as the screen shows it";
    EXPECT_GT(white, 0) << "the preview's paper is in it";
    EXPECT_LT(white, int(info.width * info.height)) << "and its frame and face";

    // To the preview: the preview shows the picture after the print ended; closing it lets the
    // picture go (the sanitizer sees one freed too early or never).
    thread.destination = PRDpreview;
    EXPECT_EQ(PRIprintWindow(o), 0);
    thread = saved;
    // A preview of its own, shown once the print system is left (the tests hold it entered).
    xwnd* shown = nullptr;
    for (xwnd* x = nullptr; XWNDnextWindow(x);)
        if (x != o && x->id == int32_t(REPwindowPreview))
            shown = x;
    ASSERT_TRUE(shown && shown->rootField);
    XWNDshow(shown, 1);
    auto* w = dynamic_cast<fldreportwindow*>(shown->rootField);
    ASSERT_TRUE(w && w->destination);
    EXPECT_EQ(fieldText(w, REPwinStatus), "Page 1 of 1");
    os::Rect size;
    const os::Point page = pagesOrigin(w, size);
    shot = pixels(shown);
    ASSERT_TRUE(shot);
    const os::Color face = GDIgetRealColor(0x80000033u);
    int drawn = 0;
    for (int32_t y = 0; y < size.height(); ++y)
        for (int32_t x = 0; x < size.width(); ++x) {
            const os::Color c = os::toColor(shot->get(page.x + x, page.y + y));
            drawn += c != face && c != os::rgb(255, 255, 255);
        }
    EXPECT_GT(drawn, 0) << "the picture draws on the preview's page";
    os::displaySavePng(os::winRoot(shown->window), os::Rect{}, PRTtestPath("window-in-preview.png"));
    XWNDclose(shown, 1, 0);
    XWNDclose(o, 1, 0);
    XWNDfreePending();
}

}  // namespace
