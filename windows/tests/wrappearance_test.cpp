// The appearance of class fields as properties: packed columns, limits, the silent report
// section, and values stored in other forms than they are given.
#include <gtest/gtest.h>

#include <cstdint>

#include "exec/tests/support.h"

#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// -1 when unhandled, else the answer.
int assign(wrfmt& f, int field, int property, int32_t value)
{
    fldvalbuf v, result;
    v.setLong(value);
    return f.fieldAttribute(field, property, 9, 0, &v, result) ? result.getLong() : -1;
}

int32_t read(wrfmt& f, int field, int property)
{
    fldvalbuf result;
    EXPECT_TRUE(f.fieldAttribute(field, property, 0, 0, nullptr, result)) << property;
    return result.getLong();
}

int32_t column(wrfmt& f, int field, int c)
{
    f.setCurrentField(field);
    return f.fieldLong(c);
}

}  // namespace

TEST(FieldAppearance, StoredFormsAndLimits)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(f.addField(WRkindEntry, true, 0, 0, 10, 10, 0), 0);
    struct {
        int property;
        int32_t given;
        int answer;      // -1: refused
        int32_t readBack;
    } cases[] = {
        {464, 255, 1, 255},     {416, 65280, 1, 65280}, {417, 15, 1, 15},   {417, 16, -1, 15},
        {469, 1, 1, 1},         {469, 16, 1, 16},       {469, 0, -1, 16},   {469, 17, -1, 16},
        {465, 16, 1, 16},       {465, 17, -1, 16},      {465, 0, -1, 16},   {466, 255, 1, 255},
        {466, 256, -1, 255},    {564, 72, 1, 72},       {564, 73, -1, 72},  {519, -4, 1, -4},
        {880, 5, 1, 83886080},  {880, 100, 1, 100},     {882, 27, 1, 27 << 24},
    };
    for (auto c : cases) {
        EXPECT_EQ(assign(f, 1, c.property, c.given), c.answer) << c.property << " := " << c.given;
        EXPECT_EQ(read(f, 1, c.property), c.readBack) << c.property;
    }
    // Border numbers are kept from 0; the font's index and size share column 16 with its style.
    EXPECT_EQ(column(f, 1, WRfldBorderNumber), 15);
    EXPECT_EQ(f.getFieldAppearance(5), 15);
    EXPECT_EQ(f.getFieldAppearance(6), 255);
    EXPECT_EQ(f.getFieldAppearance(7), 72);
}

TEST(FieldAppearance, JustificationIndentAndLock)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(f.addField(WRkindEntry, true, 0, 0, 10, 10, 0), 0);
    // A stored 3 reads as 0 (and is reset), whatever put it there.
    f.setCurrentField(1);
    f.setFieldLong(WRfldJustify, 3);
    EXPECT_EQ(read(f, 1, 468), 0);
    EXPECT_EQ(column(f, 1, WRfldJustify), 0);

    // 535 takes 0 to 5 and keeps bit 20 of the flags with it; anything else answers 0.
    EXPECT_EQ(assign(f, 1, 535, 3), 1);
    EXPECT_TRUE(uint32_t(column(f, 1, WRfldFlags)) & (1u << 20));
    EXPECT_EQ(assign(f, 1, 535, 0), 1);
    EXPECT_FALSE(uint32_t(column(f, 1, WRfldFlags)) & (1u << 20));
    EXPECT_EQ(assign(f, 1, 535, 6), 0);
    EXPECT_EQ(read(f, 1, 535), 0);

    // While the field is locked its appearance keeps its values.
    EXPECT_EQ(assign(f, 1, 464, 10), 1);
    EXPECT_EQ(assign(f, 1, 723, 1), 1);
    EXPECT_EQ(assign(f, 1, 464, 20), 1);
    EXPECT_EQ(read(f, 1, 464), 10);
    EXPECT_EQ(assign(f, 1, 723, 0), 1);
    EXPECT_EQ(assign(f, 1, 464, 20), 1);
    EXPECT_EQ(read(f, 1, 464), 20);
}

TEST(FieldAppearance, FieldReferencesNameExistingFields)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(f.addField(WRkindEntry, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(f.addField(WRkindEntry, true, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(assign(f, 1, 722, 2), 1);
    EXPECT_EQ(assign(f, 1, 722, 1002), 1);  // by ident
    EXPECT_EQ(assign(f, 1, 722, 7), -1);
    EXPECT_EQ(read(f, 1, 722), 1002);
    EXPECT_EQ(assign(f, 1, 722, 0), 1);
    EXPECT_EQ(f.currentField(), 1);
}

TEST(FieldAppearance, SilentReportSectionShowsNothing)
{
    wrfmt report(nullptr, nullptr, true);
    ASSERT_EQ(report.addField(WRkindDivider, true, 1, 0, 0, 0, 0), 0);
    ASSERT_EQ(report.addField(WRkindDivider, true, 2, 0, 0, 0, 0), 0);
    report.setCurrentField(1);
    report.setFieldLong(WRfldSection, 26);
    report.setFieldLong(WRfldBackColour, 77);
    EXPECT_EQ(read(report, 1, 464), 0);
    EXPECT_EQ(assign(report, 1, 464, 5), -1);
    EXPECT_EQ(assign(report, 1, 520, 1), -1);
    fldvalbuf result;
    ASSERT_TRUE(report.fieldAttribute(1, 520, 10, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 0);
    // Another section keeps its margins in its kind record, in thousandths; its pattern is kept
    // as the complement.
    fldvalbuf v;
    v.setNum(0.25, 3);
    ASSERT_TRUE(report.fieldAttribute(2, 521, 9, 0, &v, result));
    report.setCurrentField(2);
    crb* kindRecord = report.currentFieldRecord()->getFieldVal(WRfldFrame, false)->getCrb(false);
    ASSERT_NE(kindRecord, nullptr);
    EXPECT_EQ(kindRecord->getLong(2), 250);
    EXPECT_EQ(assign(report, 2, 417, 4), 1);
    EXPECT_EQ(column(report, 2, WRfldPattern), 11);
    EXPECT_EQ(read(report, 2, 417), 4);
}

TEST(FieldAppearance, KindColumnsServeTheirKindsOnly)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(f.addField(WRkindEntry, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(f.addField(WRkindStringGrid, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(f.addField(WRkindDataGrid, true, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(assign(f, 1, 475, 3), -1);
    EXPECT_EQ(assign(f, 2, 475, 3), 1);
    EXPECT_EQ(read(f, 2, 475), 3);
    EXPECT_EQ(assign(f, 1, 1169, 1), -1);
    EXPECT_EQ(assign(f, 3, 1169, 7), 1);
    EXPECT_EQ(read(f, 3, 1169), 1);
    // 250 is column 43 of most kinds.
    EXPECT_EQ(assign(f, 1, 250, 9), 1);
    EXPECT_EQ(column(f, 1, 43), 9);
    // 754 only answers that it cannot be assigned.
    fldvalbuf result;
    EXPECT_FALSE(f.fieldAttribute(1, 754, 0, 0, nullptr, result));
    ASSERT_TRUE(f.fieldAttribute(1, 754, 10, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 0);
}
