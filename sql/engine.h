// The built-in SQL engine: statements that the built-in SQL module parsed into trees
// (sql/sqltree.h) run over the native data files of the connection's catalog file, or over the
// file classes the calling method sees when no catalog file is attached.
//
// The engine has no expression evaluator of its own: expressions become calculation text that the
// calculation layer tokenizes and evaluates, search conditions become the data manager's compiled
// searches, and rows come from the native multi-file query. Calculation text is made only of the
// column names the engine resolved, the operators + - * /, parentheses, the functions of an
// allow-list and literals written in the calculation language's own quoting; a stored value never
// becomes calculation text unescaped.
//
// Every statement that changes data runs in one transaction of its own: it commits when the whole
// statement succeeded and is rolled back otherwise, so a failure leaves the files as before. In a
// connection's manual mode the changes of its statements wait in one transaction until a commit
// or a rollback (enginetransaction.cpp).
//
// A cursor (a SELECT) lives until the module frees it (callback type 6); cursors are known to the
// engine, and a cursor address it did not hand out is refused. Nothing is thrown out of the
// entries.
#pragma once

#include <cstdint>

#include "sql/damproto.h"

// Callback type 3: runs the statement; for a SELECT the record's cursor receives the cursor.
int SQLENGexecute(DAMcbExecute& record);
// Callback types 4 (first row, direction 0) and 5 (next, direction 2): 0, 22 at the end (the end
// flag set), or an error. Each result column's first data word receives the address of the
// column's value (transfer type 11), valid until the next fetch or until the cursor is freed.
int SQLENGfetch(DAMcbFetch& record, int direction);
// Callback type 6.
int SQLENGfreeCursor(void* cursor);
// The connection's manual transaction thrown away and its mode forgotten (its data file closes,
// or it goes away).
class SQLconnection;
void SQLENGendManual(const SQLconnection& c);
// Callback type 9.
int SQLENGcolumnCount(DAMcbColumnCount& record);
// Callback type 10: one column's name, type text, length, scale and whether it accepts NULL.
int SQLENGdescribeColumn(DAMcbDescribeColumn& record);
// Whether the engine handed out this cursor and has not freed it.
bool SQLENGisCursor(const void* cursor);
// The number of cursors alive (tests).
int SQLENGcursorCount();

// The building codes of the search that the WHERE clause of a SELECT builds, in order (tests
// look at the shape of a translation). Filled only while recording is on.
void SQLENGrecordSearch(bool on);
const int* SQLENGrecordedSearch(int& count);
