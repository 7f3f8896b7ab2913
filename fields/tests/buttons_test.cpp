// Push buttons, window-class push buttons and radio buttons: the press and the click through the
// display's mouse, the text's mnemonic and lines, the keyboard, the modes and the container roles,
// the height by lines, and radio groups bound to one variable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/keys.h"
#include "core/services.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/attributes.h"
#include "fields/buttons.h"
#include "fields/entry.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "os/clock.h"
#include "platform/gdibutton.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "rows/qlist.h"

namespace {

class Buttons : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 509, 409});
    }
    template <class F>
    F* make(qrect r, const char* text = "", int32_t icon = 0, int32_t style = 1)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = ++numbers;
        rec.rect = r;
        rec.insertAfter = window->lastChild;
        auto* f = new F(&rec, icon, style);
        f->updateFlags |= FLDuClassField;
        f->setDefaults();
        f->createWindow(rec);
        FLDsetText(f, STRtagOs, text, int32_t(std::strlen(text)), false);
        f->measureText();
        return f;
    }
    static void pump() { pumpMessages(); }
    // The mouse over a point of a field's client area, as the device moves it.
    static void moveTo(fldbasic* f, int32_t x, int32_t y)
    {
        qpoint p{x, y};
        WNDmapWindowPoint(FLDgetHwnd(f), 0, &p);
        os::inputMouseMove(os::Point{p.x, p.y});
        pump();
    }
    static void button(bool down)
    {
        os::inputMouseButton(os::button::left, down);
        pump();
    }
    int count(int32_t code) const
    {
        int n = 0;
        for (const fldtest::Seen& s : seen)
            n += s.code == code;
        return n;
    }
    fldtest::RecWindow* window = nullptr;
    int numbers = 0;
};

// ---- push buttons

TEST_F(Buttons, APressClicksOnlyWhenReleasedOverTheButton)
{
    auto* b = make<fldpush>(qrect{20, 20, 119, 49}, "Go");
    moveTo(b, 10, 10);
    button(true);
    EXPECT_TRUE(b->pressed());
    moveTo(b, 300, 10);
    EXPECT_FALSE(b->pressed());  // dragged off: the face pops up
    moveTo(b, 12, 12);
    EXPECT_TRUE(b->pressed());  // and goes down again on the way back
    button(false);
    EXPECT_EQ(count(FLDevClick), 1);
    EXPECT_FALSE(b->pressed());

    seen.clear();
    moveTo(b, 10, 10);
    button(true);
    moveTo(b, 300, 10);
    button(false);
    EXPECT_EQ(count(FLDevClick), 0);
}

TEST_F(Buttons, TheSecondReleaseOfADoubleClickCarriesItsMessage)
{
    auto* b = make<fldpush>(qrect{20, 20, 119, 49}, "Go");
    os::Win w = FLDgetHwnd(b);
    qkey none;
    b->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    b->mouseEvent(w, FLDmLeftUp, none, qpoint{5, 5}, true);
    b->mouseEvent(w, FLDmLeftDouble, none, qpoint{5, 5}, true);
    b->mouseEvent(w, FLDmLeftUp, none, qpoint{5, 5}, true);
    ASSERT_EQ(count(FLDevClick), 2);
    std::vector<int32_t> values;
    for (const fldtest::Seen& s : seen)
        if (s.code == FLDevClick)
            values.push_back(s.ints.count(FLDparLine) ? s.ints.at(FLDparLine) : 0);
    EXPECT_EQ(values, (std::vector<int32_t>{0, 515}));
}

TEST_F(Buttons, TheTextGivesTheMnemonicAndTheLines)
{
    qfnt font = FLDfontOf(nullptr);
    const int32_t line = GDIfontPart(&font, font.style, eGDIfontLineHeight);
    const int32_t one = GDIfontPart(&font, font.style, eGDIfontHeight);
    const int32_t ascent = GDIfontPart(&font, font.style, eGDIfontAscent);
    struct Case {
        const char* text;
        char mnemonic;
        const char* shown;
        int lines;
        int32_t height;
    } cases[] = {
        {"Save &&&Quit", 'Q', "Save &&Quit", 1, one},
        {"&Open", 'O', "&Open", 1, one},
        {"One//Two", 0, "One//Two", 2, line + ascent},
        {"A//B//C", 0, "A//B//C", 3, 2 * line + ascent},
        {"&&&&", 0, "&&", 1, one},
        {"", 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        auto* b = make<fldpush>(qrect{20, 20, 219, 59}, c.text);
        b->measureText();  // again: measuring twice must not fold twice
        EXPECT_EQ(b->mnemonic, uint8_t(c.mnemonic)) << c.text;
        EXPECT_EQ(b->folded, c.shown) << c.text;
        EXPECT_EQ(b->lineCount, c.lines) << c.text;
        EXPECT_EQ(b->textHeight, c.height) << c.text;
        EXPECT_EQ(b->shownText(), c.text);  // the field's own text stays as it was given
        delete b;
    }
}

TEST_F(Buttons, SpaceActivatesOnlyAFocusedButtonAndNotWithAlt)
{
    auto* b = make<fldpush>(qrect{20, 20, 119, 49}, "Go");
    os::Win w = FLDgetHwnd(b);
    qkey space = qkey::qkeyChar(' ', false, false, false);
    qkey altSpace = qkey::qkeyChar(' ', false, true, false);
    b->keyEvent(w, FLDmKeyDown, space, true);
    EXPECT_EQ(count(FLDevClick), 0);
    FLDsetFocusField(b);
    settle();
    b->keyEvent(w, FLDmKeyDown, altSpace, true);
    EXPECT_EQ(count(FLDevClick), 0);
    uint64_t before = os::clockMs();
    EXPECT_TRUE(b->keyEvent(w, FLDmKeyDown, space, true));
    EXPECT_EQ(count(FLDevClick), 1);
    EXPECT_EQ(b->flashes, 1);
    EXPECT_GE(os::clockMs() - before, uint64_t(PUSHflashMs));  // the press showed for 200 ms
    EXPECT_FALSE(b->pressed());
}

TEST_F(Buttons, TheMnemonicTakesTheFocusAndClicks)
{
    auto* other = make<fldpush>(qrect{20, 80, 119, 109}, "Other");
    auto* b = make<fldpush>(qrect{20, 20, 119, 49}, "&Quit");
    FLDsetFocusField(other);
    settle();
    qkey q = qkey::qkeyChar('q', false, false, false);
    EXPECT_TRUE(b->keyEvent(FLDgetHwnd(b), FLDmKeyDown, q, true));
    EXPECT_EQ(FLDglobals().focus, b);
    EXPECT_EQ(count(FLDevClick), 1);
    qkey ctrlQ = qkey::qkeyChar('q', false, false, true);
    b->keyEvent(FLDgetHwnd(b), FLDmKeyDown, ctrlQ, true);
    EXPECT_EQ(count(FLDevClick), 1);
}

TEST_F(Buttons, AClickThatDeletesTheButtonEndsItsHandling)
{
    auto* b = make<fldpush>(qrect{20, 20, 119, 49}, "Close");
    method = [&](evtmessage& m) {
        if (m.code == FLDevClick)
            delete b;
    };
    os::Win w = FLDgetHwnd(b);
    qkey none;
    b->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    b->mouseEvent(w, FLDmLeftUp, none, qpoint{5, 5}, true);
    EXPECT_EQ(count(FLDevClick), 1);
    EXPECT_EQ(window->firstChild, nullptr);
}

// ---- window-class push buttons

TEST_F(Buttons, ACommandButtonsPassedClickBecomesItsCommand)
{
    auto* b = make<fldwinpush>(qrect{20, 20, 119, 49}, "Print");
    b->setMode(7);
    fldevent e(FLDevClickDone, b, nullptr, nullptr, 0, false, 0, nullptr);
    qevent* out = nullptr;
    b->sendEventToOwner(e, out);
    EXPECT_EQ(e.code, FLDevClickCommand);
    EXPECT_EQ(e.detail, 5006);

    // Through the mouse: the methods see the click, then (the focus moved on the way) the command
    // it became, once.
    os::Win w = FLDgetHwnd(b);
    qkey none;
    b->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    b->mouseEvent(w, FLDmLeftUp, none, qpoint{5, 5}, true);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().code, FLDevClick);
    EXPECT_EQ(seen.back().code, FLDevCommand);
    EXPECT_EQ(count(FLDevCommand), 1);
    EXPECT_EQ(seen.back().ints[8], 5006 + 11000);
}

