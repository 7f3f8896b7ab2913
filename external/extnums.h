// external/extnums: the numbers of the external layer: its method commands and errors.
#pragma once

#include <cstddef>
#include <cstdint>

// The platform commands.
inline constexpr int EXTcmdSetPrinter = 50;
inline constexpr int EXTcmdRunProgram = 59;
inline constexpr int EXTcmdNoEffect71 = 71;
inline constexpr int EXTcmdTestFileExists = 250;
inline constexpr int EXTcmdTestProgramOpen = 251;
inline constexpr int EXTcmdTestInBackground = 252;
inline constexpr int EXTcmdSetProgramTitle = 291;
inline constexpr int EXTcmdNoEffect293 = 293;
inline constexpr int EXTcmdOemOutput = 299;
inline constexpr int EXTcmdMaximiseFrame = 320;
inline constexpr int EXTcmdRestoreFrame = 321;
inline constexpr int EXTcmdRunNormal = 322;
inline constexpr int EXTcmdRunMaximised = 323;
inline constexpr int EXTcmdRunMinimised = 324;
inline constexpr int EXTcmdMinimiseFrame = 325;

// Errors.
inline constexpr int EXTerrEmptyFileName = 8136;

// ---- external code ---------------------------------------------------------------------------------
inline constexpr int EXTcmdExternal51 = 51;
inline constexpr int EXTcmdOpenHandler = 52;
inline constexpr int EXTcmdCloseHandler = 53;
inline constexpr int EXTcmdOpenRoutine = 54;
inline constexpr int EXTcmdCloseRoutine = 55;
inline constexpr int EXTcmdCallRoutine = 78;
inline constexpr int EXTcmdCallNumbered = 1811;
inline constexpr int EXTtextExternalFolder = 330;  // the external folder below the program's
inline constexpr int EXTtextNoBridge = 9504;       // $ a 16-bit library, and no bridge
inline constexpr int EXTtextRefusedKind = 22269;   // $ a library of a kind this version refuses
inline constexpr int EXTerrDeferredClose = 8129;   // the close at the method's end cannot be kept
inline constexpr int EXTfirstExternalCommand = 2001;
inline constexpr int EXTfirstExternalFunction = 256;

// ---- component libraries ---------------------------------------------------------------------------
// Errors.
inline constexpr int EXTerrNoSuchItem = 1070;  // a cell of an item row that does not exist
inline constexpr int EXTerrNoMemory = 1109;

// Texts.
inline constexpr int EXTtextComponentFolder0 = 333;  // the first component folder below the program's
inline constexpr int EXTtextComponentFolder1 = 334;  // the second
inline constexpr int EXTtextDefaultProcedure = 339;  // the procedure of a library without string 31000
inline constexpr int EXTtextNoProcedure = 9503;      // file $, procedure $ missing
inline constexpr int EXTtextRefusedBase = 24978;     // + the check-host answer: the library refused ($ file)
inline constexpr int EXTtextRefused = 24979;         // the refusal text used when there is none for the answer
inline constexpr int EXTtextEmptyName = 24990;       // "+" the file
inline constexpr int EXTtextLibraryInUse = 24993;      // $ the library name
inline constexpr int EXTtextNameExists = 24994;      // "+" the file, "$" the library name
inline constexpr int EXTtextLoadFailed = 24995;      // $ path, $ the system's error text
inline constexpr int EXTtextDuplicateId = 24999;     // "+" the id, "%" the kind, "$" the path
inline constexpr int EXTtextEventPrefix = 29200;     // put before event names
inline constexpr int EXTtextParamPrefix = 29201;     // put before parameter names
inline constexpr int EXTtextStandardEventParam = 29121;  // the parameter of events -5 and -6

// The item list's component rows carry this number in column 2.
inline constexpr int32_t EXTcomponentRowNumber = 4;
// The library whose object names are qualified by the class path of column 3.
inline constexpr const char* EXTjavaObjectsFile = "javaobjs";

// The library cache: configuration entry 28, subkey 0.
inline constexpr int EXTcfgCacheGroup = 28;
inline constexpr int EXTcfgCacheKey = 0;
// The settings section of the active switches is text 63.
inline constexpr int EXTtextComponentsSection = 63;

// Catalog definitions the constants and event parameters are registered in.
inline constexpr int32_t EXTcatalogConstants = 123;
inline constexpr int32_t EXTcatalogEventParams = 119;
inline constexpr int32_t EXTfirstConstantColumn = 1768;
inline constexpr int32_t EXTfirstEventParamColumn = 100;
inline constexpr int32_t EXTtypeConstantColumn = 35;
inline constexpr int32_t EXTtypeEventParamColumn = 32;

// Field notification: the component libraries changed.
inline constexpr int EXTnotifyComponents = 35;
inline constexpr int EXTnotifyComponentsCode = 6006;

