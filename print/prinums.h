// print/prinums: the numbers of the print system: its error numbers, the job's setting codes and
// set flags, and the printer record's tags.
#pragma once

#include <cstdint>

// Error numbers of print operations (0 success).
inline constexpr int PRIerrNone = 0;
inline constexpr int PRIerrBadData = 25;     // a data value is not what it should be
inline constexpr int PRIerrNotEntered = 21;  // the print system is not entered
inline constexpr int PRIerrNoMemory = 22;    // out of memory, or a row that holds no list

// The fatal error when the global job cannot be made.
inline constexpr int PRIfatalNoJob = 1109;

// The handshake of port output (the values of the kHandshake constants).
inline constexpr unsigned PRIhandshakeNone = 0;
inline constexpr unsigned PRIhandshakeXonXoff = 1;
inline constexpr unsigned PRIhandshakeHardware = 2;
inline constexpr int PRIportDefaultRate = 9600;

// Setting codes of the job; each is also the setting's set flag, except the first text.
inline constexpr int PRIsetOrientation = 1;
inline constexpr int PRIsetPaper = 2;
inline constexpr int PRIsetPaperLength = 4;
inline constexpr int PRIsetPaperWidth = 8;
inline constexpr int PRIsetScale1 = 16;
inline constexpr int PRIsetScale2 = 32;
inline constexpr int PRIsetCopies = 64;
inline constexpr int PRIsetDuplex = 128;
inline constexpr int PRIsetText1 = 160;  // shares the flags of the second scale and the duplex
inline constexpr int PRIsetText2 = 256;
inline constexpr std::uint16_t PRIallSet = 0x1ff;

// The paper's custom bit: a custom size, or a paper number with an explicit length or width.
inline constexpr std::uint16_t PRIpaperCustom = 0x4000;

// Tags of the printer record.
inline constexpr std::uint32_t PRItagNone = 0;
inline constexpr std::uint32_t PRItagBound = 0x57493332;      // bound to a printer
inline constexpr std::uint32_t PRItagBestMatch = 0x42455354;  // choose the best matching printer

// Columns of a page setup row.
inline constexpr int PRIcolPrinters = 1;
inline constexpr int PRIcolFlags = 2;
inline constexpr int PRIcolOrientation = 3;
inline constexpr int PRIcolPaper = 4;
inline constexpr int PRIcolLength = 5;
inline constexpr int PRIcolWidth = 6;
inline constexpr int PRIcolScale1 = 7;
inline constexpr int PRIcolScale2 = 8;
inline constexpr int PRIcolCopies = 9;
inline constexpr int PRIcolDuplex = 19;
inline constexpr int PRIcolText1 = 20;
inline constexpr int PRIcolText2 = 21;

// Columns of a printer list row.
inline constexpr int PRIcolPrinterTag = 1;
inline constexpr int PRIcolPrinterStored = 2;

// Destination types that the settings defaults name.
inline constexpr int PRIdestDefault = 3;

// ---- the print document and its objects ----
inline constexpr int PRIerrNotDocument = 1;    // not a valid document
inline constexpr int PRIerrNoCallback = 5;     // a request without a callback object
inline constexpr int PRIerrNotPrintFile = 6;   // the bytes are not a print file
inline constexpr int PRIerrNoValue = 7;        // an object without a value
inline constexpr int PRIerrNoPage = 10;        // no page for the object, or its page was output
inline constexpr int PRIerrNoArea = 11;        // an area a position refers to does not exist
inline constexpr int PRIerrAreaExists = 12;    // an area id that already exists
inline constexpr int PRIerrAreaMissing = 13;   // no such area, or no page list
inline constexpr int PRIerrKeptAttached = 16;  // a destination that attaches and keeps the document
inline constexpr int PRIerrBreak = 23;         // the user asked to break
inline constexpr int PRIerrSpoolShort = 24;    // a page's spool bytes are missing or short
inline constexpr std::int32_t PRIerrNativeTag = 0x40000000;  // a native error of a lower layer
inline constexpr std::int32_t PRIerrNegativeTag = 0x01000000;

