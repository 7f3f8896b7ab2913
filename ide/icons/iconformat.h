// The icon data file's layout, shared by the icon data file object, the library icon table and the
// icon file methods: cell geometry, the stored (cropped) page sizes, hot spots and the coding of
// page pictures.
//
// An icon page is a 960x80 picture: 16x16 cells in the top band (position p at 16(p-1), 0),
// 32x32 cells to their right (320 + 32(p-1), 0) and 48x48 cells in the bottom band (48(p-1), 32).
// It is stored cut down to the rows the page has (ICFstoredSize); readers map a full-layout cell
// into the stored picture (ICFstoredOrigin). A cell page is 96x128 with 16 cells; a picture page
// is one picture of its own size.
//
// Page pictures come from files: a picture that does not decode, or whose size is not the one its
// page's flags give, is refused (ICFreadPagePicture answers null), so no reader ever maps a cell
// outside the picture it holds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/memory.h"
#include "os/surface.h"
#include "platform/gdi.h"
#include "platform/gdipixmap.h"

// Page flags.
enum : uint32_t {
    ICFpageOldIcons = 0x001,
    ICFpageRow16 = 0x002,
    ICFpageRow32 = 0x004,
    ICFpageRow48 = 0x008,
    ICFpageSystemColours = 0x010,
    ICFpageGreen = 0x020,
    ICFpagePicture = 0x040,
    ICFpageCells = 0x080,
    ICFpage24Bit = 0x100,
    ICFpageAlpha = 0x200,
    ICFpageNewAlpha = 0x400,
    ICFpageRows = ICFpageRow16 | ICFpageRow32 | ICFpageRow48,
};

inline constexpr int ICFpositions = 20;
inline constexpr int32_t ICFpageWidth = 960;
inline constexpr int32_t ICFpageHeight = 80;
inline constexpr int32_t ICFcellPageWidth = 96;
inline constexpr int32_t ICFcellPageHeight = 128;
inline constexpr int ICFcellCount = 16;
// The size class of a cell page's cells (after the three icon sizes and the picture).
inline constexpr int ICFsizeClassCells = 5;
inline constexpr uint32_t ICFidMask = 0x0FFFFFFF;
inline constexpr int ICFhotspotBytes = 16;
// The transparent green of pages flagged 0x020 (red in the low byte).
inline constexpr uint32_t ICFgreen = 0x00CC00;

// The cell of a position (0 to 19) in a size class (1 to 3) in the full 960x80 layout, inclusive;
// any other size class gives an empty rectangle at 0.
qrect ICFcellRect(int positionIndex, int sizeClass);
// Cell k (0 to 15) of a cell page, inclusive.
qrect ICFcellPageRect(int cell);
// The cell of a position in any size class: cell page cells for size class 5 (the position is the
// cell), else as ICFcellRect.
qrect ICFcellRectAny(int positionIndex, int sizeClass);
// inner moved so that it is centred in outer (integer halves).
qrect ICFcentreRect(const qrect& inner, const qrect& outer);
// The size a page of these flags is stored at (0 x 0 for a page with no picture area; a picture
// page gives 0 x 0 too: its size is its own), and where the stored part starts in the full layout.
void ICFstoredSize(uint32_t flags, int32_t& width, int32_t& height);
void ICFstoredOrigin(uint32_t flags, int32_t& x, int32_t& y);
// A cell of the full layout mapped into the stored picture.
qrect ICFstoredCell(uint32_t flags, const qrect& full);

// Copies a rectangle (inclusive) of one picture into another at (x, y); pixels outside either are
// left out.
void ICFcopyRect(const os::Surface& from, const qrect& source, os::Surface& to, int32_t x, int32_t y);
// A picture value of a picture: 32 bits with alpha, or 24 bits (false when it cannot be coded).
bool ICFencodePicture(const os::Surface& picture, bool alpha, handle& out);

// Hot spots: four points, each a 32-bit big-endian word with x in the low and y in the high 16
// bits. Any length other than 16 reads as none.
struct ICFpoint {
    int32_t x = 0, y = 0;
};
using ICFhotspots = std::array<ICFpoint, 4>;
std::optional<ICFhotspots> ICFreadHotspots(const uint8_t* bytes, int32_t length);
std::string ICFwriteHotspots(const ICFhotspots& points);

// The green correction of 24-bit page pictures: in a 24-bit pixmap a pixel (blue 0, green 207,
// red 0) gets green 204; in a 32-bit one a pixel whose bytes 1 and 3 are 0 and byte 2 is 206 gets
// 204 in byte 2. True when a pixel changed.
bool ICFnormaliseGreenInPlace(HPIXMAP pixmap);

// A page picture coded as stored: 8 bits in the system palette (plain pages), 32 bits with alpha
// (alpha pictures of alpha pages), or 24 bits after the green correction (24-bit pages, or when
// the 8-bit form fails). False when it cannot be coded.
bool ICFencodePagePicture(const os::Surface& picture, uint32_t flags, bool alpha, handle& out);
// Any picture value as a surface; null when it is none.
std::shared_ptr<os::Surface> ICFdecodePicture(const uint8_t* bytes, int32_t length);
// A stored page picture for a page of these flags: null when it does not decode, or when its size
// is not the page's (a picture page takes any size up to ICFmaxPicturePixels).
std::shared_ptr<os::Surface> ICFreadPagePicture(const uint8_t* bytes, int32_t length, uint32_t flags);
inline constexpr int64_t ICFmaxPicturePixels = 16 * 1024 * 1024;
