// guilib/colours: the system-colour table, colour values as the system takes them, pens and
// pattern brushes, and deleting drawing objects.
//
// A colour value with the top bit clear is an RGB colour (red in the low byte); 0x80000000 + n
// is entry n of the system-colour table (0 to 56; any other n reads entry 30, black).
#pragma once

#include <cstdint>

#include "os/objects.h"

namespace klpw {

inline constexpr std::uint32_t GDIsysColourFlag = 0x80000000;
inline constexpr int GDIsysColourCount = 57;
inline constexpr int GDIpenTableSize = 8;

// Pen kinds with a meaning of their own; any other kind makes a solid pen.
enum eGDIpenKind : std::uint16_t {
    eGDIpenInvisible = 15,
    eGDIpenLightGrey = 16,
    eGDIpenPatternFirst = 18,  // 18 and 20 to 26: inside-frame pens drawn with a pattern
    eGDIpenDotted = 19,
    eGDIpenPatternLast = 26,
};

// Refreshes the system-colour table from the display's colours.
void GDIupdateColorTable();
// The colour for the system: an RGB value marked palette-relative, a table entry as it stands.
std::uint32_t GDIgetRealColor(std::uint32_t colour);

#pragma pack(push, 1)
// Passed without gaps: width, kind, colour.
struct qpen {
    std::int32_t width = 1;
    std::uint16_t kind = 0;
    std::uint32_t colour = 0;
};
#pragma pack(pop)

os::Handle GDIcreatePen(std::int32_t width, std::uint32_t colour, std::uint16_t kind);
os::Handle GDIcreatePen(const qpen* pen);
// A pattern brush of the drawing layer's stock pattern bitmap number pattern.
os::Handle GDIcreateBrush(std::uint16_t pattern);
// Nothing for 0; pens and brushes are deleted; any other object goes back to the font cache.
void GDIdeleteObject(os::Handle object);

// The pen table's entry of a patterned pen: its kind, 0 when the pen is not in the table.
std::uint16_t GDIpenKind(os::Handle pen);
// Empties the pen table (the drawing layer's shut-down).
void GDI_pensTerm();

}  // namespace klpw
