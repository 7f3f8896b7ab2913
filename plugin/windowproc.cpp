// plugin/windowproc: the procedure of the subclassed plug-in window and the keyboard hooks of the
// browser thread. A browser keeps many keys (Tab, Enter, the arrows, accelerators) for itself, so
// the keyboard hook offers each key to the focused window first, as the key message; the plug-in
// window hands keys, focus changes and its own transport's replies to the web client, paints the
// blank background and keeps the size the web client asked for. In silent mode the window sits in
// a host whose procedure takes input through two private messages.
#include <cstring>

#include "os/message.h"
#include "plugin/plugin.h"
#include "plugin/status.h"

namespace {

namespace msg = os::msg;

constexpr std::uint32_t white = 0x00FFFFFF;
constexpr std::intptr_t arrowCursor = 32512;
constexpr std::uint32_t extendedKeyBit = 1u << 24;
constexpr std::uint32_t keyUpBit = 1u << 31;
constexpr int vkShift = 16, vkControl = 17, vkAlt = 18, vkRightAlt = 165;
constexpr int specialKeys[] = {37, 39, 38, 40, 9, 36, 35, 33, 34, 45, 27, 13};

void* keyHook = nullptr;
void* cbtHook = nullptr;
std::uint32_t keyMessage = 0;
std::uint8_t inMessageBox = 0;

const os::BPwindowFuncs* windows() { return PLGbrowser() ? PLGbrowser()->windows : nullptr; }

tPluginData* dataOfWindow(std::uint32_t win)
{
    const os::BPwindowFuncs* w = windows();
    return w && w->getProp ? static_cast<tPluginData*>(w->getProp(win, PLGwindowProperty)) : nullptr;
}

std::intptr_t sendTo(std::uint32_t win, std::uint32_t message, std::uintptr_t wp, const void* lp)
{
    const os::BPwindowFuncs* w = windows();
    return w && w->sendMessage ? w->sendMessage(win, message, wp, reinterpret_cast<std::intptr_t>(lp)) : 0;
}

std::intptr_t callPrevious(const tPluginData& d, std::uint32_t win, std::uint32_t message, std::uintptr_t wp,
                           std::intptr_t lp)
{
    const os::BPwindowFuncs* w = windows();
    if (!d.previousProc || !w || !w->callProc)
        return 0;
    return w->callProc(d.previousProc, win, message, wp, lp);
}

qkey virtualKey(std::uint8_t vchar) { return qkey::qkeyVirtual(vchar, false, false, false); }

bool isSpecial(std::uintptr_t keyCode)
{
    for (int k : specialKeys)
        if (std::uintptr_t(k) == keyCode)
            return true;
    return false;
}

// The key message: a key the keyboard hook offers; answers through the record's handled field.
void hookKey(tPluginClient& c, tHookKey& rec)
{
    bool handled = false;
    qkey key;
    std::uint8_t vk = rec.isChar ? 0 : IsVirtChar(rec.code);
    if (vk) {
        key = virtualKey(vk), handled = true;
    } else if (rec.code == 27) {
        key = virtualKey(VCHescape), handled = true;
    } else if (rec.code == 13) {
        key = virtualKey(rec.lParam & extendedKeyBit ? VCHkeypadEnter : VCHenter), handled = true;
    } else if (rec.ctrl && rec.code >= 48) {
        key = qkey::fromCharMessage(rec.code, rec.lParam);
        key.flags |= qkey::ctrlBit;
        handled = key.isCharacter() && key.getChar() != 0;
    } else if (!rec.alt && !rec.ctrl && rec.isChar) {
        key = qkey::qkeyChar(rec.code, false, false, false), handled = true;
    } else if (!rec.alt && !rec.ctrl && rec.code == 8) {
        key = qkey::fromCharMessage(8, rec.lParam), handled = true;
    }
    if (!handled)
        return;
    if (c.keyTarget)
        rec.handled = sendTo(c.keyTarget, msg::keyDown, 0, &key) == 0 ? 1 : 0;
    else
        rec.handled = 1;
}

void paint(tPluginClient& c, std::uint32_t win)
{
    const os::BPwindowFuncs* w = windows();
    if (!w)
        return;
    if (w->beginPaint)
        w->beginPaint(win);
    if (c.blankBackground && w->fillUpdateArea)
        w->fillUpdateArea(win, white);
    // The status displays draw over the background here once they are drawn by the plug-in.
    if (w->endPaint)
        w->endPaint(win);
}

bool handleKey(tPluginClient& c, std::uint32_t message, std::uintptr_t wp, std::intptr_t lp)
{
    if (!c.keyTarget)
        return false;
    if (message == msg::keyDown || message == msg::sysKeyDown) {
        std::uint8_t vk = IsVirtChar(std::uint32_t(wp));
        if (!vk)
            return false;
        qkey key = virtualKey(vk);
        return sendTo(c.keyTarget, msg::keyDown, 0, &key) != 0 && vk == 27;
    }
    qkey key = qkey::fromCharMessage(std::uint32_t(wp), std::uint32_t(lp));
    sendTo(c.keyTarget, message == msg::keyUp ? msg::keyUp : msg::keyDown, 0, &key);
    return false;
}

}  // namespace

