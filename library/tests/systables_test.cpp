// System tables: names, loading with defaults, damaged and foreign blocks, date formats, format
// tables, colours and font tables, over real libraries.
#include "core/byteorder.h"
#include "core/texts.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/openlibs.h"
#include "library/qspec.h"
#include "library/services.h"
#include "library/systables.h"
#include "library/tests/support.h"

namespace {

// Header bytes as the tables store them (most significant byte first unless swapped).
std::string header(uint8_t format, uint16_t lengthField, uint32_t dataLength, bool swapped = false)
{
    // The header is 24 bytes: the format in byte 0, the length field in bytes 6 and 7, the data
    // length in bytes 8 to 11, and zeros elsewhere.
    std::string h(24, '\0');
    auto* p = reinterpret_cast<unsigned char*>(h.data());
    // Bit 0x40 of the format byte marks a block whose numbers have the least significant byte
    // first, so format 4 becomes 0x44.
    p[0] = uint8_t(format | (swapped ? 0x40 : 0));
    if (swapped) {
        p[6] = uint8_t(lengthField), p[7] = uint8_t(lengthField >> 8);
        for (int i = 0; i < 4; ++i)
            p[8 + i] = uint8_t(dataLength >> (8 * i));
    } else {
        BYTEputShortBE(lengthField, p + 6);
        BYTEputLongBE(dataLength, p + 8);
    }
    return h;
}

// Four bytes with the most significant first: 0x010203 becomes 00 01 02 03.
std::string be32(uint32_t v)
{
    std::string s(4, '\0');
    BYTEputLongBE(v, s.data());
    return s;
}

// The same number in the other order: 0x010203 becomes 03 02 01 00.
std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(v >> (8 * i));
    return s;
}

// Each test works on a real library that `SetUp` has made and opened, so the tables exist with
// their defaults when the test body starts. `stored` reads the block kept in the library, while
// `format` and `date` ask the table in memory. The two agree again only after a save or a load.
class SystemTables : public LibraryTest {
public:
    void SetUp() override
    {
        LibraryTest::SetUp();
        makeLibrary("one.lbs");
        ASSERT_EQ(APPopenLibrary(lib, osText(path("one.lbs")), FILEfolder(), {}), 0);
    }
    void TearDown() override
    {
        if (lib)
            APPcloseLibrary(lib, false);
        LibraryTest::TearDown();
    }
    std::string stored(const char* name)
    {
        std::string block;
        // The helper returns a value, so it cannot use ASSERT. A failed read is reported and the
        // test goes on with whatever is in `block`.
        EXPECT_EQ(LIBreadTableBlock(*lib, name, block), 0) << name;
        return block;
    }
    std::string format(int table, int n)
    {
        str255 out;
        FMTgetFormat(*lib, table, n, out);
        return textOf(out);
    }
    // Without `expand` the result is the encoded entry, whose bytes may include zeros, so the
    // string is built from the length.
    std::string date(int n, bool expand = true)
    {
        str255 out;
        LIBgetDateFormat(*lib, n, out, expand);
        return std::string(reinterpret_cast<const char*>(out.chars()), size_t(out.length()));
    }
    tqappfile* lib = nullptr;
};

TEST(SystemTableNames, KindsByName)
{
    struct kindCase {
        const char* name;
        int kind;
    };
    // The whole name has to match, with its "#": "COLORS" without it and "#NFORMS2" with a
    // character too many both give 0, as does the other spelling "#COLOURS".
    const kindCase cases[] = {
        {"#WIWFONTS", 1},   {"#MAWFONTS", 2}, {"#O2RFONTS", 6},     {"#COLORMAP", 7},  {"#COLORS", 8},
        {"#MASKS", 9},      {"#DFORMS", 11},  {"#EXTCOMPLIBS", 17}, {"#NFORMS", 18},   {"#EDITIONS", 20},
        {"#STYLES", 21},    {"#ICONS", 22},   {"#UXRFONTS", 24},    {"#MXWFONTS", 25}, {"#MXRFONTS", 26},
        {"#REVISIONS", 20},  // the editions' other name (text 24004)
        {"#C", 0},          {"#", 0},         {"COLORS", 0},        {"#COLOURS", 0},   {"#XYZ", 0},
        {"#NFORMS2", 0},
    };
    for (const kindCase& c : cases)
        EXPECT_EQ(LIBsystemTableKind(text(c.name)), c.kind) << c.name;
}

