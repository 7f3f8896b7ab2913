// os/input: raw input, its conversion into messages, key state, focus,
// activation and capture.
#include "os/input.h"

#include <algorithm>
#include <cstdlib>

#include "os/clock.h"
#include "os/display.h"
#include "os/driver.h"
#include "os/window.h"
#include "os/wmstate.h"

namespace os {
namespace detail {

namespace {

int genericKey(int k) { return (k >= 0xA0 && k <= 0xA5) ? 0x10 + (k - 0xA0) / 2 : 0; }

bool asyncDown(int k) { return st().asyncKeys[k & 0xFF] & 0x80; }

void setAsync(int k, bool down)
{
    uint8_t& b = st().asyncKeys[k & 0xFF];
    if (down && !(b & 0x80))
        b ^= 0x01;
    b = down ? uint8_t(b | 0x80) : uint8_t(b & ~0x80);
}

// Logical button (as messages see it) of a physical one.
int logicalOf(int physical)
{
    if (st().swapButtons && physical != button::middle)
        return physical == button::left ? button::right : button::left;
    return physical;
}

int physicalVk(int physical)
{
    return physical == button::left ? vk::lButton : physical == button::right ? vk::rButton : vk::mButton;
}

uint32_t mouseMods()
{
    State& s = st();
    uint32_t m = 0;
    auto physDown = [&](int p) { return asyncDown(physicalVk(p)); };
    for (int p = 0; p < 3; p++)
        if (physDown(p)) {
            int lg = logicalOf(p);
            m |= lg == button::left ? mk::lButton : lg == button::right ? mk::rButton : mk::mButton;
        }
    if (asyncDown(vk::shift))
        m |= mk::shift;
    if (asyncDown(vk::control))
        m |= mk::control;
    (void)s;
    return m;
}

// The window whose thread handles a raw event (lock held); 0 when nobody takes it.
Win preTarget(const RawInput& in)
{
    State& s = st();
    switch (in.kind) {
    case RawInput::Key:
    case RawInput::Char:
    case RawInput::Wheel:
        if (liveRec(s.focus))
            return s.focus;
        return liveRec(s.active) ? s.active : 0;
    default:
        if (liveRec(s.capture))
            return s.capture;
        if (WinRec* r = geometricAt(in.pt))
            return r->handle;
        return 0;
    }
}

void push(ThreadQ* q, const Msg& m, int vkey, bool down, bool typed = false, uint32_t ch = 0)
{
    q->input.push_back(InputMsg{m, vkey, down, typed, ch});
}

// A mouse message, with the modifiers held when its input came.
void pushMouse(ThreadQ* q, const Msg& m, const RawInput& in, int vkey)
{
    InputMsg i{m, vkey, in.down};
    i.modsKnown = true;
    i.shift = in.mods & mk::shift;
    i.control = in.mods & mk::control;
    i.alt = in.alt;
    q->input.push_back(i);
}

uint32_t buttonMsg(int logical, int kind /*0 down 1 up 2 double*/)
{
    static const uint32_t base[3] = {msg::lButtonDown, msg::rButtonDown, msg::mButtonDown};
    return base[logical] + uint32_t(kind);
}

// Mouse event for the calling thread; lock held on entry and exit.
void convertMouse(Lock& l, ThreadQ* q, const RawInput& in)
{
    State& s = st();
    int logical = in.button;
    uint32_t clientId = in.kind == RawInput::MouseMove ? msg::mouseMove : buttonMsg(logical, in.down ? 0 : 1);
    int vkey = in.kind == RawInput::Button ? (logical == 0   ? vk::lButton
                                              : logical == 1 ? vk::rButton
                                                             : vk::mButton)
                                           : 0;
    Win target = 0;
    int hitCode = hit::client;
    if (WinRec* c = liveRec(s.capture)) {
        target = c->handle;
    } else {
        l.unlock();
        target = fromPointHit(in.pt, &hitCode);
        l.lock();
        WinRec* t = liveRec(target);
        if (!t)
            return;
        if (!effEnabled(t)) {
            // A disabled window takes no mouse input; a press on one that a modal box waits over
            // brings the box forward, with the beep that says it waits for its answer.
            WinRec* box = in.kind == RawInput::Button && in.down ? modalOver(rootOf(t)) : nullptr;
            if (box) {
                const Win w = box->handle;
                l.unlock();
                displayBeep();
                activeSet(w);
                l.lock();
            }
            return;
        }
        bool downMsg = in.kind == RawInput::Button && in.down;
        if (in.kind == RawInput::MouseMove || downMsg) {
            l.unlock();
            msgSend(target, msg::setCursor, target, makeLong(hitCode, int32_t(clientId)));
            intptr_t ma = ma::activate;
            if (downMsg)
                ma = msgSend(target, msg::mouseActivate, winRoot(target), makeLong(hitCode, int32_t(clientId)));
            if (downMsg && (ma == ma::activate || ma == ma::activateAndEat)) {
                Win root = winRoot(target);
                if (root && root != activeGet())
                    activeSet(root);
            }
            l.lock();
            if (ma == ma::activateAndEat || ma == ma::noActivateAndEat)
                return;
            if (!liveRec(target))
                return;
        }
    }
    WinRec* t = liveRec(target);
    if (!t)
        return;
    bool nc = hitCode != hit::client;
    uint32_t id = clientId;
    if (in.kind == RawInput::Button && in.down) {
        bool dbl = (t->cls->info.style & cs::dblClks) && s.clickWin == target && s.clickButton == logical &&
                   s.clickNc == nc && in.time - s.clickTime <= uint32_t(doubleClickTime()) &&
                   std::abs(in.pt.x - s.clickPt.x) <= sysMetric(sm::cxDoubleClk) / 2 &&
                   std::abs(in.pt.y - s.clickPt.y) <= sysMetric(sm::cyDoubleClk) / 2;
        if (dbl) {
            id = buttonMsg(logical, 2);
            s.clickWin = 0;
        } else {
            s.clickWin = target;
            s.clickButton = logical;
            s.clickTime = in.time;
            s.clickPt = in.pt;
            s.clickNc = nc;
        }
    }
    Msg m;
    m.win = target;
    m.time = in.time;
    m.pt = in.pt;
    if (nc) {
        m.id = id - msg::mouseMove + msg::ncMouseMove;
        m.wp = uintptr_t(intptr_t(hitCode));
        m.lp = longFromPoint(in.pt);
    } else {
        m.id = id;
        m.wp = in.mods;
        Point co = clientOrigin(t);
        m.lp = makeLong(in.pt.x - co.x, in.pt.y - co.y);
    }
    pushMouse(q, m, in, vkey);
}

void convertKey(ThreadQ* q, const RawInput& in, Win target, bool sys)
{
    Msg m;
    m.win = target;
    m.time = in.time;
    m.pt = in.pt;
    bool altOnly = in.alt && !asyncDown(vk::control);
    if (in.kind == RawInput::Char) {
        m.id = altOnly || sys ? msg::sysChar : msg::character;
        m.wp = in.ch;
        m.lp = 1 | (in.alt ? (1 << 29) : 0);
        push(q, m, 0, false);
        return;
    }
    bool sysKey = sys || altOnly || in.vk == vk::f10;
    m.id = in.down ? (sysKey ? msg::sysKeyDown : msg::keyDown) : (sysKey ? msg::sysKeyUp : msg::keyUp);
    m.wp = uintptr_t(in.vk);
    uint32_t lp = 1u | ((in.scan & 0xFF) << 16);
    if (in.scan & 0x100)
        lp |= 1u << 24;  // an extended key
    if (in.alt)
        lp |= 1u << 29;
    if (in.prevDown)
        lp |= 1u << 30;
    if (!in.down)
        lp |= 1u << 31;
    m.lp = intptr_t(int32_t(lp));
    push(q, m, in.vk, in.down, in.typed && in.down, in.ch);
}

}  // namespace

bool pumpRawOne(Lock& l, ThreadQ* q)
{
    State& s = st();
    while (!s.raw.empty()) {
        RawInput in = s.raw.front();
        Win target = preTarget(in);
        if (!target) {
            s.raw.pop_front();
            continue;
        }
        WinRec* r = liveRec(target);
        if (r->thread != q) {
            wake(r->thread);
            return false;
        }
        s.raw.pop_front();
        if (in.kind == RawInput::Key || in.kind == RawInput::Char) {
            convertKey(q, in, target, target != s.focus);
        } else if (in.kind == RawInput::Wheel) {
            Msg m{target,
                  msg::mouseWheel,
                  uintptr_t(uint32_t(makeLong(int32_t(in.mods), in.delta))),
                  longFromPoint(in.pt),
                  in.time,
                  in.pt};
            pushMouse(q, m, in, 0);
        } else {
            convertMouse(l, q, in);
        }
        return true;
    }
    return false;
}

void loseFocusFrom(Win w)
{
    Win f = focusGet();
    if (f && (f == w || winIsChild(w, f)))
        focusSet(0);
}

}  // namespace detail

using namespace detail;

// ---- Device side ----

namespace {
void queueRaw(RawInput in)
{
    State& s = st();
    in.time = tickCount();
    in.mods = uint8_t(mouseMods());
    in.alt = asyncDown(vk::alt);
    s.raw.push_back(in);
    wakeAll();
}
}  // namespace

void inputMouseMove(Point screen)
{
    Lock l(st().mu);
    State& s = st();
    if (s.clipOn && !s.clip.empty()) {
        screen.x = std::clamp(screen.x, s.clip.left, s.clip.right - 1);
        screen.y = std::clamp(screen.y, s.clip.top, s.clip.bottom - 1);
    }
    s.cursor = screen;
    RawInput in;
    in.kind = RawInput::MouseMove;
    in.pt = screen;
    queueRaw(in);
}

void inputMouseButton(int physicalButton, bool down)
{
    if (physicalButton < 0 || physicalButton > 2)
        return;
    Lock l(st().mu);
    setAsync(physicalVk(physicalButton), down);
    RawInput in;
    in.kind = RawInput::Button;
    in.pt = st().cursor;
    in.button = logicalOf(physicalButton);
    in.down = down;
    queueRaw(in);
}

void inputMouseWheel(int delta)
{
    Lock l(st().mu);
    RawInput in;
    in.kind = RawInput::Wheel;
    in.pt = st().cursor;
    in.delta = delta;
    queueRaw(in);
}

namespace {
void queueKey(int virtualKey, bool down, uint32_t scan, bool typed, uint32_t ch)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return;
    Lock l(st().mu);
    RawInput in;
    in.kind = RawInput::Key;
    in.vk = virtualKey;
    in.down = down;
    in.scan = scan;
    in.typed = typed;
    in.ch = ch;
    in.prevDown = asyncDown(virtualKey);
    in.pt = st().cursor;
    setAsync(virtualKey, down);
    if (int g = genericKey(virtualKey)) {
        setAsync(g, down);
    } else if (virtualKey >= vk::shift && virtualKey <= vk::alt) {
        bool right = scan == 0x36 || scan == 0x11D || scan == 0x138;  // the key on the right
        setAsync(0xA0 + (virtualKey - vk::shift) * 2 + (right ? 1 : 0), down);
    }
    queueRaw(in);
    // Alt's own press and release are system keys.
    if (virtualKey == vk::alt || genericKey(virtualKey) == vk::alt)
        st().raw.back().alt = true;
}
}  // namespace

