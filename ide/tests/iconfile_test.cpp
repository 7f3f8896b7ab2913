// Icon data files and library icon tables through iconfile: the file classes of a new file, page
// ids, icon lookups, page lists, the "#ICONS" class, and icons drawn by the icon cache from both.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/records.h"
#include "datafile/filemanager.h"
#include "datafile/transaction.h"
#include "ide/icons/iconfile.h"
#include "ide/icons/iconstable.h"
#include "ide/tests/dfmaintfixture.h"
#include "library/icons.h"
#include "library/picturecatalog.h"
#include "library/libfile.h"
#include "os/tests/draw_fixture.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/dmwork.h"
#include "values/fldval.h"

namespace {

// Pixels carry alpha in the top byte. The checks further down compare 24-bit colours, so red reads
// back as 0xFF0000 and blue as 0x0000FF.
constexpr os::Pixel red = 0xFFFF0000;
constexpr os::Pixel blue = 0xFF0000FF;

// Positions count from 0 in addPage and ICFcellRect but from 1 in addIcon and the icon records, so
// a cell painted at position 3 is registered as position 4.
class IconFiles : public DataMaintTest {
protected:
    str255 filePath(const std::string& name) const { return str255((dir / name).c_str(), STRtagOs); }

    // A new file at name, open in f.
    void makeFile(iconfile& f, const std::string& name = "icons.df1")
    {
        // A failed ASSERT returns from this helper alone, and the calling test runs on. The helper
        // has to return void for ASSERT to compile, which is why addPage, returning an id, uses
        // EXPECT.
        ASSERT_EQ(f.create(filePath(name)), 0);
        ASSERT_TRUE(f.isOpen());
    }

    // A new page of the flags whose working picture has a red cell at a position (0-based) of a
    // size class: its id.
    int32_t addPage(iconfile& f, uint32_t flags, const char* name, int position = -1, int sizeClass = 1)
    {
        // The flags are set before the bitmaps are made and saved, since saveWorkingBitmaps takes
        // no flags argument of its own.
        f.setCurrentFlags(flags);
        int32_t w = ICFpageWidth, h = ICFpageHeight;
        if (flags & ICFpageCells)
            w = ICFcellPageWidth, h = ICFcellPageHeight;
        f.makePageBitmaps(w, h, flags);
        if (position >= 0) {
            qrect c = ICFcellRect(position, sizeClass);
            // ICFcellRect gives inclusive right and bottom edges while os::Rect excludes them,
            // hence the + 1: a 16-pixel cell at the origin is 0 to 15 and is filled as 0 to 16.
            f.workingNormal()->fill(os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}, red);
        }
        // Page 0 with isNew set asks for a new page. Both are passed by reference: the save writes
        // the new id into page and clears isNew, so a second save with the same variables would be
        // for the existing page.
        int32_t page = 0;
        bool isNew = true;
        str255 text(name, STRtagInternal);
        EXPECT_EQ(f.saveWorkingBitmaps(page, &text, 15, isNew), 0);
        EXPECT_FALSE(isNew);
        return page;
    }
};