// A click whose handler kept it waiting ends, once the handler is done, with the click-done
// that the event manager sends at once: the button's command.
TEST_F(Buttons, TheClickDoneSentAtOnceBecomesTheButtonsCommand)
{
    SVCservices saved = SVCserviceTable();
    FLDprovideServices();
    auto* b = make<fldwinpush>(qrect{20, 20, 119, 49}, "Print");
    b->setMode(7);
    SVCserviceTable().events.fieldEventNow(FLDevClickDone, b);
    pump();
    auto command = std::find_if(seen.begin(), seen.end(), [](const fldtest::Seen& e) { return e.code == FLDevCommand; });
    ASSERT_NE(command, seen.end());
    EXPECT_EQ(count(FLDevCommand), 1);
    EXPECT_EQ(command->ints[8], 5006 + 11000);
    SVCserviceTable().events.fieldEventNow(FLDevClickDone, nullptr);  // no field and no focus: nothing
    pump();
    EXPECT_EQ(count(FLDevCommand), 1);
    SVCsetServices(std::move(saved));
}

TEST_F(Buttons, OkAndCancelButtonsEndTheirClickAsOkAndCancel)
{
    auto* ok = make<fldwinpush>(qrect{20, 20, 119, 49}, "OK");
    auto* cancel = make<fldwinpush>(qrect{20, 60, 119, 89}, "Cancel");
    ok->mode = PUSHmodeOk;
    cancel->mode = PUSHmodeCancel;
    ok->applyEntryState(1, false);
    cancel->applyEntryState(1, false);
    for (auto [b, code] : {std::pair{ok, FLDevOk}, std::pair{cancel, FLDevCancel}}) {
        fldevent e(FLDevClickDone, b, nullptr, nullptr, 0, false, 0, nullptr);
        qevent* out = nullptr;
        b->sendEventToOwner(e, out);
        EXPECT_EQ(e.code, code);
    }
}

TEST_F(Buttons, TheFirstEnabledOkButtonIsTheDefaultAndHidingItDropsTheRole)
{
    auto* first = make<fldwinpush>(qrect{20, 20, 119, 49}, "OK");
    auto* second = make<fldwinpush>(qrect{20, 60, 119, 89}, "Also OK");
    first->mode = second->mode = PUSHmodeOk;
    first->applyEntryState(1, false);
    second->applyEntryState(1, false);
    EXPECT_EQ(window->defaultButton, first);
    EXPECT_TRUE(first->defaultFrame());
    EXPECT_FALSE(second->defaultFrame());

    first->settingFlags |= FLDtOwnHidden;
    first->applyEntryState(1, false);
    EXPECT_EQ(window->defaultButton, nullptr);
    first->settingFlags &= uint8_t(~FLDtOwnHidden);
    first->applyEntryState(1, false);
    EXPECT_EQ(window->defaultButton, first);

    // Not entering data: an OK button is disabled and gives the role up.
    first->applyEntryState(0, false);
    EXPECT_TRUE(FLDisDisabled(first));
    EXPECT_EQ(window->defaultButton, nullptr);
}

TEST_F(Buttons, EnablingFollowsTheDataEntryStateAndTheEntryFlags)
{
    auto* b = make<fldwinpush>(qrect{20, 20, 119, 49}, "Go");
    struct Case {
        uint8_t flags;
        int32_t state;
        bool second;
        bool disabled;
    } cases[] = {
        {fldwinpush::activeWhenIdle, 0, false, false},
        {fldwinpush::activeWhenIdle, 1, false, true},
        {fldwinpush::activeWhenEntering, 1, false, false},
        {fldwinpush::activeWhenEntering, 0, false, true},
        {fldwinpush::activeWhenIdle | fldwinpush::activeWhenEntering, 2, false, true},
        {fldwinpush::activeWhenIdle | fldwinpush::needsEntryFlag, 0, false, true},
        {fldwinpush::activeWhenIdle | fldwinpush::needsEntryFlag, 0, true, false},
    };
    for (const Case& c : cases) {
        b->entryFlags = c.flags;
        b->applyEntryState(c.state, c.second);
        EXPECT_EQ(FLDisDisabled(b), c.disabled) << int(c.flags) << " in state " << c.state;
    }
}

