// The entry field: typing through the display's lowest input level (keys and characters as a
// person types them), the limits of an insertion, undo steps, caret movement, the clipboard, a
// password field that never hands its text out, and the value written back into its data name.
#include <gtest/gtest.h>

#include <cstring>

#include "core/clipboard.h"
#include "core/command.h"
#include "core/dde.h"
#include "os/clipboard.h"
#include "datafile/dmforwards.h"
#include "exec/tests/support.h"
#include "core/services.h"
#include "core/ticks.h"
#include "exec/clipcommands.h"
#include "exec/errnums.h"
#include "fields/attributes.h"
#include "fields/drag.h"
#include "fields/entry.h"
#include "fields/masked.h"
#include "fields/tests/fixture.h"
#include "os/clock.h"
#include "os/caret.h"
#include "os/input.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "values/displayformat.h"

namespace {

// Builds a real window with entry fields in it and drives them through simulated input. Keys go in
// at the os::input level, pump() carries them through the message and event queues to the focus
// field, and the test then reads the field's public state. Beeps are counted instead of sounded,
// and time stands still unless a test moves nowMs.
class Entry : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        FLDprovideServices();  // key events of window objects reach the focus field
        // The whole table is copied, one entry is changed and the copy is set back, so the
        // services provided just before stay in place.
        SVCservices core = SVCserviceTable();
        core.shell.beep = [this] { ++beeps; };
        SVCsetServices(core);
        // With the clock held at nowMs, a slow machine cannot split typing into several undo
        // steps.
        TIMEsetClock([this] { return nowMs; });
        window = openWindow();
    }
    void TearDown() override
    {
        // The clock function captures this fixture, so it is taken out before the fixture is
        // destroyed.
        TIMEsetClock({});
        Fields::TearDown();
    }

    // The rectangle's edges are inclusive: 10 to 209 is a field 200 pixels wide, and 10 to 29 is
    // 20 high. A second field in the same window gets its own number and a rectangle further down.
    flded* makeEntry(qrect r = qrect{10, 10, 209, 29}, int32_t number = 1)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = number;
        rec.rect = r;
        auto* f = new flded(&rec);
        f->setDefaults();
        f->createWindow(rec);
        return f;
    }
    // Makes the field the focus (and so the hot) field, as a click on it would.
    void focusOn(fldbasic* f)
    {
        FLDsetFocusField(f);
        settle();
        pump();
    }
    // Runs until a turn finds no message and no deferred work. Handling a message can post events,
    // and these can post more messages, so one pass is not enough. The limit of 200 turns ends the
    // loop even when a field keeps making work for itself.
    static void pump()
    {
        for (int turn = 0; turn < 200; ++turn) {
            os::Msg m;
            bool any = false;
            while (os::msgPeek(m)) {
                os::msgTranslate(m);
                os::msgDispatch(m);
                any = true;
            }
            EVTmainQueue()->process();
            // Deferred work is tried just in a turn without messages: when any is true the second
            // operand is not evaluated and the loop goes round again.
            if (!any && !FLDdoDeferredWork(true, false, true))
                return;
        }
    }
    // Types a text as a person does: one key message (and the character it makes) per character.
    static void type(const std::string& text)
    {
        for (char c : text) {
            // The cast keeps a byte above 127 from becoming a negative number. Pumping after each
            // character lets the field finish with it before the next one arrives.
            os::inputChar(uint8_t(c));
            pump();
        }
    }
    // The modifiers go down before the key and up after it, Ctrl inside Shift. All of it is queued
    // first and pumped once at the end, so the field handles the chord as one run of messages.
    static void press(int vk, bool shift = false, bool ctrl = false)
    {
        if (shift)
            os::inputKey(os::vk::shift, true);
        if (ctrl)
            os::inputKey(os::vk::control, true);
        os::inputKeyPress(vk);
        if (ctrl)
            os::inputKey(os::vk::control, false);
        if (shift)
            os::inputKey(os::vk::shift, false);
        pump();
    }
    fldtest::RecWindow* window = nullptr;
    int beeps = 0;
    // In milliseconds. Tests add to it to make a pause.
    uint64_t nowMs = 5000000;
};

// Values out of range are moved to the nearest bound rather than refused: 0 becomes 1, and
// 200000000 becomes EDmaxLength.
TEST_F(Entry, TheMaximumLengthStaysWithinItsBounds)
{
    flded* f = makeEntry();
    f->setMaxLength(0);
    EXPECT_EQ(f->maxLength, 1);
    f->setMaxLength(200000000);
    EXPECT_EQ(f->maxLength, EDmaxLength);
}

TEST_F(Entry, CharactersTypedThroughTheDisplayGoIntoTheFocusField)
{
    flded* f = makeEntry();
    focusOn(f);
    ASSERT_TRUE(f->canEditNow());
    type("Hello");
    EXPECT_EQ(f->str(), "Hello");
    EXPECT_EQ(f->caret, 5);
    // Backspace leaves "Hell", Home puts the caret at 0 and Delete takes the H, which gives "ell"
    // with the caret still at 0.
    press(os::vk::back);
    press(os::vk::home);
    press(os::vk::del);
    EXPECT_EQ(f->str(), "ell");
    EXPECT_EQ(f->caret, 0);
}

