// The design environment's toolbars: installed from the settings, the controls that follow the
// environment, and the commands that open the inspector on the root and the toolbars dialog. The
// two dialogs are in idetoolbardialogs.cpp.
#include "ide/idetoolbars.h"

#include <string>

#include "core/config.h"
#include "ide/idenums.h"
#include "ide/inspector/inspectorgrid.h"
#include "library/basestart.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "menus/toolinstall.h"
#include "menus/toolwindow.h"
#include "notation/prefsitem.h"
#include "notation/rootitem.h"
#include "platform/corestartup.h"
#include "platform/framebar.h"
#include "platform/gdiscreen.h"
#include "platform/xwnd.h"

namespace {

// Set when the program starts; the first install of the mode toolbar clears it.
bool& modeToolbarPending()
{
    static bool pending = true;
    return pending;
}

// What the inspector holds the notation root as (it only compares the address).
int rootInspection = 0;

bool shownSetting(int i)
{
    int32_t shown = 1;
    CFGget(IDEtoolbarShownGroup, IDEtoolbarShownFirst + i, shown, 1);
    return shown != 0;
}

}  // namespace

// ---- the controls kept in step

bool IDEisUserLibrary(libfile* library)
{
    auto* l = dynamic_cast<tqappfile*>(library);
    return l && l->isOpen() && !l->isPrivateToTask() && static_cast<libfile*>(l) != BASEideLibrary();
}

bool IDEhasUserLibrary()
{
    // A library being closed is still in the list while it is told: the current one is the first
    // that is open.
    for (libfile* l = APPgetCurrentLibrary(); l; l = l->next)
        if (l->isOpen())
            return IDEisUserLibrary(l);
    return false;
}

void IDEupdateLibraryToolbar(libfile* arriving)
{
    toolwindow* t = TOOLDOCKfindBuiltin(IDEtoolbarLibrary);
    if (!t)
        return;
    const bool on = IDEhasUserLibrary() || (arriving && IDEisUserLibrary(arriving));
    for (int32_t id : {IDEctlLibraryFirst, IDEctlLibrarySecond})
        if (toolobject* c = t->findControl(id, true))
            TOOLenableControl(*c, on);
}

void IDElibraryNotice(const char* event, libfile& library)
{
    IDEupdateLibraryToolbar(std::string(event) == "$v4_openlibrary" ? &library : nullptr);
}

bool IDEpreferenceFlag() { return NOTprefs().states[0]; }

void IDEupdateToolbar19115()
{
    toolwindow* t = TOOLDOCKfindBuiltin(IDEtoolbarDebugging);
    if (!t)
        return;
    if (toolobject* c = t->findControl(IDEctlPreference, true))
        TOOLsetControlValue(*c, IDEpreferenceFlag() ? 0 : 1);
}

int32_t IDEmodeControlValue(int mode)
{
    switch (mode) {
    case BASEmodeOne: return 1;
    case BASEmodeRun: return 2;
    case BASEmodeDesign: return 3;
    default: return 0;
    }
}

void IDEresetModeToolbarFlag() { modeToolbarPending() = true; }

void IDEshowModeToolbar(bool install)
{
    toolwindow* t = TOOLDOCKfindBuiltin(IDEtoolbarMode);
    if (!t && install && modeToolbarPending()) {
        t = TOOLinstall(TOOLposFloating, IDEtoolbarMode, nullptr, false);
        if (t) {
            // Bottom left of the work area, clear of the window bar when it is at the bottom.
            qrect work{};
            GDIgetScreenRect(IDEworkAreaRect, &work);
            const int32_t bar = WNDwindowBar::the().position() == WNDbarBottom ? WNDwindowBar::the().height() : 0;
            const int32_t height = t->floatingRect.bottom - t->floatingRect.top + 1;
            qpoint at{4, work.bottom - bar - height - 4};
            TOOLFLOATdock(*t, &at);
        }
        modeToolbarPending() = false;
    }
    if (!t)
        return;
    const int32_t value = IDEmodeControlValue(BASErunMode());
    if (value)
        if (toolobject* c = t->findControl(IDEctlMode, false))
            TOOLsetControlValue(*c, value);
}

void IDEmodeChanged() { IDEshowModeToolbar(shownSetting(IDEtoolbarModeIndex)); }

// ---- installing

void IDEinstallToolbar(int i)
{
    const int32_t id = IDEtoolbarId(i);
    if (TOOLDOCKfindBuiltin(id) || !TOOLinstall(TOOLposTop, id, nullptr, false))
        return;
    // The library toolbar (19145) comes after 19100, so it is brought in step when it comes too:
    // updated only after 19100 it would keep its library controls enabled without a library.
    if (id == IDEtoolbarWindows || id == IDEtoolbarLibrary)
        IDEupdateLibraryToolbar();
    else if (id == IDEtoolbarDebugging && IDEpreferenceFlag())
        IDEupdateToolbar19115();
}

void IDEinstallToolbars()
{
    for (int i = 0; i < IDEtoolbarCount; ++i)
        if (shownSetting(i))
            IDEinstallToolbar(i);
}

void IDEtoolbarsSetShown(const std::array<bool, 4>& shown)
{
    for (int i = 0; i < IDEtoolbarCount; ++i) {
        const int32_t id = IDEtoolbarId(i);
        if (!shown[size_t(i)]) {
            TOOLDOCKcloseBuiltin(id);
            continue;
        }
        if (TOOLDOCKfindBuiltin(id))
            continue;
        IDEinstallToolbar(i);
        if (id == IDEtoolbarMode)
            IDEshowModeToolbar(false);
    }
    TOOLrelayoutDocking();
}

// ---- commands

int IDEinspectRoot()
{
    RECREF none{};
    PRPinspect(none, &rootInspection, 0, NOTnewItem(), nullptr, true, false, false);
    if (xwnd* o = XWNDfindById(PRPwindowId))
        XWNDbringToFront(o, 1, 0);
    return 0;
}

bool IDEapplicationCommand(int32_t command)
{
    if (command == IDEcmdInspectRoot) {
        IDEinspectRoot();
        return true;
    }
    if (command == IDEcmdToolbars) {
        IDEopenToolbarsWindow();
        return true;
    }
    return false;
}
