// Window instances on the headless display: windows opened from their classes, their places,
// titles and types, construct and destruct in order, closing, and commands that find fields.
#include "windows/tests/winstfixture.h"

#include "core/command.h"
#include "windows/aboutwindow.h"
#include "windows/wincatalogues.h"

TEST_F(WindowInstances, OpeningBuildsTheFieldsRunsConstructAndShowsTheWindow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    ASSERT_NE(w, nullptr);
    wininst* i = w->windowInstance();
    ASSERT_NE(i, nullptr);
    str255 name;
    i->getName(name);
    EXPECT_EQ(textOf(name), "wOrders");
    EXPECT_EQ(i->window, w);

    // Fields in class order, named, numbered and with their idents; the picture is a picture field.
    std::vector<std::string> names;
    std::vector<int> numbers;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
        names.push_back(FLDgetName(w, f));
        numbers.push_back(f->number);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"eCustomer", "bSave", "pLogo"}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(dynamic_cast<fldpicture*>(w->lastChild), nullptr);
    EXPECT_EQ(w->firstChild->ident, 1001);
    str255 text;
    ASSERT_TRUE(FLDgetText(w->firstChild, text));
    EXPECT_EQ(textOf(text), "Customer");
    EXPECT_EQ(static_cast<fldbasic*>(SUBWINfindFieldByName(SUBWINfieldLayer(), w, "BSAVE", nullptr, 0)),
              w->firstChild->nextSibling);
    EXPECT_EQ(i->findLineByName(str255("pLogo", STRtagInternal)), 3);

    // The field's construct before the window's; the title evaluated after the fields were built.
    EXPECT_EQ(runsOf(INSTmethodConstruct), (std::vector<ran>{{"wOrders", 1, 302}, {"wOrders", 0, 302}}));
    str255 title;
    XWNDgetTitle(w->frame(), title);
    EXPECT_EQ(textOf(title), "Orders of 0");
    EXPECT_TRUE(XWNDisVisible(w->frame()));
    EXPECT_EQ(number(w, WRpropTop), 20);
    EXPECT_EQ(number(w, WRpropLeft), 30);
    EXPECT_EQ(number(w, WRpropHeight), 200);
    EXPECT_EQ(number(w, WRpropWidth), 300);
    EXPECT_EQ(WINSTfindByName(str255("WORDERS", STRtagInternal)), w);
}

// A window's fields by number or ident; without a window, the active one's.
TEST_F(WindowInstances, FieldsOfNumbersAreFoundInTheWindowGivenOrTheActiveOne)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    ASSERT_NE(w, nullptr);
    fldbasic* save = SUBWINfieldOfNumber(w, 2);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(FLDgetName(w, save), "bSave");
    EXPECT_EQ(SUBWINfieldOfNumber(w, save->ident), save);
    EXPECT_EQ(SUBWINfieldOfNumber(w, 0), nullptr);
    EXPECT_EQ(SUBWINfieldOfNumber(w, 9), nullptr);

    FLDglobals().activeWindow = w;
    EXPECT_EQ(SUBWINfieldOfNumber(nullptr, 0), w);
    EXPECT_EQ(SUBWINfieldOfNumber(nullptr, 2), save);
    EXPECT_EQ(SUBWINfieldOfNumber(nullptr, -1), nullptr);
    FLDglobals().activeWindow = nullptr;
    EXPECT_EQ(SUBWINfieldOfNumber(nullptr, 2), nullptr);
}

TEST_F(WindowInstances, NamesAlreadyOpenOrNotOpenAreRefused)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    fldwininst* again = nullptr;
    EXPECT_EQ(open("wOrders", "wOrders", again), WINSTerrNameOpen);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(WINSTfindByName(str255("wOrders", STRtagInternal)), w);
    for (int command : {WINSTcommandShow, WINSTcommandMinimise, WINSTcommandMaximise})
        EXPECT_EQ(open("wOrders", "wNone", again, WINSTposition{}, command), WINSTerrNotOpen) << command;
    // A second instance under its own name.
    ASSERT_EQ(open("wOrders", "wMore", again), 0);
    EXPECT_NE(again, w);
    // A window that cannot be resized shows when it is to be maximised, and that is a success.
    EXPECT_EQ(open("wOrders", "wMore", again, WINSTposition{}, WINSTcommandMaximise), 1);
    EXPECT_TRUE(XWNDisVisible(again->frame()));
}

