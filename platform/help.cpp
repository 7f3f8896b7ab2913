// Help services and full screen: see help.h.
#include "platform/help.h"

#include <string>

#include "core/services.h"
#include "core/texts.h"
#include "os/input.h"
#include "os/message.h"
#include "platform/appinit.h"
#include "platform/framebar.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wndcursor.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"

namespace {

constexpr int helpFileText = 24000, helpFileInsertText = 24001;
constexpr uint32_t helpCursor = 18;
constexpr int32_t menuBarFieldKind = 1045;

// The flags and the highlighted field are the frame extras'.
struct HelpState {
    uint8_t& flags = WNDframeExtras::the().helpFlags;
    fldbasic*& field = WNDframeExtras::the().helpField;  // highlighted while the mode lasts
    uint32_t cursorBefore = WNDcursorArrow;
};

HelpState& help()
{
    static HelpState h;
    return h;
}

struct FullScreen {
    bool on = false;
    bool wasMaximised = false;
};

FullScreen& full()
{
    static FullScreen f;
    return f;
}

const SHELLfields& fields() { return PLATserviceTable().fields; }

os::Win frameWindow() { return APPshell().frame; }

std::string textOf(int number)
{
    str255 t;
    int n = RESloadString(number, t);
    return n > 0 ? std::string(reinterpret_cast<const char*>(t.chars()), size_t(n)) : std::string();
}

fldbasic* fieldOfWindow(os::Win win) { return win ? SVCask(fields().fieldOfWindow, (fldbasic*)nullptr, win) : nullptr; }

// The window object a window belongs to, from its own system window or one of its ancestors.
xwnd* objectOf(os::Win win)
{
    for (os::Win w = win; w; w = os::winParent(w))
        if (xwnd* o = WOBobjectOfWindow(w, false))
            return o;
    return nullptr;
}

// The system window of the window object the field lives in (its own window without one).
os::Win fieldSystemWindow(fldbasic* field)
{
    os::Win w = SVCask(fields().windowOf, os::Win(0), field);
    xwnd* o = objectOf(w);
    return o ? o->window : w;
}

void showCursor(uint32_t type) { WNDsetCursorType(type); }

// A click handed on to the window under the point, in that window's client coordinates.
void passOn(os::Win under, uint32_t message, uintptr_t wp, os::Point screen)
{
    help().flags |= WNDhelpPassedOn;
    os::Point p = os::winScreenToClient(under, screen);
    os::msgPost(under, message, wp, os::longFromPoint(p));
}

}  // namespace

uint8_t WNDhelpFlags() { return help().flags; }

// No help engine answers here; the callers learn that from false.
bool WNDhelpContext(const strxxx&, int32_t) { return false; }
bool WNDhelpPopup(const strxxx&, int32_t) { return false; }
bool WNDhelpIndex(const strxxx&) { return false; }
void WNDhelpQuit(const strxxx&) { help().flags &= uint8_t(~WNDhelpOpened); }

void WNDhelpQuitIfUsed()
{
    if (!(help().flags & WNDhelpOpened))
        return;
    str255 file;
    WNDhelpFileName(file, true);
    WNDhelpQuit(file);
}

void WNDhelpFileName(strxxx& out, bool full)
{
    std::string name = textOf(helpFileText);
    size_t at = name.find('$');
    std::string inserted = full ? textOf(helpFileInsertText) : std::string();
    if (at != std::string::npos)
        name.replace(at, 1, inserted);
    else
        name += inserted;
    if (full) {
        str255 folder;
        APPprogramFolder(APPshell(), folder);
        std::string dir(reinterpret_cast<const char*>(folder.chars()), size_t(folder.length()));
        if (!dir.empty() && dir.back() != '/')
            dir += '/';
        name = dir + name;
    }
    out.set(name.data(), int(std::min<size_t>(name.size(), size_t(out.capacity()))), STRtagOs);
}

// ---- context-help mode ----

void WNDstartContextHelp(fldbasic* field)
{
    HelpState& h = help();
    bool already = h.flags & WNDhelpCapture;
    h.flags = uint8_t((h.flags | WNDhelpCapture) & ~WNDhelpPassedOn);
    h.field = field;
    if (os::Win frame = frameWindow())
        os::captureSet(frame);
    uint32_t before = WNDsetCursorType(helpCursor);
    if (!already)
        h.cursorBefore = before;
}

bool WNDinContextHelp() { return help().flags & WNDhelpCapture; }
fldbasic* WNDcontextHelpField() { return help().field; }

