// Helpers for drawing-layer tests: the layer started for each test, and a
// memory context over a small white bitmap with a text picture of its pixels.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "os/bitmap.h"
#include "os/dc.h"
#include "platform/gdi.h"

namespace gditest {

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

struct Canvas {
    os::Handle bitmap = 0;
    std::unique_ptr<os::Dc> dc;
    explicit Canvas(int32_t w = 12, int32_t h = 12)
    {
        bitmap = os::createBitmap(w, h, 32);
        dc = os::Dc::memory();
        dc->selectObject(bitmap);
        os::bitmapSurface(bitmap)->fill(os::kWhitePixel);
    }
    ~Canvas()
    {
        dc.reset();
        os::deleteObject(bitmap);
    }
    os::Dc* operator->() const { return dc.get(); }
    os::Dc* get() const { return dc.get(); }
    os::Surface& surface() const { return *os::bitmapSurface(bitmap); }
    os::Color px(int32_t x, int32_t y) const { return os::toColor(surface().get(x, y)); }
    std::string art() const
    {
        std::string out;
        for (int32_t y = 0; y < surface().height(); y++) {
            for (int32_t x = 0; x < surface().width(); x++)
                out += pixelChar(surface().get(x, y));
            out += '\n';
        }
        return out;
    }
    // Number of pixels that are not white.
    int painted() const
    {
        int n = 0;
        for (int32_t y = 0; y < surface().height(); y++)
            for (int32_t x = 0; x < surface().width(); x++)
                n += (surface().get(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
};

// Starts the layer for a test and ends it afterwards.
class Gdi : public ::testing::Test {
protected:
    void SetUp() override { GDI_init(nullptr, nullptr, 0, nullptr); }
    void TearDown() override
    {
        GDIsetOptionClick(nullptr, 0);
        GDI_term();
    }
};

}  // namespace gditest
