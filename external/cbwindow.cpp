// The window table: the platform layer's window operations, and the default processing of a
// component window's messages.
//
// Slots that the component calls with 32-bit cursor and timer arguments the host keeps as 16-bit
// cut them first; a null window at slot 77 is a request to the host itself.
#include "external/callbacks.h"
#include "external/cbguard.h"
#include "external/extnums.h"
#include "os/timer.h"
#include "os/window.h"
#include "platform/mainloop.h"
#include "platform/wnd.h"
#include "platform/wndborder.h"
#include "platform/wndcomponents.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "platform/wndtheme.h"
#include "windows/working.h"

namespace {

using cbslot::lax;
using cbslot::strict;

uint32_t hostStateWord = 0;
CALLBACKfieldProc componentFieldProc = nullptr;
CALLBACKcursorHook cursorHook = nullptr;

// Messages a component window passes on: its host field's base kind answers them.
intptr_t defaultProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    if (message == EXTmsgNoDefault || message >= 0x10000)
        return 0;
    WNDprocClass* proc = WNDgetProcInst(win);
    if (componentFieldProc)
        return componentFieldProc(win, proc, message, wp, lp);
    return 0;
}

// Of the style word the low five bits and the high 16 bits pass, bit 4 always set.
os::Win createWindow(os::Win parent, uint32_t style, uint32_t flags, WNDprocClass* proc, const qrect* r,
                     const WNDborderStruct* border)
{
    if (!r)
        return 0;
    return WNDcreateWindow(parent, style, flags, proc, r, border);
}

void drawBorderStyle(os::Win, os::Dc*, const qrect*, const WNDborderStruct*) {}

void setCursor16(os::Win win, uint32_t type) { WNDsetWindowCursor(win, type & 0xFFFF); }
uint32_t setCursorType16(uint32_t type) { return WNDsetCursorType(type & 0xFFFF); }
uintptr_t setTimer16(os::Win win, uint32_t id, uint32_t interval)
{
    return id & 0xFFFF ? os::timerSet(win, id & 0xFFFF, interval & 0xFFFF) : 0;
}
uint8_t killTimer16(os::Win win, uint32_t id) { return os::timerKill(win, id & 0xFFFF); }
uintptr_t setTimer(os::Win win, uintptr_t id, uint32_t interval, void*)
{
    return id ? os::timerSet(win, id, interval) : 0;
}
uint8_t killTimer(os::Win win, uintptr_t id) { return os::timerKill(win, id); }

void destroyCaretNoWindow() { WNDdestroyCaret(); }
void destroyCaretOf(os::Win win) { WNDdestroyCaret(win); }

// The host's requests under a null window; anything else answers 0.
intptr_t hostRequest(uint32_t message, uintptr_t wp, intptr_t lp)
{
    if (message == EXTmsgHostWorking) {
        if (lp > 0 && (wp & 1)) {
            str255 text;
            text.set(reinterpret_cast<const char*>(lp), STRtagOs);
            if (!text.isEmpty())
                PRGsetText(text);
        }
        PRGupdate(0, true, true);
        return APPmodalPump(true, false) ? 1 : 0;
    }
    if (message == EXTmsgFieldQuery && wp == EXTqueryHostState)
        return intptr_t(hostStateWord);
    return 0;
}

intptr_t sendMessage(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    if (!win)
        return hostRequest(message, wp, lp);
    return WNDsendMessage(win, message, wp, lp);
}

// The rectangle form refuses a kind already present (the layer does) and takes the kind's
// default extent for a width or height that does not fit.
os::Win addComponentRect(os::Win win, uint32_t kind, uint32_t style, uint32_t flags, WNDprocClass* proc,
                         const qrect* r, const WNDborderStruct* border)
{
    if (!r)
        return 0;
    if (int64_t(r->right) - r->left > 2147483646 || int64_t(r->bottom) - r->top > 2147483646)
        return WNDaddWindowComponent(win, kind, style, flags, proc, int32_t(0), border);
    return WNDaddWindowComponent(win, kind, style, flags, proc, r, border);
}

os::Win addComponent(os::Win win, uint32_t kind, uint32_t style, uint32_t flags, WNDprocClass* proc,
                     int32_t thickness, const WNDborderStruct* border)
{
    return WNDaddWindowComponent(win, kind, style, flags, proc, thickness, border);
}

void dragAcceptFiles(os::Win, uint8_t) {}

CALLBACKcursorHook setCursorHook(CALLBACKcursorHook hook)
{
    CALLBACKcursorHook previous = cursorHook;
    cursorHook = hook;
    return previous;
}

uint8_t themeDrawBackground(os::Win win, os::Dc* dc, const qrect* r, uint32_t value)
{
    return WNDdrawThemeBackground(win, dc, r, value);
}