// The event log record of a component library problem in unattended server mode.
inline constexpr uint16_t EXTeventTypeWarning = 2;
inline constexpr uint32_t EXTeventComponent = 110;

// Text lengths kept from answers.
inline constexpr int EXTmaxShortName = 15;  // constant prefix, picture format name
inline constexpr int EXTmaxGroupName = 31;
inline constexpr int EXTmaxName = 80;

// ---- host callback tables ----
// Window messages the window table's slots know.
inline constexpr uint32_t EXTmsgFieldQuery = 1025;    // a field query: wParam the query code
inline constexpr uint32_t EXTmsgNoDefault = 1038;     // never given default processing
inline constexpr uint32_t EXTmsgHostWorking = 1074;   // null window: advance the working message, pump
inline constexpr uint32_t EXTmsgHostYield = 1075;     // null window: yield to the main context
inline constexpr uint32_t EXTmsgHostWebClient = 1076; // null window: a web client instance runs
inline constexpr uint32_t EXTmsgFrameExtension = 1068; // to the frame window: the extension is active
inline constexpr int EXTqueryHostState = 30041;       // field query: the host's state word

// Run-time errors of the callback slots (file text "callback.cpp").
inline constexpr int EXTcallbackListSearch = 1;
inline constexpr int EXTcallbackCallMethod = 2;
inline constexpr int EXTcallbackNewObject = 3;
inline constexpr char EXTcallbackFileName[] = "callback.cpp";
// What a new object instance for a component is made from: an object id of the library, a copy
// of an instance, a class name (of at most this many characters).
inline constexpr int EXTnewObjectOfId = 0;
inline constexpr int EXTnewObjectCopy = 1;
inline constexpr int EXTnewObjectNamed = 2;
inline constexpr int EXTmaxObjectName = 255;
// The column of a component's table list that holds an entry's text.
inline constexpr int EXTtableTextColumn = 2;

// Field queries (message 1025, wParam) that a component host field answers.
inline constexpr int EXTqueryInstance = 30000;
inline constexpr int EXTqueryBaseKind = 30001;
inline constexpr int EXTqueryDesign = 30002;
inline constexpr int EXTqueryEnabled = 30005;
inline constexpr int EXTqueryHot = 30011;
inline constexpr int EXTqueryConstructed = 30012;
inline constexpr int EXTqueryReportField = 30034;
inline constexpr int EXTqueryTopWindow = 30024;         // the field's window is the top window
inline constexpr int EXTquerySelected = 30026;          // selected in design mode
inline constexpr int EXTquerySelectionColours = 30035;  // lParam: two words, background and text
// Design marks the host draws into the context in lParam over the field's client area, leaving
// the query unhandled: the name label (the second for the boxed style), the design appearance
// (label or data name) and the selection squares.
inline constexpr int EXTqueryDrawNameLabel = 30029;
inline constexpr int EXTqueryDrawBoxedLabel = 30038;
inline constexpr int EXTqueryDrawDesignLook = 30030;
inline constexpr int EXTqueryDrawHandles = 30031;
inline constexpr int EXTqueryHelpText = 30006;
inline constexpr int EXTqueryChanged = 30040;
inline constexpr int EXTqueryRefreshPropertyFlags = 30008;  // the component's members' flags again
inline constexpr int EXTqueryRefreshMethodFlags = 30025;
inline constexpr int EXTqueryRefreshInspector = 30009;     // 0 all, a component id, -standard id
inline constexpr int EXTqueryOtherWindows = 30018;        // lParam 1 shows them again, else hides
inline constexpr int EXTqueryDesignFlags = 30027;          // the field's design-mode display bits
inline constexpr int EXTqueryShowsName = 30028;            // field names shown in design mode
inline constexpr int EXTqueryEditMenu = 30032;             // the edit menu follows the field now
inline constexpr int EXTqueryDrawParentBackground = 30036;  // a themed tab pane behind the field
inline constexpr int EXTquerySetParentBackground = 30037;   // bit 0 of lParam: draw the parent's

// Notation ids a component host field answers itself, and its operations beyond get, assign and
// can-assign.
inline constexpr int EXTpropEventList = 956;
inline constexpr int EXTpropEnableEntry1 = 456;  // usable while the window's entry mode is 1
inline constexpr int EXTpropEnableEntry0 = 457;  // usable while the window's entry mode is 0
inline constexpr int EXTpropLibraryName = 861;
inline constexpr int EXTpropComponentName = 862;
inline constexpr int EXTpropHasComponent = 1090;
inline constexpr int EXTopDescription = 2;
inline constexpr int EXTopChoices = 29;      // the list of values a property allows
inline constexpr int EXTopSecondRead = 30;   // the property's second read form
inline constexpr int EXTopDisplay = 690;     // read for display
inline constexpr int EXTfirstMethodId = -10000;  // ids of this and below: method -id - 10000
// Notation ids from here on may name a member of a component object (those below are the
// item's own: its name, class and the like).
inline constexpr int EXTfirstNotationMember = 60;
inline constexpr int EXTinspectorAction1 = -1000;
inline constexpr int EXTinspectorAction2 = -1001;
// Catalogue constants that name standard events in an event list.
inline constexpr int EXTfirstEventConstant = 900;
inline constexpr int EXTlastEventConstant = 1049;

