// The CLI module's catalog queries, server type names and keyword commands.
//
// Catalogs run the driver's catalog functions for the logon's schema (the upper-cased user name)
// unless schema names are switched off; their rows come through the same fetch as results, in
// layouts of their own: names as text, SQL types and nullability as the host's text numbers.
// Keyword commands ("<KEYWORD> parameters") set the module's options; the two that reach the
// host's lists and shared blocks go through the host's external-code services.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dams/cli/clidam.h"

namespace cli {

namespace {

void upperCase(std::string& s)
{
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
}

SQLCHAR* textOrNull(const std::string* s) { return s ? (SQLCHAR*)s->c_str() : nullptr; }

// The statement closed (or its handle allocated) for a catalog query; false on failure.
bool freshStatement(cursor& c)
{
    if (closeStatement(c) != 0)
        return false;
    return allocateStatement(c);
}

int32_t afterCatalog(cursor& c, SQLRETURN rc, int32_t catalogState)
{
    if (!succeeded(rc))
        return DAMstatusRefused;
    SQLSMALLINT n = 0;
    if (!succeeded(SQLNumResultCols(c.statement, &n)))
        return DAMstatusRefused;
    c.state = n > 0 ? catalogState : stateDone;
    c.bindMode = bindNone;
    c.rowCount = 0;
    return 0;
}

// Schema and table of a name "schema.table" or "table", both upper-cased; the schema is the
// user's when schema names are on and the name has none.
void schemaAndTable(const cursor& c, const char* name, std::string& schema, std::string& table, bool& hasSchema)
{
    std::string text = name ? name : "";
    size_t dot = text.find('.');
    hasSchema = false;
    if (dot != std::string::npos) {
        schema = text.substr(0, dot);
        table = text.substr(dot + 1);
        upperCase(schema);
        hasSchema = true;
    } else {
        table = text;
        if (c.conn->useSchemaNames) {
            schema = c.conn->user;
            hasSchema = true;
        }
    }
    upperCase(table);
}

// ---- host services

static_assert(offsetof(CLIsharedBlockRequest, mode) == 262 && offsetof(CLIsharedBlockRequest, block) == 272 &&
                  offsetof(CLIsharedBlockRequest, found) == 332 && sizeof(CLIsharedBlockRequest) >= CLI_BLOCK_REQUEST_SIZE,
              "the request record of service 47");

int16_t hostCall(cursor& c, int32_t code, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0, intptr_t p4 = 0,
                 intptr_t p5 = 0)
{
    CLIhostServiceFn f = c.conn->global ? c.conn->global->hostService : nullptr;
    return f ? f(code, p1, p2, p3, p4, p5) : 0;
}

// A name as the host's services take it: a length byte, then at most 255 characters.
std::string lengthPrefixed(const std::string& name)
{
    std::string out(1, char(std::min<size_t>(name.size(), 255)));
    out.append(name, 0, 255);
    return out;
}

int16_t findItem(cursor& c, const std::string& name)
{
    std::string n = lengthPrefixed(name);
    return hostCall(c, CLIserviceFindItem, reinterpret_cast<intptr_t>(n.data()));
}

double numericProperty(cursor& c, int16_t item, const char* name)
{
    std::string n = lengthPrefixed(name);
    double value = 0;
    hostCall(c, CLIserviceNumericProperty, item, reinterpret_cast<intptr_t>(n.data()),
             reinterpret_cast<intptr_t>(&value));
    return value;
}

// The references a walk was given, released when it ends.
struct heldReferences {
    cursor& c;
    std::vector<int16_t> refs;
    int16_t keep(int16_t ref)
    {
        if (ref)
            refs.push_back(ref);
        return ref;
    }
    ~heldReferences()
    {
        for (int16_t r : refs)
            hostCall(c, CLIserviceRelease, r);
    }
};

int32_t listDataSources(cursor& c, const std::string& listName)
{
    heldReferences held{c, {}};
    const int16_t list = held.keep(findItem(c, listName));
    if (!list)
        return DAMstatusRefused;
    char names[CLI_COLUMN_NAMES_SIZE] = {};
    hostCall(c, CLIserviceColumnNames, list, CLI_COLUMN_NAMES_SIZE - 1, reinterpret_cast<intptr_t>(names));
    std::string all(names, strnlen(names, sizeof names));
    size_t comma = all.find(',');
    if (comma == std::string::npos)
        return DAMstatusRefused;
    size_t next = all.find(',', comma + 1);
    const int16_t nameColumn = held.keep(findItem(c, all.substr(0, comma)));
    const int16_t textColumn =
        held.keep(findItem(c, all.substr(comma + 1, next == std::string::npos ? next : next - comma - 1)));
    if (!nameColumn || !textColumn)
        return DAMstatusRefused;
    const double count = numericProperty(c, list, "$linecount");
    if (count >= numericProperty(c, list, "$linemax"))
        return DAMstatusRefused;
    int32_t result = 0;
    int32_t line = int32_t(count);
    // From the first data source: a walk cut short earlier does not shift this one.
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {}, text[256] = {};
        SQLSMALLINT nameLength = 0, textLength = 0;
        SQLRETURN rc = SQLDataSources(c.conn->global->environment, direction, name, sizeof name, &nameLength, text,
                                      sizeof text, &textLength);
        direction = SQL_FETCH_NEXT;
        if (rc == SQL_NO_DATA)
            return result;
        if (!succeeded(rc))
            return DAMstatusRefused;
        if (!hostCall(c, CLIserviceAddLine, 1, list, 0)) {
            result = DAMstatusRefused;
            continue;
        }
        ++line;
        hostCall(c, CLIserviceSetListCell, list, line, nameColumn, CLIcellText, reinterpret_cast<intptr_t>(name));
        hostCall(c, CLIserviceSetListCell, list, line, textColumn, CLIcellText, reinterpret_cast<intptr_t>(text));
    }
}

void blockRequest(CLIsharedBlockRequest& r, int16_t mode)
{
    std::memset(&r, 0, sizeof r);
    r.marker = 255;
    std::strcpy(r.name, CLI_SHARED_BLOCK_NAME);
    r.mode = mode;
}

// Reads the shared session block; null when the host has none.
CLIsharedSession* readSharedBlock(cursor& c)
{
    CLIsharedBlockRequest r;
    blockRequest(r, CLIblockRead);
    hostCall(c, CLIserviceSharedBlock, reinterpret_cast<intptr_t>(&r));
    return r.found == 1 ? static_cast<CLIsharedSession*>(r.block) : nullptr;
}

void storeSharedBlock(cursor& c, CLIsharedSession* block)
{
    CLIsharedBlockRequest r;
    blockRequest(r, CLIblockWrite);
    r.block = block;
    hostCall(c, CLIserviceSharedBlock, reinterpret_cast<intptr_t>(&r));
}

int32_t bindSession(cursor& c)
{
    connection& k = *c.conn;
    CLIsharedSession* block = k.connected ? readSharedBlock(c) : nullptr;
    if (!block)
        return DAMstatusRefused;
    k.boundNumber = ++k.global->boundSessions;
    block->boundNumber = k.boundNumber;
    block->environment = k.global->environment;
    block->connection = k.handle;
    block->boundFlag = 1;
    std::memset(block->sessionName, 0, sizeof block->sessionName);
    std::strncpy(block->sessionName, k.sessionName, sizeof block->sessionName - 1);
    storeSharedBlock(c, block);
    return 0;
}

// ---- keyword commands

struct commandText {
    const char* at;
    const char* end;
    bool atEnd() const { return at >= end; }
    void skipBlanks()
    {
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
    }
    // A parameter: up to a blank, a comma or the end; then one comma and blanks are passed over.
    std::string parameter()
    {
        while (at < end && *at == ' ')
            ++at;
        const char* from = at;
        while (at < end && *at != ' ' && *at != ',')
            ++at;
        std::string p(from, at);
        if (at < end && *at == ',')
            ++at;
        while (at < end && *at == ' ')
            ++at;
        return p;
    }
};

bool isWordChar(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
}

// The keyword between "<" and ">", upper-cased; false when there is none.
bool keywordOf(commandText& t, std::string& keyword)
{
    t.skipBlanks();
    if (t.atEnd() || *t.at != '<')
        return false;
    const char* p = t.at + 1;
    std::string word;
    while (p < t.end && isWordChar(*p))
        word += *p++;
    if (p >= t.end || *p != '>' || word.empty())
        return false;
    upperCase(word);
    keyword = word;
    t.at = p + 1;
    return true;
}

// The blob size text from a parameter: its decimal digits when it is a number above 0 that fits.
bool blobSizeOf(const std::string& p, std::string& out)
{
    if (p.empty() || p.size() > size_t(blobSizeMax) ||
        p.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long long v = std::stoll(p);
    if (v <= 0)
        return false;
    out = std::to_string(v);
    return true;
}

int32_t scrollableCursor(cursor& c, commandText& t, std::string& reply)
{
    std::string p = t.parameter();
    bool ready = c.state == stateNone ? allocateStatement(c) : closeStatement(c) == 0;
    if (!ready || c.statement == SQL_NULL_HSTMT) {
        reply = "This keyword may not be called at this time!";
        return DAMstatusRefused;
    }
    if (p == "ON") {
        if (!succeeded(SQLSetStmtAttr(c.statement, SQL_ATTR_CURSOR_TYPE, SQLPOINTER(SQL_CURSOR_STATIC), 0)))
            return DAMstatusRefused;
        c.scrollable = true;
        if (!t.atEnd()) {
            int limit = std::atoi(std::string(t.at, t.end).c_str());
            c.scrollRetryLimit = limit >= 1 && limit <= 7 ? limit : 1;
        }
        return 0;
    }
    if (p == "OFF") {
        if (!succeeded(SQLSetStmtAttr(c.statement, SQL_ATTR_CURSOR_TYPE, SQLPOINTER(SQL_CURSOR_FORWARD_ONLY), 0)))
            return DAMstatusRefused;
        c.scrollable = false;
        c.scrollRetryLimit = 0;
        return 0;
    }
    reply = "Invalid parameter!";
    return DAMstatusRefused;
}

int32_t runCommand(cursor& c, commandText& t, std::string& reply)
{
    std::string keyword;
    if (!keywordOf(t, keyword)) {
        reply = "No keyword could be found here";
        return DAMstatusRefused;
    }
    static const char* const names[] = {"SETBLOBSIZE",     "USE_SCHEMANAMES", "SCROLLABLE_CURSOR", "GET_DATASOURCES",
                                        "DATETIME_FORMAT", "BIND_SESSION",    "UNBIND_SESSION"};
    int which = -1;
    for (int i = 0; i < int(std::size(names)) && which < 0; ++i)
        if (std::strncmp(names[i], keyword.c_str(), keyword.size()) == 0)
            which = i;
    connection& k = *c.conn;
    t.skipBlanks();
    bool hasParameters = !t.atEnd();
    switch (which) {
    case 0: {  // SETBLOBSIZE
        if (!hasParameters)
            return 0;
        std::string size;
        if (!blobSizeOf(t.parameter(), size)) {
            reply = "The parameter to <SETBLOBSIZE> is bad.";
            return DAMstatusRefused;
        }
        copyText(k.blobSize, sizeof k.blobSize, size);
        return 0;
    }
    case 1: {  // USE_SCHEMANAMES
        if (!hasParameters)
            return 0;
        std::string p = t.parameter();
        if (p == "YES" || p == "NO") {
            k.useSchemaNames = p == "YES";
            return 0;
        }
        reply = "Invalid parameter!";
        return DAMstatusRefused;
    }
    case 2:  // SCROLLABLE_CURSOR
        return hasParameters ? scrollableCursor(c, t, reply) : 0;
    case 3:  // GET_DATASOURCES
        if (!hasParameters) {
            reply = "Invalid parameter!";
            return DAMstatusRefused;
        }
        return listDataSources(c, t.parameter());
    case 4: {  // DATETIME_FORMAT
        std::string format(t.at, t.end);
        if (!format.empty() && format.size() <= size_t(dateFormatMax)) {
            try {
                k.dateTimeFormat = std::make_unique<std::string>(format);
            } catch (...) {
                return DAMstatusNoMemory;
            }
            if (k.global && k.global->rebind)
                k.global->rebind();
        }
        return 0;
    }
    case 5:  // BIND_SESSION
        if (bindSession(c) != 0) {
            reply = "Failed to bind session!";
            return DAMstatusRefused;
        }
        return 0;
    case 6:  // UNBIND_SESSION
        if (unbindSession(c) != 0) {
            reply = "Failed to unbind session!";
            return DAMstatusRefused;
        }
        return 0;
    default: reply = "This is an unknown keyword!"; return statusUnknownKeyword;
    }
}

}  // namespace

// ---- catalog queries ------------------------------------------------------------------------------

int32_t tables(cursor& c, bool views)
{
    if (!freshStatement(c))
        return DAMstatusRefused;
    std::unique_ptr<std::string> schema;
    if (c.conn->useSchemaNames) {
        try {
            schema = std::make_unique<std::string>(c.conn->user);
        } catch (...) {
            return DAMstatusNoMemory;
        }
    }
    SQLRETURN rc = SQLTables(c.statement, nullptr, 0, textOrNull(schema.get()), schema ? SQL_NTS : 0,
                             (SQLCHAR*)"%", SQL_NTS, (SQLCHAR*)(views ? "VIEW" : "TABLE"), SQL_NTS);
    return afterCatalog(c, rc, stateTables);
}

int32_t columnsOf(cursor& c, const char* name)
{
    if (!freshStatement(c))
        return DAMstatusRefused;
    std::string schema, table;
    bool hasSchema = false;
    schemaAndTable(c, name, schema, table, hasSchema);
    SQLRETURN rc = SQLColumns(c.statement, nullptr, 0, hasSchema ? (SQLCHAR*)schema.c_str() : nullptr,
                              hasSchema ? SQL_NTS : 0, (SQLCHAR*)table.c_str(), SQL_NTS, (SQLCHAR*)"%", SQL_NTS);
    return afterCatalog(c, rc, stateColumns);
}

int32_t indexes(cursor& c, const DAMindexesRecord* r)
{
    if (!r || !r->option)
        return DAMstatusRefused;
    int32_t kind = *r->option;
    if (kind < 0 || kind > 2)
        return DAMstatusRefused;
    if (!freshStatement(c))
        return DAMstatusRefused;
    std::string schema, table;
    bool hasSchema = false;
    schemaAndTable(c, r->table, schema, table, hasSchema);
    SQLUSMALLINT unique = kind == 0 ? SQL_INDEX_UNIQUE : SQL_INDEX_ALL;
    SQLRETURN rc = SQLStatistics(c.statement, nullptr, 0, hasSchema ? (SQLCHAR*)schema.c_str() : nullptr,
                                 hasSchema ? SQL_NTS : 0, (SQLCHAR*)table.c_str(), SQL_NTS, unique, SQL_QUICK);
    int32_t state = kind == 0 ? stateIndexesUnique : kind == 1 ? stateIndexesNonUnique : stateIndexesAll;
    return afterCatalog(c, rc, state);
}

int32_t catalogLayout(cursor& c)
{
    if (c.state == stateTables) {
        if (!sizeSelectList(c, 2))
            return DAMstatusNoMemory;
        setColumn(c, 0, hostChar, DAMxferChars, 64, SQL_C_CHAR, 3);
        setColumn(c, 1, hostChar, DAMxferChars, 64, SQL_C_CHAR, 2);
    } else if (c.state == stateColumns) {
        if (!sizeSelectList(c, 7))
            return DAMstatusNoMemory;
        setColumn(c, 0, hostChar, DAMxferChars, 64, SQL_C_CHAR, 4);
        setColumn(c, 1, hostChar, DAMxferTextNumber, 4, SQL_C_SSHORT, 5);
        setColumn(c, 2, hostNumber, DAMxferInt32, 4, SQL_C_SLONG, 7);
        setColumn(c, 3, hostNumber, DAMxferInt16, 2, SQL_C_SSHORT, 9);
        setColumn(c, 4, hostChar, DAMxferTextNumber, 4, SQL_C_SSHORT, 11);
        setColumn(c, 5, hostChar, DAMxferChars, 3, SQL_C_CHAR, 0);
        setColumn(c, 6, hostChar, DAMxferChars, 255, SQL_C_CHAR, 12);
    } else {
        if (!sizeSelectList(c, 3))
            return DAMstatusNoMemory;
        setColumn(c, 0, hostChar, DAMxferChars, 64, SQL_C_CHAR, 0);
        setColumn(c, 1, hostChar, DAMxferChars, 64, SQL_C_CHAR, 0);
        setColumn(c, 2, hostNumber, DAMxferInt16, 2, SQL_C_SSHORT, 0);
    }
    c.selectList.rowsPerBatch = 1;
    c.bindMode = bindDescribed;
    return 0;
}

namespace {

// A bound catalog row's lengths and indicators, in the host's form.
int32_t deliverCatalogRow(cursor& c)
{
    for (size_t i = 0; i < c.columns.size(); ++i) {
        DAMcolumn& h = c.columns[i];
        resultColumn& d = c.described[i];
        h.longLengths[0] = 0;
        if (d.source == 0)
            continue;
        SQLLEN n = d.lengths[0];
        if (n == SQL_NULL_DATA) {
            h.indicators[0] = DAMindicatorNull;
            h.lengths[0] = 0;
            continue;
        }
        h.indicators[0] = 0;
        int32_t room = d.cType == SQL_C_CHAR ? h.elementSize - 1 : h.elementSize;
        if (n == SQL_NO_TOTAL || n > room)
            n = room;
        h.lengths[0] = int32_t(n);
    }
    return 0;
}

int32_t fetchOrEnd(cursor& c)
{
    SQLRETURN rc = SQLFetch(c.statement);
    if (rc == SQL_NO_DATA) {
        c.state = stateEnd;
        return DAMstatusNoResultSet;
    }
    return succeeded(rc) ? 0 : DAMstatusRefused;
}

template <typename T>
bool getScalar(cursor& c, SQLUSMALLINT column, SQLSMALLINT cType, T& out, bool& isNull)
{
    SQLLEN n = 0;
    out = T{};
    if (!succeeded(SQLGetData(c.statement, column, cType, &out, sizeof out, &n)))
        return false;
    isNull = n == SQL_NULL_DATA;
    return true;
}

// One column of an index row, read into a host column.
bool getText(cursor& c, SQLUSMALLINT column, DAMcolumn& h)
{
    SQLLEN n = 0;
    if (!succeeded(SQLGetData(c.statement, column, SQL_C_CHAR, h.data, h.elementSize, &n)))
        return false;
    h.longLengths[0] = 0;
    if (n == SQL_NULL_DATA) {
        h.indicators[0] = DAMindicatorNull;
        h.lengths[0] = 0;
        return true;
    }
    h.indicators[0] = 0;
    h.lengths[0] = int32_t(n == SQL_NO_TOTAL || n > h.elementSize - 1 ? h.elementSize - 1 : n);
    return true;
}

int32_t fetchIndexRow(cursor& c)
{
    for (;;) {
        if (int32_t e = fetchOrEnd(c))
            return e;
        bool isNull = false;
        SQLSMALLINT nonUnique = 0, type = 0, position = 0;
        if (!getScalar(c, 4, SQL_C_SSHORT, nonUnique, isNull))
            return DAMstatusRefused;
        if (c.state == stateIndexesNonUnique && (isNull || nonUnique != 1))
            continue;
        if (!getText(c, 6, c.columns[1]))
            return DAMstatusRefused;
        if (!getScalar(c, 7, SQL_C_SSHORT, type, isNull))
            return DAMstatusRefused;
        if (type == SQL_TABLE_STAT)
            continue;
        if (!getScalar(c, 8, SQL_C_SSHORT, position, isNull))
            return DAMstatusRefused;
        DAMcolumn& p = c.columns[2];
        std::memcpy(p.data, &position, sizeof position);
        p.lengths[0] = sizeof position;
        p.indicators[0] = isNull ? DAMindicatorNull : 0;
        p.longLengths[0] = 0;
        if (!getText(c, 9, c.columns[0]))
            return DAMstatusRefused;
        return 0;
    }
}

}  // namespace

int32_t catalogFetch(cursor& c)
{
    for (const DAMcolumn& h : c.columns)
        if (!h.data || !h.lengths || !h.indicators || !h.longLengths)
            return failWith(c, "The host gave no buffers for the result.");
    int32_t e = 0;
    if (c.state == stateTables || c.state == stateColumns) {
        if ((e = fetchOrEnd(c)) != 0)
            return e;
        deliverCatalogRow(c);
        if (c.state == stateColumns) {
            for (int i : {1, 4}) {
                DAMcolumn& h = c.columns[size_t(i)];
                int16_t v = 0;
                std::memcpy(&v, h.data, sizeof v);
                int32_t text = i == 1 ? typeTextOf(v) : v == SQL_NULLABLE ? textNullable : textNotNull;
                std::memcpy(h.data, &text, sizeof text);
                h.lengths[0] = sizeof text;
                h.indicators[0] = 0;
            }
            DAMcolumn& u = c.columns[5];
            std::memcpy(u.data, "UU", 3);
            u.lengths[0] = 2;
            u.indicators[0] = 0;
            u.longLengths[0] = 0;
        }
    } else {
        if ((e = fetchIndexRow(c)) != 0)
            return e;
    }
    c.selectList.rowsHeld = 1;
    c.rowCount += 1;
    return 0;
}

// ---- type names ----------------------------------------------------------------------------------

int32_t typeTextOf(SQLSMALLINT t)
{
    switch (t) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case sqlClob:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return textCharacter;
    case SQL_NUMERIC:
    case SQL_DECIMAL: return textDecimal;
    case SQL_INTEGER: return textInteger;
    case SQL_SMALLINT: return textSmallInt;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: return textFloat;
    case SQL_DATE:
    case SQL_TYPE_DATE: return textDate;
    case SQL_TIME:
    case SQL_TYPE_TIME: return textTime;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return textTimestamp;
    case sqlBlob:
    case SQL_LONGVARBINARY:
    case SQL_VARBINARY:
    case SQL_BINARY: return textBinary;
    case SQL_BIT: return textBoolean;
    case SQL_TINYINT: return textTinyInt;
    default: return textOther;
    }
}