// With a limit of 3 the d is refused, which is the first beep. With the limit raised to 5 there is
// room for two characters of "xyz", so x and y go in after "abc" and the lost z gives the second
// beep.
TEST_F(Entry, AtTheMaximumTypingBeepsAndAPasteInsertsWhatFits)
{
    flded* f = makeEntry();
    focusOn(f);
    f->setMaxLength(3);
    type("abcd");
    EXPECT_EQ(f->str(), "abc");
    EXPECT_EQ(beeps, 1);
    f->setMaxLength(5);
    std::string clip = "xyz";
    CLIPputData(CLIPtypeText, clip.data(), int32_t(clip.size()), true);
    // 4 pastes here. These numbers differ from the menu lines sent with FLDmEditCommand, where 4
    // is copy, so the two must not be mixed up.
    f->editCommand(4);
    EXPECT_EQ(f->str(), "abcxy");
    EXPECT_EQ(beeps, 2);
}

TEST_F(Entry, WithoutAScrollBarTypingStopsAtTheRightEdge)
{
    // The field is 40 pixels wide, so 40 W's cannot fit. How many do depends on the font, hence
    // the loose bounds below.
    flded* f = makeEntry(qrect{10, 10, 49, 29});
    f->options |= EDoLimitWidth;
    focusOn(f);
    type(std::string(40, 'W'));
    EXPECT_GT(f->length(), 0);
    EXPECT_LT(f->length(), 40);
    EXPECT_GT(beeps, 0);
}

TEST_F(Entry, OverwriteReplacesAndAppendsAtTheEnd)
{
    flded* f = makeEntry();
    focusOn(f);
    type("abc");
    // The Insert key turns overwriting on. The caret then steps back from 3 to 2, so X replaces
    // the c, and Y, finding nothing to replace at the end, is appended.
    press(os::vk::insert);
    ASSERT_TRUE(f->has(EDoOverwrite));
    press(os::vk::left);
    type("XY");
    EXPECT_EQ(f->str(), "abXY");
}

TEST_F(Entry, QuickTypingIsOneUndoStepAndAPauseStartsAnother)
{
    flded* f = makeEntry();
    focusOn(f);
    // The clock does not move between these keys, so all three belong to one step and a single
    // undo empties the field.
    type("abc");
    ASSERT_EQ(f->str(), "abc");
    f->undo();
    EXPECT_EQ(f->str(), "");
    f->undo();  // undo undoes itself
    EXPECT_EQ(f->str(), "abc");

    // Half a second without a key: the next typing is a step of its own.
    nowMs += 600;
    type("de");
    EXPECT_EQ(f->str(), "abcde");
    // Only "de" goes. Had the pause not started a new step, the undo would have taken more than
    // that.
    f->undo();
    EXPECT_EQ(f->str(), "abc");
}

// Ctrl+A pressed as a person does selects the whole text, so that typing replaces it; a disabled
// field keeps its text unselected.
TEST_F(Entry, CtrlASelectsTheWholeTextSoTypingReplacesIt)
{
    flded* f = makeEntry();
    focusOn(f);
    type("abc def");
    // Moves the caret off the end, from 7 to 6, so that the caret found at 7 afterwards must come
    // from Ctrl+A.
    press(os::vk::left);
    ASSERT_EQ(f->caret, 6);
    press('A', false, true);
    EXPECT_EQ(f->anchor, 0);
    EXPECT_EQ(f->caret, 7);
    EXPECT_EQ(f->str(), "abc def") << "Ctrl+A types nothing";
    type("x");
    EXPECT_EQ(f->str(), "x");
    f->stateFlags |= FLDsDisabled;
    // One character is left in the field, so a selection made in spite of the disabled state would
    // show as anchor 0 and caret 1.
    press(os::vk::left);
    press('A', false, true);
    EXPECT_EQ(f->anchor, f->caret) << "a disabled field selects nothing";
}

