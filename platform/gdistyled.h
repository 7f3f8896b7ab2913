// platform/gdistyled: styled text: text with embedded escape sequences for
// colour, style, position, columns and inline pictures, laid out in tab
// columns with per-column alignment and clipping, and measured by the same
// code with drawing switched off.
//
// An escape is ESC (27), a code byte and its parameters: little-endian
// integers in binary form, or hexadecimal digits ended by "#" in hexadecimal
// form (flags bit 0). Codes: 1 colour (4 bytes), 2 style (1), 3/4/5 left,
// centred, right from origin + x (4), 6 icon id (2) and x (4; hexadecimal
// form: the id only), 7 column (2), 8/9/10 inline picture (4), 11 angle (2),
// 12 move by two signed values (2 + 2), 13 strip cell (4). Any other code,
// or a sequence cut short, ends the drawing with a false answer. A TAB moves
// to the next column.
//
// Column positions and offsets are in screen pixels and are scaled by the
// device's resolution over the screen's. Inline pictures and icons reserve
// their box; they are drawn by the icon layer, which this layer does not
// reach, so only their room is kept.
#pragma once
#include <cstdint>

#include "platform/gdi.h"
#include "platform/gdifonts.h"

// The style a caller hands in with styled text (read only here).
struct GDItextSpec {
    qfnt font;
    uint8_t style = 0;
    int16_t jst = 0;  // 0 left, 1 right, 2 centred
    uint32_t colour = 0;
};

struct GDIdrawTextStruct {
    os::Dc* dc = nullptr;  // null for measuring: a context of the layer is used
    int32_t x = 0, y = 0;  // in: the origin; out: the position after the text
    const char* text = nullptr;
    int32_t length = 0;
    const GDItextSpec* spec = nullptr;
    const int16_t* columns = nullptr;
    int16_t columnCount = 0;  // negative: drawing stops at the last column
    uint8_t flags = 0;        // 1 hexadecimal parameters, 2 never cut with "...", 4 no column clipping
    int32_t key = 0;
    // Per column: 1 right, 2 centred, 14 not drawn, 15 as the text specification justifies.
    const uint8_t* alignments = nullptr;
    os::Dc* fontDc = nullptr;

    void init(os::Dc* d, int32_t px, int32_t py, const char* t, int32_t n, const GDItextSpec* s);
    void init(os::Dc* d, int32_t px, int32_t py, const char* t, int32_t n, const GDItextSpec* s, const int16_t* cols,
              int16_t count, uint8_t f, int32_t k, const uint8_t* aligns, os::Dc* fdc);
};

constexpr uint8_t GDIstyledHex = 1, GDIstyledNoCut = 2, GDIstyledNoClip = 4;
constexpr uint8_t GDIcolumnRight = 1, GDIcolumnCentre = 2, GDIcolumnHidden = 14, GDIcolumnByTextSpec = 15;

// Draws styled text; false when an escape sequence was malformed or cut short
// (what was drawn before stays).
bool GDIdrawTextJst(GDIdrawTextStruct& block);
// The x the text would reach.
int32_t GDItextWidthJst(GDIdrawTextStruct& block);
// The same drawing with pictures or text left out; icon (when given) gets the
// id of the last icon escape met (0: none).
bool GDIdrawTextJstAt(GDIdrawTextStruct& block, uint8_t noPictures, uint8_t noText, uint16_t* icon);
