// Painting, child paints, invalidation, mouse capture and the caret of layer windows.
#include "platform/wndpaint.h"

#include <gtest/gtest.h>

#include "os/caret.h"
#include "os/timer.h"
#include "platform/gdicolours.h"
#include "platform/tests/gdi_fixture.h"
#include "platform/tests/wnd_fixture.h"

using wndtest::Fatal;
using wndtest::Recorder;
using wndtest::Wnd;

// Checks how layer windows paint, pass on invalidation, hold captures and own the caret. Painting
// state, captures, input and the caret are shared between windows, so the tests pair begin with
// end calls and press with release. Capture tests set the input or advance the test clock, then
// pump the queue so that ticks reach the Recorder. Layer rectangles include their right and bottom
// edges while update boxes do not: {0, 0, 4, 4} in the glass at (10, 10) marks {10, 10, 15, 15} in
// its parent.
TEST_F(Wnd, TransparentWindowsPassInvalidationToTheirParent)
{
    Recorder& po = newObj();
    Recorder& to = newObj();
    os::Win parent = make(host, &po, qrect{0, 0, 59, 39}, 0, os::ws::clipChildren);
    os::Win glass = make(parent, &to, qrect{10, 10, 19, 19}, WNDflagTransparent);
    validateAll(host);
    qrect part{0, 0, 4, 4};
    WNDinvalidateRect(glass, &part);
    EXPECT_EQ(updateBox(parent), (os::Rect{10, 10, 15, 15}));

    validateAll(host);
    // Covers 12 up to 31 in the parent, and the glass covers 10 up to 20. They share 12 up to 20,
    // which is 2 up to 10 in the glass.
    qrect over{12, 12, 30, 30};
    WNDinvalidateRect(parent, &over);
    EXPECT_EQ(updateBox(glass), (os::Rect{2, 2, 10, 10}));  // where it overlaps, in its own coordinates

    validateAll(host);
    // A region's right and bottom edges are exclusive, unlike a qrect's, so these numbers come
    // back unchanged in the update box.
    qrgn r(20, 0, 25, 3, 0, 0);  // away from the glass
    WNDinvalidateRgn(parent, &r);
    EXPECT_TRUE(updateBox(glass).empty());
    EXPECT_EQ(updateBox(parent), (os::Rect{20, 0, 25, 3}));
}

TEST_F(Wnd, PaintingDoesNotNest)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 9, 9});
    WNDpaintStruct ps;
    EXPECT_EQ(WNDbeginPaint(w, &ps), &obj);
    EXPECT_NE(ps.dc, nullptr);
    EXPECT_TRUE(WNDinPaint());
    EXPECT_EQ(WNDdrawingFlag, 1);
    // The fixture's fatal handler throws, which leaves the refused call at once. This returns the
    // error's number, or 0 when the call went through.
    auto fatalOf = [](auto&& call) {
        try {
            call();
        } catch (const Fatal& f) {
            return f.number;
        }
        return 0;
    };
    WNDpaintStruct inner;
    EXPECT_EQ(fatalOf([&] { WNDbeginPaint(w, &inner); }), 1071);
    EXPECT_EQ(fatalOf([&] { WNDstartDraw(w); }), 1068);
    EXPECT_EQ(fatalOf([&] { WNDredrawWindow(w, nullptr, nullptr, 0); }), 1072);
    EXPECT_EQ(fatalOf([&] { WNDredrawWindow(w, nullptr, nullptr, 0x20); }), 1072);
    // With flag 0x10 the call does no painting of its own, so it is allowed while a paint is open.
    EXPECT_EQ(fatalOf([&] { WNDredrawWindow(w, nullptr, nullptr, 0x10); }), 0);  // invalidating only
    EXPECT_EQ(fatalOf([&] { WNDredrawChildren(w, nullptr); }), 1073);
    WNDendPaint(w, &ps);
    EXPECT_FALSE(WNDinPaint());
    EXPECT_EQ(WNDdrawingFlag, 0);

    os::Dc* dc = WNDstartDraw(1);  // the main window
    EXPECT_NE(dc, nullptr);
    EXPECT_TRUE(WNDinPaint());
    WNDendDraw(1, dc);
    // A nonzero count alone makes WNDinPaint true, with no paint open. It is a global, so it must
    // go back to 0 or later tests would seem to be inside a paint.
    FLDtableDrawingCount = 1;
    EXPECT_TRUE(WNDinPaint());
    FLDtableDrawingCount = 0;
}

