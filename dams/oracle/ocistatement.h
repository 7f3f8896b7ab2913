// dams/oracle/ocistatement: the layer's inside, shared by both call interfaces (ocilayer.cpp and
// oci7layer.cpp): connections, statements with their binds and defines, and LOB locators.
//
// A statement keeps the client's text and the text sent (translated once at prepare), its
// result description, its binds by placeholder name and its defines by position. A query's rows
// are read from the server whole at execution and handed out batch by batch; a define made
// dynamic (LONG columns) hands its value out in pieces, each asked for by a need-data answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dams/oracle/ocilayer.h"
#include "dams/pgclient/pgclient.h"

namespace ocil {

// A failure as the interface reports it: a number and a text.
struct failure {
    int32_t code = 0;
    std::string text;
};

struct column {
    std::string name;
    uint16_t type = ociTypeVarchar2;
    int32_t size = 0;
    int16_t precision = 0;
    int16_t scale = 0;
    bool nullable = true;
};

struct connection {
    pgclient::connection pg;
    bool loggedOn = false;
    // The last failure of the older interface's calls, for oerhms.
    failure last;
};

}  // namespace ocil

extern "C" {

struct ociEnv {
    uint32_t tag = ociHandleEnvironment;
};
struct ociErr {
    uint32_t tag = ociHandleError;
    ocil::failure last;
};
struct ociSvc {
    uint32_t tag = ociHandleService;
    ocil::connection conn;
};
struct ociBind {
    uint32_t tag = ociHandleBind;
    std::string name;  // upper-cased, without the colon
    void* value = nullptr;
    int32_t size = 0;
    uint16_t type = 0;
    void* indicator = nullptr;
    uint16_t* lengths = nullptr;
    uint16_t* returnCodes = nullptr;
    uint32_t maxElements = 0;
    uint32_t* curElements = nullptr;
    uint32_t mode = 0;
    void* inContext = nullptr;
    OCIinBindProc in = nullptr;
    void* outContext = nullptr;
    OCIoutBindProc out = nullptr;
};
struct ociDefine {
    uint32_t tag = ociHandleDefine;
    uint32_t position = 0;
    void* value = nullptr;
    int32_t size = 0;
    uint16_t type = 0;
    int16_t* indicator = nullptr;
    uint16_t* lengths = nullptr;
    uint16_t* returnCodes = nullptr;
    uint32_t mode = 0;
    // A dynamic define: where the next piece goes, and how far the value was handed out.
    void* pieceBuffer = nullptr;
    uint32_t* pieceLength = nullptr;
    size_t handedOut = 0;
};
struct ociParam {
    uint32_t tag = ociDescriptorParam;
    ocil::column col;
};
struct ociLob {
    uint32_t tag = ociDescriptorLob;
    bool blob = false;
    std::string data;
    // Where the value lies on the server (a row's column), when it came from a table.
    Oid table = InvalidOid;
    std::string column;
    std::string ctid;
    // A temporary LOB: its value is the client's own until a bind sends it.
    bool temporary = false;
    // A file locator's directory and name.
    std::string directory, file;
    bool open = false;
};
struct ociStmt {
    uint32_t tag = ociHandleStatement;
    std::string source;  // as the client gave it
    std::string sql;     // as sent
    std::vector<std::string> names;  // the placeholders, in the order of their numbers
    bool isQuery = false;
    bool isBlock = false;
    bool hiddenRowid = false;  // a last column of ctids that the client does not see
    std::vector<std::string> returningColumns;
    std::vector<std::string> returningBinds;
    // A block that only calls a procedure ("BEGIN name(:a, :b); END;"): the procedure's name and its
    // arguments' texts; its out and in-and-out arguments that are bind variables get its results.
    std::string procedure;
    std::vector<std::string> procedureArguments;
    // "BEGIN :target := name(...); END;": a function's call, its value for the bind variable.
    std::string functionTarget;
    std::vector<std::unique_ptr<ociBind>> binds;
    std::vector<std::unique_ptr<ociDefine>> defines;  // by position - 1
    std::vector<std::unique_ptr<ociParam>> params;
    std::vector<ocil::column> columns;
    bool described = false;
    pgclient::result rows;
    bool executed = false;
    int next = 0;             // the next row to hand out
    uint32_t rowCount = 0;    // rows handed out, or rows a command touched
    // A piece that is owed: the row and the define.
    bool piecePending = false;
    int pieceRow = 0;
    ociDefine* pieceDefine = nullptr;
    uint32_t pendingRows = 0;  // rows the pending fetch still means to deliver
    int32_t fetchIndex = 0;    // where in the defines' arrays the pending row goes
};

}  // extern "C"

namespace ocil {

// The failure of the connection's last call in the interface's numbers.
failure failureOf(const pgclient::connection& c);
// The text of one of the interface's own numbers.
std::string messageText(int32_t number);

bool logon(connection& c, const std::string& conninfo, failure& f);
void logoff(connection& c);
bool commit(connection& c, failure& f);
bool rollback(connection& c, failure& f);

// Prepares the text: translation, then a description when it returns rows. Rows are described
// lazily (describe); the answer is false with the failure for a text the layer refuses.
bool prepare(ociStmt& s, const std::string& text, failure& f);
bool describe(ociStmt& s, connection& c, failure& f);
// Runs the statement; a query's first iterations rows go to the defines.
int32_t execute(ociStmt& s, connection& c, uint32_t iterations, bool commitOnSuccess, failure& f);
// Hands out up to rows rows into the defines: ociSuccess, ociNoData when fewer came, ociNeedData
// when a dynamic define wants the buffer of its next piece.
int32_t fetch(ociStmt& s, connection& c, uint32_t rows, failure& f);
// Reads the column of the current row from offset into buffer (LONG pieces of the older
// interface).
int32_t readLongPiece(ociStmt& s, int position, void* buffer, int32_t size, uint32_t* length, int32_t offset,
                      failure& f);
ociBind* bindFor(ociStmt& s, const std::string& placeholder);
void freeStatement(ociStmt& s);
bool writeLob(connection& c, ociLob& lob, const std::string& bytes, failure& f);

}  // namespace ocil
