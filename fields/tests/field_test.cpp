// The field base, the tree and lookup, the text protocol, scrolling and the highlight colours.
#include "fields/field.h"

#include <gtest/gtest.h>

#include "core/memory.h"
#include "fields/eventproc.h"
#include "fields/paint.h"
#include "fields/tests/fixture.h"
#include "os/scrollbar.h"
#include "platform/wndstate.h"

using fldtest::Fields;
using fldtest::RecField;

namespace {

// Follows only firstChild and nextSibling, so it proves the forward chain; lastChild has to be
// checked on its own.
std::vector<fldbasic*> children(fldbasic* f)
{
    std::vector<fldbasic*> out;
    for (fldbasic* c = f->firstChild; c; c = c->nextSibling)
        out.push_back(c);
    return out;
}

}  // namespace

TEST(FieldBase, FirstSerialKindNumberAndLinkOrder)
{
    // Serial numbers come from a counter shared by the whole process. Setting it to 0 makes the
    // next field constructed number 1, whatever fields earlier tests created.
    FLDglobals().serialCounter = 0;
    fldbasic first;
    EXPECT_EQ(first.serialNumber, 1u);
    EXPECT_EQ(first.kind, FLDkindPlain);
    EXPECT_EQ(first.number, 0);
    EXPECT_EQ(first.parent, nullptr);
    EXPECT_TRUE(FLDisSame(&first, 1));

    // Linking without an insert-after field puts each new field first.
    FLDCREATE rec;
    // The one record serves all four children. While insertAfter stays null each new field goes in
    // front, so creating a, b, c gives c, b, a, and lastChild remains a, the first one linked.
    // Setting insertAfter to c then puts d between c and b.
    rec.parent = &first;
    auto* a = new fldbasic(&rec);
    auto* b = new fldbasic(&rec);
    auto* c = new fldbasic(&rec);
    EXPECT_EQ(children(&first), (std::vector<fldbasic*>{c, b, a}));
    EXPECT_EQ(first.lastChild, a);
    rec.insertAfter = c;
    auto* d = new fldbasic(&rec);
    EXPECT_EQ(children(&first), (std::vector<fldbasic*>{c, d, b, a}));
    // The serial is read while b is alive, because after the delete only the address and this
    // number may be used. FLDisSame needs both: the address alone could later belong to a
    // different field.
    uint32_t serialB = b->serialNumber;
    delete b;
    EXPECT_FALSE(FLDisSame(b, serialB));  // asked of the registry, never of the freed object
    EXPECT_EQ(children(&first), (std::vector<fldbasic*>{c, d, a}));
}

TEST(FieldBase, DestroyingAFieldClearsEveryRoleItHeld)
{
    fldwindow top;
    FLDCREATE rec;
    rec.parent = &top;
    rec.kind = FLDkindPushButton;
    auto* button = new fldbasic(&rec);
    // One call fills two places: the window's defaultButton and the global focusButton. Destroying
    // the button has to clear both, or each would keep a dangling pointer.
    top.setSpecialButton(button, FLDbuttonDefault);
    EXPECT_EQ(top.defaultButton, button);
    EXPECT_EQ(FLDglobals().focusButton, button);
    // These roles are set by plain assignment, with no call that could record them on the button,
    // so its destruction has to compare the globals with itself.
    FLDglobals().focus = FLDglobals().hot = FLDglobals().mouseOver = button;
    delete button;
    EXPECT_EQ(top.defaultButton, nullptr);
    EXPECT_EQ(FLDglobals().focusButton, nullptr);
    EXPECT_EQ(FLDglobals().focus, nullptr);
    EXPECT_EQ(FLDglobals().hot, nullptr);
    EXPECT_EQ(FLDglobals().mouseOver, nullptr);
    // This test runs without the Fields fixture, whose start and stop reset the globals, so it has
    // to do so itself.
    FLDresetGlobals();
}

