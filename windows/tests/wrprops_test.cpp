// Class and field properties: reads, assignments refused at their limits, style rules, the
// background picture record, field flags and renumbering.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exec/tests/support.h"

#include "rows/crb.h"
#include "rows/qlist.h"
#include "core/texts.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

// Assigns a whole number; -1 when unhandled, else the answer.
int assign(wrfmt& f, int property, int32_t value)
{
    fldvalbuf v, result;
    v.setLong(value);
    return f.classAttribute(property, 9, 0, &v, result) ? result.getLong() : -1;
}

int32_t read(wrfmt& f, int property, int code = 0)
{
    fldvalbuf result;
    EXPECT_TRUE(f.classAttribute(property, code, 0, nullptr, result)) << property;
    return result.getLong();
}

int assignField(wrfmt& f, int field, int property, int32_t value)
{
    fldvalbuf v, result;
    v.setLong(value);
    return f.fieldAttribute(field, property, 9, 0, &v, result) ? result.getLong() : -1;
}

int32_t readField(wrfmt& f, int field, int property)
{
    fldvalbuf result;
    EXPECT_TRUE(f.fieldAttribute(field, property, 0, 0, nullptr, result)) << property;
    return result.getLong();
}

}  // namespace

TEST(ClassProperties, WindowRectangle)
{
    wrfmt f(nullptr, nullptr, false);
    f.setWindowRect(0, 400, 20, 220);
    EXPECT_EQ(assign(f, 401, 100), 1);
    int32_t left, right, top, bottom;
    f.getWindowRect(left, right, top, bottom);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(bottom, 300);
    EXPECT_EQ(assign(f, 403, 50), 1);
    f.getWindowRect(left, right, top, bottom);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(bottom, 150);
    EXPECT_EQ(read(f, 403), 50);
    for (int32_t bad : {16001, -1}) {
        EXPECT_EQ(assign(f, 401, bad), -1) << bad;
        EXPECT_EQ(assign(f, 404, bad), -1) << bad;
    }
    EXPECT_EQ(read(f, 401), 100);
    EXPECT_EQ(read(f, 404), 400);
    // Third codes other than 0 are never handled.
    fldvalbuf result;
    EXPECT_FALSE(f.classAttribute(401, 0, 1, nullptr, result));
}

TEST(ClassProperties, StyleFlagsTheStyleDoesNotAllow)
{
    wrfmt f(nullptr, nullptr, false);
    bool flags[6] = {};
    WRFMTsetWindowStyle(f, 1, flags);
    EXPECT_EQ(read(f, 407, 10), 0);
    EXPECT_EQ(assign(f, 407, 1), 0);
    EXPECT_EQ(read(f, 407), 0);
    EXPECT_EQ(assign(f, 407, 0), 1);
    EXPECT_EQ(assign(f, 424, 1), 1);  // style 1 allows it
    // A style that is not one of the constants answers 0 and changes nothing.
    EXPECT_EQ(assign(f, 405, 2), 0);
    EXPECT_EQ(WRFMTgetWindowStyle(f, flags) & 0xf, 1);
    // 414 reads the sixth boolean inverted.
    EXPECT_EQ(read(f, 414), 1);
    EXPECT_EQ(assign(f, 414, 1), 1);
    WRFMTgetWindowStyle(f, flags);
    EXPECT_FALSE(flags[5]);
    EXPECT_EQ(assign(f, 414, 0), 1);
    WRFMTgetWindowStyle(f, flags);
    EXPECT_TRUE(flags[5]);
}