// Messages from a document to its callback object.
inline constexpr int PRImsgPageStart = 1;
inline constexpr int PRImsgPageHeader = 17;
inline constexpr int PRImsgPageFooter = 18;
inline constexpr int PRImsgDrawObject = 33;
inline constexpr int PRImsgDelete = 65;

// Options of a document request.
inline constexpr std::uint16_t PRIoptHorizontal = 0x01;     // pages may grow sideways into parts
inline constexpr std::uint16_t PRIoptHeaderEachPart = 0x02;
inline constexpr std::uint16_t PRIoptFooterEachPart = 0x04;
inline constexpr std::uint16_t PRIoptOutputPages = 0x08;    // pages go out as they are complete

inline constexpr std::int32_t PRIdocVersion = 0x20000;
inline constexpr int PRImaxParts = 8;

// ---- the character destinations' direct path and the file commands ----
inline constexpr int PRIerrState = 16;          // attached, not attached, prepared, not prepared
inline constexpr int PRIerrNotPrepared = 18;    // not prepared; also: the page has already ended
inline constexpr int PRIerrBadPortName = 1201;  // an unrecognised port name
inline constexpr int PRIerrNotSent = 1243;      // a file could not be sent to the port
inline constexpr int PRIerrFileNotReady = 8159; // the text file destination is not prepared
inline constexpr int PRIerrPortNotReady = 8162; // the port destination is not prepared
inline constexpr int PRIerrBadExportFormat = 8166;
inline constexpr int PRIerrMainOnly = 25171;    // a dialog command off the main context
inline constexpr int PRItextPortNames = 10304;  // port names, up to the first empty text
inline constexpr int PRItextFormatNames = 10001;  // export format names, up to the first empty text
// File destination commands.
inline constexpr int PRIcmdSetPort = 3;
inline constexpr int PRIcmdPromptPort = 4;
inline constexpr int PRIcmdTextFileCurrent = 5;
inline constexpr int PRIcmdCloseExportFile = 6;
inline constexpr int PRIcmdClosePort = 7;
inline constexpr int PRIcmdSendFileToPort = 8;
inline constexpr int PRIcmdPortCurrent = 19;
inline constexpr int PRIcmdSetExportFile = 192;
inline constexpr int PRIcmdPromptExportFile = 193;
inline constexpr int PRIcmdSetImportFile = 197;
inline constexpr int PRIcmdPromptImportFile = 198;
inline constexpr int PRIcmdCloseImportFile = 199;
inline constexpr int PRIcmdSendToExportFile = 206;
inline constexpr int PRIcmdSendToPort = 207;
inline constexpr int PRIcmdExportFormat = 208;
// Application commands the prompting commands queue (their dialogs).
inline constexpr int PRIappPromptExportFile = 91;
inline constexpr int PRIappPromptImportFile = 92;
inline constexpr int PRIappPromptPort = 93;
// The save dialog of the file destinations when their output is prepared.
inline constexpr int PRItextExportFileTitle = 404;
inline constexpr int PRItextPrintFileTitle = 417;
inline constexpr int PRItextExportFileFilter = 464;
inline constexpr int PRItextPrintFileFilter = 477;
// The file a printer prints to: the save dialog's title and filter.
inline constexpr int PRItextChooseOutputTitle = 428;
inline constexpr int PRItextChooseOutputFilter = 477;

// ---- destinations and the print API ----
inline constexpr int PRIerrNoDestination = 2;  // no such destination, or it does not do that
inline constexpr int PRIerrCancelledCode = 3;  // a cancelled output as a method's error code
inline constexpr int PRIerrMissingArgument = 7;
inline constexpr int PRIerrSetupOutside = 15;  // a page setup outside the page-start message
inline constexpr int PRIerrTableFull = 17;
inline constexpr std::int32_t PRIerrComponentTag = std::int32_t(0x80000000u);
inline constexpr std::int32_t PRIerrSeriousDestination = 0x10000000;
inline constexpr std::int32_t PRIerrDestination = 0x20000000;

