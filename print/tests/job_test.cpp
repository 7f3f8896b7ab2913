// The print job: its settings and their rules, entering the print system, the global job, copies,
// the page setup row form with its printer list, and the printer record's stored form.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "print/job.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "values/fldval.h"
#include "values/services.h"

namespace {

// The entry count and the global job belong to the whole program and not to one test. The fixture
// therefore brings the count back to 0 on both sides of each test and puts back the value services
// it found.
class Job : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before ROWprovideServices runs, so that TearDown can restore the table as it was
        // before the row services were set up.
        saved_ = FVALserviceTable();
        ROWprovideServices();
        leaveAll();
    }
    void TearDown() override
    {
        // The entries are given back first, while the row and value services are still in place.
        leaveAll();
        ROWsetServices({});
        FVALsetServices(std::move(saved_));
    }
    // A test that stops at a failed ASSERT skips its own releases, so the count is worked down
    // here, however many entries are left. The loop relies on each release lowering the count by
    // one.
    static void leaveAll()
    {
        while (XPRIentryCount() > 0)
            PRIreleaseJob();
    }

    // A page setup row: the printer list, then integer columns, and the two texts at 20 and 21.
    static std::unique_ptr<qlist> pageSetupRow()
    {
        std::vector<LSTcolumnDesc> columns;
        columns.push_back({fftList, 0, 0, 0});
        for (int c = 2; c <= 19; ++c)
            columns.push_back({fftInteger, 0, 0, 0});
        columns.push_back({fftChar, 0, 255, 0});
        columns.push_back({fftChar, 0, 255, 0});
        // The fftEmpty entry ends the definition, as newFromDef is given no count. Column numbers
        // start at 1, so the list is column 1, the integers are 2 to 19 and the texts are 20 and
        // 21.
        columns.push_back({fftEmpty, 0, 0, 0});
        std::unique_ptr<qlist> row(qlist::newFromDef(columns.data()));
        row->setIsRow(true);
        return row;
    }
    static std::unique_ptr<qlist> printerList()
    {
        // The columns must stay in the order that PRIcolPrinterTag and PRIcolPrinterStored expect:
        // the tag first, then the bytes made by XPRIstorePrinter.
        static const LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0}, {fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
        return std::unique_ptr<qlist>(qlist::newFromDef(columns));
    }
    // A failed ASSERT in here ends only this helper. The calling test goes on with the list as it
    // is.
    static void addPrinter(qlist& list, std::int32_t tag, const std::vector<unsigned char>& stored)
    {
        std::int32_t r = 0;
        ASSERT_EQ(list.addRow(&r), 0);
        fldvalbuf v;
        v.setLong(tag);
        list.putColVal(r, PRIcolPrinterTag, v);
        v.setData(fftBinary, stored.data(), static_cast<std::int32_t>(stored.size()), 0);
        list.putColVal(r, PRIcolPrinterStored, v);
        list.unloadRow();
    }
    // Callers hand over the list with release(), so they must not use or delete it afterwards.
    // Calling this again on the same row replaces the printer list it held.
    static void putList(qlist& row, qlist* list)
    {
        fldvalbuf v;
        v.setList(list, true, false);
        row.putColVal(1, PRIcolPrinters, v);
    }
    // Reads the raw column whatever the flags say. PRIgetJobRowValue answers 0 for a setting whose
    // flag is clear, so the two together show what is stored and what counts as set.
    static std::int32_t cell(qlist& row, int col)
    {
        fldvalbuf v;
        row.getColVal(1, col, fftInteger, 0, v);
        return v.getLong();
    }
    // A bound record with settings that tell it apart from the current printer's.
    static std::vector<unsigned char> otherPrinter(const char* device)
    {
        XPRIprinterRecord r;
        // Binding comes first because it makes the description that the next lines write into.
        // Parts that are not changed here, such as the driver, stay those of the current printer.
        XPRIbindCurrentPrinter(r);
        r.description->device = device;
        XPRIdriverSettings s;
        s.orientation = 2;
        s.paper = 8;
        s.copies = 3;
        r.description->settings = XPRIencodeSettings(s);
        r.value1 = 0x01020304;
        return XPRIstorePrinter(r);
    }

private:
    FVALservices saved_;
};

