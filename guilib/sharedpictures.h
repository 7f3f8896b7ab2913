// guilib/sharedpictures: the shared picture, the byte block in which pictures cross from the main
// program to the web client, read into pixmaps, measured, drawn, and written from bitmaps and
// pixmaps.
//
// A shared picture is at least 16 bytes: byte 1 is its kind, the other header bytes are written 0
// and not read; the kind's contents start at 16. Kinds: 0 a one-bit picture, 2 a device bitmap,
// 3 a metafile, 4 a packed device-independent bitmap, 5 a portable pixmap (big-endian record,
// colour table, rows bottom first, optionally run-length packed), 8 an enhanced metafile, 10 a
// PNG stream after the portable pixmap's record. Pictures come from a server: every size a block
// states is checked against the block before anything is read, and a block that does not hold
// what it states is refused.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "guilib/pixmaps.h"
#include "guilib/regions.h"
#include "os/dc.h"
#include "os/objects.h"

namespace klpw {

enum eGDIpictureKind : std::uint8_t {
    eGDIpictOneBit = 0,
    eGDIpictDeviceBitmap = 2,
    eGDIpictMetafile = 3,
    eGDIpictPackedBitmap = 4,
    eGDIpictPortable = 5,
    eGDIpictEnhMetafile = 8,
    eGDIpictPng = 10,
};

inline constexpr std::int32_t GDIpictHeaderSize = 16, GDIportableRecordSize = 40;
inline constexpr std::int32_t GDIpngStart = GDIpictHeaderSize + GDIportableRecordSize;
inline constexpr std::uint8_t GDIportableSignature = 0xCC;

// A pixmap of a kind 0, 5 or 10 picture; null for other kinds, 15 bytes or fewer, or a refused
// block.
HPIXMAP GDIHPIXMAPfromSharedPicture(const std::uint8_t* bytes, std::int32_t length);
// The portable pixmap whose record starts at record (length bytes from there); null when refused.
HPIXMAP GDIportableToPixmap(const std::uint8_t* record, std::int32_t length);
// With width, height and bits given: only those (8 for a palette image, 32 with alpha, else 24),
// and null. Otherwise a 24- or 32-bit upright pixmap, or null.
HPIXMAP GDIpngToPixmap(const std::uint8_t* data, std::int32_t length, std::int32_t* width, std::int32_t* height,
                       std::int32_t* bits);
// Appends the PNG of the pixmap (8 bits: its palette; 24; 32 with alpha) to out; false (out as it
// was) on failure.
bool GDIpixmapToPng(HPIXMAP pixmap, handle& out);

// The picture's bounds from (0, 0), inclusive; empty for no picture.
void GDIpictGetBounds(const handle& picture, qrect* bounds);
// True for a kind 10 picture whose PNG has an alpha channel.
bool GDIisAlphaImage(const std::uint8_t* bytes, std::int32_t length);
// Draws a picture into the destination: stretched to it, or (natural) at its own size aligned by
// alignment (0 left and top, 1 right and bottom, 2 centred). No palette is selected here.
void GDIdrawPicture(os::Dc* dc, const std::uint8_t* bytes, std::int32_t length, std::int16_t alignment,
                    const qrect* destination, bool natural, bool palette);

// The pixmap written as kind 5 (packed when packing makes it smaller) or kind 10 into out.
bool GDIpixmapToPortableShared(HPIXMAP pixmap, handle& out);
bool GDIpixmapToPngShared(HPIXMAP pixmap, handle& out);
// Kinds 3, 4 and 8 become kind 10 (png) or 5; kind 5 with png becomes 10, kind 10 without it 5.
// Every other case answers false and leaves the block.
bool GDIconvToSharedPict(handle& picture, std::uint8_t unused, bool png);
// Format 0 kind 5, else kind 10 (with alpha when the bitmap has it and the format is 1).
bool GDIbitmapToColorShared(os::Handle bitmap, handle& out, std::int32_t format);
// The same from a pixmap, which is left in place.
bool GDIbitmapToColorShared(HPIXMAP pixmap, handle& out, std::int32_t format);
// The same into the block of a handle's information (the host library's handles are blocks of the
// same allocator as handle's); a null info gets a new one. False leaves the block as it was.
bool GDIpixmapToColorShared(HPIXMAP pixmap, qHandleInfo*& info, std::int32_t format);

}  // namespace klpw
