// print/printerbackend: the nesting count, the paper table, the fixed current printer and the
// printer record's stored form.
#include "print/printerbackend.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>

#include "core/strings.h"
#include "os/printers.h"
#include "print/job.h"
#include "print/printers.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

int entries = 0;

struct paperEntry {
    std::int32_t width;
    std::int32_t length;
};

// Micrometres by paper number; entry 0 stands for every unknown number.
constexpr paperEntry papers[] = {
    {0, 0},                // 0 unknown
    {215900, 279400},      // 1 Letter
    {215900, 279400},      // 2 Letter small
    {279400, 431800},      // 3 Tabloid
    {431800, 279400},      // 4 Ledger
    {215900, 355600},      // 5 Legal
    {139700, 215900},      // 6 Statement
    {184150, 266700},      // 7 Executive
    {297000, 420000},      // 8 A3
    {210000, 297000},      // 9 A4
    {210000, 297000},      // 10 A4 small
    {148000, 210000},      // 11 A5
    {250000, 354000},      // 12 B4
    {182000, 257000},      // 13 B5
    {215900, 330200},      // 14 Folio
    {215000, 275000},      // 15 Quarto
    {254000, 355600},      // 16 10 x 14 in
    {279400, 431800},      // 17 11 x 17 in
    {215900, 279400},      // 18 Note
    {98425, 225425},       // 19 Envelope #9
    {104775, 241300},      // 20 Envelope #10
    {114300, 263525},      // 21 Envelope #11
    {120650, 279400},      // 22 Envelope #12
    {127000, 292100},      // 23 Envelope #14
    {431800, 558800},      // 24 C sheet
    {558800, 863600},      // 25 D sheet
    {863600, 1117600},     // 26 E sheet
    {110000, 220000},      // 27 Envelope DL
    {162000, 229000},      // 28 Envelope C5
    {324000, 458000},      // 29 Envelope C3
    {229000, 324000},      // 30 Envelope C4
    {114000, 162000},      // 31 Envelope C6
    {114000, 229000},      // 32 Envelope C65
    {250000, 353000},      // 33 Envelope B4
    {176000, 250000},      // 34 Envelope B5
    {176000, 125000},      // 35 Envelope B6
    {110000, 230000},      // 36 Envelope Italy
    {98425, 190500},       // 37 Envelope Monarch
    {92075, 165100},       // 38 Envelope 6 3/4
    {377825, 279400},      // 39 US standard fanfold
    {215900, 304800},      // 40 German standard fanfold
    {215900, 330200},      // 41 German legal fanfold
};
constexpr int paperCount = static_cast<int>(sizeof papers / sizeof papers[0]);

void putU16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void putU32(std::vector<unsigned char>& out, std::uint32_t v)
{
    putU16(out, static_cast<std::uint16_t>(v >> 16));
    putU16(out, static_cast<std::uint16_t>(v));
}

// Reads big-endian fields from a byte range; every read after the end fails the reader.
struct reader {
    const unsigned char* p;
    std::int32_t left;
    bool ok = true;
    bool take(std::int32_t n)
    {
        if (!ok || n < 0 || n > left)
            return ok = false;
        return true;
    }
    std::uint32_t u(int bytes)
    {
        if (!take(bytes))
            return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | p[i];
        p += bytes;
        left -= bytes;
        return v;
    }
    std::string text(std::int32_t n)
    {
        if (!take(n))
            return {};
        std::string s(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
        p += n;
        left -= n;
        return s;
    }
};

// Names go into the stored form with a one-byte length.
void putName(std::vector<unsigned char>& out, const std::string& name)
{
    const std::size_t n = std::min<std::size_t>(name.size(), 255);
    out.push_back(static_cast<unsigned char>(n));
    out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
}

constexpr unsigned char storedVersion = 1;

}  // namespace

int XPRIenter()
{
    ++entries;
    return PRIerrNone;
}

void XPRIleave()
{
    if (entries > 0)
        --entries;
}

int XPRIentryCount() { return entries; }

bool XPRIpaperSize(int paper, std::int32_t& width, std::int32_t& length)
{
    const paperEntry& e = paper >= 1 && paper <= 255 && paper < paperCount ? papers[paper] : papers[0];
    width = e.width;
    length = e.length;
    return width != 0 && length != 0;
}

int XPRIdefaultPaper()
{
    // The locale's paper width in millimetres: 216 is Letter; anything else (or no locale) A4.
    int paper = 9;
    locale_t loc = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
    if (!loc)
        return paper;
    auto width = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, loc)));
    if (width == 216)
        paper = 1;
    freelocale(loc);
    return paper;
}

std::vector<unsigned char> XPRIencodeSettings(const XPRIdriverSettings& s)
{
    std::vector<unsigned char> out;
    putU16(out, static_cast<std::uint16_t>(s.orientation));
    putU16(out, s.paper);
    putU32(out, static_cast<std::uint32_t>(s.length));
    putU32(out, static_cast<std::uint32_t>(s.width));
    putU16(out, static_cast<std::uint16_t>(s.scale));
    putU16(out, static_cast<std::uint16_t>(s.copies));
    putU16(out, static_cast<std::uint16_t>(s.duplex));
    return out;
}

bool XPRIdecodeSettings(const std::vector<unsigned char>& block, XPRIdriverSettings& s)
{
    reader r{block.data(), static_cast<std::int32_t>(block.size())};
    XPRIdriverSettings d;
    d.orientation = static_cast<std::int16_t>(r.u(2));
    d.paper = static_cast<std::uint16_t>(r.u(2));
    d.length = static_cast<std::int32_t>(r.u(4));
    d.width = static_cast<std::int32_t>(r.u(4));
    d.scale = static_cast<std::int16_t>(r.u(2));
    d.copies = static_cast<std::int16_t>(r.u(2));
    d.duplex = static_cast<std::int16_t>(r.u(2));
    if (!r.ok || r.left != 0)
        return false;
    s = d;
    return true;
}

