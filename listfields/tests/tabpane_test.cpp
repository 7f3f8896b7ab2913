// The tab pane: tabs and their pages, the current tab and its event, hidden and disabled tabs,
// pages named by two tabs, shared fields, the single row's torn edge and scroll buttons, keys.
#include <gtest/gtest.h>

#include "core/dialogtemplate.h"
#include "core/textmodule.h"

#include <vector>

#include "fields/scrollbox.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "listfields/pane.h"
#include "listfields/tabpane.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndcomponents.h"
#include "platform/wndpaint.h"
#include "os/scrollbar.h"
#include "os/window.h"

namespace {

// A page that counts its openings, closings and deletions.
struct PageLog {
    int opened = 0, closed = 0, deleted = 0;
};
class CountingPage : public fldtpage {
public:
    CountingPage(const FLDCREATE* r, PageLog& l) : fldtpage(r), log(l) {}
    ~CountingPage() override { ++log.deleted; }
    void openPage() override { ++log.opened; }
    void closePage() override { ++log.closed; }
    PageLog& log;
};

class TabPane : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 609, 409});
    }
    fldtpane* make(int tabs, qrect r = qrect{0, 0, 299, 199}, bool paged = false)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = r;
        fldtpane* p = paged ? new fldppane(&rec) : new fldtpane(&rec);
        p->updateFlags |= FLDuClassField;
        p->setDefaults();
        p->createWindow(rec);
        for (int n = 1; n <= tabs; ++n) {
            p->newPage();
            p->setTabCaption(*p->tabs.back(), "Tab " + std::to_string(n));
        }
        p->computeTabWidths();
        if (tabs)
            p->currentTab(1);
        return p;
    }
    CountingPage* countingPage(fldtpane* p, PageLog& log)
    {
        FLDCREATE rec;
        rec.initFromParent(p, nullptr);
        rec.style &= ~uint32_t(FLDstyleVisible);
        rec.rect = qrect{0, 0, 99, 99};
        auto* page = new CountingPage(&rec, log);
        page->setDefaults();
        page->createWindow(rec);
        WNDshowWindow(FLDgetHwnd(page), 0);
        return page;
    }
    // A field on tab n's page.
    fldtest::RecField* fieldOn(fldtpane* p, int n, int32_t number)
    {
        auto* f = addField(p, number, qrect{5, 5, 54, 24});
        p->fieldTab(f, n);
        return f;
    }
    static bool shown(fldbasic* f) { return WNDisWindowVisible(FLDgetHwnd(f)) != 0; }
    static bool pageShown(fldtpane* p, int n) { return WNDisWindowVisible(p->pageWindow(p->findTab(n, false))) != 0; }
    int tabEvents()
    {
        int n = 0;
        for (const auto& s : seen)
            n += s.code == FLDevTabChanging;
        return n;
    }
    fldbasic* window = nullptr;
};

TEST_F(TabPane, TheCurrentTabShowsItsPageAndItsFieldsOnly)
{
    fldtpane* p = make(3);
    auto* a = fieldOn(p, 1, 2);
    auto* b = fieldOn(p, 2, 3);
    EXPECT_EQ(p->fieldTab(a), 1);
    EXPECT_EQ(p->fieldTab(b), 2);
    EXPECT_TRUE(shown(a));
    EXPECT_FALSE(shown(b));
    p->currentTab(2);
    EXPECT_FALSE(pageShown(p, 1));
    EXPECT_TRUE(pageShown(p, 2));
    EXPECT_FALSE(shown(a));
    EXPECT_TRUE(shown(b));
    // A field that lies on no page has no tab; a tab number beyond the count moves nothing.
    auto* loose = addField(window, 9, qrect{0, 0, 9, 9});
    EXPECT_EQ(p->fieldTab(loose), 0);
    EXPECT_EQ(p->fieldTab(a, 7), 0);
    EXPECT_EQ(p->fieldTab(a), 1);
}

