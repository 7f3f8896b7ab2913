// Input: mouse routing, activation, double clicks, capture, keys and key
// state, focus.
#include "os/display.h"
#include "wm_fixture.h"

using namespace os;
using wmtest::WmTest;

namespace {

// The helpers read the journal of delivered messages that the fixture keeps, so a test clears it
// just before the input it wants to judge.
class InputTest : public WmTest {
protected:
    // Input messages the window got (dispatching everything first).
    static std::vector<wmtest::Rec> inputOf(Win w)
    {
        pump();
        std::vector<wmtest::Rec> out;
        // Three id ranges count as input: client mouse, keys and non-client mouse. Messages sent
        // alongside a click, such as setCursor and mouseActivate, lie outside them, so the exact
        // lists in the tests do not contain them.
        for (const auto& r : records())
            if (r.win == w && ((r.id >= msg::mouseFirst && r.id <= msg::mouseLast) ||
                               (r.id >= msg::keyFirst && r.id <= msg::keyLast) ||
                               (r.id >= msg::ncMouseMove && r.id <= msg::ncMButtonDblClk)))
                out.push_back(r);
        return out;
    }
    static std::vector<uint32_t> idsOf(const std::vector<wmtest::Rec>& v)
    {
        std::vector<uint32_t> out;
        for (const auto& r : v)
            out.push_back(r.id);
        return out;
    }
};

TEST_F(InputTest, ClickOnAChildOfAnInactiveWindowActivatesItAndArrivesInClientCoordinates)
{
    // It lies to the right of the window under test, so the click cannot land on it. It is there
    // to be the active window that loses its place.
    Win other = top(Rect{300, 0, 400, 100});
    Win w = top(Rect{0, 0, 200, 200});
    Win c = child(w, Rect{20, 30, 120, 130});
    activeSet(other);
    pump();
    clearJournal();
    inputClick(Point{25, 40});
    auto in = inputOf(c);
    ASSERT_EQ(idsOf(in), (std::vector<uint32_t>{msg::mouseMove, msg::lButtonDown, msg::lButtonUp}));
    // The child's corner is at (20, 30) on the screen, so the click at (25, 40) arrives as (5,
    // 10).
    EXPECT_EQ(in[1].lp, makeLong(5, 10));
    // The word parameter tells which buttons are down after the event: the left one at the press,
    // none at the release.
    EXPECT_EQ(in[1].wp, mk::lButton);
    EXPECT_EQ(in[2].wp, 0u);
    // Before the press: the cursor and activation questions, asked of the child.
    EXPECT_EQ(ids(c, {msg::setCursor, msg::mouseActivate, msg::lButtonDown}),
              (std::vector<uint32_t>{msg::setCursor, msg::setCursor, msg::mouseActivate, msg::lButtonDown}));
    // The child is asked, but wp names the top-level window that would become active. The low half
    // of lp is the hit code, the high half the message that raised the question.
    auto ma = recsOf(c, msg::mouseActivate);
    EXPECT_EQ(ma[0].wp, w);
    EXPECT_EQ(ma[0].lp, makeLong(hit::client, msg::lButtonDown));
    EXPECT_EQ(activeGet(), w);
    EXPECT_EQ(ids(other, {msg::activate}), (std::vector<uint32_t>{msg::activate}));
    // The long parameter names the window on the other side of the change, here the one that was
    // active before.
    EXPECT_EQ(recsOf(w, msg::activate).back().lp, intptr_t(other));
    // Activation gives the focus to the top-level window, not to the child that was clicked. A
    // child that wants the keyboard has to call focusSet itself.
    EXPECT_EQ(focusGet(), w);
    EXPECT_EQ(cursorShape(), 1234);  // the class cursor
}

TEST_F(InputTest, MouseActivateAnswerCanEatTheClick)
{
    Win w = top(Rect{0, 0, 100, 100});
    // A value returned from the hook is the window's answer; nullopt leaves the message to its
    // usual handling.
    setHook([&](Win x, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (x == w && id == msg::mouseActivate)
            return ma::noActivateAndEat;
        return std::nullopt;
    });
    // Starting with no active window makes the last check meaningful: a zero there shows that the
    // click activated nothing.
    activeSet(0);
    pump();
    clearJournal();
    inputClick(Point{10, 10});
    // Just the press is eaten. The release still comes, so a window can get a button-up without
    // the button-down before it.
    EXPECT_EQ(idsOf(inputOf(w)), (std::vector<uint32_t>{msg::mouseMove, msg::lButtonUp}));
    EXPECT_EQ(activeGet(), 0u);
}

TEST_F(InputTest, SecondClickInTimeAndPlaceIsADoubleClickWhenTheClassAsks)
{
    // The wait and dx lie between the first and the second click; second is the message expected
    // for the second press. A wait of 501 or a shift of 3 is already too much, while a shift of 2
    // still counts.
    struct Case {
        const char* cls;
        uint32_t wait;
        int dx;
        uint32_t second;
    } cases[] = {
        {"TestWin", 100, 0, msg::lButtonDblClk}, {"TestWin", 100, 2, msg::lButtonDblClk},
        {"TestWin", 501, 0, msg::lButtonDown},   {"TestWin", 100, 3, msg::lButtonDown},
        {"TestPlain", 100, 0, msg::lButtonDown},
    };
    for (const Case& c : cases) {
        // A new window for each case keeps presses of the earlier cases out of the list. The clock
        // is not moved between cases, yet the first press here must be a plain one.
        Win w = make(0, ws::popup | ws::visible, Rect{0, 0, 100, 100}, 0, c.cls);
        pump();
        clearJournal();
        inputClick(Point{10, 10});
        clockAdvance(c.wait);
        inputClick(Point{10 + c.dx, 10});
        inputClick(Point{10 + c.dx, 10});  // a third click starts over
        std::vector<uint32_t> presses;
        for (const auto& r : inputOf(w))
            if (r.id != msg::mouseMove && r.id != msg::lButtonUp)
                presses.push_back(r.id);
        // A double click uses up its pair, so the press after it is plain. Where the second press
        // came too late or too far off, it opens a new pair, and the third, at the same spot with
        // no wait, completes it.
        uint32_t third = c.second == msg::lButtonDblClk ? msg::lButtonDown : msg::lButtonDblClk;
        if (c.wait > 500 || c.dx > 2)
            third = msg::lButtonDblClk;
        // This class does not ask for double clicks, so it gets three plain presses although time
        // and place would fit.
        if (std::string(c.cls) == "TestPlain")
            third = msg::lButtonDown;
        EXPECT_EQ(presses, (std::vector<uint32_t>{msg::lButtonDown, c.second, third})) << c.cls << " " << c.wait;
        winDestroy(w);
        pump();
    }
}

TEST_F(InputTest, CaptureTakesAllMouseInputUntilReleased)
{
    Win w = top(Rect{0, 0, 200, 200});
    Win a = child(w, Rect{10, 10, 50, 50});
    Win b = child(w, Rect{100, 100, 150, 150});
    pump();
    // The return value is the window that held the capture before, and zero means there was none.
    EXPECT_EQ(captureSet(a), 0u);
    clearJournal();
    // The point lies over b and outside a, so position alone would send the move to b.
    inputMouseMove(Point{120, 120});
    auto in = inputOf(a);
    ASSERT_EQ(idsOf(in), (std::vector<uint32_t>{msg::mouseMove}));
    // Coordinates stay relative to the capturing window even outside it: 120 less its corner at 10
    // gives 110.
    EXPECT_EQ(in[0].lp, makeLong(110, 110));
    EXPECT_TRUE(inputOf(b).empty());
    EXPECT_TRUE(ids(a, {msg::setCursor}).empty());

    // Taking the capture from another window tells the loser, with the new holder in lp. A plain
    // release tells the holder as well.
    EXPECT_EQ(captureSet(b), a);
    auto cc = recsOf(a, msg::captureChanged);
    ASSERT_EQ(cc.size(), 1u);
    EXPECT_EQ(cc[0].lp, intptr_t(b));
    captureRelease();
    EXPECT_EQ(recsOf(b, msg::captureChanged).size(), 1u);
    EXPECT_EQ(captureGet(), 0u);
    clearJournal();
    // With the capture gone the position decides again, and (20, 20) lies in a.
    inputMouseMove(Point{20, 20});
    EXPECT_EQ(idsOf(inputOf(a)), (std::vector<uint32_t>{msg::mouseMove}));
    winDestroy(a);
}

TEST_F(InputTest, DisabledWindowsTakeNoClicksButDisabledChildrenPassThemToTheParent)
{
    Win w = top(Rect{0, 0, 200, 200});
    Win c = child(w, Rect{10, 10, 50, 50});
    // The search for the window under the mouse passes over a disabled child, so its parent gets
    // the whole click, the move included.
    winEnable(c, false);
    pump();
    clearJournal();
    inputClick(Point{20, 20});
    EXPECT_TRUE(inputOf(c).empty());
    EXPECT_EQ(idsOf(inputOf(w)), (std::vector<uint32_t>{msg::mouseMove, msg::lButtonDown, msg::lButtonUp}));
    winEnable(w, false);
    clearJournal();
    // This point is outside the child and hits the top-level window itself. Being disabled, it
    // gets not even the move.
    inputClick(Point{100, 100});
    EXPECT_TRUE(inputOf(w).empty());
}

// A disabled window with a box it owns in front of it (a modal box's owner) is never made active:
// a press on it, a request to activate it or to focus one of its children goes to the box, which
// keeps the keyboard. Once enabled again it is activated as before.
TEST_F(InputTest, ActivatingAWindowBeneathItsModalBoxActivatesTheBox)
{
    Win owner = top(Rect{0, 0, 400, 300});
    Win field = child(owner, Rect{10, 10, 60, 30});
    Win other = top(Rect{500, 0, 600, 100});
    // The box covers 100 to 250 across and 100 to 180 down, so the presses at (300, 250) and (20,
    // 20) miss it and fall on the owner and on the field.
    Win box = make(owner, ws::popup | ws::visible, Rect{100, 100, 250, 180});
    focusSet(box);
    winEnable(owner, false);
    pump();
    const struct {
        const char* what;
        std::function<void()> act;
    } attempts[] = {
        {"a press on it", [] { inputClick(Point{300, 250}); }},
        {"a press on its child", [] { inputClick(Point{20, 20}); }},
        {"activating it", [&] { activeSet(owner); }},
        {"focusing its child", [&] { focusSet(field); }},
    };
    for (const auto& a : attempts) {
        // Each attempt starts with an unrelated window active. Otherwise the box could still be
        // active from the round before and the check would prove nothing.
        activeSet(other);
        pump();
        a.act();
        pump();
        EXPECT_EQ(activeGet(), box) << a.what;
        EXPECT_NE(focusGet(), field) << a.what;
        // The first sibling is the frontmost one, so the box must also have been raised above the
        // window activated just before.
        EXPECT_EQ(winRelated(box, rel::first), box) << a.what << ": the box is not in front";
    }
    // The journal is not cleared in this test, so these two checks cover all the attempts at once.
    EXPECT_TRUE(inputOf(owner).empty());
    EXPECT_TRUE(inputOf(field).empty());
    // A disabled window that owns nothing shown is activated as asked.
    winShow(box, show::hide);
    activeSet(owner);
    EXPECT_EQ(activeGet(), owner);
    winEnable(owner, true);
    winShow(box, show::show);
    // The box is shown again, yet the focus goes to the field: what diverts activation is the
    // owner being disabled, not the box being visible.
    focusSet(field);
    EXPECT_EQ(activeGet(), owner);
    EXPECT_EQ(focusGet(), field);
}

TEST_F(InputTest, NonClientPressCarriesHitCodeAndScreenPoint)
{
    Win p = top(Rect{0, 0, 300, 300});
    // The caption makes the top strip of this child non-client area. The window starts at 50, so
    // the point (100, 60) is ten pixels down, inside the strip.
    Win w = make(p, ws::child | ws::visible | ws::caption | ws::sysMenu, Rect{50, 50, 250, 200});
    pump();
    clearJournal();
    setHook([&](Win x, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (x == w && id == msg::ncLButtonDown)
            return 0;  // no move loop in this test
        return std::nullopt;
    });
    inputMouseMove(Point{100, 60});
    inputMouseButton(button::left, true);
    auto in = inputOf(w);
    ASSERT_EQ(idsOf(in), (std::vector<uint32_t>{msg::ncMouseMove, msg::ncLButtonDown}));
    EXPECT_EQ(intptr_t(in[1].wp), hit::caption);
    // Non-client messages carry the screen point as it is; client coordinates would have been
    // reduced by the window's corner.
    EXPECT_EQ(in[1].lp, makeLong(100, 60));
    // Lets the button go, so that it is not still held when the test ends.
    inputMouseButton(button::left, false);
}

TEST_F(InputTest, KeysGoToTheFocusAndKeyStateMovesWhenTheyAreTaken)
{
    Win w = top(Rect{0, 0, 100, 100});
    Win c = child(w, Rect{0, 0, 10, 10});
    focusSet(c);
    pump();
    clearJournal();
    inputKey('K', true);
    // The asynchronous state follows the device at once. The other one follows the messages this
    // thread has taken, so the two differ until the key message is removed from the queue.
    EXPECT_TRUE(keyAsyncState('K') & 0x8000);
    EXPECT_FALSE(keyState('K') & 0x8000);  // not taken yet
    Msg m;
    ASSERT_TRUE(msgPeek(m, 0, msg::keyFirst, msg::keyLast));
    EXPECT_EQ(m.win, c);
    EXPECT_EQ(m.id, msg::keyDown);
    // The mask keeps the repeat count in the low 16 bits and the two top bits: bit 30 says the key
    // was down before, bit 31 that it is going up.
    EXPECT_EQ(uint32_t(m.lp) & 0xC000FFFF, 1u);  // one stroke, was up, going down
    EXPECT_TRUE(keyState('K') & 0x8000);
    EXPECT_EQ(keyState('K') & 1, 1);  // toggled
    inputKey('K', true);              // auto-repeat
    inputKey('K', false);
    ASSERT_TRUE(msgPeek(m));
    EXPECT_EQ(uint32_t(m.lp) >> 30, 1u);  // was down
    ASSERT_TRUE(msgPeek(m));
    EXPECT_EQ(m.id, msg::keyUp);
    // Both top bits are set at a release: the key was down and is now going up.
    EXPECT_EQ(uint32_t(m.lp) >> 30, 3u);
    EXPECT_FALSE(keyState('K') & 0x8000);

    // While Alt is held, keys arrive as system keys. That includes the press and the release of
    // Alt itself.
    inputKey(vk::alt, true);
    inputKey('F', true);
    inputKey('F', false);
    inputKey(vk::alt, false);
    std::vector<uint32_t> got;
    while (msgPeek(m, 0, msg::keyFirst, msg::keyLast))
        got.push_back(m.id);
    EXPECT_EQ(got, (std::vector<uint32_t>{msg::sysKeyDown, msg::sysKeyDown, msg::sysKeyUp, msg::sysKeyUp}));

    // Dropping the focus leaves the window active, so the key still has somewhere to go, though as
    // a system key without Alt being held.
    focusSet(0);
    inputKey('Q', true);
    ASSERT_TRUE(msgPeek(m, 0, msg::keyFirst, msg::keyLast));
    EXPECT_EQ(m.win, w);  // no focus: the active window gets system keys
    EXPECT_EQ(m.id, msg::sysKeyDown);
    inputKey('Q', false);
}

// Modifiers held through another program's keyboard or a grab: the display server tells them
// with the click, and the click's own message and the key state must show them.
TEST_F(InputTest, ModifiersToldWithAClickCountWithoutKeyMessages)
{
    Win w = top(Rect{0, 0, 100, 100});
    focusSet(w);
    pump();
    inputKey(vk::rShift, true);  // the right Shift was seen going down
    Msg m;
    // Taking the messages lets the key state catch up, so Shift counts as down there too before
    // the first case.
    while (msgPeek(m)) {}
    struct Case {
        bool shift, control, alt;
    } cases[] = {{true, false, false}, {false, true, true}, {true, true, false}, {false, false, false}};
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift << c.control << c.alt);
        clearJournal();
        inputModifiers(c.shift, c.control, c.alt);
        // The device state changes with the call itself, before a click or a message is handled.
        EXPECT_EQ(bool(keyAsyncState(vk::shift) & 0x8000), c.shift);
        EXPECT_EQ(bool(keyAsyncState(vk::alt) & 0x8000), c.alt);
        inputClick(Point{x, 10});  // apart: not a double click
        x += 20;
        auto in = inputOf(w);
        // The list would also show key messages, so this proves that the changed modifiers made
        // none.
        ASSERT_EQ(idsOf(in), (std::vector<uint32_t>{msg::mouseMove, msg::lButtonDown, msg::lButtonUp}));
        // Shift and Control have bits in the mouse word and Alt has none. With Control and Alt
        // held the press therefore carries just the left button and Control.
        EXPECT_EQ(in[1].wp, mk::lButton | (c.shift ? mk::shift : 0) | (c.control ? mk::control : 0));
        // These are read after inputOf has dispatched the click, since the key state changes with
        // messages taken.
        EXPECT_EQ(bool(keyState(vk::shift) & 0x8000), c.shift);
        EXPECT_EQ(bool(keyState(vk::control) & 0x8000), c.control);
        EXPECT_EQ(bool(keyState(vk::alt) & 0x8000), c.alt);
        // Let go, neither side of the key stays down.
        if (!c.shift) {
            EXPECT_FALSE(keyState(vk::rShift) & 0x8000);
            EXPECT_FALSE(keyAsyncState(vk::rShift) & 0x8000);
        }
    }
}

