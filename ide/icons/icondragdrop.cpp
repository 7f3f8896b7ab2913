// The icon file methods that move pictures about: "$transfer" between a page's normal and alpha
// pictures, and "$dragdrop" of an icon or a whole page between pages of one or two icon files.
#include <memory>

#include "core/texts.h"
#include "ide/icons/iconcalls.h"
#include "library/services.h"
#include "values/fldval.h"

namespace {

constexpr os::Pixel greenPixel = 0xFF00CC00;
constexpr os::Pixel nearGreenPixel = 0xFF00CF00;
constexpr os::Pixel whitePixel = 0xFFFFFFFF;

bool rowOf(uint32_t flags, int sizeClass) { return flags & (ICFpageRow16 << (sizeClass - 1)); }

// Copies the cells of a position (0 to 19) in every row both flags have, or the whole picture.
void copyCells(const os::Surface& from, uint32_t fromFlags, int fromPosition, os::Surface& to, uint32_t toFlags,
               int toPosition, bool whole)
{
    if (whole || (fromFlags & (ICFpagePicture | ICFpageCells))) {
        ICFcopyRect(from, qrect{0, 0, from.width() - 1, from.height() - 1}, to, 0, 0);
        return;
    }
    for (int sizeClass = 1; sizeClass <= 3; ++sizeClass) {
        if (!rowOf(fromFlags, sizeClass) || !rowOf(toFlags, sizeClass))
            continue;
        qrect target = ICFcellRect(toPosition, sizeClass);
        ICFcopyRect(from, ICFcellRect(fromPosition, sizeClass), to, target.left, target.top);
    }
}

void clearCells(os::Surface& picture, uint32_t flags, int position, os::Pixel clear)
{
    for (int sizeClass = 1; sizeClass <= 3; ++sizeClass) {
        if (!rowOf(flags, sizeClass))
            continue;
        qrect c = ICFcellRect(position, sizeClass);
        picture.fill(os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}, clear);
    }
}

void showText(int number)
{
    if (const auto& show = LIBserviceTable().showText) {
        str255 text;
        RESloadString(number, text);
        show(text);
    }
}

// A whole page copied into the target file as a new page: its id.
int32_t copyPage(iconfile& source, int32_t page, iconfile& target)
{
    if (source.loadPage(page) != ICFfound)
        return 0;
    uint32_t flags = source.currentFlags();
    str255 name = source.currentName();
    handle normal, alpha;
    source.getPagePicture(normal, false);
    source.getPagePicture(alpha, true);
    ICFpageEntries entries;
    source.readPageIcons(entries, page);
    int32_t made = 0;
    target.setCurrentFlags(flags);
    if (target.savePage(&name, made, &normal, true, false) != 0 || made <= 0)
        return 0;
    if (alpha.size() > 0)
        target.savePage(nullptr, made, &alpha, false, true);
    int count = (flags & ICFpagePicture) ? 1 : ICFpositions;
    for (int k = 0; k < count; ++k) {
        const ICFpageEntry& e = entries[size_t(k)];
        if (!e.id)
            continue;
        target.addIcon(e.defSize, e.id, made, k + 1, e.hotspots ? &*e.hotspots : nullptr, e.origWidth, e.origHeight);
        target.setIconFlags(e.id, e.flags, nullptr);
    }
    return made;
}

// The icon records of a single icon moved or copied to the target position.
void moveRecords(iconfile& source, const ICFpageEntry& from, iconfile& target, int32_t page, int position,
                 const ICFpageEntry& at, bool move)
{
    if (move && from.id)
        source.putIcon(1, from.id, 0, 0, 0, nullptr, false, -1, -1);
    if (at.id)
        target.putIcon(1, at.id, 0, 0, 0, nullptr, false, -1, -1);
    uint32_t id = move ? from.id : at.id;
    target.addIcon(from.defSize, id, page, position, nullptr, -1, -1);
    if (id)
        target.setIconFlags(id, from.flags, nullptr);
}

