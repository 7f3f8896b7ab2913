// The numbers that name things in the window class layer: slots and columns of the stored form,
// field kinds, error numbers, texts and property ids.
#pragma once

#include <cstdint>

// ---- slots of a window or report class record
enum : int {
    WRslotFirstList = 4,
    WRslotSecondList = 8,
};

// ---- columns of a field list row
enum : int {
    WRrowIdent = 1,
    WRrowName = 2,
    WRrowRecord = 5,
};

// ---- field numbers
inline constexpr int WRsecondBase = 16384;
inline constexpr int32_t WRmaxWindowRows = 16383;
inline constexpr int32_t WRmaxReportRows = 3000;
inline constexpr int32_t WRfirstIdent = 1000;

// ---- columns of the main record (slot 3)
enum : int {
    WRmainInit = 1,
    WRmainLastIdent = 2,
    WRmainTitle = 3,
    WRmainSize = 4,
    WRmainStyle = 5,
    WRmainReportSettings = 6,
    WRmainReportList = 7,
    WRmainLeft = 8,
    WRmainRight = 9,
    WRmainTop = 10,
    WRmainBottom = 11,
    WRmainColour = 12,
    WRmainNibble = 13,
    WRmainPrintSettings = 14,
    WRmainNotFlag17 = 17,
    WRmainColour2 = 18,
    WRmainFlags = 19,
    WRmainFirstField = 20,
    WRmainInverted21 = 21,
    WRmainMenus = 24,
    WRmainToolbars = 30,
    WRmainStatusFont = 25,
    WRmainStatusValue = 26,
    WRmainStatusPanes = 27,
    WRmainStyleRef = 29,
    WRmainGroupCounter = 31,  // the last design group id handed out
    WRmainAlign = 32,
    WRmainContextMenu = 34,  // the menu class shown as the window's context menu
    WRmainEdges = 38,
    WRmainStatusSetting = 39,
    WRmainIconPages = 40,
    WRmainMenuBarLine = 35,
    WRmainStatusBarLine = 37,
    WRmainBorder = 54,
    WRmainBackground = 56,
    WRmainStatusPlace = 57,
    WRmainObjectFlag = 16,
};

// Window flags (column 19 of the main record).
enum : uint32_t {
    WRflagSecondColour = 1u << 0,
    WRflagMenuBar = 1u << 1,
    WRflagStatusBar = 1u << 2,
    WRflagMenusValid = 1u << 7,
    WRflagReportNew = 1u << 16,
};

// The window flag of the type word (class column 5) by which a class asks for data entry.
inline constexpr uint16_t WRstyleEntryRequest = 1u << 13;

inline constexpr int32_t WRdefaultColour = int32_t(0x80000031u);
inline constexpr int32_t WRlibraryColour = int32_t(0x80000033u);
// What a window colour stored as -1 reads as.
inline constexpr uint32_t WRunsetFirstColour = 0x8000002eu, WRunsetSecondColour = 0x8000002fu;

// ---- columns of the background picture record (column 56 of the main record)
enum : int {
    WRbackMode = 1,
    WRbackPicture = 6,
};
// Mode bits that place the picture by itself: its offsets and resolutions are not used then.
inline constexpr int WRbackScaledBit = 6;
inline constexpr int WRbackTiledBit = 7;

