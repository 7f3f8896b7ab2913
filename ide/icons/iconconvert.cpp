// The icon file methods that remake a page's pictures: "$dragtosize" (a cell copied to another
// size), "$resizepage" (a picture page drawn at a new size) and "$convto24" (a page made a 24-bit
// colour page, with or without an alpha picture). See iconmethods.h.
#include <memory>

#include "values/fldval.h"

#include "ide/icons/iconcalls.h"
#include "library/services.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/objects.h"
#include "platform/gdicolours.h"
#include "platform/gdipictures.h"

namespace {

constexpr uint32_t blankColour = 0x8000002D;
constexpr os::Pixel greenPixel = 0xFF00CC00;

bool rowOf(uint32_t flags, int sizeClass) { return flags & (ICFpageRow16 << (sizeClass - 1)); }

// A rectangle of one picture stretched (nearest pixel) onto a rectangle of another.
void stretchRect(const os::Surface& from, const qrect& source, os::Surface& to, const qrect& target)
{
    int32_t sw = source.right - source.left + 1, sh = source.bottom - source.top + 1;
    int32_t tw = target.right - target.left + 1, th = target.bottom - target.top + 1;
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;
    for (int32_t y = 0; y < th; ++y)
        for (int32_t x = 0; x < tw; ++x)
            to.set(target.left + x, target.top + y, from.get(source.left + x * sw / tw, source.top + y * sh / th));
}

// A picture drawn into a new picture of a size, over the blank colour, by the platform's picture
// drawing (keeping its size, or stretched to fill).
std::shared_ptr<os::Surface> redrawn(const handle& picture, int32_t width, int32_t height, bool alpha, bool keepSize)
{
    os::Handle bitmap = os::createBitmap(width, height, 32, alpha);
    if (!bitmap)
        return nullptr;
    std::shared_ptr<os::Surface> out;
    {
        auto dc = os::Dc::memory();
        dc->selectObject(bitmap);
        os::bitmapSurface(bitmap)->fill(os::toPixel(os::Color(GDIgetRealColor(blankColour))));
        qrect r{0, 0, width - 1, height - 1};
        GDIdrawPicture(dc.get(), picture.data(), picture.size(), 0, &r, keepSize ? 1 : 0, 0);
        out = std::make_shared<os::Surface>(*os::bitmapSurface(bitmap));
    }
    os::deleteObject(bitmap);
    out->setHasAlpha(alpha);
    return out;
}

// The parameters of "$transfer" mode 2 (the whole normal picture into the alpha one) for a page.
class wholeTransfer final : public ICMparams {
public:
    wholeTransfer(int32_t handle, int32_t page) : values_{handle, page, 0, 2} {}
    int count() const override { return 7; }
    bool get(int n, fldval& out) override
    {
        if (n < 4 || n > 7)
            return false;
        out.setLong(values_[n - 4]);
        return true;
    }
    void put(int, fldval&) override {}

private:
    int32_t values_[4];
};

}  // namespace

// "$dragtosize": the cell of a position (from 1) copied from one size class to another.
void ICMdragToSize(ICMparams& p, fldval&)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    uint32_t flags = f->currentFlags();
    int position = ICMint(p, 6) - 1, from = ICMint(p, 7), to = ICMint(p, 8);
    bool alpha = ICMflag(p, 9);
    if (position < 0 || position >= ICFpositions || from < 1 || from > 3 || to < 1 || to > 3 ||
        !rowOf(flags, from) || !rowOf(flags, to) || (alpha && !(flags & ICFpageAlpha)))
        return;
    auto full = ICMfullPicture(*f, alpha);
    if (!full)
        return;
    os::Surface source(*full);
    stretchRect(source, ICFcellRect(position, from), *full, ICFcellRect(position, to));
    f->savePageBitmap(*full, page, alpha);
}

// "$resizepage": a picture page's normal (which 0), alpha (1) or both (15) pictures drawn at a new
// size; option 1 stretches the old picture over it, any other keeps its size.
void ICMresizePage(ICMparams& p, fldval&)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f || !(f->currentFlags() & ICFpagePicture))
        return;
    int32_t width = ICMint(p, 6), height = ICMint(p, 7);
    int which = ICMint(p, 9);
    if (width <= 0 || height <= 0 || int64_t(width) * height > ICFmaxPicturePixels)
        return;
    for (bool alpha : {false, true}) {
        if (which != 15 && which != (alpha ? 1 : 0))
            continue;
        if (alpha && !(f->currentFlags() & ICFpageAlpha))
            continue;
        handle old;
        f->getPagePicture(old, alpha);
        if (old.size() == 0)
            continue;
        if (auto picture = redrawn(old, width, height, alpha, ICMint(p, 8) != 1))
            f->savePageBitmap(*picture, page, alpha);
    }
}

// "$convto24": mode 1 a 24-bit page with its rows and the green transparent colour, mode 2 the
// same with an alpha picture, mode 3 the page's own flags with an alpha picture.
void ICMconvertTo24(ICMparams& p, fldval& result)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    int mode = ICMint(p, 6);
    uint32_t old = f->currentFlags();
    if (mode < 1 || mode > 3 || (old & (ICFpagePicture | ICFpageCells)))
        return;
    uint32_t flags = mode == 3 ? old | ICFpageAlpha : ICFpage24Bit | (old & ICFpageRows) | ICFpageGreen;
    if (mode == 2)
        flags |= ICFpageAlpha;
    auto normal = ICMfullPicture(*f, false);
    if (!normal)
        return;
    if ((old & ICFpageSystemColours) && LIBserviceTable().preparePicture)
        LIBserviceTable().preparePicture(*normal);
    f->setCurrentFlags(flags);
    if (mode != 3)
        f->savePageBitmap(*normal, page, false);
    if (mode == 1)
        return;
    os::Surface alpha(*normal);
    alpha.setHasAlpha(true);
    if (flags & ICFpageGreen)
        for (int32_t i = 0; i < alpha.width() * alpha.height(); ++i)
            if ((alpha.data()[i] | os::kOpaque) == greenPixel)
                alpha.data()[i] = 0;
    f->savePageBitmap(alpha, page, true);
    wholeTransfer transfer(ICMint(p, 4), page);
    ICMtransfer(transfer, result);
}
