// os/display: the display as a whole: screen size, metrics, colours, cursor
// shape, pictures of windows and of the screen, and the choice of driver.
#include "os/display.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "os/caret.h"
#include "os/driver.h"
#include "os/embed.h"
#include "os/update.h"
#include "os/window.h"
#include "os/wmstate.h"
#include "os/x11display.h"

namespace os {

using namespace detail;

namespace {

// Keeps the size, colours and cursor shape in one process-wide record, and makes pictures by
// copying rows out of the surfaces of top-level windows. The setters for size and colour store
// first and send their message afterwards, so a window that asks back while handling it reads the
// new value. The driver sits in a slot with a mutex of its own, and calls on it go through a
// shared pointer copied out of that slot. Going back to no driver also restores the headless size
// and clears the work area.
struct DisplayState {
    int32_t width = 1280, height = 1024;
    int32_t doubleClick = 500;
    Color colors[sys::count] = {
        rgb(200, 208, 212), rgb(58, 110, 165),  rgb(10, 36, 106),   rgb(128, 128, 128), rgb(212, 208, 200),
        rgb(255, 255, 255), rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(255, 255, 255),
        rgb(212, 208, 200), rgb(212, 208, 200), rgb(128, 128, 128), rgb(10, 36, 106),   rgb(255, 255, 255),
        rgb(212, 208, 200), rgb(128, 128, 128), rgb(128, 128, 128), rgb(0, 0, 0),       rgb(212, 208, 200),
        rgb(255, 255, 255), rgb(64, 64, 64),    rgb(212, 208, 200), rgb(0, 0, 0),       rgb(255, 255, 225),
        rgb(181, 181, 181), rgb(0, 0, 128),     rgb(166, 202, 240), rgb(192, 192, 192), rgb(10, 36, 106),
        rgb(212, 208, 200),
    };
    intptr_t cursor = cur::arrow;
    std::mutex areaMu;  // the work area is read under the window system's lock too
    Rect workArea;      // empty: the whole screen
};

DisplayState& ds()
{
    // Allocated once and never deleted, so code that still runs while static objects are destroyed
    // at exit can use it.
    static auto* d = new DisplayState;
    return *d;
}

void tellTopLevel(uint32_t id, uintptr_t wp, intptr_t lp)
{
    winEnumTop([&](Win w) {
        msgSend(w, id, wp, lp);
        return true;
    });
}

SurfaceRef crop(const Surface& s, const Rect& r)
{
    // The result can be smaller than asked: r {-10, 5, 20, 30} on a 100 by 100 surface becomes {0,
    // 5, 20, 30}, a picture of 20 by 25.
    Rect c = intersect(r, s.bounds());
    auto out = std::make_shared<Surface>(c.width(), c.height());
    for (int32_t y = 0; y < c.height(); y++)
        std::copy_n(s.row(c.top + y) + c.left, c.width(), out->row(y));
    return out;
}

}  // namespace

void displaySetSize(int32_t width, int32_t height)
{
    {
        // The inner block ends this hold on the mutex before the messages go out, because sending
        // them runs window procedures.
        Lock l(st().mu);
        ds().width = std::max(1, width);
        ds().height = std::max(1, height);
    }
    tellTopLevel(msg::displayChange, 32, makeLong(width, height));
}

Rect displayRect() { return Rect{0, 0, ds().width, ds().height}; }

Rect displayWorkArea()
{
    Rect screen = displayRect(), area;
    {
        std::lock_guard<std::mutex> g(ds().areaMu);
        area = ds().workArea;
    }
    // Clipped when read, not when stored, so the answer fits the current size: {0, 30, 1280, 1100}
    // on a 1280 by 1024 screen gives {0, 30, 1280, 1024}. An area that is empty or wholly off the
    // screen gives the whole screen.
    Rect w = intersect(area, screen);
    return w.empty() ? screen : w;
}

namespace {
std::atomic<uint32_t> g_beeps{0};
}

void displayBeep()
{
    g_beeps++;
    // The local shared pointer keeps the driver alive through the call even if another thread
    // replaces it meanwhile; the slot's mutex is already free by then.
    if (auto d = displayDriver())
        d->beep();
}

uint32_t displayBeepCount() { return g_beeps.load(); }

int32_t sysMetric(int index)
{
    const DisplayState& d = ds();
    switch (index) {
    case sm::cxScreen:
    case sm::cxFullScreen: return d.width;
    case sm::cyScreen: return d.height;
    // Metrics built from the size are worked out on each call and so follow displaySetSize: with a
    // height of 1024 this is 1004, and cyMaximized is 1032.
    case sm::cyFullScreen: return d.height - 20;
    case sm::cxVScroll:
    case sm::cyHScroll:
    case sm::cyVScroll:
    case sm::cxHScroll:
    case sm::cyVThumb:
    case sm::cxHThumb: return 16;
    case sm::cyCaption:
    case sm::cyMenu: return 20;
    case sm::cxBorder:
    case sm::cyBorder:
    case sm::mousePresent: return 1;
    case sm::cxDlgFrame:
    case sm::cyDlgFrame: return 3;
    case sm::cxIcon:
    case sm::cyIcon:
    case sm::cxCursor:
    case sm::cyCursor: return 32;
    case sm::swapButton: return st().swapButtons ? 1 : 0;
    case sm::cxMin:
    case sm::cxMinTrack: return 112;
    case sm::cyMin:
    case sm::cyMinTrack: return 27;
    case sm::cxSize:
    case sm::cySize: return 18;
    case sm::cxFrame:
    case sm::cyFrame: return 4;
    case sm::cxDoubleClk:
    case sm::cyDoubleClk:
    case sm::cxDrag:
    case sm::cyDrag: return 4;
    case sm::cxEdge:
    case sm::cyEdge: return 2;
    case sm::cxSmIcon:
    case sm::cySmIcon:
    case sm::cySmCaption: return 16;
    case sm::cxSmSize:
    case sm::cySmSize: return 14;
    case sm::cxMinimized: return 160;
    case sm::cyMinimized: return 26;
    case sm::cxMaxTrack: return d.width + 12;
    case sm::cyMaxTrack: return d.height + 12;
    case sm::cxMaximized: return d.width + 8;
    case sm::cyMaximized: return d.height + 8;
    case sm::cMouseButtons: return 3;
    default: return 0;
    }
}

Color sysColor(int index) { return index >= 0 && index < sys::count ? ds().colors[index] : rgb(0, 0, 0); }

void sysSetColor(int index, Color c)
{
    if (index < 0 || index >= sys::count)
        return;
    // Only the low 24 bits are kept: 0xFF102030 is stored as 0x102030.
    ds().colors[index] = c & 0xFFFFFF;
    tellTopLevel(msg::sysColorChange, 0, 0);
}

int32_t doubleClickTime() { return ds().doubleClick; }
void setDoubleClickTime(int32_t ms) { ds().doubleClick = std::max(1, ms); }

intptr_t cursorShape()
{
    Lock l(st().mu);
    return ds().cursor;
}

void cursorSetShape(intptr_t shape)
{
    Lock l(st().mu);
    ds().cursor = shape;
}

SurfaceRef displayWindowSurface(Win topLevel)
{
    Lock l(st().mu);
    WinRec* r = liveRec(topLevel);
    // A window with a parent has no surface of its own to hand out, so it gets null just like a
    // dead handle.
    if (!r || r->parent)
        return nullptr;
    ensureSurface(r);
    return r->surface;
}

namespace detail {
Region caretScreenArea()
{
    Region area;
    if (!caretIsShown())
        return area;
    Win owner = caretOwner();
    area = winVisibleRegion(owner, true);
    // Clipping happens in the owner's client coordinates, and only then is the result moved to the
    // screen: a caret at {10, 10, 12, 26} with the client origin at (100, 50) ends as {110, 60,
    // 112, 76}.
    area.intersect(caretRect());
    Point o = winClientToScreen(owner, Point{0, 0});
    area.offset(o.x, o.y);
    // Top-level windows in front of the owner's (an open menu, a popup list) cover the caret.
    const Win root = winRoot(owner);
    Lock l(st().mu);
    // The list runs from front to back, so everything met before the owner's root lies in front of
    // it, and the loop can stop there.
    for (const WinRec* t : st().top) {
        if (t->handle == root)
            break;
        if (t->style & ws::visible)
            area.subtract(t->rect);
    }
    return area;
}
}  // namespace detail

SurfaceRef displayCompose()
{
    DisplayState& d = ds();
    auto screen = std::make_shared<Surface>(d.width, d.height, 32, toPixel(d.colors[sys::background]));
    // Worked out before the lock below, since caretScreenArea takes the same mutex itself.
    Region caretArea = caretScreenArea();
    Lock l(st().mu);
    auto& top = st().top;
    // Walked in reverse, from the back, so that windows further in front overwrite those behind
    // them.
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        WinRec* t = *it;
        if (!(t->style & ws::visible))
            continue;
        ensureSurface(t);
        const Surface& s = *t->surface;
        // Only the part on the screen is copied. A window at {-20, 10, 80, 60} gives dst.left 0,
        // so each row is read from its column 20 and 80 pixels are copied.
        Rect dst = intersect(t->rect, screen->bounds());
        for (int32_t y = dst.top; y < dst.bottom; y++)
            std::copy_n(s.row(y - t->rect.top) + (dst.left - t->rect.left), dst.width(), screen->row(y) + dst.left);
    }
    for (const Rect& c : caretArea.rects()) {
        Rect cc = intersect(c, screen->bounds());
        for (int32_t y = cc.top; y < cc.bottom; y++)
            for (int32_t x = cc.left; x < cc.right; x++)
                screen->row(y)[x] ^= 0x00FFFFFF;
    }
    return screen;
}

