// dams/objdam/damframework: the object data access framework: SQL sessions and statements as
// non-visual objects of the component protocol, server-neutral.
//
// DAMsession and DAMstatement implement the common methods and properties, error reporting,
// transaction rules, character mapping and SQL text building once; a server module derives
// from them and overrides the virtual operations (objdam: ifxsession.cpp and ifxstatement.cpp).
// DAMcolumnBuffer carries one result column or bind parameter between host values and the
// server's client library. Every method call arrives with its call record (EXTCompInfo); the
// objects keep the current one for the operations that need the host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dams/compsupport/ecosupport.h"
#include "dams/objdam/damids.h"

namespace dam {

using eco::str15;
using eco::str255;
using eco::str80;
using eco::strxxx;

// Host value types.
enum : int32_t {
    fftEmpty = 0, fftChar = 21, fftBool = 22, fftDate = 23, fftSequence = 24, fftNumber = 25, fftInteger = 26,
    fftPicture = 27, fftBinary = 28, fftList = 29, fftItemRef = 33, fftRow = 36, fftObject = 37, fftObjRef = 38
};
inline constexpr int32_t floatingPlaces = 24;
inline constexpr int32_t largeLength = 100000000;

// Host constant ranges the properties answer in. Of the framework's ranges only the yes/no states
// and the transaction modes have constants in this host's table; the others would land on constants
// of other kinds there (window types, page modes, ...), so they are empty ranges and answer numbers.
enum : int32_t {
    constNoneFirst = 1, constNoneLast = 0,
    constFalse = 1, constTrue = 2, constBoolLast = 3, constModeFirst = 1739, constModeLast = 1741,
    constStateFirst = constNoneFirst, constStateLast = constNoneLast, constCharmapFirst = constNoneFirst,
    constCharmapLast = constNoneLast, constCommitFirst = constNoneFirst, constCommitLast = constNoneLast,
    constRollbackFirst = constNoneFirst, constRollbackLast = constNoneLast,
    constStatementStateFirst = constNoneFirst, constStatementStateLast = constNoneLast,
    constErrorFirst = constNoneFirst, constErrorLast = constNoneLast, constEncodingDefault = 1508
};
// The session's transaction modes, the values of $transactionmode (kSessionTranAutomatic, ...).
enum : int32_t { tranAutomatic = 0, tranManual = 1, tranServer = 2 };

// The error block of a session or statement.
struct DAMerrorInfo {
    int32_t errorCode = 0;
    int32_t nativeErrorCode = 0;
    std::string nativeErrorText;
    uint8_t flags = 0;  // bit 0: more native errors pending
    bool pending() const { return flags & 1; }
    void clear()
    {
        errorCode = 0;
        nativeErrorCode = 0;
        nativeErrorText.clear();
        flags = 0;
    }
    // Replaces the kept native error by the server's next one (call while one is pending);
    // false when the server had none after all.
    template <typename NextNative>
    bool takeNextNative(NextNative nextNative)
    {
        int32_t code = 0;
        std::string text;
        int r = nextNative(code, text);
        nativeErrorCode = code;
        nativeErrorText = text;
        flags = uint8_t(r == 2 ? 1 : 0);
        return r != 0;
    }
    // Keeps the first error code and the first native error: nextNative gives the next native
    // error of the server (0 none, 1 one, 2 one with more pending); without one the code becomes
    // "no native error" unless a code was kept.
    template <typename NextNative>
    void record(int32_t code, NextNative nextNative)
    {
        if (errorCode == 0)
            errorCode = code;
        if (nativeErrorCode != 0)
            return;
        int32_t native = 0;
        std::string text;
        if (int r = nextNative(native, text)) {
            nativeErrorCode = native;
            nativeErrorText = text;
            if (r == 2)
                flags |= 1;
        } else if (errorCode == 0) {
            errorCode = errNoNative;
        }
    }
};

struct DAMcharMap {
    uint8_t firstCode = 0;
    uint8_t map[256] = {};
    std::string fileName;
};

struct DAMrpcDef {
    std::string name;
    int32_t count = 0;
    int32_t returnIndex = -1;
    struct param {
        int32_t type = 0;
        int16_t subtype = 0;
        int32_t passType = 0;
        int32_t length = 0;
    };
    std::vector<param> params;
};

// The bind buffer of one host type class.
struct DAMtypeEntry {
    uint8_t typeClass = 2;
    int32_t bufferKind = 0;
    int32_t bufferLength = 255;
    uint8_t flag = 0;
    str255 dateFormat;
};
class DAMtypeTable {
public:
    DAMtypeTable();
    // The entry of a host type and subtype.
    const DAMtypeEntry& entryOf(int32_t type, int32_t subtype) const;
    DAMtypeEntry entries[18];
};

// Buffer kinds of column buffers.
enum : int32_t {
    kindText = 0, kindInt16 = 1, kindUInt16 = 2, kindInt32 = 3, kindInt32b = 4, kindFloat = 5, kindDouble = 6,
    kindInt8 = 7, kindUInt8 = 8, kindBinary = 9, kindDate = 10, kindTime = 11, kindDateTime = 12, kindNumber = 13,
    kindBoolean = 14
};
enum : int32_t { directionIn = 1, directionOut = 2, directionInOut = 3 };
enum : int32_t { transferNone = 0, transferOutOnly = 2, transferToPrepare = 3, transferKept = 4 };

class DAMstatement;
class DAMsession;

class DAMcolumnBuffer {
public:
    int32_t typeClass = 2;
    int32_t transferState = transferNone;
    int32_t direction = directionIn;
    uint8_t flags = 0;  // bit 0 chunked, bit 1 nulls allowed
    std::unique_ptr<EXTfldval> value;
    int32_t dataLength = 0;
    int32_t hostType = fftChar;
    int16_t hostSubtype = 0;
    int16_t decimalPlaces = 0;
    int32_t bufferKind = kindText;
    int32_t rowSize = 0;
    std::vector<uint8_t> buffer;
    std::vector<int32_t> indicators;
    str255 name;
    int32_t serverType = 0;
    int32_t chunkPosition = 0;
    std::string chunkData;  // a large value gathered or handed out in chunks
    bool ownsBlock = false;
    DAMstatement* statement = nullptr;
    int32_t bindPosition = 0;