TEST_F(WindowInstances, TheDesignEnvironmentsOpenBringsAnOpenInstanceForwardAndSerialsFindWindows)
{
    const CLASSREF cls = classOf("wOrders");
    ASSERT_EQ(WINSTopenForClass(cls), 0);
    fldwininst* first = WINSTfindForClass(cls);
    ASSERT_NE(first, nullptr);
    // Asked again, the open instance comes forward: no second opens.
    ASSERT_EQ(WINSTopenForClass(cls), 0);
    int count = 0;
    for (wininst* i = WINSTnextListed(nullptr); i; i = WINSTnextListed(i))
        count += i->cls.number == cls.number ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(WINSTfindBySerial(first->serialNumber, false), first);
    EXPECT_EQ(WINSTfindBySerial(first->serialNumber + 100000, true), nullptr);
    // An instance of the class under another name is one it sees too.
    fldwininst* other = nullptr;
    ASSERT_EQ(open("wOrders", "wKept", other), 0);
    ASSERT_TRUE(WINSTclose(first, true, false, nullptr, true));
    ASSERT_EQ(WINSTopenForClass(cls), 0) << "wKept is of the class: it comes forward";
    EXPECT_EQ(WINSTfindByName(str255("wOrders", STRtagInternal)), nullptr);
    EXPECT_EQ(WINSTopenForClass(CLASSREF{}), WINSTerrNotOpen);
}

TEST_F(WindowInstances, AnEmptyRectangleOpensAtTheDefaultPlace)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wEmpty", "", w), 0);
    EXPECT_EQ(number(w, WRpropLeft), WINSTdefaultLeft);
    EXPECT_EQ(number(w, WRpropTop), WINSTdefaultTop);
    EXPECT_EQ(number(w, WRpropWidth), WINSTdefaultWidth);
    EXPECT_EQ(number(w, WRpropHeight), WINSTdefaultHeight);
}

TEST_F(WindowInstances, SuffixesPlaceTheWindow)
{
    WINSTposition p;
    p.count = 3;
    p.numbers[0] = 10;
    p.numbers[1] = 20;
    p.numbers[2] = 300;
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w, p), 0);
    qrect outer;
    XWNDgetWindowRect(w->frame(), outer);
    EXPECT_EQ(number(w, WRpropLeft), 10);
    EXPECT_EQ(number(w, WRpropTop), 20);
    EXPECT_EQ(outer.right, 300);
    EXPECT_EQ(number(w, WRpropHeight), 200);  // no fourth number: the height stays

    // Moving keeps the size; a size of nothing is refused.
    EXPECT_TRUE(assign(w, WRpropTop, 100));
    EXPECT_EQ(number(w, WRpropTop), 100);
    EXPECT_EQ(number(w, WRpropLeft), 10);
    EXPECT_EQ(number(w, WRpropHeight), 200);
    EXPECT_TRUE(assign(w, WRpropWidth, 250));
    EXPECT_EQ(number(w, WRpropWidth), 250);
    EXPECT_EQ(number(w, WRpropLeft), 10);
    EXPECT_FALSE(assign(w, WRpropHeight, 0));
    EXPECT_EQ(number(w, WRpropHeight), 200);
}

TEST(WindowNames, SuffixesAreReadFromTheEnd)
{
    struct suffixCase {
        const char* text;
        const char* name;
        int mode;
        std::vector<int32_t> numbers;
    } cases[] = {
        {"wOrders/10/20/300", "wOrders", WINSTmodeNone, {10, 20, 300}},
        {"wOrders/abc", "wOrders/abc", WINSTmodeNone, {}},
        {"w/1/2/3/4/5", "w/1", WINSTmodeNone, {2, 3, 4, 5}},
        {"w/i/ centre ", "w/i", WINSTmodeCentre, {}},
        {"w/stack/5", "w", WINSTmodeStack, {5}},
        {"w/Maximise", "w", WINSTmodeMaximise, {}},
        {"w/MINIMISE", "w", WINSTmodeMinimise, {}},
        {"w/10//30", "w", WINSTmodeNone, {10, WINSTnotGiven, 30}},
        {"w/40000", "w/40000", WINSTmodeNone, {}},
        {"w/-32766", "w", WINSTmodeNone, {-32766}},
    };
    for (const suffixCase& c : cases) {
        std::string name = c.text;
        WINSTposition p;
        WINSTparseSuffixes(name, p);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(p.mode, c.mode) << c.text;
        EXPECT_EQ(std::vector<int32_t>(p.numbers, p.numbers + p.count), c.numbers) << c.text;
    }
}

