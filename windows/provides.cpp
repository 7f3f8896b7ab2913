// The service table of the window class layer (filled by the layers above; see services.h), and
// what this layer provides below: the window class format, the field groups of window classes,
// the window instances' notation, window objects' root fields, the application command of the
// deferred close and the window commands of the method language.
#include "windows/services.h"

#include "calc/services.h"
#include "core/services.h"
#include "library/services.h"
#include "notation/services.h"
#include "platform/services.h"
#include "datafile/services.h"
#include "exec/services.h"
#include "fields/services.h"
#include "rows/services.h"
#include "windows/dialogfields.h"
#include "windows/enterdata.h"
#include "windows/fieldgroup.h"
#include "windows/fieldsatruntime.h"
#include "windows/fieldmethods.h"
#include "windows/filechoice.h"
#include "windows/libpassword.h"
#include "windows/wincatalogues.h"
#include "windows/messageboxes.h"
#include "windows/prompt.h"
#include "windows/reportentries.h"
#include "windows/subwindow.h"
#include "windows/winattrs.h"
#include "windows/windesign.h"
#include "windows/windesignhandles.h"
#include "windows/windesignsel.h"
#include "windows/winfields.h"
#include "windows/wingeometry.h"
#include "windows/wincommands.h"
#include "windows/winst.h"
#include "windows/winstatusbar.h"
#include "windows/working.h"
#include "windows/wrfmt.h"

#include <utility>

namespace {

// Connects the window layer to the layers around it through tables of function pointers. The
// layer's own table is one static object that other code reads through WINserviceTable and
// replaces whole through WINsetServices. WINprovideServices goes the other way: for each
// neighbouring layer it copies the table now in force, overwrites the entries implemented here and
// hands the copy back. The neighbours then reach windows, the working message and message boxes
// through those entries, without including this layer's headers.
WINservices& table()
{
    static WINservices services;
    return services;
}

}  // namespace

// The reference stays bound to the same static object, so a caller that keeps it sees the entries
// of a later WINsetServices.
const WINservices& WINserviceTable() { return table(); }
// Replaces every entry at once. A caller that means to add only some must start from a copy of
// WINserviceTable(), or the entries filled before are lost.
void WINsetServices(WINservices s) { table() = std::move(s); }

