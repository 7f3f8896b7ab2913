// Window furniture: inclusive rectangles and screen margins, off-screen painting, transparency,
// cursor types, and borders with their client areas and scroll ranges.
#include <vector>

#include "os/bitmap.h"
#include "os/display.h"
#include "os/drop.h"
#include "platform/gdibutton.h"
#include "platform/gdicolours.h"
#include "platform/gdiscreen.h"
#include "platform/tests/gdi_fixture.h"
#include "platform/tests/wnd_fixture.h"
#include "platform/wndborder.h"
#include "platform/wndcursor.h"
#include "platform/wndtheme.h"

namespace {

using wndtest::Recorder;
using wndtest::Wnd;

TEST(ScreenRects, InclusiveRectanglesMeetOnASharedEdge)
{
    // Right and bottom are part of a qrect, so {0, 0, 9, 9} is ten pixels wide and two rectangles
    // that both contain column 9 do meet.
    struct Case {
        qrect a, b;
        bool meets;
        qrect out;
    } cases[] = {
        {{0, 0, 9, 9}, {9, 0, 20, 9}, true, {9, 0, 9, 9}},        // one shared column
        {{0, 0, 9, 9}, {10, 0, 20, 9}, false, {10, 0, 9, 9}},     // side by side
        {{0, 0, 9, 9}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},         // inside
        {{5, 5, 5, 5}, {5, 5, 5, 5}, true, {5, 5, 5, 5}},         // one pixel
    };
    for (const Case& c : cases) {
        qrect out;
        // The result is written even when nothing is shared. For the neighbours it runs from 10 to
        // 9, and a left beyond the right marks it as empty.
        EXPECT_EQ(GDIintersectRect(&out, &c.a, &c.b), c.meets);
        EXPECT_EQ(out.left, c.out.left);
        EXPECT_EQ(out.right, c.out.right);
    }
    qrect u, a{0, 0, 4, 4}, b{10, 2, 12, 8};
    // The smallest rectangle around both: right is the larger of 4 and 12, bottom the larger of 4
    // and 8.
    EXPECT_TRUE(GDIunionRect(&u, &a, &b));
    EXPECT_EQ(u.right, 12);
    EXPECT_EQ(u.bottom, 8);
}

TEST(ScreenRects, MarginsReserveTheEdgesOfTheDesktop)
{
    // There is no edge 5: the call answers 0 and stores nothing, so reading it back gives 0 and
    // not 40.
    EXPECT_EQ(GDIrestrictScreenRect(5, 40), 0);
    EXPECT_EQ(GDIgetScreenRestriction(5), 0);
    // Each call returns the margin that was there before, here 0. Edge 1 is the top and edge 4 the
    // right side, as the differences below show.
    EXPECT_EQ(GDIrestrictScreenRect(1, 30), 0);
    EXPECT_EQ(GDIrestrictScreenRect(4, 12), 0);
    qrect whole, less;
    GDIgetScreenRect(0x40, &whole);
    // The low bits choose which margins are taken off, one bit for each edge: 1 for edge 1 and 8
    // for edge 4. Without them the call above gets the full desktop although margins are set.
    GDIgetScreenRect(0x40 | 1 | 8, &less);
    os::Rect desk = os::displayRect();
    EXPECT_EQ(whole.right, desk.right - 1) << "inclusive";
    EXPECT_EQ(less.top, whole.top + 30);
    EXPECT_EQ(less.right, whole.right - 12);
    EXPECT_EQ(less.left, whole.left);
    // Setting 0 lifts the margin and returns the old one. Both must be lifted, since they are
    // shared state that would shrink the desktop for later tests.
    EXPECT_EQ(GDIrestrictScreenRect(1, 0), 30);
    EXPECT_EQ(GDIrestrictScreenRect(4, 0), 12);
}

class Furniture : public gditest::Gdi {};

TEST_F(Furniture, OffscreenPaintReachesTheTargetOnlyInsideTheClip)
{
    gditest::Canvas target(40, 30);
    os::Dc* dc = target.get();
    qrect area{5, 5, 34, 24}, clip{50, 50, 60, 60};
    // The clip starts at 50 and the area ends at 34, so they have nothing in common. Begin then
    // returns null and leaves dc as it was, and there is no End to call.
    EXPECT_EQ(GDIoffscreenPaintBegin(nullptr, dc, area, clip), nullptr) << "nothing to paint";
    EXPECT_EQ(dc, target.get());
    clip = qrect{10, 10, 19, 14};
    // Begin replaces dc with an off-screen one and moves the area to the origin. The area's corner
    // was (5, 5), so a clip that began at 10 now begins at 5.
    GDIoffscreenState* s = GDIoffscreenPaintBegin(nullptr, dc, area, clip);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(dc, target.get());
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(clip.left, 5) << "the clip moves with the area";
    ASSERT_NE(GDIoffscreenArea(), nullptr);
    // While the paint is under way this still gives the area's place on the target, 5, although
    // the caller's own copy now starts at 0. After End it is null again.
    EXPECT_EQ(GDIoffscreenArea()->left, 5);
    os::Handle red = os::createSolidBrush(os::rgb(255, 0, 0));
    dc->fillRect(os::Rect{0, 0, 30, 20}, red);  // the whole area, in bitmap coordinates
    os::deleteObject(red);
    // End copies the result to the target and closes the paint, so dc must not be drawn on through
    // the off-screen context afterwards.
    GDIoffscreenPaintEnd(s);
    EXPECT_EQ(GDIoffscreenArea(), nullptr);
    EXPECT_EQ(target.px(10, 10), os::rgb(255, 0, 0));
    EXPECT_EQ(target.px(19, 14), os::rgb(255, 0, 0));
    // The clip runs from 10 to 19 and from 10 to 14, both ends included: 10 x 5 pixels of the 30 x
    // 20 that were filled.
    EXPECT_EQ(target.painted(), 10 * 5) << "only the clip reaches the target";
    EXPECT_TRUE(GDIoffscreenCacheMade());
}

TEST_F(Furniture, AlphaLevelScalesOnlyVisiblePixels)
{
    os::Handle bmp = os::createBitmap(3, 1, 32, true);
    os::ImageLayout layout;
    layout.width = 3, layout.height = 1, layout.bpp = 32, layout.topDown = true;
    // Bytes of a pixel go blue, green, red, alpha. The three pixels share one colour and differ in
    // alpha: opaque, invisible and half transparent.
    uint8_t rows[12] = {10, 20, 30, 255, 10, 20, 30, 0, 10, 20, 30, 128};
    os::writeImage(bmp, layout, rows);
    struct Case {
        uint8_t level;
        uint8_t alpha[3];
    } cases[] = {{0, {254, 0, 127}}, {128, {126, 0, 63}}, {255, {0, 0, 0}}};
    // The level takes opacity away: 0 keeps nearly all and 255 leaves none. The expected values
    // fit alpha * (255 - level) / 256 rounded down, as in 255 * 127 / 256 = 126 and 128 * 127 /
    // 256 = 63.
    for (const Case& c : cases) {
        // The result is a new bitmap which the caller deletes. The source stays as it was, so
        // every round starts from the same pixels.
        os::Handle out = GDIsetAlphaLevel(bmp, c.level);
        uint8_t got[12] = {};
        ASSERT_TRUE(os::readImage(out, layout, got));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(got[i * 4 + 3], c.alpha[i]) << int(c.level) << " pixel " << i;
        EXPECT_EQ(got[0], 10) << "colours stay";
        os::deleteObject(out);
    }
    os::Handle grey = GDImakeGrayScale(bmp);
    uint8_t g[12] = {};
    os::readImage(grey, layout, g);
    // 1.14 for blue, 8.97 for red and 11.74 for green add up to 21.85, cut to 21. Blue and green
    // get the same value.
    EXPECT_EQ(g[0], uint8_t(0.114 * 10 + 0.299 * 30 + 0.587 * 20));
    EXPECT_EQ(g[0], g[1]);
    os::deleteObject(grey);
    // Only the pixels of the from colour change when the others are kept.
    os::Handle swapped = GDIreplaceColors(bmp, os::rgb(30, 20, 10), os::rgb(0, 0, 255), 255, 255, true, 0x80000031);
    os::readImage(swapped, layout, g);
    // rgb(30, 20, 10) is stored as the bytes 10, 20, 30, so the first pixel matches and turns
    // blue, stored as 255, 0, 0.
    EXPECT_EQ(g[0], 255);
    EXPECT_EQ(g[2], 0);
    os::deleteObject(swapped);
    // The pixels of one alpha take a colour and a new alpha; the skip flag leaves them.
    struct Where {
        bool skip;
        uint8_t first[4], last[4];
    } wheres[] = {{false, {10, 20, 30, 255}, {0, 0, 255, 40}}, {true, {10, 20, 30, 255}, {10, 20, 30, 128}}};
    // Just the last pixel has the alpha 128 that is asked for. It becomes red with alpha 40, or
    // stays untouched when skip is set; the opaque first pixel keeps its bytes in both rounds.
    for (const Where& w : wheres) {
        os::Handle out = GDIsetAlphaWhere(bmp, 128, os::rgb(255, 0, 0), 40, w.skip);
        uint8_t got[12] = {};
        ASSERT_TRUE(os::readImage(out, layout, got));
        EXPECT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(w.first, w.first + 4)) << w.skip;
        EXPECT_EQ(std::vector<uint8_t>(got + 8, got + 12), std::vector<uint8_t>(w.last, w.last + 4)) << w.skip;
        os::deleteObject(out);
    }
    os::deleteObject(bmp);
}

