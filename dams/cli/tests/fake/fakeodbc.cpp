// The recording stand-in of the call interface: see fakeodbc.h. Handles are small records of
// their own; a statement walks the scripted rows, filling bound columns at each fetch and
// answering SQLGetData piece by piece.
#include "dams/cli/tests/fake/fakeodbc.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace fakeodbc {

namespace {

// Answers the ODBC functions under their real names from one script and records most calls as
// lines of text in one log. A statement handle points to a record with its bindings and its place
// in the scripted rows; other handles are plain integers. Executing or asking for a catalog puts
// the statement before the first row, each fetch moves it one row on and fills the bound columns,
// and SQLGetData reads the current row in pieces. Script and log are shared by all handles, so
// reset() has to come between tests.
script& theScript()
{
    static script s;
    return s;
}

// The pointers belong to the caller and are written at each fetch, so they must stay valid until
// the column is bound again or unbound.
struct binding {
    SQLSMALLINT cType;
    SQLPOINTER data;
    SQLLEN size;
    SQLLEN* length;
};

struct parameterBinding {
    SQLSMALLINT cType, sqlType;
    SQLULEN size;
    SQLPOINTER data;
    // Kept as a pointer because SQLExecute reads it again: the value it holds at that moment
    // decides whether the parameter is sent at execution.
    SQLLEN* length;
};

struct statement {
    std::map<SQLUSMALLINT, binding> bound;
    std::map<SQLUSMALLINT, parameterBinding> parameters;
    std::vector<SQLUSMALLINT> pending;  // parameters sent at execution, still to come
    // A fetch steps forward before it reads, so -1 stands before the first row.
    long row = -1;
    bool open = false;
    std::map<SQLUSMALLINT, size_t> readAt;  // SQLGetData's place in each column of the row
    SQLUSMALLINT* rowStatus = nullptr;
    SQLULEN* rowsFetched = nullptr;
    int typeRows = -1;  // rows of a type information result still to come; -1 for none
};

void write(const std::string& line) { log().push_back(line); }

// The length is either SQL_NTS, for text ended by a zero, or a count of bytes. A null pointer gets
// a mark of its own, so that tests can tell it from an empty name.
std::string text(SQLCHAR* s, SQLSMALLINT n)
{
    if (!s)
        return "(none)";
    return n == SQL_NTS ? std::string(reinterpret_cast<char*>(s)) : std::string(reinterpret_cast<char*>(s), size_t(n));
}

statement& of(SQLHSTMT h) { return *static_cast<statement*>(h); }

// Columns count from 1. A place outside the script, including the one before the first row, reads
// as null. The result refers into the script, so it holds until the rows are changed.
const std::optional<std::string>& value(statement& s, SQLUSMALLINT column)
{
    static const std::optional<std::string> none;
    const auto& rows = theScript().rows;
    if (s.row < 0 || size_t(s.row) >= rows.size() || column < 1 || column > rows[size_t(s.row)].size())
        return none;
    return rows[size_t(s.row)][column - 1];
}

// A value into a C type's buffer; the bytes the whole value has, or -1 for null.
SQLLEN convert(const std::optional<std::string>& v, SQLSMALLINT cType, SQLPOINTER out, SQLLEN size, size_t from,
               bool& more)
{
    // Nulls and fixed-size types return without touching it again, so it is cleared first.
    more = false;
    // The output buffer is left as it was; the returned length alone tells of the null.
    if (!v)
        return SQL_NULL_DATA;
    const std::string& s = *v;
    switch (cType) {
    // The scripted text must be a number here and in the cases below; the standard conversion
    // throws otherwise.
    case SQL_C_SLONG: { int32_t n = std::stoi(s); std::memcpy(out, &n, 4); return 4; }
    case SQL_C_SSHORT: { int16_t n = int16_t(std::stoi(s)); std::memcpy(out, &n, 2); return 2; }
    case SQL_C_DOUBLE: { double d = std::stod(s); std::memcpy(out, &d, 8); return 8; }
    case SQL_C_FLOAT: { float f = std::stof(s); std::memcpy(out, &f, 4); return 4; }
    case SQL_C_TYPE_TIMESTAMP: {
        // Zeroed first, so a text with a date alone leaves the time at 0.
        SQL_TIMESTAMP_STRUCT t{};
        std::sscanf(s.c_str(), "%hd-%hu-%hu %hu:%hu:%hu.%u", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                    &t.fraction);
        std::memcpy(out, &t, sizeof t);
        return sizeof t;
    }
    default: {
        bool chars = cType == SQL_C_CHAR;
        // An offset past the end counts as the end, which leaves 0 bytes to copy.
        size_t left = s.size() - std::min(from, s.size());
        // Characters give up one byte to the terminating zero: a buffer of 32700 takes 32699 of
        // them, but 32700 plain bytes.
        size_t room = size_t(size) - (chars ? 1 : 0);
        size_t n = std::min(left, room);
        std::memcpy(out, s.data() + from, n);
        if (chars)
            static_cast<char*>(out)[n] = 0;
        more = n < left;
        // This is what was left before the piece, not the size of the piece. For 70000 characters
        // read through 32700 bytes the answers are 70000, 37301 and 4602, and the last one clears
        // the flag.
        return SQLLEN(left);
    }
    }
}

SQLRETURN fetchRow(statement& s, const char* how)
{
    // Rows of type information are counted down apart from the scripted ones and are not logged.
    // From 1, the first fetch succeeds, the second finds the end and leaves -1, and later fetches
    // go back to the script.
    if (s.typeRows >= 0)
        return s.typeRows-- > 0 ? SQL_SUCCESS : SQL_NO_DATA;
    // Places within the columns belong to the row being left; kept, they would make the new row's
    // values look partly read.
    s.readAt.clear();
    ++s.row;
    // Logged before the end is checked, so a fetch that finds no row counts as a question to the
    // driver as well.
    write(how);
    if (s.row >= long(theScript().rows.size())) {
        if (s.rowsFetched)
            *s.rowsFetched = 0;
        return SQL_NO_DATA;
    }
    for (auto& [column, b] : s.bound) {
        bool more = false;
        // Bound columns are filled from their start. A value too long for its buffer is cut, while
        // the length word still gets the full size.
        SQLLEN n = convert(value(s, column), b.cType, b.data, b.size, 0, more);
        if (b.length)
            *b.length = n;
    }
    // One row comes with each fetch, however many the caller made room for, so the first status
    // entry is the one filled.
    if (s.rowStatus)
        s.rowStatus[0] = SQL_ROW_SUCCESS;
    if (s.rowsFetched)
        *s.rowsFetched = 1;
    return SQL_SUCCESS;
}

}  // namespace

