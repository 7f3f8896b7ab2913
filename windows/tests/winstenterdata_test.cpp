// The data-entry mode of a window: enter-data waits and how OK and cancel end them, the fields
// made enterable or not, the focus moved to the first field, and the field-move requests.
#include "windows/tests/winstfixture.h"

TEST_F(WindowInstances, AnEnterDataWaitHoldsWhileWindowsAreOpenOrUntilItsCalculation)
{
    qcontext* main = CTXmain();
    // Without windows and without a calculation it ends at once, cancelled, and the flag is false.
    main->record.flag = 1;
    qenterdataevent alone(WINSTentryEnter, 0, nullptr, main);
    EXPECT_TRUE(alone.isReady());
    EXPECT_TRUE(alone.cancelled);
    EXPECT_EQ(main->record.flag, 0);

    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    qenterdataevent held(WINSTentryEnter, 0, w, main);
    EXPECT_FALSE(held.isReady());
    EXPECT_FALSE(held.isReady());  // asked again: still waiting
    ASSERT_TRUE(WINSTclose(w, true, false, nullptr, true));
    XWNDfreePending();
    EXPECT_TRUE(held.isReady());
    EXPECT_TRUE(held.cancelled);

    // With a calculation it waits until the calculation is true, windows or not.
    int error = 0;
    wrfmt format(library, classOf("wOrders").number, false, &error);
    for (auto [text, ready] : {std::pair{"[0]", false}, std::pair{"[2-1]", true}}) {
        std::string tokens;
        ASSERT_TRUE(WRFMTtokenizeText(format, str255(text, STRtagInternal), tokens));
        qenterdataevent until(WINSTentryEnter, 0, nullptr, main);
        until.setUntil(0, reinterpret_cast<const uint8_t*>(tokens.data()), int32_t(tokens.size()), ctx);
        EXPECT_EQ(until.isReady(), ready) << text;
        EXPECT_FALSE(until.cancelled) << text;
    }
}

TEST_F(WindowInstances, OkAndCancelEndTheFirstPendingEnterDataWait)
{
    // The field layer's OK and cancel reach the first wait still pending on the main context: OK
    // sets the flag, cancel clears it, and each ends only that wait.
    qcontext* main = CTXmain();
    ASSERT_TRUE(FLDserviceTable().finishEnterData);
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    for (bool accept : {true, false}) {
        auto* first = new qenterdataevent(WINSTentryEnter, 0, w, main);
        auto* second = new qenterdataevent(WINSTentryEnter, 0, w, main);
        main->insertAfter(first, nullptr);
        main->insertAfter(second, first);
        main->record.flag = accept ? 0 : 1;
        FLDserviceTable().finishEnterData(accept, false);
        EXPECT_TRUE(first->done) << accept;
        EXPECT_TRUE(first->isReady()) << accept;
        EXPECT_EQ(main->record.flag, accept ? 1 : 0);
        EXPECT_FALSE(second->done) << accept;
        EXPECT_FALSE(second->isReady()) << accept;
        delete first;
        delete second;
    }
    // The find variant with no value to find ends with the flag cleared: nothing was found.
    auto* find = new qenterdataevent(WINSTentryFind, 0, nullptr, main);
    main->insertAfter(find, nullptr);
    main->record.flag = 1;
    FLDserviceTable().finishEnterData(true, false);
    EXPECT_TRUE(find->done);
    EXPECT_EQ(main->record.flag, 0);
    delete find;
}

// A library whose one value, "iTotal", conversations may watch.
class watchedLibrary : public ddelibrary {
public:
    explicit watchedLibrary(std::string name) : name_(std::move(name)) {}
    std::string name() const override { return name_; }
    int valueType(const std::string& item) override { return item == "iTotal" ? 21 : -1; }
    bool readValue(const std::string&, DDEvalue& out) override
    {
        out = DDEvalue{false, {}, total};
        return true;
    }
    bool assignValue(const std::string&, const DDEvalue& value) override
    {
        total = value.text;
        return true;
    }
    std::string total = "1";

private:
    std::string name_;
};

