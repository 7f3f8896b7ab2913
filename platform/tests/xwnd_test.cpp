// Window objects and the window lists: creation, closing with owners, deferred freeing, lookup,
// iteration with floating windows, order, the geometry of kinds, cascading, titles and icons, and
// the window-level events.
#include <algorithm>
#include <cstring>

#include "os/display.h"

#include "platform/tests/xwnd_fixture.h"

namespace {

using xwndtest::Root;
using xwndtest::XwndTest;

// Returns a std::string so that the characters outlive the local copy; the literals they are
// compared with are in the system's encoding too.
std::string text(const strxxx& s)
{
    str255 copy(s);
    return copy.cstring(STRtagOs);
}

TEST_F(XwndTest, ATemplateCaptionGivesTheTitleAndTheIcon)
{
    struct Case {
        const char* caption;
        const char* title;
        int32_t icon;
    };
    // The first ~ splits a caption: "word+2010~second" gives icon 2010 from the digits after the +
    // and title "second", while "a~b~c" keeps its second ~ in the title "b~c". Without a number
    // the icon is 2000, and without a ~ the whole text is the title.
    const Case cases[] = {
        {"word+2010~second", "second", 2010},
        {"Plain title", "Plain title", 2000},
        {"a~b~c", "b~c", 2000},
        {"+7~x", "x", 7},
        {"~", "", 2000},
        {"", "", 2000},
    };
    for (const Case& c : cases) {
        str255 caption(c.caption, STRtagOs), title;
        EXPECT_EQ(XWNDsplitCaption(caption, title), c.icon) << c.caption;
        EXPECT_EQ(text(title), c.title) << c.caption;
    }

    // A window from the text module's template 8: titled, listed, icon 2000, the root built in it.
    Root root{29};
    names[field(root)] = "dialog";
    xwnd* o = XWNDcreate(new xwnd, field(root), 8);
    ASSERT_NE(o->window, 0u);
    str255 title;
    XWNDgetTitle(o, title);
    EXPECT_EQ(text(title), "Working");
    EXPECT_EQ(o->iconId, 2000);
    EXPECT_EQ(o->templateNumber, 8u);
    EXPECT_EQ(XWNDnormalHead(), o);
    // Checked with ASSERT because log[0] is read next. Only the start of the entry is compared
    // (rfind at position 0), since the client size after it comes from the template.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("root window ", 0), 0u);

    // A missing template leaves the object without a system window.
    xwnd* none = XWNDcreate(new xwnd, nullptr, 29015);
    // The object itself still comes back, so the test has to delete it.
    EXPECT_EQ(none->window, 0u);
    delete none;
}

TEST_F(XwndTest, ClosingAnOwnersMainWindowClosesEveryWindowOfThatOwner)
{
    // owner is only a marker that windows are assigned to; no window is opened for it.
    Root owner{700}, a{700}, b{10}, c{10}, other{700};
    names[field(owner)] = "owner";
    xwnd* main = open(a, "main");
    xwnd* palette = open(b, "palette", 0x904, 1);
    xwnd* second = open(c, "second");
    xwnd* stranger = open(other, "stranger");
    // stranger gets no owner, which is why it must survive the close below.
    for (xwnd* o : {main, palette, second})
        XWNDsetOwner(o, field(owner), 0);
    // Makes the mainWindowOf fake answer main for this owner, so that closing main counts as
    // closing the owner's main window.
    mainWindow[field(owner)] = main;
    // Drops the entries written while the windows were opened, so that the counts below cover the
    // closing alone.
    log.clear();

    EXPECT_TRUE(XWNDclose(main, 0, 0));
    EXPECT_EQ(iteration(), std::vector<xwnd*>{stranger});
    EXPECT_EQ(log.back(), "owner closed owner");
    EXPECT_EQ(log.size(), 4u);                     // three closed, then the owner
    EXPECT_FALSE(XWNDclose(main, 0, 0));           // not closed twice
    EXPECT_TRUE(os::winIsWindow(second->window));  // freed only at the next turn

    log.clear();
    EXPECT_TRUE(XWNDfreePending());  // both lists in one call
    // One "freed" entry from the destroy fake for each of main, palette and second; closing alone
    // had logged none.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_FALSE(XWNDfreePending());
    EXPECT_EQ(XWNDfloatingHead(), nullptr);
    EXPECT_EQ(XWNDnormalHead(), stranger);
}

TEST_F(XwndTest, ARefusedCloseChangesNothingAndFreeNowFreesAtOnce)
{
    Root a{700};
    xwnd* o = open(a, "a");
    refuseClose = true;
    // The second argument 1 asks for freeing at once, but canClose is asked first: with a refusal
    // the window stays in its list.
    EXPECT_FALSE(XWNDclose(o, 1, 0));
    EXPECT_EQ(iteration(), std::vector<xwnd*>{o});
    refuseClose = false;
    EXPECT_TRUE(XWNDclose(o, 1, 0));
    // No XWNDfreePending was needed. From here on o is a dangling pointer, good only as a value to
    // look up.
    EXPECT_FALSE(XWNDisObject(o));
    EXPECT_EQ(XWNDnormalHead(), nullptr);
}

TEST_F(XwndTest, LookupIgnoresClosedWindows)
{
    // Two roots of the same kind give two windows with id 60, so the lookup has to choose: the
    // first in list order that is not closed.
    Root a{60}, b{60}, tool{5};
    xwnd* first = open(a, "first");
    xwnd* second = open(b, "second");
    xwnd* unlisted = open(tool, "tool", 5);
    EXPECT_EQ(XWNDfindById(60), first);
    XWNDclose(first, 0, 0);
    EXPECT_EQ(XWNDfindById(60), second);
    EXPECT_TRUE(WNDisLiveTopWindow(second));
    EXPECT_FALSE(WNDisLiveTopWindow(first));     // closed
    EXPECT_FALSE(WNDisLiveTopWindow(unlisted));  // in no list
    EXPECT_FALSE(WNDisLiveTopWindow(nullptr));
    EXPECT_EQ(XWNDfindById(5), nullptr);
    // An object in no list is not reached by closing or freeing through the lists, so the test
    // ends it by hand. The delete comes last because both calls before it still take the object.
    XWNDdestroy(unlisted);
    REGleave(unlisted);
    delete unlisted;
}

TEST_F(XwndTest, IterationRunsThroughTheTopWindowsListFirst)
{
    Root n1{700}, n2{700}, f1{10}, f2{10};
    xwnd* a = open(n1, "a");
    xwnd* b = open(n2, "b");
    xwnd* p = open(f1, "p", 0x904, 1);
    xwnd* q = open(f2, "q", 0x904, 1);
    EXPECT_EQ(p->id, 700);  // floating windows count as instance windows
    // Bringing a normal window to the top puts the whole normal list ahead of the floating one in
    // the iteration.
    XWNDbringToFront(a, 0, 0);
    EXPECT_EQ(XWNDtopWindow(), a);
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{a, b, p, q}));
    std::vector<xwnd*> back;
    // Starts from null like the forward loop; the call moves o on and answers false at the end.
    for (xwnd* o = nullptr; XWNDprevWindow(o);)
        back.push_back(o);
    // Not the forward order reversed, which would be q, p, b, a: each list runs from its tail, but
    // the top window's list still comes first.
    EXPECT_EQ(back, (std::vector<xwnd*>{b, a, q, p}));

    // Changes two things: q moves to the head of the floating list, and that list now precedes the
    // normal one.
    XWNDbringToFront(q, 0, 0);
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{q, p, a, b}));
    XWNDclose(p, 0, 0);
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{q, a, b}));

    // Without floating windows: the normal list from its head.
    XWNDclose(q, 0, 0);
    XWNDfreePending();
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{a, b}));
}

