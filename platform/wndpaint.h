// platform/wndpaint: painting, invalidation and redraw of layer windows, the
// layer's mouse and key capture and the caret, over one program-wide paint
// state.
//
// Invariants:
// - At most one system paint or direct drawing runs at a time: a nested
//   WNDbeginPaint is fatal error 1071, WNDstartDraw 1068, a redraw that
//   updates at once 1072, WNDredrawChildren 1073 (WNDerr*, errnums.h).
// - Child paints (WNDchildPaintBegin) are the sanctioned way to paint one
//   window inside another's paint: while one is current, the drawing layer
//   cuts every clip to the child's visible part.
// - A transparent window (flag 0x20000) is never invalidated itself: its
//   invalidation goes to its layer parent, which re-invalidates its
//   transparent children where they overlap.
// - Capture bits: 1 the mouse capture (with a 1 ms tick on the window), 2 the
//   key capture (key messages of every layer window go to it).
#pragma once
#include <cstdint>

#include "os/message.h"
#include "platform/gdi.h"

class WNDprocClass;

struct WNDpaintStruct {
    os::Dc* dc = nullptr;
    uint8_t erase = 0;
    qrect rect;  // as the system reports it: right and bottom one past the area
    uint8_t restore = 0;
    uint8_t incUpdate = 0;
};

// A child window painted into another window's device context.
struct WNDchildPaint {
    void* owner = nullptr;  // the caller's, never read here
    os::Dc* target = nullptr;
    os::Win child = 0;
    os::Region* region = nullptr;                      // the visible part, in the child's coordinates
    int32_t originX = 0, originY = 0;                  // the target's viewport origin before the child paint
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // the child in the target; left, top its origin
    qrect clip;
};

// True while any part of the program draws.
extern uint8_t WNDdrawingFlag;
// The number of table fields drawing at this moment; the table field counts in it.
extern int16_t FLDtableDrawingCount;

// ---- painting ----

WNDprocClass* WNDbeginPaint(os::Win win, WNDpaintStruct* ps);
void WNDendPaint(os::Win win, WNDpaintStruct* ps);
WNDchildPaint* WNDchildPaintBegin(WNDchildPaint* ctx, void* owner, os::Dc* target, os::Win child,
                                  const qrect* childRect, const qrect* clipRect);
void WNDchildPaintEnd(WNDchildPaint* ctx);
os::Dc* WNDstartDraw(os::Win win);
void WNDendDraw(os::Win win, os::Dc* dc);
uint8_t WNDinPaint();

// ---- invalidation and redraw ----

void WNDinvalidateRect(os::Win win, const qrect* r);
void WNDinvalidateRgn(os::Win win, const qrgn* rgn);
void WNDinvalidateFrame(os::Win win);
// Layer flags: 0x20 update now without invalidating, 0x10 invalidate only,
// neither: invalidate and update now; plus 0x01 frame, 0x04 erase, 0x08 children.
void WNDredrawWindow(os::Win win, const qrect* r, const qrgn* rgn, uint32_t flags);
void WNDredrawWindowCO(os::Win win, const qrect* r, const qrgn* rgn, uint32_t flags, uint32_t kinds);
void WNDredrawChildren(os::Win win, const qrgn* rgn);
void WNDupdateWindow(os::Win win);
void WNDupdateWindowCO(os::Win win, uint32_t kinds);
void WNDgetUpdateRgn(os::Win win, qrgn* rgn);
void WNDsetRedraw(os::Win win, uint8_t on);
void WNDscrollWindow(os::Win win, int32_t dx, int32_t dy);

// ---- capture and mouse buttons ----

void WNDsetCapture(os::Win win, uint32_t which);
os::Win WNDgetCapture(uint32_t which);
void WNDreleaseCapture(uint32_t which);
uint8_t WNDhasCapture(os::Win win, uint32_t which);
uint8_t WNDmouseLeftButtonDown();
uint8_t WNDmouseRightButtonDown();
uint8_t WNDmouseTrackLeftButton();

// ---- caret ----

void WNDcreateCaret(os::Win win, int32_t width, int32_t height);
void WNDdestroyCaret(os::Win win);
void WNDdestroyCaret();
void WNDshowCaret();
void WNDhideCaret();
void WNDgetCaretPos(qpoint* p);
void WNDsetCaretPos(const qpoint* p);
