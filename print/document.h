// print/document: the print document. It collects everything printed between opening and closing
// one print output: its pages (one below the other in flow coordinates), the object list of each
// page, the page setup of each page, the fonts used (fontmap.h) and the areas objects are placed
// in (printobjects.h). Finished pages go to the document's destinations as they complete; pages
// already sent move out of memory into a spool file of the document's own (a temporary file that
// goes with the document), so a long printout keeps at most 10 pages (or 1 MB packed) in memory.
//
// Invariants: a live document is in the object registry with the tag "PRIJ" (PRIdocIsValid asks
// the registry, never the memory behind a pointer); each page's objects are in the content store
// (its content row), in the spool file (offset and length), or both; the first serious error
// (21 to 25, or a tagged native error) sticks, and every later operation answers it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/strings.h"
#include "print/fontmap.h"
#include "print/job.h"
#include "print/units.h"

class qfile;
class qlist;
struct PRIdocument;
struct PRIalignedSet;

inline constexpr std::uint32_t PRIdocTag = REGtag("PRIJ");

// State flags of a document.
inline constexpr std::uint8_t PRIstateCharacters = 0x01;
inline constexpr std::uint8_t PRIstateClosed = 0x02;
inline constexpr std::uint8_t PRIstateKept = 0x04;
inline constexpr std::uint8_t PRIstateFromFile = 0x08;
inline constexpr std::uint8_t PRIstateOutputFile = 0x10;
inline constexpr std::uint8_t PRIstateDeferStarted = 0x20;
inline constexpr std::uint8_t PRIstateDeferred = 0x40;
// The pages go out when the document closes, those of the settings' page range in its order.
inline constexpr std::uint8_t PRIstateRanged = 0x80;

// Page flags (page list column 1).
inline constexpr std::int32_t PRIpageStarting = 2;
inline constexpr std::int32_t PRIpageEnded = 4;
inline constexpr std::int32_t PRIpageOutput = 8;
inline constexpr std::int32_t PRIpageStartDone = 16;
inline constexpr std::int32_t PRIpageHeaderDone = 32;
inline constexpr std::int32_t PRIpageFooterDone = 64;
inline constexpr std::int32_t PRIpageDeferred = 128;

// Page list columns.
enum : int {
    PRIpgFlags = 1,
    PRIpgParts = 2,
    PRIpgContent = 3,
    PRIpgSpoolOffset = 4,
    PRIpgSpoolLength = 5,
    PRIpgTop = 6,
    PRIpgPaper = 7,
    PRIpgPrintable = 11,
    PRIpgBody = 15,
    PRIpgHeader = 19,
    PRIpgFooter = 23,
    PRIpgSetup = 27,
    PRIpageColumns = 27,
};

// Where the document sends finished pages: the printer, a preview, a file, ... Each destination
// is attached once, asked to print page parts, and finished when the document closes (or only
// detached when it keeps the document, as a preview does).
class PRIdestination {
public:
    virtual ~PRIdestination() = default;
    // 0, or PRIerrKeptAttached (also success); anything else refuses the document.
    virtual int attach(PRIdocument& document) = 0;
    virtual int printPage(PRIdocument& document, int part, std::int32_t page, bool morePartsFollow) = 0;
    virtual int finish(PRIdocument& document) = 0;
    // A preview keeps the document after it closes and reads its pages back.
    virtual bool keepsDocument() const { return false; }
    // The page a screen or preview shows now (0 for others).
    virtual std::int32_t currentPage() const { return 0; }
};

// Makes a destination of a type for a document; the destinations register it.
using PRIdestinationMaker = std::unique_ptr<PRIdestination> (*)(int type, PRIdocument& document);
void PRIsetDestinationMaker(PRIdestinationMaker maker);
// A destination of the document's settings' type (null when none can be made).
std::unique_ptr<PRIdestination> PRIdocMakeDestination(PRIdocument& document);

