// The frame's status line and window bar: the room they take from the client area, the size grip
// at the right end of whichever strip is lowest, the bar's entries shared out over its width,
// a click on an entry bringing its window to the front, and the status font's pitch and family.
#include "platform/framebar.h"

#include "core/command.h"
#include "core/queue.h"
#include "os/dc.h"
#include "os/display.h"
#include "os/update.h"
#include "platform/mainloop.h"
#include "platform/wobproc.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/tests/xwnd_fixture.h"

namespace {

using xwndtest::Root;

// Gives WNDframeNonClientProc the first look at each message. Its result is passed on only when it
// reports the message as handled, as a hit test or a bar click is here; the rest goes to the
// default procedure. Without that order the strips would get no room, no hits and no painting.
intptr_t frameProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    intptr_t answer = 0;
    if (WNDframeNonClientProc(win, message, wp, lp, answer))
        return answer;
    return os::winDefProc(win, message, wp, lp);
}

// Runs the strips on a real sizable window whose procedure is frameProc. Most calls to the bar and
// the status line name no window, so the fixture stores its window as the shell's frame before it
// uses them.
class FrameBar : public xwndtest::XwndTest {
protected:
    void SetUp() override
    {
        XwndTest::SetUp();
        GDI_init(nullptr, nullptr, 0, nullptr);
        GDIreadSystemFonts();
        os::ClassInfo c;
        c.name = "ZvTestBarFrame";
        c.proc = frameProc;
        os::classRegister(c);
        os::CreateInfo ci;
        ci.className = "ZvTestBarFrame";
        ci.style = os::ws::overlapped | os::ws::caption | os::ws::thickFrame | os::ws::visible;
        ci.x = 10;
        ci.y = 10;
        ci.width = 808;
        ci.height = 600;
        frame = os::winCreate(ci);
        // The shell has to know the frame before the bar's init runs, and so before a test shows
        // either strip.
        APPshell().frame = frame;
        os::activeSet(frame);
        WNDwindowBar::the().init();
    }
    void TearDown() override
    {
        // The bar is one shared object and outlives the test, so both strips are put away here,
        // while the frame has not yet gone through the base teardown. GDI_term comes last, so that
        // teardown still runs with GDI initialised.
        WNDwindowBar::the().setPosition(WNDbarOff);
        WNDhideStatusLine();
        XwndTest::TearDown();
        GDI_term();
    }
    // The client area in screen coordinates: the size comes from winClientRect, the corner from
    // mapping (0, 0). That makes it directly comparable with the strip rectangles asked for with
    // true.
    os::Rect client()
    {
        os::Rect c;
        os::winClientRect(frame, c);
        os::Point tl = os::winClientToScreen(frame, os::Point{0, 0});
        return os::Rect{tl.x, tl.y, tl.x + c.width(), tl.y + c.height()};
    }
    // Sends the hit test as the system would, with the screen point packed into the last
    // parameter, and returns the os::hit code.
    int hit(os::Point p) { return int(os::msgSend(frame, os::msg::ncHitTest, 0, os::longFromPoint(p))); }
    std::vector<Root> roots;  // the windows' root fields, until the windows go
};

}  // namespace

TEST_F(FrameBar, TheStripsTakeTheirRoomBelowAndAboveTheClientArea)
{
    // Measured before a strip is shown, so every expectation below is a difference from it and no
    // caption or border size has to be known.
    const os::Rect whole = client();
    WNDshowStatusLine();
    WNDwindowBar::the().setPosition(WNDbarBottom);
    const os::Rect c = client();
    EXPECT_EQ(c.top, whole.top);
    // From the top down the order is client area, bar, status line. The client bottom rises by
    // both heights, the bar starts where the client ends and the line starts where the bar ends.
    EXPECT_EQ(c.bottom, whole.bottom - WNDstatusLineHeight() - WNDwindowBar::the().height());
    const os::Rect bar = WNDgetBarStripRect(true), line = WNDstatusLineRect(true);
    EXPECT_EQ(bar, (os::Rect{c.left, c.bottom, c.right, c.bottom + WNDwindowBar::the().height()}));
    EXPECT_EQ(line, (os::Rect{c.left, bar.bottom, c.right, bar.bottom + WNDstatusLineHeight()}));
    WNDwindowBar::the().setPosition(WNDbarTop);
    WNDhideStatusLine();
    // A bar at the top pushes the client's top down instead. The bottom returns to its first place
    // because the status line was hidden in the same step.
    EXPECT_EQ(client().top, whole.top + WNDwindowBar::the().height());
    EXPECT_EQ(client().bottom, whole.bottom);
    EXPECT_TRUE(WNDstatusLineRect(true).empty());
    EXPECT_EQ(WNDwindowBar::the().height() % 2, 0);
}