TEST_F(XwndTest, OrderOfTheLists)
{
    Root r1{700}, r2{700}, r3{700};
    xwnd* a = open(r1, "a");
    xwnd* b = open(r2, "b");
    xwnd* c = open(r3, "c");
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{a, b, c}));  // appended at creation
    XWNDsendToBack(c, 0);                                   // already last: nothing
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{a, b, c}));
    XWNDsendToBack(a, 0);
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{b, c, a}));
    // The first argument is the window that moves: from b, c, a it goes behind a, giving c, a, b.
    XWNDplaceBehind(b, a);
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{c, a, b}));
    XWNDbringToFront(b, 1, 0);
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{b, c, a}));
    EXPECT_EQ(XWNDtopWindow(), b);
    EXPECT_EQ(os::winRelated(frame, os::rel::child), b->window);  // the z-order follows

    // Destroying the top window brings the head of its list forward.
    XWNDclose(b, 1, 0);
    EXPECT_EQ(XWNDtopWindow(), c);
}

TEST_F(XwndTest, TheGeometryOfKinds)
{
    // The low byte picks the sort of frame and the high bits add to it, so the list takes several
    // low bytes with and without such bits.
    const uint16_t kinds[] = {0x100, 0x300, 0x4500, 1, 0x901, 0xB01, 2, 0x202, 3, 0x904, 0x906, 5};
    qrect client{50, 60, 250, 160};
    for (uint16_t k : kinds) {
        qrect w = XWNDwindowRectFromClient(k, client);
        qrect back = XWNDclientRectFromWindow(k, w);
        EXPECT_EQ(std::memcmp(&back, &client, sizeof client), 0) << std::hex << k;
        // Equality is allowed, as a kind without a border on a side has both edges in the same
        // place.
        EXPECT_LE(w.left, client.left);
        EXPECT_LE(w.top, client.top);
    }
    // The styles of the titled, dialog, bordered and plain kinds read back as their kinds.
    for (uint16_t k : {uint16_t(0x100), uint16_t(0x4500), uint16_t(0x300), uint16_t(1), uint16_t(2), uint16_t(3)})
        EXPECT_EQ(XWNDkindOfStyle(XWNDstyleOfKind(k, false)), k) << std::hex << k;
    EXPECT_TRUE(XWNDstyleOfKind(0x8000, true) & os::wsx::contextHelp);
    EXPECT_TRUE(XWNDstyleOfKind(0x904, true) & os::wsx::toolWindow);

    // Normalising: dialog frames lose the maximise box, plain frames the system menu too.
    EXPECT_EQ(XWNDnormaliseKind(0x0D01, true), 0x0901);
    // Loses both 0x0400 and 0x0100, leaving the bare 2; the dialog kind above loses only 0x0400.
    EXPECT_EQ(XWNDnormaliseKind(0x0502, true), 0x0002);
    // With true as second argument a titled kind gains 0x4000; with false it stays as it is, and
    // so does the 0x0504 below even with true.
    EXPECT_EQ(XWNDnormaliseKind(0x0500, true), 0x4500);
    EXPECT_EQ(XWNDnormaliseKind(0x0500, false), 0x0500);
    EXPECT_EQ(XWNDnormaliseKind(0x0504, true), 0x0504);
}

