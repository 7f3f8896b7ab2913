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
struct FVALREF;
struct RECREF;

// ---- executing
// The session's statement: prepared, bound and executed; 1 when its connection is not logged on.
int SQLexecute(SQLsession& s);
// The following fetches give the names of all sessions (or those on this session's connection).
void SQLrequestSessionList(SQLsession& s);
void SQLrequestCursorList(SQLsession& s);

// ---- the fetch loop
// Where a fetch puts its rows. kind is 15 (output file), 17 (a list), 19 (the into references,
// one row), 42 (the cursor's own list) or 43 (a value array, one row).
struct SQLfetchRequest {
    int kind = 17;
    qlist* list = nullptr;                  // kind 17
    std::vector<fldval>* values = nullptr;  // kind 43
};
// Runs the fetch: every row (kinds 19 and 43: one row) to the destination, until no row is left
// or the list is full, which end it without error. 0 or the error.
int SQLfetchRows(SQLsession& s, const SQLfetchRequest& request, const RECREF& ctx);

// ---- catalog requests (each closes the statement first; 1 when not logged on)
// kind 23 tables, 24 views; any other kind 8750.
int SQLgetCatalog(SQLsession& s, int kind);
// kind 23 the table's columns, 24 its indexes ("name/U", "/N", "/A"); any other kind 8750.
int SQLgetColumnsOrIndexes(SQLsession& s, const strxxx& name, int kind);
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
// Appends the references (the session's into references are emptied first with reset) whose
// names hold no "?"; at most 400 are kept. 1 for an empty list, else 0.
int SQLsetIntoReferences(SQLsession& s, const std::vector<FVALREF>& refs, bool reset);
// Selects (making it when missing) the named cursor of the current connection, then logs off and
// removes the current session.
int SQLcloseCursorCmd(SQLconnection* c, const strxxx& name);
// Selects the named cursor (it must exist), then executes its statement.
int SQLexecuteCursorCmd(SQLconnection* c, const strxxx& name);
