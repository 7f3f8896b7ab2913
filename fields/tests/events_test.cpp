// Field events: focus settling and the activated and focused events, clicks, keys, Tab, commands,
// classification, the delivery guard, and a field that its own method deletes.
#include "fields/fieldevent.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/command.h"
#include "fields/eventproc.h"
#include "fields/tests/fixture.h"
#include "library/idetable.h"
#include "library/services.h"

using fldtest::Fields;
using fldtest::RecField;

namespace {

int count(const std::vector<int32_t>& v, int32_t code) { return int(std::count(v.begin(), v.end(), code)); }

void click(fldbasic* f, int x = 5, int y = 5)
{
    f->eventProc(FLDgetHwnd(f), FLDmLeftDown, 1, os::makeLong(x, y), 0);
    f->eventProc(FLDgetHwnd(f), FLDmLeftUp, 0, os::makeLong(x, y), 0);
}

}  // namespace

TEST_F(Fields, DeferredWorkSendsActivatedAndFocusedOncePerChange)
{
    auto* w = openWindow();
    RecField* a = addField(w, 1, qrect{10, 10, 109, 29});
    RecField* b = addField(w, 2, qrect{10, 40, 109, 59});
    settle();
    EXPECT_EQ(codes(), (std::vector<int32_t>{FLDevActivated, FLDevFocused}));
    EXPECT_EQ(FLDglobals().focus, a);  // the first field made
    EXPECT_EQ(FLDglobals().hot, a);
    EXPECT_TRUE(a->stateFlags & FLDsFocusedOnce);
    EXPECT_FALSE(FLDdoDeferredWork(true, false, true));  // nothing new: no event again

    seen.clear();
    FLDsetFocusField(b);
    settle();
    EXPECT_EQ(codes(), (std::vector<int32_t>{FLDevFocused}));
    EXPECT_EQ(FLDglobals().hot, b);

    // The focus and hot field goes: the globals are cleared at once, the next turn settles again.
    delete b;
    EXPECT_EQ(FLDglobals().focus, nullptr);
    EXPECT_EQ(FLDglobals().hot, nullptr);
    settle();
    EXPECT_EQ(FLDglobals().focus, a);
    EXPECT_EQ(FLDglobals().hot, a);
}

TEST_F(Fields, AWindowInstancesWindowIsToldEachTimeItComesToTheFront)
{
    // Windows owned by their window field, as a window instance's are: the activated event is
    // their class's only news that they came to the front.
    auto* first = openWindow();
    XWNDsetOwner(first->getWindowObject(), first, 1);
    addField(first, 1, qrect{10, 10, 109, 29});
    auto* second = openWindow();
    XWNDsetOwner(second->getWindowObject(), second, 1);
    addField(second, 1, qrect{10, 10, 109, 29});
    settle();
    auto activatedFields = [this] {
        std::vector<fldbasic*> out;
        for (const fldtest::Seen& s : seen)
            if (s.code == FLDevActivated)
                out.push_back(s.field);
        return out;
    };
    EXPECT_EQ(activatedFields(), (std::vector<fldbasic*>{second}));

    seen.clear();
    XWNDbringToFront(first->getWindowObject(), 1, 0);
    settle();
    XWNDbringToFront(first->getWindowObject(), 1, 0);  // already in front: not told again
    settle();
    XWNDbringToFront(second->getWindowObject(), 1, 0);
    settle();
    EXPECT_EQ(activatedFields(), (std::vector<fldbasic*>{first, second}));
}

TEST_F(Fields, EnteringAFocusGroupIsNotedOnlyFromOutside)
{
    auto* w = openWindow();
    RecField* outside = addField(w, 1, qrect{0, 0, 49, 19});
    RecField* group = addField(w, 2, qrect{0, 30, 199, 129}, FLDkindGroupBox);
    group->extraFlags |= FLDxFocusGroup;
    RecField* in1 = addField(group, 3, qrect{0, 0, 49, 19});
    RecField* in2 = addField(group, 4, qrect{0, 30, 49, 49});
    in1->updateFlags &= uint8_t(~FLDuClassField);  // inner fields report through the group
    in2->updateFlags &= uint8_t(~FLDuClassField);
    settle();
    ASSERT_EQ(FLDglobals().focus, outside);
    FLDsetFocusField(in1);
    settle();
    EXPECT_EQ(FLDglobals().lastFocusGroup, group->serialNumber);
    uint32_t before = FLDglobals().lastFocusGroup;
    FLDsetFocusField(in2);
    settle();
    EXPECT_EQ(FLDglobals().lastFocusGroup, before);
    FLDsetFocusField(outside);
    settle();
    EXPECT_EQ(FLDglobals().lastFocusGroup, 0u);
}

