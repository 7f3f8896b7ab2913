// The data files of the application: opening and closing the native data files that methods use,
// beside the libraries.
//
// The data manager keeps the list of open data files (its file references, datafile/filemanager.h);
// this module gives each one an internal name that is unique among the open data files (compared
// without regard to case), flags it to close with the others (the reference's listed flag, byte0), tells
// the design environment, the data file examiner and the execution contexts, remembers the data
// file opened first in slot 1 of every open library's record, and closes data files one by one or
// all together. It also opens a library's default data file.
//
// A default data file is created when missing only beside its library: a library may name a data
// file anywhere, but it never makes the program create a file elsewhere (such a file must exist).
// An internal name that cannot be made unique fails with 25205 instead of being stored twice.
//
// Runs on the main execution context; the data manager's list is changed only here.
#pragma once

#include <cstdint>

#include "core/file.h"
#include "core/strings.h"

class DMfileRef;
class libfile;

inline constexpr int APPerrDataFilesRestricted = 1437;
inline constexpr int APPerrDataFileNameInUse = 25205;
inline constexpr int APPerrNoLibrary = 1;
// The application events of the first data file opened and the last one closed.
inline constexpr int APPeventDataFileOpened = 34;
inline constexpr int APPeventDataFileClosed = 35;

struct APPdataFileArgs {
    bool create = false;
    bool closeOthers = false;  // closes every data file flagged to close with the others first
    bool readOnly = false;
    const strxxx* internalName = nullptr;  // empty or none: derived from the file name
    bool interactive = false;
};

// 0 with the open data file, or the error: 1437 restricted, 25205 the internal name is used, 101
// the file could not be created or opened (the global error text names it), or the engine's.
int APPopenDataFile(DMfileRef*& out, const strxxx& fileName, const FILEfolder& folder, const APPdataFileArgs& args);
// Closes one data file, or every open one (none given), each only when flagged to close with the
// others if asked.
void APPcloseDataFile(DMfileRef* file, bool onlyFlagged);
DMfileRef* APPfindDataFile(const strxxx& internalName);
// From null: the first; false (null) after the last or when the file given is no longer open.
bool APPnextDataFile(DMfileRef*& file);
// Opens the default data file of the library (the first open one when none is given): 0, 1 when
// no library is open, or the error of the open (after the user was asked for another file).
int APPopenDefaultDataFile(libfile* library);
// The default data file's name (OS text) and whether it may be created: slot 1 of the library
// record, else the library's file name with ".QD1"; creation only beside the library.
bool APPdefaultDataFileName(libfile* library, strxxx& out, bool& mayCreate);

// A data file opened under a name of its own by the root object (its context is opaque: 0 or the
// error of the open), and its close.
int LIBopenNamedDataFile(const strxxx& path, int32_t segment, bool readOnly, void*& context);
void LIBcloseNamedDataFile(void* context);

// Renames an open data file: 0, or 25205 when another open data file has the name (the file's
// own name answers 0 and changes nothing). changed tells whether the name changed.
int APPrenameDataFile(DMfileRef* file, const strxxx& name, bool& changed);

// The data-file restriction: while on, only the design environment's tasks open data files.
void APPsetDataFilesRestricted(bool on);
bool APPdataFilesRestricted();
// Whether a data file was opened since the last one closed.
bool APPdataFileOpened();
