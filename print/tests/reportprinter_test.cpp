// The report printer over a small report class built in the test: the class scan, the order in
// which sections print as records arrive (breaks, subtotals, headings, totals), the aggregates
// that subtotal and totals sections show, and the placing of sections on pages.
#include <gtest/gtest.h>

#include "datafile/services.h"
#include "library/qspec.h"
#include "print/tests/reportprinterfixture.h"

using namespace reporttest;

TEST_F(ReportRunTest, BreaksPrintSubtotalsInnermostFirstThenTheHeadingsOutermostFirst)
{
    reportClass c = threeLevelClass();
    for (int n = 1; n <= 3; ++n)
        sortOn(n, n);
    start(c);
    auto row = [&](const char* a, const char* b, const char* d) {
        data.setText(1, a);
        data.setText(2, b);
        data.setText(3, d);
        record();
    };
    row("a", "x", "1");
    row("a", "y", "1");  // level 2 breaks
    row("b", "y", "1");  // level 1 breaks
    end();
    EXPECT_EQ(joined(printed()), "RH H1 H2 H3 R "
                                 "S3 S2 RH H2 H3 R "
                                 "S3 S2 S1 RH H1 H2 H3 R "
                                 "S3 S2 S1 T");
}

TEST_F(ReportRunTest, SubtotalsShowTheGroupsAggregatesAndTheTotalsEveryRecord)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.marker(REPsecLastSubtotal, 3);
    c.data(4, 4, {REPflagTotalled});
    c.data(4, 4, {REPflagTotalled}, REPaggCount, 3000);
    c.data(4, 1, {}, 0, 4500);  // the sort value at the group's last record
    c.marker(REPsecTotals, 5);
    c.data(6, 4, {REPflagTotalled});
    c.data(6, 4, {REPflagTotalled}, REPaggAverage, 3000);
    c.data(6, 4, {REPflagTotalled}, REPaggMaximum, 4500);
    c.marker(REPsecEnd, 7);
    sortOn(1, 1);
    start(c);
    const struct {
        const char* group;
        double amount;
    } rows[] = {{"a", 10}, {"a", 20}, {"b", 5}, {"b", 1}};
    for (const auto& r : rows)
        groupRecord(r.group, r.amount);
    end();
    EXPECT_EQ(joined(printed()), "10 20 30 2 a 5 1 6 2 b 36 9 20");
}

TEST_F(ReportRunTest, ASubtotalsTextShowsTheGroupsLastRecordOfWhatItsCalculationsRead)
{
    // "last [n]" where n (a local, number 5) is neither a sort field nor a data name: the
    // subtotal reads it at the group's last record, and the new record has it back afterwards.
    const std::string stored = std::string("last ") + char(0x1F) + char(0x80 | REFkindLocal) + char(5) + "]";
    data.calcs[stored] = [](fakeData& d, fldval& out) { setText(out, ("last " + textOf(d.vars[5])).c_str()); };
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.data(2, 5, {}, 0, 3000);
    c.marker(REPsecLastSubtotal, 3);
    c.text(4, "");
    WRFMTsetColumnBytes(WRFMTfieldRecordAt(*c.format, true), WRfldText, stored);
    c.marker(REPsecEnd, 5);
    sortOn(1, 1);
    start(c);
    const struct {
        const char* group;
        double no, amount;
    } rows[] = {{"a", 1, 10}, {"a", 2, 20}, {"b", 3, 5}};
    for (const auto& r : rows) {
        data.set(5, r.no);
        groupRecord(r.group, r.amount);
    }
    end();
    EXPECT_EQ(joined(printed()), "10 1 20 2 last 2 5 3 last 3");
}

TEST_F(ReportRunTest, AnAggregateKindAloneTotalsTheFieldWithoutBracketingNegatives)
{
    // The field's aggregate property stores the kind and marks flag 20; the field is totalled.
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.marker(REPsecTotals, 3);
    c.data(4, 4, {REPflagBrackets}, REPaggTotal);
    c.data(4, 4, {REPflagBrackets}, REPaggCount, 3000);
    c.data(4, 4, {}, 0, 4500);  // not totalled: the last record's value
    c.marker(REPsecEnd, 5);
    start(c);
    for (double x : {-10.0, 4.0, 1.0}) {
        data.set(4, x);
        record();
    }
    end();
    EXPECT_EQ(joined(printed()), "-10 4 1 -5 3 1");
}

TEST_F(ReportRunTest, NumbersGivenAsTextTotalWithThePlacesTheyWereWrittenWith)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.marker(REPsecTotals, 3);
    c.data(4, 4, {REPflagTotalled}, REPaggTotal);
    c.data(4, 4, {REPflagTotalled}, REPaggMaximum, 3000);
    c.marker(REPsecEnd, 5);
    start(c);
    for (const char* amount : {"185.5", "302.4", "0.05"}) {
        data.setText(4, amount);
        record();
    }
    end();
    EXPECT_EQ(joined(printed()), "487.95 302.40");
}

TEST_F(ReportRunTest, NullValuesAreLeftOutOfCountsAveragesAndExtremes)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.marker(REPsecTotals, 3);
    c.data(4, 4, {REPflagTotalled}, REPaggCount);
    c.data(4, 4, {REPflagTotalled}, REPaggAverage, 3000);
    c.data(4, 4, {REPflagTotalled}, REPaggMinimum, 4500);
    c.marker(REPsecEnd, 5);
    start(c);
    data.set(4, 6);
    record();
    data.setNull(4);
    record();
    data.set(4, 2);
    record();
    end();
    EXPECT_EQ(joined(printed()), "2 4 2");
}

TEST_F(ReportRunTest, RecordCopiesPrintEachRecordSeveralTimesButCountItOnce)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.marker(REPsecTotals, 3);
    c.data(4, 4, {REPflagTotalled}, REPaggCount);
    c.data(4, 4, {REPflagTotalled}, REPaggTotal, 3000);
    c.marker(REPsecEnd, 5);
    params.recordCopies = 3;
    start(c);
    data.set(4, 7);
    record();
    data.set(4, 8);
    record();
    EXPECT_EQ(printer->recordCount, 2);
    end();
    EXPECT_EQ(joined(printed()), "7 7 7 8 8 8 2 15");
}

TEST_F(ReportRunTest, MissingSubtotalSectionsPrintTheNextOuterSection)
{
    // Only totals: a break prints the totals section with the group's aggregates.
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.marker(REPsecTotals, 3);
    c.data(4, 4, {REPflagTotalled});
    c.marker(REPsecEnd, 5);
    sortOn(1, 1);
    start(c);
    for (auto r : {std::pair{"a", 1.0}, {"a", 2.0}, {"b", 4.0}})
        groupRecord(r.first, r.second);
    end();
    EXPECT_EQ(joined(printed()), "3 4 7");
}