// ---- columns of a field record
enum : int {
    WRfldKind = 2,  // 16-bit
    WRfldFrame = 3,
    WRfldLeft = 4,
    WRfldTop = 5,
    WRfldWidth = 6,
    WRfldHeight = 7,
    WRfldOffset = 8,
    WRfldDataRef = 9,
    WRfldButtonValue = 10,  // kinds 3 and 4
    WRfldText = 11,
    WRfldFlags = 12,
    WRfldFlags2 = 13,
    WRfldBackColour = 14,
    WRfldTextColour = 15,
    WRfldAppearance16 = 16,  // the font: a packed font word (font-table index, point size, style)
    WRfldFontStyle = 17,
    WRfldJustify = 18,
    WRfldBorderNumber = 19,  // the border's pen as a border number (1 to 16)
    WRfldPattern = 20,
    WRfldFloating = 21,  // the float code of the edges that follow the container, or a component kind
    WRfldSection = 22,
    WRfldSectionValue1 = 23,
    WRfldSectionValue2 = 24,
    WRfldSectionNumber1 = 25,
    WRfldSectionNumber2 = 26,
    WRfldSpecialValue = 27,  // kind 81
    WRfldClassName = 28,
    WRfldContainer = 29,
    WRfldBorderColour = 31,
    WRfldSpecColour = 32,  // the text colour of the text specification
    WRfldGroup = 33,  // the design group the field is moved and selected with (0: none)
    WRfldReportFormat = 39,  // report entry fields: a number format 1 to 5
    WRfldExternalValue = 41,  // kind 10
    WRfldBorderKind = 42,  // a group box keeps its own border constant here
    WRfldBorderExtra = 43,  // set with column 42
    WRfldAppearance34 = 34,
    WRfldLines = 35,
    WRfldComponentLibrary = 45,
    WRfldComponentName = 46,
    WRfldStyleNumber = 47,
    WRfldDesignNumber = 48,
    WRfldExtraText = 50,  // a second text in stored form (window field kinds)
    WRfldContextMenu = 52,  // the menu class shown as the field's context menu
    WRfldPictureFormat = 58,
    WRfldSectionMeasure = 62,
    WRfldResolution = 63,
};

// Bits of a field record's flag column 12 (the field's own settings).
inline constexpr int WRflagBitHidden = 0, WRflagBitDisabled = 1;
// Bit 30 of column 13: the record is written in the form fields write themselves in.
inline constexpr int WRflagBitFormatVersion = 30;
// Column 13 of a field record: the first of its four event switches (key, mouse, right mouse,
// enable and show).
inline constexpr int WRflagBitEventSwitches = 16;

// A push button's flags (field column 12): active while its window enters data (bit 9) and while
// it does not (bit 10).
inline constexpr uint32_t WRpushActiveBits = 0x600u;

// ---- field kinds of the stored form (kinds 64 to 79 are kept in the second list of a window)
enum : int {
    WRkindEntry = 0,
    WRkindCheckBox = 1,
    WRkindRadio = 2,
    WRkindPushButton = 3,
    WRkindButtonArea = 4,
    WRkindListBox = 5,
    WRkindPicture = 6,
    WRkindPopupMenu = 7,
    WRkindDropList = 8,
    WRkindPopupList = 9,
    WRkindExternalField = 10,
    WRkindCombo = 11,
    WRkindTable = 12,
    WRkindSubwindow = 13,
    WRkindComponent = 14,
    WRkindMasked = 15,
    WRkindMultiLine = 16,
    WRkindScrollBox = 17,
    WRkindTabStrip = 18,
    WRkindBackgroundField = 19,
    WRkindTreeList = 20,
    WRkindStringGrid = 21,
    WRkindCheckList = 22,
    WRkindTabPane = 23,
    WRkindGroupBox = 24,
    WRkindIconArray = 25,
    WRkindDataGrid = 26,
    WRkindPagePane = 27,
    WRkindReportDesign = 28,
    WRkindReportScreen = 29,
    WRkindHeadedList = 30,
    WRkindColourPicker = 32,
    WRkindRichText = 33,
    WRkindRuler = 34,
    WRkindStaticText = 35,
    WRkindIconField = 36,
    WRkindColourPalette = 37,
    WRkindPatternPalette = 38,
    WRkindLinePalette = 39,
    WRkindFirstSecond = 64,
    WRkindTwoPoint = 70,
    WRkindBackground74 = 74,
    WRkindSecondComponent = 75,
    WRkindLastSecond = 79,
    WRkindDivider = 80,
    WRkindSpecial = 81,
};