TEST_F(WindowInstances, OkOfDataEntryTellsTheWatchingConversationsAndCancelDoesNot)
{
    auto server = std::make_shared<watchedLibrary>("served.lbs");
    auto client = std::make_shared<watchedLibrary>("watching.lbs");
    DDErecord* served = DDEcreateRecord(server);
    DDErecord* watching = DDEcreateRecord(client);
    ASSERT_TRUE(DDEsetServerLibrary("served.lbs"));
    DDEsetAccept(DDEacceptAdvises, true);
    DDEsetAccept(DDEacceptRequests, true);
    ASSERT_TRUE(DDEsetServerLibrary("watching.lbs"));
    str255 service;
    RESloadString(849, service);
    ASSERT_TRUE(DDEopenChannel(textOf(service) + "|served"));
    ASSERT_TRUE(DDEadviseStart("iTotal"));
    ASSERT_TRUE(DDEsetServerLibrary("served.lbs"));
    for (DDEpending p; DDEtakePending(p);) {
    }
    qcontext* main = CTXmain();
    for (bool accept : {false, true}) {
        server->total = accept ? "3" : "2";
        auto* wait = new qenterdataevent(WINSTentryEnter, 0, nullptr, main);
        main->insertAfter(wait, nullptr);
        WINSTfinishEnterData(accept, false);
        EXPECT_TRUE(wait->done);
        delete wait;
        std::vector<std::string> received;
        for (DDEpending p; DDEtakePending(p);)
            if (p.kind == 2)
                received.push_back(p.value.text);
        EXPECT_EQ(received, accept ? std::vector<std::string>{"3"} : std::vector<std::string>{}) << accept;
    }
    DDEsetServerLibrary("watching.lbs");
    DDEcloseChannels(true);
    DDEdestroyRecord(watching);
    DDEdestroyRecord(served);
}

TEST_F(WindowInstances, AnOpenQueuesTheEventResetTheFieldWorkAndTheFocusOnItsContext)
{
    qcontext* main = CTXmain();
    auto commands = [&] {
        std::vector<int32_t> out;
        for (qevent* e = main->head(); e; e = e->next)
            if (e->kind == EVTkindCommand)
                out.push_back(e->commandId());
        return out;
    };
    const std::vector<int32_t> before = commands();
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    const std::vector<int32_t> after = commands();
    std::vector<int32_t> added(after.begin() + std::ptrdiff_t(before.size()), after.end());
    EXPECT_EQ(added, (std::vector<int32_t>{ACMDresetEvents, ACMDdeferredFieldWork, ACMDfocusWindowForward}));
    // A window closed by its own construct gets no focus; its Close window command queues the
    // same reset and field work once more.
    fldwininst* shortLived = nullptr;
    open("wShort", "", shortLived);
    const std::vector<int32_t> last = commands();
    std::vector<int32_t> more(last.begin() + std::ptrdiff_t(after.size()), last.end());
    EXPECT_EQ(more, (std::vector<int32_t>{ACMDresetEvents, ACMDdeferredFieldWork, ACMDresetEvents,
                                          ACMDdeferredFieldWork}));
}

TEST_F(WindowInstances, AFieldMoveRequestMovesTheFocusInTabOrderOrToAFieldAndIsThenGone)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* customer = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 1, nullptr, 0));
    auto* save = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 2, nullptr, 0));
    ASSERT_NE(customer, nullptr);
    ASSERT_NE(save, nullptr);
    FLDsetFocusField(customer);
    ASSERT_EQ(FLDglobals().focus, customer);
    auto carry = [](int32_t code, fldbasic* container = nullptr) {
        WINSTfieldMoveRequest() = WINSTfieldMove{};
        WINSTfieldMoveRequest().code = code;
        WINSTfieldMoveRequest().container = container;
        WINSTfieldMoveRequest().containerSerial = container ? FLDserialOf(container) : 0;
        return WINSTcarryOutFieldMove();
    };
    EXPECT_EQ(carry(WINmoveNext), save);
    EXPECT_EQ(FLDglobals().focus, save);
    EXPECT_EQ(WINSTfieldMoveRequest().code, 0);
    EXPECT_EQ(carry(WINmovePrevious), customer);
    EXPECT_EQ(carry(WINmoveCurrent), customer);
    EXPECT_EQ(carry(WINmoveToNumber + 2, w), save);
    EXPECT_EQ(carry(WINmoveFirst), customer);
    // Without a request, or for a field that is not there, the focus stays.
    EXPECT_EQ(carry(0), nullptr);
    EXPECT_EQ(carry(WINmoveToNumber + 99, w), nullptr);
    EXPECT_EQ(FLDglobals().focus, customer);
}

