// The tip's window and its timers on the headless display: the delay before a tip shows, the watch
// that hides it once the cursor leaves its control, the next control's tip shown at once, a press
// on the tip passed to the window under it, the tip a field gives, and the tip's look.
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "menus/tests/toolsupport.h"
#include "os/clock.h"
#include "os/display.h"
#include "os/input.h"
#include "os/message.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"

namespace tooltest {
namespace {

class TipWindow : public Toolbars {
protected:
    void SetUp() override
    {
        Toolbars::SetUp();
        os::clockUseTest(true);
        GDI_init(nullptr, nullptr, 0, nullptr);
        GDIreadSystemFonts();
        static bool registered = false;
        if (!registered) {
            os::ClassInfo c;
            c.name = "ZvTipTestBehind";
            c.proc = [](os::Win w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
                if (m == os::msg::lButtonDown || m == os::msg::ncLButtonDown)
                    pressed.push_back({m, lp});
                return os::winDefProc(w, m, wp, lp);
            };
            os::classRegister(c);
            registered = true;
        }
        pressed.clear();
    }
    void TearDown() override
    {
        TOOLTIPhide(false);
        if (behind)
            os::winDestroy(behind);
        GDI_term();
        os::clockUseTest(false);
        Toolbars::TearDown();
    }
    static void pump()
    {
        os::Msg m;
        while (os::msgPeek(m)) {
            os::msgTranslate(m);
            os::msgDispatch(m);
        }
    }
    // Time passes with the messages dispatched as it does.
    static void wait(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 50) {
            os::clockAdvance(50);
            pump();
        }
    }
    static TOOLTIPrequest control(const std::string& text, qrect rect)
    {
        TOOLTIPrequest r;
        r.hasTooltip = true;
        r.text = text;
        r.rect = rect;
        r.point = qpoint{rect.left, rect.bottom + TOOLTIPgap};
        return r;
    }
    static bool tipShown()
    {
        os::Win w = TOOLTIP().tipWindow;
        return TOOLTIP().state == TOOLTIPshown && w && os::winIsWindow(w) && os::winIsVisible(w);
    }

    const TOOLTIPrequest first = control("Open a file", qrect{10, 10, 33, 33});
    const TOOLTIPrequest second = control("Save it", qrect{34, 10, 57, 33});
    os::Win behind = 0;
    static inline std::vector<std::pair<uint32_t, intptr_t>> pressed;
};

TEST_F(TipWindow, ATipShowsAfterTheDelayAndGoesWhenTheCursorLeavesItsControl)
{
    os::cursorSetPos(os::Point{15, 15});
    TOOLTIPtrack(qpoint{15, 15}, &first, false, 0);
    EXPECT_TRUE(TOOLTIP().delayPending);
    wait(TOOLTIPdelayMs - 100);
    EXPECT_FALSE(tipShown()) << "not before the delay";
    wait(150);
    ASSERT_TRUE(tipShown());
    EXPECT_FALSE(TOOLTIP().delayPending);
    // Below-right of the anchor, as a window of its own on the screen.
    os::Rect r;
    ASSERT_TRUE(os::winRect(TOOLTIP().tipWindow, r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 33 + TOOLTIPgap);
    EXPECT_EQ(r.width(), 11 * 7 + 4);
    EXPECT_EQ(r.height(), 13 + 3);
    // Moves inside the control keep it; the watch keeps it while the cursor stays.
    TOOLTIPtrack(qpoint{20, 30}, &first, false, 0);
    wait(TOOLTIPwatchMs * 3);
    EXPECT_TRUE(tipShown());
    // The cursor leaves without a move reaching the control: the watch hides it.
    os::cursorSetPos(os::Point{300, 300});
    wait(TOOLTIPwatchMs + 50);
    EXPECT_EQ(TOOLTIP().state, TOOLTIPidle);
    EXPECT_EQ(TOOLTIP().tipWindow, 0u);
    EXPECT_TRUE(TOOLTIP().lastRect.right == TOOLTIP().lastRect.left) << "no rectangle kept";
}

// A field whose left part answers a tip request.
class TippedField : public fldbasic {
public:
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmTooltip && wp == FLDtipAsked && lp) {
            ++asked;
            auto* r = reinterpret_cast<FLDtipRequest*>(lp);
            if (lastX < 100) {
                r->text = "The customer's name";
                r->left = 0, r->top = 0, r->right = 99, r->bottom = 19;
                r->ready = true;
            }
            return 0;
        }
        return fldbasic::eventProc(win, message, wp, lp, flag);
    }
    int asked = 0;
    int32_t lastX = 0;
};

