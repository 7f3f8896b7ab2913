// The window object procedure on the headless display: the system menu it shapes, moves and sizes
// reported after the size-move loop, minimising and restoring, closing, keys, and a user's session
// with a window (a drag of its caption, its system menu, its close).
#include "core/texts.h"
#include "os/display.h"
#include "platform/gdiscreen.h"
#include "platform/tests/xwnd_fixture.h"

namespace {

using xwndtest::Root;
using xwndtest::XwndTest;

std::vector<uint32_t> commands(const std::vector<WOBmenuLine>& lines)
{
    std::vector<uint32_t> out;
    for (const WOBmenuLine& l : lines)
        out.push_back(l.command);
    return out;
}

bool has(const std::vector<WOBmenuLine>& lines, uint32_t command)
{
    for (const WOBmenuLine& l : lines)
        if (l.command == command)
            return true;
    return false;
}

class WobTest : public XwndTest {
protected:
    std::vector<int> appEvents;  // every application event the objects sent, in order

    void SetUp() override
    {
        XwndTest::SetUp();
        SVCservices core = SVCserviceTable();
        auto field = core.appEvents.fieldEvent;
        core.appEvents.fieldEvent = [this, field](qappevent& e, int32_t code, bool with) {
            appEvents.push_back(e.code);
            field(e, code, with);
        };
        auto window = core.appEvents.windowEvent;
        core.appEvents.windowEvent = [this, window](qappevent& e, qevent*& result) {
            appEvents.push_back(e.code);
            window(e, result);
        };
        SVCsetServices(core);
    }

    xwnd* shown(Root& root, uint16_t kind)
    {
        xwnd* o = open(root, "w", kind);
        XWNDshow(o, 1);
        wmtest::pumpQueue();
        appEvents.clear();
        fieldEvents.clear();
        return o;
    }