// Checks the stored layout through the data manager instead of through iconfile, so a change to
// the columns or indexes shows up here even if iconfile still reads its own files.
TEST_F(IconFiles, ANewFileHasBothFileClassesWithTheirIndexes)
{
    {
        // The inner scope destroys f, so the icon file object is gone before the data manager
        // opens the same path.
        iconfile f;
        makeFile(f);
    }
    dmresolver* dm = nullptr;
    ASSERT_EQ(DMattachDataManager(dm), 0);
    dmdatafile* file = nullptr;
    ASSERT_EQ(DMopenDataFileObject(dm, file, filePath("icons.df1"), FILEfolder(), false, true, 0, nullptr), 0);
    {
        // The work object has a scope of its own so that it ends before the file is removed and
        // the data manager it was built on is detached.
        SRVdmwork w(dm);
        struct {
            const char* name;
            int columns;
            // Entries and columns count from 1. In LOOKUP, key entry 2 is on column 1 and entry 3
            // on column 2, which gives one index by each of its first two columns.
            std::vector<std::pair<int, int>> keys;  // entry, column
            // One type number for each column in order, so the vector must be as long as columns:
            // column 1 is compared with types[0].
            std::vector<int32_t> types;
        } classes[] = {
            {"LOOKUP", 8, {{2, 1}, {3, 2}}, {26, 26, 26, 26, 26, 26, 26, 28}},
            {"PAGES", 5, {{2, 1}}, {26, 26, 21, 27, 27}},
        };
        for (const auto& c : classes) {
            dmfileclass* fc = DMclassByName(*file, w.t, str255(c.name, STRtagInternal), true, true);
            ASSERT_TRUE(fc) << c.name;
            // The definition belongs to the caller, so each pass of the loop deletes it after its
            // last check.
            recdef* def = DMclassDefinition(*fc, w.t);
            ASSERT_TRUE(def);
            EXPECT_EQ(RECDEFcolumnCount(def), c.columns) << c.name;
            for (int col = 1; col <= c.columns; ++col) {
                fftdesc type;
                RECDEFgetColumnType(def, col, type);
                EXPECT_EQ(type.type, c.types[size_t(col - 1)]) << c.name << " column " << col;
            }
            for (auto [entry, column] : c.keys) {
                RECDEFkeyPart part;
                int option = -1;
                RECDEFgetKey(*def, entry, part, option);
                EXPECT_EQ(part.column, column) << c.name << " key entry " << entry;
            }
            str255 name;
            // Of the two classes LOOKUP alone has eight columns, so the check of the empty name
            // applies to it and the name read for PAGES is ignored.
            RECDEFgetColumnName(*def, 7, name);
            if (c.columns == 8)
                EXPECT_EQ(textOf(name), "") << "the flags column has no name";
            RECDEFdelete(def);
        }
    }
    // The file object goes first and the data manager it was opened through after it.
    DMremoveOpenFile(file, false);
    DMdetachDataManager(dm);
    iconfile plain;
    EXPECT_EQ(plain.open(filePath("missing.df1")), FILEerrNotFound) << "the icon cache keeps quiet about it";
    EXPECT_FALSE(plain.isOpen());
}

TEST_F(IconFiles, PageIdsFollowTheHighestAndIdsLoseTheirSizeBits)
{
    iconfile f;
    makeFile(f);
    EXPECT_EQ(f.nextPageId(), 1) << "an empty file";
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(addPage(f, ICFpageRow16, "p"), i);
    for (int32_t p = 1; p <= 6; ++p)
        EXPECT_EQ(f.deletePage(p), ICFfound);
    // Pages 1 to 6 are gone and 7 is left, so the next id is 7 + 1 = 8. The gaps at 1 to 6 are not
    // filled.
    EXPECT_EQ(f.nextPageId(), 8) << "the highest is 7, whatever went before";
    EXPECT_EQ(f.loadPage(3), ICFnotFound);
    // A load that finds no page leaves the current flags at 0, so they can't be mistaken for those
    // of a page loaded earlier.
    EXPECT_EQ(f.currentFlags(), 0u);

    // The arguments are size class 2, id 4242, page 7, position 3, no hot spots and a source size
    // of 20 by 30.
    ASSERT_EQ(f.addIcon(2, 4242, 7, 3, nullptr, 20, 30), 0);
    // Bits 28, 29 and 30 of an id ask for a size and are no part of the stored id. 4242 is 0x1092,
    // so 0x10001092, 0x20001092 and 0x40001092 must all find the same record.
    for (uint32_t id : {4242u, 4242u | 0x10000000u, 4242u | 0x20000000u, 4242u | 0x40000000u}) {
        int32_t page = 0;
        EXPECT_EQ(f.findIconPage(id, page), ICFfound) << std::hex << id;
        EXPECT_EQ(page, 7);
    }
    int32_t none = -1;
    EXPECT_EQ(f.findIconPage(4243, none), ICFnotFound);
    // Id 0 marks an empty entry in a page's icon list, so looking it up finds nothing.
    EXPECT_EQ(f.findIconPage(0, none), ICFnotFound);

    // putIcon: a change keeps the page and position, a delete needs the old id, an unknown old id
    // does nothing.
    EXPECT_EQ(f.changeIcon(3, 4242, 5000, nullptr), ICFfound);
    ICFiconRecord r;
    ASSERT_EQ(f.findIcon(5000, r), ICFfound);
    EXPECT_EQ(r.page, 7);
    EXPECT_EQ(r.position, 3);
    EXPECT_EQ(r.defSize, 3);
    EXPECT_EQ(r.origWidth, 20) << "sizes not given stay";
    EXPECT_EQ(f.putIcon(1, 9999, 0, 7, 1, nullptr, false, -1, -1), ICFnotFound);
    EXPECT_EQ(f.findIcon(5000, r), ICFfound);
    // A new id of 0 deletes the record of the old id. The page and position passed here are 0
    // although the icon lies on page 7 at position 3, so the old id alone picks the record.
    EXPECT_EQ(f.putIcon(1, 5000, 0, 0, 0, nullptr, false, -1, -1), ICFfound);
    EXPECT_EQ(f.findIcon(5000, r), ICFnotFound);
}

