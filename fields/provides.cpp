// What the field layer provides to the layers below it: the event manager's questions about
// fields and the field events of window objects' application events (core), the queued user
// events and the clipboard and data-entry commands (exec), and the main loop's field work, the
// root fields' procedures and the focus as the shell and the window objects ask them (platform).
#include "core/services.h"
#include "datafile/services.h"
#include "exec/services.h"
#include "fields/contextmenu.h"
#include "fields/fieldevent.h"
#include "fields/inplaceedit.h"
#include "fields/names.h"
#include "fields/services.h"
#include "fields/styletable.h"
#include "fields/styletableitems.h"
#include "fields/tree.h"
#include "library/services.h"
#include "notation/services.h"
#include "platform/services.h"

void FLDprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.fields.sendMessage = FLDaskField;
    core.events.eventAncestor = FLDeventAncestor;
    core.events.hasContainer = FLDhasLiveContainer;
    core.appEvents.fieldEvent = FLDappEventToField;
    core.events.fieldEventNow = FLDfieldEventNow;
    core.commands.fieldEvent = FLDfieldEventNow;
    core.commands.focusField = FLDfocusField;
    core.commands.askField = FLDaskField;
    core.commands.windowFieldOf = FLDwindowFieldOf;
    core.runtime.deferredFieldWork = FLDmainLoopWork;
    core.runtime.broadcast = FLDbroadcastToRoot;
    core.appEvents.topWindowClick = FLDEDMULframeClick;
    SVCsetServices(std::move(core));

    EXECservices exec = EXECserviceTable();
    exec.fields.findField = FLDfieldOfTopWindow;
    exec.fields.makeEvent = FLDqueuedFieldEvent;
    exec.fields.tieToSetCurrent = EVtieToSetCurrent;
    exec.fields.scrollKey = FLDqueuedScrollKey;
    exec.fields.focusedField = FLDcommandFocusField;
    exec.fields.fieldDisabled = FLDcommandFieldDisabled;
    exec.fields.fieldDataRef = FLDcommandFieldDataRef;
    exec.fields.sendFieldEvent = FLDcommandFieldEvent;
    exec.fields.currentWindow = FLDcommandWindowOpen;
    EXECsetServices(std::move(exec));

    PLATservices platform = PLATserviceTable();
    platform.fields.createWindow = FLDcreateRootWindow;
    platform.fields.deferredWork = FLDmainLoopWork;
    platform.fields.repaintPending = FLDdoAllDeferredUpdates;
    platform.fields.kind = FLDkindOf;
    platform.fields.windowOf = FLDwindowOf;
    platform.fields.fieldOfWindow = FLDfromHwnd;
    platform.fields.proc = FLDrootProc;
    platform.fields.focusField = FLDfocusField;
    platform.fields.setFocusField = FLDfocusOn;
    platform.fields.activeInstance = FLDactiveWindowField;
    platform.fields.setActiveInstance = XWNDsetActiveInstance;
    platform.fields.inPlaceEditing = FLDEDMULisEditing;
    platform.fields.finishEdit = FLDEDMULfinishCurrentInPlaceEdit;
    platform.fields.contextMenu = FLDkeyboardContextMenu;
    PLATsetServices(std::move(platform));

    NOTservices notation = NOTserviceTable();
    notation.fieldStylesGroup = STYLEgroupRequest;
    notation.styleVariantName = NOTstyleVariantNameRequest;
    NOTsetServices(std::move(notation));

    DMservices data = DMserviceTable();
    data.eventParameter = EVeventParameter;
    data.eventParameterPlace = EVeventParameterPlace;
    DMsetServices(std::move(data));

    LIBservices library = LIBserviceTable();
    library.fieldStylesReload = STYLEreload;
    library.fieldItem = FLDheldFieldItem;
    LIBsetServices(std::move(library));
}
