// The scroll bars of a tab pane's pages: whether pages have them (the style flags, given to every
// page window), their ranges (each page covers the fields and background objects on it, one unit
// beyond, or one client size beyond in design mode), and the scroll positions, the same on every page.
#include <algorithm>
#include <cstdint>

#include "fields/eventproc.h"
#include "fields/tree.h"
#include "listfields/tabpane.h"
#include "os/scrollbar.h"
#include "platform/wnd.h"

namespace {

constexpr uint32_t windowVScroll = 0x00200000, windowHScroll = 0x00100000;
constexpr uintptr_t thumbPosition = 4;

void unite(qrect& into, const qrect& r)
{
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

}  // namespace

void fldtpane::applyPageScrollBars()
{
    for (const auto& t : tabs) {
        os::Win w = pageWindow(t.get());
        if (!w)
            continue;
        uint32_t s = WNDgetWindowLong(w, -16) & ~(windowVScroll | windowHScroll);
        s |= (style & TPANEpageVScroll) ? windowVScroll : 0;
        s |= (style & TPANEpageHScroll) ? windowHScroll : 0;
        WNDsetWindowLong(w, -16, s);
    }
}

void fldtpane::updatePageScrollRanges()
{
    if (dying)
        return;
    const bool design = inDesign();
    for (const auto& t : tabs) {
        os::Win w = pageWindow(t.get());
        if (!w)
            continue;
        qrect client;
        WNDgetClientRect(w, &client);
        qrect r = client;
        bool any = false;
        const qpoint offset{os::scrollGetPos(w, os::bar::horz) * hUnit, os::scrollGetPos(w, os::bar::vert) * vUnit};
        for (fldbasic* f = firstChild; f; f = f->nextSibling) {
            if (dynamic_cast<fldpane*>(f) || !FLDgetHwnd(f) || os::winParent(FLDgetHwnd(f)) != w)
                continue;
            qrect c;
            FLDgetRectInParent(f, c);
            unite(r, qrect{c.left + offset.x, c.top + offset.y, c.right + offset.x, c.bottom + offset.y});
            any = true;
        }
        // The objects drawn on the page already hold their place on its surface.
        for (const auto& o : objects)
            if (o && o->window == w) {
                unite(r, o->area());
                any = true;
            }
        if (!any && design) {
            r.right *= 2;
            r.bottom *= 2;
        } else if (any) {
            r.right += design ? client.right - client.left + 1 : hUnit;
            r.bottom += design ? client.bottom - client.top + 1 : vUnit;
        }
        os::ScrollInfo across, down;
        across.mask = down.mask = os::sif::range | os::sif::page;
        across.max = hUnit > 0 ? std::max((r.right - r.left + 1) / hUnit, 0) : 0;
        across.page = t->page->pageUnits(false);
        down.max = vUnit > 0 ? std::max((r.bottom - r.top + 1) / vUnit, 0) : 0;
        down.page = t->page->pageUnits(true);
        os::scrollSetInfo(w, os::bar::horz, across, true);
        os::scrollSetInfo(w, os::bar::vert, down, true);
    }
}

int32_t fldtpane::pageScrollPosition(bool vertical)
{
    os::Win w = pageWindow(findTab(1, false));
    return w ? os::scrollGetPos(w, vertical ? os::bar::vert : os::bar::horz) : 0;
}

void fldtpane::scrollPages(bool vertical, int32_t position)
{
    // The message carries a signed 16-bit position: below 0 means the top, beyond it the end.
    position = std::clamp(position, 0, int32_t(INT16_MAX));
    const uintptr_t wp = thumbPosition | (uintptr_t(uint16_t(position)) << 16);
    for (const auto& t : tabs)
        if (os::Win w = pageWindow(t.get()))
            t->page->eventProc(w, vertical ? FLDmVScroll : FLDmHScroll, wp, 0, 0);
}