TEST_F(Entry, MovementKeysMoveTheCaretAndTheSelection)
{
    flded* f = makeEntry();
    f->putText("one two three");
    // In "one two three" the words start at 0, 4 and 8, and the text ends at 13. Without Shift a
    // selection collapses to the edge the key points to: from 2,6 Left and Up give 2, Right and
    // Page Down give 6. Shift leaves the anchor and moves the caret alone. Ctrl+Left from 9 goes
    // to the start of its word, 8, but Ctrl+Right from 5 stops at the end of its word, 7, and not
    // at the next word.
    struct Case {
        int32_t anchor, caret;
        uint8_t key;
        bool shift, ctrl;
        int32_t wantAnchor, wantCaret;
    } cases[] = {
        {5, 5, VCHleft, false, false, 4, 4},     {5, 5, VCHleft, true, false, 5, 4},
        {2, 6, VCHleft, false, false, 2, 2},     {2, 6, VCHright, false, false, 6, 6},
        {9, 9, VCHleft, false, true, 8, 8},      {5, 5, VCHright, false, true, 7, 7},
        {5, 5, VCHup, false, false, 5, 5},       {2, 6, VCHup, false, false, 2, 2},
        {5, 5, VCHdown, false, true, 13, 13},    {5, 5, VCHhome, true, false, 5, 0},
        {5, 5, VCHend, false, false, 13, 13},    {2, 6, VCHpageDown, false, false, 6, 6},
        {0, 0, VCHleft, false, false, 0, 0},     {13, 13, VCHright, false, false, 13, 13},
    };
    for (const Case& c : cases) {
        f->anchor = c.anchor;
        f->caret = c.caret;
        // The answer is true even where nothing moves, as for Left at 0 or Right at 13: the key
        // still counts as handled.
        EXPECT_TRUE(f->moveByKey(c.key, c.shift, c.ctrl, false)) << int(c.key);
        EXPECT_EQ(f->anchor, c.wantAnchor) << "key " << int(c.key) << " from " << c.anchor << "," << c.caret;
        EXPECT_EQ(f->caret, c.wantCaret) << "key " << int(c.key) << " from " << c.anchor << "," << c.caret;
    }
}

TEST_F(Entry, ADoubleClickSelectsTheWordUnderItAndNothingOnABreak)
{
    flded* f = makeEntry();
    f->putText("alpha beta");
    focusOn(f);
    // Turns a text index into a point by putting the caret there and reading its rectangle, which
    // avoids assuming any character widths. It moves the caret and collapses the selection as a
    // side effect.
    auto pointAt = [&](int32_t index) {
        qrect r;
        f->caret = f->anchor = index;
        f->caretRect(r);
        return qpoint{r.left, r.top + 2};
    };
    // Both points are taken before the first click, because pointAt would undo the selection the
    // click makes. Index 7 lies inside "beta", which spans 6 to 10, and index 5 is the left edge
    // of the space.
    qpoint onBeta = pointAt(7), onSpace = pointAt(5);
    qkey none;
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftDouble, none, onBeta, true);
    EXPECT_EQ(f->selStart(), 6);
    EXPECT_EQ(f->selEnd(), 10);
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftUp, none, onBeta, true);
    // Clears the selection of "beta", so that the next check sees the effect of the second double
    // click alone.
    f->setSelection(0, 0);
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftDouble, none, onSpace, true);
    EXPECT_EQ(f->selStart(), f->selEnd());
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftUp, none, onSpace, true);
}

TEST_F(Entry, OutsideTextLosesItsControlCharactersAndMarks)
{
    // Tab and carriage return stay, while \x01 and the line feed each become a space, so the
    // length does not change. The literals are split after \x01 because a hex escape takes in
    // every hex digit that follows, and the b would become part of it.
    EXPECT_EQ(EDcleanPastedText("a\x01" "b\tc\rd\n", false), "a b\tc\rd ");
    // Keeping control characters (rich text), an escape byte from outside cannot start a mark.
    EXPECT_EQ(EDcleanPastedText("x\x1b\x01" "000000FF#y", true), "x \x01" "000000FF#y");

    // The same rule on the real path, through the clipboard and a paste into a field that keeps
    // control characters: no escape byte may reach its text.
    flded* f = makeEntry();
    f->options |= EDoKeepControls;
    focusOn(f);
    std::string outside = "\x1b\x01" "000000FF#red";
    CLIPputData(CLIPtypeText, outside.data(), int32_t(outside.size()), true);
    f->editCommand(4);
    EXPECT_EQ(f->str().find('\x1b'), std::string::npos);
}

TEST_F(Entry, APasswordFieldShowsItsCharacterAndNeverHandsOutItsText)
{
    flded* f = makeEntry();
    focusOn(f);
    f->passwordChar = '*';
    std::string secret(300, 's');
    f->putText(secret);
    // The whole value stays, however long: only the shown text is made of stars.
    EXPECT_EQ(f->str(), secret);
    EXPECT_EQ(f->displayed(), std::string(300, '*'));
    EXPECT_EQ(f->maxLength, EDmaxLength);

    // A known text goes on the clipboard first. After both commands have run on the full
    // selection, it must still be there and the field must still hold its value.
    CLIPputData(CLIPtypeText, "before", 6, true);
    f->setSelection(0, f->length());
    f->editCommand(3);
    f->editCommand(2);
    handle got;
    ASSERT_EQ(CLIPget(CLIPtypeText, got), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data()), 6), "before");
    EXPECT_EQ(f->str(), secret);

    FLDdragRecord drag;
    f->dragDrop(FLDgetHwnd(f), FLDmDragDrop, FLDdragKindAsk, intptr_t(&drag), 0);
    // A drag value that is missing, null or of another type passes. What fails is a character
    // value, since that could carry the secret.
    EXPECT_FALSE(drag.dragValue && !drag.dragValue->isNull() && drag.dragValue->type() == fftChar);
}

