// Named numbers of the design environment's layer: commands, texts and errors.
#pragma once

#include <cstdint>

// ---- data file maintenance and the check log (datamaint.h, checklog.h, browsermodel.h,
// segmentsmodel.h)
// Method commands.
inline constexpr int DXMcmdDeleteSlots = 432;
inline constexpr int DXMcmdRenameSlot = 433;
inline constexpr int DXMcmdReorganise = 434;
inline constexpr int DXMcmdReorganiseFully = 435;
inline constexpr int DXMcmdEmptyIndexes = 436;
inline constexpr int DXMcmdRebuildIndexes = 437;
inline constexpr int DXMcmdCheckStructure = 439;
inline constexpr int DXMcmdCheckSlots = 440;
inline constexpr int DXMcmdNoFlush = 441;
inline constexpr int DXMcmdFlush = 442;
inline constexpr int DXMcmdWriteSegments = 443;
inline constexpr int DXMcmdOpenCheckLog = 445;
inline constexpr int DXMcmdCloseCheckLog = 446;
inline constexpr int DXMcmdRefreshCheckLog = 447;
inline constexpr int DXMcmdPrintCheckLog = 448;
inline constexpr int DXMcmdRepairPending = 449;
// Opens the data file browser in its restricted form.
inline constexpr int DXMcmdOpenBrowser = 1829;
// Errors.
inline constexpr int DXMerrMainOnly = 25171;
inline constexpr int DXMerrUnknownName = 25209;
inline constexpr int DXMerrNotWritable = 25210;
inline constexpr int DXMerrNotDeletable = 25211;
inline constexpr int DXMerrNoNewName = 25212;
inline constexpr int DXMerrNotExclusive = 1278;
inline constexpr int DXMerrReadOnly = 1593;
inline constexpr int DXMerrComposed = 101;
inline constexpr int DXMerrBlockedByConnection = 1237;
inline constexpr int DXMerrNoSlotSelected = 12502;
inline constexpr int DXMerrRenameEmpty = 14661;
inline constexpr int DXMerrRenameTaken = 14662;
inline constexpr int DXMerrSegmentSize = 14009;
inline constexpr int DXMerrLastSegment = 14010;
inline constexpr int DXMerrNoMoreSegments = 14011;
// Texts.
inline constexpr int DXMtextReorganiseFailed = 12504;
inline constexpr int DXMtextDeleteBlocked = 14015;
inline constexpr int DXMtextDeleteCount = 14001;
inline constexpr int DXMtextDeleting = 14002;
inline constexpr int DXMtextSegmentLine = 14008;
inline constexpr int DXMtextGrowing = 14012;
inline constexpr int DXMtextSegmentUnchanged = 14013;
inline constexpr int DXMtextSegmentShort = 14014;
inline constexpr int DXMtextNoFileClass = 14678;
inline constexpr int DXMtextReorganiseAllFirst = 12000;
inline constexpr int DXMtextReorganiseAllSecond = 12001;
inline constexpr int DXMtextReorganisedAll = 12003;
inline constexpr int DXMtextNothingReorganised = 12004;
inline constexpr int DXMtextConvertClass = 12008;
inline constexpr int DXMtextWorkingSlot = 12011;
inline constexpr int DXMtextWorkingFrame = 12540;
inline constexpr int DXMtextWorkingReorganise = 12541;
inline constexpr int DXMtextBrowserTitle = 14665;
inline constexpr int DXMtextBrowserFileTitle = 14666;
inline constexpr int DXMtextReadOnlyTitle = 14679;
inline constexpr int DXMtextEventFirst = 12621;  // the event texts are listed in checklog.cpp
inline constexpr int DXMtextHeading = 12630;
inline constexpr int DXMtextStatePending = 12661;  // states 1 to 4: 12661 to 12664
inline constexpr int DXMtextPrintTitle = 5180;
inline constexpr int DXMtextPrintState = 5181;
inline constexpr int DXMtextPrintEvent = 5182;
// Event types of the check log: the engine's problem codes (datafile/check.h), and these.
inline constexpr int DXMeventDamagedRecord = 8;
inline constexpr int DXMeventHeading = 15;
inline constexpr int DXMeventInterrupted = 16;
inline constexpr int DXMeventSlotTableNote = 17;
inline constexpr int DXMeventRecordNote = 18;
// Event states.
inline constexpr int DXMstateNone = 0;
inline constexpr int DXMstatePending = 1;
inline constexpr int DXMstateRepaired = 2;
inline constexpr int DXMstateRebuilt = 3;
inline constexpr int DXMstateFreed = 4;
// Segments.
inline constexpr int DXMmaxSegmentLines = 20;
inline constexpr int DXMmaxSegmentSize = 0x80000;
// A segment added from the segments window starts with this many blocks of 512 bytes.
inline constexpr uint32_t DXMnewSegmentBlocks = 20;
// The column at which a check log line's event text starts.
inline constexpr int DXMlogTabColumn = 12;

// ---- data import and export ----
// Channel results and errors.
inline constexpr int XFRendOfRecord = 1;
inline constexpr int XFRcancelled = 3;
inline constexpr int XFRtimedOut = 4;
inline constexpr int XFRendOfData = 22;
inline constexpr int XFRerrNoMemory = 1109;
inline constexpr int XFRerrBadSource = 10100;    // the binary format cannot use this source or destination
inline constexpr int XFRerrRead = 10104;         // read error of the import source
inline constexpr int XFRerrDamaged = 10107;      // not a binary transfer file, or damaged
inline constexpr int XFRerrBadFormat = 10108;    // a format number outside 1 to 5
inline constexpr int XFRerrNewerVersion = 10110; // a binary transfer file of version 3
inline constexpr int XFRerrUnheldCharacter = 10111; // a UTF-8 import holds a character the program cannot hold
inline constexpr int XFRerrNoConversation = 1239;
inline constexpr int XFRerrNoDde = 1253;
inline constexpr int XFRerrNotAList = 2865;
inline constexpr int XFRerrPortNotOpen = 8162;
inline constexpr int XFRerrImportFileNotOpen = 8164;
inline constexpr int XFRerrUnknownFormat = 8167;
inline constexpr int XFRerrNoImporter = 8169;
inline constexpr int XFRerrNoMainFile = 8203;
inline constexpr int XFRerrAccess = 8208;
inline constexpr int XFRerrTimeOut = 8243;
inline constexpr int XFRerrKeyNotIndex = 17003;
inline constexpr int XFRerrNoExportColumns = 17004;
inline constexpr int XFRerrNoImportColumns = 18004;
inline constexpr int XFRerrNoIndexedColumn = 18006;
inline constexpr int XFRerrNoNameColumn = 19249;
inline constexpr int XFRerrNotOneItem = 19250;
inline constexpr int XFRerrEmptyNames = 19251;
inline constexpr int XFRerrNoExporter = 25142;
inline constexpr int XFRerrNameNotFile = 6201;  // a name the export or import window cannot resolve
// Texts.
inline constexpr int XFRtextFormats = 10001;   // format names, up to the first empty text
inline constexpr int XFRtextNull = 25015;      // the NULL text of text files
inline constexpr int XFRtextExporting = 17000;
inline constexpr int XFRtextExportDone = 17006;
inline constexpr int XFRtextExportCancelled = 17007;
inline constexpr int XFRtextInserting = 18000;
inline constexpr int XFRtextUpdating = 18001;
inline constexpr int XFRtextImportDone = 18002;
inline constexpr int XFRtextImportCancelled = 18003;
inline constexpr int XFRtextKeyNotFound = 18005;
inline constexpr int XFRtextGoOnAfterError = 18007;
inline constexpr int XFRtextTraceExport = 19300;
inline constexpr int XFRtextTraceInsert = 19301;
inline constexpr int XFRtextTraceUpdate = 19302;
inline constexpr int XFRtextTraceSkipped = 19303;
// The library record's slot of the format 5 separator.
inline constexpr int XFRlibrarySeparatorSlot = 39;
// Commands.
inline constexpr int XFRcmdPrepareImportFile = 84;
inline constexpr int XFRcmdPrepareImportPort = 89;
inline constexpr int XFRcmdReadImportFile = 90;
inline constexpr int XFRcmdReadPort = 91;
inline constexpr int XFRcmdImportList = 94;
inline constexpr int XFRcmdPrepareImportDde = 95;
inline constexpr int XFRcmdEndImport = 96;
inline constexpr int XFRcmdPrepareExportFile = 453;
inline constexpr int XFRcmdPrepareExportPort = 454;
inline constexpr int XFRcmdExportList = 455;
inline constexpr int XFRcmdEndExport = 456;
inline constexpr int XFRcmdImportFiles = 498;
inline constexpr int XFRcmdExportFile = 499;
// The choice of command 498 that inserts (any other updates).
inline constexpr int XFRinsertChoice = 23;
// The flag's time-out state.
inline constexpr int XFRflagTimedOut = 4;

