// The configuration file: created when missing, read whole, entries by group and id, rectangles
// kept on the screen, lists of small numbers, damaged files refused, saves that never lose the
// old file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/byteorder.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "kernelservices.h"
#include "os/display.h"

namespace {

namespace fs = std::filesystem;

class ConfigTest : public ::testing::Test {
protected:
    fs::path folder;
    static inline REStextModule* module = nullptr;

    static void SetUpTestSuite()
    {
        APPregisterLayers();
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
    }
    static void TearDownTestSuite()
    {
        SVCsetServices(SVCservices{});  // the other tests see no layer above the kernel
        RESsetTextModule(nullptr);
        RESclose(module);
    }
    void SetUp() override
    {
        const char* t = std::getenv("ZV_TEST_TMP");
        folder = fs::path(t ? t : "/tmp") / ("config-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        FILEsetProgramFolder(folder.string());
    }
    void TearDown() override
    {
        CFGclose();
        FILEsetProgramFolder("");
        fs::remove_all(folder);
    }
    fs::path file() const { return folder / "zarvo.cfg"; }
    std::string bytes() const
    {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ConfigTest, AMissingFileIsCreatedWithAnEmptyListAndReadsDefaults)
{
    ASSERT_EQ(CFGload(), 0);
    EXPECT_TRUE(CFGisLoaded());
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_GT(fs::file_size(file()), 0u);
    int32_t v = 0;
    EXPECT_EQ(CFGget(0, 1017, v, 20), 20);
    EXPECT_EQ(v, 20);
    str255 text;
    CFGgetText(3, 4, text, str15("none", STRtagOs));
    EXPECT_EQ(text.compare("none", STRtagOs), 0);
    str255 name;
    CFGfileName(name);
    EXPECT_NE(name.pos("zarvo.cfg", STRtagOs), 0);

    // The file made is a sound empty list: it loads again.
    CFGclose();
    ASSERT_EQ(CFGload(), 0);
    EXPECT_EQ(CFGget(0, 1017, v, 7), 7);
}

TEST_F(ConfigTest, EntriesKeepTheirTypesAcrossASaveAndALoad)
{
    ASSERT_EQ(CFGload(), 0);
    CFGsetValue(0, 1023, 25);
    CFGsetText(0, 1017, str15("5912", STRtagOs));
    CFGsetValue(65535, 65535, -7);  // the highest key
    CFGsetValue(0, 1023, 30);       // an existing key is replaced
    CFGsetBytes(32, 1012, std::string("\0\x01\xff", 3));
    ASSERT_EQ(CFGsave(), 0);
    CFGclose();
    ASSERT_EQ(CFGload(), 0);
    int32_t v = 0;
    EXPECT_EQ(CFGget(0, 1023, v, 0), 30);
    EXPECT_EQ(CFGget(0, 1017, v, 0), 5912);  // a text read as an integer
    EXPECT_EQ(CFGget(65535, 65535, v, 0), -7);
    str255 text;
    CFGgetText(0, 1017, text, str15("", STRtagOs));
    EXPECT_EQ(text.compare("5912", STRtagOs), 0);
    CFGgetText(0, 1023, text, str15("", STRtagOs));
    EXPECT_EQ(text.compare("30", STRtagOs), 0);  // an integer read as text
    std::string raw;
    ASSERT_TRUE(CFGgetBytes(32, 1012, raw));
    EXPECT_EQ(raw, std::string("\0\x01\xff", 3));
    EXPECT_FALSE(CFGgetBytes(0, 1023, raw));  // not a binary entry
}

TEST_F(ConfigTest, ShortListsSplitAtCommas)
{
    ASSERT_EQ(CFGload(), 0);
    int32_t n[4] = {9, 9, 9, 9};
    EXPECT_FALSE(CFGgetShortList(5, 1, n, 3));  // missing
    CFGsetText(5, 1, str15("", STRtagOs));
    EXPECT_FALSE(CFGgetShortList(5, 1, n, 3));  // empty
    struct Case {
        const char* text;
        int32_t expect[4];
    } cases[] = {
        {"10,20", {10, 20, 0, 0}},
        {"-3,,7,8,99", {-3, 0, 7, 8}},
        {"x,4", {0, 4, 0, 0}},
        {"1234567890123456789,5", {0, 5, 0, 0}},  // a piece is read with at most 15 characters
    };
    for (const Case& c : cases) {
        CFGsetText(5, 1, str80(c.text, STRtagOs));
        ASSERT_TRUE(CFGgetShortList(5, 1, n, 4)) << c.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(n[i], c.expect[i]) << c.text << " [" << i << "]";
    }
    int32_t three[3];
    CFGsetText(5, 1, str15("10,20", STRtagOs));
    ASSERT_TRUE(CFGgetShortList(5, 1, three, 3));
    EXPECT_EQ(three[0], 10);
    EXPECT_EQ(three[1], 20);
    EXPECT_EQ(three[2], 0);
    const int32_t numbers[] = {1, -2, 300};
    CFGsetShortList(5, 2, numbers, 3);
    str80 text;
    CFGgetText(5, 2, text, str15("", STRtagOs));
    EXPECT_EQ(text.compare("1,-2,300", STRtagOs), 0);
}

TEST_F(ConfigTest, RectanglesComeBackOnTheWorkArea)
{
    ASSERT_EQ(CFGload(), 0);
    os::Rect work = os::displayWorkArea();
    const int32_t r = work.right - 1, b = work.bottom - 1;  // inclusive edges
    struct Case {
        CFGrect stored, expect;
    } cases[] = {
        {{10, 20, 109, 79}, {10, 20, 109, 79}},                // on the screen: as stored
        {{r + 50, b + 50, r + 149, b + 109}, {0, 0, 99, 59}},  // entirely off: top-left corner
        {{-500, -500, -401, -441}, {0, 0, 99, 59}},
        {{r - 49, 10, r + 50, 40}, {r - 99, 10, r, 40}},  // sticks out on the right
        {{-8, -8, 91, 51}, {0, 0, 99, 59}},               // sticks out on the left and top
        {{5, b - 9, 24, b + 10}, {5, b - 19, 24, b}},     // sticks out at the bottom
        {{0, 0, 0, 0}, {0, 0, 0, 0}},                     // empty: left as read
        {{30, 30, 20, 40}, {30, 30, 20, 40}},
    };
    for (const Case& c : cases) {
        CFGsetRect(7, c.stored);
        CFGrect got;
        CFGgetRect(7, got);
        EXPECT_EQ(got.left, c.expect.left) << c.stored.left << "," << c.stored.top;
        EXPECT_EQ(got.top, c.expect.top) << c.stored.left << "," << c.stored.top;
        EXPECT_EQ(got.right, c.expect.right) << c.stored.left << "," << c.stored.top;
        EXPECT_EQ(got.bottom, c.expect.bottom) << c.stored.left << "," << c.stored.top;
    }
    // Stored as left * 65536 + right and top * 65536 + bottom.
    CFGsetRect(8, CFGrect{1, 2, 300, 400});
    int32_t v = 0;
    EXPECT_EQ(CFGget(8, 0, v, 0), 1 * 65536 + 300);
    EXPECT_EQ(CFGget(8, 1, v, 0), 2 * 65536 + 400);
    CFGrect missing;
    CFGgetRect(9, missing);
    EXPECT_EQ(missing.right, 0);
}

TEST_F(ConfigTest, AFileThatIsNotAListIsRefusedAndLeavesNoList)
{
    for (const std::string& content : {std::string("this is no list"), std::string("\x82\x09\0\0", 4),
                                       std::string("\x82\x01\xff\xff\xff\xff\0\0\0\0\0\0", 12)}) {
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << content;
        EXPECT_EQ(CFGload(), CFGerrNotAList);
        EXPECT_FALSE(CFGisLoaded());
        EXPECT_EQ(bytes(), content);  // the damaged file is left as it was
        int32_t v = 0;
        EXPECT_EQ(CFGget(0, 1, v, 3), 3);
        CFGsetValue(0, 1, 4);  // dropped: there is no list
        EXPECT_EQ(CFGsave(), CFGerrNotLoaded);
    }
    // Something that cannot be read is never replaced by an empty list.
    fs::remove(file());
    fs::create_directories(file() / "inside");
    EXPECT_NE(CFGload(), 0);
    EXPECT_FALSE(CFGisLoaded());
    EXPECT_TRUE(fs::is_directory(file() / "inside"));
    fs::remove_all(file());

    // An empty file is made anew.
    std::ofstream(file(), std::ios::binary | std::ios::trunc);
    EXPECT_EQ(CFGload(), 0);
    EXPECT_GT(fs::file_size(file()), 0u);
}

// Lists made elsewhere: a sound packed list whose shape the configuration cannot keep entries in
// is refused like any other damage; a row limit in the bytes is not the configuration's.
TEST_F(ConfigTest, AListOfTheWrongShapeIsRefusedAndARowLimitIsLifted)
{
    // Type codes of the value layer: 21 character, 22 boolean, 23 date, 26 integer, 28 binary.
    const SVClists& lists = SVCserviceTable().lists;
    ASSERT_TRUE(lists.create);
    // A packed list of the columns, with one entry (3, 4) = 9 when asked; limit, when not 0,
    // is written over the row limit the bytes keep (offset 20, big-endian).
    auto packed = [&](std::vector<SVCcolumn> columns, bool entry, uint32_t limit) {
        void* l = lists.create(columns);
        int32_t row = 0;
        if (entry && lists.addRow(l, row) == 0) {
            lists.putLong(l, row, 1, 3 * 65536 + 4);
            lists.putLong(l, row, 2, 9);
        }
        std::string out(size_t(lists.packedSize(l)), '\0');
        lists.pack(l, reinterpret_cast<unsigned char*>(out.data()));
        lists.destroy(l);
        if (limit)
            BYTEputLongBE(limit, reinterpret_cast<unsigned char*>(out.data()) + 20);
        return out;
    };
    auto write = [&](const std::string& content) { std::ofstream(file(), std::ios::binary | std::ios::trunc) << content; };

    // A row (a limit of -1), one column, keys of a type that cannot hold a number, or values
    // that would lose their type (a text of two characters, a boolean).
    const std::string refused[] = {
        packed({{26, 0, 0}, {28, 0, 0}}, true, 0xFFFFFFFF), packed({{26, 0, 0}}, false, 0),
        packed({{22, 0, 0}, {28, 0, 0}}, false, 0),         packed({{23, 0, 0}, {28, 0, 0}}, false, 0),
        packed({{26, 0, 0}, {21, 0, 2}}, false, 0),         packed({{26, 0, 0}, {22, 0, 0}}, false, 0),
    };
    for (const std::string& content : refused) {
        write(content);
        EXPECT_EQ(CFGload(), CFGerrNotAList);
        EXPECT_FALSE(CFGisLoaded());
        EXPECT_EQ(bytes(), content);
    }

    // A list full at its one row: a new entry is added and kept, not refused (which would end
    // the program).
    write(packed({{26, 0, 0}, {28, 0, 0}}, true, 1));
    ASSERT_EQ(CFGload(), 0);
    int32_t out = 0;
    EXPECT_EQ(CFGget(3, 4, out, 0), 9);
    CFGsetValue(3, 5, 10);
    ASSERT_EQ(CFGsave(), 0);
    CFGclose();
    ASSERT_EQ(CFGload(), 0);
    EXPECT_EQ(CFGget(3, 4, out, 0), 9);
    EXPECT_EQ(CFGget(3, 5, out, 0), 10);
}

// The smallest stored list whose rows cannot hold a value: a fixed list of rows three bytes long.
// Its entries are taken into a list of the configuration's own, so the ones added later are kept.
TEST_F(ConfigTest, EntriesAddedAfterLoadingAListWithRowsTooShortAreKept)
{
    const SVClists& lists = SVCserviceTable().lists;
    ASSERT_TRUE(lists.create);
    void* l = lists.create({{26, 0, 0}, {28, 0, 0}});
    std::string packed(size_t(lists.packedSize(l)), '\0');
    lists.pack(l, reinterpret_cast<unsigned char*>(packed.data()));
    lists.destroy(l);
    auto* p = reinterpret_cast<unsigned char*>(packed.data());
    const uint32_t rowsAt = BYTEgetLongBE(p + 4);
    std::string content = packed.substr(0, rowsAt) + std::string(3, '\0');  // row 0 only
    p = reinterpret_cast<unsigned char*>(content.data());
    p[1] = 0;                              // the fixed kind
    BYTEputLongBE(rowsAt + 3, p + 8);      // total length
    BYTEputLongBE(3, p + 12);              // row length
    BYTEputLongBE(0, p + 16);              // no rows
    BYTEputLongBE(rowsAt + 3, p + 28);     // no extra part
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << content;

    ASSERT_EQ(CFGload(), 0);
    CFGsetValue(65535, 65534, 77);
    CFGsetText(65535, 65533, str15("kept", STRtagOs));
    CFGsetValue(0, 1023, 25);
    ASSERT_EQ(CFGsave(), 0);
    CFGclose();
    ASSERT_EQ(CFGload(), 0);
    int32_t v = 0;
    EXPECT_EQ(CFGget(65535, 65534, v, 0), 77);
    EXPECT_EQ(CFGget(0, 1023, v, 0), 25);
    str255 text;
    CFGgetText(65535, 65533, text, str15("", STRtagOs));
    EXPECT_EQ(text.compare("kept", STRtagOs), 0);
}

// A value the list refuses, or bytes that would not read back as the entries in memory: the save
// says so instead of answering success.
TEST_F(ConfigTest, ASaveThatCannotKeepAnEntrySaysSo)
{
    const SVClists real = SVCserviceTable().lists;
    ASSERT_EQ(CFGload(), 0);
    CFGsetValue(1, 1, 5);
    CFGsetText(1, 2, str15("five", STRtagOs));
    CFGsetBytes(1, 3, std::string("\0\5", 2));
    ASSERT_EQ(CFGsave(), 0);
    const std::string before = bytes();

    // The read-back loses one value: nothing is written.
    SVClists dropping = real;
    dropping.fromPacked = [real](const unsigned char* b, int32_t length, int& status) {
        void* l = real.fromPacked(b, length, status);
        if (l && real.rowCount(l) >= 2)
            real.putText(l, 2, 2, str15("four", STRtagOs));
        return l;
    };
    setKernelServices(&SVCservices::lists, dropping);
    CFGsetValue(1, 4, 6);
    EXPECT_EQ(CFGsave(), CFGerrNotKept);
    EXPECT_EQ(bytes(), before);

    // The list refuses a value: the others are written, and the save reports the one lost.
    SVClists refusing = real;
    refusing.putLong = [real](void* l, int32_t row, int column, int32_t value) {
        return value == 13 ? 8188 : real.putLong(l, row, column, value);
    };
    setKernelServices(&SVCservices::lists, refusing);
    CFGsetValue(1, 5, 13);
    EXPECT_EQ(CFGsave(), CFGerrNotKept);
    setKernelServices(&SVCservices::lists, real);
    EXPECT_EQ(CFGsave(), CFGerrNotKept);  // still lost
    CFGclose();
    ASSERT_EQ(CFGload(), 0);
    int32_t v = 0;
    EXPECT_EQ(CFGget(1, 4, v, 0), 6);
    EXPECT_EQ(CFGsave(), 0);  // a fresh load keeps what it has
}

TEST_F(ConfigTest, ASaveReplacesTheFileWholeAndAFailedSaveIsReported)
{
    ASSERT_EQ(CFGload(), 0);
    CFGsetValue(1, 1, 111);
    ASSERT_EQ(CFGsave(), 0);
    std::string before = bytes();
    int old = ::open(file().c_str(), O_RDONLY);  // the old file as it was
    ASSERT_GE(old, 0);
    CFGsetText(1, 2, str80("a longer value that makes the file grow", STRtagOs));
    ASSERT_EQ(CFGsave(), 0);
    std::string seen(before.size() + 10, '\0');
    ssize_t n = ::pread(old, seen.data(), seen.size(), 0);
    ::close(old);
    ASSERT_EQ(n, ssize_t(before.size()));  // never truncated or rewritten in place
    seen.resize(size_t(n));
    EXPECT_EQ(seen, before);
    EXPECT_NE(bytes(), before);
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename(), "zarvo.cfg");  // no temporary file left

    // The file's place is taken by a folder: the save fails, says so, and leaves it alone.
    fs::remove(file());
    fs::create_directories(file() / "inside");
    EXPECT_NE(CFGsave(), 0);
    EXPECT_TRUE(fs::is_directory(file() / "inside"));
    std::vector<std::string> shown;
    setKernelServices(&SVCservices::windows, SVCwindows{.showMessage = [&](const strxxx& text) {
        str255 t(text);
        shown.push_back(t.cstring(STRtagOs));
    }});
    EXPECT_NE(CFGclose(), 0);
    setKernelServices(&SVCservices::windows, SVCwindows{});
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(CFGisLoaded());
}

// A recent list of three entries (group 4, paths from 1050, names from 1010): what it holds after
// each addition, read back from the file.
TEST_F(ConfigTest, ARecentListKeepsTheLatestPathOnTopWithItsName)
{
    ASSERT_EQ(CFGload(), 0);
    std::vector<int> told;
    setKernelServices(&SVCservices::library, SVClibrary{.recentListChanged = [&](int g) { told.push_back(g); }});
    auto add = [](const char* path) {
        std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
        EXPECT_EQ(CFGrecentAdd(str80(name.c_str(), STRtagOs), str80(path, STRtagOs), 4, 1050, 1010, 5960, 5963), 0);
    };
    auto entries = [] {
        CFGclose();  // what the file holds
        EXPECT_EQ(CFGload(), 0);
        std::string all;
        for (int i = 0; i < 4; ++i) {  // one past the list: never written
            str255 path, name;
            CFGgetText(4, 1050 + i, path, str15("-", STRtagOs));
            CFGgetText(4, 1010 + i, name, str15("-", STRtagOs));
            all += std::string(path.cstring(STRtagOs)) + "=" + name.cstring(STRtagOs) + " ";
        }
        return all;
    };
    struct Case {
        const char* path;
        const char* expected;
    };
    for (const Case& c : {
             Case{"/l/a.lbs", "/l/a.lbs=a.lbs = = -=- "},
             Case{"/l/b.lbs", "/l/b.lbs=b.lbs /l/a.lbs=a.lbs = -=- "},
             Case{"/l/c.lbs", "/l/c.lbs=c.lbs /l/b.lbs=b.lbs /l/a.lbs=a.lbs -=- "},
             Case{"/l/a.lbs", "/l/a.lbs=a.lbs /l/c.lbs=c.lbs /l/b.lbs=b.lbs -=- "},  // moves up, none lost
             Case{"/l/c.lbs", "/l/c.lbs=c.lbs /l/a.lbs=a.lbs /l/b.lbs=b.lbs -=- "},  // from the middle
             Case{"/l/d.lbs", "/l/d.lbs=d.lbs /l/c.lbs=c.lbs /l/a.lbs=a.lbs -=- "},  // the last one goes
         }) {
        add(c.path);
        EXPECT_EQ(entries(), c.expected) << c.path;
    }
    EXPECT_EQ(told, std::vector<int>(6, 4));
    // Removing an entry moves the later ones up and empties the last; outside the list, nothing.
    constexpr CFGrecentList three{4, 1050, 1010, 5960, 5963};
    CFGrecentRemove(three, 1);
    EXPECT_EQ(entries(), "/l/d.lbs=d.lbs /l/a.lbs=a.lbs = -=- ");
    CFGrecentRemove(three, 3);
    CFGrecentRemove(three, -1);
    EXPECT_EQ(entries(), "/l/d.lbs=d.lbs /l/a.lbs=a.lbs = -=- ");
    CFGrecentRemove(three, 0);
    EXPECT_EQ(entries(), "/l/a.lbs=a.lbs = = -=- ");
    setKernelServices(&SVCservices::library, SVClibrary{});
}

}  // namespace