// ---- section kinds of a divider (column 22) that hold no text
inline constexpr int WRsectionNone = 0;
inline constexpr int WRsectionPlain = 25;
// The page header and page footer sections.
inline constexpr int WRsectionPageHeader = 2;
inline constexpr int WRsectionPageFooter = 23;
// The longest picture conversion format a field keeps.
inline constexpr int WRmaxPictureFormat = 15;
// The tokenizing mode of a remote form class's texts.
inline constexpr int WRremoteTokenMode = 16;

// ---- error numbers
inline constexpr int WRerrNotAllowed = 1;
inline constexpr int WRerrFirstListFull = 4060;
inline constexpr int WRerrSecondListFull = 4075;
inline constexpr int WRerrReportFull = 5056;
inline constexpr int WRerrNoMemory = 1109;

// ---- texts
inline constexpr int WRtextMethodLine = 15106;
inline constexpr int WRtextMethodName = 22319;
inline constexpr int WRtextIconFile1 = 3298;
inline constexpr int WRtextIconFile2 = 3299;
inline constexpr int WRtextNoField = 19504;

// ---- class kinds
inline constexpr int WRclassWindow = 2;
inline constexpr int WRclassReport = 3;
inline constexpr int WRclassRemote = 33;

// ---- the longest stored title
inline constexpr int32_t WRmaxTitleBytes = 256;