TEST_F(Wnd, ChildPaintDrawsIntoTheTargetWithoutASystemPaint)
{
    Recorder& listObj = newObj();
    Recorder& childObj = newObj();
    os::Win list = make(host, &listObj, qrect{0, 0, 59, 39});
    os::Win child = make(list, &childObj, qrect{0, 0, 19, 9});
    gditest::Canvas target(60, 40);
    // The place is 20 by 10 pixels. The clip ends at column 24, which leaves columns 10 to 24 and
    // rows 5 to 14, or 15 * 10 pixels.
    qrect place{10, 5, 29, 14}, clip{0, 0, 24, 39};
    WNDchildPaint* ctx = WNDchildPaintBegin(nullptr, this, target.get(), child, &place, &clip);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->owner, this);

    WNDpaintStruct ps;
    // Inside a child paint, begin hands out the target's own context and opens no window paint,
    // which is why WNDinPaint stays false. The background erase has reached the child's object by
    // now.
    EXPECT_EQ(WNDbeginPaint(child, &ps), &childObj);
    EXPECT_EQ(ps.dc, target.get());
    EXPECT_EQ(ps.erase, 1);
    EXPECT_FALSE(WNDinPaint());
    EXPECT_EQ(childObj.count(os::msg::eraseBkgnd), 1);
    // Far larger than the child, so only the clip can keep the drawing inside its place.
    qrect all{0, 0, 100, 100};
    GDIfillRect(ps.dc, &all, GDIgetStockBrush(4));
    WNDendPaint(child, &ps);
    WNDchildPaintEnd(ctx);

    EXPECT_EQ(target.painted(), 15 * 10);  // the child's place cut by the clip
    EXPECT_EQ(target.px(10, 5), gditest::kBlack);
    EXPECT_EQ(target.px(24, 14), gditest::kBlack);
    EXPECT_EQ(target.px(25, 5), gditest::kWhite);
    // The origin was moved so that the child could draw from (0, 0). It must be put back, or later
    // drawing in the target would be shifted.
    EXPECT_EQ(target->viewportOrigin(), (os::Point{0, 0}));
    GDIfillRect(target.get(), &all, GDIgetStockBrush(4));  // no clip left behind
    EXPECT_EQ(target.painted(), 60 * 40);

    // Starts at column 40 while the place ends at 29. With nothing to draw there is no context, so
    // callers must expect null.
    qrect away{40, 0, 59, 39};
    EXPECT_EQ(WNDchildPaintBegin(nullptr, this, target.get(), child, &place, &away), nullptr);
}

// A context handed on to a child whose client part lies outside the clip
// (only its scroll bar shows) comes back unused: nothing it held may go on
// cutting what the target draws.
TEST_F(Wnd, ReusedChildPaintThatFindsNoClientPartCutsNothing)
{
    Recorder& listObj = newObj();
    Recorder& childObj = newObj();
    os::Win list = make(host, &listObj, qrect{0, 0, 59, 39});
    os::Win plain = make(list, &childObj, qrect{0, 0, 19, 9});
    // The scroll bar takes the right side of the window, so its client part is narrower than its
    // place.
    os::Win scrolled = make(list, &childObj, qrect{0, 0, 19, 9}, 0, os::ws::vScroll);
    gditest::Canvas target(60, 40);
    qrect place{10, 5, 29, 14}, all{0, 0, 59, 39};
    WNDchildPaint* ctx = WNDchildPaintBegin(nullptr, this, target.get(), plain, &place, &all);
    ASSERT_NE(ctx, nullptr);
    // Only the last two columns of the place, 28 and 29, which belong to the scroll bar.
    qrect barOnly{28, 5, 29, 14};
    EXPECT_EQ(WNDchildPaintBegin(ctx, this, target.get(), scrolled, &place, &barOnly), nullptr);

    GDIsetClipRect(target.get(), &all);
    // A clip left over from the first context would hold this fill to at most the 20 by 10 place,
    // not all 2400 pixels.
    GDIfillRect(target.get(), &all, GDIgetStockBrush(4));
    EXPECT_EQ(target.painted(), 60 * 40);
    // The refused reuse returned null, but the first context still has to be ended by its holder.
    WNDchildPaintEnd(ctx);
}

