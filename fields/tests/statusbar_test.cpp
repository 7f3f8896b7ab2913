// The status bar: panes from their specification text, their layout with stretching and
// alignment groups, the progress display, and the pane count property.
#include <gtest/gtest.h>

#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/services.h"
#include "fields/statusbar.h"
#include "fields/tree.h"
#include "fields/tests/fixture.h"
#include "os/update.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndborder.h"
#include "platform/wndpaint.h"

namespace {

class StatusBar : public fldtest::Fields {
protected:
    fldstatusbar* make(const std::string& spec, qrect r = qrect{0, 0, 399, 21})
    {
        fldbasic* window = openWindow(qrect{10, 10, 509, 309});
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.rect = r;
        auto* b = new fldstatusbar(&rec);
        b->setDefaults();
        FLDsetText(b, STRtagOs, spec.data(), int32_t(spec.size()), false);
        b->createWindow(rec);
        return b;
    }
    static std::vector<int32_t> across(const qrect& r) { return {r.left, r.right}; }
    const qrect client{0, 0, 399, 21};
};

TEST_F(StatusBar, TheSpecificationTextGivesThePanes)
{
    fldstatusbar* b = make("100{X},50");
    ASSERT_EQ(b->count(), 2);
    EXPECT_EQ(b->pane(1)->width, 100);
    EXPECT_EQ(b->pane(1)->flags, 0u);  // a keyword that matches nothing adds nothing
    EXPECT_EQ(b->pane(2)->width, 50);

    fldstatusbar* c = make("80{STRETCH|sunken},x{right}");
    ASSERT_EQ(c->count(), 2);
    EXPECT_TRUE(c->pane(1)->stretches());
    EXPECT_EQ(c->pane(1)->flags & (SBARbordered | SBARborderMask), SBARbordered | 1u);
    EXPECT_EQ(c->pane(2)->width, SBARdefaultWidth);  // a width that is not a number
    EXPECT_EQ(c->pane(2)->group(), SBARgroupRight);
    EXPECT_EQ(c->pane(3), nullptr);
}

TEST_F(StatusBar, StretchPanesShareTheSpareWidth)
{
    fldstatusbar* b = make("100,10{stretch},10{stretch}");
    qrect first = b->paneRect(1, client), second = b->paneRect(2, client), third = b->paneRect(3, client);
    EXPECT_EQ(across(first), (std::vector<int32_t>{3, 103}));
    int32_t w2 = second.right - second.left, w3 = third.right - third.left;
    EXPECT_GT(w2, 100);
    EXPECT_LE(std::abs(w2 - w3), 1);  // the last one ends at the bar's inset
    EXPECT_EQ(second.left, first.right + 5);
    EXPECT_EQ(third.right, 396);
}

TEST_F(StatusBar, ARightPaneThatWouldMeetTheLeftPanesIsNotShown)
{
    fldstatusbar* b = make("350,50{right}");
    EXPECT_EQ(b->paneRect(2, client).left, -1);
    fldstatusbar* c = make("100,50{right}");
    EXPECT_EQ(across(c->paneRect(2, client)), (std::vector<int32_t>{346, 396}));
    EXPECT_EQ(c->paneRect(3, client).left, -1);
}

TEST_F(StatusBar, TheProgressDisplayFillsItsShare)
{
    fldstatusbar* b = make("200");
    b->setProgress(1, true);
    SBARpane* p = b->pane(1);
    EXPECT_EQ(p->maximum, 100);
    EXPECT_EQ(p->justification, 2);
    p->maximum = 200;
    p->value = 50;
    ASSERT_TRUE(FLDlistLine(b, 1, "%", false));
    SBARprogress shown = b->progressOf(1, 199);
    EXPECT_EQ(shown.percent, 25);
    EXPECT_EQ(shown.filled, 50);
    EXPECT_EQ(shown.text, "25%");
    ASSERT_TRUE(FLDlistLine(b, 1, "$", false));
    EXPECT_EQ(b->progressOf(1, 199).text, "50");
    // The text is what the calculation gives, so a calculation may give "%" as well.
    ASSERT_TRUE(FLDlistLine(b, 1, "[left('%%',1)]", false));
    EXPECT_EQ(b->progressOf(1, 199).text, "25%");
    p->value = 500;
    EXPECT_EQ(b->progressOf(1, 199).percent, 100);
    p->maximum = p->minimum;
    EXPECT_EQ(b->progressOf(1, 199).filled, 0);
}

TEST_F(StatusBar, AProgressPaneFillsItsShareInThePaneColour)
{
    fldstatusbar* b = make("200");
    b->setProgress(1, true);
    SBARpane* p = b->pane(1);
    p->maximum = 200;
    p->value = 50;
    p->colour = 0x0000FF;
    b->invalidateRect(nullptr);
    os::Win w = FLDgetHwnd(b);
    os::winUpdate(w);
    auto pixel = [&](int x, int y) {
        os::Dc* dc = WNDstartDraw(w);
        uint32_t c = dc ? GDIgetPixel(dc, x, y) & 0xFFFFFF : 0xFFFFFFFF;
        WNDendDraw(w, dc);
        return c;
    };
    // The content starts 3 pixels into the pane (left at 3) and runs to 3 before its right end;
    // a quarter of it, 48 pixels, is filled.
    const uint32_t face = GDIgetRealColor(0x80000033) & 0xFFFFFF;
    EXPECT_EQ(pixel(7, 10), 0x0000FFu);
    EXPECT_EQ(pixel(53, 10), 0x0000FFu);
    EXPECT_EQ(pixel(54, 10), face);
    EXPECT_EQ(pixel(150, 10), face);
    // Switched off, the pane shows its text again and nothing of the bar.
    b->setProgress(1, false);
    b->invalidateRect(nullptr);
    os::winUpdate(w);
    EXPECT_EQ(pixel(7, 10), face);
}

TEST_F(StatusBar, APanesTextIsACalculationEvaluatedWhenItIsReadAndDrawn)
{
    fldstatusbar* b = make("40,60");
    ASSERT_TRUE(FLDlistLine(b, 2, "Sum [2+3]", false));
    EXPECT_EQ(FLDlistLineText(b, 2), "Sum 5");
    EXPECT_EQ(b->pane(2)->text.source, "Sum [2+3]");
    // Drawn, the pane shows the value: the written text would not fit in 40 pixels, its value does.
    ASSERT_TRUE(FLDlistLine(b, 1, "[1+1+1+1+1+1+1+1+1+1+1+1+1]", false));
    b->invalidateRect(nullptr);
    os::winUpdate(FLDgetHwnd(b));
    EXPECT_FALSE(b->pane(1)->cut);
    EXPECT_EQ(FLDlistLineText(b, 1), "13");

    // A text that does not read as a calculation, or a pane that is not there, changes nothing.
    EXPECT_FALSE(FLDlistLine(b, 2, "Sum [2+", false));
    EXPECT_EQ(FLDlistLineText(b, 2), "Sum 5");
    EXPECT_FALSE(FLDlistLine(b, 3, "x", false));
    EXPECT_EQ(FLDlistLineText(b, 3), "");
    // An empty text clears the pane.
    ASSERT_TRUE(FLDlistLine(b, 2, "", false));
    EXPECT_EQ(FLDlistLineText(b, 2), "");
}

TEST_F(StatusBar, TheCurrentPanesOwnTextIsKeptWhileATemporaryTextShows)
{
    fldstatusbar* b = make("40,60");
    ASSERT_TRUE(FLDlistLine(b, 1, "First", false));
    ASSERT_TRUE(FLDlistLine(b, 2, "Sum [2+3]", false));
    b->currentPane = 2;
    ASSERT_EQ(b->messagePane(), 2);
    b->saveCurrentText();
    ASSERT_TRUE(FLDlistLine(b, 2, "Temporary", true));
    b->saveCurrentText();  // kept already: the pane's own text stays the one kept
    ASSERT_TRUE(FLDlistLine(b, 2, "Another", true));
    b->restoreCurrentText();
    EXPECT_EQ(FLDlistLineText(b, 2), "Sum 5");
    EXPECT_EQ(b->pane(2)->text.source, "Sum [2+3]");
    EXPECT_EQ(FLDlistLineText(b, 1), "First");
    // Without a current pane, pane 1 shows the messages.
    b->currentPane = 0;
    EXPECT_EQ(b->messagePane(), 1);

    // Tokenized text of a pane that is not there, or a line of a field that is no status bar.
    EXPECT_FALSE(b->setPaneText(3, nullptr, 0, false));
    fldbasic* plain = openWindow(qrect{0, 0, 99, 99});
    EXPECT_FALSE(FLDlistLine(plain, 1, "x", false));
    EXPECT_EQ(FLDlistLineText(plain, 1), "");
}

TEST_F(StatusBar, ACutFirstPaneIsTheBarsTipWhenItHasAnEditTarget)
{
    fldstatusbar* b = make("40,60");
    FLDlistLine(b, 1, "A help message far too long for its pane", false);
    b->invalidateRect(nullptr);
    os::winUpdate(FLDgetHwnd(b));
    ASSERT_TRUE(b->pane(1)->cut);
    FLDtipRequest tip;
    b->eventProc(FLDgetHwnd(b), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&tip), 0);
    EXPECT_FALSE(tip.ready) << "no edit target";
    b->editTarget = b;
    b->eventProc(FLDgetHwnd(b), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&tip), 0);
    ASSERT_TRUE(tip.ready);
    EXPECT_EQ(tip.text, "A help message far too long for its pane");
    EXPECT_EQ(tip.right - tip.left, 399);
    // A text that fits gives no tip.
    FLDtipRequest none;
    FLDlistLine(b, 1, "Ok", false);
    b->invalidateRect(nullptr);
    os::winUpdate(FLDgetHwnd(b));
    b->eventProc(FLDgetHwnd(b), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&none), 0);
    EXPECT_FALSE(none.ready);
}

