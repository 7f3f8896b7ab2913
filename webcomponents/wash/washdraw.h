// webcomponents/wash/washdraw: a colour wash, a linear gradient from a start to an end colour in
// one of four directions, drawn band by band into an inclusive rectangle. The wash component and
// the sidebar's strip background draw with it.
#pragma once

#include <cstdint>

#include "webcomponents/frame/klpwgui.h"

namespace klpw {

enum : int { kWASHdown = 0, kWASHup = 1, kWASHleft = 2, kWASHright = 3 };

void WASHdraw(HDC dc, const qrect& r, uint32_t startColour, uint32_t endColour, int32_t direction);

}  // namespace klpw
