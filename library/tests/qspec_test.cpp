// Font and colour values, installed fonts and measures.
#include <cstring>

#include "library/openlibs.h"
#include "library/qspec.h"
#include "library/services.h"
#include "library/systables.h"
#include "library/tests/support.h"

namespace {

// A row holds name, type, character set and pitch. The set is chosen for its edge cases: "arimo"
// in lower case for the sorting, "Zeta" with a character set other than 0, "@Arial" as a vertical
// variant, and one face that is reported for the printer alone.
std::vector<FONTLIST::row> standInFonts(bool report)
{
    std::vector<FONTLIST::row> rows = {
        {"Arial", 4, 0, 0x22}, {"MS Sans Serif", 0, 0, 0x22}, {"Courier New", 4, 0, 0x31},
        {"arimo", 4, 0, 0x22}, {"Zeta", 0, 2, 0x12}, {"@Arial", 4, 0, 0x22},
    };
    if (report)
        rows.push_back({"Printer Only", 0, 0, 0x01});
    return rows;
}

// The enumeration is shared by the whole program. Clearing it in the destructor also covers a test
// that returns early from a failed ASSERT.
struct standInGuard {
    standInGuard() { FONTLIST::setEnumeration(standInFonts); }
    ~standInGuard() { FONTLIST::setEnumeration(nullptr); }
};

TEST(FontSpecs, PackedWordsAndAccessors)
{
    // Kind 11 packs three fields: the index from bit 0, the point size from bit 16 and the style
    // from bit 25. Index 3, size 20 and style 1 make 0x02140003.
    uint32_t word = 3u | 20u << 16 | 1u << 25;
    qspec s;
    s.setPacked(11, word);
    EXPECT_EQ(s.fontIndex(), 3);
    EXPECT_EQ(s.pointSize(), 20);
    EXPECT_EQ(s.fontStyle(), 1);
    // 511 is 0x1FF and fills bits 16 to 24, right up to the style at bit 25. A size read with
    // fewer bits would lose its top bit here.
    s.setPacked(6, 511u << 16);
    EXPECT_EQ(s.pointSize(), 511) << "nine bits of point size";
    EXPECT_EQ(s.fontStyle(), 10) << "style of a size-only value";
    // Kind 7 carries the style alone, so the size and the index come back as the fallbacks 10 and
    // 0.
    s.setPacked(7, 5u << 25);
    EXPECT_EQ(s.fontStyle(), 5);
    EXPECT_EQ(s.pointSize(), 10);
    EXPECT_EQ(s.fontIndex(), 0);

    // getPacked replaces only the fields of its kind.
    qspec size;
    size.setPacked(6, 0);
    size.first = 300;
    uint32_t w = 0xFFFFFFFFu;
    size.getPacked(6, w);
    // Only bits 16 to 24 change. 300 is 0x12C, so 0xFFFFFFFF becomes 0xFF2CFFFF, and the ones
    // around the field show that the neighbouring fields are kept.
    EXPECT_EQ(w, (0xFFFFFFFFu & ~(0x1FFu << 16)) | (300u << 16));
    qspec all;
    all.kind = 11, all.first = 7, all.second = 12, all.third = 2;
    w = 0;
    all.getPacked(11, w);
    EXPECT_EQ(w, 7u | 12u << 16 | 2u << 25);
    uint32_t untouched = 42;
    all.getPacked(5, untouched);
    EXPECT_EQ(untouched, 42u) << "another kind leaves the word";

    qspec a, b;
    a.kind = b.kind = 11;
    a.first = b.first = 1;
    a.second = 10, b.second = 12;
    // Both values have index 1, so the difference comes from the sizes 10 and 12. The sizes stay
    // set below, where kind 5 has to ignore them.
    EXPECT_TRUE(a.differs(b));
    a.kind = b.kind = 5;
    EXPECT_FALSE(a.differs(b)) << "kind 5 compares the index only";
    // Values of kind 0 have nothing to compare: the indexes 9 and 1 do not make them differ.
    a.kind = b.kind = 0;
    a.first = 9;
    EXPECT_FALSE(a.differs(b));
}

TEST(FontSpecs, ColoursNumbersAndLineStyles)
{
    struct colourCase {
        int kind;
        int32_t first;
        int ofKind;
        int32_t colour;
        bool has;
    };
    // The columns are the kind and index of the value, the kind asked for, the colour expected and
    // whether there is one. Indexes 0 and 273 lie just outside the map's 1 to 272 and give the
    // fallback: -1 for kind 1, white for kind 2. Indexes 5 and 272 take the map's colour. Kind 12
    // asked for as 12 reports no colour.
    const colourCase cases[] = {
        {1, 0, 1, -1, true},   {1, 273, 1, -1, true},     {2, 0, 2, 0xFFFFFF, true},   {3, 5, 1, -1, true},
        {12, 0, 12, 0, false}, {1, 5, 1, 0x123456, true}, {2, 272, 2, 0x123456, true},
    };
    LIBservices saved = LIBserviceTable();
    LIBservices s = saved;
    s.colourMapColour = [](libfile&, int n, uint32_t& c) {
        c = 0x123456;
        return n >= 1 && n <= 272;
    };
    LIBsetServices(s);
    libfile library;
    for (const colourCase& c : cases) {
        qspec q;
        q.kind = c.kind, q.first = c.first;
        bool has = false;
        EXPECT_EQ(q.colour(c.ofKind, &library, has), c.colour) << c.kind << "/" << c.first;
        EXPECT_EQ(has, c.has) << c.kind << "/" << c.first;
    }
    // The service table is shared by the whole program, so the one found at the start is put back
    // for the tests that follow.
    LIBsetServices(saved);

    struct lineCase {
        int32_t first;
        int style, pattern;
        bool noLine;
    };
    // The cases are the ends of the ranges. Index 0 gives style 1 and index 6 style 7, both
    // without a pattern. From 8 to 14 the style stays 1 and the pattern is the index plus 12, so 8
    // gives 20 and 14 gives 26. 15 means no line at all, and 7, 16 and -1 give the plain line.
    const lineCase lines[] = {{0, 1, 0, false},   {6, 7, 0, false},  {7, 1, 0, false},  {8, 1, 20, false},
                              {14, 1, 26, false}, {15, 1, 15, true}, {16, 1, 0, false}, {-1, 1, 0, false}};
    for (const lineCase& l : lines) {
        qspec q;
        q.kind = 4, q.first = l.first;
        QSPECpen pen = q.lineStyle();
        EXPECT_EQ(pen.lineStyle, l.style) << l.first;
        EXPECT_EQ(pen.pattern, l.pattern) << l.first;
        EXPECT_EQ(pen.noLine, l.noLine) << l.first;
    }
    qspec n;
    n.kind = 8, n.first = 0x1FF;
    // Only the low byte of 0x1FF is returned, and asking for a kind other than the value's own
    // gives 0.
    EXPECT_EQ(n.number(8), 0xFF);
    EXPECT_EQ(n.number(9), 0);
    qspec pair;
    // The top byte of the colour is dropped, so 0xFFABCDEF comes back as 0xABCDEF, and the call
    // itself sets the kind to 14.
    pair.setColorPair(3, 9, 0xFFABCDEF);
    int x = 0, y = 0;
    uint32_t colour = 0;
    pair.getColorPair(x, y, colour);
    EXPECT_EQ(pair.kind, 14);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(colour, 0xABCDEFu);
}

TEST(FontSpecs, Measures)
{
    struct measureCase {
        const char* text;
        bool metric;
        bool ok;
        int32_t thousandths;
    };
    // Results are thousandths of an inch and metric texts are centimetres: 76.19 / 2.54 is 29.996,
    // hence 29996. 30 inches is the largest measure taken and 30.001 is refused, as are negative
    // values, empty text, trailing letters and "nan". Blanks around the number do no harm.
    const measureCase cases[] = {
        {"2.54", true, true, 1000}, {"30.001", false, false, 0}, {"30", false, true, 30000},
        {"1.5", false, true, 1500}, {"-0.1", false, false, 0},   {"abc", false, false, 0},
        {"", false, false, 0},      {"2x", false, false, 0},     {" 0.25 ", false, true, 250},
        {"1e9", false, false, 0},   {"nan", false, false, 0},    {"76.19", true, true, 29996},
    };
    for (const measureCase& c : cases) {
        FONTsetMetric(c.metric);
        // `out` starts at -1, so the 0 expected for a refused text has to be written by the call.
        int32_t out = -1;
        EXPECT_EQ(FONTparseMeasure(text(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.thousandths) << c.text;
    }
    FONTsetMetric(false);
    str255 shown;
    FONTformatMeasure(1500, shown, false);
    EXPECT_EQ(textOf(shown), "1.50");
    FONTformatMeasure(1500, shown, true);
    EXPECT_EQ(textOf(shown), "1.50 in");
    FONTsetMetric(true);
    FONTformatMeasure(1000, shown, true);
    EXPECT_EQ(textOf(shown), "2.54 cm");
    // The unit is a setting of the whole program, so it goes back to inches for the tests that
    // follow.
    FONTsetMetric(false);
}

TEST(InstalledFonts, FoundByNameWithoutRegardToCase)
{
    standInGuard fonts;
    int32_t type = 0, charset = 0, pitch = 0;
    EXPECT_TRUE(FONTLIST::find(false, text("arial"), type, charset, pitch));
    EXPECT_EQ(type, 4);
    EXPECT_EQ(pitch, 0x22);
    EXPECT_TRUE(FONTLIST::find(false, text("ZETA"), type, charset, pitch));
    EXPECT_EQ(charset, 2);
    // The first argument chooses the list, true for the printer. The same face is therefore
    // unknown to the screen and found on the printer.
    EXPECT_FALSE(FONTLIST::find(false, text("Printer Only"), type, charset, pitch));
    EXPECT_TRUE(FONTLIST::find(true, text("Printer Only"), type, charset, pitch));
    EXPECT_FALSE(FONTLIST::find(false, text(""), type, charset, pitch));
    // A vertical variant is never listed, on the screen or the printer.
    EXPECT_FALSE(FONTLIST::find(false, text("@Arial"), type, charset, pitch));
    EXPECT_FALSE(FONTLIST::find(true, text("@Arial"), type, charset, pitch));
    // The screen adds the fixed system face; the printer does not.
    EXPECT_TRUE(FONTLIST::find(false, text("System Fixed"), type, charset, pitch));
    EXPECT_EQ(pitch, 49);
    EXPECT_EQ(charset, 0);
    EXPECT_FALSE(FONTLIST::find(true, text("System Fixed"), type, charset, pitch));
    auto all = FONTLIST::installed(false);
    // In order without regard to case: Arial, arimo, Courier New, MS Sans Serif, System Fixed,
    // Zeta. These are five of the six reported rows, as "@Arial" is left out, and the fixed system
    // face.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].first, "Arial");
    EXPECT_EQ(all[1].first, "arimo");
    // The second value is 2 for an outline font, such as Arial with type 4, and 1 for the others,
    // such as MS Sans Serif with type 0.
    EXPECT_EQ(all[0].second, 2);
    EXPECT_EQ(all[3].second, 1) << "MS Sans Serif is not an outline font";
    EXPECT_EQ(all[4].first, "System Fixed");
    EXPECT_EQ(FONTLIST::installed(true).size(), 6u);  // the five and the printer's own
}

TEST(InstalledFonts, EntriesOfATableAreSetOnlyToInstalledFacesAndReadOnlyWhenSet)
{
    standInGuard fonts;
    FONTtables tables;
    struct Case {
        bool report;
        int number;
        const char* face;
        bool taken;
    };
    // Numbers 0 to 15 are valid, so 15 is taken while 16 and -1 are refused. A face also has to be
    // installed for the table it goes into: "Printer Only" is taken for reports and refused for
    // windows.
    const Case cases[] = {
        {false, 0, "Arial", true},          {true, 15, "Printer Only", true}, {false, 3, "Printer Only", false},
        {false, 4, "Not Installed", false}, {false, 16, "Arial", false},      {true, -1, "Arial", false},
        {false, 5, "@Arial", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " at " + std::to_string(c.number));
        EXPECT_EQ(FONTsetTableEntry(tables, c.report, c.number, text(c.face)), c.taken);
        str80 name;
        FONTgetTableEntryName(tables, c.report, c.number, name);
        EXPECT_EQ(textOf(name), c.taken ? c.face : "");
        // The other table is left alone.
        FONTgetTableEntryName(tables, !c.report, c.number, name);
        EXPECT_EQ(textOf(name), "");
    }
    // Number 0 is stored in element 1, and number 15 in element 16. A newly set entry starts at 12
    // points in the window table and 10 in the report table.
    const FONTtableEntry& arial = tables[0].entries[1];
    EXPECT_EQ(arial.size, 12);
    EXPECT_EQ(arial.pitch, 0x22);
    EXPECT_EQ(tables[1].entries[16].size, 10);
    EXPECT_FALSE(tables[0].entries[5].defined);

    // Entries name one font when the names and pitches are equal.
    FONTtableEntry a, b;
    FONTentryInit(a);
    a.name.set("Arial", STRtagInternal);
    a.pitch = 0x22;
    b = a;
    // The size is not part of the comparison: 30 points against the initial size still names the
    // same font, but another pitch does not.
    b.size = 30;
    EXPECT_TRUE(FONTentryEqual(a, b));
    b.pitch = 0x31;
    EXPECT_FALSE(FONTentryEqual(a, b));
}

TEST(InstalledFonts, AFaceReportedTwiceIsOneRowAndThePrinterListKnowsItsPrinter)
{
    fontCache list;
    // The rows go straight into the callback, without an enumeration, so that the order and the
    // repeated face are under the test's control.
    FONTenumProc(list, {"Zeta", 0, 0, 0x12});
    FONTenumProc(list, {"zeta", 4, 2, 0x22});  // the same face again: its row is brought up to date
    // An empty name and a vertical variant add no row, so the count below stays at 1.
    FONTenumProc(list, {"", 4, 0, 0});
    FONTenumProc(list, {"@Zeta", 4, 0, 0});
    size_t rows = 0;
    for (const auto& l : list.lists)
        rows += l.size();
    ASSERT_EQ(rows, 1u);
    // The rows are spread over lists by the first letter modulo 16. 'Z' is 90 and 'z' is 122, both
    // 10 modulo 16, so the two spellings meet in one list.
    const FONTLIST::row& zeta = list.lists[size_t('Z') % 16].front();
    EXPECT_EQ(zeta.type, 4);
    EXPECT_EQ(zeta.charset, 2);

    standInGuard fonts;
    fontCache printer;
    FONTbuildPrinterList(printer);
    EXPECT_FALSE(FONTprinterChanged(printer));
    // The list remembers which printer it was built for. Changing a single part of that is enough
    // for it to count as out of date.
    printer.printer[2] = "another port";
    EXPECT_TRUE(FONTprinterChanged(printer));
}

class FontTables : public LibraryTest {
public:
    void SetUp() override
    {
        LibraryTest::SetUp();
        FONTLIST::setEnumeration(standInFonts);
        makeLibrary("one.lbs");
        ASSERT_EQ(APPopenLibrary(lib, osText(path("one.lbs")), FILEfolder(), {}), 0);
    }
    void TearDown() override
    {
        // `TearDown` also runs when an ASSERT in `SetUp` failed, and `lib` is then still null.
        if (lib)
            APPcloseLibrary(lib, false);
        FONTLIST::setEnumeration(nullptr);
        LibraryTest::TearDown();
    }
    tqappfile* lib = nullptr;
};

TEST_F(FontTables, DefaultsComeFromTheTextsAndTheInstalledFonts)
{
    // Element 0 of `fonts` is the window table and element 1 the report table. The entries count
    // from 1 while `defaultIndex` counts from 0, so a `defaultIndex` of 0 means entry 1.
    const LIBfontTable& window = LIBtables(*lib).fonts[0];
    ASSERT_TRUE(window.loaded);
    EXPECT_EQ(textOf(window.entries[1].name), "MS Sans Serif");
    EXPECT_EQ(window.entries[1].size, 12);
    EXPECT_EQ(window.entries[1].pitch, 0x22) << "installed: its pitch";
    EXPECT_TRUE(window.entries[1].defined);
    EXPECT_EQ(window.defaultIndex, 0) << "entry 1 is the default font of windows";
    const FONTtableEntry& times = window.entries[3];
    EXPECT_EQ(textOf(times.name), "Times New Roman");
    EXPECT_EQ(times.charset, 49) << "not installed: character set 49";
    EXPECT_FALSE(window.entries[7].defined);
    EXPECT_EQ(textOf(window.entries[7].name), "MS Sans Serif") << "undefined entries hold the default font";
}

TEST_F(FontTables, FontsFromSpecificationsReadTheTableOnly)
{
    LIBfontTable& window = LIBtables(*lib).fonts[0];
    // The stored block is taken before any font is made, to be compared byte for byte with the one
    // written after it.
    std::string before = [&] {
        std::string b;
        LIBreadTableBlock(*lib, "#WIWFONTS", b);
        return b;
    }();
    uint8_t sizeBefore = window.entries[2].size;
    qspec s;
    // Index 1 means entry 2, which is Arial. Size 22 and style 3 come from the specification and
    // not from the table.
    s.kind = 11, s.first = 1, s.second = 22, s.third = 3;
    qfnt f{};
    FONTfromSpec(s, f, lib, false);
    EXPECT_EQ(f.size, 22);
    EXPECT_EQ(f.style, 0) << "window fonts take no style";
    char name[64];
    // `GDIgetFontName` fills the buffer and returns the length. Both arguments are evaluated
    // before the string is built, so the string copies a buffer that is already filled.
    EXPECT_EQ(std::string(name, GDIgetFontName(&f, name, sizeof name)), "Arial");
    EXPECT_EQ(window.entries[2].size, sizeBefore) << "nothing is written back";
    // The save writes the table held in memory. Had size 22 got into entry 2, the stored bytes
    // would now differ from `before`.
    ASSERT_EQ(LIBsaveFontTable(*lib, false), 0);
    std::string after;
    LIBreadTableBlock(*lib, "#WIWFONTS", after);
    EXPECT_EQ(after, before);

    // An undefined entry still makes a font: the default one.
    s.first = 12;
    FONTfromSpec(s, f, lib, false);
    EXPECT_EQ(std::string(name, GDIgetFontName(&f, name, sizeof name)), "MS Sans Serif");
    s.first = 4000;  // beyond the table: the default entry
    FONTfromSpec(s, f, lib, false);
    EXPECT_EQ(std::string(name, GDIgetFontName(&f, name, sizeof name)), "MS Sans Serif");
    // The specification still has style 3 from above. The same value that lost its style for a
    // window font keeps it for a report font.
    qfnt report{};
    s.first = 0;
    FONTfromSpec(s, report, lib, true);
    EXPECT_EQ(report.style, 3) << "report fonts keep the style";

    // Back from a platform font: the entry with the same name, character set and pitch.
    qspec back = qspec::fromFont(lib, false, f);
    EXPECT_EQ(back.kind, 11);
    EXPECT_EQ(back.first, 0);
    // No entry is called "Nowhere", so the index falls back to the default one, while the size 9
    // of the font is kept.
    qfnt other = FONTmake(text("Nowhere"), 9, 0, 0, 0);
    EXPECT_EQ(qspec::fromFont(lib, false, other).first, window.defaultIndex);
    EXPECT_EQ(qspec::fromFont(lib, false, other).second, 9);

    qspec d;
    d.setDefault(11, lib, false);
    EXPECT_EQ(d.first, window.defaultIndex);
    EXPECT_EQ(d.second, 12);
    // For kind 3 the default index is 1, whatever the font table says; the line before it took the
    // index from the table.
    d.setDefault(3, lib, false);
    EXPECT_EQ(d.first, 1);
}

}  // namespace
