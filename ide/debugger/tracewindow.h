// The trace log window (id 1920): the trace log's rows in a list that fills the window below its
// clear and print buttons and the entry of the maximum number of rows kept. A double click on a
// row that refers to a method line shows that line in the method editor.
#pragma once

#include <cstdint>

inline constexpr int32_t DBGtraceWindowId = 1920;
// The window's fields: the list (in the place of the template's stand-in), the buttons and the
// maximum's entry.
inline constexpr int32_t DBGtraceFieldList = 1, DBGtraceFieldClear = 10, DBGtraceFieldPrint = 11,
                         DBGtraceFieldMaximum = 20;
// The largest maximum the entry takes.
inline constexpr int32_t DBGtraceMaximumLimit = 99999999;

// The window's context menu (20270) and its commands.
inline constexpr int32_t DBGtraceMenu = 20270;
enum : int32_t {
    DBGtraceMenuClear = 999,
    DBGtraceMenuPrint = 1000,
    DBGtraceMenuStore = 1001,
    DBGtraceMenuTraceAlways = 1002,
    DBGtraceMenuDiagnostics = 1004,
};

class DBGtraceLogWindow;
// Empties the window's list and the trace log's rows.
void DBGclearTraceLog(DBGtraceLogWindow& window);
// A command of the context menu: clear, print, store the window's place, the maximum and the
// diagnostics switch as settings, toggle trace always or the diagnostic messages.
void DBGtraceMenuCommand(DBGtraceLogWindow& window, int32_t command);

// Whether "Send to trace log" lines marked as diagnostic messages add their rows: read from the
// settings at start-up, switched from the window's menu.
void DBGloadTraceSettings();
bool DBGshowsDiagnostics();
void DBGsetShowDiagnostics(bool on);

// Opens the window (or brings it to the front); a maximum above 0 becomes the trace log's.
void DBGshowTraceLog(int32_t maximum);
bool DBGtraceWindowOpen();
// The open window, null when none.
DBGtraceLogWindow* DBGtraceWindow();
// The open window reads the rows again and shows the last one.
void DBGreloadTraceWindow();
// The rows of the list as the window shows them (for tests): empty when it is not open.
int32_t DBGtraceWindowRows();