TEST_F(ReportRunTest, NoSubtotalsAndTotalsPrintsNeither)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.marker(REPsecLastSubtotal, 3);
    c.text(4, "S");
    c.marker(REPsecTotals, 5);
    c.text(6, "T");
    c.marker(REPsecEnd, 7);
    params.noSubtotals = true;
    sortOn(1, 1);
    start(c);
    for (auto r : {std::pair{"a", 1.0}, {"b", 2.0}})
        groupRecord(r.first, r.second);
    end();
    EXPECT_EQ(joined(printed()), "1 2");
}

TEST_F(ReportRunTest, OnlyNewPageWhenItChangesBreaksWithoutSubtotalsOfItsOwn)
{
    reportClass c = threeLevelClass();
    sortOn(1, 1, false, true);
    start(c);
    for (const char* g : {"a", "b"}) {
        data.setText(1, g);
        record();
    }
    end();
    // The break starts a page but prints no subtotals, so no headings either.
    ASSERT_EQ(PRIdocPageCount(doc), 2);
    EXPECT_EQ(joined(texts(*doc, 1)), "RH H1 H2 H3 R");
    EXPECT_EQ(joined(texts(*doc, 2)), "R T");
}

TEST_F(ReportRunTest, SuppressedRepeatsAndHiddenLines)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 1, {REPflagSuppressRepeats});
    c.data(3, 5, {REPflagHideLine}, 0, 3000);
    c.data(4, 4, {REPflagTotalled, REPflagHideLine});
    c.marker(REPsecTotals, 5);
    c.data(6, 4, {REPflagTotalled}, REPaggCount);
    c.marker(REPsecEnd, 7);
    sortOn(1, 1, false, false);  // never breaks, but knows when its value repeats
    start(c);
    const struct {
        const char* group;
        const char* note;
        double amount;
    } rows[] = {{"a", "n1", 3}, {"a", "", 0}, {"b", "", 5}};
    for (const auto& r : rows) {
        data.setText(1, r.group);
        data.setText(5, r.note);
        data.set(4, r.amount);
        record();
    }
    end();
    // The repeated "a" prints empty; an empty note and an empty amount hide their lines, and the
    // hidden amount does not count.
    EXPECT_EQ(joined(printed()), "a n1 3  b 5 2");
}

TEST_F(ReportRunTest, AHiddenTotalDoesNotCountButItsDataNameKeepsItsValue)
{
    // A note (#5) hides its line, and with it the charge (#4) totalled on that line.
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 1);
    c.data(3, 5, {REPflagHideLine});
    c.data(3, 4, {REPflagTotalled}, 0, 3000);
    c.marker(REPsecLastSubtotal, 4);
    c.data(5, 4, {REPflagTotalled});
    c.data(5, 4, {}, 0, 4500);  // the group's last record, not a total
    c.marker(REPsecTotals, 6);
    c.data(7, 4, {REPflagTotalled}, REPaggCount);
    c.marker(REPsecEnd, 8);
    sortOn(1, 1);
    params.recordCopies = 2;
    start(c);
    const struct {
        const char* job;
        const char* note;
        double charge;
    } rows[] = {{"a", "n1", 3}, {"a", "", 4}, {"b", "", 5}};
    for (const auto& r : rows) {
        data.setText(1, r.job);
        data.setText(5, r.note);
        data.set(4, r.charge);
        record();
        EXPECT_FALSE(data.vars[4].isNull()) << r.job << r.note;
        EXPECT_EQ(data.number(4), r.charge) << "printing a record leaves its values as they were";
    }
    end();
    EXPECT_EQ(joined(printed()), "a n1 3 a n1 3 a a 3 4 b b 0 5 1");
}

TEST_F(ReportRunTest, ConstructionSettlesColumnsAndExportRuns)
{
    const struct {
        int destination;
        bool exportRun;
        std::int32_t width, columns;
        bool wantExport;
        int wantFormat;
        std::int32_t wantWidth, wantColumns;
    } cases[] = {
        {PRDprinter, false, 2000, 500, false, 1, 5000, 152},
        {PRDprinter, false, 10000, 3, false, 1, 10000, 3},
        {REPdestDde, false, 10000, 3, true, REPexportDde, 0, 0},
        {PRDprinter, true, 10000, 3, true, 1, 0, 0},
    };
    for (const auto& c : cases) {
        PRIsettings s = DocumentTest::characterSettings();
        s.destination = c.destination;
        repprintparams p;
        p.exportRun = c.exportRun;
        p.columnWidth = c.width;
        p.columns = c.columns;
        p.leftMargin = 1000;
        p.recordCopies = 3;
        int error = 0;
        auto* r = new repprintobj(error, std::make_unique<wrfmt>(nullptr, nullptr, true), s, p, nullptr);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(r->params.exportRun, c.wantExport) << c.destination;
        EXPECT_EQ(r->params.exportFormat, c.wantFormat) << c.destination;
        EXPECT_EQ(r->params.columnWidth, c.wantWidth) << c.width;
        EXPECT_EQ(r->params.columns, c.wantColumns) << c.width;
        EXPECT_EQ(r->params.recordCopies, c.wantExport ? 1 : 3);
        EXPECT_EQ(r->params.leftMargin, c.wantExport ? 0 : 1000);
        EXPECT_TRUE(REPisActivePrinter(r));
        r->close(false);  // never opened: deleted
        EXPECT_FALSE(REPisActivePrinter(r));
    }
}

namespace {

// A record section of two lines with a page mode and the space it needs (1/1000 inch).
reportClass pagedClass(int pageMode, std::int32_t spaceNeeded, bool footer, bool footerOnFirstPage)
{
    reportClass c;
    if (footer) {
        c.marker(REPsecPageFooter, 1);
        if (footerOnFirstPage)
            REPsetFieldFlag(*c.format, REPflagFirstPage, true);
        c.text(2, "F");
    }
    c.marker(REPsecRecord, 3);
    c.format->setFieldLong(REPcolPageMode, pageMode);
    c.format->setFieldLong(REPcolSpaceNeeded, spaceNeeded);
    c.data(4, 4);
    c.text(5, "-");
    c.marker(REPsecEnd, 6);
    return c;
}

}  // namespace

TEST_F(ReportRunTest, PageModeTwoStartsANewPageOnlyWhenSpaceIsShort)
{
    for (std::int32_t space : {100, 20000}) {
        reportClass c = pagedClass(REPpageIfShort, space, false, false);
        start(c);
        numberedRecords(3);
        end();
        EXPECT_EQ(PRIdocPageCount(doc), space == 100 ? 1 : 3) << space;
    }
}

