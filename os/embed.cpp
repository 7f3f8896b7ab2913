// Embedding sites: a window of the display over a window's client area, in which another toolkit
// shows its own window (a Java bean's frame in its component field). On X11 the site is a child
// X window of the top-level X window; the other toolkit makes its window inside it and draws and
// takes input there itself, while the site follows the window it stands over.
#include "os/embed.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "os/driver.h"
#include "os/window.h"
#include "os/x11driver.h"

namespace os {

// Keeps one X window, the site, over the client area of a window that asks for it, and hosts
// another toolkit's window inside. A request goes through the display driver to embedSite, which
// records the site in a table; placeSites then moves, resizes, maps or destroys the X windows to
// match that table. siteEvent watches X events, and when a window appears in a site, embedClient
// greets it and applyEmbedInfo sizes it and shows or hides it.
uint32_t winEmbedSite(Win win)
{
    std::shared_ptr<detail::DisplayDriver> driver = detail::displayDriver();
    return driver && winIsWindow(win) ? driver->embedSite(win) : 0;
}

namespace detail {

namespace {

// The embedding protocol's messages and the flag of its information property.
enum : uint32_t { xembedEmbeddedNotify = 0, xembedWindowActivate = 1, xembedFocusIn = 4, xembedFocusCurrent = 0 };
constexpr uint32_t xembedMapped = 1, xembedVersion = 0;

// Waits for the server's answer, so each call costs a round trip; 0, which is no atom, when the
// request fails.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
}

// X carries positions as signed 16-bit numbers, so a plain cast would wrap: 40000 would turn into
// -25536, where this gives 32767.
int16_t clampPos(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
// X refuses a window of zero width or height, hence the lower limit of 1.
uint16_t clampSize(int32_t v) { return uint16_t(v < 1 ? 1 : v > 32767 ? 32767 : v); }

}  // namespace

// Made under the root until its top-level window has an X window; placeSites puts it there.
uint32_t X11Driver::embedSite(Win win)
{
    std::lock_guard<std::mutex> g(mu_);
    if (lost_)
        return 0;
    if (auto it = sites_.find(win); it != sites_.end())
        return it->second.id;
    XSite site;
    site.id = xcb_generate_id(c_);
    // Of what happens inside, the site hears only of windows made or moved into it.
    uint32_t values[] = {screen_->white_pixel, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, site.id, screen_->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // The atoms are asked for with the first site and kept, since siteEvent and embedClient need
    // them later.
    if (!xembed_) {
        xembed_ = internAtom(c_, "_XEMBED");
        xembedInfo_ = internAtom(c_, "_XEMBED_INFO");
    }
    // Entered in the table before placeSites runs, because that loop is what moves the new site
    // from the root to its top-level window.
    sites_[win] = site;
    placeSites();
    // xcb buffers requests, and the other toolkit may use the id over its own connection, so the
    // window's creation must be sent before the id is handed out.
    xcb_flush(c_);
    return site.id;
}

// Brings each site in line with its window and sends only what has changed since the last call. It
// takes no lock itself; embedSite calls it with mu_ held.
void X11Driver::placeSites()
{
    for (auto it = sites_.begin(); it != sites_.end();) {
        const Win win = it->first;
        XSite& site = it->second;
        if (!winIsWindow(win)) {
            xcb_destroy_window(c_, site.id);
            it = sites_.erase(it);
            continue;
        }
        // Advanced before the early continues below, so that each of them moves on to the next
        // site; the reference to this one stays good.
        ++it;
        const XWin* top = find(winRoot(win));
        // Without an X window to stand in, the site stays where it is and a later call tries
        // again.
        if (!top || !top->id)
            continue;
        Rect topRect, client;
        if (!winRect(winRoot(win), topRect) || !winClientRect(win, client))
            continue;
        const Point origin = winClientToScreen(win, Point{0, 0});
        // Screen position turned into one relative to the top-level window: with that window at
        // 100,50 and a 300 by 200 client area at 110,80 the place is 10,30 to 310,230.
        const Rect place{origin.x - topRect.left, origin.y - topRect.top, origin.x - topRect.left + client.width(),
                         origin.y - topRect.top + client.height()};
        if (site.parent != top->id) {
            xcb_reparent_window(c_, site.id, top->id, clampPos(place.left), clampPos(place.top));
            site.parent = top->id;
            site.mapped = false;
            // Reparenting carries a position but no size, so the last sent place is forgotten to
            // make the comparison below send the whole geometry.
            site.sent = Rect{};
        }
        if (!(place == site.sent)) {
            uint32_t geometry[] = {uint32_t(clampPos(place.left)), uint32_t(clampPos(place.top)),
                                   clampSize(place.width()), clampSize(place.height())};
            xcb_configure_window(c_, site.id,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 geometry);
            site.sent = place;
            // The client does not grow with its parent by itself, so it gets the new size too; its
            // position inside the site stays 0,0.
            if (site.client) {
                uint32_t size[] = {clampSize(place.width()), clampSize(place.height())};
                xcb_configure_window(c_, site.client, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            }
        }
        // An empty client area cannot be shown as a zero-sized X window, so the site is unmapped
        // instead.
        const bool visible = winIsVisible(win) && client.width() > 0 && client.height() > 0;
        if (visible != site.mapped) {
            if (visible)
                xcb_map_window(c_, site.id);
            else
                xcb_unmap_window(c_, site.id);
            site.mapped = visible;
        }
    }
}

// True when the event concerned a site or its client and was used up here; false leaves it to the
// caller.
bool X11Driver::siteEvent(xcb_generic_event_t* ev)
{
    // The top bit marks events sent by another program; without it both kinds compare equal to the
    // type constants.
    const uint8_t type = ev->response_type & 0x7F;
    auto siteOf = [&](xcb_window_t parent) -> XSite* {
        for (auto& [win, site] : sites_)
            if (site.id == parent)
                return &site;
        return nullptr;
    };
    if (type == XCB_CREATE_NOTIFY) {
        auto* e = reinterpret_cast<xcb_create_notify_event_t*>(ev);
        if (XSite* site = siteOf(e->parent)) {
            embedClient(*site, e->window);
            return true;
        }
    } else if (type == XCB_REPARENT_NOTIFY) {
        auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(ev);
        if (XSite* site = siteOf(e->parent); site && e->window != site->id) {
            embedClient(*site, e->window);
            return true;
        }
    } else if (type == XCB_DESTROY_NOTIFY) {
        auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(ev);
        for (auto& [win, site] : sites_)
            if (site.client && site.client == e->window) {
                // With the client forgotten, placeSites stops resizing it and the site can take
                // another window.
                site.client = 0;
                return true;
            }
    } else if (type == XCB_PROPERTY_NOTIFY) {
        auto* e = reinterpret_cast<xcb_property_notify_event_t*>(ev);
        for (auto& [win, site] : sites_)
            if (site.client && site.client == e->window) {
                if (e->atom == xembedInfo_)
                    applyEmbedInfo(site);
                return true;
            }
    }
    return false;
}

// Makes the window the site's client, in place of an earlier one.
void X11Driver::embedClient(XSite& site, xcb_window_t client)
{
    site.client = client;
    uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // Selected before applyEmbedInfo reads the property, so that a change made after the reading
    // arrives as an event. Event masks are kept per connection, so the toolkit's own choice on its
    // window is untouched.
    xcb_change_window_attributes(c_, client, XCB_CW_EVENT_MASK, events);
    auto tell = [&](uint32_t message, uint32_t detail, uint32_t data1, uint32_t data2) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = client;
        m.type = xembed_;
        m.data.data32[0] = XCB_CURRENT_TIME;
        m.data.data32[1] = message;
        m.data.data32[2] = detail;
        m.data.data32[3] = data1;
        m.data.data32[4] = data2;
        // With an empty event mask the server delivers the message to the program that created the
        // window, whatever events it selected.
        xcb_send_event(c_, 0, client, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    };
    // The client learns its embedder's window first, then that it is active and has the focus.
    tell(xembedEmbeddedNotify, 0, site.id, xembedVersion);
    tell(xembedWindowActivate, 0, 0, 0);
    tell(xembedFocusIn, xembedFocusCurrent, 0, 0);
    applyEmbedInfo(site);
}

// The client fills the site; without embedding information it is shown, as a plain child is.
void X11Driver::applyEmbedInfo(const XSite& site)
{
    bool mapped = true;
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, site.client, xembedInfo_, xembedInfo_, 0, 2), nullptr);
    // The property holds two 32-bit words, version and flags, hence the 8 bytes. A missing or
    // shorter one leaves the client shown.
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 8)
        mapped = (static_cast<const uint32_t*>(xcb_get_property_value(r))[1] & xembedMapped) != 0;
    free(r);
    uint32_t geometry[] = {0, 0, clampSize(site.sent.width()), clampSize(site.sent.height())};
    xcb_configure_window(c_, site.client,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         geometry);
    if (mapped)
        xcb_map_window(c_, site.client);
    else
        xcb_unmap_window(c_, site.client);
}

}  // namespace detail
}  // namespace os
