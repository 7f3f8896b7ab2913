// The host callback: what a data access module asks of the host inside its own sqlmain call
// (sql/damproto.h, eDAMcallback), and the per-thread record in which the answers are collected.
//
// The callback answers only while a connection is active (8853 otherwise). It keeps the last
// error of the thread: type 8 sets it, types 1 to 5, 11 and 13 to 16 leave their outcome in it
// (101 takes the data manager's composed text with it), and type 7 hands the code and its text
// over. The catalog types list the file classes the calling method sees (type 1), the columns of
// one (type 2) and its indexes (type 11) in chains the host allocates and frees on type 0.
//
// A module may open one native data file for its connection (type 13; type 14 closes it): its
// file classes become tables that the catalog types list and resolve, under a record of the
// connection's own, and a file class the file withholds is refused (8802).
//
// Every text a module passes is read within its record's field: a name without its terminator
// there is refused. Statement work (types 3 to 6, 9 and 10) is the built-in engine's (engine.h);
// a fetch past the last row answers 0 with the end flag set.
// Nothing is thrown out of the callback.
#pragma once

#include <cstdint>

#include "calc/valueref.h"
#include "core/strings.h"
#include "sql/damproto.h"

class CALCsqlBuilder;
class SQLsession;
class SQLconnection;

struct SQLthreadState {
    SQLthreadState() = default;
    ~SQLthreadState();
    SQLthreadState(const SQLthreadState&) = delete;
    SQLthreadState& operator=(const SQLthreadState&) = delete;

    DAMtableEntry* tables = nullptr;
    DAMcolumnEntry* columns = nullptr;
    DAMindexEntry* indexes = nullptr;
    int16_t errorCode = 0;
    str255 errorText{STRtagOs};  // NUL-terminated copy handed out by type 7
    str255 tableName;
    void* schemaLibrary = nullptr;
    int32_t schemaClass = 0;
    void* statementObject = nullptr;
    void* destinationList = nullptr;
    RECREF methodContext;
    // While a method's SQL command builds its statement: the builder the text functions write
    // into (inside an SQL command), else null.
    CALCsqlBuilder* builder = nullptr;
    // Set by a text function that wrote its text into that builder (and gave an empty value);
    // the builder takes it back with the value.
    bool wroteIntoBuilder = false;
    // While a request adds SQL text to a session: that session (its placeholders encoded).
    SQLsession* requestSession = nullptr;
    int32_t accessValue = 0;
    char errorBuffer[256] = {};
};
SQLthreadState& SQLthreadStateOf();

// Clears the thread's error code (the components' SQL services call it first).
void SQLclearError();
// The callback itself, as it travels in every parameter block.
int16_t DAMcallback(int32_t type, void* record) noexcept;

// Closes the connection's catalog data file (callback type 14): its tables are forgotten by the
// name resolver and the file is closed; the record they were known under stays.
void SQLcloseCatalogFile(SQLconnection& connection);

// Frees the thread's table, column and index lists.
void SQLfreeCallbackLists(SQLthreadState& state);

// Marks the thread as inside an SQL command that builds into the builder, for the life of the
// object; the previous state comes back afterwards.
class SQLinsideCommand {
public:
    explicit SQLinsideCommand(CALCsqlBuilder* builder);
    ~SQLinsideCommand();
    SQLinsideCommand(const SQLinsideCommand&) = delete;
    SQLinsideCommand& operator=(const SQLinsideCommand&) = delete;

private:
    CALCsqlBuilder* previous_;
};

// The same while a request adds SQL text to the session.
class SQLinsideRequest {
public:
    explicit SQLinsideRequest(SQLsession* session);
    ~SQLinsideRequest();
    SQLinsideRequest(const SQLinsideRequest&) = delete;
    SQLinsideRequest& operator=(const SQLinsideRequest&) = delete;

private:
    SQLsession* previous_;
};