TEST_F(WindowInstances, FieldMoveCommandsSetTheRequestAndACancelGivesThePreviousOneBack)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* save = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 2, nullptr, 0));
    ASSERT_NE(save, nullptr);
    WINSTfieldMoveRequest() = WINSTfieldMove{};
    struct Case {
        int command;
        fldbasic* named;
        int error;
        int32_t code;
    } cases[] = {
        {WINcmdNextField, nullptr, 0, WINmoveNext},
        {WINcmdLastField, nullptr, 0, WINmoveLast},
        {WINcmdCancelFieldMove, nullptr, 0, WINmoveNext},
        {WINcmdGoToField, save, 0, WINmoveToNumber + 2},
        {WINcmdGoToField, nullptr, 0, WINmoveToNumber + 2},
        {WINcmdGoToNamedField, nullptr, WINcmdErrNothingToMoveTo, WINmoveToNumber + 2},
        {WINcmdReenterFieldSelected, nullptr, 0, WINmoveCurrent},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WINSTrequestFieldMove(c.command, c.named), c.error) << c.command;
        EXPECT_EQ(WINSTfieldMoveRequest().code, c.code) << c.command;
    }
    // A window-level field is asked for in its window.
    ASSERT_EQ(WINSTrequestFieldMove(WINcmdGoToField, save), 0);
    EXPECT_EQ(WINSTfieldMoveRequest().container, w);
    WINSTfieldMoveRequest() = WINSTfieldMove{};
}

// ---- the data-entry mode of a window

namespace {

fldbasic* fieldNumbered(fldwininst* w, int32_t n)
{
    return static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, n, nullptr, 0));
}

bool disabled(fldbasic* f) { return (f->stateFlags & FLDsDisabled) != 0; }

// A data-entry wait on the main context, as the enter-data command queues one; it goes with the
// test.
struct pendingWait {
    explicit pendingWait(int32_t mode) : wait(new qenterdataevent(mode, 0, nullptr, nullptr))
    {
        CTXmain()->insertAfter(wait, nullptr);
    }
    ~pendingWait() { delete wait; }
    qenterdataevent* wait;
};

}  // namespace

TEST_F(WindowInstances, SelectingTheFieldTextKeepsAMoveStillQueuedForTheKeysBehindIt)
{
    // Selecting (or entering again) the current field while a move waits in the queue concerns
    // the field the move goes to: the move stays, so the keys queued next reach that field. A
    // move in tab order with keys already queued behind it is not made again.
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    FLDsetFocusField(fieldNumbered(w, 1));
    qcontext* main = CTXmain();
    handle empty;
    auto run = [&](int command) {
        seqnrec line;
        line.attachData(uint16_t(command), empty, 0, 0);
        RECREF call = ctx;
        return WINSTfieldMoveCommand(line, call, *main);
    };
    auto queuedEvents = [&] {
        int n = 0;
        for (qevent* e = main->head(); e; e = e->next)
            ++n;
        return n;
    };
    struct Case {
        int move;
        bool keysBehind;
        int reenter;
        int32_t code;  // the request once the field is selected
        int events;    // queued: the moves, and the keys
    } cases[] = {
        {WINcmdFirstField, false, WINcmdReenterFieldSelected, WINmoveFirst, 1},
        {WINcmdNextField, false, WINcmdReenterFieldSelected, WINmoveNext, 1},
        {WINcmdLastField, false, WINcmdReenterField, WINmoveLast, 1},
        {WINcmdNextField, true, WINcmdReenterFieldSelected, WINmoveCurrent, 3},
    };
    for (const Case& c : cases) {
        main->clear();
        WINSTfieldMoveRequest() = WINSTfieldMove{};
        ASSERT_EQ(run(c.move), 0);
        if (c.keysBehind) {
            qevent* key = new qevent(EVTkindFieldEvent);
            main->queueUserEvents(&key, 1);
        }
        ASSERT_EQ(run(c.reenter), 0) << c.move;
        EXPECT_EQ(WINSTfieldMoveRequest().code, c.code) << c.move;
        EXPECT_EQ(queuedEvents(), c.events) << c.move;
        // Cancelling the last move gives back the one before: the move itself.
        if (!c.keysBehind) {
            ASSERT_EQ(run(WINcmdCancelFieldMove), 0);
            EXPECT_EQ(WINSTfieldMoveRequest().code, c.code) << c.move;
        }
    }
    main->clear();
    WINSTfieldMoveRequest() = WINSTfieldMove{};
}


