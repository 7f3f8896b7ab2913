// The appearance of class fields as properties: packed columns, limits, the silent report
// section, and values stored in other forms than they are given.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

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
    WRFMTsetCurrentField(f, field);
    return f.fieldLong(c);
}

}  // namespace

TEST(FieldAppearance, StoredFormsAndLimits)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, WRkindEntry, true, 0, 0, 10, 10, 0), 0);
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
    EXPECT_EQ(WRFMTgetFieldAppearance(f, 5), 15);
    EXPECT_EQ(WRFMTgetFieldAppearance(f, 6), 255);
    EXPECT_EQ(WRFMTgetFieldAppearance(f, 7), 72);
}

TEST(FieldAppearance, JustificationIndentAndLock)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, WRkindEntry, true, 0, 0, 10, 10, 0), 0);
    // A stored 3 reads as 0 (and is reset), whatever put it there.
    WRFMTsetCurrentField(f, 1);
    f.setFieldLong(WRfldJustify, 3);
    EXPECT_EQ(read(f, 1, 468), 0);
    EXPECT_EQ(column(f, 1, WRfldJustify), 0);

    // 535 (what a report field totals) takes 0 to 5 and keeps bit 20 of the flags with it;
    // anything else answers 0. A window field has no such property.
    fldvalbuf none;
    EXPECT_FALSE(f.fieldAttribute(1, 535, 0, 0, nullptr, none));
    wrfmt report(nullptr, nullptr, true);
    ASSERT_EQ(WRFMTaddField(report, WRkindEntry, true, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(assign(report, 1, 535, 3), 1);
    EXPECT_TRUE(uint32_t(column(report, 1, WRfldFlags)) & (1u << 20));
    EXPECT_EQ(assign(report, 1, 535, 0), 1);
    EXPECT_FALSE(uint32_t(column(report, 1, WRfldFlags)) & (1u << 20));
    EXPECT_EQ(assign(report, 1, 535, 6), 0);
    EXPECT_EQ(read(report, 1, 535), 0);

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
    ASSERT_EQ(WRFMTaddField(f, WRkindEntry, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(WRFMTaddField(f, WRkindEntry, true, 0, 0, 10, 10, 0), 0);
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
    ASSERT_EQ(WRFMTaddField(report, WRkindDivider, true, 1, 0, 0, 0, 0), 0);
    ASSERT_EQ(WRFMTaddField(report, WRkindDivider, true, 2, 0, 0, 0, 0), 0);
    WRFMTsetCurrentField(report, 1);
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
    WRFMTsetCurrentField(report, 2);
    crb* kindRecord = WRFMTcurrentFieldRecord(report)->getFieldVal(WRfldFrame, false)->getCrb(false);
    ASSERT_NE(kindRecord, nullptr);
    EXPECT_EQ(kindRecord->getLong(2), 250);
    EXPECT_EQ(assign(report, 2, 417, 4), 1);
    EXPECT_EQ(column(report, 2, WRfldPattern), 11);
    EXPECT_EQ(read(report, 2, 417), 4);
}

TEST(FieldAppearance, KindColumnsServeTheirKindsOnly)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, WRkindEntry, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(WRFMTaddField(f, WRkindStringGrid, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(WRFMTaddField(f, WRkindDataGrid, true, 0, 0, 10, 10, 0), 0);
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

namespace {

int assignText(wrfmt& f, int field, int property, const char* text)
{
    fldvalbuf v, result;
    str255 s;
    s.set(text, int(std::strlen(text)), STRtagInternal);
    v.setChar(s, 0);
    return f.fieldAttribute(field, property, 9, 0, &v, result) ? result.getLong() : -1;
}

std::string readText(wrfmt& f, int field, int property)
{
    fldvalbuf result;
    EXPECT_TRUE(f.fieldAttribute(field, property, 0, 0, nullptr, result)) << property;
    str255 s;
    result.getChar(s);
    s.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

}  // namespace

TEST(FieldKindSettings, ColumnsOfTheKindRecordByKind)
{
    wrfmt f(nullptr, nullptr, false);
    const int kinds[] = {WRkindEntry, WRkindIconArray, WRkindHeadedList, WRkindStringGrid, WRkindTreeList,
                         WRkindCheckList};
    for (int kind : kinds)
        ASSERT_EQ(WRFMTaddField(f, kind, true, 0, 0, 10, 10, 0), 0);
    struct {
        int field, property;
        int32_t given;
        int answer;
        int32_t readBack;
    } cases[] = {
        {2, 276, 40, 1, 40}, {3, 276, 7, 1, 7},  {1, 276, 7, -1, 0},  {4, 757, 12, 1, 12},
        {1, 757, 12, -1, 0}, {5, 745, 3, 1, 3},  {6, 933, 4, 1, 4},   {6, 933, -1, 0, 4},
        {4, 267, 1, 1, 1},   {3, 269, 1, 1, 1},  {2, 212, 1, 1, 1},
    };
    for (auto c : cases) {
        EXPECT_EQ(assign(f, c.field, c.property, c.given), c.answer) << c.field << ": " << c.property;
        if (c.answer >= 0)
            EXPECT_EQ(read(f, c.field, c.property), c.readBack) << c.field << ": " << c.property;
    }
    auto kindColumn = [&](int field, int column) {
        WRFMTsetCurrentField(f, field);
        fldval* v = WRFMTcurrentFieldRecord(f)->getFieldVal(WRfldFrame, false);
        return v && v->type() == fftCrb ? v->getCrb(false)->getLong(column) : -1;
    };
    EXPECT_EQ(kindColumn(2, 2), 40);
    EXPECT_EQ(kindColumn(3, 6), 7);
    EXPECT_EQ(kindColumn(4, 5), 12);
    // A grid's bit is kept inverted; an icon array's 212 is bit 4 of its column 3.
    EXPECT_EQ(kindColumn(4, 14) & 1, 0);
    EXPECT_EQ(kindColumn(2, 3), 16);
    EXPECT_EQ(kindColumn(3, 3), 1);
}

TEST(FieldKindSettings, HeaderColourAndColumnTitles)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, WRkindHeadedList, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(WRFMTaddField(f, WRkindTreeList, true, 0, 0, 10, 10, 0), 0);
    // Without its bit the header colour reads as the default, whatever the column holds.
    EXPECT_EQ(uint32_t(read(f, 1, 287)), 0x80000033u);
    EXPECT_EQ(uint32_t(read(f, 2, 818)), 0x80000031u);
    EXPECT_EQ(assign(f, 1, 287, 255), 1);
    EXPECT_EQ(read(f, 1, 287), 255);

    EXPECT_EQ(assignText(f, 1, 366, "Name,Size,Date"), 1);
    EXPECT_EQ(readText(f, 1, 366), "Name,Size,Date");
    WRFMTsetCurrentField(f, 1);
    fldval* titles = WRFMTcurrentFieldRecord(f)->getFieldVal(WRfldFrame, false)->getCrb(false)->getFieldVal(5, false);
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->getList(false, false, false)->rowCount(), 3);
    // A title longer than a column holds is cut; an empty text is one empty title.
    const std::string longTitle(100, 'x');
    EXPECT_EQ(assignText(f, 2, 366, longTitle.c_str()), 1);
    EXPECT_EQ(readText(f, 2, 366), std::string(80, 'x'));
    EXPECT_EQ(assignText(f, 1, 366, ""), 1);
    EXPECT_EQ(readText(f, 1, 366), "");
}

TEST(FieldKindSettings, MaskedFieldFormatsAreCheckedForTheirKind)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, WRkindMasked, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(WRFMTaddField(f, WRkindEntry, true, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(read(f, 1, 726), 25);  // kind 0: numbers
    EXPECT_EQ(assignText(f, 1, 724, "#,##0.00"), 1);
    EXPECT_EQ(readText(f, 1, 724), "#,##0.00");
    EXPECT_EQ(assignText(f, 1, 724, "0[nosuchcolour]"), 0);
    EXPECT_EQ(readText(f, 1, 724), "#,##0.00");
    // A value type without a format kind changes nothing.
    EXPECT_EQ(assign(f, 1, 726, 30), 0);
    EXPECT_EQ(assign(f, 1, 726, 21), 1);
    EXPECT_EQ(read(f, 1, 726), 21);
    EXPECT_EQ(assignText(f, 1, 725, "##-##"), 1);
    EXPECT_EQ(readText(f, 1, 725), "##-##");
    EXPECT_EQ(assignText(f, 1, 725, ""), 1);
    EXPECT_EQ(readText(f, 1, 725), "");
    // A window's plain entry field has no display format of its own.
    EXPECT_EQ(assignText(f, 2, 724, "0.00"), -1);
}
