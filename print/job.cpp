// print/job: the print job, the global job and the page setup row form.
#include "print/job.h"

#include <algorithm>
#include <new>

#include "core/errors.h"
#include "print/prinums.h"
#include "print/units.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Keeps the one global print job and moves job settings between PRIjob records, page setup rows
// and stored class settings. A single setting is checked and flagged by applySetting and read back
// by readSetting, whatever form it came from: row functions load row 1 into a work job, use these
// two, and write the whole row back after a change. ensureGlobalJob makes the global job on first
// need, and it stays until it is replaced or taken out. A successful PRIgetJob is paired with
// PRIreleaseJob, a successful PRIholdJob with PRIunholdJob, and PRIcopyJob works only between
// them.
std::unique_ptr<PRIjob> globalJob;
int heldUses = 0;  // the uses of the print system that running print work holds

// Setting the first text therefore also flags the second scale and the duplex, and setting either
// of those makes the first text count as set, even if it is empty.
constexpr std::uint16_t text1Flags = PRIsetScale2 | PRIsetDuplex;  // the first text has no bit of its own

// Setting codes double as flag bits in flagsOf, so a code from outside must pass here before it is
// used as a mask on the flags.
bool knownCode(int code)
{
    switch (code) {
    case PRIsetOrientation:
    case PRIsetPaper:
    case PRIsetPaperLength:
    case PRIsetPaperWidth:
    case PRIsetScale1:
    case PRIsetScale2:
    case PRIsetCopies:
    case PRIsetDuplex:
    case PRIsetText1:
    case PRIsetText2: return true;
    default: return false;
    }
}

// The flags that tell whether a setting holds a value (any of them for the first text).
std::uint16_t flagsOf(int code) { return code == PRIsetText1 ? text1Flags : static_cast<std::uint16_t>(code); }

bool isSet(std::uint16_t flags, int code) { return (flags & flagsOf(code)) != 0; }

// Values outside 1 to 3 fall back to 1, so 0 and 7 both give 1 while 2 stays 2. It is applied on
// reading as well as on setting, because a row can hold any number.
std::uint16_t normalDuplex(std::int32_t d) { return d < 1 || d > 3 ? 1 : static_cast<std::uint16_t>(d); }

void fillPaper(PRIjob& job, int paper)
{
    // Both start at 0, so a size the call does not fill in ends as 0 in the job, not as the size
    // of the previous paper.
    std::int32_t width = 0, length = 0;
    XPRIpaperSize(paper, width, length);
    job.width = width;
    job.length = length;
}

// Takes one setting into the job's fields and set flags; false, nothing changed, when refused.
bool applySetting(PRIjob& job, int code, std::int32_t value, const strxxx* text)
{
    switch (code) {
    case PRIsetOrientation:
        if (value < 1 || value > 4)
            return false;
        job.orientation = static_cast<std::int16_t>(value);
        job.flags |= PRIsetOrientation;
        return true;
    case PRIsetPaper:
        // The custom value is let through by name because it lies far above the 1 to 255 range of
        // paper numbers.
        if (value != PRIpaperCustom && (value < 1 || value > 255))
            return false;
        job.paper = static_cast<std::uint16_t>(value);
        // Custom paper has no size of its own to look up, so the job keeps the length and width it
        // already has, and these are then flagged as set.
        if (value != PRIpaperCustom)
            fillPaper(job, value);
        job.flags |= PRIsetPaper | PRIsetPaperLength | PRIsetPaperWidth;
        return true;
    case PRIsetPaperLength:
    case PRIsetPaperWidth:
        // Lengths are micrometres: 1000, one millimetre, is still refused and 1001 is the smallest
        // accepted.
        if (value <= 1000)
            return false;
        (code == PRIsetPaperLength ? job.length : job.width) = value;
        // The custom bit is added over the paper number, not put in its place: paper 9 becomes
        // 0x4009, and readSetting then answers only 0x4000. The flag of the other dimension is
        // left as it was.
        job.paper |= PRIpaperCustom;
        job.flags |= static_cast<std::uint16_t>(PRIsetPaper | code);
        return true;
    case PRIsetScale1:
    case PRIsetScale2:
        // The two scales are kept equal whichever code is given, and a value out of range is moved
        // to the nearest limit, not refused: 10 becomes 25 and 1000 becomes 400.
        job.scale1 = job.scale2 = static_cast<std::int16_t>(std::clamp<std::int32_t>(value, 25, 400));
        job.flags |= PRIsetScale1 | PRIsetScale2;
        return true;
    case PRIsetCopies:
        if (value < 1 || value > 999)
            return false;
        job.copies = static_cast<std::uint16_t>(value);
        job.flags |= PRIsetCopies;
        return true;
    case PRIsetDuplex:
        job.duplex = normalDuplex(value);
        job.flags |= PRIsetDuplex;
        return true;
    case PRIsetText1:
    case PRIsetText2:
        // Texts ignore the number, so a missing text is the only reason to refuse one.
        if (!text)
            return false;
        (code == PRIsetText1 ? job.text1 : job.text2) = *text;
        job.flags |= flagsOf(code);
        return true;
    default: return false;
    }
}

