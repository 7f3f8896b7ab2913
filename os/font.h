// os/font: fonts for drawing text, through FreeType. A font is asked for by
// face name, height, weight, slant, underline, strike-out, character set and
// pitch and family. The names callers commonly use resolve through one fixed
// table to one of the bundled metric-compatible outline faces (a sans, a
// serif and a mono face, each regular, bold, italic and bold italic), so text
// in them measures the same on every machine; another name draws with the
// installed outline face of that family, as fontconfig finds it, and a name
// that is neither picks a bundled face by the pitch and family byte. Face
// names compare without regard to case.
//
// Heights are in logical units of the context the font is used in: below 0
// the character (em) height, above 0 the cell height (ascent + descent),
// 0 a default of 16 pixels. Texts are Unicode code points; textFrom1252
// turns single-byte text of the Western code page into them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/objects.h"

namespace os {

enum FontWeight : int { WeightNormal = 400, WeightBold = 700 };

// Pitch (low 2 bits) and family (high nibble) as callers pass them.
constexpr uint8_t PitchDefault = 0, PitchFixed = 1, PitchVariable = 2;
constexpr uint8_t FamilyDontCare = 0x00, FamilyRoman = 0x10, FamilySwiss = 0x20, FamilyModern = 0x30,
                  FamilyScript = 0x40, FamilyDecorative = 0x50;

struct FontSpec {
    int32_t height = 0;
    int32_t width = 0;              // average character width; 0 keeps the face's proportions
    int32_t escapement = 0;         // angle of the baseline, tenths of a degree counter-clockwise
    int32_t weight = WeightNormal;  // 0 counts as normal; 600 and above draw bold
    bool italic = false, underline = false, strikeOut = false;
    uint8_t charset = 0;
    uint8_t pitchAndFamily = 0;
    uint8_t quality = 0;
    std::string face;  // at most 31 bytes are used
};

// Metrics of a font as realised in a context, in logical units.
struct TextMetrics {
    int32_t height = 0, ascent = 0, descent = 0;
    int32_t internalLeading = 0, externalLeading = 0;
    int32_t aveCharWidth = 0, maxCharWidth = 0;
    int32_t weight = 0, overhang = 0;
    bool italic = false, underlined = false, struckOut = false;
    // Bit 0 set: variable pitch; bit 2 set: an outline font; family in the high nibble.
    uint8_t pitchAndFamily = 0;
    uint8_t charset = 0;
    char32_t firstChar = 0x20, lastChar = 0xFFFD, defaultChar = 0x20, breakChar = 0x20;
};

// A face name the font module knows, as font enumeration reports it.
struct FontFamily {
    std::string face;
    uint8_t pitchAndFamily = 0;  // pitch (1 fixed, 2 variable) and family
    uint8_t charset = 0;
    bool outline = true;
};

Handle createFont(const FontSpec& spec);
bool fontSpec(Handle font, FontSpec& out);
// The face names known here: the table's and the installed families, sorted, each once.
std::vector<FontFamily> fontFamilies();
// The file a font spec resolves to (for diagnostics and tests); empty when
// no face file could be found.
std::string fontFile(const FontSpec& spec);

// Single-byte text in the Western code page (1252) to code points.
std::u32string textFrom1252(std::string_view bytes);

}  // namespace os
