// What the SQL commands ask of a session: executing its statement, fetching its rows (the fetch
// loop), asking the server's catalog, the batch size, module commands, the output file, the
// decimal and thousands characters, the result buffers, and the session-wide operations that
// close statements, set the into references and run named cursors.
//
// Requests that ask the server for something end the session's pseudo results (the lists of
// sessions that commands 414 and 1802 ask for). Errors are the mapped numbers of gate.h (1 for a
// connection that is not logged on); every one is also the connection's last error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/memory.h"

class qlist;
class strxxx;
class fldval;
class SQLconnection;
class SQLsession;
struct DAMdescribeRecord;
struct FVALREF;
struct RECREF;

// The wait cursor of the lower layers' long work (a data file waiting for a lock, a library
// opening): on and back, nested; only the main thread's calls change the cursor.
void SQLwaitCursor(bool on);

// ---- executing
// The session's statement: prepared, bound and executed; 1 when its connection is not logged on.
int SQLexecute(SQLsession& s);
// The same with the session's decimal and thousands characters as the program's own while it
// runs (its numbers go to the server as text in the server's form), put back afterwards; run only
// when the given connection and the active one are both logged on, else 1.
int SQLexecuteWithSeparators(SQLsession& s, const SQLconnection* given);
// The following fetches give the names of all sessions (or those on this session's connection).
void SQLrequestSessionList(SQLsession& s);
void SQLrequestCursorList(SQLsession& s);
// A statement about to run ends the session and cursor lists asked for before it and the count
// of rows delivered since the last statement.
void SQLendPseudoResults(SQLsession& s);

// ---- the fetch loop
// Where a fetch puts its rows. kind is 15 (output file), 17 (a list), 19 (the into references,
// one row), 27 (the columns of the schema class the thread's callback state names, one column a
// row), 42 (the cursor's own list) or 43 (a value array, one row).
struct SQLfetchRequest {
    int kind = 17;
    qlist* list = nullptr;                  // kind 17
    std::vector<fldval>* values = nullptr;  // kind 43
    int32_t rowLimit = 0;                   // kind 27: the rows taken in all (0: no limit)
};
// The rows a fetch into a class takes in all: a schema has room for no more columns than the
// ordinary limit, the large fetch lets a wider description through.
inline constexpr int32_t SQLclassFetchRows = 400;
inline constexpr int32_t SQLclassFetchRowsLarge = 32000;
// Runs the fetch: every row (kinds 19 and 43: one row) to the destination, until no row is left
// or the list is full, which end it without error. 0 or the error.
int SQLfetchRows(SQLsession& s, const SQLfetchRequest& request, const RECREF& ctx);

// The row output: column n of the row going to the request's destination, as raw data of a kind
// (fetchvalues.h: SQLraw*; turned into a value by SQLconvertColumnValue). A text number above 0
// puts that text in place of the data. Column 1 begins a new row of a list; the output file gets
// the value's text, after a tab from the second column on. 0, -1 when the output file cannot be
// written, or the destination's error.
int SQLputColumn(SQLsession& s, const SQLfetchRequest& r, int column, const void* data, int32_t length,
                 int textNumber, int kind);
// The two text destinations of a fetched row's column n (from 1): the output file takes the value's
// text, after a tab from the second column on (0, or -1 when the file cannot be written); the text
// writer of a fetch into a class hands the first seven values, as text of at most 255
// characters, to the definition of the class's column numbered by the session's row count (0 or
// the definition's error).
int SQLwriteFileColumn(SQLsession& s, int column, const fldval& value);
int SQLwriteTextColumn(SQLsession& s, int column, const fldval& value);
// The rows of the pseudo results, put through the row output: the next session of the list (its
// name, the last session on its connection, the module's text and name, the option name, whether
// logged on), or the next session on this one's connection (its name); -5 when none is left,
// which ends the request.
int SQLnextSessionRow(SQLsession& s, const SQLfetchRequest& r);
int SQLnextCursorRow(SQLsession& s, const SQLfetchRequest& r);
// While pseudo rows go out, the connection's characters are OS bytes and the statement word 0.
class SQLrowOutputScope {
public:
    explicit SQLrowOutputScope(SQLsession& s);
    ~SQLrowOutputScope();
    SQLrowOutputScope(const SQLrowOutputScope&) = delete;
    SQLrowOutputScope& operator=(const SQLrowOutputScope&) = delete;

private:
    SQLsession& session_;
    uint8_t kind_ = 1;
    int32_t word_ = 0;
};
// The fetch a command asks for: kind 15 the output file, 17 the list the name (or the reference)
// names, else the method's current list (2865 when it is no list), 19 the into references. 0 or
// the error.
int SQLfetchCmd(SQLsession& s, int kind, const std::string& name, const FVALREF* listRef, const RECREF& ctx);
// The rows of the result (a columns request's, or the pseudo results) define the columns of the
// schema class of that name seen from ctx's library: row n is column n, its values in order its
// name, type text, length, scale, null text, key flag and description. Columns beyond the last
// row are removed and the schema's server table becomes the table of the last columns request.
// 8749 when there is no schema class of that name; large lets 32000 rows through instead of 400.
// The thread's callback state names the class only while the fetch runs. 0 or the error.
int SQLfetchIntoClass(SQLsession& s, const std::string& className, bool large, const RECREF& ctx);