// ---- the debugger's options and method commands (debugoptions.h, debugcommands.h) ----
inline constexpr int DBGcmdBreakpoint = 388;
inline constexpr int DBGcmdTraceOn = 389;
inline constexpr int DBGcmdTraceOff = 390;
inline constexpr int DBGcmdSendToTraceLog = 391;
inline constexpr int DBGcmdWatchVariables = 392;
inline constexpr int DBGcmdBreakCalculation = 393;
inline constexpr int DBGcmdOpenTraceLog = 486;
inline constexpr int DBGcmdClearTraceLog = 1844;
inline constexpr int DBGcmdPrintTraceLog = 1845;
// Lines of the options menu.
inline constexpr int DBGoptTraceAlways = 1901;
inline constexpr int DBGoptOpenEditor = 1902;
inline constexpr int DBGoptIgnoreErrors = 1903;
inline constexpr int DBGoptIgnoreCommands = 1904;
inline constexpr int DBGoptBreakKeyOff = 1905;
inline constexpr int DBGoptEditorDefault1 = 1906;
inline constexpr int DBGoptEditorDefault2 = 1907;
inline constexpr int DBGoptSave = 1908;
inline constexpr int DBGoptOpenTraceLog = 1909;
inline constexpr int DBGoptNothing = 1910;
inline constexpr int DBGoptLoad = 1911;
inline constexpr int DBGoptEventBreak = 1913;
// Settings of the trace log: group 23, the maximum (1001) and the show-diagnostics flag (1002).
inline constexpr int DBGcfgTraceGroup = 23;
inline constexpr int DBGcfgTraceMaximum = 1001;
inline constexpr int DBGcfgShowDiagnostics = 1002;
inline constexpr int DBGdefaultTraceMaximum = 200;
// The trace log printed: title, headings and column layout.
inline constexpr int DBGtextTracePrint = 5183;
// The options' system table.
inline constexpr const char* DBGoptionsTable = "#DEBUG";
inline constexpr int DBGtableFormat = 3;
inline constexpr int DBGotherByteOrder = 0x40;