// Constructing a window runs its fields' construct methods, the fields inside a container before
// the container, and then the window's own.
TEST_F(WindowInstances, ConstructRunsTheFieldsInsideAContainerBeforeTheContainer)
{
    {
        CLASSREF cls = classOf("wBoxed");
        wrfmt format(cls.library, cls.number, false);
        WRFMTsetCurrentField(format, 2);
        WRFMTsetFieldContainer(format, 1, 0);
    }
    runs.clear();
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wBoxed", "", w), 0);
    std::vector<ran> order = runsOf(INSTmethodConstruct);
    auto at = [&](int line) {
        auto it = std::find(order.begin(), order.end(), ran{"wBoxed", line, INSTmethodConstruct});
        return it == order.end() ? -1 : int(it - order.begin());
    };
    ASSERT_EQ(order.size(), 4u);
    EXPECT_LT(at(2), at(1)) << "the field inside the box first";
    EXPECT_EQ(at(0), 3) << "the window's own last";
    EXPECT_GE(at(3), 0);
}

TEST_F(WindowInstances, ClosingRunsDestructsInOrderAndFreesTheWindow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    uint32_t serial = w->serialNumber;
    runs.clear();
    EXPECT_TRUE(WINSTclose(w, true, true, nullptr, false));
    // The window's destruct, then its fields'.
    EXPECT_EQ(runsOf(INSTmethodDestruct), (std::vector<ran>{{"wOrders", 0, 303}, {"wOrders", 1, 303}}));
    EXPECT_FALSE(FLDisSame(w, serial));
    EXPECT_EQ(WINSTfindByName(str255("wOrders", STRtagInternal)), nullptr);
    for (appinst* i = INSTfirst(); i; i = i->nextInstance)
        EXPECT_EQ(dynamic_cast<wininst*>(i), nullptr);
}

// Closing asks the window first, then runs its destruct and then its fields'.
TEST_F(WindowInstances, ClosingAsksTheWindowBeforeItsDestructsRun)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrdered", "", w), 0);
    runs.clear();
    EXPECT_TRUE(WINSTclose(w, true, true, nullptr, false));
    std::vector<ran> order;
    for (const ran& r : runs)
        if (r.number == INSTmethodCanClose || r.number == INSTmethodDestruct)
            order.push_back(r);
    EXPECT_EQ(order, (std::vector<ran>{{"wOrdered", 0, INSTmethodCanClose},
                                       {"wOrdered", 0, INSTmethodDestruct},
                                       {"wOrdered", 1, INSTmethodDestruct}}));
}

TEST_F(WindowInstances, AWindowClosedWhileAnEventIsDeliveredToItHidesAndClosesAfter)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    uint32_t serial = w->serialNumber;
    EXPECT_FALSE(WINSTsetEventBusy(w, true));
    EXPECT_TRUE(WINSTclose(w, true, true, nullptr, false));
    ASSERT_TRUE(FLDisSame(w, serial));
    EXPECT_FALSE(XWNDisVisible(w->frame()));
    EXPECT_TRUE(EVTmainQueue()->hasCommand(WINSTappDeferredClose));
    EXPECT_TRUE(WINSTclose(w, true, true, nullptr, false));  // closed already: nothing more
    EXPECT_TRUE(runsOf(INSTmethodDestruct).empty());
    EXPECT_TRUE(WINSTsetEventBusy(w, false));
    EVTmainQueue()->process();
    // Closed by the command; the window object goes on the main loop's next turn.
    EXPECT_EQ(WINSTfindByName(str255("wOrders", STRtagInternal)), nullptr);
    XWNDfreePending();
    EXPECT_FALSE(FLDisSame(w, serial));
    EXPECT_EQ(runsOf(INSTmethodDestruct).size(), 2u);
}

// A window that is no window instance, closed while an event is delivered to it, closes once
// delivery is over, by the same deferred-close command; it is not lost.
TEST_F(WindowInstances, APlainWindowClosedDuringDeliveryClosesAfterIt)
{
    FLDCREATE rec;
    rec.kind = FLDkindWindow;
    auto* w = new fldwindow(&rec);
    w->setDefaults();
    qrect r{10, 10, 309, 209};
    xwnd* o = XWNDcreateAt(new xwnd, w, &r, 0x100, 0);
    XWNDshow(o, 1);
    w->closeDeferred = 1;  // as while an event is delivered to it
    EXPECT_FALSE(FLDcloseWindow(w, false, 0));
    EXPECT_FALSE(FLDcloseWindow(w, false, 0));  // asked twice: one close waits
    EXPECT_TRUE(EVTmainQueue()->hasCommand(WINSTappDeferredClose));
    EVTmainQueue()->process();  // delivery is still under way: it keeps waiting
    EXPECT_FALSE(o->closed);
    w->closeDeferred = 0;
    EVTmainQueue()->pushHead(new qcmdevent(WINSTappDeferredClose));
    EVTmainQueue()->process();
    EXPECT_TRUE(o->closed);
    EXPECT_EQ(w->closePending, 0);
    XWNDfreePending();
    delete w;
}