TEST_F(ReportRunTest, ThePageFooterSkipsPageOneUnlessItsMarkerAsks)
{
    for (bool first : {false, true}) {
        reportClass c = pagedClass(REPpageNone, 0, true, first);
        start(c);
        numberedRecords(120);
        end();
        ASSERT_GE(PRIdocPageCount(doc), 2);
        for (std::int32_t p = 1; p <= PRIdocPageCount(doc); ++p) {
            const std::vector<std::string> t = texts(*doc, p);
            EXPECT_EQ(std::count(t.begin(), t.end(), "F"), p == 1 && !first ? 0 : 1) << "page " << p << " " << first;
        }
    }
}

TEST_F(ReportRunTest, PaperOutputIsPagedWhenTheSettingsWereNot)
{
    // The destination's check of the settings at the opening decides, not the settings as given.
    settings.flags1 &= std::uint8_t(~PRIflagPaged);
    reportClass c = pagedClass(REPpageNone, 0, true, false);
    start(c);
    numberedRecords(120);
    end();
    ASSERT_GE(PRIdocPageCount(doc), 2);
    const std::vector<std::string> t = texts(*doc, 2);
    EXPECT_EQ(std::count(t.begin(), t.end(), "F"), 1);
}

TEST_F(ReportRunTest, ASectionThatNoMarkerFollowsEndsAtTheClassesLastLine)
{
    // Without an end marker the record section is its own lines, not every line down to 1000.
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.text(3, "-");
    start(c);
    numberedRecords(3);
    end();
    EXPECT_EQ(PRIdocPageCount(doc), 1);
    EXPECT_EQ(joined(printed()), "1 - 2 - 3 -");
}

TEST_F(ReportRunTest, AFieldsPrintMethodSeesItsAreaAndValueAndMayPrintTheFieldItself)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    const std::int32_t quantity = WRFMTcurrentFieldIdent(*c.format);
    c.text(2, "-", 3000);
    c.marker(REPsecEnd, 3);
    std::vector<std::string> seen;
    data.fieldMethods[quantity] = [&](fldval* args, int count) {
        EXPECT_EQ(count, 2);
        qlist* row = args[0].getList(false, true, false);
        repprintarea a;
        EXPECT_TRUE(row && REPareaFromRow(*row, 1, a));
        EXPECT_EQ(a.pos.right - a.pos.left + 1, REPmilsToMicrons(1000));
        seen.push_back(textOf(args[1]));
        return args[1].getNum() == 2;  // the method prints record 2 itself: it prints nothing
    };
    start(c);
    numberedRecords(3);
    end();
    EXPECT_EQ(joined(seen), "1 2 3");
    EXPECT_EQ(joined(printed()), "1 - - 3 -");
}

TEST_F(ReportRunTest, WhatAFieldsPrintMethodLeavesInItsAreaAndValueIsWhatPrints)
{
    // Record 2's method changes the value; record 3's moves the area an inch right and gives it
    // back as a new list; record 4's leaves both alone.
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    const std::int32_t quantity = WRFMTcurrentFieldIdent(*c.format);
    c.marker(REPsecEnd, 3);
    data.fieldMethods[quantity] = [&](fldval* args, int) {
        const int n = int(args[1].getNum());
        if (n == 2)
            ::setText(args[1], "two");
        qlist* row = args[0].getList(false, true, false);
        repprintarea a;
        if (n == 3 && row && REPareaFromRow(*row, 1, a)) {
            a.pos.left += REPmilsToMicrons(1000);
            a.pos.right += REPmilsToMicrons(1000);
            args[0].setList(REPareaToList(a), true, false);
        }
        return false;
    };
    start(c);
    numberedRecords(4);
    end();
    EXPECT_EQ(joined(printed()), "1 two 3 4");
    const std::vector<placedObject> objects = placed(*doc, 1);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[2].at.left - objects[0].at.left, REPmilsToMicrons(1000)) << "the moved area";
    EXPECT_EQ(objects[3].at.left, objects[0].at.left) << "an area left alone";
    EXPECT_GT(objects[3].at.top, objects[2].at.top) << "the next record goes on below";
}

TEST_F(ReportRunTest, ASectionsPrintMethodThatAnswersTruePrintsTheSectionInsteadOfItsLines)
{
    reportClass c;
    const std::int32_t record = c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.marker(REPsecTotals, 3);
    c.text(4, "T");
    c.marker(REPsecEnd, 5);
    int calls = 0;
    data.fieldMethods[record] = [&](fldval*, int count) {
        EXPECT_EQ(count, 1);
        ++calls;
        return int(data.number(4)) == 2;
    };
    start(c);
    numberedRecords(3);
    end();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(joined(printed()), "1 3 T");
}

TEST_F(ReportRunTest, AReportMethodThatAnswersFalseLeavesTheStepToTheDefault)
{
    // The record section's own method prints the odd records itself (as nothing) and answers
    // true; for the even ones it answers false and the section prints as it would without it.
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.marker(REPsecEnd, 3);
    data.methods[REPmethPrintSection] = [&](std::vector<fldval*>& args) {
        return args.size() == 1 && args[0]->getLong() == REPsecRecord && int(data.number(4)) % 2 == 1;
    };
    start(c);
    numberedRecords(4);
    end();
    EXPECT_EQ(joined(printed()), "2 4");
}

// The record method is the record step itself: answering false stops the records (the record
// is neither printed nor counted), but the print stays open for its end, and the totals come out.
TEST_F(ReportRunTest, ARecordMethodThatAnswersFalseStopsTheRecordsAndTheEndStillPrintsTheTotals)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.marker(REPsecTotals, 3);
    c.data(4, 4, {REPflagTotalled});
    c.marker(REPsecEnd, 5);
    data.methods[REPmethPrintRecord] = [&](std::vector<fldval*>&) {
        // Records under 3 print by default; the third stops the run.
        return int(data.number(4)) < 3 && printer->printRecord(false);
    };
    start(c);
    numberedRecords(2);
    data.set(4, 3);
    EXPECT_FALSE(printer->printRecord(true));
    EXPECT_TRUE(REPisActivePrinter(printer)) << "the print waits for its end";
    EXPECT_EQ(printer->recordCount, 2);
    end();
    EXPECT_EQ(joined(printed()), "1 2 3");
}

TEST_F(ReportRunTest, APageStartedBetweenRecordsTakesTheNextRecordAtItsTop)
{
    reportClass c = pagedClass(REPpageNone, 0, false, false);
    start(c);
    numberedRecords(1);
    printer->startPage(2, false);
    EXPECT_EQ(PRIdocPageCount(doc), 2);
    data.set(4, 2);
    record();
    end();
    EXPECT_EQ(joined(texts(*doc, 1)), "1 -");
    EXPECT_EQ(joined(texts(*doc, 2)), "2 -");
    // At the top of the page as the first record was on page 1.
    const std::vector<placedObject> first = placed(*doc, 1), second = placed(*doc, 2);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    auto region = [&](std::int32_t page) {
        PRIpagePos pos;
        pos.page = page;
        pos.pagePart = (page << 16) | 1;
        EXPECT_EQ(PRIpageGeometry(doc, pos), 0);
        return pos.region.top;
    };
    EXPECT_EQ(second.front().at.top - region(2), first.front().at.top - region(1));
}

