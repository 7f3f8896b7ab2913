// The locale's localisation data file as the engine reads and writes it, and a change of the
// national order rebuilding the indexes of national text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/file.h"
#include "core/locale.h"
#include "core/texts.h"
#include "datafile/classlayer.h"
#include "datafile/errnums.h"
#include "datafile/index.h"
#include "datafile/localefile.h"
#include "datafile/tests/support.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Builds small data files with the engine's own class calls, then uses them through the locale
// code. One test reads and writes a localisation file directly, one changes the sort order in
// memory, and one loads a whole locale from the program folder. The last two then convert an open
// data file and read its indexes back, to see that national text is sorted anew and plain text is
// not. The locale's table is shared by the process, so a test that changes it saves it first and
// puts it back last.
class LocaleFile : public DataFileTest {
protected:
    // A class of character columns (the lengths given), an index on column 1 when asked.
    dmfileclass* makeClass(dmtrans& t, const char* name, const std::vector<int>& lengths, int subtype, bool index)
    {
        int error = 0;
        recdef* d = RECDEFinit(error);
        for (size_t i = 0; i < lengths.size(); ++i) {
            // The tests pass subtype 1 for national text and 0 for plain; only indexes on the
            // former depend on the locale's order.
            RECDEFsetColumnType(*d, int(i) + 1, fftdesc{fftChar, int16_t(subtype), lengths[i]});
            RECDEFsetColumnName(*d, int(i) + 1, str255(("C" + std::to_string(i + 1)).c_str(), STRtagInternal));
        }
        if (index) {
            RECDEFkeyPart part;
            part.column = 1;
            RECDEFputKey(*d, 1, part, 0);
        }
        dmfileclass* c = DMcreateClass(t, *f, str255(name, STRtagInternal), *d, nullptr, 0);
        // The definition is needed only for the creation. A null class is handed back as it is,
        // and the callers assert on it.
        RECDEFdelete(d);
        return c;
    }
    void add(dmtrans& t, dmfileclass* c, const std::vector<std::string>& columns)
    {
        dmbuffer* b = DMmakeClassBuffer(*c, t);
        // An ASSERT returns from this helper only, which is why it has to be void; the calling
        // test carries on.
        ASSERT_NE(b, nullptr);
        for (size_t i = 0; i < columns.size(); ++i) {
            fldvalbuf v;
            v.setCharData(STRtagInternal, columns[i].data(), int32_t(columns[i].size()), 0);
            b->assignCol(int(i) + 1, v, false, false, false);
        }
        // The record belongs to the caller's transaction and lasts only if the caller commits it.
        EXPECT_EQ(DMinsertRecord(t, *b, 0), 0);
        delete b;
    }
    // Column 1 of every record in the order of the class's index on it.
    std::vector<std::string> inOrder(dmfileclass* c)
    {
        work w(dm);
        std::vector<std::string> out;
        dmbuffer* b = DMmakeClassBuffer(*c, w.t);
        dmindex* ix = nullptr;
        // The index is looked up by its column rather than by a number assumed from its creation.
        for (dmindex* i = c->indexes; i; i = i->next)
            if (i->column == 1)
                ix = i;
        EXPECT_NE(ix, nullptr);
        // Positions on the first index entry; the loop then steps with DMsearchNext until a call
        // returns something other than 0.
        int r = DMindexSearch(DMsearchFirst, w.t, *b, *b->findIndexEntry(ix->number), nullptr, 0, false);
        for (; r == 0;
             r = DMindexSearch(DMsearchNext, w.t, *b, *b->findIndexEntry(ix->number), nullptr, 0, false)) {
            str255 text;
            b->getFieldVal(1, false)->getChar(text);
            out.push_back(textOf(text));
        }
        // The walk has to end by running out of records. Another error would otherwise look like a
        // shorter list.
        EXPECT_EQ(r, DMerrNoRecord);
        delete b;
        return out;
    }

    // makeClass creates its classes in whatever file this points to, so a test with two files has
    // to switch it.
    dmdatafile* f = nullptr;
};