TEST_F(SystemTables, OpeningMakesMissingTablesWithTheirDefaults)
{
    for (const char* name :
         {"#WIWFONTS", "#WIRFONTS", "#COLORS", "#DFORMS", "#NFORMS", "#BFORMS", "#TFORMS", "#MASKS"}) {
        int32_t number = 0;
        int kind = 0;
        ASSERT_TRUE(lib->findClassByName(text(name), number, kind, true, true)) << name;
        EXPECT_EQ(kind, LIBkindSystemTable) << name;
    }
    EXPECT_EQ(LIBdateFormatCount(*lib), 19);
    // The expected texts are loaded from the same resources as the defaults, so the test does not
    // depend on their wording.
    str255 first;
    RESloadString(16040, first);
    EXPECT_EQ(date(1), textOf(first));
    str255 numberFormat;
    RESloadString(16060, numberFormat);
    EXPECT_EQ(format(1, 1), textOf(numberFormat));
    EXPECT_EQ(format(1, 13), "") << "entries past the defaults are empty";
    EXPECT_EQ(LIBgetColor(*lib, 7), LIBdefaultColour);

    // The stored forms read back as the same tables.
    std::string colours = stored("#COLORS");
    // The data is a count of two bytes and 256 colours of four bytes: 2 + 1024 = 1026. The count
    // reads 255, one less than the number of values stored.
    ASSERT_EQ(colours.size(), 24u + 1026u);
    EXPECT_EQ(colours[0], 4);
    EXPECT_EQ(BYTEgetLongBE(colours.data() + 8), 1026u);
    EXPECT_EQ(BYTEgetShortBE(colours.data() + 24), 255);
    std::string dates = stored("#DFORMS");
    // The date table has a header of 40 bytes, with the count at byte 24, followed by entries of
    // 38 bytes. The 19 defaults take 722 bytes.
    EXPECT_EQ(BYTEgetShortBE(dates.data() + 6), 40);
    EXPECT_EQ(dates[1], 13);
    EXPECT_EQ(BYTEgetLongBE(dates.data() + 8), 38u * 19u);
}

TEST_F(SystemTables, DamagedOrForeignTablesUseDefaultsAndKeepWhatIsStored)
{
    struct blockCase {
        const char* what;
        const char* name;
        std::string block;
    };
    // The length byte says 5 but only two characters follow, so a loader that trusted it would
    // read past the data.
    std::string formats = std::string(1, char(30)) + char(5) + "ab";  // an entry past the end
    // A count of 2 calls for 76 bytes of data, but the header says 114, which is three entries.
    std::string dates = header(3, 40, 38 * 3) + std::string(16, '\0');
    BYTEputShortBE(2, dates.data() + 24);  // count 2, but 3 entries of data
    dates.resize(40 + 38 * 3);
    const blockCase cases[] = {
        {"format entry runs past the data", "#NFORMS", header(3, 24, uint32_t(formats.size())) + formats},
        {"format data length past the block", "#NFORMS", header(3, 24, 4000) + formats},
        {"format header length past the block", "#NFORMS", header(3, 900, 2) + formats},
        {"format block shorter than a header", "#NFORMS", std::string(5, '\x03')},
        {"date count does not match its data", "#DFORMS", dates},
        {"date count above 30", "#DFORMS",
         [] {
             std::string b = header(3, 40, 38 * 31) + std::string(16, '\0');
             BYTEputShortBE(31, b.data() + 24);
             b.resize(40 + 38 * 31);
             return b;
         }()},
        {"colours of an unknown length", "#COLORS", header(4, 24, 1000) + std::string(1000, '\x01')},
        {"colour data past the block", "#COLORS", header(4, 24, 1026) + std::string(20, '\x01')},
        {"fonts of an unknown format", "#WIWFONTS", header(7, 24, 0)},
        {"old fonts shorter than 504", "#WIWFONTS", header(3, 504, 0) + std::string(100, 'A')},
        {"packed fonts that are no list", "#WIWFONTS", header(4, 60, 0) + std::string(36, '\xEE')},
    };
    for (const blockCase& c : cases) {
        ASSERT_EQ(LIBwriteTableBlock(*lib, c.name, c.block), 0) << c.what;
        // The load has to leave the library alone. If it saved its defaults over a block it cannot
        // read, the comparison below would fail.
        LIBreloadSystemTable(*lib, text(c.name));
        EXPECT_EQ(stored(c.name), c.block) << c.what << ": the stored table is left as it was";
    }
    // Each table fell back to its defaults in memory.
    str255 numberFormat;
    RESloadString(16060, numberFormat);
    EXPECT_EQ(format(1, 1), textOf(numberFormat));
    EXPECT_EQ(LIBdateFormatCount(*lib), 19);
    EXPECT_EQ(LIBgetColor(*lib, 1), LIBdefaultColour);
    EXPECT_TRUE(LIBtables(*lib).fonts[0].loaded);
}

