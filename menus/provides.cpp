// The menu layer's members of the platform's services, and its host filled from the layers below.
#include "menus/services.h"

#include <utility>

#include "core/appevent.h"
#include "core/command.h"
#include "core/queue.h"
#include "core/services.h"
#include "exec/services.h"
#include "menus/menu.h"
#include "menus/dockitems.h"
#include "menus/helpmenu.h"
#include "menus/idelines.h"
#include "fields/services.h"
#include "library/services.h"
#include "listfields/services.h"
#include "menus/menubar.h"
#include "menus/menuclass.h"
#include "menus/menucommands.h"
#include "menus/menuinst.h"
#include "menus/menunotation.h"
#include "menus/menustates.h"
#include "menus/popup.h"
#include "menus/runtimelines.h"
#include "menus/windowgroups.h"
#include "menus/windowmenubar.h"
#include "menus/windowmenu.h"
#include "menus/toolfmt.h"
#include "menus/tooldock.h"
#include "menus/toolinst.h"
#include "menus/toolwindow.h"
#include "menus/toolbarfield.h"
#include "menus/tooltip.h"
#include "notation/services.h"
#include "platform/corestartup.h"
#include "platform/framebar.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wobproc.h"
#include "windows/services.h"

namespace {

MNUservices& serviceTable()
{
    static MNUservices services;
    return services;
}

}  // namespace

const MNUservices& MNUserviceTable() { return serviceTable(); }
void MNUsetServices(MNUservices s) { serviceTable() = std::move(s); }

namespace {

bool MENUframeHasBar()
{
    MENUinstallBarHooks();
    return true;
}

// A standard menu goes into the bar at its position, or at its own number for position 0 (so
// that the standard menus keep their order). A menu whose texts the text module lacks stays out.
void MENUinstallStandard(int menu, int position)
{
    if (menu == MENUhelp) {
        WNDinstallHelpMenu();
        return;
    }
    qmenuref ref;
    MENUloadBuiltin(ref, menu, 0);
    qmenu* m = MENUfromRef(ref);
    if (m && (!m->title.empty() || m->lineCount() > 0))
        MENUsetMenuBarPosition(ref, position ? position : menu);
    MENUrelease(ref, false, true);
}

void MENUrebuildBar()
{
    MENUapplyModeAll();
    MENUupdateBar(true);
}

// A window object's system menu as a popup at a screen point: the system command of the chosen
// line, 0 when none.
uint32_t MENUtrackSystemMenu(os::Win, const std::vector<WOBmenuLine>& lines, os::Point screen)
{
    qmenuref ref;
    MENUcreateFresh(ref, MENUwindowSystemMenu);
    for (const WOBmenuLine& line : lines) {
        MENUappendLine(ref, int32_t(line.command), line.command ? line.text : std::string(), {}, line.enabled);
        if (line.checked)
            MENUcheckCommand(ref, int32_t(line.command), true);
    }
    return uint32_t(MENUtrackCommand(ref, screen.x, screen.y, 0));
}

bool MENUapplicationBusy() { return APPshell().busy; }
// The application's mode as the menus read it; until the start mode is chosen, design.
uint16_t MENUapplicationMode()
{
    int mode = BASErunMode();
    return mode ? uint16_t(mode) : MENUmodeDesign;
}
void MENUswitchToDesign() { BASEsetRunMode(BASEmodeDesign); }
bool MENUapplicationModal()
{
    const auto& modal = PLATserviceTable().fields.inModalState;
    return modal && modal();
}

// The menu layer's turn at an application event, while no other handler has produced a result.
void MENUappEvent(qappevent& e, qevent*& result)
{
    if (result)
        return;
    qkey key = qkey::qkeyVirtual(0, e.modifiers & qkey::shiftBit, e.modifiers & qkey::altBit,
                                 e.modifiers & qkey::ctrlBit);
    if (qevent* command = MENUeventHook(e.code, e.commandId, key))
        EVTassignOwned(result, command);
}

// A highlighted line's help in the frame's status line.
void MENUshowInStatusLine(const std::string& help)
{
    str255 text;
    text.set(help.c_str(), STRtagOs);
    WNDsetStatusText(text);
}

// The menus go, then the docking manager with its areas and floating toolbars.
void MENUandToolbarsShutDown()
{
    MENUshutDown();
    TOOLDOCKdestroy();
}

}  // namespace

