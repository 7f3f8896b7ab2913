// Layer windows: creation, geometry, values, parents and message routing.
#include "platform/wnd.h"

#include <gtest/gtest.h>

#include "platform/tests/wnd_fixture.h"

using wndtest::Recorder;
using wndtest::Wnd;

// Makes layer windows under the fixture's host at (100, 50), then reads back their geometry and
// values or sends them messages. Layer rectangles are inclusive, so {10, 10, 19, 29} is 10 wide
// and 20 high and covers (110, 60) to (119, 79) on the screen. A Recorder notes a message before
// its hook may answer it, so a count of zero means that the layer kept the message from the
// object. Some tests also use WND_state and WND_record to set up or check bookkeeping that the
// calls themselves do not show.
TEST_F(Wnd, CreationGeometry)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{10, 10, 19, 29});
    ASSERT_NE(w, 0u);
    qrect r;
    WNDgetClientRect(w, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 9);
    EXPECT_EQ(r.bottom, 19);
    WNDgetWindowRect(w, &r);  // screen: the host lies at (100, 50)
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 119);
    EXPECT_EQ(r.bottom, 79);
    EXPECT_EQ(WNDgetWindowLong(w, -21), 16u);
    EXPECT_TRUE(WNDgetWindowLong(w, -20) & WNDflagCreated);
    EXPECT_EQ(WNDgetProcInst(w), &obj);
    EXPECT_TRUE(WNDisWindowVisible(w));
    EXPECT_EQ(obj.count(os::msg::create), 1);
}

TEST_F(Wnd, ControlIdsCountUpAndWrapToOne)
{
    Recorder& obj = newObj();
    // Starts the shared counter two steps below the 16-bit limit, so three creations cross it:
    // 65534, 65535, then 1. Id 0 is skipped.
    WND_state().nextId = 65534;
    os::Win a = make(host, &obj, qrect{0, 0, 4, 4});
    os::Win b = make(host, &obj, qrect{0, 0, 4, 4});
    os::Win c = make(host, &obj, qrect{0, 0, 4, 4});
    EXPECT_EQ(os::winGetLong(a, os::wl::id), 65534);
    EXPECT_EQ(os::winGetLong(b, os::wl::id), 65535);
    EXPECT_EQ(os::winGetLong(c, os::wl::id), 1);
}

TEST_F(Wnd, MoveAndMap)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 9, 9});
    // The size is given as width and height: x 5 and width 20 under the host at 100 give 105 to
    // 124, and y 6 with height 10 ends at 50 + 6 + 10 - 1 = 65.
    EXPECT_TRUE(WNDmoveWindow(w, 5, 6, 20, 10, 1));
    qrect r;
    WNDgetWindowRect(w, &r);
    EXPECT_EQ(r.left, 105);
    EXPECT_EQ(r.right, 124);
    EXPECT_EQ(r.bottom, 65);
    EXPECT_TRUE(WNDsetWindowPos(w, 0, 1, 2, 3, 4, 0x4));
    qpoint p{0, 0};
    WNDmapWindowPoint(w, 1, &p);  // 1: the main window
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    // The window now lies at (1, 2) in the host, so the left edge maps to 100 + 1 + 0 = 101 and
    // the bottom to 50 + 2 + 3 = 55.
    qrect q{0, 0, 2, 3};
    WNDmapWindowRect(w, 0, &q);  // 0: the screen
    EXPECT_EQ(q.left, 101);
    EXPECT_EQ(q.bottom, 55);
}

TEST_F(Wnd, FlagsNeverShowComponentBits)
{
    Recorder& obj = newObj();
    os::Win plain = make(host, &obj, qrect{0, 0, 9, 9});
    WND_record(plain)->flags |= 0x0040;  // the window has a component of kind 64
    EXPECT_EQ(WNDgetWindowLong(plain, -20) & 0xFFF0, 0u);
    // The new value leaves out the created bit, yet the bit is still there when read back, because
    // the layer keeps it whatever the caller passes.
    uint32_t old = WNDsetWindowLong(plain, -20, WNDflagInvalidateOnSize | 0x5);
    EXPECT_TRUE(old & WNDflagCreated);
    EXPECT_EQ(WNDgetWindowLong(plain, -20) & 0xF, 0x5u);         // a plain window takes float bits
    EXPECT_TRUE(WNDgetWindowLong(plain, -20) & WNDflagCreated);  // callers cannot clear it

    qrect r{0, 0, 9, 9};
    // The flags argument carries two things here: 0x8000 is the component kind, read back through
    // -21, and 0x3 are the float bits.
    os::Win pane = WNDcreateChildWindow(host, os::ws::child, 0x8000 | 0x3, &obj, &r, nullptr);
    EXPECT_EQ(WNDgetWindowLong(pane, -21), 0x8000u);
    // One call, two outcomes: the float bits 0xC are dropped and 0x3 stays, while the all-messages
    // flag is taken. The old value comes back as 0 for a component.
    EXPECT_EQ(WNDsetWindowLong(pane, -20, 0xC | WNDflagAllMessages), 0u);
    EXPECT_EQ(WNDgetWindowLong(pane, -20) & 0xF, 0x3u);  // a component keeps its float bits
    EXPECT_TRUE(WNDgetWindowLong(pane, -20) & WNDflagAllMessages);
}