// Texts: destination n's name is text PRIdestNameText + n; error headings and details.
inline constexpr int PRIdestNameText = 1620;
inline constexpr int PRItextPrintError = 1650;  // also the base of the details of errors 1 to 20
inline constexpr int PRItextSeriousError = 1670;
inline constexpr int PRItextComponentError = 1680;
inline constexpr int PRItextNativeError = 1681;
inline constexpr int PRItextMissingArgument = 1649;  // the detail of error 7 (1657 is another's)
inline constexpr int PRIerrorCodeBias = 100000;

// ---- reports: the report printer, its sections, fields and runs ----
inline constexpr int REPtextNull = 25015;       // the NULL text
inline constexpr int REPerrNameInUse = 1579;    // a report instance of that name runs in the task
inline constexpr int REPtextWorking = 9102;     // the working message, before the destination's name
inline constexpr int REPtextCountDescription = 1949;  // what the record count's count method answers
// Section types of section markers.
enum : int {
    REPsecReportHeading = 1,
    REPsecPageHeader = 2,
    REPsecRecordHeading = 3,
    REPsecFirstSubHeading = 4,   // subtotal heading of level 1
    REPsecLastSubHeading = 12,   // level 9
    REPsecRecord = 13,
    REPsecFirstSubtotal = 14,    // subtotal of level 9
    REPsecLastSubtotal = 22,     // level 1
    REPsecPageFooter = 23,
    REPsecTotals = 24,
    REPsecEnd = 25,
    REPsecPosition = 26,
    REPsectionTypes = 27,
};
// Report method ids.
enum : int {
    REPmethPrintRecord = 770,
    REPmethEndPrint = 771,
    REPmethPrintTotals = 772,
    REPmethPrintSection = 773,
    REPmethAccumulate = 774,
    REPmethCheckBreak = 775,
    REPmethStartPage = 776,
    REPmethEndPage = 777,
    REPmethOutputPages = 778,
    REPmethFieldPrint = 789,
};
// Aggregate kinds of a totalled field.
enum : int { REPaggTotal = 1, REPaggAverage = 2, REPaggCount = 3, REPaggMinimum = 4, REPaggMaximum = 5 };
inline constexpr int REPmaxSortFields = 9;
inline constexpr std::int32_t REPminColumnWidth = 5000;  // micrometres
inline constexpr std::int32_t REPcolumnSpan = 762000;    // 30 inches
inline constexpr std::int32_t REPdefaultLineHeight = 4233;  // 1/6 inch
inline constexpr std::int32_t REPminBody = 20000;
inline constexpr int REPdestDde = 9;
inline constexpr int REPexportDde = 2;
// The text printer's page label ("$" the page) and sub-title texts ("$" the sub-title).
inline constexpr int PRItextPageLabel = 713;
inline constexpr int PRItextSubtitle = 5160;
inline constexpr int PRItextSubtitleAgain = 5161;
// Report commands.
enum : int {
    REPcmdClassPageSetup = 156,
    REPcmdSetReportName = 187,
    REPcmdPrepareForPrint = 200,
    REPcmdPrintRecord = 201,
    REPcmdEndPrint = 202,
    REPcmdLeftMargin = 209,
    REPcmdTopMargin = 210,
    REPcmdBottomMargin = 211,
    REPcmdRecordCopies = 212,
    REPcmdRowSpacing = 213,
    REPcmdColumns = 214,
    REPcmdColumnWidth = 215,
    REPcmdLinesPerPage = 217,
    REPcmdCharsPerLine = 218,
    REPcmdRightMargin = 1830,
};
inline constexpr int REPerrNoReport = 8154;      // no current report class
inline constexpr int REPerrNoSuchReport = 8114;  // the report class does not exist
inline constexpr int REPerrBadNumber = 8165;     // a whole number that does not read or is out of range
// Whole report runs.
inline constexpr int REPcmdPrintReport = 203;
inline constexpr int REPerrNotConstructed = 1;  // the report instance's construct refused the run
inline constexpr int REPerrNotAFile = 8157;     // the report's main file is not a file class
inline constexpr int REPerrNotAList = 8184;     // the report's list is not a list
inline constexpr int REPmaxColumns = 6;
inline constexpr int REPmaxCopies = 1000;
inline constexpr int REPmaxPageChars = 1000;  // lines per page and characters per line
inline constexpr std::int32_t REPmaxPageNumber = 32767;  // a page number is 16 bits wide where it is stored

