// print/priobj: print-output objects, what a part of the program makes when it prints: each owns
// a copy of the thread's job settings, opens a print document with itself as the document's
// callback object, answers the document's messages and closes the document at the end. Every
// live object is in one global list (newest first), so a closing library can stop its prints and
// the notation can read the current report's page and record counters.
//
// Objects are made with new: closing an object that never opened deletes it, and so does closing
// one that was asked to delete itself when done.
#pragma once

#include <cstdint>
#include <string>

#include "print/document.h"
#include "print/job.h"

class qcmdevent;

// State flags of a print-output object.
inline constexpr std::uint8_t PRIobjOpen = 0x01;
inline constexpr std::uint8_t PRIobjClosed = 0x02;
inline constexpr std::uint8_t PRIobjReport = 0x04;
inline constexpr std::uint8_t PRIobjCloseRequested = 0x08;
inline constexpr std::uint8_t PRIobjDeleteWhenClosed = 0x10;
inline constexpr std::uint8_t PRIobjShowsWorking = 0x20;

// Destination commands that a print-output object leaves to its destination.
inline constexpr int PRImsgDestFirst = 32817;
inline constexpr int PRImsgDestLast = 32820;

class priobj : public PRIdocCallback {
public:
    priobj();
    ~priobj() override;
    priobj(const priobj&) = delete;
    priobj& operator=(const priobj&) = delete;

    std::int32_t message(PRIdocument& document, int message, std::int32_t value, void* data) override;
    virtual int open(const strxxx* title, bool confirm);
    virtual int close(bool force);
    virtual bool finish(bool deleteWhenDone, bool force);
    // Ends a print this object ran: closed (forced after an error) and deleted once closed, so it
    // must not be used afterwards. Answers error, or the close's error when there was none.
    int closeDeleting(int error);

    // The height of a line of the font on the document's printer (the default device before).
    std::int32_t lineHeight(const qfnt& font);

    PRIdocument* document() const { return request.document; }
    bool isOpen() const { return (state & PRIobjOpen) != 0; }
    // Asked to close, or closed already.
    bool isClosing() const { return (state & (PRIobjClosed | PRIobjCloseRequested)) != 0; }

    // The class whose full name is the default title and whose library's fonts the document uses.
    std::string ownerName;
    void* ownerLibrary = nullptr;
    PRIfontTables* fontTables = nullptr;

    priobj* next = nullptr;
    priobj* previous = nullptr;
    PRIsettings settings;
    PRIdocRequest request;
    qcmdevent* workingToken = nullptr;
    std::uint8_t state = 0;
    std::uint8_t methodNesting = 0;

private:
    bool enteredJob_ = false;
};

// Asks the user to confirm a job for the printer: 0, 23 when cancelled, or an error. Empty: the
// job goes ahead (there is no printer dialog here).
using PRIconfirmFn = int (*)(PRIsettings& settings);
void PRIsetConfirmJob(PRIconfirmFn confirm);

// ---- the global list ----
priobj* PRIfirstPrintObject();
bool PRIisPrintObject(const void* object);
// The object after the cursor (the first for none); false at the end.
bool PRInextPrintObject(priobj*& cursor);
// Stops the prints of a library (every print for none): report printers finish and delete
// themselves, the documents of the others are aborted.
void PRIcloseLibraryPrints(void* library);
bool PRIisLibraryIdle(void* library);
bool PRIanyReportPrinting();

// The counters the notation reads while no report prints: the last report's page number and
// record count.
void PRIsetLastReportCounts(std::int32_t pages, std::int32_t records);
std::int32_t PRIlastReportPageNumber();
std::int32_t PRIlastReportRecordCount();
