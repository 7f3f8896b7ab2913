// The icon file methods on pages and pictures: new pages, cell images in and out, page
// information, copies between the normal and alpha pictures, and icons moved or copied between
// pages. See iconmethods.h.
#include <algorithm>
#include <memory>

#include "ide/icons/iconcalls.h"
#include "os/color.h"
#include "platform/gdicolours.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr uint32_t blankColour = 0x8000002D;
constexpr os::Pixel opaqueWhite = 0xFFFFFFFF;
constexpr os::Pixel clearPixel = 0x00000000;

os::Pixel pixelOf(uint32_t colour) { return os::toPixel(os::Color(GDIgetRealColor(colour))); }

// The picture value parameter n holds, as a surface (null when none).
std::shared_ptr<os::Surface> pictureParam(ICMparams& p, int n)
{
    fldvalbuf v;
    if (!p.get(n, v) || v.type() != fftPicture)
        return nullptr;
    unsigned char* data = nullptr;
    int32_t length = 0;
    v.getRaw(data, length);
    return ICFdecodePicture(data, length);
}

void setPicture(fldval& v, const handle& bytes) { v.setData(fftPicture, bytes.data(), bytes.size(), 0); }

// A cell of a picture as a picture of its own.
std::shared_ptr<os::Surface> cellOf(const os::Surface& page, const qrect& cell, bool alpha)
{
    auto out = std::make_shared<os::Surface>(cell.right - cell.left + 1, cell.bottom - cell.top + 1, 32, opaqueWhite);
    ICFcopyRect(page, cell, *out, 0, 0);
    out->setHasAlpha(alpha);
    return out;
}

bool rowOf(uint32_t flags, int sizeClass) { return flags & (ICFpageRow16 << (sizeClass - 1)); }

// The page's picture (alpha or normal) saved from the full layout.
int savePicture(iconfile& f, const os::Surface& full, int32_t page, bool alpha)
{
    int32_t id = page;
    return f.savePageBitmap(full, id, alpha);
}

// Flags of a new page of a kind from its parameters: 0 when the kind is unknown.
uint32_t newPageFlags(ICMparams& p, int kind)
{
    uint32_t flags = 0;
    switch (kind) {
    case 1:
        for (auto [n, bit] : {std::pair{7, ICFpageRow16}, std::pair{8, ICFpageRow32}, std::pair{9, ICFpageRow48},
                              std::pair{10, ICFpage24Bit}, std::pair{11, ICFpageAlpha}})
            flags |= ICMflag(p, n) ? uint32_t(bit) : 0;
        break;
    case 2: flags = ICFpagePicture | (ICMflag(p, 9) ? ICFpage24Bit : 0) | (ICMflag(p, 10) ? ICFpageAlpha : 0); break;
    case 3: flags = ICFpageCells; break;
    case 4: flags = ICFpagePicture | (ICMflag(p, 8) ? ICFpage24Bit : 0) | (ICMflag(p, 9) ? ICFpageAlpha : 0); break;
    default: return 0;
    }
    if (kind <= 3 && (flags & ICFpageAlpha))
        flags |= ICFpageNewAlpha;
    return flags;
}

}  // namespace

std::shared_ptr<os::Surface> ICMfullPicture(iconfile& f, bool alpha)
{
    handle bytes;
    f.getPagePicture(bytes, alpha);
    uint32_t flags = f.currentFlags();
    auto stored = ICFreadPagePicture(bytes.data(), bytes.size(), flags);
    if (!stored || (flags & (ICFpagePicture | ICFpageCells)))
        return stored;
    auto full = std::make_shared<os::Surface>(ICFpageWidth, ICFpageHeight, 32, alpha ? clearPixel : opaqueWhite);
    int32_t x = 0, y = 0;
    ICFstoredOrigin(flags, x, y);
    ICFcopyRect(*stored, qrect{0, 0, stored->width() - 1, stored->height() - 1}, *full, x, y);
    full->setHasAlpha(alpha);
    return full;
}

