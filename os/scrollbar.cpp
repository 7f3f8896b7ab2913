// os/scrollbar: scroll bar values, drawing and tracking.
#include "os/scrollbar.h"

#include <algorithm>
#include <functional>

#include "os/display.h"
#include "os/input.h"
#include "os/timer.h"
#include "os/update.h"
#include "os/window.h"
#include "os/wmstate.h"

namespace os {

using namespace detail;

namespace {

// scrollTrack's repeat filter matches on this id and leaves the window's other timer messages
// alone.
constexpr uintptr_t kTrackTimer = 0xFFFFFFF0u;
// Serves both as the shortest proportional thumb and as the shortest track that gets a thumb at
// all.
constexpr int32_t kMinThumb = 8;

// The last position that still shows a full page: range 0..99 with page 10 gives 90, while page 0
// or 1 gives 99. The outer max keeps the answer from falling below min, which std::clamp in
// clampPos relies on.
int32_t maxPos(const ScrollData& d) { return std::max(d.min, d.max - std::max(d.page - 1, 0)); }

int32_t clampPos(const ScrollData& d, int32_t p) { return std::clamp(p, d.min, maxPos(d)); }

// The rectangles use the coordinates of the bar given to partsOf, window or screen; arrow, track
// and thumbLen are lengths along the bar. An empty thumb means there is nothing to drag.
struct Parts {
    Rect arrow1, page1, thumb, page2, arrow2;
    bool enabled = false;
    int32_t arrow = 0, track = 0, thumbLen = 0;
};

// a and b are distances along the bar from its top or left end; the result takes the bar's full
// thickness.
Rect span(const Rect& bar, bool vertical, int32_t a, int32_t b)
{
    return vertical ? Rect{bar.left, bar.top + a, bar.right, bar.top + b}
                    : Rect{bar.left + a, bar.top, bar.left + b, bar.bottom};
}

// Painting and hit testing both go through here, so a press meets what was drawn. For a vertical
// bar 16 wide and 200 high, range 0..99, page 10 and position 45: arrows 16, track 168, thumb 168
// * 10 / 100 = 16, room 152, thumb offset 16 + 152 * 45 / 90 = 92.
Parts partsOf(const Rect& bar, bool vertical, const ScrollData& d)
{
    Parts p;
    int32_t len = vertical ? bar.height() : bar.width();
    int32_t thick = vertical ? bar.width() : bar.height();
    // On a short bar the arrows shrink to half its length each, so they never overlap and the
    // track is never negative.
    p.arrow = std::min(thick, len / 2);
    p.track = len - 2 * p.arrow;
    p.enabled = maxPos(d) > d.min;
    p.arrow1 = span(bar, vertical, 0, p.arrow);
    p.arrow2 = span(bar, vertical, len - p.arrow, len);
    int32_t range = d.max - d.min + 1;
    // The product is taken in 64 bits because track times page can exceed 32. Without a page the
    // thumb is as long as an arrow.
    p.thumbLen = d.page > 0 ? std::max<int32_t>(kMinThumb, int32_t(int64_t(p.track) * d.page / std::max(range, 1)))
                            : std::min(p.arrow, p.track);
    // The minimum length may be more than a short track holds.
    p.thumbLen = std::min(p.thumbLen, p.track);
    // With no thumb the whole track becomes page1, and page2 stays empty.
    if (!p.enabled || p.track < kMinThumb) {
        p.page1 = span(bar, vertical, p.arrow, p.arrow + p.track);
        return p;
    }
    int32_t room = p.track - p.thumbLen;
    // Scaling by maxPos rather than max makes the thumb touch the second arrow exactly at the last
    // position.
    int32_t at = p.arrow + int32_t(int64_t(room) * (d.pos - d.min) / std::max(maxPos(d) - d.min, 1));
    p.page1 = span(bar, vertical, p.arrow, at);
    p.thumb = span(bar, vertical, at, at + p.thumbLen);
    p.page2 = span(bar, vertical, at + p.thumbLen, len - p.arrow);
    return p;
}

// Gives a snapshot of the bar's values and its rectangle moved from window to screen coordinates.
// It fails when the window has no such bar in its layout, so callers can use it to notice a bar
// that has gone.
bool barData(Win win, int which, ScrollData& d, Rect& barScreen)
{
    NcLayout L;
    if (which < 0 || which > 1 || !ncLayoutOf(win, L))
        return false;
    Rect wr;
    winRect(win, wr);
    Rect b = which ? L.vBar : L.hBar;
    if (b.empty())
        return false;
    barScreen = Rect{b.left + wr.left, b.top + wr.top, b.right + wr.left, b.bottom + wr.top};
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return false;
    d = r->scroll[which];
    return true;
}

void redrawFrame(Win win) { redrawFrameOnly(win); }

void face(Dc& dc, const Rect& r)
{
    fillSolid(dc, r, sysColor(sys::btnFace));
    bevel(dc, r, sysColor(sys::btnHighlight), sysColor(sys::btnShadow));
}

// A small triangle pointing away from the bar's middle.
void arrowGlyph(Dc& dc, const Rect& r, bool vertical, bool first, Color c)
{
    int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int32_t i = 0; i < 4; i++) {
        int32_t o = first ? i - 2 : 1 - i;
        if (vertical)
            fillSolid(dc, Rect{cx - i, cy + o, cx + i + 1, cy + o + 1}, c);
        else
            fillSolid(dc, Rect{cx + o, cy - i, cx + o + 1, cy + i + 1}, c);
    }
}

void paintBar(Dc& dc, const Rect& bar, bool vertical, const ScrollData& d)
{
    if (bar.empty())
        return;
    Parts p = partsOf(bar, vertical, d);
    fillSolid(dc, bar, sysColor(sys::scrollBar));
    Color g = sysColor(p.enabled ? sys::btnText : sys::grayText);
    face(dc, p.arrow1);
    face(dc, p.arrow2);
    arrowGlyph(dc, p.arrow1, vertical, true, g);
    arrowGlyph(dc, p.arrow2, vertical, false, g);
    if (!p.thumb.empty())
        face(dc, p.thumb);
}

}  // namespace