TEST_F(Furniture, CursorTypesSkipTwentySixAndHonourTheLock)
{
    // Starts from a known type, because the current type is shared between tests and each call
    // returns the one before.
    WNDsetCursorType(WNDcursorArrow);
    EXPECT_EQ(WNDsetCursorType(WNDcursorText), WNDcursorArrow) << "the previous type";
    EXPECT_EQ(os::cursorShape(), os::cur::ibeam);
    // WNDcursorNone is a request that changes nothing: the call answers with the current type and
    // the text cursor stays.
    EXPECT_EQ(WNDsetCursorType(WNDcursorNone), WNDcursorText);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorText);
    // While the lock is set even the wait cursor is ignored, unlike with a veto procedure, which
    // lets it through. The call still returns the current type.
    WNDsetCursorLock(true);
    EXPECT_EQ(WNDsetCursorType(WNDcursorWait), WNDcursorText);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorText) << "ignored during an edge drag";
    WNDsetCursorLock(false);
    // A cursor handle keeps its own type whatever its value.
    os::Handle colour = os::createBitmap(32, 32, 32), mask = os::createBitmap(32, 32, 1);
    os::Handle cursor = os::createIcon(colour, mask, os::Point{1, 1}, true);
    // A handle is given a type number from WNDcursorHandleFirst upwards, away from the built-in
    // types, and asking again returns the same number. A handle that is no cursor gets 0.
    uint32_t type = WNDcursorTypeOfHandle(cursor);
    EXPECT_GE(type, WNDcursorHandleFirst);
    EXPECT_EQ(WNDcursorTypeOfHandle(cursor), type);
    EXPECT_EQ(WNDcursorTypeOfHandle(colour), 0u) << "a bitmap is no cursor";
    WNDsetCursorType(type);
    // For such a type the shape shown is the cursor handle itself.
    EXPECT_EQ(os::cursorShape(), intptr_t(cursor));
    // 77 is a marker: a query that is not known must return false and leave the caller's variable
    // alone.
    uint32_t size = 77;
    EXPECT_FALSE(WNDgetOS(0, 0x60000, &size));
    EXPECT_EQ(size, 77u);
    EXPECT_TRUE(WNDgetOS(0, 0x50001, &size));
    // The low half of the answer is the cursor size, so the upper half is masked off before
    // comparing.
    EXPECT_EQ(size & 0xFFFF, uint32_t(os::kCursorSize));
    for (os::Handle h : {cursor, colour, mask})
        os::deleteObject(h);
    WNDsetCursorType(WNDcursorArrow);
}

