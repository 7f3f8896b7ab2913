// The colour map table of a library: written and read back, read in the other
// byte order, short and damaged blocks, a class of another kind, and the map
// as the other layers reach it through the library's services.
#include "core/byteorder.h"
#include "library/colourmap.h"
#include "library/errnums.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/systables.h"
#include "library/tests/support.h"

namespace {

class ColourMaps : public LibraryTest {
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
    std::string stored()
    {
        std::string block;
        EXPECT_EQ(LIBreadTableBlock(*lib, "#COLORMAP", block), 0);
        return block;
    }
    // A block of the given flags, offset and length holding entries value(n).
    template <class Value>
    std::string block(uint8_t flags, uint16_t offset, uint32_t length, Value value)
    {
        bool swapped = flags & 0x40;
        std::string b(size_t(offset) + 546, '\0');
        auto* p = reinterpret_cast<unsigned char*>(b.data());
        p[0] = flags;
        auto put16 = [&](size_t at, uint16_t v) {
            if (swapped)
                p[at] = uint8_t(v), p[at + 1] = uint8_t(v >> 8);
            else
                BYTEputShortBE(v, p + at);
        };
        put16(6, offset);
        if (swapped) {
            for (int i = 0; i < 4; i++)
                p[8 + i] = uint8_t(length >> (8 * i));
        } else {
            BYTEputLongBE(length, p + 8);
        }
        for (int n = 0; n < 272; n++)
            put16(size_t(offset) + 2 + 2 * size_t(n), value(n));
        return b;
    }
    tqappfile* lib = nullptr;
};

}  // namespace

TEST_F(ColourMaps, AWrittenMapReadsBackAndCarriesItsHeader)
{
    LIBtables(*lib).colourMapLoaded = false;
    EXPECT_FALSE(COLreadColourMap(*lib));  // no table yet: the library map
    qcolourmap& map = COLmapOf(*lib);
    EXPECT_EQ(map.entry[16], 0);
    EXPECT_EQ(map.entry[271], 255);
    map.entry[3] = 200;
    ASSERT_EQ(COLwriteColourMap(*lib), 0);
    std::string b = stored();
    ASSERT_EQ(b.size(), size_t(24 + 546));
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(BYTEgetShortBE(b.data() + 6), 24);
    EXPECT_EQ(BYTEgetLongBE(b.data() + 8), 546u);
    EXPECT_EQ(BYTEgetShortBE(b.data() + 24 + 2 + 2 * 3), 200);

    map.entry[3] = 0;
    EXPECT_TRUE(COLreadColourMap(*lib));
    EXPECT_EQ(COLmapOf(*lib).entry[3], 200);
    EXPECT_EQ(COLmapColour(*lib, 3), COLpaletteColour(COLpalette(), 200));
    EXPECT_EQ(COLmapColour(*lib, 0), 0xFFFFFFFFu);
    EXPECT_EQ(COLmapColour(*lib, 273), 0xFFFFFFFFu);
}

TEST_F(ColourMaps, OtherByteOrderShortAndDamagedBlocks)
{
    auto position = [](int n) { return uint16_t(n < 16 ? 15 - n : n - 16); };
    ASSERT_EQ(LIBwriteTableBlock(*lib, "#COLORMAP", block(0x43, 24, 546, position)), 0);
    EXPECT_TRUE(COLreadColourMap(*lib));
    EXPECT_EQ(COLmapOf(*lib).entry[0], 15);
    EXPECT_EQ(COLmapOf(*lib).entry[271], 255);
    EXPECT_EQ(COLmapOf(*lib).entry[200], 184);
    // Written again it is stored in the usual order without the flag.
    ASSERT_EQ(COLwriteColourMap(*lib), 0);
    EXPECT_EQ(stored()[0], 3);
    EXPECT_TRUE(COLreadColourMap(*lib));
    EXPECT_EQ(COLmapOf(*lib).entry[0], 15);

    // A shorter map clears the rest.
    ASSERT_EQ(LIBwriteTableBlock(*lib, "#COLORMAP", block(3, 24, 2 + 2 * 4, position)), 0);
    EXPECT_TRUE(COLreadColourMap(*lib));
    EXPECT_EQ(COLmapOf(*lib).entry[3], 12);
    EXPECT_EQ(COLmapOf(*lib).entry[4], 0);
    EXPECT_EQ(COLmapOf(*lib).entry[271], 0);

    // Longer than a map, or beyond the block: the library map instead.
    struct Case {
        const char* name;
        uint16_t offset;
        uint32_t length;
    };
    const Case damaged[] = {{"longer than a map", 24, 548}, {"beyond the block", 100, 546}, {"inside the header", 4, 20}};
    for (const auto& c : damaged) {
        std::string b = block(3, 24, c.length, [](int) { return uint16_t(7); });
        auto* p = reinterpret_cast<unsigned char*>(b.data());
        BYTEputShortBE(c.offset, p + 6);
        ASSERT_EQ(LIBwriteTableBlock(*lib, "#COLORMAP", b), 0);
        EXPECT_FALSE(COLreadColourMap(*lib)) << c.name;
        EXPECT_EQ(COLmapOf(*lib).entry[20], 4) << c.name;
    }
}