void WINprovideServices()
{
    // The steps below share one pattern: copy, assign, set. Starting from an empty table instead
    // would wipe the entries that other layers have put there. The local copy is moved from when
    // it is set, so no entry may be assigned after that call.
    LIBservices library = LIBserviceTable();
    library.newWindowFormat = WRFMTnewFormat;
    // The working message is opened by a different function depending on the layer:
    // PRGopenTextOnly here, PRGopenText for core and data files, PRGopenTextNumber for row
    // sorting. PRGclose closes it for them all, so a change to its signature touches four tables.
    library.workingOpen = PRGopenTextOnly;
    library.workingClose = PRGclose;
    library.workingCancelled = PRGcancelPressed;
    library.askAccess = LIBPWDaskAccess;
    library.editorCommit = WINSTcommitEditor;
    library.designWindowTask = WINSTtaskOfWindowField;
    library.windowTask = WINtaskOfWindow;
    library.openWindows = WINopenWindowList;
    LIBsetServices(std::move(library));
    NOTservices notation = NOTserviceTable();
    notation.fieldGroup = WINfieldGroup;
    notation.classStatusBar = WINclassStatusBar;
    notation.windowAttribute = WINSTattribute;
    notation.moveTopWindow = WINSTmoveTopWindow;
    notation.namedMethod = WINSTnamedMethod;
    notation.windowsGroup = WINSTwindowsGroup;
    notation.redrawWindows = SUBWINredrawWindows;
    notation.instancePlace = SUBWINinstancePlace;
    notation.windowRootChild = WINSTrootChild;
    notation.openWindow = WINSTopenThroughNotation;
    notation.advanceProgress = PRGadvance;
    notation.reportEntries = WRFMTreportEntries;
    NOTsetServices(std::move(notation));
    FLDservices fields = FLDserviceTable();
    fields.designFieldChanged = WINSTdesignFieldChanged;
    fields.designCommand = FLDMODapplyOperation;
    fields.designHotKey = WINSTdesignHotKey;
    fields.windowMenuKey = WINSTmenuBarKey;
    fields.designMouseDown = FLDMODdesignMouse;
    fields.designPaint = FLDMODpaintMarks;
    fields.windowEntryState = WINSTentryStateOf;
    fields.finishEnterData = WINSTfinishEnterData;
    FLDsetServices(std::move(fields));
    // This table is made of nested groups. Assigning single members inside fields and windows
    // keeps the rest of each group as it was copied.
    PLATservices platform = PLATserviceTable();
    platform.fields.canClose = WINSTrootCanClose;
    // Only root fields of the program's own windows and of window instances are deleted by this
    // function; other roots have owners of their own.
    platform.fields.destroy = WNDdestroyRoot;
    platform.windows.buildFromTemplate = WNDbuildTemplateFields;
    platform.windows.workingShown = PRGisActive;
    platform.windows.workingAdvance = PRGanimate;
    platform.windows.workingCancelHit = PRGcancelHit;
    platform.windows.workingCancelled = PRGnoteCancelled;
    platform.windows.isWorkingWindow = PRGisWorkingWindow;
    PLATsetServices(std::move(platform));
    SVCservices core = SVCserviceTable();
    // This is the receiving end of the prompt command: MISCappCommand runs command 680 itself and
    // passes the others to the window instances. The event it receives is made by MISCpromptEvent,
    // which goes into the exec table further down, so the two entries belong together.
    core.commands.windows = MISCappCommand;
    core.commands.dialogs = DLGfileCommand;
    core.events.workingShown = PRGisActive;
    core.events.closeWorking = PRGclose;
    core.locale.workingOpen = PRGopenText;
    core.locale.workingUpdate = PRGsetText;
    core.locale.workingClose = PRGclose;
    core.events.closeWindowOf = WINSTcloseWindowOf;
    core.runtime.frontWindowClass = WINfrontWindowClass;
    core.runtime.shownWindowClasses = WINshownWindowClasses;
    core.root.hasTopWindow = WINhasTopWindow;
    core.root.bringWindowToFront = WINbringWindowToFront;
    core.events.fieldHandler = WINSTeventHandler;
    // The kernel's OK box with the icon.
    core.windows.showMessage = MSGshowMessage;
    SVCsetServices(std::move(core));
    CALCservices calc = CALCserviceTable();
    calc.notation.mouseInfo = WINSTmouseInfo;
    CALCsetServices(std::move(calc));
    // The method language's window commands are registered by a call of their own, not through an
    // entry of one of these tables.
    WINregisterCommands();
    DMservices data = DMserviceTable();
    data.workingOpen = PRGopenText;
    data.workingUpdate = PRGsetText;
    data.workingClose = PRGclose;
    data.progress = PRGshowProgress;
    data.askNoYes = MSGdataQuestion;
    DMsetServices(std::move(data));
    ROWservices rows = ROWserviceTable();
    rows.sorting.workingShown = PRGisActive;
    rows.sorting.workingOpen = PRGopenTextNumber;
    rows.sorting.advanceProgress = PRGadvance;
    rows.sorting.workingClose = PRGclose;
    ROWsetServices(std::move(rows));
    EXECservices exec = EXECserviceTable();
    // Gives back a queued event instead of running the window at once; the prompt opens when the
    // event arrives as an application command.
    exec.fields.promptRequest = MISCpromptEvent;
    exec.fields.findWindow = WINSTfindWindow;
    exec.fields.liveFieldItem = WINSTliveFieldItem;
    exec.fields.messageBox = MSGshowCommandBox;
    exec.fields.workingMessage = PRGcommand;
    exec.data.chooseDataFile = WINchooseDataFile;
    exec.data.chooseLibraryFile = WINchooseLibraryFile;
    exec.catalogues.openWindows = WINopenWindowRows;
    exec.catalogues.shownWindows = WINshownWindows;
    exec.catalogues.designItems = WINdesignItems;
    exec.tasks.firstWindowItem = WINSTtaskTopWindowItem;
    exec.tasks.frontWindow = WINSTtaskToFront;
    EXECsetServices(std::move(exec));
}
