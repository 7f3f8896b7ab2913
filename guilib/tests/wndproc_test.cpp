// The window procedure's routing to procedure objects, keys offered to ancestors and taken by the
// keyboard capture, the capture kinds, cursor types, window cursors and window longs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guilib/gdi.h"
#include "guilib/library.h"
#include "guilib/wndproc.h"
#include "os/display.h"
#include "os/drop.h"
#include "os/input.h"
#include "os/message.h"
#include "os/bitmap.h"
#include "os/objects.h"
#include "os/window.h"

using namespace klpw;

namespace {

struct Seen {
    GUIwindow win;
    std::uint32_t message;
    std::uintptr_t wp;
};

class Recorder : public WNDprocClass {
public:
    std::vector<Seen> seen;
    std::int32_t answer = 7;
    std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t, int) override
    {
        seen.push_back(Seen{win, m, wp});
        return answer;
    }
    bool got(std::uint32_t m) const
    {
        for (const Seen& s : seen)
            if (s.message == m)
                return true;
        return false;
    }
};

// The window layer started, with a top-level window and a child of the library's class.
struct Windows : ::testing::Test {
    int module = 0;
    Recorder parentProc, childProc;
    GUIwindow parent = 0, child = 0;
    GUIwindow make(GUIwindow under, Recorder& proc, std::uint32_t flags)
    {
        auto* r = new WNDwindowRecord;
        r->procClass = &proc;
        r->flags = flags;
        WND_setCreatingRecord(r);
        os::CreateInfo ci;
        ci.className = WNDchildClassName;
        ci.style = (under ? os::ws::child : os::ws::overlapped) | os::ws::visible;
        ci.width = 100;
        ci.height = 80;
        ci.parent = under;
        GUIwindow w = os::winCreate(ci);
        WND_attachRecord(w, r);
        return w;
    }
    void SetUp() override
    {
        GDI_init(nullptr, &module, 0, nullptr);
        WND_init(&module, &module, 0);
        parent = make(0, parentProc, eWNDreceives);
        child = make(parent, childProc, eWNDreceives);
        parentProc.seen.clear();
        childProc.seen.clear();
    }
    void TearDown() override
    {
        WNDreleaseCapture(WNDcaptureMouse | WNDcaptureKeys);
        os::winDestroy(parent);
        WND_term();
        GDI_term();
    }
};

}  // namespace

TEST_F(Windows, MessagesReachTheObjectByTheRecordsFlags)
{
    EXPECT_EQ(WNDgetProcInst(child), &childProc);
    EXPECT_EQ(WNDgetProcInst(0), nullptr);
    struct Case {
        std::uint32_t flags;
        std::uint32_t message;
        bool reaches;
    };
    const Case cases[] = {
        {0, 5, false},                                    // a size change needs "receives messages"
        {0, 24, true},                                    // showing always reaches it
        {0, 1025, true},                                  // so does every private message
        {eWNDreceives, 5, true},
        {eWNDreceives, 1024, false},                      // an unnamed message needs "receives all"
        {eWNDreceives | eWNDreceivesAll, 1024, true},
        {eWNDreceives, 7, false},                         // so does the focus
        {eWNDreceives | eWNDreceivesAll, 7, true},
        {eWNDreceives, 273, true},                        // commands are named
    };
    for (const Case& c : cases) {
        WND_recordOf(child)->flags = c.flags;
        childProc.seen.clear();
        WNDsendMessage(child, c.message, 3, 0);
        EXPECT_EQ(childProc.got(c.message), c.reaches) << c.flags << " " << c.message;
    }
    WNDsetProcInst(child, &parentProc);
    EXPECT_EQ(WNDgetProcInst(child), &parentProc);
    WNDsetProcInst(child, &childProc);

    // A transparent window erases nothing; an opaque one lets its object erase.
    WND_recordOf(child)->flags = eWNDreceives | eWNDtransparent;
    childProc.seen.clear();
    EXPECT_EQ(WNDsendMessage(child, 20, 0, 0), 1);
    EXPECT_FALSE(childProc.got(20));
    WND_recordOf(child)->flags = eWNDreceives;
    EXPECT_EQ(WNDsendMessage(child, 20, 0, 0), 7);
}