TEST_F(FrameBar, TheSizeGripIsAtTheRightEndOfTheLowestStripUnlessTheFrameIsMaximised)
{
    // The grip is as wide as a scroll bar, with 16 standing in when that metric has not been set.
    const int32_t grip = GDIscrollBarWidth > 0 ? GDIscrollBarWidth : 16;
    WNDwindowBar::the().setPosition(WNDbarBottom);
    os::Rect bar = WNDgetBarStripRect(true);
    EXPECT_EQ(hit(os::Point{bar.right - 2, bar.top + 3}), os::hit::bottomRight);
    // The first pixel left of the grip. With a grip of 16 it covers right - 16 to right - 1, so
    // right - 17 already answers as plain border.
    EXPECT_EQ(hit(os::Point{bar.right - grip - 1, bar.top + 3}), os::hit::border);
    WNDshowStatusLine();
    // Showing the status line moves the bar up, so its rectangle is fetched again. The spot that
    // was the grip is now border, and the grip is found on the line below it.
    bar = WNDgetBarStripRect(true);
    const os::Rect line = WNDstatusLineRect(true);
    EXPECT_EQ(hit(os::Point{bar.right - 2, bar.top + 3}), os::hit::border);
    EXPECT_EQ(hit(os::Point{line.right - 2, line.top + 3}), os::hit::bottomRight);
    EXPECT_EQ(hit(os::Point{line.left + 20, line.top + 3}), os::hit::border);
    os::winShow(frame, os::show::maximize);
    // Maximising changes the frame's size, so the line is measured again before the same spot near
    // its right end is tried.
    const os::Rect maxLine = WNDstatusLineRect(true);
    EXPECT_EQ(hit(os::Point{maxLine.right - 2, maxLine.top + 3}), os::hit::border);
    os::winShow(frame, os::show::normal);
}

TEST_F(FrameBar, EntriesShareTheBarOutAtMost150PixelsEachAndAClickBringsAWindowForward)
{
    WNDwindowBar::the().setPosition(WNDbarTop);
    // A made-up strip 800 wide, so the expected widths can be worked out by hand whatever the real
    // frame measures.
    const os::Rect bar{0, 0, 800, WNDwindowBar::the().height()};
    EXPECT_EQ(WNDwindowBar::the().entryWidth(bar), 150);  // no windows yet
    // Sized once before a window is opened: growing the vector later would move the elements that
    // were handed to open.
    roots.resize(20);
    std::vector<xwnd*> objects;
    for (size_t i = 0; i < roots.size(); i++) {
        xwnd* o = open(roots[i], "w");
        str80 title(("Window " + std::to_string(i + 1)).c_str(), STRtagOs);
        XWNDsetTitle(o, title);
        os::winShow(o->window, os::show::showNA);
        objects.push_back(o);
        if (i == 1) {
            ASSERT_EQ(WNDwindowBar::the().entries().size(), 2u);
            // Sharing 800 between two would give (800 - 2) / 2 - 3 = 396 each, so this is the
            // upper limit at work.
            EXPECT_EQ(WNDwindowBar::the().entryWidth(bar), 150);
        }
    }
    ASSERT_EQ(WNDwindowBar::the().entries().size(), 20u);
    // Past the limit the width is divided: 798 / 20 = 39 in whole numbers, less a gap of 3, makes
    // 36.
    EXPECT_EQ(WNDwindowBar::the().entryWidth(bar), (800 - 2) / 20 - 3);
    // Entries are numbered from 1 here. With a width of 36 the step is 39, so the first entry
    // starts at 3 and the second at 3 + 39 = 42, ending at 78, with 2 pixels free above and below.
    EXPECT_EQ(WNDwindowBar::the().entryRect(2, 36, false), (os::Rect{42, 2, 78, WNDwindowBar::the().height() - 2}));

    // The first window's entry: a click on it makes that window the top one.
    ASSERT_NE(XWNDtopWindow(), objects[0]);
    os::Rect r;
    // The click needs real screen positions, so the width is now taken from the actual strip and
    // not from the made-up one.
    const os::Rect strip = WNDgetBarStripRect(true);
    const int32_t w = WNDwindowBar::the().entryWidth(strip);
    os::Rect first = WNDwindowBar::the().entryRect(1, w, true);
    // entryAt answers with the entry's number from 1, while entries() is indexed from 0: number 1
    // is entries()[0].
    ASSERT_EQ(WNDwindowBar::the().entryAt(os::Point{first.left + 3, first.top + 3}, &r), 1);
    EXPECT_EQ(WNDwindowBar::the().entries()[0].object, objects[0]);
    // The bar lies outside the client area, so a click on it arrives as a non-client press with
    // the border hit code, the code the hit test gives over a strip.
    os::msgSend(frame, os::msg::ncLButtonDown, os::hit::border, os::longFromPoint(os::Point{first.left + 3, first.top + 3}));
    EXPECT_EQ(XWNDtopWindow(), objects[0]);
    // The lowest flag bit marks the entry of the window that has just come to the front.
    EXPECT_EQ(WNDwindowBar::the().entries()[0].flags & 1, 1);
    // The last pixel row falls in the margin under the entries, so no entry is found. The answer
    // is then 0, and a caller that wants no rectangle may pass null.
    EXPECT_EQ(WNDwindowBar::the().entryAt(os::Point{strip.right - 1, strip.bottom - 1}, nullptr), 0);
}