// A parent that lets pane 1 be edited, or not, and notes the texts it is told of.
class paneOwner : public fldbasic {
public:
    using fldbasic::fldbasic;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == SBARmHelp && wp == SBARmayEdit)
            return agrees ? 1 : 0;
        if (message == SBARmHelp) {
            told.emplace_back(reinterpret_cast<void*>(wp), lp ? reinterpret_cast<const char*>(lp) : "");
            return 0;
        }
        return fldbasic::eventProc(win, message, wp, lp, flag);
    }
    bool agrees = true;
    std::vector<std::pair<void*, std::string>> told;
};

TEST_F(StatusBar, PaneOneIsEditedInPlaceWhenItsOwnerAgrees)
{
    fldbasic* window = openWindow(qrect{10, 10, 509, 309});
    FLDCREATE ownerRec;
    ownerRec.initFromParent(window, nullptr);
    ownerRec.rect = qrect{0, 0, 449, 99};
    auto* owner = new paneOwner(&ownerRec);
    owner->createWindow(ownerRec);
    FLDCREATE rec;
    rec.initFromParent(owner, nullptr);
    rec.rect = qrect{0, 0, 399, 21};
    auto* b = new fldstatusbar(&rec);
    b->setDefaults();
    FLDsetText(b, STRtagOs, "200,60", 6, false);
    b->createWindow(rec);
    ASSERT_TRUE(FLDlistLine(b, 1, "Draft", false));
    os::Win w = FLDgetHwnd(b);
    auto key = [](uint8_t v) { return qkey::qkeyVirtual(v, false, false, false); };

    // Without an edit target, or without the owner's consent, a click opens nothing.
    b->eventProc(w, FLDmLeftUp, 0, 0, 0);
    EXPECT_EQ(b->paneEditor(), nullptr);
    int target = 0;
    b->editTarget = &target;
    owner->agrees = false;
    b->eventProc(w, FLDmLeftUp, 0, 0, 0);
    EXPECT_EQ(b->paneEditor(), nullptr);

    // With both: an entry field over pane 1 with its text and the bar's font takes the keyboard.
    owner->agrees = true;
    b->eventProc(w, FLDmLeftUp, 0, 0, 0);
    flded* e = b->paneEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->str(), "Draft");
    EXPECT_EQ(e->maxLength, EDmaxLength);
    EXPECT_EQ(e->textSpec.font, b->textSpec.font);
    EXPECT_EQ(FLDglobals().hot, e);
    qrect r;
    FLDgetRectInParent(e, r);
    EXPECT_EQ(r.left, b->paneRect(1, client).left);
    e->putText("Final [1+1]");
    e->keyEvent(FLDgetHwnd(e), FLDmKeyDown, key(VCHenter), false);
    EXPECT_EQ(b->paneEditor(), nullptr);
    EXPECT_EQ(FLDlistLineText(b, 1), "Final 2");
    ASSERT_EQ(owner->told.size(), 1u);
    EXPECT_EQ(owner->told[0], std::make_pair(static_cast<void*>(&target), std::string("Final [1+1]")));

    // Escape leaves the pane as it was; the focus moving away keeps what was typed.
    b->eventProc(w, FLDmLeftUp, 0, 0, 0);
    ASSERT_NE(e = b->paneEditor(), nullptr);
    e->putText("Thrown away");
    e->keyEvent(FLDgetHwnd(e), FLDmKeyDown, key(VCHescape), false);
    EXPECT_EQ(FLDlistLineText(b, 1), "Final 2");
    b->eventProc(w, FLDmLeftUp, 0, 0, 0);
    ASSERT_NE(e = b->paneEditor(), nullptr);
    e->putText("Kept");
    FLDsetHotField(window);
    EXPECT_EQ(b->paneEditor(), nullptr);
    EXPECT_EQ(FLDlistLineText(b, 1), "Kept");
    EXPECT_EQ(owner->told.size(), 2u);
}