TEST_F(WindowInstances, ACloseQueryAnsweredNoKeepsTheWindow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wAsk", "", w), 0);
    uint32_t serial = w->serialNumber;
    EXPECT_FALSE(WINSTclose(w, true, true, nullptr, false));
    ASSERT_TRUE(FLDisSame(w, serial));
    EXPECT_TRUE(XWNDisVisible(w->frame()));
    EXPECT_EQ(WINSTfindByName(str255("wAsk", STRtagInternal)), w);
    // Closing without asking closes it.
    EXPECT_TRUE(WINSTclose(w, true, false, nullptr, false));
    EXPECT_FALSE(FLDisSame(w, serial));
}

TEST_F(WindowInstances, AWindowClosedDuringItsConstructIsClosedAfterIt)
{
    fldwininst* w = nullptr;
    EXPECT_EQ(open("wShort", "", w), 0);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(WINSTfindByName(str255("wShort", STRtagInternal)), nullptr);
    XWNDfreePending();
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        EXPECT_EQ(WINSTof(o->rootField), nullptr);
}

TEST_F(WindowInstances, ARemoteFormRunsNeitherConstructNorDestruct)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("fRemote", "", w), 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowInstance()->kind, INSTkindRemoteForm);
    EXPECT_NE(w->firstChild, nullptr);
    EXPECT_TRUE(runsOf(INSTmethodConstruct).empty());
    EXPECT_TRUE(WINSTclose(w, true, false, nullptr, false));
    EXPECT_TRUE(runsOf(INSTmethodDestruct).empty());
}

TEST_F(WindowInstances, TheTitleIsReadAndReplacedAsItsCalculation)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    str255 text;
    fldval read, title, done;
    attribute(w, WRpropTitle, 0, nullptr, read);
    read.getChar(text);
    EXPECT_EQ(textOf(text), "Orders of [#10]");
    title.setChar(str255("Now [#10+1]", STRtagInternal), 0);
    attribute(w, WRpropTitle, 9, &title, done);
    EXPECT_EQ(done.getBool(), fvbYes);
    XWNDgetTitle(w->frame(), text);
    EXPECT_EQ(textOf(text), "Now 8");
    // A title whose calculation does not fit is refused whole, never cut.
    fldval tooLong, refused;
    const std::string longTitle(WRmaxTitleBytes + 10, 'x');
    tooLong.setCharData(STRtagInternal, longTitle.data(), int32_t(longTitle.size()), 0);
    fldval* values[1] = {&tooLong};
    notationparams params(nullptr, &ctx, values, -1);
    EXPECT_FALSE(WINSTattribute(w->windowInstance(), nullptr, WRpropTitle, 9, 0, params, refused));
    XWNDgetTitle(w->frame(), text);
    EXPECT_EQ(textOf(text), "Now 8");
}

// The window's redraw refreshes its fields from their data whether it is called without flags,
// when its first flag is on by default, or with the flag given; with the flag off nothing changes.
TEST_F(WindowInstances, TheWindowsRedrawWithoutFlagsRefreshesItsFieldsFromTheirData)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* customer = dynamic_cast<flded*>(w->firstChild);
    ASSERT_NE(customer, nullptr);
    ASSERT_TRUE(DMresolveName(ctx, str255("#11", STRtagInternal), customer->dataRef, false));
    struct Case {
        int32_t value;
        int flag;  // -1: none given
        const char* shown;
    };
    // (A hash variable of this number holds a number.)
    const Case cases[] = {{5, -1, "5"}, {6, 0, "5"}, {7, 1, "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        fldval value, flag, result;
        value.setLong(c.value);
        DMputFieldVal(customer->dataRef, value);
        flag.setLong(c.flag);
        fldval* values[1] = {&flag};
        notationparams params(nullptr, &ctx, c.flag < 0 ? nullptr : values, c.flag < 0 ? NOTnoParams : -1);
        ASSERT_TRUE(WINSTattribute(w->windowInstance(), nullptr, NOTidRedraw, 0, 0, params, result));
        EXPECT_EQ(result.getBool(), fvbYes);
        str255 text;
        ASSERT_TRUE(FLDgetText(customer, text));
        EXPECT_EQ(textOf(text), c.shown);
    }
}

