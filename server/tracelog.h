// The trace log: one list of text rows the whole program appends to (server events, the
// executor's unhandled errors, traced lines, messages of many layers), kept to a maximum number
// of rows. Run-time error reports also go to "INTERROR.TXT" in the program folder, only when that
// file existed the first time one was reported in the run; the file is never created.
//
// The list changes only under the global lock, so rows may come from any thread. Its window
// (which shows a copy of the list) comes with the design environment: the model tells it of new
// rows through refreshWindow, and from threads other than the main one through one queued
// application command 1922 at a time.
#pragma once

#include <cstdint>
#include <string>

class strxxx;
class qlist;

// The columns of a row.
enum : int {
    DBGcolFirst = 1,      // first text, up to 255 characters
    DBGcolSecond = 2,     // second text
    DBGcolPosition = 3,   // a method position (binary) when the row refers to a method line
    DBGcolVariable = 4,   // a variable reference (binary)
    DBGcolClass = 5,      // a class reference (binary)
    DBGcolHighlight = 6,  // 1 when the row is highlighted
};

inline constexpr int DBGcfgGroup = 23;
inline constexpr int DBGcfgMaximum = 1001;
inline constexpr int32_t DBGdefaultMaximum = 200;
inline constexpr int32_t DBGcmdReloadTrace = 1922;

// Adds a row: the texts (either may be none) with tabs made blanks; with toFile, also a line of
// the error file. Nothing once trace logging is disabled.
int DBGaddTraceLine(const strxxx* first, const strxxx* second, bool highlight, bool toFile);
// Makes room for a row and appends an empty one: its number. The caller holds the global lock.
int32_t DBGtraceNewRow(bool& redrawAll);
// Tells the trace log window of a new row (when it is open).
void DBGtraceRefresh(int32_t row, bool redrawAll);
// Removes every row.
void DBGtraceFlush();

// The maximum number of rows kept (0 or less: no limit); read from the settings on first use.
int32_t DBGtraceMaximum();
void DBGsetTraceMaximum(int32_t maximum);
// Switched off when the run-time shuts down; nothing is added afterwards.
void DBGsetTraceEnabled(bool on);

// Rows as they stand (under the lock): the two texts of each, "first | second".
int32_t DBGtraceRowCount();
std::string DBGtraceRowText(int32_t row);
bool DBGtraceRowHighlighted(int32_t row);
// The command 1922 that a row from another thread queued has run: the next one may queue again.
void DBGtraceReloadDone();
// A new run as far as the model knows: rows, the error file's test, the maximum and the switch.
void DBGtraceReset();