TEST_F(ReportRunTest, ALineThatThePageBottomWouldCutMovesWhole)
{
    reportClass c = pagedClass(REPpageNone, 0, false, false);
    start(c);
    numberedRecords(120);
    PRIdocument* d = doc;
    end();
    ASSERT_GE(PRIdocPageCount(d), 2);
    int seen = 0;
    for (std::int32_t p = 1; p <= PRIdocPageCount(d); ++p) {
        PRIpagePos pos;
        pos.page = p;
        pos.pagePart = 1;
        ASSERT_EQ(PRIdocPageGeometry(*d, pos), 0);
        for (const placedObject& o : placed(*d, p)) {
            if (o.at.mode != PRImodeFlow)
                continue;
            ++seen;
            EXPECT_GE(o.at.top, pos.region.top) << "page " << p;
            EXPECT_LE(o.at.bottom, pos.region.bottom) << "page " << p;
        }
    }
    EXPECT_EQ(seen, 240);
}

TEST_F(ReportRunTest, AReportInstanceNameRunsOnceInATaskAndClosesOnce)
{
    str255 name;
    name.set("sales", STRtagInternal);
    reportClass c1, c2;
    repinst* first = nullptr;
    ASSERT_EQ(REPopenInstance(std::move(c1.format), settings, params, &data, &name, first), 0);
    ASSERT_NE(first, nullptr);
    printer = first->printer;
    opened.push_back(printer->document());
    EXPECT_EQ(REPfindInstance(name), first);
    repinst* second = nullptr;
    EXPECT_EQ(REPopenInstance(std::move(c2.format), settings, params, &data, &name, second), REPerrNameInUse);
    EXPECT_EQ(second, nullptr);

    // While a report method runs the printer only notes the close; a second close does nothing.
    printer->methodNesting = 1;
    first->close(false);
    EXPECT_EQ(first->flags & (INSTclosing | INSTdestructed), INSTclosing | INSTdestructed);
    ASSERT_TRUE(REPisActivePrinter(printer));
    EXPECT_TRUE(printer->state & PRIobjCloseRequested);
    printer->state = std::uint8_t(printer->state & ~PRIobjCloseRequested);
    first->close(false);
    EXPECT_FALSE(printer->state & PRIobjCloseRequested);
    printer->methodNesting = 0;
    printer->endPrint(true);
    EXPECT_FALSE(REPisActivePrinter(printer));
    printer = nullptr;
    EXPECT_EQ(REPfindInstance(name), nullptr);
}

TEST_F(ReportRunTest, PagesReserveTheirHeaderAndFooterBands)
{
    struct {
        const char* why;
        int headerLines;
        bool footer, paged;
        // Heights on page 2 (the header at least that: it grows to the text printed in it), or -1
        // for a header that leaves only the smallest body; the footer's in lines of its text.
        std::int32_t wantHeader, wantFooterLines;
    } cases[] = {
        {"no footer marker reserves no footer", 1, false, true, 4233, 0},
        {"a footer marker reserves its lines", 1, true, true, 4233, 1},
        {"a header taller than the page leaves some body", 400, false, true, -1, 0},
    };
    for (const auto& c : cases) {
        reportClass r;
        r.marker(REPsecPageHeader, 1);
        for (int i = 0; i < c.headerLines; ++i)
            r.text(2 + i, "H");
        int line = 2 + c.headerLines;
        if (c.footer) {
            r.marker(REPsecPageFooter, line++);
            REPsetFieldFlag(*r.format, REPflagFirstPage, true);
            r.text(line++, "F");
        }
        r.marker(REPsecRecord, line++);
        r.data(line++, 4);
        r.marker(REPsecEnd, line);
        params.bottomMargin = 1000;
        if (!c.paged)
            settings.flags1 = std::uint8_t(settings.flags1 & ~PRIflagPaged);
        start(r);
        numberedRecords(80);
        end();
        ASSERT_GE(PRIdocPageCount(doc), 2) << c.why;
        PRIpagePos pos;
        pos.page = 2;
        pos.pagePart = 1;
        ASSERT_EQ(PRIdocPageGeometry(*doc, pos), 0);
        const std::int32_t header = pos.header.bottom - pos.header.top + 1;
        const std::int32_t footer = pos.footer.bottom - pos.footer.top + 1;
        if (c.wantHeader < 0) {
            EXPECT_EQ(pos.body.bottom - pos.body.top + 1, REPminBody) << c.why;
        } else {
            EXPECT_GE(header, c.wantHeader) << c.why;
        }
        EXPECT_EQ(std::max(footer, 0), c.wantFooterLines * PRIdocLineHeight(*doc, qfnt{})) << c.why;
        if (c.paged) {
            EXPECT_EQ(pos.body.bottom + (c.footer ? footer : 0), pos.printable.bottom - 1000) << c.why;
        }
        settings.flags1 |= PRIflagPaged;
    }
}

// On paper a line of texts in the report's default font is as tall as the font's line, not a
// sixth of an inch: the footer's band holds its text, and no record runs into it.
TEST_F(ReportRunTest, OnPaperAFooterInTheDefaultFontHoldsItsTextBelowTheLastRecord)
{
    reportClass r;
    r.marker(REPsecPageFooter, 1);
    REPsetFieldFlag(*r.format, REPflagFirstPage, true);
    r.text(2, "Footer");
    r.marker(REPsecRecord, 3);
    r.data(4, 4);
    r.marker(REPsecEnd, 5);
    settings.flags1 = PRIflagPaged;
    start(r);
    numberedRecords(120);
    PRIdocument* d = doc;
    end();
    ASSERT_GE(PRIdocPageCount(d), 2);
    PRIpagePos pos;
    pos.page = 1;
    pos.pagePart = 1;
    ASSERT_EQ(PRIdocPageGeometry(*d, pos), 0);
    // On the paper: the footer's objects stand in its band, the records in the flow of the body.
    std::int32_t footerTop = -1, footerBottom = -1, lowestRecord = -1;
    for (const placedObject& o : placed(*d, 1))
        if (o.text == "Footer") {
            footerTop = pos.footer.top + o.at.top;
            footerBottom = pos.footer.top + o.at.bottom;
        } else {
            lowestRecord = std::max(lowestRecord, o.at.bottom - pos.region.top + pos.body.top);
        }
    ASSERT_GE(footerTop, 0);
    EXPECT_LE(footerBottom, pos.footer.bottom) << "the text hangs out of its band";
    EXPECT_LE(footerBottom, pos.printable.bottom) << "the text hangs off the printable part";
    EXPECT_LT(lowestRecord, footerTop) << "a record runs into the footer";
}