// ---- name groups and the documentation generator (namegroups.h, docgen.h)
// Text ranges the name group tables read.
inline constexpr int IDEfunctionTextFirst = 30000;
inline constexpr int IDEfunctionTextLast = 30499;
inline constexpr int IDEconstantTextFirst = 31001;
inline constexpr int IDEconstantTextLast = 32767;
inline constexpr int IDEeventTextFirst = 31900;
inline constexpr int IDEeventTextLast = 32049;
inline constexpr int IDEextraConstantFirst = 16009;
inline constexpr int IDEextraConstantLast = 16028;
inline constexpr int IDEexternalDescriptionFirst = 30501;
inline constexpr int IDEexternalDescriptionLast = 30599;
inline constexpr int IDEhashGroupFirst = 21050;
inline constexpr int IDEhashGroupLast = 21079;
inline constexpr int IDEtextExternalGroup = 21030;
inline constexpr int IDEtextWebComponentPrefix = 21046;
// The file class name case check: the message of a clash and the heading of its results.
inline constexpr int IDEtextNameCaseClash = 5040;
inline constexpr int IDEtextNameCaseHeading = 5041;
// The documentation run's folders and messages.
inline constexpr int DOCtextOutputBase = 16700;
inline constexpr int DOCtextCannotMakeOutput = 16701;
inline constexpr int DOCtextNoFreeNumber = 16702;
inline constexpr int DOCtextRootFolder = 16703;
inline constexpr int DOCtextCannotMakeFolder = 16704;
inline constexpr int DOCtextWritingInto = 16705;
inline constexpr int DOCtextCannotMakePage = 16706;
inline constexpr int DOCtextWritingPage = 16707;
inline constexpr int DOCtextColumnName = 16708;
inline constexpr int DOCtextColumnText = 16709;
inline constexpr int DOCtextChildren = 16710;
inline constexpr int DOCtextProperties = 16711;
inline constexpr int DOCtextMethods = 16712;
inline constexpr int DOCtextEvents = 16713;
inline constexpr int DOCtextColumnLinked = 16718;
inline constexpr int DOCtextColumnSublist = 16719;
inline constexpr int DOCtextNoDataFile = 16721;
inline constexpr int DOCtextValues = 16723;
inline constexpr int DOCtextTrailLead = 16724;
inline constexpr int DOCtextTop = 16725;
// The section of a class page that lists the methods the class's developer wrote.
inline constexpr int DOCtextClassMethods = 16720;
inline constexpr int DOCtextFieldPropertiesNote = 16732;
inline constexpr int DOCtextClassMemberWord = 16780;
inline constexpr int DOCtextClassLink = 16782;
inline constexpr int DOCtextObjects = 16753;
inline constexpr int DOCtextObjectsIntro = 16754;
inline constexpr int DOCtextObjectsFolder = 16768;
inline constexpr int DOCtextEveryItem = 16772;
inline constexpr int DOCtextNoDocMarker = 16726;
inline constexpr int DOCtextColumnKind = 16734;
inline constexpr int DOCtextOwnEntries = 16735;
inline constexpr int DOCtextSeeAlso = 16736;
inline constexpr int DOCtextPagesFolder = 16752;
inline constexpr int DOCtextTemplateFailed = 16784;
inline constexpr int DOCtextFunctionsFolder = 16791;
inline constexpr int DOCtextCommandsFolder = 16792;
inline constexpr int DOCtextGroupsFolder = 16793;
inline constexpr int DOCtextFunctionIndex = 16794;
inline constexpr int DOCtextFunctionIndexTitle = 16795;
inline constexpr int DOCtextColumnGroup = 16796;
inline constexpr int DOCtextGroupFunctions = 16797;
inline constexpr int DOCtextFunctionGroups = 16798;
inline constexpr int DOCtextWritingFunction = 16799;
inline constexpr int DOCtextColumnClientMethods = 16800;
inline constexpr int DOCtextCommandIndex = 16801;
inline constexpr int DOCtextCommandIndexTitle = 16802;
inline constexpr int DOCtextWritingCommand = 16803;
inline constexpr int DOCtextBadGroupTitle = 16804;
inline constexpr int DOCtextBadGroupStart = 16805;
inline constexpr int DOCtextGroupCommands = 16806;
inline constexpr int DOCtextColumnCommandGroup = 16807;
inline constexpr int DOCtextCommandGroups = 16808;
inline constexpr int DOCtextColumnSetsFlag = 16809;
inline constexpr int DOCtextColumnReversible = 16810;
inline constexpr int DOCtextPlatformW = 16811;
inline constexpr int DOCtextPlatformM = 16812;
inline constexpr int DOCtextPlatformU = 16813;
inline constexpr int DOCtextColumnPlatforms = 16814;
inline constexpr int DOCtextPlatformAll = 16815;
inline constexpr int DOCtextPlatformC = 16816;
inline constexpr int DOCtextContents = 16817;
inline constexpr int DOCtextDescription = 16818;
inline constexpr int DOCtextSyntax = 16820;
inline constexpr int DOCtextOptionsA = 16825;
inline constexpr int DOCtextOptionsB = 16826;
inline constexpr int DOCtextOptionsC = 16827;
inline constexpr int DOCtextRelated = 16828;
inline constexpr int DOCtextOtherParts = 16829;
inline constexpr int DOCtextOnOff = 16830;
inline constexpr int DOCtextOptionWord = 16831;
inline constexpr int DOCtextBadDirective = 16832;
inline constexpr int DOCtextInsertFolder = 16833;
inline constexpr int DOCtextClientCommands = 16834;
inline constexpr int DOCtextClientFunctions = 16835;
inline constexpr int DOCtextExample = 16837;
inline constexpr int DOCtextPlatformX = 16846;
inline constexpr int DOCtextColumnWebClient = 16847;
inline constexpr int DOCtextPartly = 16848;
inline constexpr int DOCtextExternalNote = 16884;
inline constexpr int DOCtextFontNote = 16886;
inline constexpr int DOCtextHiddenGroupWord = 16887;
inline constexpr int DOCtextConstantGroupHeading = 16715;
inline constexpr int DOCtextHashGroupHeading = 16716;
inline constexpr int DOCtextSharedPrefix = 16790;
// The folder of the constant group pages below the root's folder.
inline constexpr int DOCtextConstantsFolder = 16757;
inline constexpr int DOCtextListColumnGroup = 19850;
inline constexpr int DOCtextListColumnCommand = 19851;
inline constexpr int DOCtextListColumnFunction = 19852;
inline constexpr int DOCtextListColumnSyntax = 19853;
inline constexpr int DOCtextHiddenCommandGroup = 2591;
// The shared pages of the standard members: their folder and titles; events are the constants
// from 900.
inline constexpr int DOCtextSharedFolder = 16789;
inline constexpr int DOCtextStandardProperties = 16873;
inline constexpr int DOCtextSecondStandard = 16874;
inline constexpr int DOCtextStandardGroupMethods = 16875;
inline constexpr int DOCtextStandardEvents = 16876;
inline constexpr int DOCeventConstantBase = 900;
// Notation ids the generator names.
inline constexpr int DOCidRoot = 60;
inline constexpr int DOCidLibraries = 68;
inline constexpr int DOCidClasses = 113;
inline constexpr int DOCidMethods = 153;
inline constexpr int DOCidFields = 151;
// ---- the debugger's core, commands, watches and line marks (debugger.h, debugwatch.h, debugmarks.h) ----
// Halt texts.
inline constexpr int DBGtextBreakKeyHalt = 20060;
inline constexpr int DBGtextStepHalt = 20062;
inline constexpr int DBGtextBreakpointHalt = 20063;
inline constexpr int DBGtextCommandHalt = 20064;
inline constexpr int DBGtextWatchChangeHalt = 20065;
inline constexpr int DBGtextWatchCalcHalt = 20066;
inline constexpr int DBGtextEventHalt = 20067;
inline constexpr int DBGtextErrorHalt = 8228;
// Trace rows of a watched variable: its value, minimum and maximum.
inline constexpr int DBGtextWatchValue = 20057;
inline constexpr int DBGtextWatchMinimum = 20058;
inline constexpr int DBGtextWatchMaximum = 20059;
inline constexpr int DBGtextCalcWindowTitle = 20056;
// Field notifications the debugger broadcasts.
inline constexpr int DBGnoteStatusCleared = 13;
inline constexpr int DBGnoteMarksChanged = 14;
inline constexpr int DBGnoteWatchValue = 16;
inline constexpr int DBGnoteWatchChanged = 17;
inline constexpr int DBGnoteHaltEntered = 18;
// Debugger commands.
inline constexpr int DBGgo = 3001;
inline constexpr int DBGstepInto = 3002;
inline constexpr int DBGstepOver = 3003;
inline constexpr int DBGtrace = 3004;
inline constexpr int DBGshowGoPoint = 3005;
inline constexpr int DBGtoggleDisplay = 3006;
inline constexpr int DBGbreakpointHere = 3101;
inline constexpr int DBGoneTimeHere = 3102;
inline constexpr int DBGgoPointHere = 3103;
inline constexpr int DBGgoFromHere = 3121;
inline constexpr int DBGstepIntoFromHere = 3122;
inline constexpr int DBGstepOverFromHere = 3123;
inline constexpr int DBGtraceFromHere = 3124;
inline constexpr int DBGgoToHere = 3141;
inline constexpr int DBGtraceToHere = 3144;
inline constexpr int DBGstepOut = 3161;
inline constexpr int DBGtraceOut = 3164;
inline constexpr int DBGclearAllBreakpoints = 3301;
inline constexpr int DBGclearWatchFlags = 3302;
inline constexpr int DBGshowBreakpoint = 3306;
inline constexpr int DBGstop = 3341;
inline constexpr int DBGstackDown = 3342;
inline constexpr int DBGstackUp = 3343;
inline constexpr int DBGshowStackCall = 3345;
inline constexpr int DBGcloseTask = 3400;
inline constexpr int DBGuseInstance = 3410;
inline constexpr int DBGcmdLibraryClosing = 3420;
inline constexpr int DBGshortcutWindow = 3422;
// Lines a debugger menu lists at most (breakpoints, stack entries, instances).
inline constexpr int DBGmenuLines = 41;
// Watch commands.
// Command 392 turns its action n into watch command 100 + n.
inline constexpr int DBGwatchActionBase = 100;
inline constexpr int DBGwatchOnChange = 101;
inline constexpr int DBGwatchOffChange = 102;
inline constexpr int DBGwatchOnCalc = 103;
inline constexpr int DBGwatchOffCalc = 104;
inline constexpr int DBGwatchOnRange = 105;
inline constexpr int DBGwatchOffRange = 106;
inline constexpr int DBGwatchOnListed = 107;
inline constexpr int DBGwatchOffListed = 108;
inline constexpr int DBGwatchTraceValue = 109;
inline constexpr int DBGwatchTraceMinimum = 110;
inline constexpr int DBGwatchTraceMaximum = 111;
inline constexpr int DBGwatchTraceAll = 112;
inline constexpr int DBGwatchOpenViewer = 113;
inline constexpr int DBGwatchOpenList = 114;
inline constexpr int DBGwatchForgetValue = 198;
inline constexpr int DBGwatchSetCalc = 199;
inline constexpr int DBGwatchToggleChange = 3461;
inline constexpr int DBGwatchToggleOnce = 3462;
inline constexpr int DBGwatchCalcWindow = 3463;
inline constexpr int DBGwatchToggleCalc = 3464;
inline constexpr int DBGwatchToggleRange = 3465;
inline constexpr int DBGwatchToggleListed = 3466;
inline constexpr int DBGwatchForgetRange = 3468;
inline constexpr int DBGwatchTraceMinimum2 = 3469;
inline constexpr int DBGwatchTraceMaximum2 = 3470;
inline constexpr int DBGwatchMenuSeparator = 3467;
inline constexpr int DBGtextWatchMenuFirst = 20361;  // texts of the lines 3461 to 3466, then 3468 to 3470
inline constexpr int DBGmaxWatches = 3000;
// Line mark flags.
inline constexpr uint16_t DBGmarkStackMask = 0x001F;
inline constexpr uint16_t DBGmarkDisabled = 0x0200;
inline constexpr uint16_t DBGmarkWatchHalt = 0x0400;
inline constexpr uint16_t DBGmarkGoPoint = 0x0800;
inline constexpr uint16_t DBGmarkCurrent = 0x1000;
inline constexpr uint16_t DBGmarkBreakpoint = 0x2000;
inline constexpr uint16_t DBGmarkOneTime = 0x4000;
inline constexpr uint16_t DBGmarkNewestAtGo = 0x8000;
inline constexpr int DBGmaxStackNumbers = 31;
// The shortcut keys' setting (group 5, key 1102) and the bits of a stored key.
inline constexpr int DBGcfgEditorGroup = 5;
inline constexpr int DBGcfgShortcuts = 1102;
inline constexpr uint16_t DBGkeyShift = 0x0100;
inline constexpr uint16_t DBGkeyAlt = 0x0200;
inline constexpr uint16_t DBGkeyCtrl = 0x0400;
inline constexpr uint16_t DBGkeyVirtual = 0x0800;