TEST_F(TabPane, ARefusedTabEventKeepsTheTabAndPage)
{
    fldtpane* p = make(3);
    bool refuse = true;
    int32_t tabWhileDelivered = -1;
    method = [&](evtmessage& m) {
        if (m.code != FLDevTabChanging)
            return;
        tabWhileDelivered = p->eventTab;
        if (refuse)
            m.result = EVTresultDiscarded;
    };
    EXPECT_FALSE(p->selectTab(3, nullptr));
    EXPECT_EQ(tabWhileDelivered, 3);
    EXPECT_EQ(p->current, 1);
    EXPECT_TRUE(pageShown(p, 1));
    EXPECT_EQ(p->eventTab, 0);

    refuse = false;
    EXPECT_TRUE(p->selectTab(3, nullptr));
    EXPECT_EQ(p->current, 3);
    EXPECT_TRUE(pageShown(p, 3));
    EXPECT_FALSE(pageShown(p, 1));
    // The current tab asked for again sends no event.
    const int events = tabEvents();
    EXPECT_TRUE(p->selectTab(3, nullptr));
    EXPECT_EQ(tabEvents(), events);
}

TEST_F(TabPane, AClickOnATabSendsTheEventThenSwitches)
{
    fldtpane* p = make(3);
    const TPANEtabRects r = p->tabRects(2);
    qkey none;
    p->mouseEvent(FLDgetHwnd(p), FLDmLeftDown, none, qpoint{(r.clip.left + r.clip.right) / 2, r.clip.top + 3}, true);
    EXPECT_EQ(tabEvents(), 1);
    EXPECT_EQ(p->current, 2);
    // A disabled tab cannot be clicked.
    ASSERT_TRUE(p->setTabDisabled(3, true));
    const TPANEtabRects r3 = p->tabRects(3);
    p->mouseEvent(FLDgetHwnd(p), FLDmLeftDown, none, qpoint{(r3.clip.left + r3.clip.right) / 2, r3.clip.top + 3}, true);
    EXPECT_EQ(p->current, 2);
    EXPECT_EQ(tabEvents(), 1);
}

TEST_F(TabPane, WithTheThemedStyleTheTabUnderThePointerIsHotUntilThePointerLeavesOrPresses)
{
    fldtpane* p = make(3);
    p->style |= TPANEthemed;
    p->requestLayout();
    p->layoutIfNeeded();
    const os::Win w = FLDgetHwnd(p);
    qkey none;
    auto over = [&](int v) {
        const TPANEtabRects r = p->tabRects(v);
        return qpoint{int16_t((r.clip.left + r.clip.right) / 2), int16_t(r.clip.top + 3)};
    };
    p->mouseEvent(w, FLDmMouseMove, none, over(2), true);
    EXPECT_EQ(p->hotTab, 2);
    EXPECT_TRUE(WNDhasCapture(w, 1)) << "the pane holds the mouse to see it leave";
    p->mouseEvent(w, FLDmMouseMove, none, qpoint{-50, 300}, true);
    EXPECT_EQ(p->hotTab, 0);
    EXPECT_FALSE(WNDhasCapture(w, 1));

    // A disabled tab is never hot; a press ends the hot tab and switches as it always does.
    ASSERT_TRUE(p->setTabDisabled(3, true));
    p->mouseEvent(w, FLDmMouseMove, none, over(3), true);
    EXPECT_EQ(p->hotTab, 0);
    p->mouseEvent(w, FLDmMouseMove, none, over(2), true);
    ASSERT_EQ(p->hotTab, 2);
    p->mouseEvent(w, FLDmLeftDown, none, over(2), true);
    EXPECT_EQ(p->hotTab, 0);
    EXPECT_EQ(p->current, 2);
    p->mouseEvent(w, FLDmLeftUp, none, over(2), true);

    // The standard style tracks nothing.
    p->style &= ~uint32_t(TPANEthemed);
    p->requestLayout();
    p->layoutIfNeeded();
    p->mouseEvent(w, FLDmMouseMove, none, over(1), true);
    EXPECT_EQ(p->hotTab, 0);
    EXPECT_FALSE(WNDhasCapture(w, 1));
}

