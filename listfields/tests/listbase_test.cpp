// The list field on the headless display: type-ahead with its terms, the current line and the
// selection moved by keys and by the mouse (ranges, toggles, a pending click), the events its
// methods get, sorted insertion, the line properties and what a paint draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/services.h"
#include "fields/attributes.h"
#include "fields/drag.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/tests/fixture.h"
#include "listfields/listbase.h"
#include "os/input.h"
#include "os/message.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

class Lists : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 409, 309});
        SVCservices core = SVCserviceTable();
        core.shell.beep = [this] { ++beeps; };
        SVCsetServices(core);
    }

    // A list field of the lines, 200 wide and height high, with line current.
    fldlist* make(const std::vector<std::string>& texts, int32_t line = 0, bool several = false, int32_t height = 100)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 209, 10 + height - 1};
        auto* f = new fldlist(&rec);
        f->updateFlags |= FLDuClassField;
        f->setDefaults();
        f->createWindow(rec);
        if (several)
            f->optionsA |= LSTaMultiple;
        for (const std::string& t : texts)
            f->insertLine(0, t);
        f->setCurrentLine(line, false);
        seen.clear();
        return f;
    }
    static void key(fldlist* f, uint8_t vchar, bool shift = false)
    {
        f->keyEvent(FLDgetHwnd(f), FLDmKeyDown, qkey::qkeyVirtual(vchar, shift, false, false), true);
    }
    static void type(fldlist* f, const std::string& keys)
    {
        for (char c : keys)
            f->keyEvent(FLDgetHwnd(f), FLDmKeyDown, qkey::qkeyChar(uint32_t(uint8_t(c)), false, false, false), true);
    }
    // A press and a release on a line (by its middle), with modifiers.
    static void click(fldlist* f, int32_t line, bool shift = false, bool ctrl = false)
    {
        const qpoint p = middleOf(f, line);
        const qkey k = qkey::qkeyVirtual(0, shift, false, ctrl);
        f->mouseEvent(FLDgetHwnd(f), FLDmLeftDown, k, p, true);
        f->mouseEvent(FLDgetHwnd(f), FLDmLeftUp, k, p, true);
    }
    static qpoint middleOf(fldlist* f, int32_t line)
    {
        return qpoint{20, int16_t((line - f->firstVisibleLine()) * f->lineHeight + f->lineHeight / 2)};
    }
    std::vector<int32_t> linesOf(int32_t code) const
    {
        std::vector<int32_t> out;
        for (const fldtest::Seen& s : seen)
            if (s.code == code)
                out.push_back(s.ints.count(FLDparLine) ? s.ints.at(FLDparLine) : -1);
        return out;
    }

    fldtest::RecWindow* window = nullptr;
    int beeps = 0;
};