TEST_F(WindowInstances, EventsOfAWindowAndItsFieldsTakeTheRoadThroughItsMethods)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wRoad", "", w), 0);
    runs.clear();
    // An event of the field: its own event method, then the window's control method (the task has
    // none); an event of the window itself: the window's event method.
    auto road = [&](fldbasic* f) {
        evtmessage m(EVclose, f);
        std::vector<std::pair<int, int>> methods;
        EVThandler h;
        for (int16_t stage = 0; stage < 6;)
            if (WINSTeventHandler(m, h, stage))
                methods.emplace_back(h.line, h.methodId);
        return methods;
    };
    EXPECT_EQ(road(w->firstChild), (std::vector<std::pair<int, int>>{{1, 300}, {0, 301}}));
    EXPECT_EQ(road(w), (std::vector<std::pair<int, int>>{{0, 300}}));
}

TEST_F(WindowInstances, AMinimisedWindowGivesItsOuterSizeAndKeepsIt)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    XWNDminimize(w->frame(), 0);
    ASSERT_TRUE(w->frame()->minimised);
    qrect outer;
    XWNDgetWindowRect(w->frame(), outer);
    EXPECT_EQ(number(w, WRpropHeight), outer.bottom - outer.top);
    EXPECT_EQ(number(w, WRpropWidth), outer.right - outer.left);
    EXPECT_FALSE(assign(w, WRpropHeight, 300));
    EXPECT_FALSE(assign(w, WRpropWidth, 300));
    fldval minimised;
    attribute(w, WRpropMinimised, 0, nullptr, minimised);
    EXPECT_EQ(minimised.getBool(), fvbYes);
    // Without a docking area, none is the only side it takes.
    EXPECT_EQ(number(w, WRpropDockingSide), 0);
    EXPECT_TRUE(assign(w, WRpropDockingSide, 0));
    EXPECT_FALSE(assign(w, WRpropDockingSide, 5));
}

TEST_F(WindowInstances, AMinimisedWindowShownAgainComesBackFirst)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    fldwininst* same = nullptr;
    ASSERT_EQ(open("wOrders", "wOrders", same, WINSTposition{}, WINSTcommandMinimise), 0);
    EXPECT_TRUE(w->frame()->minimised);
    EXPECT_TRUE(os::winIsIconic(w->frame()->window)) << "the frame itself is minimised";
    ASSERT_EQ(open("wOrders", "wOrders", same, WINSTposition{}, WINSTcommandShow), 0);
    EXPECT_EQ(same, w);
    EXPECT_FALSE(w->frame()->minimised);
    EXPECT_FALSE(os::winIsIconic(w->frame()->window));
    EXPECT_TRUE(XWNDisVisible(w->frame()));

    // A maximise the window cannot honour brings it forward and leaves it minimised.
    ASSERT_EQ(open("wOrders", "wOrders", same, WINSTposition{}, WINSTcommandMinimise), 0);
    EXPECT_EQ(open("wOrders", "wOrders", same, WINSTposition{}, WINSTcommandMaximise), 1);
    EXPECT_TRUE(w->frame()->minimised);
}

TEST_F(WindowInstances, CommandSevenHundredOneBringsTheFirstWindowInstanceNotMinimisedToTheFront)
{
    fldwininst* first = nullptr;
    fldwininst* second = nullptr;
    ASSERT_EQ(open("wOrders", "first", first), 0);
    ASSERT_EQ(open("wOrders", "second", second), 0);
    XWNDminimize(second->frame(), 0);
    xwnd* about = ABOUTopen();
    ASSERT_NE(about, nullptr);
    ASSERT_EQ(XWNDtopWindow(), about);
    qcmdevent command(ACMDactivateTopWindow);
    EXPECT_EQ(WINSTappCommand(command), 0);
    EXPECT_EQ(XWNDtopWindow(), first->frame());
    // With a window instance in front, nothing moves.
    XWNDbringToFront(second->frame(), 1, 1);
    ASSERT_EQ(XWNDtopWindow(), second->frame());
    WINSTactivateTopInstance();
    EXPECT_EQ(XWNDtopWindow(), second->frame());
}

