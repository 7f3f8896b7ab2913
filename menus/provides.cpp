// The menu layer's members of the lower layers' services, and the members of its own service
// table that it and the layers below answer.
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
#include "menus/toolscreen.h"
#include "menus/tooltip.h"
#include "notation/services.h"
#include "os/services.h"
#include "platform/corestartup.h"
#include "platform/framebar.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wobproc.h"
#include "windows/services.h"

namespace {

// The table is a local static, so it is built on the first call, even if that call comes from
// another file's static initialiser. It is handed out by writable reference but only within this
// file: other code reads it through MNUserviceTable and replaces it through MNUsetServices.
MNUservices& serviceTable()
{
    static MNUservices services;
    return services;
}

}  // namespace

// The reference names the one live table, so a caller that keeps it sees later replacements; a
// caller that copies it holds a snapshot.
const MNUservices& MNUserviceTable() { return serviceTable(); }
// Replaces the whole table and merges nothing. A caller that stores a fresh MNUservices with only
// text set puts redrawBar and all other members back to their defaults, so start from a copy of
// the current table.
void MNUsetServices(MNUservices s) { serviceTable() = std::move(s); }

// Each table is handled in the same three steps: copy the current one, overwrite the members
// answered here, hand the copy back. Members not named here keep the value they had in the copy.
// An assignment placed after its table's set call would change only the local copy and never take
// effect.
void MENUprovideServices()
{
    MNUservices m = MNUserviceTable();
    m.text = MENUsystemText;
    m.commandState = MENUsystemCommandState;
    m.measure = MENUmeasureText;
    m.redrawBar = MENUredrawBars;
    m.fillBuiltin = WINMENUfillBuiltin;
    m.instanceValid = MNUinstanceValid;
    m.fillFromInstance = MNUfillFromInstance;
    m.instanceFactory = MNUinstanceFactory;
    m.instanceHeld = MNUinstanceHeld;
    m.instanceClose = MNUcloseWindowInstance;
    m.busy = MENUapplicationBusy;
    m.modal = MENUapplicationModal;
    m.mode = MENUapplicationMode;
    m.modeSwitchAllowed = BASEmenusFollowMode;
    m.switchToDesign = MENUswitchToDesign;
    m.statusBar = MENUshowInStatusLine;
    m.classLineHelp = MENUlineHelpText;
    m.classLineTopic = MENUlineHelpTopic;
    m.restrictedByApp = MENUrestrictedByApplication;
    m.openToolbarMenu = MNUopenMenuButton;
    // The menu layer's own table is stored before the other layers receive their entries, so a
    // call that arrives through one of those already finds it filled. The local is moved from here
    // and must not be read afterwards.
    MNUsetServices(std::move(m));

    os::Services o = os::serviceTable();
    // These three entries serve one bar and belong together: the height is asked for a given
    // width, the painting gets the bar's rectangle, and a press gets a screen point.
    o.menuBarHeight = MENUbarHeight;
    o.paintMenuBar = MENUpaintBar;
    o.pressMenuBar = MENUpressBar;
    os::setServices(std::move(o));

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
    w.windowMenuGroup = NOTwindowMenuGroupRequest;
    w.windowToolbarGroup = NOTwindowToolbarGroupRequest;
    WINsetServices(std::move(w));

    PLATservices p = PLATserviceTable();
    // Despite the member's name this only answers whether the frame gets a bar; measuring,
    // painting and pressing it go through the three window system entries above.
    p.frame.createMenuBar = MENUframeHasBar;
    // The same function also serves the core member refreshMenuCommands below and updateMenuStates
    // in the SVC table, so a change to it reaches all three callers.
    p.frame.menuCommandStates = MENUupdateCommandStates;
    // A result of 0 means that no line was chosen, so 0 can't stand for a system command.
    p.frame.trackSystemMenu = MENUtrackSystemMenu;
    p.globals.menusTerm = MENUandToolbarsShutDown;
    p.startup.toolbarManager = TOOLTIPstartUp;
    p.frame.hasToolbars = TOOLDOCKhasToolbars;
    p.frame.layoutDocks = TOOLDOCKframeLayout;
    // Tooltips get their input from several layers: the frame's input, timer and bar moves here,
    // moves over fields through fieldMouseMove, and showTipAt in the list table.
    p.frame.toolTip = TOOLTIPframeInput;
    p.frame.toolTipTimer = TOOLTIPframeTimer;
    p.frame.barTip = TOOLTIPbarMove;
    p.core.refreshMenuCommands = MENUupdateCommandStates;
    p.core.rebuildMenuBar = MENUrebuildBar;
    p.core.installMenu = RTinstallStandardMenu;
    p.core.redrawMenuBar = MENUredrawBars;
    p.core.updateToolbars = TOOLDOCKfollowMode;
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

    LIBservices l = LIBserviceTable();
    l.newMenuFormat = MNUFMTnewFormat;
    l.newToolbarFormat = TOOLFMTnewFormat;
    // The design environment's entries and tools, on menu 115, its tools menu and toolbar 19145.
    l.installedMenu = MENUideMenuLines;
    l.ideToolbar = MENUideToolbarButtons;
    // Toolbars are redrawn here, while the core member updateToolbars is given TOOLDOCKfollowMode;
    // the two are not interchangeable.
    l.refreshToolbars = TOOLDOCKredrawAll;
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
    n.standardMenuName = MENUstandardMenuDisplayName;
    n.reinstallMenu = MENUreinstallBuiltin;
    NOTsetServices(std::move(n));
    FLDservices f = FLDserviceTable();
    f.openPopupMenu = MNUopenForField;
    f.fieldMouseMove = TOOLTIPfieldMove;
    f.popupMenuText = MNUfieldMenuText;
    f.trackPopupMenu = MNUtrackFieldMenu;
    f.popupMenuKey = MNUfieldMenuKey;
    // Unlike the popup entries around it, this one looks a key up in the bar.
    f.barMenuKey = MENUfindKeyInBar;
    f.rebuildPopupMenu = MNUrebuildFieldMenu;
    f.releasePopupMenu = MNUreleaseFieldMenu;
    f.popupMenuInstance = MNUfieldMenuInstance;
    f.trackPopupLines = MNUtrackFieldLines;
    f.newBuiltinToolbar = TOOLnewBuiltinToolbar;
    f.setToolbarControl = TOOLsetWindowControl;
    FLDsetServices(std::move(f));
    LSTservices lists = LSTserviceTable();
    lists.trackMenuLines = MNUtrackColumnMenu;
    lists.showTipAt = TOOLTIPshowAt;
    LSTsetServices(std::move(lists));
    EXECservices exec = EXECserviceTable();
    exec.catalogues.installedMenus = MENUinstalledMenuRows;
    exec.tasks.showInstance = MNUshowTaskInstance;
    // This member shares its name with the frame's layoutDocks but gets TOOLDOCKframeResized
    // instead of TOOLDOCKframeLayout, so keep the two apart when changing either.
    exec.tasks.layoutDocks = TOOLDOCKframeResized;
    exec.menus.findBuiltIn = MENUfindBuiltinClass;
    EXECsetServices(std::move(exec));
    // Commands are registered last, when all the tables are stored, so anything the registration
    // looks up through them finds the entries set above.
    MNUregisterCommands();
    TOOLregisterCommands();
}
