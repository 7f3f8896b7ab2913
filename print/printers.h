// print/printers: the printer record over the machine's printers (os/printers.h): which printer a
// job prints on, its driver settings block, and what the printer can do (papers, margins,
// resolution, copies, paper sources). The record names a print queue; "the default printer" is
// the scheduler's default queue. Where no printer is installed a record names none: jobs then
// print only to a file.
//
// What a printer can do is asked of the scheduler once per printer and kept until the printers
// are listed again (PRIlistPrinters) or the job is replaced (PRIreplaceJob).
//
// Results are print error numbers: 0, 2 no device context, 7 no valid printer, 8 bad or missing
// settings, 16 in use, 22 no memory, 23 the printer cannot be opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "print/job.h"
#include "print/printerbackend.h"

namespace os {
class Dc;
class PdfPages;
struct PrinterInfo;
}  // namespace os
class qlist;
class priobj;
struct PRIjob;
struct qfnt;

inline constexpr int PRIerrNoDeviceContext = 2;
inline constexpr int PRIerrNoPrinter = 7;
inline constexpr int PRIerrBadSettings = 8;
inline constexpr int PRIerrInUse = 16;
inline constexpr int PRIerrCannotOpenPrinter = 23;

// The fields of the driver settings a printer supports (PRIdeviceFields).
inline constexpr std::uint32_t PRIfieldOrientation = 0x0001;
inline constexpr std::uint32_t PRIfieldPaper = 0x0002;
inline constexpr std::uint32_t PRIfieldPaperLength = 0x0004;
inline constexpr std::uint32_t PRIfieldPaperWidth = 0x0008;
inline constexpr std::uint32_t PRIfieldScale = 0x0010;
inline constexpr std::uint32_t PRIfieldCopies = 0x0100;
inline constexpr std::uint32_t PRIfieldSource = 0x0200;
inline constexpr std::uint32_t PRIfieldDuplex = 0x1000;

inline constexpr std::uint16_t PRIpaperNumberMask = 0x3fff;
// The resolution a record starts with (dots per inch), and what pages are drawn at when the
// printer names none.
inline constexpr std::int32_t PRIdefaultResolution = 600;

// Parts of a printer line (PRIgetPrinterPart).
enum : int { PRIpartLine = 0, PRIpartName = 1, PRIpartPort = 2, PRIpartDriver = 3 };

// ---- records
int PRIselectDefaultPrinter(XPRIprinterRecord& record);
int PRIvalidatePrinter(XPRIprinterRecord& record);
// A printer line is "name" or "name,port"; reset takes the printer's default settings, otherwise
// the record's settings carry over to the new printer.
int PRIsetPrinterByName(XPRIprinterRecord& record, const std::string& line, bool reset);
int PRIcopyPrinter(const XPRIprinterRecord& from, XPRIprinterRecord& to);
void PRIfreePrinter(XPRIprinterRecord& record);
// Part 0 the line "name,driver,port", 1 the name, 2 the port (the queue's device), 3 the driver;
// false when the record names no printer.
bool PRIgetPrinterPart(const XPRIprinterRecord* record, std::string& out, int part);
void PRIgetPrinterNames(std::string& driver, std::string& port, std::string& name);

// ---- what the printer can do
// The scheduler's description of the record's printer; null when it names none or is gone.
const os::PrinterInfo* PRIprinterInfo(const XPRIprinterRecord* record);
// Forgets what was asked of the scheduler.
void PRIforgetPrinters();
// The scheduler's default printer (empty when none), asked once until forgotten.
std::string PRIdefaultPrinterName();
std::int32_t PRImaxCopies(const XPRIprinterRecord* record);
std::uint32_t PRIdeviceFields(const XPRIprinterRecord* record);
// Rows (name, number) of the paper sources; rows (number, name, width, height) of the papers,
// sizes in tenths of millimetres.
void PRIlistPaperSources(const XPRIprinterRecord* record, qlist& list);
void PRIlistPapers(const XPRIprinterRecord* record, qlist& list);
// The size of a custom paper in the settings from the printer's papers: true when found.
bool PRIfindCustomPaper(const XPRIprinterRecord* record, XPRIdriverSettings& settings);
// The paper table; numbers outside 1 to 255 give the Letter size and false.
bool PRIpaperSize(int paper, std::int32_t& width, std::int32_t& length);
// The printer's keyword of the job's paper ("" when the printer has no such paper).
std::string PRIpaperKeyword(const PRIjob& job);
// The driver's document properties: there is no driver dialog of the printer here (its settings
// are the page setup's), so the copies are only written into the settings and read back.
int PRIprinterProperties(XPRIprinterRecord* record, PRIjob* job, std::int16_t& copies, bool& copiesSupported,
                         bool prompt);

