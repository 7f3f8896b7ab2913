// Bitmaps of the text module: see resourcebitmap.h.
#include "windows/resourcebitmap.h"

#include "core/resbundle.h"
#include "core/textmodule.h"
#include "platform/gdipixmap.h"

// Draws a packed bitmap from memory, or looks one up by number in the text module and draws it the
// same way. The size is reported as soon as the header is read, so a caller can measure first by
// passing no device context.
void GDIdrawBitmapBytes(os::Dc* dc, const qrect& rect, std::string_view bytes, int32_t& width, int32_t& height,
                        bool stretch)
{
    width = height = 10;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t length = bytes.size() > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(bytes.size());
    GDIdibHeader header;
    if (!GDIreadDibHeader(data, length, header))
        return;
    width = header.width;
    height = header.height;
    if (!dc)
        return;
    // Rows that the bytes do not hold, or a form the pixmaps do not take, draw nothing.
    GDIpixmapOwner pixmap(GDIpixmapFromDib(data, length));
    if (!pixmap.pix)
        return;
    // The rectangle is inclusive, hence the minus 1: a bitmap 16 wide drawn at left 10 ends at
    // right 25.
    const qrect target = stretch ? rect : qrect{rect.left, rect.top, rect.left + width - 1, rect.top + height - 1};
    GDIdrawHPIXMAP(dc, pixmap.pix, nullptr, &target, stretch ? 1 : 0);
}

void GDIdrawResourceBitmap(os::Dc* dc, const qrect& rect, uint32_t id, int32_t& width, int32_t& height, bool stretch)
{
    std::string_view bytes;
    if (!RESresourceBytes(RESBbitmap, id, bytes)) {
        width = height = 10;
        return;
    }
    GDIdrawBitmapBytes(dc, rect, bytes, width, height, stretch);
}