std::int32_t readSetting(const PRIjob& job, int code)
{
    // An unknown code and a clear flag both answer 0, so a caller cannot tell them apart from the
    // result.
    if (!knownCode(code) || !isSet(job.flags, code))
        return 0;
    switch (code) {
    case PRIsetOrientation: return job.orientation;
    // The paper number under the custom bit is hidden, so a caller compares with PRIpaperCustom
    // alone.
    case PRIsetPaper: return job.paper & PRIpaperCustom ? PRIpaperCustom : job.paper;
    case PRIsetPaperLength: return job.length;
    case PRIsetPaperWidth: return job.width;
    case PRIsetScale1: return job.scale1;
    case PRIsetScale2: return job.scale2;
    case PRIsetCopies: return job.copies;
    case PRIsetDuplex: return normalDuplex(job.duplex);
    default: return 0;  // texts: PRIgetJobText
    }
}

// The job as it is first made, before its printer is asked.
void initialJob(PRIjob& job)
{
    job.flags = PRIallSet;
    job.orientation = 1;
    job.paper = 1;
    fillPaper(job, 1);
    job.scale1 = job.scale2 = 100;
    job.copies = 1;
    job.duplex = 1;
    job.text1.setLength(0);
    job.text2.setLength(0);
}

PRIjob& ensureGlobalJob()
{
    // Only the first call does the work. The defaults go in before the printer is asked, so when
    // no current printer can be bound the job is still complete: paper 1, scale 100, one copy.
    if (!globalJob) {
        auto* job = new (std::nothrow) PRIjob;
        if (!job)
            ERRreport("PRIJOB", __LINE__, true, PRIfatalNoJob);
        globalJob.reset(job);
        initialJob(*job);
        if (XPRIbindCurrentPrinter(job->printer) == PRIerrNone)
            XPRIreadJobSettings(*job);
    }
    return *globalJob;
}

// ---- cells of a page setup row (row 1 of the list) ----

std::int32_t cellLong(qlist& row, int col)
{
    fldvalbuf v;
    row.getColVal(1, col, fftInteger, 0, v);
    return v.getLong();
}

// Writes go to row 1 only, so the list must already have that row.
void putLong(qlist& row, int col, std::int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    row.putColVal(1, col, v);
}

// The text is read as characters whatever the flags say; callers that care about a clear flag test
// it first.
void cellText(qlist& row, int col, strxxx& out)
{
    fldvalbuf v;
    row.getColVal(1, col, fftChar, 0, v);
    v.getChar(out);
}

void putText(qlist& row, int col, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    row.putColVal(1, col, v);
}