TEST_F(SystemTables, ATableClassOfAnotherKindIsNeverOverwritten)
{
    int32_t table = 0;
    // Opening has already made #MASKS as a system table. It is deleted first so that a class of
    // kind 2 can take the name.
    ASSERT_EQ(lib->deleteClass([&] {
        int32_t n = 0;
        int kind = 0;
        lib->findClassByName(text("#MASKS"), n, kind, true, true);
        return n;
    }()),
              0);
    ASSERT_EQ(lib->createClass(text("#MASKS"), 2, table), 0);
    // The load finds a class of the wrong kind and uses the defaults. The kind is checked
    // afterwards to show that the class was not replaced, and the save has to refuse with an
    // error.
    FMTloadFormatTable(*lib, 4);
    str255 mask;
    RESloadString(16100, mask);
    EXPECT_EQ(format(4, 1), textOf(mask)) << "defaults in memory";
    EXPECT_EQ(lib->getClassKind(table), 2);
    EXPECT_EQ(FMTsaveFormatTable(*lib, 4), LIBerrTableKind);
}

TEST_F(SystemTables, DateFormatsGrowToThirtyAndSaveDropsTrailingEmptyEntries)
{
    ASSERT_EQ(LIBdateFormatCount(*lib), 19);
    // Setting entry 30 of a table with 19 raises the count to 30 at once, and the entries 20 to 29
    // in between are empty.
    ASSERT_TRUE(LIBsetDateFormat(*lib, 30, text("Y")));
    EXPECT_EQ(LIBdateFormatCount(*lib), 30);
    for (int n = 20; n <= 29; ++n)
        EXPECT_EQ(date(n), "") << n;
    EXPECT_EQ(date(30), "Y");
    EXPECT_EQ(date(31), "");
    EXPECT_EQ(date(0), "");
    // Entries run from 1 to 30, so 31 and 0 are refused.
    EXPECT_FALSE(LIBsetDateFormat(*lib, 31, text("Y")));
    EXPECT_FALSE(LIBsetDateFormat(*lib, 0, text("Y")));

    ASSERT_EQ(LIBsaveDateFormats(*lib), 0);
    // The load reads back what the save has just written, so the count below is that of the stored
    // table and not a leftover in memory.
    LIBloadDateFormats(*lib);
    EXPECT_EQ(LIBdateFormatCount(*lib), 30) << "entry 30 holds a text";
    EXPECT_EQ(date(30), "Y");

    // Entries 20 to 29 are empty already. With 30 and 19 emptied too, entry 18 is the last with a
    // text, and 18 * 38 = 684 bytes are stored.
    ASSERT_TRUE(LIBsetDateFormat(*lib, 30, text("")));
    ASSERT_TRUE(LIBsetDateFormat(*lib, 19, text("")));
    ASSERT_EQ(LIBsaveDateFormats(*lib), 0);
    LIBloadDateFormats(*lib);
    EXPECT_EQ(LIBdateFormatCount(*lib), 18) << "every trailing empty entry is dropped";
    EXPECT_EQ(BYTEgetLongBE(stored("#DFORMS").data() + 8), 38u * 18u);

    // A text longer than an entry holds is cut to 33 characters.
    ASSERT_TRUE(LIBsetDateFormat(*lib, 2, text(std::string(40, 'x'))));
    EXPECT_EQ(date(2).size(), 33u);
}