// Paper number, length and width depend on each other: a number fills in both dimensions, and a
// dimension set by hand marks the paper as custom. The checks run in sequence on one job, each
// starting from the state the last one left.
TEST_F(Job, PaperNumbersFillTheSizeAndExplicitSizesMakeItCustom)
{
    PRIjob job;
    job.flags = 0;
    ASSERT_TRUE(PRIsetJobValue(&job, PRIsetPaper, 9));
    EXPECT_EQ(job.width, 210000);
    EXPECT_EQ(job.length, 297000);
    // Setting the paper alone raises three flags, because the length and width it filled in now
    // count as set too.
    EXPECT_EQ(job.flags, PRIsetPaper | PRIsetPaperLength | PRIsetPaperWidth);
    EXPECT_EQ(PRIgetJobValue(&job, PRIsetPaper), 9);

    // The lower limit is exclusive: 1000 is refused and leaves the length at 297000, while 1001 is
    // taken.
    EXPECT_FALSE(PRIsetJobValue(&job, PRIsetPaperLength, 1000));
    EXPECT_EQ(job.length, 297000);
    ASSERT_TRUE(PRIsetJobValue(&job, PRIsetPaperLength, 1001));
    EXPECT_EQ(job.length, 1001);
    // The custom mark is added to the stored number, which keeps the 9, but PRIgetJobValue reports
    // only PRIpaperCustom. Code that needs the earlier number must read the field itself.
    EXPECT_EQ(job.paper, 9 | PRIpaperCustom);
    EXPECT_EQ(PRIgetJobValue(&job, PRIsetPaper), PRIpaperCustom);
    ASSERT_TRUE(PRIsetJobValue(&job, PRIsetPaperWidth, 5000));

    // The custom size keeps the current dimensions; a paper number replaces them.
    ASSERT_TRUE(PRIsetJobValue(&job, PRIsetPaper, PRIpaperCustom));
    EXPECT_EQ(job.length, 1001);
    EXPECT_EQ(job.width, 5000);
    ASSERT_TRUE(PRIsetJobValue(&job, PRIsetPaper, 1));
    EXPECT_EQ(job.width, 215900);
    EXPECT_EQ(job.length, 279400);
    EXPECT_EQ(PRIgetJobValue(&job, PRIsetPaper), 1);

    // The last good paper was 1, and each refused value must leave it there. The custom mark is
    // valid only on its own, so PRIpaperCustom + 1 is refused when passed in, even though such a
    // combination can be stored.
    for (std::int32_t bad : {0, 256, PRIpaperCustom + 1, -1})
        EXPECT_FALSE(PRIsetJobValue(&job, PRIsetPaper, bad)) << bad;
    EXPECT_EQ(job.paper, 1);
}

// Settings treat a bad value in three ways. Scales are clamped to 25 to 400, copies outside 1 to
// 999 and bad orientations are refused, and a duplex out of range is taken as 1.
TEST_F(Job, EachSettingTakesClampsOrRefusesItsValue)
{
    struct {
        int code;
        std::int32_t value;
        bool taken;
        // For a refused value this is 0, since a setting whose flag is clear reads as 0.
        std::int32_t reads;  // on a job with no flags set before
    } cases[] = {
        {PRIsetOrientation, 0, false, 0}, {PRIsetOrientation, 4, true, 4}, {PRIsetOrientation, 5, false, 0},
        {PRIsetScale1, 10, true, 25},     {PRIsetScale2, 1000, true, 400},  {PRIsetScale1, 150, true, 150},
        {PRIsetCopies, 0, false, 0},      {PRIsetCopies, 999, true, 999},   {PRIsetCopies, 1000, false, 0},
        {PRIsetDuplex, 0, true, 1},       {PRIsetDuplex, 7, true, 1},       {PRIsetDuplex, 3, true, 3},
        {3, 1, false, 0},  // not a setting code
    };
    for (auto& c : cases) {
        PRIjob job;
        // Flags are cleared so that the value read back can only come from the one call under
        // test.
        job.flags = 0;
        EXPECT_EQ(PRIsetJobValue(&job, c.code, c.value), c.taken) << c.code << " " << c.value;
        EXPECT_EQ(PRIgetJobValue(&job, c.code), c.reads) << c.code << " " << c.value;
        if (c.code == PRIsetScale1 || c.code == PRIsetScale2) {
            // There is one scale in effect: setting either code writes both fields and raises both
            // flags. For example, PRIsetScale1 with 10 leaves 25 in scale1 and scale2.
            EXPECT_EQ(job.scale1, job.scale2);
            EXPECT_EQ(job.flags, PRIsetScale1 | PRIsetScale2);
        }
        // A refusal must leave no trace, or a later reader would take the untouched field for a
        // chosen value.
        if (!c.taken) {
            EXPECT_EQ(job.flags, 0);
        }
    }
}