// The settings' columns of a row, read whether their flags are set or not.
void rawFromRow(qlist& row, PRIjob& job)
{
    // Cells are long integers and are cut to the width of the job's fields here: 70000 in the
    // copies cell would arrive as 4464. No limits are checked, since applySetting checks only new
    // values.
    job.flags = static_cast<std::uint16_t>(cellLong(row, PRIcolFlags));
    job.orientation = static_cast<std::int16_t>(cellLong(row, PRIcolOrientation));
    job.paper = static_cast<std::uint16_t>(cellLong(row, PRIcolPaper));
    job.length = cellLong(row, PRIcolLength);
    job.width = cellLong(row, PRIcolWidth);
    job.scale1 = static_cast<std::int16_t>(cellLong(row, PRIcolScale1));
    job.scale2 = static_cast<std::int16_t>(cellLong(row, PRIcolScale2));
    job.copies = static_cast<std::uint16_t>(cellLong(row, PRIcolCopies));
    job.duplex = static_cast<std::uint16_t>(cellLong(row, PRIcolDuplex));
    cellText(row, PRIcolText1, job.text1);
    cellText(row, PRIcolText2, job.text2);
}

// Writes every setting column, also those whose flag is clear, so the row mirrors the job exactly.
// The printer column is not touched; printerToRow handles it.
void rawToRow(qlist& row, const PRIjob& job)
{
    putLong(row, PRIcolFlags, job.flags);
    putLong(row, PRIcolOrientation, job.orientation);
    putLong(row, PRIcolPaper, job.paper);
    putLong(row, PRIcolLength, job.length);
    putLong(row, PRIcolWidth, job.width);
    putLong(row, PRIcolScale1, job.scale1);
    putLong(row, PRIcolScale2, job.scale2);
    putLong(row, PRIcolCopies, job.copies);
    putLong(row, PRIcolDuplex, job.duplex);
    putText(row, PRIcolText1, job.text1);
    putText(row, PRIcolText2, job.text2);
}

// A copy of the printer list in column 1 (owned by the caller), or none when the cell holds no list.
qlist* printerList(qlist& row)
{
    fldval* cell = row.getColValRef(1, PRIcolPrinters, false);
    if (!cell || cell->type() != fftList)
        return nullptr;
    return cell->getList(true, true, false);
}

// Answers the first row with the tag, or 0, which is never a row number because rows count from 1.
// Tags are unsigned but stored in signed cells, so the cast back is needed: 0xFFFFFFFF is stored
// as -1 and must still match.
std::int32_t rowWithTag(qlist& printers, std::uint32_t tag)
{
    for (std::int32_t r = 1; r <= printers.rowCount(); ++r) {
        fldvalbuf v;
        printers.getColVal(r, PRIcolPrinterTag, fftInteger, 0, v);
        if (static_cast<std::uint32_t>(v.getLong()) == tag)
            return r;
    }
    return 0;
}

// Steps 1 to 3 of reading a job with its printer: the printer from the row's printer list.
int printerFromRow(qlist& row, PRIjob& job)
{
    // The tag in the job on entry is the request. A tag not in the list turns into a best match
    // request; if that finds no row either, the current printer is bound.
    std::unique_ptr<qlist> printers(printerList(row));
    if (!printers) {
        job.printer.tag = PRItagNone;
        return PRIerrNoMemory;
    }
    std::int32_t found = 0;
    if (job.printer.tag != PRItagBestMatch && !(found = rowWithTag(*printers, job.printer.tag)))
        job.printer.tag = PRItagBestMatch;
    if (job.printer.tag == PRItagBestMatch)
        found = XPRIbestMatchRow(*printers);
    if (!found)
        return XPRIbindCurrentPrinter(job.printer);
    fldvalbuf stored;
    printers->getColVal(found, PRIcolPrinterStored, fftBinary, 0, stored);
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    stored.getRaw(data, length);
    if (int e = XPRIrestorePrinter(data, length, job.printer)) {
        // With this tag PRIwriteJobRow skips the printer, so a record that could not be restored
        // is not written back into a row.
        job.printer.tag = PRItagNone;
        return e;
    }
    fldvalbuf tag;
    printers->getColVal(found, PRIcolPrinterTag, fftInteger, 0, tag);
    // After a best match the job takes the tag of the row actually chosen, so a later printerToRow
    // updates that row and does not add another.
    job.printer.tag = static_cast<std::uint32_t>(tag.getLong());
    return PRIerrNone;
}