TEST(ClassProperties, LimitsAndStoredForms)
{
    wrfmt f(nullptr, nullptr, false);
    struct {
        int property;
        int32_t value;
        int answer;  // -1 unhandled
    } cases[] = {
        {421, 1, -1}, {421, 201, -1}, {421, 2, 1}, {421, 200, 1}, {417, 16, -1}, {417, 15, 1},
        {1067, 10, 1}, {1068, 20000, 1},
    };
    for (auto c : cases)
        EXPECT_EQ(assign(f, c.property, c.value), c.answer) << c.property << " " << c.value;
    EXPECT_EQ(read(f, 421), 200);
    EXPECT_EQ(read(f, 1067), 72);    // 10 clamped up
    EXPECT_EQ(read(f, 1068), 9600);  // 20000 clamped down
    // The second colour reads as stored, set or not.
    f.setMainLong(WRmainFlags, 0);
    f.setMainLong(WRmainColour2, 77);
    EXPECT_EQ(read(f, 464), 77);
    EXPECT_EQ(WRFMTgetWindowColour(f, true), WRdefaultColour);
    // 212 set true clears bits 13 and 14 of the window flags.
    f.setMainLong(WRmainFlags, int32_t((2u << 3) | (1u << 13) | (1u << 14)));
    EXPECT_EQ(assign(f, 212, 1), 1);
    EXPECT_EQ(uint32_t(f.mainLong(WRmainFlags)) & ((1u << 13) | (1u << 14)), 0u);
    EXPECT_TRUE(uint32_t(f.mainLong(WRmainFlags)) & (1u << 6));
    // 1095 needs a mode number.
    f.setMainLong(WRmainFlags, 0);
    EXPECT_EQ(assign(f, 1095, 0x20), 0);
    EXPECT_EQ(read(f, 1095, 10), 0);

    wrfmt report(nullptr, nullptr, true);
    EXPECT_EQ(assign(report, 528, 1), -1);
    EXPECT_EQ(read(report, 528, 10), 0);
    EXPECT_EQ(assign(report, 524, 1000), -1);
    EXPECT_EQ(assign(report, 524, 999), 1);
    EXPECT_EQ(read(report, 524), 999);
    EXPECT_EQ(assign(f, 524, 5), -1);  // report settings are unhandled in a window class
}

TEST(ClassProperties, TitleThatDoesNotFitIsUnhandled)
{
    // A title longer than a short text can hold: its stored form is over 256 bytes.
    std::string longTitle(300, 't');
    wrfmt f(nullptr, nullptr, false);
    fldvalbuf v, result;
    str255 plain;
    plain.set("Customers [1+1]", 15, STRtagInternal);
    v.setChar(plain, 0);
    ASSERT_TRUE(f.classAttribute(400, 9, 0, &v, result));
    std::string before = f.getTitleData();
    v.setCharData(STRtagInternal, longTitle.data(), int32_t(longTitle.size()), 0);
    EXPECT_FALSE(f.classAttribute(400, 9, 0, &v, result));
    EXPECT_EQ(f.getTitleData(), before);
    ASSERT_TRUE(f.classAttribute(400, 0, 0, nullptr, result));
    str255 back;
    result.getChar(back);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.chars()), size_t(back.length())), "Customers [1+1]");
}

TEST(FieldProperties, FlagsOfComponentFields)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, WRkindComponent, true, 0, 0, 10, 10, 0), 0);
    f.setFieldLong(WRfldFlags, 0);
    EXPECT_EQ(readField(f, 1, 456), 1);  // bit 31 clear: both read true
    EXPECT_EQ(assignField(f, 1, 456, 0), 1);
    uint32_t flags = uint32_t(f.fieldLong(WRfldFlags));
    EXPECT_FALSE(flags & (1u << 9));
    EXPECT_TRUE(flags & (1u << 10));
    EXPECT_TRUE(flags & (1u << 31));
    EXPECT_EQ(readField(f, 1, 456), 0);

    struct {
        int property;
        int column;
        int bit;
        bool inverted;
    } flagCases[] = {{446, 12, 0, true}, {447, 12, 1, false}, {565, 12, 26, false}, {1015, 13, 23, true}};
    ASSERT_EQ(WRFMTaddField(f, 6, true, 0, 0, 10, 10, 0), 0);
    for (auto c : flagCases) {
        EXPECT_EQ(assignField(f, 2, c.property, 1), 1) << c.property;
        EXPECT_EQ(((uint32_t(f.fieldLong(c.column)) >> c.bit) & 1u) != 0, !c.inverted) << c.property;
        EXPECT_EQ(readField(f, 2, c.property), 1) << c.property;
    }
    // 565 false also clears the vertical offset; 278 false clears bit 30 of column 12.
    f.setFieldLong(WRfldOffset, 12);
    EXPECT_EQ(assignField(f, 2, 565, 0), 1);
    EXPECT_EQ(f.fieldLong(WRfldOffset), 0);
    WRFMTsetFieldFlagBit(f, WRfldFlags, 30, true);
    WRFMTsetFieldFlagBit(f, WRfldFlags2, 14, true);
    EXPECT_EQ(assignField(f, 2, 278, 0), 1);
    EXPECT_FALSE(uint32_t(f.fieldLong(WRfldFlags)) & (1u << 30));
    // Limited rows are unhandled elsewhere: 449 serves kind 13 of windows only.
    EXPECT_EQ(assignField(f, 2, 449, 1), -1);
}