TEST_F(WindowInstances, AWindowFollowsThePendingEnterDataWaitUnlessItsClassAsksForDataEntry)
{
    {
        CLASSREF cls = classOf("wEnter");
        wrfmt format(cls.library, cls.number, false);
        WRFMTsetCurrentField(format, 5);
        WRFMTsetFieldContainer(format, 4, 0);
    }
    fldwininst *asking = nullptr, *plain = nullptr;
    ASSERT_EQ(open("wOrders", "", asking), 0);
    ASSERT_EQ(open("wEnter", "", plain), 0);
    EXPECT_TRUE(asking->entryRequest);
    EXPECT_FALSE(plain->entryRequest);
    EXPECT_EQ(asking->entryMode, WINSTentryEnter);
    EXPECT_EQ(plain->entryMode, 0);
    fldbasic* customer = fieldNumbered(asking, 1);
    fldbasic* first = fieldNumbered(plain, 1);
    fldbasic* inside = nullptr;
    for (fldbasic* f = plain->firstChild; f; f = f->nextSibling)
        if (f->kind == FLDkindScrollBox)
            inside = f->firstChild;
    ASSERT_TRUE(customer && first && inside);
    EXPECT_FALSE(disabled(customer));
    EXPECT_TRUE(disabled(first));
    EXPECT_TRUE(disabled(inside));  // the scroll box passes the change on

    {
        pendingWait enter(WINSTentryEnter);
        EXPECT_EQ(WINSTglobalRunMode(), WINSTentryEnter);
        WINSTfollowRunMode();
        EXPECT_EQ(plain->entryMode, WINSTentryEnter);
        EXPECT_FALSE(disabled(first));
        EXPECT_FALSE(disabled(inside));
        // The wait ends: the window that followed it stops entering; the asking one keeps on.
        enter.wait->finish(true);
        EXPECT_EQ(WINSTglobalRunMode(), 0);
        EXPECT_EQ(plain->entryMode, 0);
        EXPECT_TRUE(disabled(first));
        EXPECT_EQ(asking->entryMode, WINSTentryEnter);
    }
    {
        // In the find variant the asking window takes that mode, and its entry field, whose column
        // nothing here can search on, is disabled.
        pendingWait find(WINSTentryFind);
        WINSTfollowRunMode();
        EXPECT_EQ(asking->entryMode, WINSTentryFind);
        EXPECT_TRUE(disabled(customer));
    }
    WINSTfollowRunMode();
    EXPECT_EQ(asking->entryMode, WINSTentryEnter);
    EXPECT_FALSE(disabled(customer));

    // A field's own disabled or hidden setting wins over the mode.
    customer->settingFlags |= FLDtOwnDisabled;
    customer->updateState();
    EXPECT_TRUE(disabled(customer));
    customer->settingFlags &= uint8_t(~FLDtOwnDisabled);
    customer->updateState();
    EXPECT_FALSE(disabled(customer));
}

