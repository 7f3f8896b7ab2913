// The ESQL runtime layer over libpq (see esqlrt.h).
#include "dams/esql/esqlrt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dams/esql/ifxcatalog.h"
#include "dams/pgclient/pgclient.h"

namespace {

using pgclient::upper;

// These are PostgreSQL's fixed type numbers, as PQftype reports them for a result column. Types
// without an entry here are still handled: serverType and serverLength have a default case for
// them.
enum : Oid {
    pgBool = 16, pgBytea = 17, pgName = 19, pgInt8 = 20, pgInt2 = 21, pgInt4 = 23, pgText = 25, pgOid = 26,
    pgFloat4 = 700, pgFloat8 = 701, pgBpchar = 1042, pgVarchar = 1043, pgDate = 1082, pgTimestamp = 1114,
    pgTimestampTz = 1184, pgInterval = 1186, pgNumeric = 1700
};
// Error codes are negative; noMoreRows is the one positive value, so a caller can tell an
// exhausted cursor from a failure by the sign.
enum : int32_t {
    errNoTable = -206, errNoColumn = -217, errSyntax = -201, errUnique = -239, errNotNull = -391,
    errTooLong = -1279, errLogon = -951, errNoDatabase = -329, errConnect = -908, errNumber = -1213,
    errTableExists = -310, errDivide = -1202, errNoStatement = -404, errNoCursor = -400, errNotOpen = -481,
    errNoDatabaseOpen = -349, errConnectionLost = -25582, errValueCount = -254, errOther = -1, errPieces = -619, noMoreRows = 100
};
// Makes day 0 the last day of 1899 and day 1 the first of January 1900. julianOf subtracts it and
// rjulmdy adds it back, so the two must keep using the same value.
constexpr int32_t dateEpochOffset = 2415020;  // the Julian day of 31 December 1899
// esqlDescribe hands these values out as the status code itself. None may be negative, or a
// successful describe would read as an error; kindSelect is 0, so a described query looks like
// plain success.
constexpr int kindInsert = 6, kindUpdate = 4, kindDelete = 5, kindSelect = 0, kindOther = 1;

// What esqlPrepare keeps of a statement: sql is the rewritten text with numbered placeholders, and
// params is how many values esqlOpen and esqlExecute must collect before they run it.
struct statement {
    std::string sql;
    int params = 0;
    bool isQuery = false;
    int kind = kindOther;
};
// A cursor holds its complete result on the client, so a fetch only moves current and does not go
// to the server. current is -1 before the first row and equals the row count after the last. The
// statement is referred to by name and looked up at each open, so preparing another text under
// that name changes what the next open runs.
struct cursor {
    std::string statementName;
    pgclient::result rows;
    int current = -1;  // the row last fetched
    bool open = false;
    // The locators given to the caller point into these arrays. They stay valid until a later
    // fetch reaches a row, or until the cursor is closed, declared again or freed.
    std::vector<std::unique_ptr<char[]>> buffers;  // the locators' buffers of the last row
};
// Names are separate per context, so two logons can use the same statement or cursor name. open is
// set once the connection and the catalog are both ready, and needOpen tests it before work is
// sent.
struct context {
    pgclient::connection pg;
    bool open = false;
    std::map<std::string, statement> statements;
    std::map<std::string, cursor> cursors;
};

// One record serves all contexts and the next call overwrites it, so a caller has to read the
// outcome before it calls the runtime again. The same holds for lastKind, which the next
// successful describe replaces.
esqlStatus status{};
esqlSettings settings{};
context* current = nullptr;
int32_t lastKind = 0;
// Each text is a separate heap object because putenv keeps a pointer to its characters. A short
// std::string stores them inside itself, so strings held directly in the vector would move when it
// grows.
std::vector<std::unique_ptr<std::string>> environment;

// Replaces the complete record, so no count or warning of an earlier call survives. The message is
// cut to 71 characters and a zero; failFrom therefore keeps the full server text in
// lastServerMessage.
void setStatus(int32_t code, const std::string& message = std::string(), int32_t processed = 0)
{
    status.code = code;
    std::snprintf(status.message, sizeof status.message, "%s", message.c_str());
    for (int32_t& n : status.counts)
        n = 0;
    status.counts[2] = processed;
    std::memset(status.warnings, 0, sizeof status.warnings);
}

struct stateNumber {
    const char* state;
    int32_t number;
};
// Pairs a server SQLSTATE with the runtime's own code. Two states may share a code, as both logon
// failures do; a state that is missing here falls to the class test in failFrom.
constexpr stateNumber numbers[] = {
    {"42P01", errNoTable},  {"42703", errNoColumn},   {"42601", errSyntax},      {"23505", errUnique},
    {"23502", errNotNull},  {"22001", errTooLong},    {"28P01", errLogon},       {"28000", errLogon},
    {"3D000", errNoDatabase}, {"08001", errConnect},  {"08006", errConnectionLost},     {"22P02", errNumber},
    {"42P07", errTableExists}, {"22012", errDivide},
};
std::string lastServerMessage;

// Turns the connection's last error into a status. An exact match in the table wins; otherwise
// class 42 counts as a syntax error, and the rest becomes errOther. So 42P01 gives -206, 42883 is
// not listed and gives -201 by its class, and 40P01 gives -1.
void failFrom(const pgclient::connection& c)
{
    int32_t code = errOther;
    for (const auto& n : numbers)
        if (c.sqlstate == n.state)
            code = n.number;
    if (code == errOther && c.sqlstate.compare(0, 2, "42") == 0)
        code = errSyntax;
    lastServerMessage = c.message + " (SQLSTATE " + c.sqlstate + ")";
    setStatus(code, c.message);
}

// Sets the error status itself, so a caller that gets false just returns and must not set another.
bool needOpen()
{
    if (!current || !current->open) {
        setStatus(errNoDatabaseOpen, "no database is open");
        return false;
    }
    return true;
}

// Judges by the first word only, in any letter case and after trimming. A text such as "(SELECT
// 1)" is kindOther, yet esqlPrepare still treats it as a query because the server reports a column
// for it.
int kindOf(const std::string& sql)
{
    std::string t = upper(pgclient::trim(sql));
    auto starts = [&](const char* w) { return t.compare(0, std::strlen(w), w) == 0; };
    if (starts("INSERT"))
        return kindInsert;
    if (starts("UPDATE"))
        return kindUpdate;
    if (starts("DELETE"))
        return kindDelete;
    if (starts("SELECT") || starts("WITH"))
        return kindSelect;
    return kindOther;
}

// Translates a column's PostgreSQL type to the type numbers of the catalog module. Varchar, name
// and types without a case all become typeVarchar.
int16_t serverType(Oid type)
{
    switch (type) {
    case pgBpchar: return ifxcat::typeChar;
    case pgInt2: return ifxcat::typeSmallint;
    case pgInt4:
    case pgInt8:
    case pgOid: return ifxcat::typeInteger;
    case pgFloat8: return ifxcat::typeFloat;
    case pgFloat4: return ifxcat::typeSmallfloat;
    case pgNumeric: return ifxcat::typeDecimal;
    case pgDate: return ifxcat::typeDate;
    case pgTimestamp:
    case pgTimestampTz: return ifxcat::typeDatetime;
    case pgBytea: return ifxcat::typeByte;
    case pgText: return ifxcat::typeText;
    case pgInterval: return ifxcat::typeInterval;
    case pgBool: return ifxcat::typeBoolean;
    default: return ifxcat::typeVarchar;
    }
}

// The meaning of the result depends on the type: a byte or character count, a qualifier for
// timestamps, or precision and scale packed into two bytes for numerics. PostgreSQL adds 4 to the
// type modifier, hence the subtraction: varchar(20) arrives as 24 and gives 20, while a varchar
// without a limit arrives as -1 and gives 255.
int32_t serverLength(Oid type, int mod)
{
    switch (type) {
    case pgBpchar:
    case pgVarchar: return mod > 4 ? mod - 4 : 255;
    case pgInt2: return 2;
    case pgInt4:
    case pgInt8:
    case pgOid:
    case pgDate:
    case pgFloat4: return 4;
    case pgFloat8: return 8;
    // Precision goes to the high byte and scale to the low one. For numeric(10,2) the modifier
    // less 4 is 10 * 65536 + 2, which gives 10 * 256 + 2 = 2562. Without a modifier the bytes are
    // 16 and 255.
    case pgNumeric: return mod >= 4 ? ((((mod - 4) >> 16) & 255) << 8) | ((mod - 4) & 255) : (16 << 8) | 255;
    case pgTimestamp:
    case pgTimestampTz: return ifxcat::datetimeQualifier;
    case pgText:
    case pgBytea: return 56;
    case pgBool: return 5;
    default: return 255;
    }
}

// A parameter from an input descriptor entry.
pgclient::param paramOf(const esqlDescriptorEntry& e)
{
    // An indicator of -1, a missing data pointer or the type esqlString makes the parameter null,
    // whatever the buffer holds.
    if ((e.indicator && *e.indicator == -1) || e.type == esqlString || !e.data)
        return std::nullopt;
    switch (e.type) {
    case esqlVarchar:
    // Stops at the first zero byte or at length, whichever comes first, so a full buffer needs no
    // terminator. An empty text is sent as an empty string, not as null.
    case esqlFixedChar: return std::string(e.data, strnlen(e.data, size_t(std::max(e.length, 0))));
    case esqlInteger: {
        int32_t v;
        std::memcpy(&v, e.data, 4);
        return std::to_string(v);
    }
    case esqlDouble: {
        double v;
        std::memcpy(&v, e.data, 8);
        char t[40];
        // Seventeen significant digits are enough for a double to come back from its text
        // unchanged.
        std::snprintf(t, sizeof t, "%.17g", v);
        return std::string(t);
    }
    case esqlDatetimeType: {
        auto* d = reinterpret_cast<const esqlDatetime*>(e.data);
        return std::string(d->text);
    }
    case esqlDateType: {
        int32_t v;
        std::memcpy(&v, e.data, 4);
        int16_t mdy[3];
        rjulmdy(v, mdy);
        char t[16];
        // rjulmdy fills month, day, year in that order, and the server gets year first: day 1
        // becomes "1900-01-01".
        std::snprintf(t, sizeof t, "%04d-%02d-%02d", mdy[2], mdy[0], mdy[1]);
        return std::string(t);
    }
    case esqlLocatorType: {
        auto* l = reinterpret_cast<const esqlLocator*>(e.data);
        if (l->size < 0)
            return std::nullopt;
        // The described server type decides here, since the locator type is the same for text and
        // binary values. Binary data must be written in bytea's text form; other text goes as it
        // is, with its length given explicitly.
        if (e.serverType == ifxcat::typeByte)
            return pgclient::byteaText(l->buffer, size_t(l->size));
        return std::string(l->buffer ? l->buffer : "", size_t(std::max(l->size, 0)));
    }
    default: return std::nullopt;
    }
}

int32_t julianOf(int y, int m, int d)
{
    // Days from the civil date, then from 31 December 1899.
    int a = (14 - m) / 12;
    // Years are counted from March, so a leap day falls at the end of the counted year and needs
    // no special case. For 1 January 1900, a is 1, yy is 6699 and mm is 10; jdn comes to 2415021,
    // and the result is 1.
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    int32_t jdn = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return jdn - dateEpochOffset;
}

// Converts one column of the row into the caller's buffer. The entry's type, set by the caller,
// chooses the conversion; the column's own type only matters where its text form differs, as for
// booleans, dates and bytea.
void putValue(cursor& k, esqlDescriptorEntry& e, const pgclient::result& r, int row, int col)
{
    bool isNull = r.isNull(row, col);
    // Written before the data pointer is tested, so a caller that binds only an indicator still
    // learns whether the value is null.
    if (e.indicator)
        *e.indicator = isNull ? -1 : 0;
    if (!e.data)
        return;
    // A null leaves the data buffer untouched, except that a locator gets size -1. The indicator
    // is what tells a null from a value for the other types.
    if (isNull) {
        if (e.type == esqlLocatorType)
            reinterpret_cast<esqlLocator*>(e.data)->size = -1;
        return;
    }
    std::string text = r.text(row, col);
    Oid type = PQftype(r.get(), col);
    switch (e.type) {
    case esqlInteger: {
        int32_t v = int32_t(std::strtoll(text.c_str(), nullptr, 10));
        // The server sends booleans as "t" or "f", which strtoll reads as 0, so true has to be set
        // apart.
        if (type == pgBool)
            v = text == "t";
        std::memcpy(e.data, &v, 4);
        return;
    }
    case esqlDouble: {
        double v = type == pgBool ? (text == "t" ? 1 : 0) : std::strtod(text.c_str(), nullptr);
        std::memcpy(e.data, &v, 8);
        return;
    }
    case esqlDateType: {
        // The starting values are day 0 of the count. A text without digits, such as "infinity",
        // matches nothing in sscanf and so yields 0.
        int y = 1899, m = 12, d = 31;
        std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d);
        int32_t v = julianOf(y, m, d);
        std::memcpy(e.data, &v, 4);
        return;
    }
    case esqlDatetimeType: {
        auto* d = reinterpret_cast<esqlDatetime*>(e.data);
        int y = 1900, mo = 1, day = 1, h = 0, mi = 0, s = 0, frac = 0;
        // A date column has no time part; the zeros set above make it midnight.
        if (type == pgDate)
            std::sscanf(text.c_str(), "%d-%d-%d", &y, &mo, &day);
        else {
            std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &day, &h, &mi, &s);
            size_t dot = text.find('.');
            if (dot != std::string::npos) {
                // Keeps milliseconds and cuts the rest. The padding matters because the digits are
                // read as an integer: ".5" must become "500" and not 5, and ".123456" becomes 123.
                std::string f = text.substr(dot + 1, 3);
                while (f.size() < 3)
                    f += '0';
                frac = std::atoi(f.c_str());
            }
        }
        std::snprintf(d->text, sizeof d->text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, day, h, mi, s, frac);
        return;
    }
    case esqlLocatorType: {
        auto* l = reinterpret_cast<esqlLocator*>(e.data);
        std::string bytes = type == pgBytea ? pgclient::byteaBytes(text) : text;
        // The cursor owns the copy, because text is gone when this method returns. A growing
        // vector moves the pointers but not the arrays, so locators filled earlier in the same row
        // stay valid. The extra byte holds a zero that size does not count.
        k.buffers.push_back(std::make_unique<char[]>(bytes.size() + 1));
        std::memcpy(k.buffers.back().get(), bytes.data(), bytes.size());
        k.buffers.back()[bytes.size()] = 0;
        l->kind = 0;
        l->buffer = k.buffers.back().get();
        l->size = int32_t(bytes.size());
        l->bufferSize = int32_t(bytes.size());
        return;
    }
    default: break;
    }
    // Characters: zero-terminated, fixed characters padded with blanks.
    if (type == pgBool)
        text = text == "t" ? "t" : "f";
    // length includes the closing zero. With length 6, "abcdefgh" is stored as "abcde" and a fixed
    // "abc" as "abc" and two blanks. The cut is not reported: the indicator stays 0. A length of 0
    // still writes the zero byte, so the buffer needs at least one byte.
    int32_t room = std::max(e.length - 1, 0);
    size_t n = std::min(text.size(), size_t(room));
    std::memcpy(e.data, text.data(), n);
    if (e.type == esqlFixedChar)
        while (int32_t(n) < room)
            e.data[n++] = ' ';
    e.data[n] = 0;
}

}  // namespace