// Builds a window whose children end up as bar (9), group (1), own (5), with inGroup (5) inside
// the group box and a field 7 inside bar. Two fields share number 5, so the result shows both the
// search order and the effect of the level argument.
TEST(FieldTree, FindFieldSearchesContainersAndLevels)
{
    fldwindow top;
    FLDCREATE rec;
    rec.parent = &top;
    rec.kind = FLDkindGroupBox;
    rec.number = 1;
    auto* group = new fldbasic(&rec);
    rec.parent = group;
    rec.kind = FLDkindEntry;
    rec.number = 5;
    auto* inGroup = new fldbasic(&rec);
    // The upper 16 bits of classWord hold the superclass level, so 2 << 16 means level 2. The last
    // argument of FLDfindField is compared with it: 0 finds own, 2 finds inGroup, and -1 accepts
    // either.
    inGroup->classWord = 2u << 16;  // inherited from the second superclass
    rec.parent = &top;
    rec.insertAfter = group;
    auto* own = new fldbasic(&rec);  // number 5 of the window's own class, after the group box
    // Cleared because the record is reused: bar would otherwise be linked after the group box, and
    // the field created inside bar would name an insert-after field that is not its sibling. With
    // null, bar becomes the window's first child.
    rec.insertAfter = nullptr;
    rec.kind = FLDkindSubwindow;
    rec.number = 9;
    auto* bar = new fldbasic(&rec);
    rec.parent = bar;
    rec.number = 7;
    new fldbasic(&rec);

    EXPECT_EQ(FLDfindField(&top, 5, false, -1), inGroup);  // depth first: inside the group box first
    EXPECT_EQ(FLDfindField(&top, 5, false, 0), own);
    EXPECT_EQ(FLDfindField(&top, 5, false, 2), inGroup);
    EXPECT_EQ(FLDfindField(&top, 9, false, -1), bar);
    EXPECT_EQ(FLDfindField(&top, 7, false, -1), nullptr);  // subwindow fields are not searched
    // A miss with the flag set throws, so ADD_FAILURE runs only if the call returns normally.
    try {
        FLDfindField(&top, 42, true, -1);
        ADD_FAILURE() << "a miss with the report flag is fatal";
    } catch (const fatalError& e) {
        EXPECT_EQ(e.number, FLDerrNoField);
    }
}

// For each kind the chain is outer group box, container, middle group box, leaf. Group boxes are
// passed over on the way up, so the leaf reaches the container.
TEST(FieldTree, ContainersStopAtTheirKinds)
{
    for (int32_t kind : {400, 401, 700, 1051, 1055, 1068}) {
        fldbasic outer;
        outer.kind = FLDkindGroupBox;
        FLDCREATE rec;
        rec.parent = &outer;
        rec.kind = kind;
        auto* container = new fldbasic(&rec);
        rec.parent = container;
        rec.kind = FLDkindGroupBox;
        auto* middle = new fldbasic(&rec);
        rec.parent = middle;
        rec.kind = FLDkindEntry;
        auto* leaf = new fldbasic(&rec);
        EXPECT_EQ(FLDgetContainer(leaf, false, false), container) << kind;
        // The third argument lets the search begin with the field itself. Without it the search
        // begins at the parent, here a group box with nothing above it, which gives null.
        EXPECT_EQ(FLDgetContainer(container, false, true), container) << kind;
        EXPECT_EQ(FLDgetContainer(container, false, false), nullptr) << kind;
        // The two functions disagree on purpose in this table: 400 and 401 stop the upward search
        // of FLDgetContainer, yet FLDisContainerKind answers false for them.
        EXPECT_EQ(FLDisContainerKind(container), kind != 400 && kind != 401) << kind;
    }
    fldbasic alone;
    try {
        FLDgetContainer(&alone, true, true);
        ADD_FAILURE() << "no container with the report flag is fatal";
    } catch (const fatalError& e) {
        EXPECT_EQ(e.number, FLDerrNoContainer);
    }
}