TEST(ListTerms, ALineMatchesWhenItStartsWithTheFirstTermAndHoldsTheOthers)
{
    struct Case {
        const char* typed;
        const char* line;
        bool matches;
    } cases[] = {
        {"AB", "abacus", true},
        {"AB*CD", "  Abbey road CD  ", true},  // trimmed and upper-cased
        {"AB*CD", "cd about", false},          // the first term starts the line
        {"AB*CD", "abacus", false},
        {"*CD", "a cd", true},               // an empty first term: anywhere
        {"A*B*C*D*E", "adcb", true},           // at most four terms: E is not one
        {"A**C", "axc", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FLDmatchTerms(c.line, FLDtypeAheadTerms(c.typed)), c.matches) << c.typed << " / " << c.line;
    EXPECT_EQ(FLDtypeAheadTerms("A*B*C*D*E").size(), 4u);
    EXPECT_EQ(FLDtypeAheadTerms(std::string(100, 'X'))[0].size(), 80u);
}

TEST_F(Lists, TypingFindsTheLineThatStartsWithTheFirstTermAndHoldsTheRestAndMinusSearchesBack)
{
    fldlist* f = make({"apple", "abbey cd", "abacus", "abcd", "zebra", "ab cd player"}, 0);
    FLDsetFocusField(f);  // typing goes to the focus field
    settle();
    seen.clear();
    type(f, "A");
    EXPECT_EQ(f->current, 1);
    type(f, "B");
    EXPECT_EQ(f->current, 2);
    type(f, "*C");
    EXPECT_EQ(f->current, 2);  // "abbey cd" holds C: it stays, and nothing new is sent
    type(f, "D");
    EXPECT_EQ(f->current, 2);
    EXPECT_EQ(fldlist::getTypeAheadText(), "AB*CD");
    // "+" goes on forward from the current line, "-" back.
    type(f, "+");
    EXPECT_EQ(f->current, 4);
    type(f, "+");
    EXPECT_EQ(f->current, 6);
    type(f, "-");
    EXPECT_EQ(f->current, 4);
    EXPECT_EQ(linesOf(FLDevClick), (std::vector<int32_t>{1, 2, 4, 6, 4}));
    EXPECT_EQ(beeps, 0);
    delete f;
}

TEST_F(Lists, AFailedTypeAheadCharacterBeepsAndIsTakenOff)
{
    fldlist* f = make({"red", "green", "grey"}, 1);
    FLDsetFocusField(f);
    settle();
    type(f, "GRQ");
    EXPECT_EQ(fldlist::getTypeAheadText(), "GR");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(f->current, 2);
    type(f, "E");
    type(f, "Y");
    EXPECT_EQ(f->current, 3);
    // Searching again with nothing typed only beeps; a click empties the text.
    click(f, 1);
    EXPECT_EQ(fldlist::getTypeAheadText(), "");
    type(f, "-");
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(f->current, 1);
    // Another field's typing starts afresh.
    fldlist* other = make({"gamma"}, 0);
    type(f, "G");
    type(other, "G");
    EXPECT_EQ(fldlist::getTypeAheadText(), "G");
    EXPECT_EQ(FLDtypeAheadOwner(), other->serialNumber);
    delete other;
    delete f;
}

TEST_F(Lists, KeysMoveTheCurrentLineWithinTheListAndReportOnlyChanges)
{
    std::vector<std::string> texts;
    for (int i = 1; i <= 30; ++i)
        texts.push_back("line " + std::to_string(i));
    fldlist* f = make(texts, 1, false, 100);
    const int32_t page = 100 / f->lineHeight;  // the whole lines that fit
    ASSERT_GT(page, 1);
    key(f, VCHup);  // on line 1 already
    EXPECT_TRUE(seen.empty());
    key(f, VCHpageDown);
    EXPECT_EQ(f->current, 1 + page);
    key(f, VCHpageDown);
    EXPECT_EQ(f->current, 1 + 2 * page);
    // The new current line is scrolled into view at the bottom.
    int32_t first = 0, last = 0;
    f->visibleLineRange(first, last);
    EXPECT_GE(f->current, first);
    EXPECT_LT(f->current, last);
    key(f, VCHend);
    EXPECT_EQ(f->current, 30);
    key(f, VCHdown);
    key(f, VCHpageDown);
    EXPECT_EQ(f->current, 30);
    key(f, VCHpageUp);
    EXPECT_EQ(f->current, 30 - page);
    EXPECT_EQ(f->firstVisibleLine(), 30 - page);  // upward moves put the line on top
    key(f, VCHhome);
    EXPECT_EQ(f->current, 1);
    EXPECT_EQ(f->getList()->curRow(), 1);
    EXPECT_EQ(linesOf(FLDevClick), (std::vector<int32_t>{1 + page, 1 + 2 * page, 30, 30 - page, 1}));
    // Keys that do not move the line are left to the field base, even on an empty list.
    EXPECT_FALSE(f->keyEvent(FLDgetHwnd(f), FLDmKeyDown, qkey::qkeyVirtual(VCHleft, false, false, false), true));
    fldlist* empty = make({}, 0);
    EXPECT_TRUE(empty->keyEvent(FLDgetHwnd(empty), FLDmKeyDown, qkey::qkeyVirtual(VCHdown, false, false, false), true));
    EXPECT_FALSE(empty->keyEvent(FLDgetHwnd(empty), FLDmKeyDown, qkey::qkeyVirtual(VCHleft, false, false, false), true));
    delete empty;
    delete f;
}

TEST_F(Lists, ShiftDownExtendsTheSelectionFromTheFirstLineAndPlainKeysSelectOneLine)
{
    fldlist* f = make({"a", "b", "c", "d", "e", "f"}, 0, true);
    click(f, 2);
    EXPECT_EQ(f->selectedLines(), std::vector<int32_t>{2});
    key(f, VCHdown, true);
    key(f, VCHdown, true);
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(f->current, 4);
    key(f, VCHdown);
    EXPECT_EQ(f->selectedLines(), std::vector<int32_t>{5});
    EXPECT_EQ(linesOf(FLDevClick), (std::vector<int32_t>{2, 3, 4, 5}));
    // The selection is the list's own: its row flags.
    EXPECT_TRUE(f->getList()->getRowFlag(5, 0));
    EXPECT_FALSE(f->getList()->getRowFlag(2, 0));
    delete f;
}

TEST_F(Lists, ClicksSelectToggleAndExtendAndASelectedLineIsDecidedAtRelease)
{
    fldlist* f = make({"a", "b", "c", "d", "e", "f"}, 0, true);
    click(f, 2);
    click(f, 4, false, true);  // Ctrl toggles on
    click(f, 5, true);         // Shift extends from the anchor (the Ctrl-click's line)
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{4, 5}));
    click(f, 3, false, true);
    click(f, 4, false, true);  // and off again
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{3, 5}));
    // A press on a selected line decides nothing until it is released: then it is alone.
    const qpoint p = middleOf(f, 5);
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftDown, qkey{}, p, true);
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(f->current, 5);
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftUp, qkey{}, p, true);
    EXPECT_EQ(f->selectedLines(), std::vector<int32_t>{5});
    // Every release reports the current line.
    EXPECT_EQ(linesOf(FLDevClick).size(), 6u);
    EXPECT_EQ(linesOf(FLDevClick).back(), 5);
    // A press below the last line deselects everything.
    const qpoint below{20, int16_t(6 * f->lineHeight + 2)};
    ASSERT_LT(below.y, 100);
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftDown, qkey{}, below, true);
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftUp, qkey{}, below, true);
    EXPECT_TRUE(f->selectedLines().empty());
    delete f;
}

