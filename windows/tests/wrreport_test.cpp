// Report classes: the settings record and its list, report lines, section dividers, measures and
// field tops relative to their section.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "library/qspec.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

// A report with fields of kind 0 on the given lines, in this order; answers their idents.
std::vector<int32_t> fieldsOnLines(wrfmt& f, const std::vector<int>& lines, int kind = 0)
{
    std::vector<int32_t> idents;
    for (int line : lines) {
        EXPECT_EQ(WRFMTaddField(f, kind, true, line, 100, 12, 1000, 0), 0);
        idents.push_back(WRFMTcurrentFieldIdent(f));
    }
    return idents;
}

// ident -> line of every field.
std::map<int32_t, int> linesByIdent(wrfmt& f)
{
    std::map<int32_t, int> lines;
    for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
        lines[WRFMTcurrentFieldIdent(f)] = f.fieldLong(WRfldTop);
    return lines;
}

qlist* settingsList(wrfmt& f)
{
    fldval* v = f.mainRecord()->getFieldVal(WRmainReportList, false);
    return v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
}

}  // namespace

TEST(ReportFormat, SettingsListHoldsNineEntries)
{
    wrfmt f(nullptr, nullptr, true);
    WRFMTreportProps p;
    WRFMTgetReportProperties(f, p);
    // A new report class starts with these settings.
    EXPECT_EQ(p.col5, 1);
    EXPECT_EQ(p.col7, 1);
    EXPECT_EQ(p.col8, 3500);
    ASSERT_NE(settingsList(f), nullptr);
    EXPECT_EQ(settingsList(f)->rowCount(), 9);

    for (int i = 1; i <= 9; ++i) {
        p.entries[i].flags[i % 5] = true;
        p.entries[i].numbers[0] = i;
        p.entries[i].numbers[3] = i + 0.5;
    }
    p.col6 = true;
    p.col10 = 3;
    WRFMTsetReportProperties(f, p);
    // Twelve rows stored: only the first nine are read.
    qlist* list = settingsList(f);
    list->setRowCount(12, false);
    fldvalbuf n;
    n.setNum(99.0, 2);
    list->putColValGrow(12, 4, n, false);
    WRFMTreportProps back;
    WRFMTgetReportProperties(f, back);
    EXPECT_TRUE(back.col6);
    EXPECT_TRUE(back.col10set);
    for (int i = 1; i <= 9; ++i) {
        EXPECT_TRUE(back.entries[i].flags[i % 5]) << i;
        EXPECT_EQ(back.entries[i].numbers[0], i) << i;
        EXPECT_EQ(back.entries[i].numbers[3], i + 0.5) << i;
    }
    EXPECT_EQ(back.entries[0].numbers[0], 0);
    // Writing makes exactly nine rows again.
    WRFMTsetReportProperties(f, back);
    EXPECT_EQ(settingsList(f)->rowCount(), 9);

    // A window class reads zeros and writes nothing.
    wrfmt window(nullptr, nullptr, false);
    WRFMTreportProps w;
    w.col8 = 7;
    WRFMTgetReportProperties(window, w);
    EXPECT_EQ(w.col8, 0);
    WRFMTsetReportProperties(window, back);
    fldval* settings = window.mainRecord()->getFieldVal(WRmainReportSettings, false);
    EXPECT_TRUE(!settings || settings->type() != fftCrb);
}