// ---- the check of client-executed code (clientcheck.h)
// Messages; each but the external one names the offending token for its "$".
inline constexpr int CEVmsgVariable = 25176;
inline constexpr int CEVmsgFunction = 25177;
inline constexpr int CEVmsgExternal = 25178;
inline constexpr int CEVmsgNotation = 25179;
// Built-in function names are these texts plus the function code.
inline constexpr int CEVfunctionTextBase = 30000;
// The only external function numbers a client method may call.
inline constexpr int64_t CEVclientExternalFirst = 200271004;
inline constexpr int64_t CEVclientExternalSecond = 200271002;
// Notation ids below this one are tested wherever they stand.
inline constexpr int CEValwaysTestedIdLimit = 60;

// ---- the notation child filter (notationfilter.h)
// The item kinds under which the task variables group (id 106) is listed.
inline constexpr int32_t NOTFtaskVarsParents[] = {24, 54, 55, 58, 73, 89};

// ---- notation type-ahead candidates (notationcandidates.h)
// Names that hold this text are never offered.
inline constexpr int NHtextExcludedName = 25998;
// The root of every path: offered first after "$".
inline constexpr int NHidRoot = 60;

// ---- the notation browser (notationbrowser.h)
inline constexpr int NBmaxNumbered = 100;
inline constexpr int NBtextDeadPath = 14300;
inline constexpr int NBcmdToggleField2 = 1003;
inline constexpr int NBcmdToggleStatusLine = 1004;
inline constexpr int NBcmdToggleReuse = 1005;
inline constexpr int NBcmdToggleTooltips = 1007;
// ---- the component store catalogue and its builders (compstore.h)
inline constexpr int CSTgroupKinds = 5;
inline constexpr int CSTkindListCount = 14;
inline constexpr int CSTmaxNamedGroups = 10;
// Masks: which design windows show a group or an entry.
inline constexpr int32_t eCSTmaskWindowBackground = 1;
inline constexpr int32_t eCSTmaskWindowFields = 2;
inline constexpr int32_t eCSTmaskSubwindows = 4;
inline constexpr int32_t eCSTmaskClassTemplates = 8;
inline constexpr int32_t eCSTmaskWindowComponents = 16;
inline constexpr int32_t eCSTmaskToolbarControls = 32;
inline constexpr int32_t eCSTmaskReportFields = 64;
inline constexpr int32_t eCSTmaskReportBackground = 128;
inline constexpr int32_t eCSTmaskReportComponents = 256;
inline constexpr int32_t eCSTmaskNoDesign = 512;
// Class flags read from the class table.
inline constexpr int32_t CSTflagFieldTemplates = 0x400;
inline constexpr int32_t CSTflagTemplateTab2 = 0x200;
inline constexpr int32_t CSTflagTemplateTab3 = 0x100;
inline constexpr int32_t CSTflagStandardTemplate = 0x80;
inline constexpr int32_t CSTflagStoreTemplate = 0x10;
inline constexpr int32_t CSTflagStoreSubwindow = 0x08;
// Component flags and component library flags.
inline constexpr int32_t CSTcompWindows = 0x80;
inline constexpr int32_t CSTcompReports = 0x40;
inline constexpr int32_t CSTlibSkipA = 0x4000;
inline constexpr int32_t CSTlibSkipB = 0x10;
inline constexpr int32_t CSTlibActive = 0x2;
inline constexpr int32_t CSTlibBackground = 0x1000;
// Class kinds the store names.
inline constexpr int CSTkindWindow = 2;
inline constexpr int CSTkindReport = 3;
inline constexpr int CSTkindMenu = 5;
inline constexpr int CSTkindToolbar = 8;
inline constexpr int CSTkindSubwindowType = 13;
inline constexpr int CSTkindSubwindowGroup = 24;
inline constexpr int CSTkindRemoteForm = 33;
inline constexpr int CSTclassKindSecondFolder = -2;
// Entry types.
inline constexpr int32_t CSTtypeComponent = 14;
inline constexpr int32_t CSTtypeBackgroundComponent = 75;
inline constexpr int32_t CSTtypePointer = -1;
inline constexpr int32_t CSTtypeTemplateField = 80;
inline constexpr int32_t CSTtemplateFieldProperty = 26;
// Texts.
inline constexpr int CSTtxtComponentLibrary = 15546;
inline constexpr int CSTtxtComponentLibraryName = 15681;
inline constexpr int CSTtxtFieldTypes = 15550;  // + type
inline constexpr int CSTtxtToolbarControls = 15515;  // + type
inline constexpr int CSTtxtReportField0 = 15670;
inline constexpr int CSTtxtReportField6 = 15671;
inline constexpr int CSTtxtStandardClass = 15640;  // 15640..15649
inline constexpr int CSTtxtStandardClassLast = 15649;
inline constexpr int CSTtxtTitleBackground = 15663;
inline constexpr int CSTtxtTitleFields = 15662;
inline constexpr int CSTtxtTitleSubwindows = 15664;
inline constexpr int CSTtxtTitleToolbar = 15665;
inline constexpr int CSTtxtTitleReportFields = 15666;
inline constexpr int CSTtxtTemplatesSuffix = 15543;
inline constexpr int CSTtxtSubwindowsDescription = 15672;
inline constexpr int CSTtxtStdWindow = 22545;
inline constexpr int CSTtxtStdReport = 22544;
inline constexpr int CSTtxtStdMenu = 22558;
inline constexpr int CSTtxtStdToolbar = 22559;
inline constexpr int CSTtxtStdRemoteForm = 22546;
inline constexpr int CSTtxtBackgroundComponents = 15535;
inline constexpr int CSTtxtComponents = 15650;
inline constexpr int CSTtxtRemoteComponents = 15649;
inline constexpr int CSTtxtWindowComponentClass = 15651;
inline constexpr int CSTtxtReportComponentClass = 15652;
inline constexpr int CSTtxtRemoteComponentClass = 15653;
inline constexpr int CSTtxtRemoteExtraA = 15577;
inline constexpr int CSTtxtRemoteExtraB = 15581;
// Store settings.
inline constexpr int CSTcfgSort = 1100;
inline constexpr int CSTcfgAllKinds = 1101;
// The component store window and its display.
inline constexpr int32_t CSTwindowId = 1600;
inline constexpr int CSTerrNoWindow = 1249;
inline constexpr int CSTsettingsGroup = 8;
inline constexpr int CSTcfgViewMode = 2;
inline constexpr int CSTcfgOptions = 3;
inline constexpr int CSTcfgShowNames = 1000;
inline constexpr int CSTcfgMaskShown = 1012;
inline constexpr int32_t CSToptStatusLine = 1, CSToptPane = 2;
inline constexpr int32_t CSTallMasks = 511;
inline constexpr int32_t CSTmaskOfWindowDesign = 23, CSTmaskOfFormDesign = 16, CSTmaskOfReportDesign = 448,
                         CSTmaskOfBrowser = 8, CSTmaskOfToolbarDesign = 32, CSTmaskOfOther = 520;