TEST_F(Fields, SettingTheSameTextNeitherStoresNorRedraws)
{
    fldwindow* w = openWindow();
    fldbasic* f = addField(w, 1, qrect{10, 10, 109, 29});
    ASSERT_TRUE(FLDsetText(f, STRtagOs, "abc", 3, true));
    // The address of the stored bytes is kept so that a second store into new memory would show,
    // even though the contents are equal.
    const unsigned char* stored = f->text.data();
    // The first FLDsetText asked for a redraw. Validating the window empties its update region, so
    // anything found there later comes from the second call.
    os::winValidateRect(FLDgetHwnd(f), nullptr);
    EXPECT_TRUE(FLDsetText(f, STRtagOs, "abc", 3, true));
    EXPECT_EQ(f->text.data(), stored);  // not stored again
    os::Region update;
    os::winUpdateRgn(FLDgetHwnd(f), update, false);
    EXPECT_TRUE(update.box().empty());  // not redrawn
    // The counter-check: a text that does differ must invalidate the window, which shows that the
    // empty region above was not just a redraw flag without effect.
    EXPECT_TRUE(FLDsetText(f, STRtagOs, "abcd", 4, true));
    os::winUpdateRgn(FLDgetHwnd(f), update, false);
    EXPECT_FALSE(update.box().empty());
    str255 text;
    FLDgetText(f, text);
    EXPECT_EQ(text.compare("abcd", STRtagOs), 0);
    EXPECT_EQ(FLDgetTextLength(f), 4);
}

// The status help asks a field for its tip (message 1045, code 5): a text comes as the fourth
// text, a number as the text number; a field without a tip, or a class field in design mode,
// gives none.
TEST_F(Fields, TheStatusHelpGetsTheFieldsTipAsTextOrNumber)
{
    fldwindow* w = openWindow();
    fldbasic* f = addField(w, 1, qrect{10, 10, 109, 29});
    // The request is initialised before every question, so a text or number left from the previous
    // answer cannot pass for a new one. The field fills the request through the pointer in the
    // fourth argument and returns 1 if it gave a tip, 0 if not.
    const auto ask = [&](FLDstatusTipRequest& r) {
        FLDtipRequestInit(r);
        return f->eventProc(FLDgetHwnd(f), FLDmTip, FLDtipOfField, reinterpret_cast<intptr_t>(&r), 0);
    };
    FLDstatusTipRequest r;
    EXPECT_EQ(ask(r), 0) << "no tip yet";
    FLDsetTipText(f, "Save the file");
    EXPECT_EQ(ask(r), 1);
    EXPECT_EQ(r.texts[3], "Save the file");
    EXPECT_EQ(r.textNumber, 0u);
    FLDsetTipText(f, "1234");
    EXPECT_EQ(ask(r), 1);
    EXPECT_EQ(r.textNumber, 1234u);
    EXPECT_TRUE(r.texts[3].empty());
    // addField has already set the class bit, so the design bit is what changes the answer here;
    // the tip 1234 is still stored.
    f->updateFlags |= FLDuClassField;
    f->stateFlags |= FLDsDesign;
    EXPECT_EQ(ask(r), 0) << "a class field in design mode";
}

