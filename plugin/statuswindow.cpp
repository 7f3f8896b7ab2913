// plugin/statuswindow: the status box of a display on the screen: a window in the plug-in
// window, ticking every 50 ms, that shows itself once the wait has lasted a second and draws the
// progress strip through the GUI layer (see status.h for what is drawn where and when).
//
// The box is a plain window of the window system rather than one of the GUI layer's own: in a
// process that also runs the program's platform layer (the web client host), the layer's window
// class name is already the platform's, whose windows would not route to the box.
#include <cstdint>
#include <map>
#include <vector>

#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/pixmaps.h"
#include "guilib/shapes.h"
#include "guilib/sharedpictures.h"
#include "os/dc.h"
#include "os/display.h"
#include "os/message.h"
#include "os/timer.h"
#include "os/update.h"
#include "os/window.h"
#include "plugin/status.h"

namespace {

using namespace klpw;

constexpr std::uint32_t tickMs = 50;
constexpr std::uint32_t normalTimer = 31;
constexpr std::uint32_t frameColour = GDIsysColourFlag + 0x34;
constexpr std::uint32_t doneColour = GDIsysColourFlag + 2;
constexpr std::uint32_t waitingColour = GDIsysColourFlag + 0x2D;
// The layer's stock brush that paints in the text colour.
constexpr int textColourBrush = 4;
constexpr std::int32_t firstPlace = 20;
// The box's size for a first frame without a picture.
constexpr std::int32_t noPictureWidth = 66, noPictureHeight = 1;
constexpr char boxClass[] = "ZarvoPluginStatus";
// The window's extra bytes hold its box.
constexpr int boxSlot = 0;

std::intptr_t boxProc(os::Win win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp);

void fill(os::Dc* dc, qrect r, std::uint32_t colour)
{
    if (r.right < r.left || r.bottom < r.top)
        return;
    std::uint32_t old = GDIsetTextColor(dc, colour);
    GDIfillRect(dc, &r, GDIgetStockBrush(textColourBrush));
    GDIsetTextColor(dc, old);
}

class statusWindow final {
public:
    statusWindow(tPluginClient& c, int kind) : client(c), kind(kind) {}

    bool open()
    {
        if (!os::winIsWindow(client.window))
            return false;
        os::ClassInfo found;
        if (!os::classFind(boxClass, found)) {
            os::ClassInfo info;
            info.name = boxClass;
            info.proc = &boxProc;
            info.windowExtra = int(sizeof(void*));
            info.cursor = os::cur::arrow;
            os::classRegister(info);
        }
        os::CreateInfo info;
        info.className = boxClass;
        info.style = os::ws::child | os::ws::clipSiblings | os::ws::clipChildren;
        info.width = info.height = firstPlace;
        info.parent = client.window;
        win = os::winCreate(info);
        if (!win)
            return false;
        os::winSetLong(win, boxSlot, reinterpret_cast<std::intptr_t>(this));
        timer = kind == PLGkindPlayback ? PLGtimerPlaybackStatus : normalTimer;
        os::timerSet(win, timer, tickMs);
        return true;
    }

    ~statusWindow()
    {
        for (auto& [id, picture] : pictures)
            if (picture)
                GDIdeleteHPIXMAP(picture);
        if (win && os::winIsWindow(win)) {
            os::timerKill(win, timer);
            os::winSetLong(win, boxSlot, 0);
            os::winDestroy(win);
        }
    }

    std::intptr_t proc(std::uint32_t m, std::uintptr_t wp, std::intptr_t lp)
    {
        if (m == os::msg::paint) {
            paint();
            return 0;
        }
        if (m == os::msg::eraseBkgnd)
            return 1;
        if (m == os::msg::timer && wp == timer) {
            tick();
            return 1;
        }
        return os::winDefProc(win, m, wp, lp);
    }

private:
    tStatusKind& state() { return client.status->kinds[kind]; }

    // The picture of a frame, made on first use from its PNG behind a shared picture's header;
    // null when the file has no such frame or its bytes make no picture.
    HPIXMAP pictureOf(int id)
    {
        auto found = pictures.find(id);
        if (found != pictures.end())
            return found->second;
        HPIXMAP picture = nullptr;
        tStatusDisplay& d = state().display;
        if (const tStatusEntry* e = d.lookUp(std::uint8_t(id))) {
            std::vector<std::uint8_t> shared(std::size_t(GDIpngStart), 0);
            shared[1] = eGDIpictPng;
            shared.insert(shared.end(), d.bytesOf(*e), d.bytesOf(*e) + e->length);
            picture = GDIHPIXMAPfromSharedPicture(shared.data(), std::int32_t(shared.size()));
        }
        pictures[id] = picture;
        return picture;
    }