TEST_F(ReportRunTest, OutputWithoutPagesPrintsItsPageHeaderOnceAboveTheRecords)
{
    PRIinstallCharacterDestinations();
    PRIinitDestinations();
    for (bool paged : {true, false}) {
        reportClass c;
        c.marker(REPsecPageHeader, 1);
        c.text(2, "H");
        c.marker(REPsecRecord, 3);
        c.data(4, 4);
        c.marker(REPsecEnd, 5);
        // A text file keeps pages only when the settings ask.
        const std::string path = PRTtestPath("nopages-" + std::to_string(::getpid()) + ".txt");
        settings.destination = PRDtextFile;
        settings.textFile.set(path.c_str(), STRtagOs);
        if (!paged)
            settings.flags1 = std::uint8_t(settings.flags1 & ~PRIflagPaged);
        start(c);
        numberedRecords(2);
        end();
        ASSERT_EQ(PRIdocPageCount(doc), 1) << paged;
        const std::vector<placedObject> objects = placed(*doc, 1);
        ASSERT_EQ(objects.size(), 3u) << paged;
        EXPECT_EQ(objects[0].text, "H") << paged;
        // In the page's header band (mode 4), not at the body's top where the first record's
        // line would print over it.
        EXPECT_EQ(objects[0].at.mode, 4) << paged;
        EXPECT_EQ(objects[1].at.mode, PRImodeFlow) << paged;
        EXPECT_EQ(objects[1].text, "1") << paged;
        settings.destination = PRDprinter;
        PRDunprepare(PRDtextFile);
        std::remove(path.c_str());
        settings.flags1 |= PRIflagPaged;
    }
}

TEST_F(ReportRunTest, CountersFollowTheRunningReportAndStayAfterIt)
{
    PRIsetLastReportCounts(0, 0);
    EXPECT_EQ(PRIcurrentPageNumber(nullptr), 0);
    reportClass c = pagedClass(REPpageNone, 0, false, false);
    start(c);
    numberedRecords(3);
    EXPECT_EQ(PRIcurrentRecordCount(nullptr), 3);
    EXPECT_EQ(PRIcurrentPageNumber(printer->instance), 1);
    PRIsetRecordCount(printer->instance, 10);
    EXPECT_EQ(printer->recordCount, 10);
    EXPECT_TRUE(PRIanyReportPrinting());
    REPendAllPrints();
    printer = nullptr;
    EXPECT_FALSE(PRIanyReportPrinting());
    EXPECT_EQ(PRIcurrentRecordCount(nullptr), 10);
    EXPECT_EQ(PRIcurrentPageNumber(nullptr), 1);
    PRIsetLastReportCounts(0, 0);
}

TEST_F(ReportRunTest, InColumnModeARowOfRecordsStartsLevelWithItsFirst)
{
    reportClass c = pagedClass(REPpageNone, 0, false, false);
    params.columnMode = true;
    params.columns = 3;
    params.columnWidth = 50000;
    start(c);
    numberedRecords(4);
    PRIdocument* d = doc;
    end();
    std::map<std::string, std::pair<std::int32_t, std::int32_t>> at;  // value -> left, top
    for (const placedObject& o : placed(*d, 1))
        at[o.text] = {o.at.left, o.at.top};
    ASSERT_EQ(at.size(), 5u);  // four values and "-"
    EXPECT_EQ(at["2"].second, at["1"].second);
    EXPECT_EQ(at["3"].second, at["1"].second);
    EXPECT_EQ(at["2"].first - at["1"].first, 50000);
    EXPECT_GT(at["4"].second, at["1"].second);
    EXPECT_EQ(at["4"].first, at["1"].first);
}

TEST_F(ReportRunTest, DisplayFormatsAndNumberRulesShapeTheValuesPrinted)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.displayFormat("#,##0.00");
    c.data(2, 4, {REPflagThousands, REPflagBrackets}, 0, 3000);
    c.data(2, 4, {REPflagNeverPrint}, 0, 4500);
    c.marker(REPsecEnd, 3);
    start(c);
    data.set(4, -1234.5);
    record();
    end();
    // The value has no places: the number rules show it rounded. A field that never prints
    // leaves no object.
    EXPECT_EQ(joined(printed()), "-1,234.50 (1,235)");
}

TEST_F(ReportRunTest, SectionsAtTheMarginsOfThePaper)
{
    const struct {
        int mode;
        std::int32_t offset;  // 1/1000 inch
    } cases[] = {{REPplaceFromTopMargin, 1000}, {REPplaceAboveBottomMargin, 1000}};
    for (const auto& c : cases) {
        reportClass r;
        r.marker(REPsecRecord, 1);
        r.data(2, 4);
        r.marker(REPsecTotals, 3);
        r.format->setFieldLong(REPcolPositionMode, c.mode);
        r.format->setFieldLong(REPcolSectionOffset, c.offset);
        r.text(4, "T");
        r.marker(REPsecEnd, 5);
        params.topMargin = 5000;
        params.bottomMargin = 7000;
        start(r);
        data.set(4, 1);
        record();
        PRIdocument* d = doc;
        end();
        ASSERT_EQ(PRIdocPageCount(d), 1);
        PRIpagePos pos;
        pos.page = 1;
        pos.pagePart = 1;
        ASSERT_EQ(PRIdocPageGeometry(*d, pos), 0);
        std::int32_t paperTop = -1;
        for (const placedObject& o : placed(*d, 1))
            if (o.text == "T")
                paperTop = o.at.top - pos.region.top + pos.body.top;
        const std::int32_t want = c.mode == REPplaceFromTopMargin ? pos.paper.top + 5000 + 25400
                                                                   : pos.paper.bottom - 7000 - 25400;
        EXPECT_EQ(paperTop, want) << c.mode;
    }
}

TEST_F(ReportRunTest, APageSetupChangedDuringTheRunTakesEffectOnTheNextPage)
{
    reportClass c = pagedClass(REPpageIfShort, 20000, false, false);
    start(c);
    data.set(4, 1);
    record();
    ASSERT_TRUE(printer->REPsetPageSetupValue(PRIsetOrientation, 2));
    data.set(4, 2);
    record();
    PRIdocument* d = doc;
    end();
    ASSERT_EQ(PRIdocPageCount(d), 2);
    PRIpagePos first, second;
    first.page = 1;
    second.page = 2;
    first.pagePart = second.pagePart = 1;
    ASSERT_EQ(PRIdocPageGeometry(*d, first), 0);
    ASSERT_EQ(PRIdocPageGeometry(*d, second), 0);
    const auto wide = [](const PRIrect& r) { return r.right - r.left > r.bottom - r.top; };
    EXPECT_FALSE(wide(first.paper));
    EXPECT_TRUE(wide(second.paper));
}

