// print/printapi: the operations through which print output objects, the text and report
// printers, components and the platform's printer output work on a print document, and the
// print system's error numbers: their message texts, their reporting and their conversion into
// a method's error code.
//
// Every document operation checks that the print system is entered and the document valid, and
// ends by recording a serious error in the document, so that a failed document answers that
// error to every later operation until it is closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"
#include "print/document.h"

struct PRIobject;
struct PRIarea;
class fldval;

// ---- checks and errors ----
int PRIcheckEntered();
int PRIcheckDocument(PRIdocument* document);
// Answers the error unchanged; errors 21 to 25 and tagged ones stick to the document.
int PRIsetStickyError(PRIdocument* document, int error);
void PRIsetDocumentError(PRIdocument* document, int error);
std::int32_t PRItagError(std::int32_t nativeError);
std::int32_t PRItagComponentError(std::int32_t nativeError);
// Composes the message of an error (heading, then detail); answers the heading's number and
// gives the detail's number.
int PRIerrorText(std::int32_t error, strxxx& out, std::int32_t* detail = nullptr);
// Shows an error's message; 0 and 23 show nothing. Serious errors are reported without ending
// the program: the document keeps them as its sticky error.
void PRIreportError(std::int32_t error);
// The same, as the design environment's inspector calls it.
inline void PRIshowError(std::int32_t error) { PRIreportError(error); }
// A method's error number: 0, 3 for a cancelled output, else the heading's number with the
// message set as the thread's error code.
int PRIerrorNumber(std::int32_t error);

// ---- documents ----
int PRIopenDocument(PRIdocRequest& request);
int PRIcloseDocument(PRIdocument* document, bool force);
int PRIendDocument(PRIdocument* document);
int PRIabortDocument(PRIdocument* document);
// Sends a finished (closed) document to the settings' destination.
int PRIoutputDocument(PRIdocument* document, PRIsettings& settings);
int PRIendPages(PRIdocument* document, std::int32_t upTo);
int PRInewPage(PRIdocument* document);
int PRIendLastPage(PRIdocument* document);
int PRIpageGeometry(PRIdocument* document, PRIpagePos& pos);
// The record's five rectangles become the page's; 18 once the page has ended.
int PRIchangePage(PRIdocument* document, PRIpagePos& pos);
// A page setup for the page being started, only while its page-start message runs (else 15).
int PRIsetPageSetup(PRIdocument* document, PRIjob& job, PRIpagePos& pos);
int PRIaddObject(PRIdocument* document, PRIobject& object);
int PRIdefineArea(PRIdocument* document, PRIarea& area);
int PRIendArea(PRIdocument* document, std::uint32_t id);
int PRIdeleteArea(PRIdocument* document, std::uint32_t id);
int PRIgetArea(PRIdocument* document, PRIarea& area);
// Writes an area back, moving its objects with it; 11 when there is none of its id.
int PRIupdateArea(PRIdocument* document, const PRIarea& area);
// Grows (or shrinks) an area by the given amounts, as far as its flags let it grow.
int PRIgrowArea(PRIdocument* document, std::uint32_t id, std::int32_t width, std::int32_t height);
int PRIresolveAligned(PRIdocument* document);
// The object that text sent to a destination without text of its own prints through.
void* PRIsetTextTarget(PRIdocument* document, void* target);
void* PRIgetTextTarget(PRIdocument* document);

// ---- the thread's settings ----
// The job settings of the calling thread (a record of the process when no thread record is set).
PRIsettings& PRIthreadSettings();
// While it lives, the calling thread's settings are the given ones (a report answering the print
// preferences from its own copy).
class PRIsettingsScope {
public:
    explicit PRIsettingsScope(PRIsettings& settings);
    ~PRIsettingsScope();
    PRIsettingsScope(const PRIsettingsScope&) = delete;
    PRIsettingsScope& operator=(const PRIsettingsScope&) = delete;

private:
    PRIsettings* saved_;
};
// Makes the number the thread's destination: the settings lose their window, page text and the
// per-output flags. Answers the previous number.
int PRDselect(int number);
// Text to a destination: through writeText for one that takes text (18 when not prepared);
// otherwise 2 (text objects for a report printer's document come with the report printer).
int PRDsendText(int number, PRIdocument* document, const char* text, std::int32_t length, bool newLine,
                bool formFeed);
// What the lower layers ask of print: leaving the print system after an error, printing a print file with the
// thread's settings (0, 23 or an error), settings records made and freed for them, and the names
// of the registered destinations.
void PRIleaveJob();
int PRIprintFileWithThreadSettings(const strxxx& file);
void* PRIcreateSettings();
void PRIdestroySettings(void* settings);
std::vector<std::string> PRIregisteredDestinationNames();

// ---- print files ----
// Prints a print file: the request gets the file's name when it has none; on success the
// document keeps the file.
int PRIprintFile(PRIdocRequest& request, const strxxx& fileName);
// The same from the bytes of a binary value.
int PRIprintFileData(PRIdocRequest& request, fldval& data);
