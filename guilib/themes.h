// guilib/themes: visual styles and skins: the binding to the visual-styles library and its
// stand-ins, the layer's control types mapped to visual-style classes, parts and states, drawing
// and measuring controls through it, window backgrounds and the skins windows share.
//
// The window layer's start-up loads the visual-styles library when the platform has one (this one
// has none); each entry point is looked up the first time it is needed and, missing, answers as a
// system without visual styles: nothing is drawn or measured and the callers draw their own look.
// A skin is a bitmap (with an optional mask) listed under a non-zero id and counted by the windows
// that show it; the last window to let go deletes the bitmap and the mask.
#pragma once

#include <cstdint>
#include <string>

#include "guilib/library.h"
#include "guilib/regions.h"
#include "os/dc.h"
#include "os/objects.h"

namespace klpw {

// Control types.
enum eWNDthemeControl : int {
    eWNDthemeCheckBox = 1,
    eWNDthemePushButton = 2,
    eWNDthemeSpinOrCombo = 3,  // variant 0x1000000 the drop-down button of a combo box
    eWNDthemeRadio = 4,
    eWNDthemeSizeBox = 5,
    eWNDthemeHeader = 6,
    eWNDthemeToolbarSeparator = 7,
    eWNDthemeTab = 8,
    eWNDthemeTreeGlyph = 9,
    eWNDthemeToolbarButton = 10,
    eWNDthemeEdit = 11,
    eWNDthemeListItem = 12,
    eWNDthemeProgress = 13,
    eWNDthemeGroupBox = 14,
    eWNDthemeStatusBar = 15,
};

// State flags of a control.
enum eWNDthemeState : std::uint32_t {
    eWNDthemeTicked = 0x1,
    eWNDthemePressed = 0x2,
    eWNDthemeHot = 0x4,
    eWNDthemeDisabled = 0x8,
    eWNDthemeDefault = 0x10,  // a default push button; the size grip of a status bar
    eWNDthemeOpen = 0x20,
    eWNDthemeToolTicked = 0x40,
    eWNDthemeToolHotTicked = 0x80,
    eWNDthemeVertical = 0x100,
    eWNDthemeTabBody = 0x100000,
    eWNDthemeTabPane = 0x200000,
    eWNDthemeVariantMask = 0x3000000,
    eWNDthemeVariant1 = 0x1000000,
    eWNDthemeVariant2 = 0x2000000,
    eWNDthemeVariant3 = 0x3000000,
};

// Background kinds (window long -22) and the two queries of WNDdrawThemeBackground.
enum eWNDbackKind : std::uint32_t {
    eWNDbackNone = 0,
    eWNDbackFaceLast = 4,  // 1 to 4: the 3-D face
    eWNDbackWindow = 5,
    eWNDbackMenuLast = 7,  // 6 and 7: the menu colour
    eWNDbackOwnColour = 253,
    eWNDbackParent = 254,
    eWNDbackRecord = 255,
    eWNDbackQueryDraws = 256,
    eWNDbackQueryScrollsWithSkin = 257,
};

// Skin alignments with a meaning of their own; others place the bitmap once, aligned.
inline constexpr std::uint8_t WNDskinTile = 128, WNDskinStretch = 64;

// The visual-styles class, part and state of a control type and its flags; false when the type
// has none.
struct WNDthemePart {
    std::string className;
    int part = 0, state = 0;
};
bool WND_themeMapping(int type, std::uint32_t flags, WNDthemePart& out);

// Bit 0 visual styles on, bit 1 controls drawn by them.
std::uint32_t WNDgetThemeState(GUIwindow win, std::int32_t unused);
// The opened theme, part and state for a control (the rectangle's right edge set to the part's
// width for check boxes and radio buttons when a context is given); false without a theme.
bool WNDthemePartForControl(GUIwindow win, os::Dc* dc, int type, std::uint32_t flags, qrect* r, void** theme,
                            int* part, int* state);
// A null window stands for the host window. The size is (0, 0) and the answer false without a
// visual style for the control.
bool WNDgetThemeControlSize(GUIwindow win, os::Dc* dc, int type, std::uint32_t flags, qpoint* out);
// True when a visual style drew it; in option-click mode nothing is drawn and types 1 to 15 answer
// true.
bool WNDdrawThemeControl(GUIwindow win, os::Dc* dc, int type, std::uint32_t flags, const qrect* r);
// The content rectangle of the control's part for the rectangle; false and out untouched without
// a visual style.
bool WNDgetThemeContentRect(int type, std::uint32_t flags, const qrect* in, qrect* out);

// Paints the window's background into the rectangle, or answers a query (kinds 256 and 257).
bool WNDdrawThemeBackground(GUIwindow win, os::Dc* dc, const qrect* r, std::uint32_t kind);

// False for a window that is not the layer's.
bool WNDsetSkin(GUIwindow win, os::Handle bitmap, os::Handle mask, std::uint32_t id, std::uint8_t alignment);
os::Handle WNDfindSkin(std::uint32_t id);
// The skin id of the window's skin (0: none); the window's skin let go (its destruction).
std::uint32_t WND_skinIdOf(GUIwindow win);
void WND_releaseSkin(GUIwindow win);
// How many windows show the listed skin (0 when the id is not listed).
std::int32_t WND_skinUseCount(std::uint32_t id);
// The window layer's end: the binding is forgotten (a later start looks the entry points up again).
void WND_themesTerm();

}  // namespace klpw
