// os/x11events: what the X server tells the X11 driver. Input becomes device
// input (os/input.h) at once, in the order it came; what the desktop did to a
// window becomes an Action, applied after the driver's mutex is released,
// since it runs window procedures (which may wait for messages themselves).
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "os/display.h"
#include "os/input.h"
#include "os/window.h"
#include "os/wmstate.h"
#include "os/x11driver.h"

namespace os::detail {

namespace {

// Focus event modes and details that concern the window itself.
constexpr uint8_t kNotifyGrab = 1, kNotifyUngrab = 2;
constexpr uint8_t kNotifyInferior = 2, kNotifyPointer = 5, kNotifyPointerRoot = 6, kNotifyDetailNone = 7;
constexpr uint32_t kIconicState = 3, kNormalState = 1;
constexpr uint8_t kXkbNewKeyboardNotify = 0, kXkbMapNotify = 1;
// Modifier bits of an event's state; the third level's shift acts as Ctrl+Alt here.
constexpr uint16_t kShiftMask = 1, kControlMask = 4, kMod1Mask = 8, kLevel3Mask = 0x80;

bool focusCounts(uint8_t mode, uint8_t detail)
{
    return mode != kNotifyGrab && mode != kNotifyUngrab && detail != kNotifyInferior && detail != kNotifyPointer &&
           detail != kNotifyPointerRoot && detail != kNotifyDetailNone;
}

}  // namespace

void X11Driver::pump()
{
    for (;;) {
        std::vector<Action> actions;
        {
            std::lock_guard<std::mutex> g(mu_);
            if (lost_)
                return;
            // Events read while the clipboard waited for another program come first.
            std::vector<xcb_generic_event_t*> batch = std::move(stash_);
            stash_.clear();
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c_))
                batch.push_back(ev);
            if (xcb_connection_has_error(c_)) {
                lost_ = true;
                actions.push_back(Action{Action::Lost, 0, Rect{}});
            }
            if (batch.empty() && actions.empty())
                return;
            for (size_t i = 0; i < batch.size(); i++)
                handle(batch[i], i + 1 < batch.size() ? batch[i + 1] : nullptr, actions);
            for (xcb_generic_event_t* ev : batch)
                free(ev);
            keepFocusLoss(actions);
            xcb_flush(c_);
        }
        run(actions);
    }
}

// Focus moving between our own windows is no loss of the user: only the last
// loss counts, and only when no gain follows it and the keyboard is really
// elsewhere.
void X11Driver::keepFocusLoss(std::vector<Action>& actions)
{
    size_t last = actions.size();
    for (size_t i = 0; i < actions.size(); i++)
        if (actions[i].kind == Action::Deactivate)
            last = i;
    if (last == actions.size())
        return;
    bool regained = std::any_of(actions.begin() + long(last), actions.end(),
                                [](const Action& a) { return a.kind == Action::Activate; });
    bool lost = !regained && !lost_ && !ourFocus();
    for (size_t i = actions.size(); i-- > 0;)
        if (actions[i].kind == Action::Deactivate && !(lost && i == last))
            actions.erase(actions.begin() + long(i));
}

