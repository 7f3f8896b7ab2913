// The splash window; see splashwindow.h.
#include "windows/splashwindow.h"

#include <algorithm>

#include "core/errors.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "platform/gdi.h"
#include "platform/wnd.h"
#include "platform/wndborder.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/resourcebitmap.h"

namespace {

constexpr uint32_t pictureBitmap = 21;
constexpr int fatalNoMemory = 1109;
// The bar: x 14 to 114, from 31 to 23 pixels above the picture's bottom.
constexpr int32_t barLeft = 14, barRight = 114, barAbove = 31, barBelow = 23;
constexpr uint8_t barBorderStyle = 10;
constexpr uint32_t barDone = 0x00663300u;  // RGB (0, 51, 102) as the system stores it
constexpr uint32_t barRest = 0x8000002du;
// The window's own click and key events.
constexpr int32_t eventClick = 11, eventKey = 21;

class splashwindow : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    bool eraseBackground(os::Win, os::Dc*) override { return true; }
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;

    qrect barRect() const
    {
        return qrect{barLeft, picture.bottom + 1 - barAbove, barRight, picture.bottom + 1 - barBelow};
    }
    void redrawBar()
    {
        const qrect r = barRect();
        if (os::Win win = FLDgetHwnd(this)) {
            WNDinvalidateRect(win, &r);
            WNDupdateWindow(win);
        }
    }

    qrect picture;
    int32_t steps = -1, done = 0;
    bool ignoreFirstClick = false;
};

splashwindow* openSplash()
{
    xwnd* o = XWNDfindById(int32_t(SPLASHwindowId));
    return o ? dynamic_cast<splashwindow*>(o->rootField) : nullptr;
}

void fillRect(os::Dc* dc, const qrect& r, uint32_t colour)
{
    if (r.right < r.left)
        return;
    os::Handle brush = os::createSolidBrush(GDIgetRealColor(colour));
    dc->fillRect(os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, brush);
    os::deleteObject(brush);
}

}  // namespace

bool splashwindow::paint(os::Win win, WNDpaintStruct& ps)
{
    fldDialogWindow::paint(win, ps);
    if (!ps.dc)
        return true;
    int32_t width = 0, height = 0;
    GDIdrawResourceBitmap(ps.dc, picture, pictureBitmap, width, height, true);
    if (steps <= 0)
        return true;
    qrect bar = barRect();
    WNDborderStruct border{};
    border.kind = barBorderStyle;
    WNDpaintBorder(win, ps.dc, &bar, &border);
    WNDinsetBorderRect(win, &bar, &border);
    const int32_t split = bar.left + done * (bar.right - bar.left + 1) / steps;
    fillRect(ps.dc, qrect{bar.left, bar.top, split - 1, bar.bottom}, barDone);
    fillRect(ps.dc, qrect{split, bar.top, bar.right, bar.bottom}, barRest);
    return true;
}

void splashwindow::handleChildEvent(fldbasic*, fldevent& event, qevent*& result)
{
    if (event.code != eventClick && event.code != eventKey)
        return;
    result = &EVTemptyEvent;
    if (ignoreFirstClick) {
        ignoreFirstClick = false;
        return;
    }
    if (xwnd* o = getWindowObject())
        XWNDclose(o, 0, 0);
}

xwnd* SPLASHopen(bool ignoreFirstClick)
{
    if (xwnd* open = XWNDfindById(int32_t(SPLASHwindowId))) {
        XWNDbringToFront(open, 1, 1);
        return open;
    }
    FLDCREATE rec;
    rec.kind = int32_t(SPLASHwindowId);
    auto* w = new splashwindow(&rec);
    xwnd* o = WNDopenDialog(w, SPLASHwindowId);
    if (!o)
        ERRreport("SPLASH", __LINE__, true, fatalNoMemory);
    o->id = int32_t(SPLASHwindowId);
    w->ignoreFirstClick = ignoreFirstClick;
    // The client area takes the picture's size.
    int32_t width = 0, height = 0;
    GDIdrawResourceBitmap(nullptr, qrect{}, pictureBitmap, width, height, false);
    w->picture = qrect{0, 0, width - 1, height - 1};
    qrect client{0, 0, int16_t(width), int16_t(height)};
    XWNDsetClientRect(o, &client);
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    if (os::Win win = FLDgetHwnd(w)) {
        WNDinvalidateRect(win, nullptr);
        WNDupdateWindow(win);
    }
    return o;
}

void SPLASHsetSteps(int32_t libraries)
{
    if (splashwindow* w = openSplash()) {
        w->steps = std::max<int32_t>(libraries, 0);
        w->done = 0;
        w->redrawBar();
    }
}

void SPLASHstep()
{
    splashwindow* w = openSplash();
    if (!w || w->steps < 0 || w->done >= w->steps)
        return;
    ++w->done;
    w->redrawBar();
}

void SPLASHdone()
{
    splashwindow* w = openSplash();
    if (!w || w->steps < 0)
        return;
    w->done = w->steps;
    w->redrawBar();
    if (xwnd* o = w->getWindowObject())
        XWNDclose(o, 0, 0);
}

bool SPLASHprogress(int32_t& steps, int32_t& done)
{
    splashwindow* w = openSplash();
    if (!w)
        return false;
    steps = w->steps;
    done = w->done;
    return true;
}
