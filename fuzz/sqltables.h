// The built-in SQL engine as the SQL targets drive it: a session made once, a data file attached
// as the built-in module attaches one, statements parsed and executed as the module runs them, a
// SELECT's rows fetched and its cursor freed, and the catalog listed. Whatever a file or a
// statement holds, the answers are error numbers and every cursor handed out is freed again.
#pragma once

#include <string>
#include <vector>

struct DAMrowSet;

// Starts the runtime and the SQL session the targets share (once).
void FUZZstartSqlSession();

// Attaches the data file at the path as the session's file: false when it does not open.
bool FUZZsqlAttach(const std::string& path);
void FUZZsqlDetach();

// Parses and executes one statement, with the bind values of `parameters` when there are any: a
// SELECT's cursor is handed back, else none.
void* FUZZsqlExecute(const std::string& text, DAMrowSet* parameters);

// Describes a cursor's columns and fetches at most `maxRows` rows as the module does, then frees
// it: a cursor once freed is refused.
void FUZZsqlDrain(void* cursor, int maxRows);

// The rows of a cursor, each its values' texts (NULL as "\1NULL") after each of which 0x1F
// stands; at most maxRows (cut set when there were more). The cursor is freed; false when a
// fetch was refused.
bool FUZZsqlRows(void* cursor, int maxRows, std::vector<std::string>& rows, bool& cut);

// Every table of the catalog, its columns and its indexes, each list freed.
void FUZZsqlListCatalog();

// Makes a data file at the path holding the tables emp (id INTEGER with a unique index, name
// CHAR(30), dept CHAR(10) with an index, salary NUMBER) and dept (code CHAR(10), title CHAR(30)),
// with the five people and two departments the SQL targets know, and `morePeople` more (ids from
// 6 up, in three departments), so that the indexes grow beyond one leaf. False when it could not
// be made.
bool FUZZmakeSqlTables(const std::string& path, int morePeople);