TEST(FieldProperties, RenumberingSwapsFieldsAndContainers)
{
    wrfmt f(nullptr, nullptr, false);
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(WRFMTaddField(f, 6, true, 0, 0, 10, 10, 0), 0);
    WRFMTsetCurrentField(f, 6);
    WRFMTsetFieldContainer(f, 3, 1);
    WRFMTsetCurrentField(f, 1);
    WRFMTsetFieldContainer(f, 5, 0);
    EXPECT_EQ(readField(f, 3, 440), 3);
    EXPECT_EQ(assignField(f, 3, 440, 5), 1);
    EXPECT_EQ(assignField(f, 3, 440, 7), -1);
    auto identAt = [&](int n) {
        WRFMTsetCurrentField(f, n);
        return WRFMTcurrentFieldIdent(f);
    };
    EXPECT_EQ(identAt(3), 1005);
    EXPECT_EQ(identAt(5), 1003);
    EXPECT_EQ(identAt(4), 1004);
    int number = 0, pane = 0;
    WRFMTsetCurrentField(f, 6);
    WRFMTgetFieldContainerAndPane(f, number, pane);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(pane, 1);
    WRFMTsetCurrentField(f, 1);
    WRFMTgetFieldContainerAndPane(f, number, pane);
    EXPECT_EQ(number, 3);
    // Second-list fields have no number to change; 441 reads kind 75 as 14.
    ASSERT_EQ(WRFMTaddField(f, WRkindSecondComponent, true, 0, 0, 10, 10, 0), 0);
    fldvalbuf result;
    ASSERT_TRUE(f.fieldAttribute(WRsecondBase + 1, 440, 10, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 0);
    ASSERT_TRUE(f.fieldAttribute(WRsecondBase + 1, 441, 0, 0, nullptr, result));
    bool ok = false;
    int32_t kind = result.getConstValue(87, 129, ok);
    EXPECT_EQ(ok ? kind : result.getLong(), WRkindComponent);
}

TEST(FieldProperties, TwoPointSizesAndResolutions)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, 6, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(WRFMTaddField(f, WRkindTwoPoint, true, 0, 0, 40, 30, 0), 0);
    EXPECT_EQ(readField(f, WRsecondBase + 1, 403), 41);
    EXPECT_EQ(assignField(f, WRsecondBase + 1, 404, -100), 1);
    EXPECT_EQ(f.fieldLong(WRfldWidth), -101);
    EXPECT_EQ(assignField(f, 1, 403, -5), -1);
    EXPECT_EQ(assignField(f, 1, 1067, 10), 1);
    EXPECT_EQ(readField(f, 1, 1067), 72);
    EXPECT_TRUE(uint32_t(f.fieldLong(WRfldFlags)) & (1u << 12));
    EXPECT_EQ(assignField(f, 1, 1068, 0), 1);
    EXPECT_EQ(readField(f, 1, 1068), 0);
    EXPECT_EQ(readField(f, 1, 511), 5);
}

TEST(FieldProperties, NameTextAndDataName)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, 6, true, 0, 0, 10, 10, 0), 0);
    fldvalbuf v, result;
    // Without a name a field reads its ident.
    ASSERT_TRUE(f.fieldAttribute(1, 1, 0, 0, nullptr, result));
    str255 out;
    result.getChar(out);
    EXPECT_EQ(textOf(out), "1001");
    struct {
        int property;
        const char* value;
        const char* read;
    } cases[] = {{1, "eName", "eName"}, {444, "Total: [#S1]", "Total: [#S1]"}, {443, "#S2", "#S2"}, {443, "", ""}};
    for (auto c : cases) {
        str255 in;
        in.set(c.value, int(std::strlen(c.value)), STRtagInternal);
        v.setChar(in, 0);
        ASSERT_TRUE(f.fieldAttribute(1, c.property, 9, 0, &v, result)) << c.property << " " << c.value;
        ASSERT_TRUE(f.fieldAttribute(1, c.property, 0, 0, nullptr, result));
        result.getChar(out);
        EXPECT_EQ(textOf(out), c.read) << c.property;
    }
    // A text that does not tokenize is unhandled and leaves the stored text.
    str255 broken;
    broken.set("Total: [1+", 10, STRtagInternal);
    v.setChar(broken, 0);
    EXPECT_FALSE(f.fieldAttribute(1, 444, 9, 0, &v, result));
    ASSERT_TRUE(f.fieldAttribute(1, 444, 0, 0, nullptr, result));
    result.getChar(out);
    EXPECT_EQ(textOf(out), "Total: [#S1]");
}