TEST_F(Lists, AContextClickMakesAnUnselectedLineTheOnlyOneAndOffTheLinesDeselects)
{
    fldlist* f = make({"a", "b", "c", "d", "e", "f"}, 0, true);
    const os::Win w = FLDgetHwnd(f);
    auto context = [&](qpoint p) { f->mouseEvent(w, FLDmRightDown, qkey{}, p, true); };
    click(f, 2);
    click(f, 3, true);
    seen.clear();
    // On a selected line the selection stays, and nothing is sent.
    context(middleOf(f, 3));
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(linesOf(FLDevClick).empty());
    // On another line: it alone, current, and the methods hear the line.
    context(middleOf(f, 5));
    EXPECT_EQ(f->selectedLines(), std::vector<int32_t>{5});
    EXPECT_EQ(f->current, 5);
    EXPECT_EQ(linesOf(FLDevClick), std::vector<int32_t>{5});
    // Below the lines everything is deselected and line 0 is reported; unless the field keeps it.
    const qpoint below{20, int16_t(6 * f->lineHeight + 2)};
    context(below);
    EXPECT_TRUE(f->selectedLines().empty());
    EXPECT_EQ(linesOf(FLDevClick), (std::vector<int32_t>{5, 0}));
    context(middleOf(f, 1));
    f->optionsD |= LSTdRightClickKeeps;
    context(below);
    EXPECT_EQ(f->selectedLines(), std::vector<int32_t>{1});
    // From the keyboard (-1, -1) it is the current line, which is already selected.
    seen.clear();
    qpoint keyboard{-1, -1};
    f->eventProc(w, FLDmContextMenu, 0, reinterpret_cast<intptr_t>(&keyboard), 0);
    EXPECT_EQ(f->selectedLines(), std::vector<int32_t>{1});
    EXPECT_TRUE(linesOf(FLDevClick).empty());
    // A single-selection list: the line becomes current; a disabled one takes no context click.
    fldlist* g = make({"a", "b", "c"}, 1);
    g->mouseEvent(FLDgetHwnd(g), FLDmRightDown, qkey{}, middleOf(g, 3), true);
    EXPECT_EQ(g->current, 3);
    EXPECT_EQ(linesOf(FLDevClick), std::vector<int32_t>{3});
    g->stateFlags |= FLDsDisabled;
    g->mouseEvent(FLDgetHwnd(g), FLDmRightDown, qkey{}, middleOf(g, 1), true);
    EXPECT_EQ(g->current, 3);
    delete g;
    delete f;
}

