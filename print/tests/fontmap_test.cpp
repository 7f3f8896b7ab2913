// The font map of a print document: one entry per font, references, resolving on this platform,
// and the portable copy that names each platform's fonts from its own tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/strings.h"
#include "library/libfile.h"
#include "library/systables.h"

#include "print/documentcells.h"
#include "print/fontmap.h"
#include "print/tests/document_support.h"
#include "rows/qlist.h"

namespace {

class FontMap : public DocumentTest {
public:
    void SetUp() override
    {
        DocumentTest::SetUp();
        PRIfontEntry win;
        win.flags = PRIfontHasName | PRIfontHasSize | PRIfontHasStyle;
        win.name = "Arial";
        win.size = 11;
        win.style = 1;
        fonts.window[{1, 2}] = win;
        PRIfontEntry mac = win;
        mac.name = "Helvetica";
        mac.size = 12;
        // The style flag is left out although the copied style value is still 1, so on platform 2
        // this entry offers only a name and a size.
        mac.flags = PRIfontHasName | PRIfontHasSize;
        fonts.window[{2, 2}] = mac;
        const char* winReport[] = {"Times New Roman", "Arial", "Courier New"};
        const char* macReport[] = {"Times", "Helvetica", "Courier"};
        for (int n = 1; n <= 3; ++n) {
            fonts.report[{1, n}] = winReport[n - 1];
            fonts.report[{2, n}] = macReport[n - 1];
        }
    }
    void TearDown() override
    {
        list.reset();  // while the real list services are there
        DocumentTest::TearDown();
    }
    std::int32_t key(qlist& map, std::int32_t row) { return PRIcellLong(map, row, PRIfmKey); }
    std::int32_t flags(qlist& map, std::int32_t row) { return PRIcellLong(map, row, PRIfmFlags); }
    // The platforms cell of a map row holds a nested list whose row number is the platform number.
    // "(none)" means the cell held no list at all, which keeps that case apart from an empty name.
    std::string name(qlist& map, std::int32_t row, int platform)
    {
        std::unique_ptr<qlist> rows = PRIcellList(map, row, PRIfmPlatforms);
        return rows ? PRIcellText(*rows, platform, PRIfpName) : "(none)";
    }

