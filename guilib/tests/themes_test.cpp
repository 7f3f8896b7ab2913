// Visual styles on a system without them, the mapping of control types to visual-style parts,
// window backgrounds by kind and through a parent, shared skins, and the small window operations
// (component lookup, the cursor, timers with procedures, the window of a context, and which
// component's border a sizing drag may move).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/library.h"
#include "guilib/themes.h"
#include "guilib/wndcreate.h"
#include "guilib/wndpaint.h"
#include "guilib/wndsmall.h"
#include "os/bitmap.h"
#include "os/input.h"
#include "os/message.h"
#include "os/update.h"
#include "os/window.h"

using namespace klpw;

namespace {

// Resolves a colour code and drops the top byte, so that it compares with a pixel or a masked text
// colour.
os::Color sys(std::uint32_t code) { return GDIgetRealColor(code) & 0xFFFFFF; }

// Answers the colours message with its own colours and pattern.
class Coloured : public WNDprocClass {
public:
    std::uint32_t background = 0xFFFFFF, foreground = 0xFFFFFF;
    std::uint16_t pattern = 0;
    // The record arrives as a pointer in lp and is filled in place; 1 says the message was
    // answered, 0 leaves any other message to the layer.
    std::int32_t proc(GUIwindow, std::uint32_t m, std::uintptr_t, std::intptr_t lp, int) override
    {
        if (m == eWNDmsgColours) {
            auto* c = reinterpret_cast<WNDcoloursRecord*>(lp);
            c->background = background, c->foreground = foreground, c->pattern = pattern;
            return 1;
        }
        return 0;
    }
};

// A popup host holds the parent window, 200 x 100 pixels since a qrect includes its right and
// bottom edges. Drawing under test goes to a separate 20 x 20 bitmap, so the pixels checked come
// from the call made and not from the windows' own painting.
struct ThemedWindows : ::testing::Test {
    int module = 0;
    Coloured proc;
    GUIwindow host = 0, parent = 0;
    std::unique_ptr<os::Dc> dc;
    os::Handle canvas = 0;
    // The order matters: the window layer is started on top of the GDI layer, and it registers the
    // class that the host is then created with.
    void SetUp() override
    {
        GDI_init(nullptr, &module, 0, nullptr);
        WND_init(&module, &module, 0);
        os::CreateInfo ci;
        ci.className = WNDchildClassName;
        ci.style = os::ws::popup | os::ws::visible;
        ci.width = 300;
        ci.height = 200;
        host = os::winCreate(ci);
        parent = child(host, qrect{0, 0, 199, 99});
        dc = os::Dc::memory();
        canvas = os::createBitmap(20, 20, 32);
        dc->selectObject(canvas);
    }
    // Runs in the reverse order. The context goes before the bitmap selected into it, and the
    // windows go before the layers that serve them. Option-click mode is switched off here because
    // a test may end with it on, and it would carry over into the next one.
    void TearDown() override
    {
        dc.reset();
        os::deleteObject(canvas);
        os::winDestroy(host);
        GDIsetOptionClick(nullptr, false);
        WND_term();
        GDI_term();
    }
    // Without an object of its own the window shares the fixture's. The window is given a plain
    // pointer, so an object passed in must outlive it.
    GUIwindow child(GUIwindow of, qrect r, WNDprocClass* p = nullptr)
    {
        return WNDcreateWindow(of, 0, os::ws::child | os::ws::visible, 0, p ? p : &proc, &r, nullptr);
    }
    // Adds a component strip to the parent with the fixture's object. A hidden strip merely lacks
    // the visible style, so it still exists for lookups.
    GUIwindow add(std::uint32_t id, std::uint32_t flags = 0, bool visible = true)
    {
        return WNDaddWindowComponent(parent, id, os::ws::child | (visible ? os::ws::visible : 0), flags, &proc, 10,
                                     nullptr);
    }
    os::Color at(int x, int y) const { return os::toColor(os::bitmapSurface(canvas)->get(x, y)); }
    static os::Handle solid(os::Color c, int w = 4, int h = 4)
    {
        os::Handle b = os::createBitmap(w, h, 32);
        os::bitmapSurface(b)->fill(os::toPixel(c));
        return b;
    }
};

}  // namespace