extern "C" {

esqlStatus* esqlStatusRecord() { return &status; }
esqlSettings* esqlConnectionSettings() { return &settings; }

int32_t rgetmsg(int32_t code, char* buffer, int32_t size)
{
    struct entry {
        int32_t code;
        const char* text;
    };
    static const entry texts[] = {
        {errNoTable, "The specified table is not in the database."},
        {errNoColumn, "Column not found in any table in the query."},
        {errSyntax, "A syntax error has occurred."},
        {errUnique, "Could not insert new row - duplicate value in a UNIQUE INDEX column."},
        {errNotNull, "Cannot insert a null into a column that does not allow it."},
        {errLogon, "The user name or the password is not accepted."},
        {errNoDatabase, "Database not found or no system permission."},
        {errConnect, "Attempt to connect to the database server failed."},
        {errConnectionLost, "The connection to the database server was lost."},
        {errNumber, "A character to numeric conversion failed."},
        {errTableExists, "Table already exists in the database."},
        {errDivide, "An attempt was made to divide by zero."},
        {errNoStatement, "The statement is not prepared."},
        {errNoCursor, "The cursor is not declared."},
        {errNotOpen, "The cursor is not open."},
        {errNoDatabaseOpen, "No database is open."},
        {errValueCount, "Too many or too few host variables given."},
        {errPieces, "Long values are not handed over in pieces by this module."},
    };
    std::string text;
    for (const entry& e : texts)
        if (e.code == code)
            text = e.text;
    // A code without a text of its own still gets a readable answer, such as "Error -999.".
    if (text.empty())
        text = "Error " + std::to_string(code) + ".";
    // The server's wording is added only when the code asked about is the one now in the status
    // record; for other codes the caller gets the general text alone.
    if (code == status.code && !lastServerMessage.empty())
        text += " " + lastServerMessage;
    if (!buffer || size <= 0)
        return -1;
    std::snprintf(buffer, size_t(size), "%s", text.c_str());
    return 0;
}

// Returns null when memory runs out. The new context is neither current nor connected:
// esqlContextSetCurrent and then esqlOpenDatabase have to follow.
void* esqlContextCreate()
{
    auto* c = new (std::nothrow) context;
    if (c)
        c->pg.autocommit = true;
    return c;
}

int32_t esqlContextSetCurrent(void* c)
{
    // Null is refused and the earlier context stays current. The status record is not changed
    // here, so the return value is the only sign of failure.
    if (!c)
        return -1;
    current = static_cast<context*>(c);
    return 0;
}

void esqlContextRelease(void* c)
{
    auto* ctx = static_cast<context*>(c);
    if (!ctx)
        return;
    pgclient::disconnect(ctx->pg);
    // Without this, later calls would go through a pointer to the deleted context; with it,
    // needOpen answers that no database is open.
    if (current == ctx)
        current = nullptr;
    delete ctx;
}

void esqlOpenDatabase(const char* name, int32_t)
{
    if (!current) {
        setStatus(errConnect, "no client context");
        return;
    }
    // The fields are 19 bytes and may be filled to the last one without a zero, so the length is
    // bounded rather than taken with strlen.
    std::string info = pgclient::conninfo("", "", name ? name : "", std::string(settings.user, strnlen(settings.user, 19)),
                                          std::string(settings.password, strnlen(settings.password, 19)));
    if (!pgclient::connect(current->pg, info)) {
        failFrom(current->pg);
        return;
    }
    // putValue reads dates and timestamps as year, month, day; another DateStyle would break its
    // parsing.
    pgclient::query(current->pg, "SET DateStyle = ISO, YMD");
    if (!pgclient::installCatalog(current->pg, ifxcat::catalogSchema, ifxcat::catalogVersion,
                                  ifxcat::catalogStatements())) {
        // The error is read from the connection, so it has to be recorded before the disconnect.
        failFrom(current->pg);
        pgclient::disconnect(current->pg);
        return;
    }
    current->pg.autocommit = true;
    current->open = true;
    setStatus(0);
}

void esqlCloseDatabase()
{
    if (!needOpen())
        return;
    // Statements and cursors end with the connection, and their names have to be prepared and
    // declared again after another open. The context itself stays and can be opened once more.
    current->cursors.clear();
    current->statements.clear();
    pgclient::disconnect(current->pg);
    current->open = false;
    setStatus(0);
}

// One transaction step on the open database: its status says how the server took it.
static void runWorkStep(bool (*step)(pgclient::connection&))
{
    if (!needOpen())
        return;
    if (!step(current->pg))
        return failFrom(current->pg);
    setStatus(0);
}

void esqlBeginWork()
{
    runWorkStep(pgclient::begin);
}

void esqlCommitWork()
{
    runWorkStep(pgclient::commit);
}

void esqlRollbackWork()
{
    runWorkStep(pgclient::rollback);
}

void esqlExit()
{
    // Contexts are not freed here; each one still needs its own esqlContextRelease.
    current = nullptr;
    environment.clear();
}

void esqlPrepare(const char* name, const char* text)
{
    if (!needOpen())
        return;
    if (!name || !text) {
        setStatus(errSyntax, "no statement text");
        return;
    }
    statement s;
    // The rewriting runs from the inside out: double-quoted strings first, then outer joins, then
    // routine calls. Placeholders are numbered after that, on the final text, and kindOf also
    // judges the rewritten text.
    std::string sql = pgclient::routineCalls(current->pg, pgclient::outerJoins(pgclient::doubleQuotedStrings(text)));
    // Removes trailing semicolons and blanks in any mix, so "SELECT 1; ;" becomes "SELECT 1".
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' '))
        sql.pop_back();
    s.sql = pgclient::numberQuestionMarks(sql, s.params);
    s.kind = kindOf(sql);
    // The text must be one the server understands; preparing it here reports a bad one now.
    pgclient::result r = pgclient::describe(current->pg, s.sql, s.params);
    if (!r.ok())
        return failFrom(current->pg);
    // A procedure's call returns its out parameters as a row.
    s.isQuery = s.kind == kindSelect || (s.kind == kindOther && r.columns() > 0);
    // Stored only after the server has accepted the text, so a failed prepare leaves an earlier
    // statement of the same name in place.
    current->statements[name] = s;
    setStatus(0);
}

