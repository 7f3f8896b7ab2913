// platform/colpalette: the palette, nearest colours, colour constants and
// colour maps. The built-in table is made of the sixteen basic colours, the
// 208 colours of a 6 x 6 x 6 colour cube that are not basic colours and 32
// greys; the palette texts hold the same colours so that a text module can
// change them.
#include "platform/colpalette.h"

#include <cstring>

#include "core/strings.h"
#include "core/texts.h"
#include "platform/gdi.h"

namespace {

// Keeps one changeable program palette beside a constant built-in table and answers colour
// questions against the program palette. COLinitPalette chooses where that palette comes from; the
// nearest-colour search then turns a colour into a position, and the colour maps store such
// positions instead of colours. A map therefore has to be filled after the palette is in place,
// because its entries take their meaning from whatever the palette holds when they are read. The
// byte functions at the end move a map to and from its flat form.
constexpr int firstPaletteText = 23950;
constexpr int paletteTexts = 32;

constexpr uint32_t standardColours[16] = {
    COLrgb(0, 0, 0),       COLrgb(0, 0, 128),   COLrgb(0, 128, 0),     COLrgb(0, 128, 128),
    COLrgb(128, 0, 0),     COLrgb(128, 0, 128), COLrgb(128, 128, 0),   COLrgb(128, 128, 128),
    COLrgb(192, 192, 192), COLrgb(0, 0, 255),   COLrgb(0, 255, 0),     COLrgb(0, 255, 255),
    COLrgb(255, 0, 0),     COLrgb(255, 0, 255), COLrgb(255, 255, 0),   COLrgb(255, 255, 255),
};

constexpr qcolourpalette buildBuiltin()
{
    // The parts fill the array exactly: 16 basic colours, 216 - 8 = 208 from the cube and 32 greys
    // make 256. Nothing checks n against the size, so a change to one part has to be balanced in
    // another.
    qcolourpalette p;
    int n = 0;
    for (uint32_t c : standardColours)
        p.colour[n++] = c;
    // The colour cube without its corners, which are basic colours already:
    // no colour appears twice, so every colour is found at its own position.
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                if ((r % 5) || (g % 5) || (b % 5))
                    p.colour[n++] = COLrgb(r * 51, g * 51, b * 51);
    // The greys run 2, 10, 18 up to 250. None is a multiple of 51 and none equals 128 or 192, so
    // they repeat neither a cube grey nor a basic one.
    for (int k = 0; k < 32; k++)
        p.colour[n++] = COLrgb(2 + 8 * k, 2 + 8 * k, 2 + 8 * k);
    return p;
}

constexpr qcolourpalette builtin = buildBuiltin();
qcolourpalette program = builtin;

int hexDigit(unsigned char ch)
{
    static const char digits[] = "0123456789ABCDEF";
    const char* p = std::strchr(digits, ch);
    // strchr also finds the terminating zero, so without the test of ch a zero byte would count as
    // digit 16. Any character outside the table, lower-case letters included, counts as 0.
    return ch && p ? int(p - digits) : 0;
}

}  // namespace

const qcolourpalette& COLpalette() { return program; }
const qcolourpalette& COLbuiltinPalette() { return builtin; }

void COLparsePaletteText(const char* text, int length, uint32_t out[8])
{
    for (int j = 0; j < 8; j++) {
        uint8_t c[3] = {0, 0, 0};
        for (int k = 0; k < 3; k++) {
            int at = 6 * j + 2 * k;
            // A byte is read only when both its digits lie inside the text. With length 9, colour
            // 0 is complete, colour 1 gets its red from characters 6 and 7, and the lone character
            // 8 is dropped, leaving green and blue 0.
            if (at + 1 < length)
                c[k] = uint8_t(hexDigit(text[at]) * 16 + hexDigit(text[at + 1]));
        }
        out[j] = COLrgb(c[0], c[1], c[2]);
    }
}

void COLloadPalette(qcolourpalette& palette)
{
    for (int t = 0; t < paletteTexts; t++) {
        str255 s;
        // Text t fills positions 8t to 8t + 7, so the last one, 23981, fills 248 to 255.
        int n = RESloadString(firstPaletteText + t, s);
        COLparsePaletteText(reinterpret_cast<const char*>(s.chars()), n, &palette.colour[size_t(t) * 8]);
    }
}

void COLinitPalette()
{
    str255 probe;
    // The first text alone decides for all 32; the built-in table is never mixed in for a later
    // text that is empty.
    if (RESloadString(firstPaletteText, probe) > 0)
        COLloadPalette(program);
    else
        program = builtin;
}

uint32_t COLpaletteColour(const qcolourpalette& palette, int position)
{
    return position >= 0 && position < 256 ? palette.colour[size_t(position)] : 0xFFFFFFFFu;
}