TEST_F(FrameBar, AMinimisedWindowWaitsBeyondTheClientAreaAtItsEntry)
{
    roots.resize(2);
    std::vector<xwnd*> objects;
    for (size_t i = 0; i < roots.size(); i++) {
        xwnd* o = open(roots[i], "w");
        XWNDsetTitle(o, str80(("Window " + std::to_string(i + 1)).c_str(), STRtagOs));
        os::winShow(o->window, os::show::showNA);
        objects.push_back(o);
    }
    os::WinPos pos;
    pos.x = 50, pos.y = 60, pos.width = 120, pos.height = 40;
    WNDwindowBar::the().placeMinimised(objects[1], pos);
    EXPECT_EQ(pos.x, 50);  // no bar: nothing moves
    WNDwindowBar::the().setPosition(WNDbarTop);
    // This width also serves for the bottom bar further down, since moving the bar does not change
    // how wide the frame is.
    const int32_t w = WNDwindowBar::the().entryWidth(WNDgetBarStripRect(true));
    WNDwindowBar::the().placeMinimised(objects[1], pos);
    EXPECT_EQ(pos.x, WNDwindowBar::the().entryRect(2, w, false).left);
    // Just above the client area with one pixel between: a window 40 high goes to -40 - 1 = -41.
    EXPECT_EQ(pos.y, -41);
    WNDwindowBar::the().setPosition(WNDbarBottom);
    WNDwindowBar::the().placeMinimised(objects[0], pos);
    EXPECT_EQ(pos.x, WNDwindowBar::the().entryRect(1, w, false).left);
    os::Rect c;
    // Read after the bar went to the bottom, because the client height depends on where the bar
    // is. The window then waits one pixel below that edge.
    os::winClientRect(frame, c);
    EXPECT_EQ(pos.y, c.height() + 1);
}

TEST_F(FrameBar, TheBarCommandsPutTheBarWhereTheySay)
{
    struct Case {
        int32_t command;
        int position;
    };
    // The command that turns the bar off has to be the last, as the check after the loop expects
    // an empty strip.
    for (const Case& c : {Case{681, WNDbarTop}, Case{682, WNDbarBottom}, Case{683, WNDbarOff}}) {
        qcmdevent command(c.command);
        EXPECT_EQ(APPplatformCommand(command), 0);
        EXPECT_EQ(WNDwindowBar::the().position(), c.position) << c.command;
    }
    EXPECT_TRUE(WNDgetBarStripRect(true).empty());
}