// A report class keeps a page setup of its own in its print settings: its properties read and
// change the settings one by one, and a run prints with them while the class's flag asks for it
// or when the run is told to before its document opens; otherwise the global job holds.
TEST_F(ReportRunTest, AClassesOwnPageSetupIsTheRunsWhenItsFlagOrTheRunAsks)
{
    const WINservices before = WINserviceTable();
    WINservices w = before;
    w.readPrintSetting = PRIreadStoredSetting;
    w.writePrintSetting = PRIwriteStoredSetting;
    WINsetServices(w);
    auto classProperty = [](wrfmt& f, int property, int code, fldval* value = nullptr) {
        fldvalbuf r;
        EXPECT_TRUE(f.classAttribute(property, code, 0, value, r)) << property << " " << code;
        return r.getLong();
    };
    auto landscapeClass = [&](bool flag) {
        reportClass c = pagedClass(REPpageIfShort, 20000, false, false);
        // Nothing stored yet: every setting reads 0; the first one stored makes the settings.
        EXPECT_EQ(classProperty(*c.format, WRpropCopies, 0), 0);
        fldvalbuf three, one;
        three.setLong(3);
        EXPECT_EQ(classProperty(*c.format, WRpropCopies, 9, &three), 1);
        EXPECT_EQ(classProperty(*c.format, WRpropCopies, 0), 3);
        EXPECT_EQ(classProperty(*c.format, WRpropPrintModeText, 10), 0) << "the print mode is 1";
        // The whole settings as a row, as the page setup dialog would store them.
        std::unique_ptr<PRIjob> job;
        EXPECT_EQ(PRIgetJobCopy(job), 0);
        PRIsetJobValue(job.get(), PRIsetOrientation, 2);
        auto* row = PRInewJobRow();
        EXPECT_EQ(PRIjobToRow(row, *job), 0);
        fldvalbuf stored;
        stored.setList(row, true, false);
        EXPECT_EQ(classProperty(*c.format, WRpropPrintSettings, 9, &stored), 1);
        one.setLong(1);
        if (flag)
            EXPECT_EQ(classProperty(*c.format, WRpropStoredPageSetup, 9, &one), 1);
        return c;
    };
    auto widePaper = [](PRIdocument* d) {
        PRIpagePos pos;
        pos.page = pos.pagePart = 1;
        EXPECT_EQ(PRIdocPageGeometry(*d, pos), 0);
        return pos.paper.right - pos.paper.left > pos.paper.bottom - pos.paper.top;
    };
    for (bool flag : {false, true}) {
        reportClass c = landscapeClass(flag);
        start(c);
        EXPECT_EQ(printer->classSetupInUse, flag);
        data.set(4, 1);
        record();
        PRIdocument* d = doc;
        end();
        EXPECT_EQ(widePaper(d), flag) << flag;
    }
    // Told before the document opens, a run takes the class's page setup without the flag; once
    // the document is open it no longer does.
    reportClass c = landscapeClass(false);
    int error = 0;
    auto* p = new repprintobj(error, std::move(c.format), settings, params, &data);
    ASSERT_EQ(error, 0);
    EXPECT_FALSE(p->classSetupInUse);
    EXPECT_TRUE(p->REPuseClassPageSetup(true));
    EXPECT_EQ(PRIgetJobValue(p->pageSetup.get(), PRIsetOrientation), 2);
    EXPECT_EQ(p->settings.job, p->pageSetup.get());
    fldvalbuf portraitRow;
    std::unique_ptr<PRIjob> portrait;
    ASSERT_EQ(PRIgetJobCopy(portrait), 0);
    PRIsetJobValue(portrait.get(), PRIsetOrientation, 1);
    auto* row = PRInewJobRow();
    ASSERT_EQ(PRIjobToRow(row, *portrait), 0);
    portraitRow.setList(row, true, true);
    EXPECT_TRUE(p->REPsetPageSetupRow(portraitRow));
    EXPECT_EQ(PRIgetJobValue(p->settings.job, PRIsetOrientation), 1);
    ASSERT_EQ(p->open(nullptr, false), 0);
    opened.push_back(p->document());
    EXPECT_FALSE(widePaper(p->document()));
    EXPECT_FALSE(p->REPsetPageSetupRow(portraitRow)) << "the document is open";
    p->close(true);
    WINsetServices(before);
}

// A page setup written with a class is the one read back from it; a class without one reads none,
// and the default settings it then starts from are the global job's.
TEST_F(ReportRunTest, PrinterSettingsWrittenWithAClassAreReadBack)
{
    const WINservices before = WINserviceTable();
    WINservices w = before;
    w.readPrintSetting = PRIreadStoredSetting;
    w.writePrintSetting = PRIwriteStoredSetting;
    WINsetServices(w);
    reportClass c = pagedClass(REPpageIfShort, 20000, false, false);
    std::unique_ptr<PRIjob> job;
    EXPECT_FALSE(WRFMTgetPrintSettings(*c.format, job));
    EXPECT_FALSE(job);
    ASSERT_EQ(PRIdefaultSettings(job), 0);
    ASSERT_TRUE(job);
    const std::int32_t globalOrientation = PRIgetJobValue(job.get(), PRIsetOrientation);
    const std::int32_t turned = globalOrientation == 2 ? 1 : 2;
    PRIsetJobValue(job.get(), PRIsetOrientation, turned);
    PRIsetJobValue(job.get(), PRIsetCopies, 4);
    ASSERT_EQ(WRFMTsetPrintSettings(*c.format, *job), 0);
    std::unique_ptr<PRIjob> back;
    ASSERT_TRUE(WRFMTgetPrintSettings(*c.format, back));
    EXPECT_EQ(PRIgetJobValue(back.get(), PRIsetOrientation), turned);
    EXPECT_EQ(PRIgetJobValue(back.get(), PRIsetCopies), 4);
    // The global job is left as it was.
    std::unique_ptr<PRIjob> global;
    ASSERT_EQ(PRIdefaultSettings(global), 0);
    EXPECT_EQ(PRIgetJobValue(global.get(), PRIsetOrientation), globalOrientation);
    WINsetServices(before);
}

