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
// The destination table here holds only these two built-in destinations; the page output of a
// document (rendering text objects on a grid of characters) belongs to the destination classes'
// further operations and is not built here.
//
// The data import and export file objects (the import file, the import and export port and a
// third one) live here too, because the destinations hand their port to them and close the import
// file before they release a file it also holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/file.h"
#include "print/destination.h"
#include "print/job.h"

// Destination numbers of the character destinations that take text directly.
inline constexpr int PRIdestPort = PRDport;
inline constexpr int PRIdestTextFile = PRDtextFile;

// The character destination base: what the direct text path asks of destinations 7 and 8. Their
// objects in the destination table (and any made for an output run) share one output each.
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
    qfile* output() const;

protected:
    int install(std::unique_ptr<qfile> file);
    int append(const unsigned char* bytes, int32_t length);

private:
    bool owner_ = false;
};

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

// ---- the destination table's entries 7 and 8 ----
// Gives the destination table the makers of 7 and 8 (before its built-in entries are made).
void PRIinstallCharacterDestinations();

// ---- by number, as commands use them ----
// The settings the file commands fill: text file name, append flag, port name and time-out.
PRIsettings& PRIfileSettings();
// Prepares 7 or 8 with the file commands' settings (the port object takes a copy of the port).
int PRDprepare(int number);
int PRDsendText(int number, const void* text, int32_t length, bool newLine, bool formFeed);
int PRDflush(int number);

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
