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
// device's resolution over the screen's. Inline pictures and icons are drawn
// by the icon layer (PLATservices::icons); without it only their room is
// kept. Code 11 turns the font by the angle (degrees; a negative angle by its
// absolute value).
//
// Text states: one drawing state per text style in use, in one
// program-wide list under the global lock. A state holds the colour, style,
// font, justification and column clip that escapes change, so a caller that
// begins using a text style (GDIbeginTextSpec) and draws several pieces of
// styled text with it carries those changes from one piece to the next until
// it ends its use of the text style. Each begin is matched by one end; the state goes
// (clip and font restored) with the last end, so a drawing nested in another
// with the same text style never frees the outer one's state.
#pragma once
#include <cstdint>

#include "os/region.h"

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
    // Per column: 1 right, 2 centred, 14 not drawn, 15 as the text style justifies.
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
// A device's resolution against the screen's: bit 0 when the horizontal ones differ, bit 1 when
// the vertical ones do, with the four values; column positions and offsets given in screen pixels
// are multiplied by device / screen where a bit is set.
uint8_t GDIdpiRatio(os::Dc* dc, int32_t& deviceX, int32_t& screenX, int32_t& deviceY, int32_t& screenY);
bool GDIdrawTextJst(GDIdrawTextStruct& block);
// The x the text would reach.
int32_t GDItextWidthJst(GDIdrawTextStruct& block);
// The same drawing with pictures or text left out; icon (when given) gets the
// id of the last icon escape met (0: none).
bool GDIdrawTextJstAt(GDIdrawTextStruct& block, uint8_t noPictures, uint8_t noText, uint16_t* icon);

// ---- text states

struct GDItextState {
    int16_t jstCode = 3;  // 3 left, 4 centred, 5 right
    bool clipChanged = false;
    bool draw = true;
    bool hadClip = false;  // a clip region was selected before the column clip
    os::Region savedClip;
    uint32_t colour = 0;
    qfnt font;
    uint8_t style = 0;
    int32_t angle = 0;  // tenths of a degree the font is turned by
    os::Handle previousFont = 0, createdFont = 0;
    os::Dc* dc = nullptr;
    const GDItextSpec* spec = nullptr;
    int32_t key = 0;
    int uses = 0;  // begins not yet ended
    GDItextState* next = nullptr;
};

enum GDItextStateKind : int {
    GDIstateColour = 0,        // uint32_t
    GDIstateStyle = 1,         // uint8_t
    GDIstatePreviousFont = 2,  // os::Handle
    GDIstateCreatedFont = 3,   // os::Handle
    GDIstateFont = 4,          // qfnt
    GDIstateJstCode = 5,       // int16_t
};

// The state of a text style in a context (with a non-zero key: the state
// of that key);
// with create, a new one is made when there is none: font, style, colour and
// justification from the text style, the font created and selected, the
// clip saved, put at the head of the list. Null when there is none.
GDItextState* GDIfindTextState(os::Dc* dc, const GDItextSpec* spec, int32_t key, bool create);
// Finds or makes the state, counts one more use and sets its text colour.
GDItextState* GDIbeginTextSpec(os::Dc* dc, const GDItextSpec* spec, int32_t key);
// Counts one use less; with the last, the state leaves the list, the clip is
// restored when it was changed, the previous font reselected and the created
// font deleted.
void GDIendTextSpec(os::Dc* dc, const GDItextSpec* spec, int32_t key = 0);
// Reads a field into get and then writes set into it (either may be null; the
// type by kind, see GDItextStateKind). False for a null state or another kind.
bool GDItextStateField(GDItextState* state, int kind, void* get, const void* set);