int32_t typeName(const cursor* c, const DAMtypeNameRecord* r)
{
    if (!r || !r->type || !r->buffer)
        return DAMstatusRefused;
    int32_t n = r->type->length;
    int s = r->type->subtype;
    std::string text;
    switch (r->type->type) {
    case hostChar:
        text = n < varcharLimit ? "VARCHAR(" + std::to_string(n) + ")"
               : n < pieceSize  ? std::string("LONG VARCHAR")
                                : "CLOB(" + std::to_string(n) + ")";
        break;
    case hostBool: text = "CHAR(3)"; break;
    case hostDate: text = (s & 7) <= 2 ? "DATE" : (s & 7) == 6 ? "TIME" : "TIMESTAMP"; break;
    case hostSequence:
    case hostInteger: text = s & 32 ? "SMALLINT" : "INTEGER"; break;
    case hostNumber: text = "DOUBLE"; break;
    default:
        text = std::string("BLOB(") + (c && c->conn ? c->conn->blobSize : defaultBlobSize) + ")";
        break;
    }
    copyText(r->buffer, 256, text);
    return 0;
}

// ---- keyword commands and the shared block ---------------------------------------------------------

int32_t command(cursor& c, DAMinfoRowRecord* r)
{
    if (!r || !r->keyword || !r->length)
        return DAMstatusRefused;
    int32_t length = std::clamp<int32_t>(*r->length, 0, 65535);
    commandText t{r->keyword, r->keyword + strnlen(r->keyword, size_t(length))};
    std::string reply;
    int32_t result = runCommand(c, t, reply);
    copyText(r->answer, sizeof r->answer, reply);
    *r->length = int32_t(strnlen(r->answer, sizeof r->answer));
    return result;
}

int32_t unbindSession(cursor& c)
{
    connection& k = *c.conn;
    CLIsharedSession* block = readSharedBlock(c);
    if (!block)
        return DAMstatusRefused;
    if (block->boundNumber != k.boundNumber || k.boundNumber == 0) {
        k.boundNumber = 0;
        return DAMstatusRefused;
    }
    std::memset(block->sessionName, 0, sizeof block->sessionName);
    block->word = 0;
    block->boundFlag = 0;
    // The handles go with the binding: none is left for a component once the logon ends.
    block->environment = nullptr;
    block->connection = nullptr;
    storeSharedBlock(c, block);
    k.boundNumber = 0;
    return 0;
}

}  // namespace cli
