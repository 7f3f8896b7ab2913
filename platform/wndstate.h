// platform/wndstate: the window layer's records and module state, shared by
// its files; for platform/ only. UI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "os/message.h"
#include "os/region.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"

// One per layer window, zero-filled when allocated; the window's extra bytes
// hold its address.
struct WNDrecord {
    WNDprocClass* proc = nullptr;
    uint32_t style = 0;
    uint32_t flags = 0;
    uint32_t kind = 0;
    uint32_t background = 0;
    uint32_t cursor = 0;
    int32_t scrollPos[2] = {};
    int32_t scrollMin[2] = {};
    int32_t scrollMax[2] = {};
    int32_t scrollPage[2] = {};
    uint32_t pending = 0;  // 1: lay out layoutWindow's components; 2: float the children
    int32_t pendingDx = 0;
    int16_t pendingDy = 0;
    os::Win layoutWindow = 0;
    WNDborderStruct border;
    uint16_t transparentChildren = 0;
    uint8_t layoutFlag = 0;
    uint8_t scrollBarGuard = 0;
    uint8_t state = 0;  // 2 redraw off, 4 border change, 8 no non-client area
    uint8_t skinMode = 0;
    WNDchildPaint* childPaint = nullptr;
    uint32_t skinPicture = 0, skinMask = 0;
    uint32_t customColour = 0;
};

enum : uint8_t { WNDstateRedrawOff = 2, WNDstateBorderChange = 4, WNDstateNoNonClient = 8 };

struct WNDmodule {
    int startCount = 0;
    void* instance = nullptr;
    void* resourceModule = nullptr;
    os::Win mainWindow = 0;
    WNDrecord* creating = nullptr;
    uint16_t nextId = 1;
    WNDenumProc enumProc = nullptr;  // the enumeration in progress
    // Painting, capture and caret.
    bool painting = false;
    uint8_t savedDrawing = 0;
    os::Win redrawRoot = 0;
    bool transparentPaint = false;
    WNDchildPaint* childPaint = nullptr;
    os::Win mouseCapture = 0;
    bool captureTimer = false;
    os::Win keyCapture = 0;
    os::Win caretOwner = 0;
    bool scrollDrag = false;
    // Components: tracking sizes computed from within a parent's computation; an edge drag armed
    // by a mouse move; children not floated while a layout barrier lays out.
    bool minMaxNested = false;
    bool edgeArmed = false;
    bool floatGuard = false;
};

WNDmodule& WND_state();

// The generic window procedure, the class's procedure.
intptr_t WND_genericProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);
bool WND_isLayerWindow(os::Win win);
// The window's record: the stored one, or the record under creation for a
// layer window that has none yet; null for other windows.
WNDrecord* WND_record(os::Win win);
// The main window for the value 1.
inline os::Win WND_real(os::Win win) { return win == 1 ? WND_state().mainWindow : win; }

// Whether the window draws a background of its own (wndtheme.h).
bool WND_hasOwnBackground(os::Win win);
// Components and floating (wndcomponents.cpp).
void WND_layoutComponents(os::Win win);
void WND_floatChildren(os::Win win, int32_t dx, int32_t dy);
// Whether moving the component by dw, dh changes its parent's layout.
bool WND_layoutDependsOn(const WNDrecord& rec, int32_t dw, int32_t dh);

// The children of a window from the bottom of the z-order to the top.
std::vector<os::Win> WND_childrenBottomUp(os::Win parent);

// Capture and caret slots of a window being destroyed.
void WND_forgetWindow(os::Win win);
