// platform/wndtheme: visual styles (themes), backgrounds and skins of layer windows, and data
// dropped on a window from other programs.
//
// This system has no visual-style library on Linux: the theme state is 0, theme drawing answers
// false and callers draw their plain faces; the mapping of control types and flags to theme
// parts and states is kept for the day a library is there. Backgrounds are plain colours (or the
// nearest ancestor's, for value 254) with an optional skin picture shared by number.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "os/message.h"
#include "platform/gdi.h"

// Messages to a window's procedure object (first parameter 1: may I; 2: take it).
inline constexpr uint32_t WNDmDropFiles = 0x233, WNDmDropData = 0x42F;
// Background values and queries.
inline constexpr uint32_t WNDbackOwn = 255, WNDbackInherit = 254, WNDbackCustom = 253, WNDqueryOwnBackground = 256,
                          WNDqueryScrollRepaint = 257;

// The control types drawn through the theme.
enum : int {
    WNDthemeCheckBox = 1,
    WNDthemePushButton = 2,
    WNDthemeDropButton = 3,  // variant 1 a combo box's button, others a spin button
    WNDthemeRadio = 4,
    WNDthemeSizeBox = 5,
    WNDthemeHeader = 6,
    WNDthemeToolbarSeparator = 7,
    WNDthemeTab = 8,
    WNDthemeTreeGlyph = 9,
    WNDthemeToolbarButton = 10,
    WNDthemeEdit = 11,
    WNDthemeListView = 12,
    WNDthemeProgress = 13,
    WNDthemeGroupBox = 14,
    WNDthemeStatusGripper = 15,
};

uint32_t WNDgetThemeState(os::Win win);
// The theme class, part and state of a control type and flags; false when the type has none.
bool WNDthemePart(int type, uint32_t flags, std::string& themeClass, int& part, int& state);
bool WNDdrawThemeControl(os::Win win, os::Dc* dc, int type, uint32_t flags, const qrect* r);
bool WNDgetThemeControlSize(os::Win win, os::Dc* dc, int type, uint32_t flags, qpoint* out);
bool WNDgetThemeContentRect(int type, uint32_t flags, const qrect* in, qrect* out);
uint32_t WNDgetToolbarOnColour();

// Draws (or answers a query about) a window's background on a rectangle: 256 asks whether the
// window draws a background of its own, 257 whether scrolling it needs a full repaint.
bool WNDdrawThemeBackground(os::Win win, os::Dc* dc, const qrect* r, uint32_t value);
// The colour value a background value stands for in a window (0 for none).
uint32_t WNDbackgroundColour(os::Win win, uint32_t value, os::Dc* dc);

// While set (by a field that clips its own painting), skin drawing leaves the clip region alone.
void WNDsetSkinKeepClip(bool on);
os::Handle WNDfindSkin(uint32_t number);
bool WNDsetSkin(os::Win win, os::Handle picture, os::Handle mask, uint32_t number, uint8_t mode);
// The number of the skin a window shows (0: none), and its release when the window goes.
uint32_t WNDskinNumber(os::Win win);
void WNDreleaseSkin(os::Win win);

// The record of dropped files: names one after the other, each ending with a zero byte, and the
// extensions (without dot, each ending with a zero byte; empty for a name without one). Both
// buffers are sized from the names themselves.
struct WNDdropFilesRecord {
    qpoint at;
    int32_t count = 0;
    std::vector<char> names;
    std::vector<char> extensions;
};
WNDdropFilesRecord WNDmakeDropFilesRecord(qpoint at, const std::vector<std::string>& files);
// Hands dropped files (0x233) or dropped text (0x42F, one block: an empty name, then the text
// with each CR LF pair made CR) to the window's object: asked with 1, given with 2. True when it
// took them.
// The blocks of dropped data (lp of 0x42F points to the list).
using WNDdropList = std::vector<std::string>;
bool WNDdropFiles(os::Win win, qpoint at, const std::vector<std::string>& files);
// The accept-files switch: a window that takes files gets those other programs drop on it (or
// on a window inside it that does not take them itself).
void WNDdragAcceptFiles(os::Win win, uint8_t on);
// The drop target switch: a window registered takes the text other programs drop on it.
void WNDregisterDropTarget(os::Win win, uint8_t on);
// Files or text the display dropped on the window (the drop-files message with no record):
// handed to its object as WNDdropFiles or WNDdropText do, and the display's drop finished.
intptr_t WNDdesktopDrop(os::Win win, uintptr_t drop);
bool WNDdropText(os::Win win, const std::string& text);
// A dropped data block as the object gets it: the name, a zero byte, then the data.
std::string WNDdropTextBlock(const std::string& text);
