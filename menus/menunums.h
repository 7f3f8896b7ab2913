// Numbers that name things in the menu layer: errors, built-in menu numbers, the application
// commands menus produce or look after, field messages, event codes and texts.
#pragma once

#include <cstdint>

// Errors (fatal): the menu table is full; no memory for a menu block.
inline constexpr int MENUerrTableFull = 1209;
inline constexpr int MENUerrNoMemory = 1109;

// The table.
inline constexpr int MENUslots = 199;
inline constexpr int MENUfirstLineRoom = 24;  // a new menu has room for 24 lines besides line 0
inline constexpr int MENUgrowBy = 6;          // a grown menu has room for this many lines more
// The room around the caption buttons a maximised window leaves in the frame's menu bar.
inline constexpr int32_t MENUcaptionBoxInset = 2;
// The virtual key of F10, which opens a menu bar.
inline constexpr uint8_t MENUkeyF10 = 10;
inline constexpr int MENUmaxRebuildNesting = 8;

// Built-in menu numbers.
inline constexpr int32_t MENUsystem = 101;       // the frame window's system menu
inline constexpr int32_t MENUfile = 102;
inline constexpr int32_t MENUdesignEdit = 103;
inline constexpr int32_t MENUedit = 104;
inline constexpr int32_t MENUeditRuntime = 105;
inline constexpr int32_t MENUtools = 106;
inline constexpr int32_t MENUempty110 = 110;
inline constexpr int32_t MENUwindow = 113;
inline constexpr int32_t MENUsystemTables = 114;
inline constexpr int32_t MENUdesign = 115;      // the design environment's entries and tools line
inline constexpr int32_t MENUhelp = 117;
inline constexpr int32_t MENUfirstStandard = 102;
inline constexpr int32_t MENUlastStandard = 117;
inline constexpr int32_t MENUcomponentStore = 1530;
inline constexpr int32_t MENUcoreCommands = 1532;  // the design environment's tools
inline constexpr int32_t MENUideToolbar = 19145;   // the design environment's library toolbar
inline constexpr int32_t MENUfurtherFirst = 21000;  // low 16 bits 21000..21999: further built-in menus
inline constexpr int32_t MENUfurtherLast = 21999;
inline constexpr int32_t MENUclassMenu = 6000;  // a menu of a menu class
inline constexpr int32_t MENUcycle = 67;        // shown in place of a submenu that would close a cycle
inline constexpr int32_t MENUofferedEntries = 9014;
inline constexpr int32_t MENUwindowSystemMenu = 1;  // the system menu of a window object, while it is shown
inline constexpr int32_t MENUadoptedBase = 2000;  // adopted numbers of menus external code put in the bar
// The Help menu: its place in the bar, the texts of its line groups and its library lines.
inline constexpr int32_t MENUhelpBarPosition = 500;
inline constexpr int32_t MENUhelpContextText = 29052, MENUhelpProgramText = 29054, MENUhelpAboutText = 29056,
                         MENUhelpAboutOptionText = 29058;
inline constexpr int32_t MENUhelpFirstLibrary = 29080, MENUhelpLibraryLines = 100;
inline constexpr int32_t MENUcmdAbout = 10;  // the Help menu's about line

// Bar positions.
inline constexpr int32_t MENUwindowPosition = 499;
inline constexpr int32_t MENUhelpPosition = 500;
inline constexpr int32_t MENUadoptedFirstPosition = 400;
inline constexpr int32_t MENUrestrictFreeLow = 300;  // titles at these positions stay enabled when restricted
inline constexpr int32_t MENUrestrictFreeHigh = 399;

// Application modes (bits).
inline constexpr uint16_t MENUmodeOne = 1, MENUmodeRun = 2, MENUmodeDesign = 4;
inline constexpr uint16_t MENUallModes = MENUmodeOne | MENUmodeRun | MENUmodeDesign;  // with no flags to say

// Title states of a menu in the bar.
inline constexpr uint16_t MENUtitleEnabled = 0, MENUtitleGreyed = 1, MENUtitleDisabled = 2;