// The design resolution of a library, by which a component's point sizes are scaled (no library
// setting changes it here).
inline constexpr int32_t EXTdesignResolution = 96;

// Whether data is of a library's picture format (its first parameter the data).
inline constexpr uint32_t EXTmsgPictIsFormat = 0x3D0000;
// Data in the host's picture form (wParam 1) or again in the library's own format (wParam 0).
inline constexpr uint32_t EXTmsgPictShared = 0x3E0000;
// The library's description of its format, as its returned text.
inline constexpr uint32_t EXTmsgPictDescribe = 0x3F0000;

// Host events a component field tells its component of (0x180000, the event in wParam).
inline constexpr int32_t EXThostEventFocused = 117;
inline constexpr int32_t EXThostEventLeft = 116;
// A font number a component gives with this bit set is the code of a style's font-valued
// property; font names are cut to this length, point sizes kept in this range.
inline constexpr int32_t EXTfontStyleBit = 0x8000;
inline constexpr size_t EXTfontNameMost = 255;
inline constexpr int32_t EXTfontSmallest = 1, EXTfontLargest = 72;
// Host events of a component field becoming the hot one, stopping being it, and being redrawn.
inline constexpr int32_t EXThostEventHot = 152, EXThostEventNotHot = 153, EXThostEventRedraw = 156;
// The window message that tells a component its field's hot state changed (wParam 1 hot, 0 not).
inline constexpr uint32_t EXTmsgHotChanged = 28681;

// The hidden window a class field's component is built on to store its properties: a child that
// clips its siblings and children, not visible.
inline constexpr uint32_t EXTstoreWindowStyle = 0x46000000;
inline constexpr uint32_t EXTstoreWindowFlags = 0x10;

// Field text messages of the data value, and the bits of the field record's flag column 12 that
// keep the enable flags.
inline constexpr uint32_t EXTmsgSetData = 1046;
inline constexpr uint32_t EXTmsgGetData = 1047;
inline constexpr uint32_t EXTmsgCompareData = 1048;
inline constexpr uint32_t EXTmsgDataSize = 1049;
inline constexpr int EXTbitEnable1 = 9;
inline constexpr int EXTbitEnable0 = 10;
inline constexpr int EXTbitEnableFlagsKept = 31;

// Notation ids of component library items, component items and their member items.
inline constexpr int EXTidComponents = 234;   // the components of a library
inline constexpr int EXTidVersion = 143;      // a library's version, major.minor
inline constexpr int EXTidLibraryCall = 247;  // a call of the library itself
inline constexpr int EXTidProcName = 851;
inline constexpr int EXTidMultiLibrary = 852;
inline constexpr int EXTidNoHostBehaviour = 853;
inline constexpr int EXTidConstPrefix = 854;
inline constexpr int EXTidLibraryFlags = 855;
inline constexpr int EXTidUseCount = 856;
inline constexpr int EXTidProperties = 857;  // then events (858) and methods (859)
inline constexpr int EXTidConstantText = 1047;
// Item kinds of component items and their member items.
inline constexpr int32_t EXTkindComponent = 68;
inline constexpr int32_t EXTkindComponentMember = 69;
// A property whose descriptor flags carry this bit is hidden: next steps over it.
inline constexpr int32_t EXTpropertyHidden = 0x2000;
// The property whose descriptor flags carry this bit is the component's value; its type is the
// descriptor's low byte.
inline constexpr int32_t EXTpropertyIsValue = 0x1000;
// A property whose descriptor flags carry this bit names a font of the window's or report's
// font table; bit 0 of its property block's extended flags chooses the report table.
inline constexpr int32_t EXTpropertyIsFont = 0x100000;
inline constexpr int32_t EXTfontReportTable = 0x1;
// The entries of a font table a font property offers.
inline constexpr int EXTfontTableChoices = 16;
// The message of a library call, and the call's parameter that carries sub-library changes.
inline constexpr uint32_t EXTmsgLibraryCall = 0x330000;
inline constexpr int EXTparamSubLibraries = 255;
// A new object of an object class as an object reference (920, NOTidNew, makes an object value).
inline constexpr int EXTidNewRef = 1077;