TEST_F(Wnd, RedrawChildrenHandsTheirPaintsToTheRoot)
{
    Recorder& rootObj = newObj();
    Recorder& aObj = newObj();
    Recorder& bObj = newObj();
    os::Win root = make(host, &rootObj, qrect{0, 0, 59, 39});
    os::Win a = make(root, &aObj, qrect{0, 0, 9, 9});
    os::Win b = make(root, &bObj, qrect{20, 0, 29, 9});
    validateAll(host);
    int asked = 0;
    rootObj.hook = [&](os::Win, uint32_t m, uintptr_t, intptr_t lp) -> std::optional<intptr_t> {
        // The root is asked once per child before that child paints. Answering 1 and then 0 lets
        // exactly one of the two through.
        if (m == WNDmMayPaint) {
            EXPECT_EQ(lp, 3);
            return ++asked == 1 ? 1 : 0;  // the first child may, the second may not
        }
        if (m == os::msg::paint)
            return 0;
        return std::nullopt;
    };
    WNDredrawChildren(root, nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rootObj.count(os::msg::paint), 1);
    EXPECT_EQ(aObj.count(os::msg::paint) + bObj.count(os::msg::paint), 0);
    // The paint arrives at the root's object under the child's handle. Adding both counts keeps
    // the test independent of which child is asked first.
    EXPECT_EQ(rootObj.count(a, os::msg::paint) + rootObj.count(b, os::msg::paint), 1);
    // The root is remembered only during the redraw; left set, it would go on marking a redraw as
    // under way.
    EXPECT_EQ(WND_state().redrawRoot, 0u);
    EXPECT_TRUE(updateBox(root).empty());
}

TEST_F(Wnd, CaptureTicksEveryMillisecondAndEndsWhenHidden)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 9, 9});
    WNDsetCapture(w, 1);
    EXPECT_TRUE(WNDhasCapture(w, 1));
    EXPECT_EQ(WNDgetCapture(1), w);
    EXPECT_EQ(os::captureGet(), w);
    pump();
    // The clock moves one millisecond at a time with a pump after each step, so each tick can be
    // delivered before the next falls due.
    for (int i = 0; i < 5; i++) {
        os::clockAdvance(1);
        pump();
    }
    EXPECT_GE(obj.count(os::msg::null), 5);
    WNDshowWindow(w, os::show::hide);
    int before = obj.count(os::msg::mouseMove);
    // A mouse message to the hidden window is answered with 0 and not passed to the object. After
    // it, both the layer's capture and the system's are gone.
    EXPECT_EQ(WNDsendMessage(w, os::msg::mouseMove, 0, 0), 0);
    EXPECT_EQ(obj.count(os::msg::mouseMove), before);
    EXPECT_EQ(WNDgetCapture(1), 0u);
    EXPECT_EQ(os::captureGet(), 0u);
}

