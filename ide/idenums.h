// Named numbers of the design environment's layer: commands, texts and errors.
#pragma once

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