TEST_F(InputTest, InjectedKeysCarryTheScanCodesOfAPlainKeyboard)
{
    Win w = top(Rect{0, 0, 100, 100});
    focusSet(w);
    pump();
    // Bits 16 to 23 hold the scan code and bit 24 marks an extended key. The up arrow and the 8 of
    // the number pad share code 0x48, and only that bit, the 0x100 in 0x148, tells them apart.
    struct Case {
        int vk;
        uint32_t lp;  // bits 16 to 24 of the key-down message
    } cases[] = {
        {'A', 0x1E << 16},
        {vk::shift, 0x2A << 16},
        {vk::rShift, 0x36 << 16},
        {vk::up, 0x148 << 16},
        {vk::numpad0 + 8, 0x48 << 16},
        {vk::f12, 0x58 << 16},
        {0xE8, 0},  // no such key
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.vk);
        inputKey(k.vk, true);
        inputKey(k.vk, false);
        Msg m;
        // The key-down is the first in the queue; drain below removes the key-up so that it does
        // not meet the next case.
        ASSERT_TRUE(msgPeek(m, 0, msg::keyFirst, msg::keyLast));
        EXPECT_EQ(uint32_t(m.lp) & 0x01FF0000, k.lp);
        drain();
        // The right Shift is left out because its code maps back to the plain Shift, and a key
        // without a code has nothing to map back.
        if (k.lp && k.vk != vk::rShift) {
            EXPECT_EQ(keyFromScanCode(keyScanCode(k.vk)), k.vk);
        }
    }
    EXPECT_EQ(keyFromScanCode(0x36), vk::shift);  // messages carry the plain Shift
}

