// The report instance in the notation: the limits of the layout and margin properties, what the
// layout refuses once the report has started, and the report's steps run as their defaults.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/instance.h"
#include "notation/params.h"
#include "print/destination.h"
#include "print/prinums.h"
#include "print/repinst.h"
#include "print/repinstnotation.h"
#include "print/reportprinter.h"
#include "print/tests/document_support.h"
#include "print/units.h"
#include "values/tests/support.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

class ReportNotationTest : public DocumentTest {
public:
    void SetUp() override
    {
        PRDinstall();
        DocumentTest::SetUp();
        PRIinitDestinations();
        keeps = true;
        settings = characterSettings();
        settings.flags1 |= PRIflagPaged;
        metricBefore = PRIisMetric();
        // Centimetres: every micrometre is a decimal of the unit, without the inch's rounding.
        PRIsetMetric(true);
        auto format = std::make_unique<wrfmt>(nullptr, nullptr, true);
        addMarker(*format, REPsecRecord, 1);
        ASSERT_EQ(format->addField(REPkindTextObject, true, 2, 0, 12, 1000, 0), 0);
        WRFMTsetColumnBytes(format->fieldRecordAt(true), WRfldText, "R");
        addMarker(*format, REPsecEnd, 3);
        ASSERT_EQ(REPopenPrinter(std::move(format), settings, params, nullptr, printer), 0);
        opened.push_back(printer->document());
    }
    void TearDown() override
    {
        if (printer && REPisActivePrinter(printer))
            printer->close(true);
        PRIsetMetric(metricBefore);
        DocumentTest::TearDown();
    }
    static void addMarker(wrfmt& f, int type, int line)
    {
        ASSERT_EQ(f.addField(WRkindDivider, true, line, 0, 0, 0, 0), 0);
        f.setFieldLong(WRfldSection, type);
    }

    // Asks the instance: get (no value), or assign / can-assign with one value.
    bool ask(int id, int op, fldval& result, fldval* value = nullptr, int subcode = 0)
    {
        fldval* values[1] = {value};
        notationparams p(nullptr, nullptr, values, value ? -1 : NOTnoParams);
        return REPinstanceAttribute(printer->instance, nullptr, id, op, subcode, p, result);
    }
    bool assign(int id, double v)
    {
        fldvalbuf value, result;
        value.setNum(v, 4);
        EXPECT_TRUE(ask(id, REPopAssign, result, &value)) << id;
        return result.getBool() == fvbYes;
    }
    double get(int id)
    {
        fldvalbuf result;
        EXPECT_TRUE(ask(id, REPopGet, result)) << id;
        return result.getNum();
    }
    bool canAssign(int id)
    {
        fldvalbuf result;
        EXPECT_TRUE(ask(id, REPopCanAssign, result)) << id;
        return result.getBool() == fvbYes;
    }

    PRIsettings settings;
    repprintparams params;
    repprintobj* printer = nullptr;
    bool metricBefore = false;
};

TEST_F(ReportNotationTest, MeasurementsTakeUpToThirtyInchesAndKeepTheOldValueBeyond)
{
    for (int id : {REPidTopMargin, REPidLeftMargin, REPidBottomMargin, REPidRightMargin, REPidRowSpacing,
                   REPidColumnWidth}) {
        EXPECT_TRUE(assign(id, 1.5)) << id;
        EXPECT_TRUE(assign(id, 76.2)) << id;  // 762000 micrometres
        EXPECT_DOUBLE_EQ(get(id), 76.2) << id;
        EXPECT_FALSE(assign(id, 76.2001)) << id;  // 762001
        EXPECT_FALSE(assign(id, -0.1)) << id;
        EXPECT_DOUBLE_EQ(get(id), 76.2) << id;
        EXPECT_TRUE(canAssign(id)) << id;
    }
    EXPECT_EQ(printer->params.topMargin, 762000);
}

