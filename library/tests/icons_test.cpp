// The icon cache over a fake icon file layer: lookups, use counts, page reuse and libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/errnums.h"
#include "core/file.h"
#include "library/icons.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "os/surface.h"
#include "os/tests/draw_fixture.h"
#include "platform/gdi.h"
#include "platform/gdibitmaps.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// An icon file of the fake layer: pages by number, each with its flags and icons.
struct fakePage {
    // Flag bits of the page. iconFileReadPage hands them to the cache, so a test that changes them
    // after a load sees the change only after the page is read again.
    uint32_t flags = 0;
    std::vector<LIBservices::iconLookup> icons;
    // Either may stay null. iconFilePicture then gives the cache a null surface, which is enough
    // for tests that look up icons without drawing them.
    std::shared_ptr<os::Surface> picture, alphaPicture;
};
// The cache holds a pointer to this struct as its opaque file handle, so a fakeFile must keep its
// address while the cache may use it.
struct fakeFile {
    std::string name;
    // Ordered by page number, so when two pages of one file hold the same id, iconFileFind reports
    // the lower page.
    std::map<int32_t, fakePage> pages;
    std::map<uint32_t, int32_t> misplaced;  // ids the file claims for a page that lacks them
    // Set by the two opening services and cleared by iconFileClose. Tests read it to see whether
    // the cache gave a file back.
    bool open = false;
};

// Fixture that replaces the icon file services with lambdas over files and libraryFiles. A test
// adds its files first and then calls ICNinit itself, because the picture files are opened there.
class IconCache : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        FILEsetProgramFolder(dir + "/");
        // Works on a copy of the current table, so the services not replaced below keep what
        // LibraryTest::SetUp left in them.
        LIBservices s = LIBserviceTable();
        s.showText = [this](const strxxx& t) { shown.push_back(textOf(t)); };
        s.iconFileOpen = [this](const strxxx& path, int& error) -> void* {
            std::string p = textOf(path);
            for (auto& f : files) {
                // Matches on the end of the path, case-sensitively: a path ending in
                // "/icons/extra.df1" finds the file added as "extra.df1". The size check comes
                // first because a shorter path would make the subtraction wrap. With equal names,
                // the file added first wins.
                if (p.size() >= f->name.size() && p.compare(p.size() - f->name.size(), f->name.size(), f->name) == 0) {
                    f->open = true;
                    return f.get();
                }
            }
            // An error other than FILEerrNotFound, so a missing picture file leads to a message
            // through showText. AMissingPictureFileIsShownAndLeftOut swaps the code to get the
            // silent case.
            error = 1001;
            return nullptr;
        };
        // Libraries are told apart by address. One that has no entry in libraryFiles gets null,
        // meaning it has no icon file.
        s.iconFileOfLibrary = [this](libfile& library) -> void* {
            auto it = libraryFiles.find(&library);
            if (it == libraryFiles.end())
                return nullptr;
            it->second->open = true;
            return it->second;
        };
        s.iconFileClose = [](void* file) { static_cast<fakeFile*>(file)->open = false; };
        s.iconFileFind = [](void* file, uint32_t id, int32_t& page) {
            auto* f = static_cast<fakeFile*>(file);
            // False claims are checked before the real pages, so an id listed in misplaced gets
            // the claimed page even if some page does hold it.
            if (f->misplaced.count(id)) {
                page = f->misplaced[id];
                return 21;
            }
            for (auto& [number, p] : f->pages) {
                for (auto& icon : p.icons) {
                    // The stored id loses its top four bits before the comparison, so a stored
                    // 0xF0000050 is found as 0x50. The id asked for is compared as it comes, so
                    // the caller must already have removed its size bits.
                    if ((icon.id & 0x0FFFFFFF) == id) {
                        page = number;
                        return 21;
                    }
                }
            }
            return 0;
        };
        s.iconFileReadPage = [this](void* file, int32_t page, uint32_t& flags, strxxx& name) {
            // Counts attempts, including those for a missing page. Tests compare the counter
            // before and after a call to tell a cached page from one read again.
            ++pageReads;
            auto& pages = static_cast<fakeFile*>(file)->pages;
            auto it = pages.find(page);
            if (it == pages.end())
                return 0;
            flags = it->second.flags;
            name.set(("page" + std::to_string(page)).c_str(), STRtagOs);
            return 21;
        };
        s.iconFileReadLookup = [](void* file, int32_t page, std::vector<LIBservices::iconLookup>& out) {
            // Indexing a std::map adds an empty page for an unknown number, so this has to come
            // after an iconFileReadPage that found the page.
            out = static_cast<fakeFile*>(file)->pages[page].icons;
        };
        s.iconFilePicture = [](void* file, int32_t page, bool alpha) -> std::shared_ptr<os::Surface> {
            auto& pages = static_cast<fakeFile*>(file)->pages;
            auto it = pages.find(page);
            if (it == pages.end())
                return nullptr;
            return alpha ? it->second.alphaPicture : it->second.picture;
        };
        LIBsetServices(std::move(s));
    }
    void TearDown() override
    {
        // Closes the cache while the fake files still exist, since it holds raw pointers to them,
        // and before the base class takes its own set-up down.
        ICNclose();
        FILEsetProgramFolder("");
        LibraryTest::TearDown();
    }

    // The returned pointer stays valid as more files are added: the vector moves its unique_ptrs,
    // not the files they own.
    fakeFile* addFile(const std::string& name)
    {
        files.push_back(std::make_unique<fakeFile>());
        files.back()->name = name;
        return files.back().get();
    }
    // A page holding icons first .. first + count - 1.
    static void addPage(fakeFile* f, int32_t page, uint32_t first, int count, uint32_t flags = 0)
    {
        // Position equals the index in the page: first 100 with count 3 gives ids 100, 101 and 102
        // at positions 0, 1 and 2. Default kind is 0, the stored size 16 x 16, and there is no
        // alpha. Icons are appended, while the flags replace earlier ones.
        for (int i = 0; i < count; ++i)
            f->pages[page].icons.push_back({first + uint32_t(i), i, 0, 16, 16, 0, false});
        f->pages[page].flags = flags;
    }

    std::vector<std::unique_ptr<fakeFile>> files;
    std::map<libfile*, fakeFile*> libraryFiles;
    std::vector<std::string> shown;
    int pageReads = 0;
};