TEST_F(LocaleFile, ReadsTheLocalisationsAndWritesTheSelection)
{
    f = createAndOpen("LOCALE.DF1");
    {
        work w(dm);
        dmfileclass* selection = makeClass(w.t, "SELECTION", {30}, 0, false);
        // 57 columns, as many as nextLocalisation is given room for below. The second is 512 wide
        // because a sort order is written there as 256 bytes of two hex digits each.
        std::vector<int> lengths(57, 40);
        lengths[1] = 512;
        dmfileclass* localisations = makeClass(w.t, "LOCALISATIONS", lengths, 0, false);
        ASSERT_NE(selection, nullptr);
        ASSERT_NE(localisations, nullptr);
        add(w.t, selection, {"german"});
        for (const char* name : {"ENGLISH", "GERMAN"}) {
            std::vector<std::string> columns(57, "x");
            columns[0] = name;
            columns[1] = std::string(512, 'A');
            add(w.t, localisations, columns);
        }
        ASSERT_EQ(w.commit(), 0);
    }
    // The file is closed here, so what follows is read back through the locale's own interface.
    close(f);

    std::unique_ptr<LOCdataFile> file = DMlocaleDataFile();
    ASSERT_EQ(file->open(path("LOCALE.DF1"), false), 0);
    // A class that is not in the file is reported by false, and the file can still bind others
    // afterwards.
    EXPECT_FALSE(file->bindClass(1, "NOSUCHCLASS"));
    ASSERT_TRUE(file->bindClass(1, "SELECTION"));
    ASSERT_TRUE(file->bindClass(2, "LOCALISATIONS"));
    std::string name;
    ASSERT_EQ(file->readSelection(name), 0);
    EXPECT_EQ(name, "german");
    std::vector<std::string> columns(57);
    // True starts at the first localisation and false goes on to the next. After the second row
    // the call returns 1, which means the end and not a failure.
    ASSERT_EQ(file->nextLocalisation(true, columns), 0);
    EXPECT_EQ(columns[0], "ENGLISH");
    EXPECT_EQ(columns[1].size(), 512u) << "the sort order column whole";
    EXPECT_EQ(columns[56], "x");
    ASSERT_EQ(file->nextLocalisation(false, columns), 0);
    EXPECT_EQ(columns[0], "GERMAN");
    EXPECT_EQ(file->nextLocalisation(false, columns), 1);
    EXPECT_EQ(file->writeSelection("ENGLISH"), 0);
    file->close();

    // Opened afresh, so that the name comes from the file and not from something the object
    // remembered. Reading the selection needs class 1 alone.
    ASSERT_EQ(file->open(path("LOCALE.DF1"), false), 0);
    ASSERT_TRUE(file->bindClass(1, "SELECTION"));
    ASSERT_EQ(file->readSelection(name), 0);
    EXPECT_EQ(name, "ENGLISH") << "the choice was written";
    file->close();
    EXPECT_NE(file->open(path("MISSING.DF1"), false), 0);
}

