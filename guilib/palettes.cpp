// guilib/palettes: see palettes.h.
#include "guilib/palettes.h"

#include <vector>

#include "os/message.h"

namespace klpw {

namespace {

// Packs red into the lowest byte and flags into the highest: blue 10, green 20, red 30, flags 01
// (hex) become 01102030.
os::Color colourOf(const qColorEntry& e)
{
    return os::Color(e.red) | os::Color(e.green) << 8 | os::Color(e.blue) << 16 | os::Color(e.flags) << 24;
}

// The exact reverse of colourOf, with the bytes in the entry's order of blue, green, red, flags.
qColorEntry entryOf(os::Color c)
{
    return qColorEntry{std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), std::uint8_t(c >> 24)};
}

// A null entries or a count of 0 or less gives an empty list. The extra flags go into a copy, so
// the caller's entries stay unchanged.
std::vector<os::Color> coloursOf(const qColorEntry* entries, std::int32_t count, std::uint8_t extraFlags = 0)
{
    std::vector<os::Color> out;
    for (std::int32_t i = 0; entries && i < count; ++i) {
        qColorEntry e = entries[i];
        e.flags |= extraFlags;
        out.push_back(colourOf(e));
    }
    return out;
}

}  // namespace

os::Handle GDIcreatePalette(std::int32_t count, const qColorEntry* entries)
{
    return os::createPalette(coloursOf(entries, count));
}

std::int32_t GDIsetPaletteEntries(os::Handle palette, std::int32_t first, std::int32_t count,
                                  const qColorEntry* entries)
{
    // Checked before first is turned into an unsigned size, where a negative value would become a
    // huge index.
    if (count <= 0 || first < 0)
        return 0;
    std::vector<os::Color> c = coloursOf(entries, count);
    return std::int32_t(os::setPaletteEntries(palette, std::size_t(first), c.data(), c.size()));
}

std::int32_t GDIgetPaletteEntries(os::Handle palette, std::int32_t first, std::int32_t count, qColorEntry* entries)
{
    if (count <= 0 || first < 0 || !entries)
        return 0;
    std::vector<os::Color> c(std::size_t(count), 0);
    std::size_t n = os::getPaletteEntries(palette, std::size_t(first), c.data(), c.size());
    // Only the n entries actually read are written; the rest of the caller's array keeps its
    // contents.
    for (std::size_t i = 0; i < n; ++i)
        entries[i] = entryOf(c[i]);
    return std::int32_t(n);
}

void GDIanimatePalette(os::Handle palette, std::int32_t first, std::int32_t count, const qColorEntry* entries)
{
    if (count <= 0 || first < 0)
        return;
    std::vector<os::Color> c = coloursOf(entries, count, GDIpaletteReserved);
    os::setPaletteEntries(palette, std::size_t(first), c.data(), c.size());
}

bool GDIsetPalette(GUIwindow win, os::Handle palette)
{
    // The palette's handle travels as the message's last argument, and any answer other than 0
    // counts as accepted.
    return os::msgSend(win, GDIpaletteMessage, GDIpaletteQuery, std::intptr_t(palette)) != 0;
}

}  // namespace klpw