TEST_F(FrameBar, ARightClickBesideTheEntriesOffersTheBarsPlaceWithTheCurrentOneChecked)
{
    // The main queue may already exist from an earlier test, so it is created only when there is
    // none.
    if (!EVTmainQueue())
        EVTcreateMainQueue();
    std::vector<WOBmenuLine> offered;
    PLATservices p = PLATserviceTable();
    // Stands in for the real menu: it keeps the lines it was offered and answers 683, as if the
    // user had picked the last one.
    p.frame.trackSystemMenu = [&](os::Win, const std::vector<WOBmenuLine>& lines, os::Point) -> uint32_t {
        offered = lines;
        return 683;
    };
    PLATsetServices(p);
    WNDwindowBar::the().setPosition(WNDbarBottom);
    const os::Rect strip = WNDgetBarStripRect(true);
    // This test opens no windows, so a point 40 pixels from the right end lies beside the entries
    // and brings up the bar's own menu.
    os::msgSend(frame, os::msg::ncRButtonDown, os::hit::border,
                os::longFromPoint(os::Point{strip.right - 40, strip.top + 4}));
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].command, 681u);
    EXPECT_FALSE(offered[0].checked);
    EXPECT_TRUE(offered[1].checked);  // at the bottom now
    EXPECT_FALSE(offered[2].checked);
    // The chosen command is put on the main queue and not carried out on the spot. The queue is
    // then emptied so that the command does not reach a later test.
    EXPECT_TRUE(EVTmainQueue()->hasCommand(683));
    EVTmainQueue()->clear();
}

TEST_F(FrameBar, AStatusFontThatIsNotInstalledGetsAVariablePitchSwissFamily)
{
    PLATservices p = PLATserviceTable();
    // Pretends that one face is installed. Returning false means the face is unknown, which sends
    // WNDsetStatusFont to its fallback.
    p.fonts.screenFont = [](const strxxx& face, int32_t& pitch, int32_t& trueType, int32_t& charset) {
        if (std::string(reinterpret_cast<const char*>(face.chars()), size_t(face.length())) != "Liberation Serif")
            return false;
        pitch = 18, trueType = 1, charset = 0;
        return true;
    };
    PLATsetServices(p);
    WNDsetStatusFont(str80("Liberation Serif", STRtagOs), 10, false);
    // For a face that is found, the value from the font service is reported unchanged.
    EXPECT_EQ(WNDstatusFontPitchFamily(), 18);
    WNDsetStatusFont(str80("No Such Face", STRtagOs), 9, false);
    // 34 is 0x22: 2 for variable pitch together with 0x20 for the Swiss family.
    EXPECT_EQ(WNDstatusFontPitchFamily(), 34);
    str255 text;
    WNDstatusFontText(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), "No Such Face;9");
    // Once a font is set by name the system's status font no longer replaces it.
    WNDsetStatusFont(str80("", STRtagOs), 0, true);
    // The empty name and size 0 in the call above, made with true as its last argument, must
    // change neither the face nor the size set before.
    WNDstatusFontText(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), "No Such Face;9");
}