    os::Point screen(xwnd* o, int32_t x, int32_t y)
    {
        os::Rect r;
        os::winRect(o->window, r);
        return os::Point{r.left + x, r.top + y};
    }
};

TEST_F(WobTest, TheSystemMenuOfAnInstanceWindowHasMoveOnlyWhenSizable)
{
    Root fixed{700}, sizable{700}, other{40};
    xwnd* a = open(fixed, "fixed", 0x4500);
    xwnd* b = open(sizable, "sizable", 0x4700);
    xwnd* c = open(other, "other", 0x4500);
    std::vector<WOBmenuLine> menu = WOBsystemMenu(a->window);
    EXPECT_FALSE(has(menu, os::sc::move));
    EXPECT_FALSE(has(menu, os::sc::size));
    EXPECT_TRUE(has(WOBsystemMenu(b->window), os::sc::move));
    EXPECT_TRUE(has(WOBsystemMenu(b->window), os::sc::size));
    EXPECT_TRUE(has(WOBsystemMenu(c->window), os::sc::move));  // not a window instance's window

    // The close line has the text of 422.
    str255 close;
    RESloadString(422, close);
    EXPECT_EQ(menu.back().command, os::sc::close);
    EXPECT_EQ(menu.back().text, close.cstring(STRtagOs));

    // A dialog frame with caption and system menu: no restore, minimise or maximise; an instance
    // window of that frame has no move either.
    Root dialog{700};
    xwnd* d = open(dialog, "dialog", 0x901);
    EXPECT_EQ(commands(WOBsystemMenu(d->window)), (std::vector<uint32_t>{os::sc::size, 0, os::sc::close}));
    // Without the system-menu flag: no close, minimise or restore, nor the separator before close.
    Root plain{40};
    xwnd* e = open(plain, "plain", 0x0400);
    EXPECT_EQ(commands(WOBsystemMenu(e->window)),
              (std::vector<uint32_t>{os::sc::move, os::sc::size, os::sc::maximize}));
}

TEST_F(WobTest, AMoveIsReportedOnlyAfterTheSizeMoveLoop)
{
    Root r{700};
    xwnd* o = shown(r, 0x4700);
    os::msgSend(o->window, os::msg::enterSizeMove, 0, 0);
    os::winSetPos(o->window, 0, 50, 60, 0, 0, os::swp::noSize | os::swp::noZOrder | os::swp::noActivate);
    os::winSetPos(o->window, 0, 70, 60, 0, 0, os::swp::noSize | os::swp::noZOrder | os::swp::noActivate);
    EXPECT_TRUE(appEvents.empty());
    os::msgSend(o->window, os::msg::exitSizeMove, 0, 0);
    EXPECT_EQ(appEvents, std::vector<int>{APPEVwindowMoved});
    EXPECT_EQ(fieldEvents, std::vector<int>{35});

    // A move and a size in one loop: 27, then 26. A size alone: 26.
    appEvents.clear();
    os::msgSend(o->window, os::msg::enterSizeMove, 0, 0);
    os::winSetPos(o->window, 0, 20, 20, 300, 200, os::swp::noZOrder | os::swp::noActivate);
    os::msgSend(o->window, os::msg::exitSizeMove, 0, 0);
    EXPECT_EQ(appEvents, (std::vector<int>{APPEVwindowMoved, APPEVrestoredFromMaximised}));
    appEvents.clear();
    os::msgSend(o->window, os::msg::enterSizeMove, 0, 0);
    os::winSetPos(o->window, 0, 0, 0, 310, 210, os::swp::noMove | os::swp::noZOrder | os::swp::noActivate);
    os::msgSend(o->window, os::msg::exitSizeMove, 0, 0);
    EXPECT_EQ(appEvents, std::vector<int>{APPEVrestoredFromMaximised});

    // Outside a loop a move is reported at once.
    appEvents.clear();
    qrect moved{5, 5, 305, 205};
    XWNDsetRect(o, &moved);
    EXPECT_EQ(appEvents, std::vector<int>{APPEVwindowMoved});
}

TEST_F(WobTest, RestoringAMinimisedWindowSends46AndNo43)
{
    Root r{700};
    xwnd* o = shown(r, 0x4700);
    os::msgSend(o->window, os::msg::sysCommand, os::sc::minimize, 0);
    EXPECT_EQ(appEvents, std::vector<int>{APPEVwindowMinimised});
    EXPECT_TRUE(o->minimised);
    appEvents.clear();
    os::msgSend(o->window, os::msg::sysCommand, os::sc::restore, 0);
    EXPECT_EQ(appEvents, std::vector<int>{APPEVwindowRestored});
    EXPECT_FALSE(o->minimised);

    // Maximise (44 first), then restore from maximised (43 first, then 48).
    appEvents.clear();
    os::msgSend(o->window, os::msg::sysCommand, os::sc::maximize, 0);
    EXPECT_EQ(appEvents, (std::vector<int>{APPEVwindowMaximise, APPEVwindowMaximised}));
    EXPECT_FALSE(os::winStyle(o->window) & os::ws::thickFrame);  // 44 made it fixed
    appEvents.clear();
    os::msgSend(o->window, os::msg::sysCommand, os::sc::restore, 0);
    EXPECT_EQ(appEvents, (std::vector<int>{APPEVwindowRestore, APPEVwindowRestoredFromMaximised}));
    EXPECT_TRUE(os::winStyle(o->window) & os::ws::thickFrame);
    EXPECT_EQ(fieldEvents, (std::vector<int>{33, 34, 32, 34}));
}

TEST_F(WobTest, CloseKeysAndTheObjectOfAWindow)
{
    Root r{700};
    xwnd* o = shown(r, 0x4500);
    EXPECT_EQ(WOBobjectOfWindow(o->window, true), o);
    EXPECT_EQ(WOBobjectOfWindow(frame, false), nullptr);
    EXPECT_EQ(WOBtopChild(frame), o->window);

    os::msgSend(o->window, os::msg::close, 0, 0);
    EXPECT_EQ(appEvents, std::vector<int>{APPEVwindowClose});
    EXPECT_EQ(fieldEvents, std::vector<int>{23});

    // Ctrl+F4 posts a close; other keys become application event 3.
    appEvents.clear();
    os::focusSet(o->window);
    os::inputKey(os::vk::control, true);
    os::inputKeyPress(os::vk::f4);
    os::inputKey(os::vk::control, false);
    wmtest::pumpQueue();
    EXPECT_EQ(appEvents, std::vector<int>{APPEVwindowClose});
    appEvents.clear();
    os::inputKeyPress(os::vk::f5);
    wmtest::pumpQueue();
    EXPECT_EQ(appEvents, std::vector<int>{APPEVkey});

    // Destroyed from outside, the object goes with its window.
    os::winDestroy(o->window);
    EXPECT_FALSE(XWNDisObject(o));
    EXPECT_EQ(XWNDnormalHead(), nullptr);
}

TEST_F(WobTest, SizeLimitsAndHiddenWindows)
{
    Root r{700};
    xwnd* o = shown(r, 0x4700);
    os::MinMax mm;
    os::msgSend(o->window, os::msg::getMinMaxInfo, 0, reinterpret_cast<intptr_t>(&mm));
    // Inside the frame, maximised, the client area is the frame's free area.
    qrect free;
    GDIgetScreenRect(GDIscreenFreeArea, &free);
    const qrect client = XWNDclientRectFromWindow(
        o->kind, qrect{mm.maxPosition.x, mm.maxPosition.y, mm.maxPosition.x + mm.maxSize.x, mm.maxPosition.y + mm.maxSize.y});
    EXPECT_EQ(std::vector<int32_t>({client.left, client.top, client.right, client.bottom}),
              std::vector<int32_t>({free.left, free.top, free.right + 1, free.bottom + 1}));
    EXPECT_EQ(mm.minTrack, (os::Point{2, 2}));

    PLATservices p = PLATserviceTable();
    p.fields.minimumSize = [](fldbasic*, int32_t& w, int32_t& h) {
        w = 120;
        h = 80;
        return true;
    };
    PLATsetServices(p);
    qrect small{0, 0, 50, 40};
    XWNDsetRect(o, &small);
    qrect got;
    XWNDgetWindowRect(o, got);
    EXPECT_EQ(got.right - got.left, 120);
    EXPECT_EQ(got.bottom - got.top, 80);

    o->keptHidden = 1;
    XWNDshow(o, 0);
    XWNDshow(o, 1);
    EXPECT_FALSE(os::winIsVisible(o->window));
}

// A person opens a window, drags it by its caption, minimises and restores it through its
// system menu and closes it there; a recording handler plays the field layer.
TEST_F(WobTest, AUsersSessionWithAWindow)
{
    Root r{700};
    xwnd* o = shown(r, 0x4700);
    std::vector<uint32_t> choices = {os::sc::minimize, os::sc::restore, os::sc::close};
    std::vector<std::vector<WOBmenuLine>> menus;
    PLATservices p = PLATserviceTable();
    p.frame.trackSystemMenu = [&](os::Win, const std::vector<WOBmenuLine>& lines, os::Point) {
        menus.push_back(lines);
        uint32_t c = choices.front();
        choices.erase(choices.begin());
        return c;
    };
    PLATsetServices(p);
    onFieldEvent = [&](qappevent& e, int32_t code) {
        if (code == 109)  // a click on a window that is not on top brings it forward
            XWNDbringToFront(static_cast<xwnd*>(e.window), 1, 0);
        if (code == 23)  // the close: the window closes
            XWNDclose(static_cast<xwnd*>(e.window), 0, 0);
    };

    qrect before;
    XWNDgetWindowRect(o, before);
    os::inputMouseMove(screen(o, 60, 8));  // the caption
    os::inputMouseButton(os::button::left, true);
    os::inputMouseMove(screen(o, 100, 38));
    os::inputMouseButton(os::button::left, false);
    wmtest::pumpQueue();
    qrect after;
    XWNDgetWindowRect(o, after);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 30);
    EXPECT_EQ(XWNDtopWindow(), o);