TEST_F(ThemedWindows, WithoutVisualStylesNothingIsDrawnOrMeasured)
{
    EXPECT_EQ(WNDgetThemeState(parent, 0), 0u);
    // Starts at 5, 5 to show that a failed size query clears its result, whereas the failed
    // content query below leaves its output alone.
    qpoint size{5, 5};
    EXPECT_FALSE(WNDgetThemeControlSize(0, dc.get(), eWNDthemeCheckBox, 0, &size));
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    qrect r{0, 0, 9, 9}, out{1, 2, 3, 4};
    EXPECT_FALSE(WNDdrawThemeControl(parent, dc.get(), eWNDthemePushButton, 0, &r));
    EXPECT_FALSE(WNDgetThemeContentRect(eWNDthemeEdit, 0, &r, &out));
    EXPECT_EQ(out.left, 1);  // untouched
    // In option-click mode the visual styles claim every control type and draw none.
    GDIsetOptionClick(nullptr, true);
    EXPECT_TRUE(WNDdrawThemeControl(parent, dc.get(), eWNDthemeCheckBox, 0, &r));
    EXPECT_TRUE(WNDdrawThemeControl(parent, dc.get(), eWNDthemeStatusBar, 0, &r));
    // Type 16 lies past the last control type, 15, so it is refused even in option-click mode.
    EXPECT_FALSE(WNDdrawThemeControl(parent, dc.get(), 16, 0, &r));
}

