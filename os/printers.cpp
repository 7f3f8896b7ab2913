// os/printers: the printers and their jobs through libcups.
#include "os/printers.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace os {
namespace {

// CUPS gives paper sizes and margins in hundredths of millimetres.
constexpr int32_t micronsPerCupsUnit = 10;
// A paper matches a size within a millimetre either way.
constexpr int32_t paperSlack = 1000;
constexpr int resolutionPerCm = 2;  // what libcups calls IPP_RES_PER_CM
constexpr int orientationLandscape = 4;
constexpr size_t chunk = 65536;
// Pages laid out for the printer already: the scheduler converts them for the device but does not
// lay them out again.
constexpr const char* readyPdf = "application/vnd.cups-pdf";

// Owns the array that cupsGetDests2 allocates and frees it on leaving the scope. Pointers from
// cupsGetDest lead into this array, so they must not outlive it, and a copy would free it twice.
struct Dests {
    cups_dest_t* list = nullptr;
    int count = 0;
    ~Dests() { cupsFreeDests(count, list); }
};

// An option the queue does not have becomes an empty string, since a std::string cannot be built
// from null.
std::string optionOf(const cups_dest_t* d, const char* name)
{
    const char* v = cupsGetOption(name, d->num_options, d->options);
    return v ? v : "";
}

// Uses only what the destination list already carries, so printerList can call it per queue
// without asking each printer for its details.
void fillBasics(const cups_dest_t* d, PrinterInfo& p)
{
    p.name = d->name;
    p.isDefault = d->is_default != 0;
    p.description = optionOf(d, "printer-info");
    p.location = optionOf(d, "printer-location");
    p.makeAndModel = optionOf(d, "printer-make-and-model");
    p.deviceUri = optionOf(d, "device-uri");
}

// Converts to microns: A4 comes as 21000 by 29700 and leaves as 210000 by 297000. displayName is
// left for the caller.
PrinterPaper paperOf(const cups_size_t& s)
{
    PrinterPaper p;
    p.name = s.media;
    p.width = s.width * micronsPerCupsUnit;
    p.length = s.length * micronsPerCupsUnit;
    p.left = s.left * micronsPerCupsUnit;
    p.right = s.right * micronsPerCupsUnit;
    p.top = s.top * micronsPerCupsUnit;
    p.bottom = s.bottom * micronsPerCupsUnit;
    return p;
}

void readPapers(cups_dest_t* d, cups_dinfo_t* info, PrinterInfo& p)
{
    const int n = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < n; ++i) {
        cups_size_t s{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, d, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &s))
            continue;
        // The same paper may come once per margin variant: the first (with margins) stays.
        if (std::any_of(p.papers.begin(), p.papers.end(), [&](const PrinterPaper& q) { return q.name == s.media; }))
            continue;
        PrinterPaper paper = paperOf(s);
        if (const char* shown = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT, &s))
            paper.displayName = shown;
        // Without a localized name the keyword is shown, so an entry is not left blank.
        if (paper.displayName.empty())
            paper.displayName = paper.name;
        p.papers.push_back(std::move(paper));
    }
    // The printer's own default paper: the user's saved choice for the queue, else the queue's
    // "media-default". The library's own default answer falls back to Letter for a queue whose
    // default it does not look up, so it is asked only when the queue names none.
    std::string named = optionOf(d, "media");
    // Every path below starts from a name if there is one; an empty name goes straight to the
    // library's own default.
    if (named.empty())
        if (ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, d, info, "media"))
            if (const char* m = ippGetString(a, 0, nullptr))
                named = m;
    cups_size_t def{};
    bool haveDefault = false;
    if (!named.empty())
        haveDefault = cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, d, info, named.c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &def);
    if (!haveDefault)
        haveDefault = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT, &def);
    if (haveDefault) {
        // A paper listed under its plain keyword when the default names a margin variant of it.
        const std::string plain = named.empty() ? std::string(def.media) : named;
        // Both names are compared because the library may answer the requested keyword with a
        // differently named variant.
        for (size_t i = 0; i < p.papers.size(); ++i)
            if (p.papers[i].name == def.media || p.papers[i].name == plain)
                p.defaultPaper = int(i);
        // Runs only while no name has matched, which relies on defaultPaper being negative until
        // one is found. Letter, 215900 wide, is not taken for A4, 210000 wide, as they differ by
        // more than the 1000 allowed.
        for (size_t i = 0; i < p.papers.size() && p.defaultPaper < 0; ++i)
            if (std::abs(p.papers[i].width - def.width * micronsPerCupsUnit) <= paperSlack &&
                std::abs(p.papers[i].length - def.length * micronsPerCupsUnit) <= paperSlack)
                p.defaultPaper = int(i);
        // A default that is not among the listed papers is appended, so that defaultPaper can
        // still be an index into the list.
        if (p.defaultPaper < 0) {
            PrinterPaper paper = paperOf(def);
            paper.displayName = paper.name;
            p.papers.push_back(std::move(paper));
            p.defaultPaper = int(p.papers.size() - 1);
        }
    }
}