// The callback object of a document: page start, header and footer, owner-drawn objects, delete.
class PRIdocCallback {
public:
    virtual ~PRIdocCallback() = default;
    virtual std::int32_t message(PRIdocument& document, int message, std::int32_t value, void* data) = 0;
};
using PRIdocCallbackFn = std::int32_t (*)(PRIdocCallback* object, PRIdocument& document, int message,
                                          std::int32_t value, void* data);

// The page position record: the page and part, the region of flow coordinates that part shows,
// and the page's rectangles in page coordinates.
struct PRIpagePos {
    std::int32_t page = 0;
    std::int32_t pagePart = 0;  // page << 16 | part (from 1)
    PRIrect region;
    PRIrect paper, printable, body, header, footer;
};

struct PRIdocRequest {
    std::int32_t version = 0;
    PRIdocCallbackFn callback = nullptr;
    PRIdocument* document = nullptr;
    PRIfontTables* fontOwner = nullptr;
    const PRIsettings* settings = nullptr;
    const strxxx* name = nullptr;
    PRIdocCallback* callbackObject = nullptr;
    std::int32_t reserved = 0;
    std::uint16_t options = 0;
};

// A page's objects in memory.
struct PRIcontentRow {
    std::int32_t page = 0;
    std::unique_ptr<qlist> objects;
};

struct PRIdocument {
    PRIdocument();
    ~PRIdocument();
    PRIdocument(const PRIdocument&) = delete;
    PRIdocument& operator=(const PRIdocument&) = delete;

    std::uint32_t tag = 0;
    std::uint32_t serial = 0;
    std::int32_t stickyError = 0;
    PRIdocument* previous = nullptr;
    PRIdocument* next = nullptr;
    std::unique_ptr<qlist> pages;
    std::unique_ptr<qlist> setups;
    std::vector<PRIcontentRow> content;
    // An empty page's object list, kept when its page leaves the store so that the next page
    // takes it instead of building one: blank pages of a long report then cost no list each.
    std::unique_ptr<qlist> spareObjects;
    // Object lists built for pages (not counting the spare taken again).
    std::int32_t objectListsMade = 0;
    std::unique_ptr<qlist> areas;
    std::unique_ptr<qlist> fonts;
    std::unique_ptr<qfile> spool;
    std::vector<std::unique_ptr<PRIdestination>> destinations;
    std::unique_ptr<PRIalignedSet> aligned;
    std::int32_t firstOutputPage = 0;
    // Pages 1 to this are ended and output: ending the pages up to one starts after them.
    std::int32_t settledPages = 0;
    // Pages 1 to this have passed the objects that run over them on to the next page.
    std::int32_t overflowPages = 0;
    std::int32_t objectCounter = 0;
    std::int32_t version = 0;
    PRIdocCallbackFn callback = nullptr;
    PRIfontTables* fontOwner = nullptr;
    PRIsettings settings;
    std::unique_ptr<PRIjob> deviceJob;  // the settings' job
    std::unique_ptr<str255> name;
    PRIdocCallback* callbackObject = nullptr;
    std::int32_t reserved = 0;
    std::uint16_t options = 0;
    std::uint8_t state = 0;
    void* textTarget = nullptr;  // the print output object that text sent to a destination prints through
};

// ---- life ----
int PRIdocOpen(PRIdocRequest& request, bool fromFile);
int PRIdocClose(PRIdocument* document, bool force);
void PRIdocDestroy(PRIdocument* document);
bool PRIdocIsValid(const PRIdocument* document);
std::int32_t PRIdocSend(PRIdocument& document, int message, std::int32_t value, void* data);
// The first document of the global chain (documents are appended at its end).
PRIdocument* PRIfirstDocument();
// Records an error: errors 21 to 25 and tagged ones stick. Answers the error.
int PRIdocSetError(PRIdocument& document, int error);
// A native error of a lower layer in the print system's numbering.
std::int32_t PRIdocTagNative(std::int32_t error);