TEST_F(Job, TheFirstTextSharesItsFlags)
{
    PRIjob job;
    job.flags = 0;
    EXPECT_EQ(PRIgetJobText(&job, PRIsetText1), nullptr);
    // Only the duplex is set here, yet the first text becomes readable, because the two have a
    // flag in common. A non-null answer for PRIsetText1 therefore does not prove that a text was
    // stored.
    ASSERT_TRUE(PRIsetJobValue(&job, PRIsetDuplex, 2));
    ASSERT_NE(PRIgetJobText(&job, PRIsetText1), nullptr);  // set by the duplex's flag
    EXPECT_EQ(PRIgetJobText(&job, PRIsetText2), nullptr);

    EXPECT_FALSE(PRIsetJobValue(&job, PRIsetText2, 0, nullptr));
    str255 first("header"), second("footer");
    // Cleared again so that the next check sees only the bits raised by the first text.
    job.flags = 0;
    ASSERT_TRUE(PRIsetJobValue(&job, PRIsetText1, 0, &first));
    // Storing the first text raises two bits at once, 0x80 + 0x20 = 0xa0, one of them shared with
    // the duplex. The second text has a flag of its own, as its null answer above showed.
    EXPECT_EQ(job.flags, 0xa0);
    ASSERT_TRUE(PRIsetJobValue(&job, PRIsetText2, 0, &second));
    EXPECT_TRUE(PRIgetJobText(&job, PRIsetText1)->compare(first) == 0);
    EXPECT_TRUE(PRIgetJobText(&job, PRIsetText2)->compare(second) == 0);
}

TEST_F(Job, EnteringNestsAndMakesTheGlobalJobFromThePrinter)
{
    std::unique_ptr<PRIjob> copy;
    PRIjob local;
    // Nothing has entered the print system yet, as SetUp left the count at 0. The copy is refused
    // and the output pointer stays empty.
    EXPECT_EQ(PRIcopyJob(local, copy), PRIerrNotEntered);
    EXPECT_EQ(copy, nullptr);

    ASSERT_EQ(PRIgetJob(), PRIerrNone);
    ASSERT_EQ(PRIgetJob(), PRIerrNone);
    // Two entries and one release leave a count of 1, so the global job is still available below.
    EXPECT_EQ(PRIreleaseJob(), 0);
    EXPECT_EQ(XPRIentryCount(), 1);  // still entered

    PRIjob* global = PRIcurrentJob();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->printer.tag, PRItagBound);
    EXPECT_EQ(global->flags, 0x7f);  // as read from the printer's settings
    // A null job stands for the global job in PRIgetJobValue.
    EXPECT_EQ(PRIgetJobValue(nullptr, PRIsetPaper), XPRIdefaultPaper());
    EXPECT_EQ(PRIgetJobValue(nullptr, PRIsetCopies), 1);
    EXPECT_EQ(PRIgetJobValue(nullptr, PRIsetScale1), 100);

    // A copy is independent, down to the printer's settings block.
    ASSERT_EQ(PRIgetJobCopy(copy), PRIerrNone);
    ASSERT_TRUE(copy->printer.description);
    // The pointers must differ while the settings bytes are equal. A shared description would let
    // a change to the copy's printer reach the global job.
    EXPECT_NE(copy->printer.description.get(), global->printer.description.get());
    EXPECT_EQ(copy->printer.description->settings, global->printer.description->settings);
    ASSERT_TRUE(PRIsetJobValue(copy.get(), PRIsetCopies, 5));
    EXPECT_EQ(PRIgetJobValue(nullptr, PRIsetCopies), 1);

    PRIreleaseJob();
    // The count is already 0 after the release before this one. The extra call must leave it
    // there, or the next entry would not bring it back to 1.
    PRIreleaseJob();  // never below 0
    EXPECT_EQ(XPRIentryCount(), 0);
    EXPECT_EQ(PRIfreeJob(std::move(copy)), PRIerrNotEntered);  // freed all the same
}