void esqlDescribe(const char* name, esqlDescriptor** out)
{
    // Cleared before the first test, so the caller finds null here after a failure and has nothing
    // to free.
    if (out)
        *out = nullptr;
    if (!needOpen())
        return;
    auto it = current->statements.find(name ? name : "");
    if (it == current->statements.end()) {
        setStatus(errNoStatement, "not prepared");
        return;
    }
    statement& s = it->second;
    pgclient::result r = pgclient::describe(current->pg, s.sql, s.params);
    if (!r.ok())
        return failFrom(current->pg);
    auto* d = new (std::nothrow) esqlDescriptor{};
    if (!d) {
        setStatus(errOther, "out of memory");
        return;
    }
    // A statement that is not a query gets an empty descriptor, not an error. An INSERT with
    // RETURNING counts as one of these, although the server reports columns for it.
    d->count = int16_t(s.isQuery ? r.columns() : 0);
    d->entries = d->count ? new (std::nothrow) esqlDescriptorEntry[size_t(d->count)]() : nullptr;
    for (int i = 0; i < d->count; ++i) {
        esqlDescriptorEntry& e = d->entries[i];
        Oid type = PQftype(r.get(), i);
        // Both fields start with the server's type. The caller then changes type to the form it
        // wants to fetch, and serverType keeps the described one, which paramOf needs for binary
        // locators.
        e.type = serverType(type);
        e.serverType = e.type;
        e.length = serverLength(type, PQfmod(r.get(), i));
        const char* n = PQfname(r.get(), i);
        // The name belongs to the result, which is freed on return, so the descriptor needs its
        // own copy; esqlFreeDescriptor deletes it.
        e.name = new char[std::strlen(n) + 1];
        std::strcpy(e.name, n);
    }
    *out = d;
    lastKind = s.kind;
    // Success here is not always 0: the code is the statement's kind, so an insert leaves 6.
    // Callers must test for a negative code rather than for a nonzero one.
    setStatus(s.kind);
}