TEST_F(Buttons, ThePickerModesKeepTheirValuesInRange)
{
    auto* b = make<fldwinpush>(qrect{20, 20, 119, 49}, "");
    fldval v, result;
    struct Case {
        int32_t mode, before, after;
    } cases[] = {{PUSHmodeLinePicker, 0, 1}, {PUSHmodeLinePicker, 17, 1}, {PUSHmodeLinePicker, 16, 16},
                 {PUSHmodePatternPicker, 16, 0}, {PUSHmodePatternPicker, 15, 15}, {PUSHmodeColourPicker, 99, 99}};
    for (const Case& c : cases) {
        b->pickerValue = c.before;
        v.setLong(c.mode);
        ASSERT_TRUE(FLDattribute(b, 460, FLDopAssign, &v, result));
        EXPECT_EQ(b->mode, c.mode);
        EXPECT_TRUE(b->isPicker());
        EXPECT_EQ(b->pickerValue, c.after) << c.mode << " from " << c.before;
    }
    // A picker never takes the default role.
    b->mode = PUSHmodeOk;
    EXPECT_FALSE(b->isPicker());
}

TEST_F(Buttons, HeightByLinesMakesRoomForTheTallerOfTextAndIcon)
{
    qfnt font = FLDfontOf(nullptr);
    const int32_t line = GDIfontPart(&font, font.style, eGDIfontLineHeight);
    qrect probe{0, 0, 99, 99};
    GDIinsetButtonRect(&probe, 1);
    const int32_t insets = 100 - (probe.bottom - probe.top + 1);
    constexpr int32_t icon32 = 0x10000000 | 1601;  // size kind 1: 32 pixels
    struct Case {
        int32_t icon;
        uint32_t justification;
        int32_t value;
        int32_t height;
    } cases[] = {
        {icon32, 0, -1, 32 + insets},              // left-justified: the icon is taller
        {icon32, 2, -1, line + 32 + 4 + insets},   // centred: the text goes under the icon
        {0, 0, -2, 2 * line + insets},
        {0, 0, 30, 30},
        {0, 0, 2, FLDsmallestSize},
    };
    for (const Case& c : cases) {
        auto* b = make<fldwinpush>(qrect{20, 20, 119, 49}, "Go", c.icon);
        b->textSpec.property = c.justification;
        fldval v, result;
        v.setLong(c.value);
        ASSERT_TRUE(FLDattribute(b, FLDpropHeight, FLDopAssign, &v, result));
        qrect r;
        FLDgetRectInParent(b, r);
        EXPECT_EQ(r.bottom - r.top + 1, c.height) << c.value << " icon " << c.icon;
        delete b;
    }
}

// ---- radio buttons

class Radios : public Buttons {
protected:
    void SetUp() override
    {
        Buttons::SetUp();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
    }
    fldwinradio* radio(int top, const FVALREF& ref)
    {
        auto* r = make<fldwinradio>(qrect{20, top, 119, top + 19}, "choice");
        r->setDataRef(ref);
        return r;
    }
    static int32_t valueOf(const FVALREF& ref) { return fldtest::valueOf(ref); }
    static void setValue(const FVALREF& ref, int32_t n) { fldtest::setValue(ref, n); }
    void click(fldbasic* f)
    {
        qkey none;
        f->mouseEvent(FLDgetHwnd(f), FLDmLeftDown, none, qpoint{5, 5}, true);
        f->mouseEvent(FLDgetHwnd(f), FLDmLeftUp, none, qpoint{5, 5}, true);
    }
    FVALREF choice{REFkindHash, 1}, other{REFkindHash, 2};
};

TEST_F(Radios, SiblingsBoundToOneVariableFormAGroupThatSetsIt)
{
    setValue(choice, 0);
    fldwinradio* a = radio(20, choice);
    fldwinradio* b = radio(40, choice);
    fldwinradio* c = radio(60, choice);
    fldwinradio* d = radio(80, other);
    EXPECT_TRUE(a->groupStart());
    EXPECT_FALSE(b->groupStart());
    EXPECT_FALSE(c->groupStart());
    EXPECT_TRUE(d->groupStart());  // another variable starts another group
    EXPECT_EQ(c->indexInGroup(), 2);

    click(c);
    EXPECT_EQ(valueOf(choice), 2);
    EXPECT_EQ(count(FLDevClick), 1);
    EXPECT_TRUE(c->isTicked());
    EXPECT_FALSE(a->isTicked());
    EXPECT_EQ(valueOf(other), 0);  // the fourth radio's variable is not touched

    // The checked radio clicked again says nothing.
    click(c);
    EXPECT_EQ(count(FLDevClick), 1);
    EXPECT_EQ(valueOf(choice), 2);

    // The variable set elsewhere and shown again checks the group start.
    setValue(choice, 0);
    for (fldbasic* f : {static_cast<fldbasic*>(a), static_cast<fldbasic*>(b), static_cast<fldbasic*>(c)})
        f->refreshData(true);
    EXPECT_TRUE(a->isTicked());
    EXPECT_FALSE(c->isTicked());
    EXPECT_EQ(a->checkedFieldNumber(), a->number);
}

TEST_F(Radios, AValueThatMatchesNoIndexLeavesAllUnchecked)
{
    fldwinradio* a = radio(20, choice);
    fldwinradio* b = radio(40, choice);
    a->setTicked(true);
    setValue(choice, 5);
    a->refreshData(false);
    b->refreshData(false);
    EXPECT_FALSE(a->isTicked());
    EXPECT_FALSE(b->isTicked());
    EXPECT_EQ(a->checkedFieldNumber(), 0);
}

TEST_F(Radios, ArrowsMoveAlongTheGroupAndWrap)
{
    setValue(choice, 0);
    fldwinradio* a = radio(20, choice);
    fldwinradio* b = radio(40, choice);
    fldwinradio* c = radio(60, choice);
    c->setTicked(true);
    FLDsetFocusField(c);
    settle();
    qkey down = qkey::qkeyVirtual(VCHdown, false, false, false);
    EXPECT_TRUE(c->keyEvent(FLDgetHwnd(c), FLDmKeyDown, down, true));
    EXPECT_EQ(FLDglobals().focus, a);  // the last member wraps to the first
    EXPECT_TRUE(a->isTicked());
    EXPECT_FALSE(c->isTicked());
    EXPECT_EQ(valueOf(choice), 0);

    // A member that cannot take the focus is stepped over.
    FLDsetDisabled(b, true);
    qkey up = qkey::qkeyVirtual(VCHup, false, false, false);
    EXPECT_TRUE(a->keyEvent(FLDgetHwnd(a), FLDmKeyDown, up, true));
    EXPECT_EQ(FLDglobals().focus, c);
    EXPECT_EQ(valueOf(choice), 2);
}

TEST_F(Radios, TabEntersAGroupOnItsCheckedMemberAndLeavesIt)
{
    auto* before = make<fldpush>(qrect{200, 20, 299, 49}, "Before");
    fldwinradio* a = radio(20, choice);
    fldwinradio* b = radio(40, choice);
    auto* after = make<fldpush>(qrect{200, 60, 299, 89}, "After");
    b->setTicked(true);
    bool stop = false;
    EXPECT_EQ(FLDfindNextFocusable(before, false, true, stop), b);
    EXPECT_EQ(FLDfindNextFocusable(b, false, true, stop), after);
    (void)a;
}

}  // namespace

