// What the external layer provides to the layers below it: the command table's handlers of the
// platform commands, the OEM switch of print output, the external-call trace switch, the component
// library store's start-up and shut-down, the component libraries a library uses, the component
// host field of window classes, the objects of component object classes, and the external-code
// services of data access modules.
#include "external/provides.h"

#include <utility>

#include "calc/services.h"
#include "core/services.h"
#include "exec/services.h"
#include "external/callbacks.h"
#include "external/compcommands.h"
#include "external/compdesignfield.h"
#include "external/compevents.h"
#include "external/compfield.h"
#include "external/compitems.h"
#include "external/compnames.h"
#include "external/compprint.h"
#include "external/complibitems.h"
#include "external/compobjhost.h"
#include "external/compstartup.h"
#include "external/compstore.h"
#include "external/compusedlibs.h"
#include "external/compversion.h"
#include "external/extcode.h"
#include "external/javahooks.h"
#include "external/platformcommands.h"
#include "library/services.h"
#include "notation/services.h"
#include "platform/services.h"
#include "print/services.h"
#include "sql/services.h"
#include "windows/services.h"

// Connects the external layer to the layers below it. For every lower layer it takes a local copy
// of that layer's current service table, fills in the members this layer answers for, and
// registers the copy again, so control later comes back here through those members and not by a
// direct call. The platform commands, the external-code commands and the component field procedure
// go in by registration calls of their own. The blocks share no local state, so a new member
// belongs between the copy and the set call of its own layer's block.
void EXTprovideServices()
{
    EXTregisterPlatformCommands();
    // The table is copied first, not built new, so that members this block does not name are
    // handed back as they were. The same pattern is repeated for the other layers below.
    PRIservices print = PRIserviceTable();
    print.oemOutput = EXToemOutput;
    print.componentPrint = EXTCOMPprintReportField;
    print.componentDraw = EXTCOMPdrawReportField;
    print.componentValueType = EXTCOMPreportValueType;
    // Nothing assigned above reaches the print layer until this call. The copy is moved because it
    // is not used again.
    PRIsetServices(std::move(print));

    // The members of this table sit in groups, so one name may occur in several of them; an
    // assignment has to name the right group.
    SVCservices core = SVCserviceTable();
    core.runtime.componentLibraryLoaded = EXTCOMPisLibraryLoaded;
    core.runtime.componentOption = EXTCOMPoption;
    core.events.externalName = EXTCOMPcurrentEventName;
    core.runtime.countExternalEntries = EXTCODEcountKind;
    core.commands.external = EXTCOMPcommands;
    core.runtime.assignExternalNumber = EXTCODEnumberNextCommand;
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.startup.components = EXTCOMPstartup;
    platform.startup.componentStore = EXTCOMPstoreReady;
    platform.core.freeComponentStore = EXTCOMPdestroyStore;
    // External code: the host object made with the shell (its libraries registered then) and
    // closed at shut-down.
    platform.globals.externalHostCreate = EXTCODEstartUp;
    platform.globals.externalHostDestroy = EXTCODEshutDown;
    // Shut-down work is spread over three members in two groups: the store and the libraries under
    // core, the host object under globals.
    platform.core.freeComponentLibraries = EXTCODEcloseAtShutDown;
    platform.frame.startJavaMachine = JAVAstart;
    PLATsetServices(std::move(platform));
    // This registers by itself and fills no member of a service table, so it stands between two
    // blocks without belonging to either.
    EXTCODEregisterCommands();

    // The services a data access module calls back (sql/hostservice.h).
    SQLservices sql = SQLserviceTable();
    sql.externalService = EXTCODEserviceFor;
    SQLsetServices(std::move(sql));

    EXECservices exec = EXECserviceTable();
    exec.external.commandName = EXTCODEcommandName;
    exec.external.findCommand = EXTCODEfindCommand;
    exec.catalogues.componentLibraries = EXTlistLibraries;
    EXECsetServices(std::move(exec));

    CALCservices calc = CALCserviceTable();
    calc.external.functionName = EXTCODEfunctionName;
    calc.external.functionNumber = EXTCODEfunctionNumber;
    calc.external.callRoutine = EXTCODEcallNamedFunction;
    calc.external.componentVersionText = EXTCOMPversionText;
    CALCsetServices(std::move(calc));

    WINservices windows = WINserviceTable();
    windows.newComponentField = EXTFLDcreate;
    windows.storeComponentField = EXTFLDstore;
    windows.prepareComponentField = EXTFLDprepareStoredProperties;
    WINsetServices(std::move(windows));

    // The library layer reaches component objects only through the members filled here, so it
    // needs no include of this layer's headers for them.
    LIBservices library = LIBserviceTable();
    library.componentLibrariesReload = EXTCOMPreloadUsedLibraries;
    library.externalRoutinesClose = EXTCODElibraryClosed;
    library.componentTakeUse = EXTCOMPtakeObjectUse;
    library.componentReleaseUse = EXTCOMPreleaseObjectUse;
    library.componentFindLibrary = EXTOBJfindLibrary;
    library.componentLibraryName = EXTOBJlibraryName;
    library.componentCapabilities = EXTOBJcapabilities;
    library.componentItems = EXTOBJitems;
    library.componentAnnounce = EXTOBJannounce;
    library.componentMessage = EXTOBJmessage;
    library.componentCall = EXTOBJcall;
    library.componentListEntries = EXTOBJlistEntries;
    library.componentState = EXTOBJstate;
    library.componentIsSession = EXTOBJisSession;
    library.newStoredComponent = EXTOBJnewStored;
    library.componentClassName = EXTOBJclassName;
    library.saveLevelState = EXTOBJsaveLevelState;
    library.componentMethods = EXTOBJmethods;
    LIBsetServices(std::move(library));

    NOTservices notation = NOTserviceTable();
    notation.componentMemberId = EXTFLDmemberId;
    notation.compLibsGroup = EXTCOMPlibsGroup;
    notation.currentComponentEvent = EXTCOMPcurrentEventItem;
    notation.isComponentMemberName = EXTCOMPisKnownName;
    notation.designComponent = EXTCOMPnewDesignInstance;
    notation.designComponentProperty = EXTCOMPdesignPropertyNumber;
    NOTsetServices(std::move(notation));
    // The last registration goes to the callback module of this same layer and passes a plain
    // procedure, so there is no table to copy and set.
    CALLBACKsetComponentFieldProc(EXTFLDdefaultProc);
}
