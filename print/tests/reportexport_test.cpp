// Report runs exported rather than printed: records become rows without headings, subtotals or
// totals, pictures at their own size still export, the first four hundred fields, empty exports,
// the export decimal, and a writer that fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "print/tests/reportprinterfixture.h"

using namespace reporttest;

namespace {

// Rows as an export writer was given them.
struct exportLog {
    int columns = 0;
    std::vector<std::vector<std::string>> rows;
    bool finished = false;
    int failAtValue = 0;  // the writer refuses this value (counted from 1 over the run)
    int values = 0;
};
exportLog* theLog = nullptr;

class recordingWriter final : public PRIexportWriter {
public:
    int initialise(priobj&) override { return 0; }
    int open(int, const qfile&, PRIdocument*) override { return 0; }
    bool addColumn(const FVALREF&) override
    {
        if (theLog->columns >= PRImaxExportColumns)
            return false;
        ++theLog->columns;
        return true;
    }
    int start() override
    {
        theLog->rows.emplace_back();
        return 0;
    }
    int writeValue(int column, fldval& value) override
    {
        if (++theLog->values == theLog->failAtValue)
            return 10104;
        EXPECT_EQ(column, int(theLog->rows.back().size()) + 1);
        theLog->rows.back().push_back(textOf(value));
        return 0;
    }
    int endRow() override
    {
        theLog->rows.emplace_back();
        return 0;
    }
    int finish() override
    {
        theLog->rows.pop_back();  // the row begun after the last
        theLog->finished = true;
        return 0;
    }
};

int makeRecordingWriter(int format, tqappfile*, std::unique_ptr<PRIexportWriter>& out)
{
    if (format > 3)
        return PRIerrUnknownExportFormat;
    out = std::make_unique<recordingWriter>();
    return 0;
}

class ReportExportTest : public ReportRunTest {
public:
    void SetUp() override
    {
        ReportRunTest::SetUp();
        theLog = &log;
        savedMaker = PRIserviceTable().createExportWriter;
        PRItestService(&PRIservices::createExportWriter, makeRecordingWriter);
        params.exportRun = true;
        params.exportFormat = 2;
        // The export goes to the text file, opened as the export file command opens it.
        file = ::testing::TempDir() + "zv-report-export.txt";
        savedFile = PRIfileSettings().textFile;
        PRIfileSettings().textFile.set(file.data(), int(file.size()), STRtagOs);
        ASSERT_EQ(PRDprepare(PRDtextFile), 0);
        settings.destination = PRDtextFile;
    }
    void TearDown() override
    {
        ReportRunTest::TearDown();
        PRDunprepare(PRDtextFile);
        PRItestService(&PRIservices::createExportWriter, savedMaker);
        PRIfileSettings().textFile = savedFile;
        theLog = nullptr;
        std::remove(file.c_str());
    }
    exportLog log;
    decltype(PRIservices::createExportWriter) savedMaker = nullptr;
    std::string file;
    str255 savedFile;
};

}  // namespace

TEST_F(ReportExportTest, RecordsBecomeRowsWithoutHeadingsSubtotalsOrTotals)
{
    reportClass c;
    c.marker(REPsecRecordHeading, 1);
    c.data(2, 4);
    c.marker(REPsecFirstSubHeading, 3);
    c.data(4, 1);
    // Data fields are the columns; a text object and a never-printed field are not.
    c.marker(REPsecRecord, 5);
    c.data(6, 4, {REPflagTotalled});
    c.text(6, "R");
    c.data(6, 5, {REPflagNeverPrint});
    c.data(7, 1);
    c.marker(REPsecLastSubtotal, 8);
    c.data(9, 4);
    c.marker(REPsecTotals, 10);
    c.data(11, 4);
    c.marker(REPsecEnd, 12);
    sortOn(1, 1);
    start(c);
    for (const char* group : {"a", "a", "b"}) {
        data.setText(1, group);
        data.set(4, 7);
        record();
    }
    EXPECT_EQ(PRIdocPageCount(doc), 0);  // nothing is placed on pages
    end();
    EXPECT_TRUE(log.finished);
    EXPECT_EQ(log.columns, 2);
    const std::vector<std::vector<std::string>> want = {{"7", "a"}, {"7", "a"}, {"7", "b"}};
    EXPECT_EQ(log.rows, want);
    // The export file was open before the run, so it stays open after it.
    EXPECT_EQ(PRDcheckPrepared(PRDtextFile), 0);
}