TEST_F(Lists, DraggingOverLinesSelectsTheRangeFromThePressAndDropsWhatItLeaves)
{
    fldlist* f = make({"a", "b", "c", "d", "e", "f"}, 0, true);
    const os::Win w = FLDgetHwnd(f);
    f->mouseEvent(w, FLDmLeftDown, qkey{}, middleOf(f, 2), true);
    f->mouseEvent(w, FLDmMouseMove, qkey{}, middleOf(f, 5), true);
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{2, 3, 4, 5}));
    f->mouseEvent(w, FLDmMouseMove, qkey{}, middleOf(f, 3), true);
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{2, 3}));
    f->mouseEvent(w, FLDmLeftUp, qkey{}, middleOf(f, 3), true);
    EXPECT_EQ(f->current, 3);
    EXPECT_EQ(linesOf(FLDevClick), std::vector<int32_t>{3});
    delete f;
}

TEST_F(Lists, SingleSelectionFollowsTheCurrentLineAndADisabledListTakesNoClicks)
{
    fldlist* f = make({"a", "b", "c"}, 1);
    click(f, 3);
    EXPECT_EQ(f->current, 3);
    EXPECT_TRUE(f->selectedLines().empty());  // no row flags: the current line is the choice
    f->stateFlags |= FLDsDisabled;
    click(f, 2);
    EXPECT_EQ(f->current, 3);
    EXPECT_EQ(linesOf(FLDevClick), std::vector<int32_t>{3});
    delete f;
}

TEST_F(Lists, ADoubleClickAndReturnSendEvent6WithTheLine)
{
    fldlist* f = make({"a", "b", "c", "d"}, 1, true);
    click(f, 2);
    f->mouseEvent(FLDgetHwnd(f), FLDmLeftDouble, qkey{}, middleOf(f, 3), true);
    EXPECT_EQ(f->selectedLines(), std::vector<int32_t>{3});
    key(f, VCHdown);
    key(f, VCHenter);
    EXPECT_EQ(linesOf(FLDevDoubleClick), (std::vector<int32_t>{3, 3}));
    // Select all (the edit command) reports the current line.
    seen.clear();
    f->eventProc(FLDgetHwnd(f), FLDmEditCommand, LSTeditKind, LSTcommandSelectAll, 0);
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(linesOf(FLDevClick), std::vector<int32_t>{3});
    // Space acts on the current line: alone selected, and reported.
    click(f, 4);
    click(f, 1, false, true);  // toggled on: current
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{1, 4}));
    seen.clear();
    type(f, " ");
    EXPECT_EQ(f->selectedLines(), std::vector<int32_t>{1});
    EXPECT_EQ(linesOf(FLDevClick), std::vector<int32_t>{1});
    delete f;
}

