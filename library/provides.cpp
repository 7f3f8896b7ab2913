// What the library layer provides: the kernel's list of open libraries and the commands' close of
// one library or all, with whether all agree to close (core); its steps of the core start-up
// (required files, icon cache, the design environment's session name and library) and of the
// shut-down, the core's shut-down steps that close the icon cache, every instance (then the
// libraries whose close waited), the design environment's tables and the instances' dynamic method
// table, the close-down's close of every library, and the icons that styled text draws in a box
// (platform); objects and object references in values (values); objects named by class-bound
// columns (datafile); lists' table instances (rows); and its own questions, boxes, application
// events, date formats, colour maps, data files and instance rows, the Alt key and the shut-down
// flag, which its table carries so that tests can watch them; and the errors the data manager
// leaves pending, in an OK box (datafile).
#include "core/services.h"
#include "datafile/services.h"
#include "library/basestart.h"
#include "library/colourmap.h"
#include "library/datafiles.h"
#include "library/icons.h"
#include "library/idetable.h"
#include "library/instance.h"
#include "library/libanswers.h"
#include "library/libbase.h"
#include "library/objects.h"
#include "library/ddeserver.h"
#include "library/openlibs.h"
#include "library/prefs.h"
#include "library/services.h"
#include "library/textlines.h"
#include "platform/corestartup.h"
#include "platform/services.h"
#include "rows/services.h"
#include "values/services.h"

void LIBprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.library.openLibraries = LIBopenLibraryList;
    core.library.readPortProfile = PLATreadHeader;
    core.runtime.shownLibraryNames = LIBshownLibraryNames;
    core.data.otherOpenDataFile = LIBotherOpenDataFile;
    core.root.libraryName = LIBlibraryName;
    core.root.className = LIBclassName;
    core.root.setLibraryOption = LIBsetLibraryOptionByte;
    core.root.applyPendingDdeValue = LIBddeApplyPending;
    core.root.openDataFile = LIBopenNamedDataFile;
    core.root.closeDataContext = LIBcloseNamedDataFile;
    core.commands.libraryOpen = LIBanyLibraryOpen;
    core.commands.closeLibrary = LIBcloseLibraryOf;
    core.commands.openLibrary = LIBopenListedLibrary;
    core.commands.openDataFile = LIBopenListedDataFile;
    core.commands.closeAll = APPcloseAllLibraries;
    core.commands.librariesAgree = APPlibrariesAgreeToClose;
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.startup.requiredFiles = BASEcheckRequiredFiles;
    platform.startup.iconCache = ICNinit;
    platform.startup.displaySettings = PREFSload;
    platform.startup.ideSessionName = BASEloadIdeSessionName;
    platform.startup.ideLibrary = BASEopenIdeLibrary;
    platform.startup.shutDown = BASEshutDownLibraryLayer;
    platform.core.closeIconCache = ICNclose;
    platform.core.closeAllInstances = INSTcloseAll;
    platform.core.deleteDeferredLibraries = libfile::endGlobalClose;
    platform.core.freeIdeTables = BASEfreeIdeTables;
    platform.core.libraryCleanUp = INSTfreeDynamicMethods;
    platform.icons.drawInBox = ICNdrawInBox;
    platform.icons.windowIconPictures = ICNwindowIconPictures;
    platform.libraries.optionFlag = APPlibOptionFlag;
    platform.libraries.closeAll = APPcloseAllLibraries;
    platform.libraries.open = LIBopenHandedLibrary;
    PLATsetServices(std::move(platform));

    LIBservices library = LIBserviceTable();
    library.appEvent = LIBrunAppEvent;
    library.instanceCount = LIBinstanceCount;
    library.canCloseInstances = LIBcanCloseInstances;
    library.closeInstances = LIBcloseInstances;
    library.askNoYes = LIBaskNoYesBox;
    library.showText = LIBshowTextBox;
    library.showError = LIBshowErrorBox;
    library.dateFormatText = LIBdateFormatTextOf;
    library.closeAllDataFiles = LIBcloseAllDataFiles;
    library.runExternalMethod = EXTOBJrunMethod;
    library.instanceToBinary = LIBinstanceToBinary;
    library.instanceFromBinary = LIBobjectFromBinary;
    library.newStoredInstance = LIBnewStoredInstance;
    library.colourMapColour = PALgetColour;
    library.colourMapCode = PALgetColourCode;
    library.colourMapSet = PALsetColourCode;
    library.colourMapSave = PALsaveColourMap;
    library.colourMapReload = PALreload;
    library.altDown = LIBaltKeyDown;
    library.shuttingDown = BASEshuttingDown;
    LIBsetServices(std::move(library));

    FVALservices values = FVALserviceTable();
    values.objects.release = OBJvalueRelease;
    values.objects.copy = OBJvalueCopy;
    values.objects.storedSize = OBJvalueStoredSize;
    values.objects.writeStored = OBJvalueWriteStored;
    values.objects.fromStored = OBJvalueFromStored;
    values.objects.fromTrustedStored = OBJvalueFromTrustedStored;
    values.objects.isEmpty = OBJvalueIsEmpty;
    values.objects.name = OBJvalueName;
    values.objects.keep = OBJvalueKeep;
    values.objects.end = OBJvalueEnd;
    values.objectRefs.release = OBJREFrelease;
    values.objectRefs.copy = OBJREFcopy;
    values.objectRefs.storedSize = OBJREFstoredSize;
    values.objectRefs.writeStored = OBJREFwriteStored;
    values.objectRefs.fromStored = OBJREFfromStored;
    values.objectRefs.makeEmpty = OBJREFmakeEmpty;
    values.objectRefs.isEmpty = OBJREFisEmpty;
    values.objectRefs.instanceOf = OBJREFinstanceOf;
    FVALsetServices(std::move(values));

    DMservices data = DMserviceTable();
    data.newObject = LIBnewObjectNamed;
    data.objectClassName = LIBobjectClassName;
    data.showError = LIBshowErrorBox;
    DMsetServices(std::move(data));

    ROWservices rows = ROWserviceTable();
    rows.instances.isValid = LIBtableInstanceIsLive;
    rows.instances.requestClose = LIBrequestTableInstanceClose;
    rows.instances.toStoredRef = LIBtableInstanceRow;
    rows.instances.fromStoredRef = LIBtableInstanceFromRow;
    ROWsetServices(std::move(rows));
}