namespace {

int assignNumber(wrfmt& f, int property, double value)
{
    fldvalbuf v, result;
    v.setNum(value, 3);
    return f.classAttribute(property, 9, 0, &v, result) ? result.getLong() : -1;
}

// Assigns a text to a class (field 0) or field property: -1 when unhandled, else the answer.
int assignText(wrfmt& f, int field, int property, const char* text)
{
    fldvalbuf v, result;
    str255 in;
    in.set(text, int(std::strlen(text)), STRtagInternal);
    v.setChar(in, 0);
    bool handled = field ? f.fieldAttribute(field, property, 9, 0, &v, result)
                         : f.classAttribute(property, 9, 0, &v, result);
    return handled ? result.getLong() : -1;
}

// The bytes a value holds (a picture's data).
std::string bytesOf(fldval& value)
{
    unsigned char* data = nullptr;
    int32_t length = 0;
    value.getRaw(data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

std::string readText(wrfmt& f, int field, int property)
{
    fldvalbuf result;
    bool handled = field ? f.fieldAttribute(field, property, 0, 0, nullptr, result)
                         : f.classAttribute(property, 0, 0, nullptr, result);
    EXPECT_TRUE(handled) << property;
    str255 out;
    result.getChar(out);
    return textOf(out);
}

}  // namespace

TEST(ClassProperties, ReportMeasurementsStyleAndAlignment)
{
    wrfmt report(nullptr, nullptr, true);
    // Each margin lands in its own settings field, in thousandths; beyond 30000 is unhandled.
    const int margins[] = {WRpropTopMargin,     WRpropLeftMargin,  WRpropBottomMargin,
                           WRpropColumnSpacing, WRpropColumnWidth, WRpropRightMargin};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(assignNumber(report, margins[i], 0.25 * (i + 1)), 1) << margins[i];
    EXPECT_EQ(assignNumber(report, WRpropTopMargin, 31), -1);
    EXPECT_EQ(assignNumber(report, WRpropTopMargin, -1), -1);
    WRFMTreportProps p;
    WRFMTgetReportProperties(report, p);
    EXPECT_EQ(p.col2, 250);
    EXPECT_EQ(p.col1, 500);
    EXPECT_EQ(p.col3, 750);
    EXPECT_EQ(p.col4, 1000);
    EXPECT_EQ(p.col8, 1250);
    EXPECT_EQ(p.col17, 1500);
    fldvalbuf result;
    ASSERT_TRUE(report.classAttribute(WRpropRightMargin, 0, 0, nullptr, result));
    EXPECT_DOUBLE_EQ(result.getNum(), 1.5);

    // A window class reads 0 and does not take a margin.
    wrfmt window(nullptr, nullptr, false);
    EXPECT_EQ(read(window, WRpropTopMargin), 0);
    EXPECT_EQ(assignNumber(window, WRpropTopMargin, 1), 0);

    // The style reference's low 24 bits; the top 8 stay.
    window.setMainLong(WRmainStyleRef, int32_t(0xAB000001u));
    EXPECT_EQ(assign(window, WRpropDesignNumber1, 0x1234567), 1);
    EXPECT_EQ(uint32_t(window.mainLong(WRmainStyleRef)), 0xAB234567u);
    EXPECT_EQ(read(window, WRpropDesignNumber1), 0x234567);

    // Alignment takes one of its constants only: a number that names none answers 0 and stores
    // nothing; a stored number that no constant names reads as the number.
    window.setMainLong(WRmainAlign, 7);
    EXPECT_EQ(assign(window, WRpropAlign, 123456), 0);
    EXPECT_EQ(window.mainLong(WRmainAlign), 7);
    EXPECT_EQ(read(window, WRpropAlign), 7);
}

TEST(ClassProperties, ReportPrintsFromAListOnly)
{
    wrfmt report(nullptr, nullptr, true);
    // A list variable is taken and the report then prints from it.
    EXPECT_EQ(assignText(report, 0, WRpropReportList, "#L1"), 1);
    EXPECT_EQ(read(report, WRpropUseList), 1);
    // A variable of another type answers 0 and changes nothing.
    EXPECT_EQ(assignText(report, 0, WRpropReportList, "#S1"), 0);
    EXPECT_EQ(read(report, WRpropUseList), 1);
    // A name that does not parse is unhandled.
    EXPECT_EQ(assignText(report, 0, WRpropReportList, "[1+"), -1);
    // Naming a main file while a list is named leaves the report on the list...
    EXPECT_EQ(assignText(report, 0, WRpropMainFile, "#S2"), 1);
    EXPECT_EQ(readText(report, 0, WRpropMainFile), "#S2");
    EXPECT_EQ(read(report, WRpropUseList), 0);
    // ...and clearing the main file goes back to it.
    EXPECT_EQ(assignText(report, 0, WRpropMainFile, ""), 1);
    EXPECT_EQ(readText(report, 0, WRpropMainFile), "");
    EXPECT_EQ(read(report, WRpropUseList), 1);

    wrfmt window(nullptr, nullptr, false);
    EXPECT_EQ(assignText(window, 0, WRpropReportList, "#L1"), -1);
}

TEST(FieldProperties, ColumnsOfKindsAndPackedReferences)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, WRkindPicture, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(WRFMTaddField(f, WRkindCombo, true, 0, 0, 10, 10, 0), 0);
    // The picture conversion format of an entry field keeps 15 characters; other kinds have none.
    EXPECT_EQ(assignText(f, 1, WRpropPictureFormat, "a-format-longer-than-fifteen"), 1);
    EXPECT_EQ(readText(f, 1, WRpropPictureFormat), "a-format-longer");
    EXPECT_EQ(assignText(f, 2, WRpropPictureFormat, "png"), -1);
    // A list field names its list; an entry field has no list name.
    EXPECT_EQ(assignText(f, 2, WRpropListName, "#L2"), 1);
    EXPECT_EQ(readText(f, 2, WRpropListName), "#L2");
    EXPECT_EQ(assignText(f, 1, WRpropListName, "#L2"), -1);
    // The class-name calculation reads back as written; one that does not tokenize is unhandled.
    EXPECT_EQ(assignText(f, 1, WRpropFieldClass, "wOrders[1+1]"), 1);
    EXPECT_EQ(assignText(f, 1, WRpropFieldClass, "wOrders[1+"), -1);
    EXPECT_EQ(readText(f, 1, WRpropFieldClass), "wOrders[1+1]");

    // The packed style reference: 4 bits, 4 bits and 24 bits, each kept apart.
    WRFMTsetCurrentField(f, 1);
    WRFMTsetFieldAppearance(f, 14, 0);
    EXPECT_EQ(assignField(f, 1, WRpropDragMode, 3), 1);
    EXPECT_EQ(assignField(f, 1, WRpropStyleCode, 0x1f), 1);  // only 4 bits are kept
    EXPECT_EQ(assignField(f, 1, WRpropDesignNumber1, 0x7654321), 1);
    WRFMTsetCurrentField(f, 1);
    EXPECT_EQ(uint32_t(WRFMTgetFieldAppearance(f, 14)), 0x3F654321u);
    EXPECT_EQ(readField(f, 1, WRpropStyleCode), 0xf);
    EXPECT_EQ(readField(f, 1, WRpropDesignNumber1), 0x654321);
    EXPECT_EQ(assignField(f, 1, WRpropDesignNumber2, -5), 1);
    EXPECT_EQ(readField(f, 1, WRpropDesignNumber2), -5);
}

TEST(FieldProperties, ReportSectionsAndLines)
{
    wrfmt report(nullptr, nullptr, true);
    ASSERT_EQ(WRFMTaddField(report, WRkindEntry, true, 1, 0, 12, 100, 0), 0);
    ASSERT_EQ(WRFMTaddField(report, WRkindDivider, true, 2, 0, 0, 0, 0), 0);
    ASSERT_EQ(WRFMTaddField(report, WRkindDivider, true, 3, 0, 0, 0, 0), 0);
    // A line height of -1 is a single line.
    EXPECT_EQ(readField(report, 1, WRpropTwoLines), 1);
    WRFMTsetCurrentField(report, 1);
    report.setFieldLong(WRfldHeight, -1);
    EXPECT_EQ(readField(report, 1, WRpropTwoLines), 0);
    // A section of a kind that shows text takes one; a plain section reads empty and takes none.
    WRFMTsetCurrentField(report, 2);
    report.setFieldLong(WRfldSection, 13);
    WRFMTsetCurrentField(report, 3);
    report.setFieldLong(WRfldSection, WRsectionPlain);
    EXPECT_EQ(assignText(report, 2, WRpropSectionText, "Page [1+1]"), 1);
    EXPECT_EQ(readText(report, 2, WRpropSectionText), "Page [1+1]");
    EXPECT_EQ(assignText(report, 3, WRpropSectionText, "Page"), -1);
    EXPECT_EQ(readText(report, 3, WRpropSectionText), "");
    // A section measurement, in thousandths; another field has none.
    fldvalbuf v, result;
    v.setNum(0.5, 3);
    ASSERT_TRUE(report.fieldAttribute(2, WRpropSectionMeasure, 9, 0, &v, result));
    WRFMTsetCurrentField(report, 2);
    EXPECT_EQ(report.fieldLong(WRfldSectionMeasure), 500);
    EXPECT_FALSE(report.fieldAttribute(1, WRpropSectionMeasure, 9, 0, &v, result));
}

TEST(FieldProperties, PictureContentOfPictureFieldsOnly)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, WRkindPicture, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(WRFMTaddField(f, 72, true, 0, 0, 10, 10, 0), 0);  // kept apart: field 16385
    const int pictureField = WRsecondBase + 1;
    const char bytes[] = {'\x89', 'P', 'N', 'G', '\0', '\x01'};
    fldvalbuf picture, result;
    picture.setData(fftPicture, bytes, int32_t(sizeof bytes), 0);
    ASSERT_TRUE(f.fieldAttribute(pictureField, WRpropPicture, 9, 0, &picture, result));
    ASSERT_TRUE(f.fieldAttribute(pictureField, WRpropPicture, 0, 0, nullptr, result));
    EXPECT_EQ(result.type(), fftPicture);
    EXPECT_EQ(bytesOf(result), std::string(bytes, sizeof bytes));
    // Not a picture value, or not a picture field: unhandled.
    fldvalbuf number;
    number.setLong(1);
    EXPECT_FALSE(f.fieldAttribute(pictureField, WRpropPicture, 9, 0, &number, result));
    EXPECT_FALSE(f.fieldAttribute(1, WRpropPicture, 9, 0, &picture, result));
    ASSERT_TRUE(f.fieldAttribute(1, WRpropPicture, 0, 0, nullptr, result));
    EXPECT_EQ(result.type(), fftPicture);
    EXPECT_EQ(bytesOf(result), "");
}

