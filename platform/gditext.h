// platform/gditext: text drawn at a point with a justification, text fitted
// into a box with "...", the scaling of coordinates, rectangles and font
// sizes by a design resolution, the length of a styled-text escape sequence
// and the one-byte percent escape of the remote form encoder.
//
// Scale word (16-bit): bit 14 switches scaling on; the word without its sign
// and without bits 13 and 14 is the design resolution n in pixels per inch;
// the factor is d / n for a positive word and n / d for a negative one, d
// being the horizontal resolution of the info context.
#pragma once
#include <cstdint>

#include "platform/gdi.h"
#include "platform/gdifonts.h"

// Justification: left, right, centred, and left in right-to-left reading order.
using qjst = int16_t;
inline constexpr qjst qjstLeft = 0, qjstRight = 1, qjstCentred = 2, qjstLeftRtl = 4;

// Draws one run at (x, y): right justification ends it at x, centred centres it there.
void GDIdrawText(os::Dc* dc, int32_t x, int32_t y, const char* text, uint16_t length, qjst jst);
// Fits text (length bytes of a buffer of capacity bytes) into the rectangle's
// width, cutting it and appending "..." (as much of it as the capacity leaves
// room for); the rectangle becomes the text's box placed by the justification
// and, with draw set, the text is drawn there. length becomes the new length;
// answers the number of characters of the given text kept.
int16_t GDItextBox(os::Dc* dc, qrect* r, char* text, int16_t& length, int16_t capacity, qjst jst, uint8_t draw);

double GDIscaleFactor(int16_t scale);
// round(value x factor) - 1 for a positive word, + 1 for a negative one, when
// scaling is on and the factor is not 1; else value.
int32_t GDIscale(int32_t value, int16_t scale);
qfnt* GDIscaleFont(qfnt* font, int16_t scale);
void GDIscaleRect(qrect* r, int16_t scale);

// The length of the escape sequence at the start of text (ESC, code and its
// parameters); in hexadecimal form up to and with the first "#" from the
// third character on. 0 for no complete sequence.
int32_t GDIescapeLength(const char* text, int32_t length, uint8_t hex);

// Writes "%" and the byte in two upper-case hexadecimal digits; answers 3.
int32_t URLescapeByte(char* out, uint8_t byte);