// Each capability is asked for separately, and one the printer does not report leaves its field as
// it was, so p must come in with its defaults.
void readCapabilities(cups_dest_t* d, cups_dinfo_t* info, PrinterInfo& p)
{
    if (ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, d, info, "printer-resolution")) {
        ipp_res_t units = IPP_RES_PER_INCH;
        int y = 0;
        int x = ippGetResolution(a, 0, &y, &units);
        // Converts to dots per inch, rounding to the nearest: 118 per centimetre gives 299.72 and
        // so 300.
        if (int(units) == resolutionPerCm)
            x = int(x * 2.54 + 0.5), y = int(y * 2.54 + 0.5);
        p.dpiX = x, p.dpiY = y;
    }
    if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, d, info, "copies")) {
        int upper = 1;
        // Copies usually come as a range such as 1 to 99, of which only the upper end is kept. A
        // single number is taken as the limit itself.
        if (ippGetValueTag(a) == IPP_TAG_RANGE)
            ippGetRange(a, 0, &upper);
        else
            upper = ippGetInteger(a, 0);
        p.maxCopies = std::max(1, upper);
    }
    std::string defaultSource;
    if (ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, d, info, "media-source"))
        if (const char* s = ippGetString(a, 0, nullptr))
            defaultSource = s;
    // The default source goes first and is left out of the loop below, so it is not listed twice.
    // With default tray-2 and supported tray-1 and tray-2, the order is tray-2, tray-1.
    if (!defaultSource.empty())
        p.sources.push_back(defaultSource);
    if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, d, info, "media-source"))
        for (int i = 0; i < ippGetCount(a); ++i)
            if (const char* s = ippGetString(a, i, nullptr); s && defaultSource != s)
                p.sources.push_back(s);
    if (ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, d, info, "orientation-requested"))
        p.landscapeDefault = ippGetInteger(a, 0) == orientationLandscape;
    // Tests the same keyword that printerSubmit sends for duplex.
    p.duplex = cupsCheckDestSupported(CUPS_HTTP_DEFAULT, d, info, "sides", "two-sided-long-edge") != 0;
}

}  // namespace

bool printerList(std::vector<PrinterInfo>& out)
{
    out.clear();
    Dests dests;
    dests.count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests.list);
    // No printers at all is a success with an empty list; only an error status from the library
    // makes it false. IPP_STATUS_OK_EVENTS_COMPLETE is the highest of the success codes.
    if (dests.count <= 0)
        return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
    for (int i = 0; i < dests.count; ++i) {
        // Instances (name/instance) are option sets of one queue: the queue is listed once.
        if (dests.list[i].instance)
            continue;
        PrinterInfo p;
        fillBasics(&dests.list[i], p);
        out.push_back(std::move(p));
    }
    std::sort(out.begin(), out.end(), [](const PrinterInfo& a, const PrinterInfo& b) { return a.name < b.name; });
    return true;
}

// Falls back to the only printer when none is marked as default. With several unmarked printers,
// or a failed listing, the answer is empty.
std::string printerDefault()
{
    std::vector<PrinterInfo> all;
    printerList(all);
    for (const PrinterInfo& p : all)
        if (p.isDefault)
            return p.name;
    return all.size() == 1 ? all.front().name : std::string();
}

