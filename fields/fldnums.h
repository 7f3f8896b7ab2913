// The numbers of the field layer: field kinds, field messages, event codes, flag bits and errors.
// Code uses these names; the numbers are the ones stored classes, methods and peers know.
#pragma once

#include <cstdint>

#include "core/errnums.h"  // the field messages the kernel sends (1031, 1039, 1069)

// ---- field kinds
enum : int32_t {
    FLDkindDesignWindow = 400,
    FLDkindDesignWindow2 = 401,
    FLDkindWindow = 700,
    FLDkindPlain = 1025,
    FLDkindEntry = 1028,
    FLDkindMasked = 1029,
    FLDkindMultiLine = 1030,
    FLDkindRichText = 1031,
    FLDkindPushButton = 1032,
    FLDkindButtonArea = 1035,
    FLDkindTreeList = 1039,
    FLDkindGridBase = 1036,
    FLDkindCheckBox = 1033,
    FLDkindRadio = 1034,
    FLDkindGroupBox = 1037,
    FLDkindList = 1038,
    FLDkindBytesCompared = 1040,
    FLDkindDropList = 1041,
    FLDkindCombo = 1042,
    FLDkindPopupList = 1043,
    FLDkindPopupMenu = 1044,
    FLDkindTable = 1046,
    FLDkindPalette = 1050,
    FLDkindSubwindow = 1051,
    FLDkindComponent = 1052,
    FLDkindTabPane = 1053,
    FLDkindToolbarField = 1055,
    FLDkindIconArray = 1056,
    FLDkindGrid = 1062,
    FLDkindStringGrid = 1063,
    FLDkindComponentHost = 1064,
    FLDkindContainer1068 = 1068,
    FLDkindToolbar = 1071,
    FLDkindReportDesign = 1079,
    FLDkindHeadedList = 1082,
    FLDkindDebugDisplay = 1900,
    FLDkindToolbarWindow = 10151,
};
// The picture field is a field of the kind whose text is compared as bytes.
constexpr int32_t FLDkindPicture = FLDkindBytesCompared;

// The window object kind of a popup whose fields always show the active highlight.
constexpr int32_t FLDpopupObjectKind = 32007;

// ---- platform messages the field procedure answers
enum : uint32_t {
    FLDmDestroy = 2,
    FLDmPaint = 15,
    FLDmEraseBackground = 20,
    FLDmShowWindow = 24,
    FLDmSetCursor = 32,
    FLDmSizeLimits = 36,
    FLDmPositionChanged = 71,
    FLDmNcLeftDown = 161,
    FLDmKeyDown = 256,
    FLDmKeyUp = 257,
    FLDmTimer = 275,
    FLDmHScroll = 276,
    FLDmVScroll = 277,
    FLDmMouseMove = 512,
    FLDmLeftDown = 513,
    FLDmLeftUp = 514,
    FLDmLeftDouble = 515,
    FLDmRightDown = 516,
    FLDmRightUp = 517,
    FLDmRightDouble = 518,
    FLDmWheel = 522,
    FLDmDropFiles = 563,
};

// ---- field messages (above 1024)
enum : uint32_t {
    FLDmEnabled = 1026,
    FLDmDisabled = 1027,
    FLDmColours = 1028,
    FLDmTextSpec = 1029,
    FLDmDragDrop = 1033,
    FLDmTooltip = 1035,
    FLDmContextMenu = 1036,
    FLDmDesign = 1037,
    FLDmCommandState = 1038,
    // What lies at a point; the code says what is asked (2: the character position, plus 1).
    FLDmHitTest = 1041,
    // Asked of a window field: the notation item that stands for one of its fields (null: none).
    FLDmFieldItem = 1044,
    FLDmTip = 1045,
    FLDmSetText = 1046,
    FLDmGetText = 1047,
    FLDmCompareText = 1048,
    FLDmTextLength = 1049,
    FLDmFrameActivated = 1051,
    FLDmRectToShow = 1052,
    FLDmRefreshAll = 1058,  // the scroll range set again and the whole field redrawn
    FLDmRefresh = 1059,
    FLDmPaintRow = 1062,
    FLDmGetTextSpec = 1063,
    FLDmCharacters = 1070,
    FLDmDropData = 1071,
    FLDmMoved = 1077,
    FLDmBackground = 28673,
};

