// Application events: see appevent.h.
#include "core/appevent.h"

#include <cstring>

#include "core/rootapp.h"
#include "core/services.h"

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
    if (bytes && length > 0)
        data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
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

bool APPEVisFieldEventCode(int32_t code)
{
    switch (code) {
    case 3:
    case 8:
    case 10:
    case 23:
    case 24:
    case 26:
    case 27:
    case 45:
    case 46:
    case 47:
    case 48:
    case 52:
    case 53:
    case 54: return true;
    default: return false;
    }
}

void qappevent::run()
{
    const SVCappEvents& h = hooks();
    bool live = code != 0 && (!window || (h.isLiveTopWindow && h.isLiveTopWindow(window)));
    if (live && APPEVisFieldEventCode(code)) {
        if (h.fieldEvent)
            h.fieldEvent(*this);
    } else if (live) {
        qevent* result = nullptr;
        if (window && h.windowEvent)
            h.windowEvent(*this, result);
        if (h.menuEvent)
            h.menuEvent(*this, result);
        if (shellFirst && h.shellEvent)
            h.shellEvent(*this, result);
        RTeventMessage(*this, result);
        if (!shellFirst && h.shellEvent)
            h.shellEvent(*this, result);
        if (result && result != &EVTemptyEvent && result != &EVTemptyMenuEvent) {
            if (result->kind != EVTkindAppEvent && h.prepareFollowUp)
                h.prepareFollowUp(*result);
            result->run();
        }
    }
    dispose();
}

void APPEVrunNow(int32_t code, void* window, bool shellFirst)
{
    auto* e = new qappevent(code, window);
    e->shellFirst = shellFirst ? 1 : 0;
    e->run();
}
