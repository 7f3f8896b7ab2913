// ide/datatools/transferwindows: the design environment's windows of data export and import, over the one
// column set of transferdesign.h:
//   - the export window (1700): the format, the main file, the columns (one of them the key that
//     orders the records) and whether only the thread's record list goes out; OK asks for the
//     export file and writes the main file's records into it;
//   - the import format window (1820): the format, and whether the file dialog shows every file;
//     OK asks for the import file, opens it and opens the import window for it;
//   - the import window (1800): the main file, the columns the file's fields go into and whether
//     the records are inserted or update the records of the same key; OK imports and closes;
//   - the class and library picker (1710): a file class or a window class gives the columns, or
//     another open library becomes the window's library.
// The export and import windows' buttons 3701 to 3707 and 3801 to 3807 run their commands: 1 pick
// a file class, 2 pick a window class, 4 insert a column, 5 delete one, 6 clear them all, 7 pick
// another library (two libraries must be open); 8 keeps the window's place.
#pragma once

#include <cstdint>
#include <memory>

#include "ide/datatools/transferchannels.h"

inline constexpr int32_t XFRexportWindowId = 1700, XFRpickerWindowId = 1710, XFRimportWindowId = 1800,
                         XFRformatWindowId = 1820;
// The window's fields (the template's; the lists take the places of stand-ins).
inline constexpr int32_t XFRfieldFormats = 1, XFRfieldColumns = 2, XFRfieldFormats2 = 7, XFRfieldMainFile = 20,
                         XFRfieldFlagA = 21, XFRfieldInsert = 21, XFRfieldUpdate = 22, XFRfieldColumn = 30,
                         XFRfieldKey = 31, XFRfieldImportFile = 850, XFRfieldFormatName = 851,
                         XFRfieldAllFiles = 10, XFRfieldPickList = 1;
// The command numbers of the two windows: the offset added to these.
inline constexpr int32_t XFRexportCommands = 3700, XFRimportCommands = 3800;
inline constexpr int XFRcmdPickFileClass = 1, XFRcmdPickWindowClass = 2, XFRcmdInsertColumn = 4,
                     XFRcmdDeleteColumn = 5, XFRcmdClearColumns = 6, XFRcmdPickLibrary = 7, XFRcmdKeepPlace = 8;

// Application command 1700: brings the export window to the front or opens it. 0 or 1109.
int XFRopenExportWindow();
// Application command 1820: the same for the import format window.
int XFRopenFormatWindow();
// The import window for a reader whose source is set (the import file open): the reader begins
// its import, its columns (for the transfer file the names the file holds) become the design
// set's, and a new import window takes the reader (an open one closes). 0 or the error.
int XFRopenImportWindow(std::unique_ptr<xfrchannel> reader);
// Whether the data tools can export: a library is open.
bool XFRcanExport();
