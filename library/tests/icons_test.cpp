// The icon cache over a fake icon file layer: lookups, use counts, page reuse and libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "library/icons.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// An icon file of the fake layer: pages by number, each with its flags and icons.
struct fakePage {
    uint32_t flags = 0;
    std::vector<LIBservices::iconLookup> icons;
};
struct fakeFile {
    std::string name;
    std::map<int32_t, fakePage> pages;
    std::map<uint32_t, int32_t> misplaced;  // ids the file claims for a page that lacks them
    bool open = false;
};

class IconCache : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        FILEsetProgramFolder(dir + "/");
        LIBservices s = LIBserviceTable();
        s.showText = [this](const strxxx& t) { shown.push_back(textOf(t)); };
        s.iconFileOpen = [this](const strxxx& path, int& error) -> void* {
            std::string p = textOf(path);
            for (auto& f : files) {
                if (p.size() >= f->name.size() && p.compare(p.size() - f->name.size(), f->name.size(), f->name) == 0) {
                    f->open = true;
                    return f.get();
                }
            }
            error = 1001;
            return nullptr;
        };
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
            if (f->misplaced.count(id)) {
                page = f->misplaced[id];
                return 21;
            }
            for (auto& [number, p] : f->pages) {
                for (auto& icon : p.icons) {
                    if ((icon.id & 0x0FFFFFFF) == id) {
                        page = number;
                        return 21;
                    }
                }
            }
            return 0;
        };
        s.iconFileReadPage = [this](void* file, int32_t page, uint32_t& flags, strxxx& name) {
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
            out = static_cast<fakeFile*>(file)->pages[page].icons;
        };
        LIBsetServices(std::move(s));
    }
    void TearDown() override
    {
        ICNclose();
        FILEsetProgramFolder("");
        LibraryTest::TearDown();
    }

    fakeFile* addFile(const std::string& name)
    {
        files.push_back(std::make_unique<fakeFile>());
        files.back()->name = name;
        return files.back().get();
    }
    // A page holding icons first .. first + count - 1.
    static void addPage(fakeFile* f, int32_t page, uint32_t first, int count, uint32_t flags = 0)
    {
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
    struct {
        uint32_t id;
        int kind;
    } kinds[] = {{5, 0}, {0x10000005, 1}, {0x20000005, 2}, {0x40000005, 3}, {0x70000005, 3}, {0x80000005, 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(ICNsizeKindOfId(k.id), k.kind) << std::hex << k.id;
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
    ICNrelease(ICNdefaultEntry());
    EXPECT_EQ(ICNuseCount(a), 0);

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
}

TEST_F(IconCache, MoreThanTwentyUnusedPagesReuseTheLastUnusedOne)
{
    fakeFile* user = addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    for (int p = 1; p <= 23; ++p)
        addPage(user, p, uint32_t(p * 10), 1);
    ICNinit();
    for (int p = 1; p <= 21; ++p)
        ICNrelease(ICNgetIcon(uint32_t(p * 10), 0, nullptr));
    EXPECT_EQ(ICNpageCount(), 21) << "up to 20 unused pages, a new page is made";
    ICNentry* held = ICNgetIcon(10, 0, nullptr);  // page 1 in use again: 20 unused
    ICNentry* e = ICNgetIcon(220, 0, nullptr);
    EXPECT_EQ(ICNpageCount(), 22) << "20 unused: still a new page";
    ICNrelease(e);
    ICNrelease(held);  // 22 unused now
    ICNentry* last = ICNgetIcon(230, 0, nullptr);
    EXPECT_EQ(ICNpageCount(), 22) << "beyond 20 unused the last unused page is loaded again";
    EXPECT_EQ(last->id, 230u);
    ICNrelease(last);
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
    libraryFiles[&library] = own;
    ICNaddLibrary(&library);
    EXPECT_TRUE(own->open);

    EXPECT_EQ(ICNgetIcon(500, 0, nullptr), ICNdefaultEntry()) << "a library's icons are not the program's";
    EXPECT_EQ(ICNgetIcon(500, 0, &other), ICNdefaultEntry());
    ICNentry* held = ICNgetIcon(500, 0, &library);
    ASSERT_NE(held, ICNdefaultEntry());
    ICNentry* unused = ICNgetIcon(501, 0, &library);
    EXPECT_EQ(unused->page, held->page);
    ICNrelease(unused);
    EXPECT_EQ(ICNgetIcon(500, 0, &other), ICNdefaultEntry()) << "nor another library's, once loaded";

    ICNremoveLibrary(&library);
    EXPECT_FALSE(own->open);
    EXPECT_EQ(ICNpageCount(), 0);
    EXPECT_EQ(ICNreleasedCount(), 1) << "the held page waits for its last release";
    EXPECT_EQ(held->id, 500u);
    ICNrelease(held);
    EXPECT_EQ(ICNreleasedCount(), 0);
    EXPECT_EQ(ICNgetIcon(500, 0, &library), ICNdefaultEntry());
}

TEST_F(IconCache, ALinkedLibrarysIconsComeFirst)
{
    addFile("USERPIC.DF1");
    addFile("RIZURUVI.DF1");
    fakeFile* mine = addFile("mine");
    fakeFile* linked = addFile("linked");
    addPage(mine, 1, 600, 2);
    addPage(linked, 4, 601, 1);
    ICNinit();
    libfile library, base;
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
    addPage(user, 1, 1, 25);  // more icons than a page holds: the first 20 count
    user->pages[2].icons.push_back({0xF0000050, 0, 0, 0, 0, 0, false});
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
    int pages = ICNpageCount();
    EXPECT_EQ(ICNgetIcon(0x60, 0, nullptr), ICNdefaultEntry()) << "the page lacks the id the file claims";
    EXPECT_EQ(ICNgetIcon(0x70, 0, nullptr), ICNdefaultEntry()) << "the page the file claims is missing";
    EXPECT_EQ(ICNpageCount(), pages) << "a page that could not be read is not kept";
}

TEST_F(IconCache, TheIconFolderListsItsFilesButNotThePictureFiles)
{
    std::string folder = path("icons");
    std::filesystem::create_directory(folder);
    for (const char* name : {"b.df1", "UserPic.Df1", "rizuruvi.DF1", "A.DF1", "notes.txt", "x.df10"})
        std::ofstream(folder + "/" + name) << "x";
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    ICNlistIconFiles(*list);
    std::vector<std::string> names, paths;
    for (int32_t row = 1; row <= list->rowCount(); ++row) {
        fldvalbuf v;
        str255 t;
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

}  // namespace