TEST_F(InputTest, KeysAfterAClickGoWhereTheClickPutTheFocus)
{
    Win w = top(Rect{0, 0, 100, 100});
    Win a = child(w, Rect{0, 0, 50, 50}), b = child(w, Rect{50, 0, 100, 50});
    focusSet(a);
    // Stands for a control that takes the focus when pressed, which happens only once the press is
    // dispatched.
    setHook([&](Win x, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (x == b && id == msg::lButtonDown)
            focusSet(b);
        return std::nullopt;
    });
    pump();
    clearJournal();
    inputClick(Point{60, 10});
    // The key is put in while the click is still undispatched and the focus is still on a. It must
    // reach b, so its target has to be chosen when the key is taken, not when it is typed.
    inputKeyPress('Z');
    EXPECT_EQ(idsOf(inputOf(b)),
              (std::vector<uint32_t>{msg::mouseMove, msg::lButtonDown, msg::lButtonUp, msg::keyDown, msg::keyUp}));
    EXPECT_TRUE(inputOf(a).empty());
}

TEST_F(InputTest, FocusChangesTellBothWindowsAndActivateTheTarget)
{
    Win w1 = top(Rect{0, 0, 100, 100});
    Win a = child(w1, Rect{0, 0, 10, 10});
    Win w2 = top(Rect{200, 0, 300, 100});
    Win b = child(w2, Rect{0, 0, 10, 10});
    focusSet(a);
    pump();
    clearJournal();
    EXPECT_EQ(focusSet(b), a);
    EXPECT_EQ(activeGet(), w2);
    auto kill = recsOf(a, msg::killFocus), set = recsOf(b, msg::setFocus);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].wp, w2);  // activation gave w2 the focus first
    // The window losing its place is told about its frame first and about the activation second.
    EXPECT_EQ(ids(w1, {msg::ncActivate, msg::activate}), (std::vector<uint32_t>{msg::ncActivate, msg::activate}));
    EXPECT_EQ(recsOf(w1, msg::activate)[0].wp & 0xFFFF, wa::inactive);
    EXPECT_EQ(focusSet(999), 0u);  // no such window: nothing changes
    EXPECT_EQ(focusGet(), b);
    // Destroying the focused window leaves the focus empty; it does not pass to the parent.
    winDestroy(b);
    EXPECT_EQ(focusGet(), 0u);
}