TEST_F(Windows, KeysGoToTheCaptureAndAreOfferedToAncestors)
{
    Recorder otherProc;
    GUIwindow other = make(parent, otherProc, eWNDreceives);
    WNDsetCapture(other, WNDcaptureKeys);
    EXPECT_TRUE(WNDhasCapture(other, WNDcaptureKeys));
    EXPECT_EQ(WNDgetCapture(WNDcaptureKeys), other);
    WNDsendMessage(child, 256, 'A', 0);
    EXPECT_TRUE(otherProc.got(256));
    EXPECT_FALSE(childProc.got(256));

    // An ancestor that wants its descendants' keys sees them first, and may swallow them.
    WND_recordOf(parent)->flags |= eWNDdescendantKeys;
    otherProc.seen.clear();
    parentProc.answer = 0;
    EXPECT_EQ(WNDsendMessage(child, 257, 'A', 0), 1);
    EXPECT_TRUE(parentProc.got(eWNDmsgKeyUp));
    EXPECT_FALSE(otherProc.got(257));
    parentProc.answer = 1;
    WNDsendMessage(child, 257, 'A', 0);
    EXPECT_TRUE(otherProc.got(257));

    // Destroying the capturing window forgets the capture; its object hears of it.
    os::winDestroy(other);
    EXPECT_EQ(WNDgetCapture(WNDcaptureKeys), 0u);
    EXPECT_TRUE(otherProc.got(2));
}

TEST_F(Windows, MouseCapture)
{
    WNDsetCapture(child, WNDcaptureMouse);
    EXPECT_TRUE(WNDhasCapture(child, WNDcaptureMouse));
    EXPECT_FALSE(WNDhasCapture(parent, WNDcaptureMouse));
    EXPECT_EQ(WNDgetCapture(WNDcaptureMouse), child);
    // Each tick of the capture timer sends a null message with the buttons and keys.
    childProc.seen.clear();
    WNDsendMessage(child, 275, WNDcaptureTimer, 0);
    EXPECT_TRUE(childProc.got(0));
    EXPECT_FALSE(childProc.got(275));
    // A capture held by a window that no longer shows is given up on the next mouse message.
    os::winShow(child, 0);
    childProc.seen.clear();
    EXPECT_EQ(WNDsendMessage(child, 512, 0, 0), 0);
    EXPECT_FALSE(childProc.got(512));
    EXPECT_EQ(WNDgetCapture(WNDcaptureMouse), 0u);
    WNDsetCapture(parent, WNDcaptureMouse | WNDcaptureKeys);
    WNDreleaseCapture(WNDcaptureMouse);
    EXPECT_EQ(WNDgetCapture(WNDcaptureMouse), 0u);
    EXPECT_EQ(WNDgetCapture(WNDcaptureKeys), parent);
}

TEST_F(Windows, CursorTypesAndWindowCursors)
{
    struct Case {
        std::uintptr_t type;
        std::intptr_t shape;
    };
    const Case cases[] = {{0, os::cur::arrow}, {2, os::cur::ibeam}, {8, os::cur::sizeNWSE},
                          {15, 0x20000 + 12}, {18, os::cur::help}, {27, 0x20000 + 27}};
    for (const Case& c : cases) {
        WNDsetCursor(c.type);
        EXPECT_EQ(os::cursorShape(), c.shape) << c.type;
        EXPECT_EQ(WNDgetCursor(), c.type);
    }
    EXPECT_EQ(WNDsetCursor(WNDcursorNoChange), 27u);  // changes nothing
    EXPECT_EQ(WNDgetCursor(), 27u);
    os::Handle handle = os::createBitmap(1, 1, 1);  // any value above 27 is taken as a handle
    WNDsetCursor(handle);
    EXPECT_EQ(os::cursorShape(), std::intptr_t(handle));
    os::deleteObject(handle);

    WNDsetWindowCursor(parent, 2);
    EXPECT_EQ(WNDgetWindowCursor(parent), 2u);
    WNDcheckCursor(child, 1);  // the client area: the nearest window cursor, the parent's
    EXPECT_EQ(WNDgetCursor(), 2u);
    WNDcheckCursor(child, 17);
    EXPECT_EQ(WNDgetCursor(), WNDcursorGrowBox);
    WND_setCursorLock(true);
    WNDcheckCursor(child, 1);
    EXPECT_EQ(WNDsetCursor(3), WNDcursorGrowBox);
    EXPECT_EQ(WNDgetCursor(), WNDcursorGrowBox);
    WND_setCursorLock(false);
    WNDcheckCursor(child, 2);
    EXPECT_EQ(WNDgetCursor(), 0u);
}

