// Error numbers of the library layer that more than one file uses.
#pragma once

#include <cstdint>

#include "datafile/errnums.h"

inline constexpr int LIBerrUpdateRefused = 1028;    // a change of the class table was refused
inline constexpr int LIBerrNotLibrary = 1107;       // not a usable library (or the upgrade was declined)
inline constexpr int LIBerrNoMemory = 1109;         // out of memory
inline constexpr int LIBerrNotOpen = 1202;          // a class of a closed library
inline constexpr int LIBerrRecordTooNew = 1286;     // a class record of a later format version
inline constexpr int LIBerrRecordTooOld = 8098;     // a class record of an earlier format version
inline constexpr int LIBerrTooOld = 1585;           // library format too old
inline constexpr int LIBerrConversion = 1586;       // the conversion of an older library failed
inline constexpr int LIBerrOpenInteractive = 1577;  // already open, and the open is interactive
inline constexpr int LIBerrOwnedByTask = 1578;      // already open as a library owned by a task
inline constexpr int LIBerrPrivate = 1587;          // private to a task, opened interactively
inline constexpr int LIBerrNameInUse = 25202;       // the internal name is used by another library
inline constexpr int LIBerrPassword = 25203;        // a password is required and none matched
inline constexpr int LIBerrNoText = 8115;           // an open or create command without text
inline constexpr int LIBerrNotMainContext = 25171;  // a library command off the main context
inline constexpr int LIBerrWorkRefused = 1277;      // the data file's work context could not be had
inline constexpr int LIBerrComposed = 101;          // the global error text has been set
inline constexpr int LIBerrFileDamaged = 1005;      // the library file is damaged
inline constexpr int LIBerrClassTableDamaged = 1056;
inline constexpr int LIBerrNoStartupTask = 1057;  // the start-up task the library names is none of its task classes
inline constexpr int LIBerrWrongProduct = 1117;
// The library file could not grow (at all, or as far as asked); the composed text says its size.
inline constexpr int LIBerrNotGrown = 13013;
inline constexpr int LIBerrGrownLess = 13014;  // the program's identity text lacks the product word

// Errors of data managers that a library reads as its own (tqappfile::mapError) although this
// system's data manager does not raise them: files and peers may still carry them.
inline constexpr int LIBdmErrFileDamaged1206 = 1206;   // read as a damaged library file
inline constexpr int LIBdmErrTableDamaged1029 = 1029;  // read as a damaged class table
inline constexpr int LIBdmErrTableDamaged1271 = 1271;

// Codes of the library file's run-time reports (source "appfile") besides those of its writers:
// the class table's name index could not be walked, so classes are listed from its rows (the
// library's file name); a row of the class table could not be read and is left out of a listing (its
// class number); a class's record, kept apart from its row, could not be read (its class number).
inline constexpr int LIBrtNameIndexBroken = 10;
inline constexpr int LIBrtClassRowUnreadable = 11;
inline constexpr int LIBrtClassRecordLost = 12;  // a class row whose record (stored apart) cannot be read

// Numbers of classes.
inline constexpr int32_t LIBlibraryRecord = 256;            // the library record (kind 14)
inline constexpr int32_t LIBfirstCacheOnly = 0xFF00000;     // classes that live only in the cache
inline constexpr int32_t LIBlastFileClass = 99;             // file classes take 1 to 99 when they can
inline constexpr int32_t LIBclassTablePseudo = 0x3FFFFFFF;  // stands for the class table itself

inline bool LIBisCacheOnly(int32_t number) { return number > 0xFEFFFFF; }

// Class kinds (the kind column of the class table). A table class has methods and names the
// schema or query class its lists are defined from; a query class only lists columns.
enum : int {
    LIBkindFile = 1,
    LIBkindWindow = 2,
    LIBkindReport = 3,
    LIBkindSearch = 4,
    LIBkindMenu = 5,
    LIBkindTask = 6,
    LIBkindCode = 7,
    LIBkindToolbar = 8,
    LIBkindSchema = 9,
    LIBkindTable = 10,
    LIBkindObject = 11,
    LIBkindQuery = 12,
    LIBkindSystemTable = 13,
    LIBkindLibraryRecord = 14,
    LIBkindAny = 21,  // every valid kind, where a caller asks for all classes
    LIBkindRemoteTask = 32,
    LIBkindRemoteForm = 33,
    LIBkindFolder = 34,
};

// Operations on the recently edited classes (the classMenuUpdate service).
enum : int {
    LIBclassMenuEmpty = 0,
    LIBclassMenuDesign = 1,
    LIBclassMenuMethods = 2,
    LIBclassMenuDropClass = 3,
    LIBclassMenuRename = 4,
    LIBclassMenuDropLibrary = 5,
};
