// The object interface client over libpq (see itclient.h).
#include "dams/objdam/itclient.h"

#include <cstdlib>
#include <cstring>

#include "dams/esql/ifxcatalog.h"

namespace it {

namespace {

using pgclient::upper;

enum : Oid {
    pgBool = 16, pgBytea = 17, pgName = 19, pgInt8 = 20, pgInt2 = 21, pgInt4 = 23, pgText = 25, pgOid = 26,
    pgFloat4 = 700, pgFloat8 = 701, pgBpchar = 1042, pgVarchar = 1043, pgDate = 1082, pgTimestamp = 1114,
    pgTimestampTz = 1184, pgInterval = 1186, pgNumeric = 1700
};

struct stateNumber {
    const char* state;
    int32_t number;
};
// States are matched on all five characters. Two states may share a number, as 28P01 and 28000 do,
// so a number does not lead back to one state.
constexpr stateNumber numbers[] = {
    {"42P01", -206}, {"42703", -217}, {"42601", -201}, {"23505", -239}, {"23502", -391}, {"22001", -1279},
    {"28P01", -951}, {"28000", -951}, {"3D000", -329}, {"08001", -908}, {"08006", -25582}, {"22P02", -1213},
    {"42P07", -310}, {"22012", -1202}, {"42883", -674},
};

// The rewrites nest, so they run from the inside out: trim, quoted strings, outer joins, routine
// calls. Placeholders are numbered last, on the final text, and count receives how many there are.
std::string translate(pgclient::connection& c, const std::string& text, int& count)
{
    std::string sql =
        pgclient::routineCalls(c, pgclient::outerJoins(pgclient::doubleQuotedStrings(pgclient::trim(text))));
    // Mixed runs of trailing semicolons and blanks go too: "SELECT 1 ; ;" becomes "SELECT 1".
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' '))
        sql.pop_back();
    return pgclient::numberQuestionMarks(sql, count);
}

// Order is kept, so values[0] is bound to $1. A null value becomes a default-constructed param
// instead of its text.
std::vector<pgclient::param> paramsOf(const std::vector<ITValue>& values)
{
    std::vector<pgclient::param> out;
    for (const ITValue& v : values)
        out.push_back(v.IsNull() ? pgclient::param() : pgclient::param(v.Printable()));
    return out;
}

// columns may be smaller than the result's own count; ITCursor uses this to keep its trailing ctid
// column from the caller. Earlier contents of the row are replaced, and a null column still gets
// its type name.
void fillRow(ITRow& row, const pgclient::result& r, int index, int columns)
{
    row.values_.assign(size_t(columns), ITValue());
    for (int c = 0; c < columns; ++c) {
        ITValue& v = row.values_[size_t(c)];
        v.setTypeName(typeNameOf(PQftype(r.get(), c)));
        if (r.isNull(index, c))
            v.SetNull();
        else
            v.FromPrintable(PQftype(r.get(), c) == pgBool ? (r.text(index, c) == "t" ? "t" : "f") : r.text(index, c));
    }
}

}  // namespace

// Several server types share one name, so the mapping can't be reversed. Types without a case,
// pgName and pgVarchar among them, come out as "varchar".
std::string typeNameOf(Oid type)
{
    switch (type) {
    case pgBool: return "boolean";
    case pgBytea: return "byte";
    case pgInt8: return "int8";
    case pgInt2: return "smallint";
    case pgInt4:
    case pgOid: return "integer";
    case pgText: return "text";
    case pgFloat4: return "smallfloat";
    case pgFloat8: return "float";
    case pgBpchar: return "char";
    case pgDate: return "date";
    case pgTimestamp:
    case pgTimestampTz: return "datetime year to fraction";
    case pgInterval: return "interval";
    case pgNumeric: return "decimal";
    default: return "varchar";
    }
}

// A "byte" value is held in bytea text form and decoded on each call; for other types the held
// text already is the data.
std::string ITValue::Data() const
{
    if (typeName_ == "byte")
        return pgclient::byteaBytes(text_);
    return text_;
}

// The type name must be set beforehand, because it decides whether the bytes are encoded. Setting
// data also ends a null state.
bool ITValue::SetData(const std::string& bytes)
{
    null_ = false;
    text_ = typeName_ == "byte" ? pgclient::byteaText(bytes.data(), bytes.size()) : bytes;
    return true;
}