int displaySavePng(Win win, const Rect& area, const std::string& path)
{
    SurfaceRef pic;
    if (win == 0) {
        SurfaceRef screen = displayCompose();
        pic = area.empty() ? screen : crop(*screen, area);
    } else {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return 5;  // PngBadArgs
        // A child's pixels lie in its top-level window's surface, so the picture is cut out of
        // that one.
        WinRec* root = rootOf(r);
        ensureSurface(root);
        Point ro = windowOrigin(root), o = windowOrigin(r);
        // The window's place within the root's surface: with the root at (100, 50) and a 200 by 40
        // child at (130, 90), this is {30, 40, 230, 80}.
        Rect whole{o.x - ro.x, o.y - ro.y, o.x - ro.x + r->rect.width(), o.y - ro.y + r->rect.height()};
        Rect want = whole;
        if (!area.empty())
            want = intersect(whole, Rect{whole.left + area.left, whole.top + area.top, whole.left + area.right,
                                         whole.top + area.bottom});
        pic = crop(*root->surface, want);
    }
    // The lock ended with the block above; pic is a copy or a freshly composed screen, so the file
    // is written without holding up the window system.
    return pic->savePng(path);
}

// ---- Drivers ----

namespace {
// The flag mirrors whether driver is set and changes only under mu, which lets displayHasDriver
// answer without the mutex.
struct DriverSlot {
    std::mutex mu;
    std::shared_ptr<DisplayDriver> driver;
    std::atomic<bool> present{false};
    int32_t headlessW = 0, headlessH = 0;  // the headless size to go back to
};

DriverSlot& slot()
{
    static auto* s = new DriverSlot;
    return *s;
}

bool sameWord(const char* a, const char* b) { return strcasecmp(a, b) == 0; }
}  // namespace

