// The tree list of a window class: its settings as the class's field record keeps them (what a
// record does not hold keeps the tree's default), written back and made again, and its design list
// built into nodes.
#include <gtest/gtest.h>

#include <string>

#include "fields/attributes.h"
#include "listfields/tests/classwindow.h"
#include "listfields/tree.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Checks that a tree list's settings survive the trip from class source to field record to live
// tree and back. The class is opened from this text; the tests read the tree made from it, change
// it, store it into a second format with FLDstoreField and compare the tree remade from there.
// Most values differ from one another, so a setting read from another's place shows up: 741 must
// arrive as width 60, 751 as indent 16, 287 as colour 255.
const char* const shelvesSource = R"(class wShelves
kind window
field 20 tlShelves 10 10 200 300
property 758 3
property 366 Item,Count,Note
property 741 60
property 751 16
property 287 255
property 818 65280
)";

// Googletest builds a new fixture for each test, so the class is opened again each time and
// changes to the tree in one test don't reach the next.
class TreeRecords : public lsttest::ClassWindow {
protected:
    void SetUp() override { openClass(shelvesSource, "wShelves", "treerecord"); }
    fldtree* tree() { return TREEasTree(fieldOf(1)); }
    // Overwrites one number in the nested record held in column 3 of the field's record. No line
    // is passed, so the caller selects the field with WRFMTsetCurrentField beforehand.
    static void putSetting(wrfmt& format, int column, int32_t n)
    {
        crb* record = WRFMTfieldRecordAt(format, true);
        fldval* held = record ? record->getFieldVal(3, false) : nullptr;
        // A fatal assertion leaves only this helper, not the calling test, which carries on after
        // the failure is recorded.
        ASSERT_TRUE(held && held->type() == fftCrb);
        held->getCrb(false)->getFieldVal(column, true)->setLong(n);
    }
};

TEST_F(TreeRecords, TheClassLineGivesColumnsAndSettingsAndKeepsTheDefaultsOfTheRest)
{
    fldtree* t = tree();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->columnCount(), 3);
    EXPECT_EQ(t->headingsText(), "Item,Count,Note");
    EXPECT_EQ(t->defaultColumnWidth, 60);
    EXPECT_EQ(t->indent, 16);
    EXPECT_EQ(t->headingColour, 255u);
    EXPECT_EQ(t->headingTextColour, 65280u);
    // Not in the record: the tree's own defaults, also after the field's defaults were set again.
    EXPECT_EQ(t->textIndent, 8);
    EXPECT_TRUE(t->verticalLines && t->horizontalLines && t->showIcons);
    EXPECT_EQ(t->boxIcon, TREEboxIcon);
    EXPECT_EQ(t->defaultIcon, TREEdefaultIcon);
    // The heading colours have columns of their own: the margin and indent are untouched.
    wrfmt format(library, windowClass, false);
    WRFMTsetCurrentField(format, 1);
    fldval result;
    // Asks the class format, not the live tree, so this checks what is stored under each number.
    ASSERT_TRUE(format.fieldAttribute(1, 287, 0, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 255);
    ASSERT_TRUE(format.fieldAttribute(1, 751, 0, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 16);
}

TEST_F(TreeRecords, ATreeWrittenBackIsMadeAgainWithItsColumnsAndSettings)
{
    fldtree* t = tree();
    ASSERT_NE(t, nullptr);
    // Positions are running sums of the widths: column 1 ends at 90 and column 2 at 90 + 40 = 130,
    // the two values checked after the remake.
    t->setWidths("90,40,70");
    t->headerHidden = false;
    t->boldHeadings = true;
    t->columnsResizable = false;
    t->fullRowHighlight = false;
    t->showIcons = false;
    t->textIndent = 5;
    t->boxesAtLevel = 0;
    t->openImageMode = 2;
    t->setThemeMode(1, false);
    wrfmt copy(library, windowClass, false);
    const int line = FLDstoreField(t, copy, 0);
    // The returned line selects the stored field and is what remake builds from, so the test stops
    // here unless it is positive.
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindTreeList);
    fldtree* again = TREEasTree(remake(copy, line));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->headingsText(), "Item,Count,Note");
    EXPECT_EQ(again->positions[1], 90);
    EXPECT_EQ(again->positions[2], 130);
    EXPECT_FALSE(again->headerHidden);
    EXPECT_TRUE(again->boldHeadings);
    EXPECT_FALSE(again->columnsResizable);
    EXPECT_FALSE(again->fullRowHighlight);
    EXPECT_FALSE(again->showIcons);
    EXPECT_EQ(again->textIndent, 5);
    EXPECT_EQ(again->indent, 16);
    EXPECT_EQ(again->boxesAtLevel, 0);
    EXPECT_EQ(again->openImageMode, 2);
    EXPECT_EQ(again->themeMode, 1);
    EXPECT_EQ(again->headingColour, 255u);
    // A stored count of 0 and no positions: one column.
    WRFMTsetCurrentField(copy, line);
    putSetting(copy, 12, 0);
    crb* record = WRFMTfieldRecordAt(copy, true);
    record->getFieldVal(3, false)->getCrb(false)->getFieldVal(18, true)->setNull(fftList, 0);
    fldtree* one = TREEasTree(remake(copy, line));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->columnCount(), 1);
}

TEST_F(TreeRecords, TheDesignListIsBuiltIntoNodesAndKept)
{
    fldtree* t = tree();
    ASSERT_NE(t, nullptr);
    t->addNode("Fruit", 1, 0, true, nullptr, 0, nullptr, nullptr, false);
    TREEnode* fruit = t->nodeOfRow(1);
    t->addNode("Apples", 2, 0, false, fruit, 0, nullptr, nullptr, false);
    // The list must exist and be filled before the store, as the remade tree gets its nodes from
    // it.
    t->designList = std::make_unique<qlist>(LSTstandard);
    t->exportLevelList(nullptr, *t->designList, false, false);
    // One row for each node, shown or not: Fruit and its child Apples make 2.
    ASSERT_EQ(t->designList->rowCount(), 2);
    wrfmt copy(library, windowClass, false);
    const int line = FLDstoreField(t, copy, 0);
    fldtree* again = TREEasTree(remake(copy, line));
    ASSERT_NE(again, nullptr);
    // Counts shown rows only: Fruit comes back collapsed, so Apples is reached through childAt
    // instead of a row.
    ASSERT_EQ(again->getLineCount(), 1);
    TREEnode* top = again->nodeOfRow(1);
    EXPECT_EQ(top->text, "Fruit");
    EXPECT_EQ(top->ident, 1);
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->childAt(1)->text, "Apples");
    ASSERT_NE(again->designList, nullptr);
    EXPECT_EQ(again->designList->rowCount(), 2);
}

}  // namespace