TEST_F(Fields, AClickOnAnInactiveWindowForwardsThenTakesTheFocus)
{
    for (bool mouseEvents : {false, true}) {
        SCOPED_TRACE(mouseEvents);
        seen.clear();
        auto* back = openWindow(qrect{300, 10, 599, 209});
        RecField* entry = addField(back, 1, qrect{10, 10, 109, 29});
        auto* front = openWindow();
        RecField* focused = addField(front, 1, qrect{10, 10, 109, 29});
        back->eventProperties = mouseEvents ? FLDwinMouseEvents : 0;
        settle();
        ASSERT_EQ(FLDglobals().focus, focused);
        ASSERT_EQ(XWNDtopWindow(), front->windowObject);
        seen.clear();

        entry->eventProc(FLDgetHwnd(entry), FLDmLeftDown, 1, os::makeLong(5, 5), 0);
        EXPECT_EQ(XWNDtopWindow(), back->windowObject);  // the window was activated
        EXPECT_EQ(FLDglobals().focus, entry);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0].code, FLDevForward);
        EXPECT_EQ(seen[0].field, focused);
        EXPECT_EQ(seen[0].ints[FLDparForwardedCode], FLDevMouseDown);
        EXPECT_EQ(count(codes(), FLDevMouseDown), mouseEvents ? 1 : 0);
        if (mouseEvents) {
            auto down = std::find_if(seen.begin(), seen.end(), [](const fldtest::Seen& s) { return s.code == 10; });
            EXPECT_EQ(down->field, entry);
            EXPECT_EQ(down->ints[FLDparX], 5);
        }
        entry->eventProc(FLDgetHwnd(entry), FLDmLeftUp, 0, os::makeLong(5, 5), 0);
        windows.clear();
        FLDresetGlobals();
    }
}

// Under a frame that is never shown (server mode) no field can be seen, so the focus does not
// settle by itself; a field given the focus keeps it, is not hot (the program is not the active
// application), gets its focused event, and is left first when a queued click goes to another
// field, which takes the focus. Once the frame is shown and active, a focus field that cannot be
// seen moves on.
TEST_F(Fields, AFrameNeverShownKeepsTheFocusGivenToItsFields)
{
    os::winShow(frame, os::show::hide);
    auto* w = openWindow();
    RecField* city = addField(w, 1, qrect{10, 10, 109, 29});
    RecField* save = addField(w, 2, qrect{10, 40, 109, 59}, FLDkindPushButton);
    settle();
    EXPECT_EQ(FLDglobals().focus, nullptr);

    seen.clear();
    FLDsetFocusField(city);
    settle();
    EXPECT_EQ(FLDglobals().focus, city);
    EXPECT_EQ(FLDglobals().hot, nullptr);
    EXPECT_EQ(codes(), (std::vector<int32_t>{FLDevFocused}));

    seen.clear();
    EVdeliverFieldEvent(new fldevent(FLDevQueuedClick, save, nullptr, nullptr, FLDgetHwnd(save), true, 0, nullptr),
                        nullptr);
    settle();
    EXPECT_EQ(codes(), (std::vector<int32_t>{FLDevForward, FLDevFocused, FLDevClick}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].field, city);
    EXPECT_EQ(seen[0].ints[FLDparForwardedCode], FLDevQueuedClick);
    EXPECT_EQ(seen[2].field, save);
    EXPECT_EQ(FLDglobals().focus, save);

    os::winShow(frame, os::show::show);
    os::activeSet(frame);
    FLDshowWindow(save, false);
    settle();
    EXPECT_EQ(FLDglobals().focus, city);
    EXPECT_EQ(FLDglobals().hot, city);
}

TEST_F(Fields, TypedCharactersBecomeKeyEventsThenOneKeyUp)
{
    auto* w = openWindow();
    w->eventProperties = FLDwinKeyEvents;
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    settle();
    seen.clear();
    EVsendFieldEventChars(FLDevCharacters, f, "abc", nullptr);
    EXPECT_EQ(codes(), (std::vector<int32_t>{FLDevKey, FLDevKey, FLDevKey}));  // key-up never reaches methods
    std::vector<std::pair<uint32_t, uint32_t>> expected{
        {FLDmKeyDown, 'a'}, {FLDmKeyDown, 'b'}, {FLDmKeyDown, 'c'}, {FLDmKeyUp, 'c'}};
    EXPECT_EQ(f->keys, expected);
    f->keys.clear();
    EVsendFieldEventChars(FLDevCharacters, f, "", nullptr);
    EXPECT_TRUE(f->keys.empty());
}