TEST_F(ReportRunTest, CalculationsMapValuesWorkOutFieldsAndDecideWhetherSectionsPrint)
{
    data.calcs["codes"] = [](fakeData&, fldval& out) { setText(out, "/1=One/2=Two"); };
    data.calcs["withDefault"] = [](fakeData&, fldval& out) { setText(out, "None/1=One"); };
    data.calcs["double"] = [](fakeData& d, fldval& out) { out.setNum(d.number(4) * 2, 0); };
    data.calcs["size"] = [](fakeData& d, fldval& out) { setText(out, d.number(4) > 10 ? "big" : "small"); };
    data.calcs["never"] = [](fakeData&, fldval& out) { out.setLong(0); };
    reportClass c;
    // Field 1 works out the group that the sort field compares.
    c.data(0, 1, {REPflagCalculated});
    WRFMTsetColumnBytes(WRFMTfieldRecordAt(*c.format, true), WRfldText, "size");
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    WRFMTsetColumnBytes(WRFMTfieldRecordAt(*c.format, true), WRfldText, "codes");
    c.data(2, 4, {}, 0, 3000);
    WRFMTsetColumnBytes(WRFMTfieldRecordAt(*c.format, true), WRfldText, "withDefault");
    c.data(2, 6, {REPflagCalculated}, 0, 4500);
    WRFMTsetColumnBytes(WRFMTfieldRecordAt(*c.format, true), WRfldText, "double");
    c.marker(REPsecLastSubtotal, 3);
    c.data(4, 1);
    c.marker(REPsecTotals, 5);
    WRFMTsetColumnBytes(WRFMTfieldRecordAt(*c.format, true), REPcolPrintIf, "never");
    c.text(6, "T");
    c.marker(REPsecEnd, 7);
    sortOn(1, 1);
    start(c);
    numberedRecords(3);
    data.set(4, 20);
    record();
    end();
    // 1 and 2 map; 3 has no match: the number field takes the list converted (0), the other its
    // default. The calculated field's result went into #6. The break prints the group that ended;
    // the totals never print.
    EXPECT_EQ(joined(printed()), "One One 2 Two None 4 0 None 6 small 0 None 40 big");
    EXPECT_EQ(data.number(6), 40);
}

TEST_F(ReportRunTest, RecordsKeepTheirSpacingWhenTheMarkerAsks)
{
    std::int32_t step[2] = {};
    for (bool measured : {false, true}) {
        reportClass c;
        c.marker(REPsecRecord, 1);
        REPsetFieldFlag(*c.format, REPflagRecordSpacing, measured);
        c.data(2, 4);
        c.marker(REPsecEnd, 3);
        params.recordSpacing = 10000;
        start(c);
        numberedRecords(2);
        PRIdocument* d = doc;
        end();
        std::map<std::string, std::int32_t> top;
        for (const placedObject& o : placed(*d, 1))
            top[o.text] = o.at.top;
        step[measured] = top["2"] - top["1"];
    }
    EXPECT_GT(step[0], 0);
    EXPECT_EQ(step[1] - step[0], 10000);
}

// Shapes print as their fields look: colours (the default colour stands for the report's own),
// fill pattern, border kind, pen and border colour. A framed rectangle prints its fill first,
// without a line, and then its frame, unfilled; a line and an unframed rectangle print once.
TEST_F(ReportRunTest, TextsPrintInTheirFieldsFontSizeAndStyleAndTheirLineGrowsToHoldThem)
{
    constexpr std::uint8_t bold = 1;
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.text(2, "Title");
    qspec font;
    font.kind = QSPECfont;
    font.second = 24;
    std::uint32_t word = 0;
    font.getPacked(QSPECfont, word);
    c.format->setFieldLong(WRfldAppearance16, std::int32_t(word));
    c.format->setFieldLong(WRfldFontStyle, bold);
    c.text(3, "Plain");
    c.format->setFieldLong(WRfldFontStyle, 255);
    c.text(4, "Last");
    c.marker(REPsecEnd, 5);
    start(c);
    record();
    PRIdocument* d = doc;
    end();
    std::map<std::string, PRIobject> byText;
    int e = 0;
    qlist* objects = PRIdocObjectList(*d, 1, e);
    for (std::int32_t r = 1; objects && r <= objects->rowCount(); ++r) {
        PRIobject o;
        fldvalbuf v;
        PRIdocReadObject(*d, *objects, r, o, v);
        byText[textOf(v)] = o;
    }
    ASSERT_EQ(byText.count("Title") + byText.count("Plain") + byText.count("Last"), 3u);
    EXPECT_EQ(byText["Title"].font.size, 24);
    EXPECT_EQ(byText["Title"].font.style, bold);
    EXPECT_EQ(byText["Plain"].font.size, 0) << "no font of its own: the document's";
    EXPECT_EQ(byText["Plain"].font.style, 0) << "style 255 is plain";
    std::map<std::string, std::int32_t> top;
    for (const placedObject& o : placed(*d, 1))
        top[o.text] = o.at.top;
    const std::int32_t title = top["Plain"] - top["Title"], plain = top["Last"] - top["Plain"];
    EXPECT_GE(title * 10, plain * 19) << "the 24-point line is about twice a plain one";
    EXPECT_GE(title, 24 * 25400 / 72) << "at least the font's size";
}

TEST_F(ReportRunTest, ShapesPrintTheirFillAndBorderAndAFramedRectangleItsFillFirst)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    struct shape {
        int kind, pattern, borderNumber;
        std::uint32_t fore, back, border;
    };
    const shape shapes[] = {
        {REPkindRect, 2, 3, 0x0000ff, 0x00ff00, 0xff0000},                  // pen 3 wide
        {REPkindLine, 0, 1, 0x80000031u, 0x80000031u, 0x80000031u},         // the defaults
        {REPkindOval, 4, 16, 0x123456, 0x654321, 0x80000031u},              // no pen: printed once
    };
    int left = 0;
    for (const shape& sh : shapes) {
        ASSERT_EQ(WRFMTaddField(*c.format, sh.kind, true, 2, left, 12, 500, 0), 0);
        c.format->setFieldLong(WRfldPattern, sh.pattern);
        c.format->setFieldLong(WRfldBorderNumber, sh.borderNumber);
        c.format->setFieldLong(WRfldBorderKind, 7);
        c.format->setFieldLong(WRfldTextColour, std::int32_t(sh.fore));
        c.format->setFieldLong(WRfldBackColour, std::int32_t(sh.back));
        c.format->setFieldLong(WRfldBorderColour, std::int32_t(sh.border));
        left += 1000;
    }
    c.marker(REPsecEnd, 3);
    start(c);
    record();
    PRIdocument* d = doc;
    end();
    std::vector<PRIobject> out;
    int e = 0;
    qlist* objects = PRIdocObjectList(*d, 1, e);
    for (std::int32_t r = 1; objects && r <= objects->rowCount(); ++r) {
        PRIobject o;
        fldvalbuf v;
        PRIdocReadObject(*d, *objects, r, o, v);
        if (o.kind >= 1 && o.kind <= 5)
            out.push_back(o);
    }
    ASSERT_EQ(out.size(), 4u);
    struct look {
        int kind, pattern, borderKind;
        std::uint32_t width;
        int lineStyle;
        std::uint32_t fore, back, border;
    };
    const look expected[] = {
        {2, 2, 1, 0, 15, 0x0000ff, 0x00ff00, 0xff0000},     // the rectangle's fill
        {2, 15, 7, 3, 0, 0x0000ff, 0x00ff00, 0xff0000},     // and its frame
        {1, 0, 7, 1, 0, 0x8000002eu, 0x8000002fu, 0x80000030u},
        {4, 4, 7, 0, 15, 0x123456, 0x654321, 0x80000030u},
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].kind, expected[i].kind);
        EXPECT_EQ(out[i].pattern, expected[i].pattern);
        EXPECT_EQ(out[i].border.kind, expected[i].borderKind);
        EXPECT_EQ(out[i].border.width, expected[i].width);
        EXPECT_EQ(out[i].border.value16, expected[i].lineStyle);
        EXPECT_EQ(out[i].foreground, expected[i].fore);
        EXPECT_EQ(out[i].background, expected[i].back);
        EXPECT_EQ(out[i].border.value32, expected[i].border);
    }
}