// One pass (normal or alpha) of a single icon's cells.
void moveCells(iconfile& source, int32_t sourcePage, int from, iconfile& target, int32_t targetPage, int to,
               bool move, bool alpha)
{
    bool samePage = &source == &target && sourcePage == targetPage;
    source.loadPage(sourcePage);
    uint32_t sourceFlags = source.currentFlags();
    auto sourcePicture = ICMfullPicture(source, alpha);
    target.loadPage(targetPage);
    uint32_t targetFlags = target.currentFlags();
    auto targetPicture = samePage ? sourcePicture : ICMfullPicture(target, alpha);
    if (!sourcePicture || !targetPicture)
        return;
    os::Surface cells(*sourcePicture);
    if (move)
        clearCells(*sourcePicture, sourceFlags, from, (sourceFlags & ICFpage24Bit) ? whitePixel : os::Pixel(0));
    copyCells(cells, sourceFlags, from, *targetPicture, targetFlags, to, false);
    target.loadPage(targetPage);
    target.savePageBitmap(*targetPicture, targetPage, alpha);
    if (move && !samePage) {
        source.loadPage(sourcePage);
        source.savePageBitmap(*sourcePicture, sourcePage, alpha);
    }
}

}  // namespace

// "$transfer": modes 1 and 2 copy the normal picture into the alpha one, 3 and 4 the other way;
// 2 and 4 the whole page, 1 and 3 the cells of a position (from 1).
void ICMtransfer(ICMparams& p, fldval&)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    int position = ICMint(p, 6) - 1, mode = ICMint(p, 7);
    uint32_t flags = f->currentFlags();
    if (!(flags & ICFpageAlpha) || mode < 1 || mode > 4 || ((mode & 1) && (position < 0 || position >= ICFpositions)))
        return;
    bool toAlpha = mode <= 2, whole = mode % 2 == 0;
    auto from = ICMfullPicture(*f, !toAlpha);
    auto to = ICMfullPicture(*f, toAlpha);
    if (!from)
        return;
    if (!to)
        to = std::make_shared<os::Surface>(from->width(), from->height(), 32, whitePixel);
    if (!toAlpha) {
        os::Pixel fill = (flags & ICFpageGreen) ? greenPixel : whitePixel;
        for (int32_t i = 0; i < from->width() * from->height(); ++i)
            if ((from->data()[i] >> 24) == 0)
                from->data()[i] = fill;
    }
    copyCells(*from, flags, position, *to, flags, position, whole);
    to->setHasAlpha(toAlpha);
    if (toAlpha && (flags & ICFpageGreen)) {
        for (int32_t i = 0; i < to->width() * to->height(); ++i) {
            os::Pixel px = to->data()[i] | os::kOpaque;
            to->data()[i] = px == greenPixel || px == nearGreenPixel ? os::Pixel(0) : px;
        }
    }
    f->savePageBitmap(*to, page, toAlpha);
}

// "$dragdrop": an icon (or with parameter 11 the whole page) from a page of one handle to a page
// of another (or the same); the target page goes back through parameter 8.
void ICMdragDrop(ICMparams& p, fldval& result)
{
    iconfile* source = ICMfile(p, 4);
    iconfile* target = ICMfile(p, 7);
    int32_t sourcePage = ICMint(p, 5), targetPage = ICMint(p, 8);
    if (!source || !target || source->loadPage(sourcePage) != ICFfound)
        return;
    if (ICMflag(p, 11)) {
        int32_t made = copyPage(*source, sourcePage, *target);
        if (made) {
            result.setLong(made);
            p.put(8, result);
        }
        return;
    }
    uint32_t sourceFlags = source->currentFlags();
    if (target->loadPage(targetPage) != ICFfound)
        return;
    uint32_t targetFlags = target->currentFlags();
    int from = ICMint(p, 6) - 1, to = ICMint(p, 9) - 1;
    if (from < 0 || from >= ICFpositions || to < 0 || to >= ICFpositions)
        return;
    if ((sourceFlags ^ targetFlags) & ICFpage24Bit) {
        showText(ICMtextDepthDiffers);
        return;
    }
    bool move = ICMflag(p, 10);
    ICFpageEntries sourceIcons, targetIcons;
    source->readPageIcons(sourceIcons, sourcePage);
    target->readPageIcons(targetIcons, targetPage);
    moveRecords(*source, sourceIcons[size_t(from)], *target, targetPage, to + 1, targetIcons[size_t(to)], move);
    moveCells(*source, sourcePage, from, *target, targetPage, to, move, false);
    if (sourceFlags & targetFlags & ICFpageAlpha)
        moveCells(*source, sourcePage, from, *target, targetPage, to, move, true);
    result.setLong(targetPage);
    p.put(8, result);
}