// Whether a stored row has the columns of a page setup row (PRInewJobRow): a row from elsewhere
// may have others, which would not keep what is stored into them.
bool hasJobRowShape(qlist& row)
{
    // More columns than needed are accepted; only the known ones must fit. The types tested here
    // mirror PRInewJobRow, so the two must change together.
    if (row.colCnt() < PRIcolText2)
        return false;
    fftdesc t;
    row.getColumnType(PRIcolPrinters, t);
    if (t.type != fftList)
        return false;
    for (int c = PRIcolFlags; c <= PRIcolDuplex; ++c) {
        row.getColumnType(c, t);
        if (t.type != fftInteger || t.subtype != 0)
            return false;
    }
    for (int c : {PRIcolText1, PRIcolText2}) {
        row.getColumnType(c, t);
        // The job's texts hold up to 255 characters, so a shorter column could cut them.
        if (t.type != fftChar || t.length < 255)
            return false;
    }
    return true;
}

// Works on a copy of the printer list and puts it back at the end. A row with the same tag is
// overwritten, and printers under other tags stay in the list.
void printerToRow(qlist& row, const PRIjob& job)
{
    std::unique_ptr<qlist> printers(printerList(row));
    if (!printers) {
        static const LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0}, {fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
        printers.reset(qlist::newFromDef(columns));
        if (!printers)
            ERRoutOfMemory("PRIJOB", __LINE__);
    }
    std::int32_t r = rowWithTag(*printers, job.printer.tag);
    // If no row can be added, the page setup row keeps its old printer list, because the copy has
    // not been put back yet.
    if (!r && printers->addRow(&r) != 0)
        return;
    fldvalbuf tag;
    tag.setLong(static_cast<std::int32_t>(job.printer.tag));
    printers->putColVal(r, PRIcolPrinterTag, tag);
    const std::vector<unsigned char> stored = XPRIstorePrinter(job.printer);
    fldvalbuf v;
    v.setData(fftBinary, stored.data(), static_cast<std::int32_t>(stored.size()), 0);
    printers->putColVal(r, PRIcolPrinterStored, v);
    printers->unloadRow();  // a cell written through the buffer is stored with the row
    fldvalbuf cell;
    // release gives the list up to the cell; without it the unique_ptr would also delete it on
    // return.
    cell.setList(printers.release(), true, false);
    row.putColVal(1, PRIcolPrinters, cell);
}

}  // namespace

int PRIgetJob()
{
    // When entry fails, the error goes back at once and the global job is not made.
    if (int e = XPRIenter())
        return e;
    ensureGlobalJob();
    // No device context to make for the job here: the back end has no printer device.
    return PRIerrNone;
}

// Gives back one entry only. The global job and its settings survive, even when the last entry is
// left.
int PRIreleaseJob()
{
    XPRIleave();
    return PRIerrNone;
}

int PRIholdJob()
{
    const int e = PRIgetJob();
    // Only a successful entry is counted, so PRIunholdJob must not follow a PRIholdJob that
    // returned an error.
    if (!e)
        ++heldUses;
    return e;
}

void PRIunholdJob()
{
    // The count goes down before the entry is left, so heldUses does not exceed the entries while
    // uses are paired. The test keeps it from going below 0.
    if (heldUses > 0)
        --heldUses;
    PRIreleaseJob();
}

void PRIclearJobAfterError()
{
    // With five entries of which two are held, this leaves three times and stops at two.
    while (XPRIentryCount() > heldUses)
        XPRIleave();
}

// The pointer is borrowed: it must not be kept across PRIsetGlobalJob, which replaces the job, or
// PRItakeGlobalJob, which hands it away.
PRIjob* PRIcurrentJob() { return globalJob.get(); }

// A null job makes the global job here, while PRIgetJobValue with null does not make one and
// answers 0.
bool PRIsetJobValue(PRIjob* job, int code, std::int32_t value, const strxxx* text)
{
    return applySetting(job ? *job : ensureGlobalJob(), code, value, text);
}

std::int32_t PRIgetJobValue(const PRIjob* job, int code)
{
    if (!job)
        job = globalJob.get();
    return job ? readSetting(*job, code) : 0;
}

