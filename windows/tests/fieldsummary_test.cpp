// Field summaries: options read from and written to the flag columns by kind, the applicable
// options, what applying a changed summary reports, section dividers, and field descriptions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/strings.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "windows/fieldsummary.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

void openTexts()
{
    static REStextModule* module = [] {
        int err = 0;
        REStextModule* m = RESopenModule(ZV_TEXT_MODULE, err);
        RESsetTextModule(m);
        return m;
    }();
    (void)module;
}

std::string text(const strxxx& s)
{
    str255 t;
    t = s;
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string describe(wrfmt& f, int aspect)
{
    str255 out;
    WRFMTdescribeField(f, aspect, out);
    return text(out);
}

// A field of the kind as the current field.
void addField(wrfmt& f, int kind, int top = 10, int left = 20, int height = 30, int width = 40)
{
    ASSERT_EQ(WRFMTaddField(f, kind, true, top, left, height, width, 0), 0);  // the new field is current
}

std::vector<int> optionsOf(const WRFMToptionSet& set)
{
    std::vector<int> out;
    for (int n = 0; n < WRFMToptionSet::words * 32; ++n)
        if (set.has(n))
            out.push_back(n);
    return out;
}

}  // namespace

TEST(OptionSets, BitsRangesAndNumbersOutsideTheSet)
{
    WRFMToptionSet s;
    s.add({2, 5, -8, 40, -42, 255, 256, -1});
    EXPECT_EQ(optionsOf(s), (std::vector<int>{2, 5, 6, 7, 8, 40, 41, 42, 255}));
    EXPECT_EQ(s.bits[1], 0x700u);
    s.set(6, false);
    s.set(-3);
    s.set(1000);
    EXPECT_FALSE(s.has(6));
    EXPECT_FALSE(s.has(-3));
    EXPECT_FALSE(s.has(1000));
}

TEST(FieldSummary, ACheckBoxOffersItsOptionsAndReadsItsBits)
{
    wrfmt f(nullptr, nullptr, false);
    addField(f, WRkindCheckBox);
    WRFMTfieldSummary s;
    WRFMTgetFieldSummary(f, s, true);
    EXPECT_EQ(optionsOf(s.applicable), (std::vector<int>{2, 10, 11, 17, 27, 43}));
    EXPECT_FALSE(s.options.has(43));
    EXPECT_TRUE(s.options.has(31));  // always on where no kind gives it a bit
    EXPECT_TRUE(s.options.has(34));
    EXPECT_EQ(s.kind, WRkindCheckBox);
    EXPECT_EQ(s.top, 10);
    EXPECT_EQ(s.left, 20);
    WRFMTsetFieldFlagBit(f, WRfldFlags, 19, true);
    WRFMTsetFieldFlagBit(f, WRfldFlags, 0, true);
    WRFMTgetFieldSummary(f, s, false);
    EXPECT_TRUE(s.options.has(43));
    EXPECT_TRUE(s.options.has(17));
    EXPECT_FALSE(s.options.has(18)) << "no disabled option without bit 4 of column 13";
    // A bit the check box has no option for is neither read nor lost on the way back.
    WRFMTsetFieldFlagBit(f, WRfldFlags, 12, true);
    WRFMTgetFieldSummary(f, s, false);
    EXPECT_FALSE(s.options.has(37));
    s.options.set(43, false);
    bool changed = false, redraw = false, rebuild = false;
    WRFMTapplyFieldSummary(f, s, false, changed, redraw, rebuild);
    const uint32_t flags = uint32_t(f.fieldLong(WRfldFlags));
    EXPECT_FALSE(flags & 1u << 19);
    EXPECT_TRUE(flags & 1u << 12);
    EXPECT_TRUE(flags & 1u);
    // The summary of no field is empty.
    WRFMTsetCurrentField(f, 0);
    WRFMTgetFieldSummary(f, s, true);
    EXPECT_EQ(s.kind, 0);
    EXPECT_TRUE(optionsOf(s.options).empty());
    EXPECT_TRUE(optionsOf(s.applicable).empty());
}

TEST(FieldSummary, ApplyingReportsWhatChangedAndFollowsTheValueClass)
{
    wrfmt f(nullptr, nullptr, false);
    addField(f, WRkindCheckBox);
    WRFMTfieldSummary s;
    WRFMTgetFieldSummary(f, s, false);
    bool changed = true, redraw = true, rebuild = true;
    WRFMTapplyFieldSummary(f, s, false, changed, redraw, rebuild);
    EXPECT_FALSE(changed || redraw || rebuild) << "a summary as read changes nothing";

    // A new position sets changed and rebuild, not redraw.
    s.left = 25;
    WRFMTapplyFieldSummary(f, s, false, changed, redraw, rebuild);
    EXPECT_TRUE(changed && rebuild);
    EXPECT_FALSE(redraw);
    EXPECT_EQ(f.fieldLong(WRfldLeft), 25);

    // A new kind sets all three; a list box (value class 1) gets its text as a plain text.
    s.kind = WRkindListBox;
    WRFMTapplyFieldSummary(f, s, false, changed, redraw, rebuild);
    EXPECT_TRUE(changed && redraw && rebuild);
    EXPECT_EQ(f.fieldKind(), WRkindListBox);
    EXPECT_TRUE(s.options.has(26));
    EXPECT_TRUE(uint32_t(f.fieldLong(WRfldFlags)) & 1u << 2);
    // Back to a check box (value class 0): the option goes off again.
    s.kind = WRkindCheckBox;
    WRFMTapplyFieldSummary(f, s, false, changed, redraw, rebuild);
    EXPECT_FALSE(s.options.has(26));
    EXPECT_FALSE(uint32_t(f.fieldLong(WRfldFlags)) & 1u << 2);

    // A push button's value and a two-point object's second point.
    addField(f, WRkindPushButton);
    WRFMTgetFieldSummary(f, s, false);
    s.buttonValue = 3;
    WRFMTapplyFieldSummary(f, s, false, changed, redraw, rebuild);
    EXPECT_EQ(f.fieldLong(WRfldButtonValue), 3);
    addField(f, WRkindTwoPoint);
    f.setFieldLong(WRfldWidth, 100);  // the second point, horizontally
    f.setFieldLong(WRfldHeight, 50);
    WRFMTgetFieldSummary(f, s, false);
    EXPECT_EQ(s.width, 80);
    EXPECT_EQ(s.height, 40);
    s.width = 10;
    WRFMTapplyFieldSummary(f, s, false, changed, redraw, rebuild);
    EXPECT_EQ(f.fieldLong(WRfldWidth), 30);
    EXPECT_EQ(f.fieldLong(WRfldHeight), 50);
}