inline constexpr int32_t CSTdesignWindowKind = 400, CSTformDesignKind = 401, CSTreportDesignKind = 500,
                         CSTbrowserKind = 1500, CSTtoolbarDesignKind = 10150;
inline constexpr int32_t CSTcatalogKind = 60, CSTinspectorKind = 63, CSTskipKindA = 402, CSTskipKindB = 403,
                         CSTskipKindC = 32007;
inline constexpr int CSTtxtPointerName = 15660, CSTtxtPointerDescription = 15661;
inline constexpr int CSTtxtEntries = 15540, CSTtxtOneEntry = 15541;
inline constexpr int CSTtxtDefaultsName = 15544, CSTtxtDefaultsDescription = 15545;
inline constexpr int32_t CSTiconPointer = 1654, CSTiconDefaults = 1650;
inline constexpr int32_t CSTdefaultFlag = 0x10000, CSTdefaultFlagBits = 0x70000;
inline constexpr int CSTcfgDefaultTemplateFirst = 1001;
inline constexpr int CSTtxtMenuSmall = 21050, CSTtxtMenuLarge = 21051, CSTtxtMenuSave = 21052;
inline constexpr int CSTtxtMenuLibraries = 21053, CSTtxtMenuInterface = 21054;
// New-class command values and texts (templates.h).
inline constexpr int32_t CSTcmdKindBase = 24000;  // + class kind
inline constexpr int32_t CSTcmdNamedBase = 24500;  // - named group (0-based)
// The new-class menu the class browser's class menu opens: the lines of the commands above.
inline constexpr int32_t CSTmenuNewClass = 1530;
inline constexpr int CSTtxtNewClassLines = 15211;  // 15211..15224, in new-class order
inline constexpr int CSTtxtNewClassStatus = 15141;
inline constexpr int CSTtxtChooserTitle = 15106;
inline constexpr int CSTtxtNameExists = 15108;
inline constexpr int CSTtxtNameEmpty = 15109;
inline constexpr int CSTtxtKindNotShown = 15137;
inline constexpr int CSTtxtChooserTab1 = 15138;
inline constexpr int CSTtxtChooserTab2 = 15139;
inline constexpr int CSTtxtChooserTab3 = 15140;