    bool chunked() const { return flags & 1; }
    void setChunked(bool on) { flags = uint8_t(on ? flags | 1 : flags & ~1); }
    bool nullsAllowed() const { return flags & 2; }
    void setNullsAllowed(bool on) { flags = uint8_t(on ? flags | 2 : flags & ~2); }
    uint8_t* row(int32_t n) { return buffer.data() + size_t(n) * size_t(rowSize); }

    bool allocate(int32_t rows);
    // The parameter's host value into row 1 (0 here).
    bool fillFromValue(DAMstatement& statement, bool firstCall);
    // The next piece of a chunked parameter: 2 last piece delivered, 0 more to come, 1 nothing.
    int nextChunk(int32_t& length);
    void appendChunk(const void* data, int32_t length);
    // Row n (from 0) into a cell or variable.
    bool toCell(int32_t rowIndex, EXTfldval& cell, int32_t cellType, int32_t cellSubtype);
    void release();
    // The text of row n, as the buffer kind holds it.
    std::string textOf(int32_t rowIndex) const;
    void setText(int32_t rowIndex, const std::string& text);
};

class DAMcolumnBufferList {
public:
    int16_t count() const { return int16_t(columns_.size()); }
    // 1-based; none outside 1 to count.
    DAMcolumnBuffer* at(int i) { return i >= 1 && i <= count() ? columns_[size_t(i - 1)].get() : nullptr; }
    void resize(int n);
    void clear() { columns_.clear(); }

private:
    std::vector<std::unique_ptr<DAMcolumnBuffer>> columns_;
};

// The host's bind array, kept in storage of its own (hostbinds.cpp).
class DAMbindArray {
public:
    DAMbindArray();
    ~DAMbindArray();
    DAMbindArray(const DAMbindArray&) = delete;
    DAMbindArray& operator=(const DAMbindArray&) = delete;
    void* host() { return storage_; }
    int count() const;
    int32_t type(int i) const;
    int16_t subtype(int i) const;
    int32_t length(int i) const;
    void* value(int i) const;
    int32_t direction(int i) const;
    // Frees the host's entries (through the SQL table) and the array's own storage.
    void free();

private:
    alignas(16) unsigned char storage_[64];
    bool used_ = false;
};

class DAMsession {
public:
    explicit DAMsession(EXTCompInfo* info);
    virtual ~DAMsession();

