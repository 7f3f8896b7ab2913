// print/job: the print job (paper, printer and their settings), the global job, entering and
// leaving the print system, the page setup row form of a job, and the per-thread job settings
// record with its defaults.
#pragma once

#include <cstdint>
#include <memory>

#include "core/strings.h"
#include "print/printerbackend.h"

class fldval;
class qlist;
struct FVALREF;

struct PRIjob {
    std::uint16_t flags = 0;  // one bit per setting that holds a value (setting codes, prinums.h)
    std::int16_t orientation = 1;
    std::uint16_t paper = 1;  // paper number, with the custom bit 0x4000
    std::int32_t length = 0;  // micrometres
    std::int32_t width = 0;
    std::int16_t scale1 = 100;
    std::int16_t scale2 = 100;
    std::uint16_t copies = 1;
    XPRIprinterRecord printer;  // owns its description and settings block
    std::uint16_t duplex = 1;
    str255 text1;  // kept, copied and returned, never read here
    str255 text2;
};

struct PRIrect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// What the platform's port output interprets.
struct PRIportSettings {
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::uint32_t field1 : 2 = 0;
    std::uint32_t field2 : 2 = 0;
    std::uint32_t field3 : 1 = 0;
    std::uint32_t field4 : 1 = 0;
    std::int32_t value3 = 0;
    std::int32_t value4 = 0;
    str255 text1;
    str255 text2;
};
// A port's settings as a new port destination has them: 9600 baud, hardware handshake, no
// parity, eight data bits, one stop bit and no port profile.
void PRIOUTportDefaults(PRIportSettings& port);

// Flags of the first flag byte of the settings.
inline constexpr std::uint8_t PRIflagPaged = 0x01;
inline constexpr std::uint8_t PRIflagFormFeed = 0x02;
inline constexpr std::uint8_t PRIflagCutLines = 0x04;
inline constexpr std::uint8_t PRIflagAppend = 0x08;
inline constexpr std::uint8_t PRIflagCharacters = 0x10;
inline constexpr std::uint8_t PRIflagTopLeft = 0x20;
inline constexpr std::uint8_t PRIflagMaximised = 0x40;
inline constexpr std::uint8_t PRIflagFrames = 0x80;
// Flags of the second flag byte.
inline constexpr std::uint8_t PRIflagModal = 0x01;
inline constexpr std::uint8_t PRIflagStay = 0x02;
inline constexpr std::uint8_t PRIflagScreenField = 0x04;  // the window is a screen report field

// Where output goes and the parameters of that destination; one per thread.
struct PRIsettings {
    std::int32_t destination = 0;
    std::int32_t kept = 0;  // copied, never read
    PRIjob* job = nullptr;
    void* window = nullptr;  // a window field for screen output, or none
    PRIrect windowRect;
    str255 pageFile;
    str255 textFile;
    str255 deviceName;
    str255 pageText;
    FVALREF* target = nullptr;  // receives page data
    std::int32_t charWidth = 0;  // micrometres; 0 measures the system font
    std::int32_t lineHeight = 0;
    qlist* destinationParams = nullptr;
    PRIportSettings port;
    std::uint16_t pageLength = 0;  // characters
    std::uint16_t pageWidth = 0;
    std::uint16_t portTimeout = 0;  // half seconds
    std::uint16_t kept2 = 0;
    std::uint8_t flags1 = 0;
    std::uint8_t flags2 = 0;
};

// Entering and leaving the print system; the first entry makes the global job.
int PRIgetJob();
int PRIreleaseJob();
// The same for print work that runs on while errors are reported in it (a report run, an open
// print object): the use is held, and only its holder gives it back.
int PRIholdJob();
void PRIunholdJob();
// After a reported error: leaves the print system for every use that no running print work
// holds, so a print under way goes on printing.
void PRIclearJobAfterError();
// The print system's current job: the global job, or none before the first entry.
PRIjob* PRIcurrentJob();

// One setting of a job (none: the global job, made first when needed). Texts go through text:
// none is refused; the number is then unused.
bool PRIsetJobValue(PRIjob* job, int code, std::int32_t value, const strxxx* text = nullptr);
std::int32_t PRIgetJobValue(const PRIjob* job, int code);
// A text setting of a job: the text inside it, or none when its flag is clear.
const strxxx* PRIgetJobText(const PRIjob* job, int code);

// The same on a page setup row (the list's row 1).
bool PRIsetJobRowValue(qlist* row, int code, std::int32_t value, const strxxx* text = nullptr);
std::int32_t PRIgetJobRowValue(qlist* row, int code);
std::unique_ptr<str255> PRIgetJobRowText(qlist* row, int code);

// One setting of a report class's stored print settings (a list value, empty until the first
// setting is stored): read as the class's properties answer it (lengths as measurements with
// four decimals, texts empty while unset, a clear setting 0), and written from such a value
// (false when the job's limits refuse it; the first write makes the row).
bool PRIreadStoredSetting(const fldval& stored, int code, fldval& out);
bool PRIwriteStoredSetting(fldval& stored, int code, fldval& value);

// A new, empty page setup row: the printer list, the settings and the two texts.
qlist* PRInewJobRow();

int PRIreadJobRow(qlist* row, PRIjob& job, bool withPrinter);
int PRIwriteJobRow(qlist* row, const PRIjob& job, bool withPrinter);
int PRIjobFromRow(qlist* row, std::unique_ptr<PRIjob>& out);
int PRIjobToRow(qlist* row, const PRIjob& job);

int PRIcopyJob(const PRIjob& job, std::unique_ptr<PRIjob>& out);
int PRIfreeJob(std::unique_ptr<PRIjob> job);
// The global job taken out of its place (null when none was made): the print module's stop frees it.
std::unique_ptr<PRIjob> PRItakeGlobalJob();
// A copy of the global job (made first when needed).
int PRIgetJobCopy(std::unique_ptr<PRIjob>& out);
int PRIsetGlobalJob(const PRIjob* job);

void PRIsettingsDefaults(PRIsettings& settings);