// ---- property ids of classes and fields (their notation names are texts 26000 + id)
enum : int {
    WRpropName = 1,
    WRpropCopyField = 9,
    WRpropIdent = 25,
    WRpropPrintSettings = 134,
    WRpropOrientation = 165,
    WRpropPaperSize = 166,
    WRpropPaperLength = 167,
    WRpropPaperWidth = 170,
    WRpropScale = 178,
    WRpropCopies = 179,
    WRpropDockLabels = 212,
    WRpropAcceptsDrops = 278,
    WRpropTitle = 400,
    WRpropTop = 401,
    WRpropLeft = 402,
    WRpropHeight = 403,
    WRpropWidth = 404,
    WRpropStyle = 405,
    WRpropCloseBox = 406,
    WRpropZoomBox = 407,
    WRpropGrowBox = 408,
    WRpropFirstStyleFlag = 409,
    WRpropMenuFlag = 411,
    WRpropHostingFlag = 412,
    WRpropSecondFlag = 413,
    WRpropInvertedStyleFlag = 414,
    WRpropMinimizeBox = 415,
    WRpropForeColour = 416,
    WRpropPattern = 417,
    WRpropGridSnap = 418,
    WRpropGridShown = 419,
    WRpropGridLines = 420,
    WRpropGridWidth = 421,
    WRpropGridHeight = 422,
    WRpropInheritsFields = 423,
    WRpropModal = 424,
    WRpropEntryRequest = 425,
    WRpropEnterable = 474,  // a running window: its data-entry request
    WRpropSizeLimited = 426,
    WRpropKeepOnScreen = 431,
    WRpropMenuText = 432,
    WRpropListName = 435,
    WRpropCalculation = 436,
    WRpropOrder = 440,
    WRpropFieldKind = 441,
    WRpropIsBackground = 442,
    WRpropDataName = 443,
    WRpropText = 444,
    WRpropPicture = 445,
    WRpropBackPicture = 1072,
    WRpropFirstEntry = 430,
    WRpropBorder = 469,
    WRpropFloatingEdges = 470,
    WRpropExportFormat = 529,
    WRpropMenuBarLine = 654,
    WRpropDockingLine = 655,
    WRpropStatusBarLine = 656,
    WRpropThirdColour = 720,
    WRpropUserValue = 759,
    WRpropContextMenu = 760,
    WRpropIconId = 805,
    WRpropToolbars = 813,
    WRpropReportFlag10 = 924,
    WRpropRemoteEvents = 956,
    WRpropFieldRef1 = 980,
    WRpropFieldRef2 = 985,
    WRpropEdgeStyle = 1019,
    WRpropFieldRef3 = 1045,
    WRpropPrinterOption = 1051,
    WRpropSkin = 1054,
    WRpropSkinStyle = 1055,
    WRpropStoredPageSetup = 1069,
    WRpropColumn53 = 1070,
    WRpropStatusBarPlace = 1100,
    WRpropColumn58 = 1134,
    WRpropBackPictureLeft = 1073,
    WRpropBackPictureTop = 1074,
    WRpropActiveOnEntry = 456,
    WRpropActiveWhenIdle = 457,
    WRpropNoScale = 462,
    WRpropBackColour = 464,
    WRpropAlign = 494,
    WRpropDragMode = 508,
    WRpropDesignNumber1 = 509,
    WRpropDropLines = 511,
    WRpropTwoLines = 518,
    WRpropTopMargin = 520,
    WRpropLeftMargin = 521,
    WRpropBottomMargin = 522,
    WRpropColumnSpacing = 523,
    WRpropRepeatCount = 524,
    WRpropColumnMode = 525,
    WRpropReportColumns = 526,
    WRpropColumnWidth = 527,
    WRpropExportMode = 528,
    WRpropUseList = 530,
    WRpropReportList = 531,
    WRpropClassOption21 = 533,
    WRpropReportOption4 = 534,
    WRpropBlend = 536,
    WRpropFieldClass = 539,
    WRpropStyleCode = 548,
    WRpropDesignNumber2 = 549,
    WRpropReportLine = 550,
    WRpropLineOffset = 551,
    WRpropSection1 = 560,
    WRpropSection2 = 562,
    WRpropAtOffset = 565,
    WRpropRightMargin = 568,
    // appearance and kind columns of fields
    WRpropFourthColour = 721,
    WRpropFont = 465,
    WRpropFontSize = 466,
    WRpropFontExtra = 564,
    WRpropTextStyle = 467,
    WRpropJustify = 468,
    WRpropCheckLook = 538,
    WRpropVariant = 460,
    WRpropSpacing = 519,
    WRpropIndent = 535,
    WRpropShared250 = 250,
    WRpropGridColumn8 = 475,
    WRpropSectionKind = 558,
    WRpropSectionSecond = 559,
    WRpropSectionThird = 561,
    WRpropComponentLibrary = 861,
    WRpropComponentName = 862,
    WRpropShifted880 = 880,  // 880 to 882
    WRpropStyleName = 887,
    WRpropMaskOption = 927,
    WRpropFieldReference = 722,
    WRpropLocked = 723,
    WRpropFixedLines = 743,
    WRpropTreeLook = 747,
    WRpropTreeList = 753,
    WRpropNoValue754 = 754,
    WRpropTreeLines = 1108,
    WRpropDataGrid17 = 1169,
    WRpropParameters = 579,
    WRpropMainFile = 664,
    WRpropFixed = 780,
    WRpropStatusBar = 804,
    WRpropMenuBar = 811,
    WRpropWindowMenus = 899,
    WRpropClassData = 154,
    WRpropPictureFormat = 931,
    WRpropIconPages = 948,
    WRpropBackPictureMode = 986,
    WRpropTiled = 1014,
    WRpropSectionText = 1065,
    WRpropSectionMeasure = 1066,
    WRpropHorzResolution = 1067,
    WRpropVertResolution = 1068,
    WRpropFrameOption12 = 1092,
    WRpropDockOptions = 1095,
    WRpropPrintMode = 1119,
    WRpropPrintModeText = 1120,
    WRpropPrintText = 1152,
};

