// The colour map of a library. Reading checks the stored offset and length
// against the block and uses at most 546 bytes, so a damaged or foreign table
// can never fill more than the map; a table that cannot be used leaves the
// library map built from the library's colours, in memory only.
#include "library/colourmap.h"

#include <cstring>
#include <string>

#include "core/byteorder.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/systables.h"
#include "platform/gdicolours.h"

namespace {

const char tableName[] = "#COLORMAP";
constexpr uint8_t writtenFlags = 3;
constexpr uint8_t otherOrder = 0x40;
constexpr uint32_t mapOffset = LIBtableHeader;

// A library colour: an RGB colour, or a colour number resolved by the drawing layer.
uint32_t resolved(uint32_t colour)
{
    return colour & 0x80000000u ? GDIgetRealColor(colour) & 0xFFFFFF : colour & 0xFFFFFF;
}

// The application library behind a library object; null for any other kind.
tqappfile* appLibrary(libfile& library) { return dynamic_cast<tqappfile*>(&library); }

// Numbers start at 1 for callers; 272 has no entry.
bool insideMap(int n) { return n >= 1 && n < COLmapEntries; }

constexpr int32_t firstConstant = 2000;

}  // namespace

void COLlibraryMap(qcolourmap& map, tqappfile& library)
{
    uint32_t colours[16];
    for (int n = 0; n < 16; n++)
        colours[n] = resolved(LIBgetColor(library, n));
    COLmapFromColours(map, colours);
}

bool COLmapFromBlock(const unsigned char* p, size_t size, qcolourmap& map)
{
    if (!p || size < size_t(LIBtableHeader))
        return false;
    bool swapped = p[0] & otherOrder;
    uint32_t offset = swapped ? uint32_t(p[6] | p[7] << 8) : BYTEgetShortBE(p + 6);
    uint32_t length =
        swapped ? uint32_t(p[8] | p[9] << 8 | p[10] << 16 | uint32_t(p[11]) << 24) : BYTEgetLongBE(p + 8);
    if (length > uint32_t(COLmapBytes) || offset < uint32_t(LIBtableHeader) || offset > size ||
        length > size - offset)
        return false;
    if (length < uint32_t(COLmapBytes))
        COLinitMap(map);
    // The map is kept in the machine's order: every stored word is read by its byte order.
    uint8_t bytes[COLmapBytes];
    COLmapToBytes(map, bytes);
    for (uint32_t i = 0; i + 1 < length; i += 2) {
        uint16_t v = swapped ? uint16_t(p[offset + i] | p[offset + i + 1] << 8) : BYTEgetShortBE(p + offset + i);
        std::memcpy(bytes + i, &v, 2);
    }
    COLmapFromBytes(map, bytes, COLmapBytes);
    return true;
}

bool COLreadColourMap(tqappfile& library)
{
    LIBsystemTables& t = LIBtables(library);
    t.colourMapLoaded = true;
    std::string block;
    if (LIBreadTableBlock(library, tableName, block) == 0 &&
        COLmapFromBlock(reinterpret_cast<const unsigned char*>(block.data()), block.size(), t.colourMap))
        return true;
    COLlibraryMap(t.colourMap, library);
    return false;
}

int COLwriteColourMap(tqappfile& library)
{
    const qcolourmap& map = COLmapOf(library);
    std::string block(size_t(LIBtableHeader) + COLmapBytes, '\0');
    auto* p = reinterpret_cast<unsigned char*>(block.data());
    p[0] = writtenFlags;
    BYTEputShortBE(uint16_t(mapOffset), p + 6);
    BYTEputLongBE(uint32_t(COLmapBytes), p + 8);
    BYTEputShortBE(map.header, p + mapOffset);
    for (int n = 0; n < COLmapEntries; n++)
        BYTEputShortBE(map.entry[size_t(n)], p + mapOffset + 2 + 2 * n);
    return LIBwriteTableBlock(library, tableName, block);
}

qcolourmap& COLmapOf(tqappfile& library)
{
    LIBsystemTables& t = LIBtables(library);
    if (!t.colourMapLoaded)
        COLreadColourMap(library);
    return t.colourMap;
}

uint32_t COLmapColour(tqappfile& library, int number)
{
    return COLmapEntryColour(COLmapOf(library), number);
}

bool PALgetColour(libfile& library, int n, uint32_t& colour)
{
    tqappfile* app = appLibrary(library);
    if (!app || !insideMap(n))
        return false;
    colour = COLmapColour(*app, n);
    return true;
}

bool PALgetColourCode(libfile& library, int n, int32_t& code)
{
    tqappfile* app = appLibrary(library);
    if (!app || !insideMap(n))
        return false;
    code = COLmapOf(*app).entry[size_t(n)];
    return true;
}

bool PALsetColourCode(libfile& library, int n, int32_t value)
{
    tqappfile* app = appLibrary(library);
    if (!app || !insideMap(n))
        return false;
    qcolourmap& map = COLmapOf(*app);
    if (value >= firstConstant)
        COLsetMapEntry(map, int(value), n);
    else
        map.entry[size_t(n)] = uint16_t(value);
    return true;
}

int PALsaveColourMap(libfile& library)
{
    tqappfile* app = appLibrary(library);
    return app ? COLwriteColourMap(*app) : LIBerrTableKind;
}

void PALreload(libfile& library)
{
    if (tqappfile* app = appLibrary(library))
        COLreadColourMap(*app);
}
