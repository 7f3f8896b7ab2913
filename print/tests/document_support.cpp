// Test support for print documents.
#include "print/tests/document_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "core/errors.h"
#include "core/strings.h"
#include "library/openlibs.h"
#include "platform/gdi.h"
#include "print/destination.h"
#include "print/documentcells.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "values/services.h"

namespace {

// The fixture whose test is running. makeRecording and the recording destination reach the test's
// members through it, so it must be set before a destination is made and must outlast the closing
// of the documents, which can still print pages.
DocumentTest* current = nullptr;

std::unique_ptr<PRIdestination> makeRecording(int, PRIdocument&)
{
    // The log is shared by reference, but keeps and currentPage are copied here, so a test must
    // set them before the destination is made.
    return std::make_unique<recordingDestination>(current->log, current->keeps, current->currentPage);
}

FVALservices savedValues;

}  // namespace

namespace {

// The text of an object's value (empty without one).
std::string objectText(const PRIobject& o)
{
    str255 s;
    if (o.value)
        o.value->getChar(s);
    return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length()));
}

}  // namespace

int recordingDestination::attach(PRIdocument&)
{
    log_.calls.push_back("attach");
    return keeps_ ? PRIerrKeptAttached : 0;
}

int recordingDestination::printPage(PRIdocument& d, int part, std::int32_t page, bool more)
{
    log_.calls.push_back("page " + std::to_string(page) + "." + std::to_string(part) + (more ? "+" : ""));
    if (part == 1)
        log_.pages.push_back(page);
    int e = 0;
    qlist* objects = PRIdocObjectList(d, page, e);
    // -1 marks a page whose list could not be had, as distinct from 0 for a blank page.
    log_.objectsSeen[page] = objects ? objects->rowCount() : -1;
    if (part == 1 && objects) {
        // eachObject takes a plain function pointer and adds one string per object, so show can
        // neither capture nor skip. Owner-drawn objects therefore answer a marker that is erased
        // afterwards; an empty string would not do, as a text object may be empty.
        log_.textsSeen[page] = current->eachObject(d, page, [](const PRIobject& o) {
            return o.kind == PRIkindOwnerDrawn ? std::string("\x01") : objectText(o);
        });
        std::erase(log_.textsSeen[page], std::string("\x01"));
        // Here the empty string can be the marker, because an owner-drawn entry has at least its
        // tag and colon: tag 7 without a value gives "7:".
        log_.ownerDrawnSeen[page] = current->eachObject(d, page, [](const PRIobject& o) {
            return o.kind == PRIkindOwnerDrawn ? std::to_string(o.ownerTag) + ":" + objectText(o) : std::string();
        });
        std::erase(log_.ownerDrawnSeen[page], std::string());
    }
    return e;
}

int recordingDestination::finish(PRIdocument&)
{
    log_.calls.push_back("finish");
    return 0;
}

std::int32_t recordingCallback::message(PRIdocument& d, int message, std::int32_t, void* data)
{
    messages.push_back(message);
    // The rectangles are changed in the caller's own PRIpagePos. Edges are inclusive: with a
    // printable top of 0 and a headerHeight of 10000 the header covers 0 to 9999 and the body
    // starts at 10000.
    if (message == PRImsgPageStart && headerHeight > 0) {
        auto* pos = static_cast<PRIpagePos*>(data);
        pos->header = PRIrect{pos->printable.left, pos->printable.top, pos->printable.right,
                              pos->printable.top + headerHeight - 1};
        pos->body.top = pos->printable.top + headerHeight;
    }
    if (message == PRImsgPageHeader && !headerText.empty()) {
        fldvalbuf v;
        PRIobject o = DocumentTest::text(v, headerText.c_str(), 0, 0, 50000, 4999);
        o.position.mode = 4;
        o.position.page = std::int16_t(static_cast<PRIpagePos*>(data)->page);
        PRIdocPrintText(d, o);
    }
    return 0;
}

bool standInFonts::windowEntry(int platform, int n, PRIfontEntry& out)
{
    auto it = window.find({platform, n});
    if (it == window.end())
        return false;
    out = it->second;
    return true;
}

bool standInFonts::reportEntryName(int platform, int n, std::string& out)
{
    auto it = report.find({platform, n});
    if (it == report.end())
        return false;
    out = it->second;
    return true;
}

qfnt standInFonts::reportFont(int n)
{
    qfnt f;
    // The number is put into the font itself, so a test can tell which entry was asked for: 3
    // gives charset 3 and pitchAndFamily 0x23.
    f.charset = std::uint8_t(n);
    f.pitchAndFamily = std::uint8_t(0x20 + n);
    return f;
}

