// Helpers for drawing tests: a memory context over a small white bitmap and
// a text picture of its pixels.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "os/bitmap.h"
#include "os/dc.h"

namespace drawtest {

constexpr os::Color kWhite = os::rgb(255, 255, 255);
constexpr os::Color kBlack = 0;
constexpr os::Color kRed = os::rgb(255, 0, 0);
constexpr os::Color kBlue = os::rgb(0, 0, 255);
constexpr os::Color kGrey = os::rgb(192, 192, 192);

// One character per pixel: '.' white, '#' black, 'r' red, 'b' blue, 'g' grey
// (192), '?' anything else.
inline char pixelChar(os::Pixel p)
{
    switch (p & 0xFFFFFF) {
    case 0xFFFFFF: return '.';
    case 0x000000: return '#';
    case 0xFF0000: return 'r';
    case 0x0000FF: return 'b';
    case 0xC0C0C0: return 'g';
    default: return '?';
    }
}

inline std::string art(const os::Surface& s, os::Rect r)
{
    std::string out;
    for (int32_t y = r.top; y < r.bottom; y++) {
        for (int32_t x = r.left; x < r.right; x++)
            out += pixelChar(s.get(x, y));
        out += '\n';
    }
    return out;
}

// A memory context over a w x h colour bitmap filled white.
struct Canvas {
    os::Handle bitmap = 0;
    std::unique_ptr<os::Dc> dc;
    explicit Canvas(int32_t w = 12, int32_t h = 12, int depth = 32)
    {
        bitmap = os::createBitmap(w, h, depth);
        dc = os::Dc::memory();
        dc->selectObject(bitmap);
        os::bitmapSurface(bitmap)->fill(os::kWhitePixel);
    }
    ~Canvas()
    {
        dc.reset();
        os::deleteObject(bitmap);
    }
    os::Surface& surface() const { return *os::bitmapSurface(bitmap); }
    std::string art(os::Rect r) const { return drawtest::art(surface(), r); }
    std::string art() const { return drawtest::art(surface(), surface().bounds()); }
    os::Pixel px(int32_t x, int32_t y) const { return surface().get(x, y) & 0xFFFFFF; }
    // The box of the pixels that are not white; {1 << 20, 1 << 20, -1, -1} when there are none.
    os::Rect paintedBox() const
    {
        os::Rect b{1 << 20, 1 << 20, -1, -1};
        const os::Surface& s = surface();
        for (int32_t y = 0; y < s.height(); y++)
            for (int32_t x = 0; x < s.width(); x++)
                if ((s.get(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x + 1);
                    b.bottom = std::max(b.bottom, y + 1);
                }
        return b;
    }
};

// Selects a new object and deletes it (and reselects the old one) at scope end.
struct Use {
    os::Dc& dc;
    os::Handle h, old;
    Use(os::Dc& d, os::Handle obj) : dc(d), h(obj), old(d.selectObject(obj)) {}
    ~Use()
    {
        dc.selectObject(old);
        os::deleteObject(h);
    }
};

}  // namespace drawtest