TEST_F(TabPane, OnlyATabWithATooltipGivesATipBelowIt)
{
    fldtpane* p = make(2);
    ASSERT_TRUE(p->setTabTooltip(*p->findTab(2, false), "Second [1+1]"));
    const qrect two = p->tabRects(2).clip, one = p->tabRects(1).clip;
    FLDtipRequest asked;
    asked.x = (two.left + two.right) / 2;
    asked.y = two.top + 2;
    p->eventProc(FLDgetHwnd(p), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&asked), 0);
    ASSERT_TRUE(asked.ready);
    EXPECT_EQ(asked.text, "Second 2");
    EXPECT_EQ(asked.pointY, two.bottom + 8);
    FLDtipRequest none;
    none.x = (one.left + one.right) / 2;
    none.y = one.top + 2;
    p->eventProc(FLDgetHwnd(p), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&none), 0);
    EXPECT_FALSE(none.ready);
}

TEST_F(TabPane, HidingATabBeforeTheCurrentOneKeepsItsPage)
{
    fldtpane* p = make(3);
    p->currentTab(3);
    ASSERT_TRUE(p->setTabHidden(1, true));
    EXPECT_EQ(p->current, 2);  // visible number changed
    EXPECT_EQ(p->currentAbsolute(), 3);
    EXPECT_TRUE(pageShown(p, 3));
    ASSERT_TRUE(p->setTabHidden(1, false));
    EXPECT_EQ(p->currentAbsolute(), 3);
    EXPECT_EQ(p->current, 3);
    // Hiding the current tab (with a visible tab after it) moves to the first selectable tab.
    p->currentTab(2);
    ASSERT_TRUE(p->setTabHidden(2, true));
    EXPECT_EQ(p->currentAbsolute(), 1);
    EXPECT_TRUE(pageShown(p, 1));
    EXPECT_FALSE(pageShown(p, 2));
}

TEST_F(TabPane, DisablingAndHidingRefuseTheLastSelectableTab)
{
    fldtpane* p = make(2);
    p->currentTab(2);
    ASSERT_TRUE(p->setTabDisabled(2, true));
    EXPECT_EQ(p->currentAbsolute(), 1);
    EXPECT_FALSE(p->setTabDisabled(1, true));
    EXPECT_FALSE(p->findTab(1, false)->disabled());
    EXPECT_FALSE(p->setTabHidden(1, true));
    EXPECT_FALSE(p->findTab(1, false)->hidden());
    // Tabs that do not exist are refused; a flag that already has its value is a success.
    EXPECT_FALSE(p->setTabDisabled(3, true));
    EXPECT_FALSE(p->setTabHidden(0, true));
    EXPECT_TRUE(p->setTabDisabled(2, true));
}

TEST_F(TabPane, HidingTheLastVisibleCurrentTabNeverLeavesADisabledTabCurrent)
{
    fldtpane* p = make(3);
    ASSERT_TRUE(p->setTabDisabled(2, true));
    p->currentTab(3);
    // Tab 3 is the last visible tab; tab 2 before it cannot be current.
    ASSERT_TRUE(p->setTabHidden(3, true));
    EXPECT_EQ(p->currentAbsolute(), 1);
    EXPECT_TRUE(pageShown(p, 1));
    // With tab 1 hidden too, nothing selectable would be left: refused.
    ASSERT_TRUE(p->setTabHidden(3, false));
    p->currentTab(p->toVisible(3));
    ASSERT_TRUE(p->setTabHidden(1, true));
    EXPECT_FALSE(p->setTabHidden(3, true));
    EXPECT_FALSE(p->findTab(3, false)->hidden());
    EXPECT_EQ(p->currentAbsolute(), 3);
}

TEST_F(TabPane, TwoTabsNamingOnePageShareItsWindowAndDeleteItOnce)
{
    fldtpane* p = make(0);
    PageLog log;
    CountingPage* page = countingPage(p, log);
    p->addTab(page, 0);
    p->addTab(page, 0);
    p->computeTabWidths();
    p->currentTab(1);
    EXPECT_TRUE(WNDisWindowVisible(FLDgetHwnd(page)));
    const int opened = log.opened, closed = log.closed;
    p->currentTab(2);
    EXPECT_TRUE(WNDisWindowVisible(FLDgetHwnd(page)));
    EXPECT_EQ(log.closed, closed + 1);
    EXPECT_EQ(log.opened, opened + 1);
    delete p;
    EXPECT_EQ(log.deleted, 1);
}