namespace detail {

// Both bars' values are copied under the lock and painted after it is released. A bar missing from
// the layout has an empty rectangle, which paintBar skips.
void scrollPaintBars(Win win, Dc& dc, const NcLayout& L)
{
    ScrollData h, v;
    {
        Lock l(st().mu);
        WinRec* r = rec(win);
        if (!r)
            return;
        h = r->scroll[0];
        v = r->scroll[1];
    }
    paintBar(dc, L.hBar, false, h);
    paintBar(dc, L.vBar, true, v);
}

// A press on the thumb becomes a drag; one elsewhere sends a step at once and repeats on a timer.
// Neither path changes the stored position: the window does that when it handles the messages.
void scrollTrack(Win win, int which, Point screen)
{
    ScrollData d;
    Rect bar;
    if (!barData(win, which, d, bar))
        return;
    bool vertical = which == bar::vert;
    Parts p = partsOf(bar, vertical, d);
    if (!p.enabled)
        return;
    uint32_t msgId = vertical ? msg::vScroll : msg::hScroll;
    // The high word holds only 16 bits of the position; during a drag the full value is in
    // trackPos, through scrollGetInfo.
    auto send = [&](uint32_t code, int32_t pos) {
        msgSend(win, msgId, uintptr_t(uint32_t(makeLong(int32_t(code), pos))), 0);
    };
    auto at = [&](Point q) { return vertical ? q.y : q.x; };
    if (p.thumb.contains(screen.x, screen.y)) {
        // Where on the thumb the press landed, kept so that the thumb does not jump to the
        // pointer.
        int32_t grab = at(screen) - (vertical ? p.thumb.top : p.thumb.left);
        int32_t start = vertical ? bar.top : bar.left;
        {
            Lock l(st().mu);
            if (WinRec* r = rec(win))
                r->scroll[which].tracking = true, r->scroll[which].trackPos = d.pos;
        }
        int32_t track = d.pos;
        Point endPt;
        trackMouseEx(
            win,
            [&](Point q) {
                // The inverse of the placement in partsOf: with room 152 and last position 90, an
                // offset of 76 gives 45. d and p date from the press, so the scale stays fixed
                // during the drag.
                int32_t room = std::max(p.track - p.thumbLen, 1);
                int32_t off = at(q) - grab - start - p.arrow;
                int32_t pos = clampPos(d, d.min + int32_t(int64_t(off) * (maxPos(d) - d.min) / room));
                if (pos == track)
                    return;
                track = pos;
                {
                    // Stored before the message goes out, so its handler can read it, and the lock
                    // is released before sending. The window is looked up again because a handler
                    // may have destroyed it.
                    Lock l(st().mu);
                    if (WinRec* r = rec(win))
                        r->scroll[which].trackPos = pos;
                }
                send(sb::thumbTrack, pos);
            },
            nullptr, endPt);
        {
            Lock l(st().mu);
            if (WinRec* r = rec(win))
                r->scroll[which].tracking = false;
        }
        send(sb::thumbPosition, track);
        send(sb::endScroll, 0);
        return;
    }
    uint32_t code;
    Rect part;
    if (p.arrow1.contains(screen.x, screen.y))
        code = sb::lineUp, part = p.arrow1;
    else if (p.arrow2.contains(screen.x, screen.y))
        code = sb::lineDown, part = p.arrow2;
    else if (at(screen) < at(Point{p.thumb.left, p.thumb.top}) || p.thumb.empty())
        code = sb::pageUp, part = p.page1;
    else
        code = sb::pageDown, part = p.page2;
    // Started before the first step, so the time the window spends on that step counts towards the
    // delay.
    timerSet(win, kTrackTimer, kScrollDelayMs);
    send(code, 0);
    Point endPt;
    trackMouseEx(
        win, [](Point) {},
        [&](const Msg& m) {
            if (m.id != msg::timer || m.win != win || m.wp != kTrackTimer)
                return false;
            timerSet(win, kTrackTimer, kScrollRepeatMs);  // before the step, so time the step takes counts
            Point c = cursorPos();
            ScrollData now;
            Rect b2;
            // Read afresh on each tick, since the previous step may have moved the thumb or
            // removed the bar.
            if (!barData(win, which, now, b2))
                return true;
            Parts q = partsOf(b2, vertical, now);
            // The channel parts follow the moving thumb, so paging pauses once the thumb reaches
            // the pointer. An arrow keeps its rectangle from the press.
            Rect cur = code == sb::pageUp ? q.page1 : code == sb::pageDown ? q.page2 : part;
            if (cur.contains(c.x, c.y))
                send(code, 0);
            return true;
        },
        endPt);
    timerKill(win, kTrackTimer);
    send(sb::endScroll, 0);
}

}  // namespace detail

