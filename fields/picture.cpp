// fields/picture: the picture field: see picture.h.
#include "fields/picture.h"

#include <cstring>

#include "os/scrollbar.h"
#include "os/window.h"

namespace {

bool hasScrollBars(os::Win w)
{
    return w && (WNDgetWindowLong(w, -16) & (os::ws::hScroll | os::ws::vScroll));
}

}  // namespace

fldpicture::fldpicture(const FLDCREATE* record) : fldbasic(record) { kind = FLDkindPicture; }

bool fldpicture::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    // A field with scroll bars never scales its picture.
    bool bars = hasScrollBars(win);
    painter.scale = !noScaling && !bars;
    qrect client;
    WNDgetClientRect(win, &client);
    uint32_t fore = 0, back = 0;
    uint16_t pat = 0;
    getColours(fore, back, pat);
    int32_t sx = bars ? os::scrollGetPos(win, os::bar::horz) : 0;
    int32_t sy = bars ? os::scrollGetPos(win, os::bar::vert) : 0;
    PICFpaint(painter, ps.dc, client, sx, sy, bars, back);
    return true;
}

bool fldpicture::eraseBackground(os::Win win, os::Dc* dc)
{
    // The paint fills what the picture leaves; without a picture the field base erases.
    if (painter.picture.length() > 0)
        return true;
    return fldbasic::eraseBackground(win, dc);
}

fldpicture* FLDasPicture(fldbasic* field)
{
    return FLDisField(field) ? dynamic_cast<fldpicture*>(field) : nullptr;
}

bool FLDsetPicture(fldbasic* field, const uint8_t* bytes, int32_t length, bool redraw)
{
    fldpicture* f = FLDasPicture(field);
    if (!f)
        return false;
    const handle& old = f->painter.picture;
    bool same = old.length() == length && (length == 0 || std::memcmp(old.data(), bytes, size_t(length)) == 0);
    if (!same && !PICFsetPicture(f->painter, bytes, length))
        return false;
    if (redraw && !same)
        f->invalidateRect(nullptr);
    return true;
}