TEST_F(Lists, ASortedUniqueListRefusesAnEqualTextAndKeepsItsOrder)
{
    fldlist* f = make({}, 0);
    f->optionsA |= LSTaSorted | LSTaUnique;
    for (const char* t : {"pear", "apple", "plum", "fig"})
        EXPECT_GT(f->insertLine(0, t), 0) << t;
    EXPECT_EQ(f->insertLine(0, "plum"), 0);
    EXPECT_EQ(f->getLineCount(), 4);
    std::vector<std::string> order;
    for (int32_t n = 1; n <= f->getLineCount(); ++n)
        order.push_back(f->getLineText(n));
    EXPECT_EQ(order, (std::vector<std::string>{"apple", "fig", "pear", "plum"}));
    // Not unique: the equal text goes in after its equal.
    f->optionsA &= uint8_t(~LSTaUnique);
    EXPECT_EQ(f->insertLine(0, "fig"), 3);
    // A fixed list is not changed at all.
    f->modeFlags |= LSTmFixedList;
    EXPECT_EQ(f->insertLine(0, "kiwi"), 5);
    EXPECT_EQ(f->getLineCount(), 5);
    delete f;
}

TEST_F(Lists, TheSelectionEndsAndTheVisibleLinesAsProperties)
{
    fldlist* f = make({"a", "b", "c", "d", "e", "f", "g", "h"}, 0, true);
    auto get = [&](int id) {
        fldval r;
        EXPECT_TRUE(FLDlistLineAttribute(f, id, FLDopGet, nullptr, r)) << id;
        return r.getLong();
    };
    auto put = [&](int id, int32_t n) {
        fldval v, r;
        v.setLong(n);
        EXPECT_TRUE(FLDlistLineAttribute(f, id, FLDopAssign, &v, r)) << id;
    };
    EXPECT_EQ(get(LSTpropSelStart), 0);  // nothing selected
    f->setLineSelected(2, true);
    f->setLineSelected(6, true);
    EXPECT_EQ(get(LSTpropSelStart), 2);
    EXPECT_EQ(get(LSTpropSelEnd), 6);
    put(LSTpropSelEnd, 4);  // from the first selected up to 4, nothing after
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{2, 3, 4}));
    put(LSTpropSelStart, 3);  // nothing before 3
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(get(LSTpropFirstVisible), 1);
    EXPECT_EQ(get(LSTpropLastVisible), std::min(8, 1 + 100 / f->lineHeight));
    fldval r;
    EXPECT_TRUE(FLDlistLineAttribute(f, LSTpropLastVisible, FLDopCanAssign, nullptr, r));
    EXPECT_EQ(r.getBool(), fvbNo);
    // With single selection the ends are the current line.
    f->optionsA &= uint8_t(~LSTaMultiple);
    put(LSTpropSelStart, 7);
    EXPECT_EQ(f->current, 7);
    EXPECT_EQ(get(LSTpropSelEnd), 7);
    delete f;
}