TEST_F(ReportNotationTest, LayoutLimitsBeforeTheStartAndRefusalsAfterIt)
{
    EXPECT_FALSE(assign(REPidRepeatCount, 1000));  // kept, but not a count a run uses
    EXPECT_EQ(get(REPidRepeatCount), 1000);
    EXPECT_TRUE(assign(REPidRepeatCount, 1));
    EXPECT_FALSE(assign(REPidColumns, 100));
    EXPECT_TRUE(assign(REPidColumns, 99));
    EXPECT_EQ(get(REPidColumns), 99);
    EXPECT_FALSE(assign(REPidExportFormat, 0));
    EXPECT_FALSE(assign(REPidExportFormat, REPexportFormats + 1));
    EXPECT_TRUE(assign(REPidExportFormat, 3));
    EXPECT_TRUE(assign(REPidColumnMode, 1));
    EXPECT_TRUE(assign(REPidHorizontalPages, 1));
    EXPECT_TRUE(printer->request.options & PRIoptHorizontal);
    EXPECT_FALSE(assign(REPidExportMode, 1));  // read only
    EXPECT_FALSE(canAssign(REPidExportMode));
    EXPECT_TRUE(assign(REPidColumns, 0));

    // The first record starts the report: the layout stays as it is from now on.
    ASSERT_TRUE(printer->printRecord(true));
    const struct {
        int id;
        double value;
    } layout[] = {{REPidColumnMode, 0}, {REPidColumns, 2}, {REPidColumnWidth, 2}, {REPidExportFormat, 1},
                  {REPidHorizontalPages, 0}};
    for (const auto& c : layout)
        EXPECT_FALSE(assign(c.id, c.value)) << c.id;
    EXPECT_TRUE(printer->params.columnMode);
    EXPECT_EQ(printer->params.columns, 0);
    EXPECT_EQ(printer->params.exportFormat, 3);
    EXPECT_TRUE(printer->request.options & PRIoptHorizontal);
    // What steers the running print still changes.
    EXPECT_TRUE(assign(REPidTopMargin, 1));
    EXPECT_TRUE(assign(REPidRecordCount, 7));
    EXPECT_EQ(get(REPidRecordCount), 7);
}

TEST_F(ReportNotationTest, TheStepsRunAsTheirDefaultsAndEndTheRun)
{
    fldvalbuf result;
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    ASSERT_TRUE(REPinstanceAttribute(printer->instance, nullptr, REPmethPrintRecord, REPopGet, 0, none, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(get(REPidRecordCount), 1);
    EXPECT_EQ(get(REPidPage), 1);
    EXPECT_GT(get(REPidBodyHeight), 0);

    // Sections as constants: an invalid one prints nothing and answers false.
    fldvalbuf section;
    section.setLong(0);
    ASSERT_TRUE(ask(REPmethPrintSection, REPopGet, result, &section));
    EXPECT_NE(result.getBool(), fvbYes);
    section.setLong(REPsecRecord);
    ASSERT_TRUE(ask(REPmethPrintTotals, REPopGet, result, &section));  // not a subtotal level
    EXPECT_NE(result.getBool(), fvbYes);
    ASSERT_TRUE(ask(REPmethPrintSection, REPopGet, result, &section));
    EXPECT_EQ(result.getBool(), fvbYes);

    // Without parameters written (not a call) the steps do nothing.
    notationparams notCalled(nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(REPinstanceAttribute(printer->instance, nullptr, REPmethEndPrint, REPopGet, 0, notCalled, result));
    EXPECT_NE(result.getBool(), fvbYes);
    ASSERT_TRUE(REPisActivePrinter(printer));

    ASSERT_TRUE(REPinstanceAttribute(printer->instance, nullptr, REPmethEndPrint, REPopGet, 0, none, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_FALSE(REPisActivePrinter(printer));
    printer = nullptr;
}

TEST_F(ReportNotationTest, OnlyTheReportsOwnLevelAnswers)
{
    fldvalbuf result;
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    EXPECT_FALSE(REPinstanceAttribute(printer->instance, nullptr, 4321, REPopGet, 0, none, result));
    EXPECT_FALSE(REPinstanceAttribute(printer->instance, nullptr, REPidTopMargin, REPopGet, 2, none, result));
    appinst other(nullptr, nullptr, 1, nullptr);
    EXPECT_FALSE(REPinstanceAttribute(&other, nullptr, REPidTopMargin, REPopGet, 0, none, result));
    EXPECT_EQ(REPprinterOfLevel(printer->instance), printer);
}

}  // namespace