int XPRIbindCurrentPrinter(XPRIprinterRecord& r) { return PRIselectDefaultPrinter(r); }

int XPRIcheckPrinter(XPRIprinterRecord& r)
{
    // A record with usable settings is kept, even when its printer is not installed here: the
    // default printer prints for it (print/printers.h).
    XPRIdriverSettings s;
    if (r.description && XPRIdecodeSettings(r.description->settings, s))
        return PRIerrNone;
    return PRIselectDefaultPrinter(r);
}

void XPRIcopyPrinter(const XPRIprinterRecord& from, XPRIprinterRecord& to)
{
    to.tag = from.tag;
    to.description = from.description ? std::make_unique<XPRIprinterDesc>(*from.description) : nullptr;
    to.value1 = from.value1;
    to.value2 = from.value2;
}

void XPRIfreePrinter(XPRIprinterRecord& r)
{
    r.description.reset();
    r.tag = PRItagNone;
    r.value1 = r.value2 = 0;
}

bool XPRIprinterName(std::string& name)
{
    name = PRIdefaultPrinterName();
    return true;
}

std::int32_t PRIlistPrinters(qlist& list)
{
    list.setRowCount(0, true);
    if (list.colCnt() < 1)
        return 0;
    // What the printers can do is asked again from here on: a printer may have come or gone.
    PRIforgetPrinters();
    std::vector<os::PrinterInfo> printers;
    os::printerList(printers);
    std::string current;
    PRIgetPrinterPart(nullptr, current, PRIpartName);
    std::int32_t currentRow = 0;
    for (const os::PrinterInfo& p : printers) {
        std::int32_t row = 0;
        if (list.addRow(&row) != 0)
            break;
        // A row is the printer and its port (the queue's device), joined by a comma.
        fldvalbuf name;
        const std::string text = p.deviceUri.empty() ? p.name : p.name + "," + p.deviceUri;
        name.setChar(str255(text.substr(0, 255).c_str(), STRtagOs), 0);
        list.putColVal(row, 1, name);
        if (p.name == current)
            currentRow = row;
    }
    if (currentRow)
        list.setCurRow(currentRow);
    return currentRow;
}

void XPRIreadJobSettings(PRIjob& job) { PRIsyncJobFromDevice(job); }

int XPRIapplyJob(PRIjob& job)
{
    // The job's settings go into its printer's settings block; the job itself stays as it is.
    if (int e = XPRIcheckPrinter(job.printer))
        return e;
    XPRIdriverSettings s;
    XPRIdecodeSettings(job.printer.description->settings, s);
    s.orientation = job.orientation == 2 || job.orientation == 4 ? 2 : 1;
    s.paper = job.paper;
    s.length = job.length / 100;
    s.width = job.width / 100;
    s.scale = job.scale1;
    s.copies = static_cast<std::int16_t>(job.copies);
    s.duplex = static_cast<std::int16_t>(job.duplex);
    job.printer.description->settings = XPRIencodeSettings(s);
    return PRIerrNone;
}

// Stored form: version byte, device and driver names (one-byte lengths), the settings block with a
// 32-bit length, then the record's two further values; all big-endian.
std::vector<unsigned char> XPRIstorePrinter(const XPRIprinterRecord& r)
{
    std::vector<unsigned char> out;
    out.push_back(storedVersion);
    const XPRIprinterDesc empty;
    const XPRIprinterDesc& d = r.description ? *r.description : empty;
    putName(out, d.device);
    putName(out, d.driver);
    putU32(out, static_cast<std::uint32_t>(d.settings.size()));
    out.insert(out.end(), d.settings.begin(), d.settings.end());
    putU32(out, r.value1);
    putU32(out, r.value2);
    return out;
}

int XPRIrestorePrinter(const unsigned char* data, std::int32_t length, XPRIprinterRecord& r)
{
    if (!data)
        return PRIerrBadData;
    reader in{data, length};
    if (in.u(1) != storedVersion)
        return PRIerrBadData;
    auto d = std::make_unique<XPRIprinterDesc>();
    d->device = in.text(static_cast<std::int32_t>(in.u(1)));
    d->driver = in.text(static_cast<std::int32_t>(in.u(1)));
    const std::uint32_t n = in.u(4);
    if (!in.ok || n > static_cast<std::uint32_t>(in.left))
        return PRIerrBadData;
    d->settings.assign(in.p, in.p + n);
    in.p += n;
    in.left -= static_cast<std::int32_t>(n);
    const std::uint32_t v1 = in.u(4);
    const std::uint32_t v2 = in.u(4);
    if (!in.ok || in.left != 0)
        return PRIerrBadData;
    r.description = std::move(d);
    r.value1 = v1;
    r.value2 = v2;
    return PRIerrNone;
}

std::int32_t XPRIbestMatchRow(qlist& printers)
{
    std::int32_t first = 0;
    for (std::int32_t row = 1; row <= printers.rowCount(); ++row) {
        fldvalbuf cell;
        printers.getColVal(row, PRIcolPrinterStored, fftBinary, 0, cell);
        unsigned char* data = nullptr;
        std::int32_t length = 0;
        cell.getRaw(data, length);
        XPRIprinterRecord r;
        if (length <= 0 || XPRIrestorePrinter(data, length, r) != PRIerrNone)
            continue;
        if (r.description->device == PRIdefaultPrinterName())
            return row;
        if (!first)
            first = row;
    }
    return first;
}