// "$newpage": kind 1 an icon page, 2 an empty picture page, 3 a cell page, 4 a picture page of a
// picture; its working pictures are made white and saved as a new page.
void ICMnewPage(ICMparams& p, fldval& result)
{
    iconfile* f = ICMfile(p);
    if (!f)
        return;
    int kind = ICMint(p, 5);
    uint32_t flags = newPageFlags(p, kind);
    int32_t width = ICFpageWidth, height = ICFpageHeight;
    std::shared_ptr<os::Surface> picture;
    if (kind == 2)
        width = ICMint(p, 7), height = ICMint(p, 8);
    else if (kind == 3)
        width = ICFcellPageWidth, height = ICFcellPageHeight;
    else if (kind == 4 && (picture = pictureParam(p, 7)))
        width = picture->width(), height = picture->height();
    result.setLong(0);
    if (!flags || width <= 0 || height <= 0 || int64_t(width) * height > ICFmaxPicturePixels)
        return;
    str255 name;
    ICMtext(p, 6, name);
    f->setCurrentFlags(flags);
    f->makePageBitmaps(width, height, flags);
    if (picture) {
        qrect whole{0, 0, width - 1, height - 1};
        ICFcopyRect(*picture, whole, *f->workingNormal(), 0, 0);
        if (f->workingAlpha())
            ICFcopyRect(*picture, whole, *f->workingAlpha(), 0, 0);
    }
    int32_t page = 0;
    bool isNew = true;
    if (f->saveWorkingBitmaps(page, &name, 15, isNew) == 0)
        result.setLong(page);
}

// "$getimage": a picture page's picture; else the cells of the positions that row 1 of the list
// has columns for, in one size class, as pictures.
void ICMgetImage(ICMparams& p, fldval& result)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    bool alpha = ICMflag(p, 8);
    if (alpha && !(f->currentFlags() & ICFpageAlpha))
        return;
    if (f->currentFlags() & ICFpagePicture) {
        handle bytes;
        f->getPagePicture(bytes, alpha);
        setPicture(result, bytes);
        p.put(6, result);
        return;
    }
    std::unique_ptr<qlist> row = ICMlistParam(p, 6);
    auto full = ICMfullPicture(*f, alpha);
    int sizeClass = ICMint(p, 7);
    if (!row || !full || (sizeClass < 1 || sizeClass > 3) && sizeClass != 5)
        return;
    int last = std::min<int>(row->colCount(), sizeClass == 5 ? ICFcellCount : ICFpositions);
    for (int k = 1; k <= last; ++k) {
        handle bytes;
        if (!ICFencodePicture(*cellOf(*full, ICFcellRectAny(k - 1, sizeClass), alpha), alpha, bytes))
            continue;
        fldvalbuf v;
        setPicture(v, bytes);
        row->putColVal(1, k, v);
    }
    ICMreturnList(p, 6, result, std::move(row), true);
}

// "$getselection": the 16, 32 and 48 pixel images of one position (from 0) in columns 1 to 3.
void ICMgetSelection(ICMparams& p, fldval& result)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    bool alpha = ICMflag(p, 8);
    uint32_t flags = f->currentFlags();
    int position = ICMint(p, 7);
    std::unique_ptr<qlist> row = ICMlistParam(p, 6);
    auto full = (alpha && !(flags & ICFpageAlpha)) ? nullptr : ICMfullPicture(*f, alpha);
    if (!row || !full || position < 0 || position >= ICFpositions)
        return;
    row->growColumns(3);
    for (int sizeClass = 1; sizeClass <= 3; ++sizeClass) {
        handle bytes;
        if (!rowOf(flags, sizeClass) ||
            !ICFencodePicture(*cellOf(*full, ICFcellRect(position, sizeClass), alpha), alpha, bytes))
            continue;
        fldvalbuf v;
        setPicture(v, bytes);
        row->putColVal(1, sizeClass, v);
    }
    ICMreturnList(p, 6, result, std::move(row), true);
}

