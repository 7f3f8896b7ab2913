// The SQL statements of table instances: the texts built from the bound list's columns and the
// schema list, and the methods that run them on the current (or the named) session and bring
// the rows back. See tableinstance.h.
//
// A statement text holds its values as bind variables "@[prefix.column]". When it runs, each is
// replaced by a bind reference of the session holding the value it names at that moment (the
// instance's current row, or the work rows of the smart-list methods), so that no value is ever
// part of the SQL text the server reads.
#include <algorithm>
#include <memory>

#include "calc/calcbuf.h"
#include "core/locale.h"
#include "core/texts.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "library/objects.h"
#include <cstring>
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "rows/smartlist.h"
#include "sql/gate.h"
#include "sql/requests.h"
#include "sql/schemalist.h"
#include "sql/sqlclasses.h"
#include "sql/sqlobjects.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/statement.h"
#include "sql/tableinstance.h"
#include "sql/requesttext.h"
#include "sql/errnums.h"

namespace {

// Text id whose part before the colon becomes the prefix of the instance's own row, see
// defaultPrefix.
constexpr int cinstName = 26077;
// Method names sit at 26000 plus the notation id, so the error method, id 386, is text 26386.
constexpr int sqlErrorMethodName = 26000 + TABmethSqlError;
// createNames compares a column's flags with this whole value, not bit by bit: equality picks the
// module's nullable text, anything else the not nullable one.
constexpr int nullAllowed = 3;
// The session object's method that writes the column definitions of a list.
constexpr const char* createNamesMethod = "$createnames";

std::string loadText(int id)
{
    str255 t;
    RESloadStringConv(id, t, STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string strText(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}


std::string bindVariable(const std::string& prefix, const std::string& column) { return "@[" + prefix + "." + column + "]"; }

// Replaces each occurrence from left to right and goes on behind the inserted text, so a
// replacement that contains the searched text is not replaced again. With "a." to "xa.", the text
// "a.b" becomes "xa.b" and the search resumes at position 3.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text is found at every position, so the loop below would not end.
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// ---- choosing the session ---------------------------------------------------------------------

namespace {

// Returns the first session in list order whose name matches without regard to case. When two
// names differ only in case, the earlier one in the list wins, so useSession tries the exact name
// first.
const SQLsession* sessionNamedInAnyCase(const strxxx& name)
{
    for (const SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next)
        if (s->name.length() == name.length() && s->name.compare(name, true) == 0)
            return s;
    return nullptr;
}

}  // namespace

// Picks the session in a fixed order: session object, named session, current session. A failed
// call has already reported its error and leaves the current session as it found it.
bool tabinst::useSession(tabsessionsaved& saved)
{
    // The characters are remembered before the first return, because restoreSession writes them
    // back unconditionally, even after a call that failed. A return placed above these lines would
    // make it write zeros.
    saved.decimal = LOCchars.decimal;
    saved.thousands = LOCchars.thousands;
    saved.name.set("", STRtagOs);
    // In this mode the current session and the program's characters stay untouched, and there may
    // be no current session at all. Callers therefore test sessionObject() before they use
    // tabsession::session().
    if (sessionObject())
        return true;  // the session object is the session
    if (!sessionName.isEmpty()) {
        str255 name;
        name.set(sessionName.chars(), sessionName.length(), STRtagInternal);
        name.convertCharset(STRtagOs);
        // A result other than 0 means the session was not found. On success the named session is
        // current, and saved holds what restoreSession needs to select the former one again.
        if (SQLfindSession(name, saved.name, saved.connection) != 0) {
            // The instance keeps its session name in upper case, while sessions keep the case
            // they were named with: a session of the name in another case is the one.
            const SQLsession* other = sessionNamedInAnyCase(name);
            str255 otherName;
            if (other)
                otherName = other->name;
            if (!other || SQLfindSession(otherName, saved.name, saved.connection) != 0) {
                reportSessionError(TABtextNoSuchSession);
                return false;
            }
        }
        // Set only once the switch has succeeded, so that a failed search makes restoreSession
        // reselect nothing.
        saved.switched = true;
    } else if (!SQLglobals().SQLcurrentSession) {
        reportSessionError(TABtextNoSession);
        return false;
    }
    // Read after the switch above, so this is the named session when there is one.
    SQLsession* s = SQLglobals().SQLcurrentSession;
    if (s) {
        // The characters change before the logon test below, which is why its failure path has to
        // go through restoreSession.
        LOCchars.decimal = s->decimalChar;
        LOCchars.thousands = s->thousandsChar;
    }
    if (!s || !s->connection || !s->connection->loggedOn) {
        // A session with a connection that is not logged on gets its own message; a missing
        // session or connection counts as no session.
        reportSessionError(s && s->connection ? TABtextNotLoggedOn : TABtextNoSession);
        // The destructor of tabsession calls this a second time. That does no harm, since switched
        // is false by then and the same characters are written again.
        restoreSession(saved);
        return false;
    }
    return true;
}

// Works from saved alone, so it suits every outcome of useSession: without a switch it just
// rewrites the characters that were there before.
void tabinst::restoreSession(tabsessionsaved& saved)
{
    if (saved.switched)
        SQLreselectSession(saved.name, saved.connection);
    // Cleared so that a second call does not select the former session again, which could undo a
    // change made in between.
    saved.switched = false;
    LOCchars.decimal = saved.decimal;
    LOCchars.thousands = saved.thousands;
}

namespace {

// The session a method works on, for the length of the method, on every path out of it.
struct tabsession {
    tabinst& t;
    // Must stay declared before ok. Members are initialized in the order of their declaration, and
    // the initializer of ok has useSession fill saved; with the order reversed, the defaults of
    // saved would wipe out what was remembered.
    tabsessionsaved saved;
    // False means the error has been reported already; the method should just return its failure
    // value.
    bool ok;

    explicit tabsession(tabinst& instance) : t(instance), ok(instance.useSession(saved)) {}
    ~tabsession() { t.restoreSession(saved); }
    // A copy would restore the session a second time from its own destructor, possibly while the
    // method is still working on it.
    tabsession(const tabsession&) = delete;
    tabsession& operator=(const tabsession&) = delete;
    // Dereferences the current session without a test, so it may be called only when ok is true
    // and the instance has no session object.
    SQLsession& session() { return *SQLglobals().SQLcurrentSession; }
};

}  // namespace

// The caller's context for the length of a method.
struct tabcaller {
    tabinst& t;
    const RECREF* saved;
    // Keeps the context that was set before, so that a statement method called from within
    // another, for example by a class's error method, gives the outer one its own context back
    // when it ends.
    tabcaller(tabinst& instance, const notationparams& params) : t(instance), saved(instance.callerContext_)
    {
        t.callerContext_ = params.context;
    }
    ~tabcaller() { t.callerContext_ = saved; }
};

// ---- names and texts --------------------------------------------------------------------------

std::string tabinst::defaultPrefix()
{
    // Keeps what stands before the first colon: "name:rest" gives "name", and a text without a
    // colon is taken whole.
    std::string name = loadText(cinstName);
    return name.substr(0, name.find(':'));
}

std::string tabinst::oldRowPrefix() { return loadText(TABtextOldRow); }
std::string tabinst::currentRowPrefix() { return loadText(TABtextCurrentRow); }

// A column outside the definition, or a list that is gone, has flag word 0: no exclusions, and the
// first table of the schema list.
int32_t tabinst::flagsOf(int column)
{
    recdef* def = list_ ? list_->definition() : nullptr;
    return def && column >= 1 && column <= RECDEFcolumnCount(def) ? RECDEFgetSqlFlags(*def, column) : 0;
}

// The name the list itself uses. Bind variables are written with it because valueOf finds the
// column by this name; the server's name for the column may be a different one.
std::string tabinst::listColumnName(int column)
{
    str255 name;
    if (list_)
        list_->getColumnName(column, 0, name);
    name.convertCharset(STRtagInternal);
    return strText(name);
}

// The name for SQL text: the server name when one is set, otherwise the list's own column name.
// For a calculated column this is its expression.
std::string tabinst::sqlColumnName(int column)
{
    recdef* def = list_ ? list_->definition() : nullptr;
    str255 server;
    server.set("", STRtagInternal);
    if (def && column >= 1 && column <= RECDEFcolumnCount(def))
        RECDEFgetSqlName(*def, column, server);
    return server.isEmpty() ? listColumnName(column) : strText(server);
}

// The low 16 bits of the flag word choose the row of the schema list. A word of 0x10002, for
// instance, is a primary key column of the table in row 2.
std::string tabinst::tableNameOf(int column)
{
    str255 server;
    tables_->serverName(flagsOf(column) & TABcolTableMask, server);
    return strText(server);
}

// INSERT, UPDATE and DELETE name just the table in row 1, so the methods that change rows refuse a
// list bound to several tables. An empty schema list passes this test too.
bool tabinst::singleTable() { return tables_->count() <= 1; }

// Turns class names in free text into server table names. The separator is part of the search, so
// a class name standing alone is left as it is: with "." as separator, class T_A and table TAB,
// "T_A.ID" becomes "TAB.ID" while "T_A" stays.
std::string tabinst::replaceClassNames(const std::string& text)
{
    std::string out = text;
    const std::string separator(1, char(LOCchars.nameSeparator));
    for (int32_t row = 1; row <= tables_->count(); ++row) {
        str255 cls, server;
        tables_->className(row, cls);
        tables_->serverName(row, server);
        replaceAll(out, strText(cls) + separator, strText(server) + separator);
    }
    return out;
}

// The blanks on both sides keep the text apart from the words around it. Without extra text the
// result is two blanks, not an empty string.
std::string tabinst::appendExtraText() { return " " + replaceClassNames(SQLvalueText(extraText_)) + " "; }

// The columns appear in list order. Both ways of fetching depend on this, and
// fetchThroughStatement copies its result purely by position, so no column may be skipped or moved
// here.
std::string tabinst::selectNames()
{
    std::string out;
    for (int c = 1; c <= columnCount && list_; ++c) {
        if (c > 1)
            out += ',';
        // An expression takes no table name in front; it may hold class names itself, which are
        // translated instead.
        if (flagsOf(c) & TABcolCalculated)
            out += replaceClassNames(sqlColumnName(c));
        else
            out += tableNameOf(c) + "." + sqlColumnName(c);
    }
    return out;
}

// Builds the names and the bind variables side by side, so that the nth name belongs to the nth
// value. Columns ID and NAME with prefix $cinst give "(ID,NAME) VALUES
// (@[$cinst.ID],@[$cinst.NAME])".
std::string tabinst::insertNames(const std::string& prefix)
{
    std::string names, binds;
    for (int c = 1; c <= columnCount && list_; ++c) {
        if (flagsOf(c) & TABcolNoInsert)
            continue;
        // The comma depends on what has been written and not on the column number, since the first
        // columns may have been skipped.
        if (!names.empty()) {
            names += ',';
            binds += ',';
        }
        names += sqlColumnName(c);
        binds += bindVariable(prefix, listColumnName(c));
    }
    return "(" + names + ")" + " VALUES (" + binds + ")";
}

// Joins one comparison per usable column with AND, for instance " WHERE T.ID=@[$cinst.ID] AND
// T.NAME=@[$cinst.NAME]". Callers that change rows must look at qualified before they run the
// text.
std::string tabinst::appendWhere(const std::string& comparison, const std::string& prefix, bool& qualified)
{
    std::string out;
    qualified = false;
    recdef* def = list_ ? list_->definition() : nullptr;
    for (int c = 1; def && c <= columnCount; ++c) {
        fftdesc type;
        RECDEFgetColumnType(def, c, type);
        const int32_t f = flagsOf(c);
        // Lists, objects and other values that are not scalar, and binary ones, take no part in
        // the comparison.
        if (!DMisScalarType(type) || type.type == fftBinary)
            continue;
        // With primaryKeysOnly set, just the key columns identify the row; otherwise all
        // comparable columns do.
        if (primaryKeysOnly && !(f & TABcolPrimaryKey))
            continue;
        if (f & (TABcolNoWhere | TABcolCalculated))
            continue;
        // qualified doubles as the mark that WHERE has been written, so the first column that
        // passes the tests opens the clause, whatever its number.
        out += qualified ? " AND " : " WHERE ";
        out += tableNameOf(c) + "." + sqlColumnName(c) + comparison + bindVariable(prefix, listColumnName(c));
        qualified = true;
    }
    // With primaryKeysOnly and no usable key column, a bare WHERE is returned while qualified
    // stays false. The text then shows an incomplete clause and does not read like a statement
    // meant for every row.
    if (!qualified && primaryKeysOnly)
        out = " WHERE ";
    return out;
}

// SET takes its values through one prefix and WHERE through another, so a row can be found by its
// old values and given new ones. Column names in the SET list carry no table name, those in the
// WHERE clause do.
std::string tabinst::updateNames(const std::string& wherePrefix, const std::string& setPrefix, bool withWhere)
{
    std::string out;
    bool first = true;
    for (int c = 1; c <= columnCount && list_; ++c) {
        if (flagsOf(c) & TABcolNoUpdate)
            continue;
        // A flag decides between SET and the comma because the first columns may be left out of
        // the update.
        out += first ? " SET " : ",";
        first = false;
        out += sqlColumnName(c) + "=" + bindVariable(setPrefix, listColumnName(c));
    }
    if (withWhere) {
        bool qualified = false;
        out += appendWhere("=", wherePrefix, qualified);
    }
    return out;
}

// An assigned table name text takes the place of the server names joined from the schema list. The
// extra text comes before the caller's parameters, so the parameters can continue a WHERE clause
// it begins.
std::string tabinst::buildSelect(bool distinct, const std::string& parameters)
{
    std::string from = SQLvalueText(tableNames_);
    if (from.empty()) {
        fldvalbuf joined;
        tables_->joinServerNames(joined);
        from = SQLvalueText(joined);
    }
    std::string text = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + selectNames() + " FROM " + from +
                       appendExtraText();
    if (!parameters.empty())
        text += " " + parameters;
    return text;
}

std::string tabinst::buildInsert(const std::string& prefix)
{
    str255 table;
    tables_->serverName(1, table);
    return "INSERT INTO " + strText(table) + " " + insertNames(prefix);
}

// The row is identified by the values behind the given prefix. The extra text goes last, so the
// recorded position of the WHERE clause stays right.
std::string tabinst::buildDelete(const std::string& prefix, bool noWhere, bool& qualified)
{
    str255 table;
    tables_->serverName(1, table);
    std::string text = "DELETE FROM " + strText(table);
    // Asking for no WHERE clause counts as qualified, which lets executeChange run the statement.
    // Otherwise appendWhere sets the answer.
    qualified = noWhere;
    // Emptied first, so that execute does not look for the clause of an earlier statement in this
    // one.
    changeWhere_.clear();
    if (!noWhere) {
        // The length before the clause is added is the clause's position: 13 after "DELETE FROM
        // T". execute uses it to tell comparisons from other text.
        changeWhereAt_ = text.size();
        changeWhere_ = appendWhere("=", prefix, qualified);
        text += changeWhere_;
    }
    return text + appendExtraText();
}

std::string tabinst::buildUpdate(const std::string& prefix, bool noWhere, bool& qualified)
{
    str255 table;
    tables_->serverName(1, table);
    // The SET list is built without its WHERE clause; the clause is added separately below so that
    // its position can be recorded.
    std::string text = "UPDATE " + strText(table) + " " + updateNames(oldRowPrefix(), prefix, false);
    qualified = noWhere;
    changeWhere_.clear();
    if (!noWhere) {
        changeWhereAt_ = text.size();
        // The row is looked up by its old values, since the new ones in the SET list need not be
        // on the server yet.
        changeWhere_ = appendWhere("=", oldRowPrefix(), qualified);
        text += changeWhere_;
    }
    return text + appendExtraText();
}

// Lists each column with its type for creating the table. A session object writes the whole list
// itself; otherwise the database module is asked for one type name at a time. Several tables, no
// list or no usable session give an empty text.
std::string tabinst::createNames()
{
    if (!singleTable() || !list_)
        return std::string();
    tabsession use(*this);
    if (!use.ok)
        return std::string();
    // A session object's server names the types: its own column definitions of the list, with
    // the null clauses.
    if (objinst* session = sessionObject()) {
        str255 name(createNamesMethod, STRtagInternal);
        fldval values[2];
        values[0].setList(list_, false, false);
        values[1].setBool(1, 255);
        fldvalbuf result;
        // Anything but a character value counts as no answer.
        if (!session->callMethod(nullptr, 0, &name, 0, nullptr, values, 2, &result) || result.type() != fftChar)
            return std::string();
        // Statement texts are kept in internal characters, so an answer in another encoding is
        // converted before its bytes are copied.
        if (result.getEncoding() != STRtagInternal)
            result.convCharset(STRtagInternal);
        const unsigned char* d = nullptr;
        int32_t n = 0;
        int encoding = 0;
        result.getCharPtr(d, n, encoding);
        return std::string(reinterpret_cast<const char*>(d), size_t(n > 0 ? n : 0));
    }
    if (!SQLglobals().SQLcurrentSession)
        return std::string();
    SQLsession& s = use.session();
    recdef* def = list_->definition();
    std::string out;
    for (int c = 1; def && c <= columnCount; ++c) {
        if (c > 1)
            out += ',';
        out += sqlColumnName(c);
        fftdesc type;
        RECDEFgetColumnType(def, c, type);
        DAMtypeRecord record{int16_t(type.type), type.subtype, type.length};
        // A sequence column is declared with the sequence type instead of the type its list column
        // has.
        if (flagsOf(c) & TABcolSequence)
            record = DAMtypeRecord{int16_t(fftSequence), 255, 0};
        char buffer[256] = {};
        DAMtypeNameRecord ask{&record, buffer};
        std::string typeName;
        if (SQLsendDamMessage(s.connection, eDAMmsgGetTypeName, &ask) == 0) {
            str255 t;
            t.set(buffer, int(strnlen(buffer, 255)), STRtagOs);
            t.convertCharset(STRtagInternal);
            typeName = strText(t);
        }
        // When the module gives no type name, the column keeps its bare name and gets no null
        // clause either.
        if (typeName.empty())
            continue;
        out += " " + typeName;
        // The module's first text declares a column nullable, its second not nullable.
        str15 nullText;
        if (RECDEFgetColumnFlags(def, c) == nullAllowed)
            SQLgetText1(s, nullText);
        else
            SQLgetText2(s, nullText);
        nullText.convertCharset(STRtagInternal);
        if (!nullText.isEmpty())
            out += " " + strText(nullText);
    }
    return out;
}

// ---- running statements -----------------------------------------------------------------------

bool tabinst::valueOf(const std::string& prefix, const std::string& column, const TABrow* current,
                      const TABrow* old, fldval& out)
{
    if (!list_)
        return false;
    str255 name;
    // Cut to the 255 characters the name can hold. callerValue refuses a longer name instead.
    name.set(column.data(), int(std::min<size_t>(column.size(), 255)), STRtagInternal);
    const int c = list_->findColumnByName(name);
    if (c < 1)
        return false;
    // A row prefix for which no row was given leaves this null. The test against the instance's
    // own prefix then fails as well, so the variable names nothing here and the current row is not
    // used by mistake.
    const TABrow* row = prefix == currentRowPrefix() ? current : prefix == oldRowPrefix() ? old : nullptr;
    if (row) {
        // Entry 0 is unused, so a row of 3 columns has size 4 and column 3 is its last. An empty
        // TABrow answers false for each column.
        if (size_t(c) >= row->values.size())
            return false;
        out.assign(row->values[size_t(c)]);
        out.makeOwnCopy();
        return true;
    }
    if (prefix != defaultPrefix())
        return false;
    const int32_t line = list_->isRow() ? 1 : list_->curRow();
    if (line < 1)
        return false;
    list_->getColVal(line, c, 127, 0, out);
    out.makeOwnCopy();
    return true;
}

// A bind variable of the calling method: a variable, column or hash variable that its context
// resolves, read now.
bool tabinst::callerValue(const std::string& name, fldval& out)
{
    // Outside a method that set the caller's context there is nothing to resolve names against.
    if (!callerContext_ || name.empty() || name.size() > 255)
        return false;
    str255 text;
    text.set(name.data(), int(name.size()), STRtagInternal);
    FVALREF ref;
    if (!DMresolveName(*callerContext_, text, ref, false) || ref.isNull())
        return false;
    DMreadFieldRef(DMcurrentTrans(), ref, out);
    out.makeOwnCopy();
    return true;
}

// Session-object mode: the statement object prepares the text (its bind variables are the
// component's to read through the SQL services) and executes it.
bool tabinst::bindValue(const std::string& name, fldval& out)
{
    // Split at the first dot: "$cinst.NAME" gives the prefix "$cinst" and the column "NAME". The
    // row prefixes find values only while executeThroughStatement has its rows named.
    const size_t dot = name.find('.');
    return dot != std::string::npos && valueOf(name.substr(0, dot), name.substr(dot + 1), bindCurrent_, bindOld_, out);
}

// The counterpart of execute for a session object. The text is passed on with its bind variables
// still in it, and the component asks for the values through bindValue.
bool tabinst::executeThroughStatement(const std::string& text, int kind, const TABrow* current, const TABrow* old)
{
    objinst* statement = statementObject(true);
    if (!statement || text.empty())
        return false;
    // The rows stay named while the component may read the bind variables.
    struct rows {
        tabinst& t;
        const TABrow *current, *old;
        // Remembers the rows named before and returns them in the destructor, so a statement run
        // while another is executing does not take away the outer one's rows, whichever way it
        // ends.
        rows(tabinst& t, const TABrow* c, const TABrow* o) : t(t), current(t.bindCurrent_), old(t.bindOld_)
        {
            t.bindCurrent_ = c;
            t.bindOld_ = o;
        }
        ~rows()
        {
            t.bindCurrent_ = current;
            t.bindOld_ = old;
        }
    } named(*this, current, old);
    fldvalbuf value;
    value.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
    // Called in the instance's own context, so that the component reads "@[$cinst.NAME]" from
    // the instance's row through the SQL services.
    if (SQLcallObjectMethodLong(*statement, &levelContext, SQLOBJopPrepare, &value) != 1 ||
        SQLcallObjectMethodLong(*statement, &levelContext, SQLOBJopExecute) != 1) {
        // Reached when either step fails; execution is not tried after a failed prepare.
        reportStatementError(kind);
        return false;
    }
    // Added and not assigned: the calling method sets the count to 0, and the rows work then sums
    // over its rows, so three rows of one each give 3.
    if (kind == TABopInsert || kind == TABopUpdate || kind == TABopDelete)
        rowsProcessed += SQLcallObjectMethodLong(*statement, nullptr, SQLOBJopRowsProcessed);
    return true;
}

void tabinst::reportStatementError(int kind)
{
    // Does not make a statement object just to ask it for an error; without one the code is 0 and
    // the texts are empty.
    objinst* statement = statementObject(false);
    std::string text, nativeText;
    int32_t code = 0;
    // Set to 0 first so that the native code of an earlier failure does not stay when there is no
    // statement to ask.
    lastNativeCode = 0;
    if (statement) {
        auto textOf = [&](int operation) {
            fldvalbuf v;
            SQLcallObjectMethod(*statement, nullptr, operation, nullptr, nullptr, nullptr, nullptr, v);
            str255 t;
            v.getChar(t);
            t.convertCharset(STRtagInternal);
            return strText(t);
        };
        code = SQLcallObjectMethodLong(*statement, nullptr, SQLOBJopErrorCode);
        text = textOf(SQLOBJopErrorText);
        lastNativeCode = SQLcallObjectMethodLong(*statement, nullptr, SQLOBJopNativeErrorCode);
        nativeText = textOf(SQLOBJopNativeErrorText);
    }
    // Both native values must be in place before reportSqlError, because that calls the class's
    // error method, which may read them.
    lastNativeText = nativeText;
    reportSqlError(kind, code, text);
}

// Copies the text into the session's statement piece by piece and puts a placeholder where each
// bind variable stood, with its value registered at the session. Several exits follow the setting
// of inUse, and each must clear it.
bool tabinst::execute(const std::string& text, int kind, const TABrow* current, const TABrow* old)
{
    if (sessionObject())
        return executeThroughStatement(text, kind, current, old);
    SQLsession* s = SQLglobals().SQLcurrentSession;
    if (!s || text.empty())
        return false;
    SQLconnection* c = s->connection;
    // Cleared because it is read after the execution as a second source of errors; a value left
    // from before would fail this statement.
    if (c)
        c->lastError = 0;
    s->inUse = 1;
    SQLclearStatement(*s);
    int error = 0;
    std::string pending;
    size_t at = 0;
    // The span of the text that holds the WHERE clause built for this change, if it does.
    size_t whereFrom = std::string::npos, whereTo = 0;
    // The clause counts only if it stands in this text at the recorded position. Otherwise
    // whereFrom keeps the largest value, which no position in the text reaches, and NULL values
    // are bound as usual.
    if ((kind == TABopUpdate || kind == TABopDelete) && !changeWhere_.empty() &&
        text.compare(changeWhereAt_, changeWhere_.size(), changeWhere_) == 0) {
        whereFrom = changeWhereAt_;
        whereTo = changeWhereAt_ + changeWhere_.size();
    }
    // Text is held in pending before it goes to the session, so that an "=" just written can still
    // be changed when the value after it turns out to be NULL.
    auto flush = [&] {
        if (!pending.empty() && !error)
            s->appendText(pending.data(), int32_t(pending.size()), error, STRtagInternal);
        pending.clear();
    };
    while (at < text.size() && !error) {
        const size_t open = text.find("@[", at);
        const size_t close = open == std::string::npos ? open : text.find(']', open + 2);
        // No further variable, or an opening "@[" without its bracket: the rest is plain text.
        if (close == std::string::npos) {
            pending += text.substr(at);
            break;
        }
        pending += text.substr(at, open - at);
        const std::string name = text.substr(open + 2, close - open - 2);
        if (!SQLisBindName(name)) {
            // A calculation is no bind variable (and is never evaluated as one).
            s->inUse = 0;
            reportSqlError(kind, SQLerrBadCalculation, loadText(SQLerrBadCalculation));
            return false;
        }
        const size_t dot = name.find('.');
        fldvalbuf value;
        // The instance's rows come first, then the caller's variables. A name without a dot cannot
        // be a column of a row and goes straight to the caller.
        if ((dot == std::string::npos || !valueOf(name.substr(0, dot), name.substr(dot + 1), current, old, value)) &&
            !callerValue(name, value)) {
            // A bind variable that names nothing binds a NULL, never text.
            value.setNull(fftChar, 0);
        }
        // Inside the WHERE clause "T.ID=" followed by a NULL becomes "T.ID IS NULL", and nothing
        // is bound. In a SET list the same "=" is an assignment, so the position test keeps it and
        // a NULL is bound there.
        if (value.isNull() && open >= whereFrom && close < whereTo && !pending.empty() && pending.back() == '=') {
            pending.back() = ' ';
            pending += "IS NULL";
            at = close + 1;
            continue;
        }
        // The text before the variable must reach the session ahead of the placeholder, or the
        // value would land in the wrong place.
        flush();
        char placeholder[SQLencodedPlaceholderSize];
        SQLencodePlaceholder(SQLaddValueReference(*s, value), placeholder);
        if (!error)
            s->appendText(placeholder, SQLencodedPlaceholderSize, error, STRtagInternal);
        at = close + 1;
    }
    flush();
    if (!error)
        error = SQLexecute(*s);
    // An execution that returns 0 may still have left an error at the connection.
    if (!error && c)
        error = c->lastError;
    s->inUse = 0;
    if (error) {
        DAMstatusRecord record{};
        // A connection that is not open is not asked; the record stays zeroed and the error is
        // reported with an empty text.
        if (c && c->open)
            SQLsendDamMessage(c, eDAMmsgGetError, &record);
        str255 t;
        t.set(record.errorText, int(strnlen(record.errorText, sizeof record.errorText)), STRtagOs);
        t.convertCharset(STRtagInternal);
        reportSqlError(kind, error, strText(t));
        return false;
    }
    if (kind == TABopInsert || kind == TABopUpdate || kind == TABopDelete) {
        DAMstatusRecord record{};
        // The module's status record also carries the number of rows changed, which is added to
        // the count of the running method.
        if (c && c->open && SQLsendDamMessage(c, eDAMmsgGetError, &record) == 0)
            rowsProcessed += record.rows;
    }
    return true;
}

// An UPDATE or DELETE of the instance's row runs only when a column ties it to the row (or no
// WHERE clause was asked for).
bool tabinst::executeChange(const std::string& text, bool qualified, int kind, const TABrow* old)
{
    // Tested before anything is sent. runRowsWork also calls this with false, purely to have the
    // refusal reported.
    if (!qualified) {
        reportSqlError(kind, TABtextEveryRow, loadText(TABtextEveryRow));
        return false;
    }
    // No current row is given: the new values of a single-row change come from the instance's own
    // row, through the default prefix.
    return execute(text, kind, nullptr, old);
}

void tabinst::reportSessionError(int textNumber) { reportSqlError(TABopSession, textNumber, loadText(textNumber)); }

// The error goes to the table class's own error method when it has one (the instance's does
// nothing); the code and text stay with the instance for $sqlerror's readers.
void tabinst::reportSqlError(int kind, int code, const std::string& text)
{
    // Stored before the class's method is called, so that the method, and whoever asks later,
    // finds this error.
    lastErrorCode = code;
    lastErrorText = text;
    // An instance without a class has no method to call; the stored code and text are all that is
    // left of the error.
    if (!hasClass())
        return;
    std::string method = loadText(sqlErrorMethodName);
    method = method.substr(0, method.find(':'));
    str255 name;
    name.set(method.data(), int(method.size()), STRtagInternal);
    fldval values[3];
    values[0].setLong(kind);
    values[1].setLong(code);
    values[2].setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
    fldvalbuf result;
    callMethod(nullptr, 0, &name, 0, nullptr, values, 3, &result);
}

// ---- the methods ------------------------------------------------------------------------------

bool tabinst::select(bool distinct, notationparams& params)
{
    // A new select starts the fetch counters afresh, and does so even when no session can be used.
    rowsFetched = 0;
    allFetched = false;
    tabcaller caller(*this, params);
    tabsession use(*this);
    if (!use.ok)
        return false;
    std::string parameters;
    for (int n = 1; n <= params.count(); ++n) {
        fldvalbuf v;
        params.get(n, v);
        // The parameters are joined without blanks between them, so "WHERE ID" and "=5" give
        // "WHERE ID=5".
        parameters += SQLvalueText(v);
    }
    return execute(buildSelect(distinct, parameters), TABopSelect, nullptr, nullptr);
}

int tabinst::fetch(notationparams& params)
{
    if (!list_)
        return TABfetchError;
    tabsession use(*this);
    if (!use.ok)
        return TABfetchError;
    fldvalbuf p1, p2;
    params.get(1, p1);
    params.get(2, p2);
    const bool append = params.count() >= 2 && SQLisTrue(p2);
    // Has to come before use.session(), since there may be no current session in this mode.
    if (sessionObject())
        return fetchThroughStatement(std::max<int32_t>(p1.getLong(), 0), append);
    SQLsession& s = use.session();
    RECREF ctx;
    if (params.context)
        ctx = *params.context;
    SQLmakeCurrent(&s, true);
    if (s.connection)
        s.connection->lastError = 0;
    int error = 0;
    int32_t fetched = 0;
    bool more = false;
    if (list_->isRow()) {
        // A row takes one row, through a list of its columns.
        int e = 0;
        qlist one(list_->definition(), false, true, e);
        one.setMaxRows(1);
        SQLfetchRequest request;
        request.list = &one;
        error = e ? e : SQLfetchRows(s, request, ctx);
        fetched = one.rowCount();
        // Cell by cell: a row that never held values has no line yet, and a cell makes it.
        for (int c = 1; !error && fetched == 1 && c <= one.colCnt(); ++c) {
            fldvalbuf v;
            one.getColVal(1, c, 127, 0, v);
            list_->putColVal(1, c, v);
        }
        // A row that was filled answers that more may follow; the end shows up at the next fetch,
        // which brings nothing.
        more = fetched == 1;
    } else {
        if (!append)
            list_->clearAllRows();
        // Counted after the clearing, so it is 0 unless rows are appended, and the difference
        // after the fetch is the number of new rows.
        const int32_t held = list_->rowCount();
        int32_t wanted = std::max<int32_t>(p1.getLong(), 0);
        // The limit is for the whole list, so the rows already held are added. With 10 held and 5
        // asked for, the limit is 15; reaching it gives 5 fetched rows and the answer that more
        // may follow.
        if (wanted > 0 && append)
            wanted += held;
        // Without a number every row is wanted.
        list_->setMaxRows(wanted > 0 ? std::min(std::max(wanted, held), TABmaxListRows) : TABmaxListRows);
        SQLfetchRequest request;
        request.list = list_;
        error = SQLfetchRows(s, request, ctx);
        fetched = list_->rowCount() - held;
        // A fetch without a number takes all there is, so it ends with the end answer. With a
        // number, a list filled to the limit may have more behind it.
        more = wanted > 0 && list_->rowCount() >= wanted;
    }
    // Added before the error test, so rows that arrived ahead of a failure are counted. The count
    // runs on over several fetches until the next select.
    rowsFetched += fetched;
    if (error) {
        reportSqlError(TABopFetch, error, std::string());
        return TABfetchError;
    }
    if (more)
        return TABfetchRows;
    allFetched = true;
    return TABfetchEnd;
}

// Session-object mode: the statement object fetches into the bound list.
int tabinst::fetchThroughStatement(int32_t wanted, bool append)
{
    objinst* statement = statementObject(false);
    if (!statement)
        return TABfetchRows;
    int32_t rows = 1;
    if (list_->isRow()) {
        append = false;
    } else {
        if (!append)
            list_->clearAllRows();
        const int32_t held = list_->rowCount();
        rows = wanted + (append ? held : 0);
        list_->setMaxRows(rows > 0 ? std::min(std::max(rows, held), TABmaxListRows) : TABmaxListRows);
    }
    fldvalbuf list, count, appending, answer;
    // The component fetches into a list of its own, handed back through the value.
    list.setList(new qlist(), true, list_->isRow());
    count.setLong(rows > 0 ? rows : SQLOBJallRows);
    appending.setBool(append ? fvbYes : fvbNo, 255);
    SQLcallObjectMethod(*statement, nullptr, SQLOBJopFetch, &list, &count, &appending, nullptr, answer);
    // Its rows, column by column in the order selected, become the instance's list's rows (which
    // keeps its own columns and its table instance).
    qlist* got = list.type() == fftList ? list.getList(false, list_->isRow(), false) : nullptr;
    // The component may have put another value in place of the list. After a failed fetch nothing
    // is copied.
    if (got && got != list_ && answer.getLong() != SQLOBJfetchError) {
        if (!append || list_->isRow())
            list_->clearAllRows();
        // Columns are matched by position, and those one of the two lists does not have are left
        // out.
        const int columns = std::min(got->colCnt(), list_->colCnt());
        for (int32_t r = 1; r <= got->rowCount(); ++r) {
            int32_t row = 1;
            // A line that cannot be added ends the copying; the rows copied so far stay.
            if (!list_->isRow() && list_->addRow(&row) != 0)
                break;
            for (int c = 1; c <= columns; ++c) {
                fldvalbuf v;
                got->getColVal(r, c, 127, 0, v);
                list_->putColVal(row, c, v);
            }
            if (list_->isRow())
                break;
        }
    }
    if (answer.getLong() == SQLOBJfetchError) {
        reportStatementError(TABopFetch);
        return TABfetchError;
    }
    rowsFetched += SQLcallObjectMethodLong(*statement, nullptr, SQLOBJopRowsFetched);
    if (answer.getLong() == SQLOBJfetchEnd) {
        allFetched = true;
        return TABfetchEnd;
    }
    return TABfetchRows;
}

// Inserts the instance's own row. The count is set to 0 even when the call is refused, so no
// earlier result remains; a list with several lines is refused, as the rows methods serve those.
bool tabinst::insertOneRow()
{
    rowsProcessed = 0;
    if (!list_ || !list_->isRow() || !singleTable())
        return false;
    tabsession use(*this);
    return use.ok && execute(buildInsert(defaultPrefix()), TABopInsert, nullptr, nullptr);
}

namespace {

// The values of a row value (parameter n), by column.
bool rowParameter(notationparams& params, int n, int columns, TABrow& out)
{
    fldvalbuf v;
    if (!params.get(n, v) || v.type() != fftList)
        return false;
    qlist* row = v.getList(false, true, false);
    if (!row)
        return false;
    // One entry more than there are columns, because entry 0 is unused. Columns the given row
    // lacks keep an empty value, so valueOf finds an entry for them.
    out.values = std::vector<fldvalbuf>(size_t(columns) + 1);
    // A list passed in place of a row gives its current line. Without a current line no value is
    // copied, yet the parameter is still accepted.
    const int32_t line = row->isRow() ? 1 : row->curRow();
    for (int c = 1; c <= columns && c <= row->colCnt() && line >= 1; ++c) {
        row->getColVal(line, c, 127, 0, out.values[size_t(c)]);
        out.values[size_t(c)].makeOwnCopy();
    }
    return true;
}

}  // namespace

bool tabinst::updateOneRow(notationparams& params)
{
    rowsProcessed = 0;
    tabcaller caller(*this, params);
    if (!list_ || !list_->isRow() || !singleTable())
        return false;
    fldvalbuf p2;
    params.get(2, p2);
    const bool noWhere = SQLisTrue(p2);
    TABrow old;
    // The old row, parameter 1, is needed solely for the WHERE clause, so it is not even read when
    // the caller asked for none.
    if (!noWhere && !rowParameter(params, 1, columnCount, old))
        return false;
    tabsession use(*this);
    if (!use.ok)
        return false;
    bool qualified = false;
    // New values come from the instance's own row, while the WHERE clause compares with the old
    // row passed to executeChange.
    const std::string text = buildUpdate(defaultPrefix(), noWhere, qualified);
    return executeChange(text, qualified, TABopUpdate, &old);
}

bool tabinst::deleteOneRow(notationparams& params)
{
    rowsProcessed = 0;
    tabcaller caller(*this, params);
    if (!list_ || !list_->isRow() || !singleTable())
        return false;
    fldvalbuf p1;
    params.get(1, p1);
    const bool noWhere = SQLisTrue(p1);
    tabsession use(*this);
    if (!use.ok)
        return false;
    bool qualified = false;
    // The row's present values serve as the comparison, so no old row is needed.
    const std::string text = buildDelete(defaultPrefix(), noWhere, qualified);
    return executeChange(text, qualified, TABopDelete, nullptr);
}

// The rows of the smart list's history with the method's status each run the prepared statement
// with their values; when every row succeeded, the history takes the change as done.
bool tabinst::runRowsWork(int method, bool noWhere, notationparams&)
{
    rowsProcessed = 0;
    // The busy mark refuses a rows method called from within a row's own method, which would
    // otherwise replace prepared_ while the loop is still running it.
    if (!singleTable() || rowsWorkBusy_ || !list_)
        return false;
    rowsWorkBusy_ = true;
    // An insert has no WHERE clause and stays qualified; the other two builders set their own
    // answer.
    bool qualified = true;
    if (method == TABmethInsertRows)
        prepared_ = buildInsert(currentRowPrefix());
    else if (method == TABmethDeleteRows)
        prepared_ = buildDelete(currentRowPrefix(), noWhere, qualified);
    else
        prepared_ = buildUpdate(currentRowPrefix(), noWhere, qualified);
    // Only a smart list has the history that tells which rows were inserted, deleted or changed.
    smartlist* history = list_->isSmart() ? list_->partner() : nullptr;
    bool ok = false;
    if (history && list_->colCnt() >= 1) {
        tabsession use(*this);
        if (use.ok && !qualified) {
            // Not run: with false this call reports the refusal and returns, and ok stays false.
            executeChange(prepared_, false, method == TABmethDeleteRows ? TABopDelete : TABopUpdate, nullptr);
        } else if (use.ok) {
            // True before the loop, so a history without any row of the wanted status counts as
            // success.
            ok = true;
            const int wanted = method == TABmethInsertRows ? LSTrowInserted
                               : method == TABmethDeleteRows ? LSTrowDeleted
                                                             : LSTrowChanged;
            const int kind = method == TABmethInsertRows ? TABopInsert
                             : method == TABmethDeleteRows ? TABopDelete
                                                           : TABopUpdate;
            const int columns = list_->colCnt();
            for (int32_t p = 1; p <= history->rowCount(); ++p) {
                if (history->rowStatus(0, p) != wanted)
                    continue;
                TABrow current, old;
                current.values = std::vector<fldvalbuf>(size_t(columns) + 1);
                old.values = std::vector<fldvalbuf>(size_t(columns) + 1);
                for (int c = 1; c <= columns; ++c) {
                    history->rowValue(false, 0, p, c, current.values[size_t(c)]);
                    // Old values are read for updates alone, as only their statement uses the old
                    // row prefix.
                    if (method == TABmethUpdateRows)
                        history->rowValue(true, 0, p, c, old.values[size_t(c)]);
                }
                inRowMethod_ = true;
                // Cleared for each row, so that the status written below shows this row's error
                // and not the one before it.
                lastErrorCode = 0;
                lastErrorText.clear();
                lastNativeCode = 0;
                lastNativeText.clear();
                const bool done = oneRowOfWork(method, kind, current, old);
                inRowMethod_ = false;
                fldvalbuf code, text;
                // Status columns 2 to 5 take the error code, its text, the native code and the
                // native text. A row that succeeded gets zeros and empty texts, which also wipes
                // what an earlier run left there.
                code.setLong(done ? 0 : lastErrorCode);
                text.setCharData(STRtagInternal, lastErrorText.data(), int32_t(done ? 0 : lastErrorText.size()), 0);
                history->setStatusValue(p, 2, code);
                history->setStatusValue(p, 3, text);
                fldvalbuf native, nativeText;
                native.setLong(done ? 0 : lastNativeCode);
                nativeText.setCharData(STRtagInternal, lastNativeText.data(),
                                       int32_t(done ? 0 : lastNativeText.size()), 0);
                history->setStatusValue(p, 4, native);
                history->setStatusValue(p, 5, nativeText);
                // One failed row does not stop the others; it just keeps the history from being
                // marked as done.
                if (!done)
                    ok = false;
            }
            if (ok) {
                const int commit = method == TABmethInsertRows ? LSTcommitInserts
                                   : method == TABmethDeleteRows ? LSTcommitDeletes
                                                                 : LSTcommitChanges;
                bool changed = false;
                history->applyStatusChange(commit, changed, 0);
                // The map is rebuilt only if the history changed. A failure here makes the method
                // answer false although the statements have run.
                if (changed && history->rebuildMap(true) != 0)
                    ok = false;
            }
        }
    }
    // Each path after the mark was set comes through here. A return added in between would leave
    // the instance refusing all later rows work.
    rowsWorkBusy_ = false;
    return ok;
}

namespace {

// A row of the list's definition holding the values, as a value that owns it.
void workRowValue(qlist& list, const TABrow& values, fldval& out)
{
    int e = 0;
    auto* row = new qlist(list.definition(), false, true, e);
    row->setIsRow(true);
    // Each cell put makes the row's one line when it has none yet.
    for (int c = 1; c <= row->colCnt() && size_t(c) < values.values.size(); ++c) {
        fldvalbuf v;
        v.assign(values.values[size_t(c)]);
        row->putColVal(1, c, v);
    }
    out.setList(row, true, true);
}

}  // namespace

// One row of the rows work goes through the instance's per-row method, so that a table class
// method of that id runs in its place (and reaches the built-in one with Do built-in).
bool tabinst::oneRowOfWork(int method, int kind, const TABrow& current, const TABrow& old)
{
    const int perRow = method == TABmethInsertRows   ? TABmethInsertOneRow
                       : method == TABmethDeleteRows ? TABmethDeleteOneRow
                                                     : TABmethUpdateOneRow;
    // Without a class there can be no method of its own, and without a valid item there is nothing
    // to call it on; both cases run the prepared statement directly.
    auto* item = static_cast<notationitem*>(rootItem);
    if (hasClass() && item && NOTisItem(item)) {
        fldvalbuf row, oldRow, answer;
        workRowValue(*list_, current, row);
        workRowValue(*list_, old, oldRow);
        fldval* values[2] = {&row, &oldRow};
        // Only an update passes the old row as a second parameter; insert and delete pass the
        // current row alone.
        notationparams p(item, &levelContext, values, perRow == TABmethUpdateOneRow ? -2 : -1);
        // When the class has its own method, its answer decides whether the row counts as done,
        // and the prepared statement runs only if that method runs it.
        if (INSTrunOverride(*this, item, perRow, 0, 0, p, answer))
            return SQLisTrue(answer);
    }
    return execute(prepared_, kind, &current, &old);
}

// Deletes go first, so a key they free can be used again: with row 5 deleted and a new row 5
// inserted, the other order would meet a duplicate key. The first kind that fails stops the rest.
bool tabinst::doWork(bool noWhere, notationparams& params)
{
    if (!runRowsWork(TABmethDeleteRows, noWhere, params))
        return false;
    if (!runRowsWork(TABmethUpdateRows, noWhere, params))
        return false;
    return runRowsWork(TABmethInsertRows, noWhere, params);
}

bool tabinst::historyMethod(int id)
{
    smartlist* history = list_ && list_->isSmart() ? list_->partner() : nullptr;
    if (!history)
        return false;
    // Indexed by the method id less 382, so id must lie between 382 and 385: id 385, undo all,
    // uses entry 3 with its three steps. A 0 ends the shorter sequences.
    const int sequence[4][3] = {
        {LSTundoInserts, 0, 0}, {LSTundoDeletes, 0, 0}, {LSTundoChanges, 0, 0}, {LSTundoInserts, LSTundoChanges, LSTundoDeletes}};
    for (int m : sequence[id - TABmethUndoInserts]) {
        if (!m)
            break;
        bool changed = false;
        history->applyStatusChange(m, changed, 0);
        // A failure here is reported as the method's, not as the end of the program.
        if (changed && history->rebuildMap(true) != 0)
            return false;
    }
    return true;
}

// The per-row methods run the statement the rows method prepared, with the rows given.
bool tabinst::runOneRow(int method, notationparams& params)
{
    // Empty until a rows method has built its statement. The text is kept after that method ends,
    // and the WHERE clause recorded with it still lets execute write IS NULL.
    if (prepared_.empty() || !list_)
        return false;
    TABrow current, old;
    if (!rowParameter(params, 1, list_->colCnt(), current))
        return false;
    // For insert and delete the old row stays empty, so a variable with the old row prefix would
    // find no value in it.
    if (method == TABmethUpdateOneRow && !rowParameter(params, 2, list_->colCnt(), old))
        return false;
    tabsession use(*this);
    if (!use.ok)
        return false;
    const int kind = method == TABmethInsertOneRow ? TABopInsert : method == TABmethDeleteOneRow ? TABopDelete : TABopUpdate;
    return execute(prepared_, kind, &current, &old);
}

int tabinst::resultColumnCount()
{
    tabsession use(*this);
    // The second test matters for a session object, where useSession succeeds without there being
    // a current session.
    if (!use.ok || !SQLglobals().SQLcurrentSession)
        return 0;
    const DAMrowSet* result = SQLcursorOf(use.session()).result;
    // Without a result set there are no columns to count, so the answer is 0, the same as without
    // a session.
    return result ? result->columnCount : 0;
}