int COLnearestIn(const uint32_t* colours, int count, uint32_t colour)
{
    // Dropping the top byte lets a colour that carries flags there still match exactly.
    colour &= 0xFFFFFF;
    int best = 0, bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < count; i++) {
        uint32_t x = (colours[i] & 0xFFFFFF) ^ colour;
        if (!x)
            return i;
        // The distance adds up differing bits, not differences in brightness: 0x80 against 0x7F
        // counts 255, 0x80 against 0xC0 only 64. The sum is at most 765, so the first candidate
        // always replaces the starting value. With count 0 the answer is 0.
        int d = int(x & 0xFF) + int(x >> 8 & 0xFF) + int(x >> 16 & 0xFF);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int COLnearestIndex(uint32_t colour) { return COLnearestIn(program.colour.data(), 256, colour); }

int COLdisplayDepth()
{
    int depth = GDIscreenDepth();
    return depth <= 1 ? 1 : depth <= 4 ? 2 : 3;
}

uint32_t COLconstantColour(int id)
{
    // The constants run through the basic colours 1..15, with silver before white.
    static constexpr uint8_t basic[15] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 8, 15};
    // Id 2001 gives basic colour 1, 2008 skips to 9, and 2014 gives 8, the silver that was passed
    // over.
    if (id >= 2001 && id <= 2015)
        return standardColours[basic[id - 2001]];
    return id == 2016 ? 0xFFFFFFFFu : 0;
}

uint32_t COLstandardColour(int n) { return n >= 0 && n < 16 ? standardColours[n] : 0; }

void COLinitMap(qcolourmap& map)
{
    map.header = 0;
    map.entry.fill(0);
}

void COLsetMapEntry(qcolourmap& map, int constantId, int entry)
{
    // The search ignores the top byte, so id 2016 with all bits set lands on white, and an unknown
    // id lands on black. An entry outside the map is ignored.
    if (entry >= 0 && entry < COLmapEntries)
        map.entry[size_t(entry)] = uint16_t(COLnearestIndex(COLconstantColour(constantId)));
}

int COLfindMapEntry(const qcolourmap& map, uint32_t colour)
{
    uint16_t position = uint16_t(COLnearestIndex(colour));
    // Searching downwards prefers the block of plain positions to the basic colours. In a default
    // map over the built-in palette, pure red is position 12 and is found at 28, not at 12.
    for (int n = COLmapEntries - 1; n >= 0; n--)
        if (map.entry[size_t(n)] == position)
            return n;
    return 0;
}

uint32_t COLmapEntryColour(const qcolourmap& map, int number)
{
    // Numbers start at 1 for callers; 272 has no entry and answers like 0.
    if (number < 1 || number >= COLmapEntries)
        return 0xFFFFFFFFu;
    // An entry above 255, which a map read from bytes can hold, also answers all bits set.
    return COLpaletteColour(program, map.entry[size_t(number)]);
}

void COLdefaultMap(qcolourmap& map)
{
    // Clearing first matters: entry 0 is not set below, and a basic colour without an exact match
    // keeps 0.
    COLinitMap(map);
    bool fullColour = COLdisplayDepth() == 3;
    for (int n = 1; n < 16; n++) {
        if (fullColour) {
            map.entry[size_t(n)] = uint16_t(COLnearestIndex(standardColours[n]));
            continue;
        }
        // Below full colour only an exact match counts, and the highest such position wins,
        // whereas the nearest search takes the lowest.
        for (int p = 255; p >= 0; p--)
            if (program.colour[size_t(p)] == standardColours[n]) {
                map.entry[size_t(n)] = uint16_t(p);
                break;
            }
    }
    for (int n = 16; n < COLmapEntries; n++)
        map.entry[size_t(n)] = uint16_t(n - 16);
}

void COLmapFromColours(qcolourmap& map, const uint32_t colours[16])
{
    // Entry 0 is taken from the library too, unlike in the default map. The header is left as it
    // was.
    for (int n = 0; n < 16; n++)
        map.entry[size_t(n)] = uint16_t(COLnearestIndex(colours[n]));
    for (int n = 16; n < COLmapEntries; n++)
        map.entry[size_t(n)] = uint16_t(n - 16);
}

void COLswapMap(qcolourmap& map)
{
    // 0x0110 becomes 0x1001, and a second swap restores it. Between the two, entries are not
    // usable as positions.
    auto swap = [](uint16_t v) { return uint16_t(v << 8 | v >> 8); };
    map.header = swap(map.header);
    for (auto& e : map.entry)
        e = swap(e);
}

void COLmapToBytes(const qcolourmap& map, uint8_t out[COLmapBytes])
{
    std::memcpy(out, &map.header, 2);
    std::memcpy(out + 2, map.entry.data(), 2 * COLmapEntries);
}

void COLmapFromBytes(qcolourmap& map, const uint8_t* bytes, int length)
{
    if (length < 0)
        length = 0;
    if (length > COLmapBytes)
        length = COLmapBytes;
    uint8_t all[COLmapBytes];
    // Starting from the map's own bytes lets a short input replace only what it covers: 34 bytes
    // change the header and entries 0 to 15, and the rest keep their values.
    COLmapToBytes(map, all);
    std::memcpy(all, bytes, size_t(length));
    std::memcpy(&map.header, all, 2);
    std::memcpy(map.entry.data(), all + 2, 2 * COLmapEntries);
}