TEST_F(Lists, DropsBetweenLinesNeedDropsAccepted)
{
    fldlist* f = make({"a"}, 0);
    fldval on, off, r;
    on.setBool(fvbYes, 0);
    off.setBool(fvbNo, 0);
    ASSERT_TRUE(FLDattribute(f, LSTpropDropsBetween, FLDopCanAssign, nullptr, r));
    EXPECT_EQ(r.getBool(), fvbNo);
    ASSERT_TRUE(FLDattribute(f, LSTpropAcceptsDrops, FLDopAssign, &on, r));
    ASSERT_TRUE(FLDattribute(f, LSTpropDropsBetween, FLDopAssign, &on, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    EXPECT_EQ(f->optionsB & (LSTbAcceptsDrops | LSTbDropsBetween), LSTbAcceptsDrops | LSTbDropsBetween);
    ASSERT_TRUE(FLDattribute(f, LSTpropAcceptsDrops, FLDopAssign, &off, r));
    EXPECT_EQ(f->optionsB & (LSTbAcceptsDrops | LSTbDropsBetween), 0);
    delete f;
}

TEST_F(Lists, APaintDrawsTheLinesInViewWithTheCurrentOrSelectedOnesHighlighted)
{
    fldlist* f = make({"one", "two", "three", "four"}, 2);
    f->invalidateRect(nullptr);
    pumpMessages();
    ASSERT_EQ(f->drawn.size(), 4u);
    for (const auto& [n, d] : f->drawn)
        EXPECT_EQ(d.highlighted, n == 2) << n;
    EXPECT_EQ(f->drawn[3].text, "three");
    // The highlight fills the line in the selection colour.
    os::Dc* dc = WNDstartDraw(FLDgetHwnd(f));
    const qpoint inside = middleOf(f, 2);
    EXPECT_EQ(GDIgetPixel(dc, 150, inside.y) & 0xFFFFFF, GDIgetRealColor(FLDhighlightBackground(f)) & 0xFFFFFF);
    EXPECT_EQ(GDIgetPixel(dc, 150, middleOf(f, 3).y) & 0xFFFFFF, GDIgetRealColor(FLDcolourWindow) & 0xFFFFFF);
    WNDendDraw(FLDgetHwnd(f), dc);
    // Several lines: the selected ones.
    f->optionsA |= LSTaMultiple;
    f->setLineSelected(1, true);
    f->setLineSelected(4, true);
    f->invalidateRect(nullptr);
    pumpMessages();
    std::vector<int32_t> lit;
    for (const auto& [n, d] : f->drawn)
        if (d.highlighted)
            lit.push_back(n);
    EXPECT_EQ(lit, (std::vector<int32_t>{1, 4}));
    delete f;
}

TEST_F(Lists, DraggingFromASelectedLineDragsTheWholeSelectionAsTheList)
{
    fldlist* f = make({"a", "b", "c", "d"}, 0, true);
    f->dragMode = 1;
    const os::Win w = FLDgetHwnd(f);
    click(f, 2);
    click(f, 3, true);
    ASSERT_EQ(f->selectedLines(), (std::vector<int32_t>{2, 3}));
    auto send = [&](uint32_t message, qpoint p) { f->eventProc(w, message, 0, os::makeLong(p.x, p.y), 0); };
    // Without a drag mode a move from a selected line selects a range instead.
    f->dragMode = 0;
    const qpoint two = middleOf(f, 2);
    send(FLDmLeftDown, two);
    send(FLDmMouseMove, qpoint{int16_t(two.x + 10), two.y});
    EXPECT_EQ(FLDglobals().drag, nullptr);
    send(FLDmLeftUp, qpoint{int16_t(two.x + 10), two.y});
    EXPECT_EQ(f->selectedLines(), std::vector<int32_t>{2});
    f->dragMode = 1;
    click(f, 3, true);
    // With one, moving more than 3 pixels from a selected line starts a drag and the selection stays.
    send(FLDmLeftDown, two);
    send(FLDmMouseMove, qpoint{int16_t(two.x + 10), two.y});
    ASSERT_NE(FLDglobals().drag, nullptr);
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{2, 3}));
    // What it drags: the list.
    FLDdragRecord& record = *FLDglobals().drag;
    f->dragDrop(w, FLDmDragDrop, FLDdragKindAsk, reinterpret_cast<intptr_t>(&record), 0);
    ASSERT_TRUE(record.dragValue);
    qlist* dragged = record.dragValue->getList(false, false, true);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->rowCount(), 4);
    send(FLDmLeftUp, qpoint{int16_t(two.x + 10), two.y});
    EXPECT_EQ(f->selectedLines(), (std::vector<int32_t>{2, 3}));
    delete f;
}

