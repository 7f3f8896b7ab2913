// dams/objdam/itclient: the object interface client the objdam module calls, as a layer of our
// own over a PostgreSQL server (dams/pgclient).
//
// A connection opens a database by name with a user and password (the server's host and port
// from the system name, "host:port", or from libpq's environment); queries, cursors and
// statements run on it with their values as separate parameters; each object reports errors and
// warnings to the message callbacks added to it. The catalog the module queries (systables,
// syscolumns, sysindexes, sysconstraints, columns, ...) is the schema of views of the ESQL layer
// (dams/esql/ifxcatalog.h), installed by the first open. Texts in double quotes are strings.
//
// Single-threaded per connection; nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dams/pgclient/pgclient.h"

namespace it {

class ITErrorManager;
// A message callback: the error manager that reports, the callback's own data and the level.
using ITCallback = int (*)(const ITErrorManager& manager, void* userData, int level);

// What every object that talks to the server shares: its last error or warning, and callbacks.
class ITErrorManager {
public:
    bool Error() const { return error_; }
    bool Warn() const { return warn_; }
    // "SQLSTATE:code:message".
    const std::string& ErrorText() const { return errorText_; }
    const std::string& WarningText() const { return warningText_; }
    const std::string& SqlState() const { return sqlState_; }
    bool AddCallback(ITCallback callback, void* userData);
    bool DelCallback(ITCallback callback, void* userData);

protected:
    void clearError();
    void report(const pgclient::connection& c);
    void report(int32_t code, const std::string& state, const std::string& message);

private:
    bool error_ = false, warn_ = false;
    std::string errorText_, warningText_, sqlState_;
    std::vector<std::pair<ITCallback, void*>> callbacks_;
};

class ITDBInfo {
public:
    bool SetDatabase(const std::string& s) { database_ = s; return true; }
    bool SetUser(const std::string& s) { user_ = s; return true; }
    bool SetPassword(const std::string& s) { password_ = s; return true; }
    bool SetSystem(const std::string& s) { system_ = s; return true; }
    const std::string& database() const { return database_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    const std::string& system() const { return system_; }
    ~ITDBInfo();

private:
    std::string database_, user_, password_, system_;
};

// A value of a row or a parameter: its printable text and whether it is null.
class ITValue {
public:
    bool IsNull() const { return null_; }
    const std::string& Printable() const { return text_; }
    bool FromPrintable(const std::string& text)
    {
        text_ = text;
        null_ = false;
        return true;
    }
    bool SetNull()
    {
        text_.clear();
        null_ = true;
        return true;
    }
    // The value's bytes (the datum interface): a byte string's bytes, a text's characters.
    std::string Data() const;
    bool SetData(const std::string& bytes);
    const std::string& typeName() const { return typeName_; }
    void setTypeName(const std::string& t) { typeName_ = t; }

private:
    std::string text_;
    bool null_ = true;
    std::string typeName_;
};

// A column's type: its name (the client's type names), precision, scale and qualifier.
class ITTypeInfo {
public:
    std::string Name() const { return name_; }
    int Precision() const { return precision_; }
    int Scale() const { return scale_; }
    int Qualifier() const { return qualifier_; }
    // For a row type.
    int ColumnCount() const { return int(columns_.size()); }
    const std::string& ColumnName(int i) const { return columnNames_[size_t(i)]; }
    const ITTypeInfo* ColumnType(int i) const { return &columns_[size_t(i)]; }

    std::string name_;
    int precision_ = 0, scale_ = 0, qualifier_ = 0;
    std::vector<std::string> columnNames_;
    std::vector<ITTypeInfo> columns_;
};

class ITRow {
public:
    int NumColumns() const { return int(values_.size()); }
    ITValue* Column(int i) { return i >= 0 && i < NumColumns() ? &values_[size_t(i)] : nullptr; }
    std::vector<ITValue> values_;
};

enum : int { transactionNone = 1, transactionOpen = 2, transactionBegin = 2, transactionCommit = 3, transactionRollback = 4 };

class ITConnection : public ITErrorManager {
public:
    ~ITConnection();
    bool Open(const ITDBInfo& info);
    bool Close();
    bool SetTransaction(int what);
    int GetTransactionState() const;
    pgclient::connection& pg() { return pg_; }
    void reportFrom() { report(pg_); }

private:
    pgclient::connection pg_;
};

class ITQuery : public ITErrorManager {
public:
    explicit ITQuery(ITConnection& c) : conn_(c) {}
    // The first row of a query, or null (the row is the query's until its next call).
    ITRow* ExecOneRow(const std::string& text);
    bool ExecForIteration(const std::string& text);
    ITRow* NextRow();

private:
    ITConnection& conn_;
    pgclient::result rows_;
    int next_ = 0;
    ITRow row_;
};

// A statement that returns rows, read row by row; it may update or delete its current row.
class ITCursor : public ITErrorManager {
public:
    explicit ITCursor(ITConnection& c) : conn_(c) {}
    bool Prepare(const std::string& text, int paramCount = 0, const std::string* typeNames = nullptr);
    // Flags 0 with a table: the rows are for update (positioned updates and deletes).
    bool Open(int flags, const std::string& table);
    ITRow* NextRow(int position = 0);
    bool Close();
    const ITTypeInfo* RowType() const { return &rowType_; }
    ITValue* Param(int i);
    bool DeleteCurrent();
    bool UpdateCurrent(ITRow& values);

private:
    ITConnection& conn_;
    std::string sql_;
    int paramCount_ = 0;
    std::vector<ITValue> params_;
    pgclient::result rows_;
    int current_ = -1;
    bool forUpdate_ = false;
    std::string table_;
    ITTypeInfo rowType_;
    ITRow row_;
    bool hiddenRowid_ = false;
};

class ITStatement : public ITErrorManager {
public:
    explicit ITStatement(ITConnection& c) : conn_(c) {}
    bool Prepare(const std::string& text, int paramCount = 0, const std::string* typeNames = nullptr);
    bool Exec();
    long RowCount() const { return rowCount_; }
    ITValue* Param(int i);

private:
    ITConnection& conn_;
    std::string sql_;
    int paramCount_ = 0;
    std::vector<ITValue> params_;
    long rowCount_ = 0;
};

// Large objects: their handle text is the value a parameter takes.
class ITLargeObjectManager : public ITErrorManager {
public:
    explicit ITLargeObjectManager(ITConnection& c) : conn_(c) {}
    bool CreateLO(const std::string& specification, int mode);
    bool Write(const std::string& bytes);
    std::string HandleText() const;

private:
    ITConnection& conn_;
    std::string data_;
    bool created_ = false;
};

class ITSystemNameList : public ITErrorManager {
public:
    bool Create();
    // The next system name, or empty at the end.
    std::string NextSystemName();

private:
    std::vector<std::string> names_;
    size_t next_ = 0;
};

class ITDBNameList : public ITErrorManager {
public:
    bool Create(ITConnection* connection);
    std::string NextDBName();

private:
    std::vector<std::string> names_;
    size_t next_ = 0;
};

// The client's type name of a PostgreSQL type.
std::string typeNameOf(Oid type);

}  // namespace it