    auto rightClick = [&] {
        os::Point at = screen(o, 60, 8);
        os::inputMouseMove(at);
        os::inputMouseButton(os::button::right, true);
        os::inputMouseButton(os::button::right, false);
        wmtest::pumpQueue();
    };
    rightClick();  // minimise
    ASSERT_TRUE(o->minimised);
    os::msgSend(o->window, os::msg::ncRButtonUp, os::hit::caption, os::longFromPoint(os::cursorPos()));  // restore
    EXPECT_FALSE(o->minimised);
    rightClick();  // close
    EXPECT_TRUE(o->closed);
    EXPECT_TRUE(XWNDfreePending());

    ASSERT_EQ(menus.size(), 3u);
    auto enabled = [](const std::vector<WOBmenuLine>& lines, uint32_t c) {
        for (const WOBmenuLine& l : lines)
            if (l.command == c)
                return l.enabled;
        return false;
    };
    EXPECT_FALSE(enabled(menus[0], os::sc::restore));  // normal: nothing to restore
    EXPECT_TRUE(enabled(menus[0], os::sc::minimize));
    EXPECT_TRUE(enabled(menus[1], os::sc::restore));
    EXPECT_FALSE(enabled(menus[1], os::sc::minimize));
    EXPECT_FALSE(enabled(menus[1], os::sc::size));