TEST(GuiThemes, ControlTypesMapToClassesPartsAndStates)
{
    struct Case {
        int type;
        std::uint32_t flags;
        bool found;
        const char* className;
        int part, state;
    };
    // The low flag bits choose the state and the high ones the part. For type 3, 0x1000000 gives
    // the COMBOBOX part, 0x2000000 and 0x3000000 the two SPIN parts. Where bits compete there is a
    // precedence: disabled (8) beats the default button's 0x10 and gives state 4 instead of 5, and
    // it beats pressed (2) for type 10. Type 8 is known, yet two of its variants have no part at
    // all.
    const Case cases[] = {
        {1, 3, true, "Button", 3, 7},     // a pressed, ticked check box
        {1, 8 | 1, true, "Button", 3, 8},  // disabled and ticked
        {4, 4, true, "Button", 2, 2},     // a hot radio button
        {2, 0x10, true, "Button", 1, 5},  // the default push button
        {2, 0x10 | 8, true, "Button", 1, 4},
        {3, 0x1000000, true, "COMBOBOX", 1, 1},
        {3, 0x2000000 | 2, true, "SPIN", 4, 3},
        {3, 0x3000000, true, "SPIN", 3, 1},
        {5, 0, true, "SCROLLBAR", 10, 1},
        {6, 0x3000000 | 4, true, "HEADER", 3, 2},
        {7, 0x2000000, true, "TOOLBAR", 6, 1},
        {7, 0, true, "TOOLBAR", 5, 1},
        {8, 0x200000, true, "TAB", 9, 0},
        {8, 0x100000, true, "TAB", 10, 0},
        {8, 1 | 4, true, "TAB", 1, 2},  // hot before selected
        {8, 1, true, "TAB", 1, 3},
        {8, 0x1000000, false, "", 0, 0},
        {8, 0x3000000, false, "", 0, 0},
        {9, 0x20, true, "TREEVIEW", 2, 2},
        {10, 0x40, true, "TOOLBAR", 1, 5},
        {10, 0x80, true, "TOOLBAR", 1, 6},
        {10, 8 | 2, true, "TOOLBAR", 1, 4},
        {11, 8, true, "EDIT", 1, 4},
        {12, 0, true, "LISTVIEW", 1, 1},
        {13, 0x100, true, "PROGRESS", 4, 0},
        {14, 8, true, "Button", 4, 2},
        {15, 0x10, true, "STATUS", 3, 0},
        {15, 0, true, "STATUS", 0, 0},
        {16, 0, false, "", 0, 0},
        {0, 0, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        WNDthemePart p;
        // The type alone does not decide the answer, so the result is checked first; class, part
        // and state are compared only for a mapping that was found.
        ASSERT_EQ(WND_themeMapping(c.type, c.flags, p), c.found) << c.type << " " << std::hex << c.flags;
        if (!c.found)
            continue;
        EXPECT_EQ(p.className, c.className) << c.type << " " << std::hex << c.flags;
        EXPECT_EQ(p.part, c.part) << c.type << " " << std::hex << c.flags;
        EXPECT_EQ(p.state, c.state) << c.type << " " << std::hex << c.flags;
    }
}

TEST_F(ThemedWindows, BackgroundsByKind)
{
    qrect r{0, 0, 19, 19};
    WNDwindowRecord* rec = WND_recordOf(parent);
    ASSERT_NE(rec, nullptr);
    // The query modes only ask whether a background would be drawn; eWNDbackRecord draws it. With
    // nothing to draw they all answer false.
    EXPECT_FALSE(WNDdrawThemeBackground(parent, dc.get(), &r, eWNDbackQueryDraws));  // kind 0, no skin
    EXPECT_FALSE(WNDdrawThemeBackground(parent, dc.get(), &r, eWNDbackRecord));
    EXPECT_FALSE(WNDdrawThemeBackground(parent, dc.get(), &r, eWNDbackQueryScrollsWithSkin));
    struct Case {
        std::uint32_t kind;
        os::Color fill;
    };
    // Kinds 1 and 4 share a system colour, while 5 and 7 each have their own.
    const Case cases[] = {{1, sys(0x80000033)}, {4, sys(0x80000033)}, {5, sys(0x80000005)}, {7, sys(0x80000004)}};
    for (const Case& c : cases) {
        WNDsetWindowLong(parent, eWNDlongBackKindQuiet, std::int32_t(c.kind));
        EXPECT_TRUE(WNDdrawThemeBackground(parent, dc.get(), &r, eWNDbackQueryDraws));
        EXPECT_TRUE(WNDdrawThemeBackground(parent, dc.get(), &r, eWNDbackRecord)) << c.kind;
        EXPECT_EQ(at(10, 10), c.fill) << c.kind;
        EXPECT_EQ(dc->textColor() & 0xFFFFFF, c.fill) << c.kind;  // left so
    }
    // The window's own colour, the highlight without one; the text colour given back.
    WNDsetWindowLong(parent, eWNDlongBackKindQuiet, std::int32_t(eWNDbackOwnColour));
    // A text colour that no background uses, so that the check at the end can tell whether it was
    // put back.
    dc->setTextColor(0x010203);
    WNDdrawThemeBackground(parent, dc.get(), &r, eWNDbackRecord);
    EXPECT_EQ(at(3, 3), sys(0x8000000D));
    // The same kind now finds a colour set on the window and uses it in place of the highlight.
    WNDsetWindowLong(parent, eWNDlongBackColour, 0x00FF00);
    WNDdrawThemeBackground(parent, dc.get(), &r, eWNDbackRecord);
    EXPECT_EQ(at(3, 3), 0x00FF00u);
    EXPECT_EQ(dc->textColor() & 0xFFFFFF, 0x010203u);
}

TEST_F(ThemedWindows, ABackgroundFromTheParentTakesItsColoursAndSkinsAreSharedById)
{
    // Keeps its white defaults, so a pixel of 0x0000FF can only have come from the parent's
    // object. It is declared before the window that uses it and the window is destroyed before it
    // goes out of scope.
    Coloured kid;
    GUIwindow inner = child(parent, qrect{10, 10, 49, 49}, &kid);
    WNDsetWindowLong(inner, eWNDlongBackKindQuiet, std::int32_t(eWNDbackParent));
    proc.foreground = 0x0000FF;  // pattern 0 paints in the foreground alone
    qrect r{0, 0, 19, 19};
    EXPECT_TRUE(WNDdrawThemeBackground(inner, dc.get(), &r, eWNDbackRecord));
    EXPECT_EQ(at(5, 5), 0x0000FFu);
    // A parent with a colour kind of its own draws nothing through the child.
    WNDsetWindowLong(parent, eWNDlongBackKindQuiet, 5);
    // Wiped to white first, or the 0x0000FF of the previous call would still be there. The call
    // answers true although it paints nothing.
    dc->fillRect(os::Rect{0, 0, 20, 20}, os::stockObject(os::StockWhiteBrush));
    EXPECT_TRUE(WNDdrawThemeBackground(inner, dc.get(), &r, eWNDbackRecord));
    EXPECT_EQ(at(5, 5), 0xFFFFFFu);
    // Back to kind 0, so that the skin set next is what the child finds in its parent.
    WNDsetWindowLong(parent, eWNDlongBackKindQuiet, 0);

    // The parent's skin, tiled from the parent's origin: the child lies 10 pixels in, so the
    // 4-pixel tiles start at -2 in the child's coordinates.
    os::Handle tile = os::createBitmap(4, 4, 32);
    os::SurfaceRef s = os::bitmapSurface(tile);
    s->fill(os::toPixel(0x00FF00));
    s->set(0, 0, os::toPixel(0xFF0000));
    ASSERT_TRUE(WNDsetSkin(parent, tile, 0, 5, WNDskinTile));
    EXPECT_TRUE(WNDdrawThemeBackground(inner, dc.get(), &r, eWNDbackQueryScrollsWithSkin));
    WNDdrawThemeBackground(inner, dc.get(), &r, eWNDbackRecord);
    // Tiles begin at multiples of 4 in the parent, which is 10 less in the child: 12 and 16 there
    // are 2 and 6 here. The marker therefore shows at 2 and 6, while 0 and 3 fall inside a tile.
    // Tiling from the child's own origin would put the marker at 0.
    EXPECT_EQ(at(2, 2), 0xFF0000u);
    EXPECT_EQ(at(6, 6), 0xFF0000u);
    EXPECT_EQ(at(3, 3), 0x00FF00u);
    EXPECT_EQ(at(0, 0), 0x00FF00u);

    // A second window with the same id: the entry is counted, and the bitmap lives while either
    // window shows it.
    EXPECT_EQ(WNDfindSkin(5), tile);
    EXPECT_EQ(WNDgetWindowLong(parent, eWNDlongSkinId), 5);
    // The bitmap is looked up by id and handed to the second window, which adds a use to the entry
    // and not a second entry.
    ASSERT_TRUE(WNDsetSkin(inner, WNDfindSkin(5), 0, 5, 0));
    EXPECT_EQ(WND_skinUseCount(5), 2);
    // Destroying a window releases its use of the skin without a call to WNDsetSkin.
    WNDdestroyWindow(inner);
    EXPECT_EQ(WND_skinUseCount(5), 1);
    os::BitmapInfo info;
    EXPECT_TRUE(os::bitmapInfo(tile, info));
    // A bitmap of 0 takes the skin off. This was the last use, so the entry goes and the layer
    // deletes the bitmap; once handed over, the tile must not be deleted by the test as well.
    WNDsetSkin(parent, 0, 0, 0, 0);
    EXPECT_EQ(WND_skinUseCount(5), 0);
    EXPECT_EQ(WNDfindSkin(5), 0u);
    EXPECT_FALSE(os::bitmapInfo(tile, info));  // the last window let go: deleted
    EXPECT_FALSE(WNDsetSkin(12345, tile, 0, 5, 0));  // no window of the layer
}

TEST_F(ThemedWindows, ComponentsCursorTimersAndTheWindowOfAContext)
{
    GUIwindow left = add(eWNDcompLeft);
    EXPECT_EQ(WNDgetWindowComponent(parent, eWNDcompLeft), left);
    EXPECT_EQ(WNDgetWindowComponent(parent, eWNDcompRight), 0u);
    qrect r{5, 5, 20, 20};
    GUIwindow ordinary = WNDcreateWindow(parent, 99, os::ws::child, 0xFFE0, &proc, &r, nullptr);
    EXPECT_EQ(WND_recordOf(ordinary)->componentId, WNDordinaryChild);  // the id bits cleared

    // Confined twice to the same rectangle: the same area both times, right and bottom inside.
    qrect box{100, 100, 149, 139};
    for (int i = 0; i < 2; ++i) {
        WNDclipCursor(&box);
        os::Rect held;
        ASSERT_TRUE(os::cursorClip(held));
        EXPECT_EQ(held.right, 150);
        EXPECT_EQ(held.bottom, 140);
    }
    EXPECT_EQ(box.right, 149);
    qpoint far{500, 10}, now;
    // The position is held inside the confined area: 500 becomes the last column, 149, and 10 the
    // first row, 100.
    WNDsetCursorPos(&far);
    WNDgetCursorPos(&now);
    EXPECT_EQ(now.x, 149);
    EXPECT_EQ(now.y, 100);
    WNDclipCursor(nullptr);
    os::Rect free;
    EXPECT_FALSE(os::cursorClip(free));

    // Static, because a lambda must capture nothing to convert to a plain timer procedure, and it
    // can use static variables without capturing them.
    static GUIwindow ticked = 0;
    static std::uintptr_t tickedId = 0;
    auto tick = [](GUIwindow w, std::uint32_t, std::uintptr_t id, std::uint32_t) { ticked = w, tickedId = id; };
    ASSERT_EQ(WNDsetTimer(parent, 7, 1000, tick), 7u);
    // The plus turns the lambda into a function pointer, so that it compares with the stored one.
    EXPECT_EQ(WND_timerProcOf(parent, 7), +tick);
    // The message is sent by hand instead of waiting for the interval. The layer finds the
    // procedure by window and timer id.
    os::msgSend(parent, os::msg::timer, 7, 0);
    EXPECT_EQ(ticked, parent);
    EXPECT_EQ(tickedId, 7u);
    EXPECT_TRUE(WNDkillTimer(parent, 7));
    EXPECT_EQ(WND_timerProcOf(parent, 7), nullptr);

    // A context from WNDstartDraw is tied to its window until WNDendDraw; the memory context below
    // belongs to none and gives 0.
    os::Dc* on = WNDstartDraw(parent);
    EXPECT_EQ(WNDwindowFromDC(on), parent);
    WNDendDraw(parent, on);
    EXPECT_EQ(WNDwindowFromDC(dc.get()), 0u);
    EXPECT_FALSE(WNDisBorderExternal(parent, 1));
}

TEST_F(ThemedWindows, WhichComponentsBorderASizingDragMoves)
{
    const std::uint32_t sizing = eWNDsizingBorder;
    // All these strips may be resized except top, and all are visible except top2048. The two
    // exceptions separate the rule for finding a neighbour from the rule for the answer.
    GUIwindow top32 = add(eWNDcompTop32, sizing), top = add(eWNDcompTop), top2048 = add(eWNDcompTop2048, sizing, false);
    GUIwindow bottom128 = add(eWNDcompBottom128, sizing), bottom = add(eWNDcompBottom, sizing);
    GUIwindow left = add(eWNDcompLeft, sizing), right = add(eWNDcompRight, sizing), client = add(eWNDcompClient, sizing);
    GUIwindow vscrolled = add(eWNDcompVScrolled, sizing);
    // Here set chooses the axis, true for left and right edges, false for top and bottom ones. The
    // toggle names the edge on that axis: 1 is the top or left edge of the window, 0 its bottom or
    // right. Afterwards slot and toggle name the window whose border would move and which of its
    // edges, and the answer says whether it may be resized.
    struct Case {
        const char* what;
        GUIwindow from;
        bool set;
        std::uint8_t toggle;
        bool answer;
        GUIwindow slot;
        std::uint8_t toggleAfter;
    };
    // Example: the client's left side is set true, toggle 1. The neighbour there is the v-scrolled
    // strip, and the edge they share is that strip's right one, so the toggle comes back as 0. A
    // slot of 0 means that nothing lies on that side, whereas a false answer with a window in the
    // slot means it was found but may not be resized.
    const Case cases[] = {
        {"top strip across the width", top, true, 0, false, top, 0},
        {"top strip, own edge (not resizable)", top, false, 0, false, top, 0},
        // The walk stops at the first visible strip, whether or not it may be resized.
        {"2048 hands its edge to the first visible strip above", top2048, false, 1, false, top, 0},
        {"top 64 hands its edge to 32", top, false, 1, true, top32, 0},
        {"top 32 has none above it", top32, false, 1, false, 0, 0},
        {"bottom, own edge", bottom, false, 1, true, bottom, 1},
        {"bottom hands its edge to 128", bottom, false, 0, true, bottom128, 1},
        {"bottom 128 has none below it", bottom128, false, 0, false, 0, 1},
        {"left along the height", left, false, 0, false, left, 0},
        {"left, own edge", left, true, 0, true, left, 0},
        {"v-scrolled hands its edge to the left strip", vscrolled, true, 1, true, left, 0},
        {"right along the height", right, false, 1, false, right, 1},
        {"right, own edge", right, true, 1, true, right, 1},
        {"right has none beyond it", right, true, 0, false, 0, 1},
        {"client, top side: past the hidden 2048", client, false, 1, false, top, 0},
        {"client, bottom side", client, false, 0, true, bottom, 1},
        {"client, left side", client, true, 1, true, vscrolled, 0},
        {"client, right side", client, true, 0, true, right, 1},
        {"an ordinary child", 0, false, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        GUIwindow slot = c.from;
        // Both are changed by the call, so it works on copies and the table keeps its starting
        // values.
        std::uint8_t toggle = c.toggle;
        EXPECT_EQ(WND_componentNeighbour(slot, c.set, toggle), c.answer) << c.what;
        EXPECT_EQ(slot, c.slot) << c.what;
        EXPECT_EQ(toggle, c.toggleAfter) << c.what;
    }
    // The corner hands the edge to the client area, then on by the client's rows.
    add(eWNDcompHScrolled);
    GUIwindow corner = WNDaddWindowComponent(parent, eWNDcompCorner, os::ws::child | os::ws::visible, 0, &proc, 10,
                                             nullptr);
    ASSERT_NE(corner, 0u);
    GUIwindow slot = corner;
    std::uint8_t toggle = 0;
    // The corner's right edge continues the client's left one, so the drag ends at the right edge
    // of the v-scrolled strip, just as it does for the client with toggle 1.
    EXPECT_TRUE(WND_componentNeighbour(slot, true, toggle));
    EXPECT_EQ(slot, vscrolled);
    EXPECT_EQ(toggle, 0);
    slot = corner, toggle = 1;
    EXPECT_TRUE(WND_componentNeighbour(slot, true, toggle));  // the v-scrolled strip, then the left
    EXPECT_EQ(slot, left);
}

TEST_F(ThemedWindows, ASizingBorderIsHoveredThenDraggedWithinTheTrackingSizes)
{
    // A left strip that may be resized by its border: its right edge (the far one) is draggable.
    GUIwindow left = add(eWNDcompLeft, eWNDsizingBorder);
    ASSERT_NE(left, 0u);
    qrect outer;
    WNDgetWindowRect(left, &outer);
    // The rectangle includes both edges, hence the + 1. Probing at half the height keeps clear of
    // the strip's top and bottom edges.
    const std::int32_t width = outer.right - outer.left + 1, midY = (outer.top + outer.bottom) / 2;
    struct Probe {
        const char* what;
        std::int32_t x;
        bool taken;
    };
    const Probe probes[] = {
        {"inside", outer.left + width / 2, false},
        {"on the right edge", outer.right, true},
        {"on the left edge: the parent's side, not this strip's", outer.left, false},
    };
    for (const Probe& p : probes) {
        // The hover is state shared by the whole layer, so a hit left from an earlier probe would
        // spoil the next check.
        WND_clearBorderHover();
        // 0x200 is the mouse-move message and 0x201, used below, the left button going down. The
        // move decides whether the pointer is on a border that can be dragged and remembers it;
        // the button then starts the drag.
        EXPECT_EQ(WNDtrackSizingBorder(left, 0x200, p.x, midY), p.taken) << p.what;
        EXPECT_EQ(WND_borderHover(), p.taken) << p.what;
    }
    // The last probe took nothing, yet the sizing cursor of the probe before it is still set: a
    // refused move does not put another cursor back.
    EXPECT_EQ(WNDgetCursor(), WNDcursorSizeWidth);
    // A button-down without the move before it takes nothing.
    WND_clearBorderHover();
    EXPECT_FALSE(WNDtrackSizingBorder(left, 0x201, outer.right, midY));

    // The drag: the mouse goes 15 pixels right and is released; the strip follows.
    ASSERT_TRUE(WNDtrackSizingBorder(left, 0x200, outer.right, midY));
    // The whole gesture is queued beforehand, because the button-down call below runs the drag to
    // its end before it returns. Without the release in the queue that drag would have nothing to
    // finish it.
    os::inputMouseMove(os::Point{outer.right, midY});
    os::inputMouseButton(os::button::left, true);
    os::inputMouseMove(os::Point{outer.right + 15, midY});
    os::inputMouseButton(os::button::left, false);
    ASSERT_TRUE(WNDtrackSizingBorder(left, 0x201, outer.right, midY));
    qrect after;
    WNDgetWindowRect(left, &after);
    // The near edge stays put and the far one follows the mouse, so the width grows by exactly the
    // 15 pixels moved.
    EXPECT_EQ(after.left, outer.left);
    EXPECT_EQ(after.right - after.left + 1, width + 15);
    EXPECT_FALSE(WND_borderHover());
}

// While a border is dragged the cursor message goes to the window system, which keeps the
// sizing cursor; before and after the drag it reaches the window's object.
TEST_F(ThemedWindows, TheCursorMessageGoesByTheObjectDuringASizingDrag)
{
    // Counts the cursor messages that reach the object. When told during the drag that the strip
    // was sized, it sends its own window a cursor message and notes whether the count went up; if
    // the layer passes the message by, the difference is 0.
    struct CursorCounter : Coloured {
        int heard = 0, heardWhileSized = 0;
        std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int x) override
        {
            if (m == WNDmsgSized) {
                int before = heard;
                os::msgSend(win, os::msg::setCursor, win, os::hit::client);
                heardWhileSized += heard - before;
            }
            if (m == os::msg::setCursor)
                ++heard;
            return Coloured::proc(win, m, wp, lp, x);
        }
    } counter;
    // Added directly, since add() would attach the fixture's object in place of the counter.
    GUIwindow left = WNDaddWindowComponent(parent, eWNDcompLeft, os::ws::child | os::ws::visible, eWNDsizingBorder,
                                           &counter, 10, nullptr);
    ASSERT_NE(left, 0u);
    qrect outer;
    WNDgetWindowRect(left, &outer);
    const std::int32_t midY = (outer.top + outer.bottom) / 2;
    os::msgSend(left, os::msg::setCursor, left, os::hit::client);
    EXPECT_EQ(counter.heard, 1);
    ASSERT_TRUE(WNDtrackSizingBorder(left, 0x200, outer.right, midY));
    os::inputMouseMove(os::Point{outer.right, midY});
    os::inputMouseButton(os::button::left, true);
    os::inputMouseMove(os::Point{outer.right + 10, midY});
    os::inputMouseButton(os::button::left, false);
    ASSERT_TRUE(WNDtrackSizingBorder(left, 0x201, outer.right, midY));
    EXPECT_EQ(counter.heardWhileSized, 0);
    EXPECT_FALSE(WND_sizingDrag());
    os::msgSend(left, os::msg::setCursor, left, os::hit::client);
    // One message before the drag and one after it make 2, so none sent in between reached the
    // object.
    EXPECT_EQ(counter.heard, 2);
    // The strip goes before its object does.
    WNDremoveWindowComponents(parent, eWNDcompLeft);
}

// The lower strip has no sizing flag, so its top edge can be dragged only through the neighbour
// above. The two rounds differ in that neighbour's flag alone.
TEST_F(ThemedWindows, TheTopEdgeOfAStripDragsTheResizableStripAboveIt)
{
    for (bool resizable : {true, false}) {
        GUIwindow upper = add(eWNDcompTop2048, resizable ? std::uint32_t(eWNDsizingBorder) : 0);
        GUIwindow lower = add(eWNDcompHScrolled);
        ASSERT_NE(upper, 0u);
        ASSERT_NE(lower, 0u);
        qrect above, strip;
        WNDgetWindowRect(upper, &above);
        WNDgetWindowRect(lower, &strip);
        ASSERT_LE(above.bottom, strip.top);  // the 2048 strip lies above the 4096 one
        const std::int32_t x = (strip.left + strip.right) / 2, height = above.bottom - above.top + 1;
        WND_clearBorderHover();
        // The point lies in the lower strip, on its first row, but the answer depends on whether
        // the upper strip may be resized.
        ASSERT_EQ(WNDtrackSizingBorder(lower, 0x200, x, strip.top), resizable) << resizable;
        if (resizable) {
            os::inputMouseMove(os::Point{x, strip.top});
            os::inputMouseButton(os::button::left, true);
            // Six pixels down, so the upper strip's bottom edge follows and its height grows by 6.
            os::inputMouseMove(os::Point{x, strip.top + 6});
            os::inputMouseButton(os::button::left, false);
            ASSERT_TRUE(WNDtrackSizingBorder(lower, 0x201, x, strip.top));
            qrect after;
            WNDgetWindowRect(upper, &after);
            EXPECT_EQ(after.top, above.top);  // its bottom edge moved
            EXPECT_EQ(after.bottom - after.top + 1, height + 6);
        } else {
            // The move took no border, so the button has nothing to drag. No input is queued in
            // this branch, as nothing would consume it.
            EXPECT_FALSE(WNDtrackSizingBorder(lower, 0x201, x, strip.top));
        }
        // Component ids are separate bits, so one call removes both strips. The next round needs
        // the parent free of them to add its own.
        WNDremoveWindowComponents(parent, eWNDcompTop2048 | eWNDcompHScrolled);
    }
}