void inputKey(int virtualKey, bool down) { queueKey(virtualKey, down, keyScanCode(virtualKey), false, 0); }

void inputKeyTyped(int virtualKey, bool down, uint32_t ch, uint32_t scan)
{
    queueKey(virtualKey, down, scan, down, down ? ch : 0);
}

void inputModifiers(bool shift, bool control, bool alt)
{
    Lock l(st().mu);
    const bool want[] = {shift, control, alt};
    for (int i = 0; i < 3; ++i) {
        const int generic = vk::shift + i, left = vk::lShift + 2 * i, right = left + 1;
        if (asyncDown(generic) == want[i])
            continue;
        setAsync(generic, want[i]);
        if (want[i]) {
            setAsync(left, true);  // which of the two is not told
        } else {
            setAsync(left, false);
            setAsync(right, false);
        }
    }
}

void inputChar(uint32_t ch)
{
    Lock l(st().mu);
    RawInput in;
    in.kind = RawInput::Char;
    in.ch = ch;
    in.pt = st().cursor;
    queueRaw(in);
}

void inputClick(Point screen, int physicalButton)
{
    inputMouseMove(screen);
    inputMouseButton(physicalButton, true);
    inputMouseButton(physicalButton, false);
}

void inputKeyPress(int virtualKey)
{
    inputKey(virtualKey, true);
    inputKey(virtualKey, false);
}