TEST(IconIds, SizeKindsAndTheChosenSize)
{
    // The highest of the three size bits decides: 0x70000005 has them all and gives kind 3. Bit 31
    // is not a size bit, so 0x80000005 gives 0.
    struct {
        uint32_t id;
        int kind;
    } kinds[] = {{5, 0}, {0x10000005, 1}, {0x20000005, 2}, {0x40000005, 3}, {0x70000005, 3}, {0x80000005, 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(ICNsizeKindOfId(k.id), k.kind) << std::hex << k.id;
    // For kinds 1 to 3, bit 31 is subtracted and the size bit added: 0x80000005 - 0x80000000 +
    // 0x10000000 = 0x10000005. Without bit 31 the unsigned subtraction wraps 5 to 0x80000005, and
    // adding 0x10000000 gives 0x90000005. Kind 0 leaves the id as it is.
    struct {
        uint32_t id;
        int kind;
        uint32_t expected;
    } sizes[] = {{0x80000005, 0, 0x80000005},
                 {0x80000005, 1, 0x10000005},
                 {0x80000005, 2, 0x20000005},
                 {0x80000005, 3, 0x40000005},
                 {0x00000005, 1, 0x90000005}};  // no bit 31: wraps, as the subtraction gives it
    for (const auto& s : sizes)
        EXPECT_EQ(ICNidForSize(s.id, s.kind), s.expected) << std::hex << s.id << " kind " << s.kind;
}

TEST_F(IconCache, LookupsAndTheDefaultEntry)
{
    fakeFile* user = addFile("USERPIC.DF1");
    fakeFile* pictures = addFile("RIZURUVI.DF1");
    addPage(user, 1, 100, 3, ICNpageStates | ICNpageKind2);
    addPage(pictures, 7, 100, 1);  // the same id in the other picture file: the first file wins
    addPage(pictures, 8, 200, 1);
    ICNinit();
    EXPECT_TRUE(shown.empty());

    // Failed lookups give the shared default entry and not null, so callers can pass the result on
    // to the other calls without a check.
    EXPECT_EQ(ICNgetIcon(0, 0, nullptr), ICNdefaultEntry());
    EXPECT_EQ(ICNgetIcon(999, 0, nullptr), ICNdefaultEntry()) << "an id no file holds";
    ICNentry* a = ICNgetIcon(0, 101, nullptr);
    ASSERT_NE(a, ICNdefaultEntry()) << "id 0 takes the alternative";
    EXPECT_EQ(a->id, 101u);
    EXPECT_EQ(a->position, 1);
    str255 name;
    ICNpageName(a, name);
    EXPECT_EQ(textOf(name), "page1");
    ICNentry* b = ICNgetIcon(0x20000000 | 100, 0, nullptr);
    ASSERT_NE(b, ICNdefaultEntry()) << "the size bits are not part of the icon number";
    EXPECT_EQ(b->page, a->page);
    // Uses are counted for the page, not for the entry: a was looked up once and b once, and both
    // lie on page 1, so asking through a gives 2.
    EXPECT_EQ(ICNuseCount(a), 2);
    EXPECT_EQ(ICNpageCount(), 1);
    EXPECT_TRUE(ICNhasStates(a, true));
    EXPECT_TRUE(ICNhasImage(a, 2));
    EXPECT_FALSE(ICNhasImage(a, 1));
    EXPECT_TRUE(ICNhasImage(ICNdefaultEntry(), 0));
    EXPECT_FALSE(ICNhasStates(ICNdefaultEntry(), false));
    ICNentry* c = ICNgetIcon(200, 0, nullptr);
    EXPECT_NE(c->page, a->page);
    ICNrelease(a);
    ICNrelease(b);
    ICNrelease(c);
    // Releasing the default entry has to be accepted, because callers release whatever a lookup
    // gave them.
    ICNrelease(ICNdefaultEntry());
    EXPECT_EQ(ICNuseCount(a), 0);

    // Page 1 has no users left at this point. Icon 102 was not asked for before, but it lies on
    // that page, so finding it must not raise pageReads.
    int reads = pageReads;
    ICNentry* again = ICNgetIcon(102, 0, nullptr);
    EXPECT_EQ(again->page, a->page) << "an unused page stays loaded";
    EXPECT_EQ(pageReads, reads) << "and is not read again";
    ICNrelease(again);
}

TEST_F(IconCache, AMissingPictureFileIsShownAndLeftOut)
{
    fakeFile* user = addFile("USERPIC.DF1");
    addPage(user, 1, 100, 1);
    ICNinit();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("RIZURUVI.DF1"), std::string::npos) << shown[0];
    ICNentry* e = ICNgetIcon(100, 0, nullptr);
    EXPECT_NE(e, ICNdefaultEntry());
    ICNrelease(e);

    // A picture file that is not there at all is left out without a word.
    LIBservices s = LIBserviceTable();
    // Takes the old service out before it is replaced. The new lambda holds its own copy, as
    // calling through the table would call itself.
    auto open = s.iconFileOpen;
    s.iconFileOpen = [open](const strxxx& path, int& error) -> void* {
        void* file = open(path, error);
        if (!file)
            error = FILEerrNotFound;
        return file;
    };
    LIBsetServices(std::move(s));
    shown.clear();
    ICNinit();
    EXPECT_TRUE(shown.empty());
}

TEST_F(IconCache, MoreThanTwentyUnusedPagesReuseTheLastUnusedOne)
{
    fakeFile* user = addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    for (int p = 1; p <= 23; ++p)
        addPage(user, p, uint32_t(p * 10), 1);
    ICNinit();
    // Loads 21 pages and releases each at once. When page 21 is loaded, 20 are unused, which is
    // still within the limit, so it gets a new page too.
    for (int p = 1; p <= 21; ++p)
        ICNrelease(ICNgetIcon(uint32_t(p * 10), 0, nullptr));
    EXPECT_EQ(ICNpageCount(), 21) << "up to 20 unused pages, a new page is made";
    ICNentry* held = ICNgetIcon(10, 0, nullptr);  // page 1 in use again: 20 unused
    ICNentry* e = ICNgetIcon(220, 0, nullptr);
    EXPECT_EQ(ICNpageCount(), 22) << "20 unused: still a new page";
    ICNrelease(e);
    // Pages 1 to 22 are now all unused. The next load finds more than 20 and takes over an
    // existing page, so the count stays at 22.
    ICNrelease(held);  // 22 unused now
    ICNentry* last = ICNgetIcon(230, 0, nullptr);
    EXPECT_EQ(ICNpageCount(), 22) << "beyond 20 unused the last unused page is loaded again";
    EXPECT_EQ(last->id, 230u);
    ICNrelease(last);
    // Page 22 was the last unused one and gave way to page 23, so icon 220 has to be read from the
    // file again.
    ICNentry* gone = ICNgetIcon(220, 0, nullptr);
    EXPECT_EQ(gone->id, 220u) << "the page that was reused is loaded again when asked";
    ICNrelease(gone);
}

TEST_F(IconCache, ALibraryPageStaysUntilItsLastRelease)
{
    addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    fakeFile* own = addFile("lib-icons");
    addPage(own, 1, 500, 2);
    ICNinit();
    libfile library, other;
    // Must be set before ICNaddLibrary, which asks iconFileOfLibrary for the file of this address.
    libraryFiles[&library] = own;
    ICNaddLibrary(&library);
    EXPECT_TRUE(own->open);

    EXPECT_EQ(ICNgetIcon(500, 0, nullptr), ICNdefaultEntry()) << "a library's icons are not the program's";
    EXPECT_EQ(ICNgetIcon(500, 0, &other), ICNdefaultEntry());
    ICNentry* held = ICNgetIcon(500, 0, &library);
    ASSERT_NE(held, ICNdefaultEntry());
    // A second use of the same page. Releasing it leaves one, so the page is still held when the
    // library is removed.
    ICNentry* unused = ICNgetIcon(501, 0, &library);
    EXPECT_EQ(unused->page, held->page);
    ICNrelease(unused);
    EXPECT_EQ(ICNgetIcon(500, 0, &other), ICNdefaultEntry()) << "nor another library's, once loaded";

    // Removing the library closes its file at once, but a page in use cannot go with it: the
    // caller still has a pointer into it. It moves from the loaded pages (count 0) to the released
    // ones (count 1) and goes with its last release.
    ICNremoveLibrary(&library);
    EXPECT_FALSE(own->open);
    EXPECT_EQ(ICNpageCount(), 0);
    EXPECT_EQ(ICNreleasedCount(), 1) << "the held page waits for its last release";
    EXPECT_EQ(held->id, 500u);
    ICNrelease(held);
    EXPECT_EQ(ICNreleasedCount(), 0);
    // The library is no longer known to the cache, so naming it in a lookup finds nothing,
    // although the fake file still holds icon 500.
    EXPECT_EQ(ICNgetIcon(500, 0, &library), ICNdefaultEntry());
}

TEST_F(IconCache, ALinkedLibrarysIconsComeFirst)
{
    addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    fakeFile* mine = addFile("mine");
    fakeFile* linked = addFile("linked");
    // Ids 600 and 601. Since 601 is also in the linked file, the page name shows which file
    // answered: "page4" for the linked one, "page1" for the library's own.
    addPage(mine, 1, 600, 2);
    addPage(linked, 4, 601, 1);
    ICNinit();
    libfile library, base;
    // The link is followed by the lookup, so both libraries must be added before icon 601 is asked
    // for.
    library.linkedLibrary = &base;
    libraryFiles[&library] = mine;
    libraryFiles[&base] = linked;
    ICNaddLibrary(&library);
    ICNaddLibrary(&base);
    ICNentry* e = ICNgetIcon(601, 0, &library);
    ASSERT_NE(e, ICNdefaultEntry());
    str255 name;
    ICNpageName(e, name);
    EXPECT_EQ(textOf(name), "page4");
    ICNentry* own = ICNgetIcon(600, 0, &library);
    ICNpageName(own, name);
    EXPECT_EQ(textOf(name), "page1") << "then the library's own file";
    ICNrelease(e);
    ICNrelease(own);
    ICNremoveLibrary(&library);
    ICNremoveLibrary(&base);
}

TEST_F(IconCache, DamagedPagesGiveTheDefaultEntry)
{
    fakeFile* user = addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    // Ids 1 to 25 at positions 0 to 24, so id 20 is the last one kept and id 21 the first one
    // dropped.
    addPage(user, 1, 1, 25);  // more icons than a page holds: the first 20 count
    user->pages[2].icons.push_back({0xF0000050, 0, 0, 0, 0, 0, false});
    // Page 2 exists and is already loaded when 0x60 is asked for, through the lookup of 0x50. The
    // cache must therefore check that the page really has the id and not trust the file's answer.
    user->misplaced[0x60] = 2;  // page 2 lacks it
    user->misplaced[0x70] = 9;  // no page 9
    ICNinit();
    ICNentry* e = ICNgetIcon(20, 0, nullptr);
    EXPECT_NE(e, ICNdefaultEntry());
    ICNrelease(e);
    EXPECT_EQ(ICNgetIcon(21, 0, nullptr), ICNdefaultEntry()) << "the 21st icon of a page is dropped";
    ICNentry* tagged = ICNgetIcon(0x50, 0, nullptr);
    EXPECT_EQ(tagged->id, 0x50u) << "a stored id's top bits are no part of its number";
    ICNrelease(tagged);
    // Taken after pages 1 and 2 are loaded, so an equal count afterwards shows that the failed
    // read of page 9 left no page behind.
    int pages = ICNpageCount();
    EXPECT_EQ(ICNgetIcon(0x60, 0, nullptr), ICNdefaultEntry()) << "the page lacks the id the file claims";
    EXPECT_EQ(ICNgetIcon(0x70, 0, nullptr), ICNdefaultEntry()) << "the page the file claims is missing";
    EXPECT_EQ(ICNpageCount(), pages) << "a page that could not be read is not kept";
}

TEST_F(IconCache, TheIconFolderListsItsFilesButNotThePictureFiles)
{
    std::string folder = path("icons");
    std::filesystem::create_directory(folder);
    // Covers the filter: the extension counts in any case, "x.df10" is no match although it begins
    // like one, and the two picture files are left out whatever their case. The files are made out
    // of order to show that the list is sorted.
    for (const char* name : {"b.df1", "UserPic.Df1", "rizuruvi.DF1", "A.DF1", "notes.txt", "x.df10"})
        std::ofstream(folder + "/" + name) << "x";
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    ICNlistIconFiles(*list);
    std::vector<std::string> names, paths;
    for (int32_t row = 1; row <= list->rowCount(); ++row) {
        fldvalbuf v;
        str255 t;
        // Column 2 holds the display name, without extension and in capitals ("b.df1" gives "B").
        // Column 1 holds the full path, with the file name spelled as on disk.
        list->getColVal(row, 2, 127, 0, v);
        v.getChar(t);
        names.push_back(textOf(t));
        list->getColVal(row, 1, 127, 0, v);
        v.getChar(t);
        paths.push_back(textOf(t));
    }
    list->unloadRow();
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1], folder + "/b.df1") << "the name as found";
}

