// Error numbers of the data file engine that more than one file reports or tests for. Each is
// also the number of its message text (datafile/texts.txt); a number that one file alone uses
// stays a named constant in that file. File errors are FILEerr* and out of memory ERRnoMemory
// (core/errnums.h, included here).
#pragma once

#include "core/errnums.h"

// Stands for the transaction's pending error: the error was recorded where it happened.
inline constexpr int DMerrPending = 27;
// No record at the place asked for.
inline constexpr int DMerrNoRecord = 22;
// A key, record piece or lock that was looked for is not there.
inline constexpr int DMerrNotFound = 23;
// The data file is damaged or is not a data file of this version.
inline constexpr int DMerrDamaged = 503;
// A segment file of the data file could not be opened.
inline constexpr int DMerrSegmentMissing = 504;
// No block (or no room in the journal) can be had.
inline constexpr int DMerrFull = 1009;
inline constexpr int DMerrNotOpen = 1010;
// The record (or the lock table guarding it) is in use by someone else.
inline constexpr int DMerrRecordInUse = 1028;
// The volume does not support byte locks, so the file cannot be shared.
inline constexpr int DMerrNoLocks = 1276;
inline constexpr int DMerrLockTableDamaged = 1284;
inline constexpr int DMerrReadOnly = 1593;
// An index of the file class is damaged.
inline constexpr int DMerrIndexBroken = 1262;
// An index is damaged, so a new index could not be made from it.
inline constexpr int DMerrIndexNotMade = 1263;
// The file class was deleted or changed by someone else.
inline constexpr int DMerrClassGone = 1265;
// A unique index already holds the key.
inline constexpr int DMerrDuplicate = 1279;
// The record is already in use by another record buffer of the same task.
inline constexpr int DMerrInUseHere = 1231;
// A column that must hold a value is empty.
inline constexpr int DMerrColumnEmpty = 1280;
// The segment files could not be opened again after a mode change; the file was closed.
inline constexpr int DMerrReopenFailed = 1274;
// A later version marked the library (or the data file) unusable for this one.
inline constexpr int DMerrLibraryUnusable = 22255;
inline constexpr int DMerrDataFileUnusable = 22256;

// Query operations that a compiled search class hands its query builder (besides the clause codes
// of its comparisons).
inline constexpr int SRCHopTrue = 30;         // an always-true condition: an empty group
inline constexpr int SRCHopCalculation = 31;  // a calculation condition
inline constexpr int SRCHopAnd = 40;
inline constexpr int SRCHopOr = 41;
inline constexpr int SRCHopOpen = 43;         // opening bracket
inline constexpr int SRCHopClose = 45;        // closing bracket
inline constexpr int SRCHopBegin = 47;
inline constexpr int SRCHopEnd = 48;

// Hash variables the data manager computes (columns of the hash group, 103 to 126 by text 704).
enum : int {
    DMhashDate = 63,   // now, as a date and time
    DMhashTime = 100,  // now, as a time
    DMhashFlag = 101,
    DMhashCurrentLine = 102,
    DMhashLineMaximum = 103,
    DMhashLineCount = 104,
    DMhashDateFormat = 109,
    DMhashTimeFormat = 110,
    DMhashColumn = 111,
    DMhashLibValue = 112,
    DMhashPi = 113,
    DMhashDigits = 114,   // a small integer kept between -20 and 20
    DMhashRadians = 115,  // a switch
    DMhashFraction = 116,
    DMhashListName = 117,
    DMhashTicks = 118,
    DMhashSelected = 120,
    DMhashStampFormat = 121,
    DMhashEventField = 122,
    DMhashSortField = 123,
    DMhashErrorCode = 124,
    DMhashErrorText = 125,
    DMhashNull = 126,
    DMhashStoredOnly = 150,  // only its stored column, never computed
    DMhashNullText = 240,    // reads NULL as DMhashNull does
};