// A veto that always answers 0, which means the change is refused.
uint8_t refuseCursorChanges() { return 0; }

TEST_F(Furniture, AVetoKeepsTheCursorButLetsTheWaitCursorThrough)
{
    WNDsetCursorType(WNDcursorArrow);
    // Installing a veto returns the one it replaces. That is kept and put back below, as the
    // procedure is shared by everything that sets a cursor.
    WNDcursorVeto before = WNDsetCanSetCursorProc(refuseCursorChanges);
    // A refused call looks like a successful one from its result, which is the current type either
    // way. Only reading the type back shows that nothing changed.
    EXPECT_EQ(WNDsetCursorType(WNDcursorText), WNDcursorArrow);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorArrow) << "refused";
    EXPECT_EQ(os::cursorShape(), os::cur::arrow);
    EXPECT_EQ(WNDsetCursorType(WNDcursorWait), WNDcursorArrow);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorWait) << "busy work always shows";
    EXPECT_EQ(WNDsetCanSetCursorProc(before), refuseCursorChanges) << "the replaced one comes back";
    WNDsetCursorType(WNDcursorArrow);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorArrow);
}

class Borders : public Wnd {};

TEST_F(Borders, AChildWithoutACursorTypeTakesItsParents)
{
    Recorder& a = newObj();
    Recorder& b = newObj();
    os::Win outer = make(host, &a, qrect{0, 0, 99, 59});
    os::Win inner = make(outer, &b, qrect{10, 10, 49, 29});
    WNDsetWindowCursor(outer, WNDcursorText);
    // The inner window has no type of its own, so the lookup goes on to its parent and finds the
    // text cursor.
    WNDsetCursorForType(inner, 1);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorText);
    // 17 picks the diagonal sizing cursor, and the text type set on the parent plays no part.
    WNDsetCursorForType(inner, 17);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorSizeNWSE);
    WNDsetCursorType(WNDcursorArrow);
}

