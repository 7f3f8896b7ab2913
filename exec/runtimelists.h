// Lists that describe the running system, made afresh for each question: the method call stack of
// the current execution context, innermost first, and the open libraries. The system function
// answers them (system values 192 and 195). Each list is made from a fixed column definition
// (column names are numbered texts) and handed over as a list the value owns; when the list
// cannot be made the value becomes an empty character value.
#pragma once

class fldval;

inline constexpr int RTLISTcallStack = 192;
inline constexpr int RTLISTlibraries = 195;

// Call stack: per call the class (an empty value: item references are not made here), the
// method's name, the line's name (its number), its position, its text, the call's values (an
// empty list) and the line (an empty value).
void RTcallStackList(fldval& out);
// Libraries: per open library its name and the name of its file.
void RTlibraryList(fldval& out);