TEST_F(TabPane, ASharedFieldFollowsTheCurrentPageAndGoesHome)
{
    fldtpane* p = make(3);
    auto* f = fieldOn(p, 1, 2);
    p->setFieldShared(f, true, 1);
    EXPECT_EQ(p->fieldTab(f), 1);
    p->currentTab(3);
    EXPECT_TRUE(shown(f));
    EXPECT_EQ(os::winParent(FLDgetHwnd(f)), p->pageWindow(p->findTab(3, false)));
    EXPECT_EQ(p->fieldTab(f), 1);  // its home tab
    p->setFieldShared(f, false, 0);
    EXPECT_FALSE(shown(f));
    EXPECT_EQ(p->fieldTab(f), 1);
    p->currentTab(1);
    EXPECT_TRUE(shown(f));
    // Deleting a shared field leaves no entry behind.
    p->setFieldShared(f, true, 1);
    delete f;
    EXPECT_TRUE(p->shared.empty());
}

TEST_F(TabPane, ASingleRowThatOverflowsIsTornAndScrolls)
{
    fldtpane* p = make(8, qrect{0, 0, 249, 149});
    p->style |= TPANEsingleRow;
    p->computeTabWidths();
    ASSERT_TRUE(p->lastTabCutOff());
    qrect client;
    WNDgetClientRect(FLDgetHwnd(p), &client);
    // The first tab that reaches past the torn edge is cut there.
    int cut = 0;
    for (int v = 1; v <= 8 && !cut; ++v)
        if (p->tabRects(v).cutOff)
            cut = v;
    ASSERT_GT(cut, 1);
    EXPECT_EQ(p->tabRects(cut).clip.right, client.right - TPANEtornEdge);
    EXPECT_TRUE(p->state & TPANEscrollButtons);
    qrect left, right;
    ASSERT_TRUE(p->scrollButtons(left, right));
    EXPECT_EQ(right.right, client.right);
    EXPECT_EQ(right.right - left.left + 1, TPANEbuttonsWidth);
    // The left button cannot act while the first tab shows; a press on the right one scrolls.
    EXPECT_EQ(p->firstShown, 1);
    qkey none;
    p->mouseEvent(FLDgetHwnd(p), FLDmLeftDown, none, qpoint{right.left + 5, right.top + 5}, true);
    EXPECT_EQ(p->firstShown, 2);
    p->mouseEvent(FLDgetHwnd(p), FLDmLeftUp, none, qpoint{right.left + 5, right.top + 5}, true);
    // Making the last tab current scrolls until it is whole.
    p->currentTab(8);
    EXPECT_FALSE(p->tabRects(8).cutOff);
    EXPECT_GT(p->firstShown, 2);
}

TEST_F(TabPane, RowsWrapAndHiddenTabsTakeOnePixel)
{
    fldtpane* p = make(10, qrect{0, 0, 199, 199});
    EXPECT_GT(p->rows, 1);
    // Every row is stretched to the usable width (standard style: client width - 4).
    qrect client;
    WNDgetClientRect(FLDgetHwnd(p), &client);
    const int32_t usable = client.right - client.left + 1 - 4;
    for (uint8_t r = 1; r <= p->rows; ++r) {
        int32_t total = 0;
        for (int n = 1; n <= p->tabCount; ++n)
            if (p->findTab(n, false)->row == r)
                total += p->findTab(n, false)->width + 1;
        EXPECT_EQ(total, usable) << "row " << int(r);
    }
    // The page lies below the rows.
    EXPECT_EQ(p->pageRect.top, p->rows * p->rowHeight + 2);
    ASSERT_TRUE(p->setTabHidden(4, true));
    EXPECT_EQ(p->findTab(4, false)->width, 0);
}

TEST_F(TabPane, StackedCardsStepTheirRows)
{
    fldtpane* p = make(10, qrect{0, 0, 199, 299});
    p->style = (p->style & ~uint32_t(TPANEdrawStyle)) | TPANEstacked;
    p->computeTabWidths();
    ASSERT_GT(p->rows, 1);
    // All cards are one width; each row further from the page is shifted 10 pixels right.
    const int16_t width = p->findTab(1, false)->width;
    for (int n = 2; n <= p->tabCount; ++n)
        EXPECT_GE(p->findTab(n, false)->width, width - 1) << n;
    qpanetab* current = p->currentRecord();
    int back = 0;
    for (int v = 1; v <= p->visibleTabCount() && !back; ++v)
        if (p->findTab(v, true)->row != current->row && p->tabRects(v).firstOfRow)
            back = v;
    ASSERT_TRUE(back);
    const int steps = (p->findTab(back, true)->row - current->row + p->rows) % p->rows;
    ASSERT_TRUE(p->tabRects(1).frontRow);  // tab 1 is current
    EXPECT_EQ(p->tabRects(back).tab.left, p->tabRects(1).tab.left + 10 * steps);
    // The page ends 10 pixels in for every row after the first.
    qrect field;
    FLDgetRectInParent(p, field);
    EXPECT_EQ(p->pageRect.right, field.right - field.left + 1 - 5 - (10 * p->rows - 10));
}