TEST_F(Wnd, TransparencyFollowsTheFlagsAndTheParentCounts)
{
    Recorder& a = newObj();
    Recorder& b = newObj();
    os::Win parent = make(host, &a, qrect{0, 0, 49, 49});
    os::Win child = make(parent, &b, qrect{0, 0, 9, 9});
    // Changing the flag has to update the system's extended style and the parent's count together.
    // A count that drifts would misstate whether the parent has transparent children.
    WNDsetWindowLong(child, -20, WNDflagTransparent);
    EXPECT_TRUE(os::winExStyle(child) & os::wsx::transparent);
    EXPECT_EQ(WND_record(parent)->transparentChildren, 1);
    WNDsetWindowLong(child, -20, 0);
    EXPECT_FALSE(os::winExStyle(child) & os::wsx::transparent);
    EXPECT_EQ(WND_record(parent)->transparentChildren, 0);
}

TEST_F(Wnd, BackgroundValuesAndInvalidation)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 9, 9});
    // Clears what creation left to be painted, so that an update box found later can only come
    // from the call under test.
    validateAll(host);
    EXPECT_EQ(WNDsetWindowLong(w, -22, 7), 0u);
    EXPECT_FALSE(updateBox(w).empty());
    validateAll(host);
    EXPECT_EQ(WNDsetWindowLong(w, -22, 7), 7u);  // unchanged: no invalidation
    EXPECT_TRUE(updateBox(w).empty());
    // -25 writes the same value as -22, hence the old 7 here and the 9 read through -22 below. It
    // differs in leaving the window valid.
    EXPECT_EQ(WNDsetWindowLong(w, -25, 9), 7u);  // never invalidates
    EXPECT_TRUE(updateBox(w).empty());
    EXPECT_EQ(WNDgetWindowLong(w, -22), 9u);
    EXPECT_EQ(WNDgetWindowLong(w, -25), 0u);
    EXPECT_EQ(WNDsetWindowLong(w, -28, 0x123), 0u);
    EXPECT_EQ(WNDgetWindowLong(w, -28), 0u);  // written, never read back
    // The stored value shows only as the result of the next write: reading -28 gives 0, but this
    // write returns the 0x123 set before.
    EXPECT_EQ(WNDsetWindowLong(w, -28, 0x456), 0x123u);
    EXPECT_EQ(WNDsetWindowLong(w, -36, 1), 0u);
    EXPECT_EQ(WNDgetWindowLong(w, -36), 1u);
    EXPECT_EQ(WNDgetWindowLong(w, -99), 0u);
    EXPECT_EQ(WNDgetWindowLong(host, -22), 0u);  // not a layer window
}

TEST_F(Wnd, SetParent)
{
    Recorder& obj = newObj();
    os::Win p1 = make(host, &obj, qrect{0, 0, 49, 49});
    os::Win p2 = make(host, &obj, qrect{50, 0, 99, 49});
    // Transparent from its creation, so the parent's count must already be 1 without any later
    // flag change.
    os::Win w = make(p1, &obj, qrect{0, 0, 9, 9}, WNDflagTransparent);
    EXPECT_EQ(WND_record(p1)->transparentChildren, 1);
    EXPECT_EQ(WNDsetParent(w, p1), 0u);  // the same parent: nothing
    EXPECT_EQ(WNDgetParent(w), p1);
    // A real move returns the old parent and takes the transparent count along: p1 drops to 0 and
    // p2 rises to 1.
    EXPECT_EQ(WNDsetParent(w, p2), p1);
    EXPECT_EQ(WNDgetParent(w), p2);
    EXPECT_EQ(WND_record(p1)->transparentChildren, 0);
    EXPECT_EQ(WND_record(p2)->transparentChildren, 1);
    EXPECT_EQ(WNDgetParent(p1), 0u);  // the host is no layer window
}