// A key for the focus that comes before the window's deferred field work (queued by a task right
// after it opened the window) reaches the window's first field, after its activation and focus.
TEST_F(Fields, AKeyBeforeTheFirstSettlingGoesToTheFirstField)
{
    auto* w = openWindow();
    w->eventProperties = FLDwinKeyEvents;
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    addField(w, 2, qrect{10, 40, 109, 59});
    ASSERT_EQ(FLDglobals().focus, nullptr);
    qkey a = qkey::qkeyChar('a', false, false, false);
    EVdeliverFieldEvent(new fldevent(FLDevKey, nullptr, nullptr, &a, 0, true, 0, nullptr), nullptr);
    EXPECT_EQ(FLDglobals().focus, f);
    EXPECT_EQ(codes(), (std::vector<int32_t>{FLDevActivated, FLDevFocused, FLDevKey}));
    ASSERT_FALSE(f->keys.empty());
    EXPECT_EQ(f->keys[0], (std::pair<uint32_t, uint32_t>{FLDmKeyDown, 'a'}));
}

// Each switch turns on one kind of event (1 mouse, 2 right mouse, 3 key, 4 enable and show): on
// the field, on the class field that a field reports through, or on the window (no enable and
// show switch there).
TEST_F(Fields, EachEventSwitchTurnsOnItsOwnKindOnly)
{
    struct Case {
        uint8_t fieldBits, windowBits;
        int on;  // the one kind switched on, 0 for none
    };
    const Case cases[] = {
        {0, 0, 0},
        {FLDoMouseEvents, 0, 1},
        {FLDoRightMouseEvents, 0, 2},
        {FLDoKeyEvents, 0, 3},
        {FLDoStatusEvents, 0, 4},
        {0, FLDwinMouseEvents, 1},
        {0, FLDwinRightMouseEvents, 2},
        {0, FLDwinKeyEvents, 3},
    };
    auto* w = openWindow();
    RecField* group = addField(w, 1, qrect{0, 0, 199, 99}, FLDkindGroupBox);
    RecField* inner = addField(group, 2, qrect{10, 10, 59, 29});
    inner->updateFlags &= uint8_t(~FLDuClassField);  // reports through the group
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fieldBits) * 16 + c.windowBits);
        group->optionFlags = c.fieldBits;
        w->eventProperties = c.windowBits;
        for (int which = 1; which <= 4; ++which) {
            EXPECT_EQ(FLDeventsOn(group, which), which == c.on) << which;
            EXPECT_EQ(FLDeventsOn(inner, which), which == c.on) << which;
        }
    }
}

TEST_F(Fields, KeysReachMethodsOnlyWithKeyEventsOn)
{
    auto* w = openWindow();
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    settle();
    for (uint8_t bits : {uint8_t(0), uint8_t(FLDoMouseEvents), uint8_t(FLDoKeyEvents)}) {
        SCOPED_TRACE(int(bits));
        f->optionFlags = bits;
        seen.clear();
        f->keys.clear();
        EVsendFieldEventChars(FLDevCharacters, f, "xy", nullptr);
        EXPECT_EQ(count(codes(), FLDevKey), bits == FLDoKeyEvents ? 2 : 0);
        EXPECT_EQ(f->keys.size(), 3u);  // the field handles the keys either way
    }
}