TEST_F(SystemTables, DateFormatsEncodeTheirPartsAndExpandBack)
{
    // The encoding below is written in part numbers, so two of the part names are checked first.
    // With other names the expected bytes would mean nothing.
    ASSERT_EQ(textOf(LIBdatePartName(1)), "y");
    ASSERT_EQ(textOf(LIBdatePartName(7)), "D");
    ASSERT_TRUE(LIBsetDateFormat(*lib, 3, text("D/M/Y")));
    EXPECT_EQ(date(3, true), "D/M/Y") << "a typed entry comes as typed";
    // D is part 7, M part 4, Y part 2: group bits 4, 5 and 6, then the end byte.
    std::string encoded = date(3, false);
    // Each part letter becomes its number as one byte and the separators stay as they are. The
    // group mask 0x70 and the end byte 0x01 follow, which makes seven bytes.
    EXPECT_EQ(encoded, std::string("\x07/\x04/\x02\x70\x01", 7));
    // The first call without `expand` has already turned the entry into its encoded form. Asking
    // again must not encode it a second time, and the expanded form is now rebuilt from the bytes.
    EXPECT_EQ(date(3, false), encoded) << "the entry is kept encoded";
    EXPECT_EQ(date(3, true), "D/M/Y");
    // Hour (part 11) sets bit 3 only; a text without parts gets a mask of 0.
    ASSERT_TRUE(LIBsetDateFormat(*lib, 4, text("H")));
    EXPECT_EQ(date(4, false), std::string("\x0B\x08\x01", 3));
    ASSERT_TRUE(LIBsetDateFormat(*lib, 5, text("--")));
    // The length 4 is given because the mask byte is 0; without it the string would end after the
    // two dashes.
    EXPECT_EQ(date(5, false), std::string("--\x00\x01", 4));
}

