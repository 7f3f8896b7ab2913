// The report instance in the notation: the limits of the layout and margin properties, what the
// layout refuses once the report has started, and the report's steps run as their defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <memory>
#include <vector>

#include "calc/services.h"
#include "calc/valueref.h"
#include "library/instance.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/params.h"
#include "notation/tokenwriter.h"
#include "print/destination.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/repinst.h"
#include "print/repinstnotation.h"
#include "print/repitems.h"
#include "print/repposition.h"
#include "rows/qlist.h"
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
        setUpForReports(settings);
        metricBefore = PRIisMetric();
        // Centimetres: every micrometre is a decimal of the unit, without the inch's rounding.
        PRIsetMetric(true);
        // Names of the hash variables (#n) resolve, as the calculation layer's resolver would.
        servicesBefore = CALCserviceTable();
        CALCservices c = servicesBefore;
        c.resolver.resolveName = [](const RECREF&, const strxxx& name, FVALREF& ref, bool, bool) {
            if (name.length() < 2 || name.chars()[0] != '#')
                return false;
            ref = FVALREF(REFkindHash, std::int16_t(std::atoi(reinterpret_cast<const char*>(name.chars()) + 1)));
            return true;
        };
        CALCsetServices(c);
        auto format = std::make_unique<wrfmt>(nullptr, nullptr, true);
        addMarker(*format, REPsecRecord, 1);
        ASSERT_EQ(WRFMTaddField(*format, REPkindTextObject, true, 2, 0, 12, 1000, 0), 0);
        WRFMTsetColumnBytes(WRFMTfieldRecordAt(*format, true), WRfldText, "R");
        addMarker(*format, REPsecEnd, 3);
        ASSERT_EQ(REPopenPrinter(std::move(format), settings, params, nullptr, printer), 0);
        opened.push_back(printer->document());
    }
    void TearDown() override
    {
        if (printer && REPisActivePrinter(printer))
            printer->close(true);
        PRIsetMetric(metricBefore);
        CALCsetServices(servicesBefore);
        DocumentTest::TearDown();
    }
    static void addMarker(wrfmt& f, int type, int line)
    {
        ASSERT_EQ(WRFMTaddField(f, WRkindDivider, true, line, 0, 0, 0, 0), 0);
        f.setFieldLong(WRfldSection, type);
    }

    // Asks the instance: get (no value), or assign / can-assign with one value.
    bool ask(int id, int op, fldval& result, fldval* value = nullptr, int subcode = 0)
    {
        fldval* values[1] = {value};
        notationparams p(nullptr, nullptr, values, value ? -1 : NOTnoParams);
        return repinstAttribute(printer->instance, nullptr, id, op, subcode, p, result);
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

    // A call of a group (sort fields or fields) with values; the answer's item, when it is one.
    notationitem* group(int id, int op, std::vector<fldval*> values, fldval& result)
    {
        notationparams p(nullptr, nullptr, values.data(), values.empty() ? NOTnoParams : -int(values.size()));
        EXPECT_TRUE(repinstAttribute(printer->instance, nullptr, id, op, 0, p, result)) << id << " " << op;
        return result.type() == fftItemRef ? result.getItemRef(false, true) : nullptr;
    }
    // The index (sort item) or identifier (field item) of an item: its $ident.
    static std::int32_t identOf(notationitem* item)
    {
        if (!item || !NOTisItem(item))
            return 0;
        fldvalbuf r;
        notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
        return item->callMethod(25, 0, 0, none, r) ? r.getLong() : 0;
    }
    std::string sortNames()
    {
        std::string s;
        for (int n = 1; n <= printer->params.sortCount; ++n)
            s += std::to_string(printer->params.sort[n].ref.getNumber());
        return s;
    }

    PRIsettings settings;
    repprintparams params;
    repprintobj* printer = nullptr;
    bool metricBefore = false;
    CALCservices servicesBefore;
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

// The page number only moves forward, and not past the last page a page number can name.
TEST_F(ReportNotationTest, ThePageNumberMovesForwardUpToTheLastNumberablePage)
{
    ASSERT_TRUE(printer->printRecord(true));
    EXPECT_EQ(get(REPidPage), 1);
    EXPECT_TRUE(assign(REPidPage, 1)) << "the page it is on";
    EXPECT_TRUE(assign(REPidPage, 4));
    EXPECT_EQ(get(REPidPage), 4);
    EXPECT_FALSE(assign(REPidPage, 2)) << "a page already passed";
    EXPECT_FALSE(assign(REPidPage, REPmaxPageNumber + 1));
    EXPECT_EQ(get(REPidPage), 4) << "a refused page starts no pages";
}

TEST_F(ReportNotationTest, TheStepsRunAsTheirDefaultsAndEndTheRun)
{
    fldvalbuf result;
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    ASSERT_TRUE(repinstAttribute(printer->instance, nullptr, REPmethPrintRecord, REPopGet, 0, none, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(get(REPidRecordCount), 1);
    EXPECT_EQ(get(REPidPage), 1);
    EXPECT_GT(get(REPidBodyHeight), 0);

    // Sections as constants: an invalid one prints nothing and answers false.
    fldvalbuf section;
    section.setLong(0);
    ASSERT_TRUE(ask(REPmethPrintSection, REPopGet, result, &section));
    EXPECT_NE(result.getBool(), fvbYes);
    ASSERT_TRUE(ask(REPmethPrintTotals, REPopGet, result, &section));
    EXPECT_NE(result.getBool(), fvbYes);
    // The record section as a level prints the headings, as before the first record.
    section.setLong(REPsecRecord);
    ASSERT_TRUE(ask(REPmethPrintTotals, REPopGet, result, &section));
    EXPECT_EQ(result.getBool(), fvbYes);
    ASSERT_TRUE(ask(REPmethPrintSection, REPopGet, result, &section));
    EXPECT_EQ(result.getBool(), fvbYes);

    // Without parameters written (not a call) the steps do nothing.
    notationparams notCalled(nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(repinstAttribute(printer->instance, nullptr, REPmethEndPrint, REPopGet, 0, notCalled, result));
    EXPECT_NE(result.getBool(), fvbYes);
    ASSERT_TRUE(REPisActivePrinter(printer));

    ASSERT_TRUE(repinstAttribute(printer->instance, nullptr, REPmethEndPrint, REPopGet, 0, none, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_FALSE(REPisActivePrinter(printer));
    printer = nullptr;
}

TEST_F(ReportNotationTest, PrintPreferencesAnswerFromTheReportsOwnSettings)
{
    const std::uint8_t threadFlags = PRIthreadSettings().flags1;
    const std::int32_t threadLength = PRIthreadSettings().pageLength;
    EXPECT_TRUE(assign(NOTidPrefPageLength, 12));
    EXPECT_EQ(get(NOTidPrefPageLength), 12);
    EXPECT_EQ(printer->settings.pageLength, 12);
    EXPECT_TRUE(assign(NOTidPrefAppendFile, 1));
    EXPECT_TRUE(printer->settings.flags1 & PRIflagAppend);
    // The program's own settings are not the report's.
    EXPECT_EQ(PRIthreadSettings().pageLength, threadLength);
    EXPECT_EQ(PRIthreadSettings().flags1, threadFlags);

    // Once the report prints they are read only.
    ASSERT_TRUE(printer->printRecord(true));
    fldvalbuf value, result;
    value.setLong(20);
    EXPECT_FALSE(ask(NOTidPrefPageLength, REPopAssign, result, &value));
    EXPECT_EQ(get(NOTidPrefPageLength), 12);
}

TEST_F(ReportNotationTest, TheRecordCountsAggregatesAnswerOnlyWhileTotalsPrint)
{
    fldvalbuf result;
    ASSERT_TRUE(printer->printRecord(true));
    ASSERT_TRUE(printer->printRecord(true));
    ASSERT_TRUE(ask(REPidRecordCount, NOTidCount, result));
    EXPECT_NE(result.getBool(), fvbYes);  // no totals print now
    // As the totals section's fields see it.
    printer->subtotalSection = REPsecTotals;
    const struct {
        int op;
        double value;
    } cases[] = {{NOTidCount, 2}, {NOTidTotal, 2}, {NOTidAverage, 1}, {NOTidSmallest, 1}, {NOTidLargest, 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(ask(REPidRecordCount, c.op, result)) << c.op;
        EXPECT_EQ(result.getNum(), c.value) << c.op;
    }
    printer->subtotalSection = 0;
    ASSERT_TRUE(ask(REPidRecordCount, NOTidCount, result, nullptr, 2));
    EXPECT_EQ(result.type(), fftChar);
    EXPECT_FALSE(result.isEmpty());
}

// The aggregate methods reach the instance as its own method on a value (what the notation asks of
// the running instance for a variable): only for the aggregate ids, only while totals print, and
// only for a value the report totals.
TEST_F(ReportNotationTest, TheInstancesAggregateMethodsAnswerForTotalledValuesWhileTotalsPrint)
{
    ASSERT_TRUE(printer->printRecord(true));
    ASSERT_TRUE(printer->printRecord(true));
    ASSERT_TRUE(printer->printRecord(true));
    appinst& instance = *printer->instance;
    const FVALREF counter(REFkindHash, 62), untotalled(REFkindHash, 5);
    fldvalbuf result;
    EXPECT_FALSE(instance.fieldMethod(NOTidTotal, counter, 0, 0, result)) << "no totals print now";
    printer->subtotalSection = REPsecTotals;
    const struct {
        int id;
        double value;
    } cases[] = {{NOTidCount, 3}, {NOTidTotal, 3}, {NOTidAverage, 1}, {NOTidSmallest, 1}, {NOTidLargest, 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(instance.fieldMethod(c.id, counter, 0, 0, result)) << c.id;
        EXPECT_EQ(result.getNum(), c.value) << c.id;
    }
    EXPECT_FALSE(instance.fieldMethod(NOTidTotal, untotalled, 0, 0, result)) << "no field totals it";
    EXPECT_FALSE(instance.fieldMethod(NOTidName, counter, 0, 0, result)) << "not an aggregate method";
    printer->subtotalSection = 0;
}

TEST_F(ReportNotationTest, PageSetupValuesGoToTheReportsOwnPageSetup)
{
    EXPECT_TRUE(assign(REPidOrientation, 2));
    EXPECT_EQ(get(REPidOrientation), 2);
    EXPECT_FALSE(assign(REPidCopies, 0));  // the job's own limits
    EXPECT_TRUE(assign(REPidCopies, 5));
    EXPECT_EQ(get(REPidCopies), 5);
    EXPECT_TRUE(assign(REPidPaperWidth, 21));
    EXPECT_DOUBLE_EQ(get(REPidPaperWidth), 21);
    EXPECT_TRUE(assign(REPidDuplex, 0));  // kept as the job keeps it: read as 1
    EXPECT_EQ(get(REPidDuplex), 1);
    EXPECT_TRUE(canAssign(REPidScale));
    // The two texts read empty until set, then as set.
    fldvalbuf text, result;
    ASSERT_TRUE(ask(REPidPrintText, REPopGet, result));
    EXPECT_EQ(result.type(), fftChar);
    EXPECT_TRUE(result.isEmpty());
    str255 tray;
    tray.set("tray 2", STRtagOs);
    text.setChar(tray, 0);
    ASSERT_TRUE(ask(REPidPrintText, REPopAssign, result, &text));
    EXPECT_EQ(result.getBool(), fvbYes);
    ASSERT_TRUE(ask(REPidPrintText, REPopGet, result));
    str255 back;
    result.getChar(back);
    EXPECT_EQ(back.compare(tray, false), 0);
    // Once the document is open the whole page setup is no longer the instance's to change.
    EXPECT_FALSE(ask(REPidPageSetupRow, REPopGet, result));
    EXPECT_FALSE(canAssign(REPidClassPageSetup));
    // The global job is not changed by the report's.
    EXPECT_NE(PRIgetJobValue(nullptr, PRIsetCopies), 5);
    printer->state |= PRIobjCloseRequested;
    EXPECT_FALSE(canAssign(REPidScale));
    EXPECT_FALSE(assign(REPidCopies, 6));
    printer->state = std::uint8_t(printer->state & ~PRIobjCloseRequested);
}

TEST_F(ReportNotationTest, OnlyTheReportsOwnLevelAnswers)
{
    fldvalbuf result;
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    EXPECT_FALSE(repinstAttribute(printer->instance, nullptr, 4321, REPopGet, 0, none, result));
    EXPECT_FALSE(repinstAttribute(printer->instance, nullptr, REPidTopMargin, REPopGet, 2, none, result));
    appinst other(nullptr, nullptr, 1, nullptr);
    EXPECT_FALSE(repinstAttribute(&other, nullptr, REPidTopMargin, REPopGet, 0, none, result));
    EXPECT_EQ(REPprinterOfLevel(printer->instance), printer);
}

}  // namespace

namespace {

TEST_F(ReportNotationTest, SortFieldsAreAddedInsertedAndRemovedUpToNine)
{
    fldvalbuf r1, r2, r3;
    for (const char* name : {"#1", "#2", "#3"}) {
        fldvalbuf n;
        setText(n, name);
        group(REPidSortGroup, REPopAdd, {&n}, r1);
    }
    EXPECT_EQ(sortNames(), "123");
    // Numbers 1 to 9 make an item even past the count; others none.
    fldvalbuf five, ten, minus;
    five.setLong(5);
    ten.setLong(10);
    minus.setLong(-1);
    EXPECT_EQ(identOf(group(REPidSortGroup, REPopByNumber, {&five}, r1)), 5);
    EXPECT_EQ(group(REPidSortGroup, REPopByNumber, {&ten}, r2), nullptr);
    EXPECT_EQ(group(REPidSortGroup, REPopByNumber, {&minus}, r2), nullptr);

    // Before the first: every entry moves up one.
    fldvalbuf first, itemValue, name4;
    setText(name4, "#4");
    notationitem* one = group(REPidSortGroup, REPopFirst, {}, first);
    ASSERT_EQ(identOf(one), 1);
    itemValue.setItemRef(one->clone(), true);
    EXPECT_EQ(identOf(group(REPidSortGroup, REPopAddBefore, {&itemValue, &name4}, r3)), 1);
    EXPECT_EQ(sortNames(), "4123");

    // A tenth is refused; after one is removed, adding works again.
    for (int n = 5; n <= 9; ++n) {
        fldvalbuf v;
        setText(v, ("#" + std::to_string(n)).c_str());
        fldvalbuf r;
        EXPECT_NE(group(REPidSortGroup, REPopAdd, {&v}, r), nullptr) << n;
    }
    fldvalbuf extra, r4;
    setText(extra, "#10");
    EXPECT_EQ(group(REPidSortGroup, REPopAdd, {&extra}, r4), nullptr);
    EXPECT_EQ(printer->params.sortCount, REPmaxSortFields);
    fldvalbuf removed;
    group(REPidSortGroup, REPopRemove, {&itemValue}, removed);  // entry 1
    EXPECT_EQ(removed.getBool(), fvbYes);
    EXPECT_EQ(sortNames(), "12356789");
    EXPECT_NE(group(REPidSortGroup, REPopAdd, {&extra}, r4), nullptr);

    // Once the report has started the list stays as it is.
    ASSERT_TRUE(printer->printRecord(true));
    group(REPidSortGroup, REPopRemove, {&itemValue}, removed);
    EXPECT_NE(removed.getBool(), fvbYes);
    EXPECT_EQ(printer->params.sortCount, REPmaxSortFields);
}

TEST_F(ReportNotationTest, ASortFieldsOptionsAndNameChangeBeforeTheStartOnly)
{
    fldvalbuf name, r;
    setText(name, "#7");
    notationitem* entry = group(REPidSortGroup, REPopAdd, {&name}, r);
    ASSERT_NE(entry, nullptr);
    fldvalbuf on, answer;
    on.setBool(fvbYes, 0);
    fldval* values[1] = {&on};
    notationparams set(nullptr, nullptr, values, -1);
    ASSERT_EQ(entry->callMethod(543, REPopAssign, 0, set, answer), 1);
    EXPECT_EQ(answer.getBool(), fvbYes);
    EXPECT_TRUE(printer->params.sort[1].subtotals);
    EXPECT_TRUE(printer->params.sort[1].subtotalBreak.enabled);
    fldvalbuf other;
    setText(other, "#8");
    values[0] = &other;
    ASSERT_EQ(entry->callMethod(443, REPopAssign, 0, set, answer), 1);
    EXPECT_EQ(printer->params.sort[1].ref.getNumber(), 8);

    ASSERT_TRUE(printer->printRecord(true));
    values[0] = &on;
    ASSERT_EQ(entry->callMethod(540, REPopAssign, 0, set, answer), 1);
    EXPECT_NE(answer.getBool(), fvbYes);
    EXPECT_FALSE(printer->params.sort[1].descending);
}

TEST_F(ReportNotationTest, FieldsAreFoundAddedAndRemovedInThePrintersCopy)
{
    wrfmt& f = *printer->format;
    const std::int32_t count = WRFMTfieldCount(f);
    fldvalbuf r;
    notationitem* first = group(REPidFieldGroup, REPopFirst, {}, r);
    ASSERT_NE(first, nullptr);
    WRFMTsetCurrentField(f, 1);
    EXPECT_EQ(identOf(first), WRFMTcurrentFieldIdent(f));

    // Added after the last field: at the end. A height of -3 is three lines; the left edge and
    // the width are measurements, kept in thousandths of an inch.
    WRFMTsetCurrentField(f, count);
    fldvalbuf lastValue, kind, line, left, height, width, r2;
    fldvalbuf ident;
    ident.setLong(WRFMTcurrentFieldIdent(f));
    notationitem* last = group(REPidFieldGroup, REPopByNumber, {&ident}, r2);
    ASSERT_NE(last, nullptr);
    lastValue.setItemRef(last->clone(), true);
    kind.setLong(REPkindTextObject);
    line.setLong(2);
    left.setNum(2.54, 2);  // centimetres: one inch
    height.setLong(-3);
    width.setNum(5.08, 2);
    fldvalbuf r3;
    notationitem* added = group(REPidFieldGroup, REPopAddAfter, {&lastValue, &kind, &line, &left, &height, &width}, r3);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(WRFMTfieldCount(f), count + 1);
    WRFMTsetCurrentField(f, count + 1);
    EXPECT_EQ(WRFMTcurrentFieldIdent(f), identOf(added));
    EXPECT_EQ(f.fieldKind(), REPkindTextObject);
    repfield field;
    REPreadField(f, field);
    EXPECT_EQ(field.left, 1000);
    EXPECT_EQ(field.width, 2000);
    EXPECT_EQ(field.height, -3);

    fldvalbuf addedValue, removed;
    addedValue.setItemRef(added->clone(), true);
    group(REPidFieldGroup, REPopRemove, {&addedValue}, removed);
    EXPECT_EQ(removed.getBool(), fvbYes);
    EXPECT_EQ(WRFMTfieldCount(f), count);
    group(REPidFieldGroup, REPopRemove, {&addedValue}, removed);  // gone already
    EXPECT_NE(removed.getBool(), fvbYes);
    fldvalbuf missing, r4;
    missing.setLong(999999);
    EXPECT_EQ(group(REPidFieldGroup, REPopByNumber, {&missing}, r4), nullptr);
}

// Every item of a running report's instance is its own kind of instance item: its group is the
// report instances' group, and it reaches the field and the section marker being printed.
TEST_F(ReportNotationTest, TheInstancesItemKnowsItsGroupAndTheFieldsBeingPrinted)
{
    std::unique_ptr<notationitem> item(INSTnewItemRef(printer->instance, nullptr, 0));
    ASSERT_TRUE(item);
    EXPECT_EQ(INSTgetFromObject(item.get()), printer->instance);
    std::unique_ptr<notationitem> copy(item->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(INSTgetFromObject(copy.get()), printer->instance);

    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    fldvalbuf group, available;
    ASSERT_EQ(item->callMethod(NOTidGroup, REPopGet, 0, none, group), 1);
    notationitem* g = group.type() == fftItemRef ? group.getItemRef(false, true) : nullptr;
    ASSERT_TRUE(g);
    EXPECT_EQ(g->id(), NOTidReports);
    ASSERT_EQ(item->callMethod(NOTidGroup, REPopCallable, 0, none, available), 1);
    EXPECT_EQ(available.getBool(), fvbYes);

    // Nothing printing: neither child is there; while a field prints, each names its own.
    RECREF ctx{};
    EXPECT_EQ(item->makeChild(ctx, REPidCurrentFieldItem), nullptr);
    wrfmt& f = *printer->format;
    WRFMTsetCurrentField(f, 1);
    printer->currentMarker = WRFMTcurrentFieldIdent(f);
    WRFMTsetCurrentField(f, 2);
    printer->currentField = WRFMTcurrentFieldIdent(f);
    for (auto [child, ident] : {std::pair{REPidCurrentFieldItem, printer->currentField},
                                std::pair{REPidCurrentMarkerItem, printer->currentMarker}}) {
        std::unique_ptr<notationitem> field(item->makeChild(ctx, child));
        ASSERT_TRUE(field) << child;
        EXPECT_EQ(field->kind(), REPkindFieldItem);
        EXPECT_EQ(identOf(field.get()), ident) << child;
    }
    printer->currentField = printer->currentMarker = 0;
}

// A field found by its identifier is written into a calculation as that number of its group;
// one found by name is not.
TEST_F(ReportNotationTest, AFieldFoundByItsIdentifierIsWrittenAsItsNumber)
{
    wrfmt& f = *printer->format;
    WRFMTsetCurrentField(f, 2);
    fldvalbuf ident, byIdent, name, byName;
    ident.setLong(WRFMTcurrentFieldIdent(f));
    notationitem* found = group(REPidFieldGroup, REPopByNumber, {&ident}, byIdent);
    ASSERT_TRUE(found);
    RECREF ctx{};
    std::uint8_t buffer[16] = {};
    std::int32_t used = 0;
    ASSERT_TRUE(found->writeTokens(ctx, sizeof buffer, buffer, used));
    std::uint8_t expected[16] = {};
    std::int32_t expectedUsed = 0;
    ASSERT_TRUE(NOTputIdToken(sizeof expected, expected, expectedUsed, 3, std::uint32_t(ident.getLong()), false, false));
    ASSERT_EQ(used, expectedUsed);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + used), std::vector<std::uint8_t>(expected, expected + used));
    // A copy is found the same way.
    std::unique_ptr<notationitem> copy(found->clone());
    std::int32_t copyUsed = 0;
    ASSERT_TRUE(copy->writeTokens(ctx, sizeof buffer, buffer, copyUsed));
    EXPECT_EQ(copyUsed, expectedUsed);

    str255 fieldName;
    fieldName.set("tR", STRtagInternal);
    f.setLineText(2, fieldName);
    name.setChar(fieldName, 0);
    notationitem* named = group(REPidFieldGroup, REPopByName, {&name}, byName);
    ASSERT_TRUE(named);
    EXPECT_EQ(identOf(named), ident.getLong());
    std::int32_t namedUsed = 0;
    std::uint8_t other[16] = {};
    const bool written = named->writeTokens(ctx, sizeof other, other, namedUsed);
    EXPECT_FALSE(written && namedUsed == expectedUsed && std::equal(other, other + namedUsed, expected));
}

TEST_F(ReportNotationTest, AFieldIsCopiedInWholeAndReplacesAnotherKeepingItsIdentifier)
{
    wrfmt& f = *printer->format;
    const std::int32_t count = WRFMTfieldCount(f);
    WRFMTsetCurrentField(f, 2);
    const std::int32_t textIdent = WRFMTcurrentFieldIdent(f);
    fldvalbuf ident, r;
    ident.setLong(textIdent);
    notationitem* text = group(REPidFieldGroup, REPopByNumber, {&ident}, r);
    ASSERT_NE(text, nullptr);

    // A copy of the text object after it: its text, in its line, with an identifier of its own.
    fldvalbuf place, source, r2;
    place.setItemRef(text->clone(), true);
    source.setItemRef(text->clone(), true);
    notationitem* copy = group(REPidFieldGroup, REPopAddAfter, {&place, &source}, r2);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(WRFMTfieldCount(f), count + 1);
    WRFMTsetCurrentField(f, 3);
    EXPECT_EQ(f.fieldKind(), REPkindTextObject);
    EXPECT_EQ(f.fieldColumnBytes(WRfldText), "R");
    EXPECT_EQ(f.fieldLong(WRfldTop), 2);
    EXPECT_NE(identOf(copy), textIdent);
    EXPECT_EQ(WRFMTcurrentFieldIdent(f), identOf(copy));

    // The copy, changed, replaces the original: the original's place and identifier, the copy's
    // definition; nothing is added.
    f.setFieldColumnBytes(WRfldText, "S");
    fldvalbuf copyValue, replaced;
    copyValue.setItemRef(copy->clone(), true);
    fldval* values[1] = {&copyValue};
    notationparams p(nullptr, nullptr, values, -1);
    ASSERT_TRUE(text->callMethod(9, REPopGet, 0, p, replaced));
    EXPECT_EQ(replaced.getBool(), fvbYes);
    EXPECT_EQ(WRFMTfieldCount(f), count + 1);
    WRFMTsetCurrentField(f, 2);
    EXPECT_EQ(WRFMTcurrentFieldIdent(f), textIdent);
    EXPECT_EQ(f.fieldColumnBytes(WRfldText), "S");

    // An item that names no field adds nothing (it is not taken for a field kind).
    fldvalbuf notAField, r3;
    notAField.setItemRef(INSTnewItemRef(printer->instance, nullptr, 0), true);
    EXPECT_EQ(group(REPidFieldGroup, REPopAdd, {&notAField}, r3), nullptr);
    EXPECT_EQ(WRFMTfieldCount(f), count + 1);
}

}  // namespace

namespace {

// Parameters of a position: the report's instance, then the numbers and the measurements.
struct positionParams {
    positionParams(repinst* instance, std::initializer_list<double> rest) : values(rest.size() + 1)
    {
        values[0].setItemRef(INSTnewItemRef(instance, nullptr, 0), true);
        std::size_t k = 1;
        for (double x : rest)
            values[k++].setNum(x, 4);
        for (fldval& v : values)
            pointers.push_back(&v);
    }
    std::vector<fldval> values;
    std::vector<fldval*> pointers;
};

TEST_F(ReportNotationTest, PositionsFromParametersNeedAPageAndPartOutsideTheFlow)
{
    const struct {
        std::initializer_list<double> numbers;  // mode, object, page, part, top, left, height, width
        bool taken;
    } cases[] = {
        {{PRImodeFlow, 0, 0, 0, 1, 1, 1, 1}, true},
        {{3, 0, 0, 0, 1, 1, 1, 1}, false},
        {{3, 0, 1, 1, 1, 1, 1, 1}, true},
        {{3, 0, 1, 0, 1, 1, 1, 1}, false},
        {{PRImodeFlow, 0, -1, 0}, false},
        {{7, 0, 1, 1}, false},  // a page rectangle needs the document's conversion
        {{-1, 0, 1, 1}, false},
    };
    for (const auto& c : cases) {
        positionParams p(printer->instance, c.numbers);
        repprintarea a;
        EXPECT_EQ(REPareaFromParams(p.pointers.data(), int(p.pointers.size()), a), c.taken) << *c.numbers.begin();
    }
    // Without a running report there is no position.
    positionParams p(printer->instance, {0, 0, 0, 0});
    p.values[0].setLong(5);
    repprintarea a;
    EXPECT_FALSE(REPareaFromParams(p.pointers.data(), int(p.pointers.size()), a));
}

TEST_F(ReportNotationTest, APositionMovesWithItsTopAndLeftAndKeepsItsSize)
{
    positionParams p(printer->instance, {3, 0, 1, 1, 1, 2, 3, 4});  // centimetres
    repprintarea a;
    ASSERT_TRUE(REPareaFromParams(p.pointers.data(), int(p.pointers.size()), a));
    EXPECT_EQ(a.pos.bottom - a.pos.top + 1, 30000);
    fldvalbuf value, result;
    bool changed = false;
    value.setNum(2, 0);
    ASSERT_TRUE(REPareaAttribute(a, REPidPosTop, REPopAssign, &value, nullptr, result, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(a.pos.top, 20000);
    ASSERT_TRUE(REPareaAttribute(a, REPidPosHeight, REPopGet, nullptr, nullptr, result, changed));
    EXPECT_DOUBLE_EQ(result.getNum(), 3);
    value.setNum(5, 0);
    ASSERT_TRUE(REPareaAttribute(a, REPidPosLeft, REPopAssign, &value, nullptr, result, changed));
    EXPECT_EQ(a.pos.right - a.pos.left + 1, 40000);
    value.setNum(1, 0);
    ASSERT_TRUE(REPareaAttribute(a, REPidPosWidth, REPopAssign, &value, nullptr, result, changed));
    EXPECT_EQ(a.pos.left, 50000);
    EXPECT_EQ(a.pos.right, 59999);
    // Moving by an amount needs the report's document, which is open.
    fldvalbuf dx, dy;
    dx.setNum(1, 0);
    dy.setNum(-1, 0);
    ASSERT_TRUE(REPareaAttribute(a, REPidPosMove, REPopGet, &dx, &dy, result, changed));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(a.pos.left, 60000);
    EXPECT_EQ(a.pos.top, 10000);
}

TEST_F(ReportNotationTest, TheSectionsAreaMovesWithItsTopAndKeepsItsHeight)
{
    ASSERT_TRUE(printer->printRecord(true));
    printer->local = PRIposition{10000, 10000, 59999, 39999, 1, 1, 0, 3};
    fldvalbuf top, result;
    top.setNum(2, 0);
    ASSERT_TRUE(ask(REPidSectionArea, REPidPosTop, result, &top, REPopAssign));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(printer->local.top, 20000);
    EXPECT_EQ(printer->local.bottom, 49999);
    ASSERT_TRUE(ask(REPidSectionArea, REPidPosHeight, result, nullptr, REPopGet));
    EXPECT_DOUBLE_EQ(result.getNum(), 3);
    // A corner of the last section: a position of no size at it.
    printer->lastSection = PRIposition{10000, 10000, 59999, 39999, 1, 1, 0, 3};
    ASSERT_TRUE(ask(REPidSectionEnd, REPidPosLeft, result, nullptr, REPopGet));
    EXPECT_DOUBLE_EQ(result.getNum(), 5.9999);  // the right edge is inclusive
}

TEST_F(ReportNotationTest, APositionRowIsMadeFromParametersAndAnswersItsParts)
{
    static const LSTcolumnDesc none[] = {{fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(none));
    ASSERT_NE(list, nullptr);
    positionParams p(printer->instance, {PRImodeFlow, 0, 0, 0, 1, 2, 3, 4});
    std::vector<fldval>& args = p.values;
    fldvalbuf result;
    ASSERT_EQ(REPpositionListCall(*list, REPidPosFromParams, args.data(), int(args.size()), result), 0);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(list->colCnt(), REPposColumns);
    EXPECT_TRUE(list->propertyObjectFlag());
    ASSERT_EQ(REPpositionListCall(*list, REPidPosTop, nullptr, 0, result), 0);
    EXPECT_DOUBLE_EQ(result.getNum(), 1);
    ASSERT_EQ(REPpositionListCall(*list, REPidPosInstance, nullptr, 0, result), 0);
    EXPECT_EQ(result.type(), fftItemRef);

    repprintarea a;
    ASSERT_TRUE(REPareaFromRow(*list, 1, a));
    EXPECT_EQ(a.pos.right - a.pos.left + 1, 40000);
    // A mode outside 0 to 6 is no position; nor is a row of fewer than seven columns.
    fldvalbuf bad;
    bad.setLong(9);
    list->putColVal(1, 2, bad);
    EXPECT_FALSE(REPareaFromRow(*list, 1, a));
    EXPECT_EQ(REPpositionListCall(*list, REPidPosTop, nullptr, 0, result), 1);
    ASSERT_EQ(REPpositionListCall(*list, REPidPosFromParams, nullptr, 0, result), 0);
    EXPECT_NE(result.getBool(), fvbYes);
}

}  // namespace
