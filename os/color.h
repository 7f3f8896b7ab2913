// os/color: colour values and pixels. A Color is 0x00BBGGRR (red in the low
// byte); its top byte carries flags the caller may set (bit 25 asks for the
// nearest palette colour) and is ignored here, since every surface is true
// colour. A pixel in a surface is 0xAARRGGBB in native order (blue first in
// memory). Monochrome surfaces hold only black and white pixels.
#pragma once
#include <cstdint>

namespace os {

using Color = uint32_t;
using Pixel = uint32_t;

constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return Color(r) | Color(g) << 8 | Color(b) << 16; }
constexpr uint8_t redOf(Color c) { return uint8_t(c); }
constexpr uint8_t greenOf(Color c) { return uint8_t(c >> 8); }
constexpr uint8_t blueOf(Color c) { return uint8_t(c >> 16); }

constexpr Color kPaletteRelative = 0x02000000;  // caller's flag, no effect on true colour
constexpr Color kInvalidColor = 0xFFFFFFFF;     // what a failed colour query answers

constexpr Pixel kOpaque = 0xFF000000;
constexpr Pixel kBlackPixel = 0xFF000000;
constexpr Pixel kWhitePixel = 0xFFFFFFFF;

// Opaque pixel of a colour (flags dropped).
constexpr Pixel toPixel(Color c) { return kOpaque | Pixel(redOf(c)) << 16 | Pixel(greenOf(c)) << 8 | blueOf(c); }
// Colour of a pixel (alpha dropped).
constexpr Color toColor(Pixel p) { return rgb(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)); }

// The pixel a colour becomes on a monochrome surface: the nearer of black and white.
constexpr Pixel toMono(Color c)
{
    return unsigned(redOf(c)) + greenOf(c) + blueOf(c) >= 383 ? kWhitePixel : kBlackPixel;
}

}  // namespace os
