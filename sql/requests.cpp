// Session requests, the fetch loop and the session-wide statement operations. See requests.h.
#include "sql/requests.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "calc/functions.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/file.h"
#include "core/locale.h"
#include "core/numbers.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "platform/wndcursor.h"
#include "rows/qlist.h"
#include "sql/callback.h"
#include "sql/errnums.h"
#include "sql/fetchvalues.h"
#include "sql/gate.h"
#include "sql/modules.h"
#include "sql/schemadefine.h"
#include "sql/sqlclasses.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "values/settings.h"
#include "sql/cursor.h"
#include "sql/statement.h"
#include "values/fldval.h"

namespace {

// Runs the session operations behind the requests: executing, fetching, catalog queries, module
// commands, the output file, separators and result buffers. Messages to a module go through
// sendFor, which makes the session current and active for that one call. SQLfetchRows is the
// centre: it sets the destination, counts rows in the session's rowCount and takes each row from
// the cursor or, when a list of sessions was asked for, from the pseudo-row functions, which put
// their texts out through SQLputColumn. Such a list stays pending until it is read to its end or
// SQLendPseudoResults drops it.
int notLoggedOn(SQLsession& s) { return SQLmapStatus(s.connection, DAMstatusRefused); }

bool loggedOn(const SQLsession& s) { return s.connection && s.connection->loggedOn; }

int fail(SQLsession& s, int error) { return SQLmapStatus(s.connection, -error); }

// Sends a message with the session current and active, as every lower step expects.
int16_t sendFor(SQLsession& s, int code, intptr_t argument);
int16_t sendFor(SQLsession& s, int code, const void* record) { return sendFor(s, code, reinterpret_cast<intptr_t>(record)); }

int16_t sendFor(SQLsession& s, int code, intptr_t argument)
{
    SQLsessionGlobals& g = SQLglobals();
    SQLsession* current = g.SQLcurrentSession;
    SQLsession* active = g.SQLactiveSession;
    SQLconnection* connection = g.SQLactiveConnection;
    g.SQLcurrentSession = g.SQLactiveSession = &s;
    g.SQLactiveConnection = s.connection;
    int16_t status = SQLsendDamMessage(s.connection, code, argument);
    // The three globals are put back after the answer, so a message for another session, such as
    // the one sessionRow sends in the middle of a fetch, leaves the caller's session selected.
    g.SQLcurrentSession = current;
    g.SQLactiveSession = active;
    g.SQLactiveConnection = connection;
    return status;
}

// The one-session step of closing statements.
int closeOne(SQLsession& s)
{
    // The host's side is cleared even when the session is not logged on; the module is told only
    // when it is.
    SQLclearStatement(s);
    s.sessionListRequest = s.cursorListRequest = 0;
    SQLfreeReferences(s);
    SQLfreeResultBuffers(s);
    SQLreleaseStatementBuffers(s);
    if (!loggedOn(s))
        return 0;
    return SQLmapStatus(s.connection, sendFor(s, eDAMmsgCloseStatement, intptr_t(0)));
}

std::string stdText(const strxxx& text, int tag)
{
    str255 copy(text);
    copy.convertCharset(tag);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

// ---- pseudo rows: the names of sessions, put through the destination like fetched rows

SQLsession* nextAfter(SQLsession* position)
{
    return position ? position->next : SQLglobals().SQLsessionList;
}

bool sameConnection(const SQLsession& a, const SQLsession& b) { return a.connection && a.connection == b.connection; }

// The six values of a session row, as OS text: its name, the last session in list order on its
// connection, the module's text, the module's name, the option name, whether logged on.
std::vector<std::string> sessionRow(SQLsession& t)
{
    // With the list A, B, C where A and C share a connection, the row of A names C as last. A
    // session without a connection matches no other, so it names itself.
    SQLsession* last = &t;
    for (SQLsession* x = SQLglobals().SQLsessionList; x; x = x->next)
        if (sameConnection(*x, t))
            last = x;
    std::string moduleText;
    if (t.connection && t.connection->open) {
        auto* record = new (std::nothrow) DAMstatusRecord();
        if (record) {
            if (sendFor(t, eDAMmsgGetError, record) == 0)
                moduleText.assign(record->moduleText, strnlen(record->moduleText, DAM_MODULE_TEXT_SIZE));
            delete record;
        }
    }
    return {stdText(t.name, STRtagOs),
            stdText(last->name, STRtagOs),
            moduleText,
            t.connection && t.connection->module ? stdText(t.connection->module->name, STRtagOs) : "",
            t.connection ? stdText(t.connection->optionName, STRtagOs) : "",
            t.connection && t.connection->loggedOn ? "1" : "0"};
}

// A row of texts through the row output, column by column: 0 or the first status.
int putTexts(SQLsession& s, const SQLfetchRequest& r, const std::vector<std::string>& texts)
{
    for (size_t i = 0; i < texts.size(); ++i)
        if (int status = SQLputColumn(s, r, int(i + 1), texts[i].data(), int32_t(texts[i].size()), 0,
                                      SQLrawCharacters))
            return status;
    return 0;
}

}  // namespace

void SQLendPseudoResults(SQLsession& s)
{
    s.sessionListRequest = 0;
    s.cursorListRequest = 0;
    s.listPosition = nullptr;
    // rowCount goes back to 0 with the pending lists, so the rows of the next result are numbered
    // from 1.
    s.rowCount = 0;
}

int SQLnextSessionRow(SQLsession& s, const SQLfetchRequest& r)
{
    SQLsession* t = nextAfter(s.listPosition);
    if (!t) {
        // At the end the request and the position are cleared, so the next list starts at the head
        // of the session list and the next fetch turns to the cursor again.
        s.sessionListRequest = 0;
        s.listPosition = nullptr;
        return DAMstatusNoResultSet;
    }
    s.listPosition = t;
    return putTexts(s, r, sessionRow(*t));
}

int SQLnextCursorRow(SQLsession& s, const SQLfetchRequest& r)
{
    SQLsession* t = nextAfter(s.listPosition);
    while (t && !sameConnection(*t, s))
        t = t->next;
    if (!t) {
        s.cursorListRequest = 0;
        s.listPosition = nullptr;
        return DAMstatusNoResultSet;
    }
    s.listPosition = t;
    return putTexts(s, r, {stdText(t->name, STRtagOs)});
}

// For the life of the object the connection's character kind and the session's statement word hold
// the values pseudo rows are put out with. The destructor restores both, also when a row fails
// half way. The session must outlive the object and keep its connection meanwhile.
SQLrowOutputScope::SQLrowOutputScope(SQLsession& s) : session_(s)
{
    if (s.connection) {
        kind_ = s.connection->characterKind;
        s.connection->characterKind = 2;
    }
    word_ = s.statementWord;
    s.statementWord = 0;
}

SQLrowOutputScope::~SQLrowOutputScope()
{
    if (session_.connection)
        session_.connection->characterKind = kind_;
    session_.statementWord = word_;
}

namespace {

// Significant digits of a floating number in the output file: those of a double, as SQL tools
// write them, so that a file read back or compared keeps the value.
constexpr int fileFloatingDigits = 15;

// A number's text as other programs read it: "0.5", not ".5".
std::string withLeadingZero(std::string t)
{
    // at skips a minus sign: "-.5" becomes "-0.5" and ".5" becomes "0.5", while "12.5" is left
    // alone. The check uses the decimal character in force, so it also works with a comma.
    const size_t at = !t.empty() && t[0] == '-' ? 1 : 0;
    if (at < t.size() && t[at] == NUMdecimalChar())
        t.insert(at, 1, '0');
    return t;
}

// The text of a value as the output file takes it (OS bytes).
std::string fileText(const fldval& value)
{
    fldval v;
    v.assign(value);
    const bool number = v.type() == fftNumber && !v.isNull();
    if (number && (v.subtype() & 31) == FVALfloating) {
        // A setting of 2 digits is raised to 15 and one of 17 stays; a negative setting is passed
        // on as it is.
        int digits = FVALdigitsSetting();
        if (digits >= 0 && digits < fileFloatingDigits)
            digits = fileFloatingDigits;
        return withLeadingZero(NUMformat(v.getNum(), NUMfloating, digits));
    }
    if (v.type() != fftChar)
        v.convToChar(0, false);
    if (v.getEncoding() != STRtagOs)
        v.convCharset(STRtagOs);
    const unsigned char* d = nullptr;
    int32_t n = 0;
    int e = 0;
    v.getCharPtr(d, n, e);
    std::string text(reinterpret_cast<const char*>(d), size_t(n > 0 ? n : 0));
    return number ? withLeadingZero(text) : text;
}

// The value as internal text of at most 255 characters, as a column property takes it.
str255 propertyText(const fldval& value)
{
    fldval v;
    v.assign(value);
    if (v.type() != fftChar)
        v.convToChar(0, false);
    if (v.getEncoding() != STRtagInternal)
        v.convCharset(STRtagInternal);
    const unsigned char* d = nullptr;
    int32_t n = 0;
    int e = 0;
    v.getCharPtr(d, n, e);
    return str255(int(n > 255 ? 255 : n < 0 ? 0 : n), d, STRtagInternal);
}

}  // namespace

int SQLwriteFileColumn(SQLsession& s, int column, const fldval& value)
{
    // A tab goes before every column but the first, and SQLfetchRows writes the carriage return
    // after the row, so two columns a and b come out as a, tab, b, return. The columns must
    // therefore arrive in ascending order.
    std::string bytes = (column > 1 ? "\t" : "") + fileText(value);
    if (!s.outputFile || !s.outputFile->isOpen() || s.outputFile->write(bytes.data(), -1, int32_t(bytes.size())))
        return -1;
    return 0;
}

int SQLwriteTextColumn(SQLsession& s, int column, const fldval& value)
{
    // Property n of the column the row describes; the pseudo rows' sixth value ("1" or "0") and
    // any beyond the seventh define nothing.
    if (column < 1 || column > SQLdefDescription)
        return 0;
    // The row being fetched is already counted, so rowCount is the number of the schema column
    // this row describes: the third row defines column 3. A positive status is no failure here and
    // becomes 0.
    int status = SQLdefineColumn(s.rowCount, column, propertyText(value));
    return status < 0 ? status : 0;
}

int SQLputColumn(SQLsession& s, const SQLfetchRequest& r, int column, const void* data, int32_t length,
                 int textNumber, int kind)
{
    // Declared outside the block below because data is made to point into it and is read after
    // that block ends.
    std::string text;
    if (textNumber > 0) {
        str255 t;
        RESloadString(textNumber, t);
        text = stdText(t, SQLcharacterKind(s) == STRtagOs && !s.statementWord ? STRtagOs : STRtagInternal);
        data = text.data();
        length = int32_t(text.size());
        kind = SQLrawCharacters;
    }
    fldval value;
    SQLconvertColumnValue(s, 0, 0, kind, data, length, value);
    switch (r.kind) {
    case SQLkindIntoList:
    case SQLkindIntoOwnList: {
        qlist* list = r.kind == SQLkindIntoList ? r.list : SQLcursorOf(s).ownList;
        if (!list)
            return fail(s, SQLerrNotAList);
        // Column 1 opens a new row and the later ones fill it: with 4 rows in the list, column 1
        // goes to row 5, and column 2 then finds rowCount 5 and goes there too. A row that did not
        // begin with column 1 would overwrite the last one.
        return list->putColValGrow(list->rowCount() + (column == 1 ? 1 : 0), column, value, false);
    }
    case SQLkindIntoVariables: {
        SQLintoBlock* into = s.intoReferences.get();
        // Columns beyond the last reference are dropped without an error, as is every column when
        // no references are set.
        if (into && column >= 1 && column <= into->count)
            return DMassignFieldRef(nullptr, into->entries[column - 1].ref, value, 0);
        return 0;
    }
    case SQLkindIntoValueArray:
        if (r.values && column >= 1) {
            // Values do not copy: a longer row takes the earlier columns over.
            if (column == 1 || r.values->size() < size_t(column)) {
                // If column 3 arrives when 2 values are held, a vector of 3 is made and the two
                // are moved into it. Column 1 gets a new vector of one and takes nothing over, so
                // the previous row disappears.
                std::vector<fldval> grown(static_cast<size_t>(column));
                for (size_t i = 0; column > 1 && i < r.values->size(); ++i)
                    grown[i].take((*r.values)[i]);
                r.values->swap(grown);
            }
            (*r.values)[size_t(column - 1)].take(value);
        }
        return 0;
    case SQLkindIntoText: return SQLwriteTextColumn(s, column, value);
    case SQLkindIntoFile: return SQLwriteFileColumn(s, column, value);
    default: return 0;
    }
}

// ---- executing ----------------------------------------------------------------------------------

namespace {

// Counts nested calls of SQLwaitCursor and keeps the cursor that was shown before the outermost
// one. It needs no lock because SQLwaitCursor touches it on the main thread only.
struct WaitDepth {
    int depth = 0;
    uint32_t previous = 0;
};

WaitDepth& waitDepth()
{
    static WaitDepth d;
    return d;
}

}  // namespace

void SQLwaitCursor(bool on)
{
    if (!THRisMainThread())
        return;
    WaitDepth& d = waitDepth();
    if (on) {
        // For on, on, off, off the depth runs 1, 2, 1, 0: the cursor is changed by the first call
        // and put back by the last.
        if (d.depth++ == 0)
            d.previous = WNDsetCursorType(WNDcursorWait);
        return;
    }
    // An unmatched "back" leaves the cursor alone.
    if (d.depth > 0 && --d.depth == 0)
        WNDsetCursorType(d.previous);
}

namespace {

// The wait cursor while a request goes to the server; the previous cursor afterwards.
class waitCursor {
public:
    // Each object keeps the cursor it replaced, and nested ones are destroyed in reverse order, so
    // the outermost puts the original back. With show false it leaves the cursor alone.
    explicit waitCursor(bool show) : previous_(show ? WNDsetCursorType(WNDcursorWait) : 0), shown_(show) {}
    ~waitCursor()
    {
        if (shown_)
            WNDsetCursorType(previous_);
    }
    waitCursor(const waitCursor&) = delete;
    waitCursor& operator=(const waitCursor&) = delete;

private:
    uint32_t previous_;
    bool shown_;
};

}  // namespace

int SQLexecute(SQLsession& s)
{
    // Done before the logon check, so a pending session list is dropped even when the execute
    // fails.
    SQLendPseudoResults(s);
    if (!loggedOn(s))
        return notLoggedOn(s);
    waitCursor wait(true);
    return SQLcursorOf(s).execute(1);
}

int SQLexecuteWithSeparators(SQLsession& s, const SQLconnection* given)
{
    const SQLconnection* active = SQLglobals().SQLactiveConnection;
    if (!given || !given->loggedOn || !active || !active->loggedOn) {
        SQLendPseudoResults(s);
        return notLoggedOn(s);
    }
    // Put back on every path, whatever the statement does.
    struct separators {
        unsigned char decimal = LOCchars.decimal, thousands = LOCchars.thousands;
        ~separators()
        {
            LOCchars.decimal = decimal;
            LOCchars.thousands = thousands;
        }
    } kept;
    LOCchars.decimal = s.decimalChar;
    LOCchars.thousands = s.thousandsChar;
    return SQLexecute(s);
}

void SQLrequestSessionList(SQLsession& s)
{
    // Ending the earlier request first keeps at most one of the two list flags set and starts the
    // list at its head.
    SQLendPseudoResults(s);
    s.sessionListRequest = 1;
}

void SQLrequestCursorList(SQLsession& s)
{
    SQLendPseudoResults(s);
    s.cursorListRequest = 1;
}

// ---- the fetch loop -----------------------------------------------------------------------------

int SQLfetchRows(SQLsession& s, const SQLfetchRequest& r, const RECREF& ctx)
{
    bool pseudo = s.sessionListRequest || s.cursorListRequest;
    if (!pseudo && !loggedOn(s))
        return notLoggedOn(s);
    sqlcursor& c = SQLcursorOf(s);
    // The request's list is lent to the cursor for this fetch only: the cursor must not keep it
    // for a later fetch, by when the list may be gone (a local of a method that has ended, the
    // work row of a table list).
    struct lentList {
        sqlcursor& c;
        ~lentList() { c.list = nullptr; }
    } lent{c};
    // Pseudo rows bypass the cursor and reach their destination through SQLputColumn, so the
    // cursor is given one for real rows only.
    if (!pseudo) {
        if (c.setDestination(r.kind, r.list) < 0)
            return fail(s, SQLerrNotAList);
        if (r.kind == SQLkindIntoValueArray)
            c.valueArray = r.values;
    }
    bool oneRow = r.kind == SQLkindIntoVariables || r.kind == SQLkindIntoValueArray;
    waitCursor wait(!oneRow);
    qlist* limited = r.kind == SQLkindIntoList ? r.list : r.kind == SQLkindIntoOwnList ? c.ownList : nullptr;
    int status = 0;
    for (;;) {
        // Counted before the row is fetched because SQLwriteTextColumn takes rowCount as the
        // number of the row in hand. When no row comes, the count is taken back below. It does not
        // start again at 0 here, so a second fetch from the same result goes on counting.
        ++s.rowCount;
        // A maxRows of 0 sets no limit. The test comes before the fetch, so a row there is no room
        // for is not taken from the cursor.
        if (limited && limited->maxRows() > 0 && limited->rowCount() >= limited->maxRows()) {
            status = -4;  // the list is full
        } else if (r.rowLimit > 0 && s.rowCount > r.rowLimit) {
            // With a limit of 2 the third pass finds rowCount 3, stops without fetching and leaves
            // 2.
            status = -4;  // as many rows as the request takes
        } else if (pseudo) {
            SQLrowOutputScope scope(s);
            status = s.sessionListRequest ? SQLnextSessionRow(s, r) : SQLnextCursorRow(s, r);
            if (!status && r.kind == SQLkindIntoFile && s.outputFile->write("\r", -1, 1))
                status = notLoggedOn(s);
        } else if (r.kind == SQLkindIntoFile) {
            if (!s.outputFile || !s.outputFile->isOpen())
                status = notLoggedOn(s);
            else if (!(status = c.fetchRow(ctx)) && s.outputFile->write("\r", -1, 1))
                status = notLoggedOn(s);
        } else {
            status = c.fetchRow(ctx);
        }
        if (status) {
            --s.rowCount;
            break;
        }
        if (oneRow)
            break;
        // The user may break off a long fetch.
        const auto& pump = SVCshellServices().modalPump;
        // The pump is optional. The row just delivered stays counted and in place when the fetch
        // is broken off here.
        if (pump && pump(true, true)) {
            status = DAMstatusInterrupted;
            break;
        }
    }
    if (r.kind == SQLkindIntoValueArray)
        c.valueArray = nullptr;
    // A full list, the row limit and the end of the rows are normal ends and give 0. A one-row
    // fetch that finds no row has to say so instead, so it goes through notLoggedOn. Other
    // negative statuses are mapped, and positive ones are returned as they are.
    if (status == -4 || status == SQLnoMoreRows)
        return oneRow && status == SQLnoMoreRows ? notLoggedOn(s) : 0;
    return status < 0 ? SQLmapStatus(s.connection, status) : status;
}

// ---- catalog requests ---------------------------------------------------------------------------

namespace {

// The first steps of every catalog request: the statement closed (unless the caller did), the
// connection logged on and the pseudo results ended. 0, or the error.
int catalogRequest(SQLsession& s, bool closed = false)
{
    if (!closed)
        closeOne(s);
    if (!loggedOn(s))
        return notLoggedOn(s);
    SQLendPseudoResults(s);
    return 0;
}

}  // namespace

int SQLgetTables(SQLsession& s)
{
    if (int error = catalogRequest(s))
        return error;
    return SQLmapStatus(s.connection, sendFor(s, eDAMmsgGetTables, intptr_t(0)));
}

int SQLgetViews(SQLsession& s)
{
    if (int error = catalogRequest(s))
        return error;
    return SQLmapStatus(s.connection, sendFor(s, eDAMmsgGetViews, intptr_t(0)));
}

int SQLgetCatalog(SQLsession& s, int kind)
{
    if (kind == SQLkindAutomatic)
        return SQLgetTables(s);
    if (kind == SQLkindManual)
        return SQLgetViews(s);
    return fail(s, SQLerrUnknownChoice);
}

int SQLgetColumns(SQLsession& s, const strxxx& name)
{
    // Closed before the name is checked, so an empty name ends the old statement too;
    // catalogRequest is then told not to close it a second time.
    closeOne(s);
    std::string table = stdText(name, STRtagInternal);
    if (table.empty())
        return fail(s, SQLerrNoTableName);
    SQLthreadStateOf().tableName = name;
    if (int error = catalogRequest(s, true))
        return error;
    return SQLmapStatus(s.connection, sendFor(s, eDAMmsgGetColumns, reinterpret_cast<intptr_t>(table.c_str())));
}

int SQLgetIndexes(SQLsession& s, const strxxx& name)
{
    closeOne(s);
    std::string table = stdText(name, STRtagInternal);
    if (table.empty())
        return fail(s, SQLerrNoIndexTable);
    if (int error = catalogRequest(s, true))
        return error;
    // The choice after the slash is read from an upper-case copy so that the table name keeps its
    // case. "Orders/n" gives option 1 and the table "Orders"; without a slash the option is 0, and
    // a slash with nothing behind it is an error.
    std::string upper = table;
    for (char& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    int32_t option = 0;
    size_t slash = upper.find('/');
    if (slash != std::string::npos) {
        char k = slash + 1 < upper.size() ? upper[slash + 1] : 0;
        if (k == 'U')
            option = 0;
        else if (k == 'N')
            option = 1;
        else if (k == 'A')
            option = 2;
        else
            return fail(s, SQLerrIndexKind);
        table.erase(slash);
    }
    if (size_t blank = table.find(' '); blank != std::string::npos)
        table.erase(blank);
    str255 os(table.c_str(), STRtagInternal);
    os.convertCharset(STRtagOs);
    std::string osName(reinterpret_cast<const char*>(os.chars()), size_t(os.length()));
    // The record points at osName and option, so both must live until the module has answered.
    DAMindexesRecord record{osName.c_str(), &option};
    return SQLmapStatus(s.connection, sendFor(s, eDAMmsgGetIndexes, &record));
}

int SQLgetColumnsOrIndexes(SQLsession& s, const strxxx& name, int kind)
{
    if (kind == SQLkindAutomatic)
        return SQLgetColumns(s, name);
    if (kind == SQLkindManual)
        return SQLgetIndexes(s, name);
    return fail(s, SQLerrUnknownChoice);
}

int SQLsetBatchSize(SQLsession& s, const strxxx& text)
{
    if (!loggedOn(s))
        return notLoggedOn(s);
    std::string t = stdText(text, STRtagInternal);
    size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    t = a == std::string::npos ? "" : t.substr(a, b - a + 1);
    // digits is where the number begins: 1 after a sign, else 0. "+25" passes as 25, "-5" is
    // reported as negative, and "-x" as no number because the digits are checked before the sign.
    size_t digits = t.empty() ? 0 : (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (digits >= t.size() || t.find_first_not_of("0123456789", digits) != std::string::npos)
        return fail(s, SQLerrBatchNotNumber);
    if (t[0] == '-')
        return fail(s, SQLerrBatchNegative);
    // Nine digits at most, so the greatest value is 999999999; it fits into int32_t and std::stol
    // cannot overflow.
    if (t.size() - digits > 9)
        return fail(s, SQLerrBatchNotNumber);
    int32_t rows = int32_t(std::stol(t.substr(digits)));
    if (sendFor(s, eDAMmsgSetBatchSize, &rows) != 0)
        return fail(s, SQLerrBatchRefused);
    return 0;
}

int SQLsendCommand(SQLsession& s, const strxxx& command)
{
    SQLendPseudoResults(s);
    // An open connection is enough here, so a command can be sent while loggedOn is not yet set.
    if (!loggedOn(s) && !(s.connection && s.connection->open))
        return notLoggedOn(s);
    std::string text = stdText(command, STRtagOs);
    auto* record = new (std::nothrow) DAMinfoRowRecord();
    if (!record)
        return fail(s, SQLerrNoMemory);
    int32_t length = int32_t(text.size());
    // length goes in as the size of the command and is read again as the size of the answer, so it
    // must be a variable that outlives the call.
    record->length = &length;
    record->keyword = text.c_str();
    int16_t status = sendFor(s, eDAMmsgCommand, record);
    int error = 0;
    if (status == DAMstatusRefused)
        error = notLoggedOn(s);
    else if (status)
        error = fail(s, SQLerrCommandRefused);
    if (!error) {
        // The answer's length is held to its bounds: 300 becomes 255 and a negative length 0, and
        // strnlen then stops at a zero byte before that.
        int32_t n = length < 0 ? 0 : length > 255 ? 255 : length;
        n = int32_t(strnlen(record->answer, size_t(n)));
        SQLclearStatement(s);
        int e = 0;
        s.appendText(record->answer, n, e, STRtagOs);
    }
    delete record;
    return error;
}

int SQLsetModuleOption(SQLsession& s, const strxxx& name)
{
    str255 command;
    RESloadString(SQLtextOptionCommand, command);
    command.convertCharset(STRtagInternal);
    str255 n(name);
    n.convertCharset(STRtagInternal);
    command.concat(n);
    if (int error = SQLsendCommand(s, command))
        return error;
    // The option is remembered after the module took the command, cut to the 15 characters a str15
    // holds; sessionRow shows it as its fifth value.
    if (s.connection) {
        str15 option;
        option.set(reinterpret_cast<const char*>(n.chars()), n.length() > 15 ? 15 : n.length(), STRtagInternal);
        s.connection->optionName = option;
    }
    return 0;
}

// ---- the output file ----------------------------------------------------------------------------

void SQLsetOutputFileName(SQLsession& s, const strxxx& name)
{
    s.outputFileName = name;
    s.outputFileName.convertCharset(STRtagOs);
}

bool SQLopenOutputFile(SQLsession& s)
{
    SQLcloseOutputFile(s);
    if (!s.outputOption || s.outputFileName.isEmpty())
        return false;
    if (!s.outputFile)
        s.outputFile = std::make_unique<qfile>();
    if (s.outputFile->open(s.outputFileName, false, false) != 0 &&
        s.outputFile->create(s.outputFileName, FILEfolder{}, false) != 0)
        return false;
    // Writing starts at the end, so what an existing file holds is kept and new rows are added
    // behind it.
    int32_t size = s.outputFile->size();
    return size >= 0 && s.outputFile->seek(size) == 0;
}

void SQLcloseOutputFile(SQLsession& s)
{
    if (s.outputFile && s.outputFile->isOpen())
        s.outputFile->close();
}

void SQLdeleteOutputFile(SQLsession& s)
{
    if (!s.outputFile)
        return;
    s.outputFile->close();
    if (!s.outputFileName.isEmpty())
        FILEdelete(s.outputFileName, FILEfolder{});
}

// ---- separators ---------------------------------------------------------------------------------

int SQLsetSeparators(SQLsession& s, const strxxx& text)
{
    std::string t = stdText(text, STRtagInternal);
    size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    t = a == std::string::npos ? "" : t.substr(a, b - a + 1);
    for (char& ch : t)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    // Starts from the session's present pair, so a text that names one separator leaves the other.
    // "," or ",/" sets the decimal character, "/." the thousands character and ",/." both.
    unsigned char decimal = s.decimalChar, thousands = s.thousandsChar;
    auto u = [&](size_t i) { return static_cast<unsigned char>(t[i]); };
    switch (t.size()) {
    case 0: return 0;
    case 1:
        if (u(0) == thousands)
            return fail(s, SQLerrDecimalIsThousands);
        decimal = u(0);
        break;
    case 2:
        if (t[1] == '/') {
            decimal = u(0);
        } else if (t[0] == '/') {
            if (u(1) == decimal)
                return fail(s, SQLerrThousandsIsDecimal);
            thousands = u(1);
        } else {
            return fail(s, SQLerrSeparatorText);
        }
        break;
    case 3:
        if (t[1] == '/') {
            if (u(0) == u(2))
                return fail(s, SQLerrSeparatorsEqual);
            decimal = u(0);
            thousands = u(2);
        } else if (t[0] == '/') {
            return fail(s, SQLerrSeparatorText);
        } else if (t[2] != '/') {
            return fail(s, SQLerrSeparatorText);
        }
        break;  // a slash in the third place changes nothing
    default: return fail(s, SQLerrSeparatorText);
    }
    // The decimal character alone may not take the thousands character's place either.
    if (decimal == thousands)
        return fail(s, SQLerrSeparatorsEqual);
    // Assigned together at the end, so every error above leaves the session's pair unchanged.
    s.decimalChar = decimal;
    s.thousandsChar = thousands;
    return 0;
}

// ---- result buffers -----------------------------------------------------------------------------

void* SQLallocResultBuffer(SQLsession& s, int32_t& size)
{
    int32_t wanted = size;
    // size is 0 on every failure and gets the wanted size only together with a valid pointer.
    size = 0;
    if (wanted < 0)
        return nullptr;
    auto chunk = std::unique_ptr<SQLbufferChunk>(new (std::nothrow) SQLbufferChunk);
    if (!chunk)
        return nullptr;
    if (wanted <= SQLsmallBufferLimit) {
        // A request for 0 bytes gets one byte, so that its pointer is not null and differs from a
        // failure. The trailing () clears the buffer, as setSizeZeroed does for the large kind.
        chunk->small.reset(new (std::nothrow) uint8_t[size_t(wanted > 0 ? wanted : 1)]());
        if (!chunk->small)
            return nullptr;
    } else {
        if (!chunk->large.setSizeZeroed(wanted))
            return nullptr;
        chunk->isLarge = true;
    }
    chunk->size = wanted;
    void* data = chunk->data();
    // The session owns the chunk from here on, and the pointer given out is good until
    // SQLfreeResultBuffers clears the list. Adding further chunks does not move the buffers,
    // because the list holds unique pointers.
    s.resultChunks.push_back(std::move(chunk));
    size = wanted;
    return data;
}

void SQLfreeResultBuffers(SQLsession& s) { s.resultChunks.clear(); }

// ---- session-wide statement operations ----------------------------------------------------------

int SQLcloseStatements(int scope)
{
    SQLsessionGlobals& g = SQLglobals();
    if (scope != SQLkindManual && scope != SQLkindServer)
        return g.SQLactiveSession ? closeOne(*g.SQLactiveSession) : 0;
    SQLsession* remembered = g.SQLcurrentSession;
    SQLconnection* connection = remembered ? remembered->connection : nullptr;
    SQLmakeCurrent(nullptr, false);
    int result = 0;
    for (SQLsession* s = g.SQLsessionList; s; s = s->next) {
        // With SQLkindManual the loop takes the sessions on the remembered connection or on one
        // that equals it; a session without a connection is passed over.
        if (scope == SQLkindManual &&
            !(connection && s->connection && (s->connection == connection || s->connection->equals(*connection))))
            continue;
        g.SQLcurrentSession = s;
        SQLmakeCurrent(s, true);
        // Asked before closing. Sessions that were not logged on do not touch result, which is the
        // outcome of the last logged-on session.
        bool sends = loggedOn(*s);
        int error = closeOne(*s);
        if (sends)
            result = error;
        SQLmakeCurrent(nullptr, false);
    }
    g.SQLcurrentSession = remembered;
    return result;
}

int SQLsetIntoReferences(SQLsession& s, const std::vector<FVALREF>& refs, bool reset)
{
    if (reset)
        SQLresetIntoReferences(s, nullptr);
    // Comes after the reset, so an empty list with reset true still clears the references; 1 tells
    // that none were set.
    if (refs.empty())
        return 1;
    if (!s.intoReferences)
        s.intoReferences = std::make_unique<SQLintoBlock>();
    SQLintoBlock& block = *s.intoReferences;
    for (const FVALREF& ref : refs) {
        if (block.count >= SQLmaxIntoReferences)
            break;
        str255 name;
        DMcreate()->refName(ref, true, false, name);
        bool placeholder = false;
        for (int32_t i = 0; i < name.length(); ++i)
            placeholder = placeholder || name.chars()[i] == '?';
        if (placeholder)
            continue;
        SQLintoEntry& entry = block.entries[block.count++];
        DMtypedesc type;
        DMcreate()->getRefType(ref, type, nullptr, false);
        std::memset(entry.state, 0, sizeof entry.state);
        std::memcpy(entry.state, &type.type, 4);
        std::memcpy(entry.state + 4, &type.subtype, 2);
        entry.ref = ref;
    }
    return 0;
}

int SQLcloseCursorCmd(SQLconnection* c, const strxxx& name)
{
    if (name.length() > 0)
        if (int error = SQLselectSessionCmd(c, SQLkindCursor, name, false))
            return error;
    SQLlogoffByKind(SQLkindAutomatic);
    return 0;
}

int SQLexecuteCursorCmd(SQLconnection* c, const strxxx& name)
{
    if (name.length() > 0)
        if (int error = SQLselectSessionCmd(c, SQLkindCursor, name, true))
            return error;
    SQLsession* s = SQLglobals().SQLcurrentSession;
    if (!s)
        return SQLmapStatus(nullptr, DAMstatusRefused);
    return SQLexecute(*s);
}

// ---- fetch commands, describing, character maps --------------------------------------------------

int SQLfetchCmd(SQLsession& s, int kind, const std::string& name, const FVALREF* listRef, const RECREF& ctx)
{
    SQLfetchRequest request;
    request.kind = kind;
    if (kind == SQLkindIntoFile) {
        if (!s.outputFile || !s.outputFile->isOpen())
            return notLoggedOn(s);
        return SQLfetchRows(s, request, ctx);
    }
    if (kind != SQLkindIntoList)
        return SQLfetchRows(s, request, ctx);
    // The rows go into the list, which is read as a value, filled and put back, so that its
    // variable sees them.
    dmtrans* t = DMcurrentTrans();
    FVALREF ref;
    if (listRef) {
        ref = *listRef;
    } else if (!name.empty()) {
        str255 text(int(name.size() > 255 ? 255 : name.size()), name.data(), STRtagInternal);
        if (!DMcreate()->resolveName(ctx, text, ref, true, false))
            return fail(s, SQLerrNotAList);
    } else if (!CALCcurrentList(t, ref)) {
        return fail(s, SQLerrNotAList);
    }
    fldval holder;
    qlist* list = CALCreadList(t, ref, holder);
    if (!list)
        return fail(s, SQLerrNotAList);
    request.list = list;
    int error = SQLfetchRows(s, request, ctx);
    // Put back even after a failed fetch, so the rows that did arrive are seen; the fetch's own
    // error is returned in preference to one from here.
    if (int e = DMassignFieldRef(t, ref, holder, 0); e && !error)
        error = e;
    return error;
}

int SQLfetchIntoClass(SQLsession& s, const std::string& className, bool large, const RECREF& ctx)
{
    str255 name(int(className.size() > 255 ? 255 : className.size()), className.data(), STRtagInternal);
    name.trim(true, true);
    auto* home = static_cast<tqappfile*>(ctx.owner);
    CLASSREF schema;
    int kind = 0;
    // An owner that is not a registered library is replaced by null for the search. A class that
    // is found but is no schema counts as not found.
    if (name.isEmpty() ||
        !CLASSREF::findByName(schema, name, libfile::isRegistered(home) ? home : nullptr, false, &kind) ||
        kind != SQLkindSchema)
        return fail(s, SQLerrNoSuchClass);
    // The class is the target for this fetch only.
    SQLthreadState& t = SQLthreadStateOf();
    struct target {
        SQLthreadState& t;
        // Runs on every way out, so that a later definition does not reach this class by accident.
        ~target()
        {
            t.schemaLibrary = nullptr;
            t.schemaClass = 0;
        }
    } scope{t};
    t.schemaLibrary = schema.library;
    t.schemaClass = schema.number;
    SQLfetchRequest request;
    request.kind = SQLkindIntoText;
    request.rowLimit = large ? SQLclassFetchRowsLarge : SQLclassFetchRows;
    if (int error = SQLfetchRows(s, request, ctx))
        return error;
    // The schema describes the table as it is now: columns the rows did not reach go.
    const int32_t defined = s.rowCount;
    {
        int error = 0;
        sctabfmt f(schema.library, schema.number, error);
        if (error)
            return fail(s, error);
        if (f.SCTABlineCount() > defined) {
            for (int32_t n = f.SCTABlineCount(); n > defined; --n) {
                f.SCTABselectLine(n);
                f.SCTABdeleteLine();
            }
            if (int e = f.saveClass(true))
                return fail(s, e);
        }
    }
    if (int e = SQLfinishDefinition(schema))
        return fail(s, e);
    return 0;
}

namespace {

// The list message 19 describes into, for the length of that message.
struct describeTarget {
    qlist* list = nullptr;
};
// The row procedure gets no session or list from the module, so it finds the target here. One
// pointer per thread keeps descriptions on different threads apart.
thread_local describeTarget* describing = nullptr;

void putText(qlist& list, int32_t row, int column, const std::string& text)
{
    if (column > list.colCnt())
        return;
    fldval v;
    v.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
    list.putColVal(row, column, v);
}

std::string describedName(const char* text, size_t length)
{
    str255 t(int(length > 255 ? 255 : length), text, STRtagOs);
    return stdText(t, STRtagInternal);
}

}  // namespace

int16_t DAMhostDescribeRowProc(int32_t column, const DAMdescribeRecord* record) noexcept
{
    // Answers 0 when the row is filled, -1 without a target list, -2 beyond the list's maximum and
    // -3 for a bad argument or another failure; an exception must not reach the module.
    try {
        qlist* list = describing ? describing->list : nullptr;
        if (!list)
            return -1;
        // Column n is described in row n: column 3 reported first to an empty list makes rows 1 to
        // 3, and the first two are filled when their columns are reported.
        int32_t row = column;
        if (row < 1 || !record)
            return -3;
        if (list->maxRows() > 0 && row > list->maxRows())
            return -2;
        while (list->rowCount() < row) {
            int32_t made = 0;
            if (list->insertRow(list->rowCount() + 1, nullptr, 0, &made))
                return -3;
        }
        putText(*list, row, 1, record->name ? describedName(record->name, strnlen(record->name, 255)) : "");
        str255 type;
        if (record->typeText > 0)
            RESloadString(record->typeText, type);
        putText(*list, row, 2, stdText(type, STRtagInternal));
        putText(*list, row, 3, std::to_string(record->length));
        putText(*list, row, 4, std::to_string(record->scale));
        str80 nullText;
        // A negative nullable leaves the text empty; 1 gives the nullable text, and 0 or more than
        // 1 the other.
        if (record->nullable >= 0)
            RESloadString(record->nullable == 1 ? SQLtextNullable : SQLtextNotNullable, nullText);
        putText(*list, row, 5, stdText(nullText, STRtagInternal));
        return 0;
    } catch (...) {
        return -3;
    }
}

int SQLdescribeTypes(SQLsession& s, const RECREF& ctx)
{
    (void)ctx;
    SQLendPseudoResults(s);
    if (!loggedOn(s))
        return notLoggedOn(s);
    dmtrans* t = DMcurrentTrans();
    FVALREF ref;
    fldval holder;
    qlist* list = CALCcurrentList(t, ref) ? CALCreadList(t, ref, holder) : nullptr;
    // With no current list the message is still sent, and the row procedure then answers -1 to
    // each call.
    describeTarget target{list};
    describeTarget* previous = describing;
    describing = &target;
    int16_t status = sendFor(s, eDAMmsgDescribe, reinterpret_cast<intptr_t>(&DAMhostDescribeRowProc));
    describing = previous;
    int error = SQLmapStatus(s.connection, status);
    if (list)
        if (int e = DMassignFieldRef(t, ref, holder, 0); e && !error)
            error = e;
    return error;
}

int SQLsetCharMaps(SQLsession& s, const strxxx& name)
{
    if (name.isEmpty()) {
        SQLfreeCharMaps(s);
        return 0;
    }
    return SQLloadCharMaps(s, name) ? SQLmapStatus(s.connection, DAMstatusRefused) : 0;
}

int SQLcloseStatementsByText(const strxxx& text)
{
    std::string t = stdText(text, STRtagInternal);
    size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    t = a == std::string::npos ? "" : t.substr(a, b - a + 1);
    for (char& c : t)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (t.empty())
        return SQLcloseStatements(0);
    str80 all, connection;
    RESloadString(SQLtextAllSessions, all);
    RESloadString(SQLtextConnection, connection);
    // t is in upper case while the loaded texts are compared as they stand, so those texts have to
    // be in upper case to match.
    if (t == stdText(all, STRtagInternal))
        return SQLcloseStatements(SQLkindServer);
    if (t == stdText(connection, STRtagInternal))
        return SQLcloseStatements(SQLkindManual);
    return SQLmapStatus(SQLglobals().SQLactiveConnection, -SQLerrCloseText);
}

void SQLcleanStatementText(const SQLsession& s, std::string& text)
{
    bool keepLines = s.option1 || s.option2;
    // A character inside quotes belongs to a value (a TAB in a text, a line break in a name) and
    // stays as it is; a doubled quote closes and opens again at once.
    char quote = 0;
    // Control characters outside quotes become blanks, one for one, so the length stays the same:
    // a tab between two words turns into a space. Line breaks stay if option1 or option2 is set.
    // After a quote that is never closed the rest is left as it is. The cast to unsigned keeps
    // bytes from 128 up from counting as control characters.
    for (char& c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (static_cast<unsigned char>(c) < ' ' && !(keepLines && (c == 13 || c == 10)))
            c = ' ';
    }
}