void esqlFreeDescriptor(esqlDescriptor* d)
{
    if (!d)
        return;
    // Only the names and the entries are freed. Data and indicator pointers are set by the caller,
    // who keeps ownership of those buffers.
    for (int i = 0; i < d->count; ++i)
        delete[] d->entries[i].name;
    delete[] d->entries;
    delete d;
}

int32_t* esqlStatementKind() { return &lastKind; }

void esqlDeclare(const char* cursorName, const char* statementName)
{
    if (!needOpen())
        return;
    // The statement has to be prepared before a cursor is declared for it.
    if (!current->statements.count(statementName ? statementName : "")) {
        setStatus(errNoStatement, "not prepared");
        return;
    }
    cursor& k = current->cursors[cursorName];
    // Declaring an existing name again starts over: the old result and the locator buffers are
    // dropped, and the cursor is closed.
    k = cursor();
    k.statementName = statementName;
    setStatus(0);
}

void esqlOpen(const char* cursorName, esqlDescriptor* input)
{
    if (!needOpen())
        return;
    auto it = current->cursors.find(cursorName ? cursorName : "");
    if (it == current->cursors.end()) {
        setStatus(errNoCursor, "not declared");
        return;
    }
    cursor& k = it->second;
    const statement& s = current->statements[k.statementName];
    std::vector<pgclient::param> params;
    // Takes as many entries as the statement has placeholders and ignores the others. With two
    // placeholders, three entries use the first two, while one entry ends in errValueCount. A null
    // descriptor is fine when there are no placeholders.
    for (int i = 0; input && i < input->count && int(params.size()) < s.params; ++i)
        params.push_back(paramOf(input->entries[i]));
    if (int(params.size()) < s.params) {
        setStatus(errValueCount, "too few values");
        return;
    }
    k.rows = pgclient::execute(current->pg, s.sql, params);
    if (!k.rows.ok()) {
        // The old result has already been replaced, so the cursor must not count as open; a fetch
        // now answers errNotOpen.
        k.open = false;
        return failFrom(current->pg);
    }
    k.current = -1;
    k.open = true;
    setStatus(0);
}