TEST_F(Job, SettingTheGlobalJobAppliesACopyToThePrinter)
{
    ASSERT_EQ(PRIgetJob(), PRIerrNone);
    std::unique_ptr<PRIjob> job;
    ASSERT_EQ(PRIgetJobCopy(job), PRIerrNone);
    // The values differ from the ones put back at the end, so the driver settings read below must
    // have come from this job.
    PRIsetJobValue(job.get(), PRIsetOrientation, 4);
    PRIsetJobValue(job.get(), PRIsetPaper, 11);
    PRIsetJobValue(job.get(), PRIsetCopies, 2);
    PRIsetJobValue(job.get(), PRIsetDuplex, 3);
    ASSERT_EQ(PRIsetGlobalJob(job.get()), PRIerrNone);
    // A null job is accepted and changes nothing: the checks below still find the settings applied
    // by the call before.
    EXPECT_EQ(PRIsetGlobalJob(nullptr), PRIerrNone);

    PRIjob* global = PRIcurrentJob();
    // The global job is a separate object, so the caller keeps its own job and may go on changing
    // it, as the end of this test does.
    ASSERT_NE(global, job.get());
    XPRIdriverSettings s;
    ASSERT_TRUE(XPRIdecodeSettings(global->printer.description->settings, s));
    // The driver knows only upright and sideways, so orientation 4 is stored there as 2. The
    // global job keeps the full value, which is why it still reads 4 at the end.
    EXPECT_EQ(s.orientation, 2);  // 4 is sideways
    EXPECT_EQ(s.paper, 11);
    EXPECT_EQ(s.width, 1480);  // tenths of a millimetre
    // A job counts in thousandths of a millimetre and the driver in tenths, so a job's size is
    // divided by 100 here: 210 mm is 210000 in a job and 2100 in these settings.
    EXPECT_EQ(s.length, 2100);
    EXPECT_EQ(s.copies, 2);
    EXPECT_EQ(s.duplex, 3);
    EXPECT_EQ(PRIgetJobValue(nullptr, PRIsetOrientation), 4);

    // Put the program's job back for the other tests.
    PRIsetJobValue(job.get(), PRIsetOrientation, 1);
    PRIsetJobValue(job.get(), PRIsetPaper, XPRIdefaultPaper());
    PRIsetJobValue(job.get(), PRIsetCopies, 1);
    PRIsetJobValue(job.get(), PRIsetDuplex, 1);
    ASSERT_EQ(PRIsetGlobalJob(job.get()), PRIerrNone);
}

// The row form shares the ranges and clamps of the job form but reports differently. A job refuses
// a bad value with false and keeps its state; a row answers true and drops the setting's flag.
TEST_F(Job, RowSettingsFollowTheJobRulesButARefusalClearsTheFlag)
{
    auto row = pageSetupRow();
    // False is left for calls that cannot work at all: no row, or a code that names no setting.
    EXPECT_FALSE(PRIsetJobRowValue(nullptr, PRIsetCopies, 2));
    EXPECT_FALSE(PRIsetJobRowValue(row.get(), 3, 2));

    ASSERT_TRUE(PRIsetJobRowValue(row.get(), PRIsetPaper, 9));
    EXPECT_EQ(cell(*row, PRIcolLength), 297000);
    EXPECT_EQ(cell(*row, PRIcolWidth), 210000);
    ASSERT_TRUE(PRIsetJobRowValue(row.get(), PRIsetPaperWidth, 2000));
    // The raw cell keeps the 9 beside the custom mark, as a job's field does, and the getter again
    // reports the mark alone.
    EXPECT_EQ(cell(*row, PRIcolPaper), 9 | PRIpaperCustom);
    EXPECT_EQ(PRIgetJobRowValue(row.get(), PRIsetPaper), PRIpaperCustom);

    ASSERT_TRUE(PRIsetJobRowValue(row.get(), PRIsetCopies, 4));
    EXPECT_EQ(PRIgetJobRowValue(row.get(), PRIsetCopies), 4);
    EXPECT_TRUE(PRIsetJobRowValue(row.get(), PRIsetCopies, 0));  // refused, still true
    EXPECT_EQ(cell(*row, PRIcolFlags) & PRIsetCopies, 0);
    // The 4 set before no longer counts. With the flag cleared the setting reads as 0, so a
    // refused value also loses the earlier good one.
    EXPECT_EQ(PRIgetJobRowValue(row.get(), PRIsetCopies), 0);

    ASSERT_TRUE(PRIsetJobRowValue(row.get(), PRIsetScale1, 10));
    EXPECT_EQ(cell(*row, PRIcolScale1), 25);
    EXPECT_EQ(cell(*row, PRIcolScale2), 25);
    ASSERT_TRUE(PRIsetJobRowValue(row.get(), PRIsetDuplex, 7));
    EXPECT_EQ(cell(*row, PRIcolDuplex), 1);

    // A refused first text keeps the duplex's flag, which it shares.
    EXPECT_TRUE(PRIsetJobRowValue(row.get(), PRIsetText1, 0, nullptr));
    // The duplex was set to 7 above and stored as 1. It still reads as 1, so the refused text did
    // not clear the shared flag.
    EXPECT_EQ(PRIgetJobRowValue(row.get(), PRIsetDuplex), 1);
    str255 text("page setup");
    ASSERT_TRUE(PRIsetJobRowValue(row.get(), PRIsetText2, 0, &text));
    auto back = PRIgetJobRowText(row.get(), PRIsetText2);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->compare(text) == 0);
}