// ---- pages ----
int PRIdocNewPage(PRIdocument& document);
int PRIdocEndPage(PRIdocument& document, std::int32_t page);
// After ending page last: a new page, unless ending it made one already.
int PRIdocNextPage(PRIdocument& document, std::int32_t last);
int PRIdocPageGeometry(PRIdocument& document, PRIpagePos& pos);
bool PRIdocFindPageAt(PRIdocument& document, std::int32_t y, std::int32_t x, PRIpagePos& pos);
bool PRIdocEnsurePage(PRIdocument& document, int part, std::int32_t page, bool mayCreate);
int PRIdocOutputPage(PRIdocument& document, std::int32_t page);
std::int32_t PRIdocPageCount(const PRIdocument* document);

// Column accessors of the page list: nothing, or 0, outside 1 to the page count.
std::int32_t PRIdocPageFlags(PRIdocument& document, std::int32_t page);
void PRIdocSetPageFlags(PRIdocument& document, std::int32_t page, std::int32_t flags);
int PRIdocPageParts(PRIdocument& document, std::int32_t page);
void PRIdocSetPageParts(PRIdocument& document, std::int32_t page, int parts);  // clamped to 1 to 8
std::int32_t PRIdocPageContent(PRIdocument& document, std::int32_t page);
void PRIdocSetPageContent(PRIdocument& document, std::int32_t page, std::int32_t row);
std::int32_t PRIdocPageSetup(PRIdocument& document, std::int32_t page);
void PRIdocSetPageSetup(PRIdocument& document, std::int32_t page, std::int32_t row);
std::int32_t PRIdocSpoolOffset(PRIdocument& document, std::int32_t page);
std::int32_t PRIdocSpoolLength(PRIdocument& document, std::int32_t page);
void PRIdocSetSpool(PRIdocument& document, std::int32_t page, std::int32_t offset, std::int32_t length);
// The page of a content store row (0 outside it).
std::int32_t PRIdocContentPage(PRIdocument& document, std::int32_t row);

// ---- page setups ----
int PRIdocAddPageSetup(PRIdocument& document, const PRIjob& job, std::int32_t page);
int PRIdocApplyPageSetup(PRIdocument& document, PRIjob& job, std::int32_t page, bool apply);

// ---- memory and spool ----
int PRIdocPageOut(PRIdocument& document);
int PRIdocPageIn(PRIdocument& document, std::int32_t page);
void PRIdocDropPage(PRIdocument& document, std::int32_t page);
// The page's object list (read back from the spool, or made); null with the error.
qlist* PRIdocObjectList(PRIdocument& document, std::int32_t page, int& error);
// The packed size of the objects in memory.
std::int64_t PRIdocContentSize(PRIdocument& document);

// ---- ranges and files ----
// The next range of a range text ("E2-8,C"); the text is consumed as ranges are taken.
bool PRIdocNextRange(PRIdocument& document, bool first, std::string& range, std::int32_t& from, std::int32_t& to,
                     bool& oddOnly, bool& evenOnly);
// Every page of the ranges, in print order (first to last, backwards when first is greater).
std::vector<std::int32_t> PRIdocRangePages(PRIdocument& document, const std::string& ranges);
// Sends every page (of the ranges, when given) to the document's destinations.
int PRIdocOutputAll(PRIdocument& document, const std::string& ranges);
int PRIdocReadFile(PRIdocRequest& request, std::unique_ptr<qfile> file);

// The fill colour of panels that the property inspector draws.
std::uint32_t PRIpanelColour();

// The paper and printable rectangles of a job (micrometres, page coordinates).
void PRIdocJobRects(const PRIjob& job, PRIrect& paper, PRIrect& printable);
// Text measured for a document: width of the text in micrometres, line height of a font.
std::int32_t PRIdocTextWidth(PRIdocument& document, const char* text, std::int32_t length, const qfnt& font);
std::int32_t PRIdocLineHeight(PRIdocument& document, const qfnt& font);