// Everything is written in an inner scope and read by a second iconfile, so the checks see what
// reached the file and not what the first object held in memory.
TEST_F(IconFiles, PageIconsKeepFlagsAndHotSpotsAcrossAReopen)
{
    ICFhotspots spots{{{1, 2}, {3, 4}, {5, 6}, {7, 8}}};
    {
        iconfile f;
        makeFile(f);
        int32_t page = addPage(f, ICFpageRow16 | ICFpageRow32, "first");
        // Icon 100 is put at position 1 and icon 102 below at position 0. Both fall on entry 0 of
        // the page's list, where the later one wins.
        ASSERT_EQ(f.addIcon(1, 100, page, 1, &spots, -1, -1), 0);
        ASSERT_EQ(f.addIcon(2, 101, page, 20, nullptr, 300, 200), 0);
        ASSERT_EQ(f.addIcon(1, 102, page, 0, nullptr, -1, -1), 0) << "position 0 goes to the first entry";
        ASSERT_EQ(f.setIconFlags(101, 0xABCD, nullptr), ICFfound);
        int32_t picture = addPage(f, ICFpagePicture, "whole");
        ASSERT_EQ(f.addIcon(4, 200, picture, 1, nullptr, 640, 480), 0);
        ASSERT_EQ(f.addIcon(4, 201, picture, 2, nullptr, -1, -1), 0);
    }
    iconfile f;
    ASSERT_EQ(f.open(filePath("icons.df1")), 0);
    ICFpageEntries e;
    // An icon lands in the entry one below its position: 101 at position 20 is found in e[19].
    // Entries without an icon have id 0 but still a usable size class.
    f.readPageIcons(e, 1);
    EXPECT_EQ(e[0].id, 102u) << "the later record at position 0 took entry 1";
    ASSERT_EQ(e[19].id, 101u);
    EXPECT_EQ(e[19].flags, 0xABCDu) << "the flags word survives in column 7";
    EXPECT_EQ(e[19].defSize, 2);
    EXPECT_EQ(e[19].origWidth, 300) << "a source wider than a byte holds is kept";
    EXPECT_FALSE(e[19].hotspots);
    EXPECT_EQ(e[5].id, 0u);
    EXPECT_EQ(e[5].defSize, 1) << "an empty entry reads as size class 1";
    // Icon 201 is stored at position 2 of the picture page, yet e[1] stays empty, because such a
    // page shows one picture as a whole.
    f.readPageIcons(e, 2);
    EXPECT_EQ(e[0].id, 200u);
    EXPECT_EQ(e[1].id, 0u) << "a picture page gives its first icon only";
    ICFiconRecord r;
    // Icon 100 lost its place in the page list to 102, but its record is still there and a lookup
    // by id finds it.
    ASSERT_EQ(f.findIcon(100, r), ICFfound);
    // The record keeps the hot spots as raw bytes, which have to be decoded first. Index 3 is the
    // fourth point, {7, 8}, so its y is 8.
    auto read = ICFreadHotspots(reinterpret_cast<const uint8_t*>(r.hotspots.data()), int32_t(r.hotspots.size()));
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[3].y, 8);
    EXPECT_EQ(f.deletePage(1), ICFfound);
    EXPECT_EQ(f.findIcon(101, r), ICFnotFound) << "a page's icons go with it";
    EXPECT_EQ(f.findIcon(200, r), ICFfound);
}