TEST_F(WindowInstances, TheWindowTypeAndItsFlagsAreReadOnly)
{
    {
        // The class becomes a window of type 4 (through its class format, as the design would).
        CLASSREF cls = classOf("wPalette");
        wrfmt format(cls.library, cls.number, false);
        bool flags[6] = {};
        WRFMTsetWindowStyle(format, WRtypeNoScrollBars, flags);
    }
    fldwininst* palette = nullptr;
    fldwininst* orders = nullptr;
    ASSERT_EQ(open("wPalette", "", palette), 0);
    ASSERT_EQ(open("wOrders", "", orders), 0);
    EXPECT_EQ(number(palette, WRpropStyle), WRtypeNoScrollBars);
    EXPECT_EQ(number(orders, WRpropStyle), 0);
    fldval can;
    attribute(orders, WRpropStyle, 10, nullptr, can);
    EXPECT_EQ(can.getBool(), fvbNo);
    // A window of type 4 has no scroll bars: they read false and cannot be set.
    for (int id : {int(WRpropFirstStyleFlag), int(WRpropVertScroll), int(WRpropScrollLeft), int(WRpropScrollTop)}) {
        fldval got, set, may;
        attribute(palette, id, 0, nullptr, got);
        EXPECT_EQ(got.getBool(), fvbNo) << id;
        EXPECT_FALSE(assign(palette, id, 1)) << id;
        attribute(palette, id, 10, nullptr, may);
        EXPECT_EQ(may.getBool(), fvbNo) << id;
    }
}

// Widened by 30 pixels, a window moves the objects on it by their floating edges: an object
// whose right edge floats (2) grows by 30, one whose left and right edges float (1 + 2) moves.
TEST_F(WindowInstances, ObjectsFollowTheWindowsWidthByTheirFloatingEdges)
{
    wrfmt source(nullptr, nullptr, false);
    const int32_t floats[] = {2, 3, 0};
    for (int32_t f : floats) {
        ASSERT_EQ(WRFMTaddField(source, WRkindBackgroundField, true, 10 + 30 * int(&f - floats), 20, 20, 50, 0), 0);
        source.setFieldLong(BOBJcolObjectKind, BOBJkindRect);
        source.setFieldLong(BOBJcolFloating, f);
    }
    fldwindow* window = openWindow();
    std::vector<fldbasic*> made;
    for (int n = 1; n <= 3; ++n)
        made.push_back(makeField(source, n, window, n));
    auto across = [](fldbasic* f) {
        qrect r;
        FLDgetRectInParent(f, r);
        return std::vector<int32_t>{r.left, r.right};
    };
    const std::vector<int32_t> grows = across(made[0]), moves = across(made[1]), stays = across(made[2]);
    os::Win w = FLDgetHwnd(window);
    qrect r;
    FLDgetRectInParent(window, r);
    WNDmoveWindow(w, r.left, r.top, r.right - r.left + 1 + 30, r.bottom - r.top + 1, false);
    pumpMessages();
    EXPECT_EQ(across(made[0]), (std::vector<int32_t>{grows[0], grows[1] + 30}));
    EXPECT_EQ(across(made[1]), (std::vector<int32_t>{moves[0] + 30, moves[1] + 30}));
    EXPECT_EQ(across(made[2]), stays);
}

TEST_F(WindowInstances, FieldsFollowTheWindowByTheFloatCodeOfTheirRecords)
{
    // Column 21 holds the float code: 1 the right edge follows the width, 2 the field moves
    // across, 0 it stays; the code is written back as it was read.
    wrfmt source(nullptr, nullptr, false);
    const int32_t codes[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(WRFMTaddField(source, WRkindEntry, true, 10 + 30 * i, 20, 20, 50, 0), 0);
        source.setFieldLong(WRfldFloating, codes[i]);
    }
    fldwindow* window = openWindow();
    std::vector<fldbasic*> made;
    for (int n = 1; n <= 3; ++n)
        made.push_back(makeField(source, n, window, n));
    auto across = [](fldbasic* f) {
        qrect r;
        FLDgetRectInParent(f, r);
        return std::vector<int32_t>{r.left, r.right};
    };
    const std::vector<int32_t> grows = across(made[0]), moves = across(made[1]), stays = across(made[2]);
    os::Win w = FLDgetHwnd(window);
    qrect r;
    FLDgetRectInParent(window, r);
    WNDmoveWindow(w, r.left, r.top, r.right - r.left + 1 + 30, r.bottom - r.top + 1, false);
    pumpMessages();
    EXPECT_EQ(across(made[0]), (std::vector<int32_t>{grows[0], grows[1] + 30}));
    EXPECT_EQ(across(made[1]), (std::vector<int32_t>{moves[0] + 30, moves[1] + 30}));
    EXPECT_EQ(across(made[2]), stays);
    for (int i = 0; i < 3; ++i) {
        wrfmt target(nullptr, nullptr, false);
        ASSERT_EQ(FLDstoreField(made[size_t(i)], target, 0), 1);
        WRFMTsetCurrentField(target, 1);
        EXPECT_EQ(target.fieldLong(WRfldFloating), codes[i]) << i;
    }
}