namespace detail {
std::shared_ptr<DisplayDriver> displayDriver()
{
    DriverSlot& s = slot();
    if (!s.present.load(std::memory_order_acquire))
        return nullptr;
    // The driver may have been removed since the flag was read; the copy made under the mutex is
    // then simply null.
    std::lock_guard<std::mutex> g(s.mu);
    return s.driver;
}

bool displayHasDriver() { return slot().present.load(std::memory_order_acquire); }

std::shared_ptr<DisplayDriver> displaySetDriver(std::shared_ptr<DisplayDriver> d)
{
    DriverSlot& s = slot();
    std::shared_ptr<DisplayDriver> old;
    {
        std::lock_guard<std::mutex> g(s.mu);
        // The size is noted only when going from headless to a driver. Replacing one driver by
        // another keeps the first note, not the size the earlier driver had set.
        if (!s.driver && d) {
            s.headlessW = ds().width;
            s.headlessH = ds().height;
        }
        old = std::move(s.driver);
        s.driver = std::move(d);
        s.present.store(s.driver != nullptr, std::memory_order_release);
    }
    // Done after the slot's mutex is released: displaySetSize runs window procedures, and one that
    // beeps would come back to displayDriver and lock the same non-recursive mutex.
    if (old && !displayHasDriver()) {
        // Cleared before the size message goes out, so a window that handles it already gets the
        // whole restored screen as its work area.
        displaySetWorkArea(Rect{});
        displaySetSize(s.headlessW, s.headlessH);
    }
    return old;
}

void displaySetWorkArea(const Rect& area)
{
    std::lock_guard<std::mutex> g(ds().areaMu);
    ds().workArea = area;
}
}  // namespace detail

std::string displayStart(bool serverMode)
{
    if (serverMode)
        return displayDriverName();
    const char* want = std::getenv("ZARVO_DISPLAY");
    const char* display = std::getenv("DISPLAY");
    bool force = false;
    // A variable that is set but empty counts as not set.
    if (want && *want) {
        if (sameWord(want, "headless"))
            return displayDriverName();
        if (sameWord(want, "x11"))
            force = true;
        else
            std::fprintf(stderr, "zarvo: ZARVO_DISPLAY=%s is neither headless nor x11; choosing by DISPLAY\n", want);
    }
    // An explicit x11 skips this test, so opening is tried, and a failure reported, even without
    // DISPLAY.
    if (!force && (!display || !*display))
        return displayDriverName();
    std::string why;
    if (!x11Open(nullptr, why))
        std::fprintf(stderr, "zarvo: no X11 display (%s); the windows stay on the headless display\n", why.c_str());
    return displayDriverName();
}

std::string displayDriverName()
{
    auto d = displayDriver();
    return d ? d->name() : "headless";
}

void displayStop() { displaySetDriver(nullptr); }

bool displayEmbed(Win topLevel, uint32_t foreignWindow)
{
    std::shared_ptr<detail::DisplayDriver> d = detail::displayDriver();
    Rect r;
    // The order matters: the driver is asked only about an existing window, and r is used only
    // after embed has succeeded.
    if (!d || !winIsWindow(topLevel) || !d->embed(topLevel, foreignWindow, r))
        return false;
    winSetPos(topLevel, 0, r.left, r.top, r.width(), r.height(), swp::noZOrder | swp::noActivate);
    return true;
}

}  // namespace os