// The result points into the job, so it lasts only as long as the job and changes when the text is
// set again.
const strxxx* PRIgetJobText(const PRIjob* job, int code)
{
    if (!job)
        job = globalJob.get();
    if (!job || (code != PRIsetText1 && code != PRIsetText2) || !isSet(job->flags, code))
        return nullptr;
    return code == PRIsetText1 ? &job->text1 : &job->text2;
}

// True means the row and code were usable, not that the value was taken. After refusing paper 0,
// for example, the old number stays in its column but the paper flag is clear, so the setting
// reads as 0.
bool PRIsetJobRowValue(qlist* row, int code, std::int32_t value, const strxxx* text)
{
    if (!row || !knownCode(code))
        return false;
    PRIjob work;
    rawFromRow(*row, work);
    // A refused value clears its flag. A refused first text leaves the flags alone: its flags
    // are the second scale's and the duplex's, which still hold their values.
    if (!applySetting(work, code, value, text) && code != PRIsetText1)
        work.flags &= static_cast<std::uint16_t>(~flagsOf(code));
    rawToRow(*row, work);
    return true;
}

std::int32_t PRIgetJobRowValue(qlist* row, int code)
{
    if (!row)
        return 0;
    PRIjob work;
    rawFromRow(*row, work);
    return readSetting(work, code);
}

std::unique_ptr<str255> PRIgetJobRowText(qlist* row, int code)
{
    if (!row || (code != PRIsetText1 && code != PRIsetText2))
        return nullptr;
    // Only the flags cell is read before deciding, and the text returned is a copy the caller
    // owns.
    if (!isSet(static_cast<std::uint16_t>(cellLong(*row, PRIcolFlags)), code))
        return nullptr;
    auto text = std::make_unique<str255>();
    cellText(*row, code == PRIsetText1 ? PRIcolText1 : PRIcolText2, *text);
    return text;
}

int PRIreadJobRow(qlist* row, PRIjob& job, bool withPrinter)
{
    if (!row)
        return PRIerrNoMemory;
    // The printer comes first, so an error there returns before any of the job's settings or flags
    // change. The caller must have set job.printer.tag, since that chooses the printer row.
    if (withPrinter)
        if (int e = printerFromRow(*row, job))
            return e;
    PRIjob stored;
    rawFromRow(*row, stored);
    const std::uint16_t f = stored.flags;
    // The flags are replaced, not merged. A field whose flag is clear in the row keeps the job's
    // earlier value but no longer counts as set.
    job.flags = f;
    if (f & PRIsetOrientation)
        job.orientation = stored.orientation;
    if (f & PRIsetPaper)
        job.paper = stored.paper;
    if (f & PRIsetPaperLength)
        job.length = stored.length;
    if (f & PRIsetPaperWidth)
        job.width = stored.width;
    if (f & PRIsetScale1)
        job.scale1 = stored.scale1;
    if (f & PRIsetScale2)
        job.scale2 = stored.scale2;
    if (f & PRIsetDuplex)
        job.duplex = normalDuplex(stored.duplex);
    if (f & text1Flags)
        job.text1 = stored.text1;
    if (f & PRIsetText2)
        job.text2 = stored.text2;
    if (!withPrinter)
        return PRIerrNone;
    // Copies are taken only when the printer is read too; otherwise the job keeps its own count.
    if (f & PRIsetCopies)
        job.copies = stored.copies;
    // The settings must all be in the job before it is applied, and the printer is checked last,
    // so its error is the final result.
    if (int e = XPRIapplyJob(job))
        return e;
    return XPRIcheckPrinter(job.printer);
}

int PRIwriteJobRow(qlist* row, const PRIjob& job, bool withPrinter)
{
    if (!row)
        return PRIerrNoMemory;
    rawToRow(*row, job);
    // A job without a bound printer leaves the printer list of the row as it is.
    if (withPrinter && job.printer.tag != PRItagNone)
        printerToRow(*row, job);
    return PRIerrNone;
}

int PRIjobFromRow(qlist* row, std::unique_ptr<PRIjob>& out)
{
    auto job = std::make_unique<PRIjob>();
    // A fresh job has no printer to ask for, so the row's best match is requested. out is assigned
    // only on success and otherwise keeps what it had.
    job->printer.tag = PRItagBestMatch;
    if (int e = PRIreadJobRow(row, *job, true))
        return e;
    out = std::move(job);
    return PRIerrNone;
}

