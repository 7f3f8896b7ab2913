// The window and report class format over class records built in memory: field numbering and
// walks, adding and deleting fields with their container references, list limits, and the
// packed columns of the stored form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/wrfmt.h"

namespace {

// Adds fields of a kind at the end; answers their numbers.
std::vector<int> addFields(wrfmt& f, int kind, int count)
{
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(WRFMTaddField(f, kind, true, 10 * i, 5, 20, 30, 0), 0);
        numbers.push_back(f.currentField());
    }
    return numbers;
}

int containerOf(wrfmt& f, int field)
{
    WRFMTsetCurrentField(f, field);
    int number = 0, pane = 0;
    WRFMTgetFieldContainerAndPane(f, number, pane);
    return number;
}

void setContainer(wrfmt& f, int field, int container, int pane = 0)
{
    WRFMTsetCurrentField(f, field);
    WRFMTsetFieldContainer(f, container, pane);
}

}  // namespace

TEST(WindowFormat, WindowWalkVisitsTheSecondListFirst)
{
    wrfmt f(nullptr, nullptr, false);
    addFields(f, 6, 3);
    addFields(f, 64, 2);
    EXPECT_EQ(WRFMTfieldCount(f), 5);
    EXPECT_EQ(WRFMTsecondListCount(f), 2);
    std::vector<int> walk;
    WRFMTsetCurrentField(f, 0);
    while (WRFMTnextField(f))
        walk.push_back(f.currentField());
    EXPECT_EQ(walk, (std::vector<int>{16385, 16386, 1, 2, 3}));
    EXPECT_EQ(f.currentField(), 0);
    std::vector<int> back;
    while (WRFMTpreviousField(f, false))
        back.push_back(f.currentField());
    EXPECT_EQ(back, (std::vector<int>{3, 2, 1, 16386, 16385}));

    // Numbers that name no row leave no current field; 16384 never names one.
    for (int n : {16384, 4, 16387, -1}) {
        WRFMTsetCurrentField(f, 1);
        WRFMTsetCurrentField(f, n);
        EXPECT_EQ(f.currentField(), 0) << n;
    }
}

TEST(WindowFormat, ReportWalkWithSelectionVisitsSelectedRowsOnly)
{
    wrfmt f(nullptr, nullptr, true);
    addFields(f, 0, 5);
    for (int n : {2, 4, 5}) {
        WRFMTsetCurrentField(f, n);
        WRFMTsetFieldSelected(f, true);
    }
    std::vector<int> walk;
    for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f, true);)
        walk.push_back(f.currentField());
    EXPECT_EQ(walk, (std::vector<int>{2, 4, 5}));
    std::vector<int> back;
    while (WRFMTpreviousField(f, true))
        back.push_back(f.currentField());
    EXPECT_EQ(back, (std::vector<int>{5, 4, 2}));
    // 999 is a number only in a window class; 1000 and up are idents.
    EXPECT_FALSE(WRFMTselectFieldByNumberOrIdent(f, 999));
    EXPECT_FALSE(WRFMTselectFieldByNumberOrIdent(f, 1000));
    EXPECT_TRUE(WRFMTselectFieldByNumberOrIdent(f, 1003));
    EXPECT_EQ(f.currentField(), 3);
}