// Properties of one bit of a field record's flag columns (12 and 13).
enum : int {
    WRpropVisible = 446,
    WRpropDisabled = 447,
    WRpropEnabled = 506,
    WRpropCalculated = 448,
    WRpropFieldOption3 = 450,
    WRpropFieldOption4 = 451,
    WRpropFieldOption5 = 452,
    WRpropFieldOption6 = 453,
    WRpropFieldOption7 = 454,
    WRpropFieldOption8 = 455,
    WRpropNeedsEntry = 458,
    WRpropVertScroll = 410,
    WRpropFieldOption17 = 459,
    WRpropMultipleSelect = 463,
    WRpropNotGreyed = 461,
    WRpropFieldOption20 = 552,
    WRpropFieldOption21 = 553,
    WRpropFieldOption22 = 554,
    WRpropFieldOption23 = 555,
    WRpropFieldOption24 = 556,
    WRpropFieldOption25 = 557,
    WRpropFieldOption27 = 563,
    WRpropExtendedOption = 438,
    WRpropDropOption = 619,
    WRpropNotOptionG = 1130,
    WRpropEntryOption = 471,
    WRpropOptionH = 1177,
    WRpropLineOption = 566,
    WRpropNotLineOption = 567,
    WRpropAcceptsInput = 514,
    WRpropAutoWidth = 449,
    WRpropTableColumns = 485,
    WRpropStyledText = 437,
    WRpropReportOption15 = 915,
    WRpropKeyEvents = 692,
    WRpropMouseEvents = 693,
    WRpropRightMouseEvents = 694,
    WRpropStatusEvents = 695,
    WRpropNoPixmap = 930,
    WRpropKeepAspect = 987,
    WRpropNotOption23 = 1015,
    WRpropReportOption25 = 1022,
    WRpropKeepClass = 1042,
    WRpropReportOption27 = 1071,
    WRpropKeepSize = 1087,
    WRpropNoTabStop = 1107,
    WRpropEntryOption31 = 1117,
};

// ---- making fields
inline constexpr int WRerrTooManyFields = 4077;
inline constexpr int WRerrTableInTable = 4078;
// The chain of containers above a new table or subwindow field may hold fewer fields than this.
inline constexpr int WRmaxChainFields = 1000;