TEST_F(TabPane, CtrlTabWrapsAndArrowsStopAtTheEnds)
{
    fldtpane* p = make(3);
    p->style |= TPANEstripFocus;
    ASSERT_TRUE(p->setTabDisabled(2, true));
    p->currentTab(3);
    qkey ctrlTab = qkey::qkeyVirtual(VCHtab, false, false, true);
    EXPECT_TRUE(p->keyEvent(FLDgetHwnd(p), FLDmKeyDown, ctrlTab, true));
    EXPECT_EQ(p->currentAbsolute(), 1);
    // Forward again skips the disabled tab 2.
    p->keyEvent(FLDgetHwnd(p), FLDmKeyDown, ctrlTab, true);
    EXPECT_EQ(p->currentAbsolute(), 3);
    // Right on the last tab keeps it (the strip has the focus).
    FLDglobals().focus = p;
    qkey right = qkey::qkeyVirtual(VCHright, false, false, false);
    EXPECT_TRUE(p->keyEvent(FLDgetHwnd(p), FLDmKeyDown, right, true));
    EXPECT_EQ(p->currentAbsolute(), 3);
    FLDglobals().focus = nullptr;
}

// A paged pane has no strip: its pages fill it, take its colours (then and when they change) and
// show them, and it leaves Ctrl+Tab to the field base.
TEST_F(TabPane, APagedPanesPagesFillItInItsOwnColours)
{
    fldtpane* p = make(0, qrect{0, 0, 299, 199}, true);
    FLDsetColours(p, 0, 0x0000FF, 0x000000);
    for (int n = 1; n <= 3; ++n)
        p->newPage();
    p->currentTab(1);
    p->computePageRect();
    qrect client;
    WNDgetClientRect(FLDgetHwnd(p), &client);
    EXPECT_EQ(std::vector<int32_t>({p->pageRect.left, p->pageRect.top, p->pageRect.right, p->pageRect.bottom}),
              std::vector<int32_t>({client.left, client.top, client.right, client.bottom}));
    auto pageColour = [&](int n) {
        os::Win w = p->pageWindow(p->findTab(n, false));
        WNDinvalidateRect(w, nullptr);
        os::winUpdate(w);
        os::Dc* dc = WNDstartDraw(w);
        const uint32_t c = GDIgetPixel(dc, 20, 20) & 0xFFFFFF;
        WNDendDraw(w, dc);
        return c;
    };
    EXPECT_EQ(p->findTab(3, false)->page->background, 0x0000FFu);
    EXPECT_EQ(pageColour(1), 0x0000FFu);
    FLDsetColours(p, 0, 0x00FF00, 0x000000);
    EXPECT_EQ(p->findTab(2, false)->page->background, 0x00FF00u);
    EXPECT_EQ(pageColour(1), 0x00FF00u);
    qkey ctrlTab = qkey::qkeyVirtual(VCHtab, false, false, true);
    p->keyEvent(FLDgetHwnd(p), FLDmKeyDown, ctrlTab, true);
    EXPECT_EQ(p->currentAbsolute(), 1);
}

TEST_F(TabPane, TabCountKeepsRecordsThatComeBack)
{
    fldtpane* p = make(5);
    auto* f = fieldOn(p, 5, 2);
    p->setTabCaption(*p->findTab(4, false), "Fourth");
    EXPECT_TRUE(p->setTabCount(3));
    EXPECT_EQ(p->tabCount, 3);
    EXPECT_EQ(p->findTab(4, false), nullptr);
    EXPECT_TRUE(p->setTabCount(5));
    EXPECT_EQ(p->findTab(4, false)->caption.source, "Fourth");
    EXPECT_EQ(p->fieldTab(f), 5);
    EXPECT_FALSE(p->setTabCount(33));
    EXPECT_FALSE(p->setTabCount(0));
    EXPECT_EQ(p->tabCount, 5);
}