TEST_F(IconFiles, PageListsByMaskSortedAndWithCellPages)
{
    iconfile f;
    makeFile(f);
    addPage(f, ICFpageRow16, "beta");
    addPage(f, ICFpageRow32, "Alpha");
    addPage(f, ICFpageCells, "cells");
    addPage(f, ICFpageRow16 | ICFpageRow32, "gamma");
    // Joins each row as name:id and a space, so a single string comparison covers the names, the
    // ids and the order.
    auto names = [](const std::vector<ICFpageRow>& rows) {
        std::string out;
        for (const ICFpageRow& r : rows)
            out += textOf(r.name) + ":" + std::to_string(r.id) + " ";
        return out;
    };
    // The arguments are whether to sort by name, a flag mask, and whether to include cell pages. A
    // mask of 0 takes pages of any rows, in id order when unsorted.
    EXPECT_EQ(names(f.listPages(false, 0, false)), "beta:1 Alpha:2 gamma:4 ");
    EXPECT_EQ(names(f.listPages(false, 0, true)), "beta:1 Alpha:2 cells:3 gamma:4 ");
    EXPECT_EQ(names(f.listPages(true, 0, false)), "Alpha:2 beta:1 gamma:4 ");
    // One shared flag is enough to match: gamma has both the 16 and 32 rows and is listed for the
    // 32 row.
    EXPECT_EQ(names(f.listPages(false, ICFpageRow32, false)), "Alpha:2 gamma:4 ");
    // A mask that names cell pages lists them even though the last argument is false.
    EXPECT_EQ(names(f.listPages(false, ICFpageCells, false)), "cells:3 ");
    // The name is matched without regard to case, and the page found becomes the current one.
    EXPECT_EQ(f.findPageByName(str255("GAMMA", STRtagInternal)), ICFfound);
    EXPECT_EQ(f.currentPageId(), 4);
    EXPECT_EQ(f.renamePage(str255("delta", STRtagInternal), 4), 0);
    // The page is loaded again so that the name and flags checked are the stored ones.
    EXPECT_EQ(f.loadPage(4), ICFfound);
    EXPECT_EQ(textOf(f.currentName()), "delta");
    EXPECT_EQ(f.currentFlags(), uint32_t(ICFpageRow16 | ICFpageRow32)) << "a rename keeps the flags";
}

TEST_F(IconFiles, StoredPicturesAreCutToThePageRows)
{
    iconfile f;
    makeFile(f);
    // The page has a 48 row alone, with a red cell at position 2 counted from 0.
    int32_t page = addPage(f, ICFpageRow48, "big", 2, 3);
    // getPagePicture and currentFlags both work on the current page, so it must be loaded before
    // either call.
    f.loadPage(page);
    handle bytes;
    f.getPagePicture(bytes, false);
    auto stored = ICFreadPagePicture(bytes.data(), bytes.size(), f.currentFlags());
    ASSERT_TRUE(stored);
    // A row has 20 cells, so it is 20 * 48 = 960 pixels wide. The cell starts at 2 * 48 = 96, and
    // x 95 is the last, still white, pixel of the cell before it. The mask drops alpha.
    EXPECT_EQ(stored->width(), 960);
    EXPECT_EQ(stored->height(), 48);
    EXPECT_EQ(stored->get(96, 0) & 0xFFFFFF, 0xFF0000u) << "position 3 at 48x48 lies at x 96, y 0";
    EXPECT_EQ(stored->get(95, 0) & 0xFFFFFF, 0xFFFFFFu);
}

// The icon cache draws an icon of a headless canvas from an icon data file it opened.
TEST_F(IconFiles, TheIconCacheDrawsAnIconPlacedInAFile)
{
    {
        iconfile f;
        makeFile(f, "extra.df1");
        int32_t p16 = addPage(f, ICFpageRow16, "small", 3, 1);
        ASSERT_EQ(f.addIcon(1, 4242, p16, 4, nullptr, -1, -1), 0);
        int32_t p48 = addPage(f, ICFpageRow32 | ICFpageRow48, "large", 1, 2);
        ASSERT_EQ(f.addIcon(2, 4343, p48, 2, nullptr, -1, -1), 0);
    }
    ICNinit();
    ASSERT_TRUE(ICNopenFolderFile(filePath("extra.df1"), true));
    for (auto [id, size] : {std::pair{4242u, 16}, std::pair{4343u, 32}}) {
        ICNentry* e = ICNgetIcon(id, 0, nullptr);
        // A miss gives the default entry and not null, so a lookup is judged by comparing with
        // ICNdefaultEntry().
        ASSERT_NE(e, ICNdefaultEntry()) << id;
        drawtest::Canvas c(40, 40);
        c.surface().fill(blue);
        // The target is 40 by 40, larger than either icon. With size 16, pixel 15,15 is red and
        // 16,16 still blue, which proves the icon is drawn at its own size and not stretched.
        ICNdraw(e, c.dc.get(), qrect{0, 0, 39, 39}, 0, 0, false, 0, 0, -1, false);
        EXPECT_EQ(c.px(0, 0), 0xFF0000u) << id;
        EXPECT_EQ(c.px(size - 1, size - 1), 0xFF0000u) << id;
        EXPECT_EQ(c.px(size, size), 0x0000FFu) << id << ": the cell is " << size << " pixels square";
        ICNrelease(e);
    }
    EXPECT_EQ(ICNgetIcon(4444, 0, nullptr), ICNdefaultEntry());
    EXPECT_TRUE(ICNopenFolderFile(filePath("extra.df1"), false));
    ICNclose();
}