TEST_F(Windows, WindowLongs)
{
    EXPECT_EQ(WNDgetWindowLong(child, eWNDlongComponent), 16);
    EXPECT_EQ(WNDsetWindowLong(child, eWNDlongBackKind, 4), 0);
    EXPECT_EQ(WNDsetWindowLong(child, eWNDlongBackKindQuiet, 5), 4);
    EXPECT_EQ(WNDgetWindowLong(child, eWNDlongBackKind), 5);
    EXPECT_EQ(WNDsetWindowLong(child, eWNDlongBackColour, 0xFF), 0);
    EXPECT_EQ(WNDsetWindowLong(child, eWNDlongBackColour, 0xAA), 0xFF);
    EXPECT_EQ(WNDgetWindowLong(child, eWNDlongBackColour), 0);
    WNDsetWindowLong(child, eWNDlongSkinAlign, 3);
    EXPECT_EQ(WNDgetWindowLong(child, eWNDlongSkinAlign), 3);
    EXPECT_EQ(WNDgetWindowLong(child, 99), 0);

    // Transparency counts in the parent and marks the system style; an ordinary child takes its
    // floating edges and answers the previous flags.
    std::int32_t before = WNDgetWindowLong(child, eWNDlongFlags);
    EXPECT_EQ(WNDsetWindowLong(child, eWNDlongFlags, std::int32_t(eWNDreceives | eWNDtransparent | 0x3)), before);
    EXPECT_EQ(WND_recordOf(parent)->transparentChildren, 1);
    EXPECT_EQ(os::winExStyle(child) & 0x20u, 0x20u);
    EXPECT_EQ(WNDgetWindowLong(child, eWNDlongFlags) & 0xF, 0x3);
    childProc.seen.clear();
    WNDsetWindowLong(child, eWNDlongFlags, std::int32_t(eWNDreceives | eWNDwantsGrowBox));
    EXPECT_EQ(WND_recordOf(parent)->transparentChildren, 0);
    EXPECT_EQ(os::winExStyle(child) & 0x20u, 0u);
    ASSERT_TRUE(childProc.got(eWNDmsgGrowBox));  // the grow-box wish changed
    EXPECT_EQ(childProc.seen.back().wp, 2u);
    EXPECT_EQ(WNDgetWindowLong(child, eWNDlongNoBorder), 0);
    WNDsetWindowLong(child, eWNDlongNoBorder, 1);
    EXPECT_EQ(WNDgetWindowLong(child, eWNDlongNoBorder), 1);
    EXPECT_EQ(std::uint32_t(WNDgetWindowLong(child, eWNDlongStyle)) & os::ws::child, os::ws::child);
    // A scroll bar added through the style takes its room from the client area at once.
    os::Rect wide, narrow;
    os::winClientRect(child, wide);
    std::uint32_t style = std::uint32_t(WNDgetWindowLong(child, eWNDlongStyle));
    EXPECT_EQ(std::uint32_t(WNDsetWindowLong(child, eWNDlongStyle, std::int32_t(style | os::ws::vScroll))), style);
    os::winClientRect(child, narrow);
    EXPECT_LT(narrow.width(), wide.width());

    GUIwindow found = 0;
    std::int16_t hit = 0;
    qpoint nowhere{-5000, -5000};
    EXPECT_FALSE(WNDgetWindowFromPt(found, hit, &nowhere));
}

