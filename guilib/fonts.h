// guilib/fonts: font records (qfnt), the font-name table and the font cache.
//
// A qfnt names its face by number: 0 no name (an empty face name), n >= 1 entry n of the
// font-name table. Names are 32-bit characters, at most 47 of them; a name is stored once and
// never removed during a run, and a longer one gives number 1 ("System", the first name entered
// at start-up). Style bytes: bit 0 bold, bit 1 italic, bit 2 underline; 0xFF plain.
//
// The cache keeps the default font (never released) and up to 24 further fonts. A font from
// GDIcreateFont or GDIcreateDcFont is given back with GDIdeleteObject: an entry in use loses one
// use and at 0 moves to the front of the free list with its font alive, from which a request with
// the same key revives it; when all 24 are made, the entry freed longest ago is recycled, and with
// none free a font is made outside the cache and deleted outright when released.
#pragma once

#include <cstdint>

#include "guilib/chartypes.h"
#include "os/dc.h"
#include "os/font.h"
#include "os/objects.h"

namespace klpw {

struct qfnt {
    std::int16_t number = 0;
    // Size in points (bits 0-7), extra leading in points (8-15), character set (16-23), pitch and
    // family (24-31).
    std::uint32_t packed = 0;
    // 0 in every record the library builds; copied with the record, no part of the cache key.
    std::uint8_t last = 0;
};

inline constexpr int GDIfontNameMax = 48;  // characters an entry holds, the terminator included
inline constexpr int GDIfontCacheSize = 24;
inline constexpr std::uint8_t GDIstylePlain = 0xFF;

// The record of the default font: "Tahoma", 8 points, variable pitch, Swiss family.
const qfnt& GDIdefaultFont();

constexpr std::uint32_t GDIpackFont(std::uint8_t size, std::uint8_t extra, std::uint8_t charset,
                                    std::uint8_t pitchAndFamily)
{
    return std::uint32_t(size) | std::uint32_t(extra) << 8 | std::uint32_t(charset) << 16 |
           std::uint32_t(pitchAndFamily) << 24;
}

void GDIfontSetSize(qfnt* font, std::int16_t size);
std::int16_t GDIfontGetSize(const qfnt* font);
void GDIfontSetExtra(qfnt* font, std::int16_t extra);
std::int16_t GDIfontGetExtra(const qfnt* font);
void GDIsetFontNumber(qfnt* font, std::int16_t number);
std::int16_t GDIgetFontNumber(const qfnt* font);

// The font number of a name (count -1: up to its zero character), entered when new.
std::int16_t GDIfontNumberOf(const qchar* name, std::int32_t count);
// Sets the number from the name (length 0: up to its zero character); the character set becomes 1.
void GDIsetFontName(qfnt* font, const qchar* name, std::int32_t length);
// At most max characters of the face name into buffer; answers their number (0 for no name).
std::int32_t GDIgetFontName(const qfnt* font, qchar* buffer, std::int32_t max);

// A font of the cache for the record and style, measured for the context (null: 96 dots per inch).
os::Handle GDIcreateFont(const qfnt* font, std::uint8_t style);
os::Handle GDIcreateDcFont(const qfnt* font, std::uint8_t style, os::Dc* dc);
// What the system is asked for: the font the record and style describe, made outside the cache.
os::FontSpec GDIfontSpec(const qfnt* font, std::uint8_t style, const os::Dc* dc);

// Accepted by the theme overloads; it changes nothing.
enum eThemeTextMode : int { eThemeTextNone = 0 };
os::Handle GDIcreateFont(const qfnt* font, std::uint8_t style, eThemeTextMode mode);
os::Handle GDIcreateDcFont(const qfnt* font, std::uint8_t style, os::Dc* dc, eThemeTextMode mode);

// Parts of a font's measure.
enum eGDIfontPart : int {
    eGDIfontAscent = 0,
    eGDIfontDescent = 1,
    eGDIfontExternalLeading = 2,
    eGDIfontHeight = 3,      // ascent + descent
    eGDIfontLineHeight = 4,  // ascent + descent + external leading
    eGDIfontWidestChar = 5,
};

// Fonts are measured in the layer's memory context (the TS forms in one of their own, from any
// thread). Heights include the extra leading in pixels.
std::int32_t GDIfontHeight(const qfnt* font);
std::int32_t GDIfontHeightTS(const qfnt* font);
std::int32_t GDIfontHeight(os::Dc* dc, std::int16_t extra);
std::int32_t GDIfontPart(os::Dc* dc, eGDIfontPart part);
std::int32_t GDIfontPart(const qfnt* font, std::uint8_t style, eGDIfontPart part);
bool GDIfontIsTrueType(const qfnt* font, std::uint8_t unused);
bool GDIfontIsTrueType(os::Dc* dc, std::uint8_t unused);
bool GDIfontIsReal(const qfnt* font);
bool GDIfontIsReal(os::Dc* dc);
// One size down or up to the next that looks different; false when there is none.
bool GDIfontDecSize(qfnt* font);
bool GDIfontIncSize(qfnt* font);

// What the cache holds (for tests): the entries in use and free, and a font's use count (0 when
// it is not in use in the cache).
struct GDIfontCacheCounts {
    int inUse = 0, free = 0;
};
GDIfontCacheCounts GDIfontCacheState();
int GDIfontUseCount(os::Handle font);

// The drawing layer's start-up and shut-down of its fonts.
void GDI_fontsInit();
void GDI_fontsTerm();
// Releases a font (or anything but a pen or a brush) through the cache.
void GDI_fontRelease(os::Handle object);

}  // namespace klpw
