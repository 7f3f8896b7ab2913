// print/printers: the printer record over the machine's printers, their capabilities, device
// contexts and saved settings.
#include "print/printers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "core/file.h"
#include "library/qspec.h"
#include "os/dc.h"
#include "os/font.h"
#include "os/pdfpages.h"
#include "os/printers.h"
#include "platform/filedialog.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "print/prinums.h"
#include "print/priobj.h"
#include "print/units.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// The driver name a record keeps for a print queue.
constexpr const char* driverName = "cups";
// The printer block of saved settings: name, printer line, paper source reference, copies, a
// part not used and the settings handle, 548 bytes in all.
constexpr std::int32_t blockNameSize = 256, blockLineSize = 256, blockSize = 548;
// The two 256-byte texts and a 4-byte paper source reference come first, so the copies start at
// 256 + 256 + 4 = 516, counted from the start of the block.
constexpr std::int32_t blockCopiesAt = 516;
// The tag stands before the block, so in saved bytes the block starts at 4 and the driver settings
// at 4 + 548 = 552.
constexpr std::int32_t tagSize = 4;
// Paper sizes in the papers list are tenths of millimetres.
constexpr std::int32_t micronsPerTenth = 100;

// Printer details by queue name. A null entry records that the scheduler could not describe that
// queue, so a failure is remembered just like an answer.
std::map<std::string, std::unique_ptr<os::PrinterInfo>>& known()
{
    static std::map<std::string, std::unique_ptr<os::PrinterInfo>> m;
    return m;
}

// The scheduler's default printer, asked once until the printers are forgotten.
struct defaultPrinter {
    std::string name;
    bool asked = false;
};
defaultPrinter& defaultOne()
{
    static defaultPrinter d;
    return d;
}

// Answers null for an empty name or a queue that cannot be described. The cache owns the result:
// the pointer holds only until PRIforgetPrinters clears the map.
const os::PrinterInfo* details(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto& m = known();
    if (auto it = m.find(name); it != m.end())
        return it->second.get();
    auto info = std::make_unique<os::PrinterInfo>();
    std::string why;
    if (!os::printerDetails(name, *info, why))
        info.reset();
    return (m[name] = std::move(info)).get();
}

// The paper number of a size: the table's number that has it, else the custom number.
std::uint16_t paperNumberOf(std::int32_t width, std::int32_t length)
{
    // The lowest matching number wins: 215900 x 279400 gives 1, though 2 and 18 have the same
    // size. Sides are not swapped, so 279400 x 431800 is 3 and 431800 x 279400 is 4.
    for (int n = 1; n <= 255; ++n) {
        std::int32_t w = 0, l = 0;
        // Numbers without a table entry answer false with a 0 x 0 size; testing the answer keeps a
        // tiny size from matching them. The tolerance is 1 mm on each side.
        if (PRIpaperSize(n, w, l) && std::abs(w - width) <= 1000 && std::abs(l - length) <= 1000)
            return std::uint16_t(n);
    }
    return PRIpaperCustom;
}

// The settings a printer starts with: its default paper, one copy, its orientation.
XPRIdriverSettings defaultsOf(const os::PrinterInfo* p)
{
    XPRIdriverSettings s;
    std::int32_t w = 0, l = 0;
    // A negative defaultPaper means the printer names no default. That case, like having no
    // printer at all, falls back to the locale's paper.
    if (p && p->defaultPaper >= 0) {
        const os::PrinterPaper& paper = p->papers[std::size_t(p->defaultPaper)];
        w = paper.width, l = paper.length;
        s.paper = paperNumberOf(w, l);
    } else {
        s.paper = std::uint16_t(XPRIdefaultPaper());
        PRIpaperSize(s.paper, w, l);
    }
    // Printer and table sizes are micrometres, the settings block holds tenths of millimetres:
    // 215900 becomes 2159.
    s.width = w / micronsPerTenth;
    s.length = l / micronsPerTenth;
    if (p && p->landscapeDefault)
        s.orientation = 2;
    return s;
}

// Replaces the whole description, so nothing of an earlier binding survives. The queue may be
// empty when there is no default printer; the record still counts as bound, and PRIvalidatePrinter
// allows for that.
void bindTo(XPRIprinterRecord& r, const std::string& queue, const XPRIdriverSettings& s)
{
    auto d = std::make_unique<XPRIprinterDesc>();
    d->device = queue;
    d->driver = driverName;
    d->settings = XPRIencodeSettings(s);
    r.description = std::move(d);
    r.tag = PRItagBound;
    r.value1 = r.value2 = PRIdefaultResolution;
}

