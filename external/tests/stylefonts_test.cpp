// The fonts a component asks of a library's field styles: a style named by its text (general
// slot 19) and a style's font-valued property named by the code the component was handed
// (general slot 14 with a font number whose bit 15 is set).
#include <gtest/gtest.h>

#include <string>

#include "external/callbacks.h"
#include "external/compapi.h"
#include "external/extnums.h"
#include "fields/styletable.h"
#include "external/tests/compfixture.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "datafile/threadctx.h"
#include "platform/gdifonts.h"
#include "values/fldval.h"

namespace {

constexpr int generalTable = 1;
using styleFontSlot = uint8_t (*)(void*, const char*, int32_t, qfnt*);
using libraryFontSlot = void (*)(void*, uint8_t, qfnt*, int32_t, int32_t);

template <typename F>
F generalSlot(int k)
{
    CALLBACKbuildTables();
    int slots = 0;
    return reinterpret_cast<F>(CALLBACKtable(generalTable, slots)[k]);
}

std::string nameOf(const qfnt& font)
{
    char buffer[256] = {};
    const uint16_t n = GDIgetFontName(&font, buffer, sizeof buffer);
    return std::string(buffer, n);
}

// A new empty library of the test's folder, whose style table the tests fill.
class StyleFonts : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        ASSERT_EQ(DMstart(), 0);
    }
    void TearDown() override
    {
        APPcloseAllLibraries(true, true);
        DMstop();
        ComponentTest::TearDown();
    }
    tqappfile* make(const std::string& name)
    {
        const std::string p = dir + "/" + name;
        str255 file;
        file.set(p.data(), int(p.size()), STRtagOs);
        LIBopenOptions o;
        o.create = true;
        tqappfile* lib = nullptr;
        return APPopenLibrary(lib, file, FILEfolder(), o) == 0 ? lib : nullptr;
    }
};

// A style's font reaches the record by the style's name (the length given counts, not what
// follows); only what the style sets changes. A name no style has, a style without a
// variant for this platform, and no library answer false and leave the record alone.
TEST_F(StyleFonts, ANamedStyleGivesTheFontItSets)
{
    tqappfile* lib = make("fonts.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& t = STYLEtable(*lib);
    const int16_t platform = STYLEcurrentPlatform();
    int32_t heading = 0, sized = 0, elsewhere = 0;
    ASSERT_TRUE(t.addStyle("Heading", heading, false));
    ASSERT_TRUE(t.setStyleLong(heading, STYLEcolFlags, STYLEfontName | STYLEfontSize | STYLEfontStyle));
    ASSERT_TRUE(t.setVariantText(heading, platform, STYLEvarFontName, "Serif"));
    ASSERT_TRUE(t.setVariantLong(heading, platform, STYLEvarFontSize, 18));
    ASSERT_TRUE(t.setVariantLong(heading, platform, STYLEvarFontStyle, 1));
    ASSERT_TRUE(t.addStyle("Sized", sized, false));
    ASSERT_TRUE(t.setStyleLong(sized, STYLEcolFlags, STYLEfontSize));
    ASSERT_TRUE(t.setVariantLong(sized, platform, STYLEvarFontSize, 30));
    ASSERT_TRUE(t.addStyle("Elsewhere", elsewhere, false));
    ASSERT_TRUE(t.setStyleLong(elsewhere, STYLEcolFlags, STYLEfontSize));
    int32_t other = 0;
    ASSERT_TRUE(t.addPlatform("Kiosk", other));
    ASSERT_TRUE(t.setVariantLong(elsewhere, t.getPlatformNumber(other), STYLEvarFontSize, 40));

    auto given = [] {
        qfnt f;
        GDIsetFontName(&f, "Mono", 4);
        f.size = 10;
        return f;
    };
    const auto styleFont = generalSlot<styleFontSlot>(19);
    const struct {
        const char* text;
        int32_t length;
        bool found;
        const char* name;
        int size, style;
    } cases[] = {
        {"Heading", 7, true, "Serif", 18, 1},
        {"Headings", 7, true, "Serif", 18, 1},
        {"Sized", 5, true, "Mono", 30, 0},
        {"Head", 4, false, "Mono", 10, 0},
        {"Elsewhere", 9, false, "Mono", 10, 0},
        {"Heading", 0, false, "Mono", 10, 0},
    };
    for (const auto& c : cases) {
        qfnt f = given();
        EXPECT_EQ(styleFont(lib, c.text, c.length, &f), c.found ? 1 : 0) << c.text;
        EXPECT_EQ(nameOf(f), c.name) << c.text;
        EXPECT_EQ(f.size, c.size) << c.text;
        EXPECT_EQ(f.style, c.style) << c.text;
    }
    qfnt f = given();
    EXPECT_EQ(styleFont(nullptr, "Heading", 7, &f), 0);
    EXPECT_EQ(styleFont(lib, "Heading", 7, nullptr), 0);
}

// A font number with bit 15 set names a style's font-valued property: the font comes from the
// table with that property's font name; a code no style answers keeps the table's font.
TEST_F(StyleFonts, AStylePropertyCodeNamesTheFont)
{
    tqappfile* lib = make("codes.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& t = STYLEtable(*lib);
    int32_t row = 0;
    ASSERT_TRUE(t.addStyle("Bound", row, false));
    ASSERT_TRUE(t.setBinding(row, 3, "", ""));
    fldval tall, font;
    tall.setLong(300);
    font.setChar(str255("Serif", STRtagInternal), 0);
    ASSERT_TRUE(t.addProperty(row, 403, 0, tall));
    ASSERT_TRUE(t.addProperty(row, 1200, STYLEfontValueType, font));
    int32_t place = 0;
    ASSERT_EQ(t.resolve(t.getStyleLong(row, STYLEcolNumber), &place).number, t.getStyleLong(row, STYLEcolNumber));
    const auto libraryFont = generalSlot<libraryFontSlot>(14);
    qfnt plain, named, missing;
    libraryFont(lib, 0, &plain, 1, 10);
    libraryFont(lib, 0, &named, int32_t(uint16_t(int16_t(-(2 * STYLEcodeRows + place)))), 10);
    libraryFont(lib, 0, &missing, int32_t(uint16_t(int16_t(-(3 * STYLEcodeRows + place)))), 10);
    EXPECT_EQ(nameOf(named), "Serif");
    EXPECT_NE(nameOf(plain), "Serif");
    EXPECT_EQ(nameOf(missing), nameOf(plain)) << "no third property";
}

}  // namespace

namespace {

// General slot 40 answers a library's setting 58 through its flag; no library answers false and
// leaves the flag as it was.
TEST_F(StyleFonts, ALibrarysSetting58IsAnsweredThroughItsFlag)
{
    using flagSlot = uint8_t (*)(void*, uint8_t*);
    const auto libraryFlag = generalSlot<flagSlot>(40);
    tqappfile* lib = make("flags.lbs");
    ASSERT_TRUE(lib);
    for (bool set : {true, false}) {
        lib->settings.flag58 = set;
        uint8_t flag = 7;
        EXPECT_EQ(libraryFlag(lib, &flag), 1);
        EXPECT_EQ(flag, set ? 1 : 0);
    }
    uint8_t flag = 7;
    EXPECT_EQ(libraryFlag(nullptr, &flag), 0);
    int notALibrary = 0;
    EXPECT_EQ(libraryFlag(&notALibrary, &flag), 0);
    EXPECT_EQ(flag, 7);
}

}  // namespace