// ---- window instances
enum : int {
    WINgroupFields = 151,
    WINgroupBackground = 152,
    WINgroupWindowMenus = 111,     // the menus of the window's own menu bar
    WINgroupWindowToolbars = 118,  // the toolbars of its docking area
    WRpropDockingSide = 812,
    WRpropScrollLeft = 498,
    WRpropScrollTop = 499,
    // A window of type 4 (a palette without scroll bars).
    WRtypeNoScrollBars = 4,
    WRpropMinimised = 427,
    WRpropIsMinimised = 1151,
};
// The field kind of paged panes (tab panes have FLDkindTabPane).
inline constexpr int32_t WINkindPagedPane = 1081;
inline constexpr int WINSTerrNameOpen = 1579;
inline constexpr int WINSTerrNotOpen = 1584;
inline constexpr int WINSTerrNoMemory = 1109;
inline constexpr int WINSTcommandOpen = 184;
inline constexpr int WINSTcommandShow = 1824;
inline constexpr int WINSTcommandMinimise = 1825;
inline constexpr int WINSTcommandMaximise = 1826;
// Application commands an open and a close queue, and the deferred close.
inline constexpr int WINSTappAfterOpen1 = 8000;
inline constexpr int WINSTappAfterOpen2 = 8001;
inline constexpr int WINSTappDeferredClose = 8003;
// The print destinations the application commands 93 and 91 open again: the port and the export file.
inline constexpr int WINSTportDestination = 7, WINSTtextFileDestination = 8;
inline constexpr int WINSTappOpened = 8007;
// Field events a window instance sends: the close query, and maximised, minimised, restored.
inline constexpr int WINSTeventCloseQuery = 42;
inline constexpr int WINSTeventMaximised = 32;
inline constexpr int WINSTeventMinimised = 33;
inline constexpr int WINSTeventRestored = 34;
// The client rectangle of a class whose rectangle is empty.
// Special child fields of a window field.
inline constexpr int32_t WINSTmenuBarNumber = 31998;
inline constexpr int32_t WINSTdockingAreaNumber = 31997;
inline constexpr int32_t WINSTstatusBarNumber = 31995;
// The status bar's places (its place constants' values) and its notation item and members.
inline constexpr int32_t WINSTstatusBarTop = 1;
inline constexpr int WINconstFirstStatusPlace = 1440, WINconstLastStatusPlace = 1442;
enum : int {
    WINidStatusBarItem = 800,
    WINidStatusPanes = 801,
    WINidCurrentPane = 803,
    WINidPaneText = 444,
    WINidPaneWidth = 404,
    WINidPaneAutoWidth = 449,
    WINidStatusFont = 465,
    WINidStatusFontSize = 466,
    WINidStatusStyle = 887,
    // A pane's frame, share of the spare width, place and separator (stored and live); its icon,
    // colour, text alignment and progress display (live only).
    WINidPaneBorder = 494,
    WINidPaneBorderToo = 898,
    WINidPaneStretch = 802,
    WINidPaneGroup = 810,
    WINidPaneSeparator = 1163,
    WINidPaneIcon = 250,
    WINidPaneColour = 416,
    WINidPaneJustify = 468,
    WINidPaneValueToo = 796,
    WINidPaneMinimum = 806,
    WINidPaneMaximum = 807,
    WINidPaneValue = 808,
    WINidPaneProgress = 809,
};
// The constants the pane properties take: frames (their values 1 plain, 2 sunken, 3 raised; the
// older range too), fixed or stretching, and the place (0 left, 1 right, 2 centred).
inline constexpr int WINconstFirstPaneBorder = 1402, WINconstLastPaneBorder = 1404;
inline constexpr int WINconstFirstOldPaneBorder = 476, WINconstLastOldPaneBorder = 478;
inline constexpr int32_t WINlastPaneBorderValue = 3;
inline constexpr int WINconstPaneFixed = 681, WINconstPaneStretch = 682;
inline constexpr int WINconstFirstPaneGroup = 170, WINconstLastPaneGroup = 172;
inline constexpr int32_t WINSTlargestStatusFont = 72;
// The forms of a window's message 1045 (a menu's help text): show a text, put the status bar's own
// text back, keep it while texts are shown (a popup menu sends the last two around its menu).
enum : uintptr_t { WINSTmessageShow = 1, WINSTmessageClear = 2, WINSTmessageKeep = 3 };
// The narrowest pane a method may ask for.
inline constexpr int32_t WINSTnarrowestPane = 10;
// The docking-position constants (value 1 top to 5 floating).
inline constexpr int WINconstFirstDock = 450, WINconstLastDock = 454;
inline constexpr int32_t WINSTdefaultLeft = 55, WINSTdefaultTop = 30, WINSTdefaultWidth = 445,
                         WINSTdefaultHeight = 160;


// The font of a field by its name (the font table's entry is property 465).
inline constexpr int WINpropFontName = 690;

// ---- the window commands of the method language
// Command numbers (their names are texts 2000 + n).
enum : int {
    WINcmdCloseAll = 12,
    WINcmdCloseOthers = 15,
    WINcmdEnterData = 83,
    WINcmdSetWindowMainFile = 86,
    WINcmdClearWindowMainFile = 88,
    WINcmdOpen = 184,
    WINcmdClose = 185,
    WINcmdCloseTop = 186,
    WINcmdRefreshWindows = 220,
    WINcmdRefreshRange = 221,
    WINcmdTestEnabled = 246,
    WINcmdTestShown = 247,
    WINcmdTestOpen = 249,
    WINcmdHideRange = 286,
    WINcmdShowRange = 287,
    WINcmdSetTitle = 296,
    WINcmdDisableRange = 297,
    WINcmdEnableRange = 298,
    WINcmdRedrawFields = 458,
    WINcmdEnableFields = 459,
    WINcmdQueueClose = 398,
    WINcmdPrintTopWindow = 1828,
    WINcmdQueueActivate = 408,
    WINcmdHideFields = 464,
    WINcmdShowFields = 465,
    WINcmdDisableFields = 466,
    WINcmdRefreshDataRange = 222,
    WINcmdRefreshListFields = 223,
    WINcmdSetWindowFlags = 397,
    WINcmdReenterField = 340,
    WINcmdNextField = 341,
    WINcmdPreviousField = 342,
    WINcmdFirstField = 343,
    WINcmdLastField = 344,
    WINcmdGoToField = 345,
    WINcmdCancelFieldMove = 346,
    WINcmdGoToNamedField = 347,
    WINcmdReenterFieldSelected = 348,
};

