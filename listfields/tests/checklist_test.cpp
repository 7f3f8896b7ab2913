// The check list of window classes: checks kept as the list's selection, which lines may be
// checked by the check column, the box, the text and the space bar, select all, its two
// properties, and its field record written back and read again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "listfields/checklist.h"
#include "listfields/tests/classwindow.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

const char* const toppingsSource = R"(class wToppings
kind window
instancevar iToppings list
instancevar iName character 20
instancevar iInStock integer
method $construct
  Do iToppings.$definewith(iName,iInStock)
  Do iToppings.$add('cheese',1)
  Do iToppings.$add('olives',0)
  Do iToppings.$add('basil',1)
  Do iToppings.$add('anchovies',1)
field 22 clAll 10 10 150 150
data iToppings
field 22 clInStock 170 10 150 150
data iToppings
property 933 2
property 250 1234
field 22 clBeyond 330 10 150 150
data iToppings
property 933 7
)";

class CheckLists : public lsttest::ClassWindow {
protected:
    void SetUp() override { openClass(toppingsSource, "wToppings", "checklist"); }
    fldchecklist* checks(int n) { return CHKasCheckList(fieldOf(n)); }
    // A point on line n (from 1), x pixels from the left.
    static qpoint onLine(fldchecklist* c, int32_t n, int32_t x)
    {
        const qrect r = c->lineRect(n);
        return qpoint{x, (r.top + r.bottom) / 2};
    }
    static void click(fldchecklist* c, qpoint at)
    {
        c->mouseEvent(FLDgetHwnd(c), FLDmLeftDown, qkey{}, at, false);
        c->mouseEvent(FLDgetHwnd(c), FLDmLeftUp, qkey{}, at, false);
    }
    static bool assign(fldbasic* f, int id, int32_t n)
    {
        fldval v, done;
        v.setLong(n);
        EXPECT_TRUE(FLDattribute(f, id, FLDopAssign, &v, done)) << id;
        return done.getBool() == fvbYes;
    }
};

TEST_F(CheckLists, AreListsOfTheirDataNameWhoseChecksAreTheSelection)
{
    fldchecklist* c = checks(1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, CHKkind);
    EXPECT_EQ(c->getLineCount(), 4);
    EXPECT_EQ(checks(2)->checkColumn, 2);
    EXPECT_EQ(checks(2)->checkIcon, 1234);
    EXPECT_EQ(c->shownIcon(), CHKdefaultIcon);
    // Which lines may be checked: every line without a check column or with one past the list's
    // columns; by the column's integer otherwise; none while the field is disabled.
    std::vector<bool> all, inStock, beyond;
    for (int32_t n = 1; n <= 4; ++n) {
        all.push_back(checks(1)->canCheck(n));
        inStock.push_back(checks(2)->canCheck(n));
        beyond.push_back(checks(3)->canCheck(n));
    }
    EXPECT_EQ(all, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(inStock, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(beyond, (std::vector<bool>{true, true, true, true}));
    FLDenable(c, false);
    EXPECT_FALSE(c->canCheck(1));
}

TEST_F(CheckLists, TheBoxAndTheSpaceBarToggleALineAndTheTextOnlyMakesItCurrent)
{
    fldchecklist* c = checks(2);
    ASSERT_NE(c, nullptr);
    qlist* l = c->getList();
    click(c, onLine(c, 1, 2));
    click(c, onLine(c, 3, 2));
    EXPECT_EQ(c->selectedLines(), (std::vector<int32_t>{1, 3}));
    // Olives are out of stock: its box does nothing.
    click(c, onLine(c, 2, 2));
    EXPECT_EQ(c->selectedLines(), (std::vector<int32_t>{1, 3}));
    // A click on a line's text keeps the checks.
    click(c, onLine(c, 4, 100));
    EXPECT_EQ(c->current, 4);
    EXPECT_EQ(c->selectedLines(), (std::vector<int32_t>{1, 3}));
    // The box again unchecks.
    click(c, onLine(c, 1, 2));
    EXPECT_EQ(c->selectedLines(), (std::vector<int32_t>{3}));
    // Space toggles the current line, and again.
    FLDsetFocusField(c);
    const qkey space = qkey::qkeyChar(' ', false, false, false);
    c->keyEvent(FLDgetHwnd(c), FLDmKeyDown, space, true);
    EXPECT_EQ(c->selectedLines(), (std::vector<int32_t>{3, 4}));
    c->keyEvent(FLDgetHwnd(c), FLDmKeyDown, space, true);
    EXPECT_EQ(c->selectedLines(), (std::vector<int32_t>{3}));
    EXPECT_TRUE(l->getRowFlag(3, 0));
    // Moving the current line leaves the checks.
    c->keyEvent(FLDgetHwnd(c), FLDmKeyDown, qkey::qkeyVirtual(VCHup, false, false, false), true);
    EXPECT_EQ(c->current, 3);
    c->keyEvent(FLDgetHwnd(c), FLDmKeyDown, space, true);
    EXPECT_TRUE(c->selectedLines().empty());
}

TEST_F(CheckLists, SelectAllChecksEveryLineAndNothingOnAnEmptyList)
{
    fldchecklist* c = checks(1);
    ASSERT_NE(c, nullptr);
    c->eventProc(FLDgetHwnd(c), FLDmEditCommand, LSTeditKind, LSTcommandSelectAll, 0);
    EXPECT_EQ(c->selectedLines(), (std::vector<int32_t>{1, 2, 3, 4}));
    c->getList()->setRowCount(0, false);
    c->eventProc(FLDgetHwnd(c), FLDmEditCommand, LSTeditKind, LSTcommandSelectAll, 0);
    EXPECT_TRUE(c->selectedLines().empty());
}

TEST_F(CheckLists, PropertiesRefuseANegativeCheckColumnAndAnIconWithoutAnId)
{
    fldchecklist* c = checks(2);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(assign(c, CHKpropCheckColumn, -1));
    EXPECT_EQ(c->checkColumn, 2);
    EXPECT_TRUE(assign(c, CHKpropCheckColumn, 0));
    EXPECT_TRUE(c->canCheck(2));
    EXPECT_TRUE(assign(c, CHKpropIcon, 0x20000000));
    EXPECT_EQ(c->checkIcon, 0);
    EXPECT_EQ(c->shownIcon(), CHKdefaultIcon);
    EXPECT_TRUE(assign(c, CHKpropIcon, 0x10000000 | 1500));
    EXPECT_EQ(c->shownIcon(), 0x10000000 | 1500);
}

TEST_F(CheckLists, AreWrittenBackAsType22AndMadeAgainTheSame)
{
    fldchecklist* c = checks(2);
    ASSERT_NE(c, nullptr);
    assign(c, CHKpropCheckColumn, 1);
    wrfmt copy(library, windowClass, false);
    const int line = FLDstoreField(c, copy, 0);
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindCheckList);
    fldchecklist* again = CHKasCheckList(remake(copy, line));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->checkColumn, 1);
    EXPECT_EQ(again->checkIcon, 1234);
    EXPECT_TRUE(again->dataRef.equals(c->dataRef, false));
    EXPECT_EQ(again->getLineCount(), 4);
}

}  // namespace
