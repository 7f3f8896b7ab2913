// What the design environment's layer provides to the layers below it.
#include "ide/provides.h"

#include <utility>
#include <vector>

#include "datafile/services.h"
#include "external/services.h"
#include "ide/components/libmanager.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrcopy.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/classbrowser/cbrnotify.h"
#include "ide/classbrowser/classeditors.h"
#include "ide/datatools/browserwindow.h"
#include "ide/datatools/checklog.h"
#include "ide/clientcheck.h"
#include "ide/methodeditor/cmdcatalogue.h"
#include "ide/datatools/datamaint.h"
#include "core/services.h"
#include "exec/services.h"
#include "library/services.h"
#include "platform/services.h"
#include "ide/debugger/debugcommands.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/remotedebug.h"
#include "ide/debugger/tracewindow.h"
#include "ide/classbrowser/designcommands.h"
#include "ide/documentation/docgen.h"
#include "ide/icons/iconmethods.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/icons/icondatafile.h"
#include "ide/icons/iconpickerwin.h"
#include "ide/icons/iconservices.h"
#include "ide/inspector/inspectorinfo.h"
#include "ide/inspector/inspectortext.h"
// Data import and export: the commands, and the print layer's closing of the files they use.
#include "ide/datatools/transfercommands.h"
#include "ide/datatools/transferreport.h"
#include "ide/datatools/transferwindows.h"
#include "print/services.h"
#include "notation/services.h"
// The property inspector: design windows show their selection in it.
#include "ide/inspector/inspectordesign.h"
#include "ide/inspector/inspectordraw.h"
#include "ide/menueditors/tooleditor.h"
#include "ide/inspector/inspectorgrid.h"
#include "windows/services.h"
#include "ide/colourpicker.h"
#include "ide/popups/popupeditors.h"
#include "ide/popups/popuppagetree.h"
#include "fields/services.h"
// The method editor: the notation opens methods in it.
#include "ide/compstore/compstorewindow.h"
#include "ide/classbrowser/fieldlist.h"
#include "ide/search/findpos.h"
#include "ide/search/findwindow.h"
#include "ide/tablewindows/formattablewindow.h"
#include "ide/methodeditor/methodeditor.h"
// The design toolbars.
#include "ide/idetoolbars.h"
// The registered design objects: the notices and actions the library layer sends them.
#include "ide/idenotices.h"
// Help lookup and the application commands.
#include "ide/appcommands.h"
#include "ide/documentation/helplookup.h"
#include "ide/classbrowser/inherittree.h"
#include "menus/menu.h"
#include "menus/services.h"

// The class interface window: the notation opens it on a class.
#include "ide/classinterface/ifmwindow.h"
// The check of file class names that differ by case alone: a library preference switches it.
#include "ide/classbrowser/namecase.h"
// The recently edited classes of menu 106.
#include "ide/classbrowser/recentclasses.h"
// The data and property tools' application commands.
#include "ide/datatools/datatoolcommands.h"
// The style editor of a library's field styles.
#include "ide/styleeditor/styleeditor.h"