TEST_F(LocaleFile, ANewNationalOrderRebuildsTheIndexesOfNationalText)
{
    // The locale's table is put back at the end; record buffers keep pointing at the one locale.
    uint8_t saved[LOCtableSize];
    // The whole table is saved, not just the 256 bytes of the order that are changed below.
    std::memcpy(saved, LOCtable(), LOCtableSize);
    f = createAndOpen("NAMES.DF1");
    dmfileclass* names = nullptr;
    dmfileclass* plain = nullptr;
    {
        work w(dm);
        names = makeClass(w.t, "NAMES", {20}, 1, true);
        plain = makeClass(w.t, "PLAIN", {20}, 0, true);
        ASSERT_NE(names, nullptr);
        ASSERT_NE(plain, nullptr);
        // Inserted out of order, so that neither the old order (a, b, c) nor the new one (c, a, b)
        // can come from the order of insertion.
        for (const char* s : {"b", "c", "a"}) {
            add(w.t, names, {s});
            add(w.t, plain, {s});
        }
        ASSERT_EQ(w.commit(), 0);
    }
    datafile* handle = DMlocaleHandle(f);
    EXPECT_TRUE(LOCsameTable(handle));
    // With true the user would be asked before a conversion; when the tables agree it returns true
    // without one.
    EXPECT_TRUE(LOCconvertDataFile(handle, true)) << "nothing to do, nothing asked";
    EXPECT_EQ(inOrder(names), (std::vector<std::string>{"a", "b", "c"}));

    // c moves before a.
    uint8_t order[256];
    // The table's first 256 bytes list the byte values in their sorting sequence.
    std::memcpy(order, LOCtable(), 256);
    uint8_t* a = std::find(order, order + 256, uint8_t('a'));
    uint8_t* c = std::find(order, order + 256, uint8_t('c'));
    ASSERT_LT(a, c);
    // Puts c in a's place and moves the bytes from a up to the one before c along by one: a, b, c
    // becomes c, a, b. The table stays a full list with each byte still in it.
    std::rotate(a, c, c + 1);
    LOCsetOrder(order);
    EXPECT_FALSE(LOCsameTable(handle));
    // A conversion that is not agreed to must report false, so that the caller does not go on with
    // indexes in the wrong order.
    EXPECT_FALSE(LOCconvertDataFile(handle, true)) << "asked, and nobody answers Yes";
    ASSERT_TRUE(LOCconvertDataFile(handle, false));
    EXPECT_TRUE(LOCsameTable(handle));
    EXPECT_EQ(inOrder(names), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(inOrder(plain), (std::vector<std::string>{"a", "b", "c"})) << "plain text keeps its order";
    close(f);

    // The file keeps the order it was built with.
    ASSERT_EQ(open("NAMES.DF1", f), 0);
    // The process still uses the changed order, so agreement here means that the conversion stored
    // it in the file.
    EXPECT_TRUE(LOCsameTable(DMlocaleHandle(f)));
    close(f);
    LOCsetTable(saved);
}

TEST_F(LocaleFile, TheLocaleLoadsItsFileFromTheProgramFolderAndItsOrderRebuildsTheIndexes)
{
    uint8_t saved[LOCtableSize];
    std::memcpy(saved, LOCtable(), LOCtableSize);
    // Loading a locale replaces these characters as well as the table, so both are saved.
    LOCcharacters savedChars = LOCchars;
    // The classes of the localisation file are named by the program's text resources. Taking the
    // names from there keeps the test in step with what LOCload looks for.
    auto text = [](int number) {
        str255 t;
        RESloadString(number, t);
        t.convertCharset(STRtagInternal);
        return textOf(t);
    };
    // The German order puts c before a.
    uint8_t order[256];
    std::memcpy(order, LOCtable(), 256);
    uint8_t* a = std::find(order, order + 256, uint8_t('a'));
    uint8_t* c = std::find(order, order + 256, uint8_t('c'));
    ASSERT_LT(a, c);
    std::rotate(a, c, c + 1);
    // Writes an order as a localisation row holds it: 'a', which is 97, becomes "61", and 256
    // bytes make 512 characters.
    auto hexOf = [](const uint8_t* bytes) {
        std::string hex;
        for (int i = 0; i < 256; ++i) {
            // Two digits and the terminating zero that snprintf adds.
            char two[3];
            std::snprintf(two, sizeof two, "%02x", bytes[i]);
            hex += two;
        }
        return hex;
    };

    // A data file built in the order in use now: two classes of national names, one of plain.
    f = createAndOpen("NAMES.DF1");
    dmfileclass* names = nullptr;
    dmfileclass* cities = nullptr;
    dmfileclass* plain = nullptr;
    {
        work w(dm);
        names = makeClass(w.t, "NAMES", {20}, 1, true);
        cities = makeClass(w.t, "CITIES", {20}, 1, true);
        plain = makeClass(w.t, "PLAIN", {20}, 0, true);
        ASSERT_NE(names, nullptr);
        ASSERT_NE(cities, nullptr);
        ASSERT_NE(plain, nullptr);
        for (const char* name : {"b", "c", "a"})
            for (dmfileclass* c : {names, cities, plain})
                add(w.t, c, {name});
        ASSERT_EQ(w.commit(), 0);
    }

    // The localisation file where the program looks for it: text 29500 below the program folder.
    ASSERT_EQ(::mkdir(path("locale").c_str(), 0777), 0);
    // The names file stays open while f points to the localisation file, because makeClass works
    // on f. Its classes are used again after the load.
    dmdatafile* held = f;
    f = createAndOpen("locale/zvlocale.df1");
    {
        work w(dm);
        dmfileclass* selection = makeClass(w.t, text(29503).c_str(), {30}, 0, false);
        std::vector<int> lengths(57, 40);
        lengths[1] = 512;
        dmfileclass* localisations = makeClass(w.t, text(29504).c_str(), lengths, 0, false);
        ASSERT_NE(selection, nullptr);
        ASSERT_NE(localisations, nullptr);
        add(w.t, selection, {"german"});
        // The selection says "german" and the row "German", so the load must find it whatever the
        // case.
        for (const char* name : {"english", "German"}) {
            std::vector<std::string> columns(57, "x");
            columns[0] = name;
            // The English row carries the order in use now, the German one the order with c first.
            columns[1] = hexOf(name[0] == 'G' ? order : saved);
            columns[2] = ",";
            columns[3] = ".";
            columns[4] = ";";
            columns[5] = ".";
            // Index 15 is the sixteenth column, read below as item 16.
            columns[15] = "Do";
            columns[55] = ",";
            columns[56] = ";";
            add(w.t, localisations, columns);
        }
        ASSERT_EQ(w.commit(), 0);
    }
    close(f);
    f = held;

    // The program folder is the test's directory for the load only and is set back before anything
    // else runs.
    FILEsetProgramFolder(dir);
    ASSERT_TRUE(LOCload());
    FILEsetProgramFolder("");
    str255 got;
    LOCcurrentName(got);
    EXPECT_EQ(textOf(got), "GERMAN") << "the selection's name, upper-cased";
    LOCgetItem(16, got, STRtagInternal, false);
    EXPECT_EQ(textOf(got), "Do");
    EXPECT_EQ(LOCchars.decimal, ',');
    EXPECT_EQ(LOCchars.exportDelimiter, ';');
    // In the order used before the load, a came before c, so -1 here can only come from the loaded
    // row.
    EXPECT_EQ(LOCcompareBytes("c", 1, "a", 1), -1) << "the file's order is in use";

    // A data file built in the old order is told apart, and converting it rebuilds its indexes.
    datafile* handle = DMlocaleHandle(f);
    // Loading a locale does not touch data files that are already open; this one keeps its old
    // order until it is converted.
    EXPECT_FALSE(LOCsameTable(handle));
    ASSERT_TRUE(LOCconvertDataFile(handle, false));
    EXPECT_TRUE(LOCsameTable(handle));
    EXPECT_EQ(inOrder(names), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(inOrder(cities), (std::vector<std::string>{"c", "a", "b"})) << "every class's";
    EXPECT_EQ(inOrder(plain), (std::vector<std::string>{"a", "b", "c"})) << "plain text keeps its order";

    // Choosing the one in use clears a pending choice; another is written for the next start.
    EXPECT_EQ(LOCselect(str255("english", STRtagInternal)), 0);
    LOCpendingName(got);
    EXPECT_EQ(textOf(got), "ENGLISH");
    EXPECT_EQ(LOCselect(str255("German", STRtagInternal)), 0);
    LOCpendingName(got);
    EXPECT_EQ(got.length(), 0);
    // No row has this name, so the choice is refused with an error number.
    EXPECT_EQ(LOCselect(str255("FRENCH", STRtagInternal)), 25512);
    LOCclose();
    close(f);

    // Both parts are put back, since later tests in this process share them.
    LOCsetTable(saved);
    LOCchars = savedChars;
}

}  // namespace