TEST_F(WindowInstances, AnUnforcedUnchangedModeLeavesTheFieldsAndAChangedGateOptionForcesTheChange)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wEnter", "", w), 0);
    fldbasic* first = fieldNumbered(w, 1);
    fldbasic* area = nullptr;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        if (f->kind == FLDkindButtonArea)
            area = f;
    ASSERT_TRUE(first && area);
    FLDsetDisabled(first, false);  // out of step with the mode
    WINSTsetEntryMode(w, 0, false, false);
    EXPECT_FALSE(disabled(first));
    WINSTsetEntryMode(w, 0, false, true);
    EXPECT_TRUE(disabled(first));

    // The gated area is disabled while the gate option is off, whatever the mode.
    WINSTsetEntryMode(w, WINSTentryEnter, false, false);
    EXPECT_TRUE(disabled(area));
    WINSTsetButtonGateOption(true);
    WINSTsetEntryMode(w, WINSTentryEnter, false, false);  // the same mode: the option still reaches it
    EXPECT_TRUE(w->buttonGate);
    EXPECT_FALSE(disabled(area));
    WINSTsetEntryMode(w, 0, false, false);
    EXPECT_TRUE(disabled(area));  // active while entering only
    WINSTsetButtonGateOption(false);
    WINSTsetEntryMode(w, 0, false, false);
    EXPECT_FALSE(w->buttonGate);

    // Nothing changes in design mode.
    w->stateFlags |= FLDsDesign;
    WINSTsetEntryMode(w, WINSTentryEnter, true, true);
    EXPECT_EQ(w->entryMode, 0);
    w->stateFlags &= uint8_t(~FLDsDesign);
}

TEST_F(WindowInstances, EnteringDataMovesTheFocusToTheFirstFieldToEnter)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wEnter", "", w), 0);
    fldbasic* first = fieldNumbered(w, 1);
    fldbasic* second = fieldNumbered(w, 2);
    ASSERT_TRUE(first && second);
    FLDsetFocusField(first);
    ASSERT_EQ(FLDglobals().focus, first);
    // The enter-data command: the top window enters data and the wait is queued.
    CMDhandler enterData = CMDhandlerOf(uint16_t(WINcmdEnterData));
    ASSERT_TRUE(enterData);
    handle empty;
    seqnrec line;
    line.attachData(uint16_t(WINcmdEnterData), empty, 0, 0);
    RECREF call = ctx;
    ASSERT_EQ(enterData(line, call, *CTXmain()), 0);
    qenterdataevent* wait = nullptr;
    for (qevent* e = CTXmain()->head(); e && !wait; e = e->next)
        wait = dynamic_cast<qenterdataevent*>(e);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(w->entryMode, WINSTentryEnter);
    EXPECT_EQ(w->frame()->focusField, second);
    EXPECT_EQ(FLDglobals().focus, second);
    delete wait;
    WINSTfollowRunMode();
    EXPECT_EQ(w->entryMode, 0);
    EXPECT_NE(FLDglobals().focus, second);  // a disabled field gives the focus up
    // Without a first field to enter, entering starts at field 1.
    w->firstField = 0;
    FLDsetFocusField(w);
    WINSTsetEntryMode(w, WINSTentryEnter, true, false);
    EXPECT_EQ(w->frame()->focusField, first);
    EXPECT_EQ(FLDglobals().focus, first);
}

TEST_F(WindowInstances, EnterDataHoldsItsCallWithTheClicksQueuedBehindItAhead)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wEnter", "", w), 0);
    qcontext* main = CTXmain();
    main->clear();
    // The calling method runs at the head; a click it queued before waits behind it.
    methodcall* call = methodcall::initForClass(library, classOf("wEnter").number, 1, 0);
    call->position = 1;
    main->insertAfter(call, nullptr);
    auto* click = new qevent(EVTkindFieldEvent);
    main->insertAfter(click, nullptr);
    CMDhandler enterData = CMDhandlerOf(uint16_t(WINcmdEnterData));
    ASSERT_TRUE(enterData);
    handle empty;
    seqnrec line;
    line.attachData(uint16_t(WINcmdEnterData), empty, 0, 0);
    RECREF record = call->contextRecord;
    ASSERT_EQ(enterData(line, record, *main), 0);
    // The click runs first, then the wait holds the call.
    ASSERT_EQ(main->head(), click);
    auto* wait = dynamic_cast<qenterdataevent*>(click->next);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->next, call);
    EXPECT_FALSE(wait->isReady());
    // A click queued while the wait stands goes ahead of it too, also with the wait at the head.
    delete click;
    auto* later = new qevent(EVTkindFieldEvent);
    main->queueUserEvents(&later, 1);
    EXPECT_EQ(main->head(), later);
    EXPECT_EQ(later->next, wait);
    delete later;
    // OK ends the wait with the flag set; the call behind it then runs on.
    main->record.flag = 0;
    WINSTfinishEnterData(true, false);
    EXPECT_TRUE(wait->isReady());
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(main->head(), wait);
    EXPECT_EQ(wait->next, call);
    main->clear();
}