TEST(ClassProperties, BackgroundPictureAndPrintSettings)
{
    wrfmt f(nullptr, nullptr, false);
    const char bytes[] = {'\x89', 'P', 'N', 'G', '\0', '\x07'};
    fldvalbuf picture, result, number;
    picture.setData(fftPicture, bytes, int32_t(sizeof bytes), 0);
    number.setLong(3);
    ASSERT_TRUE(f.classAttribute(WRpropBackPicture, 9, 0, &picture, result));
    EXPECT_FALSE(f.classAttribute(WRpropBackPicture, 9, 0, &number, result));  // not a picture
    ASSERT_TRUE(f.classAttribute(WRpropBackPicture, 0, 0, nullptr, result));
    EXPECT_EQ(bytesOf(result), std::string(bytes, sizeof bytes));
    // An empty value clears the picture.
    fldvalbuf empty;
    empty.setEmpty(fftPicture, 0);
    ASSERT_TRUE(f.classAttribute(WRpropBackPicture, 9, 0, &empty, result));
    ASSERT_TRUE(f.classAttribute(WRpropBackPicture, 0, 0, nullptr, result));
    EXPECT_EQ(bytesOf(result), "");

    // The offsets are measurements, assignable only while the mode neither scales nor tiles.
    EXPECT_EQ(assignNumber(f, WRpropBackPictureLeft, 0.5), 1);
    ASSERT_TRUE(f.classAttribute(WRpropBackPictureLeft, 0, 0, nullptr, result));
    EXPECT_DOUBLE_EQ(result.getNum(), 0.5);
    EXPECT_EQ(assignNumber(f, WRpropBackPictureTop, 40), -1);
    EXPECT_EQ(read(f, WRpropBackPictureTop, 10), 1);
    f.mainRecord()->getFieldVal(WRmainBackground, false)->getCrb(false)->setLong(WRbackMode, 1 << WRbackTiledBit);
    EXPECT_EQ(read(f, WRpropBackPictureTop, 10), 0);
    EXPECT_EQ(read(f, WRpropHorzResolution, 10), 1);

    // Print settings are a report's: a list is kept, other values are not taken, empty clears.
    wrfmt report(nullptr, nullptr, true);
    fldvalbuf list;
    list.setList(new qlist(), true, false);
    ASSERT_TRUE(report.classAttribute(WRpropPrintSettings, 9, 0, &list, result));
    EXPECT_EQ(result.getLong(), 1);
    ASSERT_TRUE(report.classAttribute(WRpropPrintSettings, 0, 0, nullptr, result));
    EXPECT_EQ(result.type(), fftList);
    ASSERT_TRUE(report.classAttribute(WRpropPrintSettings, 9, 0, &number, result));
    EXPECT_EQ(result.getLong(), 0);
    ASSERT_TRUE(report.classAttribute(WRpropPrintSettings, 0, 0, nullptr, result));
    EXPECT_EQ(result.type(), fftList);
    ASSERT_TRUE(report.classAttribute(WRpropPrintSettings, 9, 0, &empty, result));
    ASSERT_TRUE(report.classAttribute(WRpropPrintSettings, 0, 0, nullptr, result));
    EXPECT_TRUE(result.isNull());
    EXPECT_FALSE(f.classAttribute(WRpropPrintSettings, 0, 0, nullptr, result));
}