std::uint8_t PLGinMessageBox() { return inMessageBox; }
void PLGsetInMessageBox(std::uint8_t flag) { inMessageBox = flag; }
std::uint32_t PLGkeyMessage() { return keyMessage; }

bool PLGhandleMessage(tPluginClient& c, std::uint32_t win, std::uint32_t message, std::uintptr_t wp, std::intptr_t lp)
{
    const os::BPwindowFuncs* w = windows();
    switch (message) {
    case msg::setFocus:
    case msg::killFocus:
        if (c.keyTarget)
            sendTo(c.keyTarget, PLGmsgFocusChange, message == msg::setFocus ? 1 : 0, nullptr);
        return false;
    case msg::paint:
        paint(c, win);
        return false;
    case msg::setCursor: {
        std::intptr_t cursor = w && w->classCursor ? w->classCursor(win) : 0;
        if (!cursor && w && w->setClassCursor) {
            cursor = arrowCursor;
            w->setClassCursor(win, cursor);
        }
        if (w && w->showCursor)
            w->showCursor(cursor);
        return true;
    }
    case msg::windowPosChanging:
        if (!c.silent && c.forcedWidth && lp) {
            auto* pos = reinterpret_cast<os::BPwindowPos*>(lp);
            pos->width = c.forcedWidth;
            pos->height = c.forcedHeight;
        }
        return false;
    case msg::keyDown:
    case msg::sysKeyDown:
    case msg::character:
    case msg::sysChar:
    case msg::keyUp:
        return handleKey(c, message, wp, lp);
    case msg::timer:
        if (wp == PLGtimerPlayback) {
            PLGshowStatus(c, PLGstatusPlayback);
        } else if (wp == PLGtimerReply && c.link) {
            static thread_local tReplyRecord taken;
            if (PLGtakeReply(*c.link, taken))
                sendTo(win, PLGmsgReply, 0, &taken);
        }
        return false;
    case PLGmsgReply:
        if (lp)
            PLGdeliverReply(c, *reinterpret_cast<const tReplyRecord*>(lp), true);
        return false;
    case PLGmsgProgress:
        if (lp) {
            const auto* pair = reinterpret_cast<const std::int32_t*>(lp);
            PLGstatusProgress(c, pair[0], pair[1]);
        }
        return false;
    default:
        if (keyMessage && message == keyMessage && wp)
            hookKey(c, *reinterpret_cast<tHookKey*>(wp));
        return false;
    }
}