TEST_F(Job, AJobGoesThroughARowWithItsPrinter)
{
    ASSERT_EQ(PRIgetJob(), PRIerrNone);
    std::unique_ptr<PRIjob> job;
    ASSERT_EQ(PRIgetJobCopy(job), PRIerrNone);
    PRIsetJobValue(job.get(), PRIsetOrientation, 2);
    // A length of its own makes the paper custom, so the comparison of the paper numbers further
    // down also shows that the custom mark survives the row.
    PRIsetJobValue(job.get(), PRIsetPaperLength, 123456);
    PRIsetJobValue(job.get(), PRIsetCopies, 7);
    str255 text("left");
    PRIsetJobValue(job.get(), PRIsetText2, 0, &text);
    // Writes the job's settings into its printer's settings block. That block is what the row
    // stores and what the last check compares.
    ASSERT_EQ(XPRIapplyJob(*job), PRIerrNone);

    auto row = pageSetupRow();
    ASSERT_EQ(PRIjobToRow(row.get(), *job), PRIerrNone);
    ASSERT_EQ(PRIjobToRow(row.get(), *job), PRIerrNone);  // the same tag: the same list row
    {
        fldval* c = row->getColValRef(1, PRIcolPrinters, false);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->type(), fftList);
        // The unique_ptr owns the list it gets here, and the row must still have its printers
        // afterwards, as PRIjobFromRow reads them next.
        std::unique_ptr<qlist> printers(c->getList(true, false, false));
        ASSERT_TRUE(printers);
        EXPECT_EQ(printers->rowCount(), 1);
    }

    std::unique_ptr<PRIjob> back;
    ASSERT_EQ(PRIjobFromRow(row.get(), back), PRIerrNone);
    // The tag is stored with the printer and finds the same list row again when the job is read
    // back.
    EXPECT_EQ(back->printer.tag, PRItagBound);
    EXPECT_EQ(back->flags, job->flags);
    EXPECT_EQ(back->orientation, 2);
    EXPECT_EQ(back->length, 123456);
    EXPECT_EQ(back->paper, job->paper);
    EXPECT_EQ(back->copies, 7);
    EXPECT_TRUE(back->text2.compare(text) == 0);
    EXPECT_EQ(back->printer.description->settings, job->printer.description->settings);
}