TEST_F(Borders, ClientAreasSitInsideTheBorder)
{
    // A border and the room it should take on each side, in pixels.
    struct Case {
        WNDborderStruct border;
        WNDborderInsets in;
    } cases[4];
    // For kind 4 the three widths add up on every side: 2 + 3 + 1 = 6.
    cases[0].border.kind = 4, cases[0].border.outer = 2, cases[0].border.middle = 3, cases[0].border.inner = 1;
    cases[0].in = {6, 6, 6, 6};
    // Kind 8 is uneven: left and top take the pen's width of 1, right and bottom 1 + 4 = 5.
    cases[1].border.kind = 8, cases[1].border.pen.width = 1, cases[1].border.outer = 4, cases[1].border.middle = 4;
    cases[1].in = {1, 1, 5, 5};
    cases[2].border.kind = 3;
    cases[2].in = {2, 2, 2, 2};
    // A kind that takes no room at all: client area and window coincide.
    cases[3].border.kind = 35;
    cases[3].in = {0, 0, 0, 0};
    for (const Case& c : cases) {
        Recorder& obj = newObj();
        qrect r{0, 0, 59, 39};
        os::Win w = WNDcreateWindow(host, os::ws::child | os::ws::visible, 0, &obj, &r, &c.border);
        os::Rect window, client;
        os::winRect(w, window);
        os::winClientRect(w, client);
        // The client rectangle itself starts at (0, 0), so the insets can be measured only after
        // its corner is mapped to the screen. Right and bottom then follow from that corner plus
        // the client size.
        os::Point origin = os::winClientToScreen(w, os::Point{0, 0});
        EXPECT_EQ(origin.x - window.left, c.in.left) << c.border.kind;
        EXPECT_EQ(origin.y - window.top, c.in.top) << c.border.kind;
        EXPECT_EQ(window.right - (origin.x + client.width()), c.in.right) << c.border.kind;
        EXPECT_EQ(window.bottom - (origin.y + client.height()), c.in.bottom) << c.border.kind;
    }
}

TEST_F(Borders, ARefusedChangeKeepsTheBorder)
{
    Recorder& obj = newObj();
    WNDborderStruct raised;
    raised.kind = 3;
    qrect r{0, 0, 59, 39};
    os::Win w = WNDcreateWindow(host, os::ws::child | os::ws::visible, 0, &obj, &r, &raised);
    // A hook that returns a value answers the message itself; nullopt lets the normal handling go
    // on. Here 0 as the answer to WNDmBorderChanging refuses the change.
    obj.hook = [](os::Win, uint32_t m, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (m == WNDmBorderChanging)
            return 0;
        return std::nullopt;
    };
    WNDborderStruct none;
    // The refusal comes back as 0, and the specification read afterwards is still the raised one,
    // so it was not overwritten before the object was asked.
    EXPECT_EQ(WNDsetBorderSpec(w, &none, 1), 0);
    WNDborderStruct now;
    WNDgetBorderSpec(w, &now);
    EXPECT_EQ(now.kind, 3);
    // Now the object agrees, and it also answers the message that follows the change.
    obj.hook = [](os::Win, uint32_t m, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (m == WNDmBorderChanging || m == WNDmBorderChanged)
            return 1;
        return std::nullopt;
    };
    EXPECT_EQ(WNDsetBorderSpec(w, &none, 1), 1);
    os::Rect window, client;
    os::winRect(w, window);
    // Taking the border away must also give its room back, so the client area grows to the
    // window's full width.
    os::winClientRect(w, client);
    EXPECT_EQ(client.width(), window.width()) << "no border: the frame is recalculated";
}

TEST_F(Borders, ARaisedBorderPaintsHighlightAtTheTopLeft)
{
    Recorder& obj = newObj();
    WNDborderStruct raised;
    raised.kind = 3;
    qrect r{0, 0, 29, 19};
    os::Win w = WNDcreateWindow(host, os::ws::child | os::ws::visible, 0, &obj, &r, &raised);
    // The border belongs to the non-client part, so the frame flag is needed, and updateNow paints
    // before the call returns. Otherwise the pixels would be read before they are drawn.
    os::winRedraw(w, nullptr, nullptr, os::redraw::invalidate | os::redraw::frame | os::redraw::updateNow);
    // The window's device context counts from the window's corner, so (0, 0) is the border's
    // outermost pixel. A client one would begin inside the border.
    os::Dc* dc = os::winGetWindowDc(w);
    EXPECT_EQ(dc->getPixel(0, 0), os::sysColor(os::sys::btnHighlight));
    // The rectangle is inclusive, so 29, 19 is the last pixel of a 30 x 20 window. The outer ring
    // goes from highlight to dark shadow, and the second ring starts with the lighter face colour.
    EXPECT_EQ(dc->getPixel(29, 19), os::sysColor(os::sys::darkShadow3d));
    EXPECT_EQ(dc->getPixel(1, 1), os::sysColor(os::sys::light3d));
    os::winReleaseDc(w, dc);
}