TEST_F(TipWindow, AFieldUnderTheMouseGivesItsTipBelowAndRightOfTheMouse)
{
    TippedField field;
    os::cursorSetPos(os::Point{10, 5});
    field.lastX = 10;
    TOOLTIPfieldMove(&field, 0, 10, 5);
    EXPECT_EQ(field.asked, 1);
    EXPECT_TRUE(TOOLTIP().delayPending);
    wait(TOOLTIPdelayMs + 50);
    ASSERT_TRUE(tipShown());
    EXPECT_EQ(TOOLTIPtext(), "The customer's name");
    os::Rect r;
    ASSERT_TRUE(os::winRect(TOOLTIP().tipWindow, r));
    EXPECT_EQ(r.left, 10 + TOOLTIPfieldOffset);
    EXPECT_EQ(r.top, 5 + TOOLTIPfieldOffset);
    // Within the area it gave the tip stays; where the field gives none it goes.
    field.lastX = 60;
    TOOLTIPfieldMove(&field, 0, 60, 12);
    EXPECT_TRUE(tipShown());
    field.lastX = 150;
    TOOLTIPfieldMove(&field, 0, 150, 12);
    EXPECT_NE(TOOLTIP().state, TOOLTIPshown);
    EXPECT_FALSE(TOOLTIP().delayPending);

    // In design mode the field is not asked; with tips on fields switched off it shows none.
    wait(TOOLTIPrecentMs + 100);
    field.stateFlags |= FLDsDesign;
    field.lastX = 10;
    TOOLTIPfieldMove(&field, 0, 10, 5);
    EXPECT_EQ(field.asked, 3);
    EXPECT_FALSE(TOOLTIP().delayPending);
    field.stateFlags &= uint8_t(~FLDsDesign);
    TOOLTIP().onFields = false;
    TOOLTIPfieldMove(&field, 0, 11, 5);
    EXPECT_FALSE(TOOLTIP().delayPending);
    TOOLTIP().onFields = true;
}

TEST_F(TipWindow, MovingOnToTheNextControlShowsItsTipAtOnceButNotAfterAPause)
{
    os::cursorSetPos(os::Point{15, 15});
    TOOLTIPtrack(qpoint{15, 15}, &first, false, 0);
    wait(TOOLTIPdelayMs + 50);
    ASSERT_TRUE(tipShown());
    // Straight on to the neighbour: the first tip goes and the second shows with no delay.
    os::cursorSetPos(os::Point{40, 15});
    TOOLTIPtrack(qpoint{40, 15}, &second, false, 0);
    ASSERT_TRUE(tipShown());
    EXPECT_EQ(TOOLTIPtext(), "Save it");
    os::Rect r;
    os::winRect(TOOLTIP().tipWindow, r);
    EXPECT_EQ(r.left, 34);
    // Off every control, then back after more than the grace time: the delay again.
    TOOLTIPtrack(qpoint{300, 300}, nullptr, false, 0);
    EXPECT_EQ(TOOLTIP().state, TOOLTIPidle);
    wait(TOOLTIPrecentMs + 100);
    TOOLTIPtrack(qpoint{15, 15}, &first, false, 0);
    EXPECT_FALSE(tipShown());
    EXPECT_TRUE(TOOLTIP().delayPending);
}

TEST_F(TipWindow, InputHidesATipOrAPendingOneAndTheControlStartsNoOtherUntilLeft)
{
    struct {
        const char* what;
        bool shownFirst;
        uint32_t message;
    } cases[] = {
        {"key on a shown tip", true, os::msg::keyDown},
        {"press during the delay", false, os::msg::lButtonDown},
        {"window moving", true, os::msg::windowPosChanging},
    };
    for (const auto& c : cases) {
        TOOLTIPhide(false);
        wait(TOOLTIPrecentMs + 100);
        os::cursorSetPos(os::Point{15, 15});
        TOOLTIPtrack(qpoint{15, 15}, &first, false, 0);
        if (c.shownFirst)
            wait(TOOLTIPdelayMs + 50);
        ASSERT_EQ(tipShown(), c.shownFirst) << c.what;
        TOOLTIPframeInput(c.message);
        EXPECT_EQ(TOOLTIP().state, TOOLTIPidle) << c.what;
        EXPECT_FALSE(TOOLTIP().delayPending) << c.what;
        wait(TOOLTIPdelayMs + 50);
        EXPECT_FALSE(tipShown()) << c.what << ": the cancelled delay stays cancelled";
        // Still over the same control: nothing new.
        TOOLTIPtrack(qpoint{16, 16}, &first, false, 0);
        EXPECT_FALSE(TOOLTIP().delayPending) << c.what;
        // Over the next control it starts again.
        TOOLTIPtrack(qpoint{40, 15}, &second, false, 0);
        EXPECT_TRUE(TOOLTIP().delayPending || tipShown()) << c.what;
    }
}

