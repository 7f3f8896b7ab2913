// The colour wash: see washdraw.h.
//
// Directions 0 and 1 are vertical, every other direction horizontal; 1 and 3 run from the end
// colour. There is one band per pixel row (or column): with n bands over an extent of n - 1
// pixels each band is one pixel and the last, made one larger, two pixels, so the wash always
// ends on the far edge of the rectangle.
#include "webcomponents/wash/washdraw.h"

#include <utility>

namespace klpw {

namespace {

struct channels {
    double red, green, blue;
};

channels split(uint32_t rgb) { return channels{double(rgb & 0xFF), double((rgb >> 8) & 0xFF), double((rgb >> 16) & 0xFF)}; }

uint32_t channel(double v)
{
    const auto n = int32_t(v);
    return uint32_t(n < 0 ? 0 : n > 255 ? 255 : n);
}

uint32_t join(const channels& c) { return channel(c.red) | channel(c.green) << 8 | channel(c.blue) << 16; }

}  // namespace

void WASHdraw(HDC dc, const qrect& r, uint32_t startColour, uint32_t endColour, int32_t direction)
{
    if (direction == kWASHup || direction == kWASHright)
        std::swap(startColour, endColour);
    const channels from = split(GDIgetRealColor(startColour)), to = split(GDIgetRealColor(endColour));
    const auto width = int16_t(r.right - r.left + 1), height = int16_t(r.bottom - r.top + 1);
    const bool vertical = direction == kWASHdown || direction == kWASHup;
    const int32_t n = vertical ? height : width;
    if (n <= 0)
        return;
    const int32_t extent = vertical ? r.bottom - r.top : r.right - r.left;
    double a = double(extent) / n, offset = 0;
    channels c = from;
    const channels step{(from.red - to.red) / n, (from.green - to.green) / n, (from.blue - to.blue) / n};
    for (int32_t k = n; k >= 1; --k) {
        const uint32_t colour = join(c);
        if (k == 1)
            a += 1;
        const auto thick = int32_t(a + 1), at = int32_t(offset);
        qrect band = vertical ? qrect{r.left, r.top + at, r.left + width - 1, r.top + at + thick - 1}
                              : qrect{r.left + at, r.top, r.left + at + thick - 1, r.top + height - 1};
        GDIfillColour(dc, band, colour);
        offset += a;
        c.red -= step.red;
        c.green -= step.green;
        c.blue -= step.blue;
    }
}

}  // namespace klpw