// Windows item identifiers that stand for application commands.
inline constexpr uint16_t MENUitemQuit = 0xFFFF;
inline constexpr uint16_t MENUitemCommandFirst = 0xFF00;
inline constexpr uint16_t MENUitemCommandLast = 0xFFFE;

// Application commands.
inline constexpr int32_t MENUcmdNone = 0;
inline constexpr int32_t MENUcmdQuit = 9;
inline constexpr int32_t MENUcmdReservedBase = 9100;  // 9100 + low byte of a reserved identifier
inline constexpr int32_t MENUcmdClose = 10;
inline constexpr int32_t MENUcmdFind = 3000;
inline constexpr int32_t MENUcmdFindNext = 3004;
inline constexpr int32_t MENUcmdToolsComponent = 1600;
inline constexpr int32_t MENUcmdToolsSixtySix = 66;
inline constexpr int32_t MENUcmdPrintDestination = 90;
inline constexpr int32_t MENUcmdDesignCut = 78, MENUcmdDesignCopy = 77, MENUcmdDesignPaste = 75;
inline constexpr int32_t MENUcmdPasteSpecial = 9100;
inline constexpr int32_t MENUcmdOffered9019 = 9019;
inline constexpr int32_t MENUcmdValueLink = 134;
inline constexpr int32_t MENUcmdInsertObject = 9000;
inline constexpr int16_t MENUcmdNothing = -999;  // a text line that adds nothing

// Kind of command object the menu editor may replace.
inline constexpr int32_t MENUcommandKindEditor = 8;

// Field messages (answered by fields; non-zero when handled).
inline constexpr uint32_t MENUmsgEditStates = 1038;
inline constexpr uint32_t MENUmsgEditCommand = 1039;
inline constexpr uint32_t MENUmsgStatusText = 1045;
inline constexpr uint32_t MENUmsgAllows106 = 1050;
inline constexpr uint32_t MENUmsgExternalMenus = 1164;
inline constexpr uintptr_t MENUeditDesign = 1, MENUeditStandard = 2;

// Event codes the menu hook takes.
inline constexpr int32_t MENUevCursor = 19;
inline constexpr int32_t MENUevIdle = 38;
inline constexpr int32_t MENUevBusyChanged = 39;
inline constexpr int32_t MENUevMenuCommand = 41;

// Cursor types.
inline constexpr int MENUcursorArrow = 1;
inline constexpr uint8_t MENUfirstFunctionKey = 1, MENUlastFunctionKey = 16;  // vchar of F1 to F16

// Texts.
inline constexpr int MENUtextAlt = 30, MENUtextCtrl = 31, MENUtextShift = 32;
inline constexpr int MENUtextCycle = 260;  // the title of menu 67; its lines follow
inline constexpr int MENUtextDesignCut = 104, MENUtextDesignPaste = 105, MENUtextDesignCopy = 109;
inline constexpr int MENUtextPasteSpecial = 139;
inline constexpr int MENUtextOffered9019 = 29070;

// The scrolling list window of menus taller than the screen.
inline constexpr int32_t MENUlineHeightEstimate = 21;
inline constexpr int32_t MENUseparatorHeightEstimate = 17;
inline constexpr int32_t MENUscreenMargin = 100;
inline constexpr int32_t MENUlistExtraWidth = 16;
inline constexpr int32_t MENUlistOffset = 30;
inline constexpr int32_t MENUlistHeight = 200;

// ---- menu classes and menu instances (menuclass.h, menuinst.h)
// Modifier names of platform 0 (platforms 1 and 2 use MENUtextAlt and MENUtextCtrl).
inline constexpr int MENUtextAlt0 = 28, MENUtextCtrl0 = 29;
// Description texts of properties.
inline constexpr int MENUtextTitleHelp = 1941, MENUtextEnabledHelp = 1942, MENUtextLineTextHelp = 1945;
inline constexpr int MENUtextTaskLocalHelp = 1947, MENUtextPositionHelp = 1983, MENUtextLineNumberHelp = 1984;