void X11Driver::handle(xcb_generic_event_t* ev, xcb_generic_event_t* next, std::vector<Action>& out)
{
    uint8_t type = ev->response_type & 0x7F;
    if (ev->response_type == keys_.eventBase()) {
        uint8_t xkbType = reinterpret_cast<const uint8_t*>(ev)[1];
        if (xkbType == kXkbNewKeyboardNotify || xkbType == kXkbMapNotify)
            keys_.reload();
        return;
    }
    if (handleHostEvent(ev, out))
        return;
    if (!sites_.empty() && siteEvent(ev))
        return;
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: handleKey(reinterpret_cast<xcb_key_press_event_t*>(ev), type == XCB_KEY_PRESS); break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        handleButton(reinterpret_cast<xcb_button_press_event_t*>(ev), type == XCB_BUTTON_PRESS);
        break;
    case XCB_MOTION_NOTIFY:
        if (next && (next->response_type & 0x7F) == XCB_MOTION_NOTIFY)
            break;  // the next one says where the pointer went
        moveTo(reinterpret_cast<xcb_motion_notify_event_t*>(ev)->root_x,
               reinterpret_cast<xcb_motion_notify_event_t*>(ev)->root_y);
        break;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        moveTo(reinterpret_cast<xcb_enter_notify_event_t*>(ev)->root_x,
               reinterpret_cast<xcb_enter_notify_event_t*>(ev)->root_y);
        break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        auto* f = reinterpret_cast<xcb_focus_in_event_t*>(ev);
        XWin* e = findX(f->event);
        if (!e || !focusCounts(f->mode, f->detail))
            break;
        if (type == XCB_FOCUS_IN) {
            focusSent_ = e->win;
            out.push_back(Action{Action::Activate, e->win, Rect{}});
        } else {
            out.push_back(Action{Action::Deactivate, e->win, Rect{}});
        }
        break;
    }
    case XCB_EXPOSE: handleExpose(reinterpret_cast<xcb_expose_event_t*>(ev)); break;
    case XCB_CONFIGURE_NOTIFY: handleConfigure(reinterpret_cast<xcb_configure_notify_event_t*>(ev), out); break;
    case XCB_MAP_NOTIFY:
        if (XWin* e = findX(reinterpret_cast<xcb_map_notify_event_t*>(ev)->window))
            e->viewable = true;
        break;
    case XCB_UNMAP_NOTIFY:
        if (XWin* e = findX(reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->window))
            e->viewable = false;
        break;
    case XCB_REPARENT_NOTIFY: {
        auto* r = reinterpret_cast<xcb_reparent_notify_event_t*>(ev);
        if (XWin* e = findX(r->window))
            e->reparented = r->parent != screen_->root;
        break;
    }
    case XCB_PROPERTY_NOTIFY: handleProperty(reinterpret_cast<xcb_property_notify_event_t*>(ev), out); break;
    case XCB_CLIENT_MESSAGE: handleClient(reinterpret_cast<xcb_client_message_event_t*>(ev), out); break;
    case XCB_SELECTION_REQUEST: handleSelectionRequest(reinterpret_cast<xcb_selection_request_event_t*>(ev)); break;
    case XCB_SELECTION_CLEAR:
        if (reinterpret_cast<xcb_selection_clear_event_t*>(ev)->owner == clipWin_ && clipWin_)
            clipForeign_ = true;  // another program took the desktop's clipboard
        break;
    case XCB_MAPPING_NOTIFY:
        if (reinterpret_cast<xcb_mapping_notify_event_t*>(ev)->request == XCB_MAPPING_KEYBOARD)
            keys_.reload();
        break;
    default: break;  // errors of requests nobody waits for, and events we do not use
    }
}

void X11Driver::moveTo(int16_t x, int16_t y)
{
    Point p{x, y};
    if (cursorPos() != p)
        inputMouseMove(p);
}

void X11Driver::handleButton(xcb_button_press_event_t* ev, bool down)
{
    moveTo(ev->root_x, ev->root_y);
    // Modifiers pressed while another program had the keyboard, or while a grab held it,
    // sent us no key event; the click says what is held.
    const uint16_t st = ev->state;
    inputModifiers(st & kShiftMask, st & (kControlMask | kLevel3Mask), st & (kMod1Mask | kLevel3Mask));
    switch (ev->detail) {
    case 1: inputMouseButton(button::left, down); break;
    case 2: inputMouseButton(button::middle, down); break;
    case 3: inputMouseButton(button::right, down); break;
    case 4:
        if (down)
            inputMouseWheel(120);  // away from the user
        break;
    case 5:
        if (down)
            inputMouseWheel(-120);
        break;
    default: break;  // sideways wheels and extra buttons
    }
}

void X11Driver::handleKey(xcb_key_press_event_t* ev, bool down)
{
    KeyStroke k = keys_.translate(ev->detail, ev->state, down);
    if (!k.vk)
        return;
    if (k.altGr) {
        // The third-level shift is Ctrl+Alt to the windows, as on the keyboards they expect.
        uint32_t ctrlScan = keyScanCode(vk::lControl);
        if (down) {
            inputKeyTyped(vk::lControl, true, 0, ctrlScan);
            inputKeyTyped(vk::rAlt, true, 0, k.scan);
        } else {
            inputKeyTyped(vk::rAlt, false, 0, k.scan);
            inputKeyTyped(vk::lControl, false, 0, ctrlScan);
        }
        return;
    }
    inputKeyTyped(k.vk, down, k.ch, k.scan);
}

void X11Driver::handleExpose(xcb_expose_event_t* ev)
{
    XWin* e = findX(ev->window);
    if (!e)
        return;
    Lock l(st().mu);
    if (WinRec* r = liveRec(e->win))
        addDamage(r, Region(Rect{ev->x, ev->y, ev->x + ev->width, ev->y + ev->height}));
}