// Pairs are not checked for duplicates: one added twice is called twice per error and needs two
// DelCallback calls to go.
bool ITErrorManager::AddCallback(ITCallback callback, void* userData)
{
    callbacks_.emplace_back(callback, userData);
    return true;
}

bool ITErrorManager::DelCallback(ITCallback callback, void* userData)
{
    for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it)
        if (it->first == callback && it->second == userData) {
            // The erase invalidates the iterator, so the loop has to be left at once.
            callbacks_.erase(it);
            return true;
        }
    return false;
}

void ITErrorManager::clearError()
{
    error_ = warn_ = false;
    errorText_.clear();
    warningText_.clear();
    sqlState_.clear();
}

// Flag, state and text are stored before the callbacks run, so a callback that queries the manager
// sees this error. The text has the form "23505:-239:message".
void ITErrorManager::report(int32_t code, const std::string& state, const std::string& message)
{
    error_ = true;
    sqlState_ = state;
    errorText_ = state + ":" + std::to_string(code) + ":" + message;
    for (auto& cb : callbacks_)
        cb.first(*this, cb.second, 1);
}

void ITErrorManager::report(const pgclient::connection& c)
{
    if (c.sqlstate.empty()) {
        clearError();
        return;
    }
    int32_t code = -1;
    for (const auto& n : numbers)
        if (c.sqlstate == n.state)
            code = n.number;
    // This fallback applies to class 42 states that the table lacks: 42501 gives -201, while 42P01
    // has already become -206. Unlisted states of other classes, such as 40001, stay at -1.
    if (code == -1 && c.sqlstate.compare(0, 2, "42") == 0)
        code = -201;
    report(code, c.sqlstate, c.message);
}

ITDBInfo::~ITDBInfo()
{
    // The password's bytes go with the information.
    std::fill(password_.begin(), password_.end(), '\0');
}

ITConnection::~ITConnection() { pgclient::disconnect(pg_); }

// The system name is "host" or "host:port", split at the last colon: "db1:5433" gives host db1 and
// port 5433. Without a colon the port stays empty, and with an empty name both do.
bool ITConnection::Open(const ITDBInfo& info)
{
    clearError();
    std::string host, port;
    const std::string& system = info.system();
    if (!system.empty()) {
        size_t colon = system.rfind(':');
        host = colon == std::string::npos ? system : system.substr(0, colon);
        port = colon == std::string::npos ? std::string() : system.substr(colon + 1);
    }
    if (!pgclient::connect(pg_, pgclient::conninfo(host, port, info.database(), info.user(), info.password()))) {
        report(pg_);
        return false;
    }
    // Dates are passed on as the server's text, so the session is fixed to year-month-day output
    // whatever the server's default is.
    pgclient::query(pg_, "SET DateStyle = ISO, YMD");
    pg_.autocommit = true;
    if (!pgclient::installCatalog(pg_, ifxcat::catalogSchema, ifxcat::catalogVersion, ifxcat::catalogStatements())) {
        // The error is copied out of pg_ before the disconnect, while the connection still holds
        // it.
        report(pg_);
        pgclient::disconnect(pg_);
        return false;
    }
    return true;
}

// Work still open is committed before the session ends. The destructor makes no such commit call
// of its own.
bool ITConnection::Close()
{
    clearError();
    pgclient::commit(pg_);
    pgclient::disconnect(pg_);
    return true;
}

// A value other than the three known ones does nothing and returns true.
bool ITConnection::SetTransaction(int what)
{
    clearError();
    bool ok = what == transactionBegin ? pgclient::begin(pg_)
              : what == transactionCommit ? pgclient::commit(pg_)
              : what == transactionRollback ? pgclient::rollback(pg_)
                                            : true;
    if (!ok)
        report(pg_);
    return ok;
}

int ITConnection::GetTransactionState() const { return pg_.inTransaction ? transactionOpen : transactionNone; }

// nullptr means either a failed statement or an empty result; the error state tells them apart.
// Further rows remain available through NextRow.
ITRow* ITQuery::ExecOneRow(const std::string& text)
{
    if (!ExecForIteration(text))
        return nullptr;
    return NextRow();
}

bool ITQuery::ExecForIteration(const std::string& text)
{
    clearError();
    int count = 0;
    // The new result replaces the previous one, and next_ restarts with it. The placeholder count
    // is dropped, since no parameters are bound here.
    rows_ = pgclient::execute(conn_.pg(), translate(conn_.pg(), text, count));
    next_ = 0;
    if (!rows_.ok()) {
        report(conn_.pg());
        return false;
    }
    return true;
}