int PRIjobToRow(qlist* row, const PRIjob& job) { return PRIwriteJobRow(row, job, true); }

int PRIcopyJob(const PRIjob& job, std::unique_ptr<PRIjob>& out)
{
    if (XPRIentryCount() == 0)
        return PRIerrNotEntered;
    auto* copy = new (std::nothrow) PRIjob;
    if (!copy)
        return PRIerrNoMemory;
    std::unique_ptr<PRIjob> made(copy);
    // Copied field by field because the printer record owns its blocks and has to go through
    // XPRIcopyPrinter. A field added to PRIjob must be added here too, or copies silently get its
    // default.
    made->flags = job.flags;
    made->orientation = job.orientation;
    made->paper = job.paper;
    made->length = job.length;
    made->width = job.width;
    made->scale1 = job.scale1;
    made->scale2 = job.scale2;
    made->copies = job.copies;
    XPRIcopyPrinter(job.printer, made->printer);
    made->duplex = job.duplex;
    made->text1 = job.text1;
    made->text2 = job.text2;
    out = std::move(made);
    return PRIerrNone;
}

int PRIfreeJob(std::unique_ptr<PRIjob> job)
{
    // The printer's own blocks are released before the record that points to them. The job is
    // freed even when the print system is not entered; the result only reports that.
    if (job)
        XPRIfreePrinter(job->printer);
    job.reset();
    return XPRIentryCount() == 0 ? PRIerrNotEntered : PRIerrNone;
}

// Moving leaves globalJob null, so the next ensureGlobalJob would build a new one from the
// defaults.
std::unique_ptr<PRIjob> PRItakeGlobalJob() { return std::move(globalJob); }

// The global job is made before PRIcopyJob tests the entry count, so it can exist afterwards even
// when this returns PRIerrNotEntered.
int PRIgetJobCopy(std::unique_ptr<PRIjob>& out) { return PRIcopyJob(ensureGlobalJob(), out); }

// The copy is applied and checked before it takes over, so any error leaves the old global job in
// force and the caller's job unchanged. A null job changes nothing and counts as success.
int PRIsetGlobalJob(const PRIjob* job)
{
    if (!job)
        return PRIerrNone;
    std::unique_ptr<PRIjob> copy;
    if (int e = PRIcopyJob(*job, copy))
        return e;
    if (int e = XPRIapplyJob(*copy))
        return e;
    if (int e = XPRIcheckPrinter(copy->printer))
        return e;
    globalJob = std::move(copy);  // the old job goes only now
    return PRIerrNone;
}

// Sets only these fields; job, window, texts and flags keep their values. The sizes agree with
// each other: 66 lines of 4233 micrometres make 279378, about 11 inches, and 80 characters of 2540
// make 203200, 8 inches.
void PRIsettingsDefaults(PRIsettings& s)
{
    s.destination = PRIdestDefault;
    s.windowRect = PRIrect{};
    s.charWidth = 2540;   // a tenth of an inch
    s.lineHeight = 4233;  // a sixth of an inch
    s.pageLength = 66;
    s.pageWidth = 80;
    PRIOUTportDefaults(s.port);
    s.portTimeout = 0;
}

void PRIOUTportDefaults(PRIportSettings& port)
{
    // The full reset comes first, since it would wipe the three values set after it; every other
    // field and both texts end up zero or empty.
    port = PRIportSettings{};
    port.value2 = PRIportDefaultRate;
    port.field2 = PRIhandshakeHardware;
    port.field3 = 1;  // eight data bits
}

