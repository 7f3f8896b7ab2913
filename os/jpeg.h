// os/jpeg: JPEG coding of 24-bit blue, green, red rows, through libjpeg.
// Errors are numbers (those of os/png.h); malformed data never ends the
// process or writes past a buffer, and a picture announcing more than
// kPngMaxPixels pixels is refused before anything is allocated for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace os {

// Encodes rows (a negative stride: the bottom row comes first in memory and
// the buffer points at it) at a quality of 1 to 100; out is replaced by the
// JPEG bytes.
int jpegEncode(uint32_t width, uint32_t height, const uint8_t* rows, int32_t strideBytes, int quality,
               std::vector<uint8_t>& out);
// Decodes into top-down rows of width x 3 bytes.
int jpegDecode(const uint8_t* data, size_t len, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rows);

}  // namespace os