void inputSwapButtons(bool on)
{
    Lock l(st().mu);
    st().swapButtons = on;
}

bool inputButtonsSwapped()
{
    Lock l(st().mu);
    return st().swapButtons;
}

Point cursorPos()
{
    Lock l(st().mu);
    return st().cursor;
}

void cursorSetClip(const Rect* r)
{
    Point at;
    {
        Lock l(st().mu);
        State& s = st();
        s.clipOn = r != nullptr;
        if (r)
            s.clip = *r;
        at = s.cursor;
        if (!r || r->contains(at.x, at.y))
            return;
    }
    inputMouseMove(at);  // brought inside
}

bool cursorClip(Rect& out)
{
    Lock l(st().mu);
    if (!st().clipOn)
        return false;
    out = st().clip;
    return true;
}

void inputFlush()
{
    Lock l(st().mu);
    st().raw.clear();
}

// ---- Key state ----

int16_t keyState(int virtualKey)
{
    Lock l(st().mu);
    ThreadQ* q = curQ(l);
    uint8_t b = q->keys[virtualKey & 0xFF];
    return int16_t(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

int16_t keyAsyncState(int virtualKey)
{
    Lock l(st().mu);
    uint8_t b = st().asyncKeys[virtualKey & 0xFF];
    return int16_t(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

void keyboardState(uint8_t out[256])
{
    Lock l(st().mu);
    ThreadQ* q = curQ(l);
    std::copy_n(q->keys, 256, out);
}

void cursorSetPos(Point screen)
{
    inputMouseMove(screen);
    if (auto d = displayDriver())
        d->warpPointer(cursorPos());
}

uint32_t keyMouseState()
{
    Lock l(st().mu);
    return mouseMods();
}

// ---- Focus, activation, capture ----

Win focusGet()
{
    Lock l(st().mu);
    return liveRec(st().focus) ? st().focus : 0;
}

Win focusSet(Win win)
{
    State& s = st();
    Win root = 0, before;
    {
        Lock l(s.mu);
        before = liveRec(s.focus) ? s.focus : 0;
        if (win) {
            WinRec* r = liveRec(win);
            if (!r)
                return 0;
            if (s.focus == win)
                return win;
            root = rootOf(r)->handle;
            if (root == s.active)
                root = 0;
        } else if (!s.focus) {
            return 0;
        }
    }
    if (root) {
        activeSet(root);
        if (activeGet() != root)
            return 0;  // the window waits beneath a modal box, which keeps the keyboard
    }
    Win old;
    {
        Lock l(s.mu);
        if (win && !liveRec(win))
            return 0;
        old = liveRec(s.focus) ? s.focus : 0;
        if (old == win)
            return before;
        s.focus = win;
    }
    if (old)
        msgSend(old, msg::killFocus, win, 0);
    if (win && focusGet() == win)
        msgSend(win, msg::setFocus, old, 0);
    return before;
}

namespace {
Win activate(Win win, uint32_t how)
{
    State& s = st();
    Win old;
    bool wasAppActive, iconic = false;
    {
        Lock l(s.mu);
        if (win) {
            WinRec* r = liveRec(win);
            if (!r)
                return 0;
            r = rootOf(r);
            // A window beneath a modal box is not activated: the box is, and stays in front.
            if (WinRec* box = modalOver(r))
                r = box;
            win = r->handle;
            iconic = r->style & ws::minimize;
        }
        old = liveRec(s.active) ? s.active : 0;
        wasAppActive = s.appActive;
        if (old == win && (wasAppActive || !win))
            return old;
        s.active = win;
        if (win) {
            s.appActive = true;
            s.lastActive = win;
        }
    }
    if (old && old != win) {
        bool oldIconic = winIsIconic(old);
        msgSend(old, msg::ncActivate, 0, 0);
        msgSend(old, msg::activate, uintptr_t(makeLong(wa::inactive, oldIconic)), win);
    }
    if (win && !wasAppActive) {
        winEnumTop([&](Win t) {
            msgSend(t, msg::activateApp, 1, 0);
            return true;
        });
    }
    if (win) {
        winSetPos(win, swp::top, 0, 0, 0, 0, swp::noMove | swp::noSize | swp::noActivate);
        msgSend(win, msg::ncActivate, 1, 0);
        msgSend(win, msg::activate, uintptr_t(makeLong(int32_t(how), iconic)), old);
    }
    Win f = focusGet();
    if (f && winRoot(f) != activeGet())
        focusSet(0);
    return old;
}
}  // namespace

Win activeSet(Win win) { return activate(win, wa::active); }

Win activeGet()
{
    Lock l(st().mu);
    return liveRec(st().active) ? st().active : 0;
}

Win captureSet(Win win)
{
    State& s = st();
    Win old;
    {
        Lock l(s.mu);
        if (!liveRec(win))
            return 0;
        old = liveRec(s.capture) ? s.capture : 0;
        s.capture = win;
    }
    if (old && old != win)
        msgSend(old, msg::captureChanged, 0, win);
    return old;
}

Win captureGet()
{
    Lock l(st().mu);
    return liveRec(st().capture) ? st().capture : 0;
}

bool captureRelease()
{
    State& s = st();
    Win old;
    {
        Lock l(s.mu);
        old = liveRec(s.capture) ? s.capture : 0;
        s.capture = 0;
    }
    if (old)
        msgSend(old, msg::captureChanged, 0, 0);
    return true;
}

void appActivate(bool on)
{
    State& s = st();
    if (on) {
        Win last;
        {
            Lock l(s.mu);
            if (s.appActive)
                return;
            last = liveRec(s.lastActive) ? s.lastActive : 0;
        }
        if (last)
            activate(last, wa::active);
        return;
    }
    Win old;
    {
        Lock l(s.mu);
        if (!s.appActive)
            return;
        old = liveRec(s.active) ? s.active : 0;
        s.lastActive = old;
        s.active = 0;
        s.appActive = false;
    }
    if (old) {
        msgSend(old, msg::ncActivate, 0, 0);
        msgSend(old, msg::activate, wa::inactive, 0);
    }
    winEnumTop([&](Win t) {
        msgSend(t, msg::activateApp, 0, 0);
        return true;
    });
    focusSet(0);
}

bool appIsActive()
{
    Lock l(st().mu);
    return st().appActive;
}

}  // namespace os
