// os/clipimage: the picture forms other programs on the desktop exchange
// through the clipboard, to and from the device-independent bitmap the
// clipboard's own picture format holds (an info header, its colour table,
// then the rows, bottom row first). A BMP file is that bitmap behind a 14-byte
// file header; PNG is coded through os/png. Malformed input gives false and
// nothing is read past its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace os {

// The 14-byte file header in front of the bitmap; false when the bitmap's header is malformed.
bool dibToBmpFile(const uint8_t* dib, size_t n, std::vector<uint8_t>& out);
// The bitmap inside a BMP file (its file header dropped).
bool bmpFileToDib(const uint8_t* bmp, size_t n, std::vector<uint8_t>& out);
// Uncompressed bitmaps of 1, 4, 8, 24 and 32 bits per pixel become an opaque PNG.
bool dibToPng(const uint8_t* dib, size_t n, std::vector<uint8_t>& out);
// A PNG becomes a 32-bit bitmap (alpha kept in the fourth byte).
bool pngToDib(const uint8_t* png, size_t n, std::vector<uint8_t>& out);

}  // namespace os
