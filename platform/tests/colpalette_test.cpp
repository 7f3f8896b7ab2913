// The program palette and colour maps: the palette texts and their parsing,
// the nearest-position rule, the colour constants and the map entries.
#include <gtest/gtest.h>

#include <cstring>

#include "core/textmodule.h"
#include "platform/colpalette.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Gdi;

// Follows a colour from text to map: hexadecimal texts become 32-bit values with red in the low
// byte, a colour is turned into its nearest palette position, and a map stores such positions
// instead of colours. Reading a map entry therefore goes back through COLpalette(), the shared
// palette that COLinitPalette sets up. The palette and map look-ups answer 0xFFFFFFFF for a number
// out of range, whereas a search for a map entry that finds nothing answers 0.
TEST(ColourPalette, TextsTakeUpperCaseHexOnly)
{
    struct Case {
        const char* text;
        uint32_t first, second;
    };
    // In "12345" the pairs 12 and 34 fill red and green and the single 5 is dropped, which gives
    // 0x34 << 8 | 0x12 = 0x3412.
    const Case cases[] = {
        {"FF0000" "00FF00", COLrgb(255, 0, 0), COLrgb(0, 255, 0)},
        {"ff0000" "0a0B0C", 0, COLrgb(0, 0x0B, 0x0C)},  // lower-case digits count as nothing
        {"12345", 0x3412, 0},                         // a colour cut short keeps what is there
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t out[8];
        // The fill makes the check of out[7] meaningful: no text here reaches that entry, so it is
        // 0 only if the parser clears what the text leaves over.
        std::memset(out, 0xAB, sizeof out);
        COLparsePaletteText(c.text, int(std::strlen(c.text)), out);
        EXPECT_EQ(out[0], c.first) << c.text;
        EXPECT_EQ(out[1], c.second) << c.text;
        EXPECT_EQ(out[7], 0u) << c.text;
    }
}

TEST(ColourPalette, TheTextModuleHoldsTheBuiltInPalette)
{
    int err = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, err);
    ASSERT_NE(module, nullptr);
    RESsetTextModule(module);
    qcolourpalette fromTexts;
    COLloadPalette(fromTexts);
    COLinitPalette();
    // The module is taken out of use before it is closed, so that the later COLinitPalette cannot
    // reach a closed module.
    RESsetTextModule(nullptr);
    RESclose(module);
    EXPECT_EQ(fromTexts.colour, COLbuiltinPalette().colour);
    EXPECT_EQ(COLpalette().colour, COLbuiltinPalette().colour);
    COLinitPalette();  // without the module: the built-in table
    EXPECT_EQ(COLpalette().colour, COLbuiltinPalette().colour);
}

TEST(ColourPalette, NearestPositionsPreferExactColoursThenTheLowerPosition)
{
    const uint32_t colours[] = {COLrgb(0, 0, 2), COLrgb(0, 0, 1), COLrgb(0, 0, 3), COLrgb(9, 9, 9)};
    EXPECT_EQ(COLnearestIn(colours, 4, COLrgb(0, 0, 3)), 2);  // exact, though 0 is as near by the sum
    EXPECT_EQ(COLnearestIn(colours, 3, COLrgb(0, 0, 0)), 1);
    EXPECT_EQ(COLnearestIn(colours, 2, COLrgb(0, 0, 7)), 0);  // 7^2 = 5, 7^1 = 6
    // Both colours differ from 0 by 1 in a single channel, so the tie goes to position 0.
    const uint32_t tie[] = {COLrgb(1, 0, 0), COLrgb(0, 1, 0)};
    EXPECT_EQ(COLnearestIn(tie, 2, 0), 0);
    EXPECT_EQ(COLpaletteColour(COLpalette(), -1), 0xFFFFFFFFu);
    EXPECT_EQ(COLpaletteColour(COLpalette(), 256), 0xFFFFFFFFu);
    EXPECT_EQ(COLpaletteColour(COLpalette(), 15), COLrgb(255, 255, 255));
}