namespace {

// Keeps what the two phases of a drop hand over.
class DropTaker : public WNDprocClass {
public:
    int phases = 0;
    bool take = true;
    std::int32_t count = 0;
    qpoint at;
    std::vector<std::uint16_t> names, extensions;
    std::int32_t proc(GUIwindow, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
    {
        if (m != 563)
            return 0;
        ++phases;
        auto* r = reinterpret_cast<const WNDdropFilesRecord*>(lp);
        count = r->count;
        at = r->point;
        names.assign(r->names, r->names + r->count * WNDdropNameUnits);
        extensions.assign(r->extensions, r->extensions + r->count * WNDdropExtensionBytes / 2);
        return wp == 1 ? take : 0;
    }
};

}  // namespace

TEST_F(Windows, DroppedFiles)
{
    DropTaker taker;
    WNDsetProcInst(child, &taker);
    WNDdragAcceptFiles(child, true);
    EXPECT_EQ(os::winExStyle(child) & 0x10u, 0x10u);
    std::uint32_t drop = os::dropAdd(os::Point{4, 5}, {"/data/a.txt", "/data.d/b", "/pics/c.jpeg"});
    EXPECT_EQ(WNDsendMessage(child, 563, drop, 0), 0);
    EXPECT_EQ(taker.phases, 2);
    EXPECT_EQ(taker.count, 3);
    EXPECT_EQ(taker.at.x, 4);
    std::u16string all(taker.names.begin(), taker.names.begin() + 34);
    EXPECT_EQ(all, std::u16string(u"/data/a.txt\0/data.d/b\0/pics/c.jpeg\0", 34));
    const std::u16string ext(u"txt\0\0jpeg\0", 10);  // b has none, though its folder has a dot
    EXPECT_EQ(std::u16string(taker.extensions.begin(), taker.extensions.begin() + 10), ext);
    os::Point p;
    std::vector<std::string> files;
    EXPECT_FALSE(os::dropGet(drop, p, files));  // finished

    // An object that refuses in phase 1 gets no phase 2; a long extension stays inside its block.
    taker.phases = 0;
    taker.take = false;
    drop = os::dropAdd(os::Point{0, 0}, {"/x/long.extension"});
    WNDsendMessage(child, 563, drop, 0);
    EXPECT_EQ(taker.phases, 1);
    EXPECT_EQ(std::u16string(taker.extensions.begin(), taker.extensions.end()), std::u16string(u"exte\0", 5));
    WNDdragAcceptFiles(child, false);
    EXPECT_EQ(os::winExStyle(child) & 0x10u, 0u);
    WNDsetProcInst(child, &childProc);
}

namespace {

// The foreign window that holds the layer's windows: keeps the hit codes of the presses it gets.
std::vector<std::uintptr_t> holderPresses;
std::intptr_t holderProc(os::Win w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp)
{
    if (m == 0xA1)
        holderPresses.push_back(wp);
    return os::winDefProc(w, m, wp, lp);
}

constexpr std::uint32_t msgNcHitTest = 0x84, msgNcLButtonDown = 0xA1, msgLButtonDown = 0x201, msgVScroll = 277;

}  // namespace

TEST_F(Windows, TheGrowBoxIsHitThereAndSizesTheWindowThatHoldsTheLayer)
{
    os::ClassInfo info;
    info.name = "ZarvoTestHolder";
    info.proc = &holderProc;
    os::ClassInfo found;
    if (!os::classFind(info.name, found))
        os::classRegister(info);
    os::CreateInfo ci;
    ci.className = info.name;
    ci.style = os::ws::overlapped | os::ws::visible;
    ci.width = 200;
    ci.height = 150;
    GUIwindow holder = os::winCreate(ci);
    Recorder boxProc;
    boxProc.answer = 1;  // takes the grow box in its client area
    GUIwindow inner = make(holder, boxProc, eWNDreceives | eWNDwantsGrowBox);
    qrect box;
    ASSERT_TRUE(WNDgetGrowBoxRect(inner, &box));
    const os::Point corner = os::winClientToScreen(inner, os::Point{box.right, box.bottom});
    const os::Point middle = os::winClientToScreen(inner, os::Point{10, 10});
    EXPECT_EQ(WNDsendMessage(inner, msgNcHitTest, 0, os::makeLong(corner.x, corner.y)), os::hit::bottomRight);
    EXPECT_NE(WNDsendMessage(inner, msgNcHitTest, 0, os::makeLong(middle.x, middle.y)), os::hit::bottomRight);

    // A press on the box goes to the holder, not to the object; any other non-client press asks
    // the object first, and its 0 ends it there.
    holderPresses.clear();
    boxProc.seen.clear();
    EXPECT_EQ(WNDsendMessage(inner, msgNcLButtonDown, os::hit::bottomRight, os::makeLong(corner.x, corner.y)), 0);
    EXPECT_EQ(holderPresses, std::vector<std::uintptr_t>{std::uintptr_t(os::hit::bottomRight)});
    EXPECT_FALSE(boxProc.got(msgNcLButtonDown));
    boxProc.answer = 0;
    EXPECT_EQ(WNDsendMessage(inner, msgNcLButtonDown, os::hit::border, os::makeLong(middle.x, middle.y)), 0);
    EXPECT_TRUE(boxProc.got(msgNcLButtonDown));
    EXPECT_EQ(holderPresses.size(), 1u);
    os::winDestroy(holder);
}

TEST_F(Windows, APressOnTheCapturingWindowsScrollBarIsTheBars)
{
    std::uint32_t style = std::uint32_t(WNDgetWindowLong(child, eWNDlongStyle));
    WNDsetWindowLong(child, eWNDlongStyle, std::int32_t(style | os::ws::vScroll));
    os::Rect outer;
    os::winRect(child, outer);
    const os::Point screen{outer.right - 3, outer.top + outer.height() / 2};
    const os::Point onBar = os::winScreenToClient(child, screen);
    ASSERT_EQ(WNDsendMessage(child, msgNcHitTest, 0, os::makeLong(screen.x, screen.y)), os::hit::vScroll);
    WNDsetCapture(child, WNDcaptureMouse);
    childProc.seen.clear();
    // The bar scrolls (here at once: the page below the thumb, then the end of the scroll), the
    // object never sees the press, and the capture is the window's again when the scroll ends.
    WNDsendMessage(child, msgLButtonDown, 1, os::makeLong(onBar.x, onBar.y));
    EXPECT_FALSE(childProc.got(msgLButtonDown));
    ASSERT_FALSE(childProc.seen.empty());
    EXPECT_EQ(childProc.seen.back().message, msgVScroll);
    EXPECT_EQ(childProc.seen.back().wp, 8u);
    EXPECT_EQ(os::captureGet(), child);
    EXPECT_EQ(WNDgetCapture(WNDcaptureMouse), child);
    childProc.seen.clear();
    WNDsendMessage(child, 275, WNDcaptureTimer, 0);
    EXPECT_TRUE(childProc.got(0));
}

TEST_F(Windows, ATransparentWindowThatMovesHasItsParentDrawWhatLayUnderIt)
{
    WNDsetWindowLong(child, eWNDlongFlags, std::int32_t(eWNDreceives | eWNDtransparent));
    os::winSetPos(child, 0, 0, 0, 30, 20, os::swp::noZOrder);
    os::winValidateRect(parent, nullptr);
    os::winValidateRect(child, nullptr);
    os::winSetPos(child, 0, 40, 40, 30, 20, os::swp::noZOrder | os::swp::noRedraw);
    os::Region waiting;
    os::winUpdateRgn(parent, waiting, false);
    EXPECT_TRUE(waiting.contains(5, 5)) << "the parent under the old place";
    os::Rect r;
    EXPECT_TRUE(os::winUpdateRect(child, &r, false)) << "the window itself";
}