// A null record stands for the current job's printer. Without a job the answer is a shared record
// with no description, so callers must test the description before using it.
const XPRIprinterRecord& recordOr(const XPRIprinterRecord* r)
{
    if (r)
        return *r;
    static XPRIprinterRecord none;
    PRIjob* job = PRIcurrentJob();
    return job ? job->printer : none;
}

// The queue a record prints on: its printer, or the default printer where its own is not
// installed here.
std::string queueOf(const XPRIprinterRecord* r)
{
    const XPRIprinterRecord& rec = recordOr(r);
    const std::string named = rec.description ? rec.description->device : std::string();
    return !named.empty() && details(named) ? named : PRIdefaultPrinterName();
}

// Writes at most room - 1 bytes and no terminator. The caller must have sized and zero-filled the
// buffer, which leaves a zero after the text.
void putText(std::vector<unsigned char>& out, std::size_t at, const std::string& text, std::size_t room)
{
    std::memcpy(out.data() + at, text.data(), std::min(text.size(), room - 1));
}

// Stops at the first zero or at the end of the field, so a field filled to its last byte is not
// read beyond its room.
std::string textAt(const unsigned char* p, std::size_t room)
{
    std::size_t n = 0;
    while (n < room && p[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Gives a list the columns of a built-in definition (its rows go).
void defineList(qlist& list, const LSTcolumnDesc* columns)
{
    // The definition becomes a temporary list that is copied over the given one; if it cannot be
    // made, the given list keeps its columns and rows.
    std::unique_ptr<qlist> made(qlist::newFromDef(columns));
    if (made)
        list.copyFrom(*made);
}

// A borrowed pointer: the context belongs to the store in PRIresolutionDc, so clearing this must
// not delete it.
os::Dc*& jobIC()
{
    static os::Dc* ic = nullptr;
    return ic;
}
int& useCount()
{
    static int n = 0;
    return n;
}

}  // namespace

// ---- records ---------------------------------------------------------------------------------

int PRIselectDefaultPrinter(XPRIprinterRecord& r)
{
    // The printer the record named, when it is still there; else the scheduler's default.
    std::string queue = r.description ? r.description->device : std::string();
    // Freeing drops the description, which is why the queue name was copied out first.
    PRIfreePrinter(r);
    if (!details(queue))
        queue = PRIdefaultPrinterName();
    // With no default printer either, details answers null and the record is bound to an empty
    // queue with the locale's paper. The settings always start afresh here; the old ones are not
    // carried over.
    bindTo(r, queue, defaultsOf(details(queue)));
    return PRIerrNone;
}

// Stricter than XPRIcheckPrinter, which is content with readable settings: here the named printer
// must also be known. A record with an empty device stays valid only while there is no default
// printer; once one appears, the record is bound again.
int PRIvalidatePrinter(XPRIprinterRecord& r)
{
    XPRIdriverSettings s;
    if (r.tag == PRItagBound && r.description && XPRIdecodeSettings(r.description->settings, s) &&
        (r.description->device.empty() ? PRIdefaultPrinterName().empty() : details(r.description->device) != nullptr))
        return PRIerrNone;
    return PRIselectDefaultPrinter(r);
}

int PRIsetPrinterByName(XPRIprinterRecord& r, const std::string& line, bool reset)
{
    // Takes a bare name or a list row's "name,port": "Office,port1" gives "Office", and without a
    // comma the whole line is the name.
    const std::string name = line.substr(0, line.find(','));
    if (name.empty())
        return PRIerrNoPrinter;
    const os::PrinterInfo* p = details(name);
    if (!p)
        return PRIerrCannotOpenPrinter;
    XPRIdriverSettings s = defaultsOf(p);
    XPRIdriverSettings old;
    // Without reset, the old settings are laid over the new printer's defaults; unreadable old
    // settings leave just the defaults.
    if (!reset && r.description && XPRIdecodeSettings(r.description->settings, old)) {
        // What the new printer can print of the old settings carries over.
        s.orientation = old.orientation;
        // At least one copy and at most what the printer takes: with a maximum of 9, 0 becomes 1
        // and 20 becomes 9.
        s.copies = std::int16_t(std::min<std::int32_t>(std::max<std::int16_t>(old.copies, 1), p->maxCopies));
        s.scale = old.scale;
        s.duplex = p->duplex ? old.duplex : 1;
        // Number, width and length move together or not at all; if the new printer lacks that
        // size, its own default paper stays.
        if (os::printerPaperOfSize(*p, old.width * micronsPerTenth, old.length * micronsPerTenth) >= 0)
            s.paper = old.paper, s.width = old.width, s.length = old.length;
    }
    // The record is first changed here, so the error returns above leave it as it was.
    bindTo(r, name, s);
    return PRIerrNone;
}

int PRIcopyPrinter(const XPRIprinterRecord& from, XPRIprinterRecord& to)
{
    // Both conditions are tested before the copy, so a failure leaves the target untouched. The
    // copy gets its own description, and later changes to one record do not reach the other.
    if (from.tag != PRItagBound || !from.description)
        return PRIerrNoPrinter;
    XPRIcopyPrinter(from, to);
    return PRIerrNone;
}

void PRIfreePrinter(XPRIprinterRecord& r) { XPRIfreePrinter(r); }

// Describes the printer that would really print: for a record whose own printer is not installed,
// the default printer's parts come back. False means no printer or an empty part, and the text is
// then empty.
bool PRIgetPrinterPart(const XPRIprinterRecord* record, std::string& out, int part)
{
    const os::PrinterInfo* p = details(queueOf(record));
    out.clear();
    if (!p)
        return false;
    switch (part) {
    case PRIpartName: out = p->name; break;
    case PRIpartPort: out = p->deviceUri; break;
    case PRIpartDriver: out = driverName; break;
    default: out = p->name + "," + driverName + "," + p->deviceUri; break;
    }
    return !out.empty();
}

// The null record makes these the parts of the current job's printer, or of the default printer
// when there is no job.
void PRIgetPrinterNames(std::string& driver, std::string& port, std::string& name)
{
    PRIgetPrinterPart(nullptr, driver, PRIpartDriver);
    PRIgetPrinterPart(nullptr, port, PRIpartPort);
    PRIgetPrinterPart(nullptr, name, PRIpartName);
}

// ---- what the printer can do -----------------------------------------------------------------

const os::PrinterInfo* PRIprinterInfo(const XPRIprinterRecord* record) { return details(queueOf(record)); }

// Ends the life of each pointer that details or PRIprinterInfo has handed out. PRIlistPrinters
// calls this too, so fetch such a pointer again after either call.
void PRIforgetPrinters()
{
    known().clear();
    defaultOne() = defaultPrinter();
}

std::string PRIdefaultPrinterName()
{
    defaultPrinter& d = defaultOne();
    // The flag is kept apart from the name so that an empty answer, no default printer, is also
    // asked for only once.
    if (!d.asked) {
        d.name = os::printerDefault();
        d.asked = true;
    }
    return d.name;
}

// Never below 1, so a caller can use the answer as an upper limit without a test of its own.
std::int32_t PRImaxCopies(const XPRIprinterRecord* record)
{
    const os::PrinterInfo* p = PRIprinterInfo(record);
    return p ? std::max<std::int32_t>(1, p->maxCopies) : 1;
}

// Orientation, paper and scale are reported even without a printer; copies, source and duplex only
// when the printer offers them.
std::uint32_t PRIdeviceFields(const XPRIprinterRecord* record)
{
    const os::PrinterInfo* p = PRIprinterInfo(record);
    std::uint32_t f = PRIfieldOrientation | PRIfieldPaper | PRIfieldPaperLength | PRIfieldPaperWidth | PRIfieldScale;
    if (!p)
        return f;
    if (p->maxCopies > 1)
        f |= PRIfieldCopies;
    if (!p->sources.empty())
        f |= PRIfieldSource;
    if (p->duplex)
        f |= PRIfieldDuplex;
    return f;
}

void PRIlistPaperSources(const XPRIprinterRecord* record, qlist& list)
{
    // The fftEmpty entry ends the definition, which is passed without a count. The columns are set
    // before the printer is looked up, so without a printer the list is empty but has its columns.
    LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftInteger, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    defineList(list, columns);
    const os::PrinterInfo* p = PRIprinterInfo(record);
    if (!p)
        return;
    // Source numbers start at 1: sources[0] is listed as 1.
    for (std::size_t i = 0; i < p->sources.size(); ++i) {
        std::int32_t row = 0;
        if (list.addRow(&row) != 0)
            return;
        fldvalbuf name, number;
        name.setChar(str255(p->sources[i].c_str(), STRtagOs), 0);
        number.setLong(std::int32_t(i + 1));
        list.putColVal(row, 1, name);
        list.putColVal(row, 2, number);
    }
}

void PRIlistPapers(const XPRIprinterRecord* record, qlist& list)
{
    LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0}, {fftChar, 0, 64, 0}, {fftInteger, 0, 0, 0},
                               {fftInteger, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    defineList(list, columns);
    const os::PrinterInfo* p = PRIprinterInfo(record);
    if (!p)
        return;
    for (const os::PrinterPaper& paper : p->papers) {
        std::int32_t row = 0;
        if (list.addRow(&row) != 0)
            return;
        fldvalbuf number, name, width, height;
        // Several rows can carry the same number: papers within 1 mm of each other share one, and
        // all sizes outside the table get PRIpaperCustom.
        number.setLong(paperNumberOf(paper.width, paper.length));
        // Cut to the 64 that the name column was defined with.
        name.setChar(str255(paper.displayName.substr(0, 64).c_str(), STRtagOs), 0);
        width.setLong(paper.width / micronsPerTenth);
        height.setLong(paper.length / micronsPerTenth);
        list.putColVal(row, 1, number);
        list.putColVal(row, 2, name);
        list.putColVal(row, 3, width);
        list.putColVal(row, 4, height);
    }
}

// Replaces a wanted size by the exact size of the printer's matching paper. The paper number is
// left alone, and on false the settings are unchanged.
bool PRIfindCustomPaper(const XPRIprinterRecord* record, XPRIdriverSettings& s)
{
    const os::PrinterInfo* p = PRIprinterInfo(record);
    if (!p)
        return false;
    const int i = os::printerPaperOfSize(*p, s.width * micronsPerTenth, s.length * micronsPerTenth);
    if (i < 0)
        return false;
    s.width = p->papers[std::size_t(i)].width / micronsPerTenth;
    s.length = p->papers[std::size_t(i)].length / micronsPerTenth;
    return true;
}

// The two ways to fail differ: a number outside 1 to 255 gives Letter's size, while one inside the
// range but beyond the table, such as 100, gives 0 x 0. Callers that ignore the answer rely on
// what was written.
bool PRIpaperSize(int paper, std::int32_t& width, std::int32_t& length)
{
    if (paper < 1 || paper > 255) {
        XPRIpaperSize(1, width, length);
        return false;
    }
    return XPRIpaperSize(paper, width, length);
}

std::string PRIpaperKeyword(const PRIjob& job)
{
    const os::PrinterInfo* p = PRIprinterInfo(&job.printer);
    if (!p)
        return {};
    // The job's own size goes first; the number is looked up only when a side is missing, after
    // masking off the bits that are not part of it.
    std::int32_t w = job.width, l = job.length;
    if (w <= 0 || l <= 0)
        PRIpaperSize(job.paper & PRIpaperNumberMask, w, l);
    const int i = os::printerPaperOfSize(*p, w, l);
    return i >= 0 ? p->papers[std::size_t(i)].name : std::string();
}

int PRIprinterProperties(XPRIprinterRecord* record, PRIjob* job, std::int16_t& copies, bool& copiesSupported,
                         bool prompt)
{
    // Without prompt nothing is touched, not even copies or copiesSupported.
    if (!prompt)
        return PRIerrNone;
    // One of the two pointers must be given: a null record takes the job's printer.
    XPRIprinterRecord& r = record ? *record : job->printer;
    XPRIdriverSettings s;
    if (!r.description || !XPRIdecodeSettings(r.description->settings, s))
        return PRIerrNoPrinter;
    const std::int32_t most = PRImaxCopies(&r);
    copiesSupported = most > 1;
    // The count goes in and out: asking for 12 where the printer takes 9 gives 9, while 0 or less
    // keeps the count in the settings. The caller gets back what was stored.
    if (copies > 0)
        s.copies = std::int16_t(std::min<std::int32_t>(copies, most));
    // Must precede the job's update below, which reads the settings block of the job's own
    // printer.
    r.description->settings = XPRIencodeSettings(s);
    copies = s.copies;
    if (job)
        PRIsyncJobFromDevice(*job);
    return PRIerrNone;
}

// ---- device contexts -------------------------------------------------------------------------

PRIprinterDC::~PRIprinterDC()
{
    pages.reset();  // an unfinished PDF removes itself
    // Only a temporary spool file is removed; a file the caller named stays.
    if (spooled && !file.empty())
        unlink(file.c_str());
}

void PRIprinterResolution(const XPRIprinterRecord* record, std::int32_t& x, std::int32_t& y)
{
    const os::PrinterInfo* p = PRIprinterInfo(record);
    x = p && p->dpiX > 0 ? p->dpiX : PRIdefaultResolution;
    y = p && p->dpiY > 0 ? p->dpiY : PRIdefaultResolution;
}

// One memory context per resolution, made on first use. The map is never deleted, so contexts live
// until the program ends and callers must not free them. Callers with equal resolutions share a
// context, so whoever selects an object into it has to put the former one back.
os::Dc* PRIresolutionDc(std::int32_t x, std::int32_t y)
{
    static std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<os::Dc>>* contexts =
        new std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<os::Dc>>;
    std::unique_ptr<os::Dc>& dc = (*contexts)[{x, y}];
    // A context that could not be made leaves a null entry, so the next call tries again.
    if (!dc) {
        dc = os::Dc::memory();
        if (dc)
            dc->setDpi(x, y);
    }
    return dc.get();
}

os::Dc* PRIcreatePrinterIC(const XPRIprinterRecord* record)
{
    std::int32_t x = 0, y = 0;
    PRIprinterResolution(record, x, y);
    return PRIresolutionDc(x, y);
}

std::unique_ptr<PRIprinterDC> PRIcreatePrinterDC(const XPRIprinterRecord* record, std::int32_t copies,
                                                 const std::string& outputFile, int& error)
{
    error = PRIerrNone;
    auto dc = std::make_unique<PRIprinterDC>();
    dc->queue = queueOf(record);
    // No output file means spooling, which needs a real printer. Writing to a named file works
    // without one, at the default resolution.
    if (outputFile.empty()) {
        if (dc->queue.empty() || !PRIprinterInfo(record)) {
            error = PRIerrCannotOpenPrinter;
            return nullptr;
        }
        std::error_code ec;
        std::string folder = std::filesystem::temp_directory_path(ec).string();
        // An unavailable temporary folder gives an empty path and /tmp is used. mkstemp replaces
        // the X's in the string itself, so the name is final only after that call.
        std::string name = (folder.empty() ? std::string("/tmp") : folder) + "/zarvo-print-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            error = PRIerrNoDeviceContext;
            return nullptr;
        }
        // Only the created name is needed; the pages are written through the path.
        close(fd);
        // Set before the steps that can still fail: on an early return the destructor sees them
        // and removes the temporary file.
        dc->file = name;
        dc->spooled = true;
    } else {
        dc->file = outputFile;
    }
    std::int32_t x = 0, y = 0;
    PRIprinterResolution(record, x, y);
    std::string why;
    dc->pages = os::PdfPages::create(dc->file, x, y, why);
    dc->measure = PRIcreatePrinterIC(record);
    if (!dc->pages || !dc->measure) {
        error = PRIerrNoDeviceContext;
        return nullptr;
    }
    XPRIdriverSettings s;
    // Copies in the record's settings apply only when the argument is 0 or less. A duplex value of
    // 1 is one-sided; anything above it asks for both sides.
    const XPRIprinterRecord& r = recordOr(record);
    if (r.description && XPRIdecodeSettings(r.description->settings, s))
        dc->copies = s.copies, dc->duplex = s.duplex > 1;
    if (copies > 0)
        dc->copies = copies;
    return dc;
}

// On failure out is null and the error number tells why; the paper keyword is set only on a
// context that was opened.
int PRIopenJobDC(std::unique_ptr<PRIprinterDC>& out, PRIjob& job, const std::string& outputFile)
{
    job.printer.value1 = job.printer.value2 = PRIdefaultResolution;
    int error = PRIerrNone;
    out = PRIcreatePrinterDC(&job.printer, job.copies, outputFile, error);
    if (out)
        out->paper = PRIpaperKeyword(job);
    return error;
}

// Takes the context over. It is destroyed on return, whatever the result, and a spool file goes
// with it, so submission has to happen inside this call.
int PRIcloseJobDC(std::unique_ptr<PRIprinterDC> dc, std::string& why)
{
    if (!dc || !dc->pages)
        return PRIerrNoDeviceContext;
    // The document must be finished before it is submitted, as the scheduler is handed the file by
    // name.
    if (!dc->pages->finish(why))
        return PRIerrNoDeviceContext;
    if (!dc->spooled)
        return PRIerrNone;
    os::PrintJobOptions o;
    o.title = dc->title;
    o.copies = dc->copies;
    o.paper = dc->paper;
    o.source = dc->source;
    o.duplex = dc->duplex;
    return os::printerSubmit(dc->queue, dc->file, o, why) > 0 ? PRIerrNone : PRIerrCannotOpenPrinter;
}

// ---- the job and its settings ----------------------------------------------------------------

void PRIsyncJobFromDevice(PRIjob& job)
{
    // An unbound record is bound first, so the job normally takes the default printer's settings.
    // The fallback below serves a bound record whose settings cannot be read.
    if (job.printer.tag != PRItagBound)
        PRIselectDefaultPrinter(job.printer);
    XPRIdriverSettings s;
    if (!job.printer.description || !XPRIdecodeSettings(job.printer.description->settings, s)) {
        // No settings: the job keeps what it has set and takes the plain values for the rest.
        if (!(job.flags & PRIsetOrientation))
            job.orientation = 1;
        if (!(job.flags & PRIsetPaper))
            job.paper = 1;
        if (!(job.flags & PRIsetScale1))
            job.scale1 = job.scale2 = 100;
        if (!(job.flags & PRIsetCopies))
            job.copies = 1;
        // From here on the job counts as having its settings, so a later PRIsyncDeviceFromJob
        // writes them all to the printer.
        job.flags = 0x7f;
        return;
    }
    // The settings know only 1 and 2, so a job orientation of 4 that was stored as 2 comes back as
    // 2.
    job.orientation = s.orientation == 2 ? 2 : 1;
    job.paper = s.paper;
    if (s.width <= 0 || s.length <= 0) {
        PRIpaperSize(s.paper & PRIpaperNumberMask, job.width, job.length);
    } else {
        // Back to micrometres. Anything finer than a tenth of a millimetre is lost on the way:
        // 98425 is stored as 984 and returns as 98400.
        job.width = s.width * micronsPerTenth;
        job.length = s.length * micronsPerTenth;
    }
    // The settings hold a single scale, so both directions get the same value, with 100 in place
    // of 0 or less.
    job.scale1 = job.scale2 = s.scale > 0 ? s.scale : 100;
    job.copies = std::uint16_t(s.copies > 0 ? s.copies : 1);
    job.duplex = std::uint16_t(s.duplex);
    job.flags = 0x7f;
}

int PRIsyncDeviceFromJob(PRIjob& job)
{
    // A record that names a printer not installed here keeps its name (a page setup made
    // elsewhere stays whole); the default printer prints in its place.
    XPRIdriverSettings probe;
    if (job.printer.tag != PRItagBound || !job.printer.description ||
        !XPRIdecodeSettings(job.printer.description->settings, probe))
        PRIselectDefaultPrinter(job.printer);
    XPRIdriverSettings s;
    // Starts from the stored settings, so whatever the job has not flagged keeps its value. The
    // check above ensures that there is a description to read.
    XPRIdecodeSettings(job.printer.description->settings, s);
    if (job.flags & PRIsetOrientation)
        s.orientation = job.orientation == 2 || job.orientation == 4 ? 2 : 1;
    if (job.flags & PRIsetPaper) {
        std::int32_t w = job.width, l = job.length;
        if (w <= 0 || l <= 0)
            PRIpaperSize(job.paper & PRIpaperNumberMask, w, l);
        // A job whose number is 0 after masking is stored as a custom paper, described by its size
        // alone.
        s.paper = (job.paper & PRIpaperNumberMask) ? std::uint16_t(job.paper & PRIpaperNumberMask) : PRIpaperCustom;
        s.width = w / micronsPerTenth;
        s.length = l / micronsPerTenth;
    }
    if (job.flags & PRIsetScale1)
        s.scale = job.scale1;
    // Held between 1 and 9999: 0 becomes 1 and 12000 becomes 9999.
    if (job.flags & PRIsetCopies)
        s.copies = std::int16_t(std::min<std::int32_t>(std::max<std::int32_t>(job.copies, 1), 9999));
    s.duplex = std::int16_t(job.duplex);
    job.printer.description->settings = XPRIencodeSettings(s);
    // Reading back makes the job show what was really stored, including the rounded size and the
    // single scale.
    PRIsyncJobFromDevice(job);
    return PRIerrNone;
}

int PRIpageRects(const PRIjob* given, PRIrect& paper, PRIrect& printable)
{
    const PRIjob* job = given ? given : PRIcurrentJob();
    if (!job)
        return PRIerrNoPrinter;
    // A null argument means the current job. All sizes here are micrometres.
    std::int32_t w = job->width, l = job->length;
    if (w <= 0 || l <= 0)
        PRIpaperSize(job->paper & PRIpaperNumberMask, w, l);
    const std::int32_t zoomX = job->scale1 > 0 ? job->scale1 : 100, zoomY = job->scale2 > 0 ? job->scale2 : zoomX;
    // The page is measured in unscaled units: at 200 percent a width of 210000 becomes 105000, at
    // 50 percent 420000. The product is formed in 64 bits because widths above 21474836 would
    // overflow 32 bits when multiplied by 100.
    w = std::int32_t(std::int64_t(w) * 100 / zoomX);
    l = std::int32_t(std::int64_t(l) * 100 / zoomY);
    const bool landscape = job->orientation == 2 || job->orientation == 4;
    if (landscape)
        std::swap(w, l);
    // Right and bottom are inclusive, hence the minus 1: a width of 210000 runs from 0 to 209999.
    paper = PRIrect{0, 0, w - 1, l - 1};
    printable = paper;
    // The printer's unprintable margins of the paper, turned with the page.
    const os::PrinterInfo* p = PRIprinterInfo(&job->printer);
    if (!p)
        return PRIerrNone;
    // The landscape swap is undone for the lookup, which wants the sides in the paper's own order.
    int i = os::printerPaperOfSize(*p, landscape ? l : w, landscape ? w : l);
    if (i < 0)
        return PRIerrNone;
    const os::PrinterPaper& pp = p->papers[std::size_t(i)];
    std::int32_t left = pp.left, top = pp.top, right = pp.right, bottom = pp.bottom;
    // The page is turned so that the paper's bottom edge is at its left. Margins of left 3000, top
    // 5000, right 4000 and bottom 12000 become left 12000, top 3000, right 5000 and bottom 4000.
    if (landscape)
        left = pp.bottom, top = pp.left, right = pp.top, bottom = pp.right;
    // Margins that would leave no area are ignored and the whole paper stays printable. With 4000
    // on both sides of 210000, the printable area runs from 4000 to 205999.
    if (left + right < w && top + bottom < l)
        printable = PRIrect{left, top, w - 1 - right, l - 1 - bottom};
    return PRIerrNone;
}

// Answers micrometres: the larger of the screen and the printer width, so that room made for the
// text is enough on both. Without a job context the screen width alone counts.
std::int32_t PRItextWidth(priobj* object, const char* text, std::int32_t length, const qfnt* font)
{
    if (length <= 0 || !font)
        return 0;
    // In character mode the font plays no part. The fallback of 2540 is a tenth of an inch, so 10
    // characters take 25400, one inch.
    if (object && (object->settings.flags1 & PRIflagCharacters))
        return length * (object->settings.charWidth > 0 ? object->settings.charWidth : 2540);
    // The length is capped before it is narrowed to 16 bits; otherwise 65536 would turn into 0.
    const std::int32_t screen =
        PRIscreenPixelsToMicrons(GDItextWidth(text, std::uint16_t(std::min<std::int32_t>(length, 65535)), font), false);
    os::Dc* ic = PRIjobIC();
    if (!ic)
        return screen;
    const os::Handle f = GDIcreateDcFont(font, font->style, ic);
    const os::Handle before = f ? ic->selectObject(f) : 0;
    const std::u32string t = os::textFrom1252(std::string_view(text, std::size_t(length)));
    const std::int32_t printer = PRIdevicePixelsToMicrons(ic, ic->textExtent(t).cx, false);
    if (f) {
        // The context is shared, so its former font goes back, and it does so before the handle is
        // released.
        ic->selectObject(before);
        GDIdeleteObject(f);  // the cached font: released, not destroyed
    }
    return std::max(screen, printer);
}

std::int32_t PRItextHeight(priobj* object, const qfnt* font)
{
    if (!font)
        return 0;
    // The fallback is a sixth of an inch: 25400 / 6 = 4233.
    if (object && (object->settings.flags1 & PRIflagCharacters))
        return object->settings.lineHeight > 0 ? object->settings.lineHeight : 4233;
    return PRIscreenPixelsToMicrons(GDIfontHeight(font), true);
}

std::uint32_t PRIsettingsTag(const PRIjob* job)
{
    const PRIjob* j = job ? job : PRIcurrentJob();
    return j ? j->printer.tag : PRItagNone;
}

std::int32_t PRIsettingsSize(const PRIjob* job)
{
    const PRIjob* j = job ? job : PRIcurrentJob();
    if (!j || !j->printer.description)
        return 0;
    // The size PRIsaveSettings produces: 18 bytes of encoded settings + 548 + 4 = 570.
    return std::int32_t(j->printer.description->settings.size()) + blockSize + tagSize;
}

int PRIsaveSettings(const PRIjob* job, std::vector<unsigned char>& out)
{
    const PRIjob* j = job ? job : PRIcurrentJob();
    if (!j || j->printer.tag != PRItagBound || !j->printer.description)
        return PRIerrBadSettings;
    const XPRIprinterDesc& d = *j->printer.description;
    // The zero fill supplies the terminators for both texts and the value of the parts not written
    // below.
    out.assign(std::size_t(tagSize + blockSize), 0);
    // The tag is stored low byte first, unlike the driver settings at the end, which are
    // big-endian.
    for (int i = 0; i < tagSize; ++i)
        out[std::size_t(i)] = static_cast<unsigned char>(j->printer.tag >> (8 * i));
    putText(out, tagSize, d.device, blockNameSize);
    putText(out, tagSize + blockNameSize, d.device + "," + d.driver, blockLineSize);
    XPRIdriverSettings s;
    XPRIdecodeSettings(d.settings, s);
    // Low byte first: 300 is stored as 0x2c, 0x01. PRIloadSettings does not read this field; it
    // takes the copies from the driver settings.
    out[std::size_t(tagSize + blockCopiesAt)] = static_cast<unsigned char>(s.copies);
    out[std::size_t(tagSize + blockCopiesAt + 1)] = static_cast<unsigned char>(s.copies >> 8);
    out.insert(out.end(), d.settings.begin(), d.settings.end());
    return PRIerrNone;
}

int PRIloadSettings(PRIjob* job, const unsigned char* data, std::int32_t length)
{
    PRIjob* j = job ? job : PRIcurrentJob();
    if (!j || !data || length < tagSize + blockSize)
        return PRIerrBadSettings;
    std::uint32_t tag = 0;
    for (int i = 0; i < tagSize; ++i)
        tag |= std::uint32_t(data[i]) << (8 * i);
    if (tag != PRItagBound)
        return PRIerrBadSettings;
    // Everything after the block is taken as driver settings. The decoder wants exactly 18 bytes,
    // so data with a surplus is refused as well.
    std::vector<unsigned char> settings(data + tagSize + blockSize, data + length);
    XPRIdriverSettings s;
    if (!XPRIdecodeSettings(settings, s))
        return PRIerrBadSettings;
    // All checks on the data are done by now; data refused above leaves the job and its printer as
    // they were.
    const std::string device = textAt(data + tagSize, blockNameSize);
    PRIfreePrinter(j->printer);
    bindTo(j->printer, device, s);
    // A printer that has gone is replaced by the default one, with these settings where they fit.
    if (!device.empty() && !details(device)) {
        PRIselectDefaultPrinter(j->printer);
        PRIsetPrinterByName(j->printer, PRIdefaultPrinterName(), true);
    }
    // Brings the job's own fields in line with whichever settings its printer has ended up with.
    PRIsyncJobFromDevice(*j);
    return PRIerrNone;
}

std::int32_t PRIfindSettingsRow(qlist& list)
{
    // Searches upwards from the last row, so the last of several bound rows is the one found; 0
    // means none.
    for (std::int32_t row = list.rowCount(); row >= 1; --row) {
        fldvalbuf cell;
        list.getColVal(row, 1, fftInteger, 0, cell);
        if (std::uint32_t(cell.getLong()) == PRItagBound)
            return row;
    }
    return 0;
}

bool PRIchooseOutputFile(str255& name)
{
    DLGfileDialogSpec spec;
    spec.save = true;
    spec.flags = DLGoverwritePrompt;
    spec.titleText = PRItextChooseOutputTitle;
    spec.filterText = PRItextChooseOutputFilter;
    // The current name is offered as the starting choice, taken by its length rather than up to a
    // terminator.
    spec.fileName.assign(reinterpret_cast<const char*>(name.chars()), std::size_t(name.length()));
    if (!DLGfileDialog(spec))
        return false;
    // The result is built aside, and the caller's name changes only after a file was chosen.
    str255 chosen;
    chosen.set(spec.fileName.c_str(), STRtagOs);
    FILEprefixFolder(chosen, FILEfolder());
    name = chosen;
    return true;
}

void PRIreplaceJob()
{
    // Has to come first, so that the binding below asks the scheduler again instead of using
    // remembered answers.
    PRIforgetPrinters();
    FONTLIST::printerFontsChanged();
    PRIjob* job = PRIcurrentJob();
    if (!job)
        return;
    // Freed first on purpose: PRIselectDefaultPrinter would otherwise find the old name in the
    // record and stay with that printer while it is installed.
    PRIfreePrinter(job->printer);
    PRIselectDefaultPrinter(job->printer);
    PRIsyncJobFromDevice(*job);
}

int PRIuseJob()
{
    ++useCount();
    return PRIerrNone;
}

void PRIcreateJobIC()
{
    // An existing context is kept, even if the job's printer has changed since; call
    // PRIdeleteJobIC first to get one for the new printer.
    if (jobIC() || !PRIcurrentJob())
        return;
    jobIC() = PRIcreatePrinterIC(&PRIcurrentJob()->printer);
}

int PRIdeleteJobIC()
{
    // Only the pointer is dropped; the context stays in the store of PRIresolutionDc for the next
    // use. Until a new one is set, PRItextWidth measures by the screen alone.
    jobIC() = nullptr;
    return 0;
}

os::Dc* PRIjobIC() { return jobIC(); }
