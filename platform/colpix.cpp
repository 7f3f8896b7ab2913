// platform/colpix: colour pictures changed in place. Every offset is checked
// against the block's length before use, so a picture from a library or an
// icon file with a damaged header is left alone rather than read past.
#include "platform/colpix.h"

#include <algorithm>
#include <cstring>

#include "core/byteorder.h"
#include "platform/gdicolours.h"
#include "platform/packbits.h"
#include "platform/sharedpict.h"

namespace {

// Edits kind 5 pictures inside their own block, keeping the header fields in step with the bytes
// behind them. Packing and unpacking first read the layout, build the new pixel bytes in a
// separate handle and touch the picture only once that has worked, then update the byte count, the
// packed flag and the length together. Recolouring goes its own way: it needs only the colour
// table, so it does not look at the pixel bytes and works on packed and unpacked pictures alike.
constexpr int32_t minimumExamined = 64;
constexpr int32_t tableHeaderSize = 8, tableEntrySize = 8;


struct Layout {
    // Points into the picture's block, so it is stale as soon as the block is resized.
    uint8_t* header = nullptr;
    uint32_t rowBytes = 0, rows = 0, tableBytes = 0, pixelBytes = 0;
    bool packed = false;
};

bool layoutOf(const handle& picture, Layout& l)
{
    int32_t length = picture.length();
    if (GDIpictKind(picture.data(), length) != GDIpictPixmap || length < GDIpngOffset)
        return false;
    l.header = picture.data() + GDIpictHeaderSize;
    // Only the low 14 bits are the row length: 0x8040 reads as 64 bytes.
    l.rowBytes = BYTEgetShortBE(l.header + 4) & 0x3FFF;
    l.rows = BYTEgetShortBE(l.header + 10);
    l.tableBytes = BYTEgetShortBE(l.header + 22);
    l.pixelBytes = BYTEgetLongBE(l.header + 24);
    l.packed = BYTEgetShortBE(l.header + 28) == 1;
    // The sum is made in 64 bits because a large pixel count would wrap in 32. Passing also means
    // that both counts fit the int32_t casts of the callers.
    return uint64_t(GDIpngOffset) + l.tableBytes + l.pixelBytes <= uint64_t(length);
}

// The five placeholders and the system colour each stands for.
struct Placeholder {
    uint16_t red, green, blue;
    uint16_t systemColour;
};
constexpr Placeholder placeholders[] = {
    {0xFFFF, 0x0000, 0xCCCC, 51}, {0xCCCC, 0x3333, 0x6666, 52}, {0x9999, 0x6666, 0x0000, 53},
    {0x6666, 0x6666, 0xCCCC, 5},  {0x3333, 0x9999, 0x6666, 8},
};

}  // namespace

bool COLPIXpack(handle& picture)
{
    Layout l;
    if (!layoutOf(picture, l) || l.packed || l.pixelBytes == 0)
        return false;
    int32_t at = GDIpngOffset + int32_t(l.tableBytes);
    handle packed;
    if (!PICpackBits(picture.data() + at, int32_t(l.pixelBytes), packed))
        return false;
    // The packed rows overwrite the start of the old pixels while the block still has its full
    // size; cutting it first would take away room the copy may need. Whatever followed the pixels
    // is dropped.
    std::memcpy(picture.data() + at, packed.data(), size_t(packed.length()));
    BYTEputShortBE(1, l.header + 28);
    BYTEputLongBE(uint32_t(packed.length()), l.header + 24);
    picture.setLength(at + packed.length());
    picture.setSize(at + packed.length());  // shrinking keeps the block
    return true;
}

bool COLPIXunpack(handle& picture)
{
    Layout l;
    if (!layoutOf(picture, l) || !l.packed)
        return false;
    uint64_t expected = uint64_t(l.rowBytes) * l.rows;
    int32_t at = GDIpngOffset + int32_t(l.tableBytes);
    if (expected + uint64_t(at) > 0x7FFFFF00)
        return false;
    handle unpacked;
    // The size has to come from the header's row bytes and rows, since the stored byte count
    // describes the packed data. A failure here leaves the picture untouched.
    if (!PICunpackBits(picture.data() + at, int32_t(l.pixelBytes), int32_t(expected), unpacked))
        return false;
    if (!picture.setSize(at + int32_t(expected)))
        return false;
    // Growing may have moved the block, so the header address is taken again before anything is
    // written.
    l.header = picture.data() + GDIpictHeaderSize;
    std::memcpy(picture.data() + at, unpacked.data(), size_t(expected));
    BYTEputLongBE(uint32_t(expected), l.header + 24);
    BYTEputShortBE(0, l.header + 28);
    picture.setLength(at + int32_t(expected));
    return true;
}

bool COLPIXapplySystemColours(handle& picture)
{
    int32_t length = picture.length();
    if (GDIpictKind(picture.data(), length) != GDIpictPixmap || length < minimumExamined)
        return false;
    uint8_t* header = picture.data() + GDIpictHeaderSize;
    uint32_t tableBytes = BYTEgetShortBE(header + 22);
    if (!tableBytes)
        return true;
    uint8_t* table = picture.data() + GDIpngOffset;
    int32_t last = BYTEgetShortBE(table + 6);
    // The word at 6 is the index of the last entry, not a count. Entry 0 is never recoloured, and
    // a table whose last index is 0 is left as it is.
    for (int32_t i = std::min(last, 255); i >= 1; i--) {
        int64_t at = GDIpngOffset + tableHeaderSize + int64_t(i) * tableEntrySize;
        // An entry must end inside both the block and the declared table; entry 1 needs a table of
        // at least 24 bytes. The loop goes on instead of stopping because lower entries may still
        // fit.
        if (at + tableEntrySize > length || tableHeaderSize + (i + 1) * tableEntrySize > int64_t(tableBytes))
            continue;
        uint8_t* e = picture.data() + at;
        for (const auto& p : placeholders) {
            if (BYTEgetShortBE(e + 2) != p.red || BYTEgetShortBE(e + 4) != p.green || BYTEgetShortBE(e + 6) != p.blue)
                continue;
            uint32_t c = GDIgetRealColor(GDIcolourNumber(p.systemColour)) & 0xFFFFFF;
            if (c == 0xFFFFFF)
                c = 0xEEEEEE;
            // Multiplying by 257 repeats the byte in both halves of the word, so 0xEE becomes
            // 0xEEEE. The entry's first word stays unchanged.
            BYTEputShortBE(uint16_t((c & 0xFF) * 257), e + 2);
            BYTEputShortBE(uint16_t((c >> 8 & 0xFF) * 257), e + 4);
            BYTEputShortBE(uint16_t((c >> 16 & 0xFF) * 257), e + 6);
            // Leaving the loop keeps the new colour from being taken for a later placeholder.
            break;
        }
    }
    return true;
}