TEST_F(Borders, ANarrowerRangeFirstScrollsThePositionIntoIt)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 59, 39});
    // With a page of 20 the furthest position in a range up to 200 is 200 - 20 + 1 = 181, so 90 is
    // accepted as it is.
    WNDsetScrollRange(w, 1, 0, 200, 20, 0);
    WNDsetScrollPos(w, 1, 90, 0);
    // Clears what was recorded while setting up, so that the count covers just the change of
    // range.
    obj.got.clear();
    // The furthest position is now 100 - 20 + 1 = 81, below the current 90, so the object is told
    // to scroll there.
    WNDsetScrollRange(w, 1, 0, 100, 20, 0);
    ASSERT_EQ(obj.count(os::msg::vScroll), 1);
    auto it = std::find_if(obj.got.begin(), obj.got.end(), [](const wndtest::Got& g) { return g.message == os::msg::vScroll; });
    EXPECT_EQ(it->wp, 4u) << "thumb position (the object gets the code and the position apart)";
    // The position travels in the second parameter, not packed in with the code, so it is not cut
    // to 16 bits.
    EXPECT_EQ(it->lp, 81);
    int32_t pos = 0, lo = 0, hi = 0, page = 0;
    WNDgetScrollPos(w, 1, &pos);
    WNDgetScrollRange(w, 1, &lo, &hi, &page);
    EXPECT_EQ(pos, 81);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(page, 20);
    obj.got.clear();
    // Going up to 300 allows positions as far as 281, so 81 still fits and no scroll message is
    // sent.
    WNDsetScrollRange(w, 1, 0, 300, 20, 0);
    EXPECT_EQ(obj.count(os::msg::vScroll), 0) << "a position inside the range stays";
}

}  // namespace

// ---- themes, backgrounds, skins, dropped data ----