TEST_F(Entry, AnEnabledFieldsSelectionIsTheDragValue)
{
    flded* f = makeEntry();
    focusOn(f);
    f->putText("drag me");
    f->setSelection(0, 4);
    FLDdragRecord drag;
    // The record's address travels in the integer parameter and the field writes its answer into
    // it, so the record must live until the call returns.
    f->dragDrop(FLDgetHwnd(f), FLDmDragDrop, FLDdragKindAsk, intptr_t(&drag), 0);
    ASSERT_TRUE(drag.dragValue);
    str255 t;
    drag.dragValue->getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "drag");
}

TEST_F(Entry, WithVisualStylesAStarPasswordShowsTheSymbolFontsBullet)
{
    flded* f = makeEntry();
    // Set before the assignment, because the choice between star and bullet is made while the
    // property is assigned.
    FLDglobals().visualStyles = true;
    fldval star, result;
    star.setCharData(STRtagOs, "*", 1, 0);
    ASSERT_TRUE(FLDentryAttribute(f, EDpropPassword, FLDopAssign, &star, result));
    EXPECT_EQ(f->passwordChar, EDsymbolBullet);
    EXPECT_GE(f->textSpec.size, 12);
    qfnt q = FLDfontOf(f);
    char name[64] = {};
    GDIgetFontName(&q, name, sizeof name);
    EXPECT_STREQ(name, "Symbol");
    // Reading the property gives back the star that was assigned, not the bullet that stands in
    // for it on the screen.
    ASSERT_TRUE(FLDentryAttribute(f, EDpropPassword, FLDopGet, nullptr, result));
    str255 t;
    result.getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "*");
    // Leaving the symbol font puts back both the star and the text settings kept in savedSpec.
    f->useSymbolFont(false);
    EXPECT_EQ(f->passwordChar, '*');
    EXPECT_EQ(f->textSpec, f->savedSpec);
}

TEST_F(Entry, TheCaretStandsAfterTheTypedTextAndGoesWithTheFocus)
{
    flded* f = makeEntry();
    flded* other = makeEntry(qrect{10, 40, 209, 59}, 2);
    focusOn(f);
    type("ab");
    EXPECT_EQ(os::caretOwner(), FLDgetHwnd(f));
    // Asks the system for its caret, so the comparison with caretRect checks where the caret
    // really stands and not just what the field worked out.
    auto caretAt = [] {
        os::Point p;
        EXPECT_TRUE(os::caretGetPos(p));
        return p.x;
    };
    qrect r;
    f->caretRect(r);
    EXPECT_EQ(caretAt(), r.left);
    // Taken before the Left key: the two positions must differ by exactly the width of the b in
    // the field's own font.
    int32_t afterTwo = caretAt();
    press(os::vk::left);
    qfnt q = FLDfontOf(f);
    EXPECT_EQ(afterTwo - caretAt(), GDItextWidth("b", 1, &q));
    focusOn(other);
    EXPECT_EQ(os::caretOwner(), FLDgetHwnd(other));
}

// The field's pixels of its client area, as painted now.
std::vector<uint32_t> pixels(fldbasic* f)
{
    // Invalidates the whole field and paints it at once, so the pixels read below show its present
    // state and not an earlier painting.
    f->invalidateRect(nullptr);
    os::winUpdate(FLDgetHwnd(f));
    qrect r;
    WNDgetClientRect(FLDgetHwnd(f), &r);
    std::vector<uint32_t> out;
    os::Dc* dc = WNDstartDraw(FLDgetHwnd(f));
    // Goes row by row with inclusive edges, so the pixel at x, y is found at y * width + x, where
    // width is right - left + 1. The mask leaves just the three colour bytes. Without a drawing
    // context zeros are stored and the size stays the same.
    for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x)
            out.push_back(dc ? GDIgetPixel(dc, x, y) & 0xFFFFFF : 0);
    WNDendDraw(FLDgetHwnd(f), dc);
    return out;
}

