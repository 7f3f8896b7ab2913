// Helpers for drawing-layer tests: the layer started for each test, and the
// drawing tests' memory context over a small white bitmap, its pixels read as
// the layer's colours.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "os/bitmap.h"
#include "os/dc.h"
#include "os/tests/draw_fixture.h"
#include "platform/gdi.h"

namespace gditest {

using drawtest::kBlack;
using drawtest::kBlue;
using drawtest::kGrey;
using drawtest::kRed;
using drawtest::kWhite;
using drawtest::pixelChar;

struct Canvas : drawtest::Canvas {
    explicit Canvas(int32_t w = 12, int32_t h = 12) : drawtest::Canvas(w, h) {}
    os::Dc* operator->() const { return dc.get(); }
    os::Dc* get() const { return dc.get(); }
    os::Color px(int32_t x, int32_t y) const { return os::toColor(surface().get(x, y)); }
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