TEST_F(Wnd, EnumerationAndRelations)
{
    Recorder& obj = newObj();
    os::Win p = make(host, &obj, qrect{0, 0, 49, 49});
    // The callback would stop at once, but with no child it never runs, and an enumeration that
    // nobody stopped counts as complete.
    EXPECT_TRUE(WNDenumChildWindows(
        p, [](os::Win, uint32_t) -> uint8_t { return 0; }, 0));  // no child
    os::Win a = make(p, &obj, qrect{0, 0, 9, 9});
    make(a, &obj, qrect{0, 0, 4, 4});
    make(p, &obj, qrect{10, 0, 19, 9});
    // Static, so that the callbacks can use it without a capture; a lambda that captures cannot
    // turn into a plain function pointer.
    static int seen;
    seen = 0;
    EXPECT_TRUE(WNDenumChildWindows(
        p,
        [](os::Win, uint32_t v) -> uint8_t {
            seen += int(v);
            return 1;
        },
        2));
    // The value 2 is handed to the callback for each window: two children and one grandchild give
    // 3 * 2 = 6.
    EXPECT_EQ(seen, 6);  // all three descendants
    seen = 0;
    // Answers 1 for the first window and 0 for the second, which ends the walk with one descendant
    // unvisited and makes the result false.
    EXPECT_FALSE(WNDenumChildWindows(
        p, [](os::Win, uint32_t) -> uint8_t { return ++seen < 2; }, 0));
    EXPECT_EQ(seen, 2);
    EXPECT_NE(WNDgetWindow(p, os::rel::child), 0u);
}

TEST_F(Wnd, WindowFromPoint)
{
    Recorder& plain = newObj();
    Recorder& component = newObj();
    // The two layer windows are created alike apart from their place; the object's kind is what
    // makes their foreign children resolve differently below.
    component.kind = 1052;
    os::Win w = make(host, &plain, qrect{0, 0, 19, 19});
    os::Win field = make(host, &component, qrect{30, 0, 49, 19});
    os::CreateInfo ci;
    ci.className = "ZvTestHost";
    ci.style = os::ws::child | os::ws::visible;
    ci.width = ci.height = 10;
    ci.parent = w;
    os::Win foreignInPlain = os::winCreate(ci);
    ci.parent = field;
    os::Win foreignInField = os::winCreate(ci);
    ASSERT_TRUE(foreignInPlain && foreignInField);

    os::Win found = 0;
    int16_t hit = 0;
    // Screen point (115, 65) is (15, 15) in w, past the 10 by 10 foreign child in its corner.
    qpoint inW{115, 65};
    EXPECT_TRUE(WNDgetWindowFromPt(found, hit, &inW));
    EXPECT_EQ(found, w);
    EXPECT_EQ(hit, os::hit::client);
    // (2, 2) in w falls on the foreign child. A plain window does not answer for it, so the search
    // fails.
    qpoint onForeign{102, 52};
    EXPECT_FALSE(WNDgetWindowFromPt(found, hit, &onForeign));
    // (2, 2) in the field is also on a foreign child, but here the component is found in its
    // place.
    qpoint onComponent{132, 52};
    EXPECT_TRUE(WNDgetWindowFromPt(found, hit, &onComponent));
    EXPECT_EQ(found, field);
}

// ---- routing ----

TEST_F(Wnd, UserMessagesReachTheObjectEvenDuringCreation)
{
    Recorder& obj = newObj();
    intptr_t during = 0, low = 0;
    // The hook is entered again from inside the create message, since both sends go to the same
    // object. It gives no answer for create itself, so the default procedure still completes the
    // creation.
    obj.hook = [&](os::Win w, uint32_t m, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (m == os::msg::create) {
            during = WNDsendMessage(w, 0x401, 0, 0);
            low = WNDsendMessage(w, 0x400, 0, 0);
        }
        if (m == 0x401)
            return 41;
        if (m == 0x400)
            return 40;
        return std::nullopt;
    };
    os::Win w = make(host, &obj, qrect{0, 0, 9, 9});
    EXPECT_EQ(during, 41);
    EXPECT_EQ(low, 0);                             // not created yet: the default procedure
    EXPECT_EQ(WNDsendMessage(w, 0x400, 0, 0), 0);  // created, but no all-messages flag
    WNDsetWindowLong(w, -20, WNDflagAllMessages);
    EXPECT_EQ(WNDsendMessage(w, 0x400, 0, 0), 40);
}

TEST_F(Wnd, CharacterMessagesNeedTheAllMessagesFlag)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 9, 9});
    // The message is sent without error but stops at the layer, so the object does not even record
    // it.
    WNDsendMessage(w, os::msg::character, 'a', 0);
    EXPECT_EQ(obj.count(os::msg::character), 0);
    WNDsetWindowLong(w, -20, WNDflagAllMessages);
    WNDsendMessage(w, os::msg::character, 'a', 0);
    EXPECT_EQ(obj.count(os::msg::character), 1);
}

