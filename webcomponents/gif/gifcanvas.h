// webcomponents/gif/gifcanvas: the canvas of the gif component, an 8-bit picture of 256 colours
// as the host draws it (a shared picture of kind 4: a device-independent bitmap, rows bottom up,
// padded to four bytes), onto which each frame's colours and rows are put.
#pragma once

#include <cstdint>
#include <vector>

#include "webcomponents/gif/gifread.h"

class GIFcanvas {
public:
    // A canvas of that size, its pixels and colours 0; none for a size of 0.
    void make(uint16_t width, uint16_t height);
    bool empty() const { return block_.empty(); }
    // Colour entries from the start of the table: count entries of blue, green, red, 0.
    void setColours(const std::vector<uint8_t>& entries, uint16_t count);
    // One entry as a colour value (red in the low byte).
    void setColour(uint8_t index, uint32_t rgb);
    uint32_t colour(uint8_t index) const;
    // The image's rows into the top left, cut at the canvas's edges.
    void putRows(const GIFimage& image);
    uint8_t pixel(uint16_t x, uint16_t y) const;
    const std::vector<uint8_t>& bytes() const { return block_; }
    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }

private:
    size_t rowOffset(uint16_t y) const;
    std::vector<uint8_t> block_;
    uint16_t width_ = 0, height_ = 0;
    uint32_t stride_ = 0;
};