// Lowering the count past the current tab when the tab before it is hidden: the nearest shown tab
// before it becomes current, with its page shown.
TEST_F(TabPane, ALoweredCountPassesOverAHiddenTabBeforeTheCurrentOne)
{
    fldtpane* p = make(3);
    ASSERT_TRUE(p->setTabHidden(2, true));
    p->currentTab(p->toVisible(3));
    ASSERT_EQ(p->currentAbsolute(), 3);
    EXPECT_TRUE(p->setTabCount(2));
    EXPECT_EQ(p->currentAbsolute(), 1);
    EXPECT_TRUE(pageShown(p, 1));
    EXPECT_FALSE(pageShown(p, 2));
    EXPECT_FALSE(WNDisWindowVisible(p->pageWindow(p->tabs[2].get())));
}

// The strip as painted: the current tab and the page in the current-tab colour, the other tabs
// in theirs; a single row that overflows shows its torn edge in the shadow colour.
TEST_F(TabPane, TheStripPaintsTabsInTheirColoursAndATornEdge)
{
    fldtpane* p = make(8, qrect{0, 0, 249, 149});
    for (int n = 1; n <= 8; ++n)
        p->setTabCaption(*p->findTab(n, false), std::string(12, ' '));  // wide, with no ink inside
    p->currentColour = 0x00FF00;
    p->otherColour = 0x0000FF;
    p->style |= TPANEsingleRow;
    p->requestLayout();
    auto pixelAt = [&](qpoint at) {
        p->invalidateRect(nullptr);
        os::winUpdate(FLDgetHwnd(p));
        os::Win w = FLDgetHwnd(p);
        os::Dc* dc = WNDstartDraw(w);
        const uint32_t c = GDIgetPixel(dc, at.x, at.y) & 0xFFFFFF;
        WNDendDraw(w, dc);
        return c;
    };
    p->layoutIfNeeded();
    const qrect one = p->tabRects(1).tab, two = p->tabRects(2).tab;
    EXPECT_EQ(pixelAt(qpoint{(one.left + one.right) / 2, (one.top + one.bottom) / 2}), 0x00FF00u);
    EXPECT_EQ(pixelAt(qpoint{(two.left + two.right) / 2, (two.top + two.bottom) / 2}), 0x0000FFu);
    ASSERT_TRUE(p->lastTabCutOff());
    // The page shows the current tab's colour.
    os::Win page = p->pageWindow(p->findTab(1, false));
    WNDinvalidateRect(page, nullptr);
    os::winUpdate(page);
    os::Dc* dc = WNDstartDraw(page);
    EXPECT_EQ(GDIgetPixel(dc, 10, 10) & 0xFFFFFF, 0x00FF00u);
    WNDendDraw(page, dc);
    qrect client;
    WNDgetClientRect(FLDgetHwnd(p), &client);
    // The torn edge's fourth segment sits right on the edge's column, in the last row.
    const int32_t h = p->rowHeight / 7;
    EXPECT_EQ(pixelAt(qpoint{client.right - TPANEtornEdge, client.top + 3 * h + h / 2}),
              GDIgetRealColor(0x80000034) & 0xFFFFFF);
}

