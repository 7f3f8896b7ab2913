// dams/objdam/ifxdam: objdam's session and statement: the framework's DAMsession and
// DAMstatement over the object interface client (itclient.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dams/objdam/damframework.h"
#include "dams/objdam/itclient.h"

namespace dam {

// Declares the session that owns the server connection and the statement that runs SQL over it.
// The framework calls the overridden methods, and a statement reaches the connection through its
// session, so that session must be an INFORMIXsession. Messages from the server arrive through a
// callback that fills a capture, and the framework and the host's properties read them from there.
// A statement's result comes either from a cursor or from catalog rows held in memory, and the
// result kind decides which one a fetch reads.
inline constexpr int32_t objectSession = 25;
inline constexpr int32_t objectStatement = 26;

// What a message callback fills: the server's messages of one session or statement.
struct capture {
    std::string errorText;
    int32_t nativeCode = 0;
    std::string warningText, warningCode;
    int32_t errorLevel = 0;
    int32_t sqlState = 0;
    // Puts all six members back to their starting values, so that a message of an earlier call is
    // not reported for the next one.
    void clear()
    {
        errorText.clear();
        nativeCode = 0;
        warningText.clear();
        warningCode.clear();
        errorLevel = 0;
        sqlState = 0;
    }
};
// Registered with AddCallback together with the address of a capture, which comes back as
// userData. That capture must live as long as the object it was registered with.
int messageCallback(const it::ITErrorManager& manager, void* userData, int level);

// The host instance's holder: the object it stands for.
struct holder {
    DAMsession* session = nullptr;
    DAMstatement* statement = nullptr;
};

class INFORMIXsession : public DAMsession {
public:
    explicit INFORMIXsession(EXTCompInfo* info);
    ~INFORMIXsession() override;

    int32_t statementObjectId() override { return objectStatement; }
    bool initBindPlaceholder() override;
    int logon(const strxxx& host, const strxxx& user, const strxxx& password) override;
    bool logoff() override;
    DAMstatement* newStatementObject() override;
    bool sqlTypeText(int32_t type, int32_t subtype, int32_t length, strxxx& out) override;
    bool setTransactionMode(int32_t mode) override;
    int32_t commitMode() override { return 2; }
    int32_t rollbackMode() override { return 2; }
    bool autoBeginsTransactions() override { return false; }
    bool commit() override;
    bool rollback() override;
    bool begin() override;
    void clearNativeErrorCapture() override { capture_.clear(); }
    int nextNativeError(int32_t& code, std::string& text) override;
    bool supportsDirectExecution() override { return false; }
    bool serverMethods(EXTCompInfo* info, EXTfldval& result, bool& handled) override;
    int32_t serverCanAssign(int32_t id) override;
    bool serverSetProperty(int32_t id, EXTfldval& value) override;
    bool serverGetProperty(int32_t id, EXTfldval& out) override;
    std::string serverVersion() override { return version_.text(); }
    std::string clientApiVersion() override { return "Informix Object Interface version 2.80"; }
    bool attachStatement(void* hostInstance, DAMstatement* statement) override;

    // Null while there is no connection; the statement's methods test for this before they build a
    // query.
    it::ITConnection* connection() { return connection_.get(); }
    // The longest character parameter still sent as char; defineBindParameters sends a larger one
    // as text.
    int32_t textSize() const { return textSize_; }
    bool useBoolean() const { return useBoolean_; }

private:
    std::unique_ptr<it::ITConnection> connection_;
    // Declared after connection_ and therefore destroyed before it.
    std::unique_ptr<it::ITDBInfo> dbInfo_;
    capture capture_;
    str255 systemName_;
    str255 version_;
    int32_t textSize_ = 32767;
    bool useBoolean_ = true;
};

class INFORMIXstatement : public DAMstatement {
public:
    INFORMIXstatement() = default;
    ~INFORMIXstatement() override;

    bool prepare(const std::string& text) override;
    bool execute() override;
    bool executeDirect(const std::string& text) override;
    bool describeColumn(int i, DAMcolumnBuffer& column) override;
    bool describeResults() override;
    int fetchNextRow() override;
    bool acceptRow() override;
    bool clear() override;
    bool close() override;
    bool closeResults() override;
    bool tables(int32_t type, const std::string& owner) override;
    bool columns(const std::string& table) override;
    bool indexes(const std::string& table, int32_t indexType) override;
    bool sqlTypeText(int32_t type, int32_t subtype, int32_t length, strxxx& out) override;
    bool serverTypeText(int i, std::string& text, int32_t& length) override;
    bool defineBindParameters() override;
    bool bindParameter(int i) override;
    void afterDescribing() override;
    void clearNativeErrorCapture() override { capture_.clear(); }
    int nextNativeError(int32_t& code, std::string& text) override;
    bool serverMethods(EXTCompInfo* info, EXTfldval& result, bool& handled) override;
    bool serverGetProperty(int32_t id, EXTfldval& out) override;
    bool rpcProcedures(const std::string& owner) override;
    bool rpcParameters(const std::string& name) override;
    bool callRpc(const DAMrpcDef& def, EXTCompInfo* info) override;

    // A parameter or return value of a routine's text.
    enum : int32_t { passIn = 1, passOut = 2, passReturn = 4 };
    // Length and scale stay 0 for a type written without parentheses, and a returned type has no
    // name.
    struct rpcItem {
        std::string name, type;
        int32_t passType = passIn;
        int32_t length = 0, scale = 0;
    };
    static std::vector<rpcItem> routineParameters(const std::string& body);

private:
    // Gives null when the statement has no session, which callers check. The cast is unchecked.
    INFORMIXsession* ifx() const { return static_cast<INFORMIXsession*>(session()); }
    bool prepareText(const std::string& text);
    bool runCatalog(const std::string& sql, int32_t kind);
    int32_t typeCodeOf(const std::string& name) const;
    void readNullsAllowed();
    bool setCatalogRow(it::ITRow& row);
    bool setUpdateValue(const EXTfldval& cell, int32_t code, int32_t length, it::ITValue& v);

    // Declared before stmt_ and cursor_, whose callbacks hold its address, so it is destroyed
    // after them.
    capture capture_;
    // prepareText fills either stmt_ or cursor_, not both, after close() has emptied the two.
    std::unique_ptr<it::ITStatement> stmt_;
    std::unique_ptr<it::ITCursor> cursor_;
    bool isCursor_ = false, storedProcedureMode_ = false, positionedUpdate_ = false;
    std::string tableName_, owner_, database_;
    std::vector<std::string> paramTypeNames_;
    std::vector<uint8_t> primaryKey_, indexed_, nullsAllowed_;
    int32_t partCounter_ = 0;
    // Picks the row layout in setCatalogRow; set it before runCatalog, which sets only
    // resultKind_.
    int32_t catalogKind_ = 0;
    // 2 lets each index through, 0 those marked "U" and 1 those marked "D".
    int32_t indexType_ = 2;
    std::vector<int32_t> typeCodes_;
    // Points at a row the cursor handed out; close() nulls it when the cursor goes.
    it::ITRow* currentRow_ = nullptr;
    std::vector<std::vector<std::string>> catalogRows_;
    size_t catalogNext_ = 0;
    std::vector<std::string> currentCatalog_;
};

}  // namespace dam