// The tag in the job says which printer is wanted, and the list says which are stored. An exact
// match is tried first, then the best match, and with no stored printers the current one is bound.
TEST_F(Job, ReadingARowChoosesItsPrinter)
{
    ASSERT_EQ(PRIgetJob(), PRIerrNone);
    const auto other = otherPrinter("Second printer");

    // A tag the list does not hold reads as the best match: here the only stored printer.
    auto row = pageSetupRow();
    auto list = printerList();
    addPrinter(*list, 0x4142, other);
    putList(*row, list.release());
    PRIjob job;
    job.printer.tag = 0x11111111;
    ASSERT_EQ(PRIreadJobRow(row.get(), job, true), PRIerrNone);
    // The job takes the tag of the row that was chosen, so the number asked for is replaced and
    // not kept.
    EXPECT_EQ(job.printer.tag, 0x4142u);
    ASSERT_TRUE(job.printer.description);
    EXPECT_EQ(job.printer.description->device, "Second printer");
    EXPECT_EQ(job.printer.value1, 0x01020304u);

    // The best match prefers the current printer's own row.
    XPRIprinterRecord current;
    XPRIbindCurrentPrinter(current);
    list = printerList();
    // The other printer is added first on purpose. A search that simply took the first row would
    // answer 0x4142 and fail the check.
    addPrinter(*list, 0x4142, other);
    addPrinter(*list, 0x4343, XPRIstorePrinter(current));
    putList(*row, list.release());
    PRIjob best;
    best.printer.tag = PRItagBestMatch;
    ASSERT_EQ(PRIreadJobRow(row.get(), best, true), PRIerrNone);
    EXPECT_EQ(best.printer.tag, 0x4343u);

    // An empty list binds the current printer.
    putList(*row, printerList().release());
    PRIjob bound;
    bound.printer.tag = 0x11111111;
    ASSERT_EQ(PRIreadJobRow(row.get(), bound, true), PRIerrNone);
    // With no row to take a tag from, the job gets PRItagBound, which marks a printer bound
    // directly.
    EXPECT_EQ(bound.printer.tag, PRItagBound);
    EXPECT_EQ(bound.printer.description->device, current.description->device);
}

// After a failed read the tag must be PRItagNone, so that a job is not left naming a printer whose
// record was never filled in.
TEST_F(Job, ARowWithoutAUsablePrinterListFails)
{
    ASSERT_EQ(PRIgetJob(), PRIerrNone);
    auto row = pageSetupRow();
    PRIjob job;
    job.printer.tag = PRItagBestMatch;
    EXPECT_EQ(PRIreadJobRow(row.get(), job, true), PRIerrNoMemory);  // column 1 holds no list
    EXPECT_EQ(job.printer.tag, PRItagNone);

    auto stored = otherPrinter("Cut short");
    // One byte short is enough: the record is refused as a whole and not read up to the cut.
    stored.pop_back();
    auto list = printerList();
    addPrinter(*list, 0x4142, stored);
    putList(*row, list.release());
    PRIjob broken;
    // This tag is in the list, so the row is found and the error can only come from its bytes.
    broken.printer.tag = 0x4142;
    EXPECT_EQ(PRIreadJobRow(row.get(), broken, true), PRIerrBadData);
    EXPECT_EQ(broken.printer.tag, PRItagNone);

    // Without the printer, only the settings are read.
    PRIjob plain;
    plain.printer.tag = 0x4142;
    PRIsetJobRowValue(row.get(), PRIsetOrientation, 3);
    // The same row with its broken printer is read again. With the last argument false the printer
    // list is not used, so the read succeeds and the job's tag stays as the caller set it.
    ASSERT_EQ(PRIreadJobRow(row.get(), plain, false), PRIerrNone);
    EXPECT_EQ(plain.orientation, 3);
    EXPECT_EQ(plain.printer.tag, 0x4142u);
}

TEST_F(Job, ThePrinterRecordsStoredFormRefusesShortOrForeignBytes)
{
    XPRIprinterRecord r;
    ASSERT_EQ(XPRIbindCurrentPrinter(r), PRIerrNone);
    // A value of its own shows that this field is really stored and not bound anew when the record
    // is restored.
    r.value2 = 0xA1B2C3D4;
    const auto stored = XPRIstorePrinter(r);
    XPRIprinterRecord back;
    ASSERT_EQ(XPRIrestorePrinter(stored.data(), static_cast<std::int32_t>(stored.size()), back), PRIerrNone);
    EXPECT_EQ(back.description->device, r.description->device);
    EXPECT_EQ(back.description->driver, r.description->driver);
    EXPECT_EQ(back.description->settings, r.description->settings);
    EXPECT_EQ(back.value2, 0xA1B2C3D4u);

    // Each length from 0 to one byte less than the full size must be refused, so a cut inside any
    // field is covered, as is an empty record.
    for (std::size_t cut = 0; cut < stored.size(); ++cut)
        EXPECT_EQ(XPRIrestorePrinter(stored.data(), static_cast<std::int32_t>(cut), back), PRIerrBadData) << cut;
    auto longer = stored;
    // Extra bytes are refused too: the stored length has to match exactly.
    longer.push_back(0);
    EXPECT_EQ(XPRIrestorePrinter(longer.data(), static_cast<std::int32_t>(longer.size()), back), PRIerrBadData);
    auto foreign = stored;
    // Only the first byte is changed and the length stays right, so the refusal comes from the
    // content.
    foreign[0] = 9;
    EXPECT_EQ(XPRIrestorePrinter(foreign.data(), static_cast<std::int32_t>(foreign.size()), back), PRIerrBadData);
}