TEST_F(Entry, TheSelectionIsPaintedInTheHighlightAndAPasswordIsNeverDrawnInClear)
{
    flded* f = makeEntry();
    focusOn(f);
    f->putText("WWWW");
    f->setSelection(0, 2);
    std::vector<uint32_t> shown = pixels(f);
    qrect client;
    WNDgetClientRect(FLDgetHwnd(f), &client);
    int32_t width = client.right - client.left + 1;
    qrect caret;
    f->caretRect(caret);
    uint32_t highlight = GDIgetRealColor(FLDcolourHighlight) & 0xFFFFFF;
    // A point one pixel inside the text's left edge and one below the caret's top, which lies in
    // the selected first W.
    int32_t y = caret.top + 1, x = f->textOrigin(false, f->textWidth()) + 1;
    EXPECT_EQ(shown[size_t(y * width + x)], highlight);
    uint32_t background = GDIgetRealColor(FLDcolourWindow) & 0xFFFFFF;
    // Near the right edge, past the text: the highlight covers the selected characters and not the
    // rest of the field.
    EXPECT_EQ(shown[size_t(y * width + client.right - 2)], background);

    // Two secrets of the same length paint the same pixels.
    f->setSelection(0, 0);
    f->passwordChar = '*';
    f->putText("WWWW");
    std::vector<uint32_t> one = pixels(f);
    // W and i differ in shape and width, so any trace of the real text would change the picture.
    f->putText("iiii");
    EXPECT_EQ(pixels(f), one);
    // The counter-check: with the same "iiii" drawn in clear the pixels do differ, so the equality
    // above means something.
    f->passwordChar = 0;
    EXPECT_NE(pixels(f), one);
}

}  // namespace

// ---- the value side: fields bound to variables

namespace {

// Joins the fixture for running methods and variables with the field helpers, so that fields can
// be bound to hash variables and carry calculations. As it does not derive from the Fields
// fixture, it starts and stops the display itself.
class EntryData : public ExecTest, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        // Kept before the beep is replaced, and put back in TearDown, because the replacement
        // captures this fixture.
        savedCore = SVCserviceTable();
        SVCservices core = savedCore;
        core.shell.beep = [this] { ++beeps; };
        SVCsetServices(core);
        fldtest::startDisplay();
        window = openWindow();
    }
    void TearDown() override
    {
        // The windows go first, while the display they belong to is still running.
        windows.clear();
        fldtest::stopDisplay();
        SVCsetServices(savedCore);
        ExecTest::TearDown();
    }
    // A class field of the window bound to a variable.
    flded* bound(const FVALREF& ref)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 209, 29};
        auto* f = new flded(&rec);
        f->updateFlags |= FLDuClassField;
        f->setDefaults();
        f->createWindow(rec);
        // The reference is set after the window is made, and the value is not fetched here. A test
        // calls refreshData(true) to load it or putText to give a text of its own.
        f->dataRef = ref;
        return f;
    }
    static void setText(const FVALREF& ref, const char* text)
    {
        fldval v;
        v.setCharData(STRtagOs, text, int32_t(std::strlen(text)), 0);
        DMputFieldVal(ref, v);
    }
    static std::string textIn(const FVALREF& ref)
    {
        fldval v;
        DMgetFieldVal(ref, 0, 0, v);
        str255 t;
        v.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    }
    static void attach(flded* f, const char* calculation)
    {
        std::vector<uint8_t> tokens = calcTokens(calculation);
        // The calculation is kept as tokens, not as text. The size is passed along because tokens
        // may hold zero bytes, at which a plain C string would end.
        f->calculation.assign(reinterpret_cast<const char*>(tokens.data()), tokens.size());
    }
    SVCservices savedCore;
    fldtest::RecWindow* window = nullptr;
    int beeps = 0;
};

constexpr int textHash = 64;  // #S1

TEST_F(EntryData, AFieldWithoutADataNameWritesNothing)
{
    setHash(1, 7);
    flded* f = bound(FVALREF());
    f->putText("99");
    // writeBack gives 0 when nothing was refused, which includes having nowhere to write, and 1
    // when a validation refuses the value.
    EXPECT_EQ(f->writeBack(false), 0);
    EXPECT_EQ(hashValue(1), 7);
}

// A library that serves links (its name gives the link's topic).
class linkedLibrary : public ddelibrary {
public:
    std::string name() const override { return "orders.lbs"; }
    int valueType(const std::string&) override { return 21; }
    // Links are offered here but no value is exchanged, so reading and assigning can both decline.
    bool readValue(const std::string&, DDEvalue&) override { return false; }
    bool assignValue(const std::string&, const DDEvalue&) override { return false; }
};

TEST_F(EntryData, ACopyOffersTheFieldsDataItemAsALink)
{
    // The Edit menu's lines as the field numbers them: 2 cut, 4 copy.
    constexpr intptr_t cutLine = 2, copyLine = 4;
    auto copy = [](flded* field) { field->eventProc(FLDgetHwnd(field), FLDmEditCommand, 2, copyLine, 0); };
    DDErecord* record = DDEcreateRecord(std::make_shared<linkedLibrary>());
    flded* f = bound(hash(textHash));
    f->putText("abc");
    f->anchor = 0, f->caret = 3;
    os::clipboardEmpty();
    copy(f);
    CLIPdropPending();
    EXPECT_TRUE(CLIPhasText(false));
    EXPECT_TRUE(CLIPhasLink()) << "the link beside the copied text";
    // Nothing selected: the link alone.
    f->anchor = f->caret = 1;
    // The clipboard is not emptied beforehand: the text of the first copy must be gone because the
    // new copy replaces all that was there.
    copy(f);
    EXPECT_TRUE(CLIPhasLink());
    EXPECT_FALSE(CLIPhasText(false));
    // A field that shows no data item, and a cut, offer none.
    flded* plain = bound(FVALREF());
    plain->putText("xyz");
    plain->anchor = 0, plain->caret = 3;
    os::clipboardEmpty();
    copy(plain);
    CLIPdropPending();
    EXPECT_FALSE(CLIPhasLink());
    f->anchor = 0, f->caret = 3;
    // The same field and selection that offered a link when copied, so the difference comes from
    // the command alone.
    f->eventProc(FLDgetHwnd(f), FLDmEditCommand, 2, cutLine, 0);
    CLIPdropPending();
    EXPECT_FALSE(CLIPhasLink());
    DDEdestroyRecord(record);
}