// Range, page and position are applied in that order because each limit depends on the one before.
// The position is clamped even when the mask leaves it out: at 90 in 0..99, raising the page from
// 10 to 30 moves it to 70.
int32_t scrollSetInfo(Win win, int which, const ScrollInfo& info, bool redraw)
{
    int32_t pos;
    bool shown;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r || which < 0 || which > 1)
            return 0;
        ScrollData& d = r->scroll[which];
        if (info.mask & sif::range) {
            d.min = info.min;
            d.max = std::max(info.min, info.max);
        }
        if (info.mask & sif::page)
            d.page = info.page;
        // A page as long as the range leaves one position, which disables the bar.
        d.page = std::clamp(d.page, 0, d.max - d.min + 1);
        if (info.mask & sif::pos)
            d.pos = info.pos;
        d.pos = clampPos(d, d.pos);
        pos = d.pos;
        shown = r->style & (which ? ws::vScroll : ws::hScroll);
    }
    // Done after the lock is released, from the values copied out under it.
    if (redraw && shown)
        redrawFrame(win);
    return pos;
}

// Fills the values whatever out.mask says; outside a drag trackPos equals pos.
bool scrollGetInfo(Win win, int which, ScrollInfo& out)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r || which < 0 || which > 1)
        return false;
    const ScrollData& d = r->scroll[which];
    out.min = d.min;
    out.max = d.max;
    out.page = d.page;
    out.pos = d.pos;
    out.trackPos = d.tracking ? d.trackPos : d.pos;
    return true;
}

int32_t scrollSetPos(Win win, int which, int32_t pos, bool redraw)
{
    int32_t old = scrollGetPos(win, which);
    ScrollInfo si;
    si.mask = sif::pos;
    si.pos = pos;
    scrollSetInfo(win, which, si, redraw);
    return old;
}

int32_t scrollGetPos(Win win, int which)
{
    ScrollInfo si;
    return scrollGetInfo(win, which, si) ? si.pos : 0;
}

bool scrollSetRange(Win win, int which, int32_t min, int32_t max, bool redraw)
{
    // Checked here because a 0 from scrollSetInfo may be a real position as well as a failure.
    if (!winIsWindow(win))
        return false;
    ScrollInfo si;
    si.mask = sif::range;
    si.min = min;
    si.max = max;
    scrollSetInfo(win, which, si, redraw);
    return true;
}

bool scrollShow(Win win, int which, bool show)
{
    // Any value other than horz or vert means both bars.
    uint32_t bit = which == bar::horz ? ws::hScroll : which == bar::vert ? ws::vScroll : ws::hScroll | ws::vScroll;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return false;
        uint32_t s = show ? (r->style | bit) : (r->style & ~bit);
        if (s == r->style)
            return true;
        r->style = s;
    }
    // The zeros are ignored because of noMove and noSize; the call is there for frameChanged,
    // which has the client area worked out again.
    winSetPos(win, 0, 0, 0, 0, 0, swp::frameChanged | swp::noMove | swp::noSize | swp::noZOrder | swp::noActivate);
    return true;
}

}  // namespace os