TEST_F(TipWindow, APressOnTheTipEndsItAndReachesTheWindowUnderIt)
{
    os::CreateInfo ci;
    ci.className = "ZvTipTestBehind";
    ci.style = os::ws::popup;
    ci.x = 0, ci.y = 0, ci.width = 300, ci.height = 200;
    behind = os::winCreate(ci);
    os::winShow(behind, os::show::showNA);
    pump();
    os::cursorSetPos(os::Point{15, 15});
    TOOLTIPtrack(qpoint{15, 15}, &first, false, 0);
    wait(TOOLTIPdelayMs + 50);
    ASSERT_TRUE(tipShown());
    os::inputClick(os::Point{20, 40});  // inside the tip, which lies over the window
    pump();
    EXPECT_EQ(TOOLTIP().state, TOOLTIPidle);
    ASSERT_FALSE(pressed.empty());
    EXPECT_EQ(pressed.front().first, uint32_t(os::msg::lButtonDown));
    EXPECT_EQ(pressed.front().second & 0xFFFF, 20);
    EXPECT_EQ((pressed.front().second >> 16) & 0xFFFF, 40);
}

TEST_F(TipWindow, AWindowBarEntryShowsItsWholeTitleAboveABottomBar)
{
    const std::string title = "Customers";
    os::cursorSetPos(os::Point{30, 590});
    TOOLTIPbarMove(0, os::Point{30, 590}, &title, os::Rect{20, 585, 170, 597}, os::Point{20, 583}, TOOLTIPabove);
    wait(TOOLTIPdelayMs + 50);
    ASSERT_TRUE(tipShown());
    os::Rect r;
    os::winRect(TOOLTIP().tipWindow, r);
    EXPECT_EQ(r.bottom, 583) << "it ends at the anchor";
    EXPECT_EQ(TOOLTIPtext(), title);
    // Off the entry: it goes.
    TOOLTIPbarMove(0, os::Point{300, 590}, nullptr, os::Rect{}, os::Point{}, 0);
    EXPECT_EQ(TOOLTIP().state, TOOLTIPidle);
}

TEST_F(TipWindow, TheTipIsPaintedOnTheInfoColoursWithLightAndDarkEdges)
{
    os::cursorSetPos(os::Point{15, 15});
    TOOLTIPtrack(qpoint{15, 15}, &first, false, 0);
    wait(TOOLTIPdelayMs + 50);
    ASSERT_TRUE(tipShown());
    os::winUpdate(TOOLTIP().tipWindow);
    os::SurfaceRef pixels = os::displayWindowSurface(TOOLTIP().tipWindow);
    ASSERT_TRUE(pixels);
    auto colour = [](uint16_t n) { return os::toPixel(GDIgetRealColor(GDIcolourNumber(n)) & 0xFFFFFF); };
    int32_t w = pixels->width(), h = pixels->height();
    EXPECT_EQ(pixels->get(1, 1), colour(24)) << "background inside the edges";
    EXPECT_EQ(pixels->get(w / 2, 0), colour(51)) << "top edge";
    EXPECT_EQ(pixels->get(0, h / 2), colour(51)) << "left edge";
    EXPECT_EQ(pixels->get(w / 2, h - 1), colour(21)) << "bottom edge";
    EXPECT_EQ(pixels->get(w - 1, h / 2), colour(21)) << "right edge";
    bool text = false;
    for (int32_t x = 2; x < w - 2 && !text; ++x)
        for (int32_t y = 1; y < h - 1 && !text; ++y)
            text = pixels->get(x, y) == colour(23);
    EXPECT_TRUE(text) << "the text is drawn in the info text colour";
}

}  // namespace
}  // namespace tooltest