void esqlFetch(const char* cursorName, const esqlFetchSpec* spec, esqlDescriptor* output)
{
    if (!needOpen())
        return;
    auto it = current->cursors.find(cursorName ? cursorName : "");
    if (it == current->cursors.end() || !it->second.open) {
        setStatus(errNotOpen, "not open");
        return;
    }
    cursor& k = it->second;
    int rows = k.rows.rows();
    int direction = spec ? spec->direction : 1;
    int row = direction == 2 ? k.current - 1 : direction == 3 ? 0 : direction == 4 ? rows - 1 : k.current + 1;
    if (row < 0 || row >= rows) {
        // Parks the position just outside the result, so that a fetch the other way finds the
        // nearest row. With three rows, next after the last sets current to 3, and previous then
        // returns row 2, the last one.
        k.current = row < 0 ? -1 : rows;
        setStatus(noMoreRows);
        return;
    }
    k.current = row;
    // Ends the life of the previous row's locator buffers. A fetch that finds no row returns
    // earlier and leaves them valid.
    k.buffers.clear();
    for (int i = 0; output && i < output->count && i < k.rows.columns(); ++i)
        putValue(k, output->entries[i], k.rows, row, i);
    setStatus(0, std::string(), 1);
}

void esqlClose(const char* cursorName)
{
    if (!needOpen())
        return;
    auto it = current->cursors.find(cursorName ? cursorName : "");
    if (it == current->cursors.end()) {
        setStatus(errNoCursor, "not declared");
        return;
    }
    // Drops the result but keeps the declaration, so the cursor can be opened again without
    // another declare. Closing a cursor that is not open also succeeds.
    it->second.rows.clear();
    it->second.buffers.clear();
    it->second.open = false;
    setStatus(0);
}