// ---- catalog requests (each closes the statement first; 1 when not logged on)
int SQLgetTables(SQLsession& s);
int SQLgetViews(SQLsession& s);
// kind 23 tables, 24 views; any other kind 8750.
int SQLgetCatalog(SQLsession& s, int kind);
// The table's columns (the name is also the thread's last table name); 8725 for no name.
int SQLgetColumns(SQLsession& s, const strxxx& name);
// The table's indexes ("name/U", "/N", "/A"); 8735 for no name, 8744 for another kind.
int SQLgetIndexes(SQLsession& s, const strxxx& name);
// kind 23 the table's columns, 24 its indexes; any other kind 8750.
int SQLgetColumnsOrIndexes(SQLsession& s, const strxxx& name, int kind);
// The module describes the result's columns (message 19), one row of the method's current list
// each: name, type name, length, scale, null text. 0 or the mapped error.
int SQLdescribeTypes(SQLsession& s, const RECREF& ctx);
// The host procedure of message 19: row n of the list being described (-1 no list, -2 past its
// maximum, -3 it cannot grow to n rows).
int16_t DAMhostDescribeRowProc(int32_t column, const DAMdescribeRecord* record) noexcept;
// Loads the session's character maps from the named files; an empty name frees them.
int SQLsetCharMaps(SQLsession& s, const strxxx& name);
// Every character below the blank outside quotes becomes a blank (carriage returns and line feeds
// stay while one of the session's options is set): what is prepared from the statement text. The
// characters of a quoted text are its value's and stay.
void SQLcleanStatementText(const SQLsession& s, std::string& text);
// A whole decimal number of rows per fetch: 8743 not a number, 8745 negative, 8746 refused.
int SQLsetBatchSize(SQLsession& s, const strxxx& text);
// Sends a module command (message 18); on success the answer (at most 255 characters) becomes
// the statement text. 1 when the module refused (-1), 8720 for any other refusal.
int SQLsendCommand(SQLsession& s, const strxxx& command);
// Text 3738 and the name as a module command; the name becomes the connection's option name.
int SQLsetModuleOption(SQLsession& s, const strxxx& name);

// ---- the output file
void SQLsetOutputFileName(SQLsession& s, const strxxx& name);
// Opens (creating when missing) the named file and moves to its end; false on failure or
// without a name.
bool SQLopenOutputFile(SQLsession& s);
void SQLcloseOutputFile(SQLsession& s);
void SQLdeleteOutputFile(SQLsession& s);

// ---- separators
// "d", "d/", "/t" or "d/t" (trimmed, upper-cased): 0, 8900 for any other form, 8901 to 8903 when
// the decimal character would equal the thousands character.
int SQLsetSeparators(SQLsession& s, const strxxx& text);

// ---- result buffers
inline constexpr int32_t SQLsmallBufferLimit = 2048;
// One block of memory behind a result column: small ones plain memory, larger ones a movable
// handle.
struct SQLbufferChunk {
    std::unique_ptr<uint8_t[]> small;
    handle large;
    bool isLarge = false;
    int32_t size = 0;
    void* data() { return isLarge ? static_cast<void*>(large.data()) : static_cast<void*>(small.get()); }
};
// Allocates size bytes (size becomes what was obtained, 0 on failure) and keeps the chunk with
// the session; the data address, null on failure.
void* SQLallocResultBuffer(SQLsession& s, int32_t& size);
void SQLfreeResultBuffers(SQLsession& s);

// ---- session-wide statement operations
// Closes the statement of the active session (scope other than 24 and 25), of every session on
// a connection equal to the active one (24), or of every session (25). The current session is
// current again afterwards. The mapped status of the last close message sent (0 when none).
int SQLcloseStatements(int scope);
// By text: text 8701 every session, text 8705 those of the current connection, empty the active
// session; any other text 8729.
int SQLcloseStatementsByText(const strxxx& text);
// Appends the references (the session's into references are emptied first with reset) whose
// names hold no "?"; at most 400 are kept. 1 for an empty list, else 0.
int SQLsetIntoReferences(SQLsession& s, const std::vector<FVALREF>& refs, bool reset);
// Selects (making it when missing) the named cursor of the current connection, then logs off and
// removes the current session.
int SQLcloseCursorCmd(SQLconnection* c, const strxxx& name);
// Selects the named cursor (it must exist), then executes its statement.
int SQLexecuteCursorCmd(SQLconnection* c, const strxxx& name);
