// os/x11clipboard: the X11 driver's share of the clipboard. Whenever our
// clipboard changes, an unmapped window of ours takes the CLIPBOARD
// selection; other programs asking for it get our plain text as UTF8_STRING
// or STRING (and the list of those targets). When another program takes the
// selection, our text reads become its text: the selection is converted to a
// property of our window and read back, waiting at most a second for the
// owner's answer. Events read while waiting are kept for pump, in order.
// Transfers in parts (INCR) are not taken: such text reads as none.
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/codepage.h"
#include "os/x11driver.h"

namespace os::detail {

namespace {

constexpr int answerWaitMs = 1000;
constexpr uint32_t maxTextWords = 1u << 22;  // 16 MiB of text

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// UTF-8 to the OS character set; characters it lacks become "?".
std::vector<uint8_t> osTextOf(std::string_view utf8)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < utf8.size();) {
        int b = cp1252FromUnicode(nextUtf8(utf8, i));
        out.push_back(uint8_t(b < 0 ? '?' : b));
    }
    return out;
}

}  // namespace

void X11Driver::clipboardStart()
{
    std::lock_guard<std::mutex> g(mu_);
    clipAtom_ = intern(c_, "CLIPBOARD");
    targetsAtom_ = intern(c_, "TARGETS");
    clipProperty_ = intern(c_, "ZARVO_SELECTION");
    incrAtom_ = intern(c_, "INCR");
    clipWin_ = xcb_generate_id(c_);
    uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, clipWin_, screen_->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c_);
    clipboardSetPeer(this);
    clipPeer_ = true;
}

void X11Driver::clipboardClaimed()
{
    std::lock_guard<std::mutex> g(mu_);
    if (lost_ || !clipWin_)
        return;
    xcb_set_selection_owner(c_, clipWin_, clipAtom_, XCB_CURRENT_TIME);
    clipForeign_ = false;
    xcb_flush(c_);
}

void X11Driver::handleSelectionRequest(xcb_selection_request_event_t* ev)
{
    xcb_selection_notify_event_t reply{};
    reply.response_type = XCB_SELECTION_NOTIFY;
    reply.time = ev->time;
    reply.requestor = ev->requestor;
    reply.selection = ev->selection;
    reply.target = ev->target;
    reply.property = XCB_ATOM_NONE;
    xcb_atom_t property = ev->property != XCB_ATOM_NONE ? ev->property : ev->target;  // old clients
    std::vector<uint8_t> text;
    bool ours = ev->selection == clipAtom_ && !clipForeign_ && clipboardGetOwn(ClipText, text);
    if (ours) {
        size_t n = 0;
        while (n < text.size() && text[n])
            n++;
        std::string_view bytes(reinterpret_cast<const char*>(text.data()), n);
        if (ev->target == targetsAtom_) {
            xcb_atom_t targets[] = {targetsAtom_, atoms_.utf8, XCB_ATOM_STRING};
            setProp(ev->requestor, property, XCB_ATOM_ATOM, 32, 3, targets);
            reply.property = property;
        } else if (ev->target == atoms_.utf8) {
            std::string utf8 = cp1252ToUtf8(bytes);
            setProp(ev->requestor, property, atoms_.utf8, 8, uint32_t(utf8.size()), utf8.data());
            reply.property = property;
        } else if (ev->target == XCB_ATOM_STRING) {
            std::string latin;
            for (char ch : bytes) {
                char32_t u = cp1252ToUnicode(uint8_t(ch));
                latin.push_back(u < 256 ? char(u) : '?');
            }
            setProp(ev->requestor, property, XCB_ATOM_STRING, 8, uint32_t(latin.size()), latin.data());
            reply.property = property;
        }
    }
    xcb_send_event(c_, 0, ev->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
}

bool X11Driver::clipboardForeignText(std::vector<uint8_t>& out)
{
    out.clear();
    std::lock_guard<std::mutex> g(mu_);
    if (lost_ || !clipWin_)
        return false;
    for (xcb_atom_t target : {atoms_.utf8, xcb_atom_t(XCB_ATOM_STRING)}) {
        xcb_convert_selection(c_, clipWin_, clipAtom_, target, clipProperty_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        // Wait for the owner's answer; every other event is kept for pump.
        xcb_selection_notify_event_t* answer = nullptr;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWaitMs);
        while (!answer) {
            xcb_generic_event_t* ev = xcb_poll_for_event(c_);
            if (!ev) {
                if (xcb_connection_has_error(c_))
                    return false;
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    return false;
                pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
                poll(&p, 1, int(left.count()));
                continue;
            }
            if ((ev->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
                reinterpret_cast<xcb_selection_notify_event_t*>(ev)->requestor == clipWin_)
                answer = reinterpret_cast<xcb_selection_notify_event_t*>(ev);
            else
                stash_.push_back(ev);
        }
        bool refused = answer->property == XCB_ATOM_NONE;
        free(answer);
        if (refused)
            continue;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, clipWin_, clipProperty_, XCB_GET_PROPERTY_TYPE_ANY, 0, maxTextWords), nullptr);
        if (!r)
            return false;
        bool ok = r->type != incrAtom_ && r->format == 8;
        if (ok) {
            std::string_view bytes(static_cast<const char*>(xcb_get_property_value(r)),
                                   size_t(xcb_get_property_value_length(r)));
            if (target == atoms_.utf8) {
                out = osTextOf(bytes);
            } else {
                for (char ch : bytes) {
                    int b = cp1252FromUnicode(char32_t(uint8_t(ch)));
                    out.push_back(uint8_t(b < 0 ? '?' : b));
                }
            }
        }
        free(r);
        return ok;
    }
    return false;
}

}  // namespace os::detail
