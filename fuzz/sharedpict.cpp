// Shared pictures from the clipboard, files, libraries and web clients: every kind measured,
// decoded into a pixmap, read as a bitmap with its colour table, converted to the stored colour
// kinds and drawn into a small page. Nothing may read past the block, and what a decoder answers
// must hold what it says.
//
// Input: a mode byte (bit 0 the file-header flag of kind 4, bit 1 convert to PNG, bit 2 keep the
// size when drawing), then the picture block.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/harness.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "platform/gdi.h"
#include "platform/gdipictures.h"
#include "platform/gdipixmap.h"
#include "platform/gdistate.h"
#include "platform/sharedpict.h"

namespace {

// A decoded pixmap must be as large as its header says.
void checkPixmap(HPIXMAP pix)
{
    if (!pix)
        return;
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pix, &info);
    if (!info.width)
        return;  // a bitmap block of a depth pixmaps do not take (16 bits, compressed)
    FUZZcheck(info.height > 0);
    uint64_t need = 40 + 4ull * info.colors + uint64_t(GDIdibStride(info.width, int(info.bitsPerPixel))) * info.height;
    FUZZcheck(uint64_t(pix->size()) >= need);
    FUZZcheck(GDIlockHPIXMAP(pix) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUpDrawing();
    FUZZinput in(data, size);
    const int mode = in.byte();
    const std::string_view rest = in.rest();
    std::vector<uint8_t> block(rest.begin(), rest.end());  // exactly the block: no slack to read
    const auto length = static_cast<int32_t>(block.size());
    const uint8_t* bytes = block.data();

    qrect bounds;
    GDIpictGetBoundsBytes(bytes, length, &bounds);
    // Large pictures are the decoders' own business to refuse; the fuzzer is kept quick.
    if ((int64_t(bounds.right) - bounds.left + 1) * (int64_t(bounds.bottom) - bounds.top + 1) > (1 << 20))
        return 0;

    for (uint8_t fileHeader : {uint8_t(0), uint8_t(1)}) {
        GDIpixmapOwner dib(GDIreadBMPbytes(bytes, length, fileHeader));
        if (!dib.pix)
            continue;
        int64_t w = int32_t(GDI_getLE32(dib.pix->data() + 4)), h = int32_t(GDI_getLE32(dib.pix->data() + 8));
        if (w * (h < 0 ? -h : h) > (1 << 20))
            return 0;
    }

    HPIXMAP pix = GDIHPIXMAPfromSharedPicture(bytes, length);
    checkPixmap(pix);
    GDIdeleteHPIXMAP(pix);
    HPIXMAP dib = GDIreadBMPbytes(bytes, length, mode & 1);
    checkPixmap(dib);
    if (dib) {
        os::Handle pal = GDIpaletteFromDIB(dib);
        GDIdeletePalette(pal);
        HPIXMAP again = GDIpixmapFromDib(dib->data(), dib->length());
        checkPixmap(again);
        GDIdeleteHPIXMAP(again);
    }
    GDIdeleteHPIXMAP(dib);
    GDIisAlphaImage(bytes, length);
    if (length > GDIpictHeaderSize) {
        HPIXMAP raw = GDIpixmapFromDib(bytes + GDIpictHeaderSize, length - GDIpictHeaderSize);
        checkPixmap(raw);
        GDIdeleteHPIXMAP(raw);
    }

    handle h;
    if (length > 0 && h.setSize(length)) {
        std::memcpy(h.data(), bytes, block.size());
        h.setLength(length);
        if (GDIconvToSharedPict(h, 0, mode & 2 ? 1 : 0)) {
            HPIXMAP back = GDIHPIXMAPfromSharedPicture(h.data(), h.length());
            FUZZcheck(back != nullptr);  // what was written reads back
            GDIdeleteHPIXMAP(back);
        }
    }

    os::Handle page = os::createBitmap(64, 48, 32);
    std::unique_ptr<os::Dc> dc = os::Dc::memory();
    dc->selectObject(page);
    qrect r{3, 2, 60, 40};
    GDIdrawPicture(dc.get(), bytes, length, int16_t(mode >> 3 & 3), &r, mode & 4 ? 1 : 0, 0);
    dc.reset();
    os::deleteObject(page);
    return 0;
}
