// Lists that describe the running system, made afresh for each question: the method call stack of
// the current execution context, innermost first, the visible windows, the open libraries and the
// run-time errors logged in server mode, and the fields selected in the top design window. The
// system function answers them (system values 192, 193, 194, 195 and 212). Each list is made from a fixed column definition
// (column names are numbered texts) and handed over as a list the value owns; when the list
// cannot be made the value becomes an empty character value.
#pragma once

class fldval;

inline constexpr int RTLISTcallStack = 192;
inline constexpr int RTLISTwindows = 193;
inline constexpr int RTLISTdesignItems = 194;
inline constexpr int RTLISTlibraries = 195;
inline constexpr int RTLISTloggedErrors = 212;

// Call stack: per call an item reference to its instance or class (an empty value when the class
// is gone), the method's name, the line's name (its number), its position, its text, the call's
// values (an empty list) and an item reference to its current line.
void RTcallStackList(fldval& out);
// Design items: per field selected in the top design window an item reference to the field of
// its class; no rows when the top window is no design window.
void RTdesignItemList(fldval& out);
// Libraries: per open library its name and the name of its file.
void RTlibraryList(fldval& out);
// Logged errors: per run-time error written to the event log its message, detail, method and
// line, oldest first.
void RTloggedErrorList(fldval& out);
// Windows: per visible, titled window from the top its title, an item reference to its instance
// (empty for a window of no instance) and whether it is an instance window; the first that has an
// instance is the current line.
void RTwindowList(fldval& out);