// Notation ids of menu classes, menu instances and their lines.
inline constexpr int MENUpropName = 1, MENUpropCopyLine = 9, MENUpropIsLine = 10, MENUpropIdent = 25;
inline constexpr int MENUpropLines = 151, MENUpropTag = 248, MENUpropTag2 = 250, MENUpropTitle = 400;
inline constexpr int MENUpropLineNumber = 440, MENUpropText = 444, MENUpropTaskLocal = 450, MENUpropStyle = 467;
inline constexpr int MENUpropEnabled = 506, MENUpropChecked = 571, MENUpropCascadeInstance = 572;
inline constexpr int MENUpropCascade = 574, MENUpropLevels = 575, MENUpropKey = 576, MENUpropModifiers = 577;
inline constexpr int MENUpropHelpText = 578, MENUpropAttached = 588, MENUpropHelpTopic = 759;
inline constexpr int MENUpropKey0 = 900, MENUpropKey1 = 901, MENUpropKey2 = 984, MENUpropLineValue = 1091;
inline constexpr int MENUpropDeferRebuild = 1158;
// Position constants 660 to 669 of the notation.
inline constexpr int MENUconstFirstPosition = 660, MENUconstLastPosition = 669;

// Menu commands of the method language.
inline constexpr int MENUcmdReplace103 = 67, MENUcmdReplace105 = 69, MENUcmdInstall = 180, MENUcmdRemove = 181;
inline constexpr int MENUcmdRemoveLast = 182, MENUcmdRemoveAll = 183, MENUcmdRebuildAll = 224;
inline constexpr int MENUcmdTestEnabled = 244, MENUcmdTestChecked = 245, MENUcmdTestInstalled = 248;
inline constexpr int MENUcmdDisableLine = 280, MENUcmdEnableLine = 281, MENUcmdCheckLine = 282;
inline constexpr int MENUcmdUncheckLine = 283, MENUcmdPopup = 490, MENUcmdPopupList = 491;
inline constexpr int MENUcmdMenuModeOn = 284, MENUcmdMenuModeOff = 285, MENUcmdRemove107 = 292;
inline constexpr int32_t MENUbuiltin107 = 107;  // the built-in menu command 292 takes out of the bar
// Errors of the menu commands.
inline constexpr int MENUerrNoMenu = 8114, MENUerrNoLine = 8116, MENUerrPopupNeedsMenu = 8213;
inline constexpr int MENUerrNoUndoRoom = 8129;
inline constexpr int32_t MENUpopupListMenu = 9300;
inline constexpr int MENUpopupListMaxLines = 255;
inline constexpr int MENUmaxLineReference = 30000;
inline constexpr int32_t MENUbuiltinLineBase = 11000;  // a line reference above it is a built-in command + 11000
// A chosen line's event: code 5 with the line as parameter 21.
inline constexpr int32_t MENUeventClick = 5;
inline constexpr int MENUparamLine = 21;

// ---- the menu editor's fields (menueditfields.h)
// Why a line's method cannot be opened: no such line, or one not changed here (only beeps).
inline constexpr int MNUerrNoLine = 1, MNUerrLineNotEditable = 2;
// The posted field commands (message 1031) of the bar and the list: insert a line, delete one.
inline constexpr uintptr_t MNUEDcommandInsert = 3, MNUEDcommandDelete = 4;
// The question asked before the current line is deleted.
inline constexpr int MNUEDtextDeleteLine = 6298;
// The border of the line list.
inline constexpr int16_t MNUEDlistBorder = 3;
// The in-place editor's questions to the list (message 1025): store the text, the edit ended.
inline constexpr uintptr_t MNUEDaskStore = 1, MNUEDaskEnded = 2;
// The in-place editor takes at most this many characters, and is this much wider than its text
// (an empty text: the least width).
inline constexpr int32_t MNUEDeditMost = 255, MNUEDeditSpare = 6, MNUEDeditLeast = 18;
// The method editor opened on a line's methods without naming one of them.
inline constexpr int16_t MNUEDanyMethod = -1;
// Operations of a property request: read, assign, may it be assigned.
inline constexpr int MNUEDopGet = 0, MNUEDopAssign = 9, MNUEDopCanAssign = 10;