// A page picture of width x height, white, with cells painted: each (rectangle, colour).
std::shared_ptr<os::Surface> picture(int32_t width, int32_t height,
                                     const std::vector<std::pair<qrect, os::Pixel>>& cells = {})
{
    // White is the background because it is the transparent colour of a page without ICNpageGreen;
    // cells left unpainted therefore draw as nothing.
    auto p = std::make_shared<os::Surface>(width, height, 32, os::kWhitePixel);
    // A qrect includes its right and bottom edge and an os::Rect ends one past them, hence the +
    // 1: {18, 2, 21, 5} paints 4 x 4 pixels, not 3 x 3.
    for (const auto& [r, colour] : cells)
        p->fill(os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, colour);
    return p;
}

bool sameRect(const qrect& a, const qrect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string rectText(const qrect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Opaque colours with the alpha in the top byte. Canvas::px gives the colour without that byte, so
// the checks compare with 0xFF0000 and 0x0000FF.
constexpr os::Pixel red = 0xFFFF0000, blue = 0xFF0000FF;

// The cache with the drawing layer started, the program's two picture files made, and a canvas.
class IconDrawing : public IconCache {
protected:
    void SetUp() override
    {
        IconCache::SetUp();
        GDI_init(nullptr, nullptr, 0, nullptr);
        user = addFile("USERPIC.DF1");
        addFile("RIZURUVI.DF1");
    }
    void TearDown() override
    {
        // The switch is global to the cache, so it is put back here in case a test ended while
        // drawing was off.
        ICNsetDrawingOff(false);
        // The cache goes before GDI_term, so that what it made for drawing is freed while the
        // drawing layer still runs. IconCache::TearDown then closes it a second time, which
        // ICNclose has to accept.
        ICNclose();
        GDI_term();
        IconCache::TearDown();
    }
    // A canvas filled blue, so that the transparent colour shows as blue.
    std::unique_ptr<drawtest::Canvas> canvas(int32_t w = 24, int32_t h = 24)
    {
        auto c = std::make_unique<drawtest::Canvas>(w, h);
        c->surface().fill(blue);
        return c;
    }
    // Owned by files; set in SetUp, so tests add pages to it before they call ICNinit.
    fakeFile* user = nullptr;
};

TEST_F(IconCache, CellsAndSizes)
{
    fakeFile* f = addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    // Each icon is at position 1, so its left edge is one cell width in: 16, 32 or 48. Kind-2
    // cells start after 20 kind-1 cells of 16 pixels, so 320 + 32 = 352. Kind-3 cells start 32
    // pixels down when kind 1 or 2 is present, and at the top otherwise.
    struct {
        uint32_t flags;
        int defaultKind;
        int kind;
        qrect expected;
    } cases[] = {
        {0, 0, 0, {16, 0, 31, 15}},                              // the base size
        {ICNpageKind1 | ICNpageKind2, 1, 2, {352, 0, 383, 31}},  // kind 2 right of the kind-1 cells
        {ICNpageKind2, 2, 2, {32, 0, 63, 31}},                   // no kind-1 images: 320 to the left
        {ICNpageKind1 | ICNpageKind3, 3, 3, {48, 32, 95, 79}},   // kind 3 below
        {ICNpageKind3, 3, 3, {48, 0, 95, 47}},                   // neither kind 1 nor 2: 32 higher
        {ICNpageKind1 | ICNpageKind2, 2, 0, {352, 0, 383, 31}},  // kind 0: the default kind
        {ICNpageWhole | ICNpageKind1, 1, 1, {0, 0, 99, 9}},      // one picture: the whole page
    };
    int page = 1;
    for (const auto& c : cases) {
        f->pages[page].flags = c.flags;
        f->pages[page].icons.push_back({uint32_t(page * 10), 1, c.defaultKind, 0, 0, 0, false});
        // The picture is smaller than most of the expected cells: sizes come from position and
        // kind. The ICNpageWhole case alone takes them from the picture, 100 x 10 giving {0, 0,
        // 99, 9}.
        f->pages[page].picture = picture(100, 10);
        ++page;
    }
    ICNinit();
    for (int i = 0; i < page - 1; ++i) {
        ICNentry* e = ICNgetIcon(uint32_t((i + 1) * 10), 0, nullptr);
        ASSERT_NE(e, ICNdefaultEntry());
        qrect r = ICNgetImageSize(e, cases[i].kind);
        EXPECT_TRUE(sameRect(r, cases[i].expected)) << "case " << i << ": " << rectText(r);
        ICNrelease(e);
    }
    EXPECT_TRUE(sameRect(ICNgetImageSize(ICNdefaultEntry(), 1), qrect())) << "no icon, no size";

    // These pages are added after ICNinit and are still found, because a lookup asks the file
    // again when no loaded page has the id. A stored 40 x 24 gives {0, 0, 39, 23}, edges included.
    f->pages[20].icons.push_back({300, 2, 0, 40, 24, 0, false});
    f->pages[21].icons.push_back({301, 2, 0, 40, 0, 0, false});
    ICNentry* stored = ICNgetIcon(300, 0, nullptr);
    EXPECT_TRUE(sameRect(ICNgetStoredSize(stored), qrect{0, 0, 39, 23}));
    ICNentry* half = ICNgetIcon(301, 0, nullptr);
    EXPECT_TRUE(sameRect(ICNgetStoredSize(half), qrect{32, 0, 47, 15})) << "one stored dimension missing: the cell";
    ICNrelease(stored);
    ICNrelease(half);
}

TEST_F(IconDrawing, AnIconIsDrawnThroughItsMaskWhereTheAlignmentSays)
{
    // Icon 100 at position 1: a red square (2..5) in its cell, the rest of the cell transparent.
    addPage(user, 1, 100, 1);
    // Position 1 covers x 16 to 31 of the picture, so the square at 18 to 21 lies at 2 to 5 within
    // the icon.
    user->pages[1].icons[0].position = 1;
    user->pages[1].picture = picture(320, 16, {{{18, 2, 21, 5}, red}});
    user->pages[2].icons.push_back({101, 1, 0, 0, 0, 1, false});  // lookup flag 1: no mask
    user->pages[2].picture = user->pages[1].picture;
    ICNinit();
    ICNentry* e = ICNgetIcon(100, 0, nullptr);
    ASSERT_NE(e, ICNdefaultEntry());
    // A 16-pixel icon in a 24-pixel target leaves 8 pixels over. Alignment 0 puts none before the
    // icon, 1 puts all 8 and 2 puts half, so the square's corner at 2 lands at 2, 10 or 6.
    struct {
        int horizontal, vertical;
        int32_t redX, redY;  // where the square's corner lands in a 24 x 24 target
    } alignments[] = {{0, 0, 2, 2}, {1, 1, 10, 10}, {2, 2, 6, 6}, {2, 0, 6, 2}};
    for (const auto& a : alignments) {
        auto c = canvas();
        ICNdraw(e, c->dc.get(), qrect{0, 0, 23, 23}, 0, 0, false, a.horizontal, a.vertical, -1, false);
        EXPECT_EQ(c->px(a.redX, a.redY), 0xFF0000u) << a.horizontal << "/" << a.vertical;
        EXPECT_EQ(c->px(a.redX - 1, a.redY - 1), 0x0000FFu) << "the transparent white keeps what was there";
        // The square is 4 pixels wide, so corner + 4 is the first pixel beyond it on the diagonal.
        EXPECT_EQ(c->px(a.redX + 4, a.redY + 4), 0x0000FFu);
    }
    {
        auto c = canvas();
        ICNsetDrawingOff(true);
        ICNdraw(e, c->dc.get(), qrect{0, 0, 23, 23}, 0, 0, false, 0, 0, -1, false);
        ICNdraw(ICNdefaultEntry(), c->dc.get(), qrect{0, 0, 23, 23}, 0, 0, false, 0, 0, -1, false);
        // Drawing is on again for the last call, so that the default entry is shown to draw
        // nothing by itself and not because of the switch.
        ICNsetDrawingOff(false);
        ICNdraw(ICNdefaultEntry(), c->dc.get(), qrect{0, 0, 23, 23}, 0, 0, false, 0, 0, -1, false);
        EXPECT_EQ(c->px(2, 2), 0x0000FFu) << "drawing off, and the default entry, draw nothing";
    }
    {
        ICNentry* plain = ICNgetIcon(101, 0, nullptr);
        auto c = canvas();
        ICNdrawPlain(plain, c->dc.get(), qrect{0, 0, 23, 23}, 0, 0);
        EXPECT_EQ(c->px(0, 0), 0xFFFFFFu) << "without the mask the white is drawn too";
        EXPECT_EQ(c->px(2, 2), 0xFF0000u);
        ICNrelease(plain);
    }
    ICNrelease(e);
}

// Styled text's inline pictures: a box of no width takes the icon's size, a larger one holds it
// aligned; measuring places without drawing; an id no file holds leaves the box alone.
TEST_F(IconDrawing, AnIconInABoxTakesItsSizeOrItsPlaceInTheBox)
{
    addPage(user, 1, 100, 1);
    user->pages[1].icons[0].position = 1;
    user->pages[1].picture = picture(320, 16, {{{18, 2, 21, 5}, red}});  // a red square at (2, 2)
    ICNinit();
    struct Case {
        const char* name;
        // Unlike the inclusive target rectangles of ICNdraw, so {4, 3, 4, 3} is empty. With a 16 x
        // 16 icon it grows to {4, 3, 20, 19}, and the square's corner lands at 4 + 2, 3 + 2.
        qrect box;  // right and bottom one past
        int alignment;
        bool draw;
        qrect after;
        int32_t redX, redY;  // where the square's corner lands (-1: nothing drawn)
    };
    const Case cases[] = {
        {"no width: the icon's size", {4, 3, 4, 3}, 0, true, {4, 3, 20, 19}, 6, 5},
        {"centred in a larger box", {0, 0, 24, 24}, 2, true, {0, 0, 24, 24}, 6, 6},
        {"measured only", {4, 3, 4, 3}, 0, false, {4, 3, 20, 19}, -1, -1},
    };
    for (const Case& c : cases) {
        auto canvasOf = canvas(32, 32);
        // A copy, as ICNdrawInBox writes the resulting place back into the box it is given.
        qrect box = c.box;
        ICNdrawInBox(canvasOf->dc.get(), 100, box, c.alignment, c.draw);
        EXPECT_TRUE(sameRect(box, c.after)) << c.name << ": " << rectText(box);
        if (c.redX >= 0) {
            EXPECT_EQ(canvasOf->px(c.redX, c.redY), 0xFF0000u) << c.name;
            EXPECT_EQ(canvasOf->px(c.redX - 1, c.redY - 1), 0x0000FFu) << c.name;
        } else {
            // The place where the first case has its red corner: still blue, so measuring set the
            // box and left the canvas alone.
            EXPECT_EQ(canvasOf->px(6, 5), 0x0000FFu) << c.name;
        }
    }
    auto canvasOf = canvas(32, 32);
    qrect box{4, 3, 4, 3};
    ICNdrawInBox(canvasOf->dc.get(), 4242, box, 0, true);
    EXPECT_TRUE(sameRect(box, qrect{4, 3, 4, 3}));
    EXPECT_EQ(canvasOf->px(6, 5), 0x0000FFu);
    ICNentry* e = ICNgetIcon(100, 0, nullptr);
    // The one use is the lookup just above. Had a call in the loop kept its icon, the count would
    // be higher.
    EXPECT_EQ(ICNuseCount(e), 1) << "the box gave its icon back";
    ICNrelease(e);
}

TEST_F(IconDrawing, StatesAndTheDisabledFlagPickTheirImages)
{
    // Positions 0 to 5 each filled with their own colour.
    std::vector<std::pair<qrect, os::Pixel>> cells;
    // Position p gets (p + 1) * 0x100000, from 0x100000 for position 0 to 0x600000 for position 5,
    // so one pixel tells which image was drawn.
    for (int p = 0; p < 6; ++p)
        cells.push_back({qrect{p * 16, 0, p * 16 + 15, 15}, os::Pixel(0xFF000000u | uint32_t(p + 1) * 0x100000u)});
    user->pages[1].flags = ICNpageStates;
    user->pages[1].icons.push_back({100, 0, 0, 0, 0, 0, false});
    user->pages[1].picture = picture(320, 16, cells);
    ICNinit();
    ICNentry* e = ICNgetIcon(100, 0, nullptr);
    // On a page with states, the state is added to the icon's position. The disabled flag has
    // images of its own for two states: state 0 takes position 2 and state 1 takes position 4.
    struct {
        int state;
        bool disabled;
        int position;
    } cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {3, false, 3}, {0, true, 2}, {1, true, 4}};
    for (const auto& c : cases) {
        auto cv = canvas(16, 16);
        ICNdraw(e, cv->dc.get(), qrect{0, 0, 15, 15}, 0, c.state, c.disabled, 0, 0, -1, false);
        EXPECT_EQ(cv->px(8, 8), uint32_t(c.position + 1) * 0x100000u)
            << "state " << c.state << " disabled " << c.disabled;
    }
    auto cv = canvas(16, 16);
    ICNdraw(e, cv->dc.get(), qrect{0, 0, 15, 15}, 0, 2, true, 0, 0, -1, false);
    // 0x300000 is the colour of position 2, which state 2 draws when enabled. With the flag set,
    // that image must come out changed.
    EXPECT_NE(cv->px(8, 8), 0x300000u) << "another state keeps the flag: drawn disabled, not as its image";
    ICNrelease(e);
}

TEST_F(IconDrawing, AKindThePageLacksIsDrawnAtTheDefaultKind)
{
    user->pages[1].flags = ICNpageKind1;
    user->pages[1].icons.push_back({100, 0, 1, 0, 0, 0, false});
    user->pages[1].picture = picture(320, 16, {{{0, 0, 15, 15}, red}});
    user->pages[2].flags = ICNpageKind2;
    user->pages[2].icons.push_back({200, 0, 1, 0, 0, 0, false});  // its default kind is not there
    user->pages[2].picture = picture(320, 32, {{{0, 0, 31, 31}, red}});
    ICNinit();
    ICNentry* e = ICNgetIcon(100, 0, nullptr);
    auto c = canvas(48, 48);
    // Kind 3 is asked for and the page has kind 1 alone, which is also the icon's default kind.
    // The 16 x 16 image is drawn without being enlarged, so (15, 15) is its last pixel.
    ICNdraw(e, c->dc.get(), qrect{0, 0, 47, 47}, 3, 0, false, 0, 0, -1, false);
    EXPECT_EQ(c->px(15, 15), 0xFF0000u);
    EXPECT_EQ(c->px(16, 16), 0x0000FFu) << "drawn 16 pixels square, the default kind's size";
    ICNentry* lacking = ICNgetIcon(200, 0, nullptr);
    auto d = canvas(48, 48);
    // Kind 1 is both the kind asked for and the default, and the page has just kind 2. There is
    // nothing left to fall back on, and the kind-2 image is not used instead.
    ICNdraw(lacking, d->dc.get(), qrect{0, 0, 47, 47}, 1, 0, false, 0, 0, -1, false);
    EXPECT_EQ(d->px(5, 5), 0x0000FFu) << "a page without the kind nor the default kind draws nothing";
    ICNrelease(e);
    ICNrelease(lacking);
}

TEST_F(IconDrawing, BitmapsAndMasksOfAnIcon)
{
    addPage(user, 1, 100, 1);
    user->pages[1].picture = picture(320, 16, {{{2, 2, 5, 5}, red}});
    user->pages[2].flags = ICNpageGreen;
    user->pages[2].icons.push_back({200, 0, 0, 0, 0, 0, false});
    user->pages[2].picture = picture(320, 16, {{{0, 0, 15, 15}, 0xFF00CC00}, {{2, 2, 5, 5}, red}});
    ICNinit();
    ICNentry* e = ICNgetIcon(100, 0, nullptr);
    // The third argument fills the places where the icon is transparent: (3, 3) lies in the red
    // square and stays red, (0, 0) is white in the picture and becomes blue.
    os::Handle bitmap = ICNmakeBitmap(e, 0, os::rgb(0, 0, 255), 0);
    ASSERT_NE(bitmap, 0u);
    os::SurfaceRef s = os::bitmapSurface(bitmap);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width(), 16);
    EXPECT_EQ(s->get(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(s->get(0, 0) & 0xFFFFFF, 0x0000FFu) << "the background where the icon is transparent";
    os::Handle mask = ICNmakeMaskBitmap(e, 0);
    os::SurfaceRef m = os::bitmapSurface(mask);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->get(3, 3) & 0xFFFFFF, 0u) << "black where the icon is";
    EXPECT_EQ(m->get(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    // The caller owns the bitmaps made for it and must delete them; releasing the icon is a
    // separate matter.
    os::deleteObject(bitmap);
    os::deleteObject(mask);

    ICNentry* green = ICNgetIcon(200, 0, nullptr);
    auto c = canvas(16, 16);
    ICNdraw(green, c->dc.get(), qrect{0, 0, 15, 15}, 0, 0, false, 0, 0, -1, false);
    EXPECT_EQ(c->px(0, 0), 0x0000FFu) << "page flag 0x20: green is the transparent colour";
    EXPECT_EQ(c->px(3, 3), 0xFF0000u);
    // With -1 no background is put in, so the page's own green stays in the bitmap at (0, 0).
    os::Handle own = ICNmakeBitmap(green, 0, -1, 0);
    EXPECT_EQ(os::bitmapSurface(own)->get(0, 0) & 0xFFFFFF, 0x00CC00u) << "-1: the page's transparent colour";
    os::deleteObject(own);
    // No icon, no bitmap: the zero handle comes back, and there is nothing to delete.
    EXPECT_EQ(ICNmakeBitmap(ICNdefaultEntry(), 0, 0, 0), 0u);
    EXPECT_EQ(ICNmakeMaskBitmap(ICNdefaultEntry(), 0), 0u);
    ICNrelease(e);
    ICNrelease(green);
}

TEST_F(IconDrawing, AlphaImagesAreBlended)
{
    if (!GDIhasAlphaSupport())
        GTEST_SKIP() << "no alpha blending on this display";
    user->pages[1].flags = ICNpageAlpha;
    // Both icons lie on the same page with red in both pictures; they differ in the last field,
    // which says whether the entry has an alpha image.
    user->pages[1].icons.push_back({100, 0, 0, 0, 0, 0, true});
    user->pages[1].icons.push_back({101, 1, 0, 0, 0, 0, false});
    user->pages[1].picture = picture(320, 16, {{{0, 0, 31, 15}, red}});
    auto alpha = std::make_shared<os::Surface>(320, 16, 32, 0);
    alpha->fill(os::Rect{0, 0, 32, 16}, 0x80FF0000);  // half-transparent red
    alpha->setHasAlpha(true);
    user->pages[1].alphaPicture = alpha;
    ICNinit();
    ICNentry* e = ICNgetIcon(100, 0, nullptr);
    // Made directly and not through canvas(), because this test needs the white ground and not the
    // blue one.
    auto c = drawtest::Canvas(16, 16);
    ICNdraw(e, c.dc.get(), qrect{0, 0, 15, 15}, 0, 0, false, 0, 0, -1, false);
    uint32_t p = c.px(8, 8);
    EXPECT_EQ(p >> 16, 0xFFu);
    // Half-transparent red over white leaves about 0x7F of the blue part. The plain image would
    // give 0 and no drawing at all 0xFF, so the range from 0x40 to 0xC0 rules out both and allows
    // for rounding.
    EXPECT_GT(p & 0xFF, 0x40u) << "white shows through the half-transparent red";
    EXPECT_LT(p & 0xFF, 0xC0u);
    auto d = drawtest::Canvas(16, 16);
    ICNdraw(e, d.dc.get(), qrect{0, 0, 15, 15}, 0, 0, true, 0, 0, -1, false);
    uint32_t q = d.px(8, 8);
    EXPECT_EQ(q >> 16 & 0xFF, q & 0xFF) << "disabled: a grey image";
    ICNentry* plain = ICNgetIcon(101, 0, nullptr);
    auto f = drawtest::Canvas(16, 16);
    ICNdraw(plain, f.dc.get(), qrect{0, 0, 15, 15}, 0, 0, false, 0, 0, -1, false);
    // The alpha picture is half-transparent at this cell too, so full red shows that the entry's
    // own field decides and not the page flag.
    EXPECT_EQ(f.px(8, 8), 0xFF0000u) << "an entry without alpha draws its plain image";
    bool hasAlpha = false;
    auto g = drawtest::Canvas(16, 16);
    // Takes an id and looks the icon up itself, so it must also release it. The count of 0 at the
    // end covers this, as both entries share one page.
    ICNdrawScaled(g.dc.get(), 100, qrect{0, 0, 15, 15}, 0, 0, nullptr, &hasAlpha);
    EXPECT_TRUE(hasAlpha);
    ICNrelease(e);
    ICNrelease(plain);
    EXPECT_EQ(ICNuseCount(e), 0) << "the scaled draw gave its icon back";
}

TEST_F(IconDrawing, StandardAndFileCursors)
{
    user->pages[1].flags = ICNpageCursors;
    for (int i = 0; i < 5; ++i)
        user->pages[1].icons.push_back({uint32_t(700 + i), i, 0, 0, 0, 0, false});
    user->pages[1].picture = picture(640, 32, {{{64, 0, 95, 31}, red}});
    for (int p = 2; p <= 13; ++p) {
        user->pages[p].flags = ICNpageCursors;
        user->pages[p].icons.push_back({uint32_t(800 + p), 0, 0, 0, 0, 0, false});
        user->pages[p].picture = picture(128, 32);
    }
    ICNinit();
    // The top byte of the id names a standard cursor, and its handle is that number: 0x05000000
    // gives 5. 0x1B, which is 27, is the last one; 0x1C gives no cursor.
    struct {
        uint32_t id;
        os::Handle handle;
    } standard[] = {{0x01000000, 1}, {0x05000000, 5}, {0x1B000000, 27}, {0x1C000000, 0}, {0, 0}};
    for (const auto& s : standard)
        EXPECT_EQ(ICNgetCursor(s.id, 0, nullptr)->handle, s.handle) << std::hex << s.id;
    EXPECT_EQ(ICNgetCursor(0, 0x02000000, nullptr)->handle, 2u) << "id 0 takes the alternative";
    EXPECT_EQ(ICNgetCursor(0, 0, nullptr), ICNemptyCursor());

    ICNcursor* c = ICNgetCursor(700, 0, nullptr);
    ASSERT_NE(c, ICNemptyCursor());
    // Handles up to 27 belong to the standard cursors, so a larger one must have been made from
    // the page picture.
    EXPECT_GT(c->handle, 27u) << "a cursor made from the page";
    os::IconInfo info;
    ASSERT_TRUE(os::iconInfo(c->handle, info));
    EXPECT_TRUE(info.cursor);
    EXPECT_EQ(ICNgetCursor(703, 0, nullptr)->page, c->page);
    EXPECT_EQ(ICNgetCursor(704, 0, nullptr), ICNemptyCursor()) << "a page makes four cursors";
    ICNreleaseCursor(c);
    // The second release belongs to the lookup of 703. Uses are counted for the page here as well,
    // so it can be given back through c.
    ICNreleaseCursor(c);

    for (int p = 2; p <= 13; ++p)
        ICNreleaseCursor(ICNgetCursor(uint32_t(800 + p), 0, nullptr));
    // Page 1 is unused already, so loading page p finds p - 1 unused pages. Up to page 11 that is
    // at most 10 and a new page is made; pages 12 and 13 take over an existing one, which leaves
    // 11.
    EXPECT_EQ(ICNcursorPageCount(), 11) << "beyond 10 unused cursor pages the last unused one is loaded again";

    user->pages[20].flags = ICNpageCursors;
    // Positions far above the range and below zero. They come from the file, so the cache must
    // bring them into range before using them to find an image.
    user->pages[20].icons = {{950, 0x7FFFFFFF, 0, 0, 0, 0, false}, {951, -5, 0, 0, 0, 0, false}};
    user->pages[20].picture = picture(64, 32);
    for (uint32_t id : {950u, 951u}) {
        ICNcursor* odd = ICNgetCursor(id, 0, nullptr);
        EXPECT_NE(odd, ICNemptyCursor()) << "a position out of range is taken as one in range";
        ICNreleaseCursor(odd);
    }
}

TEST_F(IconDrawing, ALibrarysCursorPageWaitsForItsLastRelease)
{
    fakeFile* own = addFile("lib-icons");
    own->pages[1].flags = ICNpageCursors;
    own->pages[1].icons.push_back({900, 0, 0, 0, 0, 0, false});
    own->pages[1].picture = picture(128, 32);
    ICNinit();
    libfile library;
    libraryFiles[&library] = own;
    ICNaddLibrary(&library);
    EXPECT_EQ(ICNgetCursor(900, 0, nullptr), ICNemptyCursor());
    ICNcursor* c = ICNgetCursor(900, 0, &library);
    ASSERT_NE(c, ICNemptyCursor());
    ICNremoveLibrary(&library);
    // Cursor pages follow the same rule as icon pages: the held one leaves the loaded pages when
    // its library goes, and is freed by its last release.
    EXPECT_EQ(ICNcursorPageCount(), 0);
    EXPECT_EQ(ICNreleasedCursorCount(), 1);
    ICNreleaseCursor(c);
    EXPECT_EQ(ICNreleasedCursorCount(), 0);
}

TEST_F(IconCache, FolderFilesOpenAndCloseOneByOne)
{
    addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    fakeFile* extra = addFile("extra.df1");
    addPage(extra, 3, 400, 2);
    ICNinit();
    // The fake file holds icon 400, but the cache has not opened it, so the lookup does not reach
    // it.
    EXPECT_EQ(ICNgetIcon(400, 0, nullptr), ICNdefaultEntry());
    str255 file(path("icons/extra.df1").c_str(), STRtagOs);
    EXPECT_TRUE(ICNopenFolderFile(file, true));
    EXPECT_TRUE(ICNopenFolderFile(file, true)) << "already open";
    ICNentry* held = ICNgetIcon(400, 0, nullptr);
    ASSERT_NE(held, ICNdefaultEntry());
    // One close is enough after two opens: opening an open file succeeds without being counted.
    EXPECT_TRUE(ICNopenFolderFile(file, false));
    EXPECT_FALSE(extra->open);
    EXPECT_EQ(ICNreleasedCount(), 1) << "a held page of the file waits for its release";
    // Neither the closed file nor its waiting page serves new lookups, although icon 401 is on
    // that very page.
    EXPECT_EQ(ICNgetIcon(401, 0, nullptr), ICNdefaultEntry());
    ICNrelease(held);
    EXPECT_EQ(ICNreleasedCount(), 0);
    EXPECT_FALSE(ICNopenFolderFile(file, false)) << "not open";
    EXPECT_FALSE(ICNopenFolderFile(str255(path("icons/UserPic.DF1").c_str(), STRtagOs), true))
        << "the picture files are never folder files";
    // No fake file has this name, so the open fails and the call reports false.
    EXPECT_FALSE(ICNopenFolderFile(str255(path("icons/none.df1").c_str(), STRtagOs), true));
}

TEST_F(IconCache, ReloadingKeepsEntriesAndReportsProgress)
{
    fakeFile* user = addFile("USERPIC.DF1");
    fakeFile* pictures = addFile("RIZURUVI.DF1");
    addPage(user, 1, 100, 1);
    addPage(pictures, 2, 200, 1);
    int redraws = 0, toolbars = 0;
    std::vector<std::string> progress;
    LIBservices s = LIBserviceTable();
    // These services refer to local variables of the test, so they may be called only while its
    // body runs.
    s.redrawAllWindows = [&] {
        ++redraws;
        progress.push_back("redraw");
    };
    s.refreshToolbars = [&] { ++toolbars; };
    LIBsetServices(std::move(s));
    ICNinit();
    ICNentry* a = ICNgetIcon(100, 0, nullptr);
    ICNentry* b = ICNgetIcon(200, 0, nullptr);
    // Changed behind the cache's back: the held entry keeps the old flags until the page is read
    // again.
    user->pages[1].flags = ICNpageKind3;
    int reads = pageReads;
    ICNreloadFile(user);
    EXPECT_EQ(pageReads, reads + 1) << "only the pages of that file";
    EXPECT_TRUE(ICNhasImage(a, 3)) << "the held entry shows the page as reloaded";
    ICNreloadAll([&](const strxxx& t) { progress.push_back(textOf(t)); });
    // One message for each loaded page in order, then the redraw, then the closing message. No
    // "redraw" comes first, so ICNreloadFile did not redraw the windows by itself.
    EXPECT_EQ(progress, (std::vector<std::string>{"Reloading icon page 1", "Reloading icon page 2",
                                                  "Redrawing the windows", "redraw", "The icons are reloaded."}));
    EXPECT_EQ(toolbars, 1);
    EXPECT_EQ(ICNgetIcon(100, 0, nullptr), a) << "entries keep their place";
    // Two releases, since the lookup in the check above took a second use of the page.
    ICNrelease(a);
    ICNrelease(a);
    ICNrelease(b);
    ICNreloadAll();
    // One redraw for each ICNreloadAll, the second one without a progress callback.
    EXPECT_EQ(redraws, 2);
}

TEST_F(IconCache, APageThatVanishedFromItsFileHoldsNothing)
{
    fakeFile* user = addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    addPage(user, 1, 100, 2);
    ICNinit();
    ICNentry* held = ICNgetIcon(100, 0, nullptr);
    ASSERT_NE(held, ICNdefaultEntry());
    user->pages.erase(1);
    // The page can no longer be read, but it is held, so it must not be freed: its entries are
    // emptied in place and the caller's pointer stays valid.
    ICNreloadFile(user);
    EXPECT_EQ(held->id, 0u) << "the held entry stays, holding no icon";
    EXPECT_EQ(ICNgetIcon(101, 0, nullptr), ICNdefaultEntry()) << "nothing is found in the emptied page";
    ICNrelease(held);
}

TEST_F(IconCache, ASharingLibraryServesEveryLookup)
{
    addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    fakeFile* own = addFile("lib-icons");
    addPage(own, 1, 500, 1);
    ICNinit();
    libfile library;
    libraryFiles[&library] = own;
    ICNaddLibrary(&library);
    // Loads the page and leaves it unused but in memory. This matters below, because sharing opens
    // the library's loaded pages to other lookups.
    ICNrelease(ICNgetIcon(500, 0, &library));
    EXPECT_EQ(ICNgetIcon(500, 0, nullptr), ICNdefaultEntry());
    ICNsetSharesIcons(&library, true);
    ICNentry* e = ICNgetIcon(500, 0, nullptr);
    EXPECT_NE(e, ICNdefaultEntry()) << "its loaded pages serve lookups without a library";
    ICNrelease(e);
    ICNremoveLibrary(&library);
}

TEST_F(IconCache, AThreadMayForbidTheSearchBeyondTheLinkedLibrary)
{
    addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    fakeFile* mine = addFile("mine");
    fakeFile* linked = addFile("linked");
    addPage(mine, 1, 700, 1);
    addPage(linked, 2, 601, 1);
    ICNinit();
    libfile library, base;
    library.linkedLibrary = &base;
    libraryFiles[&library] = mine;
    libraryFiles[&base] = linked;
    ICNaddLibrary(&library);
    ICNaddLibrary(&base);
    // Returns the setting it replaces: false here, and true when the search is allowed again
    // below.
    EXPECT_FALSE(ICNforbidLinkedSearch(true));
    bool otherThread = true;
    // The new thread still finds false although this one has just set true. The join comes before
    // otherThread is read, so the two threads do not touch it at the same time.
    std::thread([&] { otherThread = ICNforbidLinkedSearch(false); }).join();
    EXPECT_FALSE(otherThread) << "the switch is the calling thread's";
    // Icon 700 is in the library's own file, which is searched after the linked one and is now
    // left out; 601 in the linked file is still found.
    EXPECT_EQ(ICNgetIcon(700, 0, &library), ICNdefaultEntry());
    ICNentry* fromLinked = ICNgetIcon(601, 0, &library);
    EXPECT_NE(fromLinked, ICNdefaultEntry());
    EXPECT_TRUE(ICNforbidLinkedSearch(false));
    ICNentry* own = ICNgetIcon(700, 0, &library);
    EXPECT_NE(own, ICNdefaultEntry());
    ICNrelease(fromLinked);
    ICNrelease(own);
    ICNremoveLibrary(&library);
    ICNremoveLibrary(&base);
}

TEST_F(IconCache, OpeningAndClosingALibraryAddsAndRemovesItsIconFile)
{
    addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    fakeFile* own = addFile("lib-icons");
    addPage(own, 1, 500, 1);
    LIBservices s = LIBserviceTable();
    // Gives the same file for any library, because the address of the library to be opened is not
    // known until APPopenLibrary has made it.
    s.iconFileOfLibrary = [own](libfile&) -> void* {
        own->open = true;
        return own;
    };
    LIBsetServices(std::move(s));
    ICNinit();
    makeLibrary("pics.lbs");
    tqappfile* library = nullptr;
    ASSERT_EQ(APPopenLibrary(library, osText(path("pics.lbs")), FILEfolder(), LIBopenOptions()), 0);
    EXPECT_TRUE(own->open);
    ICNentry* e = ICNgetIcon(500, 0, library);
    ASSERT_NE(e, ICNdefaultEntry());
    // This lookup takes a second use of the page, hence the two releases. Without both, the page
    // would still be held when the library closes.
    EXPECT_EQ(e->page, ICNgetIcon(500, 0, library)->page);
    ICNrelease(e);
    ICNrelease(e);
    APPcloseLibrary(library, false);
    // Closing the library takes its icon file out of the cache without a call to ICNremoveLibrary
    // here: the file is closed and its unused page is gone.
    EXPECT_FALSE(own->open);
    EXPECT_EQ(ICNpageCount(), 0);
}

}  // namespace