std::intptr_t PLGwindowProc(std::uint32_t win, std::uint32_t message, std::uintptr_t wp, std::intptr_t lp)
{
    tPluginData* d = dataOfWindow(win);
    if (message == msg::eraseBkgnd)
        return 1;
    if (!d || !d->client)
        return d ? callPrevious(*d, win, message, wp, lp) : 0;
    tPluginClient& c = *d->client;
    bool forwarded = false;
    if (c.silent) {
        if (message == msg::setFocus || message == msg::lButtonDown || message == msg::rButtonDown)
            callPrevious(*d, win, message == msg::rButtonDown ? msg::rButtonDown : msg::lButtonDown, 0, 0);
        if (message == msg::keyDown || message == msg::keyUp || message == msg::character ||
            message == msg::sysKeyDown) {
            std::intptr_t triple[3] = {std::intptr_t(message), std::intptr_t(wp), lp};
            callPrevious(*d, c.window, PLGmsgHostKey, 0, reinterpret_cast<std::intptr_t>(triple));
            forwarded = true;
        }
    }
    if (PLGhandleMessage(c, win, message, wp, lp))
        return 1;
    if (forwarded)
        return 0;
    return callPrevious(*d, win, message, wp, lp);
}

std::intptr_t PLGkeyboardHook(int code, std::uintptr_t keyCode, std::intptr_t lParam)
{
    const os::BPwindowFuncs* w = windows();
    if (!w)
        return 0;
    auto next = [&] { return w->nextHook ? w->nextHook(keyHook, code, keyCode, lParam) : 0; };
    std::uint32_t focus = w->focusWindow ? w->focusWindow() : 0;
    if (code != os::BPhookAction || (std::uint32_t(lParam) & keyUpBit) || !focus || PLGkeysOff())
        return next();
    auto down = [&](int vk) { return w->keyIsDown && w->keyIsDown(vk); };
    bool ctrl = down(vkControl), alt = down(vkAlt), shift = down(vkShift);
    bool special = isSpecial(keyCode);
    bool altGr = down(vkRightAlt) || (ctrl && alt);
    // The browser keeps its menu accelerators.
    if (alt && !ctrl && !special && !altGr)
        return next();
    tHookKey rec;
    rec.ctrl = ctrl, rec.alt = alt, rec.shift = shift;
    if ((!special && !ctrl) || altGr) {
        char16_t units[32];
        int n = w->keyToUnicode ? w->keyToUnicode(std::uint32_t(keyCode), (std::uint32_t(lParam) >> 16) & 0xFF, units, 32)
                                : 0;
        if (n <= 0)
            return next();
        rec.isChar = 1;
        rec.code = units[0];
        if (altGr)
            rec.ctrl = rec.alt = 0;
    } else {
        rec.code = std::uint32_t(keyCode);
    }
    rec.lParam = std::uint32_t(lParam);
    rec.handled = 0;
    sendTo(focus, keyMessage, reinterpret_cast<std::uintptr_t>(&rec), reinterpret_cast<const void*>(lParam));
    return rec.handled ? 1 : next();
}

std::intptr_t PLGcbtHook(int code, std::uintptr_t wp, std::intptr_t lp)
{
    const os::BPwindowFuncs* w = windows();
    // The plug-in's own message box is made without other hooks seeing its windows.
    if (code == os::BPcbtCreateWindow && inMessageBox)
        return 0;
    return w && w->nextHook ? w->nextHook(cbtHook, code, wp, lp) : 0;
}

void PLGinstallHooks()
{
    const os::BPwindowFuncs* w = windows();
    if (!w)
        return;
    if (w->setKeyHook)
        keyHook = w->setKeyHook(&PLGkeyboardHook);
    if (w->setCbtHook)
        cbtHook = w->setCbtHook(&PLGcbtHook);
    if (w->registerMessage)
        keyMessage = w->registerMessage(PLGkeyMessageName);
}

void PLGremoveHooks()
{
    const os::BPwindowFuncs* w = windows();
    if (w && w->removeHook) {
        if (keyHook)
            w->removeHook(keyHook);
        if (cbtHook)
            w->removeHook(cbtHook);
    }
    keyHook = cbtHook = nullptr;
}