    // ---- the virtual operations, in slot order
    virtual int32_t statementObjectId() = 0;
    virtual bool initBindPlaceholder() { return true; }
    virtual int logon(const strxxx& host, const strxxx& user, const strxxx& password) = 0;
    virtual bool logoff() = 0;
    virtual DAMstatement* newStatementObject() = 0;
    virtual bool sqlTypeText(int32_t type, int32_t subtype, int32_t length, strxxx& out) = 0;
    virtual const DAMtypeTable* typeTable() { return &defaultTypes_; }
    virtual bool setTransactionMode(int32_t mode) = 0;
    virtual int32_t commitMode() = 0;
    virtual int32_t rollbackMode() = 0;
    virtual bool autoBeginsTransactions() = 0;
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    virtual bool begin() = 0;
    virtual void clearNativeErrorCapture() {}
    // 0 none, 1 one, 2 one with more pending.
    virtual int nextNativeError(int32_t& code, std::string& text) { return 0; }
    virtual bool supportsDirectExecution() = 0;
    virtual bool serverMethods(EXTCompInfo* info, EXTfldval& result, bool& handled) { return handled = false; }
    virtual int32_t serverCanAssign(int32_t id) { return 0; }
    virtual bool serverSetProperty(int32_t id, EXTfldval& value) { return false; }
    virtual bool serverGetProperty(int32_t id, EXTfldval& out) { return false; }
    virtual std::string serverVersion() = 0;
    virtual std::string clientApiVersion() = 0;
    virtual bool convertCharacterData() { return true; }
    // Puts a new statement object into the host instance made for it (the server module keeps the
    // tie between host instances and its objects).
    virtual bool attachStatement(void* hostInstance, DAMstatement* statement) = 0;

    // ---- the component protocol
    int32_t callMethod(EXTCompInfo* info);
    int32_t getProperty(EXTCompInfo* info);
    int32_t setProperty(EXTCompInfo* info);
    int32_t canAssign(EXTCompInfo* info);

    // ---- services for statements
    bool loggedOn() const { return loggedOn_; }
    int32_t transactionMode() const { return transactionMode_; }
    bool allowsTransactions() const { return allowsTransactions_; }
    int32_t blobSize() const { return blobSize_; }
    int32_t lobThreshold() const { return lobThreshold_; }
    int32_t lobChunkSize() const { return lobChunkSize_; }
    const ECOdate& defaultDate() const { return defaultDate_; }
    bool emptyDateIsNull() const { return emptyDateIsNull_; }
    const str80& bindPlaceholder() const { return bindPlaceholder_; }
    char sqlDecimalSeparator() const { return sqlDecimal_.length() ? sqlDecimal_.chars()[0] : '.'; }
    char sqlThousandSeparator() const { return sqlThousand_.length() ? sqlThousand_.chars()[0] : ','; }
    EXTCompInfo* currentRecord() const { return record_; }
    void setCurrentRecord(EXTCompInfo* info) { record_ = info; }
    const DAMrpcDef* findRpc(const std::string& name) const;
    // Character mapping of data going to the server and coming back.
    void mapOut(std::string& bytes);
    void mapIn(std::string& bytes);
    void addStatement(DAMstatement* s);
    void removeStatement(DAMstatement* s);
    // Error recording, first wins.
    void setError(int32_t code);
    DAMerrorInfo& errors() { return errors_; }
    // The SQL type text of a column description (the host's message 0x470000 and $coltext).
    bool columnText(int32_t type, int32_t subtype, int32_t length, strxxx& out);
    void retain() { ++references_; }
    // Drops a reference; true when it was the last (the caller deletes).
    bool releaseReference() { return --references_ <= 0; }
    void setStripSpaces(bool on) { stripSpaces_ = on; }
    void setHostInstance(void* instance) { hostInstance_ = instance; }
    void* hostInstance() const { return hostInstance_; }

protected:
    str80 bindPlaceholder_;
    bool allowsTransactions_ = false;
    ECOmodule module_ = nullptr;

private:
    bool logonMethod(EXTCompInfo* info);
    void logoffMethod();
    bool newStatementMethod(EXTCompInfo* info, bool reference, EXTfldval& result);
    bool commitOrRollback(bool commitIt);
    bool rpcDefine(EXTCompInfo* info);
    bool loadMapTables(EXTfldval& name);
    void clearStatements(int32_t errorEach);
    // SQL text building (damsqltext.cpp).
    bool colText(EXTCompInfo* info, EXTfldval& result);
    bool selectNames(EXTCompInfo* info, EXTfldval& result);
    bool insertOrUpdateNames(EXTCompInfo* info, bool insert, EXTfldval& result);
    bool whereNames(EXTCompInfo* info, EXTfldval& result);
    bool createNames(EXTCompInfo* info, EXTfldval& result);
    bool listOfParameter(EXTCompInfo* info, int n, std::unique_ptr<EXTqlist>& list, std::string& rowName,
                         int32_t missingError, bool requireDescription);
    std::string errorText() const;