    void tick()
    {
        now += tickMs;
        bool wasVisible = state().window.visible;
        const int frame = PLGstatusTick(client, kind, now);
        if (!frame)
            return;
        shownFrame = frame;
        tStatusKind& k = state();
        if (!k.window.visible)
            return;
        if (!wasVisible)
            place();
        // Without animation frames and before any progress, the strip runs.
        if (k.display.frameCount() == 0 && !k.window.progressSeen) {
            os::Rect c;
            os::winClientRect(win, c);
            const std::int32_t length = c.right - 1 - c.left - 3;
            running = running + 1 > length ? 1 : running + 1;
        }
        os::winInvalidateRect(win, nullptr, false);
    }

    void place()
    {
        os::Rect area;
        os::winClientRect(client.window, area);
        tStatusKind& k = state();
        const bool frames = k.display.frameCount() > 0;
        HPIXMAPinfo size{noPictureWidth, noPictureHeight, 0, 0};
        if (HPIXMAP first = frames ? pictureOf(1) : nullptr)
            GDIgetHPIXMAPinfo(first, &size);
        qrectInclusive r = PLGstatusBox(area.right - area.left, area.bottom - area.top, frames, size.width,
                                        size.height, (k.display.layout() >> 2) & 7, 0);
        os::winSetPos(win, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, os::swp::noActivate);
        os::winShow(win, os::show::showNA);
    }

    void paint()
    {
        os::PaintInfo ps;
        os::Dc* dc = os::paintBegin(win, ps);
        if (!dc) {
            os::paintEnd(win, ps);
            return;
        }
        os::Rect c;
        os::winClientRect(win, c);
        const qrect r{c.left, c.top, c.right - 1, c.bottom - 1};
        tStatusKind& k = state();
        std::int32_t received = k.window.received, total = 0;
        if (k.display.frameCount() == 0 && !k.window.progressSeen)
            received = running, total = r.right - r.left - 3;
        else if (k.window.downloadMode)
            total = k.window.size;
        drawStrip(dc, r, received, total);
        // The frame's picture, unscaled, one pixel in from the top-left corner.
        if (HPIXMAP picture = k.display.frameCount() > 0 && shownFrame > 0 ? pictureOf(shownFrame) : nullptr) {
            HPIXMAPinfo size;
            GDIgetHPIXMAPinfo(picture, &size);
            const qrect to{1, 1, size.width, size.height};
            GDIdrawHPIXMAP(dc, picture, nullptr, &to, false);
        }
        os::paintEnd(win, ps);
    }

    // The strip along the bottom: framed, a line across it above, filled up to its share.
    static void drawStrip(os::Dc* dc, const qrect& r, std::int32_t received, std::int32_t total)
    {
        os::Handle pen = GDIcreatePen(1, frameColour, 0);
        os::Handle old = dc->selectObject(pen);
        GDIframeRect(dc, &r);
        dc->selectObject(old);
        GDIdeleteObject(pen);
        fill(dc, qrect{r.left + 1, r.bottom - PLGstatusStripHeight, r.right - 1, r.bottom - PLGstatusStripHeight},
             frameColour);
        const qrectInclusive strip{r.left, r.top, r.right, r.bottom};
        const std::int32_t upTo = total > 0 ? PLGstripFill(strip, received, total) : r.left;
        fill(dc, qrect{r.left + 1, r.bottom - PLGstatusStripHeight + 1, upTo, r.bottom - 1}, doneColour);
        fill(dc, qrect{upTo + 1, r.bottom - PLGstatusStripHeight + 1, r.right - 1, r.bottom - 1}, waitingColour);
    }

    tPluginClient& client;
    int kind;
    os::Win win = 0;
    std::uintptr_t timer = 0;
    std::uint32_t now = 0;
    std::int32_t running = 0;
    int shownFrame = 0;
    std::map<int, HPIXMAP> pictures;
};

std::intptr_t boxProc(os::Win win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp)
{
    auto* box = reinterpret_cast<statusWindow*>(os::winGetLong(win, boxSlot));
    return box ? box->proc(m, wp, lp) : os::winDefProc(win, m, wp, lp);
}

}  // namespace

void PLGopenStatusWindow(tPluginClient& c, int kind)
{
    tStatusKind& k = c.status->kinds[kind];
    if (k.screen)
        return;
    auto* w = new statusWindow(c, kind);
    if (!w->open()) {
        delete w;
        return;
    }
    k.screen = w;
}

void PLGcloseStatusWindow(tPluginClient& c, int kind)
{
    if (!c.status)
        return;
    tStatusKind& k = c.status->kinds[kind];
    delete static_cast<statusWindow*>(k.screen);
    k.screen = nullptr;
}
