// Icon strips of component icons: each strip is a 512 by 32 pixel bitmap of two rows of 32
// cells of 16 by 16 pixels, with one occupancy mask per row. A cell is row << 16 | column.
#include <cstring>
#include <memory>

#include "external/compstore.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "rows/qlist.h"

namespace {

constexpr int cellSize = 16;
constexpr int columns = 32;
constexpr int rows = 2;

// One node of a singly linked list that owns its bitmap. Bit c of mask[r] is set while the cell in
// row r, column c is taken, so a strip holds 64 icons and a full row reads 0xFFFFFFFF.
struct iconStrip {
    os::Handle bitmap = 0;
    uint32_t mask[rows] = {};
    iconStrip* next = nullptr;
};

// Returns the head pointer by reference, so that appending to an empty list and unlinking the
// first strip can both write through it without a special case.
iconStrip*& strips()
{
    static iconStrip* first = nullptr;
    return first;
}

bool hasFreeCell(const iconStrip& s)
{
    for (uint32_t m : s.mask)
        if (m != 0xFFFFFFFFu)
            return true;
    return false;
}

void copyIcon(os::Handle from, os::Handle to, int row, int column)
{
    std::unique_ptr<os::Dc> src = os::Dc::memory();
    std::unique_ptr<os::Dc> dst = os::Dc::memory();
    if (!src || !dst)
        return;
    os::Handle oldSrc = src->selectObject(from);
    os::Handle oldDst = dst->selectObject(to);
    dst->bitBlt(column * cellSize, row * cellSize, cellSize, cellSize, src.get(), 0, 0, os::kSrcCopy);
    // The earlier bitmaps go back before the contexts are destroyed; a bitmap still selected into
    // a context can be neither deleted nor selected into another one.
    src->selectObject(oldSrc);
    dst->selectObject(oldDst);
}

void unlinkStrip(iconStrip* s)
{
    for (iconStrip** at = &strips(); *at; at = &(*at)->next)
        if (*at == s) {
            *at = s->next;
            break;
        }
    os::deleteObject(s->bitmap);
    delete s;
}

}  // namespace

// Takes the lowest free cell of the first strip with room, appending a strip when all are full.
// With mask[0] full and mask[1] at binary 1011, row is 1, column 2 and the cell 0x10002. The bit
// is set even when no bitmap is given.
EXTiconCell EXTCOMPaddIcon(os::Handle bitmap)
{
    iconStrip** at = &strips();
    while (*at && !hasFreeCell(**at))
        at = &(*at)->next;
    if (!*at) {
        auto* s = new iconStrip;
        s->bitmap = os::createBitmap(columns * cellSize, rows * cellSize, 32);
        *at = s;
    }
    iconStrip& s = **at;
    int row = s.mask[0] != 0xFFFFFFFFu ? 0 : 1;
    int column = 0;
    // Ends before column 32: row 1 is chosen only when row 0 is full, and the strip was picked for
    // having a free cell.
    while (s.mask[row] & (1u << column))
        ++column;
    s.mask[row] |= 1u << column;
    if (bitmap && s.bitmap)
        copyIcon(bitmap, s.bitmap, row, column);
    return EXTiconCell{s.bitmap, row << 16 | column};
}

void EXTCOMPreleaseIcon(os::Handle strip, int32_t cell, bool forced)
{
    for (iconStrip* s = strips(); s; s = s->next) {
        if (s->bitmap != strip)
            continue;
        int row = cell >> 16, column = cell & 0xFFFF;
        if (row >= 0 && row < rows && column >= 0 && column < columns)
            s->mask[row] &= ~(1u << column);
        if (forced || (s->mask[0] == 0 && s->mask[1] == 0))
            unlinkStrip(s);
        // Leaving here is required, since s may just have been deleted and the loop step would
        // read its next pointer.
        return;
    }
}

// Takes over the bitmap: its pixels are copied into a strip and the handle is deleted at the end,
// so the caller must not use it afterwards.
void EXTCOMPsetIcon(extcomplib& lib, int32_t row, os::Handle bitmap)
{
    EXTiconCell cell;
    if (bitmap)
        cell = EXTCOMPaddIcon(bitmap);
    // The cell: the strip's bitmap handle, then row and column, both 32 bits in the machine's order.
    std::string bytes(8, '\0');
    uint32_t strip = cell.strip;
    std::memcpy(bytes.data(), &strip, 4);
    std::memcpy(bytes.data() + 4, &cell.cell, 4);
    EXTCOMPsetItemDescriptor(lib, row, bytes);
    if (bitmap)
        os::deleteObject(bitmap);
}

// A descriptor shorter than 8 bytes leaves out untouched. A strip handle of 0 means no icon: out
// is filled in, but the answer is false.
bool EXTCOMPgetIcon(extcomplib& lib, int32_t row, EXTiconCell& out)
{
    std::string bytes = EXTCOMPgetItemDescriptor(lib, row);
    if (bytes.size() < 8)
        return false;
    uint32_t strip;
    std::memcpy(&strip, bytes.data(), 4);
    std::memcpy(&out.cell, bytes.data() + 4, 4);
    out.strip = strip;
    return out.strip != 0;
}

int EXTCOMPiconStripCount()
{
    int n = 0;
    for (iconStrip* s = strips(); s; s = s->next)
        ++n;
    return n;
}

void EXTCOMPfreeIconStrips()
{
    // Ends because unlinkStrip moves the head on each time. Strip handles given out earlier are no
    // longer valid afterwards.
    while (iconStrip* s = strips())
        unlinkStrip(s);
}