// A tip that reads as a whole number is a text number; anything else is a text of the field's own,
// and each new tip frees the one before.
TEST_F(Fields, ATipIsATextNumberWhenItReadsAsOneElseATextOfItsOwn)
{
    fldwindow* w = openWindow();
    fldbasic* f = addField(w, 1, qrect{10, 10, 109, 29});
    fldval v;
    EXPECT_FALSE(FLDgetTipAsValue(f, v));  // none yet
    struct Case {
        const char* given;
        bool isText;
        uint32_t number;
    };
    // The boundary is the unsigned 32-bit range: 4294967295 is the largest number, and one more
    // makes it a text. The eleven characters of 00012345678 are a text even though the value would
    // fit, and a minus sign also makes a text.
    const Case cases[] = {
        {"1234", false, 1234}, {"Save the file", true, 0}, {"12a", true, 0},
        {"4294967295", false, 4294967295u}, {"4294967296", true, 0}, {"00012345678", true, 0}, {"-5", true, 0},
    };
    // All cases run on the same field without clearing it, so each one also tests the change from
    // the tip before: 4294967295, for instance, must drop the text "12a".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        FLDsetTipText(f, c.given);
        EXPECT_EQ((f->settingFlags & FLDtTipIsText) != 0, c.isText);
        ASSERT_TRUE(FLDgetTipAsValue(f, v));
        if (c.isText) {
            str255 t;
            v.getChar(t);
            EXPECT_EQ(t.compare(c.given, STRtagOs), 0);
            EXPECT_EQ(f->tipNumber, 0u);
        } else {
            // getLong is signed, so 4294967295 comes back as -1 and the cast restores it before
            // the comparison.
            EXPECT_EQ(uint32_t(v.getLong()), c.number);
            EXPECT_TRUE(f->tipText.empty()) << "the text before is freed";
        }
    }
    // A character value goes through the same rule as a plain string: "77" ends up in tipNumber,
    // not as a text.
    fldval given;
    given.setCharData(STRtagOs, "77", 2, 0);
    FLDsetTipFromValue(f, given);
    EXPECT_EQ(f->tipNumber, 77u);
    FLDfreeTip(f);
    EXPECT_FALSE(FLDgetTipAsValue(f, v));
    EXPECT_EQ(f->settingFlags & FLDtTipIsText, 0);
}

TEST_F(Fields, AFailedResizeKeepsTheOldText)
{
    fldwindow* w = openWindow();
    fldbasic* f = addField(w, 1, qrect{10, 10, 109, 29});
    ASSERT_TRUE(FLDsetText(f, STRtagOs, "kept", 4, false));
    // Makes the next resize of a text fail, so the longer text below cannot be stored. The call
    // must then return false and leave the old bytes and length as they were.
    FLDfailNextTextResize();
    EXPECT_FALSE(FLDsetText(f, STRtagOs, "lost text", 9, false));
    str255 text;
    FLDgetText(f, text);
    EXPECT_EQ(text.compare("kept", STRtagOs), 0);
    EXPECT_FALSE(FLDtextDiffers(f, STRtagOs, "kept", 4));
    // The comparison is exact: a change of case at the same length counts as a difference, and so
    // does a shorter text that matches as far as it goes.
    EXPECT_TRUE(FLDtextDiffers(f, STRtagOs, "kepT", 4));
    EXPECT_TRUE(FLDtextDiffers(f, STRtagOs, "kep", 3));
}

namespace {

// Sets range, page and position together, so a test case starts from a known bar whatever the case
// before did to it.
void setBar(os::Win w, int which, int32_t min, int32_t max, int32_t page, int32_t pos)
{
    os::ScrollInfo info;
    info.min = min;
    info.max = max;
    info.page = page;
    info.pos = pos;
    os::scrollSetInfo(w, which, info, false);
}

// A field of 100 x 80 pixels with scroll bars of the style.
fldbasic* scrolling(fldbasic* parent, uint32_t bars)
{
    FLDCREATE rec;
    rec.initFromParent(parent, nullptr);
    // Both edges of a qrect belong to it, so 0 to 99 is 100 pixels and 0 to 79 is 80.
    rec.rect = qrect{0, 0, 99, 79};
    // The bar styles must be in the record before createWindow, which makes the window from it.
    rec.style |= bars;
    auto* f = new fldbasic(&rec);
    f->createWindow(rec);
    return f;
}

}  // namespace

TEST_F(Fields, ScrollCodesMoveWithinTheRange)
{
    fldbasic* f = scrolling(openWindow(), os::ws::vScroll);  // 80 pixels high: 10 units of 8
    os::Win fw = FLDgetHwnd(f);
    // Each case starts at 50. Codes 0 and 1 move by one line, 2 and 3 by a page of 10, 6 and 7 go
    // to the ends. The last position is 100 - 10 + 1 = 91, so code 4 with position 500 stops
    // there. Code 8 moves nothing and answers false.
    struct Case {
        int code;
        int32_t position;
        bool answer;
        int32_t expected;
    };
    // Range 0..100 with a page of 10: the top line may go to 91.
    const Case cases[] = {
        {6, 0, true, 0},  {7, 0, true, 91},  {0, 0, true, 49},   {1, 0, true, 51},  {2, 0, true, 40},
        {3, 0, true, 60}, {4, 77, true, 77}, {4, 500, true, 91}, {8, 0, false, 50}, {9, 0, true, 0},
    };
    for (const Case& c : cases) {
        setBar(fw, os::bar::vert, 0, 100, 10, 50);
        EXPECT_EQ(f->scroll(fw, FLDmVScroll, c.code, c.position, false), c.answer) << c.code;
        EXPECT_EQ(os::scrollGetPos(fw, os::bar::vert), c.expected) << c.code;
    }
}