TEST(ClassProperties, ColumnsOfTheMainRecord)
{
    wrfmt window(nullptr, nullptr, false);
    wrfmt report(nullptr, nullptr, true);
    WRFMTremote remote(nullptr, nullptr);
    struct {
        wrfmt* f;
        int property;
        int32_t value;
        int answer;  // -1 unhandled
        int32_t read;
    } cases[] = {
        {&window, WRpropIconId, 0x7fffffff, 1, 0x0fffffff},   // 28 bits kept
        {&window, WRpropPrinterOption, 5, 1, 1},              // stored as 0 or 1
        {&window, WRpropSkin, -7, 1, -7},
        {&window, WRpropEdgeStyle, 123456, 0, 0},             // not one of its constants
        {&window, WRpropThirdColour, 5, -1, 0},               // a report's
        {&report, WRpropThirdColour, 5, 1, 5},
        {&window, WRpropRemoteEvents, 5, -1, 0},              // a remote form's
        {&remote, WRpropRemoteEvents, 5, 1, 5},
        {&report, WRpropBorder, 17, -1, 1},                   // 1 to 16; column 54 holds 0
        {&report, WRpropBorder, 16, 1, 16},
        {&report, WRpropReportFlag10, 1, 1, 1},
        {&window, WRpropReportFlag10, 1, -1, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(assign(*c.f, c.property, c.value), c.answer) << c.property << " " << c.value;
        if (c.answer != -1) {
            EXPECT_EQ(read(*c.f, c.property), c.read) << c.property;
        }
    }
    EXPECT_EQ(report.mainLong(WRmainBorder), 15);
    EXPECT_TRUE(report.windowFlags() & (1u << 10));
    // A text column, and a column that keeps any value as given.
    EXPECT_EQ(assignText(window, 0, WRpropContextMenu, "mContext"), 1);
    EXPECT_EQ(readText(window, 0, WRpropContextMenu), "mContext");
    EXPECT_EQ(assignText(window, 0, WRpropUserValue, "see the manual"), 1);
    EXPECT_EQ(readText(window, 0, WRpropUserValue), "see the manual");

    // The floating edges read the stored bits mapped.
    const int32_t stored[] = {0, 2, 3, 8, 12, 15}, mapped[] = {0, 1, 2, 4, 8, 10};
    for (int i = 0; i < 6; ++i) {
        window.setMainLong(WRmainEdges, stored[i]);
        EXPECT_EQ(read(window, WRpropFloatingEdges), mapped[i]) << stored[i];
    }
}

TEST(ClassProperties, FieldsNamedByTheClass)
{
    WRFMTremote remote(nullptr, nullptr);
    ASSERT_EQ(WRFMTaddField(remote, WRkindPicture, true, 0, 0, 10, 10, 0), 0);
    ASSERT_EQ(assignText(remote, 1, WRpropName, "eTotal"), 1);
    wrfmt window(nullptr, nullptr, false);
    EXPECT_EQ(read(window, WRpropFieldRef1, 10), 0);
    EXPECT_EQ(read(remote, WRpropFieldRef1, 10), 1);
    EXPECT_EQ(assignText(remote, 0, WRpropFieldRef2, "eTotal"), 1);
    EXPECT_EQ(readText(remote, 0, WRpropFieldRef2), "eTotal");
    // A field held by its ident reads as its name.
    remote.mainRecord()->setLong(48, 1001);
    EXPECT_EQ(readText(remote, 0, WRpropFieldRef3), "eTotal");
    // The entry that stands for no field is stored as no name.
    str255 none;
    RESloadString(WRtextNoField, none);
    std::string noneText = "(" + textOf(none) + ")";
    EXPECT_EQ(assignText(remote, 0, WRpropFieldRef2, noneText.c_str()), 1);
    EXPECT_EQ(readText(remote, 0, WRpropFieldRef2), "");
}

// A section's space needed and offset, in inches; only a position section's offset lies above it.
TEST(FieldProperties, ASectionsSpaceNeededAndOffsetAreMeasures)
{
    wrfmt report(nullptr, nullptr, true);
    ASSERT_EQ(WRFMTaddField(report, WRkindDivider, true, 1, 0, 0, 0, 0), 0);
    report.setFieldLong(WRfldSection, 13);
    ASSERT_EQ(WRFMTaddField(report, WRkindDivider, true, 3, 0, 0, 0, 0), 0);
    report.setFieldLong(WRfldSection, 26);
    ASSERT_EQ(WRFMTaddField(report, 0, true, 2, 0, 12, 1000, 0), 0);
    const struct {
        int field, property;
        double value;
        bool taken;
        std::int32_t stored;  // thousandths of an inch, column 25 or 26
    } cases[] = {
        {1, WRpropSection1, 0.9, true, 900},  {1, WRpropSection2, 1.25, true, 1250},
        {1, WRpropSection2, -0.5, false, 1250}, {2, WRpropSection2, -0.5, true, -500},
        {1, WRpropSection1, 31, false, 900},
    };
    for (const auto& c : cases) {
        fldvalbuf v, result;
        v.setNum(c.value, 3);
        EXPECT_EQ(report.fieldAttribute(c.field, c.property, 9, 0, &v, result), c.taken) << c.property << " " << c.value;
        WRFMTsetCurrentField(report, c.field);
        EXPECT_EQ(report.fieldLong(c.property == WRpropSection1 ? 25 : 26), c.stored) << c.property << " " << c.value;
        ASSERT_TRUE(report.fieldAttribute(c.field, c.property, 0, 0, nullptr, result));
        bool ok = false;
        int places = 0;
        EXPECT_DOUBLE_EQ(result.getNum(places, ok), c.stored / 1000.0);
    }
    fldvalbuf v, result;
    v.setNum(1, 0);
    EXPECT_FALSE(report.fieldAttribute(3, WRpropSection1, 9, 0, &v, result)) << "not a section";
}

// Whether a page header or footer prints on the first page: the footer's marker bit says so, the
// header's bit says the opposite (it keeps the header off page 1); other sections cannot take it.
TEST(FieldProperties, FirstPageOfPageHeadersAndFooters)
{
    wrfmt report(nullptr, nullptr, true);
    struct {
        int section;
        int32_t printOnFirstPage;
        bool bitSet;
    } cases[] = {{WRsectionPageHeader, 1, false}, {WRsectionPageHeader, 0, true},
                 {WRsectionPageFooter, 1, true},  {WRsectionPageFooter, 0, false}};
    int field = 0;
    for (auto c : cases) {
        ASSERT_EQ(WRFMTaddField(report, WRkindDivider, true, 0, 0, 10, 10, 0), 0);
        ++field;
        report.setFieldLong(WRfldSection, c.section);
        EXPECT_EQ(assignField(report, field, WRpropFixed, c.printOnFirstPage), 1) << c.section;
        EXPECT_EQ(((uint32_t(report.fieldLong(WRfldFlags)) >> 28) & 1u) != 0, c.bitSet) << c.section;
        EXPECT_EQ(readField(report, field, WRpropFixed), c.printOnFirstPage) << c.section;
    }
    fldvalbuf can;
    ASSERT_EQ(WRFMTaddField(report, WRkindDivider, true, 0, 0, 10, 10, 0), 0);
    report.setFieldLong(WRfldSection, 13);
    ASSERT_TRUE(report.fieldAttribute(field + 1, WRpropFixed, 10, 0, nullptr, can));
    EXPECT_EQ(can.getLong(), 0);
}