TEST(ColourPalette, ConstantsRunThroughTheBasicColours)
{
    EXPECT_EQ(COLconstantColour(2001), COLrgb(0, 0, 128));
    EXPECT_EQ(COLconstantColour(2008), COLrgb(0, 0, 255));
    EXPECT_EQ(COLconstantColour(2014), COLrgb(192, 192, 192));
    EXPECT_EQ(COLconstantColour(2015), COLrgb(255, 255, 255));
    EXPECT_EQ(COLconstantColour(2016), 0xFFFFFFFFu);
    EXPECT_EQ(COLconstantColour(2000), 0u);
    EXPECT_EQ(COLconstantColour(2017), 0u);
    // Each channel keeps its low eight bits: 0x1FF gives FF, 0x102 gives 02 and -1 gives FF. The
    // top byte stays 0, so 0xFFFFFFFF can never be a real colour.
    EXPECT_EQ(COLrgb(0x1FF, 0x102, -1), 0xFF02FFu);
}

TEST_F(Gdi, ColourMapsHoldPalettePositions)
{
    qcolourmap map;
    COLdefaultMap(map);
    EXPECT_EQ(map.entry[0], 0);
    for (int n = 1; n < 16; n++)
        EXPECT_EQ(COLpaletteColour(COLpalette(), map.entry[size_t(n)]), COLstandardColour(n)) << n;
    // From entry 16 on, entry n holds position n - 16, hence 271 holds 255.
    EXPECT_EQ(map.entry[16], 0);
    EXPECT_EQ(map.entry[271], 255);

    // Numbers below 1 and beyond the 272 entries have no colour.
    EXPECT_EQ(COLmapEntryColour(map, 0), 0xFFFFFFFFu);
    EXPECT_EQ(COLmapEntryColour(map, 272), 0xFFFFFFFFu);
    EXPECT_EQ(COLmapEntryColour(map, 273), 0xFFFFFFFFu);
    EXPECT_EQ(COLmapEntryColour(map, 9), COLrgb(0, 0, 255));
    EXPECT_EQ(COLmapEntryColour(map, 16 + 20), COLpaletteColour(COLpalette(), 20));

    // The last entry holding the position wins; a colour no entry holds gives 0.
    EXPECT_EQ(COLfindMapEntry(map, COLrgb(0, 0, 255)), 16 + 9);
    qcolourmap empty;
    COLinitMap(empty);
    empty.entry[5] = uint16_t(COLnearestIndex(COLrgb(255, 0, 0)));
    EXPECT_EQ(COLfindMapEntry(empty, COLrgb(255, 0, 0)), 5);
    EXPECT_EQ(COLfindMapEntry(empty, COLrgb(0, 255, 0)), 0);

    COLsetMapEntry(empty, 2011, 3);
    EXPECT_EQ(COLpaletteColour(COLpalette(), empty.entry[3]), COLrgb(255, 0, 0));
    COLsetMapEntry(empty, 2011, 400);  // no such entry: nothing changes

    // The standard colours go in reversed, library[1] being number 14, so that the result can be
    // told from the default map.
    uint32_t library[16];
    for (int n = 0; n < 16; n++)
        library[n] = COLstandardColour(15 - n);
    qcolourmap mine;
    COLmapFromColours(mine, library);
    EXPECT_EQ(COLmapEntryColour(mine, 1), COLrgb(255, 255, 0));

    qcolourmap swapped = map;
    COLswapMap(swapped);
    // 255 is 0x00FF, and exchanging its two bytes gives 0xFF00; a second swap restores it.
    EXPECT_EQ(swapped.entry[271], 0xFF00);
    COLswapMap(swapped);
    EXPECT_EQ(swapped.entry, map.entry);
    uint8_t bytes[COLmapBytes];
    COLmapToBytes(map, bytes);
    qcolourmap read;
    COLinitMap(read);
    COLmapFromBytes(read, bytes, COLmapBytes);
    EXPECT_EQ(read.entry, map.entry);
}
