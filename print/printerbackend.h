// print/printerbackend: the print system's own printer back end. There is no printer driver to ask
// on this platform: "the current printer" is one fixed description (the locale's usual paper, one
// copy), and its driver settings block is ours. The back end keeps the nesting count of the print
// system, the paper table, and the printer record with its stored form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class qlist;
struct PRIjob;

// The driver's settings, as the settings block holds them.
struct XPRIdriverSettings {
    std::int16_t orientation = 1;  // 1 portrait, 2 landscape
    std::uint16_t paper = 9;
    std::int32_t length = 0;  // tenths of millimetres
    std::int32_t width = 0;
    std::int16_t scale = 100;
    std::int16_t copies = 1;
    std::int16_t duplex = 1;
};

// What a bound printer record points to: the device and driver names and the driver's settings
// block (XPRIdriverSettings, big-endian, field by field).
struct XPRIprinterDesc {
    std::string device;
    std::string driver;
    std::vector<unsigned char> settings;
};

struct XPRIprinterRecord {
    std::uint32_t tag = 0;
    std::unique_ptr<XPRIprinterDesc> description;
    std::uint32_t value1 = 0;
    std::uint32_t value2 = 0;
};

// Entering and leaving the print system: entering answers 0; leaving only counts down from above 0.
int XPRIenter();
void XPRIleave();
int XPRIentryCount();

// The paper table: paper 1 to 255 gives its width and length in micrometres, true when both are
// known; any other number uses entry 0 (unknown).
bool XPRIpaperSize(int paper, std::int32_t& width, std::int32_t& length);

// The paper of the current printer: Letter (1) where the locale's paper is Letter, else A4 (9).
int XPRIdefaultPaper();

// The settings block, field by field; false for a block of the wrong size.
std::vector<unsigned char> XPRIencodeSettings(const XPRIdriverSettings& s);
bool XPRIdecodeSettings(const std::vector<unsigned char>& block, XPRIdriverSettings& s);

// The printer record: bind to the current printer, check it (rebinds a record without a usable
// description), copy it with its settings block, free it. Each answers a print error number.
int XPRIbindCurrentPrinter(XPRIprinterRecord& r);
int XPRIcheckPrinter(XPRIprinterRecord& r);
void XPRIcopyPrinter(const XPRIprinterRecord& from, XPRIprinterRecord& to);
void XPRIfreePrinter(XPRIprinterRecord& r);
bool XPRIprinterName(std::string& name);

// The installed printers as the rows of column 1 of a list that already has that column (the
// rows it had go), sorted; answers the row of the current printer. This system knows one
// printer, the current one, so it makes one row.
std::int32_t PRIlistPrinters(qlist& list);

// Job and driver settings: read the job from its printer's settings (set flags become 0x7f), and
// apply the job to them.
void XPRIreadJobSettings(PRIjob& job);
int XPRIapplyJob(PRIjob& job);

// The record's stored form in a printer list row; restoring answers 25 for bytes that are not one.
std::vector<unsigned char> XPRIstorePrinter(const XPRIprinterRecord& r);
int XPRIrestorePrinter(const unsigned char* data, std::int32_t length, XPRIprinterRecord& r);

// The best matching row of a printer list (tag in column 1, stored form in column 2): the row of
// the current printer's device, else the first row that holds a stored form; 0 when none does.
std::int32_t XPRIbestMatchRow(qlist& printers);