    str255 host_, user_, password_, sessionName_;
    bool loggedOn_ = false;
    int32_t charmapMode_ = 1;
    std::string mapTableName_;
    int32_t blobSize_ = largeLength;
    ECOdate defaultDate_{};
    bool emptyDateIsNull_ = false;
    bool stripSpaces_ = false;
    int32_t references_ = 1;
    std::vector<DAMstatement*> statements_;
    int32_t lobThreshold_ = 32768;
    int32_t lobChunkSize_ = 32768;
    DAMerrorInfo errors_;
    std::unique_ptr<DAMcharMap> mapOut_, mapIn_;
    std::vector<DAMrpcDef> rpcs_;
    EXTCompInfo* record_ = nullptr;
    str15 sqlDecimal_, sqlThousand_;
    int32_t statementCounter_ = 1;
    int majorVersion_ = -1, minorVersion_ = -1;
    int32_t transactionMode_ = 0;
    DAMtypeTable defaultTypes_;
    void* hostInstance_ = nullptr;

    friend class DAMstatement;
};

class DAMstatement {
public:
    DAMstatement();
    virtual ~DAMstatement();

    // ---- the virtual operations (the base implements a few defaults)
    virtual bool prepare(const std::string& text) = 0;
    virtual bool execute() = 0;
    virtual bool executeDirect(const std::string& text) = 0;
    virtual bool describeColumn(int i, DAMcolumnBuffer& column) = 0;
    virtual bool describeResults() = 0;  // sets columnCount_ and rowsAffected_
    virtual bool prepareColumn(int i, DAMcolumnBuffer& column) { return true; }
    // 0 a row, 1 no more rows, 2 error, 3 a batch whose first row is already stored.
    virtual int fetchNextRow() = 0;
    virtual bool acceptRow() { return true; }
    virtual bool moreResults() { return false; }
    virtual bool convertColumn(int i, DAMcolumnBuffer& column) { return true; }
    virtual bool clear() { return true; }
    virtual bool close() { return true; }
    virtual bool closeResults() { return true; }
    virtual bool tables(int32_t type, const std::string& owner) { return false; }
    virtual bool columns(const std::string& table) { return false; }
    virtual bool indexes(const std::string& table, int32_t indexType) { return false; }
    virtual bool sqlTypeText(int32_t type, int32_t subtype, int32_t length, strxxx& out) { return false; }
    virtual bool serverTypeText(int i, std::string& text, int32_t& length) { return false; }
    virtual bool adjustResultType(int i, int32_t& type, int32_t& subtype) { return true; }
    virtual bool defineBindParameters() { return true; }
    virtual bool afterBinding() { return true; }
    virtual bool bindParameter(int i) { return true; }
    virtual bool readOutputParameters() { return true; }
    virtual bool inOutParameters() { return true; }
    virtual void afterDescribing() {}
    // 1 complete, 2 a chunk delivered, other values failure.
    virtual int fetchChunk(int i, DAMcolumnBuffer& column) { return 1; }
    virtual void clearNativeErrorCapture() {}
    virtual int nextNativeError(int32_t& code, std::string& text) { return 0; }
    virtual bool serverMethods(EXTCompInfo* info, EXTfldval& result, bool& handled) { return handled = false; }
    virtual int32_t serverCanAssign(int32_t id) { return 0; }
    virtual bool serverSetProperty(int32_t id, EXTfldval& value) { return false; }
    virtual bool serverGetProperty(int32_t id, EXTfldval& out) { return false; }
    virtual bool rpcProcedures(const std::string& owner) { return false; }
    virtual bool rpcParameters(const std::string& name) { return false; }
    virtual bool callRpc(const DAMrpcDef& def, EXTCompInfo* info) { return false; }

