// guilib/borders: the border a library window draws around its client area, measured for the
// non-client size and drawn by the non-client painting, and the grow box in a window's corner.
//
// A border kind says what is drawn; its widths say how much room it takes (WNDdrawBorderStyle).
// The kinds a visual style draws (12, 32, 33 and 38) take its parts and margins while it draws
// controls, and their plain forms otherwise (as always on this platform, which has none).
#pragma once

#include <cstdint>

#include "guilib/colours.h"
#include "guilib/library.h"
#include "guilib/regions.h"
#include "os/dc.h"

namespace klpw {

class WNDprocClass;

#pragma pack(push, 1)
// Stored and passed without gaps: kind, pen, a spare byte, three widths and the shadow colour.
struct WNDborderStruct {
    std::int16_t kind = 0;  // 0: none
    qpen pen;
    std::uint8_t spare = 0;
    std::int32_t width1 = 0, width2 = 0, width3 = 0;
    std::uint32_t colour = 0;
};
#pragma pack(pop)
static_assert(sizeof(WNDborderStruct) == 29);

// What a window's object fills in when the layer asks for its colours (message 28673).
struct WNDcoloursRecord {
    std::uint32_t background = 0, foreground = 0;
    std::uint16_t pattern = 0, backgroundKind = 0;
};

// Border kinds with a drawing or a measure of their own.
enum eWNDborderKind : std::int16_t {
    eWNDborderNone = 0,
    eWNDborderLine = 1,
    eWNDborderSunken = 2,
    eWNDborderRaised = 3,
    eWNDborderBand = 4,
    eWNDborderBandSwapped = 5,
    eWNDborderDouble = 6,
    eWNDborderDoubleSwapped = 7,
    eWNDborderShadow = 8,
    eWNDborderEtched = 9,
    eWNDborderEtchedSwapped = 10,
    eWNDborderFace = 11,
    eWNDborderEdit = 12,
    eWNDborderEdit2 = 32,
    eWNDborderList = 33,
    eWNDborderRaised2 = 34,
    eWNDborderNone2 = 35,
    eWNDborderShadow2 = 36,
    eWNDborderShadowTold = 37,
    eWNDborderGroup = 38,
    eWNDborderByObject = 255,
};

// Messages of the border to the window's object.
enum eWNDborderMessage : std::uint32_t {
    eWNDmsgColours = 28673,
    eWNDmsgBorderMeasure = 28677,  // wParam 1 grow, 0 shrink; lParam the rectangle
    eWNDmsgBorderPaint = 28678,    // wParam the device context; lParam the inclusive rectangle
    eWNDmsgShadowPaint = 28683,
    eWNDmsgBorderChanging = 28684,  // answer 1 to allow the change
    eWNDmsgBorderChanged = 28685,
};

// Moves the rectangle's sides in (grow false) or out by the border; the object measures kind 255.
void WNDdrawBorderStyle(GUIwindow win, qrect* r, const WNDborderStruct* border, bool grow, WNDprocClass* proc);
void WNDinsetBorderRect(GUIwindow win, qrect* r, const WNDborderStruct* border);
void WNDinflateBorderRect(GUIwindow win, qrect* r, const WNDborderStruct* border);
// Draws the border into the inclusive rectangle; nothing in option-click mode.
void WNDpaintBorder(GUIwindow win, os::Dc* dc, const qrect* r, const WNDborderStruct* border);

void WNDgetBorderSpec(GUIwindow win, WNDborderStruct* border);
// Kept only when the object answers 1 to message 28684; the frame is then computed again.
void WNDsetBorderSpec(GUIwindow win, const WNDborderStruct* border, bool repaint);

// The border, the corner between both scroll bars and a grow box there, in the window's
// non-client area (after the system's own part).
void WNDpaintNonClient(GUIwindow win);
// Whether dc is the window context the window's non-client painting draws into now (drawings in
// client coordinates are moved by the client area's offset there).
bool WND_isNonClientDc(const os::Dc* dc, GUIwindow win);
// The same into a child-paint record's context, at the child's outer rectangle there.
void WNDpaintNonClient(GUIwindow win, const struct WNDchildPaintRecord* record);
// True when the window has a grow box inside its client area, with its rectangle in client
// coordinates; false for none and for a box in the corner between the scroll bars.
bool WNDgetGrowBoxRect(GUIwindow win, qrect* r);
// Whether a screen point lies in the window's grow box (there is none to hit while the foreign
// window holding the layer's windows is maximised).
bool WND_inGrowBox(GUIwindow win, qpoint screen);
// Draws the grow box into a client-area context when the window has one there.
void WND_drawClientGrowBox(GUIwindow win, os::Dc* dc);

}  // namespace klpw
