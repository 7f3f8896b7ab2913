// os/png: PNG coding through libpng's simplified interface, which reports
// errors as return values (no long jumps across our frames).
#include "os/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace os {

namespace {
constexpr uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The bytes are widened before shifting, because a first byte of 0x80 or more would overflow a
// signed int. 00 00 00 0D gives 13.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

png_uint_32 formatOf(PngFormat fmt)
{
    switch (fmt) {
    case PngBgr24: return PNG_FORMAT_BGR;
    case PngBgra32: return PNG_FORMAT_BGRA;
    case PngPalette8: return PNG_FORMAT_BGR_COLORMAP;
    }
    return PNG_FORMAT_BGR;
}
// Bytes per pixel in the caller's rows, used for the smallest valid stride; palette pixels are one
// index byte.
size_t bytesPerPixel(PngFormat fmt) { return fmt == PngBgra32 ? 4 : fmt == PngBgr24 ? 3 : 1; }
}  // namespace

// Reads the header fields by their fixed offsets without decoding any pixels. Checksums are not
// looked at here, so PngOk says only that the header is plausible.
int pngInfo(const uint8_t* data, size_t len, PngInfo& out)
{
    out = PngInfo{};
    // 33 bytes are the signature (8) and the whole IHDR chunk: length 4, type 4, data 13 and
    // checksum 4. All fixed offsets read below lie inside them.
    if (!data || len < 33 || std::memcmp(data, kSig, 8) != 0)
        return PngNotPng;
    if (be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return PngBadData;
    out.width = be32(data + 16);
    out.height = be32(data + 20);
    out.bitDepth = data[24];
    out.colorType = data[25];
    // The upper limit is the largest size PNG allows. On this error out already holds the values
    // that were read.
    if (out.width == 0 || out.height == 0 || out.width > 0x7FFFFFFF || out.height > 0x7FFFFFFF)
        return PngBadData;
    // Colour type 3 is palette; 4 and 6 are grey and RGB with an alpha channel.
    out.palette = out.colorType == 3;
    out.alphaChannel = out.colorType == 4 || out.colorType == 6;
    // Walk the chunks up to the image data looking for transparency.
    size_t pos = 33;
    while (pos + 8 <= len) {
        uint32_t n = be32(data + pos);
        const uint8_t* type = data + pos + 4;
        // A tRNS chunk has to come before the image data, so the walk can stop there.
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "tRNS", 4) == 0)
            out.transparency = true;
        // The checks subtract from what is left instead of adding to pos, so a huge length cannot
        // wrap around. A chunk that runs past the end stops the walk without an error.
        if (n > len - pos - 8 || len - pos - 8 - n < 4)
            break;
        // 12 is the length, type and checksum around the data: a chunk at 33 with 4 data bytes
        // puts the next one at 49.
        pos += size_t(n) + 12;
    }
    return PngOk;
}

namespace {
// A read position over the caller's block, which it does not own; pos stays at or below len, so
// len - pos cannot wrap.
struct Reader {
    const uint8_t* data;
    size_t len, pos;
};

void readBytes(png_structp png, png_bytep out, png_size_t n)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error does not return, so the copy runs only when all n bytes are there.
    if (n > r->len - r->pos)
        png_error(png, "truncated");  // never read past the block
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

void quietWarning(png_structp, png_const_charp) {}
// Errors of outside data are reported by the return value, not printed.
[[noreturn]] void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Where the caller wants row y: a negative stride means the buffer starts
// with the bottom row.
struct RowTarget {
    uint8_t* rows;
    int64_t stride;
    uint32_t height;
    png_bytep row(uint32_t y) const
    {
        // rows is the lowest address in either direction. With a height of 3 and a stride of -12,
        // row 0 is at offset 24 and row 2 at 0. The 64-bit product keeps large pictures from
        // overflowing.
        int64_t r = stride < 0 ? int64_t(height - 1 - y) * -stride : int64_t(y) * stride;
        return rows + r;
    }
};

// Decodes with libpng's full interface. Its errors long-jump back here, so
// this frame and the ones it jumps over hold nothing with a destructor. Rows
// are read one at a time into the caller's buffer (every pass of an
// interlaced picture adds its pixels to them), so no row table is needed.
int decodeRows(Reader* rd, bool alpha, const RowTarget& out, uint32_t width, uint32_t height)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png)
        return PngNoMemory;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngNoMemory;
    }
    // Errors raised below come back here. png and info are not changed after setjmp, so their
    // values are still valid for the release.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngBadData;
    }
    png_set_read_fn(png, rd, readBytes);
    png_read_info(png, info);
    // The caller's stride was checked against the size pngInfo read, so libpng must agree with it
    // before any row is written.
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height)
        png_error(png, "size changed");
    int type = png_get_color_type(png, info);
    // These settings bring every colour type to 8-bit BGR or BGRA. They must be made before
    // png_read_update_info, which fixes the row layout.
    png_set_strip_16(png);
    png_set_packing(png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (alpha) {
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // no-op when the image has alpha
    } else {
        // Alpha is dropped, not blended with a background, so transparent pixels show their stored
        // colour.
        png_set_strip_alpha(png);
    }
    png_set_bgr(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // png_read_row writes this many bytes without knowing the caller's stride, so a different
    // layout has to stop here.
    if (png_get_rowbytes(png, info) != png_size_t(width) * (alpha ? 4 : 3))
        png_error(png, "unexpected layout");
    for (int pass = 0; pass < passes; pass++)
        for (uint32_t y = 0; y < height; y++)
            png_read_row(png, out.row(y), nullptr);
    // Reads on to the end of the file; an error here still gives PngBadData although the rows are
    // already filled. After any failed decode the buffer may be partly written.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return PngOk;
}
}  // namespace