// ---- the report instance in the notation: its methods and properties ----
enum : int {
    REPopGet = 0, REPopDataType = 4, REPopLength = 6, REPopAssign = 9, REPopCanAssign = 10, REPopCallable = 11,
    REPopByName = 40, REPopByNumber = 41, REPopFirst = 42, REPopAdd = 44, REPopAddBefore = 45, REPopAddAfter = 46,
    REPopNext = 47, REPopRemove = 49, REPopCount = 53,
};
enum : int {
    REPidOrientation = 165,
    REPidPaperSize = 166,
    REPidPaperLength = 167,
    REPidPaperWidth = 170,
    REPidScale = 178,
    REPidCopies = 179,
    REPidDuplex = 1119,
    REPidTopMargin = 520,
    REPidLeftMargin = 521,
    REPidBottomMargin = 522,
    REPidRowSpacing = 523,
    REPidRepeatCount = 524,
    REPidColumnMode = 525,
    REPidColumns = 526,
    REPidColumnWidth = 527,
    REPidExportMode = 528,
    REPidExportFormat = 529,
    REPidHorizontalPages = 534,
    REPidRightMargin = 568,
    REPidOutputAtOnce = 779,
    REPidFixed = 780,
    REPidDestination = 127,
    REPidPage = 781,
    REPidSectionArea = 784,
    REPidSectionStart = 785,
    REPidSectionEnd = 786,
    REPidSkipSection = 787,
    REPidRecordCount = 788,
    REPidBodyWidth = 790,
    REPidBodyHeight = 791,
    REPidPageNumber = 797,
    REPidBreakField = 798,
    REPidOption2 = 1051,
    REPidPageSetupRow = 134,
    REPidPrintModeText = 1120,
    REPidPrintText = 1152,
    REPidClassPageSetup = 1069,
};
inline constexpr int REPsectionConstFirst = 200;  // the catalogue's section constants (values 1 to 26)
// The report class's flag (column 19) that says it prints with the page setup stored with it.
inline constexpr std::uint32_t REPclassOwnSetupFlag = 0x800;
inline constexpr std::int32_t REPmaxMeasure = 762000;  // the largest margin or width, in micrometres
inline constexpr int REPmaxReportColumns = 99;
inline constexpr int REPexportFormats = 17;  // the export format constants 273 to 289

// Report export runs.
inline constexpr int PRIerrUnknownExportFormat = 10108;  // no export writer for the format number
inline constexpr int PRIerrExportNoMemory = 1109;

// A window printed as a picture: 1 after a failure was reported, 1109 without memory for the snapshot.
inline constexpr int PRIwindowNotPrinted = 1;
inline constexpr int PRIwindowNoMemory = 1109;