// "$setimage": a picture (a blank one when empty) into the cell of a position (from 0) and size
// class, or in place of a picture page's picture.
void ICMsetImage(ICMparams& p, fldval&)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    uint32_t flags = f->currentFlags();
    bool alpha = ICMflag(p, 9) && (flags & ICFpageAlpha);
    int position = ICMint(p, 6), sizeClass = ICMint(p, 7);
    auto picture = pictureParam(p, 8);
    if (!picture) {
        if (sizeClass < 1 || sizeClass > 3)
            return;
        int32_t side = 16 * sizeClass;
        picture = std::make_shared<os::Surface>(side, side, 32, pixelOf(blankColour));
    }
    if (flags & ICFpagePicture) {
        savePicture(*f, *picture, page, alpha);
        return;
    }
    auto full = ICMfullPicture(*f, alpha);
    if (!full || position < 0 || position >= ICFpositions || (sizeClass != 5 && !rowOf(flags, sizeClass)))
        return;
    qrect cell = ICFcellRectAny(position, sizeClass);
    ICFcopyRect(*picture, qrect{0, 0, cell.right - cell.left, cell.bottom - cell.top}, *full, cell.left, cell.top);
    savePicture(*f, *full, page, alpha);
}

// "$setpageinfo": new flags from row 1 (the picture kinds and the colour depth kept); the rows
// both the old and new flags have are carried over, new rows start white.
void ICMsetPageInfo(ICMparams& p, fldval&)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    std::unique_ptr<qlist> row = ICMlistParam(p, 6);
    if (!row)
        return;
    auto column = [&](int c) {
        fldvalbuf v;
        row->getColVal(1, c, 127, 0, v);
        bool ok = true;
        return v.type() != fftEmpty && v.getLongConv(ok) == 1 && ok;
    };
    uint32_t old = f->currentFlags();
    uint32_t flags = old & (ICFpagePicture | ICFpage24Bit | ICFpageAlpha);
    for (auto [c, bit] : {std::pair{1, 0x001u}, std::pair{2, 0x002u}, std::pair{3, 0x004u}, std::pair{4, 0x008u},
                          std::pair{5, 0x010u}, std::pair{6, 0x020u}, std::pair{8, 0x080u}, std::pair{13, 0x400u}})
        flags |= column(c) ? bit : 0;
    bool alphaWanted = column(10);
    auto normal = ICMfullPicture(*f, false);
    auto alphaOld = ICMfullPicture(*f, true);
    f->setCurrentFlags(flags);
    for (bool alpha : {true, false}) {
        if (alpha && !alphaWanted)
            continue;
        const auto& from = alpha ? alphaOld : normal;
        int32_t w = (flags & ICFpageCells) ? ICFcellPageWidth : ICFpageWidth;
        int32_t h = (flags & ICFpageCells) ? ICFcellPageHeight : ICFpageHeight;
        if ((flags & ICFpagePicture) && from)
            w = from->width(), h = from->height();
        os::Surface built(w, h, 32, opaqueWhite);
        built.setHasAlpha(alpha);
        if (from && (flags & (ICFpagePicture | ICFpageCells)))
            ICFcopyRect(*from, qrect{0, 0, w - 1, h - 1}, built, 0, 0);
        for (int sizeClass = 1; from && sizeClass <= 3; ++sizeClass) {
            if (!rowOf(old, sizeClass) || !rowOf(flags, sizeClass))
                continue;
            for (int k = 0; k < ICFpositions; ++k) {
                qrect cell = ICFcellRect(k, sizeClass);
                ICFcopyRect(*from, cell, built, cell.left, cell.top);
            }
        }
        savePicture(*f, built, page, alpha);
    }
}
