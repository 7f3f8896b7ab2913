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
struct FVALREF;
struct THRVclassRef;

// A method position: the class, the item and method that hold the method, and a line from 1.
// Rows keep it in column 3 as bytes, big-endian field by field: the library (8 bytes, meaningful
// only in this process), class number (4), item (2), method (2), line (4), the one-time and
// disabled bytes, 4 reserved bytes.
struct DBGposition {
    void* library = nullptr;
    int32_t classNumber = 0;
    int16_t item = 0;
    int16_t method = 0;  // negative: no method
    int32_t line = 0;
    uint8_t oneTime = 0;
    uint8_t disabled = 0;
    bool isEmpty() const { return !library && classNumber == 0; }
};
inline constexpr int32_t DBGpositionBytes = 26;
void DBGpositionPack(const DBGposition& position, uint8_t* out);
bool DBGpositionUnpack(const uint8_t* bytes, int32_t length, DBGposition& out);

inline constexpr int DBGtextMessageInstead = 1075;  // first text of a message kept from a box
inline constexpr int32_t DBGcmdReopenTrace = 1909;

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
// The same with both texts given: how every layer's trace lines reach the log's rows.
void DBGtraceTexts(const strxxx& text, const strxxx& detail, bool highlight, bool toFile);
// A row of one text, as the library's conversions and recompiles write them.
void DBGtraceText(const strxxx& text);
// A traced method line: column 1 the position's text, column 2 the given text (else the line's
// own text, which then goes to column 1 too), column 3 the position. Only for a position with a
// library or class and a line above 0.
void DBGtraceLine(const DBGposition& position, const strxxx* text, bool highlight);
// A row that refers to a variable (column 4: its kind, number and extra, big-endian 4, 2 and 4
// bytes) or to a class (column 5: the library, 8 bytes, and the class number, 4 bytes).
void DBGtraceVariable(const strxxx* first, const strxxx* second, const FVALREF& variable);
void DBGtraceClass(const strxxx* first, const strxxx* second, const THRVclassRef& cls);
// The text of a position: library, class, item (when above 0), method, each after "/" but the
// library ("." after it); with line text, the line's text after a tab, or in lineText when given.
// Empty when the position names nothing, or a library that is not open or lacks the class.
void DBGmethodLineText(const DBGposition& position, bool withLineText, strxxx& out, strxxx* lineText);
// A message that may not open a box (while the window layer tracks): a row of text 1075 and the
// error's text; the trace log window is asked for (command 1909, once). The answer stands for the
// box's: false when modal, else whether the result is 1 (Yes).
bool DBGlogMessageBox(int result, int errorNumber, const strxxx* errorData, bool modal);
// What a row refers to (false when it refers to no position).
bool DBGtraceRowPosition(int32_t row, DBGposition& out);
std::string DBGtraceRowBinary(int32_t row, int column);

// Makes room for a row and appends an empty one: its number. The caller holds the global lock.
int32_t DBGtraceNewRow(bool& redrawAll);
// Tells the trace log window of a new row (when it is open).
void DBGtraceRefresh(int32_t row, bool redrawAll);
// Removes every row.
void DBGtraceFlush();
// A copy of the rows as they stand (taken under the lock): 0 or an error.
int DBGtraceCopyList(qlist& out);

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