TEST_F(Fields, TabWithNoNextFieldGoesToTheTopParent)
{
    auto* w = openWindow();
    RecField* first = addField(w, 1, qrect{10, 10, 109, 29});
    RecField* second = addField(w, 2, qrect{10, 40, 109, 59});
    settle();
    ASSERT_EQ(FLDglobals().focus, first);
    // The focus order walks the child list: the field made last is first in it.
    w->handedUp.clear();
    qkey tab = qkey::qkeyVirtual(VCHtab, false, false, false);
    EVsendFieldEvent(FLDevTab, nullptr, nullptr, &tab, 0, true, nullptr, 0, false, 0);
    EXPECT_EQ(FLDglobals().focus, second);
    auto& up = w->handedUp;
    auto at28 = std::find(up.begin(), up.end(), FLDevNextField);
    ASSERT_NE(at28, up.end());
    EXPECT_NE(std::find(at28, up.end(), FLDevFocusEntered), up.end());
    EXPECT_EQ(count(codes(), FLDevNextField), 0);  // never to methods
    EXPECT_EQ(count(codes(), FLDevForward), 1);    // the Tab is offered to the focus field first

    // With a next field the focus moves straight on.
    up.clear();
    EVsendFieldEvent(FLDevTab, nullptr, nullptr, &tab, 0, true, nullptr, 0, false, 0);
    EXPECT_EQ(FLDglobals().focus, first);
    EXPECT_EQ(std::find(up.begin(), up.end(), FLDevNextField), up.end());
}

TEST_F(Fields, CommandsGoToTheFieldOrBecomeApplicationCommands)
{
    auto* w = openWindow();
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    settle();
    auto* e = new fldevent(FLDevCommand, f, nullptr, nullptr, 0, true, 0, nullptr);
    e->detail = 9200;
    EVdeliverFieldEvent(e, nullptr);
    auto got = std::find(f->messages.begin(), f->messages.end(), std::pair<uint32_t, uintptr_t>{FLDmEditCommand, 2});
    EXPECT_NE(got, f->messages.end());

    fldevent command(FLDevCommand, f, nullptr, nullptr, 0, true, 0, nullptr);
    command.detail = 5;
    qevent* out = nullptr;
    command.deliver(out);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->kind, EVTkindCommand);
    EXPECT_EQ(static_cast<qcmdevent*>(out)->command, 5);
    delete out;
}

TEST_F(Fields, ClassificationOfForwardedClicksAndCommands)
{
    auto* w = openWindow();
    RecField* seven = addField(w, 7, qrect{10, 10, 109, 29});
    RecField* twelve = addField(w, 12, qrect{10, 40, 109, 59});
    FLDsetDisabled(seven, true);
    fldevent e(FLDevForward, seven, nullptr, nullptr, 0, true, 0, nullptr);
    e.forwardedCode = FLDevMouseDown;
    int32_t kind = 0, detail = 0, number = 0;
    qkey key;
    fldbasic* container = nullptr;
    ASSERT_TRUE(e.describe(seven, kind, detail, number, key, container));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(detail, 3007);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(container, w);
    FLDsetDisabled(seven, false);
    EXPECT_TRUE(e.describe(seven, kind, detail, number, key, container));
    EXPECT_EQ(detail, 2007);

    // Command 60 is never reported, another command is.
    struct Case {
        int32_t code, forwardedCode, commandNumber;
        bool reported;
        int32_t detail;
    };
    const Case cases[] = {{31, 0, 60, false, 0},   {31, 0, 61, true, 11061}, {4, 31, 60, false, 0},
                          {4, 31, 7, true, 11007}, {24, 0, 0, true, 6},      {10, 0, 0, true, 18}};
    for (const Case& c : cases) {
        fldevent r(c.code, seven, nullptr, nullptr, 0, true, 0, nullptr);
        r.forwardedCode = c.forwardedCode;
        r.detail = c.commandNumber;
        EXPECT_EQ(r.describe(seven, kind, detail, number, key, container), c.reported) << c.code;
        if (c.reported) {
            EXPECT_EQ(detail, c.detail) << c.code;
        }
    }

    // Details back into events: 2012 re-aims a click at field 12; 4012 then changes nothing.
    fldevent click(FLDevMouseDown, seven, nullptr, nullptr, 0, true, 0, nullptr);
    click.applyClassification(2012, w);
    EXPECT_EQ(click.code, FLDevForward);
    EXPECT_EQ(click.forwardedCode, FLDevMouseDown);
    EXPECT_EQ(click.field(), twelve);
    click.applyClassification(4012, w);
    EXPECT_EQ(click.field(), twelve);
    EXPECT_EQ(click.forwardedCode, FLDevMouseDown);
    click.applyClassification(11005, w);
    EXPECT_EQ(click.forwardedCode, FLDevCommand);
    EXPECT_EQ(click.detail, 5);
    click.applyClassification(1, w);
    EXPECT_EQ(click.forwardedCode, 0);
}