TEST_F(Job, SettingsDefaults)
{
    PRIsettings s;
    // Two fields are given other values first, to show that the call overwrites what is there and
    // does not just fill in a new structure.
    s.destination = 8;
    s.charWidth = 1;
    PRIsettingsDefaults(s);
    EXPECT_EQ(s.destination, 3);
    EXPECT_EQ(s.charWidth, 2540);
    EXPECT_EQ(s.lineHeight, 4233);
    EXPECT_EQ(s.pageLength, 66);
    EXPECT_EQ(s.pageWidth, 80);
    EXPECT_EQ(s.portTimeout, 0);
}

}  // namespace

// Stored settings from elsewhere whose row has other columns than a page setup row's: a setting
// stored into it was dropped by the column that could not hold it, while the store answered
// success. The row is made again with the page setup row's columns, keeping what it held.
TEST_F(Job, AStoredSettingIsKeptWhenTheStoredRowHasOtherColumns)
{
    ASSERT_EQ(PRIgetJob(), PRIerrNone);
    struct Case {
        const char* what;
        // With PRIcolCopies - 1 the row has no copies column at all. With PRIcolText2 it has the
        // full number of columns, and only the type of one is different.
        int lastColumn;       // the row's columns end here
        // 0 can serve as "none" because the column loop starts at 2 and never meets it.
        int narrowColumn;     // this column holds one character (0: none)
    } cases[] = {{"the copies column holds one character", PRIcolText2, PRIcolCopies},
                 {"the row ends before the copies", PRIcolCopies - 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LSTcolumnDesc> columns;
        columns.push_back({fftList, 0, 0, 0});
        for (int col = 2; col <= c.lastColumn; ++col)
            columns.push_back(col == c.narrowColumn ? LSTcolumnDesc{fftChar, 0, 1, 0}
                              : col >= PRIcolText1     ? LSTcolumnDesc{fftChar, 0, 255, 0}
                                                       : LSTcolumnDesc{fftInteger, 0, 0, 0});
        columns.push_back({fftEmpty, 0, 0, 0});
        std::unique_ptr<qlist> row(qlist::newFromDef(columns.data()));
        row->setIsRow(true);
        auto list = printerList();
        addPrinter(*list, 0x4142, otherPrinter("Held"));
        putList(*row, list.release());
        // Set before the row is remade, in a column that both cases have, so the test can see
        // whether old settings are carried over.
        ASSERT_TRUE(PRIsetJobRowValue(row.get(), PRIsetOrientation, 2));
        fldvalbuf stored;
        // The row now belongs to the stored value, and from here on it is reached only through
        // that value. This lets the write put a new row in its place.
        stored.setList(row.release(), true, false);

        fldvalbuf copies, out;
        copies.setLong(3);
        // Success alone is not enough, since the value could still be lost in the column. The read
        // that follows is the real check: 3 must come back.
        ASSERT_TRUE(PRIwriteStoredSetting(stored, PRIsetCopies, copies));
        ASSERT_TRUE(PRIreadStoredSetting(stored, PRIsetCopies, out));
        EXPECT_EQ(out.getLong(), 3);
        ASSERT_TRUE(PRIreadStoredSetting(stored, PRIsetOrientation, out));
        EXPECT_EQ(out.getLong(), 2);
        std::unique_ptr<PRIjob> job;
        // The list is only borrowed from the stored value here, so it is passed as a plain pointer
        // and not wrapped in a unique_ptr.
        ASSERT_EQ(PRIjobFromRow(stored.getList(false, true, false), job), PRIerrNone);
        EXPECT_EQ(job->printer.tag, 0x4142u) << "the printer list is kept";
        EXPECT_EQ(job->printer.description->device, "Held");
        PRIfreeJob(std::move(job));
    }
}