TEST_F(WindowInstances, TheEntryRequestIsReadOnlyAndTheDataEntryRequestTurnsItOn)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wEnter", "", w), 0);
    fldval result, on, off;
    on.setBool(fvbYes, 0);
    off.setBool(fvbNo, 0);
    attribute(w, WRpropEntryRequest, 0, nullptr, result);
    EXPECT_EQ(result.getBool(), fvbNo);
    attribute(w, WRpropEntryRequest, 10, nullptr, result);
    EXPECT_EQ(result.getBool(), fvbNo);
    attribute(w, WRpropEnterable, 10, nullptr, result);
    EXPECT_EQ(result.getBool(), fvbYes);
    attribute(w, WRpropEnterable, 0, nullptr, result);
    EXPECT_EQ(result.getBool(), fvbNo);

    attribute(w, WRpropEnterable, 9, &on, result);
    EXPECT_TRUE(w->entryRequest);
    EXPECT_EQ(w->entryMode, WINSTentryEnter);
    EXPECT_FALSE(disabled(fieldNumbered(w, 1)));
    attribute(w, WRpropEntryRequest, 0, nullptr, result);
    EXPECT_EQ(result.getBool(), fvbYes);
    // Turned off, it stays off even while a wait asks for data entry.
    pendingWait enter(WINSTentryEnter);
    attribute(w, WRpropEnterable, 9, &off, result);
    EXPECT_EQ(w->entryMode, 0);
    WINSTfollowRunMode();
    EXPECT_EQ(w->entryMode, 0);
    EXPECT_TRUE(disabled(fieldNumbered(w, 1)));
}

// The field-move command's search by data: the current window first, then only the first other
// window of the list, an enabled field before a disabled one, never a window hidden from the task.
TEST_F(WindowInstances, TheGlobalFieldSearchFindsTheFieldShowingTheDataAndSkipsHiddenWindows)
{
    fldwininst *current = nullptr, *other = nullptr;
    ASSERT_EQ(open("wOrders", "", other), 0);
    ASSERT_EQ(open("wEnter", "", current), 0);
    ASSERT_EQ(WINSTtopInstance(&ctx), current);
    auto show = [&](fldwininst* w, int32_t n, const char* name) {
        auto* e = dynamic_cast<flded*>(fieldNumbered(w, n));
        EXPECT_NE(e, nullptr);
        if (e)
            EXPECT_TRUE(DMresolveName(ctx, str255(name, STRtagInternal), e->dataRef, false)) << name;
        return e;
    };
    flded* here = show(current, 2, "#10");
    flded* there = show(other, 1, "#11");
    ASSERT_TRUE(here && there);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#10", true, true), here);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#11", false, true), there);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#11", true, true), nullptr);  // the first window is the current one
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#12", false, true), nullptr);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "2", true, true), here);  // a number: the current window's field
    // A disabled field counts only when no enabled one shows the data.
    flded* also = show(other, 1, "#10");
    FLDsetDisabled(here, true);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#10", false, true), also);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#10", false, false), here);
    show(other, 1, "#11");
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#10", false, true), here);
    // A window private to another task is not searched.
    show(other, 1, "#11");
    wininst* instance = other->windowInstance();
    appinst* task = instance->task;
    instance->flags |= INSTprivate;
    instance->task = current->windowInstance();
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#11", false, true), nullptr);
    instance->flags &= ~INSTprivate;
    instance->task = task;
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#11", false, true), there);
}
