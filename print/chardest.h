// print/chardest: the character destinations' direct path: the text file (destination 8) and the
// port (destination 7) as method commands and the data export write to them, and the data import
// and export file objects.
//
// Each of the two has one shared output for the whole program, a file object: the text file opened
// or created by name, the port opened by its device name. A destination is prepared while its
// shared output exists; preparing an open one answers 16, unpreparing a closed one 16. The object
// that opened the output owns it and closes it when it is unprepared. Text goes out with the line
// end CR LF and, while the OEM output switch is on, in the OEM character set; raw data goes out
// unchanged. Both are appended at the end of what was written so far.
//
// The same classes print a document's pages as plain text (chardestpage.cpp), and the clipboard
// (destination 6) collects pages and text in a buffer of its own that goes on the clipboard.
//
// The data import and export file objects (the import file, the import and export port and a
// third one) live here too, because the destinations hand their port to them and close the import
// file before they release a file it also holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/ports.h"
#include "print/destination.h"
#include "print/job.h"

// Destination numbers of the character destinations that take text directly.
inline constexpr int PRIdestPort = PRDport;
inline constexpr int PRIdestTextFile = PRDtextFile;

// The character destination base: destinations 6, 7 and 8. Their objects in the destination table
// (and any made for an output run) share one output each. A document's pages are printed on a
// grid of character cells: each text object lands in the line of its top and the columns of its
// rectangle, cut to the rectangle (unless it may overflow) and to the page's body; each finished
// page becomes its lines ended by CR LF.
class priouttext : public prioutobj {
public:
    explicit priouttext(int type);
    priouttext(const priouttext&) = delete;
    priouttext& operator=(const priouttext&) = delete;

    // Opens the shared output with the settings: 0, 16 when it is open already, or a file error.
    int prepare(PRIsettings& settings) override = 0;
    // Closes the shared output when this object owns it (else only forgets it): 0 or 16.
    int unprepare() override;
    bool isPrepared() const override;
    // Writes out the output's buffers: 0, or 16 without an output.
    int flush() override;
    // The text, then the line end when newLine, then a form feed (12) when formFeed: 0, 18 when
    // not prepared, or a write error.
    int writeText(const char* text, int32_t length, bool newLine, bool formFeed) override;
    // The bytes unchanged: 0, 18 when not prepared, or a write error.
    int writeData(const void* data, int32_t length) override;
    // The shared output of this destination (null when not prepared).
    virtual qfile* output() const;

    // ---- a document's pages ----
    // Measures the character cell from the system font when the settings give none; paged output
    // follows the settings, and the shared output is prepared when it is not open yet.
    int attachTo(PRIdocument& document, PRIsettings& settings) override;
    // The last page goes out, then the output closes when this object opened it.
    int detach() override;
    // Part 1 of a page first sends the page before it.
    int printPart(int part, std::int32_t page) override;
    void mapPosition(PRIpagePos& pos, PRIposition& position, PRIrect& clip) override;
    // Only texts are printed.
    int renderObject(PRIobject& object, const PRIrect& clip) override;
    int renderText(PRIobject& object) override;
    // Turns the lines of the page just rendered into text and writes it.
    virtual int flushPage();
    // The lines of the current page (index 0 is line 1); empty before the first page.
    const std::vector<std::string>& pageLines() const { return lines_; }

protected:
    priouttext(int type, std::uint8_t flags, std::uint8_t flags2, int pane2);
    int install(std::unique_ptr<qfile> file);
    int append(const unsigned char* bytes, int32_t length);
    // Writes one page's text (lines with their ends) to the output.
    virtual int writePage(const std::string& text);
    // The text of the page just rendered.
    std::string pageText() const;
    // Set while the object opened its shared output itself and must close it.
    bool owner_ = false;

private:
    int placeText(const std::string& text, const PRIposition& position, std::int32_t just, bool mayOverflow);
    std::vector<std::string> lines_;
    bool started_ = false;  // a page was rendered (the lines list exists)
    bool lastPage_ = false;  // detaching: the last page ends at its last line
    PRIrect clip_;
};

