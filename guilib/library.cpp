// guilib/library: see library.h.
//
// The window layer's state is one record per process, made by the first WND_init and emptied by
// the WND_term that brings the start count back to 0; WND_init may then start it afresh. The
// border pens are those of the 3-D borders: white and four system colours.
#include "guilib/library.h"

#include <string>

#include "guilib/charconv.h"
#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/themes.h"
#include "guilib/wndproc.h"
#include "os/display.h"
#include "os/dynlib.h"
#include "os/objects.h"
#include "os/window.h"

#ifndef ZV_KLPW_VERSION
#define ZV_KLPW_VERSION "0"
#endif

namespace klpw {

namespace {

// White, then the system colours 0x16, 0x15, 0x34 and 0x36 (the light and dark 3-D edges).
constexpr std::uint32_t borderColours[WNDborderPenCount] = {0x00FFFFFF, 0x80000016, 0x80000015, 0x80000034,
                                                            0x80000036};
// The library's own version line; its last token is the build's version.
constexpr char versionLine[] = "VER 6 6 " ZV_KLPW_VERSION;

WNDlayerState windowLayer;

void deletePens()
{
    for (auto& pen : windowLayer.borderPens) {
        GDIdeleteObject(pen);
        pen = 0;
    }
}

void makePens()
{
    for (int i = 0; i < WNDborderPenCount; ++i)
        windowLayer.borderPens[i] = GDIcreatePen(1, borderColours[i], 0);
}

}  // namespace

// ---- window layer -------------------------------------------------------------------------------

void WND_init(GUImodule classModule, GUImodule resourceModule, GUIwindow hostWindow)
{
    if (windowLayer.startCount++ > 0)
        return;
    // The platform has no visual-styles library, and none is loaded by a bare name from the
    // loader's search path: every visual-styles query answers as without visual styles.
    windowLayer.visualStyles = nullptr;
    os::ClassInfo info;
    info.name = WNDchildClassName;
    info.style = os::cs::dblClks;
    info.proc = &WNDgenericProc;
    info.windowExtra = int(sizeof(void*));
    info.cursor = os::cur::arrow;
    info.background = 5 + 1;  // the system window colour, plus one
    windowLayer.classRegistered = os::classRegister(info) != 0;
    // The platform has no system size-box bitmap: the grow box draws itself at its own size.
    windowLayer.growBox = 0;
    windowLayer.growBoxWidth = windowLayer.growBoxHeight = 0;
    windowLayer.classModule = classModule;
    windowLayer.resourceModule = resourceModule;
    windowLayer.hostWindow = hostWindow;
    makePens();
}

void WND_term()
{
    if (windowLayer.startCount == 0 || --windowLayer.startCount > 0)
        return;
    if (windowLayer.classRegistered)
        os::classUnregister(WNDchildClassName);
    deletePens();
    windowLayer.mouseCapture = windowLayer.keyCapture = 0;
    if (windowLayer.growBox)
        os::deleteObject(windowLayer.growBox);
    WND_themesTerm();
    if (windowLayer.visualStyles)
        os::freeLibrary(static_cast<os::Library*>(windowLayer.visualStyles));
    windowLayer = WNDlayerState{};
}

void HWNDupdateColorTable()
{
    deletePens();
    makePens();
}

const WNDlayerState& WNDlayer() { return windowLayer; }

std::int16_t GDIreadVersion(qchar* buffer, std::int16_t max)
{
    if (!buffer || max <= 0)
        return 0;
    // Through the system's 16-bit form, as every text the library reads from its resources.
    std::uint16_t units[128];
    std::int32_t n = 0;
    for (const char* p = versionLine; *p && n < 127; ++p)
        units[n++] = static_cast<unsigned char>(*p);
    return static_cast<std::int16_t>(CHRconvFromOs::convFromOs(units, n, buffer, max));
}

// ---- operations without effect ------------------------------------------------------------------

void GDIconvToRizurUvit(const void*, std::int32_t, handle&) {}
void GDIflushDC(void*) {}
void GDIhiliteTextEnd(void*, const qrect*, std::uint32_t) {}
void GDIsetDeviceDPI(void*, std::int32_t, std::int32_t) {}
void WNDshowFocusBorder(GUIwindow, bool) {}

}  // namespace klpw