void esqlFree(const char* name)
{
    if (!current)
        return;
    // The name may be a cursor, a statement or both, and an unknown one is no error. Only a
    // current context is needed, not an open database; without a context the status stays as it
    // was.
    current->cursors.erase(name ? name : "");
    current->statements.erase(name ? name : "");
    setStatus(0);
}

void esqlExecute(const char* name, esqlDescriptor* input)
{
    if (!needOpen())
        return;
    auto it = current->statements.find(name ? name : "");
    if (it == current->statements.end()) {
        setStatus(errNoStatement, "not prepared");
        return;
    }
    const statement& s = it->second;
    std::vector<pgclient::param> params;
    for (int i = 0; input && i < input->count && int(params.size()) < s.params; ++i)
        params.push_back(paramOf(input->entries[i]));
    if (int(params.size()) < s.params) {
        setStatus(errValueCount, "too few values");
        return;
    }
    pgclient::result r = pgclient::execute(current->pg, s.sql, params);
    if (!r.ok())
        return failFrom(current->pg);
    // The affected row count goes to counts[2]. Rows the statement returns are dropped with r; to
    // read them, a cursor is needed.
    setStatus(0, std::string(), int32_t(r.affected()));
}

int32_t rtypalign(int32_t offset, int32_t type)
{
    int32_t a = 1;
    switch (type) {
    case esqlIndicator:
    case esqlDatetimeType: a = 2; break;
    case esqlInteger:
    case esqlDateType: a = 4; break;
    case esqlDouble:
    case esqlLocatorType: a = 8; break;
    default: break;
    }
    // Rounds up to the next multiple of a: offset 5 for an integer gives (5 + 3) / 4 * 4 = 8, and
    // an offset of 8 stays 8.
    return (offset + a - 1) / a * a;
}