// The run's own context: calculations and data names go through the data manager, as they do
// when a method prints a report.
class ReportValuesTest : public ReportRunTest {
public:
    void SetUp() override
    {
        ReportRunTest::SetUp();
        ASSERT_EQ(DMstart(), 0);
        savedCalc = CALCserviceTable();
        // The data manager's members of the tables below it (calc's data among them).
        DMprovideServices();
        CALCservices calc = savedCalc;
        calc.data = CALCserviceTable().data;
        // Names are the hash variables #1 to #60 (the language's resolver lives higher up).
        calc.resolver.resolveName = [](const RECREF& ctx, const strxxx& name, FVALREF& ref, bool, bool) {
            const std::string n(reinterpret_cast<const char*>(name.chars()), std::size_t(name.length()));
            if (n.size() < 2 || n[0] != '#' || n.find_first_not_of("0123456789", 1) != std::string::npos)
                return false;
            ref = FVALREF(REFkindHash, std::int16_t(std::stoi(n.substr(1))));
            ref.context = ctx;
            return true;
        };
        CALCsetServices(std::move(calc));
    }
    void TearDown() override
    {
        ReportRunTest::TearDown();
        CALCsetServices(std::move(savedCalc));
        DMstop();
    }
    static void put(int n, double x)
    {
        fldvalbuf v;
        v.setNum(x, 0);
        DMputFieldVal(FVALREF(REFkindHash, std::int16_t(n)), v);
    }
    static double get(int n)
    {
        fldvalbuf v;
        DMgetFieldVal(FVALREF(REFkindHash, std::int16_t(n)), 0, 0, v);
        return v.getNum();
    }
    // Prints a record per row of (#1, #2).
    void run(reportClass& c, std::initializer_list<std::pair<double, double>> rows)
    {
        start(c, &real);
        for (const auto& [a, b] : rows) {
            put(1, a);
            put(2, b);
            record();
        }
        end();
    }
    CALCservices savedCalc;
    repdata real;
};

TEST_F(ReportValuesTest, FieldsPrintTheirEvaluatedValues)
{
    const struct {
        const char* name;
        int dataName;  // the field's #n, 0 for none
        const char* calculation;
        const char* display;
        bool textObject;
        const char* shown;  // the two records' texts
    } cases[] = {
        {"a number column with its format", 1, "", "#,##0.00", false, "1,234.00 7.00"},
        {"a calculation over two columns", 0, "#1 + #2", "", false, "1244 10"},
        {"a calculation into its data name", 3, "#1 * #2", "0.0", false, "12340.0 21.0"},
        {"a text with a calculation", 0, "Sum [#1 + #2]", "", true, "Sum 1244 Sum 10"},
        {"a text without one", 0, "Sum", "", true, "Sum Sum"},
    };
    for (const auto& k : cases) {
        reportClass c;
        c.marker(REPsecRecord, 1);
        if (k.textObject)
            c.textWithCalculations(2, k.calculation);
        else if (*k.calculation)
            c.calculated(2, k.dataName, k.calculation, k.display);
        else {
            c.data(2, k.dataName);
            c.displayFormat(k.display);
        }
        c.marker(REPsecEnd, 3);
        run(c, {{1234, 10}, {7, 3}});
        EXPECT_EQ(joined(printed()), k.shown) << k.name;
    }
    EXPECT_EQ(get(3), 21) << "the calculated field left its result in its data name";
}

TEST_F(ReportValuesTest, APrintIfThatFailsLeavesTheSectionOutButTheRecordCounts)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.printIf("#1 > 5");
    c.data(2, 1);
    c.marker(REPsecTotals, 3);
    c.data(4, 1, {REPflagTotalled});
    c.textWithCalculations(4, "of [#2] records", 3000);
    c.marker(REPsecEnd, 5);
    run(c, {{10, 1}, {2, 2}, {7, 3}});
    // The hidden record still adds to the total; the totals section sees the last record's #2.
    EXPECT_EQ(joined(printed()), "10 7 19 of 3 records");
}

TEST_F(ReportValuesTest, ACalculationThatDoesNotEvaluateLeavesTheStoredTextOrNothing)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.textWithCalculations(2, "Left [#1 +] over");
    c.calculated(2, 0, "", "", 3000);
    c.marker(REPsecEnd, 3);
    run(c, {{1, 1}});
    // A text object falls back to its text as stored; a calculated field without a calculation
    // prints an empty text.
    EXPECT_EQ(joined(printed()), "Left [#1 +] over ");
}

// ---- export runs ----

TEST_F(ReportValuesTest, APositionSectionPrintsInsideItsSectionWhenItsConditionHolds)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.text(2, "N");
    c.marker(REPsecPosition, 3);
    c.printIf("#1 > 0");
    c.text(4, "P");
    c.text(5, "Q");
    c.marker(REPsecTotals, 6);
    c.text(7, "T");
    c.marker(REPsecEnd, 8);
    run(c, {{1, 0}, {0, 0}, {1, 0}});
    EXPECT_EQ(joined(printed()), "N P Q N N P Q T") << "its lines print with it, never as the section's own";
    // One line after the other: a position section that does not print leaves no gap.
    std::vector<placedObject> objects;
    for (placedObject& o : placed(*doc, 1))
        if (!o.text.empty())
            objects.push_back(o);
    ASSERT_EQ(objects.size(), 8u);
    auto gap = [&](std::size_t i) { return objects[i].at.top - objects[i - 1].at.top; };
    const std::int32_t step = gap(1);
    EXPECT_GT(step, 0);
    EXPECT_EQ(gap(2), step) << "the position section's lines follow one another";
    EXPECT_GE(gap(3), step) << "the next record starts below the position section";
    EXPECT_LT(gap(3), 2 * step);
    EXPECT_EQ(gap(4), step) << "a position section that does not print takes no room";
}