TEST_F(SystemTables, ADateBlockInTheOtherByteOrderLoads)
{
    std::string b(40 + 38 * 2, '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    // Format 3 with the bit for the other byte order. The small numbers that follow go into the
    // first byte of their fields, which is the low one here.
    p[0] = 3 | 0x40;
    p[6] = 40;
    p[8] = 38 * 2;
    p[24] = 2;
    // The entries start at 40 and at 40 + 38 = 78. Within an entry byte 4 is the length and the
    // text starts at byte 5.
    p[40 + 4] = 1, p[40 + 5] = 'Y';
    p[78 + 4] = 3, p[78 + 5] = 'D', p[78 + 6] = '.', p[78 + 7] = 'M';
    ASSERT_EQ(LIBwriteTableBlock(*lib, "#DFORMS", b), 0);
    LIBloadDateFormats(*lib);
    EXPECT_EQ(LIBdateFormatCount(*lib), 2);
    EXPECT_EQ(date(1), "Y");
    EXPECT_EQ(date(2), "D.M");
}

TEST_F(SystemTables, FormatReferencesAndChecks)
{
    struct refCase {
        int table;
        bool date;
        std::string given;
        bool answer;
        std::string stored;
    };
    str255 third;
    RESloadString(16062, third);
    // A text found in the table is replaced by a reference to its number, so the third format
    // becomes "03". One that is not there is kept behind a "1", and an empty text stays empty.
    // Table 5 is refused and the text left alone. With `date` set, the date formats are searched.
    const refCase cases[] = {
        {1, false, textOf(third), true, "03"}, {1, false, "abc", true, "1abc"}, {1, false, "", true, ""},
        {5, false, "abc", false, "abc"},       {0, true, "D m Y", true, "01"},  {0, true, "Q", true, "1Q"},
    };
    for (const refCase& c : cases) {
        str255 t = text(c.given);
        EXPECT_EQ(FMTencodeFormatRef(*lib, c.table, t, c.date), c.answer) << c.given;
        EXPECT_EQ(textOf(t), c.stored) << c.given;
    }
    // 30 is the last entry of a format table, and a text of 100 characters is cut to 80. Entry 31
    // and table 5 are refused.
    ASSERT_TRUE(FMTsetFormat(*lib, 2, 30, text(std::string(100, 'Y'))));
    EXPECT_EQ(format(2, 30).size(), 80u);
    EXPECT_FALSE(FMTsetFormat(*lib, 2, 31, text("x")));
    EXPECT_FALSE(FMTsetFormat(*lib, 5, 1, text("x")));
    // Save and load keep every entry.
    ASSERT_EQ(FMTsaveFormatTable(*lib, 2), 0);
    FMTloadFormatTable(*lib, 2);
    EXPECT_EQ(format(2, 30).size(), 80u);

    EXPECT_TRUE(FMTcheckMask(text(""), text("anything")));
    // The text is what goes into the input places.
    EXPECT_TRUE(FMTcheckMask(text("###-####"), text("5551234")));
    // The mask has seven places. Too few characters pass, nine do not, and a letter in a place for
    // a digit fails.
    EXPECT_TRUE(FMTcheckMask(text("###-####"), text("555")));
    EXPECT_FALSE(FMTcheckMask(text("###-####"), text("55a1234")));
    EXPECT_FALSE(FMTcheckMask(text("###-####"), text("555123456")));
    EXPECT_TRUE(FMTisValidFormat(4, text("###")));
    // The bracket is never closed, which makes the mask invalid.
    EXPECT_FALSE(FMTisValidFormat(4, text("[##")));
    EXPECT_TRUE(FMTcheckFormat(1, text("#,##0.00"), text("12.5")));
    EXPECT_FALSE(FMTcheckFormat(1, text("#,##0.00"), text("twelve")));
    EXPECT_TRUE(FMTcheckFormat(7, text("anything"), text("x")));
}

TEST_F(SystemTables, ColourTablesInBothStoredForms)
{
    std::string values, older;
    for (int n = 0; n < 256; ++n)
        values += be32(uint32_t(0x010203 * n));
    std::string count(2, '\0');
    BYTEputShortBE(255, count.data());
    ASSERT_EQ(LIBwriteTableBlock(*lib, "#COLORS", header(4, 24, 1026) + count + values), 0);
    LIBloadColors(*lib);
    std::array<uint32_t, 256> current = LIBtables(*lib).colours;
    EXPECT_EQ(current[5], 0x010203u * 5);
    // The older form has two more bytes between the count and the colours, hence 1028. Read as the
    // newer form, every colour would be off by two bytes.
    ASSERT_EQ(LIBwriteTableBlock(*lib, "#COLORS", header(4, 24, 1028) + count + std::string(2, '\0') + values), 0);
    // The defaults are put back before each load, so a load that did nothing could not pass on the
    // colours left from the one before.
    LIBdefaultColors(*lib);
    LIBloadColors(*lib);
    EXPECT_EQ(LIBtables(*lib).colours, current) << "the older 1028-byte form reads the same";
    std::string swapped;
    for (int n = 0; n < 256; ++n)
        swapped += le32(uint32_t(0x010203 * n));
    // The count is 255 with its low byte first. Its second byte is 0, so the length has to be
    // given for it to be kept.
    ASSERT_EQ(LIBwriteTableBlock(*lib, "#COLORS", header(4, 24, 1026, true) + std::string("\xFF\0", 2) + swapped), 0);
    LIBdefaultColors(*lib);
    LIBloadColors(*lib);
    EXPECT_EQ(LIBtables(*lib).colours, current) << "and so does the other byte order";

    // Colours can be set from 1 to 255, although the array has 256 elements.
    EXPECT_FALSE(LIBsetColor(*lib, 0, 1));
    EXPECT_FALSE(LIBsetColor(*lib, 256, 1));
    EXPECT_TRUE(LIBsetColor(*lib, 255, 0xABCDEF));
    ASSERT_EQ(LIBsaveColors(*lib), 0);
    LIBdefaultColors(*lib);
    LIBloadColors(*lib);
    EXPECT_EQ(LIBgetColor(*lib, 255), 0xABCDEFu);
}

TEST_F(SystemTables, OlderFixedFontTablesAndPackedOnes)
{
    // The old form has a fixed size: 24 bytes of header and 16 entries of 30 bytes make 504.
    std::string old = header(3, 504, 0);
    old.resize(504, '\0');
    auto put = [&](int i, const std::string& name, int size, int charset) {
        // An entry is 28 bytes of name, one of size and one of character set. Entry i of the block
        // becomes element i + 1 in memory.
        size_t at = 24 + 30 * size_t(i);
        old.replace(at, name.size(), name);
        old[at + 28] = char(size);
        old[at + 29] = char(charset);
    };
    put(0, "Arial", 9, 0);
    // This name has no zero byte after it, so the loader has to stop at 28 characters and not run
    // on into the size.
    put(1, std::string(28, 'N'), 11, 2);  // a name that fills its 28 bytes
    put(3, "Courier New", 14, 0);
    ASSERT_EQ(LIBwriteTableBlock(*lib, "#WIRFONTS", old), 0);
    LIBloadFontTable(*lib, true);
    const LIBfontTable& t = LIBtables(*lib).fonts[1];
    EXPECT_TRUE(t.entries[1].defined);
    EXPECT_EQ(textOf(t.entries[1].name), "Arial");
    EXPECT_EQ(t.entries[1].size, 9);
    EXPECT_EQ(textOf(t.entries[2].name), std::string(28, 'N'));
    EXPECT_EQ(t.entries[2].charset, 2) << "not installed: the stored character set";
    EXPECT_FALSE(t.entries[3].defined) << "an empty name";
    EXPECT_TRUE(t.entries[4].defined);
    EXPECT_FALSE(t.entries[17].defined);
    // The first entry equal to the default font of reports (Arial, 10 points) is the default: the
    // empty entry 3 holds it.
    EXPECT_EQ(t.defaultIndex, 2);

    // Saving writes the packed form, which loads the same entries.
    ASSERT_EQ(LIBsaveFontTable(*lib, true), 0);
    std::string packed = stored("#WIRFONTS");
    EXPECT_EQ(packed[0], 4);
    // In the packed form the length field covers the whole block, header and entries together.
    EXPECT_EQ(BYTEgetShortBE(packed.data() + 6), packed.size());
    LIBloadFontTable(*lib, true);
    const LIBfontTable& again = LIBtables(*lib).fonts[1];
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(again.entries[size_t(i)].defined, t.entries[size_t(i)].defined) << i;
        EXPECT_EQ(textOf(again.entries[size_t(i)].name), textOf(t.entries[size_t(i)].name)) << i;
    }
    std::vector<FONTTABLE::row> rows;
    ASSERT_TRUE(FONTTABLEreadBlock(packed, rows));
    // Rows are stored up to the last defined entry. The undefined entry 3 keeps its row so that
    // Courier New stays the fourth, and the entries after it are not stored.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].size, 14);
}

TEST_F(SystemTables, EditorsRefuseHiddenTables)
{
    int opened = 0;
    LIBservices s = LIBserviceTable();
    s.openTableEditor = [&](libfile&, int window) {
        opened = window;
        return 0;
    };
    LIBsetServices(s);
    EXPECT_EQ(FMTopenFormatEditor(*lib, 2), 0);
    EXPECT_EQ(opened, 662);
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(lib->findClassByName(text("#DFORMS"), number, kind, true, true));
    ASSERT_EQ(lib->setClassFlags(number, LIBflagHidden), 0);
    // Set back to 0, so that a 0 after the call shows that the hidden table was refused before the
    // editor was asked for.
    opened = 0;
    EXPECT_NE(FMTopenDateFormatEditor(*lib), 0);
    EXPECT_EQ(opened, 0);
    s.openTableEditor = nullptr;
    LIBsetServices(s);
}

}  // namespace