// The pointer refers to the query's own row_, which the next call refills, so callers must copy
// what they want to keep.
ITRow* ITQuery::NextRow()
{
    if (!rows_.hasRows() || next_ >= rows_.rows())
        return nullptr;
    fillRow(row_, rows_, next_++, rows_.columns());
    return &row_;
}

// The statement is described, not run, to learn its column types. Parameters are reset to fresh
// values, so they must be filled through Param after this call and before Open.
bool ITCursor::Prepare(const std::string& text, int, const std::string*)
{
    clearError();
    sql_ = translate(conn_.pg(), text, paramCount_);
    params_.assign(size_t(paramCount_), ITValue());
    pgclient::result r = pgclient::describe(conn_.pg(), sql_, paramCount_);
    if (!r.ok()) {
        report(conn_.pg());
        return false;
    }
    rowType_ = ITTypeInfo();
    for (int c = 0; c < r.columns(); ++c) {
        ITTypeInfo t;
        Oid type = PQftype(r.get(), c);
        int mod = PQfmod(r.get(), c);
        t.name_ = typeNameOf(type);
        // For these types the modifier is the declared length plus 4: varchar(20) has 24 and
        // yields 20. Without a declared length it is -1, and 255 is used.
        if (type == pgVarchar || type == pgBpchar)
            t.precision_ = mod > 4 ? mod - 4 : 255;
        else if (type == pgNumeric && mod >= 4) {
            // The modifier packs precision above scale, plus 4. For numeric(10,2) it is 655366;
            // less 4 that is 655362, whose high half is 10 and low half 2.
            t.precision_ = ((mod - 4) >> 16) & 0xFFFF;
            t.scale_ = (mod - 4) & 0xFFFF;
        } else if (type == pgText)
            t.precision_ = 32767;
        else if (type == pgName)
            t.precision_ = 64;
        else if (type == pgInt8)
            t.precision_ = 20;
        rowType_.columnNames_.push_back(PQfname(r.get(), c));
        rowType_.columns_.push_back(t);
    }
    return true;
}

// The cursor is updatable when flags is 0 and a table is named. The change is made to a copy of
// sql_, so reopening does not add the hidden column twice.
bool ITCursor::Open(int flags, const std::string& table)
{
    clearError();
    forUpdate_ = flags == 0 && !table.empty();
    table_ = table;
    std::string sql = sql_;
    hiddenRowid_ = false;
    if (forUpdate_) {
        // The rows' places, so that the current one can be updated or deleted.
        std::string up = upper(sql);
        // The search runs on an uppercased copy, and its offset is used in the original. "SELECT a
        // FROM t" becomes "SELECT a, ctid::text AS zv_rowid FROM t". If nothing matches, the
        // cursor still opens, but UpdateCurrent and DeleteCurrent return false.
        size_t from = up.find(" FROM ");
        if (from != std::string::npos) {
            sql.insert(from, ", ctid::text AS zv_rowid");
            hiddenRowid_ = true;
        }
    }
    rows_ = pgclient::execute(conn_.pg(), sql, paramsOf(params_));
    current_ = -1;
    if (!rows_.ok()) {
        report(conn_.pg());
        return false;
    }
    return true;
}

ITRow* ITCursor::NextRow(int position)
{
    if (!rows_.hasRows())
        return nullptr;
    // Position 5 reads the current row again.
    int index = position == 5 ? current_ : current_ + 1;
    // Before the first fetch current_ is -1, so rereading gives nullptr. Running off the end
    // leaves current_ on the last row.
    if (index < 0 || index >= rows_.rows())
        return nullptr;
    current_ = index;
    fillRow(row_, rows_, index, rows_.columns() - (hiddenRowid_ ? 1 : 0));
    return &row_;
}

// The SQL text and parameters survive, so the cursor can be opened again without another Prepare.
bool ITCursor::Close()
{
    rows_.clear();
    current_ = -1;
    return true;
}

// Indexes start at 0, so Param(0) feeds $1. Prepare rebuilds the values, which ends the validity
// of earlier pointers.
ITValue* ITCursor::Param(int i) { return i >= 0 && i < int(params_.size()) ? &params_[size_t(i)] : nullptr; }