TEST_F(XwndTest, GeometryOfAnObject)
{
    Root r{700};
    xwnd* o = open(r, "a", 0x300);
    qrect w, c;
    XWNDgetWindowRect(o, w);
    // The rectangle given at creation counts its last pixel: open's default 10,10,209,109 comes
    // back as 10,10,210,110, a window of 100 by 100.
    EXPECT_EQ((std::vector<int32_t>{w.left, w.top, w.right, w.bottom}), (std::vector<int32_t>{10, 10, 210, 110}));
    XWNDgetClientRect(o, c);
    qrect expect = XWNDclientRectFromWindow(o->kind, w);
    EXPECT_EQ(std::memcmp(&c, &expect, sizeof c), 0);

    qrect moved{30, 40, 330, 240};
    XWNDsetRect(o, &moved);
    // XWNDsetRect takes right and bottom as exclusive edges, unlike creation: 330 - 30 is 300 and
    // 240 - 40 is 200.
    EXPECT_EQ(o->normalWidth, 300);
    EXPECT_EQ(o->normalHeight, 200);
    o->sizeFrozen = 1;
    qrect small{30, 40, 130, 90};
    XWNDsetRect(o, &small);
    EXPECT_EQ(o->normalWidth, 300);  // frozen: not recorded

    qrect wantClient{0, 0, 100, 50};
    XWNDsetClientRect(o, &wantClient);
    XWNDgetClientRect(o, c);
    EXPECT_EQ((std::vector<int32_t>{c.left, c.top, c.right, c.bottom}), (std::vector<int32_t>{0, 0, 100, 50}));
}

TEST_F(XwndTest, CascadingTakesTheFirstFreeSlot)
{
    qrect area{0, 0, 600, 450};
    int32_t step = os::sysMetric(os::sm::cyCaption);
    // The number of slots follows the caption height of the display, kept between 6 and 20. With a
    // caption of 20 it is 450 / 3 / 20 = 7, and the first rectangle is 600 - 84 = 516 wide and 450
    // - 84 = 366 high.
    int32_t slots = std::clamp(450 / 3 / step, 6, 20);
    qrect out;
    XWNDcascadeRect(nullptr, area, out);
    EXPECT_EQ((std::vector<int32_t>{out.left, out.top, out.right, out.bottom}),
              (std::vector<int32_t>{0, 0, 600 - slots * 12, 450 - slots * 12}));
    Root r{700};
    // Sits at the area's corner and so takes the first slot; the next free one is a caption height
    // further right and down.
    open(r, "a", 0x100, 0, qrect{0, 0, 299, 199});
    XWNDcascadeRect(nullptr, area, out);
    EXPECT_EQ(out.left, step);
    EXPECT_EQ(out.top, step);
}

