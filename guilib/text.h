// guilib/text: drawing text, fitting a run into a box, and styled text.
//
// Styled text carries escape sequences: the character 27, a code from 1 to 13 and its
// parameters. In binary form a parameter of k bytes is k characters, each holding one byte in its
// low 8 bits, least significant first; in hexadecimal form (flag bit 0) it is hexadecimal digits
// ended by "#". A tab (9) moves to the next column. Tab stops are pixels from the start x; column
// n spans from stop n to stop n + 1. A malformed sequence ends the text where it stands.
#pragma once

#include <cstdint>

#include "guilib/fonts.h"
#include "guilib/regions.h"
#include "os/dc.h"

namespace klpw {

// Justification: 0 left, 1 right, 2 centre, 4 left in right-to-left reading order.
using qjst = std::int32_t;
inline constexpr qjst jstLeft = 0, jstRight = 1, jstCenter = 2, jstRtlReading = 4;

struct GDItextSpecStruct {
    qfnt font;
    std::uint8_t style = 0;   // bit 0 bold, 1 italic, 2 underline; 0xFF plain
    std::int32_t jst = 0;     // 0 left, 1 right, 2 centre
    std::uint32_t colour = 0;
};

// Flag bits of a styled text.
enum eGDIjstFlags : std::uint8_t {
    eGDIjstHex = 1,         // parameters are hexadecimal digits ended by "#"
    eGDIjstNoEllipsis = 2,
    eGDIjstNoTabClip = 4,   // tab stops neither clip nor move the position
};

// Column alignment bytes.
enum eGDIcolumnAlign : std::uint8_t { eGDIcolRight = 1, eGDIcolCenter = 2, eGDIcolHide = 14, eGDIcolSpec = 15 };

// Escape codes of styled text.
enum eGDIjstCode : int {
    eGDIjstColour = 1,
    eGDIjstStyle = 2,
    eGDIjstPosLeft = 3,
    eGDIjstPosCenter = 4,
    eGDIjstPosRight = 5,
    eGDIjstIcon = 6,
    eGDIjstColumn = 7,
    eGDIjstPicture = 8,
    eGDIjstPictureBox = 9,
    eGDIjstBitmap = 10,
    eGDIjstAngle = 11,
    eGDIjstPair = 12,
    eGDIjstIconCell = 13,
};
inline constexpr qchar GDIescape = 27;

struct GDIdrawTextStruct {
    os::Dc* dc = nullptr;  // null: measure on the font context, or on the temporary context
    std::int32_t x = 0, y = 0;  // x is written back with the end position
    const qchar* text = nullptr;
    std::int32_t length = 0;
    const GDItextSpecStruct* spec = nullptr;
    const std::int16_t* tabs = nullptr;
    // |n| columns; a negative count also bounds the text to the last column, with ellipses.
    std::int16_t tabCount = 0;
    std::uint8_t flags = 0;
    std::int32_t unused = 0;
    const std::uint8_t* alignments = nullptr;  // one byte per column, or null
    os::Dc* fontDc = nullptr;
};

// One run at x, y with a transparent background; in option-click mode handed to the procedure.
void GDIdrawText(os::Dc* dc, std::int32_t x, std::int32_t y, const qchar* text, std::int16_t count, qjst jst);
// Fits the run into r (cut with "..." written into text, as far as capacity allows), justifies r
// to it and, with draw, draws it clipped to r; count becomes the new length. Answers the number
// of the text's own characters kept.
std::int32_t GDItextBox(os::Dc* dc, qrect* r, qchar* text, std::int32_t& count, std::int32_t capacity, qjst jst,
                        bool draw);
bool GDIdrawTextJst(GDIdrawTextStruct* s);
std::int32_t GDItextWidthJst(GDIdrawTextStruct* s);
// Each byte into one character, to append binary parameters; answers the count.
std::int32_t GDIaddDataToJstText(const std::uint8_t* bytes, std::int32_t count, qchar* out);
// Whether colour codes change the context's text colour (on at load).
void GDIuseStyledTextColors(bool on);
void GDIhiliteTextStart(os::Dc* dc, const qrect* r, std::int32_t unused);
void GDIhiliteTextStartEx(os::Dc* dc, const qrect* r, std::int32_t unused, std::uint32_t textColour);

// Widths in the context's selected font, or in a text spec struct's font and style (measured in
// the layer's memory context; the TS form in one of its own, from any thread).
std::int32_t GDItextWidth(os::Dc* dc, const qchar* text, std::int32_t count);
std::int32_t GDIcharWidth(os::Dc* dc, qchar ch);
std::int32_t GDItextWidth(const qchar* text, std::int32_t count, const GDItextSpecStruct* spec);
std::int32_t GDIcharWidth(qchar ch, const GDItextSpecStruct* spec);
std::int32_t GDItextWidthTS(const qchar* text, std::int32_t count, const GDItextSpecStruct* spec);
// Draws at the current position; in option-click mode hands the text over with that position.
void GDIdrawText(os::Dc* dc, const qchar* text, std::int32_t count);

}  // namespace klpw