// ---- the class browser (browser.h, cbrkinds.h, cbrlist.h)
inline constexpr int32_t CBRwindowId = 1500;       // window template, field kind and command
inline constexpr int32_t CBRkindsDialogId = 1501;
inline constexpr int32_t CBRclassOptionsId = 1502;
inline constexpr int CBRsettingsGroup = 1;
inline constexpr int CBRcfgViewMode = 2;
inline constexpr int CBRcfgPanes = 3;
inline constexpr int CBRcfgLibraryWidths = 1000;
inline constexpr int CBRcfgClassWidths = 1001;
inline constexpr int CBRcfgSingleWindow = 1002;
inline constexpr int CBRcfgDontAskRename = 1003;
inline constexpr int CBRstoreSettingsGroup = 8;
inline constexpr int CBRprefDesignTask = 36;
// Fields of template 1500.
inline constexpr int32_t CBRfieldMenuBar = 1;
inline constexpr int32_t CBRfieldToolbar = 2;
inline constexpr int32_t CBRfieldViews = 3;
inline constexpr int32_t CBRfieldStatusBar = 4;
// Menus.
inline constexpr int CBRmenuLibrary = 21000;
inline constexpr int CBRmenuClass = 21001;
inline constexpr int CBRmenuView = 21002;
inline constexpr int CBRmenuNewClass = 21003;
inline constexpr int CBRmenuPanes = 21004;
inline constexpr int CBRmenuSort = 21005;
inline constexpr int CBRmenuLibraryContext = 21006;
inline constexpr int CBRmenuClassContext = 21007;
// Icons of library rows.
inline constexpr int16_t CBRiconLibrary = 1650;
inline constexpr int16_t CBRiconDeployLibrary = 1666;
// Window messages the browser answers.
inline constexpr uint32_t CBRmsgMenuOpening = 1030;
inline constexpr uint32_t CBRmsgMenuCommand = 1031;
inline constexpr uint32_t CBRmsgContextMenu = 1036;
inline constexpr uint32_t CBRmsgEditStates = 1038;
inline constexpr uint32_t CBRmsgEditCommand = 1039;
inline constexpr uint32_t CBRmsgDragRequest = 1041;
inline constexpr uint32_t CBRmsgItemAtPoint = 1044;
inline constexpr uint32_t CBRmsgStatus = 1045;
// Groups and codes of the edit messages.
inline constexpr uintptr_t CBRgroupPrint = 1, CBRgroupEdit = 2;
inline constexpr intptr_t CBReditPaste = 3, CBReditCopy = 4, CBReditProperties = 4, CBReditPrint = 2;
// Commands.
enum : int {
    CBRcmdUp = 1000,
    CBRcmdLargeIcons = 1001,
    CBRcmdSmallIcons = 1002,
    CBRcmdDetails = 1003,
    CBRcmdProperties = 1005,
    CBRcmdKinds = 1006,
    CBRcmdNewLibrary = 1110,
    CBRcmdOpenLibrary = 1111,
    CBRcmdCloseLibrary = 1112,
    CBRcmdWriteChanged = 1113,
    CBRcmdSaveCopy = 1114,
    CBRcmdOpenClass = 1130,
    CBRcmdRenameClass = 1131,
    CBRcmdDuplicateClass = 1132,
    CBRcmdDeleteClasses = 1133,
    CBRcmdLockClasses = 1134,
    CBRcmdNewSubclass = 1135,
    CBRcmdHierarchy = 1136,
    CBRcmdSendToIde = 1137,
    CBRcmdOperation67 = 1138,
    CBRcmdDeploy = 1139,
    CBRcmdOpenLibraryRow = 1154,
    CBRcmdSaveSettings = 1155,
    CBRcmdRebuild = 1156,
    CBRcmdSetLibraryFlag = 1157,
    CBRcmdSingleWindow = 1158,
    CBRcmdPrint = 1159,
    CBRcmdNewWindow = 1170,
    CBRcmdNewKind34 = 1187,
    CBRcmdRewriteFirst = 1180,
    CBRcmdRewriteLast = 1182,
    CBRcmdToolbar = 1210,
    CBRcmdStatusBar = 1211,
    CBRcmdMenuBar = 1212,
    CBRcmdSortFirst = 1230,
    CBRcmdSortLast = 1235,
    CBRcmdTestOpenClass = 1250,
    CBRcmdOperation62 = 1251,
    CBRcmdTestClass = 1252,
    CBRcmdComponents = 1253,
    CBRcmdClassOptions = 1254,
    CBRcmdRecentFirst = 5960,
    CBRcmdRecentLast = 5969,
};
// Texts.
inline constexpr int CBRtxtKindNameBase = 13040;  // + kind 1..13
inline constexpr int CBRtxtKindNameHigh = 13022;  // + kind 32..34
inline constexpr int CBRtxtDeployMark = 458;
inline constexpr int CBRtxtSetFlagQuestion = 15003;
inline constexpr int CBRtxtSetFlagAgain = 15004;
inline constexpr int CBRtxtFlagSet = 15005;
inline constexpr int CBRtxtSettingsClass = 15008;
inline constexpr int CBRtxtDeleteSettings = 15009;
inline constexpr int CBRtxtLockSettings = 15010;
inline constexpr int CBRtxtNoSubclass = 15012;
inline constexpr int CBRtxtHiddenCount = 15018;
inline constexpr int CBRtxtFilterKeys = 15019;
inline constexpr int CBRtxtKindsTitle = 15020;
inline constexpr int CBRtxtLibraryWidths = 15100;
inline constexpr int CBRtxtClassWidths = 15101;
inline constexpr int CBRtxtLibrariesTitle = 15103;
inline constexpr int CBRtxtCloseLibrary = 15105;
inline constexpr int CBRtxtNewClassName = 15106;
inline constexpr int CBRtxtTooManyNames = 15107;
inline constexpr int CBRtxtNameTaken = 15108;
inline constexpr int CBRtxtNameEmpty = 15109;
inline constexpr int CBRtxtRenameQuestion = 15110;
inline constexpr int CBRtxtCopyName = 15111;
inline constexpr int CBRtxtDeleteOne = 15112;
inline constexpr int CBRtxtDeleteMany = 15113;
inline constexpr int CBRtxtDeleteFailed = 15114;
inline constexpr int CBRtxtRenameSystemTable = 15115;
inline constexpr int CBRtxtDuplicateSystemTable = 15116;
inline constexpr int CBRtxtClosingInstances = 15022;
inline constexpr int CBRtxtRebuildQuestion = 15117;
inline constexpr int CBRtxtRebuilding = 15118;
inline constexpr int CBRtxtRebuildingClasses = 15119;
inline constexpr int CBRtxtRebuilt = 15002;
inline constexpr int CBRtxtRewriteQuestion = 15006;
inline constexpr int CBRtxtRewriting = 15007;
inline constexpr int CBRerrNotExclusive = 1277;
inline constexpr int CBRtxtOneLibrary = 15300;
inline constexpr int CBRtxtLibraries = 15301;
inline constexpr int CBRtxtOneClass = 15302;
inline constexpr int CBRtxtClasses = 15303;
inline constexpr int CBRtxtDeleteLocked = 15306;
inline constexpr int CBRtxtLockOne = 15325;
inline constexpr int CBRtxtLockMany = 15326;
inline constexpr int CBRtxtLockSure = 15327;
inline constexpr int CBRtxtLockFailed = 15328;
inline constexpr int CBRtxtLockedClass = 1572;
inline constexpr int CBRtxtCloseFailed = 1575;
inline constexpr int CBRtxtInstanceStayed = 1576;
inline constexpr int CBRtxtHeldClass = 1595;
inline constexpr int CBRtxtDeleteHeld = 1596;
inline constexpr int CBRtxtRenameWindowKind = 15024;
inline constexpr int CBRtxtTestLineBase = 15369;  // + kind; kind 33 takes 15378, kind 9 none
inline constexpr int CBRtxtTestRemoteForm = 15378;
inline constexpr int CBRtxtTestMenu = 15403;
inline constexpr int CBRtxtTestToolbar = 15404;
inline constexpr int CBRtxtTestWindow = 15405;
inline constexpr int CBRtxtTestTask = 15406;
// Properties the inspector is told of.
inline constexpr int CBRpropName = 1;
inline constexpr int CBRpropDescription = 2;
inline constexpr int CBRpropSuperclass = 161;
inline constexpr int CBRtxtCopyLocked = 15014;
inline constexpr int CBRtxtCopySettings = 15015;
inline constexpr int CBRtxtBadClassList = 15016;
inline constexpr int CBRtxtPastingClass = 15017;
inline constexpr int CBRtxtCopyingClass = 15021;
inline constexpr int CBRtxtReplaceQuestion = 15305;
inline constexpr int CBRtxtReplaceLocked = 15307;
inline constexpr int CBRerrClipboard = 4065;
inline constexpr int CBRtxtFlaggedClasses = 22556;
inline constexpr int CBRtxtCopySettingsAsk = 15011;
inline constexpr int CBRtxtCopyLockedAsk = 15299;
inline constexpr int CBRtxtCopyingFrom = 15304;
inline constexpr int CBRtxtAlreadyOpen = 1577;
inline constexpr int CBRtxtOpenInTask = 1578;
inline constexpr int CBRtxtOpenFailed = 1589;
inline constexpr int CBRtxtRemoveRecent = 1592;
inline constexpr int CBRerrNoMemory = 1109;
inline constexpr int CBRerrNoWindow = 1249;