    standInFonts fonts;
    std::unique_ptr<qlist> list;
};

TEST_F(FontMap, PlatformCodesAndTables)
{
    EXPECT_EQ(PRIfontMap::platformCode(), 1);  // the platform letter here is "N"
    const char* names[] = {"", "#WIRFONTS", "#MARFONTS", "", "#MXRFONTS", "#O2RFONTS", ""};
    // The loop runs one step past the last platform that has a table, at both ends, because 0, 3
    // and 6 must answer an empty string and not a null pointer.
    for (int p = 0; p <= 6; ++p)
        EXPECT_STREQ(PRIfontMap::tableName(p), names[p]) << p;
}

// A reference is the negated row number of the entry: -1 is row 1, -2 is row 2. Asking again for a
// font already in the map returns the earlier reference and adds no row.
TEST_F(FontMap, KeepsOneEntryPerFont)
{
    PRIfontMap map(list, &fonts);
    qfnt none;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(map.reference(2, 0, none), -1);
    EXPECT_EQ(map.reference(0, 3, none), -2);
    EXPECT_EQ(map.reference(0, 2, none), -3);
    EXPECT_EQ(map.reference(2, 0, none), -1);
    // The 16-bit pattern 0x8000 | 0x7ffe is 0xfffe, which is -2 as a signed 16-bit number. It
    // comes back as the reference -2, and the row count checked next shows that no entry was added
    // for it.
    EXPECT_EQ(map.reference(0x8000 | 0x7ffe, 0, none), -2);  // already a reference
    ASSERT_EQ(list->rowCount(), 3);
    // A key is the kind of font in the high word plus its number in the low word: 0x10000 for a
    // window entry, 0x20000 for a report entry and 0x30000 for a font given directly. Window entry
    // 2 is therefore 0x10002 and report entry 3 is 0x20003.
    EXPECT_EQ(key(*list, 1), 0x10002);
    EXPECT_EQ(key(*list, 2), 0x20003);
    EXPECT_EQ(flags(*list, 1), PRIfontHasName | PRIfontHasSize | PRIfontHasStyle);
    EXPECT_EQ(flags(*list, 2), 386);
    EXPECT_EQ(name(*list, 2, 1), "Courier New");
    EXPECT_EQ(name(*list, 2, 2), "");  // only this platform's row is filled while printing

    qfnt direct;
    GDIsetFontName(&direct, "Arial", 5);
    // With both entry numbers 0 the font itself is used. Its key comes from the font number, which
    // GDIsetFontName has set in the structure.
    EXPECT_EQ(map.reference(0, 0, direct), -4);
    EXPECT_EQ(key(*list, 4), 0x30000 + direct.number);
    EXPECT_EQ(flags(*list, 4), 390);
    EXPECT_EQ(name(*list, 4, 1), "Arial");
}

// The key holds only the face, so it cannot tell 10 from 24. The size has to take part in the
// search for an existing entry, or the second text would be printed in the size of the first.
TEST_F(FontMap, AFaceGivenInTwoSizesKeepsEachSize)
{
    PRIfontMap map(list, &fonts);
    qfnt body, title;
    GDIsetFontName(&body, "Arial", 5);
    title = body;
    body.size = 10;
    title.size = 24;
    const std::int32_t first = map.reference(0, 0, body), second = map.reference(0, 0, title);
    EXPECT_NE(first, second) << "one entry for both sizes";
    EXPECT_EQ(map.reference(0, 0, body), first) << "the same size finds its entry again";
    // Negating a reference gives the list row, so both rows can be read directly to compare their
    // keys.
    EXPECT_EQ(key(*list, -first), key(*list, -second)) << "both keyed by the face";
    const struct {
        std::int32_t reference;
        int size;
    } cases[] = {{first, 10}, {second, 24}};
    for (const auto& c : cases) {
        qfnt read;  // as a stored object reads its font back: nothing but the reference
        std::int32_t just = 0, colour = 0;
        map.resolve(c.reference, read, just, colour);
        EXPECT_EQ(read.number, body.number);
        EXPECT_EQ(read.size, c.size);
    }
}

TEST_F(FontMap, ResolvesOnThisPlatformAndCachesTheFontNumber)
{
    PRIfontMap map(list, &fonts);
    qfnt none;
    const std::int32_t ref = map.reference(2, 0, none);
    qfnt font;
    // The size starts at 30, which differs from the entry's 11, to show that resolving overwrites
    // what the caller had. Justification and colour start at 9 and 7 for the opposite reason: they
    // must survive.
    font.size = 30;
    std::int32_t just = 9, colour = 7;
    map.resolve(ref, font, just, colour);
    qfnt arial;
    GDIsetFontName(&arial, "Arial", 5);
    EXPECT_EQ(font.number, arial.number);
    EXPECT_EQ(font.size, 11);
    EXPECT_EQ(font.style, 1);
    EXPECT_EQ(just, 9);  // the entry has no justification or colour: they stay
    EXPECT_EQ(colour, 7);
    // Resolving writes back into the map: the font number found for the name is kept in the entry
    // and this flag marks it as present. The entry had no such flag from its window table.
    EXPECT_TRUE(flags(*list, 1) & PRIfontHasNumber);

    qfnt other;
    other.number = 3;
    other.size = 14;
    other.style = 2;
    map.resolve(0, other, just, colour);  // 0 and above: the default font
    EXPECT_EQ(other.number, 0);
    EXPECT_EQ(other.style, 0);
}

// Three kinds of entry go into the map, since each finds its name for another platform in its own
// way: by report number, by window number, and by matching a directly given name against the
// report table.
TEST_F(FontMap, ThePortableCopyNamesEachPlatformsFonts)
{
    PRIfontMap map(list, &fonts);
    qfnt none, courier;
    GDIsetFontName(&courier, "Courier New", 11);
    map.reference(0, 1, none);      // report entry 1
    map.reference(2, 0, none);      // window entry 2
    map.reference(0, 0, courier);   // named like report entry 3
    qfnt f;
    std::int32_t j = 0, c = 0;
    // Without this call entry 1 would have no cached number, and the check that the copy drops the
    // flag would prove nothing.
    map.resolve(-1, f, j, c);  // caches a font number in entry 1
    std::unique_ptr<qlist> copy = map.portableCopy();
    ASSERT_EQ(copy->rowCount(), 3);
    EXPECT_EQ(name(*copy, 1, 2), "Times");  // read on platform 2 by the name of its own table
    // A font number belongs to the platform that resolved it, so the copy must not carry it to
    // another one.
    EXPECT_FALSE(flags(*copy, 1) & PRIfontHasNumber);
    EXPECT_EQ(name(*copy, 2, 2), "Helvetica");
    std::unique_ptr<qlist> rows = PRIcellList(*copy, 2, PRIfmPlatforms);
    // The size also comes from the other platform's window table: 12 there, against 11 in this
    // platform's entry.
    EXPECT_EQ(PRIcellLong(*rows, 2, PRIfpSize), 12);
    // The directly given "Courier New" has the name of this platform's report entry 3, so the copy
    // changes its key from the 0x30000 kind to 0x20003. That link is what lets platform 2 find
    // "Courier".
    EXPECT_EQ(key(*copy, 3), 0x20003);
    EXPECT_EQ(name(*copy, 3, 2), "Courier");
    EXPECT_EQ(name(*copy, 3, 4), "");  // platform 4 has no table here
    // The document's own map is left as it was.
    EXPECT_EQ(key(*list, 3), 0x30000 + courier.number);
    EXPECT_TRUE(flags(*list, 1) & PRIfontHasNumber);
}

TEST_F(FontMap, TextObjectsStoreAReferenceAndReadTheFontBack)
{
    PRIdocRequest r;
    r.callbackObject = &callback;
    r.fontOwner = &fonts;
    ASSERT_EQ(PRIdocOpen(r, false), 0);
    opened.push_back(r.document);
    PRIdocument& d = *r.document;
    // Ten texts share window font 2 and a later one uses report font 1, so eleven objects need
    // only two map entries.
    for (int i = 0; i < 10; ++i) {
        fldvalbuf v;
        PRIobject o = text(v, "x", 0, i * 5000, 10000, i * 5000 + 4000);
        o.windowFont = 2;
        ASSERT_EQ(PRIdocPrintText(d, o), 0);
    }
    fldvalbuf v;
    PRIobject o = text(v, "y", 0, 60000, 10000, 64000);
    o.reportFont = 1;
    ASSERT_EQ(PRIdocPrintText(d, o), 0);
    EXPECT_EQ(d.fonts->rowCount(), 2);
    int e = 0;
    qlist* objects = PRIdocObjectList(d, 1, e);
    ASSERT_TRUE(objects);
    // Column 19 of an object row holds the font reference. Object 1 has the window font's -1, and
    // object 11, the first with the report font, has -2.
    EXPECT_EQ(PRIcellLong(*objects, 1, 19), -1);
    EXPECT_EQ(PRIcellLong(*objects, 11, 19), -2);
    PRIobject back;
    fldvalbuf value;
    PRIdocReadObject(d, *objects, 1, back, value);
    // The object was read into a fresh structure, so the 11 can only come through the reference:
    // it is the size of window entry 2 on platform 1.
    EXPECT_EQ(back.font.size, 11);
}

}  // namespace