TEST_F(WindowInstances, ScalingFollowsTheScreen)
{
    os::Rect was = os::displayRect();
    os::displaySetSize(1024, 768);
    qrect screen;
    GDIgetScreenRect(0, &screen);
    ASSERT_EQ(screen.bottom - screen.top + 1, 768);
    EXPECT_EQ(WRFMTscaleVertical(100, 600), 128);
    EXPECT_EQ(WRFMTscaleVertical(100, 0), 100);
    EXPECT_EQ(WRFMTscaleCoordinate(100, false, 600, 0), 100);
    EXPECT_EQ(WRFMTscaleCoordinate(100, false, 0, 512), 200);
    os::displaySetSize(was.right - was.left, was.bottom - was.top);
}

TEST_F(WindowInstances, TheClassDataOfAnOpenWindowIsItsClassAsItStandsNow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    ASSERT_NE(w, nullptr);
    // Moved, retitled and a field hidden by methods: the class data holds the window as it is now.
    EXPECT_TRUE(assign(w, WRpropTop, 60));
    EXPECT_TRUE(assign(w, WRpropWidth, 320));
    fldval title, done;
    title.setChar(str255("Now [1+1]", STRtagInternal), 0);
    attribute(w, WRpropTitle, 9, &title, done);
    auto* save = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 2, nullptr, 0));
    ASSERT_NE(save, nullptr);
    save->settingFlags |= FLDtOwnHidden;
    fldval data;
    attribute(w, WRpropClassData, 0, nullptr, data);
    ASSERT_EQ(data.type(), fftBinary);
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    data.getRaw(bytes, length);
    ASSERT_GT(length, 0);
    int error = 0;
    crb* record = LIBunpackRecord(bytes, length, error);
    ASSERT_NE(record, nullptr) << error;
    wrfmt copy(record, true, library, false, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(copy.firstListCount(), 3);
    str255 text;
    copy.getTitleText(text);
    EXPECT_EQ(textOf(text), "Now [1+1]");
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    copy.getWindowRect(left, right, top, bottom);
    EXPECT_EQ(top, 60);
    EXPECT_EQ(right - left, 320);
    EXPECT_EQ(bottom - top, 200);
    WRFMTsetCurrentField(copy, 2);
    EXPECT_TRUE(copy.fieldLong(WRfldFlags) & (1 << WRflagBitHidden));
    str255 name;
    WRFMTcurrentFieldName(copy, name);
    EXPECT_EQ(textOf(name), "bSave");
    // Nothing of this reached the class itself.
    wrfmt stored(w->cls.library, w->cls.number, false, &error);
    stored.getTitleText(text);
    EXPECT_EQ(textOf(text), "Orders of [#10]");
    fldval none;
    attribute(w, WRpropClassData, 10, nullptr, none);
    EXPECT_NE(none.getBool(), fvbYes);
}

TEST_F(WindowInstances, CommandsFindFieldsByWindowNumberNameOrPathButNeverInAHiddenWindow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* customer = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 1, nullptr, 0));
    auto* save = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 2, nullptr, 0));
    ASSERT_TRUE(customer && save);
    struct Case {
        const char* name;
        fldbasic* found;
    } cases[] = {
        {"eCustomer", customer},
        {"2", save},
        {"wOrders.bSave", save},
        {"wOrders.1", customer},
        {"$windows.wOrders.$fields.bSave", save},
        {"", nullptr},
        {"0", nullptr},
        {"2x", nullptr},
        {"wOrders.", nullptr},
        {"wNone.eCustomer", nullptr},
        // Only walked: a call or a calculated part names nothing.
        {"$windows.wOrders.$fields.$first()", nullptr},
        {"$windows.[\"wOrders\"].$fields.bSave", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WINSTfindField(ctx, c.name), c.found) << c.name;
    // A window private to another task is out of reach by its name and by a path.
    fldwininst* other = nullptr;
    ASSERT_EQ(open("wPalette", "", other), 0);
    wininst* i = w->windowInstance();
    i->flags |= INSTprivate;
    i->task = other->windowInstance();
    for (const char* name : {"wOrders.bSave", "$windows.wOrders.$fields.bSave"})
        EXPECT_EQ(WINSTfindField(ctx, name), nullptr) << name;
    i->flags &= ~INSTprivate;
    i->task = nullptr;
}

