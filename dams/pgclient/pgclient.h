// dams/pgclient: what the client layers of the data access modules share over libpq.
//
// The OCI module, the ESQL module and the object-interface module each call a client library of
// another server that this machine does not have. In its place each has a layer of our own,
// shaped as the module calls it; the three layers reach a PostgreSQL server through this one
// core: a connection that keeps the server's transaction in step with the client's rules
// (statements run inside a transaction until commit or rollback unless autocommit is on, and a
// failing statement undoes only itself), statements sent with their values as separate
// parameters (a value never becomes SQL text), and the schema of views with which a layer
// answers its client's catalog questions from PostgreSQL's catalog.
//
// Nothing here throws; a failure leaves the server's SQLSTATE and message in the connection.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pgclient {

// The SQLSTATE of a statement that failed because the connection is gone (connect failures are
// 08001, 28P01 or 3D000).
constexpr const char* connectionLost = "08006";

// A parameter value: text, or null. Binary values travel as text in PostgreSQL's hex form.
using param = std::optional<std::string>;

struct connection {
    PGconn* pg = nullptr;
    bool autocommit = false;
    bool inTransaction = false;
    // The last failure: SQLSTATE (five characters) and the server's message; empty after success.
    std::string sqlstate;
    std::string message;
    // The schema whose views answer the client's catalog questions, added to the search path.
    std::string catalogSchema;
    // Declared type names of table columns already looked up: (table, column) to the name.
    std::map<std::pair<Oid, int>, std::string> declaredTypes;
};

// An owned result.
class result {
public:
    result() = default;
    explicit result(PGresult* r) : r_(r) {}
    result(result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    result& operator=(result&& o) noexcept
    {
        if (this != &o) {
            clear();
            r_ = o.r_;
            o.r_ = nullptr;
        }
        return *this;
    }
    ~result() { clear(); }
    result(const result&) = delete;
    result& operator=(const result&) = delete;
    void clear()
    {
        if (r_)
            PQclear(r_);
        r_ = nullptr;
    }
    PGresult* get() const { return r_; }
    bool ok() const
    {
        return r_ && (PQresultStatus(r_) == PGRES_TUPLES_OK || PQresultStatus(r_) == PGRES_COMMAND_OK);
    }
    bool hasRows() const { return r_ && PQresultStatus(r_) == PGRES_TUPLES_OK; }
    int rows() const { return r_ ? PQntuples(r_) : 0; }
    int columns() const { return r_ ? PQnfields(r_) : 0; }
    bool isNull(int row, int column) const { return PQgetisnull(r_, row, column) != 0; }
    std::string text(int row, int column) const
    {
        return std::string(PQgetvalue(r_, row, column), size_t(PQgetlength(r_, row, column)));
    }
    // Rows a command touched (INSERT, UPDATE, DELETE), else 0.
    int64_t affected() const;

private:
    PGresult* r_ = nullptr;
};

// Connects with a libpq connection string; false with the server's message in c.message.
bool connect(connection& c, const std::string& conninfo);
void disconnect(connection& c);
// A libpq connection string from parts; empty parts are left out (libpq then reads its
// environment: PGHOST, PGPORT, ...). Values are quoted as libpq wants.
std::string conninfo(const std::string& host, const std::string& port, const std::string& database,
                     const std::string& user, const std::string& password);
// Splits "host:port/database", "host/database" or "database" (a text holding "=" is taken as a
// libpq connection string as it is).
std::string conninfoFromConnectString(const std::string& connect, const std::string& user,
                                      const std::string& password);

// Runs a statement with its parameters. Outside autocommit a transaction is begun first; inside a
// transaction the statement runs under a savepoint so that its failure undoes it alone. The result, or one that
// is not ok with the failure recorded.
result execute(connection& c, const std::string& sql, const std::vector<param>& params = {});
// Runs a statement of the layer's own (catalog set-up, lookups) outside the client's
// transaction rules; failures are recorded as for execute.
result query(connection& c, const std::string& sql, const std::vector<param>& params = {});
// Describes a statement without running it (its result columns, for the columns of a query): a
// result whose fields are those columns, or one that is not ok with the failure recorded. Inside
// the client's transaction a failure undoes nothing else.
result describe(connection& c, const std::string& sql, int paramCount);
// Begins a transaction explicitly (also under autocommit, until commit or rollback).
bool begin(connection& c);
bool commit(connection& c);
bool rollback(connection& c);
// Switches autocommit; a pending transaction is committed first when it goes on.
bool setAutocommit(connection& c, bool on);

// Installs the views of a catalog schema once per database (under an advisory lock, so that two
// first logons do not race) and appends the schema to the session's search path, so that the
// client's catalog names resolve to the views. The statements are run in order when the schema
// does not exist yet or holds an older version.
bool installCatalog(connection& c, const std::string& schema, int version, const std::vector<std::string>& ddl);

// The type name (pg_type.typname of the declared type, domains not resolved) of a result column
// that comes straight from a table column; empty otherwise.
std::string declaredType(connection& c, const PGresult* r, int column);

// Text helpers of the layers' SQL translation.
// Upper-cases ASCII letters.
std::string upper(std::string s);
std::string lower(std::string s);
std::string trim(const std::string& s);
// Replaces each whole word `word` (ASCII letters, digits, _ and $ form words; compared without
// regard to case) outside quoted strings and quoted identifiers by `by`.
std::string replaceWord(const std::string& sql, const std::string& word, const std::string& by);
// Replaces the named placeholders (":name", ":1") outside quotes by $1, $2, ...; names gets the
// placeholder names in order of their numbers (a name used twice keeps its number).
std::string numberPlaceholders(const std::string& sql, std::vector<std::string>& names);
// Replaces each "?" outside quotes by $1, $2, ...; the count of them.
std::string numberQuestionMarks(const std::string& sql, int& count);
// Texts in double quotes become texts in single quotes (a client whose double quotes delimit
// strings, not names).
std::string doubleQuotedStrings(const std::string& sql);
// "FROM a x, OUTER b y ... WHERE (y.k = x.k AND ...) AND ..." as left joins: each outer table's
// conditions (the top-level conjuncts of WHERE that name its alias) become its ON clause.
std::string outerJoins(const std::string& sql);
// A routine called as its client calls one: "EXECUTE FUNCTION name(...)" becomes
// "SELECT * FROM name(...)", whose rows are what the function returns; "EXECUTE PROCEDURE
// name(...)" becomes the same for a function, or "CALL name(...)" for one of the server's
// procedures, whose out and in-and-out parameters come back as its one row. Other texts stay.
std::string routineCalls(connection& c, const std::string& sql);
// Hex form of bytes for a bytea parameter, and back from a bytea result's text.
std::string byteaText(const void* data, size_t length);
std::string byteaBytes(const std::string& text);

}  // namespace pgclient