// A drag from one list over another that takes drops: the line the pointer is over (between
// lines, the boundary nearer the pointer, up to below the last line) is the drag's part of the
// target, so the feedback moves with the pointer from line to line; a drop below the last line
// draws its line under it.
TEST_F(Lists, ADragOverAListThatTakesDropsReportsTheLineThePointerIsOver)
{
    fldlist* source = make({"moved"}, 1);
    source->dragMode = 1;
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.number = 2;
    rec.rect = qrect{220, 10, 379, 209};
    auto* target = new fldlist(&rec);
    target->updateFlags |= FLDuClassField;
    target->setDefaults();
    target->createWindow(rec);
    for (const char* t : {"a", "b", "c", "d"})
        target->insertLine(0, t);
    // Without $acceptsdrops the list takes no drop; with it, from fields of every kind.
    qpoint inside{20, 5};
    WNDmapWindowPoint(FLDgetHwnd(target), 0, &inside);
    const auto mayDrop = [&](FLDdragRecord& r) {
        r.current = inside;
        return target->eventProc(FLDgetHwnd(target), FLDmDragDrop, FLDdragMayDrop, reinterpret_cast<intptr_t>(&r), 0);
    };
    {
        FLDdragRecord r;
        r.source = source;
        r.sourceSerial = FLDserialOf(source);
        EXPECT_EQ(mayDrop(r), 0);
        target->optionsB |= LSTbAcceptsDrops;
        EXPECT_NE(mayDrop(r), 0);
    }
    const os::Win sw = FLDgetHwnd(source), tw = FLDgetHwnd(target);
    const qpoint from = middleOf(source, 1);
    source->eventProc(sw, FLDmLeftDown, 0, os::makeLong(from.x, from.y), 0);
    source->eventProc(sw, FLDmMouseMove, 0, os::makeLong(int16_t(from.x + 10), from.y), 0);
    ASSERT_NE(FLDglobals().drag, nullptr);
    FLDdragRecord& record = *FLDglobals().drag;
    const int32_t h = target->lineHeight;
    // Over the target at y (its client area): what the drag reports, and the drop line shown.
    auto over = [&](int32_t y, int32_t& dropLine) {
        qpoint p{20, int16_t(y)};
        WNDmapWindowPoint(tw, 0, &p);
        record.current = p;
        record.newTargetPart = -1;
        const auto lp = reinterpret_cast<intptr_t>(&record);
        EXPECT_NE(target->eventProc(tw, FLDmDragDrop, FLDdragMayDrop, lp, 0), 0) << y;
        target->eventProc(tw, FLDmDragDrop, FLDdragEnter, lp, 0);
        dropLine = target->dropLine;
        target->eventProc(tw, FLDmDragDrop, FLDdragLeave, lp, 0);
        return record.newTargetPart;
    };
    struct Case {
        int32_t y;
        bool between;
        int32_t part, dropLine;
    };
    const Case cases[] = {
        {1, true, 1, 1},            // the top of line 1
        {h + 2, true, 2, 2},        // the upper half of line 2: above it
        {2 * h - 2, true, 3, 3},    // its lower half: below it
        {4 * h + 20, true, 5, 5},   // below the last line
        {2 * h - 2, false, 2, 0},   // onto lines: the line itself, no insertion line
        {4 * h + 20, false, 0, 0},  // onto lines, beside them: none
    };
    for (const Case& c : cases) {
        target->optionsB =
            uint8_t(c.between ? target->optionsB | LSTbDropsBetween : target->optionsB & ~LSTbDropsBetween);
        int32_t shown = -1;
        EXPECT_EQ(over(c.y, shown), c.part) << c.y << " between " << c.between;
        EXPECT_EQ(shown, c.dropLine) << c.y << " between " << c.between;
    }
    // Onto lines: the line under the drag shows chosen in place of the current line until the drag
    // leaves.
    target->optionsB = uint8_t(target->optionsB & ~LSTbDropsBetween);
    target->setCurrentLine(4, false);
    {
        qpoint p{20, int16_t(2 * h - 2)};
        WNDmapWindowPoint(tw, 0, &p);
        record.current = p;
        target->eventProc(tw, FLDmDragDrop, FLDdragEnter, reinterpret_cast<intptr_t>(&record), 0);
        pumpMessages();
        EXPECT_TRUE(target->drawn[2].highlighted);
        EXPECT_FALSE(target->drawn[4].highlighted);
        target->eventProc(tw, FLDmDragDrop, FLDdragLeave, reinterpret_cast<intptr_t>(&record), 0);
        pumpMessages();
        EXPECT_FALSE(target->drawn[2].highlighted);
        EXPECT_TRUE(target->drawn[4].highlighted);
    }
    // Below the last line the insertion line is drawn under it, in the text colour.
    target->optionsB |= LSTbDropsBetween;
    qpoint p{20, int16_t(4 * h + 20)};
    WNDmapWindowPoint(tw, 0, &p);
    record.current = p;
    target->eventProc(tw, FLDmDragDrop, FLDdragEnter, reinterpret_cast<intptr_t>(&record), 0);
    pumpMessages();
    os::Dc* dc = os::winGetDc(tw);
    const os::Color on = dc->getPixel(40, 4 * h), off = dc->getPixel(40, 4 * h + 3);
    os::winReleaseDc(tw, dc);
    EXPECT_NE(on, off) << "the line under the last line";
    target->eventProc(tw, FLDmDragDrop, FLDdragLeave, reinterpret_cast<intptr_t>(&record), 0);
    // Dropped there: the target's method hears the line the drop goes in.
    record.target = target;
    record.targetSerial = FLDserialOf(target);
    record.targetWindow = tw;
    record.targetPart = 5;
    seen.clear();
    source->eventProc(sw, FLDmDragDrop, FLDdragEnd, reinterpret_cast<intptr_t>(&record), 0);
    const auto drop =
        std::find_if(seen.begin(), seen.end(), [](const fldtest::Seen& s) { return s.code == FLDevDrop; });
    ASSERT_NE(drop, seen.end());
    EXPECT_EQ(drop->field, target);
    EXPECT_EQ(drop->ints.count(FLDparLine) ? drop->ints.at(FLDparLine) : -1, 5);
    source->eventProc(sw, FLDmLeftUp, 0, os::makeLong(int16_t(from.x + 10), from.y), 0);
    delete target;
    delete source;
}

}  // namespace

