// Page pictures of icon data files and library icon tables: a stored picture read for a page of
// the given flags, and the hot spots of an icon. A picture is either refused or exactly the size
// the page's rows give (any size for a picture page), so no cell mapped into it lies outside it.
//
// Input: the page flags (4 bytes, big-endian), then the stored picture; its first 16 bytes also
// serve as hot spots.
#include <cstdint>

#include "fuzz/harness.h"
#include "ide/icons/iconformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZsetUp();
    if (size < 4)
        return 0;
    uint32_t flags = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
    const uint8_t* bytes = data + 4;
    int32_t length = int32_t(size - 4);
    auto spots = ICFreadHotspots(bytes, length < 16 ? length : 16);
    FUZZcheck(!spots || length >= 16);
    auto picture = ICFreadPagePicture(bytes, length, flags);
    if (!picture)
        return 0;
    FUZZcheck(int64_t(picture->width()) * picture->height() <= ICFmaxPicturePixels);
    if (!(flags & ICFpagePicture)) {
        int32_t width = 0, height = 0;
        ICFstoredSize(flags, width, height);
        FUZZcheck(picture->width() == width && picture->height() == height);
        for (int p = 0; p < ICFpositions; ++p) {
            for (int sizeClass = 1; sizeClass <= 3; ++sizeClass) {
                if (!(flags & (ICFpageRow16 << (sizeClass - 1))) || (flags & ICFpageCells))
                    continue;
                qrect cell = ICFstoredCell(flags, ICFcellRect(p, sizeClass));
                FUZZcheck(cell.left >= 0 && cell.top >= 0 && cell.right < width && cell.bottom < height);
            }
        }
    }
    return 0;
}