TEST_F(Wnd, KeyPreviewCanConsumeAChildsKey)
{
    Recorder& outer = newObj();
    Recorder& inner = newObj();
    os::Win parent = make(host, &outer, qrect{0, 0, 49, 49}, WNDflagKeyPreview);
    os::Win child = make(parent, &inner, qrect{0, 0, 9, 9});
    bool consume = true;
    outer.hook = [&](os::Win, uint32_t m, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        // An answer of 0 swallows the key and 1 lets it through. The 0 is a real answer, unlike
        // nullopt, which falls through to the recorder's defaults.
        if (m == WNDmChildKeyDown || m == WNDmChildKeyUp)
            return consume ? 0 : 1;
        return std::nullopt;
    };
    // The sender sees 1 for a consumed key, not the 0 that the previewing parent returned.
    EXPECT_EQ(WNDsendMessage(child, os::msg::keyDown, 'A', 0), 1);
    EXPECT_EQ(outer.count(child == 0 ? 0 : parent, WNDmChildKeyDown), 1);
    EXPECT_EQ(inner.count(os::msg::keyDown), 0);
    consume = false;
    WNDsendMessage(child, os::msg::keyUp, 'A', 0);
    EXPECT_EQ(outer.count(WNDmChildKeyUp), 1);
    EXPECT_EQ(inner.count(os::msg::keyUp), 1);
}

TEST_F(Wnd, KeyCaptureRedirectsKeys)
{
    Recorder& a = newObj();
    Recorder& b = newObj();
    os::Win wa = make(host, &a, qrect{0, 0, 9, 9});
    os::Win wb = make(host, &b, qrect{10, 0, 19, 9});
    // Capture kinds are bits: 2 takes the keys, 1 the mouse.
    WNDsetCapture(wb, 2);
    EXPECT_TRUE(WNDhasCapture(wb, 2));
    WNDsendMessage(wa, os::msg::keyDown, 'X', 0);
    EXPECT_EQ(a.count(os::msg::keyDown), 0);
    ASSERT_EQ(b.count(os::msg::keyDown), 1);
    // The message is readdressed as well as rerouted: the object sees wb as its window, although
    // the key was sent to wa.
    EXPECT_EQ(b.got.back().win, wb);
    WNDreleaseCapture(2);
    WNDsendMessage(wa, os::msg::keyDown, 'X', 0);
    EXPECT_EQ(a.count(os::msg::keyDown), 1);
}

TEST_F(Wnd, TransparentWindowsDoNotErase)
{
    Recorder& solid = newObj();
    Recorder& clear = newObj();
    os::Win s = make(host, &solid, qrect{0, 0, 9, 9});
    os::Win c = make(host, &clear, qrect{10, 0, 19, 9}, WNDflagTransparent);
    solid.hook = [](os::Win, uint32_t m, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        return m == os::msg::eraseBkgnd ? std::optional<intptr_t>(7) : std::nullopt;
    };
    EXPECT_EQ(WNDsendMessage(s, os::msg::eraseBkgnd, 0, 0), 7);
    // The layer answers 1 itself and does not ask the object, while the solid window's answer of 7
    // is passed back unchanged.
    EXPECT_EQ(WNDsendMessage(c, os::msg::eraseBkgnd, 0, 0), 1);
    EXPECT_EQ(clear.count(os::msg::eraseBkgnd), 0);
}

TEST_F(Wnd, DestroyedWindowsHaveNoObject)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 9, 9});
    EXPECT_TRUE(WNDdestroyWindow(w));
    EXPECT_EQ(obj.count(os::msg::destroy), 1);
    EXPECT_EQ(WNDgetProcInst(w), nullptr);
    // The recorder outlives its window, so its list can still show whether a late message got
    // through.
    int before = int(obj.got.size());
    EXPECT_EQ(WNDsendMessage(w, 0x401, 0, 0), 0);
    EXPECT_EQ(int(obj.got.size()), before);
}

TEST_F(Wnd, ScrollMessagesCarryCodeAndPosition)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 9, 9});
    // Code 5 sits in the low word and position 321 in the high word. The layer splits them into wp
    // and lp, so the 99 sent as lp is not passed on.
    WNDsendMessage(w, os::msg::vScroll, os::makeLong(5, 321), 99);
    ASSERT_EQ(obj.count(os::msg::vScroll), 1);
    EXPECT_EQ(obj.got.back().wp, 5u);
    EXPECT_EQ(obj.got.back().lp, 321);
}