// Flag 12 leaves a data field out of the export, but on a picture field it only means "at its own
// size", so the picture is still a column.
TEST_F(ReportExportTest, APictureFieldAtItsOwnSizeIsStillExported)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.data(2, 5, {REPflagNeverPrint});
    EXPECT_EQ(WRFMTaddField(*c.format, REPkindPicture, true, 2, 3000, 36, 1000, 0), 0);
    CRBsetFieldRef(*WRFMTfieldRecordAt(*c.format, true), WRfldDataRef, nullptr, FVALREF(REFkindHash, 6));
    REPsetFieldFlag(*c.format, REPflagNeverPrint, true);
    c.marker(REPsecEnd, 3);
    start(c);
    data.set(4, 7);
    data.set(5, 8);
    data.setText(6, "P");
    record();
    end();
    EXPECT_EQ(log.columns, 2);
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0].at(0), "7");
}

TEST_F(ReportExportTest, MoreThanFourHundredFieldsExportTheFirstFourHundred)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    for (int i = 0; i < 402; ++i)
        c.data(2 + i / 100, 1 + i % 7);
    c.marker(REPsecEnd, 10);
    start(c);
    for (int i = 1; i <= 7; ++i)
        data.set(i, i);
    record();
    end();
    EXPECT_EQ(log.columns, 400);
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0].size(), 400u);
    EXPECT_EQ(log.rows[0][399], std::to_string(1 + 399 % 7));
}

TEST_F(ReportExportTest, NoRecordsGiveAnEmptyExportAndNumbersUseTheExportDecimal)
{
    {
        reportClass c;
        c.marker(REPsecRecord, 1);
        c.data(2, 4);
        c.marker(REPsecEnd, 3);
        start(c);
        end();
        EXPECT_TRUE(log.rows.empty());
        EXPECT_FALSE(log.finished);  // no writer was ever made
    }
    const unsigned char decimal = LOCchars.decimal, exportDecimal = LOCchars.importDecimal;
    LOCchars.decimal = ',';
    LOCchars.importDecimal = '.';
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.marker(REPsecEnd, 3);
    start(c);
    fldvalbuf v;
    v.setNum(2.5, 1);
    data.assign(FVALREF(REFkindHash, 4), v);
    record();
    end();
    LOCchars.decimal = decimal;
    LOCchars.importDecimal = exportDecimal;
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0], std::vector<std::string>{"2.5"});
}

TEST_F(ReportExportTest, AWriterThatFailsOrAFormatWithoutWriterEndsTheRun)
{
    reportClass c;
    c.marker(REPsecRecord, 1);
    c.data(2, 4);
    c.data(2, 5);
    c.marker(REPsecEnd, 3);
    log.failAtValue = 4;
    start(c);
    data.set(4, 1);
    data.set(5, 2);
    record();
    EXPECT_FALSE(printer->printRecord(true));  // its second value fails
    EXPECT_FALSE(REPisActivePrinter(printer));
    printer = nullptr;
    EXPECT_TRUE(log.finished);

    reportClass d;
    d.marker(REPsecRecord, 1);
    d.data(2, 4);
    d.marker(REPsecEnd, 3);
    params.exportFormat = 6;
    start(d);
    EXPECT_FALSE(printer->printRecord(true));
    EXPECT_FALSE(REPisActivePrinter(printer));
    printer = nullptr;
}

// The print methods of an exported row's fields: a value changed and let go, a field that
// answers true without writing (its place stays empty), one that writes another value itself,
// and a record section whose method writes the whole row for one record.
TEST_F(ReportExportTest, PrintMethodsOfTheFieldsDecideWhatEachRowHolds)
{
    reportClass c;
    const std::int32_t section = c.marker(REPsecRecord, 1);
    c.data(2, 4);
    const std::int32_t doubled = WRFMTcurrentFieldIdent(*c.format);
    c.data(2, 1);
    const std::int32_t emptied = WRFMTcurrentFieldIdent(*c.format);
    c.data(2, 5);
    const std::int32_t written = WRFMTcurrentFieldIdent(*c.format);
    c.marker(REPsecEnd, 3);
    data.fieldMethods[doubled] = [&](fldval* args, int count) {
        EXPECT_EQ(count, 2);
        EXPECT_EQ(textOf(args[0]), "") << "an export has no area";
        args[1].setNum(args[1].getNum() * 2, 0);
        return false;
    };
    data.fieldMethods[emptied] = [&](fldval*, int) { return true; };
    data.fieldMethods[written] = [&](fldval*, int) {
        fldvalbuf v;
        ::setText(v, "own");
        printer->exportValue(v);
        return true;
    };
    data.fieldMethods[section] = [&](fldval*, int count) {
        EXPECT_EQ(count, 0);
        if (data.number(4) != 3)
            return false;
        fldvalbuf v;
        ::setText(v, "third");
        printer->exportValue(v);
        return true;
    };
    start(c);
    for (int n = 1; n <= 3; ++n) {
        data.set(4, n);
        data.setText(1, "x");
        data.set(5, 9);
        record();
    }
    end();
    const std::vector<std::vector<std::string>> want = {{"2", "", "own"}, {"4", "", "own"}, {"third"}};
    EXPECT_EQ(log.rows, want);
}