TEST_F(StatusBar, TheEdgeLineTakesItsRoomOnTheSideThatFacesTheWindow)
{
    fldstatusbar* b = make("100");
    os::Win w = FLDgetHwnd(b);
    struct Case {
        int16_t style;
        bool atTop;
        int32_t top, bottom;
    } cases[] = {{1, false, 1, 0}, {3, false, 2, 0}, {6, true, 0, 2}, {0, false, 0, 0}};
    for (const Case& c : cases) {
        b->barAtTop = c.atTop;
        b->setEdgeStyle(c.style);
        WNDborderStruct border;
        WNDgetBorderSpec(w, &border);
        WNDborderInsets room = WNDborderThickness(w, border);
        EXPECT_EQ(room.top, c.top) << c.style;
        EXPECT_EQ(room.bottom, c.bottom) << c.style;
        EXPECT_EQ(room.left + room.right, 0) << c.style;
    }
    // Style 3: the face colour at the edge, the dark line inside it.
    b->barAtTop = false;
    b->setEdgeStyle(3);
    os::Dc* dc = WNDstartDraw(w);
    ASSERT_NE(dc, nullptr);
    qrect area{0, 0, 99, 9};
    EXPECT_EQ(b->eventProc(w, WNDmPaintBorder, reinterpret_cast<uintptr_t>(dc), reinterpret_cast<intptr_t>(&area), 0), 1);
    EXPECT_EQ(GDIgetPixel(dc, 5, 0) & 0xFFFFFF, GDIgetRealColor(0x80000033) & 0xFFFFFF);
    EXPECT_EQ(GDIgetPixel(dc, 5, 1) & 0xFFFFFF, GDIgetRealColor(0x80000036) & 0xFFFFFF);
    WNDendDraw(w, dc);
}

