// os/x11display: the X11 driver's connection, its X windows and the pixels
// it puts into them. See os/x11driver.h for how the parts fit.
#include "os/x11display.h"

#include <sys/mman.h>
#include <unistd.h>

#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "os/bitmap.h"
#include "os/caret.h"
#include "os/codepage.h"
#include "os/display.h"
#include "os/input.h"
#include "os/window.h"
#include "os/wmstate.h"
#include "os/x11driver.h"

namespace os {
namespace detail {

namespace {

// ICCCM and desktop numbers the driver uses.
constexpr uint32_t kWithdrawnState = 0, kNormalState = 1, kIconicState = 3;
constexpr uint32_t kHintInput = 1, kHintState = 2;
constexpr uint32_t kSizeUSPosition = 1, kSizeUSSize = 2, kSizePPosition = 4, kSizePSize = 8, kSizeMin = 16,
                   kSizeMax = 32;
constexpr uint32_t kMotifDecorations = 2;
constexpr size_t kShmMax = size_t(64) << 20;
constexpr size_t kMaxRectsPerPush = 32;

const char* connectionError(int code)
{
    switch (code) {
    case XCB_CONN_ERROR: return "no X server answers there, or it refused the connection";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "the X server lacks an extension the driver needs";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name is not valid";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the display has no such screen";
    default: return "the connection failed";
    }
}

// Popups without a caption (menus, drop-down lists, tips) are placed by the
// program alone; the desktop manages the others.
bool isManaged(uint32_t style) { return !(style & ws::popup) || (style & ws::caption) == ws::caption; }

// The protocol's limits: positions in 16 bits, sizes from 1 to 32767.
int16_t xPos(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }
uint16_t xSize(int32_t v) { return uint16_t(std::clamp<int32_t>(v, 1, 32767)); }

std::string latin1Of(const std::string& text)
{
    std::string out = text;
    for (char& ch : out)
        if (uint8_t(ch) >= 0x80 && uint8_t(ch) < 0xA0)
            ch = '?';
    return out;
}

}  // namespace

// ---- Connection ----

std::shared_ptr<X11Driver> X11Driver::open(const char* name, std::string& why)
{
    std::shared_ptr<X11Driver> d(new X11Driver);
    if (!d->connect(name, why))
        return nullptr;
    return d;
}

bool X11Driver::connect(const char* name, std::string& why)
{
    const char* shown = name ? name : std::getenv("DISPLAY");
    std::string where = std::string("\"") + (shown ? shown : "") + "\"";
    if (!shown || !*shown) {
        why = "DISPLAY is not set";
        return false;
    }
    int screenNo = 0;
    c_ = xcb_connect(name, &screenNo);
    if (int e = xcb_connection_has_error(c_)) {
        why = "cannot open " + where + ": " + connectionError(e);
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNo && it.rem; i++)
        xcb_screen_next(&it);
    screen_ = it.rem ? it.data : nullptr;
    if (!screen_) {
        why = "cannot open " + where + ": " + connectionError(XCB_CONN_CLOSED_INVALID_SCREEN);
        return false;
    }
    // Pixels go out as they are in memory: 0x00RRGGBB in 32 bits, low byte first.
    const xcb_setup_t* setup = xcb_get_setup(c_);
    bool formatOk = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24 && f.data->bits_per_pixel == 32)
            formatOk = true;
    xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen_->root_visual)
                visual = v.data;
    if (!formatOk || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || screen_->root_depth != 24 || !visual ||
        visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF) {
        why = where + " does not show 24-bit true colour";
        return false;
    }
    if (!keys_.open(c_, why)) {
        why = where + ": " + why;
        return false;
    }
    maxRequest_ = xcb_get_maximum_request_length(c_) * 4;
    internAtoms();
    gc_ = xcb_generate_id(c_);
    uint32_t noExposures = 0;
    xcb_create_gc(c_, gc_, screen_->root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    cursorStart();
    uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, screen_->root, XCB_CW_EVENT_MASK, &rootEvents);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c_, &xcb_shm_id);
    if (shm && shm->present) {
        xcb_shm_query_version_reply_t* v = xcb_shm_query_version_reply(c_, xcb_shm_query_version(c_), nullptr);
        shmOk_ = v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2));
        free(v);
    }
    xcb_flush(c_);
    return true;
}