void MENUprovideServices()
{
    MENUhost& h = MENUhostHooks();
    h.busy = MENUapplicationBusy;
    h.modal = MENUapplicationModal;
    h.mode = MENUapplicationMode;
    h.modeSwitchAllowed = BASEmenusFollowMode;
    h.switchToDesign = MENUswitchToDesign;
    MENUstateHooks().statusBar = MENUshowInStatusLine;
    MENUstateHooks().restrictedByApp = [] { return APPshell().menuRestricted; };

    WINservices w = WINserviceTable();
    w.newMenuBar = MENUnewWindowMenuBar;
    w.menuBarList = MENUwindowMenuBarList;
    w.menuBarKey = MENUwindowMenuBarKey;
    w.menuBarOpenKey = MENUwindowMenuBarOpenKey;
    w.setMenuBarList = MENUsetWindowMenuBarList;
    w.setMenuBarLine = MENUsetWindowMenuBarLine;
    w.openWindowList = WINMENUopenList;
    w.newDockingArea = TOOLnewDockingArea;
    w.dockingSide = TOOLdockingSide;
    w.dockingLine = TOOLdockingLine;
    w.setDockingLine = TOOLsetDockingLine;
    w.dockingList = TOOLdockingList;
    w.closeDockedToolbars = TOOLcloseDocked;
    w.windowMenuGroup = MNUwindowMenuGroup;
    w.windowToolbarGroup = TOOLwindowToolbarGroup;
    WINsetServices(std::move(w));

    PLATservices p = PLATserviceTable();
    p.frame.createMenuBar = MENUframeHasBar;
    p.frame.menuCommandStates = MENUupdateCommandStates;
    p.frame.trackSystemMenu = MENUtrackSystemMenu;
    p.globals.menusTerm = MENUandToolbarsShutDown;
    p.startup.toolbarManager = TOOLTIPstartUp;
    p.frame.hasToolbars = TOOLDOCKhasToolbars;
    p.frame.layoutDocks = TOOLDOCKframeLayout;
    p.frame.toolTip = TOOLTIPframeInput;
    p.frame.toolTipTimer = TOOLTIPframeTimer;
    p.frame.barTip = TOOLTIPbarMove;
    p.core.refreshMenuCommands = MENUupdateCommandStates;
    p.core.rebuildMenuBar = MENUrebuildBar;
    p.core.installMenu = MENUinstallStandard;
    p.core.redrawMenuBar = MENUredrawBars;
    p.windows.listChanged = WINMENUupdate;
    PLATsetServices(std::move(p));

    SVCservices k = SVCserviceTable();
    k.appEvents.menuEvent = MENUappEvent;
    k.commands.menusRestricted = MENUrestricted;
    k.commands.updateMenuStates = MENUupdateCommandStates;
    k.events.instanceHandler = MNUinstanceEventHandler;
    k.runtime.standardMenuBase = MENUstandardLinesBase;
    k.runtime.menuLineCommand = MENUlineTextCommand;
    k.runtime.menuClassLine = MENUclassLine;
    SVCsetServices(std::move(k));

    // Menu and toolbar classes and their instances; a toolbar's menu button opens a menu.
    MNUinstallHost();
    TOOLhooksTable().openMenu = MNUopenMenuButton;
    TOOLhooksTable().modal = MENUapplicationModal;
    LIBservices l = LIBserviceTable();
    l.newMenuFormat = MNUFMTnewFormat;
    l.newToolbarFormat = TOOLFMTnewFormat;
    // The design environment's entries and tools, on menu 115, its tools menu and toolbar 19145.
    l.installedMenu = MENUideMenuLines;
    l.ideToolbar = MENUideToolbarButtons;
    LIBsetServices(std::move(l));
    NOTservices n = NOTserviceTable();
    n.menuAttribute = MNUinstanceAttribute;
    n.menusGroup = MNUmenusGroup;
    n.menuBarPosition = MNUbarPlace;
    n.toolbarAttribute = TOOLattribute;
    n.toolbarsGroup = TOOLtoolbarsGroup;
    n.prefsDocking = TOOLprefsDockingGroup;
    n.lineNamedMethod = MNUlineNamedMethod;
    n.addClassLine = MNUaddClassLine;
    n.countsAsOpen = MNUcountsAsOpen;
    // A standard menu's displayed name, without the "*" that names it in a class.
    n.standardMenuName = [](int number, strxxx& out) {
        const std::string name = MENUstandardMenuNumber("*" + std::to_string(number)) ? MENUstandardMenuName(number)
                                                                                      : std::string{};
        if (name.size() < 2)
            return false;
        out.set(name.c_str() + 1, int(name.size() - 1), STRtagInternal);
        return true;
    };
    NOTsetServices(std::move(n));
    FLDservices f = FLDserviceTable();
    f.openPopupMenu = MNUopenForField;
    f.fieldMouseMove = TOOLTIPfieldMove;
    f.popupMenuText = MNUfieldMenuText;
    f.trackPopupMenu = MNUtrackFieldMenu;
    f.popupMenuKey = MNUfieldMenuKey;
    f.barMenuKey = MENUfindKeyInBar;
    f.rebuildPopupMenu = MNUrebuildFieldMenu;
    f.releasePopupMenu = MNUreleaseFieldMenu;
    f.popupMenuInstance = MNUfieldMenuInstance;
    f.trackPopupLines = MNUtrackFieldLines;
    FLDsetServices(std::move(f));
    LSTservices lists = LSTserviceTable();
    lists.trackMenuLines = MNUtrackColumnMenu;
    LSTsetServices(std::move(lists));
    EXECservices exec = EXECserviceTable();
    exec.catalogues.installedMenus = MENUinstalledMenuRows;
    exec.tasks.showInstance = MNUshowTaskInstance;
    exec.tasks.layoutDocks = TOOLDOCKframeResized;
    EXECsetServices(std::move(exec));
    MNUregisterCommands();
    TOOLregisterCommands();
}