TEST_F(Fields, RadioButtonsOfOneGroupAreNotReported)
{
    auto* w = openWindow();
    RecField* r1 = addField(w, 1, qrect{0, 0, 49, 19}, FLDkindRadio);
    r1->settingFlags |= FLDtStartsGroup;
    RecField* r2 = addField(w, 2, qrect{0, 20, 49, 39}, FLDkindRadio, r1);
    RecField* r3 = addField(w, 3, qrect{0, 40, 49, 59}, FLDkindRadio, r2);
    r3->settingFlags |= FLDtStartsGroup;  // a second group
    EXPECT_TRUE(RADIOsameGroup(r1, r2));
    EXPECT_TRUE(RADIOsameGroup(r2, r1));
    EXPECT_FALSE(RADIOsameGroup(r1, r3));
    fldevent e(FLDevForward, r2, nullptr, nullptr, 0, true, 0, nullptr);
    e.forwardedCode = FLDevMouseDown;
    int32_t kind = 0, detail = 0, number = 0;
    qkey key;
    fldbasic* container = nullptr;
    EXPECT_FALSE(e.describe(r1, kind, detail, number, key, container));
    EXPECT_TRUE(e.describe(r3, kind, detail, number, key, container));
}

TEST_F(Fields, DeliveryDefersAClose)
{
    auto* w = openWindow();
    w->eventProperties = FLDwinMouseEvents;
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    settle();
    bool sawFlag = false, closed = true;
    method = [&](evtmessage& m) {
        if (m.code != FLDevMouseDown)
            return;
        sawFlag = w->closeDeferred != 0;
        closed = FLDcloseWindow(w, false, 0);
    };
    click(f);
    EXPECT_TRUE(sawFlag);
    EXPECT_FALSE(closed);
    EXPECT_EQ(w->closeDeferred, 0);  // put back after delivery
    EXPECT_TRUE(EVTmainQueue()->hasCommand(FLDcmdDeferredClose));
    EXPECT_FALSE(w->windowObject->closed);
}

TEST_F(Fields, AFieldDeletedByItsOwnClickMethodIsNotTouchedAgain)
{
    auto* w = openWindow();
    w->eventProperties = FLDwinMouseEvents;
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    RecField* other = addField(w, 2, qrect{10, 40, 109, 59});
    settle();
    method = [&](evtmessage& m) {
        if (m.code == FLDevMouseDown && m.liveField() == f)
            delete f;
    };
    f->eventProc(FLDgetHwnd(f), FLDmLeftDown, 1, os::makeLong(5, 5), 0);
    EXPECT_FALSE(FLDisField(f));
    EXPECT_EQ(FLDglobals().focus == f, false);
    settle();
    EXPECT_EQ(FLDglobals().focus, other);
}

TEST_F(Fields, CancelKeyWithoutACancelButtonPostsCancel)
{
    auto* w = openWindow();
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    settle();
    RecField* cancel = addField(w, 2, qrect{10, 40, 109, 59}, FLDkindPushButton);
    cancel->buttonType = FLDbuttonCancel;
    for (bool hidden : {false, true}) {
        EVTmainQueue()->clear();
        w->cancelButton = hidden ? cancel : nullptr;
        if (hidden)
            FLDshowWindow(cancel, false);
        qkey escape = qkey::qkeyVirtual(VCHescape, false, false, false);
        EXPECT_TRUE(f->keyEvent(FLDgetHwnd(f), FLDmKeyDown, escape, false));
        qevent* head = EVTmainQueue()->head();
        ASSERT_NE(head, nullptr);
        ASSERT_TRUE(EVisFieldEvent(head));
        EXPECT_EQ(static_cast<fldevent*>(head)->code, FLDevCancel) << hidden;
    }
}

TEST_F(Fields, ADroppedTextGoesInAtItsPositionWithinTheText)
{
    auto* w = openWindow();
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    struct Case {
        int32_t position;
        const char* expected;
    };
    const Case cases[] = {
        {-5, "hello world"}, {0, "hello world"}, {2, "wohello rld"}, {5, "worldhello "}, {100, "worldhello "}};
    for (const Case& c : cases) {
        FLDsetText(f, STRtagOs, "world", 5, false);
        fldval dropped;
        dropped.setChar(str15("hello ", STRtagOs), 0);
        EVdeliverFieldEvent(new fldtextdropevent(f, dropped, c.position), nullptr);
        str255 text;
        FLDgetText(f, text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), c.expected)
            << c.position;
    }
    // A target that is gone takes nothing.
    fldval dropped;
    dropped.setChar(str15("x", STRtagOs), 0);
    auto* drop = new fldtextdropevent(f, dropped, 0);
    delete f;
    EVdeliverFieldEvent(drop, nullptr);
}