// ---- the icon editor (iconeditor.h, iconcanvas.h)
inline constexpr int ICEwindowId = 670;
inline constexpr int ICEwindowTemplate = 669;
inline constexpr int ICEpageDialog = 671;
inline constexpr int ICEiconIdDialog = 672;
inline constexpr int ICEpictureDialog = 673;
inline constexpr int ICEresizeDialog = 623;
inline constexpr int ICEerrNoWindow = 1109;
// Fields of the window.
enum : int {
    ICEfIconId = 8,
    ICEfPageViewFrame = 9,
    ICEfCanvas = 10,
    ICEfSize16 = 11,
    ICEfSize32 = 12,
    ICEfSize48 = 13,
    ICEfPageView = 15,
    ICEfPreview = 19,
    ICEfPageList = 20,
    ICEfPictureFrame = 29,
    ICEfCaptionFirst = 80,
    ICEfCaptionLast = 84,
    ICEfColour = 90,
    ICEfMenuBar = 100,
    ICEfStatusBar = 102,
    ICEfToolbar = 103,
    ICEfCursorTest = 201,
};
// The toolbar's numbered texts: its title, then a line per control.
inline constexpr int ICEtoolbarTexts = 14480;
// The menu classes of the menu bar.
enum : int32_t { ICEmenuPage = 21100, ICEmenuIcon = 21101, ICEmenuView = 21102, ICEmenuFile = 21103 };
// Commands.
enum : int {
    ICEcmdNewPage = 1001,
    ICEcmdFixedColoursOn = 1002,
    ICEcmdFixedColoursOff = 1003,
    ICEcmdToggleOldIcons = 1004,
    ICEcmdRenamePage = 1005,
    ICEcmdToggleRow16 = 1006,
    ICEcmdToggleRow32 = 1007,
    ICEcmdToggleRow48 = 1008,
    ICEcmdDeletePage = 1009,
    ICEcmdRevertPage = 1010,
    ICEcmdFillWhite = 1011,
    ICEcmdFillColour = 1012,
    ICEcmdSetIconId = 1013,
    ICEcmdDefaultSize16 = 1014,
    ICEcmdDefaultSize32 = 1015,
    ICEcmdDefaultSize48 = 1016,
    ICEcmdToggleGreen = 1017,
    ICEcmdNewPicturePage = 1018,
    ICEcmdNewCellPage = 1019,
    ICEcmdPastePage = 1020,
    ICEcmdEdit16 = 1021,
    ICEcmdEdit32 = 1022,
    ICEcmdEdit48 = 1023,
    ICEcmdShowIds = 1024,
    ICEcmdMenuBar = 1025,
    ICEcmdToolbar = 1026,
    ICEcmdStatusBar = 1027,
    ICEcmdResizePage = 1028,
    ICEcmdToggleIconFlag = 1029,
    ICEcmdToggle24Bit = 1030,
    ICEcmdConvertOld = 1033,
    ICEcmdNewFile = 1035,
    ICEcmdOpenFile = 1036,
    ICEcmdCloseFile = 1037,
    ICEcmdSavePage = 1038,
    ICEcmdCloseWindow = 1039,
    ICEcmdCopyFile = 1040,
    ICEcmdFindIcon = 1042,
    ICEcmdSaveSettings = 1099,
    ICEcmdToolFirst = 2000,
    ICEcmdToolLast = 2015,
    ICEcmdGrid = 2020,
    ICEcmdRecentFirst = 3000,
    ICEcmdRecentLast = 3009,
    ICEcmdLibraryFirst = 4000,
};
// The edit commands of the edit menu (message 1039, kind 2).
inline constexpr int ICEeditKind = 2;
enum : int { ICEeditUndo = 1, ICEeditCut = 2, ICEeditPaste = 3, ICEeditCopy = 4, ICEeditClear = 5, ICEeditSelectAll = 6 };
// Settings (group 26).
inline constexpr int ICEsettingsGroup = 26;
enum : int {
    ICEsetPanes = 3,
    ICEsetAsk24BitOn = 1003,
    ICEsetAsk24BitOff = 1005,
    ICEsetRecentPaths = 1050,
    ICEsetRecentNames = 1070,
};
// The panes setting's bits (23 when it is absent).
enum : int32_t { ICEpaneToolbar = 1, ICEpaneStatus = 2, ICEpaneMenu = 4, ICEpaneShowIds = 8, ICEpaneGrid = 0x10 };
inline constexpr int32_t ICEpanesDefault = 23;
// Texts.
enum : int {
    ICEtxtOpenTitle = 423,
    ICEtxtNewTitle = 424,
    ICEtxtCopyTitle = 427,
    ICEtxtFileFilter = 476,
    ICEtxtRecentRemove = 1592,
    ICEtxtRevert = 4002,
    ICEtxt24BitOn = 5048,
    ICEtxt24BitOff = 5050,
    ICEtxtCaptions = 14350,      // 14350 to 14352 the rows' captions
    ICEtxtCellCaptions = 14353,  // 14353 to 14356 on a cell page
    ICEtxtStatusIds = 14360,
    ICEtxtNewPageName = 14361,
    ICEtxtSystemColours = 14362,  // 14362 to 14366
    ICEtxtNewPageTitle = 14367,
    ICEtxtRenameTitle = 14368,
    ICEtxtWhite = 14375,
    ICEtxtReplaceIcon = 14376,
    ICEtxtPastedPage = 14377,
    ICEtxtCopyingPage = 14373,
    ICEtxtSaveChanges = 14393,
    ICEtxtResizeSmaller = 14395,
    ICEtxtResizeNow = 14396,
    ICEtxtDeletePage = 14455,
    ICEtxtOpenFailed = 14456,
    ICEtxtCreateFailed = 14457,
    ICEtxtLibraryNotOpen = 14458,
    ICEtxtIconId = 14474,
    ICEtxtTitle = 14475,
    ICEtxtNothingOpen = 14476,
    ICEtxtPositions = 14477,
    ICEtxtToolLetters = 14549,
    ICEtxtCellIdTooLow = 14564,
    ICEtxtStatusPoint = 14565,
    ICEtxtStatusSelection = 14566,
    ICEtxtIdExists = 14567,
    ICEtxtIdNotFound = 14568,
    ICEtxtFindTitle = 14569,
    ICEtxtLibraryTitle = 15320,
    ICEtxtDoNotShow = 15024,
    ICEtxtColourValues = 21230,
};