TEST_F(FrameBar, AnEntryWhoseTitleWasCutOffersItsWholeTitleAsATip)
{
    // One record for each call of the tip service. A null title is stored as an empty string, so
    // withdrawals are counted along with offers.
    struct Offer {
        std::string title;  // empty: none offered
        os::Rect area;
        os::Point anchor;
        int side;
    };
    std::vector<Offer> offers;
    // Kept so that it can be put back at the end: the replacement service refers to the local
    // vector of offers, which goes when the test does.
    const PLATservices saved = PLATserviceTable();
    PLATservices p = saved;
    p.frame.barTip = [&](os::Win, os::Point, const std::string* title, const os::Rect& area, os::Point anchor,
                         int side) { offers.push_back(Offer{title ? *title : "", area, anchor, side}); };
    PLATsetServices(p);
    const std::string longTitle = "Customers of the northern region, sorted by turnover";
    // Both places are tried because the tip hangs from a different edge of the strip in each.
    for (int position : {WNDbarBottom, WNDbarTop}) {
        WNDwindowBar::the().setPosition(position);
        roots.clear();
        roots.resize(2);
        for (size_t i = 0; i < roots.size(); i++) {
            xwnd* o = open(roots[i], "w");
            str80 title(i == 0 ? longTitle.c_str() : "Short", STRtagOs);
            XWNDsetTitle(o, title);
            os::winShow(o->window, os::show::showNA);
        }
        WNDpaintFrameExtras(frame);  // drawing finds out which titles were cut
        const os::Rect strip = WNDgetBarStripRect(true);
        const int32_t w = WNDwindowBar::the().entryWidth(strip);
        // The two windows may be listed in either order, so the long title is looked up. Entry
        // numbers are 1 and 2, which makes 3 - cut the other one.
        int cut = WNDwindowBar::the().entries()[0].title == longTitle ? 1 : 2, whole = 3 - cut;
        const os::Rect cutEntry = WNDwindowBar::the().entryRect(cut, w, true), wholeEntry = WNDwindowBar::the().entryRect(whole, w, true);
        auto move = [&](int hit, os::Point at) {
            os::msgSend(frame, os::msg::ncMouseMove, uintptr_t(hit), os::longFromPoint(at));
        };
        offers.clear();
        const os::Point onCut{cutEntry.left + 5, cutEntry.top + 3};
        move(os::hit::border, onCut);
        move(os::hit::border, onCut);  // the same point again: nothing new
        ASSERT_EQ(offers.size(), 1u) << position;
        EXPECT_EQ(offers[0].title, longTitle);
        const os::Point clientTopLeft = os::winClientToScreen(frame, os::Point{0, 0});
        // The service gets client coordinates, while entryRect with true gives screen ones, so the
        // client's corner is subtracted. For a bar at the top the resulting y is negative.
        EXPECT_EQ(offers[0].area.left, cutEntry.left - clientTopLeft.x);
        EXPECT_EQ(offers[0].area.top, cutEntry.top - clientTopLeft.y);
        EXPECT_EQ(offers[0].anchor.x, offers[0].area.left);
        if (position == WNDbarBottom) {
            EXPECT_EQ(offers[0].side, 3) << "above a bottom bar";
            EXPECT_EQ(offers[0].anchor.y, strip.top - clientTopLeft.y);
        } else {
            EXPECT_EQ(offers[0].side, 0) << "below a top bar";
            EXPECT_EQ(offers[0].anchor.y, strip.bottom - clientTopLeft.y);
        }
        // A title that fits offers nothing, nor does the pointer off the bar.
        move(os::hit::border, os::Point{wholeEntry.left + 5, wholeEntry.top + 3});
        // The point still lies on the cut entry but the hit code says caption, which counts as
        // having left the bar: the code decides, not the position alone.
        move(os::hit::caption, onCut);
        ASSERT_EQ(offers.size(), 3u);
        EXPECT_EQ(offers[1].title, "");
        EXPECT_EQ(offers[2].title, "");
        // Having left, the same point counts again.
        move(os::hit::border, onCut);
        EXPECT_EQ(offers.size(), 4u);
        // The windows are closed and their objects freed before the next round clears roots, which
        // holds the fields they were opened with.
        XWNDcloseAll();
        XWNDfreePending();
    }
    PLATsetServices(saved);
}

TEST_F(FrameBar, ARepaintOfTheBarAloneLeavesTheFramesBorderAsItIs)
{
    WNDwindowBar::the().setPosition(WNDbarBottom);
    // Paints the whole frame first, so that the marks set below lie on a finished picture.
    os::msgSend(frame, os::msg::ncPaint, 1, 0);
    // Asked for with false the rectangle is relative to the window, which is what drawing through
    // the window's own device context needs.
    const os::Rect bar = WNDgetBarStripRect(false);
    // Both points are on the height of the bar. The second, at x = 1, lies left of the strip on
    // the sizing border.
    const os::Point inBar{bar.left + bar.width() - 40, bar.top + bar.height() / 2}, onBorder{1, bar.top};
    // Puts a red pixel at both points, so that a repaint shows by wiping it out. A failed ASSERT
    // in here leaves just this lambda, not the test.
    auto mark = [&] {
        os::Dc* dc = os::winGetWindowDc(frame);
        ASSERT_NE(dc, nullptr);
        dc->setPixel(inBar.x, inBar.y, 0x0000FF);
        dc->setPixel(onBorder.x, onBorder.y, 0x0000FF);
        os::winReleaseDc(frame, dc);
    };
    auto pixel = [&](os::Point p) {
        os::Dc* dc = os::winGetWindowDc(frame);
        const os::Color c = dc ? dc->getPixel(p.x, p.y) : 0;
        os::winReleaseDc(frame, dc);
        return c;
    };
    mark();
    WNDrepaintFrameNonClient(frame, true, true);
    EXPECT_NE(pixel(inBar), os::Color(0x0000FF)) << "the bar was not painted again";
    EXPECT_EQ(pixel(onBorder), os::Color(0x0000FF)) << "the border was painted too";
    // The first repaint wiped the mark on the bar, so both are set again before the full repaint
    // is tried.
    mark();
    WNDrepaintFrameNonClient(frame, false, false);  // all of it
    EXPECT_NE(pixel(inBar), os::Color(0x0000FF));
    EXPECT_NE(pixel(onBorder), os::Color(0x0000FF));
}
