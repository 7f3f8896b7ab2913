// platform/wnd: layer windows. Every child window in which a field, pane,
// ruler, toolbar or editor lives is a window of the one class "ZARVO_CHILD"
// with a window record; its messages go through the generic window procedure
// to one procedure object (WNDprocClass), and it is created, moved, shown,
// valued and re-parented only through the WND functions here. Painting,
// invalidation, capture and the caret are in platform/wndpaint.h.
//
// Invariants:
// - Windows are os window handles. The value 1 stands for the main window
//   given to WND_init (mapping, drawing); 0 for the desktop or the screen.
// - Rectangles are inclusive qrect values (platform/gdi.h).
// - A window is a layer window exactly when its class's procedure is the
//   generic one. Its record lives from creation until the window handles its
//   destroy message; while the window is being created, record lookups find
//   the record under creation. Functions given any other window read no
//   record: value queries answer 0 and WNDgetProcInst null.
// - The layer never creates, copies or deletes procedure objects: a record
//   holds a plain pointer, and the object must outlive its window or be
//   detached with WNDsetProcInst first.
// - UI thread only.
#pragma once
#include <cstdint>

#include "os/message.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/gdicolours.h"

// ---- procedure objects ----

// The object that receives a layer window's messages. The layer calls only
// the event procedure and always passes 0 as the extra argument; kind is the
// object's kind as it tells the layer (for fields, the field kind: 1052 is
// the external component field).
class WNDprocClass {
public:
    virtual intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t extra) = 0;
    virtual ~WNDprocClass() = default;
    int32_t kind = 0;
};
// The procedure kind of an external component field, whose foreign child windows count as its own.
inline constexpr int32_t WNDkindComponentField = 1052;

// The layer's own messages to procedure objects.
enum : uint32_t {
    WNDmGetColours = 0x7001,    // wp 1 own colours, 0 surroundings; lp WNDcolourRecord*
    WNDmMayPaint = 0x7002,      // wp the paint's wp; lp 3 client, 1 non-client; low byte: may paint
    WNDmChildKeyDown = 0x7003,  // the key message's parameters; 0: consumed
    WNDmChildKeyUp = 0x7004,
    WNDmBorderInset = 0x7005,
    WNDmPaintBorder = 0x7006,
    WNDmSizeGrip = 0x7007,
    WNDmEdgeResized = 0x7008,
    WNDmBorderPrePaint = 0x700B,
    WNDmBorderChanging = 0x700C,
    WNDmBorderChanged = 0x700D,
    WNDmPaintBorderFace = 0x700E,
};

// Filled in answer to WNDmGetColours; the caller presets what it cares about.
struct WNDcolourRecord {
    uint32_t foreground = 0;
    uint32_t background = 0;
    uint16_t pattern = 0;
    uint32_t backgroundValue = 0;
};

// The border settings of a window.
struct WNDborderStruct {
    int16_t kind = 0;  // 0: none
    qpen pen;
    uint8_t spare = 0;
    int32_t outer = 0, middle = 0, inner = 0;
    uint32_t fill = 0;
};

// Flags of the window record (the kind lives in bits 4 to 15 at creation).
enum : uint32_t {
    WNDflagFloatBits = 0xF,
    WNDflagComponentKinds = 0xFFF0,
    WNDflagSizeGrip = 0x10000,
    WNDflagTransparent = 0x20000,
    WNDflagInvalidateOnSize = 0x40000,
    WNDflagEdgeResizable = 0x80000,
    WNDflagKeyPreview = 0x100000,
    WNDflagFixed = 0x200000,
    WNDflagLayoutSuspended = 0x400000,
    WNDflagDrawsSizeGrip = 0x800000,
    WNDflagAllMessages = 0x1000000,
    WNDflagCreated = 0x2000000,
    WNDflagLayoutBarrier = 0x4000000,
    WNDflagScrollBarsLeft = 0x20000000,
};

// ---- start and stop ----

void WND_init(void* instance, void* resourceModule, os::Win mainWindow);
void WND_term();

// ---- creation and destruction ----

os::Win WNDcreateChildWindow(os::Win parent, uint32_t style, uint32_t flags, WNDprocClass* proc, const qrect* r,
                             const WNDborderStruct* border);
// The same with the kind forced to 16 (a plain child window).
os::Win WNDcreateWindow(os::Win parent, uint32_t style, uint32_t flags, WNDprocClass* proc, const qrect* r,
                        const WNDborderStruct* border);
uint8_t WNDdestroyWindow(os::Win win);
uint8_t WNDshowWindow(os::Win win, int32_t command);  // answers the previous visibility
uint8_t WNDisWindowVisible(os::Win win);
uint8_t WNDbringWindowToTop(os::Win win);

// ---- geometry ----

uint8_t WNDmoveWindow(os::Win win, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t repaint);
uint8_t WNDsetWindowPos(os::Win win, os::Win after, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t flags);
uint8_t WNDsetWindowPosEx(const os::WinPos* pos);
void WNDgetWindowRect(os::Win win, qrect* r);  // screen coordinates
void WNDgetClientRect(os::Win win, qrect* r);
void WNDmapWindowPoint(os::Win from, os::Win to, qpoint* p);
void WNDmapWindowRect(os::Win from, os::Win to, qrect* r);
// The window under a screen point and the hit code there.
uint8_t WNDgetWindowFromPt(os::Win& win, int16_t& hit, const qpoint* screen);
void WNDgetWindowOrg(os::Dc* dc, int32_t& x, int32_t& y);

// ---- parents and children ----

os::Win WNDgetParent(os::Win win);  // null unless the parent is a layer window
os::Win WNDsetParent(os::Win win, os::Win parent);
void WNDsetTopLevelParent(os::Win win, os::Win parent);
os::Win WNDgetWindow(os::Win win, int relation);
using WNDenumProc = uint8_t (*)(os::Win win, uint32_t value);
uint8_t WNDenumChildWindows(os::Win win, WNDenumProc proc, uint32_t value);

// ---- window values ----

// The window values by index.
enum : int {
    WNDvalStyle = -16,
    WNDvalFlags = -20,
    WNDvalKind = -21,
    WNDvalBackground = -22,
    WNDvalBackgroundQuiet = -25,  // the background without a redraw
    WNDvalSkinMode = -27,
    WNDvalCustomColour = -28,
    WNDvalNoNonClient = -36,
};
uint32_t WNDgetWindowLong(os::Win win, int index);
uint32_t WNDsetWindowLong(os::Win win, int index, uint32_t value);

// ---- procedure objects and messages ----

WNDprocClass* WNDgetProcInst(os::Win win);
void WNDsetProcInst(os::Win win, WNDprocClass* proc);
// Calls the generic window procedure directly and answers its result.
intptr_t WNDsendMessage(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);

void WNDdelay(int32_t milliseconds);

// ---- the once-only flag ----

// A flag of the platform layer that is raised once and never lowered.
void WNDsetOnceFlag();
bool WNDonceFlag();