    // The events, in their order: the press (8) that became 109, the move after the drag, the
    // minimise, the restore of a minimised window and the close.
    std::vector<int> order;
    for (int code : appEvents)
        if (code != APPEVframeButtonDown && code != APPEVframeButtonUp && code != APPEVmouseOverFrame)
            order.push_back(code);
    EXPECT_EQ(order, (std::vector<int>{APPEVwindowMoved, APPEVwindowMinimised, APPEVwindowRestored, APPEVwindowClose}));
    EXPECT_EQ(fieldEvents.front(), 109);
}

}  // namespace

namespace {

TEST_F(WobTest, KeysNoFieldTookGetTheirDefaultOrOpenHelp)
{
    std::vector<std::string> help;
    PLATservices p = PLATserviceTable();
    bool fieldHelp = false;
    p.fields.focusHelp = [&] {
        help.push_back("field");
        return fieldHelp;
    };
    p.fields.generalHelp = [&] { help.push_back("general"); };
    PLATsetServices(p);
    EXPECT_TRUE(WOBsystemKeyOrHelp(qkey::qkeyVirtual(1, false, false, false)));  // F1
    fieldHelp = true;
    EXPECT_TRUE(WOBsystemKeyOrHelp(qkey::qkeyVirtual(1, false, false, false)));
    EXPECT_EQ(help, (std::vector<std::string>{"field", "general", "field"}));
    EXPECT_FALSE(WOBsystemKeyOrHelp(qkey::qkeyVirtual(1, true, false, false)));  // Shift+F1
    EXPECT_FALSE(WOBsystemKeyOrHelp(qkey::qkeyVirtual(5, false, false, false)));

    // A system key the window turned into application event 3 is the pending one, once.
    Root r{700};
    xwnd* o = shown(r, 0x4500);
    os::msgSend(o->window, os::msg::sysKeyDown, os::vk::f5, 0);
    ASSERT_EQ(appEvents, std::vector<int>{APPEVkey});
    qkey f5 = qkey::qkeyVirtual(KEYvirtualToVChar(os::vk::f5), false, false, false);
    EXPECT_TRUE(WOBsystemKeyOrHelp(f5));
    EXPECT_FALSE(WOBsystemKeyOrHelp(f5));
}

}  // namespace

TEST_F(WobTest, WhileAPrintJobRunsWindowsOpenAndGoButTakeNoInput)
{
    PLATservices busy = PLATserviceTable();
    busy.frame.printJobRunning = [] { return true; };
    busy.frame.printJobWindow = [](fldbasic*) { return false; };
    PLATsetServices(busy);
    Root r{700};
    // Opening used to be refused (the non-client create answered 0), a fatal error for the
    // object: the print's working message could never open.
    xwnd* o = open(r, "w", 0x4500);
    ASSERT_NE(o->window, 0u);
    EXPECT_EQ(WOBobjectOfWindow(o->window, true), o);
    XWNDshow(o, 1);
    wmtest::pumpQueue();
    appEvents.clear();
    fieldEvents.clear();
    os::msgSend(o->window, os::msg::close, 0, 0);
    os::focusSet(o->window);
    os::inputKeyPress(os::vk::f5);
    wmtest::pumpQueue();
    EXPECT_EQ(appEvents, std::vector<int>{});
    EXPECT_EQ(fieldEvents, std::vector<int>{});
    os::winDestroy(o->window);
    EXPECT_FALSE(XWNDisObject(o));
    EXPECT_EQ(XWNDnormalHead(), nullptr);
}

TEST_F(WobTest, WhileAPrintJobRunsItsWindowsHaveTheirFramesAndItsOwnTakeInput)
{
    Root other{700}, own{700};
    PLATservices busy = PLATserviceTable();
    busy.frame.printJobRunning = [] { return true; };
    busy.frame.printJobWindow = [&](fldbasic* root) { return root == field(own); };
    PLATsetServices(busy);
    // A window made while the job runs keeps its caption and borders out of its client area (its
    // frame size went unanswered, and the client filled the whole window).
    xwnd* o = shown(other, 0x4500);
    os::Rect win, client;
    os::winRect(o->window, win);
    os::winClientRect(o->window, client);
    EXPECT_LE(client.height(), win.height() - os::sysMetric(os::sm::cyCaption));
    EXPECT_LT(client.width(), win.width());
    os::msgSend(o->window, os::msg::close, 0, 0);
    EXPECT_EQ(appEvents, std::vector<int>{});
    // The job's own window (a dialog or preview it waits in) is closed by its close box.
    xwnd* mine = shown(own, 0x4500);
    os::msgSend(mine->window, os::msg::close, 0, 0);
    EXPECT_EQ(appEvents, std::vector<int>{APPEVwindowClose});
    os::winDestroy(mine->window);
    os::winDestroy(o->window);
}