TEST_F(EntryData, TrimmedSpacesTakeTheCaretWithThem)
{
    flded* f = bound(hash(textHash));
    f->putText("  ab  ");
    // The caret stands after the b. Trimming takes two spaces from the front, so it moves from 4
    // to 2 and is still after the b, both in the variable's text and in the field's.
    f->anchor = f->caret = 4;
    EXPECT_EQ(f->writeBack(false), 0);
    EXPECT_EQ(textIn(hash(textHash)), "ab");
    EXPECT_EQ(f->str(), "ab");
    EXPECT_EQ(f->caret, 2);
}

TEST_F(EntryData, TheDataTypeSetsTheInputRules)
{
    flded* number = bound(hash(1));
    number->refreshData(true);
    EXPECT_EQ(number->maxLength, 30);
    ASSERT_TRUE(number->has(EDoNumeric));
    // Marks the field as hot by hand, since this test calls typeChar directly and never sets the
    // focus.
    number->stateFlags |= FLDsHot;
    number->typeChar('-');
    EXPECT_EQ(number->str(), "0");  // refused with a beep
    EXPECT_EQ(beeps, 1);
    number->options |= EDoAllowMinus;
    number->refreshData(true);
    // The minus goes in front of the 0, giving "-0".
    number->setSelection(0, 0);
    number->typeChar('-');
    EXPECT_EQ(number->str(), "-0");

    flded* text = bound(hash(textHash));
    text->refreshData(true);
    EXPECT_FALSE(text->has(EDoNumeric));
}

TEST_F(EntryData, ALookupListShowsThePairsTextOrItsDefault)
{
    flded* f = bound(hash(1));
    // The text before the first slash is the default, and value=text pairs follow. 2 finds "two",
    // while 3 has no pair and falls back to "none".
    attach(f, "'none/1=one/2=two'");
    f->settingFlags |= FLDtOwnDisabled;
    setHash(1, 2);
    f->refreshData(true);
    EXPECT_EQ(f->str(), "two");
    setHash(1, 3);
    f->refreshData(true);
    EXPECT_EQ(f->str(), "none");
}

// A calculated field that gives a boolean constant shows the boolean's word, as a calculation in
// square brackets does, and a boolean display format spells it; other constants keep their name.
TEST_F(EntryData, ABooleanConstantShowsAsTheBooleanItStandsFor)
{
    struct shown {
        const char* calculation;
        const char* text;
    };
    // pick counts from zero, so pick(1,kFalse,kTrue) gives kTrue and shows YES. evClick is a
    // constant but not a boolean, so its name is shown.
    const shown cases[] = {{"kTrue", "YES"}, {"kFalse", "NO"}, {"pick(1,kFalse,kTrue)", "YES"}, {"evClick", "evClick"}};
    for (const shown& c : cases) {
        flded* f = bound(FVALREF{});
        attach(f, c.calculation);
        f->options |= EDoCalculated;
        f->settingFlags |= FLDtOwnDisabled;
        f->refreshData(true);
        EXPECT_EQ(f->str(), c.text) << c.calculation;
        delete f;
    }

    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.number = 2;
    rec.rect = qrect{10, 40, 209, 59};
    auto* masked = new fldedmsk(&rec);
    masked->updateFlags |= FLDuClassField;
    masked->setDefaults();
    masked->createWindow(rec);
    attach(masked, "kFalse");
    masked->options |= EDoCalculated;
    masked->settingFlags |= FLDtOwnDisabled;
    // With this format the constant that showed as NO above is spelled F.
    masked->setDisplayFormat(FMTkindBool, "y;t");
    masked->refreshData(true);
    EXPECT_EQ(masked->display, "F");
    delete masked;
}

