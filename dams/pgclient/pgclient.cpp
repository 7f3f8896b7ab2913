// The shared core of the client layers over libpq (see pgclient.h).
#include "dams/pgclient/pgclient.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace pgclient {

namespace {

// The three statements share one savepoint name and must stay in step. PostgreSQL allows a name to
// be set again while an older savepoint still bears it, and the newest one is then meant, so
// execute and describe can use it for one statement after another.
constexpr const char* savepointSet = "SAVEPOINT zv_statement";
constexpr const char* savepointKeep = "RELEASE SAVEPOINT zv_statement";
constexpr const char* savepointUndo = "ROLLBACK TO SAVEPOINT zv_statement";
// The advisory lock key under which catalog schemas are installed ("zvct").
constexpr long long catalogLockKey = 0x7a766374;

// Turns the outcome of a call into the connection's sqlstate and message. Only a row set or a
// completed command counts as success and clears both; other statuses are kept as errors. Callers
// that run a cleanup statement afterwards must save the two strings first, because that statement
// passes through here as well.
void record(connection& c, const PGresult* r)
{
    if (r && (PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK)) {
        c.sqlstate.clear();
        c.message.clear();
        return;
    }
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // Results that libpq makes up itself carry no SQLSTATE field, and a null result has none
    // either; both are taken as a lost connection.
    c.sqlstate = state ? state : connectionLost;
    if (primary)
        c.message = primary;
    else if (c.pg)
        c.message = PQerrorMessage(c.pg);
    else
        c.message = "no connection";
    // libpq ends its messages with a line feed, which would otherwise turn up in the middle of
    // texts built from them.
    while (!c.message.empty() && (c.message.back() == '\n' || c.message.back() == ' '))
        c.message.pop_back();
    // A connection the server ended (or the network cut) after logon is lost, not refused: the
    // layers answer 08006 with their own "connection lost" number, whatever the last result said.
    if (c.pg && PQstatus(c.pg) == CONNECTION_BAD)
        c.sqlstate = connectionLost;
}

// The one place where statements with or without parameters reach the server. Without parameters
// the simple protocol is used, which accepts several statements in one string; with parameters
// PostgreSQL accepts just one. Parameter types are left to the server to infer, and values and
// results travel as text.
result run(connection& c, const std::string& sql, const std::vector<param>& params)
{
    if (!c.pg) {
        c.sqlstate = "08003";
        c.message = "not connected";
        return result();
    }
    // Holds pointers into the strings of params, which therefore must outlive the call; an absent
    // value becomes a null pointer, which libpq sends as SQL NULL.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const param& p : params)
        values.push_back(p ? p->c_str() : nullptr);
    PGresult* r = params.empty() ? PQexec(c.pg, sql.c_str())
                                 : PQexecParams(c.pg, sql.c_str(), int(params.size()), nullptr, values.data(),
                                                nullptr, nullptr, 0);
    // The outcome is read from the raw pointer before the result object takes it over.
    record(c, r);
    return result(r);
}

bool simple(connection& c, const char* sql)
{
    result r = run(c, sql, {});
    return r.ok();
}

// The cast is needed because isalnum is undefined for negative values, which bytes above 127 have
// where char is signed. '$' counts as part of a word, so a$b is one word and its '$' opens no
// dollar quote.
bool isWordChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$'; }

// The length of a quoted part starting at i (single quotes, double quotes, or a dollar-quoted
// body), or 0 when none starts there.
size_t quotedLength(const std::string& s, size_t i)
{
    char q = s[i];
    if (q == '\'' || q == '"') {
        size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == q) {
                // A doubled quote mark is an escaped one and does not end the part: for 'it''s'
                // followed by a space, the scan steps over the pair at 3 and 4 and returns 7.
                if (j + 1 < s.size() && s[j + 1] == q) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        // An unclosed quote runs to the end of the text, so callers copy the whole tail unchanged.
        return s.size() - i;
    }
    if (q == '$' && (i == 0 || !isWordChar(s[i - 1]))) {
        size_t j = i + 1;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'))
            ++j;
        if (j < s.size() && s[j] == '$') {
            // The tag includes both dollar signs and may be just $$. For $q$x$q$ the tag is $q$,
            // the search from offset 3 finds it again at 4, and the length is 4 + 3 = 7. A tag
            // that never returns takes the rest of the text.
            std::string tag = s.substr(i, j + 1 - i);
            size_t end = s.find(tag, j + 1);
            return end == std::string::npos ? s.size() - i : end + tag.size() - i;
        }
    }
    return 0;
}

// Quotes a value for a libpq connection string, where a backslash escapes quotes and backslashes;
// this differs from SQL, which doubles the quote. The value a'b becomes 'a\'b'.
std::string quotedForLibpq(const std::string& v)
{
    std::string out = "'";
    for (char ch : v) {
        if (ch == '\'' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out + "'";
}

}  // namespace

int64_t result::affected() const
{
    if (!r_)
        return 0;
    // libpq answers with an empty string for commands that have no row count, such as CREATE
    // TABLE, and this gives 0.
    const char* n = PQcmdTuples(r_);
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}

bool connect(connection& c, const std::string& info)
{
    // Closes whatever the connection held before, rolling back its open transaction, so that a
    // second connect does not leak the first.
    disconnect(c);
    c.pg = PQconnectdb(info.c_str());
    if (!c.pg || PQstatus(c.pg) != CONNECTION_OK) {
        // The message is copied before PQfinish below, because libpq keeps the text inside the
        // connection object. On failure c.pg ends up null, which the other functions take as not
        // connected.
        c.message = c.pg ? PQerrorMessage(c.pg) : "no connection";
        // libpq gives no SQLSTATE for a refused connection: the message tells which it was.
        c.sqlstate = c.message.find("password authentication failed") != std::string::npos ? "28P01"
                     : c.message.find("does not exist") != std::string::npos && c.message.find("database") != std::string::npos
                         ? "3D000"
                         : "08001";
        while (!c.message.empty() && (c.message.back() == '\n' || c.message.back() == ' '))
            c.message.pop_back();
        if (c.pg)
            PQfinish(c.pg);
        c.pg = nullptr;
        return false;
    }
    // Notices (a savepoint released, an implicit index) are the layer's business, not stderr's.
    PQsetNoticeProcessor(c.pg, [](void*, const char*) {}, nullptr);
    c.inTransaction = false;
    c.sqlstate.clear();
    c.message.clear();
    return true;
}

void disconnect(connection& c)
{
    if (c.pg) {
        // The work that was not committed is given up explicitly before the connection closes.
        if (c.inTransaction)
            simple(c, "ROLLBACK");
        PQfinish(c.pg);
    }
    c.pg = nullptr;
    c.inTransaction = false;
    // The cached names are keyed by table OID, and an OID means nothing in another database.
    c.declaredTypes.clear();
}

// Empty parts are left out so that libpq applies its own defaults for them: host h, database d and
// nothing else gives host='h' dbname='d'.
std::string conninfo(const std::string& host, const std::string& port, const std::string& database,
                     const std::string& user, const std::string& password)
{
    std::string out;
    auto add = [&out](const char* key, const std::string& v) {
        if (v.empty())
            return;
        if (!out.empty())
            out += ' ';
        out += key;
        out += '=';
        out += quotedForLibpq(v);
    };
    add("host", host);
    add("port", port);
    add("dbname", database);
    add("user", user);
    add("password", password);
    return out;
}

std::string conninfoFromConnectString(const std::string& connect, const std::string& user,
                                      const std::string& password)
{
    // An equals sign marks text that is already in libpq's keyword form; it is kept as it stands,
    // and only the user and password are added behind it.
    if (connect.find('=') != std::string::npos) {
        std::string out = connect;
        std::string rest = conninfo("", "", "", user, password);
        if (!rest.empty())
            out += " " + rest;
        return out;
    }
    // Otherwise the form is host:port/database, with host and port optional: db1:5433/sales gives
    // host db1, port 5433 and database sales, while sales alone is just a database. The last colon
    // before the slash separates the port.
    std::string host, port, database = connect;
    size_t slash = connect.find('/');
    if (slash != std::string::npos) {
        host = connect.substr(0, slash);
        database = connect.substr(slash + 1);
        size_t colon = host.rfind(':');
        if (colon != std::string::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
        }
    }
    return conninfo(host, port, database, user, password);
}

// Runs a caller's statement. PostgreSQL aborts a whole transaction on one error, so inside a
// transaction each statement gets a savepoint, and a failure undoes that statement alone while
// earlier work stays.
result execute(connection& c, const std::string& sql, const std::vector<param>& params)
{
    if (!c.pg) {
        c.sqlstate = "08003";
        c.message = "not connected";
        return result();
    }
    if (!c.inTransaction) {
        // No savepoint is needed here, as the statement is a transaction of its own. With a
        // transaction already open, autocommit does not take this path.
        if (c.autocommit)
            return run(c, sql, params);
        if (!simple(c, "BEGIN"))
            return result();
        // Stays set even if the statement below fails: the transaction is open at the server until
        // commit, rollback or disconnect ends it.
        c.inTransaction = true;
    }
    if (!simple(c, savepointSet))
        return result();
    result r = run(c, sql, params);
    if (r.ok()) {
        simple(c, savepointKeep);
        // Releasing the savepoint has overwritten the recorded outcome, so the statement's own is
        // recorded again.
        record(c, r.get());
        return r;
    }
    // Saved because a successful rollback to the savepoint clears both strings, and the caller
    // would see a failed result without a reason.
    std::string state = c.sqlstate, message = c.message;
    simple(c, savepointUndo);
    c.sqlstate = state;
    c.message = message;
    return r;
}

// Starts no transaction and sets no savepoint. Inside an open transaction, an error here therefore
// aborts that transaction at the server until it is rolled back.
result query(connection& c, const std::string& sql, const std::vector<param>& params)
{
    return run(c, sql, params);
}

// Gets the parameters and columns of a statement without running it, by preparing it under the
// empty name and describing that. A syntax error or unknown table would abort an open transaction
// too, hence the same savepoint guard as in execute.
result describe(connection& c, const std::string& sql, int paramCount)
{
    if (!c.pg) {
        c.sqlstate = "08003";
        c.message = "not connected";
        return result();
    }
    bool guarded = c.inTransaction;
    if (guarded && !simple(c, savepointSet))
        return result();
    // A type of 0 asks the server to infer the parameter's type from its use.
    std::vector<Oid> types(size_t(paramCount > 0 ? paramCount : 0), 0);
    PGresult* prepared = PQprepare(c.pg, "", sql.c_str(), paramCount, types.empty() ? nullptr : types.data());
    record(c, prepared);
    bool ok = prepared && PQresultStatus(prepared) == PGRES_COMMAND_OK;
    if (prepared)
        PQclear(prepared);
    result out;
    if (ok) {
        // Must follow the prepare directly: a simple query in between, such as the savepoint's
        // release, would drop the unnamed statement.
        out = result(PQdescribePrepared(c.pg, ""));
        record(c, out.get());
        ok = out.ok();
    }
    if (guarded) {
        // The outcome of the prepare or describe is kept across the savepoint statement, which
        // records its own.
        std::string state = c.sqlstate, message = c.message;
        simple(c, ok ? savepointKeep : savepointUndo);
        c.sqlstate = state;
        c.message = message;
    }
    return out;
}

bool begin(connection& c)
{
    if (!c.pg)
        return false;
    // Beginning twice is no error and does not nest; one commit or rollback ends it.
    if (c.inTransaction)
        return true;
    if (!simple(c, "BEGIN"))
        return false;
    c.inTransaction = true;
    return true;
}

// Ends the open transaction either way; the connection is out of it even when the server refused.
static bool endTransaction(connection& c, const char* statement)
{
    if (!c.pg)
        return false;
    // With nothing open there is nothing to end, so commit and rollback succeed without asking the
    // server.
    if (!c.inTransaction)
        return true;
    bool ok = simple(c, statement);
    c.inTransaction = false;
    return ok;
}

bool commit(connection& c)
{
    return endTransaction(c, "COMMIT");
}

bool rollback(connection& c)
{
    return endTransaction(c, "ROLLBACK");
}

// Switching on commits the pending work first; if that commit fails, the mode stays as it was.
// Switching off sends nothing, since execute begins a transaction at the next statement.
bool setAutocommit(connection& c, bool on)
{
    if (on && c.inTransaction && !commit(c))
        return false;
    c.autocommit = on;
    return true;
}

// Brings the catalog schema to the wanted version and puts it on the session's search path. The
// advisory lock lets one session install at a time. Call it with no transaction open: it sends its
// own BEGIN and COMMIT without touching inTransaction, so its COMMIT would end the caller's
// transaction.
bool installCatalog(connection& c, const std::string& schema, int version, const std::vector<std::string>& ddl)
{
    if (!c.pg)
        return false;
    const std::string lock = std::to_string(catalogLockKey);
    if (!query(c, "SELECT pg_advisory_lock(" + lock + ")").ok())
        return false;
    // The installed version is kept as the schema's comment.
    result have = query(c, "SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = $1", {schema});
    // A missing schema, a missing comment and any other version, older or newer, all lead to a new
    // installation. Version 3 is current only when the comment reads exactly "zarvo catalog 3".
    bool current = have.ok() && have.rows() == 1 && !have.isNull(0, 0) &&
                   have.text(0, 0) == "zarvo catalog " + std::to_string(version);
    bool ok = true;
    if (!current) {
        ok = query(c, "BEGIN").ok();
        // CASCADE removes everything in the old schema, including objects that others created
        // there. As it shares a transaction with the rebuild, a failure further on brings the old
        // schema back.
        if (ok)
            ok = query(c, "DROP SCHEMA IF EXISTS \"" + schema + "\" CASCADE").ok() &&
                 query(c, "CREATE SCHEMA \"" + schema + "\"").ok();
        // The path is set again before each script, so one that changes it does not affect the
        // next; SET LOCAL lapses when the transaction ends.
        for (size_t i = 0; ok && i < ddl.size(); ++i)
            ok = query(c, "SET LOCAL search_path = \"" + schema + "\", pg_catalog").ok() && query(c, ddl[i]).ok();
        // The version is written after all scripts have run and in the same transaction, so it
        // does not appear on a half-built schema.
        if (ok)
            ok = query(c, "COMMENT ON SCHEMA \"" + schema + "\" IS 'zarvo catalog " + std::to_string(version) + "'")
                     .ok() &&
                 query(c, "GRANT USAGE ON SCHEMA \"" + schema + "\" TO PUBLIC").ok();
        std::string state = c.sqlstate, message = c.message;
        query(c, ok ? "COMMIT" : "ROLLBACK");
        if (!ok) {
            c.sqlstate = state;
            c.message = message;
        }
    }
    std::string state = c.sqlstate, message = c.message;
    // The lock belongs to the session and not to the transaction, so neither COMMIT nor ROLLBACK
    // has released it.
    query(c, "SELECT pg_advisory_unlock(" + lock + ")");
    if (!ok) {
        // A role that may not make schemas uses the catalog as it is, when there is one.
        if (state == "42501") {
            result there = query(c, "SELECT 1 FROM pg_namespace WHERE nspname = $1", {schema});
            c.sqlstate.clear();
            c.message.clear();
            // Without a schema to use, the call still succeeds, but the search path and
            // catalogSchema stay as they were.
            if (!there.ok() || there.rows() == 0)
                return true;
        } else {
            c.sqlstate = state;
            c.message = message;
            return false;
        }
    }
    result path = query(c, "SELECT current_setting('search_path')");
    // The catalog goes to the end of the path, so objects of the same name in the earlier schemas
    // are found first. The false given to set_config makes the setting last for the session.
    std::string now = path.ok() && path.rows() == 1 ? path.text(0, 0) : std::string("\"$user\", public");
    if (!query(c, "SELECT set_config('search_path', $1, false)", {now + ", \"" + schema + "\""}).ok())
        return false;
    c.catalogSchema = schema;
    return true;
}

// Answers the type name with which a result column was declared in its table. A domain keeps its
// own name this way, whereas PQftype reports the type beneath it. The lookup runs through query
// and so replaces the recorded outcome.
std::string declaredType(connection& c, const PGresult* r, int column)
{
    Oid table = PQftable(r, column);
    int attribute = PQftablecol(r, column);
    // Computed columns have no table behind them, and system columns have numbers below 1; both
    // give an empty name.
    if (table == InvalidOid || attribute <= 0)
        return std::string();
    auto key = std::make_pair(table, attribute);
    auto it = c.declaredTypes.find(key);
    if (it != c.declaredTypes.end())
        return it->second;
    result t = query(c,
                     "SELECT t.typname FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                     "WHERE a.attrelid = $1 AND a.attnum = $2",
                     {std::to_string(table), std::to_string(attribute)});
    std::string name = t.ok() && t.rows() == 1 ? t.text(0, 0) : std::string();
    // An empty name from a failed lookup is cached as well, so it is not asked for again until
    // disconnect clears the map.
    c.declaredTypes[key] = name;
    return name;
}

std::string upper(std::string s)
{
    // Only the ASCII letters change, whatever the locale, so the bytes of UTF-8 characters stay
    // intact and offsets into the text remain valid.
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return s;
}

std::string lower(std::string s)
{
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return s;
}

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Replaces whole words without regard to case and leaves quoted parts alone: with word sysdate and
// by now(), the text "SYSDATE, 'sysdate'" becomes "now(), 'sysdate'". The inserted text is not
// scanned again.
std::string replaceWord(const std::string& sql, const std::string& word, const std::string& by)
{
    std::string out;
    const std::string w = upper(word);
    size_t i = 0;
    while (i < sql.size()) {
        if (size_t q = quotedLength(sql, i)) {
            out.append(sql, i, q);
            i += q;
            continue;
        }
        if (isWordChar(sql[i]) && (i == 0 || !isWordChar(sql[i - 1]))) {
            size_t j = i;
            while (j < sql.size() && isWordChar(sql[j]))
                ++j;
            std::string found = sql.substr(i, j - i);
            out += upper(found) == w ? by : found;
            i = j;
            continue;
        }
        out += sql[i++];
    }
    return out;
}

// Turns :name into PostgreSQL's $n. A name used again gets its first number, compared in upper
// case: ":a + :B + :A" becomes "$1 + $2 + $1" with names A and B. Callers must bind one value for
// each entry of names, in that order.
std::string numberPlaceholders(const std::string& sql, std::vector<std::string>& names)
{
    names.clear();
    std::string out;
    size_t i = 0;
    while (i < sql.size()) {
        if (size_t q = quotedLength(sql, i)) {
            out.append(sql, i, q);
            i += q;
            continue;
        }
        // "::" is a cast, not a placeholder.
        if (sql[i] == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            out += "::";
            i += 2;
            continue;
        }
        if (sql[i] == ':' && i + 1 < sql.size() && (isWordChar(sql[i + 1])) && sql[i + 1] != '$') {
            size_t j = i + 1;
            while (j < sql.size() && isWordChar(sql[j]))
                ++j;
            std::string name = upper(sql.substr(i + 1, j - i - 1));
            size_t n = 0;
            while (n < names.size() && names[n] != name)
                ++n;
            if (n == names.size())
                names.push_back(name);
            out += "$" + std::to_string(n + 1);
            i = j;
            continue;
        }
        out += sql[i++];
    }
    return out;
}

// Each mark outside quotes gets a number of its own, as marks have no names to share: "a = ? AND b
// = '?' AND c = ?" ends in $2, and count is 2.
std::string numberQuestionMarks(const std::string& sql, int& count)
{
    count = 0;
    std::string out;
    size_t i = 0;
    while (i < sql.size()) {
        if (size_t q = quotedLength(sql, i)) {
            out.append(sql, i, q);
            i += q;
            continue;
        }
        if (sql[i] == '?') {
            out += "$" + std::to_string(++count);
            ++i;
            continue;
        }
        out += sql[i++];
    }
    return out;
}

// Writes the hex form of bytea, two digits for each byte: the bytes 10 and 255 give \x0aff. With
// length 0 the result is \x, an empty value and not a null.
std::string byteaText(const void* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\\x";
    out.reserve(2 + length * 2);
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

std::string byteaBytes(const std::string& text)
{
    size_t n = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text.c_str()), &n);
    if (!bytes)
        return std::string();
    // Built from the pointer and the count so that zero bytes inside the value survive; the buffer
    // is libpq's and goes back through PQfreemem.
    std::string out(reinterpret_cast<const char*>(bytes), n);
    PQfreemem(bytes);
    return out;
}

}  // namespace pgclient