    // ---- the component protocol
    int32_t callMethod(EXTCompInfo* info);
    int32_t getProperty(EXTCompInfo* info);
    int32_t setProperty(EXTCompInfo* info);
    int32_t canAssign(EXTCompInfo* info);

    void attach(DAMsession* session, const std::string& name, bool stripSpaces);
    void detach() { session_ = nullptr; }
    DAMsession* session() const { return session_; }
    // Clears the statement (operation clear, buffers, texts): false when the server's clear failed.
    bool clearStatement();
    bool closeOpenResults();
    int32_t state() const { return state_; }
    void setError(int32_t code);
    DAMerrorInfo& errors() { return errors_; }
    void retain() { ++references_; }
    bool releaseReference() { return --references_ <= 0; }

protected:
    enum : int32_t { stateCleared = 0, statePrepared = 1, stateExecuted = 2, stateFetching = 3, stateExecutedOnce = 4 };
    enum : int32_t { resultsSql = 0, resultsTables = 1, resultsColumns = 2, resultsIndexes = 3, resultsRpcs = 4,
                     resultsRpcParameters = 5 };

    // What describing and fetching work on.
    DAMcolumnBufferList results_;
    DAMcolumnBufferList parameters_;
    int16_t columnCount_ = 0;
    int32_t rowsAffected_ = 0;
    int32_t rowCount_ = 0;
    int32_t resultKind_ = resultsSql;
    bool resultsPending_ = false;
    int32_t batchSize_ = 1;
    int32_t batchPosition_ = 0, batchRows_ = 0;
    DAMbindArray binds_;
    int16_t bindCount_ = 0;
    std::string sqlText_;
    bool stripSpaces_ = false;
    EXTCompInfo* record_ = nullptr;

    bool describeResultColumns();
    // Prepares a statement text as $prepare does (bind variables read from the call's context):
    // the server methods that build their own text prepare it through here.
    bool prepareStatementText(EXTCompInfo* info, EXTfldval& textValue);

private:
    bool prepareMethod(EXTCompInfo* info);
    bool executeMethod();
    bool execDirectMethod(EXTCompInfo* info);
    int fetchMethod(EXTCompInfo* info);
    int fetchRows(EXTqlist& target, int32_t count, bool rowMode);
    int fetchIntoMethod(EXTCompInfo* info);
    int fetchToFileMethod(EXTCompInfo* info);
    bool resultsMethod(EXTCompInfo* info);
    bool catalogPrelude();
    void defineTarget(EXTqlist& target);
    bool describeBindParameters();
    void catalogLayout(std::vector<std::pair<std::string, int32_t>>& columns) const;

    str255 name_;
    DAMerrorInfo errors_;
    str15 columnDelimiter_, rowDelimiter_;
    int32_t state_ = stateCleared;
    bool executedOnce_ = false;
    int32_t rowsFetched_ = 0;
    int32_t references_ = 1;
    std::unique_ptr<EXTqlist> target_;
    bool rowMode_ = false;
    bool useCursor_ = false;
    int32_t maxBufferSize_ = 32768;
    DAMsession* session_ = nullptr;
    std::unique_ptr<EXTfldval> rpcReturnValue_;
};

// The text of an error code: the part after the third ":" of the host's constant text.
std::string DAMerrorText(int32_t code);

}  // namespace dam