void X11Driver::handleConfigure(xcb_configure_notify_event_t* ev, std::vector<Action>& out)
{
    if (ev->window == screen_->root) {
        out.push_back(Action{Action::ScreenSize, 0, Rect{0, 0, ev->width, ev->height}});
        return;
    }
    XWin* e = findX(ev->window);
    if (!e)
        return;
    // Told before the server took our last configure request: that one's own news is still to come.
    if (int16_t(uint16_t(ev->sequence - e->configSeq)) < 0)
        return;
    // A window manager's frame makes the coordinates relative to it; its own
    // (synthetic) notice gives them on the screen.
    bool synthetic = ev->response_type & 0x80;
    Rect r = e->sent;
    if (synthetic || !e->reparented)
        r = Rect{ev->x, ev->y, ev->x + ev->width, ev->y + ev->height};
    else
        r = Rect{r.left, r.top, r.left + ev->width, r.top + ev->height};
    if (r == e->sent)
        return;
    e->sent = r;
    out.push_back(Action{Action::Configure, e->win, r});
}

void X11Driver::handleProperty(xcb_property_notify_event_t* ev, std::vector<Action>& out)
{
    if (ev->window == screen_->root) {
        if (ev->atom == atoms_.workArea)
            readWorkArea();
        return;
    }
    XWin* e = findX(ev->window);
    if (!e || ev->atom != atoms_.wmState || ev->state != XCB_PROPERTY_NEW_VALUE)
        return;
    auto ck = xcb_get_property(c_, 0, e->id, atoms_.wmState, atoms_.wmState, 0, 2);
    xcb_get_property_reply_t* r = xcb_get_property_reply(c_, ck, nullptr);
    uint32_t state = 0;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        state = *static_cast<const uint32_t*>(xcb_get_property_value(r));
    free(r);
    if (state != kIconicState && state != kNormalState)
        return;  // withdrawn: we hid it
    bool iconic = state == kIconicState;
    if (iconic == e->iconic)
        return;
    e->iconic = iconic;
    if (!iconic)
        e->iconAsked = false;
    out.push_back(Action{iconic ? Action::Minimize : Action::Restore, e->win, Rect{}});
}

void X11Driver::handleClient(xcb_client_message_event_t* ev, std::vector<Action>& out)
{
    XWin* e = findX(ev->window);
    if (e && handleDnd(ev, out))
        return;
    if (e && handleXembed(ev, out))
        return;
    if (e && ev->format == 32 && ev->type == atoms_.protocols && ev->data.data32[0] == atoms_.deleteWindow)
        out.push_back(Action{Action::Close, e->win, Rect{}});
}

// Whether the keyboard is on one of our windows now (asks the server).
bool X11Driver::ourFocus()
{
    auto* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    bool ours = r && findX(r->focus);
    free(r);
    return ours;
}

void X11Driver::run(const std::vector<Action>& actions)
{
    for (const Action& a : actions) {
        switch (a.kind) {
        case Action::Activate:
            if (winIsWindow(a.win) && (!appIsActive() || activeGet() != a.win))
                activeSet(a.win);
            break;
        case Action::Deactivate:
            if (appIsActive())
                appActivate(false);
            break;
        case Action::Configure: {
            Rect now;
            if (winIsIconic(a.win) || !winRect(a.win, now) || now == a.rect)
                break;
            winSetPos(a.win, 0, a.rect.left, a.rect.top, a.rect.width(), a.rect.height(),
                      swp::noZOrder | swp::noActivate);
            break;
        }
        case Action::Close:
            // Behind a modal window the owner waits for that one to be answered.
            if (winIsWindow(a.win) && winIsEnabled(a.win))
                msgSend(a.win, msg::sysCommand, sc::close, 0);
            break;
        case Action::Minimize:
            if (winIsWindow(a.win) && !winIsIconic(a.win))
                msgSend(a.win, msg::sysCommand, sc::minimize, 0);
            break;
        case Action::Restore:
            if (winIsIconic(a.win))
                msgSend(a.win, msg::sysCommand, sc::restore, 0);
            break;
        case Action::ScreenSize: displaySetSize(a.rect.width(), a.rect.height()); break;
        case Action::DndPosition:
        case Action::DndDrop: dndAnswer(a); break;
        case Action::Lost:
            std::fprintf(stderr, "zarvo: the X11 display closed the connection; the windows stay on the headless "
                                 "display\n");
            if (displayDriver().get() == this)
                displaySetDriver(nullptr);
            break;
        }
    }
}

}  // namespace os::detail