TEST(WindowFormat, AddingGivesIdentsAndKeepsContainerReferences)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, 6, false, 1, 2, 0, 0, 0), 0);
    EXPECT_EQ(f.currentField(), 1);
    EXPECT_EQ(WRFMTcurrentFieldIdent(f), 1001);
    EXPECT_EQ(f.mainLong(WRmainLastIdent), 1001);
    // A height or width of 0 becomes 16; new window fields carry bits 7 and 10 and bit 4 of 13.
    EXPECT_EQ(f.fieldLong(WRfldHeight), 16);
    EXPECT_EQ(f.fieldLong(WRfldWidth), 16);
    EXPECT_EQ(uint32_t(f.fieldLong(WRfldFlags)) & 0x480u, 0x480u);
    EXPECT_EQ(uint32_t(f.fieldLong(WRfldFlags2)) & 0x10u, 0x10u);

    addFields(f, 6, 4);  // fields 1..5
    setContainer(f, 3, 2, 7);
    setContainer(f, 4, 1);
    setContainer(f, 5, 4);
    setContainer(f, 1, 5);

    // Inserted at 2: references to 2 and up move up one, the pane stays.
    WRFMTsetCurrentField(f, 2);
    ASSERT_EQ(WRFMTaddField(f, 6, false, 0, 0, 10, 10, 4), 0);
    EXPECT_EQ(f.currentField(), 2);
    EXPECT_EQ(containerOf(f, 2), 5);  // the given container 4 lay above 2
    EXPECT_EQ(containerOf(f, 4), 3);
    int number = 0, pane = 0;
    WRFMTsetCurrentField(f, 4);
    WRFMTgetFieldContainerAndPane(f, number, pane);
    EXPECT_EQ(pane, 7);
    EXPECT_EQ(containerOf(f, 5), 1);
    EXPECT_EQ(containerOf(f, 6), 5);
    EXPECT_EQ(containerOf(f, 1), 6);
    WRFMTsetCurrentField(f, 2);
    EXPECT_EQ(WRFMTcurrentFieldIdent(f), 1006);

    // Deleting 3: references above fall by one, references to 3 become none.
    WRFMTsetCurrentField(f, 3);
    WRFMTdeleteField(f);
    EXPECT_EQ(f.currentField(), 0);
    EXPECT_EQ(containerOf(f, 3), 0);   // was field 4, in field 3
    EXPECT_EQ(containerOf(f, 5), 4);   // was field 6, in field 5
    EXPECT_EQ(containerOf(f, 1), 5);   // was in field 6
    EXPECT_EQ(containerOf(f, 2), 4);   // was in field 5
    EXPECT_EQ(WRFMTfieldCount(f), 5);

    // Second-list fields go to the end of their list and renumber nothing.
    ASSERT_EQ(WRFMTaddField(f, 70, false, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(f.currentField(), 16385);
    EXPECT_EQ(f.fieldLong(WRfldHeight), 0);  // kind 70 holds a point, not a size
}

// A push button is active whether its window enters data or not (bits 9 and 10); other kinds
// carry only the bits every window field gets, and a report's fields none of them.
TEST(WindowFormat, ANewPushButtonIsActiveWhileEnteringAndIdle)
{
    wrfmt f(nullptr, nullptr, false);
    struct expected {
        int kind;
        uint32_t bits;
    };
    for (auto [kind, bits] : {expected{WRkindPushButton, 0x680u}, expected{WRkindEntry, 0x480u},
                              expected{WRkindButtonArea, 0x480u}, expected{WRkindCheckBox, 0x480u}}) {
        ASSERT_EQ(WRFMTaddField(f, kind, true, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(uint32_t(f.fieldLong(WRfldFlags)) & 0x680u, bits) << kind;
    }
    wrfmt report(nullptr, nullptr, true);
    ASSERT_EQ(WRFMTaddField(report, WRkindEntry, true, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(uint32_t(report.fieldLong(WRfldFlags)) & WRpushActiveBits, 0u);
}

TEST(WindowFormat, KindsAndLimitsThatRefuse)
{
    wrfmt window(nullptr, nullptr, false);
    EXPECT_EQ(WRFMTaddField(window, WRkindDivider, true, 0, 0, 0, 0, 0), WRerrNotAllowed);
    EXPECT_EQ(WRFMTfieldCount(window), 0);
    wrfmt report(nullptr, nullptr, true);
    for (int kind : {1, 3, 13})
        EXPECT_EQ(WRFMTaddField(report, kind, true, 0, 0, 0, 0, 0), WRerrNotAllowed) << kind;
    EXPECT_EQ(WRFMTaddField(report, WRkindDivider, true, 300, 0, 0, 0, 0), 0);
    EXPECT_EQ(report.fieldLong(WRfldSection), 13);
    EXPECT_EQ(report.fieldLong(WRfldHeight), -1);

    struct {
        bool report;
        int kind;
        int32_t rows;
        int error;
    } full[] = {
        {false, 6, WRmaxWindowRows, WRerrFirstListFull},
        {false, 64, WRmaxWindowRows, WRerrSecondListFull},
        {true, 0, WRmaxReportRows, WRerrReportFull},
    };
    for (auto c : full) {
        wrfmt f(nullptr, nullptr, c.report);
        ASSERT_EQ(WRFMTaddField(f, c.kind, true, 0, 0, 0, 0, 0), 0);
        WRFMTsetCurrentField(f, 0);
        WRFMTselectField(f, c.kind >= 64 && !c.report ? WRsecondBase + c.rows : c.rows, false, true);
        EXPECT_EQ(WRFMTaddField(f, c.kind, true, 0, 0, 0, 0, 0), c.error) << c.kind;
        EXPECT_EQ(WRFMTfieldCount(f), c.rows);
    }
}

TEST(WindowFormat, SelectingByIdentNameAndNumber)
{
    wrfmt f(nullptr, nullptr, false);
    addFields(f, 6, 2);
    addFields(f, 64, 1);
    WRFMTsetCurrentField(f, 2);
    str255 name;
    name.set("Amount", 6, STRtagInternal);
    f.setLineText(2, name);
    EXPECT_TRUE(WRFMTselectFieldByNumberOrIdent(f, 1003));
    EXPECT_EQ(f.currentField(), 16385);
    EXPECT_TRUE(WRFMTselectFieldByNumberOrIdent(f, 2));
    EXPECT_FALSE(WRFMTselectFieldByNumberOrIdent(f, 1999));
    EXPECT_EQ(f.currentField(), 0);
    EXPECT_TRUE(WRFMTselectFieldByName(f, name));
    EXPECT_EQ(f.currentField(), 2);
    // A field that names itself as its container has none.
    WRFMTsetFieldContainer(f, 2, 0);
    EXPECT_EQ(WRFMTgetFieldContainer(f), 0);
    // Reading a field never made writes nothing back.
    WRFMTsetCurrentField(f, 1);
    WRFMTcurrentFieldRecord(f)->setLong(40, 9);
    EXPECT_EQ(f.fieldLong(40), 0);
}

TEST(WindowFormat, WindowStylePacking)
{
    wrfmt f(nullptr, nullptr, false);
    bool flags[6] = {true, true, true, false, false, true};
    // A low nibble of 4 is style 0 with bit 11 of the style flags.
    WRFMTsetWindowStyle(f, uint16_t(0x0104), flags);
    crb* style = f.mainRecord()->getFieldVal(WRmainStyle, false)->getCrb(false);
    EXPECT_EQ(style->getLong(1), 0);
    EXPECT_TRUE(uint32_t(style->getLong(2)) & (1u << 11));
    bool back[6];
    uint16_t word = WRFMTgetWindowStyle(f, back);
    EXPECT_EQ(word & 0xf, 4);
    EXPECT_TRUE(word & 0x100);
    EXPECT_EQ((std::vector<bool>(back, back + 6)), (std::vector<bool>{false, false, true, true, true, false}));

    // Every other style round-trips with its word bits and booleans.
    bool mixed[6] = {true, false, true, false, true, true};
    WRFMTsetWindowStyle(f, uint16_t(0x0002 | 0x0100 | 0x0400 | 0x1000 | 0x4000), mixed);
    word = WRFMTgetWindowStyle(f, back);
    EXPECT_EQ(word, uint16_t(0x0002 | 0x0100 | 0x0400 | 0x1000 | 0x4000));
    EXPECT_EQ((std::vector<bool>(back, back + 6)), (std::vector<bool>(mixed, mixed + 6)));
    // Report classes keep no style.
    wrfmt report(nullptr, nullptr, true);
    WRFMTsetWindowStyle(report, 0x0103, mixed);
    EXPECT_EQ(WRFMTgetWindowStyle(report, back), 0);
}

TEST(WindowFormat, WindowModePacking)
{
    wrfmt f(nullptr, nullptr, false);
    struct {
        int value;
        uint32_t flags;  // column 19 after setting
        int read;
    } cases[] = {
        {3, 3u << 3, 3},
        {3 | 128, (3u << 3) | (1u << 6), 3 | 128},
        {2 | 64 | 32, (2u << 3) | (1u << 13) | (1u << 14), 2 | 64 | 32},
        {1 | 256 | 64, (1u << 3) | (1u << 15), 1 | 256},  // bit 8 drops 5 to 7
        {4 | (5 << 13), (4u << 3) | (5u << 16), 4 | (5 << 13)},
        {5, 5u << 3, 0},  // above 4 reads 0 unless asked always
    };
    for (auto c : cases) {
        f.setMainLong(WRmainFlags, 0);
        WRFMTsetWindowMode(f, c.value);
        EXPECT_EQ(uint32_t(f.mainLong(WRmainFlags)), c.flags) << c.value;
        EXPECT_EQ(WRFMTgetWindowMode(f, false), c.read) << c.value;
    }
    EXPECT_EQ(WRFMTgetWindowMode(f, true), 5);
}

TEST(WindowFormat, FieldColumnsAndNewClassDefaults)
{
    wrfmt f(nullptr, nullptr, false);
    addFields(f, 6, 1);
    EXPECT_EQ(f.getFieldLines(), 5);  // column 35 of 0 reads 5
    f.setFieldLines(-3);
    EXPECT_EQ(f.fieldLong(WRfldLines), 5);
    f.setFieldLines(8);
    EXPECT_EQ(f.getFieldLines(), 8);

    // Types 5, 6 and 7 are the index, size and style of the packed font word in column 16, which
    // type 11 is whole.
    WRFMTsetFieldAppearance(f, 11, 0x44);
    WRFMTsetFieldAppearance(f, 5, 0x11);
    WRFMTsetFieldAppearance(f, 7, 0x33);
    WRFMTsetFieldAppearance(f, 6, 0x122);
    for (auto [type, value] : std::vector<std::pair<int, int>>{{5, 0x11}, {6, 0x122}, {7, 0x33}})
        EXPECT_EQ(WRFMTgetFieldAppearance(f, type), value) << type;
    EXPECT_EQ(uint32_t(WRFMTgetFieldAppearance(f, 11)), 0x11u | (0x122u << 16) | (0x33u << 25));
    WRFMTsetFieldAppearance(f, 1, 1234);
    EXPECT_EQ(f.fieldLong(14), 1234);
    // Bit 6 of column 13 holds the appearance.
    WRFMTsetFieldFlagBit(f, WRfldFlags2, 6, true);
    WRFMTsetFieldAppearance(f, 6, 0x55);
    EXPECT_EQ(WRFMTgetFieldAppearance(f, 6), 0x122);

    wrfmt::sizeSettings s;
    f.getSizeSettings(s);
    EXPECT_EQ(s.horizontal, 16);
    EXPECT_EQ(s.vertical, 16);
    EXPECT_FALSE(s.flag3 || s.flag4 || s.flag5);
    wrfmt report(nullptr, nullptr, true);
    report.getSizeSettings(s);
    EXPECT_EQ(s.horizontal, 200);
    EXPECT_EQ(s.vertical, 12);

    // A new window class: default colours, and the second colour marked as set.
    EXPECT_EQ(WRFMTgetWindowColour(f, false), WRdefaultColour);
    EXPECT_EQ(WRFMTgetWindowColour(f, true), WRdefaultColour);
    EXPECT_TRUE(f.windowFlags() & WRflagSecondColour);
    EXPECT_EQ(f.mainLong(WRmainInit), 1);
    EXPECT_EQ(report.mainLong(WRmainInit), 2);
    EXPECT_TRUE(report.windowFlags() & WRflagReportNew);
    // A report stores the complement of its 4-bit number.
    report.setNibble(3);
    EXPECT_EQ(report.mainLong(WRmainNibble), 12);
    EXPECT_EQ(report.getNibble(), 3);
}


namespace {

// A new section field of a report takes the kind that follows the last section above it (a
// section of kind 26 does not count; sections below it do not either).
TEST(WindowFormat, ANewSectionFollowsTheSectionAboveIt)
{
    struct Case {
        std::vector<std::pair<int, int>> sections;  // (top, kind) of the sections there already
        int top;
        int expected;
    } cases[] = {
        {{}, 50, 13},
        {{{10, 13}}, 50, 24},
        {{{10, 24}}, 50, 25},
        {{{10, 25}}, 50, 13},
        {{{10, 2}}, 50, 13},
        {{{10, 5}}, 50, 6},
        {{{10, 13}, {20, 26}}, 50, 24},
        {{{80, 13}}, 50, 13},
    };
    for (const Case& c : cases) {
        wrfmt f(nullptr, nullptr, true);
        for (auto [top, kind] : c.sections) {
            ASSERT_EQ(WRFMTaddField(f, WRkindDivider, true, top, 0, 2, 100, 0), 0);
            f.setFieldLong(WRfldSection, kind);
        }
        ASSERT_EQ(WRFMTaddField(f, WRkindDivider, true, c.top, 0, 2, 100, 0), 0);
        WRFMTnextSectionKind(f);
        EXPECT_EQ(f.fieldLong(WRfldSection), c.expected) << c.sections.size() << " sections, first kind "
                                                         << (c.sections.empty() ? 0 : c.sections[0].second);
    }
}

}  // namespace
