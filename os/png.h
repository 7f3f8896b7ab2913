// os/png: PNG coding of 8-bit-per-sample pixel rows, through libpng. Rows are
// blue, green, red (and alpha) bytes; a negative stride means the bottom row
// comes first in memory and the buffer points at it. Decoding widens every
// PNG (palette, grey, 1 to 16 bits per sample) to these rows. Errors are
// numbers; malformed data never ends the process or writes past a buffer.
// A picture whose header announces more than kPngMaxPixels pixels is refused
// before anything is allocated for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace os {

enum PngError : int {
    PngOk = 0,
    PngNotPng = 1,
    PngBadData = 2,
    PngNoMemory = 3,
    PngFileError = 4,
    PngBadArgs = 5,
    PngTooLarge = 6,  // more pixels than kPngMaxPixels
};

// The largest picture decoded: 2^26 pixels (8192 x 8192, 256 MiB as 32-bit pixels).
constexpr uint64_t kPngMaxPixels = uint64_t(1) << 26;

// Row formats, named by their bits per pixel.
enum PngFormat : int {
    PngPalette8 = 8,  // encode only: one byte per pixel indexing a 256-colour table
    PngBgr24 = 24,
    PngBgra32 = 32,  // straight (not premultiplied) alpha
};

struct PngInfo {
    uint32_t width = 0, height = 0;
    uint8_t bitDepth = 0, colorType = 0;  // as the file says
    bool palette = false;                 // colour type 3
    bool alphaChannel = false;            // colour type 4 or 6
    bool transparency = false;            // a tRNS chunk before the image data
};

// Reads the header only (a picture too large to decode still answers its size).
int pngInfo(const uint8_t* data, size_t len, PngInfo& out);
// Decodes into width x height rows of fmt (PngBgr24 or PngBgra32); a PNG
// without alpha decodes opaque, a PNG with alpha into PngBgr24 is laid on black.
int pngDecode(const uint8_t* data, size_t len, PngFormat fmt, uint8_t* rows, int32_t strideBytes);
// Encodes rows; for PngPalette8, palette holds 256 entries of blue, green,
// red and one unused byte. out is replaced by the PNG bytes.
int pngEncode(uint32_t width, uint32_t height, PngFormat fmt, const uint8_t* rows, int32_t strideBytes,
              const uint8_t* palette, std::vector<uint8_t>& out);

}  // namespace os