TEST_F(Fields, NavigationKeysScroll)
{
    fldbasic* f = scrolling(openWindow(), os::ws::vScroll | os::ws::hScroll);
    os::Win fw = FLDgetHwnd(f);
    struct Case {
        uint8_t key;
        int bar;
        int32_t expected;
    };
    // Keys 17 and 18 move the vertical bar by one, 19 and 20 the horizontal one, and 25 and 26
    // take the vertical bar to its ends, 0 and 91.
    const Case cases[] = {{17, os::bar::vert, 49}, {18, os::bar::vert, 51}, {19, os::bar::horz, 49},
                          {20, os::bar::horz, 51}, {25, os::bar::vert, 0},  {26, os::bar::vert, 91}};
    for (const Case& c : cases) {
        setBar(fw, os::bar::vert, 0, 100, 10, 50);
        setBar(fw, os::bar::horz, 0, 100, 10, 50);
        EXPECT_TRUE(FLDscrollByKey(f, c.key, false)) << int(c.key);
        EXPECT_EQ(os::scrollGetPos(fw, c.bar), c.expected) << int(c.key);
    }
    // Page keys move by the units that fit in the client area.
    setBar(fw, os::bar::vert, 0, 100, 10, 50);
    FLDscrollByKey(f, 22, false);
    // The step is asked of the field, not written as a number, because it depends on the client
    // area. Key 21 must then undo exactly what key 22 did.
    EXPECT_EQ(os::scrollGetPos(fw, os::bar::vert), 50 + f->pageUnits(true));
    FLDscrollByKey(f, 21, false);
    EXPECT_EQ(os::scrollGetPos(fw, os::bar::vert), 50);
    // A character key is not a scroll key; false tells the caller that it was not used here.
    EXPECT_FALSE(FLDscrollByKey(f, 'A', false));
}

TEST_F(Fields, AWheelOverAFieldWithoutABarScrollsItsParent)
{
    fldwindow* w = openWindow();
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.rect = qrect{0, 0, 199, 159};
    rec.style |= os::ws::vScroll;
    auto* outer = new fldbasic(&rec);
    outer->createWindow(rec);
    fldbasic* inner = addField(outer, 2, qrect{5, 5, 54, 24});
    os::Win ow = FLDgetHwnd(outer);
    setBar(ow, os::bar::vert, 0, 100, 10, 50);
    // The wheel's movement is in the high word. One notch of -120 scrolls down a line, from 50 to
    // 51, and +120 goes back. The message is given to inner, which has no bar, yet the bar of
    // outer must move.
    inner->eventProc(FLDgetHwnd(inner), FLDmWheel, uintptr_t(os::makeLong(0, -120)), 0, 0);
    EXPECT_EQ(os::scrollGetPos(ow, os::bar::vert), 51);
    inner->eventProc(FLDgetHwnd(inner), FLDmWheel, uintptr_t(os::makeLong(0, 120)), 0, 0);
    EXPECT_EQ(os::scrollGetPos(ow, os::bar::vert), 50);
}

