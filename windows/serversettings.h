// windows/serversettings: the settings window of the built-in server (window 1527, application
// command 1527): its port or service, the workers of its thread pool and their time slice, the two
// web-service options, and the web-service log's level, largest number of records and keeping of
// bodies. It runs modally; OK checks the entries (the window stays open on a bad one, every value
// as typed), stores only what changed, starts the server anew on a new port when it can, and
// saves the configuration file. Escape, Cancel and closing store nothing.
#pragma once

#include <cstdint>
#include <string>

#include "windows/dialogfields.h"

inline constexpr uint32_t SRVSETtemplate = 1527;
// Fields of the window.
enum : int32_t {
    SRVSETport = 1,
    SRVSETworkers = 3,
    SRVSETslice = 4,
    SRVSETtextOption = 5,
    SRVSETaddressOption = 6,
    SRVSETlogLevel = 7,
    SRVSETopenLog = 8,
    SRVSETlogMax = 9,
    SRVSETlogOption = 10,
    SRVSETfirstLabel = 20,
    SRVSETlastLabel = 28,
};
// Settings of configuration group 0 the window keeps (the port 1017, workers 1019 and slice 1023
// are the server's own).
enum : int { SRVSETcfgTextOption = 1037, SRVSETcfgAddressOption = 1038 };
inline constexpr int32_t SRVSETdefaultWorkers = 5, SRVSETdefaultSlice = 20, SRVSETmostWorkers = 99;
// Texts: the log levels' lines, the errors of the entries, the notice that the server must start
// again.
enum : int {
    SRVSETtextLogLevels = 17294,
    SRVSETtextWorkers = 8924,
    SRVSETtextSlice = 8925,
    SRVSETtextAddress = 8930,
    SRVSETtextRestart = 25244,
};

class srvsetwindow : public fldDialogWindow {
public:
    srvsetwindow();
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    // The fields that take input in place of the template's, filled from the settings.
    void fill();
    // OK: false when an entry is refused (reported; the window stays open).
    bool confirm();
    void finish();

    // The settings as they were when the window opened.
    std::string port, textOption, addressOption;
    int32_t workers = SRVSETdefaultWorkers, slice = SRVSETdefaultSlice;
    bool* doneFlag = nullptr;
    bool closed = false;
};

// Whether an address option is valid: empty; or a "," (if any) that is neither the first
// character nor followed by another ",", and in the part after it a ":" (if any) that is neither
// its first character nor followed by another ":".
bool SRVSETvalidAddress(const std::string& option);
// Application command 1527: builds the window and runs it modally (0).
int SRVSETrun();
// The open window (null: none).
srvsetwindow* SRVSETwindow();
