// Named numbers of the file class editor: its window and dialog ids, field numbers, commands,
// notifications, event codes and message texts.
#pragma once

#include <cstdint>

// ---- windows
inline constexpr int FCEeditorKind = 300;  // the class editor kind and the window id
inline constexpr int FCEmenuId = 300;
inline constexpr int FCEconnectionsWindow = 301;
inline constexpr int FCEmodeWindow = 302;
inline constexpr int FCEsizeWindow = 303;
inline constexpr int FCEfieldsTemplate = 304;
inline constexpr int FCEwindowTemplate = 305;
inline constexpr int FCEdataFileBrowserWindow = 1400;
inline constexpr int FCEsettingsGroup = 12;
inline constexpr int32_t FCEcheckEventKind = 13;  // the queued data-file check
inline constexpr int FCEmaxColumns = 400;
inline constexpr int FCEcolumnCells = 6;
inline constexpr int FCEindexCells = 4;
inline constexpr int FCEmaxIndexParts = 9;
inline constexpr int FCEmaxKeyLength = 75;
inline constexpr int FCEmaxConnections = 12;
inline constexpr int32_t FCEmaxLength = 100000000;
inline constexpr uint32_t FCEbackgroundColour = 0x80000033;

// ---- fields of the editor
enum : int {
    FCEfName = 3,
    FCEfType = 4,
    FCEfLength = 5,
    FCEfSubtype = 6,
    FCEfDescription = 7,
    FCEfColumnList = 10,
    FCEfOptionClear = 12,
    FCEfOptionSet = 13,
    FCEfOptionBit1 = 14,
    FCEfIndexed = 15,
    FCEfSwitch = 16,
    FCEfIndexList = 17,
    FCEfIndexName = 19,
    FCEfIndexColumns = 20,
    FCEfKeyLength = 21,
    FCEfUnique = 22,
    FCEfPartFlag = 23,
    FCEfNumberSet = 24,
    FCEfBackground = 25,
    FCEfAlwaysInput = 26,
    FCEfTitle1 = 901,
    FCEfTitle2 = 902,
    FCEfLabel903 = 903,
    FCEfSubtypeLabel = 904,
    FCEfKeyLabel = 905,
};

// ---- commands (FCEcommand; numbers above 2000 lose 2300 first)
enum : int {
    FCEcmdClose = 2,
    FCEcmdRevert = 3,
    FCEcmdConnections = 4,
    FCEcmdMode = 5,
    FCEcmdSize = 6,
    FCEcmdPrint = 10,
    FCEcmdNextColumn = 11,
    FCEcmdNewIndex = 12,
    FCEcmdSaveSettings = 1001,
    FCEcmdEnabledUnlessReadOnly = 2312,
};

// ---- notifications (fileclasseditor::onNotify)
enum : int {
    FCEnoteRebuild = 1,
    FCEnoteCommit = 9,
    FCEnoteReload = 11,
    FCEnoteLibraryOptions = 25,
    FCEnoteRevert = 27,
};

// ---- window messages the editor answers
enum : int {
    FCEmsgMinMax = 36,
    FCEmsgMenusSetUp = 1030,
    FCEmsgCommand = 1031,
    FCEmsgBuildMenu = 1036,
    FCEmsgState = 1037,
    FCEmsgTitles = 1038,
    FCEmsgToolCommand = 1039,
    FCEmsgDragItem = 1044,
};
inline constexpr int FCEstateReadOnly = 41;
inline constexpr int FCEmenuLine = 21015;

// ---- field event codes
enum : int {
    FCEevFocusIn = 3,
    FCEevLeave = 4,
    FCEevPick = 5,
    FCEevClick = 6,
    FCEevFocusList = 128,
    FCEevSelectAll = 114,
    FCEevOk = 24,
    FCEevCancel = 25,
};

// ---- the go-to request's parts
enum : int { FCEpartName = 1, FCEpartSubtype = 2, FCEpartDescription = 3 };

// ---- commit answers (FCEcommitField)
enum : int { FCEunchanged = 0, FCErefuse = 1, FCEchanged = 2, FCEkeepFocus = 14 };

// ---- texts
enum : int {
    FCEtxtTitle = 3000,
    FCEtxtBadLength = 3001,
    FCEtxtEstimate = 3003,
    FCEtxtTooManyConnections = 3006,
    FCEtxtBadKeyLength = 3007,
    FCEtxtTitleFirst = 3120,  // 3120 to 3122: the window's three title texts
    FCEtxtColumnWidths = 3214,
    FCEtxtIndexWidths = 3216,
    FCEtxtTypeNames = 3218,
    FCEtxtNumberFirst = 3219,  // 3219 to 3235
    FCEtxtNumberLast = 3235,
    FCEtxtDateFirst = 3240,  // 3240 to 3245
    FCEtxtDateLast = 3245,
    FCEtxtLabelDate = 3259,
    FCEtxtLabelLength = 3260,
    FCEtxtLabelNumber = 3261,
    FCEtxtTitleIndexes2 = 3262,
    FCEtxtSwitchToColumns = 3263,
    FCEtxtSwitchToIndexes = 3264,
    FCEtxtTitleColumns2 = 3265,
    FCEtxtTitleColumns1 = 3266,
    FCEtxtTitleIndexes1 = 3267,
    FCEtxtNo = 3268,
    FCEtxtYes = 3269,
    FCEtxtDateFormat = 3270,
    FCEtxtDuplicateIndex = 3271,
    FCEtxtDeleteIndex = 3272,
    FCEtxtTooManyParts = 3280,
    FCEtxtBitLabelNumber = 3281,
    FCEtxtBitLabelOther = 3282,
    FCEtxtColumnInIndexes = 3283,
    FCEtxtWrongFirstColumn = 3284,
    FCEtxtRevert = 4002,
    FCEtxtBadIndexName = 4062,
    FCEtxtLibraryClosed = 4081,
    FCEtxtNoDetail = 14026,
    FCEtxtNotEditable = 1551,
    FCEtxtBadName = 1546,
    FCEtxtNameTaken = 1547,
};

// ---- icons of object class texts in the column list
inline constexpr int32_t FCEiconQualified = 1652;
inline constexpr int32_t FCEiconClass = 1712;
