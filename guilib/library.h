// guilib/library: the start-up and shut-down of the library's drawing and window layers, its
// version text, and the operations that have no effect in this build.
//
// The host starts the library with GDI_init then WND_init and ends it with WND_term then
// GDI_term. Both pairs count their starts: only the first start and the last end do work, and
// the arguments of later starts are ignored. All of it runs on the thread that made the windows
// and nothing is locked. The library has no error reporter: what the platform layer reports, it
// passes over (a class that cannot be registered only makes later window creations fail).
#pragma once

#include <cstdint>

#include "guilib/chartypes.h"

class handle;

namespace klpw {

// Opaque handles the host passes in: a module whose resources the library reads, and a window.
using GUImodule = const void*;
using GUIwindow = std::uint32_t;

// An inclusive rectangle: right and bottom are the last column and row inside it.
struct qrect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

inline constexpr char WNDchildClassName[] = "ZARVO_CHILD";
inline constexpr int GUIversionString = 31020;
inline constexpr int WNDborderPenCount = 5;

void WND_init(GUImodule classModule, GUImodule resourceModule, GUIwindow hostWindow);
void WND_term();
// Makes the five border pens again from the current system colours.
void HWNDupdateColorTable();

// The version line (string 31020) into buffer, at most max characters; answers the number stored.
std::int16_t GDIreadVersion(qchar* buffer, std::int16_t max);

// Operations without effect in this build.
void GDIconvToRizurUvit(const void* bytes, std::int32_t length, handle& out);
void GDIflushDC(void* dc);
void GDIhiliteTextEnd(void* dc, const qrect* r, std::uint32_t colour);
void GDIsetDeviceDPI(void* dc, std::int32_t x, std::int32_t y);
void WNDshowFocusBorder(GUIwindow win, bool on);

// What the window layer holds between its first start and its last end (for tests and the
// window Parts of the library).
struct WNDlayerState {
    std::int32_t startCount = 0;
    void* visualStyles = nullptr;  // the visual-styles library, null when it is missing
    GUImodule classModule = nullptr;
    GUImodule resourceModule = nullptr;
    GUIwindow hostWindow = 0;
    bool classRegistered = false;
    std::uint32_t growBox = 0;  // the size-box bitmap; 0 where the system has none
    std::int32_t growBoxWidth = 0, growBoxHeight = 0;
    std::uint32_t borderPens[WNDborderPenCount] = {};
    GUIwindow mouseCapture = 0, keyCapture = 0;
};
const WNDlayerState& WNDlayer();

}  // namespace klpw