// The inspector reads the value kind to check and complete what is typed as the calculation: a
// lookup list (calculated option off) is a calculation too, so both answer one calculation, and
// what the answer reads is what an assignment takes. Properties without a calculation give none.
TEST_F(EntryData, TheCalculationAnswersTheKindItIsReadAs)
{
    flded* f = bound(hash(1));
    // The order matters: the option is set in the second pass and never cleared, so false has to
    // come first.
    for (bool calculated : {false, true}) {
        if (calculated)
            f->options |= EDoCalculated;
        fldval kind;
        ASSERT_TRUE(FLDattribute(f, EDpropCalculation, FLDopValueKind, nullptr, kind)) << calculated;
        EXPECT_EQ(kind.getLong(), 1) << calculated;
    }
    fldval text, done;
    text.setCharData(STRtagOs, "'none/1=one'", 12, 0);
    ASSERT_TRUE(FLDattribute(f, EDpropCalculation, FLDopAssign, &text, done));
    EXPECT_EQ(done.getBool(), fvbYes);
    // The casts give the list one element type, which the loop over a braced list needs.
    for (int id : {int(EDpropDataName), int(EDpropContents), int(FLDpropName)}) {
        fldval none;
        EXPECT_FALSE(FLDattribute(f, id, FLDopValueKind, nullptr, none)) << id;
    }
}

TEST_F(EntryData, AValidationThatGivesZeroRestoresTheOldValue)
{
    setHash(1, 5);
    flded* f = bound(hash(1));
    // The calculation reads #1 itself. The old value 5 would pass, so refusing 150 shows that the
    // new value is in the variable while the calculation runs, and that 5 is put back afterwards.
    attach(f, "#1<100");
    f->options |= EDoCalculated;
    f->refreshData(true);
    f->putText("150");
    EXPECT_EQ(f->writeBack(false), 1);
    EXPECT_EQ(hashValue(1), 5);
    f->putText("50");
    EXPECT_EQ(f->writeBack(false), 0);
    EXPECT_EQ(hashValue(1), 50);
}

TEST_F(EntryData, LeavingARefusedFieldKeepsTheFocus)
{
    setHash(1, 5);
    flded* f = bound(hash(1));
    attach(f, "#1<100");
    f->options |= EDoCalculated;
    f->refreshData(true);
    FLDsetFocusField(f);
    settle();
    f->putText("150");
    fldevent leave(FLDevForward, f, nullptr, nullptr, 0, false, 0, nullptr);
    leave.forwardedCode = FLDevTab;
    qevent* out = nullptr;
    f->sendEventToOwner(leave, out);
    // Compares addresses: the forwarded Tab has been replaced by the shared empty event, so the
    // owner does not move on to another field.
    EXPECT_EQ(out, &EVTemptyEvent);
    EXPECT_EQ(FLDglobals().hot, f);
    EXPECT_GT(beeps, 0);
}

}  // namespace

// ---- the clipboard and data-entry commands of methods, on the focus field