TEST_F(Fields, HighlightColoursFollowTheActiveRules)
{
    fldwindow* w = openWindow();
    fldbasic* table = addField(w, 1, qrect{0, 0, 199, 99}, FLDkindTable);
    fldbasic* cell = addField(table, 2, qrect{0, 0, 49, 19});
    fldbasic* plain = addField(w, 3, qrect{0, 120, 49, 139});
    // arrange runs only after the loop has put back the defaults, so each case states just its own
    // difference from a plain, inactive highlight.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        fldbasic* field;
        bool active;
    };
    const Case cases[] = {
        {"plain", [] {}, plain, false},
        {"hot", [&] { plain->stateFlags |= FLDsHot; }, plain, true},
        {"always-active flag", [&] { plain->extraFlags |= FLDxActiveHighlight; }, plain, true},
        {"inside a hot table", [&] { FLDglobals().hot = table; }, cell, true},
        {"hot but the program is inactive",
         [&] {
             plain->stateFlags |= FLDsHot;
             FLDglobals().appActive = false;
         },
         plain, false},
        {"the setting", [&] { FLDglobals().alwaysActiveHighlight = true; }, plain, true},
        {"inside a hot table while inactive",
         [&] {
             FLDglobals().hot = table;
             FLDglobals().appActive = false;
         },
         cell, true},
    };
    for (const Case& c : cases) {
        // Every condition the cases touch is reset, since they would otherwise add up: appActive
        // left false by one case would change the next ones.
        plain->stateFlags &= uint8_t(~FLDsHot);
        plain->extraFlags = 0;
        FLDglobals().hot = nullptr;
        FLDglobals().appActive = true;
        FLDglobals().alwaysActiveHighlight = false;
        c.arrange();
        EXPECT_EQ(c.field->getHighlightColour(), c.active ? 0x8000000eu : 0x80000008u) << c.what;
        EXPECT_EQ(FLDhighlightBackground(c.field), c.active ? 0x8000000du : 0x80000033u) << c.what;
    }
    FLDglobals().hot = nullptr;
}

TEST_F(Fields, ScrollStateIsSavedAndRestored)
{
    fldbasic* f = scrolling(openWindow(), os::ws::vScroll | os::ws::hScroll);
    os::Win fw = FLDgetHwnd(f);
    setBar(fw, os::bar::vert, 0, 100, 10, 37);
    // The minimum is 2, not 0, so the check after saving can tell a move to the start of the range
    // from a move to zero.
    setBar(fw, os::bar::horz, 2, 40, 5, 12);
    f->stateFlags |= FLDsHot;
    FLDscrollState saved;
    // Saving also changes the field: both bars go to their minimum and the hot flag is cleared.
    // Restoring takes only the saved state, which therefore has to know its field.
    FLDsaveScrollState(saved, f);
    EXPECT_EQ(os::scrollGetPos(fw, os::bar::vert), 0);
    EXPECT_EQ(os::scrollGetPos(fw, os::bar::horz), 2);
    EXPECT_FALSE(f->stateFlags & FLDsHot);
    FLDrestoreScrollState(saved);
    EXPECT_EQ(os::scrollGetPos(fw, os::bar::vert), 37);
    EXPECT_EQ(os::scrollGetPos(fw, os::bar::horz), 12);
    EXPECT_TRUE(f->stateFlags & FLDsHot);
}

TEST_F(Fields, ErasingATransparentFieldUsesTheFirstOpaqueFieldAbove)
{
    fldwindow* w = openWindow();
    fldbasic* outer = addField(w, 1, qrect{0, 0, 99, 99}, FLDkindGroupBox);
    FLDsetColours(outer, 0, 0x0000FF, 0x0000FF);  // pattern 0 fills with the foreground colour
    fldbasic* middle = addField(outer, 2, qrect{0, 0, 49, 49}, FLDkindGroupBox);
    middle->windowFlags |= FLDwTransparent;
    fldbasic* inner = addField(middle, 3, qrect{0, 0, 19, 19});
    inner->windowFlags |= FLDwTransparent;
    // The inner field gets a colour of its own, so the pixel read below tells who painted:
    // 0x00FF00 would be the field itself, 0x0000FF is outer, reached past the transparent middle.
    FLDsetColours(inner, 0, 0x00FF00, 0x00FF00);
    os::Win iw = FLDgetHwnd(inner);
    os::Dc* dc = WNDstartDraw(iw);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(inner->eraseBackground(iw, dc));
    EXPECT_EQ(GDIgetPixel(dc, 5, 5) & 0xFFFFFF, 0x0000FFu);
    WNDendDraw(iw, dc);
}