// A data file with a file class of columns (name, type) and rows of texts and numbers.
void makeCatalogueClass(dmresolver* dm, dmdatafile& file, const char* name,
                        const std::vector<std::pair<const char*, int32_t>>& columns,
                        const std::vector<std::vector<std::string>>& rows)
{
    SRVdmwork w(dm);
    int error = 0;
    // The definition is needed just until the class is made from it and is deleted right after,
    // before the result is checked, so a failure doesn't leak it.
    recdef* def = RECDEFinit(error);
    for (size_t c = 0; c < columns.size(); ++c) {
        RECDEFsetColumnName(*def, int(c + 1), str255(columns[c].first, STRtagInternal));
        // Text columns get a length of 40, the other types 0.
        RECDEFsetColumnType(*def, int(c + 1), fftdesc{columns[c].second, 0, columns[c].second == fftChar ? 40 : 0});
    }
    dmfileclass* fc = DMcreateClass(w.t, file, str255(name, STRtagInternal), *def, nullptr, 0);
    RECDEFdelete(def);
    ASSERT_TRUE(fc);
    std::unique_ptr<dmbuffer> b(DMmakeClassBuffer(*fc, w.t));
    for (const auto& row : rows) {
        // One buffer serves all rows, so it must forget the last record before the next is filled.
        b->forgetRecord(&w.t);
        // A row may be shorter than the column list but not longer, as columns is indexed by the
        // same counter.
        for (size_t c = 0; c < row.size(); ++c) {
            fldvalbuf v;
            // std::stoi throws on text that is no number, so cells of integer columns must be
            // numeric. Picture bytes are passed with their length, so zero bytes inside them
            // survive.
            if (columns[c].second == fftInteger)
                v.setLong(std::stoi(row[c]));
            else if (columns[c].second == fftPicture || columns[c].second == fftBinary)
                v.setData(columns[c].second, row[c].data(), int32_t(row[c].size()), 0);
            else
                v.setChar(str255(row[c].c_str(), STRtagInternal), 0);
            b->assignCol(int(c + 1), v, false, false, false);
        }
        ASSERT_EQ(DMinsertRecord(w.t, *b, 0), 0);
    }
    ASSERT_EQ(w.commit(), 0);
}

TEST_F(IconFiles, ThePictureCatalogueReadsItsFileThroughTheIconFileLayer)
{
    str255 path = filePath("catalogue.df1");
    ASSERT_EQ(DMcreateDataFile(path, FILEfolder(), false, false, nullptr), 0);
    dmresolver* dm = nullptr;
    ASSERT_EQ(DMattachDataManager(dm), 0);
    dmdatafile* file = nullptr;
    ASSERT_EQ(DMopenDataFileObject(dm, file, path, FILEfolder(), false, false, 0, nullptr), 0);
    makeCatalogueClass(dm, *file, "ICONNAMES", {{"id", fftInteger}, {"name", fftChar}, {"sel", fftChar}},
                       {{"100", "Open", "file"}, {"101", "Close", "file"}, {"102", "Help", "other"}});
    makeCatalogueClass(dm, *file, "ICONSIZES", {{"id", fftInteger}, {"size", fftInteger}, {"name", fftChar}},
                       {{"100", "1", "small open"}, {"100", "3", "large open"}, {"101", "2", "close"}});
    // The file is let go here before the catalogue opens it by path.
    DMremoveOpenFile(file, false);
    DMdetachDataManager(dm);

    ICNpictureCatalogue catalogue;
    ASSERT_TRUE(catalogue.open(path, true));
    std::array<std::string, 4> sizes;
    // Size n goes to element n - 1: icon 100 has sizes 1 and 3, so two names are filled and "large
    // open" is sizes[2].
    EXPECT_EQ(catalogue.sizeNames(100, sizes), 2);
    EXPECT_EQ(sizes[2], "large open");
    std::string size, icon;
    // The two names come from different classes, joined by id: "Close" from ICONNAMES and the
    // size's own name from ICONSIZES.
    ASSERT_TRUE(catalogue.sizeName(101, 2, size, icon));
    EXPECT_EQ(icon, "Close");
    EXPECT_EQ(catalogue.list("file", false).size(), 2u);
    catalogue.close();
    EXPECT_FALSE(catalogue.open(filePath("none.df1"), true));
}

