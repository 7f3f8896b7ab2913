// dams/oracle/ocilayer: the call interfaces the OCI modules call, as a layer of our own over a
// PostgreSQL server (dams/pgclient).
//
// The module of the newer interface calls the OCI* functions below with handles and
// descriptors; the module of the older one calls the o* functions with its logon and cursor data
// areas. Both reach one statement engine: the SQL text is translated on its way (named and
// numbered placeholders become $n, ROWID becomes the row's ctid, a RETURNING ... INTO clause
// hands back where each new row lies so that large values can be written into it afterwards,
// the column types of CREATE and ALTER TABLE become PostgreSQL's), values travel as separate
// parameters, and results are read into the caller's buffers batch by batch. The client's
// catalog views (user_tables, all_tab_columns, v$version, dual, ...) are a schema of views that
// the first logon installs; they answer from PostgreSQL's catalog, names upper-cased as the
// client's catalogs keep them.
//
// Everything is single-threaded per handle; nothing throws. Results follow the interface's own
// convention: 0 success, 1 success with information, 99 need data, 100 no data, -1 error (its
// number and text through OCIErrorGet), -2 invalid handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dams/oracle/ocinums.h"

extern "C" {

struct ociEnv;
struct ociErr;
struct ociSvc;
struct ociStmt;
struct ociBind;
struct ociDefine;
struct ociParam;
struct ociLob;

// ---- the newer interface ------------------------------------------------------------------------
int32_t OCIEnvCreate(ociEnv** env, uint32_t mode, void* context, void* allocate, void* reallocate, void* release,
                     size_t extraMemory, void** userMemory);
// parent: the environment; type ociHandleError or ociHandleStatement.
int32_t OCIHandleAlloc(const void* parent, void** handle, uint32_t type, size_t extraMemory, void** userMemory);
int32_t OCIHandleFree(void* handle, uint32_t type);
int32_t OCILogon(ociEnv* env, ociErr* err, ociSvc** service, const char* user, uint32_t userLength,
                 const char* password, uint32_t passwordLength, const char* connect, uint32_t connectLength);
int32_t OCILogoff(ociSvc* service, ociErr* err);
int32_t OCITransCommit(ociSvc* service, ociErr* err, uint32_t flags);
int32_t OCITransRollback(ociSvc* service, ociErr* err, uint32_t flags);
int32_t OCIErrorGet(void* handle, uint32_t record, char* sqlState, int32_t* code, char* text, uint32_t size,
                    uint32_t type);
int32_t OCIStmtPrepare(ociStmt* stmt, ociErr* err, const char* text, uint32_t length, uint32_t syntax, uint32_t mode);
// length -1: the placeholder is zero-terminated. Arrays: maxElements above 0 with curElements.
int32_t OCIBindByName(ociStmt* stmt, ociBind** bind, ociErr* err, const char* placeholder, int32_t length,
                      void* value, int32_t size, uint16_t type, void* indicator, uint16_t* lengths,
                      uint16_t* returnCodes, uint32_t maxElements, uint32_t* curElements, uint32_t mode);
// Values supplied and taken through procedures at execution (RETURNING out-binds).
typedef int32_t (*OCIinBindProc)(void* context, ociBind* bind, uint32_t iteration, uint32_t index, void** buffer,
                                 uint32_t* length, uint8_t* piece, void** indicator);
typedef int32_t (*OCIoutBindProc)(void* context, ociBind* bind, uint32_t iteration, uint32_t index, void** buffer,
                                  uint32_t** length, uint8_t* piece, void** indicator, uint16_t** returnCode);
int32_t OCIBindDynamic(ociBind* bind, ociErr* err, void* inContext, OCIinBindProc in, void* outContext,
                       OCIoutBindProc out);
int32_t OCIStmtExecute(ociSvc* service, ociStmt* stmt, ociErr* err, uint32_t iterations, uint32_t rowOffset,
                       const void* snapIn, void* snapOut, uint32_t mode);
int32_t OCIParamGet(const void* handle, uint32_t type, ociErr* err, void** param, uint32_t position);
int32_t OCIAttrGet(const void* handle, uint32_t type, void* attribute, uint32_t* size, uint32_t which, ociErr* err);
int32_t OCIAttrSet(void* handle, uint32_t type, void* attribute, uint32_t size, uint32_t which, ociErr* err);
int32_t OCIDefineByPos(ociStmt* stmt, ociDefine** define, ociErr* err, uint32_t position, void* value, int32_t size,
                       uint16_t type, void* indicator, uint16_t* lengths, uint16_t* returnCodes, uint32_t mode);
int32_t OCIStmtFetch(ociStmt* stmt, ociErr* err, uint32_t rows, uint16_t orientation, uint32_t mode);
// The piece a need-data answer stands for: its define, and which piece (ociPiece*).
int32_t OCIStmtGetPieceInfo(ociStmt* stmt, ociErr* err, void** handle, uint32_t* type, uint8_t* inOut,
                            uint32_t* iteration, uint32_t* index, uint8_t* piece);
int32_t OCIStmtSetPieceInfo(void* handle, uint32_t type, ociErr* err, const void* buffer, uint32_t* length,
                            uint8_t piece, const void* indicator, uint16_t* returnCode);
int32_t OCIDescriptorAlloc(const void* parent, void** descriptor, uint32_t type, size_t extraMemory,
                           void** userMemory);
int32_t OCIDescriptorFree(void* descriptor, uint32_t type);
int32_t OCILobGetLength(ociSvc* service, ociErr* err, ociLob* locator, uint32_t* length);
int32_t OCILobRead(ociSvc* service, ociErr* err, ociLob* locator, uint32_t* amount, uint32_t offset, void* buffer,
                   uint32_t bufferLength, void* context, void* callback, uint16_t charset, uint8_t form);
int32_t OCILobWrite(ociSvc* service, ociErr* err, ociLob* locator, uint32_t* amount, uint32_t offset, void* buffer,
                    uint32_t bufferLength, uint8_t piece, void* context, void* callback, uint16_t charset,
                    uint8_t form);
// A temporary LOB: a value of the client's own, in no row, that a bind hands to the server whole.
int32_t OCILobCreateTemporary(ociSvc* service, ociErr* err, ociLob* locator, uint16_t charset, uint8_t form,
                              uint8_t lobType, int cache, uint16_t duration);
int32_t OCILobFileIsOpen(ociSvc* service, ociErr* err, ociLob* file, int* isOpen);
int32_t OCILobFileOpen(ociSvc* service, ociErr* err, ociLob* file, uint8_t mode);
int32_t OCILobFileClose(ociSvc* service, ociErr* err, ociLob* file);
int32_t OCILobFileSetName(ociEnv* env, ociErr* err, ociLob** file, const char* directory, uint16_t directoryLength,
                          const char* name, uint16_t nameLength);

// ---- the older interface --------------------------------------------------------------------------
// The logon data area (64 bytes): the return code of the last connection-level call at byte 12.
struct ociLogonArea {
    uint8_t reserved[12];
    int16_t returnCode;
    uint8_t unused[2];
    void* connection;  // the layer's
    uint8_t rest[40];
};
// The cursor data area: the return code of the last call at byte 2, rows processed at byte 4.
struct ociCursorArea {
    int16_t version;
    int16_t v7ReturnCode;  // the server's error number of the last call on the cursor
    uint32_t rowsProcessed;
    void* statement;  // the layer's
    uint8_t rest[48];
};
static_assert(sizeof(ociLogonArea) == 64 && offsetof(ociLogonArea, returnCode) == 12, "logon data area");
static_assert(offsetof(ociCursorArea, rowsProcessed) == 4, "cursor data area");

// The user name text may carry "@" and a connect string (user@host:port/database).
int32_t orlon(ociLogonArea* lda, uint8_t* hda, const char* user, int32_t userLength, const char* password,
              int32_t passwordLength, int32_t audit);
int32_t ologof(ociLogonArea* lda);
int32_t ocom(ociLogonArea* lda);
int32_t orol(ociLogonArea* lda);
// Autocommit on or off for the connection.
int32_t oautocommit(ociLogonArea* lda, int32_t on);
int32_t oopen(ociCursorArea* cda, ociLogonArea* lda, const char* unused1, int32_t a, int32_t b, const char* unused2,
              int32_t c);
int32_t oclose(ociCursorArea* cda);
int32_t oparse(ociCursorArea* cda, const char* text, int32_t length, int32_t deferred, uint32_t language);
int32_t obndrv(ociCursorArea* cda, const char* placeholder, int32_t length, void* value, int32_t size, int32_t type,
               int32_t scale, int16_t* indicator, const char* format, int32_t formatLength, int32_t formatType);
int32_t obndra(ociCursorArea* cda, const char* placeholder, int32_t length, void* values, int32_t size, int32_t type,
               int32_t scale, int16_t* indicators, uint16_t* lengths, uint16_t* returnCodes, uint32_t maxElements,
               uint32_t* curElements, const char* format, int32_t formatLength, int32_t formatType);
int32_t oexec(ociCursorArea* cda);
// Describes column position (from 1); return code 1007 past the last column.
int32_t odescr(ociCursorArea* cda, int32_t position, int32_t* size, int16_t* type, char* name, int32_t* nameLength,
               int32_t* displaySize, int16_t* precision, int16_t* scale, int16_t* nullOk);
int32_t odefin(ociCursorArea* cda, int32_t position, void* buffer, int32_t size, int32_t type, int32_t scale,
               int16_t* indicators, const char* format, int32_t formatLength, int32_t formatType,
               uint16_t* lengths, uint16_t* returnCodes);
int32_t ofen(ociCursorArea* cda, int32_t rows);
// Reads a piece of a LONG column of the current row from offset on.
int32_t oflng(ociCursorArea* cda, int32_t position, void* buffer, int32_t size, int32_t type, uint32_t* length,
              int32_t offset);
// The text of an error number.
int32_t oerhms(ociLogonArea* lda, int32_t number, char* text, int32_t size);

}  // extern "C"