TEST_F(WindowInstances, TheMouseFunctionAnswersTheFieldUnderThePointerAndItsPlaceInTheWindow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* customer = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 1, nullptr, 0));
    ASSERT_TRUE(customer && customer->fieldWindow);
    const os::Win client = w->clientWindow ? w->clientWindow : w->fieldWindow;
    const os::Point inField = os::winClientToScreen(customer->fieldWindow, os::Point{5, 6});
    const os::Point inClient = os::winScreenToClient(client, inField);
    os::cursorSetPos(inField);

    fldval item, x, y;
    WINSTmouseInfo(ctx, 1, false, nullptr, item);
    ASSERT_EQ(item.type(), fftItemRef);
    notationitem* found = item.getItemRef(false, true);
    ASSERT_TRUE(found && found->kind() == WINkindFieldItem);
    EXPECT_EQ(static_cast<fielditem*>(found)->field(), customer);
    WINSTmouseInfo(ctx, 4, false, nullptr, x);
    WINSTmouseInfo(ctx, 5, false, nullptr, y);
    EXPECT_EQ(x.getLong(), inClient.x);
    EXPECT_EQ(y.getLong(), inClient.y);

    // Outside every window: no field, and the screen's own place; with no window looked up the
    // same; kinds it does not know answer 0.
    const os::Point away{1, 1};
    os::cursorSetPos(away);
    fldval none, sx, unknown;
    WINSTmouseInfo(ctx, 1, false, nullptr, none);
    EXPECT_NE(none.type(), fftItemRef);
    WINSTmouseInfo(ctx, 4, true, nullptr, sx);
    EXPECT_EQ(sx.getLong(), 1);
    WINSTmouseInfo(ctx, 77, false, nullptr, unknown);
    EXPECT_EQ(unknown.getLong(), 0);
}

TEST_F(WindowInstances, OpeningShowingAndEnteringDataAreRefusedOffTheMainContext)
{
    qworkercontext worker;
    RECREF call = ctx;
    for (int command : {int(WINcmdOpen), int(WINSTcommandShow), int(WINSTcommandMinimise), int(WINSTcommandMaximise),
                        int(WINcmdEnterData)}) {
        CMDhandler handler = CMDhandlerOf(uint16_t(command));
        ASSERT_TRUE(handler) << command;
        // One handler serves several commands: the line says which.
        handle empty;
        seqnrec line;
        line.attachData(uint16_t(command), empty, 0, 0);
        EXPECT_EQ(handler(line, call, worker), WINcmdErrNotMainContext) << command;
    }
    fldwininst* none = nullptr;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (WINSTof(o->rootField))
            none = WINSTof(o->rootField);
    EXPECT_EQ(none, nullptr);
}

// What the library layer asks of open windows: a window's task (from the window field or any
// field in it) and every open window instance from the front, hidden ones too.
TEST_F(WindowInstances, TheLibraryLayerSeesEachOpenWindowWithItsTaskLibraryAndClass)
{
    fldwininst* orders = nullptr;
    fldwininst* palette = nullptr;
    ASSERT_EQ(open("wOrders", "", orders), 0);
    ASSERT_EQ(open("wPalette", "", palette), 0);
    wininst* i = orders->windowInstance();
    wininst* task = palette->windowInstance();
    i->task = task;
    auto* customer = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), orders, 1, nullptr, 0));
    ASSERT_NE(customer, nullptr);
    int notAField = 0;
    EXPECT_EQ(WINtaskOfWindow(orders), static_cast<void*>(task));
    EXPECT_EQ(WINtaskOfWindow(customer), static_cast<void*>(task)) << "a field answers for its window";
    EXPECT_EQ(WINtaskOfWindow(palette), nullptr);
    EXPECT_EQ(WINtaskOfWindow(&notAField), nullptr);
    EXPECT_EQ(WINtaskOfWindow(nullptr), nullptr);

    // Private to another task: out of the instance catalogue, still among the open windows.
    i->flags |= INSTprivate;
    std::vector<LIBservices::openWindow> open = WINopenWindowList();
    std::vector<std::string> classes;
    for (const LIBservices::openWindow& w : open) {
        classes.push_back(w.className);
        EXPECT_EQ(w.library, library) << w.className;
    }
    EXPECT_EQ(classes, (std::vector<std::string>{"wPalette", "wOrders"})) << "the front window first";
    EXPECT_EQ(open.back().field, orders);
    i->flags &= ~INSTprivate;
    i->task = nullptr;
    EXPECT_TRUE(WINSTclose(palette, true, true, nullptr, false));
    ASSERT_EQ(WINopenWindowList().size(), 1u);
}