// ---- device contexts
// What a printer draws on: a PDF file at the printer's resolution and a context for measuring
// at that resolution. A job's device context goes to the record's queue when it ends (or to the
// file it was made for).
struct PRIprinterDC {
    std::unique_ptr<os::PdfPages> pages;
    os::Dc* measure = nullptr;  // PRIresolutionDc's
    std::string file;      // where the PDF is written
    bool spooled = false;  // a temporary file, sent to the queue and removed at the end
    std::string queue;
    std::string title;
    std::int32_t copies = 1;
    std::string paper;
    std::string source;
    bool duplex = false;
    ~PRIprinterDC();
};
// A device context for the record's printer, drawing into outputFile (empty: a spool file for
// the queue); null, with error 2 (or 23 when the record names no printer and no file is given).
std::unique_ptr<PRIprinterDC> PRIcreatePrinterDC(const XPRIprinterRecord* record, std::int32_t copies,
                                                 const std::string& outputFile, int& error);
// A context for measuring at the printer's resolution (the information context).
os::Dc* PRIcreatePrinterIC(const XPRIprinterRecord* record);
// The memory context of a resolution, one for each resolution for the whole run: fonts made for
// a context are kept by the context, so a context must not come and go.
os::Dc* PRIresolutionDc(std::int32_t dpiX, std::int32_t dpiY);
int PRIopenJobDC(std::unique_ptr<PRIprinterDC>& out, PRIjob& job, const std::string& outputFile);
// Ends a job's device context: the PDF is finished and, for a queue, sent; its error or 0.
int PRIcloseJobDC(std::unique_ptr<PRIprinterDC> dc, std::string& why);
// The printer's resolution (dots per inch) for pages.
void PRIprinterResolution(const XPRIprinterRecord* record, std::int32_t& x, std::int32_t& y);

// ---- the job and its settings
void PRIsyncJobFromDevice(PRIjob& job);
int PRIsyncDeviceFromJob(PRIjob& job);
// The paper and printable rectangles of the job's page in micrometres, from the paper's origin.
int PRIpageRects(const PRIjob* job, PRIrect& paper, PRIrect& printable);
// Text measured on the printer, in micrometres.
std::int32_t PRItextWidth(priobj* object, const char* text, std::int32_t length, const qfnt* font);
std::int32_t PRItextHeight(priobj* object, const qfnt* font);

// Saved printer settings as bytes: the tag (least significant byte first), the printer block and
// the driver settings.
std::uint32_t PRIsettingsTag(const PRIjob* job);
std::int32_t PRIsettingsSize(const PRIjob* job);
int PRIsaveSettings(const PRIjob* job, std::vector<unsigned char>& out);
int PRIloadSettings(PRIjob* job, const unsigned char* data, std::int32_t length);
// The last row of a list whose first column holds the settings tag; 0 when none does.
std::int32_t PRIfindSettingsRow(qlist& list);

// Asks for a file to print to (the save dialog, starting from the name given); false when
// cancelled. The chosen name is prefixed with the default folder.
bool PRIchooseOutputFile(str255& name);
// A new global job on the default printer in place of the current one.
void PRIreplaceJob();
// The use count of the printer side and the information context the first use makes.
int PRIuseJob();
void PRIcreateJobIC();
// Forgets the information context (the contexts of each resolution are shared and stay): 0.
int PRIdeleteJobIC();
os::Dc* PRIjobIC();