script& current() { return theScript(); }
std::vector<std::string>& log()
{
    static std::vector<std::string> l;
    return l;
}
void reset()
{
    // Assigning a new script restores the defaults of its fields. Statements that are still open
    // keep their bindings and position.
    theScript() = script{};
    log().clear();
}
// Matches the whole first word of a line: "SQLFetch" finds "SQLFetch" but not "SQLFetchScroll 1".
// The lines are copies in call order, so clearing the log later does not affect them.
std::vector<std::string> calls(const std::string& name)
{
    std::vector<std::string> out;
    for (const std::string& l : log())
        if (l.compare(0, name.size(), name) == 0 && (l.size() == name.size() || l[name.size()] == ' '))
            out.push_back(l);
    return out;
}

}  // namespace fakeodbc

using namespace fakeodbc;

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE* out)
{
    write("SQLAllocHandle " + std::to_string(type));
    *out = type == SQL_HANDLE_STMT ? static_cast<SQLHANDLE>(new statement) : static_cast<SQLHANDLE>(new int(type));
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE h)
{
    write("SQLFreeHandle " + std::to_string(type));
    // The type must be the one the handle was allocated with, because it selects which kind of
    // object is deleted.
    if (type == SQL_HANDLE_STMT)
        delete static_cast<statement*>(h);
    else
        delete static_cast<int*>(h);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLConnect(SQLHDBC, SQLCHAR* source, SQLSMALLINT n1, SQLCHAR* user, SQLSMALLINT n2, SQLCHAR*,
                             SQLSMALLINT)
{
    // The password is not written to the log: nothing of the stand-in's should hold it either.
    write("SQLConnect " + text(source, n1) + " " + text(user, n2));
    return current().connectFails ? SQL_ERROR : SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC)
{
    write("SQLDisconnect");
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT how)
{
    write(how == SQL_COMMIT ? "SQLEndTran commit" : "SQLEndTran rollback");
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER)
{
    // Integer attributes travel in the pointer argument itself, so it is printed as a number. The
    // line is written even when the script refuses the change.
    write("SQLSetConnectAttr " + std::to_string(attribute) + " " + std::to_string(uintptr_t(value)));
    return current().failAttribute ? SQL_ERROR : SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC, SQLUSMALLINT item, SQLPOINTER out, SQLSMALLINT size, SQLSMALLINT* length)
{
    write("SQLGetInfo " + std::to_string(item));
    std::string v = item == SQL_DBMS_VER ? current().dbmsVersion : "";
    std::strncpy(static_cast<char*>(out), v.c_str(), size_t(size));
    if (length)
        *length = SQLSMALLINT(v.size());
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                                SQLSMALLINT*)
{
    return SQL_NO_DATA;
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT h, SQLCHAR* text, SQLINTEGER)
{
    // The length argument is ignored, so the statement text must end in a zero.
    write("SQLPrepare " + std::string(reinterpret_cast<char*>(text)));
    of(h).open = false;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT h, SQLUSMALLINT n, SQLSMALLINT, SQLSMALLINT cType, SQLSMALLINT sqlType,
                                   SQLULEN size, SQLSMALLINT digits, SQLPOINTER data, SQLLEN, SQLLEN* length)
{
    // The length word is read at the time of binding, so the caller must have set a null or an
    // at-execution mark before this call for it to show in the line.
    write("SQLBindParameter " + std::to_string(n) + " c" + std::to_string(cType) + " sql" + std::to_string(sqlType) +
          " size" + std::to_string(size) + " digits" + std::to_string(digits) +
          (length && *length == SQL_DATA_AT_EXEC ? " at-execution" : "") +
          (length && *length == SQL_NULL_DATA ? " null" : ""));
    of(h).parameters[n] = parameterBinding{cType, sqlType, size, data, length};
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT h)
{
    write("SQLExecute");
    statement& s = of(h);
    s.pending.clear();
    // The map is ordered by parameter number, so the long values are asked for in that order
    // whatever the order of binding.
    for (auto& [n, p] : s.parameters)
        if (p.length && *p.length == SQL_DATA_AT_EXEC)
            s.pending.push_back(n);
    s.row = -1;
    s.open = true;
    return s.pending.empty() ? SQL_SUCCESS : SQL_NEED_DATA;
}

SQLRETURN SQL_API SQLParamData(SQLHSTMT h, SQLPOINTER* token)
{
    statement& s = of(h);
    write("SQLParamData");
    // Each pending parameter costs one SQL_NEED_DATA answer, and the call after the last one
    // succeeds. The token is the data pointer given at binding, by which the caller knows whose
    // bytes to send.
    if (s.pending.empty())
        return SQL_SUCCESS;
    *token = s.parameters[s.pending.front()].data;
    s.pending.erase(s.pending.begin());
    return SQL_NEED_DATA;
}

SQLRETURN SQL_API SQLPutData(SQLHSTMT h, SQLPOINTER, SQLLEN n)
{
    // The size alone is kept; the bytes themselves are dropped.
    write("SQLPutData " + std::to_string(n));
    (void)h;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT)
{
    write("SQLCancel");
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT, SQLSMALLINT* n)
{
    *n = SQLSMALLINT(current().columns.size());
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT, SQLLEN* n)
{
    *n = current().rowCount;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT, SQLUSMALLINT n, SQLCHAR* name, SQLSMALLINT size, SQLSMALLINT* length,
                                 SQLSMALLINT* type, SQLULEN* columnSize, SQLSMALLINT* digits, SQLSMALLINT* nullable)
{
    // Column numbers start at 1; a number outside the script throws from at().
    const column& c = current().columns.at(n - 1u);
    std::strncpy(reinterpret_cast<char*>(name), c.name.c_str(), size_t(size));
    *length = SQLSMALLINT(c.name.size());
    *type = c.sqlType;
    *columnSize = c.size;
    *digits = c.digits;
    *nullable = SQL_NULLABLE;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT h, SQLUSMALLINT n, SQLSMALLINT cType, SQLPOINTER data, SQLLEN size,
                             SQLLEN* length)
{
    write("SQLBindCol " + std::to_string(n) + " c" + std::to_string(cType) + " size" + std::to_string(size));
    of(h).bound[n] = binding{cType, data, size, length};
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT h, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER)
{
    // These two are kept for fetchRow to write through. They are left out of the log, where their
    // addresses would differ from run to run.
    if (attribute == SQL_ATTR_ROW_STATUS_PTR)
        of(h).rowStatus = static_cast<SQLUSMALLINT*>(value);
    else if (attribute == SQL_ATTR_ROWS_FETCHED_PTR)
        of(h).rowsFetched = static_cast<SQLULEN*>(value);
    else
        write("SQLSetStmtAttr " + std::to_string(attribute) + " " + std::to_string(uintptr_t(value)));
    return current().failAttribute ? SQL_ERROR : SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT h) { return fetchRow(of(h), "SQLFetch"); }

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT h, SQLSMALLINT orientation, SQLLEN)
{
    // The orientation goes into the log and has no effect on the movement, which is one row
    // forward.
    return fetchRow(of(h), ("SQLFetchScroll " + std::to_string(orientation)).c_str());
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT n, SQLSMALLINT cType, SQLPOINTER out, SQLLEN size,
                             SQLLEN* length)
{
    statement& s = of(h);
    const std::optional<std::string>& v = value(s, n);
    size_t& at = s.readAt[n];
    // A value read to its end answers SQL_NO_DATA and writes no line. The test for a place above 0
    // lets the first read of an empty value succeed.
    if (v && at > 0 && at >= v->size())
        return SQL_NO_DATA;
    bool more = false;
    SQLLEN total = convert(v, cType, out, size, at, more);
    write("SQLGetData " + std::to_string(n) + " c" + std::to_string(cType) + " size" + std::to_string(size));
    *length = total;
    if (more) {
        // Moves on by what was copied: 32699 characters or 32700 bytes for a buffer of 32700. The
        // next call continues from there.
        at += size_t(size) - (cType == SQL_C_CHAR ? 1 : 0);
        return SQL_SUCCESS_WITH_INFO;
    }
    // At least 1, so that an empty value counts as read; with 0 it would be delivered again
    // without end.
    at = v ? std::max<size_t>(v->size(), 1) : 1;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT h, SQLUSMALLINT option)
{
    write("SQLFreeStmt " + std::to_string(option));
    // Other options are logged and leave bindings and row position alone.
    if (option == SQL_UNBIND)
        of(h).bound.clear();
    if (option == SQL_RESET_PARAMS)
        of(h).parameters.clear();
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLTables(SQLHSTMT h, SQLCHAR*, SQLSMALLINT, SQLCHAR* schema, SQLSMALLINT n2, SQLCHAR* table,
                            SQLSMALLINT n3, SQLCHAR* type, SQLSMALLINT n4)
{
    write("SQLTables " + text(schema, n2) + " " + text(table, n3) + " " + text(type, n4));
    // A catalog call opens a result without SQLExecute, so it has to go back before the first
    // scripted row itself.
    of(h).row = -1;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT h, SQLCHAR*, SQLSMALLINT, SQLCHAR* schema, SQLSMALLINT n2, SQLCHAR* table,
                             SQLSMALLINT n3, SQLCHAR* column, SQLSMALLINT n4)
{
    write("SQLColumns " + text(schema, n2) + " " + text(table, n3) + " " + text(column, n4));
    of(h).row = -1;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLStatistics(SQLHSTMT h, SQLCHAR*, SQLSMALLINT, SQLCHAR* schema, SQLSMALLINT n2, SQLCHAR* table,
                                SQLSMALLINT n3, SQLUSMALLINT unique, SQLUSMALLINT)
{
    write("SQLStatistics " + text(schema, n2) + " " + text(table, n3) + " " + std::to_string(unique));
    of(h).row = -1;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT h, SQLSMALLINT type)
{
    write("SQLGetTypeInfo " + std::to_string(type));
    // One row says that the server has the type, none that it lacks it, and the same answer serves
    // whichever type is asked for.
    of(h).typeRows = current().serverTypes ? 1 : 0;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDataSources(SQLHENV, SQLUSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLCHAR*, SQLSMALLINT,
                                 SQLSMALLINT*)
{
    write("SQLDataSources");
    return SQL_NO_DATA;
}

}  // extern "C"