namespace {

TEST(Themes, WithoutAStyleLibraryNothingIsThemedButThePartsAreKnown)
{
    EXPECT_EQ(WNDgetThemeState(0), 0u);
    qrect r{0, 0, 20, 20};
    EXPECT_FALSE(WNDdrawThemeControl(0, nullptr, 2, 0, &r));
    // Filled with 5 beforehand to show that a failed call sets the size to 0 and does not leave it
    // as it was.
    qpoint size{5, 5};
    EXPECT_FALSE(WNDgetThemeControlSize(0, nullptr, 1, 0, &size));
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(WNDgetToolbarOnColour(), 0x80000033u);
    // Each row gives a control type with its flags, and the theme part and state they lead to. The
    // mapping is plain computation and works without a style library.
    struct Case {
        int type;
        uint32_t flags;
        bool themed;
        int part, state;
    } cases[] = {
        {1, 1 | 4, true, 3, 6},          // check box on and hot
        {1, 8 | 1, true, 3, 8},          // on and disabled
        {2, 0x10, true, 1, 5},           // the default push button
        {3, 0x1000000 | 2, true, 1, 3},  // combo drop-down, pressed
        {8, 0x1000000, false, 0, 0},     // a tab variant without theme
        {8, 0x100000, true, 10, 0},
        {16, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::string cls;
        int part = 0, state = 0;
        EXPECT_EQ(WNDthemePart(c.type, c.flags, cls, part, state), c.themed) << c.type;
        // Part and state are compared just for themed rows; for the others the result is that
        // there is no part.
        if (c.themed) {
            EXPECT_EQ(part, c.part) << c.type;
            EXPECT_EQ(state, c.state) << c.type;
        }
    }
}

TEST(DroppedData, FilesGiveNamesAndExtensionsAndTextLosesLineFeeds)
{
    // The names go into one block, each closed by a zero byte: 18 + 15 + 21 = 54 bytes. The
    // expected strings give their length because they would otherwise end at the first zero.
    WNDdropFilesRecord r = WNDmakeDropFilesRecord(qpoint{3, 4}, {"/home/a/notes.txt", "/home/a/README",
                                                                  "/home/a/picture.jpeg"});
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(std::string(r.names.data(), r.names.size()),
              std::string("/home/a/notes.txt\0/home/a/README\0/home/a/picture.jpeg\0", 54));
    // A longer extension has room of its own: the buffer is sized from the names.
    EXPECT_EQ(std::string(r.extensions.data(), r.extensions.size()), std::string("txt\0\0jpeg\0", 10));
    // A name without an extension still adds its closing zero, so the nth extension belongs to the
    // nth name. Here that is 1 + 12 = 13 bytes.
    WNDdropFilesRecord dotted = WNDmakeDropFilesRecord(qpoint{}, {"/a.b/file", "x.verylongext"});
    EXPECT_EQ(std::string(dotted.extensions.data(), dotted.extensions.size()), std::string("\0verylongext\0", 13))
        << "a dot in a folder name is no extension";
    // The block opens with a zero byte, and each carriage return with line feed becomes a single
    // carriage return: 1 + 4 + 4 = 9 bytes.
    EXPECT_EQ(WNDdropTextBlock("one\r\ntwo\r\n"), std::string("\0one\rtwo\r", 9));
    EXPECT_EQ(WNDdropTextBlock("a\nb\rc"), std::string("\0a\nb\rc", 6)) << "lone line ends stay";
}

}  // namespace

TEST_F(Borders, FilesTheDisplayDropsReachTheObjectAsTheDroppedFilesRecord)
{
    Recorder& a = newObj();
    os::Win w = make(host, &a, qrect{0, 0, 99, 59});
    WNDdragAcceptFiles(w, 1);
    // Accepting files sets an extended style bit on the window, and the display then finds the
    // window as the target under a screen point.
    EXPECT_TRUE(os::winGetLong32(w, os::wl::exStyle) & os::wsx::acceptFiles);
    os::Point screen = os::winClientToScreen(w, os::Point{7, 8});
    EXPECT_EQ(os::dropTarget(screen), w);
    std::string names;
    int32_t count = 0;
    qpoint at;
    // The object is asked more than once for one drop and must agree with 1. The record is read
    // when wp is 2, and its contents are copied out so that nothing depends on it after the
    // message.
    a.hook = [&](os::Win, uint32_t m, uintptr_t wp, intptr_t lp) -> std::optional<intptr_t> {
        if (m != WNDmDropFiles || !lp)
            return std::nullopt;
        auto* r = reinterpret_cast<WNDdropFilesRecord*>(lp);
        if (wp == 2) {
            names.assign(r->names.data(), r->names.size());
            count = r->count;
            at = r->at;
        }
        return 1;
    };
    // The drop is stored first and the message carries just its number. The point is in client
    // coordinates and arrives in the record unchanged.
    uint32_t drop = os::dropAdd(os::Point{7, 8}, {"/tmp/a.txt", "/tmp/b"});
    EXPECT_EQ(os::msgSend(w, os::msg::dropFiles, drop, 0), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(names, std::string("/tmp/a.txt\0/tmp/b\0", 18));
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 8);
    os::Point p;
    std::vector<std::string> files;
    // Handling the message also uses up the drop, so its number no longer finds anything.
    EXPECT_FALSE(os::dropGet(drop, p, files)) << "the drop is finished";

    WNDdragAcceptFiles(w, 0);
    EXPECT_FALSE(os::winGetLong32(w, os::wl::exStyle) & os::wsx::acceptFiles);
    EXPECT_NE(os::dropTarget(screen), w);

    // Dropped text reaches a registered window as the one-block data list.
    WNDregisterDropTarget(w, 1);
    // Text has a registration of its own: the window is found for text although it has just
    // stopped accepting files.
    EXPECT_EQ(os::dropTextTarget(screen), w);
    std::string block;
    // The same exchange as for files, but lp now points at a list of blocks and the text is its
    // first element.
    a.hook = [&](os::Win, uint32_t m, uintptr_t wp, intptr_t lp) -> std::optional<intptr_t> {
        if (m != WNDmDropData || !lp)
            return std::nullopt;
        if (wp == 2)
            block = reinterpret_cast<WNDdropList*>(lp)->at(0);
        return 1;
    };
    drop = os::dropAddText(os::Point{1, 1}, "one\r\ntwo");
    os::msgSend(w, os::msg::dropFiles, drop, 0);
    EXPECT_EQ(block, std::string("\0one\rtwo", 8));
    EXPECT_FALSE(os::dropGet(drop, p, files));
    WNDregisterDropTarget(w, 0);
    EXPECT_EQ(os::dropTextTarget(screen), 0u);
}

TEST_F(Borders, BackgroundsInheritAndSkinsAreShared)
{
    Recorder& a = newObj();
    Recorder& b = newObj();
    Recorder& c = newObj();
    os::Win outer = make(host, &a, qrect{0, 0, 99, 59});
    os::Win inner = make(outer, &b, qrect{10, 10, 49, 29});
    // The value 5 gives the system colour 0x80000005. The inner window holds none itself but the
    // wish to inherit, so the lookup has to climb to the outer one.
    WNDsetWindowLong(outer, WNDvalBackground, 5);
    WNDsetWindowLong(inner, WNDvalBackground, WNDbackInherit);
    EXPECT_EQ(WNDbackgroundColour(inner, WNDbackOwn, nullptr), 0x80000005u) << "the window colour of the parent";
    gditest::Canvas canvas(8, 8);
    qrect r{0, 0, 7, 7};
    EXPECT_TRUE(WNDdrawThemeBackground(inner, canvas.get(), &r, WNDbackOwn));
    EXPECT_EQ(canvas.px(3, 3), os::sysColor(os::sys::window));
    // With a query as the last argument nothing is drawn, so the device context and the rectangle
    // may be null; the answer alone counts.
    EXPECT_TRUE(WNDdrawThemeBackground(inner, nullptr, nullptr, WNDqueryOwnBackground));
    // A background of 0 means the window has none, so the query turns false.
    WNDsetWindowLong(outer, WNDvalBackground, 0);
    EXPECT_FALSE(WNDdrawThemeBackground(outer, nullptr, nullptr, WNDqueryOwnBackground));

    os::Win other = make(host, &c, qrect{0, 60, 20, 79});
    os::Handle picture = os::createBitmap(4, 4, 32);
    // From here on the skin owns the bitmap: the test never deletes picture itself, and the checks
    // at the end show when it goes.
    EXPECT_TRUE(WNDsetSkin(outer, picture, 0, 7, 128));
    os::Handle second = os::createBitmap(4, 4, 32);
    // Number 7 is already in use, so this window joins that skin and the second bitmap is not
    // taken over. It stays the caller's and is deleted here.
    EXPECT_TRUE(WNDsetSkin(other, second, 0, 7, 128)) << "the same number shares the first";
    os::deleteObject(second);
    EXPECT_EQ(WNDfindSkin(7), picture);
    EXPECT_EQ(WNDskinNumber(other), 7u);
    // Destroying a window gives up its use of the skin. The outer window still uses it, so the
    // bitmap must survive.
    WNDdestroyWindow(other);
    EXPECT_EQ(WNDfindSkin(7), picture) << "kept for the other window";
    EXPECT_EQ(os::objectKind(picture), os::ObjBitmap);
    // Passing no picture takes the skin off. This was the last use, so the number is forgotten and
    // the bitmap is deleted with it.
    WNDsetSkin(outer, 0, 0, 0, 0);
    EXPECT_EQ(WNDfindSkin(7), 0u);
    EXPECT_EQ(os::objectKind(picture), os::ObjNone) << "the last user let go";
}

TEST_F(Borders, SkinsContinueAcrossTheWindowsThatShowThem)
{
    Recorder& a = newObj();
    Recorder& b = newObj();
    os::Win outer = make(host, &a, qrect{0, 0, 99, 59});
    os::Win inner = make(outer, &b, qrect{10, 10, 49, 29});
    WNDsetWindowLong(inner, WNDvalBackground, WNDbackInherit);
    // A 4 x 4 skin, white but for one red pixel at (2, 2).
    os::Handle picture = os::createBitmap(4, 4, 32);
    os::bitmapSurface(picture)->fill(os::kWhitePixel);
    const os::Color red = 0x0000FF;
    os::bitmapSurface(picture)->set(2, 2, os::toPixel(red));

    EXPECT_FALSE(WNDdrawThemeBackground(inner, nullptr, nullptr, WNDqueryScrollRepaint)) << "no skin yet";
    WNDsetWindowLong(outer, WNDvalBackground, 0);
    ASSERT_TRUE(WNDsetSkin(outer, picture, 0, 9, 128));  // tiled
    // The pattern is fixed to the outer window, so pixels moved by scrolling the inner one would
    // no longer line up with it. The query therefore asks for a repaint once a skin shows through.
    EXPECT_TRUE(WNDdrawThemeBackground(inner, nullptr, nullptr, WNDqueryScrollRepaint));
    EXPECT_TRUE(WNDdrawThemeBackground(inner, nullptr, nullptr, WNDqueryOwnBackground));

    // The inner window's (0, 0) is the outer's (10, 10): the tiles' red pixels fall on the inner
    // window's (0, 0), (4, 0), (0, 4) ...
    gditest::Canvas canvas(8, 8);
    qrect r{0, 0, 7, 7};
    EXPECT_TRUE(WNDdrawThemeBackground(inner, canvas.get(), &r, WNDbackOwn));
    // 10 modulo 4 is 2, the red pixel's place in the tile, and 14 modulo 4 is 2 again. The point
    // (1, 0) falls on column 3 of the tile and (2, 2) on its corner, both white.
    EXPECT_EQ(canvas.px(0, 0), red);
    EXPECT_EQ(canvas.px(4, 4), red);
    EXPECT_NE(canvas.px(1, 0), red);
    EXPECT_NE(canvas.px(2, 2), red);

    // Placed once, centred across and at the bottom: only the outer window's own paint shows it.
    WNDsetSkin(outer, picture, 0, 9, 0x21);
    // As large as the outer window, because the picture's place, seen from the inner window, lies
    // beyond that window's own 40 x 20 pixels.
    gditest::Canvas whole(100, 60);
    qrect all{0, 0, 99, 59};
    EXPECT_TRUE(WNDdrawThemeBackground(inner, whole.get(), &all, WNDbackOwn));
    // Centred in 100 across: x 48..51; at the bottom of 60: y 56..59; its red pixel at (50, 58)
    // of the outer window, which is (40, 48) of the inner one.
    EXPECT_EQ(whole.px(40, 48), red);
    EXPECT_NE(whole.px(0, 0), red);
    WNDsetSkin(outer, 0, 0, 0, 0);
}

TEST_F(Borders, DroppedTextReachesTheObjectWhenItAgrees)
{
    Recorder& obj = newObj();
    os::Win w = make(host, &obj, qrect{0, 0, 59, 39});
    std::vector<std::string> got;
    // The hook refers to this variable, so changing it later changes the answer without a new
    // hook.
    bool agree = false;
    // The text is taken when wp is 2. While the object answers 0 it never gets that far, so got
    // stays empty and WNDdropText returns false.
    obj.hook = [&](os::Win, uint32_t m, uintptr_t wp, intptr_t lp) -> std::optional<intptr_t> {
        if (m != WNDmDropData)
            return std::nullopt;
        if (wp == 2)
            got = *reinterpret_cast<const WNDdropList*>(lp);
        return agree ? 1 : 0;
    };
    EXPECT_FALSE(WNDdropText(w, "x\r\ny"));
    EXPECT_TRUE(got.empty());
    agree = true;
    EXPECT_TRUE(WNDdropText(w, "x\r\ny"));
    ASSERT_EQ(got.size(), 1u);
    // The same form as a dropped block has elsewhere: a leading zero byte, then the text with its
    // line feed removed, 4 bytes in all.
    EXPECT_EQ(got[0], std::string("\0x\ry", 4));
}

// ---- button faces ----

TEST_F(Furniture, PushButtonsDrawByHandAndLeaveTheirContentArea)
{
    gditest::Canvas canvas(40, 24);
    // Both faces start from the same rectangle, so any difference afterwards comes from the
    // pressed flag.
    qrect up{2, 2, 31, 19}, down = up;
    GDIdrawSystemPushButton(canvas.get(), &up, GDIface3d, 0, GDIface3d, GDIface3d, 0, GDIbuttonNoTheme);
    GDIdrawSystemPushButton(canvas.get(), &down, GDIface3d, 0, GDIface3d, GDIface3d, 0,
                            GDIbuttonPressed | GDIbuttonNoTheme);
    // The call shrinks the rectangle it is given to the area left for the content: 3 pixels in on
    // each side, from 2 to 5 and from 19 to 16.
    EXPECT_EQ(up.left, 5);
    EXPECT_EQ(up.bottom, 16);
    EXPECT_EQ(down.left, up.left + 1) << "a pressed face moves its content right and down";
    EXPECT_EQ(down.top, up.top + 1);
    EXPECT_GT(canvas.painted(), 100);
    qrect r{0, 0, 20, 20};
    // Kind 6 leaves the rectangle alone, while kind 2 below takes 5 pixels off the left.
    GDIinsetButtonRect(&r, 6);
    EXPECT_EQ(r.left, 0);
    GDIinsetButtonRect(&r, 2);
    EXPECT_EQ(r.left, 5);
    GDIinflateButtonRect(&r, 4);
    // Inflating works outwards from the rectangle as it now stands: 5 - 2 = 3.
    EXPECT_EQ(r.left, 3);
}

TEST_F(Furniture, ADropDownButtonWithFlagFourHasNoArrow)
{
    // The top byte is masked off so that the value can be compared with a colour read from the
    // canvas.
    os::Color arrowColour = GDIgetRealColor(0x80000012) & 0xFFFFFF;
    // Draws the button on a fresh canvas and counts the pixels in the arrow's colour. The count
    // covers 3 to 12 each way, so that edge lines of the same colour are not taken for the arrow.
    auto arrowPixels = [&](uint32_t flags) {
        gditest::Canvas canvas(16, 16);
        qrect r{0, 0, 15, 15};
        GDIdrawComboButton(canvas.get(), &r, flags);
        int n = 0;
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x)
                n += canvas.px(x, y) == arrowColour;
        return n;
    };
    EXPECT_EQ(arrowPixels(0), 9) << "rows of 5, 3 and 1";
    EXPECT_EQ(arrowPixels(GDIbuttonNoArrow), 0);
}
