// os/jpeg: libjpeg reports errors by a long jump out of its own frames. Each
// coder arms it in one function that holds no object with a destructor
// between the jump and its target, and every buffer the library writes to is
// sized before the jump is armed.
#include "os/jpeg.h"

// jpeglib.h needs FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "os/png.h"

namespace os {

namespace {

struct ErrorTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

void noMessage(j_common_ptr) {}

// The library's error manager, reporting through the trap's long jump and showing nothing.
jpeg_error_mgr* armed(ErrorTrap& trap)
{
    jpeg_error_mgr* e = jpeg_std_error(&trap.mgr);
    e->error_exit = errorExit;
    e->output_message = noMessage;
    return e;
}

}  // namespace

int jpegEncode(uint32_t width, uint32_t height, const uint8_t* rows, int32_t strideBytes, int quality,
               std::vector<uint8_t>& out)
{
    if (!rows || width == 0 || height == 0 || uint64_t(width) * height > kPngMaxPixels ||
        size_t(strideBytes < 0 ? -int64_t(strideBytes) : strideBytes) < size_t(width) * 3)
        return PngBadArgs;
    jpeg_compress_struct c{};
    ErrorTrap trap{};
    c.err = armed(trap);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buffer);
        return PngBadData;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    // With a negative stride the buffer starts with the bottom row: the top row is the last.
    const uint8_t* top = strideBytes < 0 ? rows + ptrdiff_t(height - 1) * -ptrdiff_t(strideBytes) : rows;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(top + ptrdiff_t(c.next_scanline) * strideBytes);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return PngOk;
}

int jpegDecode(const uint8_t* data, size_t len, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rows)
{
    width = height = 0;
    // The start-of-image marker is followed by the next marker at once, as the picture
    // detection expects: bytes in between make no JPEG.
    if (!data || len < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF || len > 0xFFFFFFFFu)
        return PngNotPng;
    jpeg_decompress_struct d{};
    ErrorTrap trap{};
    d.err = armed(trap);
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&d);
        return PngBadData;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, data, static_cast<unsigned long>(len));
    jpeg_read_header(&d, TRUE);
    if (uint64_t(d.image_width) * d.image_height > kPngMaxPixels) {
        jpeg_destroy_decompress(&d);
        return PngTooLarge;
    }
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    if (d.output_components != 3) {
        jpeg_destroy_decompress(&d);
        return PngBadData;
    }
    // Sized before any row is read: the long jump cannot leave it half made.
    rows.assign(size_t(d.output_width) * 3 * d.output_height, 0);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = rows.data() + size_t(d.output_scanline) * d.output_width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    width = d.output_width;
    height = d.output_height;
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return PngOk;
}

}  // namespace os