bool printerDetails(const std::string& name, PrinterInfo& out, std::string& why)
{
    Dests dests;
    dests.count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests.list);
    // An empty name is treated as not found, because cupsGetDest takes a missing name to mean the
    // default printer.
    cups_dest_t* d = name.empty() ? nullptr : cupsGetDest(name.c_str(), nullptr, dests.count, dests.list);
    if (!d) {
        // Separates a wrong name from a listing that failed: the library's error text is used only
        // if no printers came back and its status is an error.
        why = dests.count > 0 || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE ? "no printer of that name"
                                                                                  : cupsLastErrorString();
        return false;
    }
    out = PrinterInfo();
    fillBasics(d, out);
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d);
    // out already holds the basic fields at this point, although the call answers false.
    if (!info) {
        why = cupsLastErrorString();
        return false;
    }
    readPapers(d, info, out);
    readCapabilities(d, info, out);
    cupsFreeDestInfo(info);
    return true;
}

// Null makes libcups go back to its default server, so an empty string undoes an earlier choice.
void printerUseServer(const std::string& server) { cupsSetServer(server.empty() ? nullptr : server.c_str()); }

// Answers the first paper within a millimetre in both directions, or -1. Width and length are not
// swapped, so 297000 by 210000 does not match an A4 listed as 210000 by 297000.
int printerPaperOfSize(const PrinterInfo& printer, int32_t width, int32_t length)
{
    for (size_t i = 0; i < printer.papers.size(); ++i) {
        const PrinterPaper& p = printer.papers[i];
        if (std::abs(p.width - width) <= paperSlack && std::abs(p.length - length) <= paperSlack)
            return int(i);
    }
    return -1;
}

// Creates a job, sends the file as its single document and answers the job number, or 0 with the
// reason in why. The printer and the file are checked before the job is created, so a wrong name
// or unreadable file leaves nothing behind at the scheduler.
int printerSubmit(const std::string& printer, const std::string& pdfFile, const PrintJobOptions& o, std::string& why)
{
    Dests dests;
    dests.count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests.list);
    cups_dest_t* d = printer.empty() ? nullptr : cupsGetDest(printer.c_str(), nullptr, dests.count, dests.list);
    if (!d) {
        why = "no printer named \"" + printer + "\"";
        return 0;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(pdfFile.c_str(), "rb"), std::fclose);
    if (!in) {
        why = "cannot read the pages to print";
        return 0;
    }
    // The scheduler that listed the printer takes its jobs: it converts them for the device.
    http_t* http = CUPS_HTTP_DEFAULT;
    // May be null; that is tested together with the creation of the job, so this failure takes the
    // common error path and the options are still freed.
    cups_dinfo_t* info = cupsCopyDestInfo(http, d);
    int options = 0;
    cups_option_t* option = nullptr;
    // Only choices that were made become options; a single copy is not sent. cupsAddOption may
    // move the array, so both the returned count and the pointer must be carried from call to
    // call.
    if (o.copies > 1)
        options = cupsAddOption("copies", std::to_string(o.copies).c_str(), options, &option);
    if (!o.paper.empty())
        options = cupsAddOption("media", o.paper.c_str(), options, &option);
    if (!o.source.empty())
        options = cupsAddOption("media-source", o.source.c_str(), options, &option);
    if (o.duplex)
        options = cupsAddOption("sides", "two-sided-long-edge", options, &option);
    int job = 0;
    const std::string title = o.title.empty() ? std::string("document") : o.title;
    bool ok = info && cupsCreateDestJob(http, d, info, &job, title.c_str(), options, option) == IPP_STATUS_OK;
    // The final 1 marks this as the last document of the job. Data may be written only after the
    // scheduler answers with continue.
    if (ok)
        ok = cupsStartDestDocument(http, d, info, job, title.c_str(), readyPdf, 0, nullptr, 1) ==
             HTTP_STATUS_CONTINUE;
    if (ok) {
        std::vector<char> buffer(chunk);
        // Ends at the end of the file or at the first piece the scheduler does not accept.
        for (size_t n; ok && (n = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0;)
            ok = cupsWriteRequestData(http, buffer.data(), n) == HTTP_STATUS_CONTINUE;
        // The finishing call stands before ok, so it is made even after a failed write and the
        // request on the shared connection is closed.
        ok = cupsFinishDestDocument(http, d, info) == IPP_STATUS_OK && ok;
    }
    if (!ok) {
        // Copied before the cancel request, which would replace the library's last error with its
        // own.
        why = cupsLastErrorString();
        // A job that was created but not fully sent is cancelled, so it does not stay in the
        // queue. job is still 0 if creation failed.
        if (job > 0)
            cupsCancelDestJob(http, d, job);
        job = 0;
    }
    cupsFreeOptions(options, option);
    if (info)
        cupsFreeDestInfo(info);
    return job;
}

}  // namespace os