namespace pgclient {

// Turns strings in double quotes into standard ones. A doubled double quote becomes a single one,
// and a single quote inside is doubled: "it's ""so""" becomes 'it''s "so"'. Strings already in
// single quotes are copied as they are, so double quotes inside them stay.
std::string doubleQuotedStrings(const std::string& sql)
{
    std::string out;
    size_t i = 0;
    while (i < sql.size()) {
        if (sql[i] == '\'') {
            size_t q = quotedLength(sql, i);
            out.append(sql, i, q);
            i += q;
            continue;
        }
        if (sql[i] == '"') {
            size_t q = quotedLength(sql, i);
            // A lone quote mark at the very end has length 1, and the check keeps q - 2 from
            // wrapping around.
            std::string inner = sql.substr(i + 1, q >= 2 ? q - 2 : 0);
            out += '\'';
            for (size_t k = 0; k < inner.size(); ++k) {
                if (inner[k] == '"' && k + 1 < inner.size() && inner[k + 1] == '"')
                    ++k;
                out += inner[k] == '\'' ? std::string("''") : std::string(1, inner[k]);
            }
            out += '\'';
            i += q;
            continue;
        }
        out += sql[i++];
    }
    return out;
}

namespace {

// The top-level positions (outside quotes and parentheses) of a word, compared without regard to
// case, from a position on.
size_t topWord(const std::string& sql, const std::string& word, size_t from)
{
    const std::string w = upper(word);
    // Counted from the starting position, which must itself lie outside parentheses. A FROM inside
    // a subselect has depth 1 or more and is passed over.
    int depth = 0;
    for (size_t i = from; i < sql.size(); ++i) {
        if (size_t q = quotedLength(sql, i)) {
            // One less than the quoted length, because the loop adds the last step.
            i += q - 1;
            continue;
        }
        char ch = sql[i];
        if (ch == '(')
            ++depth;
        else if (ch == ')')
            --depth;
        else if (depth == 0 && (i == 0 || !isWordChar(sql[i - 1])) && upper(sql.substr(i, w.size())) == w &&
                 (i + w.size() >= sql.size() || !isWordChar(sql[i + w.size()])))
            return i;
    }
    return std::string::npos;
}

// Cuts at commas or at a word, as comma says; separatorWord is ignored for commas. The pieces are
// trimmed and there is at least one, even for empty text. With AND, "a = 1 AND (b = 2 AND c = 3)"
// gives two pieces, since the second AND is in parentheses.
std::vector<std::string> splitTop(const std::string& text, const std::string& separatorWord, bool comma)
{
    std::vector<std::string> out;
    int depth = 0;
    size_t start = 0;
    const std::string w = upper(separatorWord);
    for (size_t i = 0; i < text.size(); ++i) {
        if (size_t q = quotedLength(text, i)) {
            i += q - 1;
            continue;
        }
        char ch = text[i];
        if (ch == '(')
            ++depth;
        else if (ch == ')')
            --depth;
        else if (depth == 0 && comma && ch == ',') {
            out.push_back(trim(text.substr(start, i - start)));
            start = i + 1;
        } else if (depth == 0 && !comma && (i == 0 || !isWordChar(text[i - 1])) &&
                   upper(text.substr(i, w.size())) == w && i + w.size() < text.size() && !isWordChar(text[i + w.size()])) {
            out.push_back(trim(text.substr(start, i - start)));
            start = i + w.size();
            i += w.size() - 1;
        }
    }
    out.push_back(trim(text.substr(start)));
    return out;
}

}  // namespace

std::string outerJoins(const std::string& sql)
{
    size_t from = topWord(sql, "FROM", 0);
    if (from == std::string::npos)
        return sql;
    size_t where = topWord(sql, "WHERE", from);
    size_t order = topWord(sql, "ORDER", from);
    // The FROM list runs up to WHERE, or to ORDER when there is no WHERE, or else to the end.
    size_t fromEnd = where != std::string::npos ? where : order != std::string::npos ? order : sql.size();
    std::vector<std::string> items = splitTop(sql.substr(from + 4, fromEnd - from - 4), "", true);
    struct outer {
        std::string table, alias;
        std::vector<std::string> conditions;
    };
    std::vector<std::string> plain;
    std::vector<outer> outers;
    for (const std::string& item : items) {
        if (upper(item).compare(0, 6, "OUTER ") == 0) {
            std::string rest = trim(item.substr(6));
            size_t space = rest.find(' ');
            outer o;
            o.table = space == std::string::npos ? rest : rest.substr(0, space);
            // A table without an alias serves as its own, so the conditions can still be matched
            // by prefix.
            o.alias = space == std::string::npos ? rest : trim(rest.substr(space + 1));
            outers.push_back(o);
        } else {
            plain.push_back(item);
        }
    }
    // Without an OUTER entry the statement goes back untouched, with its spacing and layout.
    if (outers.empty())
        return sql;
    std::vector<std::string> kept;
    if (where != std::string::npos) {
        size_t whereEnd = order != std::string::npos && order > where ? order : sql.size();
        for (const std::string& conjunct : splitTop(sql.substr(where + 5, whereEnd - where - 5), "AND", false)) {
            if (conjunct.empty())
                continue;
            // Opening parentheses are stripped from this copy only, to find the leading alias; the
            // condition itself is passed on whole.
            std::string body = conjunct;
            while (!body.empty() && body[0] == '(')
                body = trim(body.substr(1));
            outer* owner = nullptr;
            for (outer& o : outers)
                if (upper(body).compare(0, o.alias.size() + 1, upper(o.alias) + ".") == 0)
                    owner = &o;
            if (owner)
                owner->conditions.push_back(conjunct);
            else
                kept.push_back(conjunct);
        }
    }
    std::string out = sql.substr(0, from) + "FROM ";
    for (size_t k = 0; k < plain.size(); ++k)
        out += (k ? ", " : "") + plain[k];
    for (const outer& o : outers) {
        out += " LEFT JOIN " + o.table + " " + o.alias + " ON ";
        // LEFT JOIN requires an ON clause, and true joins every row when no condition belongs to
        // the table.
        if (o.conditions.empty())
            out += "true";
        for (size_t k = 0; k < o.conditions.size(); ++k)
            out += (k ? " AND " : "") + o.conditions[k];
    }
    for (size_t k = 0; k < kept.size(); ++k)
        out += (k ? " AND " : " WHERE ") + kept[k];
    if (order != std::string::npos)
        out += " " + sql.substr(order);
    return out;
}

// Rewrites EXECUTE FUNCTION and EXECUTE PROCEDURE for PostgreSQL, which runs procedures with CALL
// and functions in a SELECT. "EXECUTE PROCEDURE own.Add(1)" looks up add and becomes "CALL
// own.Add(1)" if that is a procedure, otherwise "SELECT * FROM own.Add(1)". Other statements come
// back unchanged.
std::string routineCalls(connection& c, const std::string& sql)
{
    const std::string text = trim(sql), up = upper(text);
    const bool function = up.compare(0, 17, "EXECUTE FUNCTION ") == 0;
    if (!function && up.compare(0, 18, "EXECUTE PROCEDURE ") != 0)
        return sql;
    // 17 and 18 are the lengths of the two prefixes, including the space at the end.
    std::string call = trim(text.substr(function ? 17 : 18));
    size_t open = call.find('(');
    std::string name = trim(call.substr(0, open));
    // PostgreSQL needs the parentheses even for a call without arguments.
    if (open == std::string::npos)
        call += "()";
    bool procedure = false;
    if (!function && !name.empty()) {
        // The routine's own name, without its owner, as the server keeps an unquoted one.
        if (size_t dot = name.rfind('.'); dot != std::string::npos)
            name = name.substr(dot + 1);
        // A quoted name keeps its case and loses its quotes; an unquoted one is put in lower case,
        // as pg_proc stores it.
        if (name.size() > 1 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        else
            name = lower(name);
        // The search goes by name alone, across all schemas. If it fails or finds nothing, the
        // SELECT form is used.
        result r = query(c, "SELECT 1 FROM pg_proc WHERE prokind = 'p' AND proname = $1", {name});
        procedure = r.hasRows() && r.rows() > 0;
    }
    return (procedure ? "CALL " : "SELECT * FROM ") + call;
}

}  // namespace pgclient