namespace {

// Delivers a queued click (110 or 111), or a queued click on a line (112), as the method commands
// queue them.
void queued(fldlist* f, int32_t code, int32_t value)
{
    auto* e = new fldevent(code, f, nullptr, nullptr, FLDgetHwnd(f), true, 0, nullptr);
    e->value = value;
    EVdeliverFieldEvent(e, nullptr);
}

}  // namespace

TEST_F(Lists, AQueuedClickOnALineIsOneClickOnThatLineAndAPlainOneClicksTheCurrentLine)
{
    fldlist* f = make({"a", "b", "c", "d"}, 1);
    // A click on line 3: the plain click before it says a line follows, and reports nothing.
    queued(f, FLDevQueuedClick, 1);
    queued(f, LSTevQueuedClickWithLine, 3);
    EXPECT_EQ(linesOf(FLDevClick), std::vector<int32_t>{3});
    EXPECT_EQ(f->current, 3);
    // A click and a double click that name no line land on the current one.
    seen.clear();
    queued(f, FLDevQueuedClick, 0);
    queued(f, FLDevQueuedDoubleClick, 0);
    EXPECT_EQ(linesOf(FLDevClick), std::vector<int32_t>{3});
    EXPECT_EQ(linesOf(FLDevDoubleClick), std::vector<int32_t>{3});
    delete f;
}

TEST_F(Lists, ALongTypeAheadSearchLetsTheUserBreakItOff)
{
    std::vector<std::string> texts(3000, "plain");
    texts.back() = "zebra";
    fldlist* f = make(texts, 1);
    FLDsetFocusField(f);
    settle();
    // The cancel key pressed while it runs stops it: nothing is found, the line stays.
    os::msgPost(FLDgetHwnd(f), os::msg::keyDown, uintptr_t(os::vk::cancel), 0);
    type(f, "Z");
    EXPECT_EQ(f->current, 1);
    // The broken-off character was taken off again; typed anew it is found at the far end.
    EXPECT_EQ(fldlist::getTypeAheadText(), "");
    type(f, "Z");
    EXPECT_EQ(f->current, 3000);
    delete f;
}