// Errors of the commands.
inline constexpr int WINcmdErrNoWindowClass = 8114;
inline constexpr int WINcmdErrNotMainContext = 25171;
inline constexpr int WINcmdErrNoWindow = 8121;
inline constexpr int WINcmdErrNoField = 25141;
inline constexpr int WINcmdErrNoWindowForRange = 8128;
inline constexpr int WINcmdErrNoWindowToRefresh = 8133;
inline constexpr int WINcmdErrNoFileClass = 8123;
inline constexpr int WINcmdErrNothingToMoveTo = 8179;
inline constexpr int WINcmdErrKindsDiffer = 8125;
// Hash variable numbers: a range that starts above the first 60 and ends within them wraps.
inline constexpr int32_t WINhashWrapAt = 60, WINhashLast = 255;
// A title calculation whose stored form would be cut (the stored form keeps 256 bytes).
inline constexpr int WINcmdErrTitleTooLong = 8122;

// ---- the remote form test page (texts)
enum : int {
    WINtextTestPageFolder = 15694,
    WINtextTestTemplate = 15930,
    WINtextTestTitle = 15935,
    WINtextTestNoServer = 15936,
    WINtextTestNoTemplate = 15937,
    WINtextTestNoRemoteTask = 15938,
    WINtextTestNoPlugin = 24966,
};

// ---- the data file dialogs (texts)
enum : int {
    WINtextOpenDataFileTitle = 412,
    WINtextNewDataFileTitle = 414,
    WINtextDataFileExtension = 441,
    WINtextOpenDataFileFilter = 462,
    WINtextNewDataFileFilter = 463,
};

// ---- the other file dialogs (texts): titles, filters and default extensions
enum : int {
    WINtextOpenPictureTitle = 90,
    WINtextNewLibraryTitle = 400,
    WINtextOpenLibraryTitle = 406,
    WINtextImportTitle = 408,
    WINtextSaveLibraryAsTitle = 416,
    WINtextLibraryExtension = 440,
    WINtextApplicationExtension = 458,
    WINtextImportTextExtension = 450,
    WINtextImportKind4Extension = 451,
    WINtextPictureExtension = 452,
    WINtextImportKind1Extension = 456,
    WINtextImportKind1Filter = 459,
    WINtextOpenLibraryFilter = 460,
    WINtextNewLibraryFilter = 461,
    WINtextImportFilter = 465,
    WINtextImportTextFilter = 470,
    WINtextImportKind4Filter = 471,
    WINtextPasteFilter = 472,
    WINtextPictureFilter = 475,
    WINtextOpenApplicationFilter = 490,
    WINtextNewApplicationFilter = 491,
    WINtextImportOfKindTitle = 13082,
    WINtextPasteFromFileTitle = 13086,
    WINtextNotFound = 8202,       // the find of the find variant found no record
    WINtextNothingToFind = 8206,  // OK of the find variant with no value entered
};
// The error of a picture file that is no PNG, and the answer of an operation that has dealt with
// its failure itself (not shown, the dialog not asked again).
inline constexpr int WINerrNotPng = 8920, WINerrDealtWith = 1285;

