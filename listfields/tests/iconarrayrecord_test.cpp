// The icon array of a window class: the list variable of its data name shown as items, a queued
// click on an item, and its field record written back and read again (with the limits a record is
// held to).
#include <gtest/gtest.h>

#include <string>

#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "listfields/iconarray.h"
#include "listfields/tests/classwindow.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {


const char* const filesSource = R"(class wFiles
kind window
instancevar iFiles list
instancevar iIcon integer
instancevar iName character 20
method $construct
  Do iFiles.$definewith(iIcon,iName)
  Do iFiles.$add(1710,'letters')
  Do iFiles.$add(1706,'invoices')
  Do iFiles.$add(1703,'reports')
  Calculate iFiles.$currentline as 2
field 25 iaFiles 10 10 200 150
data iFiles
property 274 1
property 212 1
property 463 1
)";

class IconArrays : public lsttest::ClassWindow {
protected:
    void SetUp() override { openClass(filesSource, "wFiles", "iconarray"); }
    fldicons* icons() { return LSTasIconArray(fieldOf(1)); }
    static void putSub(wrfmt& format, int column, int32_t n)
    {
        crb* record = WRFMTfieldRecordAt(format, true);
        fldval* held = record ? record->getFieldVal(3, false) : nullptr;
        ASSERT_TRUE(held && held->type() == fftCrb);
        held->getCrb(false)->getFieldVal(column, true)->setLong(n);
    }
};

TEST_F(IconArrays, ShowTheListVariableOfTheirDataNameAndChangeItThroughTheSelection)
{
    fldicons* f = icons();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->getLineCount(), 3);
    EXPECT_EQ(f->getLineText(3), "reports");  // the second column is the label
    EXPECT_EQ(f->getCurrentLine(), 2);
    EXPECT_TRUE(f->small() && f->labels());
    // A record without a label width keeps the field's own: nine wide letters of its font.
    EXPECT_GT(f->labelWidth, ICONSleastLabelWidth);
    EXPECT_TRUE(f->iconOptions & ICONSoNoRename);    // and no label length
    // The selection is the variable's own list's.
    fldval v, done;
    v.setLong(2);
    ASSERT_TRUE(FLDattribute(f, LSTpropSelStart, FLDopAssign, &v, done));
    v.setLong(3);
    ASSERT_TRUE(FLDattribute(f, LSTpropSelEnd, FLDopAssign, &v, done));
    qlist* l = f->getList();
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->getRowFlag(1, 0));
    EXPECT_TRUE(l->getRowFlag(2, 0) && l->getRowFlag(3, 0));
}

TEST_F(IconArrays, DeletingAnItemDeletesTheLineOfTheVariable)
{
    fldicons* f = icons();
    ASSERT_NE(f, nullptr);
    f->iconOptions &= uint8_t(~ICONSoNoDelete);
    f->selectAll(false);
    f->setLineSelected(1, true);
    f->keyEvent(FLDgetHwnd(f), FLDmKeyDown, qkey::qkeyVirtual(VCHdelete, false, false, false), true);
    // Bound afresh, the field still shows the variable's list: it lost its first line.
    f->resync();
    ASSERT_EQ(f->getLineCount(), 2);
    EXPECT_EQ(f->getLineText(1), "invoices");
}

TEST_F(IconArrays, AnIconArrayWrittenBackIsMadeAgainWithItsLimits)
{
    fldicons* f = icons();
    ASSERT_NE(f, nullptr);
    fldval v, done;
    v.setLong(40);
    ASSERT_TRUE(FLDattribute(f, ICONSpropMaxLabel, FLDopAssign, &v, done));
    v.setLong(3);
    ASSERT_TRUE(FLDattribute(f, ICONSpropOverlayColumn, FLDopAssign, &v, done));
    wrfmt copy(library, windowClass, false);
    const int line = FLDstoreField(f, copy, 0);
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindIconArray);
    EXPECT_TRUE(uint32_t(copy.fieldLong(WRfldFlags)) & (1u << LBOXbitMultiple));
    fldicons* again = LSTasIconArray(remake(copy, line));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->maxLabel, 40);
    EXPECT_FALSE(again->iconOptions & ICONSoNoRename);
    EXPECT_EQ(again->overlayColumn, 3);
    EXPECT_TRUE(again->small() && again->labels());
    EXPECT_TRUE(again->optionsA & LSTaMultiple);
    EXPECT_TRUE(again->dataRef.equals(f->dataRef, false));
    EXPECT_EQ(again->getLineCount(), 3);
    // A label width of 5 is read as 20, a text column of 0 as 2.
    WRFMTsetCurrentField(copy, line);
    putSub(copy, 1, 5);
    putSub(copy, 5, 0);
    fldicons* third = LSTasIconArray(remake(copy, line));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->labelWidth, 20);
    EXPECT_EQ(third->textColumn, 2);
}

}  // namespace
