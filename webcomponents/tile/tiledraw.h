// webcomponents/tile/tiledraw: copies of one icon, row by row from the top left, over a fill
// colour, cut at the rectangle's edges. The tile component and the sidebar's strip background
// draw with it.
#pragma once

#include <cstdint>

#include "webcomponents/frame/klpwgui.h"

namespace klpw {

// fillEachRow: each row is filled with the back colour before its icons are drawn; without a
// usable icon the rectangle is filled whatever the flag.
void TILEdraw(HDC dc, const qrect& r, uint32_t iconId, uint32_t backColour, void* library, bool fillEachRow = true);

}  // namespace klpw