// Destination 6: the clipboard. Pages and text collect in a buffer of the program that goes on
// the clipboard as plain text when the destination is unprepared; it is never paged.
class prioutclip : public priouttext {
public:
    prioutclip();
    int prepare(PRIsettings& settings) override;
    int unprepare() override;
    bool isPrepared() const override;
    qfile* output() const override { return nullptr; }
    // The clipboard keeps nothing to write out: 2.
    int flush() override;
    int writeText(const char* text, int32_t length, bool newLine, bool formFeed) override;
    int attachTo(PRIdocument& document, PRIsettings& settings) override;
    // What the buffer holds so far (empty when not prepared).
    static std::string buffered();

protected:
    int writePage(const std::string& text) override;
};

// Destination 9: the document's texts as tab-separated lines poked to the program's current DDE
// conversation when the run ends: a tab between texts of one top, a carriage return before a
// text lower down; character values go between double quotes. Nothing is ever cut.
class prioutdde : public prioutobj {
public:
    prioutdde();
    int attachTo(PRIdocument& document, PRIsettings& settings) override;
    // Sends what was collected: 0, 25 without a conversation or when the transfer is refused.
    int detach() override;
    int printPart(int part, std::int32_t page) override;
    void mapPosition(PRIpagePos& pos, PRIposition& position, PRIrect& clip) override;
    int renderText(PRIobject& object) override;
    // What the run has collected so far.
    const std::string& collected() const { return text_; }

private:
    friend int PRIOUTcloseDde(prioutdde& destination);
    std::string text_;
    std::int32_t lastTop_ = -1;
};

// The detach step of destination 9: the base's detach, then what was collected handed to the
// current conversation; 25 without one or when it refuses. The collected text goes either way.
int PRIOUTcloseDde(prioutdde& destination);

// Destination 8: a text file, created afresh or (append flag of the settings) opened at its end.
class prioutfile : public priouttext {
public:
    prioutfile() : priouttext(PRIdestTextFile) {}
    int prepare(PRIsettings& settings) override;
    int unprepare() override;
};

// Destination 7: a port, opened by its device name; its receive time-out comes from the settings.
class prioutport : public priouttext {
public:
    prioutport() : priouttext(PRIdestPort) {}
    int prepare(PRIsettings& settings) override;
    // The import and export port object lets go of the port once it closes.
    int unprepare() override;
};

// ---- the destination table's entries 6 to 9 ----
// Gives the destination table the makers of 6 to 9 (before its built-in entries are made).
void PRIinstallCharacterDestinations();

// ---- by number, as commands use them ----
// The settings the file commands fill: text file name, append flag, port name and time-out.
PRIsettings& PRIfileSettings();
// Prepares 7 or 8 with the file commands' settings (the port object takes a copy of the port).
int PRDprepare(int number);
int PRIOUTsendText(int number, const void* text, int32_t length, bool newLine, bool formFeed);
int PRIOUTflushDest(int number);

// ---- what data import and export use ----
int PRIcheckDestination(int number);
// Closes destination 8 or 7 (and deletes an export writer that writes to it).
void PRIcloseDestination(int number);
// A copy of the file object of destination 8 or 7 when it is open; false otherwise.
bool PRIdestinationFile(int number, qfile& out);
// Raw bytes: 0, 2 for a destination that takes none, 18 when not prepared.
int PRIwriteBytes(int number, const void* bytes, int32_t length);
int PRIwriteText(int number, const void* bytes, int32_t length, bool newLine);

// The data import and export file objects.
struct IMPfileObjects {
    qfile importFile;  // the import file, opened by name
    qfile port;        // the import and export port: a copy of the prepared port
    qfile third;
};
IMPfileObjects& IMPfiles();
// Empties a file object that holds a copy of another's descriptor without closing it.
void IMPforget(qfile& file);

// Port names: texts 10304, 10305, ... up to the first empty one. A name is its position among
// them (from 0), or -1 for a device path ("/dev/..."); 1201 for any other name.
int PRIportNumber(const strxxx& name, int& number);
// The device a port name stands for.
std::string PRIportDevice(const strxxx& name);
// The device control block of port output's settings ($destparameter the rate, 0 for 9600, and
// the parity, handshake, data bits and stop bits of the port properties).
PORTdcb PRIportBlock(const PRIportSettings& port);
