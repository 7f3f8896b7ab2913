// Test support for print documents: the environment (real lists, the text layer with its fonts,
// the print system entered), a recording destination, a callback object that records its
// messages, and a stand-in for a library's font tables.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "print/document.h"
#include "print/fontmap.h"
#include "print/printobjects.h"
#include "print/services.h"
#include "values/fldval.h"

// What a destination was asked, in order: "attach", "page 3.1+" (page 3, part 1, more follow),
// "finish".
struct recordingLog {
    std::vector<std::string> calls;
    std::vector<std::int32_t> pages;  // the pages printed (each part once)
    // Objects the destination read back for each page it printed: the page's object count.
    std::map<std::int32_t, std::int32_t> objectsSeen;
    // The texts of each page's objects as printed (part 1), in their order; owner-drawn objects
    // apart, as "owner tag:value".
    std::map<std::int32_t, std::vector<std::string>> textsSeen;
    std::map<std::int32_t, std::vector<std::string>> ownerDrawnSeen;
};

class recordingDestination final : public PRIdestination {
public:
    recordingDestination(recordingLog& log, bool keeps, std::int32_t current = 0)
        : log_(log), keeps_(keeps), current_(current)
    {
    }
    int attach(PRIdocument&) override;
    int printPage(PRIdocument& d, int part, std::int32_t page, bool more) override;
    int finish(PRIdocument&) override;
    bool keepsDocument() const override { return keeps_; }
    std::int32_t currentPage() const override { return current_; }

private:
    recordingLog& log_;
    bool keeps_;
    std::int32_t current_;
};

class recordingCallback final : public PRIdocCallback {
public:
    std::int32_t message(PRIdocument& d, int message, std::int32_t value, void* data) override;
    std::vector<int> messages;
    // Given to each page at its start: a header of this height (0: none) at the body's top.
    std::int32_t headerHeight = 0;
    // Printed as a header object on each page (none when empty).
    std::string headerText;
};

// Font tables of several platforms, filled by the test.
class standInFonts final : public PRIfontTables {
public:
    bool windowEntry(int platform, int n, PRIfontEntry& out) override;
    bool reportEntryName(int platform, int n, std::string& out) override;
    qfnt reportFont(int n) override;
    std::map<std::pair<int, int>, PRIfontEntry> window;  // (platform, entry)
    std::map<std::pair<int, int>, std::string> report;
};

class DocumentTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // The set-up of report runs: the built-in destinations around the document environment,
    // documents kept by the recording destination, and paged character settings.
    void setUpForReports(PRIsettings& settings);
    // Opens a document with the settings (defaults when none) and the recording destination.
    PRIdocument* open(std::uint16_t options = 0, const PRIsettings* settings = nullptr);
    // Settings for character output: 1 mm characters, 4 mm lines.
    static PRIsettings characterSettings();
    // A text object of kind 101 at a flow position.
    static PRIobject text(fldval& value, const char* s, std::int32_t left, std::int32_t top, std::int32_t right,
                          std::int32_t bottom);
    // The objects of a page as "left,top,right,bottom" (read back like a destination does).
    std::vector<std::string> rects(PRIdocument& d, std::int32_t page);
    std::vector<std::string> texts(PRIdocument& d, std::int32_t page);
    std::vector<std::string> eachObject(PRIdocument& d, std::int32_t page, std::string (*show)(const PRIobject&));

    recordingLog log;
    recordingCallback callback;
    bool keeps = false;
    std::int32_t currentPage = 0;
    std::vector<PRIdocument*> opened;
};

// A file in the tests' scratch folder (ZV_TEST_TMP, else /tmp).
std::string PRTtestPath(const std::string& name);
// A new library named fileName in a new scratch folder made from pattern ("name-XXXXXX"): the
// folder in dir, the open library in lib; 0, or -1 when the folder cannot be made, or the
// open's error.
class tqappfile;
int PRTcreateLibrary(const std::string& pattern, const std::string& fileName, std::string& dir, tqappfile*& lib);
// The whole contents of a file; empty when it cannot be read.
std::string PRTfileBytes(const std::string& path);

// Sets one member of the print layer's services, as a fake of the layer above.
template <class Member, class Value>
void PRItestService(Member PRIservices::*member, Value value)
{
    PRIservices s = PRIserviceTable();
    s.*member = value;
    PRIsetServices(std::move(s));
}
