// os/png: PNG coding of 8-bit-per-sample pixel rows, through libpng. Rows are
// blue, green, red (and alpha) bytes; a negative stride means the bottom row
// comes first in memory and the buffer points at it. Decoding widens every
// PNG (palette, grey, 1 to 16 bits per sample) to these rows. Errors are
// numbers; malformed data never ends the process or writes past a buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace os {

enum PngError : int { PngOk = 0, PngNotPng = 1, PngBadData = 2, PngNoMemory = 3, PngFileError = 4, PngBadArgs = 5 };

// Row formats, named by their bits per pixel.
enum PngFormat : int {
  PngPalette8 = 8,  // encode only: one byte per pixel indexing a 256-colour table
  PngBgr24 = 24,
  PngBgra32 = 32,   // straight (not premultiplied) alpha
};

struct PngInfo {
  uint32_t width = 0, height = 0;
  uint8_t bitDepth = 0, colorType = 0;  // as the file says
  bool palette = false;                 // colour type 3
  bool alphaChannel = false;            // colour type 4 or 6
  bool transparency = false;            // a tRNS chunk before the image data
};

// Reads the header only.
int pngInfo(const uint8_t *data, size_t len, PngInfo &out);
// Decodes into width x height rows of fmt (PngBgr24 or PngBgra32); a PNG
// without alpha decodes opaque, a PNG with alpha into PngBgr24 is laid on black.
int pngDecode(const uint8_t *data, size_t len, PngFormat fmt, uint8_t *rows, int32_t strideBytes);
// Encodes rows; for PngPalette8, palette holds 256 entries of blue, green,
// red and one unused byte. out is replaced by the PNG bytes.
int pngEncode(uint32_t width, uint32_t height, PngFormat fmt, const uint8_t *rows, int32_t strideBytes,
              const uint8_t *palette, std::vector<uint8_t> &out);

}  // namespace os