// A file made elsewhere, damaged: LOOKUP with two columns only, the id as text, PAGES with a
// picture of the wrong size for its flags and one that is no picture. Nothing is read outside
// what the file holds; the damaged parts read as missing.
TEST_F(IconFiles, ADamagedFileGivesFewerIconsNeverWrongOnes)
{
    os::Surface red320(320, 32, 32, 0xFFFF0000);
    handle good;
    // The picture is encoded for one set of flags and then stored under two: with flags 4 on page
    // 1 it doesn't match, with 258 on page 3 it does.
    ASSERT_TRUE(ICFencodePagePicture(red320, ICFpageRow16 | ICFpage24Bit, false, good));
    std::string picture(reinterpret_cast<const char*>(good.data()), size_t(good.size()));
    str255 path = filePath("damaged.df1");
    ASSERT_EQ(DMcreateDataFile(path, FILEfolder(), false, false, nullptr), 0);
    dmresolver* dm = nullptr;
    ASSERT_EQ(DMattachDataManager(dm), 0);
    dmdatafile* file = nullptr;
    ASSERT_EQ(DMopenDataFileObject(dm, file, path, FILEfolder(), false, false, 0, nullptr), 0);
    makeCatalogueClass(dm, *file, "LOOKUP", {{"id", fftChar}, {"page", fftInteger}},
                       {{"300", "1"}, {"x", "2"}, {"301", "3"}});
    makeCatalogueClass(dm, *file, "PAGES",
                       {{"id", fftInteger}, {"flags", fftInteger}, {"name", fftChar}, {"pic", fftPicture}},
                       {{"1", "4", "wrong size", picture}, {"2", "2", "no picture", std::string(40, '\x33')},
                        {"3", "258", "fits", picture}});
    DMremoveOpenFile(file, false);
    DMdetachDataManager(dm);

    iconfile f;
    ASSERT_EQ(f.open(path), 0);
    ICFiconRecord r;
    ASSERT_EQ(f.findIcon(300, r), ICFfound) << "an id stored as text still reads as its number";
    EXPECT_EQ(r.position, 0) << "columns the record lacks read as empty";
    EXPECT_TRUE(r.hotspots.empty());
    ICFpageEntries e;
    // A position that reads as 0 counts as the first entry, so icon 300 still appears in its
    // page's list.
    f.readPageIcons(e, 1);
    EXPECT_EQ(e[0].id, 300u);
    f.close();

    ICNinit();
    ASSERT_TRUE(ICNopenFolderFile(path, true));
    for (uint32_t id : {300u, 301u}) {
        ICNentry* entry = ICNgetIcon(id, 0, nullptr);
        drawtest::Canvas c(16, 16);
        c.surface().fill(blue);
        ICNdraw(entry, c.dc.get(), qrect{0, 0, 15, 15}, 0, 0, false, 0, 0, -1, false);
        // Pixel 3,3 lies inside even a 16-pixel cell. Icon 300 is on page 1, whose picture is
        // refused, so the blue stays; 301 is on page 3 and turns it red.
        EXPECT_EQ(c.px(3, 3), id == 301 ? 0xFF0000u : 0x0000FFu)
            << id << (id == 301 ? ": the page that fits is drawn" : ": a picture of the wrong size draws nothing");
        ICNrelease(entry);
    }
    ICNclose();
}

// ---- the library's "#ICONS" table