// ---- the icon picker (iconpicker.h)
inline constexpr int ICPsettingsGroup = 3;
enum : int { ICPsetShowIds = 10, ICPsetSizeKind = 11, ICPsetSource = 14 };
// The names of the program's and the user's picture files.
enum : int { ICPtxtSystemFile = 3299, ICPtxtUserFile = 3298 };
// The picker's commands: the three sizes, show ids, save the settings, the program's, the user's
// and the library's source, refresh, and a source chosen from the source list.
enum : int {
    ICPcmdSize16 = 1201,
    ICPcmdSize32 = 1202,
    ICPcmdSize48 = 1203,
    ICPcmdShowIds = 1204,
    ICPcmdSaveSettings = 1205,
    ICPcmdSystemSource = 1206,
    ICPcmdUserSource = 1207,
    ICPcmdLibrarySource = 1208,
    ICPcmdRefresh = 1299,
    ICPcmdChooseSource = 1300,
};
// The toolbar's entry of a page that is one picture (it only shows which page kind is current).
inline constexpr int ICPcmdPicture = 1210;
// The picker's window: the modal and the plain template, its toolbar and the controls on it (the
// size selector, the show-ids toggle, the page and the source drop lists), the place of its list
// and view, the title of picture mode and its context menu.
inline constexpr uint32_t ICPtemplateModal = 29000, ICPtemplatePlain = 29001;
inline constexpr int ICPtoolbar = 15800;
inline constexpr int32_t ICPtoolbarField = 103, ICPcontentField = 1;
enum : int32_t { ICPctlSize = 1, ICPctlShowIds = 6, ICPctlPages = 8, ICPctlSources = 10 };
inline constexpr int ICPtxtPictureTitle = 17, ICPmenuText = 21010, ICPmenuId = 21010;
// The size selector's entry for a one-picture page.
inline constexpr int ICPsizeShownPicture = 4;
// The width of the source drop list, and the gap between the toolbar and the list.
inline constexpr int16_t ICPsourceListWidth = 150;
inline constexpr int32_t ICPlistGap = 5;
// The message a receiver object gets with a chosen id (code 101 in wParam, the id in lParam).
inline constexpr uint32_t ICPmReceiver = 1025;
inline constexpr uintptr_t ICPreceiverCode = 101;
// The picker's rectangle when the settings keep none: this far from the work area's right edge
// and from its bottom edge.
inline constexpr int32_t ICPdefaultLeftOffset = 465, ICPdefaultRightOffset = 5, ICPdefaultTop = 5,
                         ICPdefaultBottomOffset = 355;

// ---- the design toolbars and their dialogs (idetoolbars.h)
// The four toolbars: ids 19100 + 15i, shown when setting 6/(1000 + i) is not 0.
inline constexpr int IDEtoolbarCount = 4;
inline constexpr int32_t IDEtoolbarFirst = 19100, IDEtoolbarStep = 15;
inline constexpr int32_t IDEtoolbarWindows = 19100, IDEtoolbarDebugging = 19115, IDEtoolbarMode = 19130,
                         IDEtoolbarLibrary = 19145;
inline constexpr int IDEtoolbarShownGroup = 6, IDEtoolbarShownFirst = 1000;
// The mode toolbar's index among the four, and the screen rectangle it is placed in (the screen
// less the four docking areas).
inline constexpr int IDEtoolbarModeIndex = 2;
inline constexpr uint32_t IDEworkAreaRect = 15;
// Controls kept in step: 4 and 5 of 19145 (a user library), 7 of 19115 (the preference), 1 of
// 19130 (the run mode).
inline constexpr int32_t IDEctlLibraryFirst = 4, IDEctlLibrarySecond = 5, IDEctlPreference = 7, IDEctlMode = 1;
// Display options: setting 37/1100, three nibbles (docked, floating, inside windows); in each
// bit 0 the group's switch and bits 1 to 3 the display flags. A switch turned on resets its group
// to 1011.
inline constexpr int IDEoptionsGroup = 37, IDEoptionsKey = 1100;
inline constexpr int32_t IDEoptionsDefault = 3003, IDEoptionsGroupReset = 0xB;
// The dialogs: window ids and templates, the boxes and the list's lines.
inline constexpr int32_t IDEtoolbarsWindowId = 4015, IDEoptionsWindowId = 4016;
inline constexpr uint32_t IDEtoolbarsTemplate = 29010, IDEoptionsTemplate = 29020;
inline constexpr int IDEoptionsBoxes = 12;
inline constexpr int32_t IDEtoolbarsListField = 1, IDEtoolbarsLineFirst = 101;
inline constexpr int IDEtextToolbarNames = 21130;
// Application commands.
inline constexpr int32_t IDEcmdInspectRoot = 4000, IDEcmdToolbars = 4015;
// Windows whose toolbars keep their own look, and where a window keeps its toolbar field.
inline constexpr int32_t IDEwindowKindRemoteA = 1800, IDEwindowKindRemoteB = 1700;
inline constexpr int32_t IDEwindowTypeMethods = 200, IDEwindowTypeInstance = 400, IDEwindowTypeComponent = 700,
                         IDEmethodsToolbarField = 81;

// ---- the library entry grid (libentrygrid.h)
inline constexpr int LIBentryCount = 9, LIBentryLength = 15;
inline constexpr int LIBentryTextHeading1 = 302, LIBentryTextHeading2 = 303, LIBentryTextMaster = 305;

// ---- class editors (classeditors.h)
// The refusal of a class that may not be changed, and the system tables without an editor: a
// table of the library's own records, a table this program has no editor for, a name that is
// no system table, and a class kind without methods of its own ("$" the class name).
inline constexpr int EDITREQtextReadOnly = 1551, EDITREQtextOwnRecords = 15308, EDITREQtextNoTableEditor = 15309,
                     EDITREQtextNoSystemTable = 15310, EDITREQtextNoMethods = 1566;

// The design commands that open a class's design editor and its methods (designcommands.h).
inline constexpr int IDEcmdModifyClass = 385, IDEcmdModifyMethods = 394;

// ---- a library's settings window (libpasswordeditor.h)
inline constexpr int32_t LIBPWDwindowId = 31;
inline constexpr uint32_t LIBPWDtemplate = 31;
// The template's place of the password grid, and where the grid goes without one.
inline constexpr int32_t LIBPWDgridField = 1;
inline constexpr int32_t LIBPWDgridLeft = 8, LIBPWDgridTop = 8, LIBPWDgridRight = 208, LIBPWDgridBottom = 178;
// The title ("$" the library's name) and the refusal for a user below the master level.
inline constexpr int LIBPWDtextTitle = 25110, LIBPWDtextRefused = 301;

// ---- help lookup (helplookup.h)
// Library record slot of the help setting ("name;key"), and the texts of the help folder (before
// a library's help name, under the program folder) and of the viewer method's name (notation id
// 245's name, before its ":").
inline constexpr int HLPsettingSlot = 37;
inline constexpr int HLPtextHelpFolder = 24001, HLPtextViewerMethod = 26245;
// The design environment's object that shows viewer help.
inline constexpr int HLPviewerObject = 6;
// The window message asking a window for a topic, its code, and the answer that ends the walk.
inline constexpr uint32_t HLPmsgRequest = 1045;
inline constexpr uintptr_t HLPcodeTopic = 5;
// The open-help command's kinds.
inline constexpr int32_t HLPkindTopic = 1, HLPkindKeyword = 2, HLPkindContents = 3, HLPkindClose = 4;
