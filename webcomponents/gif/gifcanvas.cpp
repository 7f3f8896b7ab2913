// The gif canvas: see gifcanvas.h.
//
// Layout: 16 bytes of shared picture header (byte 1 the kind, 4), the 40-byte bitmap header
// (little-endian: size, width, height, planes, bits, compression, image size, resolutions, colours
// used, colours important), 256 colour entries of blue, green, red, 0, then the rows, the bottom
// row first.
#include "webcomponents/gif/gifcanvas.h"

#include <cstring>

namespace {

// Keeps the whole picture, headers, colour table and rows, in one byte block that can be handed
// over for drawing as it is. The make method lays out the block, and the others write or read at
// offsets worked out from the constants here. An empty block means no canvas, which the colour,
// row and pixel methods check before touching it.
constexpr size_t sharedHeader = 16, bitmapHeader = 40, colours = 256;
constexpr size_t tableAt = sharedHeader + bitmapHeader, pixelsAt = tableAt + colours * 4;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // Written byte by byte, lowest first, so the order does not depend on the processor.
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

void GIFcanvas::make(uint16_t width, uint16_t height)
{
    block_.clear();
    width_ = width;
    height_ = height;
    // Rounds up to a multiple of four: a width of 5 gives 8, and 8 stays 8.
    stride_ = (uint32_t(width) + 3) & ~3u;
    if (!width || !height)
        return;
    block_.assign(pixelsAt + size_t(stride_) * height, 0);
    block_[1] = 4;
    put32(block_, sharedHeader, bitmapHeader);
    put32(block_, sharedHeader + 4, width);
    put32(block_, sharedHeader + 8, height);
    block_[sharedHeader + 12] = 1;
    block_[sharedHeader + 14] = 8;
    put32(block_, sharedHeader + 20, stride_ * height);
    put32(block_, sharedHeader + 32, colours);
}

void GIFcanvas::setColours(const std::vector<uint8_t>& entries, uint16_t count)
{
    if (block_.empty())
        return;
    // Limited by the table and by the bytes really given: a count of 16 with 40 bytes copies 10
    // entries.
    size_t n = count < colours ? count : colours;
    if (entries.size() < n * 4)
        n = entries.size() / 4;
    std::memcpy(block_.data() + tableAt, entries.data(), n * 4);
}

void GIFcanvas::setColour(uint8_t index, uint32_t rgb)
{
    if (block_.empty())
        return;
    uint8_t* e = block_.data() + tableAt + size_t(index) * 4;
    // The table wants blue first, so pure red, 0x0000FF, is stored as 0, 0, 255, 0.
    e[0] = uint8_t(rgb >> 16);
    e[1] = uint8_t(rgb >> 8);
    e[2] = uint8_t(rgb);
    e[3] = 0;
}

uint32_t GIFcanvas::colour(uint8_t index) const
{
    if (block_.empty())
        return 0;
    const uint8_t* e = block_.data() + tableAt + size_t(index) * 4;
    return uint32_t(e[2]) | uint32_t(e[1]) << 8 | uint32_t(e[0]) << 16;
}

// With a height of 10, row 0 lies 9 strides into the pixels. y must be below the height.
size_t GIFcanvas::rowOffset(uint16_t y) const { return pixelsAt + size_t(height_ - 1 - y) * stride_; }

void GIFcanvas::putRows(const GIFimage& image)
{
    if (block_.empty())
        return;
    const uint16_t w = image.width < width_ ? image.width : width_;
    const uint16_t h = image.height < height_ ? image.height : height_;
    // Source rows are packed without padding, so they advance by the image's full width even when
    // fewer pixels are copied.
    for (uint16_t y = 0; y < h; ++y)
        std::memcpy(block_.data() + rowOffset(y), image.pixels.data() + size_t(y) * image.width, w);
}

uint8_t GIFcanvas::pixel(uint16_t x, uint16_t y) const
{
    return block_.empty() || x >= width_ || y >= height_ ? 0 : block_[rowOffset(y) + x];
}