// ---- the window class editor (design windows, windesign*.h)
// The report design window's kind, and the property that stands for a report field's top.
inline constexpr int32_t WINdesignReportKind = 500, WINpropReportTop = 1029;
enum : int {
    WINtextRedo = 790,            // the undo line after an undo
    WINtextUndoStepFirst = 791,   // 791 to 795: the names of undo steps 1 to 5
    WINtextUndo = 796,
    WINtextRunClassQuestion = 4002,
    WINtextDesignHotKey = 4184,   // a menu line whose shortcut is the design hot key
    WINtextSeveralFields = 5169,  // the status line's name of a selection of several fields
};
// Design windows: help context ids, the client size a new one starts with, the grid it starts
// with, and the window ids the hot key passes over or stops at.
inline constexpr int32_t WINdesignHelpWindow = 4000, WINdesignHelpForm = 4110;
inline constexpr int32_t WINdesignStartSize = 50, WINdesignStartGrid = 8;
inline constexpr int32_t WINidComponentStore = 1600, WINidInspector = 63, WINidStartup = 200;
// The class's main record column that says whether its design window shows rulers.
inline constexpr int WINmainRulers = 22;
// The refusals of the property events popup (several fields, an inherited field, a field without
// events of its own).
inline constexpr int WINtextEventsSeveral = 22563, WINtextEventsInherited = 22564, WINtextEventsNone = 22565;
// The window editor's menu texts: the save line and a remote form's test line.
inline constexpr int WINtextEditorSave = 4166, WINtextEditorTest = 4111;
// Titles of design windows ("$": the library-qualified class name) and of the class browser in the
// Window menu ("$": the browser's own title).
inline constexpr int WINtextDesignTitle = 4000, WINtextDesignFormTitle = 4110, WINtextBrowserTitle = 15023;
// The lines of the design context menu.
inline constexpr int WINtextMenuFieldMethods = 4170, WINtextMenuClassMethods = 4171, WINtextMenuShownClass = 4172,
                     WINtextMenuSuperMethods = 4173, WINtextMenuCut = 4174, WINtextMenuCopy = 4175,
                     WINtextMenuPaste = 4176, WINtextMenuDelete = 4177, WINtextMenuSelectAll = 4178,
                     WINtextMenuGroup = 4179, WINtextMenuUngroup = 4180, WINtextMenuAlignLeft = 4181,
                     WINtextMenuAlignTop = 4182, WINtextMenuToFront = 4183, WINtextMenuToBack = 4185,
                     WINtextMenuPropertyEvents = 4186, WINtextMenuRulers = 4187, WINtextMenuGrid = 4188,
                     WINtextMenuFieldList = 4189, WINtextMenuProperties = 4190, WINtextMenuRun = 4191;
// The message that asks a design window for the notation item of a field (lParam the field).
inline constexpr uint32_t WINdesignMsgItem = 1044;
// The two main record columns a design window reads with its grid and writes back with it.
inline constexpr int WINmainDesign33 = 33, WINmainDesign34 = 34;
// The key commands of the window editor (message 1031).
enum : int {
    WINdesignKeyInspector = 5,
    WINdesignKeyRulers = 21,
    WINdesignKeyGrid = 22,
    WINdesignKeyFieldTree = 23,
    WINdesignKeyFieldMethods = 24,
    WINdesignKeyClassMethods = 25,
    WINdesignKeyShownClass = 26,
    WINdesignKeyRun = 27,
    WINdesignKeySuperMethods = 28,
    WINdesignKeyPropertyEvents = 29,
};
// The editor's file commands (message 1039, group 1) and edit commands (group 2).
enum : int {
    WINdesignFileSave = 1,
    WINdesignFilePrint = 2,
    WINdesignFileRun = 3,
    WINdesignFileInspector = 4,
    WINdesignEditUndo = 1,
    WINdesignEditCut = 2,
    WINdesignEditPaste = 3,
    WINdesignEditCopy = 4,
    WINdesignEditDelete = 5,
    WINdesignEditSelectAll = 6,
    WINdesignGroupFile = 1,
    WINdesignGroupEdit = 2,
};
// The notifications a design window answers: write the design back, the class changed elsewhere
// (the library and the class number with it), run the class.
inline constexpr int WINdesignNoteWriteBack = 9, WINdesignNoteClassChanged = 11, WINdesignNoteRun = 27;
// The application command that shows the property inspector, and the class commands that run a
// class and open its methods (the library's class actions).
inline constexpr int WINpropClassName = 1;