TEST_F(XwndTest, TitlesAndIcons)
{
    Root r{700}, p{10};
    xwnd* o = open(r, "a");
    EXPECT_EQ(icons, std::vector<int>{2006});  // the instance window's icon at creation
    XWNDsetIcon(o, 2006);                      // the same number: nothing
    XWNDsetIcon(o, 0);                         // 0 means 2006 for instance windows
    EXPECT_EQ(icons, std::vector<int>{2006});
    XWNDsetIcon(o, 2010);
    EXPECT_EQ(icons, (std::vector<int>{2006, 2010}));

    // A str255 holds at most 255 characters, so the 300 given come back as 255.
    XWNDsetTitle(o, str255(std::string(300, 't').c_str(), STRtagOs));
    str255 title;
    EXPECT_EQ(XWNDgetTitle(o, title), 255);
    xwnd* palette = open(p, "p", 0x904, 1);
    XWNDsetTitle(palette, str255("Tools", STRtagOs));
    ASSERT_NE(palette->title, nullptr);
    EXPECT_EQ(text(*palette->title), "Tools");
    // Kind 0x104 is the palette's 0x904 without 0x0800, the caption bit.
    xwnd* bare = open(p, "bare", 0x104, 1);
    XWNDsetTitle(bare, str255("Hidden", STRtagOs));
    XWNDgetTitle(bare, title);
    EXPECT_EQ(text(title), "");  // a palette without caption shows no title
}

TEST_F(XwndTest, WindowLevelEvents)
{
    Root r{700};
    xwnd* o = open(r, "a", 0x300);
    struct Case {
        int32_t code;
        bool handled;
    };
    // 44 runs before 43, so the sizing frame that the first takes away is back when the loop ends.
    const Case cases[] = {{11, true}, {28, true}, {29, true}, {44, true}, {43, true}, {12, false}, {60, false}};
    for (const Case& c : cases) {
        qappevent e(c.code, o);
        // Needs to be null for each case, because a slot that is already full is left alone.
        qevent* slot = nullptr;
        XWNDhandleEvent(o, e, slot);
        // A handled event leaves the address of the shared EVTemptyEvent in the slot; an event the
        // window does not handle leaves it null.
        EXPECT_EQ(slot == &EVTemptyEvent, c.handled) << c.code;
    }
    // 44 takes the sizing frame away, 43 gives it back.
    qappevent off(APPEVwindowMaximise, o);
    qevent* slot = nullptr;
    XWNDhandleEvent(o, off, slot);
    EXPECT_FALSE(os::winStyle(o->window) & os::ws::thickFrame);
    qappevent on(APPEVwindowRestore, o);
    slot = nullptr;
    XWNDhandleEvent(o, on, slot);
    EXPECT_TRUE(os::winStyle(o->window) & os::ws::thickFrame);

    // A full slot, or a closed window: untouched.
    qappevent over(11, o);
    auto* follow = new qappevent(60, nullptr);
    slot = follow;
    XWNDhandleEvent(o, over, slot);
    EXPECT_EQ(slot, follow);
    // The handler did not take the event over, so the test still owns it.
    delete follow;
    // Closed but not freed yet, so o can still be passed to the handler.
    XWNDclose(o, 0, 0);
    slot = nullptr;
    XWNDhandleEvent(o, over, slot);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(XwndTest, ClosingByCommand)
{
    Root owner{700}, r1{700}, r2{700}, r3{700}, bar{10151};
    xwnd* a = open(r1, "a");
    xwnd* b = open(r2, "b");
    xwnd* c = open(r3, "c");
    xwnd* toolbar = open(bar, "toolbar");
    XWNDsetOwner(a, field(owner), 0);
    XWNDsetOwner(b, field(owner), 0);
    // Command 47 goes by the owner of the top window, so a must be on top for a and b to be the
    // ones kept.
    XWNDbringToFront(a, 0, 0);
    XWNDcloseByCommand(47);  // all others of the top window's owner stay; c goes
    // The toolbar has no owner either, yet it stays where c goes: its root kind 10151 exempts it
    // from both commands.
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{a, b, toolbar}));
    XWNDcloseByCommand(48);  // all but toolbars
    EXPECT_EQ(iteration(), (std::vector<xwnd*>{toolbar}));
    (void)c;
}

TEST(XwndText, TrimmingSpacesInPlace)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Only spaces count: the leading tab of the last case stays, though the space after the x
    // goes.
    const Case cases[] = {{"  a b  ", "a b"}, {"", ""}, {"   ", ""}, {"x", "x"}, {"\tx ", "\tx"}};
    for (const Case& c : cases) {
        // The function writes into its argument, so each case gets a writable copy of the literal,
        // which lives until the returned pointer has been compared.
        std::string buffer = c.in;
        EXPECT_STREQ(STRtrimSpacesInPlace(buffer.data()), c.out) << c.in;
    }
}

}  // namespace