TEST_F(Fields, QueuedObjectsBecomeFieldEvents)
{
    struct Case {
        int32_t command;
        int32_t code;
        int32_t detail;
        uint8_t forwarded;
    };
    const Case cases[] = {{1, 105, 0, 0}, {3, 101, 0, 0},          {4, 102, 0, 0},
                          {6, 104, 0, 0}, {7, FLDevCommand, 7, 0}, {65, FLDevCommand, 65, 1}};
    for (const Case& c : cases) {
        qcmdevent command(c.command);
        bool isNew = false;
        std::unique_ptr<fldevent> e(EVfieldEventFromQueued(&command, isNew));
        EXPECT_TRUE(isNew);
        EXPECT_EQ(e->code, c.code) << c.command;
        EXPECT_EQ(e->detail, c.detail) << c.command;
        EXPECT_EQ(e->forwarded, c.forwarded) << c.command;
    }
    fldevent same(FLDevClick, nullptr, nullptr, nullptr, 0, true, 0, nullptr);
    bool isNew = true;
    EXPECT_EQ(EVfieldEventFromQueued(&same, isNew), &same);
    EXPECT_FALSE(isNew);
    auto* other = new qwaitevent(0);
    std::unique_ptr<fldevent> wrapper(EVfieldEventFromQueued(other, isNew));
    EXPECT_EQ(wrapper->code, FLDevQueued);
    EXPECT_EQ(wrapper->followUp, other);  // owned by the wrapper
}

TEST_F(Fields, WindowStateEventsWhileAWindowIsPlacedAreDropped)
{
    auto* w = openWindow();
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    settle();
    FLDglobals().windowEvents = false;
    for (int32_t code : {int32_t(FLDevMaximised), int32_t(FLDevMinimised), int32_t(34)}) {
        seen.clear();
        EVsendFieldEvent(code, f, nullptr, nullptr, 0, true, nullptr, 0, false, 0);
        EXPECT_EQ(count(codes(), code), code == 34 ? 1 : 0) << code;
    }
    FLDglobals().windowEvents = true;
    seen.clear();
    EVsendFieldEvent(FLDevMaximised, f, nullptr, nullptr, 0, true, nullptr, 0, false, 0);
    EXPECT_EQ(count(codes(), FLDevMaximised), 1);
}

TEST_F(Fields, ADoubleClickOnTheLastClickedFieldIsAPressFirst)
{
    auto* w = openWindow();
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    settle();
    FLDglobals().sendDirectly = false;  // clicks are posted and remembered
    f->eventProc(FLDgetHwnd(f), FLDmLeftDown, 1, os::makeLong(5, 5), 0);
    runQueue();
    f->eventProc(FLDgetHwnd(f), FLDmLeftUp, 0, os::makeLong(5, 5), 0);
    f->mouse.clear();
    f->eventProc(FLDgetHwnd(f), FLDmLeftDouble, 1, os::makeLong(5, 5), 0);
    EXPECT_EQ(f->mouse, (std::vector<uint32_t>{FLDmLeftDown, FLDmLeftUp, FLDmLeftDouble}));
    // Another field's double click is not replayed.
    RecField* g = addField(w, 2, qrect{10, 40, 109, 59});
    g->eventProc(FLDgetHwnd(g), FLDmLeftDouble, 1, os::makeLong(5, 5), 0);
    EXPECT_EQ(g->mouse, (std::vector<uint32_t>{FLDmLeftDouble}));
}

TEST_F(Fields, AClickOnTheCancelButtonGivesTheFocusBackAfterwards)
{
    auto* w = openWindow();
    w->eventProperties = FLDwinMouseEvents;
    RecField* entry = addField(w, 1, qrect{10, 10, 109, 29});
    RecField* cancel = addField(w, 2, qrect{10, 40, 109, 59}, FLDkindPushButton);
    w->cancelButton = cancel;
    settle();
    ASSERT_EQ(FLDglobals().focus, entry);
    seen.clear();
    cancel->eventProc(FLDgetHwnd(cancel), FLDmLeftDown, 1, os::makeLong(5, 5), 0);
    EXPECT_EQ(count(codes(), FLDevForward), 0);  // the focus field is not offered the click
    EXPECT_EQ(FLDglobals().focus, cancel);
    cancel->eventProc(FLDgetHwnd(cancel), FLDmLeftUp, 0, os::makeLong(5, 5), 0);
    EXPECT_EQ(FLDglobals().focus, entry);
}