qlist* PRInewJobRow()
{
    // Column numbers count from 1 and the array from 0, hence c - 1 below. The extra element holds
    // the fftEmpty entry that ends the list, at index PRIcolText2.
    LSTcolumnDesc columns[PRIcolText2 + 1] = {};
    columns[0] = {fftList, 0, 0, 0};
    for (int c = PRIcolFlags; c <= PRIcolDuplex; ++c)
        columns[c - 1] = {fftInteger, 0, 0, 0};
    columns[PRIcolText1 - 1] = {fftChar, 0, 255, 0};
    columns[PRIcolText2 - 1] = {fftChar, 0, 255, 0};
    columns[PRIcolText2] = {fftEmpty, 0, 0, 0};
    qlist* row = qlist::newFromDef(columns);
    if (!row)
        ERRoutOfMemory("PRIJOB", __LINE__);
    row->setIsRow(true);
    // The caller owns the row and must delete it or pass it on, as PRIwriteStoredSetting does
    // through a unique_ptr.
    return row;
}

bool PRIreadStoredSetting(const fldval& stored, int code, fldval& out)
{
    if (!knownCode(code))
        return false;
    PRIjob work;
    // With no flags set, a value that holds no list or an empty one reads as all settings clear: 0
    // for numbers and an empty text.
    work.flags = 0;
    // The cast is needed only to call getList; the row is read and not changed.
    auto& held = const_cast<fldval&>(stored);
    if (qlist* row = held.type() == fftList ? held.getList(false, true, false) : nullptr; row && row->rowCount() >= 1)
        rawFromRow(*row, work);
    if (code == PRIsetText1 || code == PRIsetText2) {
        if (isSet(work.flags, code))
            out.setChar(code == PRIsetText1 ? work.text1 : work.text2, 0);
        else
            out.setEmptyChar(0);
    } else if (code == PRIsetPaperLength || code == PRIsetPaperWidth) {
        double m = 0;
        // An unset length reaches the conversion as 0 micrometres.
        PRImicronsToMeasure(readSetting(work, code), m);
        out.setNum(m, 4);
    } else {
        out.setLong(readSetting(work, code));
    }
    return true;
}

bool PRIwriteStoredSetting(fldval& stored, int code, fldval& value)
{
    if (!knownCode(code))
        return false;
    qlist* row = stored.type() == fftList ? stored.getList(false, true, false) : nullptr;
    if (!row || row->rowCount() < 1) {
        // Settings stored for the first time: the printer of the global job (or the best match),
        // and no setting yet but this one.
        std::unique_ptr<PRIjob> from;
        if (PRIgetJobCopy(from) != 0) {
            from = std::make_unique<PRIjob>();
            from->printer.tag = PRItagBestMatch;
        }
        // Only the printer is wanted from the global job. Clearing the flags makes its other
        // settings count as unset, though their numbers are still written to the row.
        from->flags = 0;
        std::unique_ptr<qlist> made(PRInewJobRow());
        if (PRIwriteJobRow(made.get(), *from, true) != 0)
            return false;
        stored.setList(made.release(), true, true);
        // The row is fetched again from the value that now owns it, because the edit below is made
        // in place and not stored back.
        row = stored.getList(false, true, false);
        if (!row)
            return false;
    } else if (!hasJobRowShape(*row)) {
        // Made again with the page setup row's columns, keeping the settings and printers it held.
        std::unique_ptr<qlist> made(PRInewJobRow());
        PRIjob held;
        rawFromRow(*row, held);
        rawToRow(*made, held);
        // The list is already a copy, so it can be given to the new row before the old one is
        // replaced.
        if (qlist* printers = printerList(*row)) {
            fldvalbuf cell;
            cell.setList(printers, true, false);
            made->putColVal(1, PRIcolPrinters, cell);
        }
        stored.setList(made.release(), true, true);
        row = stored.getList(false, true, false);
        if (!row)
            return false;
    }
    std::int32_t n = 0;
    str255 text;
    if (code == PRIsetText1 || code == PRIsetText2) {
        value.getChar(text);
    } else if (code == PRIsetPaperLength || code == PRIsetPaperWidth) {
        const double m = value.getNum();
        PRImeasureToMicrons(&m, n);
    } else {
        n = value.getLong();
    }
    PRIjob work;
    rawFromRow(*row, work);
    // A refusal returns before the row is written, so the settings stay as they were and, unlike
    // in PRIsetJobRowValue, no flag is cleared. A row made or rebuilt above remains in the stored
    // value.
    if (!applySetting(work, code, n, &text))
        return false;
    rawToRow(*row, work);
    return true;
}