void WNDendContextHelp()
{
    HelpState& h = help();
    if (!(h.flags & WNDhelpCapture))
        return;
    // The bit goes first: releasing the capture tells the frame, which must not end the mode twice.
    h.flags &= uint8_t(~WNDhelpCapture);
    if (os::Win frame = frameWindow(); frame && os::captureGet() == frame)
        os::captureRelease();
    WNDsetCursorType(h.cursorBefore);
    if (fldbasic* field = h.field) {
        h.field = nullptr;
        if (os::Win w = fieldSystemWindow(field))
            os::msgSend(w, os::msg::ncActivate, 1, 0);
    }
}

void WNDendContextHelpCapture()
{
    if (WNDinContextHelp())
        WNDendContextHelp();
}

void WNDcontextHelpMouse(uint32_t message, uintptr_t, intptr_t lp)
{
    using namespace os::msg;
    HelpState& h = help();
    os::Win frame = frameWindow();
    if (!(h.flags & WNDhelpCapture) || !frame)
        return;
    const bool nonClient = message == ncMouseMove || message == ncLButtonDown || message == ncRButtonDown;
    const bool move = message == mouseMove || message == ncMouseMove;
    const bool left = message == lButtonDown || message == ncLButtonDown;
    const bool right = message == rButtonDown || message == ncRButtonDown;
    if (!move && !left && !right)
        return;
    os::Point screen = os::pointFromLong(lp);
    if (!nonClient)
        screen = os::winClientToScreen(frame, screen);
    os::Win under = os::winFromPoint(screen);
    fldbasic* field = under && under != frame ? fieldOfWindow(under) : nullptr;

    if (right) {
        WNDendContextHelp();
        if (field)
            passOn(under, rButtonDown, 0, screen);
        return;
    }
    if (!under || under == frame) {
        if (h.field) {
            if (move)
                showCursor(WNDcursorArrow);
            else
                WNDendContextHelp();
        } else if (left) {
            // A menu command can be picked for its help: the click goes on to the menu bar.
            bool onMenu = under == frame &&
                          os::msgSend(frame, ncHitTest, 0, os::longFromPoint(screen)) == os::hit::menu;
            WNDendContextHelp();
            if (onMenu) {
                h.flags |= WNDhelpPassedOn;
                os::msgPost(frame, ncLButtonDown, uintptr_t(os::hit::menu), os::longFromPoint(screen));
            }
        }
        return;
    }
    xwnd* object = objectOf(under);
    fldbasic* outermost = object ? object->rootField : nullptr;
    if (!field || (h.field && outermost != h.field)) {
        if (move) {
            os::Win own = h.field ? fieldSystemWindow(h.field) : 0;
            showCursor(own && (under == own || os::winIsChild(own, under)) ? helpCursor : WNDcursorArrow);
        } else {
            WNDendContextHelp();
        }
        return;
    }
    if (move) {
        showCursor(helpCursor);
        return;
    }
    if (SVCask(fields().kind, 0, field) == menuBarFieldKind) {
        bool inTop = object && XWNDisTopWindow(object);
        WNDendContextHelp();
        if (inTop)
            passOn(under, lButtonDown, 1, screen);
        return;
    }
    WNDendContextHelp();
    SVCtell(fields().showHelpForPoint, under, screen);
}

// ---- full screen ----

void WNDsetFullScreen(bool on)
{
    FullScreen& f = full();
    if (on == f.on)
        return;
    f.on = on;
    os::Win frame = frameWindow();
    if (!frame)
        return;
    if (on) {
        f.wasMaximised = os::winIsZoomed(frame);
        if (f.wasMaximised) {
            os::Rect r;
            os::winRect(frame, r);
            os::Point client = os::winClientToScreen(frame, os::Point{0, 0});
            os::winSetPos(frame, 0, r.left - client.x, r.top - client.y, 0, 0,
                          os::swp::noSize | os::swp::noZOrder | os::swp::noActivate);
        } else {
            os::winShow(frame, os::show::maximize);
        }
        return;
    }
    if (f.wasMaximised) {
        // Minimised and maximised again: the caption and borders come back.
        os::winShow(frame, os::show::minimize);
        os::winShow(frame, os::show::maximize);
    } else {
        os::winShow(frame, os::show::normal);
    }
}

bool WNDisFullScreen() { return full().on; }

void WNDkeepFullScreenPlace(os::WinPos& pos)
{
    const FullScreen& f = full();
    os::Win frame = frameWindow();
    if (!f.on || !f.wasMaximised || !frame || (pos.flags & os::swp::noMove))
        return;
    os::Rect r;
    os::winRect(frame, r);
    os::Point client = os::winClientToScreen(frame, os::Point{0, 0});
    pos.x = r.left - client.x;
    pos.y = r.top - client.y;
}