namespace {

class EntryCommands : public EntryData {
protected:
    void SetUp() override
    {
        EntryData::SetUp();
        // Saved before the next two calls add their answers to the table, and put back before the
        // base fixture is taken down.
        savedExec = EXECserviceTable();
        FLDprovideServices();
        CLIPCMDcontribute();
        CLIPdropPending();
        os::clipboardEmpty();
    }
    void TearDown() override
    {
        EXECsetServices(savedExec);
        EntryData::TearDown();
    }
    uint8_t run(uint16_t command)
    {
        // 7 is neither of the flag's usual results, so a returned 1 must have been set by the
        // command itself.
        main->record.flag = 7;
        methodcall* c = callOf({{.command = command}});
        EXPECT_EQ(c->run(*main, nullptr), EXECended);
        delete c;
        return main->record.flag;
    }
    static std::string clipboardText()
    {
        CLIPdropPending();
        handle h;
        // Tells a clipboard without text apart from one that holds an empty text.
        if (CLIPget(CLIPtypeText, h) != 0)
            return "(none)";
        return std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
    }
    EXECservices savedExec;
};

TEST_F(EntryCommands, WithoutAReferenceTheFocusFieldCutsCopiesPastesAndClears)
{
    setText(hash(textHash), "abc");
    flded* f = bound(hash(textHash));
    f->putText("abc");
    FLDsetFocusField(f);
    settle();
    ASSERT_EQ(f->str(), "abc");
    const EXECfields& answers = EXECserviceTable().fields;
    ASSERT_TRUE(answers.focusedField);
    EXPECT_EQ(answers.focusedField(), static_cast<void*>(f));
    FVALREF shown;
    EXPECT_TRUE(answers.fieldDataRef(f, shown));
    EXPECT_EQ(shown.kind, hash(textHash).kind);
    EXPECT_EQ(shown.getNumber(), hash(textHash).getNumber());
    EXPECT_FALSE(answers.fieldDisabled(f));

    f->setSelection(0, 3);
    EXPECT_EQ(run(MCMDcopyToClipboard), 1);
    EXPECT_EQ(clipboardText(), "abc");
    EXPECT_EQ(f->str(), "abc");
    // Clearing "bc" leaves "a" and does not touch the clipboard, so the paste at caret 1 inserts
    // "abc" and gives "aabc". Cutting the first a then leaves "abc" and puts "a" on the clipboard.
    f->setSelection(1, 3);
    EXPECT_EQ(run(MCMDclearData), 1);
    EXPECT_EQ(f->str(), "a");
    EXPECT_EQ(run(MCMDpasteFromClipboard), 1);
    EXPECT_EQ(f->str(), "aabc");
    f->setSelection(0, 1);
    EXPECT_EQ(run(MCMDcutToClipboard), 1);
    EXPECT_EQ(f->str(), "abc");
    EXPECT_EQ(clipboardText(), "a");

    // A field with no data name shows no reference; a gone field is no focus field.
    flded* plain = bound(FVALREF());
    EXPECT_FALSE(answers.fieldDataRef(plain, shown));
    FLDsetDisabled(plain, true);
    EXPECT_TRUE(answers.fieldDisabled(plain));
    delete f;
    EXPECT_EQ(answers.focusedField(), nullptr);
    EXPECT_TRUE(answers.fieldDisabled(f));  // it can do no work
}

TEST_F(EntryCommands, AWindowIsOpenForDataEntryOnlyWhileTheTopWindowHasAWindowField)
{
    const EXECfields& answers = EXECserviceTable().fields;
    ASSERT_TRUE(answers.currentWindow);
    EXPECT_TRUE(answers.currentWindow());
    windows.clear();
    EXPECT_FALSE(answers.currentWindow());
}

}  // namespace
// The kernel's command dispatcher reaches the focused field: its edit commands go to the field's
// own procedure (else to its window field's).
TEST_F(Entry, TheCommandDispatcherReachesTheFocusedField)
{
    // Nothing has the focus yet, so the first answer is null.
    const SVCcommands& c = SVCserviceTable().commands;
    EXPECT_EQ(c.focusField(), nullptr);
    flded* f = makeEntry();
    focusOn(f);
    type("Hello");
    ASSERT_EQ(c.focusField(), f);
    EXPECT_EQ(c.windowFieldOf(f), FLDgetTopParent(f));
    // The menu's numbering: 6 select all, 2 cut, 3 paste.
    os::clipboardEmpty();
    // A result other than 0 means the field took the command. The second paste lands after the
    // first, which gives "Hello" twice.
    EXPECT_NE(c.askField(f, FLDmEditCommand, 2, 6), 0);
    EXPECT_NE(c.askField(f, FLDmEditCommand, 2, 2), 0);
    CLIPdropPending();
    EXPECT_EQ(f->str(), "");
    EXPECT_TRUE(CLIPhasText(false));
    c.askField(f, FLDmEditCommand, 2, 3);
    c.askField(f, FLDmEditCommand, 2, 3);
    EXPECT_EQ(f->str(), "HelloHello");
    EXPECT_EQ(c.askField(f, FLDmEditCommand, 1, 3), 0) << "a design edit is not the entry's";
    // The Edit menu's application commands send their field events at once to the focused field.
    CMDrun(ACMDselectAll);
    CMDrun(ACMDcut);
    CLIPdropPending();
    EXPECT_EQ(f->str(), "");
    CMDrun(ACMDpaste);
    EXPECT_EQ(f->str(), "HelloHello");
    // The paste went into an empty field, so undoing it leaves the field empty again.
    CMDrun(ACMDundo);
    EXPECT_EQ(f->str(), "");
    // A field that is gone takes nothing.
    delete f;
    EXPECT_EQ(c.askField(f, FLDmEditCommand, 2, 6), 0);
    EXPECT_EQ(c.windowFieldOf(f), nullptr);
}

namespace {

TEST_F(EntryData, ADataNameGivenAtRunTimeBindsTheFieldAndShowsItsValue)
{
    setHash(1, 7);
    setHash(2, 42);
    flded* f = bound(hash(1));
    f->refreshData(true);
    // Two answers are kept apart: the call's own result says that the property is known, and the
    // boolean in result says whether the name was accepted.
    auto assign = [&](const char* name) {
        fldval v, result;
        v.setCharData(STRtagOs, name, int32_t(std::strlen(name)), 0);
        EXPECT_TRUE(FLDentryAttribute(f, EDpropDataName, FLDopAssign, &v, result)) << name;
        return result.getBool() == fvbYes;
    };
    auto shown = [&] {
        fldval v;
        EXPECT_TRUE(FLDentryAttribute(f, EDpropDataName, FLDopGet, nullptr, v));
        str255 t;
        v.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    };
    ASSERT_TRUE(assign("#2"));
    EXPECT_EQ(shown(), "#2");
    EXPECT_EQ(f->str(), "42") << "the field shows its new variable at once";
    // The written value goes to #2, and #1 keeps its 7, which shows that the old binding is gone.
    f->putText("43");
    EXPECT_EQ(f->writeBack(false), 0);
    EXPECT_EQ(hashValue(2), 43);
    EXPECT_EQ(hashValue(1), 7);

    // A name that names nothing is refused and the field keeps its variable.
    EXPECT_FALSE(assign("noSuchVariable"));
    EXPECT_EQ(shown(), "#2");
}

}  // namespace