// ---- field event codes
enum : int32_t {
    FLDevActivated = 1,
    FLDevFocused = 3,
    FLDevForward = 4,
    FLDevClick = 5,
    FLDevDoubleClick = 6,
    FLDevWindowActivate = 7,
    FLDevMouseEnter = 8,
    FLDevMouseLeave = 9,
    FLDevMouseDown = 10,
    FLDevMouseUp = 11,
    FLDevMouseDouble = 12,
    FLDevDragStart = 13,
    FLDevRightDown = 14,
    FLDevRightUp = 15,
    FLDevRightDouble = 16,
    FLDevRightMouse = 17,
    FLDevDrop = 18,
    FLDevHScroll = 19,
    FLDevVScroll = 20,
    FLDevKey = 21,
    FLDevKeyUp = 22,
    FLDevClose = 23,
    FLDevOk = 24,
    FLDevCancel = 25,
    FLDevTab = 26,
    FLDevShiftTab = 27,
    FLDevNextField = 28,
    FLDevPrevField = 29,
    FLDevQueued = 30,
    FLDevCommand = 31,
    FLDevMaximised = 32,
    FLDevMinimised = 33,
    FLDevRestored = 34,
    FLDevWindowMoved = 35,
    FLDevWindowResized = 36,
    FLDevTabChanging = 43,  // the current tab or page changes (refusable)
    FLDevDropQuery = 50,
    FLDevMayDrop = 51,
    FLDevLineAppended = 56,  // a table appended a line (refused: the line goes again)
    FLDevLineChanging = 57,  // a table's current line is about to move (refusable)
    FLDevLabelEditing = 65,   // may an icon array's label be edited in place (refusable; parameter 21)
    FLDevLabelStoring = 66,   // the label's edited text is to be stored (refusable; 21, 22 the text)
    FLDevLabelEdited = 67,    // the label's editor closed (21)
    FLDevHeadingClick = 68,   // a heading of a headed list was clicked (parameter 23: the column)
    FLDevCellEditing = 69,    // may a headed list's cell be edited in place (refusable; 21 the line, 23)
    FLDevCellStoring = 70,    // the cell's edited text is to be stored (refusable; 21, 23, 22 the text)
    FLDevCellEdited = 71,     // the cell's editor closed (21, 23)
    FLDevColumnResized = 86,  // a column divider drag ended (parameter 23: the column)
    FLDevDragEnded = 83,
    FLDevEditDone = 85,
    FLDevQueuedDde = 37,  // a queued DDE request
    FLDevDisabled = 38,   // a class field became disabled, enabled, hidden or shown
    FLDevEnabled = 39,
    FLDevHidden = 40,
    FLDevShown = 41,
    FLDevEditFirst = 100,  // the edit commands, 100 to 105
    FLDevCut = 100,
    FLDevCopy = 101,
    FLDevPaste = 102,
    FLDevClear = 103,
    FLDevSelectAll = 104,
    FLDevUndo = 105,
    FLDevEditLast = 105,
    FLDevLastForMethods = 105,
    FLDevEditMenu = 106,
    FLDevFocusEntered = 108,
    FLDevActivateFocus = 109,
    FLDevQueuedClick = 110,
    FLDevQueuedDoubleClick = 111,
    FLDevQueuedScroll = 113,
    FLDevFocusOnly = 114,
    FLDevClickCommand = 115,
    FLDevClickDone = 116,
    FLDevClickWithFocus = 117,  // a click that needs the focus first; becomes a click
    // Codes that the classification and the command checks take as the event beside them.
    FLDevMouseDownVariant = 119,
    FLDevFocusOnlyVariant = 120,
    FLDevForwardVariant = 121,
    FLDevForwardVariant2 = 122,
    FLDevTabVariant = 123,
    FLDevShiftTabVariant = 124,
    FLDevTextDrop = 129,
    FLDevCharacters = 130,
};

// Event parameters (ids 2 to 36).
enum : int {
    FLDparCode = 1,
    FLDparForwardedCode = 2,
    FLDparCharacter = 3,
    FLDparVirtualKey = 4,
    FLDparFieldRef = 5,
    FLDparDragType = 9,
    FLDparDragValue = 10,
    FLDparTab = 13,
    FLDparContextMenu = 20,
    FLDparLine = 21,
    FLDparText = 22,
    FLDparColumn = 23,
    FLDparX = 33,
    FLDparY = 34,
    FLDparWindow = 35,
    FLDparFirstTime = 18,
    FLDparLast = 36,
};

