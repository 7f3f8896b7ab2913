// Application events: see appevent.h.
#include "core/appevent.h"

#include <cstring>

#include "core/errnums.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "os/display.h"

namespace {

const SVCappEvents& hooks() { return SVCserviceTable().appEvents; }

}  // namespace

qappevent::qappevent(int32_t c, void* w) : qevent(EVTkindAppEvent), code(c), window(w) {}

qappevent::qappevent(int32_t c, void* w, int32_t px, int32_t py, uint32_t key, uint8_t mods)
    : qevent(EVTkindAppEvent), code(c), window(w), x(px), y(py), keyCode(key), modifiers(mods)
{}

qappevent::qappevent(uint16_t command, int32_t c, void* w, int32_t px, int32_t py, uint32_t key, uint8_t mods)
    : qappevent(c, w, px, py, key, mods)
{
    commandId = command;
}

qappevent::qappevent(int32_t c, void* w, int32_t px, int32_t py, const void* bytes, int32_t length)
    : qappevent(c, w, px, py, uint32_t(0), uint8_t(0))
{
    data.set(bytes, length);
}

qevent* qappevent::clone() const
{
    auto* e = new qappevent(code, window, x, y, keyCode, modifiers);
    e->shellFirst = shellFirst;
    std::memcpy(e->clickFlags, clickFlags, sizeof clickFlags);
    e->commandId = commandId;
    e->data = data;
    return e;
}

int32_t APPEVfieldEventCode(int32_t code, bool& withField)
{
    withField = true;
    switch (code) {
    case APPEVkey: withField = false; return EVkey;
    case APPEVwindowClose: return EVclose;
    case APPEVrestoredFromMaximised: return EVresized;
    case APPEVwindowMoved: return EVmoved;
    case APPEVwindowMinimised: return EVminimized;
    case APPEVwindowRestored:
    case APPEVwindowRestoredFromMaximised: return EVrestored;
    case APPEVwindowMaximised: return EVmaximized;
    case APPEVfieldError: return EVerror;
    case APPEVwindowEvent41: return EVwindow41;
    case APPEVtypedCharacters: withField = false; return EVtypedKeys;
    case APPEVframeButtonDown:
    case APPEVframeDoubleClick: return EVsetCurrent;
    default: return 0;
    }
}

bool APPEVisFieldEventCode(int32_t code)
{
    bool withField;
    return APPEVfieldEventCode(code, withField) != 0;
}

namespace {

// A click on a window's frame: the first time, and only on a window that is not on top, it
// becomes field event EVsetCurrent (the window comes forward); otherwise the field layer finishes an edit
// in place or ends a tracking, and may count the click as handled. Answers whether the click was
// handled here; else the window object's event handling still sees it.
bool frameClick(qappevent& e, const SVCappEvents& h)
{
    bool onTop = h.isTopWindow && h.isTopWindow(e.window);
    if (!onTop && !e.clickFlags[0]) {
        e.clickFlags[0] = 1;
        SVCtell(h.fieldEvent, e, EVsetCurrent, true);
        return false;
    }
    return SVCask(h.topWindowClick, false, e);
}

// The window object, the menu layer, the shell and the root object in their order; then the
// follow-up any of them left.
void offer(qappevent& e, const SVCappEvents& h)
{
    qevent* result = nullptr;
    if (e.window && h.windowEvent)
        h.windowEvent(e, result);
    if (h.menuEvent)
        h.menuEvent(e, result);
    if (e.shellFirst && h.shellEvent)
        h.shellEvent(e, result);
    RTeventMessage(e, result);
    if (!e.shellFirst && h.shellEvent)
        h.shellEvent(e, result);
    if (result && result != &EVTemptyEvent && result != &EVTemptyMenuEvent) {
        if (result->kind != EVTkindAppEvent && h.prepareFollowUp)
            h.prepareFollowUp(*result);
        result->run();
    }
}

}  // namespace

void qappevent::run()
{
    const SVCappEvents& h = hooks();
    bool live = code != 0 && (!window || (h.isLiveTopWindow && h.isLiveTopWindow(window)));
    bool withField = true;
    int32_t fieldCode = live ? APPEVfieldEventCode(code, withField) : 0;
    if (!live) {
    } else if (code == APPEVcursorToArrow) {
        os::cursorSetShape(os::cur::arrow);
    } else if (fieldCode == EVsetCurrent) {
        if (!frameClick(*this, h))
            offer(*this, h);
    } else if (fieldCode) {
        SVCtell(h.fieldEvent, *this, fieldCode, withField);
    } else {
        offer(*this, h);
    }
    dispose();
}

void APPEVrunNow(int32_t code, void* window, bool shellFirst)
{
    auto* e = new qappevent(code, window);
    e->shellFirst = shellFirst ? 1 : 0;
    e->run();
}

void APPEVsendErrorEvent(int, const strxxx&) { APPEVrunNow(APPEVerror); }
