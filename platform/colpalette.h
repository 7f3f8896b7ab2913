// platform/colpalette: the program's fixed 256-colour palette, the nearest
// palette position of a colour, the colour constants of the language and the
// colour map that turns a library's colour numbers into palette positions.
//
// Colours here are 32-bit values with red in the low byte, then green, then
// blue, top byte 0 (the colour values of gdicolours.h without flags). The
// palette is one global: COLpalette() answers it, filled from the palette
// texts by COLloadPalette or, while no text module holds them, from the
// built-in table those texts were written from.
//
// A colour map is 546 bytes: a header word (0) and 272 16-bit entries, entry n
// for colour number n: 0 to 15 the sixteen basic colours, 16 to 271 the
// palette positions 0 to 255. Entries are kept in the machine's byte order.
#pragma once
#include <array>
#include <cstdint>

// The 256 colours of a palette.
struct qcolourpalette {
    std::array<uint32_t, 256> colour{};
};

constexpr int COLmapEntries = 272;
constexpr int COLmapBytes = 2 + 2 * COLmapEntries;  // 546

struct qcolourmap {
    uint16_t header = 0;
    std::array<uint16_t, COLmapEntries> entry{};
};

// The program's palette (the standard palette of the drawing layer).
const qcolourpalette& COLpalette();
// Reads the 32 palette texts into palette; an empty text leaves its eight
// colours black. Only upper-case hexadecimal digits count.
void COLloadPalette(qcolourpalette& palette);
// Makes the program's palette: from the palette texts when the text module
// holds them, else the built-in table.
void COLinitPalette();
// The built-in table (what the palette texts hold).
const qcolourpalette& COLbuiltinPalette();
// Parses one palette text: eight colours of six upper-case hex digits each.
void COLparsePaletteText(const char* text, int length, uint32_t out[8]);

// Colour at a position 0..255; all bits set for any other position.
uint32_t COLpaletteColour(const qcolourpalette& palette, int position);
// Position nearest to the colour in the program's palette: an exact match
// wins at once, else the smallest sum of the three bytes of the exclusive-or;
// ties go to the lower position.
int COLnearestIndex(uint32_t colour);
int COLnearestIn(const uint32_t* colours, int count, uint32_t colour);
constexpr uint32_t COLrgb(int red, int green, int blue)
{
    return uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16;
}
// 1 for a display of 1 bit per pixel, 2 for 4 bits, 3 otherwise.
int COLdisplayDepth();
// The colour of a colour constant (ids 2001 to 2016); 0 for any other id.
uint32_t COLconstantColour(int id);
// Standard colour n (0..15) of the basic colour table.
uint32_t COLstandardColour(int n);

void COLinitMap(qcolourmap& map);
// Entry becomes the nearest palette position of the constant's colour.
void COLsetMapEntry(qcolourmap& map, int constantId, int entry);
// The highest number 271..0 whose entry holds the colour's nearest position; 0 when none.
int COLfindMapEntry(const qcolourmap& map, uint32_t colour);
// The palette colour of entry number; -1 (all bits) for numbers below 1 or
// beyond the map.
uint32_t COLmapEntryColour(const qcolourmap& map, int number);
void COLdefaultMap(qcolourmap& map);
// Entries 0..15 from a library's sixteen colours, 16..271 the positions.
void COLmapFromColours(qcolourmap& map, const uint32_t colours[16]);
void COLswapMap(qcolourmap& map);
// The map's 546 bytes in the machine's order, and back.
void COLmapToBytes(const qcolourmap& map, uint8_t out[COLmapBytes]);
void COLmapFromBytes(qcolourmap& map, const uint8_t* bytes, int length);