TEST(FieldSummary, ReportFieldsAndSectionDividers)
{
    wrfmt f(nullptr, nullptr, true);
    addField(f, WRkindEntry);
    // An old automatic height (justification 3) reads as option 63 and is stored as the bit.
    f.setFieldLong(WRfldJustify, 3);
    WRFMTfieldSummary s;
    WRFMTgetFieldSummary(f, s, true);
    EXPECT_TRUE(s.options.has(63));
    EXPECT_EQ(f.fieldLong(WRfldJustify), 0);
    EXPECT_TRUE(s.applicable.has(13));
    EXPECT_TRUE(s.applicable.has(21));
    // Column 39 alone turns option 13 on.
    f.setFieldLong(WRfldReportFormat, 2);
    WRFMTgetFieldSummary(f, s, false);
    EXPECT_TRUE(s.options.has(13));

    // A divider is stored with its fixed geometry whatever the summary says.
    addField(f, WRkindDivider, 300, 55, 20, 700);
    WRFMTgetFieldSummary(f, s, true);
    ASSERT_NE(s.sectionKind, 3) << "a new divider is of another section kind";
    s.sectionKind = 3;
    s.sectionValue1 = 2;
    s.sectionNumber1 = 7;
    s.offset = 9;
    bool changed = false, redraw = false, rebuild = false;
    WRFMTapplyFieldSummary(f, s, false, changed, redraw, rebuild);
    EXPECT_TRUE(changed && redraw && rebuild);
    EXPECT_EQ(f.fieldLong(WRfldLeft), 0);
    EXPECT_EQ(f.fieldLong(WRfldWidth), 30000);
    EXPECT_EQ(f.fieldLong(WRfldHeight), -1);
    EXPECT_EQ(f.fieldLong(WRfldOffset), 0);
    EXPECT_EQ(f.fieldLong(WRfldSection), 3);
    EXPECT_EQ(f.fieldLong(WRfldSectionNumber1), 7);
    WRFMTgetFieldSummary(f, s, true);
    EXPECT_FALSE(s.applicable.has(35));
    s.sectionKind = 13;
    WRFMTapplyFieldSummary(f, s, false, changed, redraw, rebuild);
    WRFMTgetFieldSummary(f, s, true);
    EXPECT_TRUE(s.applicable.has(35)) << "section kind 13 adds 35";
    EXPECT_FALSE(s.applicable.has(34)) << "no 34 while section value 2 is 0";
    EXPECT_TRUE(s.applicable.has(32));
}

TEST(FieldDescriptions, KindNamesPositionsAndFallBacks)
{
    openTexts();
    wrfmt f(nullptr, nullptr, false);
    addField(f, WRkindRadio, 12, 34);
    str255 expected;
    RESloadString(15552, expected);
    std::string kindName = text(expected);
    kindName = kindName.substr(0, kindName.find(':'));
    ASSERT_FALSE(kindName.empty());
    EXPECT_EQ(describe(f, WRdescKindName), kindName);
    EXPECT_EQ(describe(f, WRdescLeft), "34");
    EXPECT_EQ(describe(f, WRdescTop), "12");
    EXPECT_EQ(describe(f, WRdescComponent), kindName) << "not a component: the kind's name";
    addField(f, WRkindComponent);
    f.setFieldColumnBytes(WRfldComponentName, "Dial");
    EXPECT_EQ(describe(f, WRdescComponent), "Dial");
    EXPECT_EQ(describe(f, 3), "") << "an aspect without a description";
    WRFMTsetCurrentField(f, 0);
    EXPECT_EQ(describe(f, WRdescKindName), "");
}

TEST(FieldDescriptions, ASectionSaysWhereItStarts)
{
    openTexts();
    wrfmt f(nullptr, nullptr, true);
    addField(f, WRkindDivider, 300, 0, 0, 0);
    auto loaded = [](int n) {
        str255 t;
        RESloadString(n, t);
        return text(t);
    };
    f.setFieldLong(WRfldSection, 1);
    f.setFieldLong(WRfldSectionValue1, 2);
    f.setFieldLong(WRfldSectionNumber1, 4);
    f.setFieldLong(WRfldSectionValue2, 0);
    std::string breakText = loaded(5309);
    ASSERT_NE(breakText.find('$'), std::string::npos);
    breakText.replace(breakText.find('$'), 1, "4");
    EXPECT_EQ(describe(f, WRdescText), breakText + "\\" + loaded(5310));
    // A section of kind 2 gives no page break; the silent section no description at all.
    f.setFieldLong(WRfldSection, 2);
    EXPECT_EQ(describe(f, WRdescText), loaded(5310));
    f.setFieldLong(WRfldSection, 25);
    EXPECT_EQ(describe(f, WRdescText), "");
}