namespace {

// A command that notes that it ran.
struct NotedCommand : qevent {
    int* runs;
    explicit NotedCommand(int* counter) : qevent(8), runs(counter) {}
    void run() override
    {
        ++*runs;
        dispose();
    }
};

}  // namespace

TEST_F(Fields, KeyNoFieldTakesRunsTheShortcutOfAMenuLine)
{
    FLDservices saved = FLDserviceTable(), s = saved;
    int runs = 0;
    std::vector<qkey> asked;
    s.barMenuKey = [&](const qkey& key) -> qevent* {
        asked.push_back(key);
        return key.isCtrl() ? new NotedCommand(&runs) : nullptr;
    };
    FLDsetServices(s);
    auto* w = openWindow();
    w->eventProperties = FLDwinKeyEvents;
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    settle();
    qkey ctrlN = qkey::qkeyChar('N', false, false, true);
    EVdeliverFieldEvent(new fldevent(FLDevKey, f, nullptr, &ctrlN, FLDgetHwnd(f), true, 0, nullptr), nullptr);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].isCtrl());
    // A plain key that no shortcut has runs nothing; a key the field takes (Tab) is not looked up.
    qkey plain = qkey::qkeyChar('x', false, false, false);
    EVdeliverFieldEvent(new fldevent(FLDevKey, f, nullptr, &plain, FLDgetHwnd(f), true, 0, nullptr), nullptr);
    qkey tab = qkey::qkeyVirtual(VCHtab, false, false, false);
    EVdeliverFieldEvent(new fldevent(FLDevKey, f, nullptr, &tab, FLDgetHwnd(f), true, 0, nullptr), nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(asked.size(), 2u);
    FLDsetServices(saved);
}

// A field with status events on hears that it was disabled, hidden, shown and enabled again:
// the events reach its method although the field no longer accepts input; a field without the
// switch hears none of them.
TEST_F(Fields, StatusEventsReachTheMethodOfADisabledField)
{
    auto* w = openWindow();
    RecField* told = addField(w, 1, qrect{10, 10, 109, 29});
    RecField* quiet = addField(w, 2, qrect{10, 40, 109, 59});
    told->optionFlags = FLDoStatusEvents;
    settle();
    seen.clear();
    for (RecField* f : {told, quiet}) {
        FLDenable(f, false);
        runQueue();
        EXPECT_FALSE(FLDacceptsInput(f));
        FLDshowWindow(f, false);
        runQueue();
        FLDshowWindow(f, true);
        runQueue();
        FLDenable(f, true);
        runQueue();
    }
    // (The focus moving off the disabled field is told too; only the status events count here.)
    std::vector<std::pair<int32_t, fldbasic*>> status;
    for (const fldtest::Seen& s : seen)
        if (s.code >= FLDevDisabled && s.code <= FLDevShown)
            status.emplace_back(s.code, s.field);
    using told_t = std::vector<std::pair<int32_t, fldbasic*>>;
    EXPECT_EQ(status, (told_t{{FLDevDisabled, told}, {FLDevHidden, told}, {FLDevShown, told}, {FLDevEnabled, told}}));
}

// A greyed field ignores queued clicks as it ignores the mouse: its methods hear nothing and the
// focus stays where it was. Once it is active again the same click reaches it.
TEST_F(Fields, AQueuedClickOnAGreyedFieldIsLost)
{
    auto* w = openWindow();
    RecField* city = addField(w, 1, qrect{10, 10, 109, 29});
    RecField* save = addField(w, 2, qrect{10, 40, 109, 59}, FLDkindPushButton);
    settle();
    ASSERT_EQ(FLDglobals().focus, city);
    auto queuedClick = [&](int32_t code) {
        EVdeliverFieldEvent(new fldevent(code, save, nullptr, nullptr, FLDgetHwnd(save), true, 0, nullptr), nullptr);
        settle();
    };
    FLDsetDisabled(save, true);
    seen.clear();
    queuedClick(FLDevQueuedClick);
    queuedClick(FLDevQueuedDoubleClick);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(FLDglobals().focus, city);

    FLDsetDisabled(save, false);
    queuedClick(FLDevQueuedClick);
    EXPECT_EQ(count(codes(), FLDevClick), 1);
    EXPECT_EQ(FLDglobals().focus, save);
}