TEST_F(ColourMaps, AClassOfAnotherKindIsNotOverwritten)
{
    int32_t number = 0;
    int kind = 0;
    if (lib->findClassByName(text("#COLORMAP"), number, kind, true, true)) {
        ASSERT_EQ(lib->deleteClass(number), 0);
    }
    ASSERT_EQ(lib->createClass(text("#COLORMAP"), 2, number), 0);
    EXPECT_FALSE(COLreadColourMap(*lib));
    EXPECT_EQ(COLwriteColourMap(*lib), LIBerrTableKind);
    EXPECT_EQ(lib->getClassKind(number), 2);
}

// The services other layers use, as the library provides them: values stored
// through them are written to "#COLORMAP" and read back when the table is
// reloaded and when the library is opened again.
TEST_F(ColourMaps, TheServicesStoreSaveAndReloadTheMap)
{
    // The members provides.cpp sets (the whole provider would replace the fixture's fakes).
    LIBservices fakes = LIBserviceTable();
    fakes.colourMapColour = PALgetColour;
    fakes.colourMapCode = PALgetColourCode;
    fakes.colourMapSet = PALsetColourCode;
    fakes.colourMapSave = PALsaveColourMap;
    fakes.colourMapReload = PALreload;
    LIBsetServices(fakes);
    const LIBservices& s = LIBserviceTable();

    const int red = COLnearestIndex(COLrgb(255, 0, 0));
    ASSERT_TRUE(s.colourMapSet(*lib, 5, 2011));  // a colour constant: its nearest position
    ASSERT_TRUE(s.colourMapSet(*lib, 271, 200));  // below 2000: stored as it stands
    ASSERT_TRUE(s.colourMapSet(*lib, 1, 0));
    ASSERT_EQ(s.colourMapSave(*lib), 0);
    COLmapOf(*lib).entry[5] = 0;
    LIBreloadSystemTable(*lib, text("#COLORMAP"));

    auto expectStored = [&](const char* when) {
        int32_t code = -1;
        uint32_t colour = 0;
        EXPECT_TRUE(s.colourMapCode(*lib, 5, code)) << when;
        EXPECT_EQ(code, red) << when;
        EXPECT_TRUE(s.colourMapColour(*lib, 5, colour)) << when;
        EXPECT_EQ(colour, COLrgb(255, 0, 0)) << when;
        EXPECT_TRUE(s.colourMapCode(*lib, 271, code)) << when;
        EXPECT_EQ(code, 200) << when;
        EXPECT_TRUE(s.colourMapColour(*lib, 1, colour)) << when;
        EXPECT_EQ(colour, COLpaletteColour(COLpalette(), 0)) << when;
    };
    expectStored("reloaded");
    APPcloseLibrary(lib, false);
    lib = nullptr;
    ASSERT_EQ(APPopenLibrary(lib, osText(path("one.lbs")), FILEfolder(), {}), 0);
    expectStored("opened again");

    // Numbers outside the map: nothing read, nothing stored.
    for (int n : {0, 272, 273, -1}) {
        int32_t code = 7;
        uint32_t colour = 7;
        EXPECT_FALSE(s.colourMapCode(*lib, n, code)) << n;
        EXPECT_FALSE(s.colourMapColour(*lib, n, colour)) << n;
        EXPECT_FALSE(s.colourMapSet(*lib, n, 3)) << n;
        EXPECT_EQ(code, 7) << n;
    }
}