int pngDecode(const uint8_t* data, size_t len, PngFormat fmt, uint8_t* rows, int32_t strideBytes)
{
    PngInfo info;
    // Any result other than zero is passed on, which relies on PngOk being 0.
    if (int e = pngInfo(data, len, info))
        return e;
    if (!rows || (fmt != PngBgr24 && fmt != PngBgra32))
        return PngBadArgs;
    int64_t minStride = int64_t(info.width) * int64_t(bytesPerPixel(fmt));
    // Widened before negating, because the smallest 32-bit value has no positive counterpart.
    int64_t absStride = strideBytes < 0 ? -int64_t(strideBytes) : int64_t(strideBytes);
    if (absStride < minStride)
        return PngBadArgs;
    // The product is taken in 64 bits; in 32 bits 65536 x 65536 would wrap to 0 and pass.
    if (uint64_t(info.width) * info.height > kPngMaxPixels)
        return PngTooLarge;
    Reader rd{data, len, 0};
    return decodeRows(&rd, fmt == PngBgra32, RowTarget{rows, strideBytes, info.height}, info.width, info.height);
}

int pngEncode(uint32_t width, uint32_t height, PngFormat fmt, const uint8_t* rows, int32_t strideBytes,
              const uint8_t* palette, std::vector<uint8_t>& out)
{
    out.clear();
    if (!rows || width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return PngBadArgs;
    if (fmt != PngBgr24 && fmt != PngBgra32 && fmt != PngPalette8)
        return PngBadArgs;
    if (fmt == PngPalette8 && !palette)
        return PngBadArgs;
    int64_t minStride = int64_t(width) * int64_t(bytesPerPixel(fmt));
    if ((strideBytes < 0 ? -int64_t(strideBytes) : int64_t(strideBytes)) < minStride)
        return PngBadArgs;
    uint8_t map[256 * 3];
    if (fmt == PngPalette8)
        for (int i = 0; i < 256; i++)
            std::memcpy(map + i * 3, palette + i * 4, 3);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = width;
    img.height = height;
    img.format = formatOf(fmt);
    img.colormap_entries = fmt == PngPalette8 ? 256 : 0;
    const void* cmap = fmt == PngPalette8 ? map : nullptr;
    png_alloc_size_t size = 0;
    // The first call only measures the encoded size, so the buffer can be allocated before the
    // second call writes.
    if (!png_image_write_get_memory_size(img, size, 0, rows, strideBytes, cmap)) {
        png_image_free(&img);
        return PngBadData;
    }
    out.resize(size);
    // size goes in as the room available and comes back as the bytes written, to which out is then
    // cut.
    int ok = png_image_write_to_memory(&img, out.data(), &size, 0, rows, strideBytes, cmap);
    png_image_free(&img);
    if (!ok) {
        // A failed encode leaves out empty, not half filled.
        out.clear();
        return PngBadData;
    }
    out.resize(size);
    return PngOk;
}

}  // namespace os