TEST_F(Fields, AnAdoptingFieldTakesTheWindowAndTheButtonRoles)
{
    auto* w = openWindow();
    RecField* old = addField(w, 1, qrect{10, 10, 109, 29}, FLDkindPushButton);
    w->setSpecialButton(old, FLDbuttonDefault);
    os::Win window = FLDgetHwnd(old);
    // Read now because old is gone once the taker has its window; afterwards only the registry may
    // be asked about it.
    uint32_t oldSerial = old->serialNumber;
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.kind = FLDkindPushButton;
    // Naming the old field here makes the new one take over its existing window instead of getting
    // another. The window's instance pointer and both button roles must move along, or they would
    // still refer to the destroyed field.
    rec.adopted = old;
    auto* taker = new fldbasic(&rec);
    taker->createWindow(rec);
    EXPECT_FALSE(FLDisSame(old, oldSerial));
    EXPECT_EQ(FLDgetHwnd(taker), window);
    EXPECT_EQ(WNDgetProcInst(window), taker);
    EXPECT_EQ(w->defaultButton, taker);
    EXPECT_EQ(FLDglobals().focusButton, taker);
}

TEST_F(Fields, ADisabledFieldWithAScrollBarStaysActive)
{
    auto* w = openWindow();
    fldbasic* bars = scrolling(w, os::ws::vScroll);
    RecField* plain = addField(w, 2, qrect{0, 100, 49, 119});
    // The same call has different results: the field with a scroll bar keeps FLDwInactive clear,
    // the one without gets it.
    FLDsetDisabled(bars, true);
    FLDsetDisabled(plain, true);
    EXPECT_FALSE(bars->windowFlags & FLDwInactive);
    EXPECT_TRUE(plain->windowFlags & FLDwInactive);
    EXPECT_TRUE(os::winIsEnabled(FLDgetHwnd(bars)));  // the window is disabled only by the enabled bit
    // Taking away the enabled bit is stronger than FLDsetDisabled: the scroll bar no longer keeps
    // the field active, and the window itself is disabled.
    FLDenable(bars, false);
    EXPECT_TRUE(bars->windowFlags & FLDwInactive);
    EXPECT_FALSE(os::winIsEnabled(FLDgetHwnd(bars)));
}

TEST_F(Fields, ALabelTakesTheWidthOfItsTextAndTheFieldFollowsIt)
{
    auto* w = openWindow();
    RecField* f = addField(w, 3, qrect{200, 30, 299, 49});
    // The label is paired with its field by number: 903 belongs to field 3.
    RecField* label = addField(w, 903, qrect{10, 32, 149, 47}, FLDkindPlain);
    FLDsetText(label, STRtagOs, "Customer name:", 14, false);
    FLDplaceLabel(w, 3);
    qfnt font = FLDfontOf(f);
    // The label's width is its text measured in the field's font plus 2. If the text measured 84
    // pixels, the label would be 86 wide, from 10 to 95, and the field would start at 10 + 86 + 4
    // = 100, leaving 4 pixels between. Tops, the label's height and the field's width of 100 stay.
    int32_t width = GDItextWidth("Customer name:", 14, &font) + 2;
    qrect lr, fr;
    FLDgetRectInParent(label, lr);
    FLDgetRectInParent(f, fr);
    EXPECT_EQ(lr.left, 10);
    EXPECT_EQ(lr.top, 32);
    EXPECT_EQ(lr.right - lr.left + 1, width);
    EXPECT_EQ(lr.bottom - lr.top + 1, 16);
    EXPECT_EQ(fr.left, 10 + width + 4);
    EXPECT_EQ(fr.top, 30);
    EXPECT_EQ(fr.right - fr.left + 1, 100);
    FLDplaceLabel(w, 4);  // no such field: nothing happens
}