// Slanted tabs are trapezoids: the current tab's middle takes its colour, the corner above its
// slope shows the strip behind it.
TEST_F(TabPane, SlantedTabsAreTrapezoids)
{
    fldtpane* p = make(2);
    for (int n = 1; n <= 2; ++n)
        p->setTabCaption(*p->findTab(n, false), std::string(12, ' '));
    p->currentColour = 0x00FF00;
    p->style = (p->style & ~uint32_t(TPANEdrawStyle)) | TPANEslanted | TPANEsingleRow;
    p->requestLayout();
    p->layoutIfNeeded();
    p->invalidateRect(nullptr);
    os::winUpdate(FLDgetHwnd(p));
    const qrect one = p->tabRects(1).tab;
    os::Win w = FLDgetHwnd(p);
    os::Dc* dc = WNDstartDraw(w);
    EXPECT_EQ(GDIgetPixel(dc, (one.left + one.right) / 2, (one.top + one.bottom) / 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(GDIgetPixel(dc, one.left + 1, one.top + 1) & 0xFFFFFF, 0x00FF00u);
    WNDendDraw(w, dc);
}

// The pane keeps the objects of all its pages; a page draws those bound to its window over the
// page colour, a shared one wherever it is current, and one made for the pane itself lands on the
// page shown when it was made.
TEST_F(TabPane, BackgroundObjectsAreDrawnOnTheirOwnPage)
{
    fldtpane* p = make(3);
    p->currentColour = 0x00FF00;
    auto object = [&](int tab, uint32_t colour, qrect r) {
        fldbobj* o = BOBJinsert(-1, p->objects);
        o->setDefaults();
        o->kind = BOBJkindRect;
        o->fore = o->back = o->border.pen.colour = colour;
        o->pattern = 0;
        o->rect = r;
        o->owner = p;
        o->window = tab ? p->pageWindow(p->findTab(tab, false)) : FLDgetHwnd(p);
        return o;
    };
    fldbobj* red = object(1, 0xFF0000, qrect{10, 10, 29, 29});
    fldbobj* blue = object(2, 0x0000FF, qrect{40, 10, 59, 29});
    auto pixel = [&](int tab, int32_t x, int32_t y) {
        os::Win page = p->pageWindow(p->findTab(tab, false));
        WNDinvalidateRect(page, nullptr);
        os::winUpdate(page);
        os::Dc* dc = WNDstartDraw(page);
        const uint32_t c = GDIgetPixel(dc, x, y) & 0xFFFFFF;
        WNDendDraw(page, dc);
        return c;
    };
    EXPECT_EQ(pixel(1, 20, 20), 0xFF0000u);
    EXPECT_EQ(pixel(1, 50, 20), 0x00FF00u);  // the blue box is on another page
    EXPECT_EQ(pixel(1, 5, 5), 0x00FF00u);
    EXPECT_EQ(p->objectTab(red), 1);
    EXPECT_EQ(p->objectTab(blue), 2);
    // Moved to the third page, and shared from there: drawn on whichever page is current.
    EXPECT_EQ(p->objectTab(blue, 3), 3);
    EXPECT_EQ(p->objectTab(blue, 9), 0);
    p->setObjectShared(blue, true, 3);
    EXPECT_EQ(pixel(1, 50, 20), 0x0000FFu);
    p->currentTab(2);
    EXPECT_EQ(pixel(2, 50, 20), 0x0000FFu);
    EXPECT_EQ(p->objectTab(blue), 3);
    p->setObjectShared(blue, false, 0);
    EXPECT_EQ(pixel(2, 50, 20), 0x00FF00u);
    p->currentTab(3);
    EXPECT_EQ(pixel(3, 50, 20), 0x0000FFu);
    // An object made for the pane's own window belongs to the page then current.
    fldbobj* made = object(0, 0x000080, qrect{70, 10, 89, 29});
    EXPECT_EQ(p->objectTab(made), 3);
    EXPECT_EQ(pixel(3, 80, 20), 0x000080u);
    p->currentTab(1);
    EXPECT_EQ(p->objectTab(made), 3);
    // An object taken away from the pane while shared is shared no more.
    p->setObjectShared(made, true, 3);
    ASSERT_NE(p->findShared(made), nullptr);
    BOBJremove(int(p->objects.size()) - 1, p->objects);
    p->currentTab(2);
    EXPECT_EQ(p->findShared(made), nullptr);
    fldbobj stranger;
    EXPECT_EQ(p->objectTab(&stranger), 0);
    p->setObjectShared(&stranger, true, 1);
    EXPECT_EQ(p->findShared(&stranger), nullptr);
}

TEST_F(TabPane, PagesWithScrollBarsReachTheirFields)
{
    fldtpane* p = make(2);
    auto* far = addField(p, 2, qrect{5, 600, 54, 619});
    p->fieldTab(far, 2);
    p->style |= TPANEpageVScroll;
    p->computePageRect();
    p->updatePageScrollRanges();
    for (int n = 1; n <= 2; ++n)
        EXPECT_TRUE(WNDgetWindowLong(p->pageWindow(p->findTab(n, false)), -16) & os::ws::vScroll) << n;
    EXPECT_FALSE(WNDgetWindowLong(p->pageWindow(p->findTab(1, false)), -16) & os::ws::hScroll);
    // The second page's range reaches the field and one unit more; the first has nothing to show.
    os::ScrollInfo two, one;
    two.mask = one.mask = os::sif::range;
    os::scrollGetInfo(p->pageWindow(p->findTab(2, false)), os::bar::vert, two);
    os::scrollGetInfo(p->pageWindow(p->findTab(1, false)), os::bar::vert, one);
    EXPECT_EQ(two.max, (619 + p->vUnit + 1) / p->vUnit);
    EXPECT_LT(one.max, two.max);
}

// A page answers where the mouse is in its own coordinates, and hands other design notices to
// its pane (here: the container reference a field placed on it takes).
TEST_F(TabPane, APageAnswersTheMousePositionAndPassesOtherNoticesToItsPane)
{
    fldtpane* p = make(2);
    p->currentTab(2);
    fldpane* page = p->findTab(2, false)->page;
    SBOXmouseRequest asked;
    asked.point = qpoint{5, 7};
    EXPECT_EQ(page->eventProc(FLDgetHwnd(page), FLDmDesign, PANEdesignMousePosition, reinterpret_cast<intptr_t>(&asked), 0), 1);
    EXPECT_EQ(asked.text, "x 5, y 7");
    const intptr_t reference = page->eventProc(FLDgetHwnd(page), FLDmDesign, 14, 0, 0);
    EXPECT_EQ(reference & 0xFFFF, p->number);
    EXPECT_EQ(reference >> 16, 2);
}

TEST_F(TabPane, TheSmallestSizeMakesRoomForTheStrip)
{
    fldtpane* p = make(2);
    WNDminMaxInfo limits;
    p->eventProc(FLDgetHwnd(p), FLDmSizeLimits, 0, reinterpret_cast<intptr_t>(&limits), 0);
    // Pages that ask for nothing: 50 across, the strip's 50 down.
    EXPECT_EQ(limits.minTrackSize.x, 50);
    EXPECT_EQ(limits.minTrackSize.y, 50);
}

TEST(PaneBase, ATemplateCaptionGivesThePageItsWordBeforeTheTilde)
{
    fldtpage page(nullptr);
    EXPECT_TRUE(PANEtextFromCaption(&page, "Address~more text"));
    str255 text;
    FLDgetText(&page, text);
    EXPECT_EQ(std::string(text.cstring(STRtagOs), size_t(text.length())), "Address");
    EXPECT_FALSE(PANEtextFromCaption(&page, "Plain caption"));
    FLDgetText(&page, text);
    EXPECT_EQ(std::string(text.cstring(STRtagOs), size_t(text.length())), "Address");
}

}  // namespace

TEST_F(TabPane, APageOfTheProgramsOwnDialogsIsBuiltFromItsTemplateWhenItsTabBecomesCurrent)
{
    // The templates come from the built text module.
    REStextModule* before = REStextModuleHandle();
    int err = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, err);
    ASSERT_NE(module, nullptr) << err;
    RESsetTextModule(module);
    fldtpane* p = make(1);
    // A page of the program's own: the prompt dialog's template gives it its five fields.
    FLDCREATE rec;
    rec.initFromParent(p, nullptr);
    rec.style &= ~uint32_t(FLDstyleVisible);
    rec.rect = qrect{0, 0, 99, 99};
    auto* page = new fldpane(&rec);
    page->setDefaults();
    page->createWindow(rec);
    const int16_t tab = p->addTab(page, 0);
    ASSERT_GT(tab, 0);
    p->tabs[size_t(tab - 1)]->templateNumber = 680;
    p->currentTab(tab);
    int made = 0;
    for (fldbasic* f = page->firstChild; f; f = f->nextSibling)
        ++made;
    EXPECT_EQ(made, 5);
    // Another tab made current: the page is emptied, and built again when it comes back.
    p->currentTab(tab == 1 ? 2 : 1);
    EXPECT_EQ(page->firstChild, nullptr);
    p->currentTab(tab);
    EXPECT_NE(page->firstChild, nullptr);
    delete p;
    RESsetTextModule(before);
    RESclose(module);
}