// The tick carries the left and right buttons, shift and control (1, 2, 4,
// 8) and nothing else, and the cursor in the window's client coordinates.
TEST_F(Wnd, CaptureTickCarriesButtonsKeysAndTheClientPoint)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{10, 10, 19, 19});
    os::inputMouseMove(os::Point{115, 63});  // (5, 3) in the window
    os::inputMouseButton(os::button::left, true);
    // Held down to show that it is left out: the tick's keys are 1 for left plus 8 for control,
    // with nothing for the middle button.
    os::inputMouseButton(os::button::middle, true);
    os::inputKey(os::vk::control, true);
    pump();
    WNDsetCapture(w, 1);
    os::clockAdvance(1);
    pump();
    // Everything is released before the first assertion, because a failing ASSERT returns from the
    // test and would leave the keys and buttons down for the next one.
    os::inputKey(os::vk::control, false);
    os::inputMouseButton(os::button::middle, false);
    os::inputMouseButton(os::button::left, false);
    ASSERT_GE(obj.count(os::msg::null), 1);
    // The assertion above ensures that a tick exists, so the iterator can be dereferenced.
    auto tick = std::find_if(obj.got.begin(), obj.got.end(), [](const wndtest::Got& g) { return g.message == 0; });
    EXPECT_EQ(tick->wp, 1u | 8u);
    EXPECT_EQ(os::loWord(uintptr_t(tick->lp)), 5u);
    EXPECT_EQ(os::hiWord(uintptr_t(tick->lp)), 3u);
}

TEST_F(Wnd, DestroyingTheCaptureWindowReleasesIt)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 9, 9});
    // Takes mouse and keys in one call. Both have to end with the window, or input would go on
    // being sent to a handle that no longer exists.
    WNDsetCapture(w, 1 | 2);
    WNDdestroyWindow(w);
    EXPECT_EQ(WNDgetCapture(1), 0u);
    EXPECT_EQ(WNDgetCapture(2), 0u);
}

TEST_F(Wnd, CaretBelongsToOneWindow)
{
    Recorder& obj = newObj();
    os::Win a = make(host, &obj, qrect{0, 0, 9, 9});
    os::Win b = make(host, &obj, qrect{10, 0, 19, 9});
    WNDcreateCaret(a, 1, 8);
    EXPECT_EQ(os::caretOwner(), a);
    qpoint at{3, 4}, got;
    WNDsetCaretPos(&at);
    WNDgetCaretPos(&got);
    EXPECT_EQ(got.x, 3);
    EXPECT_EQ(got.y, 4);
    WNDshowCaret();
    EXPECT_TRUE(os::caretIsShown());
    WNDhideCaret();
    EXPECT_FALSE(os::caretIsShown());
    WNDdestroyCaret(b);  // not the owner: nothing
    EXPECT_EQ(os::caretOwner(), a);
    // Creating a caret for b takes it from a with no destroy call in between, as there is only one
    // caret.
    WNDcreateCaret(b, 1, 8);
    EXPECT_EQ(os::caretOwner(), b);
    WNDdestroyCaret(b);
    EXPECT_EQ(os::caretOwner(), 0u);
}

TEST_F(Wnd, MouseButtonsFollowTheSwap)
{
    os::inputMouseButton(os::button::left, true);
    EXPECT_TRUE(WNDmouseLeftButtonDown());
    EXPECT_FALSE(WNDmouseRightButtonDown());
    // The same physical button stays down; only its meaning changes, so the press now reads as the
    // right button.
    os::inputSwapButtons(true);
    EXPECT_FALSE(WNDmouseLeftButtonDown());
    EXPECT_TRUE(WNDmouseRightButtonDown());
    // The swap is a global input setting, so it is undone here along with the press.
    os::inputSwapButtons(false);
    os::inputMouseButton(os::button::left, false);
    EXPECT_FALSE(WNDmouseTrackLeftButton());
}

TEST_F(Wnd, RedrawSwitch)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 9, 9});
    // The switch is kept as a bit in the window's record: 0 sets the off bit and 1 clears it.
    WNDsetRedraw(w, 0);
    EXPECT_TRUE(WND_record(w)->state & WNDstateRedrawOff);
    WNDsetRedraw(w, 1);
    EXPECT_FALSE(WND_record(w)->state & WNDstateRedrawOff);
}
