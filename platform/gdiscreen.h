// platform/gdiscreen: the usable screen rectangle and its reserved margins, arithmetic on
// inclusive rectangles, off-screen painting, and effects on pictures (grey scale, tinting,
// colour replacement, transparency).
//
// Rectangles are qrect with right and bottom inclusive: two rectangles that share one edge row
// intersect. Off-screen painting sends a paint into a bitmap that reaches the target in one copy;
// one screen-sized bitmap is cached and reused by every paint that does not nest. While other
// threads run (the global lock is on) painting goes straight to the target, clipped. UI thread.
#pragma once
#include <cstdint>

#include "platform/gdi.h"

// ---- screen margins and rectangles ----

// Margins: 1 top, 2 bottom, 3 left, 4 right. Setting answers the old value; other indexes
// answer 0 and change nothing.
int32_t GDIrestrictScreenRect(int index, int32_t value);
int32_t GDIgetScreenRestriction(int index);
// Flags: 0x40 the whole desktop (unless 0x80 too), else the frame's client area; 1, 2, 4, 8
// subtract the top, bottom, left and right margins.
void GDIgetScreenRect(uint32_t flags, qrect* out);
// The frame's free area: its client area less every margin the docking areas take.
inline constexpr uint32_t GDIscreenFreeArea = 0x80 | 1 | 2 | 4 | 8;
bool GDIptInScreen(uint32_t flags, const qpoint* p);

void GDIcopyRect(qrect* dst, const qrect* src);
void GDIsetRectEmpty(qrect* r);
bool GDIintersectRect(qrect* out, const qrect* a, const qrect* b);
bool GDIunionRect(qrect* out, const qrect* a, const qrect* b);

// ---- off-screen painting ----

struct GDIoffscreenState;
// Null when area and clip do not meet (nothing to paint). Otherwise dc, area and clip are moved
// to the off-screen bitmap (or, painting directly, dc is clipped); end it with
// GDIoffscreenPaintEnd. A nested begin passes the state it runs inside.
GDIoffscreenState* GDIoffscreenPaintBegin(GDIoffscreenState* previous, os::Dc*& dc, qrect& area, qrect& clip);
// The same with arguments that may be missing: null without a context, area or clip.
GDIoffscreenState* GDIoffscreenPaintBeginOS9(GDIoffscreenState* previous, os::Dc** dc, qrect* area, qrect* clip);
void GDIoffscreenPaintEnd(GDIoffscreenState* state);
// The area of the off-screen paint in effect (target coordinates), null when none.
const qrect* GDIoffscreenArea();
// Whether the cached screen-sized bitmap is made (it is made once and kept).
bool GDIoffscreenCacheMade();

// ---- text highlighting ----
void GDIhiliteTextStart(os::Dc* dc, const qrect* r, uint32_t colour);
void GDIhiliteTextEnd(os::Dc* dc, const qrect* r, uint32_t colour);
// Unless option-click mode is on, fills the rectangle in the highlight colour when the text
// colour is the highlighted text's (0x8000000E), else in the window colour; then sets the text
// colour. The flags are the caller's and change nothing here.
void GDIhiliteTextStartEx(os::Dc* dc, const qrect* r, uint32_t flags, uint32_t textColour);

// ---- picture effects (each answers a new bitmap; the caller deletes it) ----
os::Handle GDImakeGrayScale(os::Handle bitmap);
os::Handle GDImakeHilited(os::Handle bitmap, uint8_t amount, uint32_t colour);
// Pixels of from become to; the others become other (unchanged for 0x80000031). Without bits24
// the result keeps alpha: matches get matchAlpha, the others otherAlpha.
os::Handle GDIreplaceColors(os::Handle bitmap, uint32_t from, uint32_t to, uint8_t matchAlpha, uint8_t otherAlpha,
                            bool bits24, uint32_t other);
// Every non-zero alpha becomes (255 - level) x alpha / 256.
os::Handle GDIsetAlphaLevel(os::Handle bitmap, uint8_t level);
// Every pixel whose alpha is alpha gets the colour and the alpha value; with skip nothing changes.
os::Handle GDIsetAlphaWhere(os::Handle bitmap, uint8_t alpha, uint32_t colour, uint8_t alphaValue, bool skip);
