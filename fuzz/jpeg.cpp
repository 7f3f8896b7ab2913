// JPEG pictures from files, the clipboard and web clients: read by the coder and by the JPEG
// picture component, told from the data and painted by a picture field. Nothing may read past
// the bytes, and a pixmap that comes back must be as large as the picture it says it holds.
//
// Input: the JPEG bytes.
#include <memory>
#include <vector>

#include "fuzz/harness.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/jpeg.h"
#include "os/png.h"
#include "platform/gdi.h"
#include "platform/gdipixmap.h"
#include "platform/piccomponent.h"
#include "platform/picturepaint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUpDrawing();
    std::vector<uint8_t> bytes(data, data + size);  // exactly the bytes: no slack to read
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rows;
    if (os::jpegDecode(bytes.data(), bytes.size(), w, h, rows) != os::PngOk)
        return 0;
    FUZZcheck(rows.size() == size_t(w) * 3 * h);
    // Large pictures are the decoder's own business to refuse; the fuzzer is kept quick.
    if (uint64_t(w) * h > (1u << 20))
        return 0;
    piccomponent* jpeg = PICTdetectComponent(bytes.data(), int32_t(bytes.size()));
    FUZZcheck(jpeg != nullptr);
    HPIXMAP pix = PICTcomponentPixmap(jpeg, bytes.data(), int32_t(bytes.size()));
    FUZZcheck(pix != nullptr);
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pix, &info);
    FUZZcheck(info.width == w && info.height == h && info.bitsPerPixel == 24);
    FUZZcheck(uint64_t(pix->size()) >= 40 + uint64_t(GDIdibStride(w, 24)) * h);
    GDIdeleteHPIXMAP(pix);

    PICFpainter field;
    field.cache = true;
    PICFsetPicture(field, bytes.data(), int32_t(bytes.size()));
    os::Handle page = os::createBitmap(64, 48, 32);
    std::unique_ptr<os::Dc> dc = os::Dc::memory();
    dc->selectObject(page);
    PICFpaint(field, dc.get(), qrect{0, 0, 63, 47}, 0, 0, false, 0x00FFFFFF);
    dc.reset();
    os::deleteObject(page);
    return 0;
}