TEST_F(StatusBar, AMouseMoveOverAFieldAsksTheTipLayerOncePerPoint)
{
    fldstatusbar* b = make("100");
    std::vector<std::pair<fldbasic*, int32_t>> moves;
    FLDservices s = FLDserviceTable();
    s.fieldMouseMove = [&](fldbasic* f, uint32_t, int32_t x, int32_t) { moves.emplace_back(f, x); };
    FLDsetServices(s);
    os::Win w = FLDgetHwnd(b);
    b->mouseEvent(w, FLDmMouseMove, qkey{}, qpoint{5, 5}, false);
    b->mouseEvent(w, FLDmMouseMove, qkey{}, qpoint{5, 5}, false);  // the same point again
    b->mouseEvent(w, FLDmMouseMove, qkey{}, qpoint{8, 5}, false);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], std::make_pair(static_cast<fldbasic*>(b), 5));
    EXPECT_EQ(moves[1].second, 8);
    s.fieldMouseMove = nullptr;
    FLDsetServices(s);
}

TEST_F(StatusBar, ThePaneCountAddsSunkenBorderedPanes)
{
    fldstatusbar* b = make("120");
    fldval v, result;
    v.setLong(3);
    ASSERT_TRUE(FLDattribute(b, 895, FLDopAssign, &v, result));
    ASSERT_EQ(b->count(), 3);
    for (int n : {2, 3}) {
        EXPECT_EQ(b->pane(n)->width, 60);
        EXPECT_EQ(b->pane(n)->flags, SBARbordered | 1u);
    }
    EXPECT_EQ(b->pane(1)->width, 120);
    v.setLong(21);
    ASSERT_TRUE(FLDattribute(b, 895, FLDopAssign, &v, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    v.setLong(1);
    ASSERT_TRUE(FLDattribute(b, 895, FLDopAssign, &v, result));
    EXPECT_EQ(b->count(), 1);
}

// Every pane setting ignores panes outside the bar (the getters answer their defaults there), and a
// pane that is cut away and grown again starts from the defaults, text included.
TEST_F(StatusBar, PaneSettingsOutsideTheBarAnswerDefaultsAndRegrownPanesStartAfresh)
{
    fldstatusbar* b = make("100,50{sunken}");
    b->setColour(2, 0x00FF00, true);
    b->setIcon(2, 1610, false);
    b->setJustification(2, 1, false);
    b->setProgress(2, true, true);
    b->setProgressMax(2, 300, false);
    b->setProgressValue(2, 150);
    ASSERT_TRUE(FLDlistLine(b, 2, "busy", false));
    EXPECT_EQ(b->getColour(2), 0x00FF00u);
    EXPECT_EQ(b->getIcon(2), 1610);
    EXPECT_TRUE(b->isProgress(2));
    EXPECT_EQ(b->getJustification(2), 2) << "switching progress on centres the text";
    EXPECT_EQ(b->getProgressMin(2), 0);
    EXPECT_EQ(b->getProgressMax(2), 300);
    EXPECT_EQ(b->getProgressValue(2), 150);
    EXPECT_EQ(b->getPaneFlags(2), int32_t(SBARbordered | 1u));
    b->setPaneFlags(2, SBARbordered | 2u);
    EXPECT_EQ(b->getPaneFlags(2), int32_t(SBARbordered | 2u));

    for (int outside : {0, 3, -1}) {
        b->setColour(outside, 1, true);
        b->setProgressValue(outside, 5);
        b->setPaneFlags(outside, 1);
        EXPECT_EQ(b->getColour(outside), SBARnoPaneColour) << outside;
        EXPECT_EQ(b->getIcon(outside), -1) << outside;
        EXPECT_EQ(b->getPaneFlags(outside), -1) << outside;
        EXPECT_EQ(b->getProgressValue(outside), 0) << outside;
        EXPECT_FALSE(b->isProgress(outside)) << outside;
    }
    EXPECT_EQ(b->count(), 2);

    b->addPanes(1, 0, 0);
    b->addPanes(2, 70, SBARbordered);
    EXPECT_EQ(b->getColour(2), SBARdefaultColour);
    EXPECT_EQ(b->getIcon(2), -1);
    EXPECT_FALSE(b->isProgress(2));
    EXPECT_EQ(b->getProgressMax(2), 0);
    EXPECT_EQ(b->getJustification(2), 0);
    EXPECT_EQ(FLDlistLineText(b, 2), "");
    EXPECT_EQ(b->pane(2)->width, 70);

    // The current pane starts without progress.
    b->setProgress(2, true);
    b->setCurrentPane(2, true);
    EXPECT_FALSE(b->isProgress(2));
    EXPECT_EQ(b->getProgressMax(2), 0);
}

// In design mode the panes show no content: a pane without a frame is outlined dotted, and the
// selected pane carries a block on its right edge (and on its left, but for pane 1).
TEST_F(StatusBar, InDesignModePanesShowTheirOutlinesAndTheSelectedOnesEdges)
{
    fldstatusbar* b = make("100,100");
    ASSERT_TRUE(FLDlistLine(b, 1, "text", false));
    b->stateFlags |= FLDsDesign;
    b->selectedPane = 2;
    os::Win w = FLDgetHwnd(b);
    b->invalidateRect(nullptr);
    os::winUpdate(w);
    auto pixel = [&](int x, int y) {
        os::Dc* dc = WNDstartDraw(w);
        uint32_t c = dc ? GDIgetPixel(dc, x, y) & 0xFFFFFF : 0xFFFFFFFF;
        WNDendDraw(w, dc);
        return c;
    };
    const uint32_t face = GDIgetRealColor(0x80000033) & 0xFFFFFF;
    const uint32_t selection = GDIgetRealColor(0x8000000D) & 0xFFFFFF;
    const qrect first = b->paneRect(1, client), second = b->paneRect(2, client);
    // Somewhere along the top edge of each pane the dotted outline shows.
    for (const qrect& r : {first, second}) {
        bool outlined = false;
        for (int x = r.left + 4; x < r.left + 12; ++x)
            outlined = outlined || pixel(x, r.top) != face;
        EXPECT_TRUE(outlined) << r.left;
    }
    // The blocks are four pixels wide, centred on the edge; the edge's own column is the outline's.
    const int mid = (second.top + second.bottom) / 2;
    EXPECT_EQ(pixel(second.left - 1, mid), selection);
    EXPECT_EQ(pixel(second.right - 1, mid), selection);
    EXPECT_NE(pixel(first.right - 1, mid), selection) << "pane 1 is not selected";
    // Selecting pane 1 leaves its left edge without a block.
    b->selectedPane = 1;
    b->invalidateRect(nullptr);
    os::winUpdate(w);
    EXPECT_EQ(pixel(first.right - 1, mid), selection);
    EXPECT_NE(pixel(first.left - 1, mid), selection);
    EXPECT_NE(pixel(second.left - 1, mid), selection);
    // The dotted outline drawn after a block keeps its gaps in the bar's face.
    for (int y = second.top; y <= second.bottom; ++y)
        EXPECT_NE(pixel(second.left, y), selection) << y;
}

}  // namespace
