// os/x11embed: one of our top-level windows shown inside a window of another
// program, as the desktop's embedding protocol (XEmbed, version 0) has it from
// the embedded side. Its X window becomes a child of the other program's
// window, says through _XEMBED_INFO that it wants to be shown, fills that
// window and follows its size and place; the embedder's activation and focus
// messages reach the window as ours would, and when the embedder's window
// goes the window is asked to close.
#include <cstdlib>
#include <iterator>

#include "os/x11driver.h"

namespace os::detail {

namespace {

constexpr uint32_t xembedVersion = 0, xembedMapped = 1;
enum : uint32_t {
    embeddedNotify = 0,
    windowActivate = 1,
    windowDeactivate = 2,
    focusIn = 4,
    focusOut = 5,
};

}  // namespace

bool X11Driver::hostGeometry(xcb_window_t host, Rect& screen)
{
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, host), nullptr);
    if (!g)
        return false;
    auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, host, screen_->root, 0, 0), nullptr);
    if (t)
        screen = Rect{t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
    bool ok = t != nullptr;
    free(g);
    free(t);
    return ok;
}

bool X11Driver::embed(Win topLevel, uint32_t foreign, Rect& screen)
{
    std::lock_guard<std::mutex> g(mu_);
    if (lost_ || !foreign || findX(foreign) || !hostGeometry(foreign, screen))
        return false;
    // Its changes of size and place, and its end, reach us.
    uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, foreign, XCB_CW_EVENT_MASK, &mask);
    embedHosts_[topLevel] = foreign;
    if (XWin* e = find(topLevel))
        embedNow(*e, foreign);
    xcb_flush(c_);
    return true;
}

void X11Driver::embedNow(XWin& e, xcb_window_t host)
{
    Rect r;
    if (!hostGeometry(host, r))
        return;
    e.host = host;
    e.hostOrigin = Point{r.left, r.top};
    const uint32_t info[2] = {xembedVersion, xembedMapped};
    setProp(e.id, atoms_.xembedInfo, atoms_.xembedInfo, 32, 2, info);
    xcb_reparent_window(c_, e.id, host, int16_t(e.sent.left - r.left), int16_t(e.sent.top - r.top));
    e.reparented = true;
}

bool X11Driver::handleHostEvent(xcb_generic_event_t* ev, std::vector<Action>& out)
{
    const uint8_t type = ev->response_type & 0x7F;
    xcb_window_t w = 0;
    if (type == XCB_CONFIGURE_NOTIFY)
        w = reinterpret_cast<xcb_configure_notify_event_t*>(ev)->window;
    else if (type == XCB_DESTROY_NOTIFY)
        w = reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window;
    else
        return false;
    bool host = false;
    for (auto& [win, e] : wins_) {
        if (!w || e.host != w)
            continue;
        host = true;
        if (type == XCB_DESTROY_NOTIFY) {
            e.host = 0;
            out.push_back(Action{Action::Close, win, Rect{}});
            continue;
        }
        Rect r;
        if (hostGeometry(w, r)) {
            e.hostOrigin = Point{r.left, r.top};
            out.push_back(Action{Action::Configure, win, r});
        }
    }
    if (host && type == XCB_DESTROY_NOTIFY)
        for (auto it = embedHosts_.begin(); it != embedHosts_.end();)
            it = it->second == w ? embedHosts_.erase(it) : std::next(it);
    return host;
}

bool X11Driver::handleXembed(xcb_client_message_event_t* ev, std::vector<Action>& out)
{
    XWin* e = findX(ev->window);
    if (!e || ev->format != 32 || ev->type != atoms_.xembed || !atoms_.xembed)
        return false;
    switch (ev->data.data32[1]) {
    case embeddedNotify:
        // An embedder that took the window in by itself says which window it is.
        if (!e->host && ev->data.data32[3])
            e->host = ev->data.data32[3];
        break;
    case windowActivate:
    case focusIn:
        focusSent_ = e->win;
        out.push_back(Action{Action::Activate, e->win, Rect{}});
        break;
    case windowDeactivate:
    case focusOut: out.push_back(Action{Action::Deactivate, e->win, Rect{}}); break;
    default: break;
    }
    return true;
}

}  // namespace os::detail