class IconTable : public IconFiles {
protected:
    // The table refers to the library, so it is forgotten before the base class tears the library
    // down. The check covers a test whose set-up failed before there was a library.
    void TearDown() override
    {
        if (library)
            ICTforget(*library);
        IconFiles::TearDown();
    }
    // The pointer belongs to the table, so callers don't delete it, and they must fetch it again
    // after ICTforget.
    iconfile* tableFile()
    {
        ICTcreate(*library);
        return ICTfile(*library);
    }
    // Gives 0 when the library has no such class, so tests use it to tell whether the class exists
    // yet.
    int32_t tableClass()
    {
        int32_t number = 0;
        int kind = 0;
        return library->findClassByName(str255("#ICONS", STRtagInternal), number, kind, true, true) ? number : 0;
    }
};

TEST_F(IconTable, TheClassIsMadeWithTheFirstPageAndSlotsAreReused)
{
    iconstable* table = ICTcreate(*library);
    iconfile* f = ICTfile(*library);
    ASSERT_TRUE(table && f);
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(tableClass(), 0) << "opening the table changes nothing in the library";
    EXPECT_EQ(f->nextPageId(), 1);
    int32_t first = addPage(*f, ICFpageRow16, "one", 0, 1);
    EXPECT_EQ(first, 1);
    int32_t number = tableClass();
    ASSERT_NE(number, 0);
    EXPECT_EQ(library->getClassKind(number), 13);
    EXPECT_TRUE(library->getClassFlags(number) & 0x40);
    int32_t second = addPage(*f, ICFpageRow32, "two");
    ASSERT_EQ(f->addIcon(1, 777, second, 5, nullptr, 40, 40), 0);
    EXPECT_EQ(f->deletePage(first), ICFfound);
    int32_t third = addPage(*f, ICFpageRow16, "three");
    EXPECT_EQ(third, 3) << "page ids count on from the last handed out";

    // What the class record holds.
    crb* record = nullptr;
    ASSERT_EQ(library->getClassRecord(number, record, true), 0);
    EXPECT_EQ(record->getLong(1), 13);
    EXPECT_EQ(record->getLong(2), 6);
    // Column 6 holds the last page id handed out, 3, although two pages are left in the list of
    // column 4.
    EXPECT_EQ(record->getLong(6), 3);
    fldval* pages = record->getFieldVal(4, false);
    ASSERT_TRUE(pages && pages->type() == fftList);
    qlist* list = pages->getList(false, true, false);
    ASSERT_EQ(list->rowCount(), 2);
    fldvalbuf v;
    list->getColVal(2, 1, 127, 0, v);
    EXPECT_EQ(v.getLong(), 1) << "the third page took the first free picture slot";
    // The list and its values are reached through the record, so the record is released after
    // their last use.
    library->releaseClassRecord(number);

    // A fresh table reads the same back.
    table->reload();
    ICFiconRecord r;
    // Ids lose their size bits here just as they do with a data file.
    ASSERT_EQ(f->findIcon(777 | 0x20000000, r), ICFfound);
    EXPECT_EQ(r.page, second);
    EXPECT_EQ(r.origWidth, -1) << "the table keeps no source sizes";
    ASSERT_EQ(f->loadPage(third), ICFfound);
    EXPECT_EQ(textOf(f->currentName()), "three");
}

TEST_F(IconTable, AnOlderLayoutIsMadeAnewAndAnotherKindRefuses)
{
    iconfile* f = tableFile();
    addPage(*f, ICFpageRow16, "one");
    int32_t number = tableClass();
    // The older layout: a list in column 1.
    int error = 0;
    crb older(error);
    // The current layout has the number 13 in column 1. A list there is what marks this record as
    // the older layout.
    older.growColumns(7);
    static const LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    fldvalbuf v;
    v.setList(qlist::newFromDef(columns), true, false);
    older.assignCol(1, v, false, false, false);
    ASSERT_EQ(library->storeClassRecord(number, older, nullptr), 0);
    library->dropClass(number);
    // The record was replaced without the table's knowledge, so it has to read the library again.
    // The iconfile pointer f stays valid across the reload.
    ICTofLibrary(*library)->reload();
    EXPECT_TRUE(f->isOpen());
    EXPECT_TRUE(f->listPages(false, 0, true).empty()) << "the older layout's pages are gone";
    EXPECT_NE(tableClass(), 0);

    ICTforget(*library);
    library->deleteClass(tableClass());
    int32_t other = 0;
    ASSERT_EQ(library->createClass(str255("#ICONS", STRtagInternal), 2, other), 0);
    // The table still hands out an iconfile, but a closed one. Its next page id is 0, where an
    // open, empty one gives 1, so 0 means no page can be made.
    iconfile* refused = tableFile();
    EXPECT_FALSE(refused->isOpen()) << "a class of the name with another kind";
    EXPECT_EQ(refused->nextPageId(), 0);
}