namespace {

// The tables of a real library: a table of another platform read from its class, a missing one.
TEST_F(FontMap, AnOpenLibrarysTablesNameEachPlatformsFonts)
{
    const std::string path = PRTtestPath("printdoc-fonts.lbs");
    // A file left by an interrupted run would get in the way of creating the library, so it is
    // removed before as well as after.
    std::remove(path.c_str());
    str255 name;
    name.set(path.c_str(), STRtagOs);
    {
        tqappfile library;
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        ASSERT_EQ(library.open(name, FILEfolder(), args, converted), 0);
        std::vector<FONTTABLE::row> rows(3);
        const char* names[] = {"Times", "Helvetica", "Courier"};
        for (int i = 0; i < 3; ++i) {
            rows[std::size_t(i)].name.set(names[i], STRtagOs);
            // Sizes run 10, 11, 12, so entry 2 can be recognised by its 11 as well as by its name.
            rows[std::size_t(i)].size = 10 + i;
        }
        // The same rows are written as the report table and as the window table of platform 2,
        // because the two lookups below read different tables.
        ASSERT_EQ(LIBwriteTableBlock(library, "#MARFONTS", FONTTABLEwriteBlock(rows)), 0);
        ASSERT_EQ(LIBwriteTableBlock(library, "#MAWFONTS", FONTTABLEwriteBlock(rows)), 0);

        std::unique_ptr<PRIfontTables> tables = PRIlibraryFontTables(library);
        std::string found;
        EXPECT_TRUE(tables->reportEntryName(2, 3, found));
        EXPECT_EQ(found, "Courier");
        EXPECT_FALSE(tables->reportEntryName(2, 4, found));
        EXPECT_FALSE(tables->reportEntryName(4, 1, found));  // no "#MXRFONTS" in this library
        EXPECT_FALSE(tables->reportEntryName(3, 1, found));  // platform 3 has no table
        PRIfontEntry e;
        ASSERT_TRUE(tables->windowEntry(2, 2, e));
        EXPECT_EQ(e.name, "Helvetica");
        EXPECT_EQ(e.size, 11);
        // This platform's tables are the library's own (their defaults here).
        EXPECT_TRUE(tables->reportEntryName(1, 1, found));
        // The default names are not fixed by this test, so it only asks that there is one.
        EXPECT_FALSE(found.empty());
        ASSERT_TRUE(tables->windowEntry(1, 1, e));
        EXPECT_TRUE(e.flags & PRIfontHasName);

        PRIfontMap map(list, tables.get());
        qfnt none;
        map.reference(0, 2, none);
        std::unique_ptr<qlist> copy = map.portableCopy();
        // The local variable called name hides the fixture's helper, hence the explicit this.
        EXPECT_EQ(this->name(*copy, 1, 2), "Helvetica");
        // The copy and the document's map are released while the library is still open, and the
        // library is closed before the file is removed below.
        copy.reset();
        list.reset();
        library.close();
    }
    std::remove(path.c_str());
}

}  // namespace
