// platform/wndcursor: cursor types, the cursor lock and the per-window cursor.
#include "platform/wndcursor.h"

#include <vector>

#include "os/bitmap.h"
#include "os/display.h"
#include "os/embed.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "platform/wndstate.h"

namespace {

struct CursorState {
    uint32_t current = WNDcursorArrow;
    bool locked = false;
    WNDcursorVeto canSet = nullptr;
    std::vector<os::Handle> handles;  // type WNDcursorHandleFirst + i
};

CursorState& cursors()
{
    static CursorState s;
    return s;
}

// The program's own cursors are the desktop's shapes of the same purpose: the wait on a record
// in use (4), a dragged value or cell (11), sizing rows (15) and columns (16), no drop (17), a
// drop or pick target (19) and the collapse box's hand (27). Those whose purpose no caller shows
// are a shape number the display takes for the arrow.
constexpr intptr_t resourceShapeBase = 0x20000;

}  // namespace

intptr_t WNDcursorShapeOfType(uint32_t type)
{
    static const intptr_t table[WNDcursorLast + 1] = {
        os::cur::arrow,         os::cur::arrow,         os::cur::ibeam,         os::cur::wait,
        os::cur::wait,          os::cur::sizeAll,       os::cur::sizeNS,        os::cur::sizeWE,
        os::cur::sizeNWSE,      os::cur::sizeNESW,      resourceShapeBase + 4,  os::cur::dragMove,
        resourceShapeBase + 10, resourceShapeBase + 11, resourceShapeBase + 11, os::cur::rowResize,
        os::cur::columnResize,  os::cur::noDrop,        os::cur::help,          os::cur::dragCopy,
        resourceShapeBase + 15, os::cur::appStarting,   os::cur::cross,         resourceShapeBase + 24,
        resourceShapeBase + 25, resourceShapeBase + 26, 0,                      os::cur::pointer,
    };
    if (type <= WNDcursorLast)
        return table[type];
    const CursorState& s = cursors();
    if (type >= WNDcursorHandleFirst && type - WNDcursorHandleFirst < s.handles.size())
        return intptr_t(s.handles[type - WNDcursorHandleFirst]);
    return 0;
}

uint32_t WNDcursorTypeOfHandle(os::Handle cursor)
{
    os::ObjectKind kind = os::objectKind(cursor);
    if (kind != os::ObjCursor && kind != os::ObjIcon)
        return 0;
    CursorState& s = cursors();
    for (size_t i = 0; i < s.handles.size(); ++i)
        if (s.handles[i] == cursor)
            return WNDcursorHandleFirst + uint32_t(i);
    s.handles.push_back(cursor);
    return WNDcursorHandleFirst + uint32_t(s.handles.size() - 1);
}

uint32_t WNDsetCursorType(uint32_t type)
{
    CursorState& s = cursors();
    if (s.locked)
        return s.current;
    // The wait cursor is how busy work shows, so the veto never keeps it away.
    if (type != WNDcursorWait && s.canSet && !s.canSet())
        return s.current;
    intptr_t shape = WNDcursorShapeOfType(type);
    if (type == WNDcursorNone || !shape)
        return s.current;
    os::cursorSetShape(shape);
    uint32_t previous = s.current;
    s.current = type;
    return previous;
}

uint32_t WNDgetCursorType() { return cursors().current; }

void WNDsetWindowCursor(os::Win win, uint32_t type)
{
    if (WNDrecord* r = WND_record(win))
        r->cursor = type;
}

uint32_t WNDgetWindowCursor(os::Win win)
{
    WNDrecord* r = WND_record(win);
    return r ? r->cursor : 0;
}

uint32_t WNDsetCursorForType(os::Win win, int16_t hit)
{
    if (cursors().locked)
        return 0;
    uint32_t type = 0;
    if (hit == 1) {
        for (os::Win w = win; w && WND_isLayerWindow(w); w = os::winParent(w))
            if (uint32_t t = WNDgetWindowCursor(w)) {
                type = t;
                break;
            }
    } else if (hit == 17) {
        type = WNDcursorSizeNWSE;
    }
    return WNDsetCursorType(type);
}

bool WNDgetOS(os::Win win, uint32_t selector, uint32_t* out)
{
    if (out && selector == WNDosEmbedSite) {
        const uint32_t site = os::winEmbedSite(win);
        if (site)
            *out = site;
        return site != 0;
    }
    if (!out || selector < 0x50000 || selector > 0x5FFFF)
        return false;
    *out = uint32_t(os::kCursorSize | 0x8000) << 16 | uint32_t(os::kCursorSize);
    return true;
}

WNDcursorVeto WNDsetCanSetCursorProc(WNDcursorVeto proc)
{
    WNDcursorVeto previous = cursors().canSet;
    cursors().canSet = proc;
    return previous;
}

void WNDsetCursorLock(bool on) { cursors().locked = on; }
bool WNDcursorLocked() { return cursors().locked; }