TEST_F(IconTable, TheIconCacheFindsALibrarysOwnIcons)
{
    iconfile* f = tableFile();
    int32_t page = addPage(*f, ICFpageRow16, "own", 0, 1);
    ASSERT_EQ(f->addIcon(1, 9100, page, 1, nullptr, -1, -1), 0);
    // Forgetting the table makes the icon cache read the icon from the library's stored class and
    // not from the object that wrote it.
    ICTforget(*library);
    ICNinit();
    ICNaddLibrary(library.get());
    ICNentry* e = ICNgetIcon(9100, 0, library.get());
    ASSERT_NE(e, ICNdefaultEntry());
    drawtest::Canvas c(20, 20);
    c.surface().fill(blue);
    ICNdraw(e, c.dc.get(), qrect{0, 0, 19, 19}, 0, 0, false, 0, 0, -1, false);
    EXPECT_EQ(c.px(15, 15), 0xFF0000u);
    EXPECT_EQ(c.px(16, 16), 0x0000FFu);
    ICNrelease(e);
    EXPECT_EQ(ICNgetIcon(9100, 0, nullptr), ICNdefaultEntry()) << "another library's icons are its own";
    // The library is taken out of the cache before the fixture destroys it.
    ICNremoveLibrary(library.get());
    ICNclose();
}

}  // namespace

namespace {

// The program's own icon file as the build makes it: the icons its message boxes, class kinds and
// design toolbars show are there, each on a page with all three sizes, and drawn.
class ProgramIcons : public DataMaintTest {};

TEST_F(ProgramIcons, TheBuiltFileHoldsEveryShownIconInEverySize)
{
    iconfile f;
    ASSERT_EQ(f.open(str255(ZV_PROGRAM_ICONS, STRtagOs), true), 0) << ZV_PROGRAM_ICONS;
    const uint32_t shown[] = {
        1, 16,                                      // the working message's animations
        200, 201, 202, 203,                          // check boxes and radio buttons
        613, 614, 1168, 1169, 1853, 1854,            // tree boxes, the folder, sort arrows
        1700, 1702, 1704, 1705, 1712, 1716, 1719,    // class kinds
        1990, 1991, 1992, 1993,                      // the message box's icons
        2000, 2210, 2227,                            // the default icon, the design toolbars
    };
    for (uint32_t id : shown) {
        ICFiconRecord icon;
        ASSERT_EQ(f.findIcon(id, icon), ICFfound) << "icon " << id << " is missing";
        f.loadPage(icon.page);
        EXPECT_EQ(f.currentFlags() & ICFpageRows, uint32_t(ICFpageRows)) << "icon " << id << " lacks a size";
        handle bytes;
        f.getPagePicture(bytes, false);
        auto page = ICFreadPagePicture(bytes.data(), bytes.size(), f.currentFlags());
        ASSERT_TRUE(page) << id;
        // Each size's cell has a picture: pixels that are not the transparent white.
        for (int size = 1; size <= 3; ++size) {
            // Records count positions from 1 and ICFcellRect from 0, hence the - 1.
            const qrect c = ICFcellRect(icon.position - 1, size);
            int drawn = 0;
            for (int32_t y = c.top; y <= c.bottom; ++y)
                for (int32_t x = c.left; x <= c.right; ++x)
                    drawn += (page->get(x, y) & 0xFFFFFF) != 0xFFFFFF;
            // More than a tenth of the cell must be drawn, so a few stray pixels don't pass. For
            // 16 by 16 that is 256 / 10 = 25, so at least 26 pixels; for 48 by 48 at least 231.
            EXPECT_GT(drawn, (c.right - c.left + 1) * (c.bottom - c.top + 1) / 10) << "icon " << id << " size " << size;
        }
    }
    f.close();
}

}  // namespace