// clang-format off
const cbslot::entry wndEntries[] = {
    {0, strict<defaultProc>()}, {1, lax<createWindow>()}, {2, strict<WNDdestroyWindow>()},
    {3, strict<WNDbringWindowToTop>()}, {4, strict<WNDshowWindow>()}, {5, strict<WNDmoveWindow>()},
    {6, strict<WNDisWindowVisible>()}, {7, strict<WNDfloatChildren>()}, {8, strict<WNDsetWindowPos>()},
    {9, strict<WNDsetWindowPosEx>()}, {10, strict<WNDgetFloat>()}, {11, strict<WNDsetFloat>()},
    {12, strict<WNDgetBorderSpec>()}, {13, strict<WNDsetBorderSpec>()}, {14, strict<WNDsetTopLevelParent>()},
    {17, strict<WNDgetWindowFromPt>()}, {18, strict<WNDmapWindowPoint>()}, {19, strict<WNDmapWindowRect>()},
    {20, strict<WNDgetWindowRect>()}, {21, strict<WNDgetClientRect>()}, {22, lax<drawBorderStyle>()},
    {23, lax<drawBorderStyle>()}, {24, strict<WNDgetMinMaxInfo>()}, {25, strict<WNDgetParent>()},
    {26, strict<WNDsetParent>()}, {27, lax<addComponent>()}, {28, strict<WNDremoveWindowComponents>()},
    {30, strict<WNDnextWindowComponent>()}, {31, strict<setCursor16>()}, {32, strict<WNDgetWindowCursor>()},
    {33, strict<WNDsetCursorForType>()}, {34, strict<setCursorType16>()}, {35, strict<WNDgetCursorType>()},
    {39, strict<WNDmouseLeftButtonDown>()}, {40, strict<WNDmouseRightButtonDown>()},
    {41, strict<WNDgetWindowLong>()}, {42, strict<WNDsetWindowLong>()}, {43, strict<WNDsetScrollRange>()},
    {44, strict<WNDsetScrollPos>()}, {45, lax<WNDgetScrollRange>()}, {46, strict<WNDgetScrollPos>()},
    {47, strict<WNDbeginPaint>()}, {48, strict<WNDendPaint>()}, {49, strict<WNDstartDraw>()},
    {50, strict<WNDendDraw>()}, {51, lax<WNDpaintBorder>()}, {52, strict<WNDgetOS>()},
    {53, strict<WNDsetWindowCursor>()}, {54, strict<WNDupdateWindow>()}, {55, strict<WNDupdateWindowCO>()},
    {56, lax<WNDredrawWindow>()}, {57, lax<WNDredrawWindowCO>()}, {58, lax<WNDredrawChildren>()},
    {59, strict<WNDgetUpdateRgn>()}, {60, lax<WNDinvalidateRect>()}, {61, lax<WNDinvalidateRgn>()},
    {62, strict<WNDscrollWindow>()}, {63, strict<WNDsetRedraw>()}, {64, strict<WNDsetCapture>()},
    {65, strict<WNDgetCapture>()}, {66, strict<WNDreleaseCapture>()}, {67, strict<WNDhasCapture>()},
    {68, strict<WNDcreateCaret>()}, {69, strict<destroyCaretOf>()}, {70, strict<destroyCaretNoWindow>()},
    {71, strict<WNDshowCaret>()}, {72, strict<WNDhideCaret>()}, {73, strict<WNDgetCaretPos>()},
    {74, strict<WNDsetCaretPos>()}, {75, strict<WNDgetProcInst>()}, {76, lax<WNDsetProcInst>()},
    {77, strict<sendMessage>()}, {78, strict<WNDenumChildWindows>()}, {79, strict<WNDgetWindow>()},
    {80, strict<WNDdelay>()}, {81, strict<setTimer16>()}, {82, strict<killTimer16>()},
    {83, strict<os::winDefProc>()}, {84, lax<addComponentRect>()}, {85, strict<WNDgetGrowBoxRect>()},
    {86, strict<dragAcceptFiles>()}, {87, strict<WNDgetWindowCursor>()}, {88, strict<WNDsetCursorType>()},
    {89, strict<WNDgetCursorType>()}, {90, lax<setTimer>()}, {91, strict<killTimer>()},
    {92, lax<setCursorHook>()}, {93, strict<WNDdrawThemeBackground>()}, {94, strict<WNDmouseTrackLeftButton>()},
    {95, strict<themeDrawBackground>()}, {96, strict<WNDgetThemeControlSize>()}, {97, strict<WNDgetThemeState>()},
};
// clang-format on

}  // namespace

void CALLBACKfillWnd(ECOslot* table) { CALLBACKfill(table, ECOtableWndSlots, wndEntries, int(std::size(wndEntries))); }

void CALLBACKsetHostState(uint32_t word) { hostStateWord = word; }

void CALLBACKsetComponentFieldProc(CALLBACKfieldProc proc) { componentFieldProc = proc; }