// Application commands the field layer makes.
enum : int32_t {
    FLDcmdCancelKey = 5,
    FLDcmdReturnKey = 117,
    FLDcmdDeferredClose = 8003,
    FLDcmdFieldFirst = 9000,
    FLDcmdFieldLast = 9499,
    FLDcmdNeverReported = 60,
};
// A window's pending deferred close keeps its close option above this (0 is none pending).
inline constexpr int FLDclosePendingBase = 1;
// The longest tooltip text a field gives.
inline constexpr int32_t FLDtipLongest = 255;
// The most digits a tip that is a text number has.
inline constexpr int32_t FLDtipNumberDigits = 10;

// Sub-commands of a multi-line field's notation method 44 (its first parameter).
enum : int {
    EDMULsingleParagraph = 1,
    EDMULfindKeys = 2,
    EDMULstatusLine = 3,
    EDMULfindNext = 11,
    EDMULreplaceNext = 12,
    EDMULreplaceAll = 13,
    EDMULlineCount = 21,
    EDMULstoredLimit = 22,
    EDMULanchorLine = 23,
    EDMULanchorLineStart = 24,
    EDMULanchorLineEnd = 25,
    EDMULselectLines = 26,
    EDMULcaretToLine = 27,
    EDMULtakeFocus = 28,
    EDMULoverwriteMode = 30,
    EDMULmodified = 31,
    EDMULsetModified = 32,
    EDMULacceptDrops = 33,
};

// ---- flag bits of a field (six bytes)
enum : uint8_t {
    FLDwHasWindow = 0x01,
    FLDwTransparent = 0x02,
    FLDwSpecFromContainer = 0x04,
    FLDwNoFocus = 0x08,
    FLDwForcedInactive = 0x10,
    FLDwInactive = 0x20,
    FLDwTracking = 0x80,

    FLDsHotTracks = 0x01,
    FLDsDisabled = 0x02,
    FLDsHot = 0x04,
    FLDsFocusedOnce = 0x08,
    FLDsEnabled = 0x10,
    FLDsDesignEnabled = 0x20,
    FLDsDesign = 0x40,
    FLDsSelected = 0x80,

    FLDuHandles = 0x01,
    FLDuInherited = 0x02,  // a field of a superclass, built in design mode
    FLDuChanged = 0x08,
    FLDuChildPending = 0x10,
    FLDuInvalidate = 0x20,
    FLDuRedraw = 0x40,
    FLDuClassField = 0x80,

    FLDtOwnDisabled = 0x01,
    FLDtOwnHidden = 0x02,
    FLDtConstructed = 0x10,
    FLDtTipIsText = 0x20,
    FLDtStartsGroup = 0x40,  // a radio button that starts a group

    // The event switches of a class field (its record's column 13, bits 16 to 19): key, mouse,
    // right-mouse and enable-and-show events reach its methods and those of its fields.
    FLDoKeyEvents = 0x01,
    FLDoMouseEvents = 0x02,
    FLDoRightMouseEvents = 0x04,
    FLDoStatusEvents = 0x08,
    FLDoEventSwitches = 0x0F,
    FLDoReady = 0x10,
    FLDoHotWindow = 0x20,
    FLDoStopKeys = 0x80,

    FLDxActiveHighlight = 0x01,
    FLDxFocusGroup = 0x40,
};

// ---- design-mode bits of a field (designBits)
enum : uint8_t {
    FLDdOneOfSeveral = 0x01,  // selected together with others
    FLDdReadOnly = 0x02,      // part of a read-only design
    FLDdSelectable = 0x04,    // the rubber band and select-all take it
    FLDdShowsName = 0x08,     // draws its name label over itself
    FLDdNoLabel = 0x10,
    FLDdLabelBoxed = 0x20,
};

// ---- colours
enum : uint32_t {
    FLDcolourText = 0x80000008,
    FLDcolourWindow = 0x80000005,
    FLDcolourButtonFace = 0x80000033,
    FLDcolourHighlightText = 0x8000000e,
    FLDcolourHighlight = 0x8000000d,
    FLDcolourInactiveText = 0x80000008,
    FLDcolourInactiveHighlight = 0x80000033,
    FLDcolourDragImage = 0x8000002d,
};