TEST_F(InputTest, WheelGoesToTheFocusAndUpToParents)
{
    Win w = top(Rect{0, 0, 100, 100});
    Win c = child(w, Rect{0, 0, 10, 10});
    focusSet(c);
    pump();
    clearJournal();
    // The mouse is outside the small child, so the wheel message reaching it shows that the focus
    // decides and not the position.
    inputMouseMove(Point{50, 50});
    inputMouseWheel(-120);
    pump();
    auto wc = recsOf(c, msg::mouseWheel), ww = recsOf(w, msg::mouseWheel);
    ASSERT_EQ(wc.size(), 1u);
    // The turn is a signed number in the high word: -120 is stored as 0xFF88, and without the cast
    // it would read as 65416.
    EXPECT_EQ(int16_t(hiWord(wc[0].wp)), -120);
    EXPECT_EQ(wc[0].lp, makeLong(50, 50));
    EXPECT_EQ(ww.size(), 1u);  // the default handling passes it on
}

TEST_F(InputTest, SwappedButtonsTurnThePhysicalLeftIntoTheRightButton)
{
    Win w = top(Rect{0, 0, 100, 100});
    pump();
    inputSwapButtons(true);
    clearJournal();
    inputMouseMove(Point{5, 5});
    inputMouseButton(button::left, true);
    EXPECT_TRUE(keyAsyncState(vk::lButton) & 0x8000);  // the device state stays physical
    EXPECT_TRUE(keyMouseState() & mk::rButton);
    inputMouseButton(button::left, false);
    // The swap is undone before the messages are dispatched, yet they name the right button. The
    // buttons are exchanged when the input comes in.
    inputSwapButtons(false);
    EXPECT_EQ(idsOf(inputOf(w)), (std::vector<uint32_t>{msg::mouseMove, msg::rButtonDown, msg::rButtonUp}));
    EXPECT_EQ(sysMetric(sm::swapButton), 0);
}

TEST_F(InputTest, ProgramLosingAndRegainingTheUserTellsItsWindows)
{
    Win w = top(Rect{0, 0, 100, 100});
    pump();
    ASSERT_EQ(activeGet(), w);
    clearJournal();
    appActivate(false);
    EXPECT_FALSE(appIsActive());
    EXPECT_EQ(activeGet(), 0u);
    EXPECT_EQ(focusGet(), 0u);
    EXPECT_EQ(recsOf(w, msg::activateApp).back().wp, 0u);
    appActivate(true);
    // The window that was active when the program lost the user gets both its activation and the
    // focus back.
    EXPECT_EQ(activeGet(), w);
    EXPECT_EQ(focusGet(), w);
    EXPECT_EQ(recsOf(w, msg::activateApp).back().wp, 1u);
}

}  // namespace