// ---- the report design window ----
// Field kinds of the window, its body, its surface and the design objects.
inline constexpr int REPkindDesignWindow = 500;
inline constexpr int REPkindDesignBody = 1078;
inline constexpr int REPkindDesignSurface = 1077;
enum : int { REPobjMarker = 1072, REPobjField = 1073, REPobjPicture = 1074, REPobjText = 1076 };
// Configuration group 18: the rectangle (ids 0 and 1), the side-panel width and the view flags.
inline constexpr int REPconfigGroup = 18;
inline constexpr int REPconfigSideWidth = 1000;
inline constexpr int REPconfigViewFlags = 1001;
inline constexpr std::int32_t REPdefaultSideWidth = 152;
inline constexpr std::int32_t REPdefaultViewFlags = 86;
// The main record's column of the collapsed sections, and the class flags the window reads.
inline constexpr int WRmainCollapsed = 52;
inline constexpr std::uint32_t REPclassPrintableMargins = 0x100;
inline constexpr std::uint32_t REPclassStackingFlag = 0x400;
// Column-12 flags of a marker: the record section's and the page header's or footer's option.
inline constexpr std::uint32_t REPmarkerRecordFlag = 0x8000000u;
inline constexpr std::uint32_t REPmarkerFirstPageFlag = 0x10000000u;
// Geometry: marker lines in pixels, empty lines and default fonts in points, the page and the
// canvas in thousandths of an inch.
inline constexpr std::int32_t REPmarkerHeight = 16;
inline constexpr std::int32_t REPemptyLinePoints = 12;
inline constexpr std::int32_t REPdefaultFontPoints = 10;
inline constexpr std::int32_t REPdefaultGridStep = 8;
inline constexpr std::int32_t REPpageWidthA4 = 8270;
inline constexpr std::int32_t REPpageHeightA4 = 11690;
inline constexpr std::int32_t REPprintableInset = 200;
inline constexpr std::int32_t REPcanvasWidth = 30000;
inline constexpr std::int32_t REPcanvasHeight = 40000;
inline constexpr std::int32_t REPsurfaceInset = 5;
inline constexpr std::int32_t REPcollapsedGrowth = 128;
inline constexpr int REPlastFieldProperty = 63;
inline constexpr std::int32_t REPwindowLeft = 40, REPwindowTop = 40, REPwindowWidth = 720, REPwindowHeight = 520;
// Colours the window uses (system colour numbers).
inline constexpr std::uint32_t REPcolourFace = 0x80000033u;
inline constexpr std::uint32_t REPcolourWindow = 0x80000005u;
inline constexpr std::uint32_t REPcolourLabel = 0x80000012u;
// The body's broadcast query: does it edit this class (first: a CLASSREF*)?
inline constexpr int REPqueryEditsClass = 48;
// Errors: a class that may not be changed, and no memory for the window's parts.
inline constexpr int REPerrClassReadOnly = 1551;
inline constexpr int REPerrDesignNoMemory = 1109;
// Texts: the window title ("$" the class), the read-only prefix, the section names (a "$" for the
// level of subtotal headings and subtotals) and the captions of subtotal markers.
inline constexpr int REPtextDesignTitle = 5000;
inline constexpr int REPtextReadOnlyTitle = 24965;
inline constexpr int REPtextPageHeader = 5300;
inline constexpr int REPtextRecordHeading = 5301;
inline constexpr int REPtextRecord = 5302;
inline constexpr int REPtextTotals = 5303;
inline constexpr int REPtextEnd = 5304;
inline constexpr int REPtextPosition = 5305;
inline constexpr int REPtextSubtotal = 5306;
inline constexpr int REPtextReportHeading = 5317;
inline constexpr int REPtextPageFooter = 5318;
inline constexpr int REPtextSubHeading = 5319;
inline constexpr int REPtextSubHeadingCaption = 5325;
inline constexpr int REPtextSubtotalCaption = 5326;
// Marker objects: the collapse box and the label box (x in pixels), the collapse cursor, colours
// and the dotted pen pattern.
inline constexpr std::int32_t REPcollapseBoxRight = 19;
inline constexpr std::int32_t REPcollapseBoxLimit = 19;
inline constexpr std::int32_t REPlabelLeft = 20;
inline constexpr std::int32_t REPlabelRight = 160;
inline constexpr std::uint32_t REPcursorCollapse = 27;
inline constexpr std::uint32_t REPcolourInherited = 0xE7E7E7u;
inline constexpr std::uint32_t REPcolourPaper = 0xFFFFFFu;
inline constexpr std::int32_t REPmodePrintable = 2;  // a position relative to the printable area
inline constexpr std::uint32_t REPcolourCurrent = 0x80000015u;
inline constexpr std::uint32_t REPcolourCurrentText = 0x80000036u;
inline constexpr std::uint32_t REPcolourPositionText = 0x80000022u;
inline constexpr std::uint32_t REPcolourSummary = 0x80000015u;
inline constexpr std::uint16_t REPdottedPattern = 18;
// Texts of a marker's summary ("$" a measure, a unit or the print-if text).
inline constexpr int REPtextNewPage = 5308;
inline constexpr int REPtextNewPageIfShort = 5309;
inline constexpr int REPtextPositionBelow = 5310;
inline constexpr int REPtextPositionModeFirst = 5311;  // to 5314, modes 1 to 4
inline constexpr int REPtextUnitInch = 5315;
inline constexpr int REPtextUnitCm = 5316;
inline constexpr int REPtextPositionCm = 5322;
inline constexpr int REPtextPositionInch = 5323;
inline constexpr int REPtextPositionAt = 5324;
inline constexpr int REPtextFirstPageOff = 5327;
inline constexpr int REPtextFirstPageOn = 5328;
inline constexpr int REPtextRecordOption = 5329;
inline constexpr int REPtextKeepTogether = 5330;
inline constexpr int REPtextPrintIf = 5331;
inline constexpr int REPtextExtent = 5332;
inline constexpr int REPtextNeverPrinted = 5333;
// Design objects: the field order property, the minimum-size message and its answers.
inline constexpr int REPidFieldOrder = 1091;
inline constexpr uint32_t REPmMinimumSize = 36;
inline constexpr std::int32_t REPminimumShape = 4;
inline constexpr std::int32_t REPnoMinimum = -32000;
// Editing: default sizes of new fields (pixels), the default colour, the pointer position text.
inline constexpr std::int32_t REPdefaultFieldWidth = 150;
inline constexpr std::int32_t REPdefaultShapeWidth = 100;
inline constexpr std::int32_t REPdefaultShapeHeight = 50;
inline constexpr std::uint32_t REPcolourDefault = 0x80000031u;
inline constexpr int REPtextPointerPosition = 21237;
// Clipboard types of report fields (a packed report class) and of any class; the may-delete
// event an embedded window sends its owning field.
inline constexpr int REPclipFields = 3;
inline constexpr int REPclipClass = 2;
inline constexpr int REPeventMayDelete = 87;
// Design-menu and toolbar commands of the window, and its design sub-commands.
inline constexpr uint32_t REPmDesignMenu = 1031;
enum : int {
    REPcmdRulers = 21,
    REPcmdPageView = 22,
    REPcmdMarkers = 23,
    REPcmdSidePanel = 24,
    REPcmdPageSetup = 28,
    REPcmdSaveSettings = 29,
    REPcmdFieldNames = 31,
    REPcmdOutlineNone = 44,
    REPcmdOutlineCurrent = 45,
    REPcmdOutlineAll = 46,
    REPcmdDeleteLines = 48,
    REPcmdInsertLine = 49,
    REPcmdStackBack = 601,
    REPcmdStackForward = 602,
    REPcmdStackBackOne = 603,
    REPcmdStackForwardOne = 604,
};
enum : int {
    REPdesignDelete = 18,
    REPdesignRefresh = 21,
    REPdesignPointer = 35,
    REPdesignDeleteField = 61,
    REPdesignFullRefresh = 65,
};
inline constexpr intptr_t REPrefreshStructureArg = 6;
// Kinds a restacked field passes, and the section property ids.
inline constexpr int REPkindFirstShape = 65, REPkindLastShape = 73;
inline constexpr int REPpropFirstSection = 213, REPpropFirstEnd = 229, REPpropSecondSections = 237,
                     REPpropLastSection = 244;