TEST(ReportFormat, InsertingAndRemovingLines)
{
    wrfmt f(nullptr, nullptr, true);
    auto ids = fieldsOnLines(f, {4, 5, 999, 1000, 1001, 7});
    WRFMTinsertReportLine(f, 5);
    auto lines = linesByIdent(f);
    EXPECT_EQ(lines, (std::map<int32_t, int>{{ids[0], 4}, {ids[1], 6}, {ids[2], 1000}, {ids[3], 1000}, {ids[5], 8}}));

    wrfmt g(nullptr, nullptr, true);
    ids = fieldsOnLines(g, {2, 3, 4, 5, 9});
    WRFMTremoveReportLines(g, 3, 4);
    EXPECT_EQ(linesByIdent(g), (std::map<int32_t, int>{{ids[0], 2}, {ids[3], 3}, {ids[4], 7}}));
    WRFMTremoveReportLines(g, 5, 4);  // an empty range changes nothing
    EXPECT_EQ(WRFMTfieldCount(g), 3);
    // Line operations on a window format do nothing.
    wrfmt window(nullptr, nullptr, false);
    fieldsOnLines(window, {5});
    WRFMTinsertReportLine(window, 1);
    WRFMTsetCurrentField(window, 1);
    EXPECT_EQ(window.fieldLong(WRfldTop), 5);
}

TEST(ReportFormat, DividersClaimTheirLinesAndFieldsFollowInOrder)
{
    wrfmt f(nullptr, nullptr, true);
    auto fields = fieldsOnLines(f, {12, 10});
    auto dividers = fieldsOnLines(f, {10, 10}, WRkindDivider);
    int current = 2;  // the field on line 10
    EXPECT_TRUE(WRFMTsortReportFields(f, &current, false));
    auto lines = linesByIdent(f);
    EXPECT_EQ(lines[dividers[0]], 10);
    EXPECT_EQ(lines[dividers[1]], 11);
    EXPECT_EQ(lines[fields[1]], 12);  // left the dividers' line for the next line no divider holds
    EXPECT_EQ(lines[fields[0]], 12);
    std::vector<int32_t> order;
    for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
        order.push_back(WRFMTcurrentFieldIdent(f));
    EXPECT_EQ(order, (std::vector<int32_t>{dividers[0], dividers[1], fields[0], fields[1]}));
    EXPECT_EQ(current, 4);

    // With every line after 10 taken, the second divider goes to the nearest free line before.
    wrfmt g(nullptr, nullptr, true);
    std::vector<int> full;
    for (int line = 10; line <= 1000; ++line)
        full.push_back(line);
    fieldsOnLines(g, full, WRkindDivider);
    auto late = fieldsOnLines(g, {10}, WRkindDivider);
    WRFMTsortReportFields(g, nullptr, false);
    EXPECT_EQ(linesByIdent(g)[late[0]], 9);
}

TEST(ReportFormat, MeasuresAndRelativeTops)
{
    FONTsetMetric(true);
    EXPECT_DOUBLE_EQ(WRFMTmeasureToNumber(2, 1000), 2.54);
    int32_t stored = 0;
    EXPECT_TRUE(WRFMTnumberToMeasure(2, 2.54, stored, false));
    EXPECT_EQ(stored, 1000);
    FONTsetMetric(false);
    EXPECT_DOUBLE_EQ(WRFMTmeasureToNumber(2, 1500), 1.5);
    struct {
        double number;
        bool negatives;
        bool ok;
        int32_t stored;
    } cases[] = {{30.0, false, true, 30000}, {30.001, false, false, -1}, {-0.5, false, false, -1},
                 {-0.5, true, true, -500},   {-30.5, true, false, -1}};
    for (auto c : cases) {
        EXPECT_EQ(WRFMTnumberToMeasure(3, c.number, stored, c.negatives), c.ok) << c.number;
        EXPECT_EQ(stored, c.stored) << c.number;
    }

    wrfmt f(nullptr, nullptr, true);
    fieldsOnLines(f, {20});
    fieldsOnLines(f, {300}, WRkindDivider);
    fieldsOnLines(f, {340});
    WRFMTsetCurrentField(f, 3);
    EXPECT_EQ(WRFMTfieldTop(f, true), 40);
    EXPECT_EQ(WRFMTfieldTop(f, false), 340);
    WRFMTsetCurrentField(f, 1);
    EXPECT_EQ(WRFMTfieldTop(f, true), 20);  // no divider above
}
