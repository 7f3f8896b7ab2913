// guilib/palettes: palettes made from colour entries, and a palette handed to a window's object.
//
// The display is true colour: palettes only keep their colours for the lookups of their callers.
#pragma once

#include <cstdint>

#include "guilib/library.h"
#include "os/objects.h"

namespace klpw {

// Four bytes: blue, green, red, flags.
struct qColorEntry {
    std::uint8_t blue = 0, green = 0, red = 0, flags = 0;
};
static_assert(sizeof(qColorEntry) == 4, "a colour entry is four bytes");

inline constexpr std::uint8_t GDIpaletteReserved = 0x01;  // an entry that animation may change
inline constexpr std::uint32_t GDIpaletteMessage = 1025, GDIpaletteQuery = 30013;

os::Handle GDIcreatePalette(std::int32_t count, const qColorEntry* entries);
// Answer the number of entries copied; a count of 0 does nothing.
std::int32_t GDIsetPaletteEntries(os::Handle palette, std::int32_t first, std::int32_t count,
                                  const qColorEntry* entries);
std::int32_t GDIgetPaletteEntries(os::Handle palette, std::int32_t first, std::int32_t count, qColorEntry* entries);
// Sets the entries, each marked reserved.
void GDIanimatePalette(os::Handle palette, std::int32_t first, std::int32_t count, const qColorEntry* entries);
// Offers the palette to the window's object (message 1025, 30013); its answer.
bool GDIsetPalette(GUIwindow win, os::Handle palette);

}  // namespace klpw