int32_t rtypmsize(int32_t type, int32_t length)
{
    switch (type) {
    case esqlFixedChar:
    case esqlString:
    // The extra byte leaves room for the closing zero, which putValue writes even when the length
    // is 0.
    case esqlVarchar: return length + 1;
    case esqlInteger:
    case esqlDateType: return 4;
    case esqlDouble: return 8;
    case esqlIndicator: return 2;
    case esqlDatetimeType: return int32_t(sizeof(esqlDatetime));
    case esqlLocatorType: return int32_t(sizeof(esqlLocator));
    default: return length;
    }
}

int32_t rtypwidth(int32_t, int32_t) { return 32; }

int32_t rjulmdy(int32_t date, int16_t mdy[3])
{
    // Reverses julianOf. For date 1, b is 66, d is 99, e is 306 and m is 10, where m counts months
    // from March as 0; that gives day 1, month 10 + 3 - 12 = 1 and year 6600 + 99 - 4800 + 1 =
    // 1900.
    int32_t jdn = date + dateEpochOffset;
    int32_t a = jdn + 32044;
    int32_t b = (4 * a + 3) / 146097;
    int32_t c = a - 146097 * b / 4;
    int32_t d = (4 * c + 3) / 1461;
    int32_t e = c - 1461 * d / 4;
    int32_t m = (5 * e + 2) / 153;
    mdy[1] = int16_t(e - (153 * m + 2) / 5 + 1);
    mdy[0] = int16_t(m + 3 - 12 * (m / 10));
    mdy[2] = int16_t(100 * b + d - 4800 + m / 10);
    return 0;
}

int32_t dttoasc(const esqlDatetime* value, char* text)
{
    if (!value || !text)
        return -1;
    // The length is not checked, so the caller's buffer must hold the full text; 32 bytes are
    // enough for a terminated value.
    std::strcpy(text, value->text);
    return 0;
}

int32_t dtcvasc(const char* text, esqlDatetime* value)
{
    if (!text || !value)
        return -1;
    // The text is stored as given, cut to 31 characters, and is not parsed. Since paramOf sends it
    // unchanged, the server is the one to accept or refuse it.
    std::snprintf(value->text, sizeof value->text, "%s", text);
    return 0;
}

const char* esqlGetEnv(const char* name) { return name ? std::getenv(name) : nullptr; }

int32_t esqlPutEnv(const char* setting)
{
    if (!setting)
        return -1;
    // putenv keeps the text it is given: it lives until the runtime exits.
    environment.push_back(std::make_unique<std::string>(setting));
    return putenv(environment.back()->data());
}

}  // extern "C"
