// os/surface: a rectangle of 32-bit pixels (0xAARRGGBB, see os/color.h) that
// device contexts draw into: a window's backing store, a memory bitmap or a
// printed page. Depth 1 marks a monochrome surface, whose pixels stay black
// or white (drawing maps every colour to one of the two); depth 32 a colour
// surface. The alpha byte is kept by plain copies and per-pixel blending and
// set opaque by every other drawing operation; hasAlpha tells whether it is
// meaningful (a picture with transparency) or not. Rows are contiguous and
// stride() pixels apart. A surface never changes its size.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/color.h"
#include "os/region.h"

namespace os {

class Surface {
public:
    // A surface of w x h pixels (0 is allowed), filled with fill.
    Surface(int32_t w, int32_t h, int depth = 32, Pixel fill = kBlackPixel);
    Surface(const Surface&) = default;
    Surface& operator=(const Surface&) = default;

    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    int32_t stride() const { return w_; }
    int depth() const { return depth_; }
    bool mono() const { return depth_ == 1; }
    bool hasAlpha() const { return alpha_; }
    void setHasAlpha(bool on) { alpha_ = on; }
    Rect bounds() const { return Rect{0, 0, w_, h_}; }

    Pixel* row(int32_t y) { return px_.data() + size_t(y) * size_t(w_); }
    const Pixel* row(int32_t y) const { return px_.data() + size_t(y) * size_t(w_); }
    Pixel* data() { return px_.data(); }
    const Pixel* data() const { return px_.data(); }
    // Pixel access; outside the surface get answers 0 and set does nothing.
    Pixel get(int32_t x, int32_t y) const;
    void set(int32_t x, int32_t y, Pixel p);
    void fill(Pixel p);
    void fill(const Rect& r, Pixel p);

    // PNG coding of the whole surface (alpha written only when hasAlpha).
    // Return 0 on success, else an os::PngError number.
    int savePng(const std::string& path) const;
    int encodePng(std::vector<uint8_t>& out) const;
    // A colour surface from PNG bytes or a file; null when they are no PNG, the
    // picture has more than kPngMaxPixels pixels, or memory is short.
    static std::shared_ptr<Surface> decodePng(const uint8_t* data, size_t len);
    static std::shared_ptr<Surface> loadPng(const std::string& path);

private:
    int32_t w_, h_;
    int depth_;
    bool alpha_ = false;
    std::vector<Pixel> px_;
};

using SurfaceRef = std::shared_ptr<Surface>;

}  // namespace os