namespace {

// ---- the class interface window
void provideClassInterface()
{
    NOTservices notation = NOTserviceTable();
    notation.showInterface = IFMshowInterface;
    NOTsetServices(std::move(notation));
}

// ---- data file maintenance and the check log
void provideDataMaintenance()
{
    DMservices data = DMserviceTable();
    data.examinerForget = DXMforgetDataFile;
    data.checkLogProblem = DXMlogProblem;
    DMsetServices(std::move(data));
    DXMcontributeCommands();
}

// ---- data import and export
void provideTransfer()
{
    XFRregisterCommands();
    PRIservices print = PRIserviceTable();
    print.endImportFrom = XFRendImport;
    print.endExportTo = XFRendExport;
    print.createExportWriter = EXPcreateWriter;
    PRIsetServices(std::move(print));
}

// ---- the debugger's method commands
void provideDebugCommands() { DBGcontributeCommands(); }

// ---- the design commands that open classes in their editors, and the method editor's catalogue
void provideDesignCommands()
{
    IDEcontributeDesignCommands();
    EXECservices exec = EXECserviceTable();
    exec.external.catalogue = CATcommandCatalogue;
    EXECsetServices(std::move(exec));
}

// ---- the component library manager that command 6005 opens
void provideComponentManager()
{
    EXTservices external = EXTserviceTable();
    external.openLibrariesWindow = EXTCOMPopenLibraryWindow;
    external.refreshInspector = EXTCOMPrefreshInspector;
    EXTsetServices(std::move(external));
}

// ---- the debugger: the executor's hooks, the error reporter's offer, the options' commands
void provideDebugger()
{
    EXECservices exec = EXECserviceTable();
    exec.debugger.lineHook = DBGexecLineHook;
    exec.debugger.takesError = DBGexecTakesError;
    exec.debugger.wantsStop = DBGwantsStop;
    exec.cache.debuggerAllows = DBGtraceOrStepOff;
    exec.debugger.traceWindowOpen = DBGtraceWindowOpen;
    exec.debugger.traceWindowReload = DBGreloadTraceWindow;
    exec.debugger.remoteStop = RDEremoteStop;
    exec.debugger.remoteShow = RDEremoteShow;
    exec.debugger.remoteState = RDEremoteState;
    exec.debugger.remoteTrace = RDEremoteTrace;
    exec.debugger.remoteTaskEnds = RDEremoteTaskEnds;
    exec.debugger.stepNext = DBGstepNext;
    EXECsetServices(std::move(exec));
    SVCservices core = SVCserviceTable();
    core.debugger.isActive = DBGisActive;
    core.debugger.forgetObject = DBGforgetQueuedObject;
    core.debugger.breakOnError = DBGcoreBreakOnError;
    core.root.debuggerInit = DBGclearActive;
    core.root.debuggerActive = DBGisActive;
    core.root.debuggerStartStep = DBGstartup;
    core.events.firstHandler = DBGnoteFirstHandler;
    core.commands.debugger = DBGapplicationCommand;
    core.commands.debuggerState = DBGapplicationCommandState;
    core.commands.debuggerRefusesQuit = RDEcatchQuit;
    core.commands.findCanContinue = FARcanFindNext;
    SVCsetServices(std::move(core));
    PLATservices platform = PLATserviceTable();
    platform.debugger.active = DBGisActive;
    platform.debugger.firstLook = DBGfirstLook;
    platform.debugger.note = DBGpollBreakKey;
    platform.debugger.quitEndsHalt = DBGquitEndsHalt;
    PLATsetServices(std::move(platform));
    LIBservices library = LIBserviceTable();
    library.ideNotify = DBGlibraryNotice;
    library.showTrace = DBGshowTraceLog;
    LIBsetServices(std::move(library));
}

// ---- icon data files and the libraries' icon tables, for the icon cache and the picture catalogue
void provideIconFiles()
{
    LIBservices s = LIBserviceTable();
    s.iconFileOpen = ICFserviceOpen;
    s.iconFileOfLibrary = ICFserviceOfLibrary;
    s.iconFileClose = ICFserviceClose;
    s.iconFileFind = ICFserviceFind;
    s.iconFileReadPage = ICFserviceReadPage;
    s.iconFileReadLookup = ICFserviceReadLookup;
    s.iconFilePicture = ICFservicePicture;
    s.catalogueOpen = ICFcatalogueOpen;
    s.catalogueClose = ICFcatalogueClose;
    s.catalogueRows = ICFcatalogueRows;
    LIBsetServices(std::move(s));
}

// ---- the property inspector's property lists, for the printing of class definitions
void provideInspectorLists()
{
    PRIservices print = PRIserviceTable();
    print.classKindProperties = PROPclassKindList;
    print.fieldProperties = PROPwindowFieldList;
    print.itemKindProperties = PROPitemKindList;
    print.propertyKind = PRPkindAndAttributes;
    print.propertyValueText = PRPprintedValueText;
    print.drawPropertySample = PRPdrawSwatchBox;
    print.openMethodEditor = MEDopenMethodEditor;
    PRIsetServices(std::move(print));
}

// ---- the check of client-executed code: the calculations held in notation steps
void provideClientCheck()
{
    NOTservices notation = NOTserviceTable();
    notation.checkCalculation = CEVcheckTokens;
    NOTsetServices(std::move(notation));
}

// ---- the method editor: the notation's showing of a method and the design windows' method commands
void provideMethodEditor()
{
    NOTservices notation = NOTserviceTable();
    notation.showMethod = MEDshowMethod;
    NOTsetServices(std::move(notation));
    WINservices windows = WINserviceTable();
    windows.openDesignMethods = MEDopenDesignMethods;
    WINsetServices(std::move(windows));
    // Find and replace opens its hits in methods here.
    FINDopeners& openers = FINDgetOpeners();
    openers.openMethod = MEDopenFound;
    if (!openers.libraryIsOpen)
        openers.libraryIsOpen = MEDlibraryIsOpen;
}

// ---- the class browser: its command, the library's and the notation's news of classes
void provideClassBrowser()
{
    SVCservices core = SVCserviceTable();
    core.commands.ide = IDEhandleCommand;
    core.commands.dataTools = DATATOOLcommands;
    core.commands.canExport = XFRcanExport;
    SVCsetServices(std::move(core));
    LIBservices library = LIBserviceTable();
    library.classColumnChanged = CBRlibraryColumnChanged;
    library.broadcast = CBRlibraryBroadcast;
    library.dataFileExaminer = DXMbrowserDataFileChanged;
    library.openTableEditor = FMTTABopenWindow;
    LIBsetServices(std::move(library));
    NOTservices notation = NOTserviceTable();
    notation.classAction = CBRclassAction;
    notation.classHasEditor = EDITREQclassHasEditor;
    notation.refreshEditors = EDITREQrefreshEditors;
    notation.refreshBrowsers = CBRrefreshLibrary;
    notation.fileClassNameCase = LIBswitchFileClassNameCase;
    notation.isComponentStore = CSTisTemplateLibrary;
    notation.componentStoreLibrary = CSTtemplateLibrary;
    NOTsetServices(std::move(notation));
}

// ---- the property inspector: design windows' selections, changed properties, the value kinds
// of property ids, command 68
void provideInspector()
{
    WINservices windows = WINserviceTable();
    windows.inspectDesign = PRPinspectDesign;
    windows.inspectMultiple = PRPinspectMultiple;
    windows.detachDesign = PRPdetachDesign;
    windows.showFieldTree = WNDFLshowFieldTree;
    windows.fieldListActivated = CSTdesignActivated;
    windows.fieldListClosing = WNDFLdesignClosing;
    windows.fieldListRebuilt = WNDFLdesignRebuilt;
    windows.fieldListAdded = WNDFLdesignFieldAdded;
    windows.fieldListGoing = WNDFLdesignFieldGoing;
    windows.fieldListSelection = WNDFLdesignSelectionChanged;
    windows.fieldListChanged = WNDFLdesignFieldChanged;
    WINsetServices(std::move(windows));
    NOTservices notation = NOTserviceTable();
    notation.propertyChanged = PRPpropertyChanged;
    notation.idValueKind = PRPidValueKind;
    NOTsetServices(std::move(notation));
    SVCservices core = SVCserviceTable();
    core.commands.inspecting = PRPisInspecting;
    core.commands.detachInspector = PRPdetachInspected;
    SVCsetServices(std::move(core));
}

// ---- the design item's service operations: the documentation run, the icon file methods and
// the property inspector
void provideDesignServices()
{
    NOTservices notation = NOTserviceTable();
    notation.documentationRun = DOCgenerate;
    notation.iconFileCall = ICNFILEnotation;
    notation.inspectorIsOpen = PRPisOpen;
    notation.inspectorOpen = PRPopenWindow;
    notation.inspectorProperties = PRPpropertyList;
    notation.inspectItems = PRPinspectItems;
    notation.uniqueClassName = CBROWSEuniqueName;
    notation.openLibraryBrowser = BRWopenLibraryBrowser;
    notation.browserCall = CBRforwardCall;
    NOTsetServices(std::move(notation));
}

// ---- the design toolbars: shown at start-up, the mode toolbar following the run mode
void provideToolbars()
{
    PLATservices platform = PLATserviceTable();
    platform.startup.ideToolbars = IDEinstallToolbars;
    platform.core.modeToolbar = IDEmodeChanged;
    PLATsetServices(std::move(platform));
}

// ---- the colour picker field of window classes, and the palettes of buttons and toolbar buttons
void provideColourPicker()
{
    WINservices windows = WINserviceTable();
    windows.newColourPicker = CPKcreateFromFormat;
    windows.storeColourPicker = CPKstoreToFormat;
    windows.iconPages = POPiconPageNames;
    WINsetServices(std::move(windows));
    FLDservices fields = FLDserviceTable();
    fields.pickValue = POPopenButtonPicker;
    FLDsetServices(fields);
    MNUservices menus = MNUserviceTable();
    menus.openPalette = POPopenToolbarPalette;
    menus.openToolbarOptions = IDEopenToolbarOptions;
    menus.toolbarClassAssigned = TOOLEDclassAssigned;
    MNUsetServices(std::move(menus));
}

// ---- help lookup: the help key and cursor, the Help menu's library lines, the open-help command
// and $root.$catalog
void provideHelp()
{
    PLATservices platform = PLATserviceTable();
    platform.fields.showHelpForPoint = HLPshowForPoint;
    platform.fields.focusHelp = HLPshowForFocus;
    platform.fields.generalHelp = HLPshowGeneral;
    PLATsetServices(std::move(platform));
    SVCservices core = SVCserviceTable();
    core.root.openHelp = HLPopenFile;
    core.root.componentStoreStartup = CSTstartUp;
    SVCsetServices(std::move(core));
    MNUservices menus = MNUserviceTable();
    menus.helpLibraries = HLPlibraryHelpList;
    menus.setLibraryHelpCommand = HLPsetLibraryHelpCommand;
    menus.showHelpTopic = HLPshowTopic;
    menus.openLineMethods = MEDopenMethodEditor;
    MNUsetServices(std::move(menus));
    NOTservices notation = NOTserviceTable();
    notation.helpLookup = HLPnotationRequest;
    NOTsetServices(std::move(notation));
}

// ---- the class inheritance window: application command 1520 and the design item's class operation
void provideClassTree()
{
    WINservices windows = WINserviceTable();
    windows.openClassTree = WNDinheritAppCommand;
    windows.pickIcon = POPrunIconPicker;
    WINsetServices(std::move(windows));
    NOTservices notation = NOTserviceTable();
    notation.showClassTree = CTREEshowClass;
    NOTsetServices(std::move(notation));
}

// ---- the registered design objects: notices by name, entry and tool actions by number
void provideIdeObjects()
{
    LIBservices library = LIBserviceTable();
    library.ideCallMethod = IDEcallMethod;
    library.ideRunAction = IDErunAction;
    LIBsetServices(std::move(library));
}

// ---- the recently edited classes: the library layer enters and drops them, their menu lines
// open them, the design environment's code lists them
void provideRecentClasses()
{
    LIBservices library = LIBserviceTable();
    library.classMenuUpdate = CLASSMENU::update;
    LIBsetServices(std::move(library));
    SVCservices core = SVCserviceTable();
    core.commands.classes = IDEclassCommand;
    SVCsetServices(std::move(core));
    NOTservices notation = NOTserviceTable();
    notation.recentDesignClasses = CLASSMENU::designClasses;
    NOTsetServices(std::move(notation));
}

// ---- the style editor: application command 6007
void provideStyleEditor()
{
    SVCservices core = SVCserviceTable();
    core.commands.fields = STYLEeditorCommand;
    SVCsetServices(std::move(core));
}

}  // namespace

void IDEprovideServices()
{
    provideDataMaintenance();
    provideTransfer();
    provideDebugCommands();
    provideDesignCommands();
    provideComponentManager();
    provideDebugger();
    provideIconFiles();
    provideInspectorLists();
    provideClientCheck();
    provideMethodEditor();
    provideClassBrowser();
    provideInspector();
    provideDesignServices();
    provideToolbars();
    provideClassInterface();
    provideColourPicker();
    provideHelp();
    provideClassTree();
    provideIdeObjects();
    provideRecentClasses();
    provideStyleEditor();
}