// Without a current row or the hidden column this returns false with the error state clear. The
// ctid is read from the last result column, where Open put it.
bool ITCursor::DeleteCurrent()
{
    clearError();
    if (!forUpdate_ || !hiddenRowid_ || current_ < 0 || current_ >= rows_.rows())
        return false;
    pgclient::result r = pgclient::execute(conn_.pg(), "DELETE FROM " + table_ + " WHERE ctid = $1::tid",
                                           {rows_.text(current_, rows_.columns() - 1)});
    if (!r.ok()) {
        report(conn_.pg());
        return false;
    }
    return true;
}

// Columns are matched by position with the names found by Prepare, and column c is bound to $c+1.
// Two columns a and b give SET "a" = $1, "b" = $2 WHERE ctid = $3::tid.
bool ITCursor::UpdateCurrent(ITRow& values)
{
    clearError();
    if (!forUpdate_ || !hiddenRowid_ || current_ < 0 || current_ >= rows_.rows())
        return false;
    std::string sql = "UPDATE " + table_ + " SET ";
    std::vector<pgclient::param> params;
    for (int c = 0; c < values.NumColumns() && c < int(rowType_.columnNames_.size()); ++c) {
        sql += (c ? ", " : "") + std::string("\"") + rowType_.columnNames_[size_t(c)] + "\" = $" + std::to_string(c + 1);
        params.push_back(values.Column(c)->IsNull() ? pgclient::param() : pgclient::param(values.Column(c)->Printable()));
    }
    // The ctid must be pushed after the column values, because the next line takes its number from
    // the list's size.
    params.push_back(rows_.text(current_, rows_.columns() - 1));
    sql += " WHERE ctid = $" + std::to_string(params.size()) + "::tid";
    pgclient::result r = pgclient::execute(conn_.pg(), sql, params);
    if (!r.ok()) {
        report(conn_.pg());
        return false;
    }
    return true;
}

bool ITStatement::Prepare(const std::string& text, int, const std::string*)
{
    clearError();
    sql_ = translate(conn_.pg(), text, paramCount_);
    params_.assign(size_t(paramCount_), ITValue());
    return true;
}

// rowCount_ changes on success alone; after a failure it keeps its earlier value.
bool ITStatement::Exec()
{
    clearError();
    pgclient::result r = pgclient::execute(conn_.pg(), sql_, paramsOf(params_));
    if (!r.ok()) {
        report(conn_.pg());
        return false;
    }
    rowCount_ = long(r.affected());
    return true;
}

ITValue* ITStatement::Param(int i) { return i >= 0 && i < int(params_.size()) ? &params_[size_t(i)] : nullptr; }

// The object is gathered in memory, and creating another discards the bytes of the one before.
bool ITLargeObjectManager::CreateLO(const std::string&, int)
{
    created_ = true;
    data_.clear();
    return true;
}

bool ITLargeObjectManager::Write(const std::string& bytes)
{
    if (!created_)
        return false;
    data_ += bytes;
    return true;
}

// The handle is the whole content in bytea text form, not a reference to something stored on the
// server.
std::string ITLargeObjectManager::HandleText() const { return pgclient::byteaText(data_.data(), data_.size()); }

// The list holds a single name, built from the environment; an empty variable counts as unset.
// PGHOST db1 with PGPORT 5433 gives "db1:5433", the form ITConnection::Open splits.
bool ITSystemNameList::Create()
{
    names_.clear();
    const char* host = std::getenv("PGHOST");
    const char* port = std::getenv("PGPORT");
    names_.push_back(std::string(host && *host ? host : "localhost") + (port && *port ? std::string(":") + port : ""));
    next_ = 0;
    return true;
}

// An empty string marks the end of the list.
std::string ITSystemNameList::NextSystemName() { return next_ < names_.size() ? names_[next_++] : std::string(); }

// The old list is dropped first, so after a false return NextDBName yields just empty strings.
// Template databases are left out.
bool ITDBNameList::Create(ITConnection* connection)
{
    names_.clear();
    next_ = 0;
    if (!connection || !connection->pg().pg)
        return false;
    pgclient::result r =
        pgclient::query(connection->pg(), "SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname");
    if (!r.ok())
        return false;
    for (int i = 0; i < r.rows(); ++i)
        names_.push_back(r.text(i, 0));
    return true;
}

std::string ITDBNameList::NextDBName() { return next_ < names_.size() ? names_[next_++] : std::string(); }

}  // namespace it