// Class-change notifications the window answers.
enum : int {
    REPnoteSaving = 9,
    REPnoteReload = 11,
    REPnoteReplaced = 27,
    REPnotePageChanged = 36,
    REPnoteBackground = 37,
    REPnoteStacking = 43,
    REPnoteProperty = 45,
};
// The surface's colours: marked lines and the page and page-break lines.
inline constexpr std::uint32_t REPcolourMarkedLines = 0x80000018u;
inline constexpr std::uint32_t REPcolourPageLines = 0x80000034u;
inline constexpr std::int32_t REPpageSlack = 9;  // pixels of page the margins must leave

// ---- the sort fields dialog ----
// The dialog's window kind, its grid (header row and row-number column around the nine rows of
// the working list) and its confirming button.
inline constexpr int REPkindSortDialog = 620;
inline constexpr std::int32_t REPsortGridNumber = 1;
inline constexpr std::int32_t REPsortGridHeight = 180;
inline constexpr std::int32_t REPsortOkNumber = 254;
// The working list's columns.
enum : int {
    REPsortColName = 1,
    REPsortColDescending = 2,
    REPsortColIgnoreCase = 3,
    REPsortColSubtotals = 4,
    REPsortColNewPage = 5,
    REPsortColumns = 5,
};
// The criterion panes: subtotals from field 21, new page from field 31; within a pane the label,
// the grouping drop list, the interval, the start, the character count and the start's label.
inline constexpr std::int32_t REPpaneSubtotals = 20;
inline constexpr std::int32_t REPpaneNewPage = 30;
enum : std::int32_t {
    REPpaneLabel = 1,
    REPpaneGroupings = 2,
    REPpaneInterval = 3,
    REPpaneStart = 4,
    REPpaneCount = 5,
    REPpaneStartLabel = 6,
};
// The longest character prefix a break may compare.
inline constexpr int REPmostBreakChars = 70;
// Class properties 1056 to 1064: sort field n inherited from the superclass (1055 + n).
inline constexpr int REPpropSortInheritedBase = 1055;
// Events that save the dialog: the confirming button's, closing, and closing by the system menu.
inline constexpr int REPsortEvConfirm = 7;
inline constexpr int REPsortEvClose = 23;
inline constexpr int REPsortEvSystemClose = 42;
// The grid's context menu: make a row the class's own, inherit it, and the menu's third line.
inline constexpr int REPsortMenu = 15480;
inline constexpr int REPsortCmdOwn = 1205;
inline constexpr int REPsortCmdInherit = 1206;
inline constexpr int REPsortCmdThird = 1207;
// The texts of the context menu's lines: the class's own (1205), inherited (1206).
inline constexpr int REPtextSortMenuFirst = 25241;
// Texts: yes and no, the column headers, the criterion labels and groupings, and the checks.
// The children of a report instance's item for what the printer prints now.
inline constexpr std::int16_t REPidCurrentFieldItem = 782, REPidCurrentMarkerItem = 783;
inline constexpr int REPtextYes = 782;
inline constexpr int REPtextNo = 783;
inline constexpr int REPtextSortFieldHeader = 1568;
inline constexpr int REPtextSortDescendingHeader = 25231;
inline constexpr int REPtextSortIgnoreCaseHeader = 25232;
inline constexpr int REPtextSortSubtotalsHeader = 25233;
inline constexpr int REPtextSortNewPageHeader = 25234;
inline constexpr int REPtextCharsLabel = 25217;
inline constexpr int REPtextIntervalLabel = 25219;
inline constexpr int REPtextGroupingLabel = 25220;
inline constexpr int REPtextDateTimeLabel = 25221;
inline constexpr int REPtextTimeGroupings = 25222;
inline constexpr int REPtextDateGroupings = 25223;
inline constexpr int REPtextStartLabel = 25225;
inline constexpr int REPtextNotAnInteger = 25235;
inline constexpr int REPtextNotANumber = 25243;
inline constexpr int REPtextCharsRange = 2896;
inline constexpr int REPtextNotADataName = 25237;
inline constexpr int REPtextSortDialogTitle = 25238;
inline constexpr int REPtextSortOk = 25239;
