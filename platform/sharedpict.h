// platform/sharedpict: shared pictures, the one byte layout of every picture
// value (picture fields and columns, pictures in libraries, the clipboard's
// picture formats), their bounds, their conversions to and from bitmaps and
// pixmaps, and the PNG coding of the PNG kind.
//
// A shared picture is a block of at least 16 bytes: byte 1 is the kind, bytes
// 0 and 2..15 are written 0 and ignored when read, and the kind's payload
// starts at offset 16. Kinds: 0 monochrome bit image, 2 device-dependent
// bitmap, 3 metafile, 4 device-independent bitmap, 5 colour pixmap, 8
// enhanced metafile, 10 PNG. A shorter block, or another kind, is no picture.
//
// Pictures come from files, the clipboard and the web: every size a payload
// states is checked against the block before anything is read, and a picture
// that does not hold what it states is refused, never read past its end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/gdipixmap.h"

enum GDIpictureKind : uint8_t {
    GDIpictMono = 0,
    GDIpictDeviceBitmap = 2,
    GDIpictMetafile = 3,
    GDIpictDib = 4,
    GDIpictPixmap = 5,
    GDIpictEnhMetafile = 8,
    GDIpictPng = 10,
};

constexpr int32_t GDIpictHeaderSize = 16;
constexpr int32_t GDIpixmapHeaderSize = 40;  // the big-endian header of kinds 5 and 10
constexpr uint8_t GDIpixmapSignature = 0xCC;
// Where the PNG stream of kind 10 starts in the block.
constexpr int32_t GDIpngOffset = GDIpictHeaderSize + GDIpixmapHeaderSize;

// The picture's kind, or -1 for a block too short to be a picture.
int GDIpictKind(const uint8_t* bytes, int32_t length);

// The description in front of a metafile picture's bits (kinds 3 and 8), in
// either layout; false for a block too short to hold one.
struct GDImetafileDescription {
    int32_t mode = 0, xExt = 0, yExt = 0;
    const uint8_t* bits = nullptr;
    size_t bitsLength = 0;
};
bool GDIreadMetafileDescription(const uint8_t* bytes, int32_t length, GDImetafileDescription& out);
// Bounds as an inclusive rectangle; all zero when the picture has none.
void GDIpictGetBoundsBytes(const uint8_t* bytes, int32_t length, qrect* bounds);
void GDIpictGetBounds(const handle& picture, qrect* bounds);

// Converts the picture in place to kind 10 (png set) or kind 5; true on
// success. On failure the handle is left as it was.
bool GDIconvToSharedPict(handle& picture, uint8_t unused, uint8_t png);
// Stores a bitmap (or a pixmap) as kind 10 (png set) or kind 5.
bool GDIbitmapToColorShared(os::Handle bitmap, handle& picture, uint8_t png);
bool GDIpixmapToColorShared(HPIXMAP pixmap, handle& picture, uint8_t png);
// A pixmap of a kind 5, 10 or 0 picture (kind 0 gives 1 bit); null otherwise.
HPIXMAP GDIHPIXMAPfromSharedPicture(const uint8_t* bytes, int32_t length);
// True for a kind 10 picture whose PNG has an alpha channel.
bool GDIisAlphaImage(const uint8_t* bytes, int32_t length);
// This platform keeps no mask colour for pictures: 0xFFFF, 0 and 255.
void GDIpictGetMaskSettings(uint16_t& first, uint16_t& second, uint8_t& third);
// Nothing to do on this platform; the handle is left as it was.
void GDIconvToRizurUvit(const uint8_t* bytes, int32_t length, handle& picture);
// The device-independent bitmap of a kind 4 picture (the payload starts with
// the 14-byte bitmap file header when fileHeader is set), as a pixmap block
// (40-byte header, colour table, rows); null when refused.
HPIXMAP GDIreadBMP(const handle& picture, uint8_t fileHeader);
HPIXMAP GDIreadBMPbytes(const uint8_t* bytes, int32_t length, uint8_t fileHeader);
// A palette of a bitmap block's colour table; 0 without colours.
os::Handle GDIpaletteFromDIB(HPIXMAP dib);

// PNG coding. Query mode (all three outputs given): width, height and depth
// (8 for a palette picture, 32 with alpha, else 24) and null. Decode mode
// (outputs null): a 24- or 32-bit pixmap block, or null.
HPIXMAP PNGreadDIB(const uint8_t* bytes, int32_t length, uint32_t* width, uint32_t* height, uint32_t* depth);
// Appends the PNG of a pixmap (8 bits: palette; 24: colour; 32: with alpha)
// to out after its length; false (out's length unchanged) on failure.
bool PNGwriteDIB(HPIXMAP dib, handle& out);

// While on (the external code layer switches it on for the length of one
// picture-format conversion), true-colour images stored as kind 10 first go
// through the "JPEG" picture component, so the stored picture is what the
// JPEG form keeps.
void GDIsetJpegConversion(bool on);
bool GDIjpegConversion();
// A 24-bit pixmap written and read again by the "JPEG" picture component;
// null on failure, and with the message of text 24968 when none is loaded.
HPIXMAP GDIjpegRoundTrip(HPIXMAP pixmap);

// The kind 5 picture of a pixmap of 1, 2, 4, 8 bits (4 bits are widened to 8,
// and true colour reduced to the standard palette first); false when refused.
bool GDIdibToPixmapPicture(HPIXMAP dib, handle& picture);
// The kind 10 picture of a pixmap; false when refused.
bool GDIdibToPngPicture(HPIXMAP dib, handle& picture);
// The pixmap of a kind 5 picture (2 bits are widened to 4); null when refused.
HPIXMAP GDIpixmapPictureToDib(const uint8_t* bytes, int32_t length);
