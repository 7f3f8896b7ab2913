// windows/resourcebitmap: bitmaps of the text module drawn into the program's own windows (the
// splash window's picture and the like). A bitmap resource is a packed device-independent bitmap:
// its header, its colour table and its rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gdi.h"

namespace os {
class Dc;
}

// Draws bitmap id of the text module at the rectangle's top-left corner, at its own size or, with
// stretch, over the rectangle (inclusive). width and height get the bitmap's size; 10 by 10 when
// the text module has no such bitmap or it cannot be read. Without a device context only the size
// is answered.
void GDIdrawResourceBitmap(os::Dc* dc, const qrect& rect, uint32_t id, int32_t& width, int32_t& height,
                           bool stretch);
// The same for the bytes of a bitmap resource.
void GDIdrawBitmapBytes(os::Dc* dc, const qrect& rect, std::string_view bytes, int32_t& width, int32_t& height,
                        bool stretch);