// The screen's size and work area become the display's, once the driver is the display's.
void X11Driver::start()
{
    displaySetSize(screen_->width_in_pixels, screen_->height_in_pixels);
    clipboardStart();
    std::lock_guard<std::mutex> g(mu_);
    readWorkArea();
}

X11Driver::~X11Driver()
{
    if (clipPeer_)
        clipboardSetPeer(nullptr);
    for (xcb_generic_event_t* ev : stash_)
        free(ev);
    shmClose();
    cursorStop();
    if (c_)
        xcb_disconnect(c_);  // the server destroys our windows, cursors and font with the connection
}

void X11Driver::internAtoms()
{
    const char* names[] = {
        "WM_PROTOCOLS",      "WM_DELETE_WINDOW", "WM_STATE",    "WM_CHANGE_STATE", "_NET_WM_NAME",
        "_NET_WM_ICON_NAME", "_NET_WM_ICON",     "UTF8_STRING", "_MOTIF_WM_HINTS", "_NET_WORKAREA", "WM_S0",
        "_XEMBED",           "_XEMBED_INFO"};
    constexpr size_t n = sizeof names / sizeof names[0];
    xcb_intern_atom_cookie_t cookies[n];
    for (size_t i = 0; i < n; i++)
        cookies[i] = xcb_intern_atom(c_, 0, uint16_t(strlen(names[i])), names[i]);
    xcb_atom_t got[n];
    for (size_t i = 0; i < n; i++) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, cookies[i], nullptr);
        got[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
    }
    atoms_ = Atoms{got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7], got[8], got[9], got[10], got[11],
                   got[12]};
}

void X11Driver::readWorkArea()
{
    auto ck = xcb_get_property(c_, 0, screen_->root, atoms_.workArea, XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* r = xcb_get_property_reply(c_, ck, nullptr);
    Rect area;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 16) {
        auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        area = Rect{int32_t(v[0]), int32_t(v[1]), int32_t(v[0] + v[2]), int32_t(v[1] + v[3])};
    }
    free(r);
    displaySetWorkArea(area);
}

// A window manager owns the WM_S0 selection while it runs.
bool X11Driver::desktopManaged()
{
    auto* r = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atoms_.wmS0), nullptr);
    bool managed = r && r->owner != XCB_NONE;
    free(r);
    return managed;
}

int X11Driver::fd() { return lost_ ? -1 : xcb_get_file_descriptor(c_); }

void X11Driver::beep()
{
    std::lock_guard<std::mutex> g(mu_);
    xcb_bell(c_, 0);
    xcb_flush(c_);
}

void X11Driver::warpPointer(Point p)
{
    std::lock_guard<std::mutex> g(mu_);
    xcb_warp_pointer(c_, XCB_NONE, screen_->root, 0, 0, 0, 0, xPos(p.x), xPos(p.y));
    xcb_flush(c_);
}

// ---- Windows ----

XWin* X11Driver::find(Win w)
{
    auto it = wins_.find(w);
    return it == wins_.end() ? nullptr : &it->second;
}

XWin* X11Driver::findX(xcb_window_t id)
{
    for (auto& [w, e] : wins_)
        if (e.id == id)
            return &e;
    return nullptr;
}

void X11Driver::setProp(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, uint8_t format, uint32_t n, const void* data)
{
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, prop, type, format, n, data);
}