// ---- window styles the field layer sets and reads
enum : uint32_t {
    FLDstyleDefault = 0x56000000,
    FLDstyleVisible = 0x10000000,
    FLDstyleDisabled = 0x08000000,
    FLDstyleVScroll = 0x00200000,
    FLDstyleHScroll = 0x00100000,
    FLDstyleScrollBars = 0x00300000,
};

// ---- the report design field (repdesignfield.h)
// Its properties.
enum : int {
    FLDrdPropSectionKind = 201,   // the kind of field the editor adds next, as a field type constant
    FLDrdOpenFieldWindow = 202,   // method: opens the editor's report field window
    FLDrdReadPageLayout = 203,    // method: the page layout of the current print job read again
    FLDrdViewPage = 204,          // the view settings 204 to 208 (bits 2 to 6 of the stored settings)
    FLDrdViewRulers = 205,
    FLDrdViewMarkersHidden = 206,
    FLDrdViewOutlineCurrent = 207,  // set together with 208
    FLDrdViewOutlineAll = 208,
    FLDrdSideWidth = 209,         // the side panel's width in pixels
    FLDrdPropClassName = 539,     // the calculation of the report class's name
    FLDrdPropDesignInteger = 509,  // always false here
    FLDrdPropProxy = 569,         // properties go to the report fields selected in the editor
    FLDrdPropValuesList = 1146,   // method: a list of the selection's values of properties
};
// The can-assign variant that asks whether only the offered choices may be assigned.
inline constexpr int FLDopChoicesOnly = 30;
// The side width takes at least this and leaves the editor this much of the field's width.
inline constexpr int32_t FLDrdSideWidthLeast = 4, FLDrdSideWidthRoom = 29;
// Field kinds (their values) the editor can add: 0 entry, 6 picture, 10 external, 14 component,
// and the kinds of 64 up.
inline constexpr int32_t FLDrdFirstObjectKind = 64;
// Notifications the field takes. 28: the library of the field's context goes (first: the library);
// the others are class notifications (first: the CLASSREF the change is about).
enum : int {
    FLDnoteContextGone = 28,
    FLDnotePageChanged = 36,   // the page of the class changed
    FLDnoteStacking = 43,
    FLDnoteSections = 48,
};
// The design-command codes the field answers (message 1037).
enum : uintptr_t { FLDdesignSelect = 1, FLDdesignDeselect = 2, FLDdesignLabel = 9, FLDdesignRedrawLabel = 24 };
// The header of a field in design mode: its place, its height beyond a line of text, its colour.
inline constexpr int32_t FLDrdHeaderInset = 2, FLDrdHeaderExtra = 3;
inline constexpr uint32_t FLDrdHeaderColour = 0x80000015u;
// The kind argument of messages 1038 and 1039 that the editor answers.
inline constexpr uintptr_t FLDrdEditKind = 2;

// ---- errors and texts
enum : int {
    FLDerrNoMemory = 1109,
    FLDerrNoContainer = 1066,
    FLDerrBadField = 1067,
    FLDerrNoField = 1210,
    FLDerrNoWindow = 1443,
    FLDtextNoComponent = 1588,
};

// ---- drag and drop
enum : int {
    FLDdragBuildImage = 1,
    FLDdragEnd = 2,
    FLDdragDropDone = 3,
    FLDdragMayDrop = 4,
    FLDdragEnter = 5,
    FLDdragLeave = 6,
    FLDdragDraw = 7,
    FLDdragErase = 8,
    FLDdragStartNow = 9,
    FLDdragStartMoved = 10,
    FLDdragNotField = 11,
    FLDdragZone = 12,
    FLDdragAutoScroll = 13,
    FLDdragKindAsk = 14,
    FLDdragDesignPass = 15,
    FLDdragPassOn = 16,
    FLDdragMoveImage = 17,
    FLDdragSourceWindow = 18,
    FLDdragMayScroll = 19,
    FLDdragToParent = 22,
    FLDdragEnding = 23,
};
// Drag value kinds of dropped outside data.
enum : int { FLDdragKindFiles = 5, FLDdragKindData = 6 };
// How far the mouse moves before a drag starts, and how long drag-image texts grow.
constexpr int FLDdragSlop = 3;
constexpr int FLDdragTextMax = 80;
