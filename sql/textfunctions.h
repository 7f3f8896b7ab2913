// SQL text built from the program's own columns, and SQL information for calculations.
//
// The text functions take a column list (the packed list of column references their argument was
// tokenized into: columns, whole file classes or rows, "-" entries that take a column out, the
// options /N, /NN and /Q, and for search conditions the quoted SQL words of text 3340):
//   87 names      " a, b"
//   88 insert     " (a, b) VALUES (@[a], @[b])"
//   89 set        " SET a=@[a], b=@[b]"
//   90 columns    " a <type> [null text], ..." for creating a table on the server
//   91, 100 match " a = @[a] AND b = @[b]"; the first conjunction word (positions 1 and 2 of
//                 text 3340) and the first other word (the operator) change " AND " and " = "
// Every value is a bind reference, never the value itself. Called while a method's SQL command
// builds its statement, they write into that statement directly, bind each column there and
// leave their result empty. A column whose name holds "?" is left out whole.
//
// The information functions: system information 130 to 139 (function 42) from the current
// session's status, and function 81 (the module's folder, name or file, or a row of information
// the module answers to message 17).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/strings.h"

class fldval;
struct DAMstatusRecord;

// One entry of a column list: a column with its option (0 none, 1 /N, 2 /NN, 3 /Q), or an SQL
// word (its position in text 3340; ref is then empty).
struct SQLcolumnEntry {
    FVALREF ref;
    int option = 0;
    int word = 0;
};

// The column list of a packed list of column references.
void SQLcolumnList(const RECREF& ctx, const uint8_t* list, int32_t length, std::vector<SQLcolumnEntry>& out);
// The name a column is bound by: false when it cannot be named (it holds "?").
bool SQLbindReferenceName(const RECREF& ctx, const SQLcolumnEntry& column, str255& out);

// The functions, in place: value holds the packed column list on entry and the text on return.
void SQLnameListText(const RECREF& ctx, fldval& value);
void SQLinsertText(const RECREF& ctx, fldval& value);
void SQLsetText(const RECREF& ctx, fldval& value);
void SQLwhereText(const RECREF& ctx, fldval& value);
void SQLcolumnDefinitions(const RECREF& ctx, fldval& value);
// The function of that number (87 to 91, 100), as the calculation layer calls it. 0.
int SQLcolumnText(int function, const RECREF& ctx, fldval& value);

// The text with every calculation in square brackets replaced by its value, once: a value that
// holds brackets stays as it is. An unclosed "[" takes the rest of the text.
void SQLexpandBrackets(const RECREF& ctx, const std::string& in, std::string& out);

// Expands the calls of the listed functions (text 3352: sqlnames, sqlinsert, ...) in SQL text, in
// place: each call is evaluated in the method's context and its text replaces it. A name written
// after "<" is not a call: it changes case and the search for that name ends; nor is one inside a
// longer name or without "(" after it, which stays as it stands. Only a call whose argument is a
// plain list of names (columns, file classes, rows, "-" items, the /N, /NN and /Q options and
// quoted SQL words) is evaluated, so that SQL text from outside can never run method code; any
// other argument is refused with 806. On an error the text is left as it was. 0, 809 (a call
// without its ")"), or the evaluation's error.
int SQLexpandKeywords(const RECREF& ctx, std::string& text);

// Fills a status record from the current session (asking the module with message 9 when ask is
// set and the connection is open). 0.
int SQLfillStatusRecord(DAMstatusRecord& record, bool ask);
// A statement the module refused: #ERRCODE 8908 and #ERRTEXT its text with the module's own
// reason after it (what system information 132 gives), when the module gives one.
void SQLsetStatementFailed();
// System information 130 to 139 into out. 0.
int SQLsysInfo(int number, fldval& out);
// The same, as the calculation layer asks for it (function 42 in a context).
int SQLcalcSysInfo(int number, const RECREF& ctx, fldval& out);
// Function 81, in place.
void SQLmoduleInfo(const RECREF& ctx, fldval& value);