void DocumentTest::setUpForReports(PRIsettings& settings)
{
    PRDinstall();
    // The qualified name bypasses virtual dispatch, so a derived fixture's SetUp is not run from
    // here.
    DocumentTest::SetUp();
    PRIinitDestinations();
    keeps = true;
    settings = characterSettings();
    settings.flags1 |= PRIflagPaged;
}

void DocumentTest::SetUp()
{
    current = this;
    // Saved before anything else is set up, so that TearDown can put back the table found here.
    savedValues = FVALserviceTable();
    ROWprovideServices();
    GDI_init(nullptr, nullptr, 0, nullptr);
    // A failure here returns at once and skips the test body, but TearDown still runs and has to
    // cope with a half-made environment.
    ASSERT_EQ(PRIgetJob(), 0);
    PRIsetDestinationMaker(makeRecording);
}

void DocumentTest::TearDown()
{
    // The list may hold documents the test has already closed, so each pointer is checked against
    // the registry first. Closing is forced because a kept document would survive a plain close.
    // It comes before the services are taken down.
    for (PRIdocument* d : opened)
        if (PRIdocIsValid(d))
            PRIdocClose(d, true);
    PRIsetDestinationMaker(nullptr);
    while (XPRIentryCount() > 0)
        PRIreleaseJob();
    GDI_term();
    ROWsetServices({});
    FVALsetServices(std::move(savedValues));
    current = nullptr;
}

PRIdocument* DocumentTest::open(std::uint16_t options, const PRIsettings* settings)
{
    PRIdocRequest r;
    r.callbackObject = &callback;
    r.settings = settings;
    r.options = options;
    // EXPECT rather than ASSERT, which needs a function returning void. After a failure the caller
    // can get null, so tests check the result.
    EXPECT_EQ(PRIdocOpen(r, false), 0);
    if (r.document)
        opened.push_back(r.document);
    return r.document;
}

PRIsettings DocumentTest::characterSettings()
{
    PRIsettings s;
    PRIsettingsDefaults(s);
    // Assigned, not added, so the default flags are dropped; a test adds PRIflagPaged or others
    // itself.
    s.flags1 = PRIflagCharacters;
    s.charWidth = 1000;
    s.lineHeight = 4000;
    return s;
}

PRIobject DocumentTest::text(fldval& value, const char* s, std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom)
{
    str255 t;
    t.set(s, 2);
    value.setChar(t, 0);
    PRIobject o;
    o.kind = PRIkindText;
    // The object only points at the caller's value, which must live as long as the object is used.
    o.value = &value;
    o.position.left = left;
    o.position.top = top;
    o.position.right = right;
    o.position.bottom = bottom;
    return o;
}

std::vector<std::string> DocumentTest::eachObject(PRIdocument& d, std::int32_t page,
                                                  std::string (*show)(const PRIobject&))
{
    std::vector<std::string> out;
    int e = 0;
    qlist* objects = PRIdocObjectList(d, page, e);
    // Rows count from 1. Without a list the result is empty, just as for a blank page.
    for (std::int32_t r = 1; objects && r <= objects->rowCount(); ++r) {
        PRIobject o;
        fldvalbuf v;
        PRIdocReadObject(d, *objects, r, o, v);
        out.push_back(show(o));
    }
    return out;
}

std::vector<std::string> DocumentTest::rects(PRIdocument& d, std::int32_t page)
{
    return eachObject(d, page, [](const PRIobject& o) {
        return std::to_string(o.position.left) + "," + std::to_string(o.position.top) + "," +
               std::to_string(o.position.right) + "," + std::to_string(o.position.bottom);
    });
}

std::vector<std::string> DocumentTest::texts(PRIdocument& d, std::int32_t page) { return eachObject(d, page, objectText); }

std::string PRTtestPath(const std::string& name)
{
    const char* base = std::getenv("ZV_TEST_TMP");
    // A variable that is set but empty counts as not set.
    return std::string(base && *base ? base : "/tmp") + "/" + name;
}

int PRTcreateLibrary(const std::string& pattern, const std::string& fileName, std::string& dir, tqappfile*& lib)
{
    dir = PRTtestPath(pattern);
    // mkdtemp writes the name it chose over the six X's at the end of dir, so the caller gets the
    // real folder. The folder above must exist already, and nothing here removes the new one.
    if (!::mkdtemp(dir.data()))
        return -1;
    const std::string p = dir + "/" + fileName;
    str255 file;
    file.set(p.data(), int(p.size()), STRtagOs);
    LIBopenOptions o;
    o.create = true;
    return APPopenLibrary(lib, file, FILEfolder(), o);
}

std::string PRTfileBytes(const std::string& path)
{
    // Binary mode keeps the bytes unchanged. A file that cannot be opened yields no characters, so
    // the result does not tell it from an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