// A clipboard command of a method reaches the focused field as its edit event, which the field's
// methods hear; run again from the method that hears that very event, the field does the work
// without the method hearing it a second time.
TEST_F(Fields, AnEditEventOfAMethodCommandIsHeardOnce)
{
    auto* w = openWindow();
    RecField* note = addField(w, 1, qrect{10, 10, 109, 29});
    settle();
    seen.clear();
    int heard = 0;
    method = [&](evtmessage& m) {
        if (m.code != FLDevPaste)
            return;
        ++heard;
        EXPECT_TRUE(EVmethodsHear(note, FLDevPaste));
        EXPECT_FALSE(EVmethodsHear(note, FLDevCopy));
        FLDcommandFieldEvent(note, FLDevPaste);
    };
    FLDcommandFieldEvent(note, FLDevPaste);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(EVmethodsHear(note, FLDevPaste));
}

// A click queued with its set-current asks the current field to be left once: when the field
// refuses, the click goes with the refusal; when it agrees, the click follows. A click queued on
// its own still asks for itself.
TEST_F(Fields, AClickQueuedBehindARefusedSetCurrentGoesWithIt)
{
    struct Case {
        bool refuse, tied;
        int forwards, clicks;
    };
    for (const Case& c : {Case{true, true, 1, 0}, Case{false, true, 1, 1}, Case{true, false, 2, 0}}) {
        SCOPED_TRACE(testing::Message() << "refuse " << c.refuse << ", tied " << c.tied);
        auto* w = openWindow();
        RecField* qty = addField(w, 1, qrect{10, 10, 109, 29});
        RecField* save = addField(w, 2, qrect{10, 40, 109, 59}, FLDkindPushButton);
        settle();
        ASSERT_EQ(FLDglobals().focus, qty);
        method = [&](evtmessage& m) {
            if (c.refuse && m.code == FLDevForward)
                m.result = EVTresultDiscarded;
        };
        auto* setCurrent = new fldevent(FLDevActivateFocus, save, nullptr, nullptr, FLDgetHwnd(save), true, 0, nullptr);
        setCurrent->detail = 3;
        auto* queuedClick = new fldevent(FLDevQueuedClick, save, nullptr, nullptr, FLDgetHwnd(save), true, 0, nullptr);
        if (c.tied)
            EVtieToSetCurrent(setCurrent, queuedClick);
        seen.clear();
        setCurrent->run();
        settle();
        queuedClick->run();
        settle();
        EXPECT_EQ(count(codes(), FLDevForward), c.forwards);
        EXPECT_EQ(count(codes(), FLDevClick), c.clicks);
        EXPECT_EQ(FLDglobals().focus, c.refuse ? static_cast<fldbasic*>(qty) : save);
        method = nullptr;
        windows.clear();
        FLDresetGlobals();
    }
}

// The design environment's own windows are not held open while an event is delivered to them: a
// close asked for by a method closes at once.
TEST_F(Fields, DeliveryLeavesADesignEnvironmentWindowFreeToClose)
{
    auto* w = openWindow();
    w->eventProperties = FLDwinMouseEvents;
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    settle();
    static constexpr uint32_t taskTag = REGtag("TTSK");
    int ideTask = 0;
    REGenter(&ideTask, taskTag, 77);
    const LIBservices savedLibrary = LIBserviceTable();
    LIBservices s = savedLibrary;
    s.currentTask = [&] { return static_cast<void*>(&ideTask); };
    s.designWindowTask = [&](void* field) { return field == w ? static_cast<void*>(&ideTask) : nullptr; };
    LIBsetServices(s);
    ASSERT_TRUE(BASEregisterIdeObject(9, str255("Design", STRtagOs), 0, str255(), true));
    ASSERT_TRUE(WNDisIdeWindow(w));
    bool sawFlag = true, closed = false;
    method = [&](evtmessage& m) {
        if (m.code != FLDevMouseDown)
            return;
        sawFlag = w->closeDeferred != 0;
        closed = FLDcloseWindow(w, false, 0);
    };
    f->eventProc(FLDgetHwnd(f), FLDmLeftDown, 1, os::makeLong(5, 5), 0);
    method = nullptr;
    EXPECT_FALSE(sawFlag);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(EVTmainQueue()->hasCommand(FLDcmdDeferredClose));
    BASEfreeIdeTables();
    LIBsetServices(savedLibrary);
    REGleave(&ideTask);
}
