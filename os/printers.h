// os/printers: the machine's printers, as the CUPS scheduler that the client library finds knows
// them (the CUPS_SERVER variable, the user's client configuration, else the local scheduler).
// A printer is a queue name; what it can do (its papers with their unprintable margins, its
// resolution, how many copies it makes, its paper sources) comes from the scheduler's
// attributes of the queue. A job is a finished PDF file sent to a queue.
//
// Nothing here keeps a connection open: every call asks the scheduler again, so a printer added
// or removed meanwhile is seen at the next call. Without a scheduler the lists are empty and the
// calls that need one fail with a text that says so. Measures are micrometres.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace os {

struct PrinterPaper {
    std::string name;         // the paper's keyword ("iso_a4_210x297mm", "na_letter_8.5x11in")
    std::string displayName;  // as the scheduler names it for people ("A4")
    int32_t width = 0, length = 0;
    // The unprintable margins of the paper on this printer.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct PrinterInfo {
    std::string name;  // the queue
    std::string description, location, makeAndModel, deviceUri;
    bool isDefault = false;
    std::vector<PrinterPaper> papers;
    int defaultPaper = -1;  // index into papers; -1 when the printer names none
    int32_t dpiX = 0, dpiY = 0;  // the default resolution; 0 when the printer gives none
    int32_t maxCopies = 1;
    std::vector<std::string> sources;  // paper sources (trays), the default one first when known
    bool landscapeDefault = false;
    bool duplex = false;
};

// The printers (name, description, location, default flag), sorted by name. False when no
// scheduler answered; the list is then empty.
bool printerList(std::vector<PrinterInfo>& out);
// The default printer's name: the scheduler's default, else the only printer; empty when none.
std::string printerDefault();
// Everything the scheduler tells of one printer; false, with a reason, when there is no such
// printer or it cannot be asked.
bool printerDetails(const std::string& name, PrinterInfo& out, std::string& why);
// The paper of a printer that matches a size within 1 mm in either direction: its index, or -1.
int printerPaperOfSize(const PrinterInfo& printer, int32_t width, int32_t length);

// The scheduler to ask from now on ("host:port"); empty: the one the environment names
// (CUPS_SERVER, the client configuration, the local scheduler).
void printerUseServer(const std::string& server);

struct PrintJobOptions {
    std::string title;
    int copies = 1;
    std::string paper;   // a paper keyword of the printer; empty: the printer's default
    std::string source;  // a paper source; empty: the printer's default
    bool duplex = false;
};
// Sends a finished PDF file to a printer as one job: the job's number, or 0 with the reason.
// The pages are laid out for the printer's paper already, so they are sent as pages that are
// ready to print and are not laid out again on the way.
int printerSubmit(const std::string& printer, const std::string& pdfFile, const PrintJobOptions& options,
                  std::string& why);

}  // namespace os
