// guilib/colours: see colours.h.
#include "guilib/colours.h"

#include "guilib/fonts.h"
#include "guilib/gdi.h"
#include "os/display.h"

namespace klpw {

namespace {

// Keeps a 57-entry colour table and a table of eight patterned pens, and creates and deletes
// drawing objects through the platform layer. GDIupdateColorTable has to run before colours are
// resolved, because until then every table entry reads as black. Pen creation resolves its colour
// through GDIgetRealColor and records patterned pens, so that GDIpenKind can later tell the kind
// from the bare handle; GDIdeleteObject drops that record again.
constexpr int systemColoursRead = 27;  // entries 0 to 26 come from the display
constexpr int highlightIndex = 13, lastReadIndex = 26, blackEntry = 30;
constexpr int desktopIndex = 1, faceIndex = 15, shadowIndex = 16, hiliteIndex = 20;
constexpr std::uint32_t paletteRelative = 0x02000000;
constexpr std::uint32_t lightGrey = 0xC0C0C0;

struct PenEntry {
    os::Handle pen = 0;
    std::uint16_t kind = 0;
    std::uint32_t colour = 0;
};

std::uint32_t sysColours[GDIsysColourCount] = {};
PenEntry penTable[GDIpenTableSize];

bool patterned(std::uint16_t kind)
{
    return kind == eGDIpenPatternFirst || (kind > eGDIpenDotted && kind <= eGDIpenPatternLast);
}

}  // namespace

void GDIupdateColorTable()
{
    for (int i = 0; i < systemColoursRead; ++i)
        sysColours[i] = os::sysColor(i);
    // A zero, be it a missing colour or a real black, is replaced by the colour of entry 13.
    if (sysColours[lastReadIndex] == 0)
        sysColours[lastReadIndex] = os::sysColor(highlightIndex);
    // Entries 27 to 29 are not the display's: they stay black.
    constexpr std::uint32_t fixed[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                       0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
                                       0xC0C0C0, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x000000};
    // The 20 values fill entries 30 to 49 with red in the low byte, so entry 31, 0x800000, is a
    // dark blue.
    for (int i = 0; i < int(std::size(fixed)); ++i)
        sysColours[blackEntry + i] = fixed[i];
    sysColours[50] = os::sysColor(desktopIndex);
    sysColours[51] = os::sysColor(faceIndex);
    sysColours[52] = os::sysColor(shadowIndex);
    for (int i = 53; i <= 55; ++i)
        sysColours[i] = os::sysColor(hiliteIndex);
    // Copied from the table, so this has to come after the loop that reads entry 13.
    sysColours[56] = sysColours[highlightIndex];
}

// Plain red, 0x0000FF, comes out as 0x020000FF; a table entry gets the same mark only when
// GDIisVersion4() is false.
std::uint32_t GDIgetRealColor(std::uint32_t colour)
{
    if (!(colour & GDIsysColourFlag))
        return colour | paletteRelative;
    std::uint32_t n = colour & ~GDIsysColourFlag;
    std::uint32_t c = sysColours[n < std::uint32_t(GDIsysColourCount) ? n : blackEntry];
    return GDIisVersion4() ? c : c | paletteRelative;
}

os::Handle GDIcreatePen(std::int32_t width, std::uint32_t colour, std::uint16_t kind)
{
    std::uint32_t real = GDIgetRealColor(colour);
    switch (kind) {
    case eGDIpenInvisible: return os::createPen(os::PenNull, width, real);
    case eGDIpenLightGrey: return os::createPen(os::PenSolid, width, lightGrey);
    case eGDIpenDotted: return os::createPen(os::PenDot, 1, real);
    default: break;
    }
    if (!patterned(kind))
        return os::createPen(os::PenSolid, width, real);
    os::Handle pen = os::createPen(os::PenInsideFrame, width, real);
    // The first free slot is taken. With all eight in use the pen is still returned but not
    // recorded, and GDIpenKind answers 0 for it. A pen that could not be created has handle 0,
    // which leaves the slot free.
    for (PenEntry& e : penTable) {
        if (!e.pen) {
            e = PenEntry{pen, kind, colour};
            break;
        }
    }
    return pen;
}

os::Handle GDIcreatePen(const qpen* pen) { return pen ? GDIcreatePen(pen->width, pen->colour, pen->kind) : 0; }

os::Handle GDIcreateBrush(std::uint16_t pattern)
{
    os::Handle bmp = GDIpatternBitmap(pattern);
    return bmp ? os::createPatternBrush(bmp) : 0;
}

void GDIdeleteObject(os::Handle object)
{
    if (!object)
        return;
    os::ObjectKind kind = os::objectKind(object);
    if (kind != os::ObjPen && kind != os::ObjBrush) {
        GDI_fontRelease(object);
        return;
    }
    // Without this a later object that is given the same handle value would be taken for the
    // patterned pen.
    for (PenEntry& e : penTable)
        if (e.pen == object)
            e = PenEntry{};
    os::deleteObject(object);
}

std::uint16_t GDIpenKind(os::Handle pen)
{
    for (const PenEntry& e : penTable)
        if (pen && e.pen == pen)
            return e.kind;
    return 0;
}

// Only the records go; the pens themselves are not deleted here.
void GDI_pensTerm()
{
    for (PenEntry& e : penTable)
        e = PenEntry{};
}

}  // namespace klpw