XWin& X11Driver::create(const Top& t)
{
    XWin& e = wins_[t.win];
    e.win = t.win;
    e.id = xcb_generate_id(c_);
    e.managed = isManaged(t.style);
    e.sent = t.rect;
    e.fixedSize = !(t.style & ws::thickFrame);
    e.minSize = t.minSize;
    uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE |
                      XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                      XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                      XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    // No background (what it shows always comes from us); contents stay at the
    // top left when it changes size, as our surface does.
    uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST, e.managed ? 0u : 1u, events,
                         cursorFor(cursorShape_)};
    xcb_create_window(
        c_, XCB_COPY_FROM_PARENT, e.id, screen_->root, xPos(t.rect.left), xPos(t.rect.top), xSize(t.rect.width()),
        xSize(t.rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
    xcb_atom_t protocols[] = {atoms_.deleteWindow};
    setProp(e.id, atoms_.protocols, XCB_ATOM_ATOM, 32, 1, protocols);
    static const char wmClass[] = "zarvo\0Zarvo";
    setProp(e.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    uint32_t motif[5] = {kMotifDecorations, 0, 0, 0, 0};  // the window draws its own frame
    setProp(e.id, atoms_.motif, atoms_.motif, 32, 5, motif);
    if (e.managed)
        dndAware(e.id);
    if (XWin* o = t.owner ? find(t.owner) : nullptr)
        setProp(e.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &o->id);
    setHints(e, t, t.style & ws::minimize);
    setTitle(e, t.text);
    setIcon(e, t.icon);
    auto host = embedHosts_.find(t.win);
    if (host != embedHosts_.end())
        embedNow(e, host->second);
    return e;
}

// The desktop shows the icon from 32-bit ARGB rows behind its width and
// height: what the mask keeps of the colour is opaque (or as opaque as the
// colour's own alpha), the rest, inverted pixels too, is transparent.
void X11Driver::setIcon(XWin& e, intptr_t icon)
{
    e.icon = icon;
    IconInfo info;
    if (!icon || !iconInfo(Handle(icon), info) || !info.mask || info.mask->width() <= 0 || info.mask->height() <= 0) {
        xcb_delete_property(c_, e.id, atoms_.netIcon);
        return;
    }
    int32_t w = info.mask->width(), h = info.mask->height();
    std::vector<uint32_t> data{uint32_t(w), uint32_t(h)};
    data.reserve(2 + size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            bool kept = (info.mask->get(x, y) & 0xFFFFFF) == 0xFFFFFF;
            Pixel c = info.color ? info.color->get(x, y) : kBlackPixel;
            uint32_t alpha = info.color && info.color->hasAlpha() ? c >> 24 : 0xFF;
            data.push_back(kept ? 0 : (alpha << 24 | (c & 0xFFFFFF)));
        }
    setProp(e.id, atoms_.netIcon, XCB_ATOM_CARDINAL, 32, uint32_t(data.size()), data.data());
}

void X11Driver::setTitle(XWin& e, const std::string& text)
{
    e.title = text;
    std::string utf8 = cp1252ToUtf8(text), latin1 = latin1Of(text);
    setProp(e.id, atoms_.netName, atoms_.utf8, 8, uint32_t(utf8.size()), utf8.data());
    setProp(e.id, atoms_.netIconName, atoms_.utf8, 8, uint32_t(utf8.size()), utf8.data());
    setProp(e.id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(latin1.size()), latin1.data());
    setProp(e.id, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, uint32_t(latin1.size()), latin1.data());
}

// Where the window is and how small it may get; a window without a sizing
// frame keeps its size.
void X11Driver::setHints(XWin& e, const Top& t, bool iconic)
{
    uint32_t wm[9] = {kHintInput | kHintState, 1, iconic ? kIconicState : kNormalState};
    setProp(e.id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wm);
    uint32_t size[18] = {};
    size[0] = kSizeUSPosition | kSizeUSSize | kSizePPosition | kSizePSize | kSizeMin;
    size[1] = uint32_t(t.rect.left), size[2] = uint32_t(t.rect.top);
    size[3] = uint32_t(t.rect.width()), size[4] = uint32_t(t.rect.height());
    size[5] = uint32_t(std::max(1, e.minSize.x)), size[6] = uint32_t(std::max(1, e.minSize.y));
    if (e.fixedSize) {
        size[0] |= kSizeMax;
        size[5] = size[7] = uint32_t(std::max(1, t.rect.width()));
        size[6] = size[8] = uint32_t(std::max(1, t.rect.height()));
    }
    setProp(e.id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, size);
}

void X11Driver::configure(XWin& e, const Rect& r)
{
    // An embedded window's place is in its host's coordinates.
    const Point o = e.host ? e.hostOrigin : Point{};
    uint32_t v[] = {uint32_t(int32_t(xPos(r.left - o.x))), uint32_t(int32_t(xPos(r.top - o.y))), xSize(r.width()),
                    xSize(r.height())};
    auto ck = xcb_configure_window(
        c_, e.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, v);
    e.configSeq = uint16_t(ck.sequence);
    e.sent = r;
}

void X11Driver::showWindow(XWin& e, bool iconic)
{
    e.mapAsked = true;
    e.iconAsked = iconic;
    xcb_map_window(c_, e.id);
}

void X11Driver::hideWindow(XWin& e)
{
    e.mapAsked = false;
    e.iconAsked = e.iconic = false;
    xcb_unmap_window(c_, e.id);
    if (e.managed) {
        // A window manager learns of the withdrawal from a copy sent to the root.
        xcb_unmap_notify_event_t ev{};
        ev.response_type = XCB_UNMAP_NOTIFY;
        ev.event = screen_->root;
        ev.window = e.id;
        xcb_send_event(c_, 0, screen_->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    }
}

// Minimising is the desktop's business; without a window manager the window
// just goes out of sight until it is restored.
void X11Driver::iconify(XWin& e)
{
    e.iconAsked = true;
    if (!e.managed || !desktopManaged()) {
        e.mapAsked = false;
        xcb_unmap_window(c_, e.id);
        return;
    }
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = e.id;
    ev.type = atoms_.changeState;
    ev.data.data32[0] = kIconicState;
    xcb_send_event(c_, 0, screen_->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

void X11Driver::dropGone(const std::vector<Win>& live)
{
    for (auto it = wins_.begin(); it != wins_.end();) {
        if (std::find(live.begin(), live.end(), it->first) != live.end()) {
            ++it;
            continue;
        }
        xcb_destroy_window(c_, it->second.id);
        if (focusSent_ == it->first)
            focusSent_ = 0;
        embedHosts_.erase(it->first);
        it = wins_.erase(it);
    }
}

// Brings one top-level window's X window up to date, pixels last.
void X11Driver::reconcile(const Top& t, const Region& caret)
{
    bool minimized = t.style & ws::minimize;
    bool show = (t.style & ws::visible) && !t.rect.empty();
    XWin* e = find(t.win);
    if (!e && !show)
        return;  // no X window until it is first shown
    Region fresh;
    if (!e) {
        e = &create(t);
        fresh = Region(Rect{0, 0, t.rect.width(), t.rect.height()});
    }
    if (e->title != t.text)
        setTitle(*e, t.text);
    if (e->icon != t.icon)
        setIcon(*e, t.icon);
    if (!show) {
        if (e->mapAsked || e->iconAsked)
            hideWindow(*e);
        return;
    }
    if (minimized) {
        if (e->iconAsked || e->iconic)
            return;
        if (e->mapAsked) {
            iconify(*e);
        } else if (e->managed && desktopManaged()) {
            setHints(*e, t, true);
            showWindow(*e, true);  // shown minimised from the start, as the hints say
        } else {
            e->iconAsked = true;  // out of sight until restored
        }
        return;
    }
    if (e->sent != t.rect) {
        if (e->fixedSize && (e->sent.width() != t.rect.width() || e->sent.height() != t.rect.height()))
            setHints(*e, t, false);
        configure(*e, t.rect);
    }
    if (!e->mapAsked || e->iconAsked) {
        if (e->iconAsked)
            setHints(*e, t, false);
        showWindow(*e, false);
        fresh = Region(Rect{0, 0, t.rect.width(), t.rect.height()});
    }
    // The caret is drawn into what is sent, never into the surface.
    Region caretHere = caret;
    caretHere.intersect(t.rect);
    caretHere.offset(-t.rect.left, -t.rect.top);
    Region area = t.damage;
    area.unite(fresh);
    if (!(caretHere == e->caret)) {
        area.unite(e->caret);
        area.unite(caretHere);
        e->caret = caretHere;
    }
    if (t.surface && !area.empty())
        push(*e, *t.surface, area);
}

// The thread's front window goes on top when it changed (the desktop orders
// the rest).
void X11Driver::raiseFront(ThreadQ* q, const std::vector<Top>& tops)
{
    Win front = 0;
    for (const Top& t : tops)
        if ((t.style & ws::visible) && !(t.style & ws::minimize) && find(t.win)) {
            front = t.win;
            break;
        }
    Win& last = front_[q];
    if (front == last)
        return;
    last = front;
    if (XWin* e = front ? find(front) : nullptr) {
        uint32_t above = XCB_STACK_MODE_ABOVE;
        e->configSeq = uint16_t(xcb_configure_window(c_, e->id, XCB_CONFIG_WINDOW_STACK_MODE, &above).sequence);
    }
}

// The keyboard follows the active window while the program has the user.
void X11Driver::focusActive()
{
    Win active = appIsActive() ? activeGet() : 0;
    if (active == focusSent_)
        return;
    XWin* e = active ? find(active) : nullptr;
    if (active && (!e || !e->viewable))
        return;  // once it shows
    focusSent_ = active;
    if (e)
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, e->id, XCB_CURRENT_TIME);
}

// The calling thread's top-level windows as they are now (their damage
// taken), and every live top-level window's handle.
void X11Driver::snapshot(ThreadQ* q, std::vector<Top>& tops, std::vector<Win>& live)
{
    Lock l(st().mu);
    for (WinRec* t : st().top) {
        live.push_back(t->handle);
        if (t->thread != q || t->created != 1)
            continue;
        Top s;
        s.win = t->handle;
        s.rect = t->rect;
        s.style = t->style;
        s.owner = t->owner;
        s.text = t->text;
        s.icon = t->icons[1] ? t->icons[1] : t->icons[0] ? t->icons[0] : t->cls ? t->cls->info.icon : 0;
        if (t->style & ws::visible) {
            ensureSurface(t);
            s.surface = t->surface;
            s.damage = std::move(t->damage);
            t->damage.clear();
        }
        tops.push_back(std::move(s));
    }
}

// Windows about to get an X window the desktop manages say how small they
// may get (a window procedure runs: no lock held).
void X11Driver::askMinSizes(std::vector<Top>& tops)
{
    {
        std::lock_guard<std::mutex> g(mu_);
        for (Top& t : tops)
            t.known = find(t.win) != nullptr;
    }
    for (Top& t : tops) {
        if (t.known || !(t.style & ws::visible) || !isManaged(t.style))
            continue;
        MinMax mm;
        mm.minTrack = Point{sysMetric(sm::cxMinTrack), sysMetric(sm::cyMinTrack)};
        mm.maxTrack = Point{sysMetric(sm::cxMaxTrack), sysMetric(sm::cyMaxTrack)};
        msgSend(t.win, msg::getMinMaxInfo, 0, reinterpret_cast<intptr_t>(&mm));
        t.minSize = mm.minTrack;
    }
}

void X11Driver::sync(ThreadQ* q)
{
    // A window procedure asked below may wait for messages, which syncs again.
    static thread_local bool busy = false;
    if (busy || lost_)
        return;
    struct Busy {
        Busy() { busy = true; }
        ~Busy() { busy = false; }
    } guard;
    Region caret = caretScreenArea();
    std::vector<Top> tops;
    std::vector<Win> live;
    snapshot(q, tops, live);
    askMinSizes(tops);
    std::lock_guard<std::mutex> g(mu_);
    if (lost_)
        return;
    shmSettle(false);
    dropGone(live);
    for (const Top& t : tops)
        reconcile(t, caret);
    placeSites();
    raiseFront(q, tops);
    focusActive();
    applyCursor();
    applyClip();
    if (shmUsed_ && !fencePending_) {
        fence_ = xcb_get_input_focus(c_).sequence;
        fencePending_ = true;
    }
    xcb_flush(c_);
}

// ---- Pixels ----

bool X11Driver::shmOpen(size_t bytes)
{
    shmClose();
    bytes = std::min(kShmMax, (bytes + 0xFFFF) & ~size_t(0xFFFF));
    shmOk_ = false;  // unless all goes well
    int fd = memfd_create("zarvo-pixels", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    void* addr = MAP_FAILED;
    if (ftruncate(fd, off_t(bytes)) == 0)
        addr = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (addr == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    xcb_shm_seg_t seg = xcb_generate_id(c_);
    // The server takes its own copy of the descriptor; xcb closes ours once sent.
    xcb_generic_error_t* err = xcb_request_check(c_, xcb_shm_attach_fd_checked(c_, seg, fd, 1));
    if (err) {
        free(err);
        munmap(addr, bytes);
        return false;  // a server on another machine cannot share memory with us
    }
    shmSeg_ = seg;
    shmAddr_ = static_cast<uint8_t*>(addr);
    shmSize_ = bytes;
    shmUsed_ = 0;
    shmOk_ = true;
    return true;
}

void X11Driver::shmClose()
{
    if (!shmAddr_)
        return;
    shmSettle(true);
    xcb_shm_detach(c_, shmSeg_);
    munmap(shmAddr_, shmSize_);
    shmAddr_ = nullptr;
    shmSize_ = shmUsed_ = 0;
}

// The segment may be written again once the server has read it: it has when
// the request sent after the last put has its answer.
void X11Driver::shmSettle(bool wait)
{
    if (!fencePending_) {
        if (wait && shmUsed_) {
            free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
            shmUsed_ = 0;
        }
        return;
    }
    void* reply = nullptr;
    xcb_generic_error_t* err = nullptr;
    if (wait) {
        reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus_cookie_t{fence_}, &err);
    } else if (!xcb_poll_for_reply(c_, fence_, &reply, &err)) {
        return;  // not yet: later puts go behind the ones in flight
    }
    free(reply);
    free(err);
    fencePending_ = false;
    shmUsed_ = 0;
}

void X11Driver::push(XWin& e, const Surface& s, const Region& area)
{
    Region clipped = area;
    clipped.intersect(intersect(s.bounds(), Rect{0, 0, 32767, 32767}));
    std::vector<Rect> rects = clipped.rects();
    if (rects.size() > kMaxRectsPerPush)
        rects = {clipped.box()};
    for (const Rect& r : rects)
        putRect(e, s, r);
}

// Sends one rectangle of the surface, in bands that fit the shared segment or
// one request, with the caret inverted on the way.
void X11Driver::putRect(XWin& e, const Surface& s, const Rect& r)
{
    size_t rowBytes = size_t(r.width()) * 4;
    if (shmOk_ && !shmAddr_)
        shmOpen(std::max(size_t(screen_->width_in_pixels) * screen_->height_in_pixels * 4, rowBytes));
    std::vector<Rect> caret = e.caret.rects();
    std::vector<uint8_t> plain;
    for (int32_t y = r.top; y < r.bottom;) {
        int32_t rows = r.bottom - y;
        uint8_t* dst;
        if (shmAddr_) {
            if (shmSize_ - shmUsed_ < rowBytes)
                shmSettle(true);
            rows = int32_t(std::min<size_t>(rows, (shmSize_ - shmUsed_) / rowBytes));
            dst = shmAddr_ + shmUsed_;
        } else {
            rows = int32_t(std::min<size_t>(rows, std::max<size_t>(1, (maxRequest_ - 64) / rowBytes)));
            plain.resize(rowBytes * size_t(rows));
            dst = plain.data();
        }
        for (int32_t i = 0; i < rows; i++)
            std::memcpy(dst + rowBytes * size_t(i), s.row(y + i) + r.left, rowBytes);
        Rect band{r.left, y, r.right, y + rows};
        for (const Rect& c : caret) {
            Rect k = intersect(c, band);
            for (int32_t yy = k.top; yy < k.bottom; yy++)
                for (int32_t xx = k.left; xx < k.right; xx++)
                    reinterpret_cast<Pixel*>(dst + rowBytes * size_t(yy - y))[xx - r.left] ^= 0x00FFFFFF;
        }
        if (shmAddr_) {
            xcb_shm_put_image(c_, e.id, gc_, uint16_t(r.width()), uint16_t(rows), 0, 0, uint16_t(r.width()),
                              uint16_t(rows), int16_t(r.left), int16_t(y), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shmSeg_,
                              uint32_t(shmUsed_));
            shmUsed_ += rowBytes * size_t(rows);
            if (fencePending_) {
                // That fence no longer covers everything in the segment: the next one will.
                xcb_discard_reply(c_, fence_);
                fencePending_ = false;
            }
        } else {
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, e.id, gc_, uint16_t(r.width()), uint16_t(rows),
                          int16_t(r.left), int16_t(y), 0, 24, uint32_t(plain.size()), plain.data());
        }
        y += rows;
    }
}

// ---- Test hooks ----

xcb_window_t X11Driver::windowOf(Win w)
{
    std::lock_guard<std::mutex> g(mu_);
    XWin* e = find(w);
    return e ? e->id : 0;
}

bool X11Driver::roundTrip()
{
    std::lock_guard<std::mutex> g(mu_);
    if (lost_)
        return false;
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return !xcb_connection_has_error(c_);
}

SurfaceRef X11Driver::picture(Win w)
{
    std::lock_guard<std::mutex> g(mu_);
    XWin* e = find(w);
    if (!e || lost_)
        return nullptr;
    uint16_t width = xSize(e->sent.width()), height = xSize(e->sent.height());
    auto ck = xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, e->id, 0, 0, width, height, ~0u);
    xcb_get_image_reply_t* r = xcb_get_image_reply(c_, ck, nullptr);
    if (!r)
        return nullptr;
    auto s = std::make_shared<Surface>(width, height);
    size_t n = size_t(s->width()) * size_t(s->height());
    if (size_t(xcb_get_image_data_length(r)) >= n * 4) {
        std::memcpy(s->data(), xcb_get_image_data(r), n * 4);
        for (size_t i = 0; i < n; i++)
            s->data()[i] |= kOpaque;
    }
    free(r);
    return s;
}

}  // namespace detail

using namespace detail;

namespace {
std::shared_ptr<X11Driver> current() { return std::dynamic_pointer_cast<X11Driver>(displayDriver()); }
}  // namespace

bool x11Open(const char* name, std::string& why)
{
    std::shared_ptr<X11Driver> d = X11Driver::open(name, why);
    if (!d)
        return false;
    displaySetDriver(d);
    d->start();
    Lock l(st().mu);
    wakeAll();  // the owners of windows show them from their next wait
    return true;
}

uint32_t x11WindowOf(Win topLevel)
{
    auto d = current();
    return d ? d->windowOf(topLevel) : 0;
}

bool x11RoundTrip()
{
    auto d = current();
    return d && d->roundTrip();
}

SurfaceRef x11WindowPicture(Win topLevel)
{
    auto d = current();
    return d ? d->picture(topLevel) : nullptr;
}

}  // namespace os