namespace {

TEST_F(Buttons, AnActivationRequestClicksTheButtonOnce)
{
    auto* b = make<fldwinpush>(qrect{20, 20, 119, 49}, "Go");
    EVdeliverFieldEvent(new fldevent(PUSHevActivate, b, nullptr, nullptr, FLDgetHwnd(b), true, 0, nullptr), nullptr);
    runQueue();
    EXPECT_EQ(count(FLDevClick), 1);
    EXPECT_EQ(b->flashes, 1);
}

}  // namespace

namespace {

// Texts of window-class buttons with calculations in square brackets.
class ButtonTexts : public Radios {
protected:
    static void setText(const FVALREF& ref, const char* text)
    {
        fldval v;
        v.setCharData(STRtagOs, text, int32_t(std::strlen(text)), 0);
        DMputFieldVal(ref, v);
    }
    static std::string shown(fldbasic* f)
    {
        str255 t;
        FLDgetText(f, t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    }
    static std::string property(fldbasic* f)
    {
        fldval r;
        EXPECT_TRUE(FLDattribute(f, 444, FLDopGet, nullptr, r));
        str255 t;
        r.getChar(t);
        t.convertCharset(STRtagOs);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    }
    FVALREF name{REFkindHash, 64};  // #S1
};

TEST_F(ButtonTexts, AButtonShowsItsTextsCalculationsEvaluatedWhenShown)
{
    setText(name, "Ann");
    fldbasic* buttons[] = {make<fldwinpush>(qrect{20, 20, 119, 49}), radio(60, choice)};
    for (fldbasic* b : buttons) {
        setText(name, "Ann");
        ASSERT_TRUE(PUSHsetTextCalc(b, RECREF{}, "Hello [#S1], [2+3]"));
        EXPECT_EQ(shown(b), "Hello Ann, 5");
        EXPECT_EQ(property(b), "Hello [#S1], [2+3]");  // the text reads back as written
        // Shown again, the text follows the variable.
        setText(name, "Bob");
        b->refreshData(true);
        EXPECT_EQ(shown(b), "Hello Bob, 5");
        setText(name, "Cy");
        b->invalidateRect(nullptr);
        pump();
        EXPECT_EQ(shown(b), "Hello Cy, 5") << "the paint evaluates it";
    }
}

// The text is read as a text with calculations in square brackets (value kind 0), not as one
// calculation: the inspector checks and completes it that way.
TEST_F(ButtonTexts, TheTextAnswersTheKindOfATextWithCalculations)
{
    fldbasic* buttons[] = {make<fldwinpush>(qrect{20, 20, 119, 49}, "Go"), radio(60, choice)};
    for (fldbasic* b : buttons) {
        fldval kind;
        kind.setLong(16);
        ASSERT_TRUE(FLDattribute(b, 444, FLDopValueKind, nullptr, kind));
        EXPECT_EQ(kind.getLong(), 0);
    }
}

TEST_F(ButtonTexts, AssigningTheTextTakesOnlyACalculationThatReads)
{
    auto* b = make<fldwinpush>(qrect{20, 20, 119, 49}, "Go");
    EXPECT_EQ(property(b), "Go");  // without a calculation: the field's text
    fldval v, r;
    v.setCharData(STRtagOs, "Sum [1+1]", 9, 0);
    ASSERT_TRUE(FLDattribute(b, 444, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    EXPECT_EQ(shown(b), "Sum 2");
    v.setCharData(STRtagOs, "Bad [1+", 7, 0);
    ASSERT_TRUE(FLDattribute(b, 444, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbNo);
    EXPECT_EQ(property(b), "Sum [1+1]");
    EXPECT_EQ(shown(b), "Sum 2");
    // The mnemonic and lines come from the value.
    v.setCharData(STRtagOs, "&['Sa']ve", 9, 0);
    ASSERT_TRUE(FLDattribute(b, 444, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    EXPECT_EQ(shown(b), "&Save");
    EXPECT_EQ(b->mnemonic, 'S');
    // A text that does not read as a calculation when the class gives it shows as it stands.
    auto* plain = make<fldwinpush>(qrect{20, 60, 119, 89});
    EXPECT_FALSE(PUSHsetTextCalc(plain, RECREF{}, "Odd [1+"));
    EXPECT_EQ(property(plain), "Odd [1+");
}

}  // namespace

namespace {

TEST_F(Buttons, TheIconAndTheSecondStylePropertyReadAndSet)
{
    auto* push = make<fldwinpush>(qrect{20, 20, 119, 49}, "Go");
    auto* radio = make<fldwinradio>(qrect{20, 60, 119, 79}, "One");
    auto* picker = make<fldwinpush>(qrect{20, 90, 119, 119}, "");
    picker->setMode(PUSHmodeColourPicker);
    fldval v, r;
    auto assign = [&](fldbasic* f, int id, int32_t n) {
        v.setLong(n);
        EXPECT_TRUE(FLDattribute(f, id, FLDopAssign, &v, r)) << id;
        return r.getBool() == fvbYes;
    };
    auto read = [&](fldbasic* f, int id) {
        EXPECT_TRUE(FLDattribute(f, id, FLDopGet, nullptr, r)) << id;
        return r.getLong();
    };
    EXPECT_EQ(read(radio, PUSHpropIcon), RADIOdefaultIcon);  // none given: the default
    EXPECT_TRUE(assign(push, PUSHpropIcon, 1234));
    EXPECT_EQ(read(push, PUSHpropIcon), 1234);
    EXPECT_TRUE(assign(radio, PUSHpropIcon, 0x10000000));  // no number: the default again
    EXPECT_EQ(read(radio, PUSHpropIcon), RADIOdefaultIcon);
    EXPECT_FALSE(assign(picker, PUSHpropIcon, 1234));  // a picker shows its sample there
    EXPECT_EQ(picker->iconId, 0);

    // 538 is the face style as 494 is: a style given as 2 reads back as 1 with the colour flag.
    EXPECT_TRUE(assign(push, PUSHpropStyle, 2));
    EXPECT_EQ(push->style, PUSHstyleSystem);
    EXPECT_EQ(push->colourFlag, 1);
    EXPECT_EQ(read(push, PUSHpropStyle), read(push, 494));
}

TEST_F(Buttons, TheStylesOfferedLeaveOutTheTwoThatReadBackAsTheSystemFace)
{
    auto* push = make<fldwinpush>(qrect{20, 20, 119, 49}, "Go");
    fldval list;
    ASSERT_TRUE(FLDattribute(push, PUSHpropStyle, FLDopValueList, nullptr, list));
    qlist* rows = list.getList(false, false, false);
    ASSERT_NE(rows, nullptr);
    std::vector<int> offered;
    for (int32_t r = 1; r <= rows->rowCount(); ++r) {
        fldval* k = rows->getColValRef(r, 2, false);
        ASSERT_NE(k, nullptr);
        bool ok = false;
        offered.push_back(k->getConst(PUSHfirstStyleConstant, PUSHlastStyleConstant, ok));
        EXPECT_TRUE(ok);
        // Each offered style, assigned, reads back as itself.
        fldval r2;
        EXPECT_TRUE(FLDattribute(push, PUSHpropStyle, FLDopAssign, k, r2));
        fldval back;
        FLDattribute(push, PUSHpropStyle, FLDopGet, nullptr, back);
        EXPECT_EQ(back.getConst(PUSHfirstStyleConstant, PUSHlastStyleConstant, ok), offered.back());
    }
    const int first = PUSHfirstStyleConstant;
    EXPECT_EQ(offered, (std::vector<int>{first, first + 1, first + 4, first + 5, first + 6, first + 7, first + 8}));
}

}  // namespace

namespace {

TEST_F(Buttons, APickerOpensAtItsBottomLeftAndAChosenValueIsItsClick)
{
    auto* picker = make<fldwinpush>(qrect{20, 90, 119, 119}, "");
    picker->setMode(PUSHmodePatternPicker);
    picker->pickerValue = 3;
    FLDservices saved = FLDserviceTable(), s = saved;
    struct Asked {
        int32_t mode = -1, x = 0, y = 0, value = 0;
    } asked;
    int32_t answer = -1;  // -1: the user leaves the picker
    s.pickValue = [&](fldbasic* button, int32_t mode, int32_t x, int32_t y, int32_t value, bool) {
        asked = Asked{mode, x, y, value};
        if (answer >= 0)
            static_cast<fldwinpush*>(button)->pickerChosen(answer);
        return true;
    };
    FLDsetServices(s);
    picker->openPicker(false);
    EXPECT_EQ(asked.mode, PUSHmodePatternPicker);
    EXPECT_EQ(asked.value, 3);
    qpoint corner{0, 30};  // the button's left edge, below its bottom
    WNDmapWindowPoint(FLDgetHwnd(picker), 0, &corner);
    EXPECT_EQ(asked.x, corner.x);
    EXPECT_EQ(asked.y, corner.y);
    EXPECT_EQ(picker->pickerValue, 3);
    EXPECT_EQ(count(FLDevClick), 0);
    answer = 15;
    picker->openPicker(false);
    EXPECT_EQ(picker->pickerValue, 15);
    EXPECT_EQ(count(FLDevClick), 1);
    // A button that is no picker opens none.
    picker->setMode(PUSHmodePlain);
    asked.mode = -1;
    picker->openPicker(false);
    EXPECT_EQ(asked.mode, -1);
    FLDsetServices(saved);
}

TEST_F(Buttons, AColourPickerShowsItsColourInItsSample)
{
    auto* picker = make<fldwinpush>(qrect{20, 90, 119, 119}, "");
    picker->setMode(PUSHmodeColourPicker);
    picker->pickerValue = 0x0000FF;  // red
    os::Win win = FLDgetHwnd(picker);
    os::Dc* dc = WNDstartDraw(win);
    qrect all{0, 0, 99, 29};
    GDIsetTextColor(dc, 0xFFFFFF);
    GDIfillRect(dc, &all, GDIgetStockBrush(4));
    GDIsetTextColor(dc, 0x00FF00);
    qrect r = all;
    FLDtextSpec spec = picker->textSpec;
    picker->drawIcon(dc, r, false, spec);
    // The middle of the 16 by 16 sample centred in the box, and the text colour kept for the text.
    EXPECT_EQ(GDIgetPixel(dc, 49, 14) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(GDIgetTextColor(dc) & 0xFFFFFF, 0x00FF00u);
    WNDendDraw(win, dc);
}

}  // namespace

namespace {

// The face's colours and pattern as the face draws them, and the background of a face-less
// button; each assignable only where the face shows it.
TEST_F(Buttons, TheFaceColoursAndBackgroundFollowTheStyle)
{
    auto* b = make<fldpush>(qrect{20, 20, 119, 49}, "Go");
    fldval v, r;
    auto get = [&](int id) -> fldval& {
        EXPECT_TRUE(FLDattribute(b, id, FLDopGet, nullptr, r)) << id;
        return r;
    };
    auto canAssign = [&](int id) {
        EXPECT_TRUE(FLDattribute(b, id, FLDopCanAssign, nullptr, r)) << id;
        return r.getBool() == fvbYes;
    };
    FLDsetColours(b, 3, 0x0000FF, 0x00FF00);
    // Style 2, given as its constant, is style 1 drawn from the back colour with no pattern.
    v.setConst(int16_t(PUSHfirstStyleConstant + 2));
    ASSERT_TRUE(FLDattribute(b, 494, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    bool ok = false;
    EXPECT_EQ(get(494).getConst(PUSHfirstStyleConstant, PUSHlastStyleConstant, ok), PUSHfirstStyleConstant + 1);
    EXPECT_EQ(get(FLDpropTextColour).getLong(), 0x0000FF);
    EXPECT_EQ(get(FLDpropPattern).getLong(), 0);
    v.setConst(int16_t(PUSHfirstStyleConstant + 1));
    ASSERT_TRUE(FLDattribute(b, 494, FLDopAssign, &v, r));
    EXPECT_EQ(get(FLDpropTextColour).getLong(), 0x00FF00);
    EXPECT_EQ(get(FLDpropPattern).getLong(), 3);

    struct Case {
        int32_t style, background;
        bool face, line, backgroundToo;
    } cases[] = {
        {PUSHstyleSystem, 0, false, false, false},
        {PUSHstyleOwnColours, 0, true, true, false},
        {PUSHstyleNone, 0, true, false, true},
        {PUSHstyleNone, PUSHparentBackground, false, false, true},
    };
    for (const Case& c : cases) {
        b->style = c.style;
        b->pushBackground = c.background;
        EXPECT_EQ(canAssign(FLDpropTextColour), c.face) << c.style;
        EXPECT_EQ(canAssign(FLDpropBackColour), c.face) << c.style;
        EXPECT_EQ(canAssign(FLDpropPattern), c.face) << c.style;
        EXPECT_EQ(canAssign(FLDpropLineColour), c.line) << c.style;
        EXPECT_EQ(canAssign(PUSHpropBackground), c.backgroundToo) << c.style;
    }
    // The default colour stays as given: the face resolves it.
    b->style = PUSHstyleOwnColours;
    v.setLong(int32_t(FLDcolourDefault));
    ASSERT_TRUE(FLDattribute(b, FLDpropTextColour, FLDopAssign, &v, r));
    EXPECT_EQ(b->foreground, FLDcolourDefault);

    // A face-less button starts on its parent's background (transparent); it takes a background
    // by constant, 1378 being the parent's.
    auto* faceless = make<fldpush>(qrect{20, 60, 119, 89}, "None", 0, PUSHstyleNone);
    EXPECT_EQ(faceless->pushBackground, PUSHparentBackground);
    EXPECT_TRUE(faceless->windowFlags & FLDwTransparent);
    b->style = PUSHstyleNone;
    v.setConst(int16_t(PUSHfirstBackgroundConstant + 5));
    ASSERT_TRUE(FLDattribute(b, PUSHpropBackground, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    EXPECT_EQ(b->pushBackground, 5);
    EXPECT_EQ(get(PUSHpropBackground).getConst(PUSHfirstBackgroundConstant, PUSHlastBackgroundConstant, ok),
              PUSHfirstBackgroundConstant + 5);
    EXPECT_FALSE(b->windowFlags & FLDwTransparent);
    v.setConst(int16_t(PUSHlastBackgroundConstant));
    ASSERT_TRUE(FLDattribute(b, PUSHpropBackground, FLDopAssign, &v, r));
    EXPECT_EQ(b->pushBackground, PUSHparentBackground);
    EXPECT_TRUE(b->windowFlags & FLDwTransparent);
    // A button with a face has none.
    b->style = PUSHstyleSystem;
    v.setConst(int16_t(PUSHfirstBackgroundConstant + 1));
    ASSERT_TRUE(FLDattribute(b, PUSHpropBackground, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbNo);
}

// With the focus held elsewhere, a mnemonic first asks for the focus; a refused move clicks nothing.
TEST_F(Buttons, AMnemonicWhoseFocusMoveIsRefusedClicksNothing)
{
    auto* other = make<fldpush>(qrect{20, 80, 119, 109}, "Other");
    auto* b = make<fldpush>(qrect{20, 20, 119, 49}, "&Quit");
    ASSERT_TRUE(b->pushFlags & fldpush::takesFocus);
    FLDsetFocusField(other);
    settle();
    method = [&](evtmessage& m) {
        if (m.code == FLDevForward)
            m.result = EVTresultDiscarded;  // the field holding the focus keeps it
    };
    seen.clear();
    qkey q = qkey::qkeyChar('q', false, false, false);
    EXPECT_TRUE(b->keyEvent(FLDgetHwnd(b), FLDmKeyDown, q, true));
    EXPECT_EQ(FLDglobals().focus, other);
    EXPECT_EQ(count(FLDevClick), 0);
    EXPECT_EQ(b->flashes, 0);
}

}  // namespace

namespace {

// A window-class radio's data name moves it between groups; its 494 is the check-symbol look.
TEST_F(Radios, TheDataNameRebindsTheGroupAndTheLookPicksTheCheckIcon)
{
    setValue(choice, 1);
    setValue(other, 0);
    fldwinradio* a = radio(20, choice);
    fldwinradio* b = radio(40, choice);
    fldwinradio* c = radio(60, choice);
    fldval v, r;
    auto name = [&](fldbasic* f) {
        EXPECT_TRUE(FLDattribute(f, PUSHpropDataName, FLDopGet, nullptr, r));
        str255 t;
        r.getChar(t);
        return std::string(t.cstring(STRtagInternal), size_t(t.length()));
    };
    const std::string first = name(a);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(name(b), first);

    // The middle radio bound to the other variable: it starts a group of its own, and so does
    // the one after it, which measured its start against the middle one.
    v.setCharData(STRtagInternal, "#2", 2, 0);
    ASSERT_TRUE(FLDattribute(b, PUSHpropDataName, FLDopAssign, &v, r));
    ASSERT_EQ(r.getBool(), fvbYes);
    EXPECT_TRUE(b->groupStart());
    EXPECT_TRUE(c->groupStart());
    EXPECT_EQ(b->indexInGroup(), 0);
    EXPECT_TRUE(b->isTicked());  // shown at once: the other variable holds 0
    EXPECT_NE(name(b), first);
    // A name that names nothing leaves it bound as it was.
    v.setCharData(STRtagInternal, "no such name", 12, 0);
    ASSERT_TRUE(FLDattribute(b, PUSHpropDataName, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbNo);
    EXPECT_TRUE(b->dataRef.equals(other, false));

    // The look: value 2 is icon 202, 3 is icon 203, any other the default; each reads back.
    struct Look {
        int constant;
        int32_t icon;
    } looks[] = {{1404, RADIOsecondIcon}, {1403, RADIOdefaultIcon}, {1401, 0}, {1410, 0}};
    for (const Look& l : looks) {
        v.setConst(int16_t(l.constant));
        ASSERT_TRUE(FLDattribute(a, 494, FLDopAssign, &v, r));
        EXPECT_EQ(r.getBool(), fvbYes) << l.constant;
        EXPECT_EQ(a->iconId, l.icon) << l.constant;
        ASSERT_TRUE(FLDattribute(a, 494, FLDopGet, nullptr, r));
        bool ok = false;
        const int read = r.getConst(1401, 1420, ok);
        EXPECT_EQ(read == 1404 ? RADIOsecondIcon : read == 1403 ? RADIOdefaultIcon : 0, l.icon) << l.constant;
    }
    v.setConst(1400);  // the system look names no check symbol
    ASSERT_TRUE(FLDattribute(a, 494, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbNo);
}

}  // namespace

namespace {

// The default frame moves to the button the mouse is over and back to the default button when
// the mouse leaves it.
TEST_F(Buttons, AHotButtonTakesTheDefaultFrameAndGivesItBack)
{
    auto* ok = make<fldpush>(qrect{20, 20, 119, 49}, "OK");
    auto* other = make<fldpush>(qrect{20, 80, 119, 109}, "Other");
    window->setSpecialButton(ok, FLDbuttonDefault);
    ASSERT_TRUE(ok->defaultFrame());
    other->becomeHot();
    EXPECT_EQ(FLDglobals().focusButton, other);
    EXPECT_TRUE(other->defaultFrame());
    EXPECT_FALSE(ok->defaultFrame());
    EXPECT_FALSE(other->pushState & PUSHhotRedraw);
    other->loseHot();
    EXPECT_EQ(FLDglobals().focusButton, ok);
    EXPECT_TRUE(ok->defaultFrame());
    EXPECT_FALSE(other->defaultFrame());
}

}  // namespace

namespace {

// A dialog's push button holding the container's default or cancel role ends a click the methods
// let pass as OK or cancel; a plain one passes it on unchanged.
TEST_F(Buttons, ADialogButtonsRoleEndsItsPassedClick)
{
    auto* ok = make<fldpush>(qrect{20, 20, 119, 49}, "OK");
    auto* cancel = make<fldpush>(qrect{20, 60, 119, 89}, "Cancel");
    auto* plain = make<fldpush>(qrect{20, 100, 119, 129}, "Other");
    window->setSpecialButton(ok, FLDbuttonDefault);
    window->setSpecialButton(cancel, FLDbuttonCancel);
    for (auto [b, code] : {std::pair{ok, FLDevOk}, std::pair{cancel, FLDevCancel}, std::pair{plain, FLDevClickDone}}) {
        fldevent e(FLDevClickDone, b, nullptr, nullptr, 0, false, 0, nullptr);
        qevent* out = nullptr;
        b->sendEventToOwner(e, out);
        EXPECT_EQ(e.code, code) << b->shownText();
    }
    // A disabled default button ends nothing.
    FLDsetDisabled(ok, true);
    fldevent e(FLDevClickDone, ok, nullptr, nullptr, 0, false, 0, nullptr);
    qevent* out = nullptr;
    ok->sendEventToOwner(e, out);
    EXPECT_EQ(e.code, FLDevClickDone);
}

// A mode changed while the window is open moves the role at once.
TEST_F(Buttons, AModeSetWhileOpenTakesAndGivesUpTheRole)
{
    auto* b = make<fldwinpush>(qrect{20, 20, 119, 49}, "Go");
    fldval v, r;
    auto mode = [&](int constant) {
        v.setConst(int16_t(constant));
        EXPECT_TRUE(FLDattribute(b, PUSHpropMode, FLDopAssign, &v, r));
        return r.getBool() == fvbYes;
    };
    EXPECT_TRUE(mode(PUSHfirstModeConstant + PUSHmodeOk));
    EXPECT_EQ(window->defaultButton, b);
    EXPECT_TRUE(mode(PUSHfirstModeConstant + PUSHmodeCancel));
    EXPECT_EQ(window->defaultButton, nullptr);
    EXPECT_EQ(window->cancelButton, b);
    EXPECT_TRUE(mode(PUSHfirstModeConstant + 7));
    EXPECT_EQ(window->cancelButton, nullptr);
    EXPECT_EQ(b->mode, 7);
    v.setConst(int16_t(PUSHfirstStyleConstant));  // not a mode
    ASSERT_TRUE(FLDattribute(b, PUSHpropMode, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbNo);
    EXPECT_EQ(b->mode, 7);
}

// Radio keys: Space flashes and checks an unchecked radio and does nothing on a checked one; the
// mnemonic takes the focus and checks it. Property 500 checks a radio and unchecks its group.
TEST_F(Radios, SpaceAndTheMnemonicCheckAndTheValuePropertyChecksOne)
{
    setValue(choice, 0);
    fldwinradio* a = radio(20, choice);
    fldwinradio* b = radio(40, choice);
    FLDsetText(b, STRtagOs, "&Blue", 5, false);
    b->measureText();
    a->setTicked(true);
    FLDsetFocusField(a);
    settle();
    seen.clear();
    qkey space = qkey::qkeyChar(' ', false, false, false);
    EXPECT_TRUE(a->keyEvent(FLDgetHwnd(a), FLDmKeyDown, space, true));
    EXPECT_EQ(count(FLDevClick), 0);  // checked already
    EXPECT_EQ(a->flashes, 0);
    qkey letter = qkey::qkeyChar('b', false, false, false);
    EXPECT_TRUE(b->keyEvent(FLDgetHwnd(b), FLDmKeyDown, letter, true));
    EXPECT_EQ(FLDglobals().focus, b);
    EXPECT_TRUE(b->isTicked());
    EXPECT_FALSE(a->isTicked());
    EXPECT_EQ(valueOf(choice), 1);
    FLDsetFocusField(a);
    settle();
    EXPECT_TRUE(a->keyEvent(FLDgetHwnd(a), FLDmKeyDown, space, true));
    EXPECT_EQ(a->flashes, 1);
    EXPECT_TRUE(a->isTicked());
    EXPECT_EQ(valueOf(choice), 0);

    fldval v, r;
    v.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(b, 500, FLDopAssign, &v, r));
    EXPECT_TRUE(b->isTicked());
    EXPECT_FALSE(a->isTicked());
    ASSERT_TRUE(FLDattribute(a, 500, FLDopGet, nullptr, r));
    EXPECT_EQ(r.getBool(), fvbNo);
}

// A window-class radio is enabled only while its window enters data (state 0 disables it), and
// never while a field up its chain is disabled or hidden.
TEST_F(Radios, EnablingFollowsTheEntryStateAndTheChain)
{
    fldwinradio* a = radio(20, choice);
    struct Case {
        int32_t state;
        bool ownDisabled, disabled;
    } cases[] = {{0, false, true}, {1, false, false}, {2, false, false}, {1, true, true}};
    for (const Case& c : cases) {
        a->settingFlags = uint8_t(c.ownDisabled ? a->settingFlags | FLDtOwnDisabled : a->settingFlags & ~FLDtOwnDisabled);
        a->applyEntryState(c.state, false);
        EXPECT_EQ(FLDisDisabled(a), c.disabled) << c.state << " " << c.ownDisabled;
    }
    a->settingFlags |= FLDtOwnHidden;
    a->applyEntryState(1, false);
    EXPECT_FALSE(FLDisShown(a, false));
}

}  // namespace

namespace {

// The entry flags and the grey look as properties: each reads back, and a change applies the
// window's entry state at once.
TEST_F(Buttons, TheEntryFlagPropertiesApplyTheEntryStateWhenTheyChange)
{
    auto* b = make<fldwinpush>(qrect{20, 20, 119, 49}, "Go");
    b->entryFlags = 0;
    b->applyEntryState(0, false);
    ASSERT_TRUE(FLDisDisabled(b));  // not entering data, and not active then
    fldval v, r;
    auto set = [&](int id, bool on) {
        v.setBool(on ? fvbYes : fvbNo, 0);
        EXPECT_TRUE(FLDattribute(b, id, FLDopAssign, &v, r)) << id;
        EXPECT_TRUE(FLDattribute(b, id, FLDopGet, nullptr, r)) << id;
        return r.getBool() == fvbYes;
    };
    EXPECT_TRUE(set(PUSHpropActiveIdle, true));
    EXPECT_EQ(b->entryFlags, fldwinpush::activeWhenIdle);
    EXPECT_FALSE(FLDisDisabled(b));  // the window is not entering data: active now
    EXPECT_TRUE(set(PUSHpropNeedsEntry, true));
    EXPECT_TRUE(FLDisDisabled(b));   // the window's second entry flag is clear
    EXPECT_FALSE(set(PUSHpropNeedsEntry, false));
    EXPECT_TRUE(set(PUSHpropActiveEntering, true));
    EXPECT_EQ(b->entryFlags, fldwinpush::activeWhenIdle | fldwinpush::activeWhenEntering);
    EXPECT_TRUE(set(PUSHpropNoGrey, true));
    EXPECT_FALSE(b->pushFlags & fldpush::greyWhenDisabled);
    EXPECT_FALSE(set(PUSHpropNoGrey, false));
    EXPECT_TRUE(b->pushFlags & fldpush::greyWhenDisabled);
}


// Any field's tooltip: its text with the calculations evaluated when the tip is asked for, over the
// whole of its window; none in design mode, none when it comes out empty.
TEST_F(ButtonTexts, AFieldsTooltipIsItsTextEvaluatedWhenAskedOverItsWholeWindow)
{
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.number = ++numbers;
    rec.rect = qrect{20, 200, 169, 223};
    rec.insertAfter = window->lastChild;
    auto* entry = new flded(&rec);
    entry->updateFlags |= FLDuClassField;
    entry->setDefaults();
    entry->createWindow(rec);
    fldbasic* fields[] = {entry, make<fldwinpush>(qrect{20, 20, 119, 49}, "Go"), radio(60, choice),
                          make<fldcheck>(qrect{20, 100, 119, 119}, "Tick")};
    auto ask = [](fldbasic* f, int32_t x, int32_t y) {
        FLDtipRequest r;
        r.x = x;
        r.y = y;
        f->eventProc(FLDgetHwnd(f), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&r), 0);
        return r;
    };
    for (fldbasic* f : fields) {
        SCOPED_TRACE(f->number);
        EXPECT_FALSE(ask(f, 5, 5).ready) << "no tooltip: no tip";
        setText(name, "Ann");
        ASSERT_TRUE(FLDsetTooltipCalc(f, RECREF{}, "Paid by [#S1], [2+3] days"));
        FLDtipRequest r = ask(f, 5, 5);
        ASSERT_TRUE(r.ready);
        EXPECT_EQ(r.text, "Paid by Ann, 5 days");
        qrect client;
        WNDgetClientRect(FLDgetHwnd(f), &client);
        EXPECT_EQ(r.left, client.left);
        EXPECT_EQ(r.top, client.top);
        EXPECT_EQ(r.right, client.right);
        EXPECT_EQ(r.bottom, client.bottom);
        // Asked again, the tip follows the variable.
        setText(name, "Bob");
        EXPECT_EQ(ask(f, 6, 5).text, "Paid by Bob, 5 days");
        // A tip whose text comes out empty gives none.
        setText(name, "");
        ASSERT_TRUE(FLDsetTooltipCalc(f, RECREF{}, "[#S1]"));
        EXPECT_FALSE(ask(f, 5, 5).ready);
        // A text that does not read is shown as it stands.
        EXPECT_FALSE(FLDsetTooltipCalc(f, RECREF{}, "Odd [1+"));
        EXPECT_EQ(ask(f, 5, 5).text, "Odd [1+");
        // Design mode shows no tips.
        f->stateFlags |= FLDsDesign;
        EXPECT_FALSE(ask(f, 5, 5).ready);
        f->stateFlags &= uint8_t(~FLDsDesign);
        // An empty text takes the tip away.
        ASSERT_TRUE(FLDsetTooltipCalc(f, RECREF{}, ""));
        EXPECT_FALSE(ask(f, 5, 5).ready);
        // The property reads the text as written; a text that does not read is refused and the
        // tip stays.
        fldval v, got;
        v.setCharData(STRtagOs, "Sum [1+1]", 9, 0);
        ASSERT_TRUE(FLDattribute(f, FLDpropTooltip, FLDopAssign, &v, got));
        EXPECT_EQ(got.getBool(), fvbYes);
        EXPECT_EQ(ask(f, 5, 5).text, "Sum 2");
        v.setCharData(STRtagOs, "Bad [1+", 7, 0);
        ASSERT_TRUE(FLDattribute(f, FLDpropTooltip, FLDopAssign, &v, got));
        EXPECT_EQ(got.getBool(), fvbNo);
        ASSERT_TRUE(FLDattribute(f, FLDpropTooltip, FLDopGet, nullptr, got));
        str255 t;
        got.getChar(t);
        t.convertCharset(STRtagOs);
        EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "Sum [1+1]");
        EXPECT_EQ(ask(f, 5, 5).text, "Sum 2");
    }
}

}  // namespace

namespace {

// A disabled button's text in the plain look is grey over a light copy one pixel right and down;
// an enabled one's is drawn once. Two lines keep their mnemonic on the line that holds it.
TEST_F(Buttons, ADisabledButtonsTextIsEmbossedInThePlainLook)
{
    auto* b = make<fldpush>(qrect{20, 20, 219, 69}, "&Print//Later");
    ASSERT_EQ(b->lineCount, 2);
    os::Win win = FLDgetHwnd(b);
    os::Dc* dc = WNDstartDraw(win);
    const qrect all{0, 0, 199, 49};
    const uint32_t light = GDIgetRealColor(0x80000036) & 0xFFFFFF, grey = GDIgetRealColor(0x80000011) & 0xFFFFFF;
    ASSERT_NE(light, grey);
    auto countOf = [&](uint32_t colour) {
        int n = 0;
        for (int32_t y = all.top; y <= all.bottom; ++y)
            for (int32_t x = all.left; x <= all.right; ++x)
                n += (GDIgetPixel(dc, x, y) & 0xFFFFFF) == colour;
        return n;
    };
    for (bool embossed : {false, true}) {
        GDIfillColour(*dc, os::Rect{0, 0, 200, 50}, 0);
        b->drawTextLines(dc, all, 2, 0x80000011, embossed);
        EXPECT_GT(countOf(grey), 20) << embossed;
        if (embossed)
            EXPECT_GT(countOf(light), 10);
        else
            EXPECT_EQ(countOf(light), 0);
    }
    WNDendDraw(win, dc);
}

}  // namespace
