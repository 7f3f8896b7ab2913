// platform/gdifonts: font descriptions (qfnt), the font-name table, the font
// cache, the standard and system fonts, and measuring and drawing text.
//
// A qfnt names its face by number: 0 no face (the default face), n >= 1 entry
// n of the font-name table. Entries are never removed or renumbered during a
// run; names are at most 47 bytes and compare exactly; a longer name gives
// number 1 ("System", the first standard font). Style bits: 1 bold, 2 italic,
// 4 underline; 255 plain.
//
// The font cache keeps up to 24 fonts plus the default (GDIdialogFont, plain,
// for the screen). A font from GDIcreateFont or GDIcreateDcFont is given back
// with GDIdeleteObject: an active entry loses one reference and at 0 moves to
// the free list (most recently released first), from which a request with the
// same key revives it; only the entry released longest ago is recycled when
// the cache is full, and a font made outside the full cache is deleted when
// released. Lookup and release hold the global lock, so worker contexts may
// measure; the TS functions measure in a context of their own, the others
// share the info context and belong to the UI thread.
//
// Texts are 8-bit OS text (Windows-1252).
#pragma once
#include <cstdint>

#include "platform/gdi.h"

class strxxx;

struct qfnt {
    uint16_t number = 0;
    uint8_t size = 0;   // points, 1 to 72
    uint8_t extra = 0;  // extra line spacing in points
    uint8_t charset = 0;
    uint8_t pitchAndFamily = 0;
    uint8_t reserved = 0;
    uint8_t style = 0;  // used by the functions that take a GDItextSpecStruct
};
static_assert(sizeof(qfnt) == 8, "qfnt is eight bytes");

// A qfnt whose style byte holds the style to measure with.
using GDItextSpecStruct = qfnt;

enum eGDIfontPart : int {
    eGDIfontAscent = 0,
    eGDIfontDescent = 1,
    eGDIfontExternalLeading = 2,
    eGDIfontHeight = 3,      // ascent + descent
    eGDIfontLineHeight = 4,  // ascent + descent + external leading
    eGDIfontWidestChar = 5,
};

// Accepted by the theme overloads and ignored in this build.
enum eThemeTextMode : int { eThemeTextNone = 0 };

// The standard fonts, made by GDI_init.
extern qfnt GDIsystemFont, GDIfixedFont, GDIdialogFont, GDIsmallFont, GDItinyFont;
// The system fonts and metrics, set by GDIreadSystemFonts.
extern qfnt GDImenuFont, GDIstatusFont;
extern uint8_t GDImenuFontStyle, GDIstatusFontStyle;
extern int32_t GDIscrollBarWidth, GDImenuBarHeight;

// ---- fonts ----

os::Handle GDIcreateFont(const qfnt* font, uint8_t style);
os::Handle GDIcreateFont(const qfnt* font, uint8_t style, eThemeTextMode mode);
os::Handle GDIcreateDcFont(const qfnt* font, uint8_t style, os::Dc* dc);
os::Handle GDIcreateDcFont(const qfnt* font, uint8_t style, os::Dc* dc, eThemeTextMode mode);
// The font with its baseline turned counter-clockwise by angle tenths of a degree.
os::Handle GDIcreateTurnedFont(const qfnt* font, uint8_t style, os::Dc* dc, int32_t angle);
// Sets the number from the name, and the character set and pitch from the
// installed font of that name (character set 0 when there is none).
void GDIsetFontName(qfnt* font, const char* name, uint16_t length);
// Copies at most capacity bytes of the face name (no terminator); answers the length.
uint16_t GDIgetFontName(const qfnt* font, char* buffer, uint16_t capacity);
// Step the size to the next one that looks different; true when it changed
// to a usable value.
bool GDIfontIncSize(qfnt* font);
bool GDIfontDecSize(qfnt* font);
bool GDIfontIsTrueType(const qfnt* font, uint8_t unused);
bool GDIfontIsTrueType(os::Dc* dc, uint8_t unused);
bool GDIfontIsReal(const qfnt* font);
bool GDIfontIsReal(os::Dc* dc);
// Heights in pixels, extra leading included.
int32_t GDIfontHeight(const qfnt* font);
int32_t GDIfontHeightTS(const qfnt* font);
int32_t GDIfontHeightDC(os::Dc* dc, uint16_t extraPoints);
int32_t GDIfontPart(const qfnt* font, uint8_t style, eGDIfontPart part);
int32_t GDIfontPartDC(os::Dc* dc, eGDIfontPart part);
void GDIreadSystemFonts();

// ---- text ----

int32_t GDItextWidth(const char* text, uint16_t length, const GDItextSpecStruct* spec);
int32_t GDItextWidthTS(const char* text, uint16_t length, const GDItextSpecStruct* spec);
int32_t GDItextWidthDC(os::Dc* dc, const char* text, uint16_t length);
int32_t GDIcharWidth(char ch, const GDItextSpecStruct* spec);
int32_t GDIcharWidthDC(os::Dc* dc, char ch);
// Draws with a transparent background at the current position and moves the
// position to the text's end; in option-click mode hands the text to the hook.
void GDIdrawText(os::Dc* dc, const char* text, uint16_t length);
